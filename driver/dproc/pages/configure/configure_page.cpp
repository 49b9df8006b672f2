// The Configure page: its procedure, the option list and choice combo, the
// value tip, drawing, enabling and help.  The window state of a page (its
// tooltips, the list procedures it replaced, the saved choice) belongs to
// that page, so two open pages of one model never share it.
#include "configure/configure_page.h"

#include <cstring>
#include <cwchar>
#include <memory>

#include "commctrl.h"
#include "configure/configure_internal.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"
#include "dialog_helpers/text_fit.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "machine_types/machine_types.h"
#include "option_host/option_host.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "model_defaults/custom_media.h"

namespace {

// Pairs of control id and help context in the layout WinHelp expects, ended by a pair of zeros.
// WM_HELP and WM_CONTEXTMENU both pass it, so a control added to the page needs its pair here.
constexpr DWORD kHelpTable[] = {1200, 11100, 1104, 11100, 1329, 7020, 1078, 7020, 1079, 7030, 1081, 7030,
                                1120, 7040,  1062, 7040,  1845, 7070, 1844, 7070, 1847, 7080, 3361, 7490,
                                1858, 7100,  2187, 7110,  2188, 7110, 1840, 7120, 1841, 7120, 1842, 7130,
                                1015, DWORD(-1), 1016, DWORD(-1), 0, 0};
constexpr DWORD kPageHelp = 7000;
LRESULT CALLBACK OptionListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MediaListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// Selects the options whose names may widen the value column. An option of fewer than two choices
// gets no row, and "DevSingleSignOn" counts only when the capability record has it.
bool WideOptionName(const DeviceOptionEntry &e, const CmnDevCap *cap) {
  if (CfgOpt_ChoiceCount(e) < 2) return false;
  return std::strncmp(e.head.keyword, "DevSingleSignOn", 32) != 0 || (cap && cap->bCapSingleSignOn);
}

// The value column: as far right as the widest option name, in dialog
// units, plus a gap of 10.
void LayOutOptionList(HWND page, cfg::PageState *state, PageWorkArea *work) {
  HWND list = GetDlgItem(page, cfg::kOptionList);
  const DeviceOptionEntry *table = cfg::Table();
  if (!list) return;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
  HDC dc = GetDC(list);
  // A DC from GetDC starts with the system font, so the list's own font has to be selected or the
  // measured widths would not match the drawn rows. It is deselected again before the DC is
  // released.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  if (font) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    LOGFONTW lf{};
    // lfHeight is negative when it gives the character height, so its sign is dropped before 1 is
    // added: -12 gives rows of 13.
    const LONG height = GetObjectW(font, sizeof lf, &lf) ? lf.lfHeight : tm.tmHeight;
    SendMessageW(list, LB_SETITEMHEIGHT, 0, (height < 0 ? -height : height) + 1);
  }
  int widest = 0;
  for (int i = 0; table && i < kMaxDeviceOptions && table[i].head.keyword[0]; ++i) {
    if (!WideOptionName(table[i], cfg::Cap())) continue;
    SIZE size{};
    const int n = static_cast<int>(std::char_traits<char16_t>::length(table[i].text));
    // Names are measured up to 48 characters, the same cut CfgOpt_RowText makes when it builds the
    // row.
    if (GetTextExtentPoint32W(dc, table[i].text, n < 48 ? n : 48, &size) && size.cx > widest) widest = size.cx;
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(list, dc);
  int base = LOWORD(GetDialogBaseUnits());
  // Keeps the divisor below from being zero.
  if (base < 2) base = 1;
  // Four horizontal dialog units make one base width. With a widest name of 100 pixels and a base
  // of 8, the stop is 100 * 4 / 8 + 10 = 60 units, and the value column lies at 60 * 8 / 4 = 120
  // pixels.
  const int stop = widest * 4 / base + 10;
  // The values start after the widest name and the gap.
  state->valueColumnX = stop * base / 4;
  if (work) work->nValueColumnX = state->valueColumnX;
  SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
}

// The context and the page state are attached to the window first, because the list procedures
// installed further down find their state through the page. The state belongs to the window from
// here on, and OnDestroy deletes it.
void OnInitDialog(HWND page, LPARAM lParam) {
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  auto *state = new cfg::PageState{};
  state->context = context;
  SetPropW(page, cfg::kStateProp, state);
  Picture_Subclass(cfg::kPageId, page, context);
  Picture_ResetScroll(cfg::kPageId, page, context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (work) work->bJustApplied = 0;
  if (HWND media = GetDlgItem(page, cfg::kMediaList))
    state->oldMediaList = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(media, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MediaListProc)));
  if (HWND list = GetDlgItem(page, cfg::kOptionList))
    state->oldOptionList = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OptionListProc)));
  ModelContext *ctx = Ctx_Current();
  if (ctx) Dlg_SetDialogTexts(page, Ctx_ControlTexts(ctx, CT_Property_10_156));
  state->constraintTip = StopIcon_CreateToolWnd(page);
  // The value tip: one tracking tool of the page's own.
  state->valueTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                    page, nullptr, nullptr, nullptr);
  state->valueTipShown = 0;
  if (state->valueTip) {
    // TTF_TRACK and TTF_ABSOLUTE leave showing and placing the tip to TrackValueTip.
    // TTF_TRANSPARENT passes mouse messages through to the window below, so the tip does not cut
    // off the moves that control it.
    TOOLINFOW &tool = state->tool;
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    tool.hwnd = page;
    tool.uId = 0;
    tool.lpszText = const_cast<LPWSTR>(u"");
    SendMessageW(state->valueTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  if (ctx) StopIcon_StoreRects(page, Ctx_HintRecords(ctx));
  DispHintControl_Impl(page, context, cfg::kPageId);
  LayOutOptionList(page, state, work);
  CfgKey_InitEditLimit(page);
  CfgPage_FillOptionList(page, context);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so OnRowChosen does not run here.
  SendDlgItemMessageW(page, cfg::kOptionList, LB_SETCURSEL, 0, 0);
  const CmnDevCap *cap = cfg::Cap();
  if (cap && cap->bCapCustomMediaType) Prc_ApplyCustomMediaNames(Sheet_GetDeviceOptions(context));
  if (CfgPage_Services().initMediaColumns) CfgPage_Services().initMediaColumns(page, cfg::kMediaList, 1);
  // Without a capability record the media controls are shown, while the key and custom media
  // controls are hidden.
  const bool media = !cap || cap->bCapMediaTypeInfo;
  for (int id : {cfg::kMediaGroup, cfg::kMediaList, cfg::kMediaSetting}) Dlg_ShowItem(page, id, media);
  const bool key = cap && cap->bCapEncryptionKey;
  for (int id : {cfg::kKeyCheck, cfg::kKeyEdit}) Dlg_ShowItem(page, id, key);
  Dlg_ShowItem(page, cfg::kCustomMedia, cap && cap->bCapCustomMediaType);
  CfgDevice_LoadReadCommunity(context);
}

void OnDestroy(HWND page, const PageContext *context) {
  cfg::PageState *state = cfg::StateOf(page);
  if (context) {
    if (PageWorkArea *work = Sheet_GetWorkArea(context); work && work->pUsbStatus) {
      // The status hangs on the sheet's work area and not on the page state, so the pointer is
      // cleared after freeing to keep a later teardown from freeing it again.
      CfgDevice_FreeUsbStatus(work->pUsbStatus);
      work->pUsbStatus = nullptr;
    }
  }
  if (!state) return;
  // WM_DESTROY reaches the page while its child windows still exist. Their old procedures go back
  // before the state is deleted, so the lists' last messages no longer pass through procedures
  // that look it up.
  if (state->oldMediaList)
    SetWindowLongPtrW(GetDlgItem(page, cfg::kMediaList), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->oldMediaList));
  if (state->oldOptionList)
    SetWindowLongPtrW(GetDlgItem(page, cfg::kOptionList), GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(state->oldOptionList));
  if (state->valueTip) DestroyWindow(state->valueTip);
  // The property goes before the delete, so a lookup made after this point can't return a dangling
  // pointer.
  RemovePropW(page, cfg::kStateProp);
  delete state;
}

