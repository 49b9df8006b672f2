// The meaning of the model's constraint records and the evaluation of one
// record against the current settings.
#pragma once
#include <cstdint>

#include "constraint/engine/cst_page.h"
#include "constraint/engine/cst_records.h"

// Comparison operators of a condition.
enum : DWORD {
  CST_OP_EQUAL = 1005,
  CST_OP_NOTEQUAL = 1006,
  CST_OP_LESS = 1009,
  CST_OP_GREATER = 1010,
  CST_OP_NOTGREATER = 1011,
  CST_OP_NOTLESS = 1013,
};
// Expression tokens (postfix); any other token is a condition number.
enum : LONG { CST_TOK_AND = 1003, CST_TOK_OR = 1004, CST_TOK_END = 1017 };
// Actions.
enum : DWORD {
  CST_ACT_DISABLE = 1028,
  CST_ACT_CHGMSG = 1029,
  CST_ACT_CSTMSG = 1030,
  CST_ACT_HINT = 1031,
  CST_ACT_PANELHINT = 1032,
};
// Answers of Cst_EvaluateRecord.
enum : int {
  CST_EVAL_DONE = 110,
  CST_EVAL_NOTINVOLVED = 111,
  CST_EVAL_UNRESOLVED = 0xFFFF,
  CST_EVAL_NOLIST = 0xFFFE,
};
inline constexpr int kCstStackDepth = 80;

// Evaluates the first `count` conditions of record `index` (the others count
// as true).  With `involvedOnly`, a record none of whose evaluated conditions
// names the changed control's item answers 111.  `result` is written only
// with 110; a malformed expression evaluates to 0 (the rule does not hold).
int Cst_EvaluateRecord(const CstPage* page, uint16_t controlId, int index, int count, int involvedOnly,
                       int32_t* firstConditionItem, int32_t* result);
// Record `index` read as the refusal check reads a prohibition rule: all
// conditions, a condition that cannot be resolved counts as false and the
// evaluation goes on, and the second pass compares a custom width or length
// item's own value with the job's custom paper.  110 with `result` written,
// 0xFFFF when the record or the item table is missing.
int Cst_EvaluateRefusal(const CstPage* page, uint16_t controlId, int index, int32_t* result);
int Cst_CompareCondition(int condition, const ConstraintRecord* record, const void* bound, int32_t optionValue,
                         int32_t item, const DevOption* options);
// The value of a record's postfix expression over its condition results; 0
// when the expression has no end token or is malformed (too deep, a pop from
// an empty stack, a token naming no condition of the record).
int32_t Cst_EvaluateExpression(const ConstraintRecord* record, const int32_t* results);
bool Cst_StackPush(int32_t* stack, int* depth, int32_t value);
bool Cst_StackPop(int32_t* stack, int* depth, int32_t* value);
