// The entry editor of the Per Page Setting dialog: leaving and entering
// rows with the checks and messages in between, the list choice, the
// setting kinds and their values, page numbers, captions, insert counts,
// and adding, deleting and moving entries.  Every accepted edit changes the
// working list at once; nothing reaches the sheet before OK.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <commctrl.h>

#include "constraint/rules/cst_changes.h"
#include "constraint/run/cst_run.h"
#include "devcap/devcap.h"
#include "edit_limits/edit_limits.h"
#include "dialog_helpers/dialog_helpers.h"
#include "features/vocabulary.h"
#include "layout/layout_dialog.h"
#include "model_data/model_data.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_ranges/page_ranges.h"
#include "per_page/per_page_checks.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_rows.h"
#include "per_page/per_page_state.h"
#include "strformat.h"

namespace perpage {
namespace {

constexpr UINT kExclaim = MB_ICONEXCLAMATION | MB_OK;
constexpr int kCaptionMessage = 1;

// CST_RESULT_PERPAGE_DECLINED does not count as refused here; OnItemChanged and OnValueChange test
// for it themselves.
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }

// Writes a control without the write being taken for typing. EN_CHANGE is sent before
// SetDlgItemTextW returns, and the handlers hold back while suppress is set. The former flag is
// put back, not simply cleared, so a nested call does not end an outer suppression early.
void SetText(HWND dialog, State &s, int id, const char16_t *text) {
  const bool was = s.suppress;
  s.suppress = true;
  SetDlgItemTextW(dialog, id, text);
  s.suppress = was;
}

// Copies at most N - 1 characters and fills the rest with zeros. The fill ends the string and also
// removes old tails, which the byte comparison of whole entries in OnValueChange would see:
// writing "5" over "12-14" leaves no "2-14" behind.
template <size_t N>
void CopyText(char16_t (&to)[N], std::u16string_view from, size_t limit = N - 1) {
  const size_t n = std::min({from.size(), limit, N - 1});
  std::copy_n(from.data(), n, to);
  std::fill(to + n, to + N, u'\0');
}

const SubFeatureRecord *KindTable() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? static_cast<const SubFeatureRecord *>(Ctx_List(ctx, BL_PerPageColumnFeatureTable)) : nullptr;
}

// The setting kinds the "Setting Change" list offers: those of the list
// view's columns that have option lists.
bool KindOffered(int kind) {
  switch (kind) {
    case kPpsKindPrintType:
    case kPpsKindTabPaper:
    case kPpsKindPaperSource:
    case kPpsKindStaple:
    case kPpsKindStapleEnd:
    case kPpsKindHolePunch: return Offered(kind);
    default: return false;
  }
}

// The entry whose values the editors show.
const PerPageEntry &Shown(State &s) { return Edit(s).fgConflictKept ? s.def : Edit(s); }

// The conflict record of entry `row` of the current list.
PerPageCstState *Conflict(State &s, int row) {
  // Entries are rows 1 and up while the records count from 0, so row 3 uses record 2. A row
  // outside 1..kPerPageMaxEntries gives null.
  ModelContext *ctx = Ctx_Current();
  if (!ctx || row < 1 || row > int(kPerPageMaxEntries)) return nullptr;
  return Ctx_PerPageCstState(ctx, s.curList, row - 1);
}

// k counts from 0 like s.curList. The record is returned writable because callers clear its mark;
// null means the list ended before k.
OptionRecord *ListOption(int k) {
  ModelContext *ctx = Ctx_Current();
  auto *o = ctx ? Ctx_OptionList(ctx, BL_PerPageListNames) : nullptr;
  for (int i = 0; o && o->keyword[0] && o->size; ++i, o = const_cast<OptionRecord *>(NextOption(o)))
    if (i == k) return o;
  return nullptr;
}

// The page-number check of the whole working list; its message on failure.
bool CheckRanges(HWND dialog, State &s) {
  PerPageList *list = Current(s);
  if (!list || !list->count || !list->entries) return true;
  // The texts as they were, to rewrite only the rows the check changes.
  std::vector<std::u16string> before;
  before.reserve(list->count);
  for (int r = 1; r <= Count(s); ++r) before.emplace_back(EntryAt(s, r)->szPageNumber);
  WCHAR *overlap = nullptr;
  // The check may rewrite the entries' own texts, which is why copies were taken first. A returned
  // overlap text goes into the message and must then be released with PageRange_Free.
  const int message = PerPage_CheckPageTexts(list->entries, list->count, &overlap);
  const bool ok = message == 0;
  if (overlap) Msg_BoxStr(dialog, kCaptionMessage, message, 0, kExclaim, overlap, nullptr);
  else if (message) Msg_BoxInt(dialog, kCaptionMessage, message, 0, kExclaim, 0, 0);
  if (overlap) PageRange_Free(overlap);
  if (ok) {
    // The texts are in their normal form now.
    for (int r = 1; r <= Count(s); ++r)
      if (before[size_t(r - 1)] != EntryAt(s, r)->szPageNumber) WriteRow(dialog, s, r);
    // The editor copy and the edit field must take over the new text as well. Otherwise the next
    // edit that writes Edit(s) back into the entry would restore the old one.
    if (const PerPageEntry *e = EntryAt(s, s.curRow)) {
      CopyText(Edit(s).szPageNumber, e->szPageNumber);
      SetText(dialog, s, kPageEdit, e->szPageNumber);
    }
  }
  return ok;
}

