/*
 * Resolves the model's rule records once, so that later checks can use item indexes instead of
 * comparing keywords. Cst_ResolveRecords fills a table in the current context, one entry per
 * record in the same order, and notes in the group table where each rule type starts and how many
 * records it has. The getters then read both by record number or type. The stored indexes belong
 * to the item table given to Cst_ResolveRecords, so a new item table needs a new resolve.
 */
#include "constraint/engine/cst_records.h"

#include <cstring>

#include "devcap/devcap.h"
#include "winbase.h"

namespace {

bool Eq(const WCHAR* a, const char16_t* b) { return Cst_WideEquals(a, b, 32); }

ResolvedConstraint* Table() { return Ctx_Current()->cstResolved; }

}  // namespace

// Also works on a half-built table, because LPTR zeroes the entries and a condition list not yet
// allocated is null. The pointer is cleared so that the getters answer as if nothing were
// resolved.
void Cst_FreeResolvedRecords() {
  ModelContext* ctx = Ctx_Current();
  ResolvedConstraint* t = ctx->cstResolved;
  if (!t) return;
  for (int32_t i = 0; i < ctx->cstResolvedCount; ++i)
    if (t[i].pCondItem) LocalFree(t[i].pCondItem);
  LocalFree(t);
  ctx->cstResolved = nullptr;
}

int Cst_IsUserPaperCondition(const WCHAR* keyword, const WCHAR* option) {
  return (Eq(keyword, u"PaperSize") && Eq(option, u"UserPaper")) ||
         (Eq(keyword, u"OutPaperSize") && Eq(option, u"OutUserPaper"));
}

int Cst_IsUserPaperDimension(const WCHAR* keyword) {
  return Eq(keyword, u"UserPaper_Width") || Eq(keyword, u"UserPaper_Length") || Eq(keyword, u"OutUserPaper_Width") ||
         Eq(keyword, u"OutUserPaper_Length");
}

// One user-paper condition or dimension is enough; otherwise the target decides. A forbid rule
// keeps the option to test in its alternative, the other types in the target.
int Cst_IsUserPaperRecord(const ConstraintRecord* r) {
  if (!r) return 0;
  for (int c = 0; r->conditions && c < r->conditionCount; ++c) {
    const ConstraintCondition& cond = r->conditions[c];
    if (Cst_IsUserPaperCondition(cond.keyword, cond.option) || Cst_IsUserPaperDimension(cond.keyword)) return 1;
  }
  const WCHAR* option = r->recordType == CST_RULE_FORBID ? r->alternative.option : r->target.option;
  return Cst_IsUserPaperCondition(r->target.keyword, option);
}

// The first match wins. With the binding-edge capability, the binding item also answers to three
// further keywords, and for these the option is not compared.
int Cst_FindItemByKeyword(const ConstraintItem* items, const WCHAR* keyword, const WCHAR* option,
                          const CmnDevCap* cap) {
  if (!items || !keyword) return -1;
  const bool fourBind = cap && cap->bCapBindingEdge;
  const int binding = fourBind ? Cst_BindingEdgeItem() : -1;
  for (int i = 0; items[i].szKeyword[0]; ++i) {
    const ConstraintItem& it = items[i];
    if (Eq(it.szKeyword, keyword) && (!option || !option[0] || !it.szOption[0] || Eq(it.szOption, option))) return i;
    if (i == binding && (Eq(keyword, u"BindingEdge_PRN_Portrait") || Eq(keyword, u"BindingEdge_PRN_Landscape") ||
                         Eq(keyword, u"BindingEdge_PS")))
      return i;
  }
  return -1;
}

