/*
 * Checks the entries of up to ten per-page lists and prepares a corrected copy of those that
 * conflict. PerPage_ValidateLists points the shared item table at one entry after another, then
 * runs CheckEntry for the constraint records and CheckEntryStaple for the binding edge. Both write
 * corrections to the copy in the entry's check state, not to the entry, which gets only conflict
 * flags. Notice numbers gather in the same state. In the dialog, PerPage_IsEditedEntryChanged then
 * tells whether a correction is waiting, and PerPage_ConfirmEntryChange turns the gathered numbers
 * into the question it asks.
 */
#include "constraint/rules/cst_perpage.h"

#include <cstring>

#include "constraint/engine/cst_binding.h"
#include "constraint/rules/cst_finishing.h"
#include "constraint/engine/cst_eval.h"
#include "constraint/engine/cst_records.h"
#include "text_format/box_text.h"
#include "devcap/devcap.h"
#include "features/vocabulary.h"
#include "constraint/engine/cst_lookup.h"
#include "sheet/sheet.h"
#include "text_blocks/text_block.h"
#include "transfer/document/settings_image.h"
#include "winbase.h"
#include "winuser.h"

namespace {

struct Column {
  const char* keyword;
  size_t offset;
  int32_t type;
};
// The six fields lie back to back in the entry: 66, 70, 74, 76, 78 and 82. The two short fields at
// 74 and 76 leave the 32-bit fields off a four-byte boundary, so go through byte copies rather
// than typed pointers.
constexpr Column kColumns[] = {
    {"PerPageListPrintType", 66, kCstValueInt32}, {"PerPageListTabPaper", 82, kCstValueInt32},
    {"PerPageListPaperSrc", 70, kCstValueInt32},  {"PerPageListStaple", 74, kCstValueShort},
    {"PerPageListStapleEnd", 78, kCstValueInt32}, {"PerPageListHolePunch", 76, kCstValueShort},
};

uint16_t Flag(const uint8_t* entry, size_t offset) {
  uint16_t v;
  memcpy(&v, entry + offset, sizeof v);
  return v;
}

void SetFlag(uint8_t* entry, size_t offset, uint16_t v) { memcpy(entry + offset, &v, sizeof v); }

// Must stay equal to the PerPageListStaple offset in kColumns, because CheckEntryStaple writes
// here without a table lookup.
constexpr size_t kStapleOffset = 74;
constexpr int kKindStaple = 0;
// The per-page check state exists for these entries of every list.
constexpr int32_t kStateEntries = 256;

// Bytes a field of the type code occupies.
size_t FieldWidth(int32_t type) {
  // A code not listed counts as four bytes, so a new narrow type needs its own case, or the
  // comparisons in CheckEntry would take in neighbouring fields.
  switch (type) {
    case 4: case 9: return 1;
    case 5: case 6: return 2;
    default: return 4;
  }
}

// Records vary in length and size is in bytes. Callers test size before stepping, since a zero
// would return the same record for ever.
const OptionRecord* NextOption(const OptionRecord* e) {
  return reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(e) + e->size);
}

// Option k of the feature "PerPageList" (list k + 1).
OptionRecord* ListOption(int32_t k) {
  auto* e = Ctx_OptionList(Ctx_Current(), BL_PerPageListNames);
  for (int32_t i = 0; e && e->keyword[0] && e->size; ++i, e = const_cast<OptionRecord*>(NextOption(e)))
    if (i == k) return e;
  return nullptr;
}

void MarkList(int32_t k) {
  if (OptionRecord* e = ListOption(k)) e->mark = 1;
}