// ---- The value tip over the "DevUserAuthentication" row.
void TrackValueTip(HWND page, POINT screen) {
  // Both the list procedure and the page's own WM_MOUSEMOVE call this with screen coordinates. The
  // second call is what hides the tip once the mouse has left the list for the page around it.
  cfg::PageState *state = cfg::StateOf(page);
  HWND list = GetDlgItem(page, cfg::kOptionList);
  if (!state || !list) return;
  POINT pt = screen;
  ScreenToClient(list, &pt);
  // LB_ITEMFROMPOINT gives the nearest row even for a point outside the list, so the low word
  // alone proves nothing; the rectangle test below decides whether the mouse is really over the
  // value.
  const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  const int row = LOWORD(hit);
  RECT r{};
  if (SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)) == LB_ERR) return;
  const LONG column = r.left + state->valueColumnX;
  bool show = false;
  WCHAR text[128] = {};
  if (pt.x >= column && pt.x <= r.right && pt.y >= r.top && pt.y <= r.bottom) {
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, row, 0);
    const int auth = Opt_FindFeature(nullptr, cfg::Table(), "DevUserAuthentication");
    // The row's item data is the entry's `value`, not its index in the table, so the comparison
    // goes through the table entry.
    if (auth >= 0 && cfg::Table()[auth].head.value == data) {
      WCHAR row_text[128] = {};
      const LRESULT len = SendMessageW(list, LB_GETTEXTLEN, row, 0);
      // LB_GETTEXT takes no buffer size, hence the length test before it. A row of 128 characters
      // or more stays unread, no tab is found and no tip is shown.
      if (len >= 0 && len < 128) SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(row_text));
      const WCHAR *tab = std::char_traits<char16_t>::find(row_text, std::char_traits<char16_t>::length(row_text), u'\t');
      if (tab) {
        std::char_traits<char16_t>::copy(text, tab + 1, std::char_traits<char16_t>::length(tab + 1) + 1);
        HDC dc = GetDC(list);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SIZE size{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
        if (old) SelectObject(dc, old);
        ReleaseDC(list, dc);
        // The same limit as in DrawOptionRow: the tip appears exactly when the value is too wide
        // for its column and is drawn shortened. With 80 pixels of room, a value of 80 already
        // counts as too wide.
        show = size.cx >= r.right - column;
      }
    }
  }
  if (!state->valueTip) return;
  if (show) {
    // Further moves over the same value leave the visible tip alone, which avoids flicker.
    if (state->valueTipShown) return;
    state->tool.lpszText = text;
    SendMessageW(state->valueTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&state->tool));
    // Text and position are set before the tip is activated, so it does not appear with its former
    // text or in its former place.
    POINT at{column, r.top};
    ClientToScreen(list, &at);
    SendMessageW(state->valueTip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(state->valueTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&state->tool));
    state->valueTipShown = 1;
  } else if (state->valueTipShown) {
    SendMessageW(state->valueTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&state->tool));
    state->valueTipShown = 0;
  }
  // `text` lives on this call's stack, so the stored tool must not keep pointing to it. The
  // tooltip control has taken its own copy with TTM_UPDATETIPTEXTW.
  state->tool.lpszText = const_cast<LPWSTR>(u"");
}

