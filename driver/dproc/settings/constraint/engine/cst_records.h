// The model's constraint records resolved against the item table at model
// load: the items of every condition and of each record's target, the
// user-paper flag, and the grouping of the records by rule type.
#pragma once
#include <cstdint>

#include "constraint/engine/cst_items.h"

// Rule types.
enum : DWORD {
  CST_RULE_SET = 1022,
  CST_RULE_FORBID = 1023,
  CST_RULE_PANEL = 1024,
  CST_RULE_PERPAGE = 1025,
  CST_RULE_END = 1019,
};

struct ResolvedConstraint {
  int32_t nCondCount;
  int32_t* pCondItem;  // per condition its item, -1 when it names none
  int32_t nTargetItem;  // -1 when none
  int32_t bUserPaper;
};

// Resolves the records into the current context; 1 when all are resolved.
int Cst_ResolveRecords(const ConstraintRecord* records, LONG count, ConstraintItem* items, const CmnDevCap* cap);
void Cst_FreeResolvedRecords();

int32_t Cst_GetConditionItem(int record, int condition);
int32_t Cst_GetTargetItem(const ConstraintItem* items, int printerSide, int record);
int32_t Cst_GetUserPaperFlag(int record);

// The item a rule names: keyword and option compared with case over 32
// units; an item without option, or a rule without option, matches any.
int Cst_FindItemByKeyword(const ConstraintItem* items, const WCHAR* keyword, const WCHAR* option,
                          const CmnDevCap* cap);

int Cst_IsUserPaperCondition(const WCHAR* keyword, const WCHAR* option);
int Cst_IsUserPaperDimension(const WCHAR* keyword);
int Cst_IsUserPaperRecord(const ConstraintRecord* record);

// First record and count of a rule type's group (0 count when none).
struct CstGroup {
  int32_t first;
  int32_t count;
};
CstGroup Cst_GetGroup(DWORD type);
