// The Configure page's shared steps below its procedure: the window state,
// the option list and choice combo, the enabling of the controls, the
// services of other parts of the driver and the code-page check of texts.
#include "configure/configure_states.h"

#include <cstring>

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "hint_panel/hint_panel.h"
#include "machine_types/machine_types.h"
#include "page_framework/page_framework.h"

namespace {

// Turns the sheet's device-option record and the model's option table into what the page shows,
// keeping no copy of either. The option list is filled first; each row carries its option's value
// as item data, which the choice combo uses to find the table entry and then the choice stored in
// the record. Enabling is worked out separately from the record and the work area, with the
// read-only pass last. Per-window state hangs on a window property, while the service table is
// shared by all pages.
constexpr int kReadOnlyIds[] = {cfg::kChoices, cfg::kRefresh, cfg::kMediaSetting, cfg::kCustomMedia,
                                cfg::kAcquisition, cfg::kWebUtility, cfg::kStartUp, cfg::kKeyCheck, cfg::kKeyEdit};
// Zeroed at start, so every entry is null until CfgPage_SetServices runs; test an entry before
// calling it.
CfgPageServices g_services{};

}  // namespace

namespace cfg {

int SelectedRow(HWND page) {
  return static_cast<int>(SendDlgItemMessageW(page, kOptionList, LB_GETCURSEL, 0, 0));
}

// Null for a null page and for a window without the property, so callers check the result.
PageState *StateOf(HWND page) { return page ? static_cast<PageState *>(GetPropW(page, kStateProp)) : nullptr; }

const DeviceOptionEntry *Table() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable) : nullptr;
}

CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

HWND ConstraintTip(HWND page) {
  PageState *state = StateOf(page);
  return state ? state->constraintTip : nullptr;
}

// Returns the option's own value from the item data, not the row number: options without row text
// are skipped, so the two can differ.
int SelectedOptionIndex(HWND page) {
  const int row = SelectedRow(page);
  return row == LB_ERR ? -1 : static_cast<int>(SendDlgItemMessageW(page, kOptionList, LB_GETITEMDATA, row, 0));
}

// The list is rebuilt before the combo because the combo reads the selected row. LB_SETCURSEL
// sends no LBN_SELCHANGE, so the combo must be refilled here explicitly.
void RefreshFromRecord(HWND page, const PageContext *context) {
  const int row = SelectedRow(page);
  CfgPage_FillOptionList(page, context);
  if (row != LB_ERR) SendDlgItemMessageW(page, kOptionList, LB_SETCURSEL, row, 0);
  CfgPage_FillChoiceCombo(page, context);
  Page_DoConstraints(0, page, ConstraintTip(page), 0, SelectedOptionIndex(page), nullptr);
  DispHintControl_Impl(page, context, kPageId);
}

// Without the service the count becomes 0.
void RefillMediaList(HWND page, const PageContext *context) {
  PageState *state = StateOf(page);
  const int rows = g_services.fillMediaRows ? g_services.fillMediaRows(page, context, kMediaList) : 0;
  if (state) state->mediaRowCount = rows;
}

}  // namespace cfg

// Copies the whole table, so entries left null in the new one replace earlier ones.
void CfgPage_SetServices(const CfgPageServices &services) { g_services = services; }
const CfgPageServices &CfgPage_Services() { return g_services; }