LRESULT CALLBACK OptionListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND page = GetParent(list);
  cfg::PageState *state = cfg::StateOf(page);
  if (message == WM_MOUSEMOVE) {
    // The signed casts matter when the mouse is captured or left of the window: -1 would otherwise
    // arrive as 65535.
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(list, &pt);
    TrackValueTip(page, pt);
    // Mouse moves end here and are not passed to the list's original procedure; all other messages
    // are.
    return 0;
  }
  return state && state->oldOptionList ? CallWindowProcW(state->oldOptionList, list, message, wParam, lParam)
                                       : DefWindowProcW(list, message, wParam, lParam);
}

// Rows are always drawn over the list's whole width.
LRESULT CALLBACK MediaListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  cfg::PageState *state = cfg::StateOf(GetParent(list));
  if (message == WM_PAINT) {
    // This paint cycle draws nothing and serves to read the clip box. The box is widened to the
    // full client width, so a damaged strip from 40 to 60 in a list 300 wide becomes 0 to 300.
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(list, &ps);
    RECT client{}, clip{};
    GetClientRect(list, &client);
    GetClipBox(dc, &clip);
    clip.left = client.left;
    clip.right = client.right;
    EndPaint(list, &ps);
    // BeginPaint and EndPaint have validated the window, so the widened area must be invalidated
    // again; otherwise the original procedure, called next with the same WM_PAINT, would find
    // nothing to draw.
    InvalidateRect(list, &clip, FALSE);
  }
  return state && state->oldMediaList ? CallWindowProcW(state->oldMediaList, list, message, wParam, lParam)
                                      : DefWindowProcW(list, message, wParam, lParam);
}

