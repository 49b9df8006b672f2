/*
 * Carries the outcome of a constraint run into the option marks, the settings and the dialog's
 * controls. The shared item table links the steps: nPendingValue holds a correction until
 * Cst_ApplyPendingValue or Cst_ApplyPerPageValue consumes it, and bDisabled holds the enable state
 * that Cst_ApplyItemEnable shows. Cst_UpdateDisabledAndHints works out bDisabled from the rules,
 * so it has to come before the functions that read it. Fixed settings take the same two paths,
 * through a pending value and through bDisabled. While cstListIndex is not -1, values are stored
 * without touching the controls.
 */
#include "constraint/run/cst_apply.h"

#include <cstring>
#include <vector>

#include "constraint/rules/cst_changes.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/engine/cst_eval.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_paper.h"
#include "constraint/rules/cst_perpage.h"
#include "constraint/engine/cst_records.h"
#include "context/model_context.h"
#include "context/ptr_list.h"
#include "devcap/devcap.h"
#include "winuser.h"

namespace {

// Multiplies by the first record's size, so the records of one list must be equally long. The
// bounds test also turns away option codes that are not list positions.
OptionRecord* EntryAt(OptionRecord* list, int32_t index) {
  if (!list || index < 0 || index >= Cst_OptionCount(list)) return nullptr;
  return reinterpret_cast<OptionRecord*>(reinterpret_cast<uint8_t*>(list) + size_t(index) * list->size);
}

// These codes lie outside normal list positions. For a radio item they address the whole group
// instead of one button.
bool IsSpecialOption(int32_t option) {
  return (option >= 0xFFEC && option <= 0xFFEF) || (option >= 0xFFFC && option <= 0xFFFF);
}

// These classes have no single option record to mark, so Cst_MarkOption passes them to
// Cst_FlagCustomPaperOptions.
bool IsCustomClass(int32_t option) {
  return option == CST_OPT_USERPAPER || option == CST_OPT_USERLONG || option == CST_OPT_USERLARGE;
}

// A null result also serves as the test that an item has no control on this page.
HWND Control(const CstPage* page, int id) {
  return page && page->window && id > 0 ? GetDlgItem(page->window, id) : nullptr;
}

// The item of the same keyword whose option is `option` (ANSI keyword).
int32_t SiblingItem(const ConstraintItem* items, int32_t item, const char* option) {
  // A radio group has one item per button, all with the same keyword and each with its own option,
  // so both must match to find the button. The buffer holds 32 characters and a terminator.
  WCHAR wide[33] = {};
  Cst_AnsiToWide(option, wide, 33);
  for (int32_t i = 0; items[i].szKeyword[0]; ++i)
    if (Cst_WideEquals(items[i].szKeyword, items[item].szKeyword) && Cst_WideEquals(items[i].szOption, wide))
      return i;
  return -1;
}

void EnableMain(const CstPage* page, const ConstraintItem& item, int enable, uint16_t changedControl) {
  const int id = static_cast<int>(item.nCtrlId);
  if (id <= 0) return;
  Dlg_EnableItem(page ? page->window : nullptr, id, enable);
  // A disabled window that keeps the focus would leave the keyboard without effect, so the focus
  // moves to the page when the control just changed is the one disabled.
  if (!enable && id == changedControl && page && page->window) SetFocus(page->window);
}

// The name of the installable device option whose value is the run's list
// index (the Configure page), or null.
const char* ListIndexOptionName() {
  ModelContext* ctx = Ctx_Current();
  const auto* table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
  for (int i = 0; table && i < kMaxDeviceOptions && table[i].head.keyword[0]; ++i)
    if (table[i].head.value == ctx->cstListIndex) return table[i].head.keyword;
  return nullptr;
}

}  // namespace

// ---- Marks.

