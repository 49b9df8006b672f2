/*
 * Fills, selects, describes, deletes and paints the rows of an overlay property sheet. The fill
 * functions store a pointer to the source entry or option record as each row's item data, and the
 * later steps go back through that pointer, so a row must not outlive its entry. ovl::HostKind()
 * tells which entry type the form rows carry: FormEntry when true, DevOvlEntry when false. The
 * lists have to be filled before SelectCurrentForms turns a kept entry or a stored position into a
 * selection, and ShowFormInfo then describes what was chosen. StoreFormSelection carries the row
 * positions back into d.oem, and UpdateControls enables controls to match the rows left.
 */
#include "overlay/overlay_info_parts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <commctrl.h>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "features/option_records.h"
#include "locale_defaults/locale_defaults.h"
#include "overlay/overlay_popups.h"
#include "overlay_forms/resolution_classes.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "popup_draw/popup_draw.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"

namespace ovlinfo {
namespace {

// Null when there is no current model context; callers here test the result before reading a
// capability field.
const CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The dialog templates differ in their controls, so this test decides at run time which optional
// steps apply.
bool Has(HWND dialog, int id) { return GetDlgItem(dialog, id) != nullptr; }

LRESULT Count(HWND dialog, int list) { return SendDlgItemMessageW(dialog, list, LB_GETCOUNT, 0, 0); }

// The form a list names, when it is still one of the list's rows (a form
// kept with the sheet may have left the list since).
FormEntry *Listed(HWND dialog, void *entry) {
  // Entries of the second list are looked up in kForms too, which works because FillFormLists
  // gives both lists the same entries.
  return ovl::FindData(dialog, kForms, entry) >= 0 ? static_cast<FormEntry *>(entry) : nullptr;
}

// Walks the entries of an option list of the model up to `stop`.
template <typename Stop, typename Each>
void ForEachOption(BuiltinList list, Stop stop, Each each) {
  // The walk has no record count: it ends when `stop` accepts a record, before `each` sees it. The
  // predicate must therefore recognise the closing record, the one with an empty keyword.
  ModelContext *ctx = Ctx_Current();
  auto *p = reinterpret_cast<BYTE *>(ctx ? Ctx_OptionList(ctx, list) : nullptr);
  while (p) {
    auto *o = reinterpret_cast<OptionTextRecord *>(p);
    if (stop(o)) break;
    each(o);
    // Records vary in length, so head.size is the stride. A size below that of the plain
    // OptionRecord, zero included, is replaced by the full text record's size, so the pointer
    // still advances and the loop cannot spin on one record.
    p += o->head.size >= sizeof(OptionRecord) ? o->head.size : sizeof *o;
  }
}

std::u16string OptionText(const OptionTextRecord *o) {
  // The end is the first null or the 48th character, so a text that fills its array without a
  // terminator is not read past its end.
  return std::u16string(o->text, std::find(o->text, o->text + 48, u'\0'));
}

// The fifth "Ovl_Pages" entry's text.
std::u16string FifthPagesText() {
  // Counts records by place in the list and, unlike FillPagesCombo, does not stop at a record
  // whose value is 0. With fewer than five records the text stays empty.
  std::u16string text;
  int n = 0;
  ForEachOption(
      BL_Ovl_Pages, [](const OptionTextRecord *o) { return !o->head.keyword[0]; },
      [&](const OptionTextRecord *o) {
        if (++n == 5) text = OptionText(o);
      });
  return text;
}


}  // namespace

int TemplateOfModel() {
  // Without capabilities the type counts as 1, which leads to kOverlayInfoDialogId. Type 3, for
  // example, gives the device dialog whatever nCapSoftOverlay_DlgType says; types 1 and 2 give the
  // two-form dialog when that field is 2.
  const CmnDevCap *cap = Cap();
  const int type = cap ? cap->nCapOverlay_DlgType : 1;
  if (type != 1 && type != 2) return kOverlayDeviceDialogId;
  return cap && cap->nCapSoftOverlay_DlgType == 2 ? kOverlayInfo2pDialogId : kOverlayInfoDialogId;
}

void SetInfoTabStop(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kInfoText);
  if (!edit) return;
  // The dialog's own horizontal base unit (its font's), so the stop lands
  // where the edit measures it.
  RECT unit{0, 0, 4, 0};
  int base = MapDialogRect(dialog, &unit) ? unit.right : LOWORD(GetDialogBaseUnits());
  // The base is a divisor below, so zero must not get through.
  if (base == 0) base = 1;
  // Tab stops are set in dialog units, four to one horizontal base unit, hence times 4 over the
  // base. A label width of 120 pixels with a base of 8 gives 120 * 4 / 8 = 60, and the added 4
  // leaves a gap of one base unit: 64. ShowInfoText puts one tab between label and value to reach
  // this stop.
  int stop = ovl::LabelPixels(edit, false) * 4 / base + 4;
  SendMessageW(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

void ShowTableHeader(HWND dialog, bool show) { ovl::ShowHeader(GetDlgItem(dialog, kInfoTable), show); }

void FillFormLists(Dialog d) {
  FormList *forms = ovl::Forms(d.s->page);
  ResolutionClassList classes{};
  // The class list is built once for all rows and released after both lists are filled, since
  // Form_MatchesJobResolution needs it for each entry.
  Cst_InitResolutionClassesFor(&classes, Cap() ? Cap()->pResolution : nullptr);
  for (int list : {kForms, kSecondForms}) {
    if (!Has(d.dialog, list)) continue;
    HWND box = GetDlgItem(d.dialog, list);
    // Painting is held back while rows are added; the WM_SETREDRAW after the loop must always
    // follow, or the list would stay unpainted.
    SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    SendMessageW(box, LB_RESETCONTENT, 0, 0);
    // Shared entries are added first, then the others, in the same way for both lists.
    // DeleteSelectedForm relies on this when it removes one index from both.
    for (FormEntry *first : {Form_FirstSharedEntry(forms), Form_FirstEntry(forms)})
      for (FormEntry *e = first; e; e = e->next) {
        const ovl::Header h{[&] {
          ovl::Header copy;
          std::memcpy(copy.bytes, e->header, sizeof copy.bytes);
          return copy;
        }()};
        const std::u16string row = ovl::FormRowText(e, ovl::WideName(h));
        // The mark is kept in the entry, not in the row: DrawFormItem greys by it and FirstUsable
        // skips by it. It reflects the resolution in d.oem at the time of filling, so a changed
        // resolution needs a new fill.
        Form_SetUsable(e, Form_MatchesJobResolution(&classes, d.oem, e) ? 1 : 0);
        const LRESULT at = SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
        // The index returned by LB_ADDSTRING is used because a sorting list box may place the row
        // elsewhere than at the end; a negative result means no row was added.
        if (at >= 0) SendMessageW(box, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(e));
      }
    SendMessageW(box, WM_SETREDRAW, TRUE, 0);
  }
  Cst_FreeResolutionClasses(&classes);
}

void FillDeviceOverlayList(Dialog d) {
  SendDlgItemMessageW(d.dialog, kForms, LB_RESETCONTENT, 0, 0);
  for (DevOvlEntry *e = DevOvl_FirstEntry(ovl::DeviceForms(d.s->page)); e; e = e->next) {
    // Entries that are not registered get no row, so a row index is not an index into the entry
    // list; go through the item data instead.
    if (!e->registered) continue;
    const std::u16string row = ovl::DeviceRowText(e);
    const LRESULT at = SendDlgItemMessageW(d.dialog, kForms, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    if (at >= 0) SendDlgItemMessageW(d.dialog, kForms, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(e));
  }
}

void FillPagesCombo(Dialog d) {
  Dlg_ResetCombo(d.dialog, kPages);
  // A record with value 0 ends the list just as an empty keyword does, so records behind it get no
  // row. The item data points at the model's own record, which ShowInfoTable and DrawItem read
  // back later.
  ForEachOption(
      BL_Ovl_Pages, [](const OptionTextRecord *o) { return !o->head.keyword[0] || o->head.value == 0; },
      [&](OptionTextRecord *o) {
        const LRESULT at = SendDlgItemMessageW(d.dialog, kPages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->text));
        if (at >= 0) Dlg_SetComboItemData(d.dialog, kPages, static_cast<int>(at), reinterpret_cast<LPARAM>(o));
      });
}

void FillPlacementCombo(HWND dialog) {
  Dlg_ResetCombo(dialog, kPlacement);
  // Here value 0 is an ordinary choice, and an empty keyword alone ends the walk.
  ForEachOption(
      BL_Ovl_Placement, [](const OptionTextRecord *o) { return !o->head.keyword[0]; },
      [&](OptionTextRecord *o) {
        const LRESULT at = SendDlgItemMessageW(dialog, kPlacement, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->text));
        if (at >= 0) Dlg_SetComboItemData(dialog, kPlacement, static_cast<int>(at), reinterpret_cast<LPARAM>(o));
      });
}

void SelectCurrentForms(Dialog d) {
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  // `form` is a reference, so clearing it or filling it in below changes the member of `chosen`
  // itself and not a local copy.
  struct Side {
    int list;
    void *&form;
    SHORT position;
  } sides[] = {{kForms, chosen.current, d.oem->nFormListPos}, {kSecondForms, chosen.second, d.oem->nFormListPos2p}};
  for (Side &side : sides) {
    if (!Has(d.dialog, side.list)) continue;
    // A kept form that is no row of the list (its list was closed with
    // another sheet) counts as none.
    if (side.form && ovl::FindData(d.dialog, side.list, side.form) < 0) side.form = nullptr;
    // A kept entry wins over the stored position, because the position may point at another form
    // once rows have been added or removed.
    if (side.form) {
      SendDlgItemMessageW(d.dialog, side.list, LB_SETCURSEL,
                          static_cast<WPARAM>(ovl::FindData(d.dialog, side.list, side.form)), 0);
      continue;
    }
    // A position beyond the list selects nothing.
    const LRESULT n = Count(d.dialog, side.list);
    // With 3 rows, position 2 is taken while 3 or a stored -1 becomes -1, and LB_SETCURSEL with -1
    // clears the selection. Selecting by message sends no LBN_SELCHANGE, so the information panel
    // must be refreshed separately.
    const int at = side.position >= 0 && side.position < n ? side.position : -1;
    SendDlgItemMessageW(d.dialog, side.list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    if (at >= 0)
      side.form = reinterpret_cast<void *>(SendDlgItemMessageW(d.dialog, side.list, LB_GETITEMDATA, at, 0));
  }
  if (Has(d.dialog, kEnable2p)) CheckDlgButton(d.dialog, kEnable2p, d.oem->bEnable2p ? BST_CHECKED : BST_UNCHECKED);
}

void StoreFormSelection(Dialog d) {
  // With no row selected LB_GETCURSEL gives -1, which is stored as it is and which
  // SelectCurrentForms reads as no selection.
  d.oem->nFormListPos = static_cast<SHORT>(SendDlgItemMessageW(d.dialog, kForms, LB_GETCURSEL, 0, 0));
  if (!Has(d.dialog, kSecondForms)) return;
  d.oem->nFormListPos2p = static_cast<SHORT>(SendDlgItemMessageW(d.dialog, kSecondForms, LB_GETCURSEL, 0, 0));
  // Two-form printing needs a second form. Without one the option is switched off here, and the
  // check box and the pages combo are brought back in line with it.
  if (d.oem->nFormListPos2p != -1) return;
  d.oem->bEnable2p = 0;
  ovl::Refused(d.dialog, 0);
  CheckDlgButton(d.dialog, kEnable2p, d.oem->bEnable2p ? BST_CHECKED : BST_UNCHECKED);
  FillPagesCombo(d);
  // Refilling the combo dropped its selection, so the stored overlay value has to be selected
  // again after the fill.
  Dlg_SelectComboByValue(d.dialog, kPages, d.oem->nOverlay);
}

namespace {

void ShowInfoText(Dialog d, FormEntry *form) {
  // Cleared before the null test, so that having no form leaves an empty box instead of the
  // previous form's text.
  SetDlgItemTextW(d.dialog, kInfoText, u"");
  if (!form) return;
  const ovl::Header h = ovl::ReadHeader(form);
  std::u16string text;
  for (int row = 0; row < 7; ++row) {
    // Row 5 is shown only while ColorLineOn() holds. The extra line break after row 2 sets the
    // first three rows apart from the rest.
    if (row == 5 && !ovl::ColorLineOn()) continue;
    text += ovl::LabelText(row, false) + u"\t" + ovl::RowValue(row, form, h, false) + u"\r\n";
    if (row == 2) text += u"\r\n";
  }
  SetDlgItemTextW(d.dialog, kInfoText, text.c_str());
}

// The resolution text of the table: the model's display texts of the
// class, those of the shape "X (a)" and "X (b)" joined as "X (a/b)".
std::u16string ClassResolutionText(FormEntry *form, const ovl::Header &h) {
  ResolutionClassList classes{};
  // Without capabilities or classes the resolution is taken from the form's header instead, as it
  // is further down when the class has no model keyword.
  if (!Cap() || !Cst_InitResolutionClassesFor(&classes, Cap()->pResolution)) return ovl::DpiText(h);
  const ResKeywords keywords = ResClass_ModelKeywordsOfClass(&classes, Form_GetResolutionClass(form));
  std::u16string text;
  if (keywords.empty()) {
    text = ovl::DpiText(h);
  } else if (keywords.size() == 1) {
    const WCHAR *t = ResClass_GetDisplayText(&classes, keywords[0]);
    text = t ? std::u16string(t, std::find(t, t + 32, u'\0')) : u"";
  } else {
    // For "X (a)" and "X (b)" the first pass sets "X (" and adds "a", the second adds "/" and "b",
    // and the closing bracket comes after the loop: "X (a/b)". Keywords the model does not offer
    // are skipped and do not count as first.
    bool first = true, opened = false, added = false;
    for (const char *k : keywords) {
      if (!ResClass_ModelOffers(&classes, k)) continue;
      const WCHAR *t = ResClass_GetDisplayText(&classes, k);
      const std::u16string shown = t ? std::u16string(t, std::find(t, t + 32, u'\0')) : u"";
      const size_t open = shown.find(u'(');
      // When the first offered text has no bracket there is nothing to join, so it stands alone. A
      // later text without a bracket is passed over.
      if (first && open == std::u16string::npos) {
        text = shown;
        break;
      }
      first = false;
      if (open == std::u16string::npos) continue;
      if (!opened) {
        text = shown.substr(0, open + 1);
        opened = true;
      } else {
        text += u"/";
      }
      const size_t close = shown.find(u')', open);
      // If the closing bracket is missing, the rest of the text is taken as the bracket's content.
      text += shown.substr(open + 1, close == std::u16string::npos ? std::u16string::npos : close - open - 1);
      added = true;
    }
    if (added) text += u")";
  }
  Cst_FreeResolutionClasses(&classes);
  return text;
}


void SetColumnTitle(HWND table, int column, const std::u16string &title) {
  LVCOLUMNW c{};
  // Only the text is in the mask, so the column keeps the width ShowInfoTable gave it.
  c.mask = LVCF_TEXT;
  c.pszText = const_cast<WCHAR *>(title.c_str());
  SendMessageW(table, LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&c));
}

// Column 0 holds the labels, column 1 the first form and column 2 the second. Rows are rebuilt on
// every call, whereas columns are created when the first form appears and removed, with the
// header, when there is none.
void ShowInfoTable(Dialog d, FormEntry *first, FormEntry *second) {
  HWND table = GetDlgItem(d.dialog, kInfoTable);
  ovl::Refused(d.dialog, 0);
  SendMessageW(table, LVM_DELETEALLITEMS, 0, 0);
  RECT client{};
  GetClientRect(table, &client);
  const int width = client.right - client.left;
  if (first) {
    if (ovl::ColumnCount(table) == 0) {
      LVCOLUMNW c{};
      c.mask = LVCF_WIDTH | LVCF_TEXT;
      c.pszText = const_cast<WCHAR *>(u"");
      c.cx = ovl::LabelColumnPixels(table, false);
      SendMessageW(table, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&c));
      const int rest = std::max(0, width - c.cx);
      c.cx = rest / 2;
      SendMessageW(table, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&c));
      SendMessageW(table, LVM_INSERTCOLUMNW, 2, reinterpret_cast<LPARAM>(&c));
    }
    ShowTableHeader(d.dialog, true);
  } else {
    while (ovl::ColumnCount(table) > 0) SendMessageW(table, LVM_DELETECOLUMN, 0, 0);
    ShowTableHeader(d.dialog, false);
  }
  if (!first) return ovl::ScrollTableToTop(table);
  // Taken from the check box, not from d.oem, so the table follows what the dialog shows at the
  // moment.
  const bool both = Dlg_GetCheck(d.dialog, kEnable2p) == BST_CHECKED;
  const int labels = static_cast<int>(SendMessageW(table, LVM_GETCOLUMNWIDTH, 0, 0));
  const int rest = std::max(0, width - labels);
  // Column 2 is hidden by width 0 rather than removed. In a table 400 pixels wide with labels of
  // 120, two forms get 140 each, while a single form gets all 280.
  SendMessageW(table, LVM_SETCOLUMNWIDTH, 1, both ? rest / 2 : rest);
  SendMessageW(table, LVM_SETCOLUMNWIDTH, 2, both ? rest / 2 : 0);
  // Titles: the pages item's text, the first-page text while two forms print.
  std::u16string title;
  if (const auto *o = static_cast<const OptionTextRecord *>(
          Dlg_GetComboEntry(d.dialog, kPages, static_cast<int>(Dlg_GetComboCurSel(d.dialog, kPages))))) {
    title = OptionText(o);
    ModelContext *ctx = Ctx_Current();
    // This option borrows the fifth record's text, as DrawItem does for its combo row, so that the
    // column title and the combo agree.
    if (std::strncmp(o->head.keyword, "Ovl_FirstPage", 32) == 0) title = FifthPagesText();
    if (std::strncmp(o->head.keyword, "Ovl_AllPage", 32) == 0 && both && ctx)
      title = std::u16string(ctx->overlayFirstPageText,
                             std::find(ctx->overlayFirstPageText, ctx->overlayFirstPageText + 64, u'\0'));
  }
  SetColumnTitle(table, 1, title);
  ModelContext *ctx = Ctx_Current();
  SetColumnTitle(table, 2,
                 both && ctx ? std::u16string(ctx->overlayOtherPagesText,
                                              std::find(ctx->overlayOtherPagesText,
                                                        ctx->overlayOtherPagesText + 64, u'\0'))
                             : u"");
  const ovl::Header h1 = ovl::ReadHeader(first);
  const ovl::Header h2 = ovl::ReadHeader(second);
  // Counted apart from `row`, so a skipped colour line leaves no gap: row 6 then becomes item 5.
  int item = 0;
  for (int row = 0; row < 7; ++row) {
    if (row == 5 && !ovl::ColorLineOn()) continue;
    const std::u16string label = ovl::LabelText(row, false);
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = item;
    it.pszText = const_cast<WCHAR *>(label.c_str());
    SendMessageW(table, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    // The second form is passed as null unless two forms print, which leaves its cells empty.
    const std::pair<FormEntry *, const ovl::Header *> cells[] = {{first, &h1}, {both ? second : nullptr, &h2}};
    for (int c = 0; c < 2; ++c) {
      FormEntry *form = cells[c].first;
      if (!form) continue;
      // Row 6 is the resolution, where the table shows the model's display texts instead of the
      // plain value used in the text box.
      const std::u16string value =
          row == 6 ? ClassResolutionText(form, *cells[c].second) : ovl::RowValue(row, form, *cells[c].second, false);
      LVITEMW sub{};
      sub.iSubItem = c + 1;
      sub.pszText = const_cast<WCHAR *>(value.c_str());
      SendMessageW(table, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&sub));
    }
    ++item;
  }
  ovl::ScrollTableToTop(table);
}

}  // namespace

