#include "constraint/rules/cst_confirm.h"

#include <cstring>
#include <utility>
#include <vector>

#include "constraint/engine/cst_checks.h"
#include "constraint/engine/cst_eval.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_paper.h"
#include "constraint/rules/cst_perpage.h"
#include "constraint/engine/cst_records.h"
#include "text_format/box_text.h"
#include "text_blocks/text_block.h"
#include "winbase.h"
#include "winuser.h"

namespace {

bool IsCustomClass(int32_t option) {
  return option == CST_OPT_USERPAPER || option == CST_OPT_USERLONG || option == CST_OPT_USERLARGE;
}

// The length of `text` without the line ends and blanks it ends with.
size_t TrimmedLength(const WCHAR* text, size_t n) {
  while (n > 0 && (text[n - 1] == u' ' || text[n - 1] == u'\r' || text[n - 1] == u'\n' || text[n - 1] == u'\t')) --n;
  return n;
}

// Shows `text` (escapes expanded on a copy) captioned by entry 0 of
// `blockHandle`.  A text that holds nothing but the block's lead line
// ("The following settings will be changed:") tells nothing: no box shows
// and the answer is the one that goes on (Yes, OK).
int ShowBox(HGLOBAL blockHandle, const WCHAR* text, UINT style) {
  WCHAR copy[kCstBoxTextUnits] = {};
  if (text) memcpy(copy, text, Text_Length(text, kCstBoxTextUnits - 1) * sizeof(WCHAR));
  Cmn_ExpandNewlineEscapes(copy);
  auto* locked = blockHandle ? static_cast<LPCWSTR>(GlobalLock(blockHandle)) : nullptr;
  WCHAR caption[kTextBlockEntryUnits + 1] = {}, lead[kTextBlockEntryUnits + 1] = {};
  if (locked) {
    memcpy(caption, Ctx_TextEntry(locked, 0), Ctx_TextEntryLength(locked, 0) * sizeof(WCHAR));
    memcpy(lead, Ctx_TextEntry(locked, 1), Ctx_TextEntryLength(locked, 1) * sizeof(WCHAR));
    Cmn_ExpandNewlineEscapes(lead);
    GlobalUnlock(blockHandle);
  }
  const size_t n = TrimmedLength(copy, Text_Length(copy, kCstBoxTextUnits - 1));
  const size_t l = TrimmedLength(lead, Text_Length(lead, kTextBlockEntryUnits));
  if (n == 0 || (n == l && memcmp(copy, lead, n * sizeof(WCHAR)) == 0))
    return (style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
  return MessageBoxW(GetActiveWindow(), copy, caption, style);
}

// Whether a prohibition rule on `target` forbids `value`, judged with the
// value in place of the setting's own.
bool RulesForbid(const CstPage* page, int printerSide, int32_t target, int32_t value) {
  ConstraintItem* items = Cst_Items();
  const ConstraintRecord* records = Ctx_Current()->cstRun.records;
  void* field = items[target].pValue;
  const int32_t kept = Cst_ReadBoundValue(field, target);
  Cst_WriteBoundValue(target, field, value);
  const CstGroup group = Cst_GetGroup(CST_RULE_FORBID);
  bool forbidden = false;
  for (int32_t r = group.first; r < group.first + group.count && !forbidden; ++r) {
    if (Cst_GetTargetItem(items, printerSide, r) != target) continue;
    const int32_t option = Cst_OptionIndexOf(records[r].alternative.option, target);
    if (option == CST_OPT_NONE || option == CST_OPT_EMPTY || option == CST_OPT_DEFAULTPAPER || IsCustomClass(option))
      continue;
    if (Cst_MapCustomMediaValue(Cst_OptionValueOf(target, option), target, page->options) !=
        Cst_MapCustomMediaValue(value, target, page->options))
      continue;
    int32_t holds = 0;
    forbidden = Cst_EvaluateRefusal(page, 0, r, &holds) == CST_EVAL_DONE && holds;
  }
  Cst_WriteBoundValue(target, field, kept);
  return forbidden;
}

// What a setting the rules forbid goes back to: the model's default when
// the rules allow it, else the first value of the setting's list they
// allow; the setting's own value (nothing to go back to) when they allow
// none.
int32_t AllowedFallback(const CstPage* page, int printerSide, int32_t target, int32_t modelDefault, int32_t current) {
  if (modelDefault != current && !RulesForbid(page, printerSide, target, modelDefault)) return modelDefault;
  const OptionRecord* list = Cst_Items()[target].pOptions;
  const int32_t count = list ? Cst_OptionCount(list) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t value = Cst_OptionValueOf(target, i);
    if (value != current && value != modelDefault && !RulesForbid(page, printerSide, target, value)) return value;
  }
  return current;
}

void AddRefusalMessages(const ConstraintRecord& rule, CstMessageBox* box) {
  for (int a = 0; rule.actions && a < rule.actionCount; ++a)
    if (rule.actions[a].code == CST_ACT_CSTMSG) Cst_AddMessage(box, static_cast<int32_t>(rule.actions[a].argument));
}

// The entries of the sheet's per-page lists that hold the value rule `r`
// forbids for the per-page column `target` while the rule holds: each gets
// the value of a new entry (the model's default entry) back when the rules
// allow it, else the first value of the column's list they allow.  Answers
// the number of entries changed.
int DropFromPerPageLists(const CstPage* page, int32_t r, int32_t target, int32_t forbidden, CstMessageBox* box) {
  ConstraintItem* items = Cst_Items();
  const ModelContext* ctx = Ctx_Current();
  // The columns are bound to each entry in turn, and back to what they
  // stood for when done.
  std::vector<std::pair<int32_t, void*>> bound;
  for (int32_t i = 0; items[i].szKeyword[0]; ++i)
    if (items[i].nCtrlKind == kCstCtrlPerPageColumn) bound.emplace_back(i, items[i].pValue);
  int dropped = 0;
  for (int32_t k = 0; k < 10; ++k) {
    const PerPageWorkList list = PerPage_SheetList(page->work, k);
    for (int32_t l = 0; list.entries && l < list.count; ++l) {
      uint8_t* entry = list.entries + size_t(l) * kPerPageEntryBytes;
      items[target].pValue = nullptr;
      PerPage_BindEntryItems(page, 0, items, entry);
      auto* field = static_cast<uint8_t*>(items[target].pValue);
      if (!field || field < entry || field >= entry + kPerPageEntryBytes) continue;
      const int32_t current = Cst_ReadBoundValue(field, target);
      if (current != forbidden) continue;
      int32_t holds = 0;
      if (Cst_EvaluateRefusal(page, 0, r, &holds) != CST_EVAL_DONE || !holds) continue;
      const int32_t fallback =
          AllowedFallback(page, 0, target, Cst_ReadBoundValue(ctx->defaultPerPageEntry + (field - entry), target), current);
      if (fallback == current) continue;
      Cst_WriteBoundValue(target, field, fallback);
      ++dropped;
      AddRefusalMessages(ctx->cstRun.records[r], box);
    }
  }
  for (const auto& [i, value] : bound) items[i].pValue = value;
  return dropped;
}

}  // namespace

