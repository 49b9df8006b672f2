// The Overlay Delete dialog (template 223): the opener's form list, from
// which the user takes forms off one at a time after a question; the
// selected form's properties beside it.  The form files stay on disk.
#include <algorithm>
#include <cstring>
#include <string>

#include <commctrl.h>

#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "overlay/overlay_common.h"
#include "overlay/overlay_info_parts.h"
#include "overlay/overlay_popups.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "quality/device_hook.h"
#include "stop_icons/stop_icons.h"

namespace {

// Forms are removed through a list box whose rows carry pointers to the list entries as item data.
// Each command rebuilds a small Dlg from the state kept with the window, then reads or edits the
// sheet's private settings in place. A removal is saved to the stored list at once and raises the
// sheet's changed flag, which later decides how much Cancel may put back. Host forms and device
// overlays share the list box, but only host forms have the property table and the shared entries
// that Delete refuses.
enum Control : int {
  kGroup = 3560, kList = 3561, kIcon = 3562, kDelete = 3563, kInfoCaption = 3564, kTable = 3565, kClose = 3567,
  kHelp = 9,
};
constexpr int kHelpContext = 4200;
// Pairs of control id and help topic, closed by a 0, 0 pair. The ids repeat the values of Control
// above, so a renumbered control must be changed here as well.
const DWORD kHelpTable[] = {3560, 4210, 3561, 4211, 3564, 4213, 3563, 4212, 3565, 4214, 1069, DWORD(-1), 0, 0};

struct Dlg {
  HWND dialog;
  ovl::State *s;
  OEMDEV *oem;
};
// Both pointers can be null: s when the window has no state, oem also when the sheet gives no
// settings. OnInitDialog and OnCommand test for this, and the handlers they call rely on it.
Dlg Of(HWND dialog) {
  ovl::State *s = ovl::StateOf(dialog);
  return Dlg{dialog, s, s ? Sheet_GetPrivateDevMode(s->page) : nullptr};
}

// LB_ERR is negative, so callers that test for more than 0 treat an error like an empty list.
LRESULT Rows(HWND dialog) { return SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0); }

// A host form row; device overlays have no shared forms.
const FormEntry *SelectedForm(HWND dialog) {
  // The item data is a FormEntry only for the host kind. Returning null otherwise keeps callers
  // from reading `shared` out of a DevOvlEntry.
  return ovl::HostKind() ? static_cast<const FormEntry *>(ovl::SelectedData(dialog, kList)) : nullptr;
}