void ShowFormInfo(Dialog d) {
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  // Both entries pass through Listed, so a kept form that has left the list is shown as no form at
  // all.
  FormEntry *current = Listed(d.dialog, chosen.current);
  if (Has(d.dialog, kInfoText)) ShowInfoText(d, current);
  if (Has(d.dialog, kInfoTable)) ShowInfoTable(d, current, Listed(d.dialog, chosen.second));
}

void UpdateControls(Dialog d) {
  const bool rows = Count(d.dialog, kForms) > 0;
  // With no form rows nothing can be chosen, so the dependent controls are switched off together
  // and the finer rules below do not apply.
  if (!rows) {
    for (int id : {kFormGroup, kForms, kDelete, kPages, kPagesLabel, kPlacementLabel, kPlacement, kEnable2p,
                   kSecondForms})
      Dlg_EnableItem(d.dialog, id, 0);
    return;
  }
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  Dlg_EnableItem(d.dialog, kFormGroup, 1);
  Dlg_EnableItem(d.dialog, kForms, 1);
  FormEntry *current = ovl::HostKind() ? Listed(d.dialog, chosen.current) : nullptr;
  // A shared form blocks the delete button unless deleting opens a dialog of its own. Device rows
  // have no FormEntry, so `current` is null for them and the button stays enabled.
  Dlg_EnableItem(d.dialog, kDelete, ovl::DeleteOpensDialog() || !current || !current->shared);
  for (int id : {kPagesLabel, kPages, kPlacementLabel, kPlacement}) Dlg_EnableItem(d.dialog, id, 1);
  if (Has(d.dialog, kEnable2p)) {
    Dlg_EnableItem(d.dialog, kEnable2p, 1);
    // The second list follows the check box, so this has to run again after the box changes.
    Dlg_EnableItem(d.dialog, kSecondForms, Dlg_GetCheck(d.dialog, kEnable2p) == BST_CHECKED);
  }
}