void NoPageNumber(HWND dialog) { Msg_BoxInt(dialog, kCaptionMessage, 3, 131, kExclaim, 0, 0); }

// Loads entry `row` (or the default entry) into the editors.
void LoadRow(HWND dialog, State &s, bool firstKind) {
  // The row comes from s.curRow, so the caller must have selected it before.
  const PerPageEntry *e = EntryAt(s, s.curRow);
  // The editors work on a copy of the entry, and the handlers keep the two in step. Without an
  // entry the copy holds the defaults.
  Edit(s) = e ? *e : s.def;
  SetText(dialog, s, kPageEdit, e ? e->szPageNumber : u"");
  if (firstKind) SendDlgItemMessageW(dialog, kKindList, LB_SETCURSEL, 0, 0);
  // Has to precede FillValues, because it sets s.curKind and FillValues lists the options of that
  // kind.
  FillKinds(dialog, s, !firstKind);
  FillValues(dialog, s);
  FillCaptionPositions(dialog, s);
  ShowInsertCount(dialog, s);
  // FillKinds has just written a caption into the field; a row without an entry must show none.
  if (!e) SetText(dialog, s, kCaptionEdit, u"");
}

void Finish(HWND dialog, State &s) {
  UpdateEnables(dialog, s);
  Page_InvalidatePicture(dialog);
}

// ---- Row changes.
bool OnItemChanging(HWND dialog, State &s, const NMLISTVIEW *nm) {
  // Only the change that newly selects a row matters; the list view sends this notification for
  // deselection and focus changes too. A true result becomes 1 in OnListNotify, which makes the
  // list view refuse the change.
  if (!(nm->uChanged & LVIF_STATE) || !(nm->uNewState & LVIS_SELECTED) || (nm->uOldState & LVIS_SELECTED))
    return false;
  if (nm->iItem == s.curRow || !EntryRow(s)) return false;
  const bool pages = CheckPageNumbers(dialog, s, false);
  if (pages && CheckInsertCount(dialog, s)) return false;
  // Refused: the entry stays selected (the list view has already let go of
  // it) and the failing field takes the focus.
  s.reselect = false;
  s.keyDown = false;
  SelectRow(dialog, s, s.curRow);
  // pages tells which check failed: if it is true, the insert count was the one.
  SetFocus(GetDlgItem(dialog, pages ? kInsertEdit : kPageEdit));
  return true;
}