int Cst_AddMessage(CstMessageBox* box, int32_t number) {
  if (!box || !box->text) return 0;
  for (int32_t i = 0; i < box->numberCount; ++i)
    if (box->numbers[i] == number) return 0;
  if (box->numbers && box->numberCount < box->numberCapacity) box->numbers[box->numberCount++] = number;
  WCHAR line[kCstMessageLineUnits] = {};
  size_t n = 0;
  if (box->block && box->text[0] == 0) {
    n = Ctx_TextEntryLength(box->block, 1);
    memcpy(line, Ctx_TextEntry(box->block, 1), n * sizeof(WCHAR));
    Cmn_ExpandNewlineEscapes(line);
  }
  if (box->block && number >= 0) {
    const DWORD m = Ctx_TextEntryLength(box->block, static_cast<DWORD>(number));
    memcpy(line + n, Ctx_TextEntry(box->block, static_cast<DWORD>(number)), m * sizeof(WCHAR));
  }
  Text_AppendLine(box->text, box->capacity, line);
  return 1;
}

void Cst_ShowRefusalBox(const WCHAR* text) {
  ShowBox(Ctx_Current()->cstMessageStrBlock, text, MB_OK | MB_ICONEXCLAMATION);
}

int Cst_ConfirmChanges(const CstPage*, const WCHAR* text) {
  return ShowBox(Ctx_Current()->chgMessageStrBlock, text, MB_YESNO | MB_ICONQUESTION) == IDNO ? 0 : 1;
}