void CfgPage_FillOptionList(HWND page, const PageContext *context) {
  HWND list = GetDlgItem(page, cfg::kOptionList);
  const DevOption *options = Sheet_GetDeviceOptions(context);
  // The table is writable here because the loop updates an entry's mark.
  auto *table = const_cast<DeviceOptionEntry *>(cfg::Table());
  if (!list || !options || !table) return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // Read before the reset, which empties the list and loses the scroll position.
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const bool publicGrey = Auth_GetUserAuthMode(options, table) == 1;
  for (int i = 0; i < kMaxDeviceOptions && table[i].head.keyword[0]; ++i) {
    if (Keyword_EqualsNoCaseN(table[i].head.keyword, "DevPublicUser", 13)) table[i].head.mark = publicGrey ? 1 : 0;
    WCHAR text[100] = {};
    if (!CfgOpt_RowText(table[i], *options, i, text, std::size(text))) continue;
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // CfgOpt_EntryOfIndex later turns this value back into a table position.
    if (at >= 0) SendMessageW(list, LB_SETITEMDATA, at, table[i].head.value);
  }
  SendMessageW(list, LB_SETTOPINDEX, top < 0 ? 0 : top, 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void CfgPage_FillChoiceCombo(HWND page, const PageContext *context) {
  HWND combo = GetDlgItem(page, cfg::kChoices);
  const DevOption *options = Sheet_GetDeviceOptions(context);
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const int row = cfg::SelectedRow(page);
  // The combo is already empty here, so having no selected row leaves no stale choices.
  if (row == LB_ERR || !options) return;
  const int entry =
      CfgOpt_EntryOfIndex(cfg::Table(), SendDlgItemMessageW(page, cfg::kOptionList, LB_GETITEMDATA, row, 0));
  if (entry < 0) return;
  const DeviceOptionEntry &e = cfg::Table()[entry];
  const int n = CfgOpt_ChoiceCount(e);
  for (int i = 0; i < n; ++i) {
    const auto *c = reinterpret_cast<const DeviceOptionValue *>(Option_At(e.list, static_cast<size_t>(i)));
    const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(c->text));
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, c->head.value);
  }
  // The record is indexed by table position and holds a choice's position, not its value. With n =
  // 3, a stored 2 selects the last choice; 3 or a negative number gives -1, which clears the
  // selection.
  const int chosen = options->nOptionChoice[entry];
  SendMessageW(combo, CB_SETCURSEL, chosen >= 0 && chosen < n ? chosen : -1, 0);
}

void CfgPage_UpdateControlStates(HWND page, const PageContext *context) {
  const DevOption *options = Sheet_GetDeviceOptions(context);
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!options) return;
  // Once the device has answered under automatic acquisition, choices stay open only if the
  // version reads 0.0.
  if (options->nAutoAcquisition && work && work->bDeviceAnswered) {
    Dlg_EnableItem(page, cfg::kMediaSetting, 0);
    Dlg_EnableItem(page, cfg::kChoices,
                   DevCom_GetRelvaneVersion(cfg::Cap(), options, cfg::Table()) == 0.0 ? 1 : 0);
  } else {
    Dlg_EnableItem(page, cfg::kMediaSetting, 1);
    Dlg_EnableItem(page, cfg::kChoices, 1);
  }
  // Can only disable: it tests the state set just above, so it must follow it.
  if (IsWindowEnabled(GetDlgItem(page, cfg::kChoices)) && Dlg_IsPublicUserSelected(page, cfg::Table()) &&
      Ctx_IsUserAuthDisabled(options, cfg::Table()))
    Dlg_EnableItem(page, cfg::kChoices, 0);
  CfgKey_UpdateStates(page, context);
  // Must stay last, since the steps above, CfgKey_UpdateStates included, enable controls without
  // checking this right.
  if (!Sheet_CanChangeAlt(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

void CfgKey_UpdateStates(HWND page, const PageContext *context) {
  const DevOption *options = Sheet_GetDeviceOptions(context);
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!options || !work) return;
  // With nAutoAcquisition 0, an encryption mode of 1 still leaves the check box enabled, and the
  // edit field follows its tick.
  if ((work->nEncryptionMode == 1 || work->bEncryptionAnswered) && options->nAutoAcquisition) {
    Dlg_EnableItem(page, cfg::kKeyCheck, 0);
    Dlg_EnableItem(page, cfg::kKeyEdit, 0);
  } else {
    Dlg_EnableItem(page, cfg::kKeyCheck, 1);
    Dlg_EnableItem(page, cfg::kKeyEdit, IsDlgButtonChecked(page, cfg::kKeyCheck) == BST_CHECKED);
  }
  Dlg_EnableItem(page, cfg::kStartUp, options->byWebUtility != 0 || work->szDeviceAddress[0] != 0);
}

int CfgText_ToCodePage1252(const WCHAR *text, char *out, int capacity) {
  BOOL lost = FALSE;
  // Length -1 converts the terminator too, so "AB" needs 3 bytes. WC_NO_BEST_FIT_CHARS makes a
  // character such as U+0100 set `lost` instead of silently becoming "A".
  const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text, -1, out, capacity, nullptr, &lost);
  // A buffer that is too small also lands here with n = 0; clearing all of `out` leaves no partial
  // text behind.
  if (n <= 0 || lost) {
    std::memset(out, 0, static_cast<size_t>(capacity));
    return 0;
  }
  return 1;
}