int Cst_MarkOption(const CstPage* page, CstMarkSlots* slots, int32_t target, int32_t option, int32_t result) {
  // Collects the results of several rules for one pair of item and option in a slot. A nonzero
  // result stays: after 1 and then 0 for the same pair, the option remains marked. The slots must
  // start with item -1, which means free, and the caller must pass the same slots throughout the
  // run. The return value is 1 on every path.
  ConstraintItem* items = Cst_Items();
  if (!items || !slots || target < 0) return 1;
  int32_t slot = -1;
  for (int32_t i = 0; i < slots->count; ++i) {
    if (slots->items[i] == target && slots->options[i] == option) {
      slot = i;
      break;
    }
    if (slots->items[i] == -1) {
      slot = i;
      slots->items[i] = target, slots->options[i] = option, slots->results[i] = 0;
      break;
    }
  }
  // With all slots taken by other pairs, the option is left as it is.
  if (slot < 0) return 1;
  if (result) slots->results[slot] = result;
  const int32_t acc = slots->results[slot];
  if (IsCustomClass(option)) {
    Cst_FlagCustomPaperOptions(page, target, option, acc ? 1u : 0u);
    return 1;
  }
  OptionRecord* entry = EntryAt(items[target].pOptions, option);
  if (!entry) return 1;
  entry->mark = acc ? 1 : 0;
  // Recorded even when the mark is 0, so that Cst_ResetHostOptionFlags leaves alone what the rules
  // have decided.
  PtrList_AddIfAbsent(&Ctx_Current()->markedOptions, entry);
  // Custom media entries mirror the mark of the media type they stand for.
  const CmnDevCap* cap = Ctx_Current()->devCap;
  const DevOption* options = page ? page->options : nullptr;
  // Only the list of control 1003 has custom entries to mirror, and values from 1001 up are not
  // treated as a base media type.
  if (cap && cap->bCapCustomMediaType && items[target].nCtrlId == 1003 && entry->value < 1001 && options) {
    int32_t mediaValue = -1;
    for (const DevCapMediaType* m = cap->pMediaType2; m && m->h.szKeyword[0] && m->h.dwSize;
         m = reinterpret_cast<const DevCapMediaType*>(reinterpret_cast<const uint8_t*>(m) + m->h.dwSize))
      if (strncmp(m->szMediaName, entry->keyword, sizeof m->szMediaName) == 0) {
        mediaValue = m->h.nValue;
        break;
      }
    // Custom entry n has the device value base + n. Entry 3 is thus 1024 when the device's media
    // table knows the name, and 1004 when it does not.
    const int32_t base = mediaValue >= 0 ? 1021 : 1001;
    // The custom entries are compared by the device's media value if one was found, otherwise by
    // the option's own value.
    const int32_t match = mediaValue >= 0 ? mediaValue : entry->value;
    for (int n = 0; n < 20; ++n) {
      if (options->CustomMedia[n].wMediaValue != match) continue;
      for (DevCapMediaType* m = cap->pMediaType2; m && m->h.szKeyword[0] && m->h.dwSize;
           m = reinterpret_cast<DevCapMediaType*>(reinterpret_cast<uint8_t*>(m) + m->h.dwSize))
        if (m->h.nValue == base + n) m->h.dwReserved = entry->mark;
    }
  }
  return 1;
}

// Clears leftover marks on options that no rule has decided. It relies on markedOptions, so it
// belongs after the Cst_MarkOption calls of the run.
void Cst_ResetHostOptionFlags() {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!cap) return;
  auto reset = [&](const char16_t* keyword, const char* option) {
    OptionRecord* e = Cst_FindItemOption(keyword, option);
    if (e && !PtrList_Contains(&ctx->markedOptions, e)) e->mark = 0;
  };
  if (cap->nCapOverlay_DlgType == 2) {
    reset(u"Overlay_Switch", "Ovl_Host_Create");
    reset(u"Overlay_Switch", "Ovl_Host_Print");
  }
  if (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3) reset(u"CopyProtect_op", "CP_PasswordCopy");
}

