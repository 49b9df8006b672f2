/*
 * Decides whether one constraint record holds under the current settings. Evaluate turns each
 * condition the call covers into a number, usually by comparing an item's current value with the
 * value of the option the condition names, and Cst_EvaluateExpression then combines these numbers
 * through the record's postfix expression on a small fixed stack. Both public entry points go
 * through Evaluate and differ in how an unresolved condition and the second pass are treated.
 * Records, item positions and custom lists are read from the current model context, so its item
 * table has to be built first.
 */
#include "constraint/engine/cst_eval.h"

#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_paper.h"
#include "constraint/engine/cst_checks.h"
#include "devcap/devcap.h"

bool Cst_StackPush(int32_t* stack, int* depth, int32_t value) {
  if (*depth < 0 || *depth >= kCstStackDepth) return false;
  stack[(*depth)++] = value;
  return true;
}

bool Cst_StackPop(int32_t* stack, int* depth, int32_t* value) {
  if (*depth <= 0 || *depth > kCstStackDepth) return false;
  *value = stack[--(*depth)];
  return true;
}

// Tokens run left to right: a condition number pushes its result, an operator replaces the top two
// values by one. With results 1, 0, 1 the tokens 0 1 AND 2 OR END push 1 and 0, reduce them to 0,
// push 1, reduce to 1 and return 1.
int32_t Cst_EvaluateExpression(const ConstraintRecord* record, const int32_t* results) {
  if (!record || !record->tokens || record->tokenCount <= 0) return 0;
  int32_t stack[kCstStackDepth];
  int depth = 0;
  for (LONG t = 0; t < record->tokenCount; ++t) {
    const LONG token = record->tokens[t];
    int32_t a, b;
    switch (token) {
      case CST_TOK_AND:
      case CST_TOK_OR:
        if (!Cst_StackPop(stack, &depth, &a) || !Cst_StackPop(stack, &depth, &b)) return 0;
        // The operators are bitwise, so results should be 0 or 1: values 1 and 2 would AND to 0.
        if (!Cst_StackPush(stack, &depth, token == CST_TOK_AND ? (a & b) : (a | b))) return 0;
        break;
      case CST_TOK_END:
        return Cst_StackPop(stack, &depth, &a) ? a : 0;
      default:
        if (token < 0 || token >= record->conditionCount) return 0;
        if (!Cst_StackPush(stack, &depth, results[token])) return 0;
    }
  }
  return 0;
}

int Cst_CompareCondition(int condition, const ConstraintRecord* record, const void* bound, int32_t optionValue,
                         int32_t item, const DevOption* options) {
  if (!record || condition < 0 || condition >= record->conditionCount || !record->conditions) return 0;
  ModelContext* ctx = Ctx_Current();
  // A set rule whose target keyword is among the fixed settings gets false for each condition
  // compared here, before any value is read.
  if (record->recordType == CST_RULE_SET) {
    const FixSettingRecord* fixed = ctx->cstRun.fixSetting;
    if (fixed && fixed->count > 0) {
      char keyword2[33];
      Cst_WideToAnsi(record->alternative.keyword, keyword2, sizeof keyword2);
      if (FixSetting_IsFixed(fixed, keyword2)) return 0;
    }
  }
  // Without a bound value the answer is false for every operator, CST_OP_NOTEQUAL included.
  if (!bound) return 0;
  const int32_t current = Cst_MapCustomMediaValue(Cst_ReadBoundValue(bound, item), item, options);
  return Cst_CompareByOperator(current, optionValue, record->conditions[condition].compareCode);
}