// Refills the list box from the sheet's lists. The rows only borrow the entry pointers, so a row
// must go when its entry is removed, and the reset also drops the selection, which the caller has
// to set again.
void FillList(Dlg d) {
  HWND list = GetDlgItem(d.dialog, kList);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  auto add = [&](const std::u16string &row, void *entry) {
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    // The index returned by the add is used, so the pointer lands on the row just made; a negative
    // result means no row exists to carry it.
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(entry));
  };
  if (ovl::HostKind()) {
    FormList *forms = ovl::Forms(d.s->page);
    // Shared forms are added first, then the user's own; one loop walks both chains.
    for (FormEntry *first : {Form_FirstSharedEntry(forms), Form_FirstEntry(forms)})
      for (FormEntry *e = first; e; e = e->next) {
        ovl::Header h;
        // The name comes from the header copy held in the entry, so filling the list opens no form
        // file.
        std::memcpy(h.bytes, e->header, sizeof h.bytes);
        add(ovl::FormRowText(e, ovl::FormName(h)), e);
      }
  } else {
    for (DevOvlEntry *e = DevOvl_FirstEntry(ovl::DeviceForms(d.s->page)); e; e = e->next)
      if (e->registered) add(ovl::DeviceRowText(e), e);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void UpdateControls(Dlg d) {
  const bool rows = Rows(d.dialog) > 0;
  Dlg_EnableItem(d.dialog, kGroup, rows);
  Dlg_EnableItem(d.dialog, kList, rows);
  const FormEntry *e = SelectedForm(d.dialog);
  // For device overlays e is null, so the row count alone decides. A selected shared form keeps
  // Delete disabled.
  Dlg_EnableItem(d.dialog, kDelete, rows && !(e && e->shared));
}




// Rebuilds the property table for the selected row. The item data is taken as a FormEntry, so this
// may be called for the host kind only, as its three callers do.
void ShowFormInfo(Dlg d) {
  ovl::Refused(d.dialog, 0);
  HWND table = GetDlgItem(d.dialog, kTable);
  if (!table) return;
  LRESULT at = SendDlgItemMessageW(d.dialog, kList, LB_GETCURSEL, 0, 0);
  // Without a selection the first row is shown. On an empty list the data request then gives
  // LB_ERR, which the next step turns into a null form.
  if (at < 0) at = 0;
  const LRESULT data = SendDlgItemMessageW(d.dialog, kList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  auto *form = data == 0 || data == LB_ERR ? nullptr : reinterpret_cast<FormEntry *>(data);
  if (form) Dlg_EnableItem(d.dialog, kDelete, Rows(d.dialog) > 0 && !form->shared);
  SendMessageW(table, LVM_DELETEALLITEMS, 0, 0);
  RECT client{};
  GetClientRect(table, &client);
  if (form) {
    // The columns are made once and kept while forms are shown. With no form they are all deleted,
    // so the next form builds them again.
    if (ovl::ColumnCount(table) == 0) {
      LVCOLUMNW c{};
      c.mask = LVCF_WIDTH | LVCF_TEXT;
      c.pszText = const_cast<WCHAR *>(u"");
      c.cx = ovl::LabelColumnPixels(table, true);
      SendMessageW(table, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&c));
      c.cx = std::max<int>(0, client.right - c.cx) / 2;
      SendMessageW(table, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&c));
      SendMessageW(table, LVM_INSERTCOLUMNW, 2, reinterpret_cast<LPARAM>(&c));
    }
    ovl::ShowHeader(table, true);
  } else {
    while (ovl::ColumnCount(table) > 0) SendMessageW(table, LVM_DELETECOLUMN, 0, 0);
    ovl::ShowHeader(table, false);
  }
  const int labels = form ? static_cast<int>(SendMessageW(table, LVM_GETCOLUMNWIDTH, 0, 0)) : 0;
  // The value column takes all the room beside the labels and the third shrinks to nothing. With a
  // client width of 300 and labels of 100, columns 1 and 2 start at 100 each and end at 200 and 0.
  SendMessageW(table, LVM_SETCOLUMNWIDTH, 1, std::max<int>(0, client.right - labels));
  SendMessageW(table, LVM_SETCOLUMNWIDTH, 2, 0);
  if (form) {
    ModelContext *ctx = Ctx_Current();
    // The search stops after 64 characters, so a text that fills the array without a terminator is
    // still read within bounds.
    std::u16string title =
        ctx ? std::u16string(ctx->overlayAllPageText, std::find(ctx->overlayAllPageText, ctx->overlayAllPageText + 64, u'\0'))
            : u"";
    if (title.empty()) title = u"all Page";
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = const_cast<WCHAR *>(title.c_str());
    SendMessageW(table, LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&c));
    c.pszText = const_cast<WCHAR *>(u"");
    SendMessageW(table, LVM_SETCOLUMNW, 2, reinterpret_cast<LPARAM>(&c));
    const ovl::Header h = ovl::ReadHeader(form);
    int item = 0;
    // `item` counts the table rows apart from `row`: when the colour line (5) is left out,
    // resolution (6) goes to table row 5 and no gap appears.
    for (int row = 0; row < 7; ++row) {
      if (row == 5 && !ovl::ColorLineOn()) continue;
      const std::u16string label = ovl::LabelText(row, true);
      const std::u16string value = ovl::RowValue(row, form, h, false);
      LVITEMW it{};
      it.mask = LVIF_TEXT;
      it.iItem = item;
      it.pszText = const_cast<WCHAR *>(label.c_str());
      SendMessageW(table, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
      LVITEMW sub{};
      sub.iSubItem = 1;
      sub.pszText = const_cast<WCHAR *>(value.c_str());
      SendMessageW(table, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&sub));
      ++item;
    }
  }
  ovl::ScrollTableToTop(table);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  ovl::State *s = ovl::Attach(dialog, lParam, kOverlayDeleteDialogId);
  ovl::SetTexts(dialog, kOverlayDeleteDialogId, CT_Dlg_OverlayDelete);
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  Dlg d = Of(dialog);
  if (!d.oem) return;
  // The flag lives with the sheet, so one left from earlier is cleared before OnCancel comes to
  // read it.
  ovl::ChosenOf(s->page).changed = 0;
  if (HWND table = GetDlgItem(dialog, kTable)) ovl::ShowHeader(table, false);
  if (ovl::HostKind()) ovl::CheckStoredForm(dialog, s->page, ovl::Forms(s->page));
  FillList(d);
  if (!ovl::HostKind()) ovl::Refused(dialog, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons and the table are brought up to date by
  // the explicit calls below.
  if (Rows(dialog) > 0) SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);
  UpdateControls(d);
  if (ovl::HostKind()) ShowFormInfo(d);
  Dlg_FocusItem(dialog, kClose);
  ovl::Refused(dialog, 0);
  // This comes last because UpdateControls and ShowFormInfo enable controls again.
  if (!Sheet_CanChange(s->page))
    for (int id : {kGroup, kList, kInfoCaption, kDelete}) Dlg_EnableItem(dialog, id, 0);
}