// Unlike Cst_ResetHostOptionFlags this does not look at markedOptions, so it also wipes a mark
// that Cst_MarkOption has set before.
void Cst_ResetLayoutOptionFlags() {
  for (const auto& [keyword, option] : {std::pair{u"DoubleSides", "Booklet"}, std::pair{u"Nup_op", "2x2"},
                                        std::pair{u"Nup_op", "3x3"}, std::pair{u"Nup_op", "4x4"}})
    if (OptionRecord* e = Cst_FindItemOption(keyword, option)) e->mark = 0;
}

// ---- Enabling.

int Cst_IsItemDisabled(uint16_t dialogId, uint16_t controlId, const ConstraintItem* items) {
  // The first item with this control and a matching dialog decides. Dialog id 0 accepts an item
  // that lists at least one dialog, and an item that lists none is passed over. A control without
  // a matching item counts as enabled.
  for (int i = 0; items && items[i].szKeyword[0]; ++i) {
    if (items[i].nCtrlId != controlId) continue;
    for (uint32_t d : items[i].anDlgId) {
      if (!d) break;
      if (dialogId == 0 || d == dialogId) return items[i].bDisabled ? 1 : 0;
    }
  }
  return 0;
}

// A request to disable is carried out as it is, but a request to enable gives way to the item's
// bDisabled. A nonzero itemControlId makes the control follow another control's item. Returns the
// state actually set.
int Cst_EnableControlForDialog(HWND dialog, uint16_t dialogId, uint16_t itemControlId, uint16_t controlId,
                               const ConstraintItem* items, int enable) {
  if (!enable) {
    Dlg_EnableItem(dialog, controlId, 0);
    return 0;
  }
  const int disabled = Cst_IsItemDisabled(dialogId, itemControlId ? itemControlId : controlId, items);
  Dlg_EnableItem(dialog, controlId, !disabled);
  return !disabled;
}

int Cst_EnableControlByItem(HWND dialog, uint16_t dialogId, uint16_t controlId, const ConstraintItem* items,
                            int enable) {
  return Cst_EnableControlForDialog(dialog, dialogId, 0, controlId, items, enable);
}

// ---- Values.

// Whether a list item holds `value`.  Pages keep the option record as an
// item's data; the device module's colour dialogs keep the value itself,
// and a value is told from a record's address as a small resource id is
// told from a name: it fits in 16 bits.
static bool ItemHoldsValue(LRESULT data, int32_t value) {
  // Both list messages return -1 on failure. Without this test the value would be taken for a
  // record's address below.
  if (data == -1) return false;
  if ((static_cast<ULONG_PTR>(data) >> 16) == 0) return data == value;
  return reinterpret_cast<const OptionRecord*>(data)->value == value;
}