// Resets the marks of the list names, of the column features and of the options under each column,
// so that a run shows only the conflicts it finds itself.
void ClearMarks() {
  ModelContext* ctx = Ctx_Current();
  for (auto* e = Ctx_OptionList(ctx, BL_PerPageListNames); e && e->keyword[0] && e->size;
       e = const_cast<OptionRecord*>(NextOption(e)))
    e->mark = 0;
  for (auto* col = static_cast<SubFeatureRecord*>(Ctx_List(ctx, BL_PerPageColumnFeatureTable));
       col && col->head.keyword[0] && col->head.size;
       col = reinterpret_cast<SubFeatureRecord*>(reinterpret_cast<uint8_t*>(col) + col->head.size)) {
    col->head.mark = 0;
    for (auto* o = col->list; o && o->keyword[0] && o->size; o = const_cast<OptionRecord*>(NextOption(o)))
      o->mark = 0;
  }
}

// The check state of entry l of list k; null past the entries that have one.
PerPageCstState* State(int32_t k, int32_t l) {
  // Callers must cope with null: an entry past index 255 is still evaluated, but has nowhere to
  // keep a copy or notices.
  if (k < 0 || k >= 10 || l < 0 || l >= kStateEntries) return nullptr;
  return Ctx_PerPageCstState(Ctx_Current(), k, l);
}

// A locked view of a state's corrected copy of its entry.
struct LockedCopy {
  // handle is declared before bytes because bytes is initialised from it. Without a state or a
  // successful lock bytes stays null, and the destructor unlocks nothing.
  HGLOBAL handle;
  uint8_t* bytes;
  explicit LockedCopy(const PerPageCstState* s)
      : handle(s ? s->rowCopy : nullptr), bytes(handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr) {}
  ~LockedCopy() {
    if (bytes) GlobalUnlock(handle);
  }
};

// Adds a notice number to the state unless it is there or the state is full.
void AddNotice(PerPageCstState* s, int32_t notice) {
  if (!s || !s->values) return;
  // The record count of the constraint data bounds the notice array, here and where
  // PerPage_ConfirmEntryChange reads it.
  const int32_t capacity = Ctx_Current()->constraintData.header.recordCount;
  auto* values = static_cast<int32_t*>(GlobalLock(s->values));
  if (!values) return;
  bool there = false;
  for (int32_t i = 0; i < s->count && i < capacity && !there; ++i) there = values[i] == notice;
  // With notices 148 and 30 stored, adding 148 again changes nothing, while adding 12 makes the
  // count 3.
  if (!there && s->count >= 0 && s->count < capacity) values[s->count++] = notice;
  GlobalUnlock(s->values);
}

// What both checks need to know about one entry. entry points into the live list, and listFlag is
// shared by the entries of one list so that the dialog can mark the list once at the end.
struct EntryCheck {
  const CstPage* page;
  uint16_t controlId;
  uint8_t* entry;
  bool inDialog;
  bool edited;  // the entry the dialog edits
  int32_t k, l;
  int report;
  bool* listFlag;
};