void OnItemChanged(HWND dialog, State &s, const NMLISTVIEW *nm) {
  if (!(nm->uChanged & LVIF_STATE) || !(nm->uNewState & LVIS_SELECTED) || (nm->uOldState & LVIS_SELECTED) ||
      nm->iItem == s.curRow)
    return;
  // Set before all else, because EntryRow and LoadRow work from it, and a repeated notification
  // for the same row then ends at the test above.
  s.curRow = nm->iItem;
  if (!EntryRow(s)) {
    LoadRow(dialog, s, false);
    SetText(dialog, s, kCaptionEdit, u"");
    return Finish(dialog, s);
  }
  Edit(s) = *EntryAt(s, s.curRow);
  SetText(dialog, s, kPageEdit, Edit(s).szPageNumber);
  FillKinds(dialog, s, true);
  static bool running = false;  // the correction below triggers row changes of its own
  // A nested call still loads the editors for its row but leaves the constraints to the outer
  // call.
  if (!running) {
    running = true;
    const unsigned answer = RunConstraints(dialog, s, kListView);
    if (answer == CST_RESULT_PERPAGE_CONFIRMED) {
      PerPageCstState *record = Conflict(s, s.curRow);
      // rowCopy is a global memory handle, so its bytes are reachable only between lock and
      // unlock. Without a record, a handle or a successful lock the entry stays as it is.
      const auto *copy = record && record->rowCopy ? static_cast<const BYTE *>(GlobalLock(record->rowCopy)) : nullptr;
      if (copy) {
        std::memcpy(EntryAt(s, s.curRow), copy, sizeof(PerPageEntry));
        GlobalUnlock(record->rowCopy);
        // The flags are cleared after the copy, since the copied bytes bring flags of their own.
        EntryAt(s, s.curRow)->fgConflict = 0;
        EntryAt(s, s.curRow)->fgConflictKept = 0;
      }
      Edit(s) = *EntryAt(s, s.curRow);
      FillListCombo(dialog, s);
      WriteRow(dialog, s, s.curRow);
      SetText(dialog, s, kPageEdit, Edit(s).szPageNumber);
      FillKinds(dialog, s, true);
      // The list's mark is dropped only when none of its entries has a conflict left: with
      // conflicts on rows 2 and 5, settling row 2 keeps it.
      bool conflicts = false;
      for (int r = 1; r <= Count(s); ++r) conflicts |= EntryAt(s, r)->fgConflict != 0;
      if (!conflicts)
        if (OptionRecord *o = ListOption(s.curList)) o->mark = 0;
      // Run again because the entry may now hold other values than the first run saw.
      RunConstraints(dialog, s, kListView);
    } else if (answer == CST_RESULT_PERPAGE_DECLINED) {
      // Edit(s) was copied before the constraints ran, so flags changed by them have to be fetched
      // from the entry. FillKinds then reads them through Shown, which gives the default values
      // while fgConflictKept is set.
      Edit(s).fgConflict = EntryAt(s, s.curRow)->fgConflict;
      Edit(s).fgConflictKept = EntryAt(s, s.curRow)->fgConflictKept;
      SetText(dialog, s, kPageEdit, u"");
      SendDlgItemMessageW(dialog, kKindList, LB_SETCURSEL, 0, 0);
      FillKinds(dialog, s, false);
    }
    running = false;
  }
  FillValues(dialog, s);
  FillCaptionPositions(dialog, s);
  ShowInsertCount(dialog, s);
  Finish(dialog, s);
}

// ---- Commands.
void OnListChange(HWND dialog, State &s) {
  OEMDEV *oem = layoutdlg::Settings(dialog);
  if (!oem) return;
  // List numbers in the settings start at 1, while s.curList starts at 0.
  const int before = oem->CoverMFP.nPerPageList;
  HWND combo = GetDlgItem(dialog, kListCombo);
  // Finds the combo line by option value, so it does not depend on the order of the lines.
  auto reselect = [&](int value) {
    for (int i = 0, n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0)); i < n; ++i) {
      const auto *o = reinterpret_cast<const OptionRecord *>(SendMessageW(combo, CB_GETITEMDATA, i, 0));
      if (o && LRESULT(o) != CB_ERR && o->value == value) SendMessageW(combo, CB_SETCURSEL, i, 0);
    }
  };
  if (EntryRow(s)) {
    // Leaving a list asks more than leaving a row: each of its entries must have a page number.
    const bool pages = CheckPageNumbers(dialog, s, true);
    if (!pages || !CheckInsertCount(dialog, s)) {
      reselect(before);
      SetFocus(GetDlgItem(dialog, pages ? kInsertEdit : kPageEdit));
      return;
    }
  }
  const int at = int(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const auto *o = at >= 0 ? reinterpret_cast<const OptionRecord *>(SendMessageW(combo, CB_GETITEMDATA, at, 0)) : nullptr;
  if (!o || LRESULT(o) == CB_ERR || o->value < 1 || o->value > kPerPageListCount) return reselect(before);
  // Changed before the constraints run, so that they judge the new list; a refusal writes the old
  // number back.
  oem->CoverMFP.nPerPageList = o->value;
  if (Refused(RunConstraints(dialog, s, kListCombo))) {
    oem->CoverMFP.nPerPageList = before;
    reselect(before);
  }
  layoutdlg::Hints(dialog);
  // Compared afresh instead of relying on the answer: whenever the number is back at its old
  // value, the list on display stays.
  if (oem->CoverMFP.nPerPageList != before) {
    // Renumber gets only the state, so it has to run while curList still names the list being
    // left.
    Renumber(s);
    s.curList = oem->CoverMFP.nPerPageList - 1;
    PerPage_TabSequence(Current(s), s.tabFirst, s.tabPos, kTabRows);
    RebuildRows(dialog, s);
    // Row 0 carries no entry, so the new list opens with the default values in the editors.
    SelectRow(dialog, s, 0);
    LoadRow(dialog, s, true);
    EasySet_MarkModified(dialog, oem);
  }
  Finish(dialog, s);
}

