// The rows and lists of the Per Page Setting dialog, below both its frame
// and its entry editor: the list view's rows and cells, the list-name combo,
// the enabled states, the option lists of the setting kinds and the
// constraint run over the dialog's state.
#include "per_page/per_page_rows.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include <commctrl.h>

#include "constraint/run/cst_apply.h"
#include "constraint/rules/cst_finishing.h"
#include "constraint/rules/cst_perpage.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "features/vocabulary.h"
#include "host/host.h"
#include "layout/layout_dialog.h"
#include "model_data/model_data.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_state.h"
#include "ranges/ranges.h"
#include "strformat.h"
#include "user_helpers/user_helpers.h"

namespace perpage {

// Turns the dialog's State into what the controls show. Rows 1 to count are entries and rows 0 and
// count + 1 are the job's own start and end, so code here goes through EntryAt, which answers null
// for the two edge rows. The order of columns comes from ShownColumns wherever rows or columns are
// built. Tab positions are computed by PerPage_TabSequence into the State and must be current
// before cells are written. RunConstraints first publishes the working lists in the State's
// binding, then runs the engine and adds this dialog's own marks to the options.
extern const WCHAR kStateProp[] = u"VxPerPageDialog";

namespace {

constexpr int kLocked[] = {kListGroup, kListLabel, kListCombo, kNameEdit, kAdd, kDelete, kPunch, kStaple,
                           kIndexPaper, kEditGroup, kPageLabel, kPageEdit, kPageExample, kKindLabel,
                           kValueCombo, kUp, kDown, kCaptionLabel, kCaptionEdit, kCapPosLabel, kCapPosCombo,
                           kInsertLabel, kInsertEdit, kInsertSpin, kInsertRange};
constexpr int kEditing[] = {kPageLabel, kPageEdit, kPageExample, kKindList, kKindLabel, kValueCombo,
                            kCapPosLabel, kCapPosCombo, kCaptionLabel, kCaptionEdit, kCaptionDetail};

}  // namespace

// The capacity excludes the terminator, hence the + 1 in both the buffer and the call. An empty or
// missing control gives an empty string.
std::u16string Text(HWND dialog, int id, int capacity) {
  std::u16string text(size_t(capacity) + 1, u'\0');
  const int n = GetDlgItemTextW(dialog, id, text.data(), capacity + 1);
  text.resize(size_t(std::max(n, 0)));
  return text;
}

const CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

bool Offered(int kind) {
  const CmnDevCap *c = Cap();
  // Without device capabilities only the page number column (-1) and the print type remain.
  if (!c) return kind == -1 || kind == kPpsKindPrintType;
  switch (kind) {
    case kPpsKindPaperSource: return c->bCapPPS_PaperSrc != 0;
    case kPpsKindStaple: return c->bCapPPS_Staple != 0;
    case kPpsKindStapleEnd: return c->bCapPPS_FinishStapling != 0;
    case kPpsKindHolePunch: return c->bCapPPS_HolePunch != 0;
    // Wherever the job prints an entry on tab paper, the list shows and
    // edits it: the interface module prints the tabs (1), or the renderer
    // (a TYPE number).
    case kPpsKindTabPaper: return c->nCapPPS_TabPaperSetting != 0;
    case kPpsKindCaptionText: return c->bCapPPS_TabPaper != 0;
    case kPpsKindCaption: return c->bCapPPS_TabPosition != 0;
    case kPpsKindInsertPage: return c->bCapPPS_InsertPage != 0;
    default: return true;
  }
}

// The columns shown, in order.
int ShownColumns(int *kinds) {
  // The caller's array must hold as many elements as kColumns. An index into the result is also
  // the list view's column index, so each user of the columns has to take them from here.
  int n = 0;
  for (const Column &c : kColumns)
    if (Offered(c.kind)) kinds[n++] = c.kind;
  return n;
}

const OEMDEV *Job(State &s) { return s.page ? Sheet_GetPrivateDevMode(s.page) : nullptr; }

void CellText(State &s, int row, int kind, WCHAR *out, size_t capacity) {
  // Cleared first, so each early return below leaves an empty cell.
  out[0] = 0;
  const PerPageEntry *e = EntryAt(s, row);
  if (!e) return;
  switch (kind) {
    case -1: vx::FormatChecked(out, capacity, u"%s", {e->szPageNumber}); return;
    case kPpsKindCaptionText: vx::FormatChecked(out, capacity, u"%s", {e->tabText.szText}); return;
    case kPpsKindCaption: {
      // The tab arrays are indexed by entry, from 0, while rows count entries from 1.
      const int i = row - 1;
      if (i < 0 || i >= kTabRows || s.tabFirst[i] < 0 || !e->fgUseTabPaper) return;
      const int tabs = int(PerPage_ClampTabCount(Current(s)->tab.nNumberOfTab));
      // A star marks a position that was worked out rather than set in the entry: with five tabs,
      // position 2 shows as "2/5" when it is the entry's own and as "*2/5" when it follows from
      // the sequence.
      vx::FormatChecked(out, capacity, e->tabText.nTabPos ? u"%d/%d" : u"*%d/%d", {s.tabPos[i], tabs});
      return;
    }
    default:
      // A value the model has no option for leaves the cell empty.
      if (const OptionRecord *o = FindOption(kind, KindValue(*e, kind)))
        vx::FormatChecked(out, capacity, u"%s", {OptionText(o)});
      return;
  }
}

// The start and end rows' cells: the job's own print type, paper source
// and staple.
void JobCellText(State &s, bool start, int kind, WCHAR *out, size_t capacity) {
  out[0] = 0;
  const OEMDEV *job = Job(s);
  if (!job) return;
  ModelContext *ctx = Ctx_Current();
  auto show = [&](const char *feature, int32_t value) {
    FeatureTableEntry *f = ctx ? Feature_Find(ctx->featureTable, feature) : nullptr;
    if (const OptionRecord *o = f && f->list ? Option_FindByValue(f->list, value) : nullptr)
      vx::FormatChecked(out, capacity, u"%s", {OptionText(o)});
  };
  // The print type's and the paper source's names are the model's duplex
  // and tray choices (their option records carry none).
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // Generic over the record type, because the duplex and tray lists have different records that
  // share the header h.
  auto capName = [&](const auto *list, int32_t value) {
    using Entry = std::remove_cv_t<std::remove_pointer_t<decltype(list)>>;
    // Records are stepped over by their own dwSize. The size test ends the walk at a record too
    // short to hold the display name, and also keeps a size of 0 from looping forever.
    for (const Entry *o = list; o && o->h.dwSize >= sizeof(Entry) && o->h.szKeyword[0];
         o = reinterpret_cast<const Entry *>(reinterpret_cast<const uint8_t *>(o) + o->h.dwSize))
      if (o->h.nValue == value) {
        // One element more than the field, in case the name fills it without a terminator.
        WCHAR name[sizeof(Entry::szDisplay) / sizeof(WCHAR) + 1] = {};
        std::memcpy(name, o->szDisplay, sizeof o->szDisplay);
        vx::FormatChecked(out, capacity, u"%s", {name});
        return;
      }
  };
  // Start and end rows differ in two cells: each has its own text in the page number column, and
  // the staple is shown in the start row alone.
  if (kind == -1)
    vx::FormatChecked(out, capacity, u"%s", {ctx ? ctx->perPageTexts[start ? 0 : 1] : u""});
  else if (kind == kPpsKindPrintType)
    capName(cap ? cap->pDoubleSides : nullptr, job->nDuplex);
  else if (kind == kPpsKindPaperSource)
    capName(cap ? cap->pInTray : nullptr, job->nDefaultSource);
  else if (kind == kPpsKindStaple && start && Offered(kPpsKindStaple) && job->bStaple)
    show("Staple", job->nStapleMode);
}

void SetRowTexts(HWND list, State &s, int row) {
  int kinds[std::size(kColumns)];
  const int n = ShownColumns(kinds);
  const bool edge = row == 0 || row == Count(s) + 1;
  for (int c = 0; c < n; ++c) {
    WCHAR text[260];
    if (edge)
      JobCellText(s, row == 0, kinds[c], text, std::size(text));
    else
      CellText(s, row, kinds[c], text, std::size(text));
    LVITEMW item{};
    item.iSubItem = c;
    item.pszText = text;
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  }
}

// ---- The option lists.
const OptionRecord *NextOption(const OptionRecord *o) {
  // A size of 0 would return the same record again, so callers test size before they step.
  return reinterpret_cast<const OptionRecord *>(reinterpret_cast<const uint8_t *>(o) + o->size);
}

const char16_t *OptionText(const OptionRecord *o) {
  // Lists without display texts answer the empty text.
  return o && Option_TextUnits(o->size) ? Option_Text(const_cast<OptionRecord *>(o)) : u"";
}

const OptionRecord *KindOptions(int kind) { return PerPage_KindOptions(kind); }

int32_t KindValue(const PerPageEntry &e, int kind) { return PerPage_KindValue(e, kind); }

// Covers the kinds whose value is a choice from an option list. Others, such as the caption text,
// fall to the default and change nothing.
void SetKindValue(PerPageEntry &e, int kind, int32_t value) {
  switch (kind) {
    case kPpsKindPrintType: e.nPrintType = DWORD(value); break;
    case kPpsKindPaperSource: e.nPaperSource = DWORD(value); break;
    case kPpsKindStaple: e.nStaple = SHORT(value); break;
    case kPpsKindStapleEnd: e.fgStapleEnd = DWORD(value); break;
    case kPpsKindHolePunch: e.nHolePunch = SHORT(value); break;
    case kPpsKindTabPaper: e.fgUseTabPaper = DWORD(value); break;
    default: break;
  }
}

const OptionRecord *FindOption(int kind, int32_t value) {
  // The list ends at an empty keyword or a zero size, whichever comes first.
  for (const OptionRecord *o = KindOptions(kind); o && o->keyword[0] && o->size; o = NextOption(o))
    if (o->value == value) return o;
  return nullptr;
}

// Only sets marks and never clears one, so it has to follow a run of the engine rather than
// replace it.
void SetMarks(HWND dialog, State &s) {
  ModelContext *ctx = Ctx_Current();
  const OEMDEV *oem = layoutdlg::Settings(dialog);
  // Staple positions the binding edge does not allow.
  if (ctx && ctx->devCap && ctx->devCap->bCapPPS_Staple && oem) {
    const int code = Cst_BindingCode(oem);
    // The check applies to binding codes 15 to 17; with another code the staple options keep the
    // marks they have.
    if (code >= 15 && code <= 17)
      for (auto *o = const_cast<OptionRecord *>(KindOptions(kPpsKindStaple)); o && o->keyword[0] && o->size;
           o = const_cast<OptionRecord *>(NextOption(o))) {
        uint8_t staple = 0;
        if (PerPage_MapStapleCode(uint16_t(o->value), &staple))
          o->mark |= uint32_t(Staple_GetBindingWarning(ctx->devCap, staple, uint8_t(code)) > 0);
      }
  }
  // A blank sheet before the first page only goes before page 1.
  const bool one = Text(dialog, kPageEdit, int(kPageNumberChars)) == u"1";
  // The text must be exactly "1": with "1,3" in the page field the option is marked.
  for (auto *o = const_cast<OptionRecord *>(KindOptions(kPpsKindPrintType)); o && o->keyword[0] && o->size;
       o = const_cast<OptionRecord *>(NextOption(o)))
    if (Keyword_EqualsNoCase(o->keyword, "PPSInsertBlankFront") && !one) o->mark |= 1;
  (void)s;
}

State *Of(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }

// Row 1 is entries[0]. The start and end rows, a missing list and a list without entries all give
// null.
PerPageEntry *EntryAt(State &s, int row) {
  PerPageList *list = Current(s);
  if (!list || !list->entries || row < 1 || row > int(list->count)) return nullptr;
  return reinterpret_cast<PerPageEntry *>(list->entries) + (row - 1);
}

void Renumber(State &s) {
  // Brings nIndex back in line with the entry's place in the list, counted from 1.
  for (int r = 1; r <= Count(s); ++r) EntryAt(s, r)->nIndex = DWORD(r);
}

void RebuildRows(HWND dialog, State &s) {
  HWND list = GetDlgItem(dialog, kListView);
  // Redrawing is off while the rows are replaced, so the list does not flicker; it must be
  // switched on again at the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // Two rows more than entries: a list of three fills rows 0 to 4, and an empty list still shows
  // rows 0 and 1.
  for (int row = 0; row <= Count(s) + 1; ++row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(u"");
    // Null for the edge rows. The pointer leads into the entry array, so it holds only as long as
    // that array stays where it is.
    item.lParam = reinterpret_cast<LPARAM>(EntryAt(s, row));
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SetRowTexts(list, s, row);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void WriteRow(HWND dialog, State &s, int row) {
  HWND list = GetDlgItem(dialog, kListView);
  SetRowTexts(list, s, row);
  SendMessageW(list, LVM_REDRAWITEMS, row, row);
}

void SelectRow(HWND dialog, State &s, int row) {
  HWND list = GetDlgItem(dialog, kListView);
  s.curRow = row;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  // The list view reports the new state with notifications while the message is being handled. The
  // flag is up for that time, to tell this selection from the user's.
  s.suppress = true;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
  s.suppress = false;
}

void FillListCombo(HWND dialog, State &s) {
  HWND combo = GetDlgItem(dialog, kListCombo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  ModelContext *ctx = Ctx_Current();
  const OptionRecord *o = ctx ? Ctx_OptionList(ctx, BL_PerPageListNames) : nullptr;
  const OEMDEV *job = Job(s);
  // Walks lists and options in step. When the options run out the pointer stays at the end, and
  // the remaining lists are still added.
  for (int k = 0; k < kPerPageListCount; ++k, o = o && o->keyword[0] && o->size ? NextOption(o) : o) {
    const bool option = o && o->keyword[0] && o->size;
    // The list's own name wins over the model's name for it; without either the item is empty.
    const char16_t *name = s.work[k] && s.work[k]->name[0] ? s.work[k]->name : option ? OptionText(o) : u"";
    // The returned index is used for the item data because a sorted combo may not add at the end.
    const int at = int(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name)));
    // Null when the list has no option; DrawComboItem tests for this before it reads a mark.
    SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(option ? o : nullptr));
    if (option && job && o->value == job->CoverMFP.nPerPageList) SendMessageW(combo, CB_SETCURSEL, at, 0);
  }
}

void ShowTabSequence(HWND dialog, State &s) {
  // Comes before the rows are written, since CellText reads these arrays. Every entry is rewritten
  // because one changed tab can shift the positions of those after it.
  PerPage_TabSequence(Current(s), s.tabFirst, s.tabPos, kTabRows);
  for (int r = 1; r <= Count(s); ++r) WriteRow(dialog, s, r);
  Page_InvalidatePicture(dialog);
}

void UpdateEnables(HWND dialog, State &s) {
  const CmnDevCap *cap = Cap();
  Dlg_EnableItem(dialog, kAdd, DWORD(Count(s)) < PerPage_EntryLimit(cap));
  HWND focus = GetFocus();
  auto enable = [&](int id, bool on) {
    HWND item = GetDlgItem(dialog, id);
    // A disabled window that keeps the focus would swallow the keyboard, so the focus moves to the
    // list first.
    if (!on && item && item == focus) SetFocus(GetDlgItem(dialog, kListView));
    // Hidden controls are not enabled, which keeps those that OnInitDialog hid for the model
    // switched off. Disabling is done whether the control is visible or not.
    if (item && (on ? IsWindowVisible(item) : true)) EnableWindow(item, on);
  };
  if (!EntryRow(s)) {
    for (int id : {kUp, kDown, kDelete}) enable(id, false);
    enable(kIndexPaper, true);
    for (int id : {kInsertLabel, kInsertEdit, kInsertSpin, kInsertRange}) enable(id, false);
    Dlg_ShowItem(dialog, kEntryIcon, 0);
    for (int id : kEditing) enable(id, false);
  } else {
    // The first entry cannot go up and the last cannot go down, so a single entry has both buttons
    // off.
    enable(kUp, s.curRow > 1);
    enable(kDown, s.curRow < Count(s));
    enable(kDelete, true);
    const PerPageEntry &e = Edit(s);
    const bool kept = e.fgConflict && e.fgConflictKept;
    for (int id : kEditing) enable(id, !kept);
    // Follows the loop over kEditing, so for these four the later call decides.
    for (int id : {kCaptionLabel, kCaptionEdit, kCapPosLabel, kCapPosCombo}) enable(id, e.fgUseTabPaper != 0);
    enable(kCaptionDetail, e.fgUseTabPaper && e.tabText.szText[0]);
    enable(kIndexPaper, true);
    ModelContext *ctx = Ctx_Current();
    // Switched on first, so the constraint item below decides from a fresh state; the result is
    // then read back and passed on to the label, spin and range.
    enable(kInsertEdit, true);
    if (ctx) Cst_EnableControlByItem(dialog, kPerPageDialogId, kInsertEdit, ctx->constraintItemTable, 1);
    const bool insert = IsWindowEnabled(GetDlgItem(dialog, kInsertEdit)) != 0;
    for (int id : {kInsertLabel, kInsertSpin, kInsertRange}) enable(id, insert);
    Dlg_ShowItem(dialog, kEntryIcon, 1);
  }
  // Runs after the enabling above, which could otherwise undo a lock it sets.
  layoutdlg::LockReadOnly(dialog, kLocked, std::size(kLocked));
  // A printer connection under the 32-bit print host takes no caption text:
  // on the interface core's own sheet before Vista, on other sheets since.
  if (s.page && Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(s.page)) && Cmn_IsHostSplwow64()) {
    const bool uiCore = Sheet_IsUICoreSheet(s.page) != 0;
    if (Cmn_IsVistaOrLater() ? !uiCore : uiCore)
      for (int id : {kCaptionLabel, kCaptionEdit}) enable(id, false);
  }
}