// Returns 1 when a change should be announced, not whenever a conflict is found. A conflict shows
// in the flags, the marks and the state.
int CheckEntry(const EntryCheck& e, bool* stapleHandled) {
  ModelContext* ctx = Ctx_Current();
  ConstraintItem* items = Cst_Items();
  const ConstraintRecord* records = ctx->cstRun.records ? ctx->cstRun.records : ctx->constraintData.records;
  PerPageCstState* state = State(e.k, e.l);
  LockedCopy copy(state);
  // Refreshed before the early return and before any rule runs, so the copy equals the entry when
  // no rule corrects it.
  if (copy.bytes) memcpy(copy.bytes, e.entry, kPerPageEntryBytes);
  if (!items || !records) return 0;
  int result = 0;
  const CstGroup group = Cst_GetGroup(CST_RULE_PERPAGE);
  for (int32_t r = group.first; r < group.first + group.count; ++r) {
    int32_t holds = 0;
    if (Cst_EvaluateRecord(e.page, e.controlId, r, 255, 0, nullptr, &holds) != CST_EVAL_DONE || !holds) continue;
    const int32_t t = Cst_GetTargetItem(items, 0, r);
    if (t < 0 || !items[t].pValue) continue;
    const int32_t option = Cst_OptionIndexOf(records[r].alternative.option, t);
    if (option == CST_OPT_NONE) continue;
    const int32_t value = Cst_OptionValueOf(t, option);
    if (value == CST_VAL_NONE || value == CST_VAL_NOLIST) continue;
    // A rule whose alternative the entry already holds is satisfied and must leave no flag, mark
    // or notice.
    if (Cst_ReadBoundValue(items[t].pValue, t) == value) continue;
    ConstraintItem& target = items[t];
    if (target.nCtrlKind == kCstCtrlPerPageColumn) {
      // The caller then skips CheckEntryStaple for this entry, which could otherwise replace the
      // rule's staple value with 255.
      if (t == ctx->cachedItemPositions[CstItem_PerPageListStaple]) *stapleHandled = true;
      // The column's place in the entry, for the copy and the edited entry.
      const size_t at = static_cast<size_t>(static_cast<uint8_t*>(target.pValue) - e.entry);
      const size_t width = FieldWidth(target.nValueType);
      // The pointer comparison comes first because the offset is unsigned and would wrap to a huge
      // number for a field in front of the entry. For the staple column the offset is 74.
      const bool inEntry = static_cast<uint8_t*>(target.pValue) >= e.entry && at + width <= kPerPageEntryBytes;
      if (e.inDialog) {
        *e.listFlag = true;
        if (e.edited) {
          SetFlag(e.entry, kPerPageConflictOffset, 1);
          // The correction waits for an answer only while the dialog's edit buffer still agrees
          // with the list entry in this field. Once the user has changed the field there, the old
          // conflict no longer needs a question.
          if (inEntry && memcmp(PerPage_EditState(e.page)->entry + at, e.entry + at, width) == 0) {
            PerPage_EditState(e.page)->pending = 1;
            if (copy.bytes) Cst_WriteBoundValue(t, copy.bytes + at, value);
          }
        }
      } else {
        MarkList(e.k);
        SetFlag(e.entry, kPerPageConflictOffset, 1);
        if (state) state->marked = 1;
        if (copy.bytes && inEntry) Cst_WriteBoundValue(t, copy.bytes + at, value);
        // Announced when the changed control is one of the rule's reasons.
        const int32_t conditions = records[r].conditionCount;
        // The last condition is left out: with three conditions, only 0 and 1 are compared with
        // the changed control. A control id of 0 matches nothing.
        for (int32_t i = 0; e.report && i + 1 < conditions; ++i) {
          const int32_t item = Cst_GetConditionItem(r, i);
          if (item >= 0 && static_cast<size_t>(item) < Cst_ItemCount(items) && e.controlId &&
              items[item].nCtrlId == e.controlId)
            result = 1;
        }
      }
    } else {
      if (e.inDialog) {
        *e.listFlag = true;
        if (e.edited) SetFlag(e.entry, kPerPageConflictOffset, 1), PerPage_EditState(e.page)->pending = 1;
      } else {
        MarkList(e.k);
        SetFlag(e.entry, kPerPageConflictOffset, 1);
        if (state) state->marked = 1;
        // Announced for these two controls even when report is 0, but only for the list that is
        // selected in the edit state.
        if ((e.controlId == 1159 || e.controlId == 1222) && e.k == PerPage_EditState(e.page)->listIndex) result = 1;
      }
      // The target lies outside the per-page columns, so the correction cannot go into the entry's
      // copy. It waits in the item until an apply step takes it.
      target.nPendingValue = value;
    }
    for (int a = 0; records[r].actions && a < records[r].actionCount; ++a)
      if (records[r].actions[a].code == CST_ACT_CHGMSG)
        AddNotice(state, static_cast<int32_t>(records[r].actions[a].argument));
  }
  return result;
}