// Stores the pending value in the bound setting first and then shows it in the control. Acts only
// on a mark of exactly 1. Returns 0 only when the control is of a kind this switch cannot show,
// and even then the setting has been written.
int Cst_ApplyPendingValue(const CstPage* page, uint16_t, int, int32_t target, int32_t* changedMark) {
  ConstraintItem* items = Cst_Items();
  if (!changedMark || *changedMark != 1 || !items || target < 0) return 1;
  ConstraintItem& item = items[target];
  int answer = 1;
  // -1 means that nothing is pending, so it cannot itself be passed on as a value.
  if (item.nPendingValue != -1) {
    const int32_t value = item.nPendingValue;
    if (item.pValue) Cst_WriteBoundValue(target, item.pValue, value);
    HWND control = Control(page, static_cast<int>(item.nCtrlId));
    // In a run for one device option the value is stored but the controls are left alone.
    if (control && Ctx_Current()->cstListIndex == -1) {
      switch (item.nCtrlKind) {
        case kCstCtrlCombo:
        case kCstCtrlList: {
          const bool combo = item.nCtrlKind == kCstCtrlCombo;
          const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
          for (LRESULT i = 0; i < count; ++i) {
            const LRESULT data =
                SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
            if (ItemHoldsValue(data, value)) {
              // Selecting by message sends the page no selection-change notification, so this does
              // not start another round of change handling.
              SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(i), 0);
              break;
            }
          }
          break;
        }
        case kCstCtrlRadio:
          // BM_SETCHECK does not clear the other buttons of a group, so each option's button is
          // set or cleared here. The button is found through the sibling item that names the
          // option.
          for (int32_t o = 0; o < Cst_OptionCount(item.pOptions); ++o) {
            const OptionRecord* e = EntryAt(item.pOptions, o);
            const int32_t owner = SiblingItem(items, target, e->keyword);
            if (owner >= 0)
              if (HWND b = Control(page, static_cast<int>(items[owner].nCtrlId)))
                SendMessageW(b, BM_SETCHECK, e->value == value ? BST_CHECKED : BST_UNCHECKED, 0);
          }
          break;
        case kCstCtrlEdit:
          if (page->work) page->work->refreshFlags |= 0x80;
          // The two paper sizes are not written to their boxes as plain numbers. Only the refresh
          // flag above is raised for them.
          if (!Cst_WideEqualsNoCase(item.szKeyword, "Paper_Width") &&
              !Cst_WideEqualsNoCase(item.szKeyword, "Paper_Length"))
            SetDlgItemInt(page->window, static_cast<int>(item.nCtrlId), static_cast<UINT>(value), TRUE);
          break;
        case kCstCtrlCheck:
          SendMessageW(control, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
          break;
        default:
          answer = 0;
      }
    }
    // Cleared once it has been used, so a later call does not apply the same correction again.
    item.nPendingValue = -1;
  }
  *changedMark = 0;
  return answer;
}

// Takes a pending value into the entry being edited, but only for control 1610 on a page that has
// the list view 1539. In other cases the value is dropped, since both the pending value and the
// mark are cleared at the end.
int Cst_ApplyPerPageValue(const CstPage* page, uint16_t controlId, int32_t target, int32_t* changedMark) {
  ConstraintItem* items = Cst_Items();
  if (!changedMark || !*changedMark || !items || target < 0) return 1;
  PerPageEditState& edit = *PerPage_EditState(page);
  if (items[target].nPendingValue != -1 && controlId == 1610 && Control(page, 1539)) {
    int found = 0;
    int32_t type = 0;
    void* field = PerPage_GetEntryField(page, controlId, target, edit.entry, &type, &found);
    // Only an entry that exists in the selected list takes the copy.
    uint8_t* listEntry = PerPage_EditedListEntry(page);
    if (found && field) {
      Cst_WriteBoundValue(target, field, items[target].nPendingValue);
      // Copies the whole entry and not just the corrected field, so other edits held in the
      // dialog's buffer reach the list at the same time.
      if (listEntry) memcpy(listEntry, edit.entry, kPerPageEntryBytes);
    }
  }
  items[target].nPendingValue = -1;
  *changedMark = 0;
  return 1;
}

// ---- Disabled marks and hints.

void Cst_ApplyItemEnable(const CstPage* page, int32_t item, int32_t option, uint16_t controlId) {
  // Shows the item's bDisabled as it stands and decides nothing itself, so the caller must have
  // set it before.
  ConstraintItem* items = Cst_Items();
  if (!items || item < 0) return;
  const ConstraintItem& it = items[item];
  const int enable = it.bDisabled ? 0 : 1;
  if (it.nCtrlKind == kCstCtrlRadio) {
    if (IsSpecialOption(option)) {
      // Without a single option to go by, each button of the group follows the item's state.
      for (int32_t i = 0; items[i].szKeyword[0]; ++i)
        if (Cst_WideEquals(items[i].szKeyword, it.szKeyword)) EnableMain(page, items[i], enable, controlId);
    } else if (const OptionRecord* e = EntryAt(it.pOptions, option)) {
      // Only the button that stands for this option changes, and the rest of the group stays as it
      // is.
      const int32_t owner = SiblingItem(items, item, e->keyword);
      if (owner >= 0) EnableMain(page, items[owner], enable, controlId);
    }
  } else {
    EnableMain(page, it, enable, controlId);
  }
  // The dependent controls follow the item whatever option was given. A 0 ends their list.
  for (int32_t sub : it.anSubCtrlId) {
    if (!sub) break;
    Dlg_EnableItem(page ? page->window : nullptr, sub, enable);
    if (!enable && sub == controlId && page && page->window) SetFocus(page->window);
  }
}