unsigned RunConstraints(HWND dialog, State &s, int control) {
  // Filled anew for each run, because entry pointers and counts change when lists are edited.
  for (int k = 0; k < kPerPageListCount; ++k)
    s.bind.lists[k] = {s.work[k] ? s.work[k]->entries : nullptr, s.work[k] ? int32_t(s.work[k]->count) : 0};
  s.bind.listIndex = s.curList;
  // Counts entries from 1; 0 tells the engine that no entry is selected.
  s.bind.entryNo = EntryRow(s) ? s.curRow : 0;
  // A changed value is a change of the column of the selected setting kind:
  // the engine resolves 1610 to that column's item.
  if (control == kValueCombo)
    if (ModelContext *ctx = Ctx_Current()) {
      HWND kinds = GetDlgItem(dialog, kKindList);
      const LRESULT line = SendMessageW(kinds, LB_GETCURSEL, 0, 0);
      // With no line selected in the kind list, the kind remembered in curKind is used.
      const LRESULT kind = line >= 0 ? SendMessageW(kinds, LB_GETITEMDATA, WPARAM(line), 0) : LB_ERR;
      ctx->cstPerPageColumn = kind != LB_ERR ? int32_t(kind) : s.curKind;
    }
  const unsigned answer = Page_DoConstraints(0, dialog, s.tip, WORD(control), -1, nullptr);
  // Follows the run so that the dialog's marks are added to those the engine leaves.
  SetMarks(dialog, s);
  return answer;
}