// Tests the copy rather than the entry, so it sees the corrections CheckEntry has just made. It
// must therefore run second, and an entry without a copy is not checked.
int CheckEntryStaple(const EntryCheck& e) {
  ModelContext* ctx = Ctx_Current();
  PerPageCstState* state = State(e.k, e.l);
  LockedCopy copy(state);
  if (!copy.bytes) return 0;
  int notice = 0, value = 0;
  if (!PerPage_GetStapleBindingFix(e.page, kKindStaple, copy.bytes, &notice, &value)) return 0;
  const ConstraintItem* items = Cst_Items();
  const int32_t item = ctx->cachedItemPositions[CstItem_PerPageListStaple];
  if (!items || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items) || !items[item].pValue) return 0;
  if (Cst_ReadBoundValue(items[item].pValue, item) == value) return 0;
  // Narrowed to 16 bits because the staple field ends at 76, where the hole punch field begins.
  const int16_t code = static_cast<int16_t>(value);
  int result = 0;
  if (e.inDialog) {
    *e.listFlag = true;
    if (e.edited) {
      SetFlag(e.entry, kPerPageConflictOffset, 1);
      if (memcmp(PerPage_EditState(e.page)->entry + kStapleOffset, e.entry + kStapleOffset, sizeof code) == 0) {
        PerPage_EditState(e.page)->pending = 1;
        memcpy(copy.bytes + kStapleOffset, &code, sizeof code);
      }
    }
  } else {
    MarkList(e.k);
    SetFlag(e.entry, kPerPageConflictOffset, 1);
    if (state) state->marked = 1;
    memcpy(copy.bytes + kStapleOffset, &code, sizeof code);
    if (e.page && e.page->dm && e.page->dm->CoverMFP.bUsePerPageSet && e.report &&
        (Cst_IsBindingDependentControl(e.page, e.controlId) || e.controlId == 1159))
      result = 1;
  }
  AddNotice(state, notice);
  return result;
}

}  // namespace

PerPageWorkList PerPage_SheetList(const PageWorkArea* work, int32_t k) {
  if (!work || k < 0 || k >= 10 || !work->apPerPageList[k]) return {nullptr, 0};
  const auto* list = static_cast<const PerPageList*>(work->apPerPageList[k]);
  // A count above INT32_MAX would turn negative in the signed view, so the list is treated as
  // missing.
  if (!list->entries || list->count > static_cast<DWORD>(INT32_MAX)) return {nullptr, 0};
  return {list->entries, static_cast<int32_t>(list->count)};
}

int PerPage_ListHasTabPaper(const PerPageWorkList& list) {
  for (int32_t l = 0; list.entries && l < list.count; ++l)
    if (Cmn_IsPerPageEntryValid(list.entries + size_t(l) * kPerPageEntryBytes, 0)) return 1;
  return 0;
}

// The result is never null, and callers dereference it without a test.
PerPageEditState* PerPage_EditState(const CstPage* page) {
  if (page && page->window)
    if (auto* own = static_cast<PerPageEditState*>(GetPropW(page->window, kPerPageEditProp))) return own;
  return &Ctx_Current()->perPageEdit;
}

int PerPage_EditedEntryHasTabPaper(const CstPage* page) {
  return Cmn_IsPerPageEntryValid(PerPage_EditState(page)->entry, 0);
}

// Matches the item's keyword against kColumns without regard to case. An item named
// PerPageListHolePunch, for example, yields the address entry + 76.
void* PerPage_GetEntryField(const CstPage*, uint16_t, int32_t item, uint8_t* entry, int32_t* type, int* found) {
  if (found) *found = 0;
  const ConstraintItem* items = Cst_Items();
  if (!items || !entry || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items)) return nullptr;
  for (const Column& c : kColumns)
    if (Cst_WideEqualsNoCase(items[item].szKeyword, c.keyword)) {
      if (type) *type = c.type;
      if (found) *found = 1;
      return entry + c.offset;
    }
  return nullptr;
}

// Rebinds the shared item table, so rule evaluation reads this entry until the next call. The
// entry must outlive that use, and each entry needs its own call before its rules are evaluated.
void PerPage_BindEntryItems(const CstPage* page, uint16_t controlId, ConstraintItem* items, uint8_t* entry) {
  for (int32_t i = 0; items && items[i].szKeyword[0]; ++i) {
    if (items[i].nCtrlKind != kCstCtrlPerPageColumn) continue;
    int found = 0;
    int32_t type = 0;
    void* field = PerPage_GetEntryField(page, controlId, i, entry, &type, &found);
    if (found) items[i].pValue = field, items[i].nValueType = type;
  }
}