// The table ends at control id 0. A hint whose icon is not on this page keeps its state.
void Cst_ClearHints(const CstPage* page, HintRecord* hints) {
  for (HintRecord* h = hints; h && h->controlId; ++h)
    if (Control(page, h->controlId)) {
      h->shown = 0;
      h->reserved[0] = 0;
      h->text[0] = 0;
    }
}

// Carries out the disable and panel hint actions of one record. The evaluation made for a panel
// hint goes back through evaluated, result and firstItem, which the caller hands on to
// Cst_ForwardPanelHints. The caller should start evaluated at 0, because it is only ever set here.
// Returns 0 only when that evaluation could not be completed.
int Cst_RunRecordActions(const CstPage* page, HWND, uint16_t controlId, int record, HintRecord*, int32_t target,
                         int32_t option, int* evaluated, int32_t* result, int32_t* firstItem) {
  const ModelContext* ctx = Ctx_Current();
  if (!ctx->cstRun.records || record < 0 || record >= ctx->cstRun.recordCount) return 1;
  const ConstraintRecord& rule = ctx->cstRun.records[record];
  for (int a = 0; rule.actions && a < rule.actionCount; ++a) {
    if (rule.actions[a].code == CST_ACT_DISABLE) {
      Cst_ApplyItemEnable(page, target, option, controlId);
    } else if (rule.actions[a].code == CST_ACT_PANELHINT) {
      if (Cst_EvaluateRecord(page, controlId, record, 255, 0, firstItem, result) != CST_EVAL_DONE) return 0;
      if (evaluated) *evaluated = 1;
    }
  }
  return 1;
}

void Cst_ForwardPanelHints(const CstPage* page, int record, int32_t firstItem, int32_t result, int evaluated) {
  const ModelContext* ctx = Ctx_Current();
  // Without an evaluation, firstItem and result do not describe this record, so nothing is
  // forwarded.
  if (!evaluated || !ctx->cstRun.records || record < 0 || record >= ctx->cstRun.recordCount) return;
  Cst_RecordPageHints(page ? page->window : nullptr, &ctx->cstRun.records[record], firstItem, result);
}

namespace {

// A per-page setting rule that tests a per-page column: on the Per Page
// Setting dialog for the entry being edited; elsewhere for the entries of
// the job's per-page list, holding when it holds for one of them.
int EvaluatePerPageRule(const CstPage* page, uint16_t controlId, int r, int count, int32_t* holds) {
  ModelContext* ctx = Ctx_Current();
  ConstraintItem* items = Cst_Items();
  const ConstraintRecord& rule = ctx->cstRun.records[r];
  bool column = false;
  for (int j = 0; j < rule.conditionCount && !column; ++j) {
    const int32_t item = Cst_GetConditionItem(r, j);
    column = item >= 0 && static_cast<size_t>(item) < Cst_ItemCount(items) &&
             items[item].nCtrlKind == kCstCtrlPerPageColumn;
  }
  // A rule without a per-page column does not depend on an entry, so one evaluation is enough.
  if (!column) return Cst_EvaluateRecord(page, controlId, r, count, 0, nullptr, holds);
  if (Control(page, 1539)) {
    // Binds the dialog's edit buffer and not the list's entry, so the rule sees what the user has
    // entered so far.
    PerPage_BindEntryItems(page, controlId, items, PerPage_EditState(page)->entry);
    return Cst_EvaluateRecord(page, controlId, r, count, 0, nullptr, holds);
  }
  *holds = 0;
  const int32_t n = page && page->dm ? page->dm->CoverMFP.nPerPageList : 0;
  // nPerPageList counts from 1: a value of 3 selects list 2. Values outside 1 to 10 give an empty
  // list, and the rule then does not hold.
  const PerPageWorkList list = n >= 1 && n <= 10 ? PerPage_SheetList(page->work, n - 1) : PerPageWorkList{};
  for (int32_t l = 0; list.entries && l < list.count && !*holds; ++l) {
    // The columns must point at this entry before the rule is evaluated. After the loop they still
    // point at the last entry tried.
    PerPage_BindEntryItems(page, controlId, items, list.entries + size_t(l) * kPerPageEntryBytes);
    int32_t one = 0;
    const int answer = Cst_EvaluateRecord(page, controlId, r, count, 0, nullptr, &one);
    if (answer != CST_EVAL_DONE) return answer;
    *holds = one;
  }
  return CST_EVAL_DONE;
}

}  // namespace