int Cst_CollectRefusals(const CstPage* page, uint16_t controlId, int printerSide, CstMessageBox* box) {
  if (controlId == 1539) return 0;
  ConstraintItem* items = Cst_Items();
  if (!items) return 0;
  const int32_t changed = Cst_FindItemForControl(page ? page->window : nullptr, controlId);
  const CstGroup group = Cst_GetGroup(CST_RULE_FORBID);
  const ConstraintRecord* records = Ctx_Current()->cstRun.records;
  int answer = 0;
  for (int32_t r = group.first; records && r < group.first + group.count; ++r) {
    const ConstraintRecord& rule = records[r];
    for (int a = 0; rule.actions && a < rule.actionCount; ++a) {
      if (rule.actions[a].code != CST_ACT_CSTMSG) continue;
      const int32_t target = Cst_GetTargetItem(items, printerSide, r);
      if (target < 0 || target != changed) continue;
      // A per-page column stands for the entry the Per Page Setting dialog edits.
      if (items[target].nCtrlKind == kCstCtrlPerPageColumn && page)
        PerPage_BindEntryItems(page, controlId, items, PerPage_EditState(page)->entry);
      int32_t holds = 0;
      if (Cst_EvaluateRefusal(page, controlId, r, &holds) != CST_EVAL_DONE || !holds) continue;
      answer = 1;
      const int32_t number = static_cast<int32_t>(rule.actions[a].argument);
      bool present = false;
      for (int32_t i = 0; box && i < box->numberCount; ++i) present |= box->numbers[i] == number;
      if (present || !items[target].pValue) continue;
      const int32_t current = Cst_ReadBoundValue(items[target].pValue, target);
      const int32_t option = Cst_OptionIndexOf(rule.alternative.option, target);
      if (option == CST_OPT_NONE) continue;
      int32_t value = Cst_OptionValueOf(target, option);
      if (IsCustomClass(option) && Cst_CurrentPaperInClass(page, target, option, current)) value = current;
      const DevOption* options = page ? page->options : nullptr;
      const int32_t a1 = Cst_MapCustomMediaValue(value, target, options);
      const int32_t a2 = Cst_MapCustomMediaValue(current, target, options);
      if (a1 == a2 || Cst_AreBothCustomPaper(target, current, value)) Cst_AddMessage(box, number);
    }
  }
  return answer;
}