uint8_t* PerPage_EditedListEntry(const CstPage* page) {
  PerPageEditState& e = *PerPage_EditState(page);
  // The list (0-9) and the entry (1 up to the list's count, below 256) must
  // both exist.
  if (e.listIndex < 0 || e.listIndex >= 10) return nullptr;
  const PerPageWorkList& list = e.lists[e.listIndex];
  // entryNo counts from 1: number 3 is the entry at index 2. Number 256 is still accepted and is
  // index 255, the last one that has a check state.
  if (!list.entries || e.entryNo < 1 || e.entryNo > list.count || e.entryNo > 256) return nullptr;
  return list.entries + size_t(e.entryNo - 1) * kPerPageEntryBytes;
}

int PerPage_IsEditedEntryChanged(const CstPage* page, uint16_t controlId) {
  if (controlId != 1539 || !page || !page->window || !GetDlgItem(page->window, 1539)) return 0;
  const uint8_t* entry = PerPage_EditedListEntry(page);
  // The flag sits in the list's entry and pending in the edit state. Both are needed, since a
  // flagged entry may have no correction waiting.
  return entry && Flag(entry, kPerPageConflictOffset) && PerPage_EditState(page)->pending ? 1 : 0;
}

// Also returns 0, without asking, when the text block or the edited entry is not available.
int PerPage_ConfirmEntryChange(const CstPage* page) {
  ModelContext* ctx = Ctx_Current();
  HGLOBAL handle = ctx->chgMessageStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  uint8_t* entry = PerPage_EditedListEntry(page);
  if (!block || !entry) {
    if (block) GlobalUnlock(handle);
    return 0;
  }
  // Leaves the last unit of the zero-filled buffer as the terminator, however many notices follow.
  constexpr size_t kMax = kCstBoxTextUnits - 1;
  WCHAR text[kCstBoxTextUnits] = {};
  size_t n = 0;
  auto append = [&](LPCWSTR s) {
    for (size_t i = 0; s[i] && n < kMax; ++i) text[n++] = s[i];
  };
  append(Ctx_TextEntry(block, 147));
  if (!(n >= 2 && text[n - 2] == u'\\' && text[n - 1] != u'n') && n < kMax) text[n++] = u'\n';
  const PerPageEditState& e = *PerPage_EditState(page);
  // The index is at least 0 here, because PerPage_EditedListEntry has already accepted the entry
  // number.
  const PerPageCstState* state = Ctx_PerPageCstState(ctx, e.listIndex, e.entryNo - 1);
  const auto* notices = state && state->values ? static_cast<const int32_t*>(GlobalLock(state->values)) : nullptr;
  const int32_t limit = ctx->constraintData.header.recordCount;
  for (int32_t i = 0; notices && i < state->count && i < limit && n < kMax; ++i) {
    append(Ctx_TextEntry(block, static_cast<DWORD>(notices[i])));
    if (n < kMax) text[n++] = u'\n';
  }
  if (notices) GlobalUnlock(state->values);
  Cmn_ExpandNewlineEscapes(text);
  WCHAR caption[kTextBlockEntryUnits + 1] = {};
  memcpy(caption, Ctx_TextEntry(block, 0), Ctx_TextEntryLength(block, 0) * sizeof(WCHAR));
  // Text and caption are copied out by now, so the block does not stay locked while the message
  // box waits.
  GlobalUnlock(handle);
  if (MessageBoxW(GetActiveWindow(), text, caption, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    // The refusal is kept in the entry and in the edit state. The next PerPage_ValidateLists run
    // clears both for the edited entry.
    const uint16_t one = 1;
    memcpy(entry + kPerPageDeclinedOffset, &one, sizeof one);
    PerPage_EditState(page)->declined = 1;
    return 0;
  }
  return 1;
}

// Maps the entry's staple code to a device value and tests that against the job's binding code. A
// code without a mapping needs no fix, nor does a job that does not use per-page settings.
int PerPage_GetStapleBindingFix(const CstPage* page, int kind, const uint8_t* entry, int* notice, int* value) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  if (!page || !page->dm || !entry || !cap || kind != kKindStaple || !page->dm->CoverMFP.bUsePerPageSet) return 0;
  uint16_t code;
  memcpy(&code, entry + kStapleOffset, sizeof code);
  uint8_t staple = 0;
  if (!PerPage_MapStapleCode(code, &staple)) return 0;
  if (!Staple_GetBindingWarning(cap, staple, static_cast<uint8_t>(Cst_BindingCode(page->dm)))) return 0;
  if (notice) *notice = 148;
  if (value) *value = 255;
  return 1;
}