// Gathers the verdicts of both rule groups per target item and writes them only at the end. A rule
// that does not hold therefore cannot cancel one that does: if one of two rules for an item holds,
// the item is disabled. Only bDisabled and the hint table change here, and showing the state in
// the controls is left to Cst_ApplyItemEnable.
void Cst_UpdateDisabledAndHints(const CstPage* page, uint16_t controlId, int printerSide, HintRecord* hints) {
  Cst_ClearHints(page, hints);
  ConstraintItem* items = Cst_Items();
  const ModelContext* ctx = Ctx_Current();
  const ConstraintRecord* records = ctx->cstRun.records;
  if (!items || !records) return;
  struct Slot {
    int32_t item, disabled, hint;
  };
  std::vector<Slot> slots;
  const char* listName = ctx->cstListIndex == -1 ? nullptr : ListIndexOptionName();
  for (const DWORD type : {CST_RULE_SET, CST_RULE_PERPAGE}) {
    const CstGroup group = Cst_GetGroup(type);
    for (int32_t r = group.first; r < group.first + group.count; ++r) {
      const ConstraintRecord& rule = records[r];
      for (int a = 0; rule.actions && a < rule.actionCount; ++a) {
        const DWORD code = rule.actions[a].code;
        if (code != CST_ACT_DISABLE && code != CST_ACT_HINT) continue;
        const int32_t target = Cst_GetTargetItem(items, printerSide, r);
        // Targets without a control on this page get no slot, so their bDisabled keeps its former
        // value.
        if (target < 0 || !Control(page, static_cast<int>(items[target].nCtrlId))) continue;
        size_t s = 0;
        while (s < slots.size() && slots[s].item != target) ++s;
        // Added before the rule is evaluated, so an item whose rules have all stopped holding is
        // set back to enabled.
        if (s == slots.size()) slots.push_back({target, 0, 0});
        // When the target names an option, the last condition is left out of the count: three
        // conditions give 2.
        const int count = rule.target.option[0] ? rule.conditionCount - 1 : 255;
        int32_t holds = 0;
        const int answer = type == CST_RULE_PERPAGE ? EvaluatePerPageRule(page, controlId, r, count, &holds)
                                                    : Cst_EvaluateRecord(page, controlId, r, count, 0, nullptr, &holds);
        if (answer != CST_EVAL_DONE || !holds) continue;
        // In a run for one device option, only rules whose target has that option's keyword take
        // effect. If the option has no name in the table, no rule does.
        bool applies = ctx->cstListIndex == -1;
        if (!applies && listName) {
          char keyword[33] = {};
          Cst_WideToAnsi(rule.target.keyword, keyword, sizeof keyword);
          applies = strncmp(keyword, listName, 32) == 0;
        }
        if (!applies) continue;
        (code == CST_ACT_DISABLE ? slots[s].disabled : slots[s].hint) = 1;
      }
    }
  }
  for (const Slot& s : slots) items[s.item].bDisabled = s.disabled;
  // The settings of one group share its icon: it shows while the rule of any
  // of them asks for it, whatever order their rules come in.
  for (HintRecord* h = hints; h && h->controlId; ++h) {
    // An icon that no collected item uses keeps the state Cst_ClearHints gave it.
    bool claimed = false;
    int32_t shown = 0;
    for (const Slot& s : slots)
      if (h->controlId == items[s.item].nHintId) {
        claimed = true;
        shown |= s.hint;
      }
    if (claimed) h->shown = shown;
  }
}