void OnValueChange(HWND dialog, State &s) {
  HWND combo = GetDlgItem(dialog, kValueCombo);
  const int at = int(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const auto *o = at >= 0 ? reinterpret_cast<const OptionRecord *>(SendMessageW(combo, CB_GETITEMDATA, at, 0)) : nullptr;
  if (!o || LRESULT(o) == CB_ERR) return;
  // On a refusal this copy returns to Edit(s) and, further down, from there to the entry.
  const PerPageEntry keep = Edit(s);
  SetKindValue(Edit(s), s.curKind, o->value);
  if (s.curKind == kPpsKindTabPaper && o->value == 0) {
    Edit(s).tabText.szText[0] = 0;
    SetText(dialog, s, kCaptionEdit, u"");
  }
  bool refused = false;
  // The check may rewrite the text it is given, so it gets a throwaway copy.
  PerPageEntry probe = Edit(s);
  PageRange_SetMaxPage(kPerPageMaxPage);
  PageRange_SetMaxTotal(kPerPageMaxPage);
  WCHAR *ignored = nullptr;
  // Only this result stops the change here; other complaints about page texts are left to
  // CheckRanges.
  if (PageRange_CheckTexts(&probe, 1, &ignored) == kPageRangeNotSingle) {
    Msg_BoxInt(dialog, kCaptionMessage, 294, 0, kExclaim, 0, 0);
    refused = true;
  } else if (PerPageEntry *e = EntryAt(s, s.curRow)) {
    // The entry takes the new value before the constraints run, so they see it in place. An entry
    // that is already identical byte for byte needs no rewrite of its row.
    if (std::memcmp(e, &Edit(s), sizeof *e) != 0) *e = Edit(s), WriteRow(dialog, s, s.curRow);
    const unsigned answer = RunConstraints(dialog, s, kValueCombo);
    refused = Refused(answer) || answer == CST_RESULT_PERPAGE_DECLINED;
  } else {
    // A row without an entry has nothing to change, so the choice is undone in the editors.
    refused = true;
  }
  if (ignored) PageRange_Free(ignored);
  if (refused) {
    if (OptionRecord *list = ListOption(s.curList)) list->mark = 0;
    Edit(s) = keep;
  }
  FillKinds(dialog, s, true);
  if (PerPageEntry *e = EntryAt(s, s.curRow)) {
    *e = Edit(s);
    WriteRow(dialog, s, s.curRow);
    SetFocus(combo);
    HWND insert = GetDlgItem(dialog, kInsertEdit);
    // When the insert field cannot be used, the count goes back to 1 in the entry and in the
    // editor copy alike; resetting only one would let a later copy bring the old number back.
    if (!IsWindowVisible(insert) || !IsWindowEnabled(insert)) {
      e->nListInsertPage = Edit(s).nListInsertPage = 1;
      ShowInsertCount(dialog, s);
    }
  }
  FillValues(dialog, s);
  ShowTabSequence(dialog, s);
  Finish(dialog, s);
}

void OnCaptionPosition(HWND dialog, State &s) {
  HWND combo = GetDlgItem(dialog, kCapPosCombo);
  const int at = int(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (at < 0) return;
  const DWORD before = Edit(s).tabText.nTabPos;
  // The item data is the tab position itself, as FillCaptionPositions stored it, with 0 for the
  // automatic line.
  const DWORD value = DWORD(SendMessageW(combo, CB_GETITEMDATA, at, 0));
  PerPageEntry *e = EntryAt(s, s.curRow);
  Edit(s).tabText.nTabPos = value;
  // Entry and editor copy change together and, on a refusal, go back together. Without an entry
  // only the copy is involved.
  if (e) e->tabText.nTabPos = value;
  if (Refused(RunConstraints(dialog, s, kCapPosCombo))) {
    Edit(s).tabText.nTabPos = before;
    if (e) e->tabText.nTabPos = before;
    FillCaptionPositions(dialog, s);
  }
  layoutdlg::Hints(dialog);
  if (Edit(s).tabText.nTabPos != before) ShowTabSequence(dialog, s);
  Finish(dialog, s);
}

void OnPageTyping(HWND dialog, State &s) {
  TBLimit_CheckNumberCtrl(dialog, nullptr, kPageEdit, 0, 0, 0, int(kPageNumberChars));
  const std::u16string text = Text(dialog, kPageEdit, int(kPageNumberChars));
  // The text is tried on a copy. Edit(s) still holds the last accepted text, which is what a
  // rejected keystroke goes back to.
  PerPageEntry probe = Edit(s);
  CopyText(probe.szPageNumber, text);
  PageRange_SetMaxPage(kPerPageMaxPage);
  PageRange_SetMaxTotal(kPerPageMaxPage);
  WCHAR *ignored = nullptr;
  const int result = PageRange_CheckTexts(&probe, 1, &ignored);
  if (ignored) PageRange_Free(ignored);
  // With kPpsTypeBlankFront only "1" is accepted, so even emptying the field is undone.
  if (result == kPageRangeNotSingle || text == u"0" || (Edit(s).nPrintType == kPpsTypeBlankFront && text != u"1")) {
    // The keystroke is taken back.
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(dialog, kPageEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetText(dialog, s, kPageEdit, Edit(s).szPageNumber);
    // Steps back over the rejected character: typed at the end of "12" it moved the caret to 3,
    // and this returns it to 2. The caret is read before SetText, since replacing the text resets
    // it.
    if (start > 0) --start;
    SendDlgItemMessageW(dialog, kPageEdit, EM_SETSEL, start, start);
    return;
  }
  InvalidateRect(GetDlgItem(dialog, kPageEdit), nullptr, TRUE);
  if (PerPageEntry *e = EntryAt(s, s.curRow)) {
    CopyText(e->szPageNumber, text, 20);
    // The editor copy follows, so that a later edit writing Edit(s) back keeps this page text.
    Edit(s) = *e;
    e->nIndex = DWORD(s.curRow);
    WriteRow(dialog, s, s.curRow);
    ShowTabSequence(dialog, s);
  }
  Finish(dialog, s);
}

void OnCaptionTyping(HWND dialog, State &s) {
  TBLimit_CheckNumberCtrl(dialog, nullptr, kCaptionEdit, 0, 0, 0, kCaptionField.chars);
  // Reads one character more than a caption may have, so an overlong text is recognised and
  // ignored, not silently cut.
  const std::u16string text = Text(dialog, kCaptionEdit, int(kTabTextChars) + 1);
  if (text.size() > kTabTextChars) return;
  CopyText(Edit(s).tabText.szText, text);
  if (PerPageEntry *e = EntryAt(s, s.curRow)) {
    // The caption reaches the entry only while the page field shows that entry's own text. After a
    // declined conflict OnItemChanged empties the field, so unless the entry's text is empty too,
    // typing then changes just the editor copy.
    if (Text(dialog, kPageEdit, int(kPageNumberChars)) == std::u16string_view(e->szPageNumber)) {
      CopyText(e->tabText.szText, text);
      WriteRow(dialog, s, s.curRow);
    }
  }
  Finish(dialog, s);
}

// A whole number of at most nine digits; -1 for anything else.
int ParseCount(const std::u16string &text) {
  // Nine digits give at most 999999999, which fits an int, so the loop needs no overflow test.
  // "12" gives 12; "", "-1" and "1 2" give -1.
  if (text.empty() || text.size() > 9) return -1;
  int v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}

void OnInsertTyping(HWND dialog, State &s) {
  const int value = ParseCount(Text(dialog, kInsertEdit, 16));
  // Text written by OnListNotify does not set the position again, while typed text does. The flag
  // covers one change only.
  if (s.spinWrites)
    s.spinWrites = false;
  else if (value >= 0)
    SendDlgItemMessageW(dialog, kInsertSpin, UDM_SETPOS32, 0, value);
  // The up-down follows text set by the program too, but such text must not be stored as if the
  // user had entered it.
  if (s.suppress) return;
  PerPageEntry *e = EntryAt(s, s.curRow);
  // A count out of range leaves the entry alone while typing; CheckInsertCount reports it when the
  // row is left.
  if (!e || value < InsertMin() || value > InsertMax()) return;
  e->nListInsertPage = WORD(value);
  Edit(s) = *e;
  e->nIndex = DWORD(s.curRow);
  WriteRow(dialog, s, s.curRow);
  ShowTabSequence(dialog, s);
}

void OnAdd(HWND dialog, State &s) {
  // The entry being edited must be in order before the selection moves on to a new one.
  if (EntryRow(s) && !(CheckPageNumbers(dialog, s, true) && CheckInsertCount(dialog, s))) return;
  PerPageList *list = Current(s);
  ModelContext *ctx = Ctx_Current();
  if (!list || list->count >= PerPage_EntryLimit(ctx ? ctx->devCap : nullptr)) return;
  Renumber(s);
  PerPageEntry fresh = s.def;
  // Indexes start at 1, so the fourth entry of a list gets 4. It is set before the append, while
  // count is still the old number.
  fresh.nIndex = list->count + 1;
  if (!PerPageList_Append(list, reinterpret_cast<const BYTE *>(&fresh))) return;
  RebuildRows(dialog, s);
  // The append has raised the count, so the last row is the new entry.
  SelectRow(dialog, s, Count(s));
  LoadRow(dialog, s, true);
  SetText(dialog, s, kCaptionEdit, u"");
  Finish(dialog, s);
  SetFocus(GetDlgItem(dialog, kPageEdit));
}

void OnDelete(HWND dialog, State &s) {
  if (!EntryRow(s)) return;
  Renumber(s);
  const int row = s.curRow;
  // The conflict records of the entries behind move up with them.
  ModelContext *ctx = Ctx_Current();
  // Swaps the deleted entry's record step by step to the end. Deleting row 2 of 4 swaps records 1
  // and 2, then 2 and 3, so old rows 3 and 4 find theirs at rows 2 and 3. It must run before the
  // deletion, while Count(s) still includes the row.
  for (int r = row; ctx && r < Count(s) && r < int(kPerPageMaxEntries); ++r)
    std::swap(ctx->perPageCstStates[s.curList][r - 1], ctx->perPageCstStates[s.curList][r]);
  PerPageList_Delete(Current(s), DWORD(row - 1));
  // The entries behind the gap get their new indexes before the tab sequence and the rows are
  // rebuilt from the list.
  Renumber(s);
  PerPage_TabSequence(Current(s), s.tabFirst, s.tabPos, kTabRows);
  RebuildRows(dialog, s);
  SelectRow(dialog, s, row);
  LoadRow(dialog, s, true);
  RunConstraints(dialog, s, 0);
  // Without full, only the row now selected must have a page number, though the range check still
  // covers the whole list.
  if (EntryRow(s) && !CheckPageNumbers(dialog, s, false)) SetFocus(GetDlgItem(dialog, kPageEdit));
  Finish(dialog, s);
}

void OnMove(HWND dialog, State &s, int step) {
  if (!EntryRow(s)) return;
  const bool pages = CheckPageNumbers(dialog, s, false);
  if (!pages || !CheckInsertCount(dialog, s)) return;
  const int from = s.curRow, to = s.curRow + step;
  // Ends a move of the first entry up or the last one down without any change.
  if (to < 1 || to > Count(s)) return;
  PerPageCstState *a = Conflict(s, from), *b = Conflict(s, to);
  // Conflict records, entries and tab sequence values are kept apart but indexed by row, so all of
  // them must be swapped, or the leftovers would describe the wrong entry.
  if (a && b) std::swap(*a, *b);
  PerPageList_Swap(Current(s), DWORD(from - 1), DWORD(to - 1));
  // The two sequence arrays are swapped only when both rows lie within kTabRows.
  if (to - 1 < kTabRows && from - 1 < kTabRows) {
    std::swap(s.tabFirst[from - 1], s.tabFirst[to - 1]);
    std::swap(s.tabPos[from - 1], s.tabPos[to - 1]);
  }
  Renumber(s);
  WriteRow(dialog, s, from);
  WriteRow(dialog, s, to);
  SelectRow(dialog, s, to);
  SendDlgItemMessageW(dialog, kKindList, LB_SETCURSEL, 0, 0);
  FillKinds(dialog, s, true);
  FillValues(dialog, s);
  Finish(dialog, s);
}

}  // namespace

// ---- The editors.
void FillKinds(HWND dialog, State &s, bool keepSelection) {
  HWND box = GetDlgItem(dialog, kKindList);
  // Read before LB_RESETCONTENT wipes it. With no selection LB_GETCURSEL gives -1, which becomes
  // 0.
  const int selected = keepSelection ? std::max(0, int(SendMessageW(box, LB_GETCURSEL, 0, 0))) : 0;
  SendMessageW(box, LB_RESETCONTENT, 0, 0);
  PerPageEntry &edit = Edit(s);
  static constexpr int kOrder[] = {kPpsKindPrintType, kPpsKindTabPaper, kPpsKindPaperSource,
                                   kPpsKindStaple,    kPpsKindStapleEnd, kPpsKindHolePunch};
  for (int kind : kOrder) {
    if (!KindOffered(kind)) continue;
    // A paper source that is not among the options is replaced in the editor copy by the default
    // one; otherwise the lookup below would find nothing and the whole line would be missing. With
    // a kept conflict Shown uses the default entry anyway.
    if (kind == kPpsKindPaperSource && !edit.fgConflictKept && !FindOption(kind, edit.nPaperSource))
      edit.nPaperSource = s.def.nPaperSource;
    const OptionRecord *value = FindOption(kind, KindValue(Shown(s), kind));
    if (!value) continue;
    const char16_t *name = u"";
    for (const SubFeatureRecord *r = KindTable(); r && r->head.keyword[0]; ++r)
      if (r->head.value == kind) name = r->text;
    WCHAR line[160];
    vx::FormatChecked(line, std::size(line), u"%s\t%s", {name, OptionText(value)});
    const int at = int(SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line)));
    // Kinds may be skipped, so a line's position does not identify its kind; the item data does,
    // and LBN_SELCHANGE reads it back.
    SendMessageW(box, LB_SETITEMDATA, at, kind);
  }
  const int count = int(SendMessageW(box, LB_GETCOUNT, 0, 0));
  // If the list got shorter, the selection moves to its last line: index 5 with four lines left
  // becomes 3. An empty list gives -1, which selects nothing, and s.curKind then keeps its value.
  SendMessageW(box, LB_SETCURSEL, std::min(selected, count - 1), 0);
  const LRESULT kind = SendMessageW(box, LB_GETITEMDATA, std::max(0, std::min(selected, count - 1)), 0);
  if (count > 0 && kind != LB_ERR) s.curKind = int(kind);
  SetText(dialog, s, kCaptionEdit, Shown(s).tabText.szText);
}

