/*
 * Runs a property page whose groups live in a child dialog: the page creates, rebuilds and scrolls
 * that child and passes notifications and the Default command on to it. The page context sits in
 * DWLP_USER and leads through the work area to the block that holds the child's handle, flags and
 * scroll values. Each message goes through the hook chain first and reaches the handlers here only
 * if no hook finished it. A rebuild may replace the child, so handlers fetch its handle when they
 * need it instead of keeping it.
 */
#include "mytab/mytab_page.h"

#include <iterator>

#include "builtin_tables/control_text_ids.h"
#include "commctrl.h"
#include "context/ui_type.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "mytab/clones/child_dialog.h"
#include "mytab/clones/clone_layout.h"
#include "mytab/edit_dialog.h"
#include "mytab/icon_button.h"
#include "mytab/mytab_menu.h"
#include "mytab/mytab_store.h"
#include "option_host/option_host.h"
#include "other/other.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr int kPageId = 800;
constexpr int kEdit = 811, kScrollBar = 836, kDefault = 1032, kDontShow = 814;
constexpr int kReadOnlyIds[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 811, 1032};
constexpr int kEditTemplate = 820;
// Pairs of control id and icon id; the closing 0 ends the search in MyTab_CustomDrawIconButtons.
constexpr int kEditButtonIcons[] = {kEdit, 927, 0};

const PageContext *ContextOf(HWND page) {
  return reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
}
MyTabBlock *BlockOf(const PageContext *context) {
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  return work ? work->pMyTabBlock : nullptr;
}
HWND ChildOf(HWND page) {
  MyTabBlock *block = BlockOf(ContextOf(page));
  return block ? block->hChild : nullptr;
}

// Only disables, never enables, so a sheet that can change keeps whatever states its controls
// already have. It runs at creation and again on each activation.
void EnableForChange(HWND page, const PageContext *context) {
  if (Sheet_CanChange(context)) return;
  for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

void OnInitDialog(HWND page, LPARAM lParam) {
  const PageContext *context = Page_InitDocumentPage(page, lParam, kPageId, CT_Property_MT1);
  // Without a context from the page set-up, the sheet object passed in lParam serves for the rest
  // of this function.
  if (!context) context = reinterpret_cast<const PageContext *>(lParam);
  // Newer systems draw the Edit button as a push button with its icon
  // through custom draw.
  if (Cmn_GetOSVersionCode() > 1)
    if (HWND edit = GetDlgItem(page, kEdit)) SetWindowLongW(edit, GWL_STYLE, GetWindowLongW(edit, GWL_STYLE) & ~LONG(BS_OWNERDRAW));
  MyTabPage_UpdateChild(page, context, false, true);
  EnableForChange(page, context);
  const bool edit = MyTab_CanEdit(context) || MyTab_IsSharedEditClient(context);
  ShowWindow(GetDlgItem(page, kEdit), edit ? SW_SHOW : SW_HIDE);
}

// The sheet's OK on My Tab: the host hears of it, the Other page's per-user
// values go as on that page (My Tab may have changed them while the Other
// page was never opened), and the user's choice not to see the notice again.
void OnApply(HWND page, const PageContext *context) {
  Sheet_NotifyHostItem(context, 6);
  if (IsUITypeEnabled("OTHERTAB_ENABLE")) Other_StoreUserJobValues(context);
  HWND child = ChildOf(page);
  HWND box = child ? GetDlgItem(child, kDontShow) : nullptr;
  // A missing or disabled box leaves the stored choice untouched, so a sheet that greys the box
  // does not overwrite an earlier answer with 0.
  if (!box || !IsWindowEnabled(box)) return;
  const int32_t checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  MyTab_WriteUserData(Sheet_GetPrinterHandle(context), &checked, sizeof checked, kMyTabInfo);
}

INT_PTR OnNotify(HWND page, const PageContext *context, NMHDR *nm) {
  if (!nm) return 0;
  MyTabBlock *block = BlockOf(context);
  const UINT code = nm->code;
  if (code == UINT(PSN_HELP)) {
    Help_Show(page, HELP_CONTEXT, 200);
    return 0;
  }
  // Help and apply return before the forwarding below, so the child dialog does not get these two
  // from here.
  if (code == UINT(PSN_APPLY)) {
    OnApply(page, context);
    return 0;
  }
  if (code == UINT(PSN_SETACTIVE) && block) {
    block->dwMarker = kMyTabMarker;
    block->bSuspended = 0;
    // A rebuild asked for while the page was not active is done now, before the child gets this
    // notification, so that it reaches the new child.
    if (block->dwFlags & kMyTabRebuild) MyTabPage_UpdateChild(page, context, true, false);
    // The focus goes to the sheet's tabs.
    HWND sheet = GetParent(page);
    // Posted rather than sent, so that the focus moves only after the sheet has finished
    // activating the page. TRUE says that wParam is a window handle and not a direction.
    if (HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)))
      PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
    Page_UpdatePrinterInfoButton(page, context);
    EnableForChange(page, context);
  }
  LRESULT answer = 0;
  HWND child = ChildOf(page);
  if (block && child) answer = SendMessageW(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(nm));
  // A 1 in DWLP_MSGRESULT means the page refuses to be left, for example because a hosted zoom
  // value is out of range. My Tab then stays active and must keep its marker. The test has to
  // follow the forwarding, since the child's checks run there.
  if (code == UINT(PSN_KILLACTIVE) && block && GetWindowLongPtrW(page, DWLP_MSGRESULT) != 1 && !(block->dwFlags & 4)) {
    block->dwMarker = 0;
    block->bSuspended = 0;
  }
  // The Edit button is drawn here only when the child has not already answered the notification.
  if (!answer && MyTab_CustomDrawIconButtons(page, nm, kEditButtonIcons)) return 1;
  return answer;
}