// ---- Fixed settings.

namespace {

// Calls `fn(item, option)` for every item of every fixed setting whose option
// the item's list knows.
template <typename Fn>
void ForEachFixedSetting(Fn fn) {
  ModelContext* ctx = Ctx_Current();
  const FixSettingRecord* fix = ctx->cstRun.fixSetting;
  ConstraintItem* items = Cst_Items();
  if (!fix || !items) return;
  // The stored count is capped at the size of the array, so a larger number cannot lead the loop
  // past its end.
  const DWORD count = fix->count > kFixSettingEntries ? kFixSettingEntries : fix->count;
  for (DWORD i = 0; i < count; ++i) {
    // Stored keys and values may fill all 32 bytes without a terminator. The extra zero byte
    // supplies it.
    char key[33] = {}, value[33] = {};
    memcpy(key, fix->entries[i].key, 32);
    memcpy(value, fix->entries[i].value, 32);
    WCHAR option[33] = {};
    Cst_AnsiToWide(value, option, 33);
    // The search goes on after a match, because several items can share a keyword, as the buttons
    // of a radio group do.
    for (int32_t item = 0; items[item].szKeyword[0]; ++item) {
      if (!Cst_WideEqualsNoCase(items[item].szKeyword, key)) continue;
      const int32_t index = Cst_OptionIndexOf(option, item);
      if (index == CST_OPT_NONE) continue;
      fn(item, index);
    }
  }
}

}  // namespace

void Cst_ApplyFixedSettings(const CstPage* page, uint16_t controlId) {
  ConstraintItem* items = Cst_Items();
  ForEachFixedSetting([&](int32_t item, int32_t index) {
    const int32_t value = Cst_OptionValueOf(item, index);
    if (value == CST_VAL_NONE || value == CST_VAL_NOLIST || !items[item].pValue) return;
    // A setting that already has the fixed value is skipped, so neither a change nor a control
    // update results.
    if (Cst_ReadBoundValue(items[item].pValue, item) == value) return;
    // When changes are being collected for the page, the value goes through Cst_WriteItemValue and
    // the controls are not touched. The return leaves only this item's callback, and the loop goes
    // on.
    if (page && page->apiChanges) {
      Cst_WriteItemValue(page, item, items[item].pValue, value);
      return;
    }
    items[item].nPendingValue = value;
    // Cst_ApplyPendingValue does nothing unless the mark is 1, so it is set here to pass the value
    // on at once.
    int32_t mark = 1;
    Cst_ApplyPendingValue(page, controlId, 0, item, &mark);
  });
}

void Cst_DisableFixedSettings(const CstPage* page, uint16_t controlId) {
  ConstraintItem* items = Cst_Items();
  ForEachFixedSetting([&](int32_t item, int32_t index) {
    // Set first, because Cst_ApplyItemEnable reads it. Call this after Cst_UpdateDisabledAndHints,
    // which would otherwise overwrite the flag for items its rules target.
    items[item].bDisabled = 1;
    Cst_ApplyItemEnable(page, item, index, controlId);
  });
}

// Marks the four overlay page options while bEnable2p is set and clears them when it is not. This
// applies only to devices with soft overlay dialog type 2. The result combines the answers of the
// four calls.
int Cst_UpdateOverlayPageOptions(const CstPage* page, uint16_t) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  if (!cap || cap->nCapSoftOverlay_DlgType != 2 || !page || !page->dm) return 0;
  const int m = page->dm->bEnable2p ? 1 : 0;
  int answer = 0;
  for (const char* o : {"Ovl_FirstPage", "Ovl_EvenPage", "Ovl_OddPage", "Ovl_FirstPageOnly"})
    answer |= Cst_SetOptionMark(u"Ovl_Pages", o, m);
  return answer;
}