// Drops the old table first, then allocates all condition lists before resolving anything, so
// running out of memory leaves no table at all instead of a partly resolved one.
int Cst_ResolveRecords(const ConstraintRecord* records, LONG count, ConstraintItem* items, const CmnDevCap* cap) {
  ModelContext* ctx = Ctx_Current();
  Cst_FreeResolvedRecords();
  if (!items || !records || count <= 0 || !cap) return 0;
  auto* t = static_cast<ResolvedConstraint*>(LocalAlloc(LPTR, sizeof(ResolvedConstraint) * static_cast<size_t>(count)));
  if (!t) return 0;
  ctx->cstResolved = t;
  ctx->cstResolvedCount = count;
  for (LONG i = 0; i < count; ++i) {
    t[i].nCondCount = records[i].conditionCount;
    if (!t[i].nCondCount) continue;
    t[i].pCondItem = static_cast<int32_t*>(LocalAlloc(LPTR, sizeof(int32_t) * static_cast<size_t>(t[i].nCondCount)));
    if (!t[i].pCondItem) {
      Cst_FreeResolvedRecords();
      return 0;
    }
  }
  for (LONG i = 0; i < count; ++i) {
    const ConstraintRecord& r = records[i];
    t[i].bUserPaper = Cst_IsUserPaperRecord(&r);
    for (int c = 0; c < t[i].nCondCount; ++c) {
      const ConstraintCondition* cond = r.conditions ? &r.conditions[c] : nullptr;
      // A condition without a keyword keeps its place with -1, so condition numbers stay those of
      // the record.
      t[i].pCondItem[c] =
          cond && cond->keyword[0] ? Cst_FindItemByKeyword(items, cond->keyword, cond->option, cap) : -1;
    }
    t[i].nTargetItem = Cst_FindItemByKeyword(items, r.target.keyword, r.target.option, cap);
  }

  // Group the records by type: each type's group is its last run of records.
  ConstraintGroupEntry* groups = ctx->constraintGroupTable;
  // runState[0] is the first record and runState[1] the count. Types 1022, 1022, 1023 give group 0
  // first 0 and count 2 - 0 = 2, and group 1 first 2 and count 2 - 2 + 1 = 1.
  if (groups) {
    for (int g = 0; g < 4; ++g) groups[g].runState[0] = groups[g].runState[1] = 0;
    DWORD previous = CST_RULE_END;
    int current = -1;
    for (LONG i = 0; i < count; ++i) {
      const DWORD type = records[i].recordType;
      if (type != previous) {
        if (current >= 0) groups[current].runState[1] = i - groups[current].runState[0];
        current = -1;
        // A type outside 1022 to 1025 ends the grouping, so records after it are in no group.
        // Leading records of type 1019 equal the start value of `previous` and are passed over.
        if (type < CST_RULE_SET || type > CST_RULE_PERPAGE) break;
        current = static_cast<int>(type - CST_RULE_SET);
        groups[current].runState[0] = i;
        previous = type;
      }
      // No change of type follows the last record, so its group is closed here; the 1 counts that
      // record itself.
      if (i == count - 1 && current >= 0) groups[current].runState[1] = i - groups[current].runState[0] + 1;
    }
  }
  return 1;
}

// -1 stands both for a number out of range and for a condition that names no item.
int32_t Cst_GetConditionItem(int record, int condition) {
  ModelContext* ctx = Ctx_Current();
  const ResolvedConstraint* t = Table();
  if (!t || record < 0 || record >= ctx->cstResolvedCount) return -1;
  if (condition < 0 || condition >= t[record].nCondCount || !t[record].pCondItem) return -1;
  return t[record].pCondItem[condition];
}

// With `printerSide` set, only a target whose item is marked bPrinterSide is given. Without it
// `items` is not read and may be null.
int32_t Cst_GetTargetItem(const ConstraintItem* items, int printerSide, int record) {
  ModelContext* ctx = Ctx_Current();
  const ResolvedConstraint* t = Table();
  if (!t || record < 0 || record >= ctx->cstResolvedCount) return -1;
  int32_t target = t[record].nTargetItem;
  if (printerSide && (target < 0 || !items || !items[target].bPrinterSide)) return -1;
  return target;
}

int32_t Cst_GetUserPaperFlag(int record) {
  ModelContext* ctx = Ctx_Current();
  const ResolvedConstraint* t = Table();
  if (!t || record < 0 || record >= ctx->cstResolvedCount) return 0;
  return t[record].bUserPaper;
}

// A group is a run of neighbouring records: walk from `first` for `count` records. An unknown type
// gives a count of 0.
CstGroup Cst_GetGroup(DWORD type) {
  const ConstraintGroupEntry* groups = Ctx_Current()->constraintGroupTable;
  if (!groups || type < CST_RULE_SET || type > CST_RULE_PERPAGE) return {0, 0};
  const ConstraintGroupEntry& g = groups[type - CST_RULE_SET];
  return {g.runState[0], g.runState[1]};
}