// ---- Choosing.
int OnRowChosen(HWND page, const PageContext *context) {
  const int row = cfg::SelectedRow(page);
  if (row == LB_ERR) return 0;
  cfg::PageState *state = cfg::StateOf(page);
  const LRESULT index = SendDlgItemMessageW(page, cfg::kOptionList, LB_GETITEMDATA, row, 0);
  // Choosing a row changes no option, so the result needs no rollback; the call reports which
  // option the row stands for.
  Page_DoConstraints(0, page, state ? state->constraintTip : nullptr, cfg::kOptionList, static_cast<int>(index),
                     nullptr);
  DispHintControl_Impl(page, context, cfg::kPageId);
  CfgPage_FillChoiceCombo(page, context);
  // Remembers the choice position just filled in, to which OnChoiceChosen returns the combo after
  // a refusal.
  if (state) state->savedChoiceSel = static_cast<int>(SendDlgItemMessageW(page, cfg::kChoices, CB_GETCURSEL, 0, 0));
  CfgPage_UpdateControlStates(page, context);
  return 1;
}

void StoreComboChoice(HWND page, DevOption &options, int entry) {
  const LRESULT sel = SendDlgItemMessageW(page, cfg::kChoices, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return;
  // The item data is the choice's `value`, not its position in the combo; CfgOpt_StoreChoice
  // translates it into the position the record holds.
  const LRESULT data = SendDlgItemMessageW(page, cfg::kChoices, CB_GETITEMDATA, sel, 0);
  CfgOpt_StoreChoice(cfg::Table(), options, entry, data);
}

int OnChoiceChosen(HWND page, const PageContext *context) {
  const int row = cfg::SelectedRow(page);
  DevOption *options = Sheet_GetDeviceOptions(context);
  if (row == LB_ERR || !options) return 0;
  const LRESULT index = SendDlgItemMessageW(page, cfg::kOptionList, LB_GETITEMDATA, row, 0);
  // A row of no option of the table changes nothing.
  const int entry = CfgOpt_EntryOfIndex(cfg::Table(), index);
  if (entry < 0) return 0;
  cfg::PageState *state = cfg::StateOf(page);
  // The input-tray rule may change other options with this one; a refusal
  // puts all of them back.
  LONG before[kDevOptionChoices];
  std::memcpy(before, options->nOptionChoice, sizeof before);
  StoreComboChoice(page, *options, entry);
  // The constraints judge the record with the new choice and its tray changes already in it, so
  // the copy above has to be taken before the choice is stored.
  const unsigned r = Page_DoConstraints(0, page, state ? state->constraintTip : nullptr, cfg::kChoices,
                                        static_cast<int>(index), nullptr);
  if (r == kCstDeclined || r == kCstRefused) {
    std::memcpy(options->nOptionChoice, before, sizeof before);
    if (state) SendDlgItemMessageW(page, cfg::kChoices, CB_SETCURSEL, state->savedChoiceSel, 0);
  }
  DispHintControl_Impl(page, context, cfg::kPageId);
  // The list is filled anew because the tray rule or the constraints may have changed the text of
  // other rows. That loses the selection, so the row is selected again.
  CfgPage_FillOptionList(page, context);
  SendDlgItemMessageW(page, cfg::kOptionList, LB_SETCURSEL, row, 0);
  if (state) state->savedChoiceSel = static_cast<int>(SendDlgItemMessageW(page, cfg::kChoices, CB_GETCURSEL, 0, 0));
  cfg::RefillMediaList(page, context);
  Page_NotifyChanged(page);
  Page_InvalidatePicture(page);
  CfgPage_UpdateControlStates(page, context);
  return 1;
}

int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  // Controls can send notifications while the dialog is being created, before WM_INITDIALOG has
  // stored the context.
  if (!context) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Control id and notification code form one case value, so other notifications from the same
  // control fall through to 0.
  switch (MAKELONG(id, code)) {
    case MAKELONG(cfg::kOptionList, LBN_SELCHANGE): return OnRowChosen(page, context);
    case MAKELONG(cfg::kChoices, CBN_SELENDOK): return OnChoiceChosen(page, context);
    case MAKELONG(cfg::kWebUtility, CBN_SELENDOK): return CfgWeb_OnChosen(page, context);
    case MAKELONG(cfg::kRefresh, BN_CLICKED): return CfgDevice_OnRefresh(page, context);
    case MAKELONG(cfg::kAcquisition, BN_CLICKED): return CfgDevice_OnAcquisitionSetting(page, context);
    case MAKELONG(cfg::kConsumables, BN_CLICKED):
      ConsumablesDlg_Open(page, reinterpret_cast<LPARAM>(context));
      return 1;
    case MAKELONG(cfg::kMediaSetting, BN_CLICKED):
      cfg::RefillMediaList(page, context);
      return 1;
    case MAKELONG(cfg::kCustomMedia, BN_CLICKED):
      // Only a result of 1 from the dialog marks the page as changed.
      if (CustomMediaDlg_Open(page, reinterpret_cast<LPARAM>(context)) == 1) Page_NotifyChanged(page);
      return 1;
    case MAKELONG(cfg::kKeyCheck, BN_CLICKED): return CfgKey_OnCheck(page, context);
    case MAKELONG(cfg::kKeyEdit, EN_UPDATE): return CfgKey_OnTyped(page, context);
    case MAKELONG(cfg::kStartUp, BN_CLICKED): return CfgWeb_OnStartUp(page, context);
    default: return 0;
  }
}