// The edit dialog; its OK rebuilds My Tab with the stored arrangement.
void OpenEditDialog(HWND page, const PageContext *context) {
  if (MyDialogBox_Impl(Module_GetDialogResModule(), page, kEditTemplate, MyTabEditDlg_Proc,
                       reinterpret_cast<LPARAM>(context)) == 1)
    MyTabPage_UpdateChild(page, context, true, false);
}

INT_PTR OnCommand(HWND page, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kEdit && HIWORD(wParam) == BN_CLICKED) {
    OpenEditDialog(page, ContextOf(page));
    return 0;
  }
  // Default reaches every page on My Tab through the child dialog.
  if (LOWORD(wParam) != kDefault) return 0;
  // The child gets the command with its original parameters; before it exists the command is
  // dropped.
  HWND child = ChildOf(page);
  return child ? SendMessageW(child, WM_COMMAND, wParam, lParam) : 0;
}

void OnVScroll(HWND page, WPARAM wParam, LPARAM lParam) {
  // lParam names the scroll bar control that sent the message; other bars, and a window's own with
  // lParam 0, are ignored.
  if (reinterpret_cast<HWND>(lParam) != GetDlgItem(page, kScrollBar)) return;
  MyTabBlock *block = BlockOf(ContextOf(page));
  if (!block || !block->hChild) return;
  MyTabScrollRange range{true, block->nPageSize, block->nScrollMax, block->nPageStep};
  const int code = LOWORD(wParam);
  // The request may lie outside the range: SB_BOTTOM asks for the maximum itself, and
  // MyTab_ScrollTo brings it back to the last page. The thumb position arrives in 16 bits and is
  // read as signed.
  MyTab_ScrollTo(page, MyTab_ScrollRequest(code, static_cast<short>(HIWORD(wParam)), block->nScrollPos, range));
}

void OnMouseWheel(HWND page, WPARAM wParam) {
  if (GetFocus() != GetDlgItem(page, kScrollBar)) return;
  // One notch is 120 and moves 30 pixels: from position 100, a delta of -120 asks for 130.
  MyTab_ScrollTo(page, MyTab_WheelRequest(static_cast<short>(HIWORD(wParam)), MyTab_ScrollPosition(page)));
}

}  // namespace

INT_PTR Prc_DocMyTabProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  // Built on the first message and shared by all later calls, whichever sheet they come from.
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  const PageContext *context = ContextOf(page);
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      return 0;
    case WM_DESTROY:
      // Both flags are false here, against false and true at creation and true and false for a
      // rebuild.
      MyTabPage_UpdateChild(page, context, false, false);
      return 0;
    case WM_PAINT:
      return Page_OnPaintLogo(page, wParam, lParam);
    case WM_DRAWITEM:
      return Page_DrawFrameItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam), 100, nullptr, 0);
    case WM_MEASUREITEM:
      return FALSE;
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<NMHDR *>(lParam));
    case WM_HELP:
      MyTab_OnHelp(page, lParam);
      return 0;
    case WM_CONTEXTMENU:
      MyTab_OnContextHelp(page, wParam, lParam);
      return 0;
    case WM_COMMAND:
      return OnCommand(page, wParam, lParam);
    case WM_VSCROLL:
      OnVScroll(page, wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(page, wParam);
      return 0;
    default:
      return 0;
  }
}