namespace {

// The evaluation behind both entry points.  `refusal` is the reading of the
// refusal check: a condition whose item, option or option value cannot be
// resolved counts as false instead of ending the evaluation, and the second
// pass compares the current value of a width or length item with the job's
// custom paper instead of the condition's number.
int Evaluate(const CstPage* page, uint16_t controlId, int index, int count, int involvedOnly,
             int32_t* firstConditionItem, int32_t* result, bool refusal) {
  ModelContext* ctx = Ctx_Current();
  // Records and count are chosen by the same test, so the index is checked against the table it is
  // used on.
  const ConstraintRecord* records = ctx->cstRun.records ? ctx->cstRun.records : ctx->constraintData.records;
  const int32_t recordCount = ctx->cstRun.records ? ctx->cstRun.recordCount : ctx->constraintData.header.recordCount;
  const ConstraintItem* items = Cst_Items();
  if (!records || !items || index < 0 || index >= recordCount) return CST_EVAL_UNRESOLVED;
  const ConstraintRecord& rec = records[index];
  const int conditions = rec.conditions ? rec.conditionCount : 0;
  if (count > conditions) count = conditions;
  if (count < 0) count = 0;
  const int32_t itemCount = static_cast<int32_t>(Cst_ItemCount(items));
  const DevOption* options = page ? page->options : nullptr;
  const OEMDEV* dm = page ? page->dm : nullptr;

  // A condition that is not evaluated counts as true.
  int32_t results[256];
  for (int j = 0; j < 256; ++j) results[j] = 1;

  // Only this flag permits the second pass; without it the first result is final.
  const bool secondAllowed = ctx->cstListIndex == -1 && ctx->cstRun.customLists && Cst_GetUserPaperFlag(index);

  if (involvedOnly) {
    const int32_t changed = Cst_FindItemForControl(page ? page->window : nullptr, controlId);
    if (changed < 0 || changed >= itemCount) return CST_EVAL_UNRESOLVED;
    bool involved = false;
    // Only the first `count` conditions are searched, so a control named by a later condition
    // answers CST_EVAL_NOTINVOLVED.
    for (int j = 0; j < count && !involved; ++j)
      involved = Cst_WideEquals(rec.conditions[j].keyword, items[changed].szKeyword);
    if (!involved) return CST_EVAL_NOTINVOLVED;
  }

  const int32_t* pos = ctx->cachedItemPositions;
  int32_t value = 0;
  // The second pass runs only when the first gives 0. It recomputes the conditions, now testing
  // width and length items against the custom paper.
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < count; ++j) {
      const ConstraintCondition& cond = rec.conditions[j];
      const int32_t item = Cst_GetConditionItem(index, j);
      if (item < 0 || item >= itemCount) {
        if (!refusal) return CST_EVAL_UNRESOLVED;
        results[j] = 0;
        continue;
      }
      if (j == 0 && firstConditionItem) *firstConditionItem = item;
      const int32_t option = Cst_OptionIndexOf(cond.option, item);
      if (option == CST_OPT_NONE) {
        if (!refusal) return CST_EVAL_UNRESOLVED;
        results[j] = 0;
        continue;
      }
      // An option that denotes a paper class has no single value to compare, so it is matched by
      // class; under any keyword but the two paper sizes it is false.
      if (Cst_ClassOfOption(option)) {
        int32_t customSlot = 0;
        const bool paperKeyword =
            Cst_WideEquals(cond.keyword, u"PaperSize", 31) || Cst_WideEquals(cond.keyword, u"OutPaperSize", 31);
        results[j] = paperKeyword && Cst_MatchCustomPaperClass(page, ctx->devCap, cond.keyword, option, dm, &customSlot);
        // A match that reports a custom slot is held back in the first pass and counts only in the
        // second, where dimensions are tested against the custom paper too.
        if (pass == 0 && secondAllowed && customSlot) results[j] = 0;
        continue;
      }
      int32_t optionValue = Cst_OptionValueOf(item, option);
      if (optionValue == CST_VAL_NOLIST) {
        if (!refusal) return CST_EVAL_NOLIST;
        results[j] = 0;
        continue;
      }
      // Cst_CompareCondition maps the current value the same way, so both sides of the comparison
      // are in the same terms.
      optionValue = Cst_MapCustomMediaValue(optionValue, item, options);
      // Positions of absent items are -1 and `item` is at least 0 here, so they match nothing.
      const bool dimension = item == pos[CstItem_UserPaperWidth] || item == pos[CstItem_UserPaperLength] ||
                             item == pos[CstItem_OutUserPaperWidth] || item == pos[CstItem_OutUserPaperLength];
      if (pass == 1 && dimension && refusal)
        results[j] = items[item].pValue ? Cst_CompareCustomDimension(items, item,
                                                                     Cst_ReadBoundValue(items[item].pValue, item),
                                                                     cond.compareCode)
                                        : 0;
      else if (pass == 1 && dimension)
        results[j] = Cst_CompareCustomDimension(items, item, optionValue, cond.compareCode);
      else
        results[j] = Cst_CompareCondition(j, &rec, items[item].pValue, optionValue, item, options);
    }
    value = Cst_EvaluateExpression(&rec, results);
    if (value || !secondAllowed) break;
  }
  if (result) *result = value;
  return CST_EVAL_DONE;
}

}  // namespace

int Cst_EvaluateRecord(const CstPage* page, uint16_t controlId, int index, int count, int involvedOnly,
                       int32_t* firstConditionItem, int32_t* result) {
  return Evaluate(page, controlId, index, count, involvedOnly, firstConditionItem, result, false);
}

int Cst_EvaluateRefusal(const CstPage* page, uint16_t controlId, int index, int32_t* result) {
  // The 255 is cut down to the record's own condition count.
  return Evaluate(page, controlId, index, 255, 0, nullptr, result, true);
}
