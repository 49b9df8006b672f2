/*
 * Decides whether a paper value belongs to custom class 1, 2 or 3 and compares custom paper
 * dimensions for the rules. Each class test goes through ClassOf, which takes the size from the
 * DEVMODE for the user-defined paper and from a paper list for a slot or form, and has
 * Paper_ClassifyCustomSize sort it. Class 0 means no class and must never count as a match. Input
 * and output paper follow the same path but have their own size fields and lists.
 */
#include "constraint/engine/cst_paper.h"

#include "constraint/engine/cst_lookup.h"
#include <cstring>

#include "devcap/devcap.h"

namespace {

bool IsSlot(int32_t v) { return v >= kPaperSlotFirst && v <= kPaperSlotLast; }
bool IsForm(int32_t v) { return (v & kPaperFormFlag) != 0; }

// Gives null for a null list or a missing value; an empty keyword or a size of 0 ends the list.
const PaperListEntry* FindEntry(const PaperListEntry* list, int32_t value) {
  for (const PaperListEntry* e = list; e && e->head.keyword[0] && e->head.size;
       e = reinterpret_cast<const PaperListEntry*>(reinterpret_cast<const uint8_t*>(e) + e->head.size))
    if (e->head.value == value) return e;
  return nullptr;
}

// The class of a paper value: the user-defined size for 256, the sheet list's
// entry for a slot or form.
int ClassOf(const CmnDevCap* cap, int32_t value, OemSize16 user, const PaperListEntry* list) {
  if (value == kPaperUser) return Paper_ClassifyCustomSize(cap, user.cx, user.cy);
  if (IsSlot(value) || IsForm(value)) {
    const PaperListEntry* e = FindEntry(list, value);
    return e ? Paper_ClassifyCustomSize(cap, e->width, e->height) : 0;
  }
  return 0;
}

// Null until the sheet's lists are built. ClassOf then finds no entry, so slots and forms have
// class 0 while value 256 can still be classified.
const PaperListEntry* SheetList(const CstPage* page, bool output) {
  if (!page || !page->work || !page->work->customListsBuilt) return nullptr;
  return output ? page->work->serverForms : page->work->customPapers;
}

}  // namespace

int Cst_IsCustomPaperValue(int32_t v) { return v == kPaperUser || IsSlot(v) || IsForm(v); }

int Cst_ClassOfOption(int32_t option) {
  switch (option) {
    case CST_OPT_USERPAPER: return 1;
    case CST_OPT_USERLONG: return 2;
    case CST_OPT_USERLARGE: return 3;
    default: return 0;
  }
}

// `customSlot` tells whether the current paper is a slot or form, and is set even when the class
// does not match. With nPaperSize 514 and option 0xFFEE it becomes 1, while the answer is 1 only
// if the size of entry 514 is of class 1.
int Cst_MatchCustomPaperClass(const CstPage* sheet, const CmnDevCap* cap, const WCHAR* keyword, int32_t classOption,
                              const OEMDEV* dm, int32_t* customSlot) {
  if (customSlot) *customSlot = 0;
  if (!dm || !keyword) return 0;
  bool output;
  if (Cst_WideEquals(keyword, u"PaperSize", 31)) output = false;
  else if (Cst_WideEquals(keyword, u"OutPaperSize", 31)) output = true;
  else return 0;
  const int32_t value = output ? dm->nOutPaperSize : dm->nPaperSize;
  if ((IsSlot(value) || IsForm(value)) && customSlot) *customSlot = 1;
  const int cls = ClassOf(cap, value, output ? dm->sizOutUserDefPaperMM : dm->sizInUserDefPaperMM,
                          SheetList(sheet, output));
  // Without the test for 0, a paper of no class would match an option that stands for no class.
  return cls != 0 && cls == Cst_ClassOfOption(classOption);
}

// The same question as Cst_MatchCustomPaperClass, but for a paper value given by the caller and an
// item known by its index. Without a DEVMODE the user-defined size is taken as 0 by 0.
int Cst_CurrentPaperInClass(const CstPage* page, int32_t item, int32_t classOption, int32_t current) {
  ModelContext* ctx = Ctx_Current();
  const int want = Cst_ClassOfOption(classOption);
  if (!want || item < 0) return 0;
  bool output;
  if (item == ctx->cachedItemPositions[CstItem_PaperSize]) output = false;
  else if (item == ctx->cachedItemPositions[CstItem_OutPaperSize]) output = true;
  else return 0;
  OemSize16 user{};
  if (page && page->dm) user = output ? page->dm->sizOutUserDefPaperMM : page->dm->sizInUserDefPaperMM;
  return ClassOf(ctx->devCap, current, user, SheetList(page, output)) == want;
}