int OnSetActive(HWND page, const PageContext *context) {
  if (HWND sheet = GetParent(page)) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Posted rather than sent, so the focus moves to the tabs after the sheet has finished
    // switching pages. TRUE says that wParam is a window handle.
    PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
  }
  Picture_ResetScroll(cfg::kPageId, page, context);
  // OnKillActive clears the address, so each activation resolves it anew, and before the
  // acquisition starts.
  Sheet_ResolveDeviceAddress(page, context);
  // On 0 the controls, the saved choice and the sign-in baseline all keep the values they had
  // before this activation.
  if (!CfgDevice_AcquireAtActivation(page, context)) return 0;
  cfg::RefreshFromRecord(page, context);
  CfgKey_ShowAtActivation(page, context);
  cfg::RefillMediaList(page, context);
  CfgPage_UpdateControlStates(page, context);
  if (cfg::PageState *state = cfg::StateOf(page)) {
    state->savedChoiceSel = static_cast<int>(SendDlgItemMessageW(page, cfg::kChoices, CB_GETCURSEL, 0, 0));
    // The baseline for CfgAuth_OnApply is taken after the acquisition, so only what changes later
    // counts as a change.
    state->interimAtActivation = CfgAuth_InterimNow(context);
  }
  return 0;
}

// WM_NEXTDLGCTL moves the focus and keeps the dialog's default button in step, which SetFocus
// would not do. The refusal itself is the 1 in DWLP_MSGRESULT, and returning 1 makes the dialog
// manager use that value.
INT_PTR Refuse(HWND page, int focus) {
  SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(page, focus)), TRUE);
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
  return 1;
}

INT_PTR OnKillActive(HWND page, const PageContext *context) {
  const DevOption *options = Sheet_GetDeviceOptions(context);
  if (!Sheet_GetStateWord(context) && options) Host_MirrorInstalledOptions(context, options);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (work) {
    std::memset(work->szDeviceAddress, 0, sizeof work->szDeviceAddress);
    work->bJustApplied = 0;
  }
  // The web utility is tested before the key, so when both would fail the focus goes to the combo,
  // and the key is neither checked nor stored.
  if (!CfgWeb_Store(page, context)) return Refuse(page, cfg::kWebUtility);
  if (!CfgKey_CheckAndStore(page, context)) return Refuse(page, cfg::kKeyEdit);
  return 0;
}