// Also selects the row it returns. When no row is usable the selection stays as it was and the
// result is null.
void *FirstUsable(HWND dialog, int list) {
  const LRESULT n = Count(dialog, list);
  for (LRESULT i = 0; i < n; ++i) {
    auto *e = reinterpret_cast<FormEntry *>(SendDlgItemMessageW(dialog, list, LB_GETITEMDATA, i, 0));
    if (e && e != reinterpret_cast<FormEntry *>(LB_ERR) && Form_IsUsable(e)) {
      SendDlgItemMessageW(dialog, list, LB_SETCURSEL, i, 0);
      return e;
    }
  }
  return nullptr;
}

bool StoredInKey(HKEY key, const WCHAR *path) {
  DWORD count = 0, size = sizeof count, type = 0;
  if (RegQueryValueExW(key, u"FormCount", nullptr, &type, reinterpret_cast<BYTE *>(&count), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return false;
  // Values are numbered from 1, so a count of 3 reads Form1 to Form3. The limit of 10000 keeps a
  // damaged count from causing an endless run of registry reads.
  for (DWORD i = 1; i <= count && i <= 10000; ++i) {
    // Declared inside the loop so that each read starts from a zeroed buffer. Its extra character
    // lies outside the size passed to the registry and remains a terminator.
    WCHAR name[32], value[kFormPathChars + 1] = {};
    wsprintfW(name, u"Form%u", i);
    DWORD bytes = kFormPathChars * sizeof(WCHAR);  // at most 520 characters, always terminated
    // A number that is missing, has another type or is too long for the buffer is skipped, and the
    // search goes on with the next.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
      continue;
    // Case is ignored, as in Windows file names.
    if (lstrcmpiW(value, path) == 0) return true;
  }
  return false;
}

void DeleteSelectedForm(Dialog d) {
  const LRESULT at = SendDlgItemMessageW(d.dialog, kForms, LB_GETCURSEL, 0, 0);
  void *data = ovl::SelectedData(d.dialog, kForms);
  if (at < 0 || !data) return;
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  bool removed = false;
  if (ovl::HostKind()) {
    auto *e = static_cast<FormEntry *>(data);
    // The header is read while the entry still exists; after Form_RemoveEntry the pointer serves
    // only for comparing addresses.
    const ovl::Header h = ovl::ReadHeader(e);
    if (!ovl::AskRemove(d.dialog, ovl::FileName(e->path), ovl::WideName(h))) return;
    FormList *forms = ovl::Forms(d.s->page);
    // Rows go only after the entry has left the list, and the list is saved only then, so a failed
    // removal leaves rows and stored list as they were.
    if (Form_RemoveEntry(forms, e)) {
      SendDlgItemMessageW(d.dialog, kForms, LB_DELETESTRING, at, 0);
      // The same index fits the second list because both were filled in the same order.
      if (Has(d.dialog, kSecondForms)) SendDlgItemMessageW(d.dialog, kSecondForms, LB_DELETESTRING, at, 0);
      Form_SaveList(forms);
      removed = true;
      if (chosen.current == e) chosen.current = nullptr;
      if (chosen.second == e) chosen.second = nullptr;
    }
  } else {
    auto *e = static_cast<DevOvlEntry *>(data);
    if (!ovl::AskRemove(d.dialog, ovl::DeviceName(e), ovl::DeviceComment(e))) return;
    DevOvlList *list = ovl::DeviceForms(d.s->page);
    if (DevOvl_RemoveEntry(list, e)) {
      SendDlgItemMessageW(d.dialog, kForms, LB_DELETESTRING, at, 0);
      DevOvl_SaveList(list);
      removed = true;
      if (chosen.current == e) chosen.current = nullptr;
    }
  }
  // A removal that failed changes nothing the sheet keeps.
  if (!removed) return;
  chosen.changed = 1;
  if (!ovl::HostKind()) {
    // The job must not go on naming the deleted overlay, so its name is cleared and the source
    // type returns to the default, if a default can be obtained.
    std::memset(d.oem->szOvlFname_PS, 0, sizeof d.oem->szOvlFname_PS);
    if (const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(d.s->page)) d.oem->dwOvlSrcType = def->dwOvlSrcType;
  } else if (d.s->templateId == kOverlayInfo2pDialogId) {
    // Both are cleared first, so ShowFormInfo finds no form and empties the table.
    chosen.current = chosen.second = nullptr;
    ShowFormInfo(d);
  } else {
    SetDlgItemTextW(d.dialog, kInfoText, u"");
  }
  // Focus moves before UpdateControls may disable controls, since disabling the one with the focus
  // would leave the keyboard without a target.
  Dlg_FocusItem(d.dialog, ovl::HostKind() ? kImport : kManage);
  if (SendDlgItemMessageW(d.dialog, kForms, LB_GETCURSEL, 0, 0) < 0) FirstUsable(d.dialog, kForms);
  // With no entry kept, a later SelectCurrentForms goes by the position, which the next call
  // stores from the row selected now.
  chosen.current = nullptr;
  StoreFormSelection(d);
  ovl::Notify(d.dialog, d.s->page);
  UpdateControls(d);
  Page_InvalidatePicture(d.dialog);
}

INT_PTR OnTableNotify(HWND dialog, LPARAM lParam) {
  const auto *head = reinterpret_cast<const NMHDR *>(lParam);
  if (!head || (head->idFrom != static_cast<UINT_PTR>(kInfoTable) && head->idFrom != 3565u)) return FALSE;
  if (head->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
    // A dialog procedure hands back a notification's result through DWLP_MSGRESULT; returning TRUE
    // only says that the message was handled.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, ovl::TableCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW *>(lParam)));
    return TRUE;
  }
  if (head->code != LVN_ITEMCHANGING) return FALSE;
  // TRUE as the result of LVN_ITEMCHANGING refuses the change.
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);  // nothing in the table can be selected
  return TRUE;
}

void DrawFormItem(const DRAWITEMSTRUCT *item, bool greyUnusable) {
  // An item number of -1 means an empty list that has the focus; there is no row to read.
  if (item->itemID == static_cast<UINT>(-1)) return;
  HDC dc = item->hDC;
  const bool selected = item->itemState & ODS_SELECTED;
  const bool disabled = item->itemState & ODS_DISABLED;
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    FillRect(dc, &item->rcItem, GetSysColorBrush(Dlg_ItemBackgroundColour(item)));
    const auto *e = reinterpret_cast<const FormEntry *>(item->itemData);
    // Only host form rows carry a form entry.
    const bool valid = ovl::HostKind() && item->itemData && item->itemData != static_cast<ULONG_PTR>(LB_ERR);
    int colour = selected && !disabled ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
    // Grey comes last and so overrides the highlight text colour, even on a selected row.
    if (greyUnusable && (disabled || (valid && !Form_IsUsable(e)))) colour = COLOR_GRAYTEXT;
    SetTextColor(dc, GetSysColor(colour));
    SetBkMode(dc, TRANSPARENT);
    const int half = LOWORD(GetDialogBaseUnits()) / 2;
    // With a base unit of 8, `half` is 4: the text starts 4 pixels in, or 4 + 16 + 4 = 24 when
    // icons are shown.
    int x = item->rcItem.left + half;
    if (ovl::SharedIconsOn()) {
      HMODULE images = Module_GetImageResModule();
      HBITMAP mask = LoadBitmapW(images, MAKEINTRESOURCEW(483));
      HBITMAP image = LoadBitmapW(images, MAKEINTRESOURCEW(482));
      const int y = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - 16) / 2;
      // Both bitmaps stack two 16-pixel icons: the upper one for shared forms, the lower one for
      // all other rows.
      const int row = valid && e->shared ? 0 : 16;
      if (mask && image) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, mask);
        // The mask is combined with AND and the image with XOR, in this order, so the row's
        // background shows through around the icon.
        BitBlt(dc, x, y, 16, 16, mem, 0, row, SRCAND);
        SelectObject(mem, image);
        BitBlt(dc, x, y, 16, 16, mem, 0, row, SRCINVERT);
        // The old bitmap goes back first, because a bitmap still selected into a device context
        // cannot be deleted.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      if (mask) DeleteObject(mask);
      if (image) DeleteObject(image);
      x += 16 + half;
    }
    WCHAR text[600] = {};
    const LRESULT len = SendMessageW(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0);
    // LB_GETTEXT takes no buffer size, so the length is checked first. A text of 600 characters or
    // more is not fetched and the row is drawn without text.
    if (len >= 0 && len < 600) SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    RECT r = item->rcItem;
    r.left = x;
    DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // DrawFocusRect works by XOR, so a second call removes the frame. It is drawn on a focus change,
  // and again after a full repaint has painted over it.
  if (item->itemAction & ODA_FOCUS || (item->itemState & ODS_FOCUS && item->itemAction & ODA_DRAWENTIRE))
    DrawFocusRect(dc, &item->rcItem);
}