int Cst_DropOptionForbidden(const CstPage* page, int printerSide, const OEMDEV* defaults, CstMessageBox* box) {
  ConstraintItem* items = Cst_Items();
  const ConstraintRecord* records = Ctx_Current()->cstRun.records;
  if (!items || !records || !page || !page->dm || !defaults) return 0;
  const CstGroup group = Cst_GetGroup(CST_RULE_FORBID);
  const auto* settings = reinterpret_cast<const uint8_t*>(page->dm);
  int dropped = 0;
  for (int32_t r = group.first; r < group.first + group.count; ++r) {
    const ConstraintRecord& rule = records[r];
    // Only a rule that depends on what the printer has installed: the rest
    // the pages and the job already meet as the settings are made.
    bool onOption = false;
    for (int c = 0; c < rule.conditionCount && !onOption; ++c) {
      const int32_t item = Cst_GetConditionItem(r, c);
      onOption = item >= 0 && static_cast<size_t>(item) < Cst_ItemCount(items) && items[item].bDevOption;
    }
    const int32_t target = Cst_GetTargetItem(items, printerSide, r);
    if (!onOption || target < 0 || items[target].bDevOption) continue;
    const int32_t option = Cst_OptionIndexOf(rule.alternative.option, target);
    if (option == CST_OPT_NONE || option == CST_OPT_EMPTY || option == CST_OPT_DEFAULTPAPER || IsCustomClass(option))
      continue;
    const int32_t forbidden = Cst_OptionValueOf(target, option);
    if (items[target].nCtrlKind == kCstCtrlPerPageColumn) {
      dropped += DropFromPerPageLists(page, r, target, forbidden, box);
      continue;
    }
    if (!items[target].pValue) continue;
    const auto* field = static_cast<const uint8_t*>(items[target].pValue);
    if (field < settings || field >= settings + sizeof(OEMDEV)) continue;
    const int32_t current = Cst_ReadBoundValue(items[target].pValue, target);
    if (Cst_MapCustomMediaValue(forbidden, target, page->options) !=
        Cst_MapCustomMediaValue(current, target, page->options))
      continue;
    int32_t holds = 0;
    if (Cst_EvaluateRefusal(page, 0, r, &holds) != CST_EVAL_DONE || !holds) continue;
    const int32_t fallback = AllowedFallback(
        page, printerSide, target,
        Cst_ReadBoundValue(reinterpret_cast<const uint8_t*>(defaults) + (field - settings), target), current);
    if (fallback == current) continue;
    Cst_WriteBoundValue(target, items[target].pValue, fallback);
    ++dropped;
    AddRefusalMessages(rule, box);
  }
  return dropped;
}

int Cst_RefuseRecord(const CstPage* page, uint16_t controlId, int32_t target, int32_t option, const WCHAR* text,
                     int show) {
  ConstraintItem* items = Cst_Items();
  if (!items || target < 0 || static_cast<size_t>(target) >= Cst_ItemCount(items)) return 0;
  const OptionRecord* list = items[target].pOptions;
  // The option index comes from the rule; an index past the list is no option.
  if (!list || option < 0 || option >= Cst_OptionCount(list)) return 0;
  const auto* entry =
      reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(list) + size_t(option) * list->size);
  if (!entry->mark) return 0;
  const int32_t changed = Cst_FindItemForControl(page ? page->window : nullptr, controlId);
  if (changed == CST_OPT_NONE || changed < 0) return 0xFFFF;
  if (changed != target || !items[target].pValue) return 0;
  const int32_t current = Cst_ReadBoundValue(items[target].pValue, target);
  const DevOption* options = page ? page->options : nullptr;
  if (Cst_MapCustomMediaValue(entry->value, target, options) != Cst_MapCustomMediaValue(current, target, options) &&
      !Cst_AreBothCustomPaper(target, current, entry->value))
    return 0;
  if (show) Cst_ShowRefusalBox(text);
  return 101;
}

namespace {

// Evaluates a rule with the job's own media type in the 2-byte `field` for
// the time of the evaluation.
int EvaluateWithJobMedia(const CstPage* page, uint16_t controlId, int r, int involved, void* field, int32_t* holds) {
  int16_t shown;
  memcpy(&shown, field, sizeof shown);
  const int16_t job = Ctx_Current()->paperSettingJobMedia;
  memcpy(field, &job, sizeof job);
  const int answer = Cst_EvaluateRecord(page, controlId, r, 255, involved, nullptr, holds);
  memcpy(field, &shown, sizeof shown);
  return answer;
}

bool IsMediaTypeItem(const ConstraintItem* items, int32_t item) {
  return item >= 0 && static_cast<size_t>(item) < Cst_ItemCount(items) &&
         Cst_WideEqualsNoCase(items[item].szKeyword, "MediaType");
}

// A setting rule on the Paper Setting dialog, which shows one tray's media
// type in the job's fields: the rules judge the job's own media type, except
// where the media type of the tray is what changed.
int PaperSettingEvaluate(const CstPage* page, uint16_t controlId, int printerSide, int r, int changed,
                         int32_t* holds) {
  const ModelContext* ctx = Ctx_Current();
  const ConstraintItem* items = Cst_Items();
  const ConstraintRecord& rule = ctx->cstRun.records[r];
  if (controlId == 1006) return CST_EVAL_UNRESOLVED;  // the tray chosen: no rule applies
  if (!changed) {
    int answer = -1;
    for (int i = 0; i < rule.conditionCount; ++i) {
      const int32_t item = Cst_GetConditionItem(r, i);
      if (!IsMediaTypeItem(items, item) || !items[item].pValue) continue;
      answer = EvaluateWithJobMedia(page, controlId, r, changed, items[item].pValue, holds);
    }
    if (answer != -1) return answer;
  } else if (controlId == 1003 && page->dm && page->dm->nDefaultSource != ctx->paperSettingJobSource &&
             !IsMediaTypeItem(items, Cst_GetTargetItem(items, printerSide, r))) {
    const int32_t media = Cst_FindItemIndexByControlId(items, 1003);
    if (media >= 0 && items[media].pValue)
      return EvaluateWithJobMedia(page, controlId, r, changed, items[media].pValue, holds);
  }
  return Cst_EvaluateRecord(page, controlId, r, 255, changed, nullptr, holds);
}

}  // namespace