int InsertMin() { return Cap_GetListInsertPageMin(); }
int InsertMax() { return Cap_GetListInsertPageMax(); }

}  // namespace perpage

using namespace perpage;

void PerPage_TabSequence(const PerPageList *list, int *firstPages, int *positions, size_t capacity) {
  // A null list or one without entries counts as empty, and entries beyond the capacity are
  // ignored.
  const size_t n = list && list->entries ? std::min<size_t>(list->count, capacity) : 0;
  // All slots are reset, including those past the end of the list, so a shorter list leaves no old
  // positions.
  for (size_t i = 0; i < capacity; ++i) firstPages[i] = -1, positions[i] = 0;
  const auto *entries = n ? reinterpret_cast<const PerPageEntry *>(list->entries) : nullptr;
  std::vector<size_t> order;
  for (size_t i = 0; i < n; ++i) {
    if (!entries[i].fgUseTabPaper) continue;
    // The first number of the text (at most four digits count).
    int first = 0, digits = 0;
    for (const char16_t *p = entries[i].szPageNumber; *p >= u'0' && *p <= u'9' && digits < 5; ++p, ++digits)
      first = first * 10 + (*p - u'0');
    // Only leading digits were read: "12-15" gives 12, while an empty text or "0" gives 0. Such an
    // entry keeps -1 and takes no position.
    if (first < 1) continue;
    firstPages[i] = first;
    order.push_back(i);
  }
  // The sort must be stable, so that entries with the same first page stay in list order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return firstPages[a] < firstPages[b]; });
  const int tabs = int(PerPage_ClampTabCount(list ? list->tab.nNumberOfTab : 1));
  int previous = 0;
  for (size_t i : order) {
    const int own = int(entries[i].tabText.nTabPos);
    // A position outside 1..tabs is treated as unset, and unset ones wrap round after the last
    // tab. With five tabs, the settings unset, unset, 5, unset give positions 1, 2, 5, 1.
    previous = own >= 1 && own <= tabs ? own : previous % tabs + 1;
    positions[i] = previous;
  }
}

bool PerPage_OpenLists(HWND owner, PerPageOpenLists *out) {
  perpage::State *s = owner ? perpage::Of(owner) : nullptr;
  if (!s || !out || s->curList < 0 || s->curList >= kPerPageListCount || !s->work[s->curList]) return false;
  // Sub-dialogs get the entries with nIndex matching their order, even right after entries were
  // moved or deleted.
  perpage::Renumber(*s);
  // Hands out the live array, not a copy: what the caller writes changes the open dialog, and the
  // pointer is good only while that dialog exists.
  out->lists = s->work;
  out->listIndex = s->curList;
  out->row = perpage::EntryRow(*s) ? s->curRow : 0;
  return true;
}