// Sets `mark` on the options of the class and leaves the marks of the others as they are, so old
// marks are not cleared here.
void Cst_FlagCustomPaperOptions(const CstPage* page, int32_t item, int32_t classOption, uint32_t mark) {
  ModelContext* ctx = Ctx_Current();
  ConstraintItem* items = Cst_Items();
  const int want = Cst_ClassOfOption(classOption);
  if (!want || !items || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items)) return;
  bool output;
  if (Cst_WideEqualsNoCase(items[item].szKeyword, "PaperSize")) output = false;
  else if (Cst_WideEqualsNoCase(items[item].szKeyword, "OutPaperSize")) output = true;
  else return;
  OemSize16 user{};
  if (page && page->dm) user = output ? page->dm->sizOutUserDefPaperMM : page->dm->sizInUserDefPaperMM;
  for (OptionRecord* e = items[item].pOptions; e && e->keyword[0] && e->size;
       e = reinterpret_cast<OptionRecord*>(reinterpret_cast<uint8_t*>(e) + e->size)) {
    if (!Cst_IsCustomPaperValue(e->value)) continue;
    if (ClassOf(ctx->devCap, e->value, user, SheetList(page, output)) == want) e->mark = mark;
  }
}

// The two values need not be equal or of one class: 256 and 513 give 1.
int Cst_AreBothCustomPaper(int32_t item, int32_t current, int32_t option) {
  ModelContext* ctx = Ctx_Current();
  if (item < 0) return 0;
  if (item != ctx->cachedItemPositions[CstItem_PaperSize] && item != ctx->cachedItemPositions[CstItem_OutPaperSize])
    return 0;
  return Cst_IsCustomPaperValue(current) && Cst_IsCustomPaperValue(option);
}

// Long means class 3. A form's size comes from the DEVMODE's own copy, so no sheet list is needed
// here.
int Cst_IsLongCustomPaper(const CmnDevCap* cap, const OEMDEV* dm) {
  if (!dm) return 0;
  if (IsForm(dm->nPaperSize) && Paper_ClassifyCustomSize(cap, dm->sizServerPaper.cx, dm->sizServerPaper.cy) == 3)
    return 1;
  return dm->nPaperSize == kPaperUser &&
         Paper_ClassifyCustomSize(cap, dm->sizInUserDefPaperMM.cx, dm->sizInUserDefPaperMM.cy) == 3;
}

// `current` is the left operand: 2100 against 2970 holds for 1009 (less) and fails for 1010
// (greater).
int Cst_CompareByOperator(int32_t current, int32_t option, DWORD op) {
  switch (op) {
    case 1005: return current == option;
    case 1006: return current != option;
    case 1009: return current < option;
    case 1010: return current > option;
    case 1011: case 1012: return current <= option;
    case 1013: case 1014: return current >= option;
    default: return 0;
  }
}

// Finds the paper item that the width or length item belongs to, then compares that side of the
// selected slot or form with `number`. The user-defined paper, 256, gives 0 here.
int Cst_CompareCustomDimension(const ConstraintItem* items, int32_t item, int32_t number, DWORD op) {
  ModelContext* ctx = Ctx_Current();
  const int32_t* pos = ctx->cachedItemPositions;
  if (!items || item < 0) return 0;
  int32_t paperItem;
  bool width;
  if (item == pos[CstItem_UserPaperWidth]) paperItem = pos[CstItem_PaperSize], width = true;
  else if (item == pos[CstItem_UserPaperLength]) paperItem = pos[CstItem_PaperSize], width = false;
  else if (item == pos[CstItem_OutUserPaperWidth]) paperItem = pos[CstItem_OutPaperSize], width = true;
  else if (item == pos[CstItem_OutUserPaperLength]) paperItem = pos[CstItem_OutPaperSize], width = false;
  else return 0;
  if (paperItem < 0 || !items[paperItem].pValue) return 0;
  int16_t current;
  // Copies two bytes instead of dereferencing, since the bound field need not be aligned.
  memcpy(&current, items[paperItem].pValue, 2);
  if (!IsSlot(current) && !IsForm(current)) return 0;
  // While the sheet's lists are built they are the paper items' option lists.
  const auto* list = reinterpret_cast<const PaperListEntry*>(items[paperItem].pOptions);
  // The record size tells a sheet list from a plain option list, whose records must not be read as
  // PaperListEntry.
  if (!list || list->head.size != sizeof(PaperListEntry)) return 0;
  const PaperListEntry* e = FindEntry(list, current);
  if (!e) return 0;
  const int32_t dim = width ? e->width : e->height;
  // An unset dimension fails every operator, even 1006 (not equal).
  if (!dim) return 0;
  return Cst_CompareByOperator(dim, number, op);
}