// Selects the row of the sheet's chosen form. If none is chosen, a stored position within the list
// is used and its entry becomes the choice: position 2 of 5 rows selects row 2. Otherwise -1
// clears the selection.
void SelectCurrentForm(Dlg d) {
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  int at = ovl::FindData(d.dialog, kList, chosen.current);
  if (at < 0 && !chosen.current && d.oem->nFormListPos >= 0 && d.oem->nFormListPos < Rows(d.dialog)) {
    at = d.oem->nFormListPos;
    chosen.current = reinterpret_cast<void *>(SendDlgItemMessageW(d.dialog, kList, LB_GETITEMDATA, at, 0));
  }
  SendDlgItemMessageW(d.dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void OnSelChange(Dlg d) {
  if (!ovl::SelectedData(d.dialog, kList) || !ovl::HostKind()) return;
  // A refused choice puts the selection back first, so the button and the table below describe the
  // row that is really selected.
  if (ovl::Refused(d.dialog, kList)) SelectCurrentForm(d);
  const FormEntry *e = SelectedForm(d.dialog);
  Dlg_EnableItem(d.dialog, kDelete, e && !e->shared);
  ShowFormInfo(d);
}

void StoreSelection(Dlg d) {
  // With no selection LB_ERR is stored as -1, the same value OnDelete writes for no form.
  d.oem->nFormListPos = static_cast<SHORT>(SendDlgItemMessageW(d.dialog, kList, LB_GETCURSEL, 0, 0));
}

void OnDelete(Dlg d) {
  const LRESULT at = SendDlgItemMessageW(d.dialog, kList, LB_GETCURSEL, 0, 0);
  void *data = ovl::SelectedData(d.dialog, kList);
  if (at < 0 || !data) return;
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  bool removed = false;
  if (ovl::HostKind()) {
    auto *e = static_cast<FormEntry *>(data);
    if (e->shared) return;  // the shared folder's forms are never taken off here
    const ovl::Header h = ovl::ReadHeader(e);
    if (!ovl::AskRemove(d.dialog, ovl::FileName(e->path), ovl::FormName(h))) return;
    FormList *forms = ovl::Forms(d.s->page);
    if (Form_RemoveEntry(forms, e)) {
      SendDlgItemMessageW(d.dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
      // The shortened list is stored immediately, so a later Cancel does not bring the form back.
      Form_SaveList(forms);
      removed = true;
    }
  } else {
    auto *e = static_cast<DevOvlEntry *>(data);
    if (!ovl::AskRemove(d.dialog, ovl::DeviceName(e), ovl::DeviceComment(e))) return;
    DevOvlList *list = ovl::DeviceForms(d.s->page);
    if (DevOvl_RemoveEntry(list, e)) {
      SendDlgItemMessageW(d.dialog, kList, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
      DevOvl_SaveList(list);
      removed = true;
    }
  }
  // A removal that failed leaves the list, the choice and the sheet alone.
  if (!removed) return;
  chosen.changed = 1;
  // From here `data` is only compared, never followed, because its entry has left the list.
  if (chosen.current == data) {
    d.oem->nFormListPos = -1;
    chosen.current = nullptr;
  }
  if (chosen.second == data) {
    d.oem->nFormListPos2p = -1;
    chosen.second = nullptr;
  }
  if (Rows(d.dialog) == 0) {
    SendDlgItemMessageW(d.dialog, kList, LB_SETCURSEL, 0, 0);
    Dlg_FocusItem(d.dialog, kList);
    if (ovl::HostKind()) ShowFormInfo(d);
  } else {
    // Deleting the selected row leaves the list box without a selection, so the first remaining
    // row takes over.
    if (SendDlgItemMessageW(d.dialog, kList, LB_GETCURSEL, 0, 0) < 0)
      SendDlgItemMessageW(d.dialog, kList, LB_SETCURSEL, 0, 0);
    if (ovl::HostKind()) {
      ShowFormInfo(d);
    } else {
      std::memset(d.oem->szOvlFname_PS, 0, sizeof d.oem->szOvlFname_PS);
      if (const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(d.s->page)) d.oem->dwOvlSrcType = def->dwOvlSrcType;
    }
  }
  // This replaces the -1 written above: after the chosen row 2 of 4 is removed, row 0 is selected
  // and 0 is stored. An emptied list stores -1.
  StoreSelection(d);
  ovl::Notify(d.dialog, d.s->page);
  UpdateControls(d);
  Page_InvalidatePicture(d.dialog);
}

// After a removal only placement and pages go back, and the result is 1 so that the opener sees a
// change. The form positions stay as they are, since those in the backup count rows of the longer
// list. Without a removal the whole section is restored and the result is 2.
void OnCancel(Dlg d) {
  if (ovl::ChosenOf(d.s->page).changed) {
    d.oem->nFormLaying = d.s->backup.nFormLaying;
    d.oem->nOverlay = d.s->backup.nOverlay;
    EndDialog(d.dialog, 1);
    return;
  }
  std::memcpy(d.oem, &d.s->backup, sizeof *d.oem);
  EndDialog(d.dialog, 2);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  Dlg d = Of(dialog);
  if (!d.s || !d.oem) {
    // Without state or settings the dialog can still be closed; other commands are ignored.
    if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == kClose) EndDialog(dialog, 2);
    return FALSE;
  }
  switch (LOWORD(wParam)) {
    case IDCANCEL: OnCancel(d); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDelete: OnDelete(d); return TRUE;
    case kClose:
      StoreSelection(d);
      EndDialog(dialog, 1);
      return TRUE;
    case kList:
      if (HIWORD(wParam) == LBN_SELCHANGE) OnSelChange(d);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK OverlayDeleteDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first and may answer it, in which case nothing below runs,
  // WM_INITDIALOG and WM_DESTROY included.
  if (quality::OfferToDeviceHook(kOverlayDeleteDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  if (Help_OnMessage(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;  // the focus is on Close
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_NOTIFY: return ovlinfo::OnTableNotify(dialog, lParam);
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == kIcon) {
        if (ModelContext *ctx = Ctx_Current()) StopIcon_Draw(dialog, kIcon, item, Ctx_HintRecords(ctx));
        return TRUE;
      }
      if (item->CtlID == kList) {
        ovlinfo::DrawFormItem(item, false);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY: ovl::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}