INT_PTR OnApply(HWND page, const PageContext *context) {
  CfgKey_Store(page, context);
  if (!Sheet_IsUICoreSheet(context)) Sheet_NotifyHostItem(context, 6);
  if (!Sheet_GetStateWord(context)) Host_StoreFreeMem(context);
  if (PageWorkArea *work = Sheet_GetWorkArea(context)) work->bJustApplied = 1;
  CfgAuth_OnApply(page, context);
  CfgDevice_StoreDriverLogin(page, context);
  // The optional service runs last, when the key, the sign-in state and the driver login have been
  // handled.
  if (const auto apply = CfgPage_Services().applyPending) apply(context);
  return 0;
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context || !header) return 0;
  switch (header->code) {
    case PSN_SETACTIVE: return OnSetActive(page, context);
    case PSN_KILLACTIVE: return OnKillActive(page, context);
    case PSN_APPLY: return OnApply(page, context);
    case PSN_HELP: Help_Show(page, HELP_CONTEXT, kPageHelp); return 0;
    default: return 0;
  }
}

// ---- Drawing.
void DrawOptionRow(HWND page, const DRAWITEMSTRUCT *item) {
  // Windows sends item -1 for an empty list that takes the focus; there is no row to draw then.
  if (item->itemID == static_cast<UINT>(-1)) return;
  if (item->itemAction == ODA_FOCUS) {
    // DrawFocusRect inverts the pixels, so a second call removes the first one's frame. Gaining
    // and losing the focus are therefore handled alike, without redrawing the row.
    DrawFocusRect(item->hDC, &item->rcItem);
    return;
  }
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  Dlg_FillItemBackground(item, 0);
  const int entry = CfgOpt_EntryOfIndex(cfg::Table(), static_cast<LRESULT>(item->itemData));
  const bool grey = (entry >= 0 && cfg::Table()[entry].head.mark) || (item->itemState & ODS_DISABLED);
  SetTextColor(item->hDC, GetSysColor(grey ? COLOR_GRAYTEXT
                                           : (item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(item->hDC, TRANSPARENT);
  WCHAR text[200] = {};
  const LRESULT len = SendMessageW(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0);
  // LB_GETTEXT takes no buffer size, so the length has to be known to fit before the text is
  // fetched.
  if (len < 0 || len >= 196) return;
  SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
  // Starts at the terminating zero, so a row without a tab has an empty value.
  WCHAR *value = text + len;
  for (WCHAR *p = text; *p; ++p)
    if (*p == u'\t') {
      *p = 0;
      value = p + 1;
      break;
    }
  constexpr UINT kFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  RECT r = item->rcItem;
  DrawTextW(item->hDC, text, -1, &r, kFlags);
  cfg::PageState *state = cfg::StateOf(page);
  // The value starts at the column LayOutOptionList worked out, so the tab itself is not used for
  // drawing.
  r.left += state ? state->valueColumnX : 0;
  const int n = static_cast<int>(std::char_traits<char16_t>::length(value));
  SIZE size{};
  // The value is shortened in place in the local buffer; the list's own text stays whole, and
  // TrackValueTip reads that for the tip.
  if (n && GetTextExtentPoint32W(item->hDC, value, n, &size) && size.cx >= r.right - r.left)
    Text_FitWithEllipsis(item->hDC, value, n, size.cx, r.right - r.left);
  DrawTextW(item->hDC, value, -1, &r, kFlags);
}

// The combo's items carry only a choice value, so the text has to be looked up in the option of
// the currently selected row. Without such a row the background is filled but no text is drawn.
void DrawChoiceItem(HWND page, const DRAWITEMSTRUCT *item) {
  if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    Dlg_FillItemBackground(item, 0);
    const int row = cfg::SelectedRow(page);
    const int entry = row == LB_ERR ? -1
                                    : CfgOpt_EntryOfIndex(cfg::Table(), SendDlgItemMessageW(page, cfg::kOptionList,
                                                                                             LB_GETITEMDATA, row, 0));
    if (entry >= 0) {
      const DeviceOptionEntry &e = cfg::Table()[entry];
      const int n = CfgOpt_ChoiceCount(e);
      for (int i = 0; i < n; ++i) {
        const auto *c = reinterpret_cast<const DeviceOptionValue *>(Option_At(e.list, static_cast<size_t>(i)));
        if (c->head.value != static_cast<int32_t>(item->itemData)) continue;
        SetTextColor(item->hDC, GetSysColor((item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                            : (item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT
                                                                               : COLOR_WINDOWTEXT));
        SetBkMode(item->hDC, TRANSPARENT);
        // The icon is passed on only for a marked choice; otherwise 0 goes in its place.
        Cmn_DrawIconText(item, c->head.mark ? static_cast<int>(c->head.icon) : 0, c->text);
        break;
      }
    }
  }
  if (item->itemAction & ODA_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  switch (item->CtlID) {
    case cfg::kOptionList: DrawOptionRow(page, item); return 1;
    case cfg::kChoices: DrawChoiceItem(page, item); return 1;
    case cfg::kMediaList:
      // The media rows come from an optional service, and without page state the row count passed
      // is 0.
      if (CfgPage_Services().drawMediaRow) {
        cfg::PageState *state = cfg::StateOf(page);
        CfgPage_Services().drawMediaRow(page, item, state ? state->mediaRowCount : 0, cfg::kMediaList, 0, 0);
      }
      return 1;
    case cfg::kPicture: Page_DrawPicture(cfg::kPageId, page, item->hDC, &item->rcItem, context, 0); return 1;
    case cfg::kHintIcon: Page_DrawHintIcon(item); return 1;
    case cfg::kRefreshIcon:
    case cfg::kWebIcon:
    case cfg::kOptionIcon: Popup_PlaceHintIcon(page, item); return 1;
    case cfg::kWebUtility: Popup_DrawOwnerItem(page, item); return 1;
    default: return 0;
  }
}

// Owner-drawn controls can ask for their size before WM_INITDIALOG, when neither context nor page
// state exists, so this works from the message's structure alone.
INT_PTR OnMeasureItem(MEASUREITEMSTRUCT *item) {
  if (item->CtlType == ODT_LISTVIEW && item->CtlID == cfg::kMediaList) {
    item->itemHeight = 16;
    return 1;
  }
  if (item->CtlType == ODT_LISTBOX && item->CtlID == cfg::kOptionList) {
    // A proposed height of 26 becomes 20, while 22 or less becomes 12.
    item->itemHeight = item->itemHeight > 22 ? item->itemHeight - 6 : 12;
    return 1;
  }
  if (item->CtlType == ODT_COMBOBOX && (item->CtlID == cfg::kChoices || item->CtlID == cfg::kWebUtility)) {
    // A proposed height of 20 or less becomes 16; larger ones are kept.
    if (item->itemHeight <= 20) item->itemHeight = 16;
    return 1;
  }
  return 0;
}

}  // namespace

int CfgPage_IsOptionRowSelected(HWND page, const PageContext *, const char *keyword) {
  const int row = cfg::SelectedRow(page);
  if (row == LB_ERR) return 0;
  // A keyword the table does not have gives a negative index and thus 0, as does an empty
  // selection.
  const int entry = Opt_FindFeature(nullptr, cfg::Table(), keyword);
  return entry >= 0 &&
         SendDlgItemMessageW(page, cfg::kOptionList, LB_GETITEMDATA, row, 0) == cfg::Table()[entry].head.value;
}

INT_PTR Prc_PrnDeviceOptionProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  // Built once, at the first message, and then shared by all windows that use this procedure.
  static const PageHookChain chain = Page_ChainFor(cfg::kPageId);
  INT_PTR result = 0;
  // The hooks see each message first. One they answer does not reach the handlers below, and that
  // includes WM_INITDIALOG and WM_DESTROY.
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  // Null until OnInitDialog has stored it, which is why the command, notify and destroy handlers
  // test it.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    // Returning 0 keeps the dialog manager from setting the default focus.
    case WM_INITDIALOG: OnInitDialog(page, lParam); return 0;
    case WM_DESTROY: OnDestroy(page, context); return 0;
    case WM_COMMAND: return OnCommand(page, context, wParam);
    case WM_NOTIFY: return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_DRAWITEM: return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM: return OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    case WM_MOUSEMOVE: {
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ClientToScreen(page, &pt);
      // Moves over the page itself arrive here, those over the option list in OptionListProc; both
      // are converted to screen coordinates so that one function can serve them.
      TrackValueTip(page, pt);
      return 0;
    }
    case WM_HELP:
      if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
        Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpTable));
      return 0;
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpTable));
      return 0;
    default: return 0;
  }
}