INT_PTR DrawItem(Dialog d, const DRAWITEMSTRUCT *item) {
  if (!item || !d.s) return FALSE;
  switch (item->CtlID) {
    case kForms:
    case kSecondForms: DrawFormItem(item, true); return TRUE;
    case 1192:
    case 1197:
    case 3289:
    case 3294:
      // The message counts as handled even without a model; the icon is then simply not drawn.
      if (ModelContext *ctx = Ctx_Current()) StopIcon_Draw(d.dialog, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
      return TRUE;
    case kPages:
      // In the two-form dialog the Ovl_FirstPage row shows the fifth record's text, so it is
      // painted here. Item -1, a combo with no selection, has no record and goes to the common
      // drawing below.
      if (d.s->templateId == kOverlayInfo2pDialogId && item->itemID != static_cast<UINT>(-1)) {
        const auto *o = reinterpret_cast<const OptionTextRecord *>(item->itemData);
        // The pointer is checked against null and CB_ERR before the keyword is read through it.
        if (o && item->itemData != static_cast<ULONG_PTR>(CB_ERR) &&
            std::strncmp(o->head.keyword, "Ovl_FirstPage", 32) == 0) {
          const std::u16string fifth = FifthPagesText();
          FillRect(item->hDC, &item->rcItem,
                   GetSysColorBrush(item->itemState & ODS_SELECTED ? COLOR_HIGHLIGHT : COLOR_WINDOW));
          Cmn_DrawIconText(item, o->head.icon ? static_cast<int>(o->head.icon) : 0, fifth.c_str());
          if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
          return TRUE;
        }
      }
      Popup_DrawOwnerItem(d.dialog, item);
      return TRUE;
    case kPlacement: Popup_DrawOwnerItem(d.dialog, item); return TRUE;
    default: return FALSE;
  }
}

}  // namespace ovlinfo