int Cst_CollectChanges(const CstPage* page, uint16_t controlId, int printerSide, int32_t* changedMarks,
                       CstMessageBox* box, int showMessages, int changed) {
  ConstraintItem* items = Cst_Items();
  const ConstraintRecord* records = Ctx_Current()->cstRun.records;
  if (!items || !records) return 0;
  const bool perPageDialog = page && page->window && GetDlgItem(page->window, 1539);
  const bool paperSetting = page && page->window && GetDlgItem(page->window, 1848);
  // Switching the per-page setting or its list on the document pages: a
  // rule on a job setting holds when an entry of the lists conflicts.
  const bool listSwitch = !perPageDialog && (controlId == 1159 || controlId == 1222);
  int listConflict = -1;  // checked once, when a rule asks
  int answer = 0;
  for (const DWORD type : {CST_RULE_SET, CST_RULE_PERPAGE}) {
    const CstGroup group = Cst_GetGroup(type);
    for (int32_t r = group.first; r < group.first + group.count; ++r) {
      int32_t holds = 0;
      if (type == CST_RULE_PERPAGE && listSwitch) {
        const int32_t target = Cst_GetTargetItem(items, printerSide, r);
        if (target < 0 || items[target].nCtrlKind == kCstCtrlPerPageColumn) continue;
        if (listConflict < 0) listConflict = PerPage_ValidateLists(page, controlId, 0);
        holds = listConflict;
      } else if (type == CST_RULE_SET && paperSetting) {
        if (PaperSettingEvaluate(page, controlId, printerSide, r, changed, &holds) != CST_EVAL_DONE) continue;
      } else {
        // Otherwise per-page setting rules take part on the Per Page Setting
        // dialog for a change of the edited entry only.
        if (type == CST_RULE_PERPAGE && !(perPageDialog && controlId == 1610)) continue;
        if (Cst_EvaluateRecord(page, controlId, r, 255, changed, nullptr, &holds) != CST_EVAL_DONE) continue;
      }
      const int32_t target = Cst_GetTargetItem(items, printerSide, r);
      if (target < 0 || !items[target].pValue) continue;
      const int32_t option = Cst_OptionIndexOf(records[r].alternative.option, target);
      if (option == CST_OPT_NONE || option == CST_OPT_EMPTY || IsCustomClass(option)) continue;
      const int32_t value = Cst_OptionValueOf(target, option);
      if (value == CST_VAL_NONE || !holds) continue;
      if (Cst_ReadBoundValue(items[target].pValue, target) == value) {
        items[target].nPendingValue = -1;
        continue;
      }
      items[target].nPendingValue = value;
      if (changedMarks) changedMarks[r] = 1;
      for (int a = 0; records[r].actions && a < records[r].actionCount; ++a)
        if (records[r].actions[a].code == CST_ACT_CHGMSG && showMessages) {
          Cst_AddMessage(box, static_cast<int32_t>(records[r].actions[a].argument));
          answer = 1;
        }
    }
  }
  return answer;
}
