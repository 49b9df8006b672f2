/*
 * Gives the constraint rules access to one entry of a per-page list and asks the user about
 * corrections made to it. Entries are raw bytes, so columns are reached by offset:
 * PerPage_BindEntryItems points the column items into an entry through PerPage_GetEntryField.
 * PerPage_EditedListEntry finds the entry being edited from the shared perPageEdit state, and the
 * changed test and the confirmation both build on it.
 */
#include "constraint/cst_perpage.h"

#include <cstring>

#include "constraint/cst_binding.h"
#include "constraint/cst_confirm.h"
#include "constraint/cst_lookup.h"
#include "text_blocks/text_block.h"
#include "winbase.h"
#include "winuser.h"

namespace {

// Ties a column item's keyword to the byte offset and value type of its field in an entry.
struct Column {
  const char* keyword;
  size_t offset;
  int32_t type;
};
constexpr Column kColumns[] = {
    {"PerPageListPrintType", 66, kCstValueInt32}, {"PerPageListTabPaper", 82, kCstValueInt32},
    {"PerPageListPaperSrc", 70, kCstValueInt32},  {"PerPageListStaple", 74, kCstValueShort},
    {"PerPageListStapleEnd", 78, kCstValueInt32}, {"PerPageListHolePunch", 76, kCstValueShort},
};

// Copied with memcpy because the entry is a plain byte array, with no promise of alignment for a
// 16-bit read.
uint16_t Flag(const uint8_t* entry, size_t offset) {
  uint16_t v;
  memcpy(&v, entry + offset, sizeof v);
  return v;
}

}  // namespace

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

void PerPage_BindEntryItems(const CstPage* page, uint16_t controlId, ConstraintItem* items, uint8_t* entry) {
  for (int32_t i = 0; items && items[i].szKeyword[0]; ++i) {
    if (items[i].nCtrlKind != kCstCtrlPerPageColumn) continue;
    int found = 0;
    int32_t type = 0;
    // The index i counts in the caller's array, but the keyword is looked up under i in
    // Cst_Items(), so both must have the same order.
    void* field = PerPage_GetEntryField(page, controlId, i, entry, &type, &found);
    if (found) items[i].pValue = field, items[i].nValueType = type;
  }
}

uint8_t* PerPage_EditedListEntry() {
  PerPageEditState& e = Ctx_Current()->perPageEdit;
  // The list (0-9) and the entry (1 up to the list's count, below 256) must
  // both exist.
  if (e.listIndex < 0 || e.listIndex >= 10) return nullptr;
  const PerPageWorkList& list = e.lists[e.listIndex];
  if (!list.entries || e.entryNo < 1 || e.entryNo > list.count || e.entryNo > 256) return nullptr;
  // Entry numbers start at 1: entry 3 begins after two entries of kPerPageEntryBytes.
  return list.entries + size_t(e.entryNo - 1) * kPerPageEntryBytes;
}

int PerPage_IsEditedEntryChanged(const CstPage* page, uint16_t controlId) {
  if (controlId != 1539 || !page || !page->window || !GetDlgItem(page->window, 1539)) return 0;
  const uint8_t* entry = PerPage_EditedListEntry();
  return entry && Flag(entry, kPerPageConflictOffset) && Ctx_Current()->perPageEdit.pending ? 1 : 0;
}

int PerPage_ConfirmEntryChange(const CstPage*) {
  ModelContext* ctx = Ctx_Current();
  HGLOBAL handle = ctx->chgMessageStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  uint8_t* entry = PerPage_EditedListEntry();
  // Without the text block or a valid entry no question is asked, and the result is 0 with no
  // declined flag set.
  if (!block || !entry) {
    if (block) GlobalUnlock(handle);
    return 0;
  }
  constexpr size_t kMax = kCstBoxTextUnits - 1;
  WCHAR text[kCstBoxTextUnits] = {};
  size_t n = 0;
  auto append = [&](LPCWSTR s) {
    for (size_t i = 0; s[i] && n < kMax; ++i) text[n++] = s[i];
  };
  append(Ctx_TextEntry(block, 147));
  if (!(n >= 2 && text[n - 2] == u'\\' && text[n - 1] != u'n') && n < kMax) text[n++] = u'\n';
  const PerPageEditState& e = ctx->perPageEdit;
  // The indexes are in range because PerPage_EditedListEntry has already checked them and returned
  // an entry.
  const PerPageCstState& state = ctx->perPageCstStates[e.listIndex][e.entryNo - 1];
  const auto* notices = state.values ? static_cast<const int32_t*>(GlobalLock(state.values)) : nullptr;
  const int32_t limit = ctx->constraintData.header.recordCount;
  // The notices are message numbers. The loop stops at the stored count, the number of rule
  // records or a full text, whichever comes first.
  for (int32_t i = 0; notices && i < state.count && i < limit && n < kMax; ++i) {
    append(Ctx_TextEntry(block, static_cast<DWORD>(notices[i])));
    if (n < kMax) text[n++] = u'\n';
  }
  if (notices) GlobalUnlock(state.values);
  Cmn_ExpandNewlineEscapes(text);
  WCHAR caption[kTextBlockEntryUnits + 1] = {};
  memcpy(caption, Ctx_TextEntry(block, 0), Ctx_TextEntryLength(block, 0) * sizeof(WCHAR));
  GlobalUnlock(handle);
  if (MessageBoxW(GetActiveWindow(), text, caption, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    // A No is recorded twice, in the entry's own bytes and in the edit state.
    const uint16_t one = 1;
    memcpy(entry + kPerPageDeclinedOffset, &one, sizeof one);
    ctx->perPageEdit.declined = 1;
    return 0;
  }
  return 1;
}