int PerPage_ValidateLists(const CstPage* page, uint16_t controlId, int report) {
  ModelContext* ctx = Ctx_Current();
  ConstraintItem* items = Cst_Items();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !items) return 0;
  const bool inDialog = page->window && GetDlgItem(page->window, 1539);
  ClearMarks();
  bool stapleHandled = false;
  int result = 0;
  PerPageEditState& edit = *PerPage_EditState(page);
  for (int32_t k = 0; k < 10; ++k) {
    const PerPageWorkList list = inDialog ? edit.lists[k] : PerPage_SheetList(page->work, k);
    if (!list.entries) continue;
    bool listFlag = false;
    for (int32_t l = 0; l < list.count; ++l) {
      uint8_t* entry = list.entries + size_t(l) * kPerPageEntryBytes;
      if (PerPageCstState* state = State(k, l)) state->count = 0;
      PerPage_BindEntryItems(page, controlId, items, entry);
      // entryNo counts from 1 and l from 0, so the entry at l = 4 is being edited when entryNo is
      // 5.
      const bool edited = inDialog && k == edit.listIndex && l + 1 == edit.entryNo;
      // Other entries in the dialog keep their flags, including an earlier refusal, because only
      // the edited one is judged anew.
      if (!inDialog || edited) {
        SetFlag(entry, kPerPageConflictOffset, 0);
        SetFlag(entry, kPerPageDeclinedOffset, 0);
        if (edited) edit.pending = 0, edit.declined = 0;
      }
      const EntryCheck check{page, controlId, entry, inDialog, edited, k, l, report, &listFlag};
      result |= CheckEntry(check, &stapleHandled);
      if (cap && cap->bCapPPS_Staple && !stapleHandled) result |= CheckEntryStaple(check);
    }
    // Outside the dialog the checks mark the list themselves. Here one mark covers a conflict in
    // any of its entries.
    if (inDialog && listFlag) MarkList(k);
  }
  return result;
}

void PerPage_ClearListMark(int32_t k) {
  if (OptionRecord* e = ListOption(k)) e->mark = 0;
}

int PerPage_ShowChangedNotice(const CstPage*) {
  ModelContext* ctx = Ctx_Current();
  HGLOBAL handle = ctx->messageStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  if (!block) return 0;
  WCHAR text[kTextBlockEntryUnits] = {}, caption[kTextBlockEntryUnits] = {};
  const LPCWSTR notice = Ctx_TextEntry(block, 400), title = Ctx_TextEntry(block, 8);
  // Stops one unit short, so the zero-filled buffer keeps its terminator when an entry fills it.
  for (size_t i = 0; i + 1 < kTextBlockEntryUnits && notice[i]; ++i) text[i] = notice[i];
  for (size_t i = 0; i + 1 < kTextBlockEntryUnits && title[i]; ++i) caption[i] = title[i];
  GlobalUnlock(handle);
  Cmn_ExpandNewlineEscapes(text);
  MessageBoxW(GetActiveWindow(), text, caption, MB_ICONINFORMATION);
  return 1;
}