// Depends on s.curKind, so FillKinds comes first when both are refilled. Each line carries its
// OptionRecord, from which OnValueChange takes the value; if no option matches, nothing is
// selected.
void FillValues(HWND dialog, State &s) {
  HWND combo = GetDlgItem(dialog, kValueCombo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const int32_t value = KindValue(Shown(s), s.curKind);
  for (const OptionRecord *o = KindOptions(s.curKind); o && o->keyword[0] && o->size; o = NextOption(o)) {
    const int at = int(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(OptionText(o))));
    SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(o));
    if (o->value == value) SendMessageW(combo, CB_SETCURSEL, at, 0);
  }
}

void FillCaptionPositions(HWND dialog, State &s) {
  HWND combo = GetDlgItem(dialog, kCapPosCombo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const PerPageList *list = Current(s);
  const DWORD tabs = PerPage_ClampTabCount(list ? list->tab.nNumberOfTab : 1);
  // A position beyond the tab count is replaced in the editor copy only; the entry itself is not
  // written here.
  if (!PerPage_TabPositionFits(list, Edit(s).tabText.nTabPos)) Edit(s).tabText.nTabPos = s.def.tabText.nTabPos;
  ModelContext *ctx = Ctx_Current();
  const OptionRecord *first = ctx ? Ctx_OptionList(ctx, BL_TabPositionList) : nullptr;
  const char16_t *automatic = first && first->keyword[0] && first->size ? OptionText(first) : u"";
  if (!automatic[0]) automatic = u"Auto";
  for (DWORD n = 0; n <= tabs; ++n) {
    WCHAR text[64];
    if (n == 0)
      vx::FormatChecked(text, std::size(text), u"%s", {automatic});
    else
      vx::FormatChecked(text, std::size(text), u"%d/%d", {int(n), int(tabs)});
    const int at = int(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    SendMessageW(combo, CB_SETITEMDATA, at, n);
    if (n == Shown(s).tabText.nTabPos) SendMessageW(combo, CB_SETCURSEL, at, 0);
  }
}

void ShowInsertCount(HWND dialog, State &s) {
  // A row without an entry, or with a count out of range, shows InsertMin(); the stored count is
  // not corrected here.
  const int value = EntryRow(s) && Edit(s).nListInsertPage >= InsertMin() && Edit(s).nListInsertPage <= InsertMax()
                        ? Edit(s).nListInsertPage
                        : InsertMin();
  WCHAR text[16];
  vx::FormatChecked(text, 16, u"%d", {value});
  // Goes through SetText, so OnInsertTyping does not store the shown number in the entry.
  SetText(dialog, s, kInsertEdit, text);
  SendDlgItemMessageW(dialog, kInsertSpin, UDM_SETPOS32, 0, value);
}

// With full set, finds the first entry without a page number and moves to it; otherwise only the
// current row's field must be filled. CheckRanges then looks at the whole list in either case. The
// user has been told by a message before this returns false, so callers add none.
bool CheckPageNumbers(HWND dialog, State &s, bool full) {
  if (full) {
    for (int r = 1; r <= Count(s); ++r) {
      if (EntryAt(s, r)->szPageNumber[0]) continue;
      SelectRow(dialog, s, r);
      LoadRow(dialog, s, false);
      UpdateEnables(dialog, s);
      NoPageNumber(dialog);
      SetFocus(GetDlgItem(dialog, kPageEdit));
      return false;
    }
  } else {
    const PerPageEntry *e = EntryAt(s, s.curRow);
    // A conflicting entry with a disabled page field cannot be corrected there, so it passes
    // without the range check and does not hold the user on the row.
    if ((Edit(s).fgConflict || (e && e->fgConflict)) && !IsWindowEnabled(GetDlgItem(dialog, kPageEdit)))
      return true;
    if (Text(dialog, kPageEdit, int(kPageNumberChars)).empty()) {
      NoPageNumber(dialog);
      SetFocus(GetDlgItem(dialog, kPageEdit));
      return false;
    }
  }
  if (CheckRanges(dialog, s)) return true;
  SetFocus(GetDlgItem(dialog, kPageEdit));
  return false;
}

bool CheckInsertCount(HWND dialog, State &s) {
  if (!EntryRow(s)) return true;
  // Tests the field and not the entry, because OnInsertTyping keeps bad counts out of the entry,
  // which would therefore always look right.
  const int value = ParseCount(Text(dialog, kInsertEdit, 16));
  if (value >= InsertMin() && value <= InsertMax()) return true;
  Msg_BoxInt(dialog, kCaptionMessage, 2, 65, kExclaim, InsertMin(), InsertMax());
  SetFocus(GetDlgItem(dialog, kInsertEdit));
  return false;
}

// Returns true when the notification was handled; the answer for the control is then in *result.
bool OnListNotify(HWND dialog, State &s, const NMHDR *header, LRESULT *result) {
  if (header->code == UDN_DELTAPOS && int(header->idFrom) == kInsertSpin) {
    // The up-down writes its buddy itself, within the range.
    const auto *nm = reinterpret_cast<const NMUPDOWN *>(header);
    // Added in 64 bits, so a large position plus delta cannot overflow before the clamp.
    const int64_t next = std::clamp<int64_t>(int64_t(nm->iPos) + nm->iDelta, InsertMin(), InsertMax());
    WCHAR text[16];
    vx::FormatChecked(text, 16, u"%d", {int(next)});
    // Raised first, because EN_CHANGE reaches OnInsertTyping inside the next call. That call
    // bypasses SetText on purpose, so the stepped count is also stored in the entry.
    s.spinWrites = true;
    SetDlgItemTextW(dialog, kInsertEdit, text);
    *result = 1;
    return true;
  }
  if (int(header->idFrom) != kListView) return false;
  const auto *nm = reinterpret_cast<const NMLISTVIEW *>(header);
  if (header->code == LVN_ITEMCHANGING) {
    *result = OnItemChanging(dialog, s, nm) ? 1 : 0;
    return true;
  }
  if (header->code == LVN_ITEMCHANGED) {
    OnItemChanged(dialog, s, nm);
    *result = 0;
    return true;
  }
  return false;
}

// True means that the control belongs to the editor, even when its notification code calls for no
// action.
bool OnEditorCommand(HWND dialog, State &s, int id, int code) {
  switch (id) {
    case kListCombo:
      if (code == CBN_SELENDOK) OnListChange(dialog, s);
      return true;
    case kKindList:
      if (code == LBN_SELCHANGE && !s.suppress) {
        const LRESULT at = SendDlgItemMessageW(dialog, kKindList, LB_GETCURSEL, 0, 0);
        const LRESULT kind = at >= 0 ? SendDlgItemMessageW(dialog, kKindList, LB_GETITEMDATA, at, 0) : LB_ERR;
        if (kind != LB_ERR) s.curKind = int(kind);
        FillValues(dialog, s);
      }
      return true;
    case kValueCombo:
      if (code == CBN_SELENDOK && !s.suppress) OnValueChange(dialog, s);
      return true;
    case kCapPosCombo:
      if (code == CBN_SELENDOK && !s.suppress) OnCaptionPosition(dialog, s);
      return true;
    case kPageEdit:
      if (code == EN_CHANGE && !s.suppress) OnPageTyping(dialog, s);
      // The constraints wait until the focus leaves the field; OnPageTyping stores accepted
      // keystrokes without running them.
      if (code == EN_KILLFOCUS) RunConstraints(dialog, s, kPageEdit);
      return true;
    case kCaptionEdit:
      if (code == EN_CHANGE && !s.suppress) OnCaptionTyping(dialog, s);
      return true;
    case kInsertEdit:
      // No suppress test here, unlike the other edits: OnInsertTyping makes its own after updating
      // the up-down.
      if (code == EN_CHANGE) OnInsertTyping(dialog, s);
      return true;
    case kAdd:
      if (code == BN_CLICKED) OnAdd(dialog, s);
      return true;
    case kDelete:
      if (code == BN_CLICKED) OnDelete(dialog, s);
      return true;
    case kUp:
    case kDown:
      if (code == BN_CLICKED) OnMove(dialog, s, id == kUp ? -1 : 1);
      return true;
    default: return false;
  }
}

}  // namespace perpage
