// The dialog hook through which the pages and popups of the UI module let
// this module handle its own dialogs: the colour setting dialogs and the
// media type setting dialog, chosen by the template id of the dialog.
#include "dd_internal.h"
#include "devcap/devcap.h"
#include "winuser.h"

namespace {

// Template ids of the dialogs this module handles.
enum : int {
  kColorSettingDialog = 123,
  kColorSettingCommonDialog = 125,
  kMediaTypeDialog = 156,
  kColorSettingType4Dialog = 2506,
  kColorSettingType5Dialog = 2508,
  kColorSettingType6Dialog = 2530,
  kColorSettingType7Dialog = 2590,
};
constexpr WPARAM kMediaTypeButton = 1847;

// The handler sets.  Until a dialog's behaviour is built, its handler
// leaves every message to the caller (0, *handled untouched).
INT_PTR Unhandled(int, HWND, UINT, WPARAM, LPARAM, int*) { return 0; }
INT_PTR MediaTypeUnhandled(HWND, LONG_PTR, int*) { return 0; }

const DDProcDlgHook kColorType1 = Unhandled;
const DDProcDlgHook kColorType3 = Unhandled;
const DDProcDlgHook kColorCommon = Unhandled;
const DDProcDlgHook kColorType4 = Unhandled;
const DDProcDlgHook kColorType5 = Unhandled;
const DDProcDlgHook kColorType6 = Unhandled;
const DDProcDlgHook kColorType7 = Unhandled;
INT_PTR (*const kMediaType)(HWND, LONG_PTR, int*) = MediaTypeUnhandled;

}  // namespace

INT_PTR DD_DialogHook(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* handled) {
  DDProcDlgHook handler = nullptr;
  switch (dialogId) {
    case kColorSettingDialog: {
      const ModelContext* ctx = Ctx_Current();
      const bool type3 = ctx && ctx->devCap && ctx->devCap->nCapDlg_ColorSetting == 3;
      handler = type3 ? kColorType3 : kColorType1;
      break;
    }
    case kColorSettingCommonDialog: handler = kColorCommon; break;
    case kColorSettingType4Dialog: handler = kColorType4; break;
    case kColorSettingType5Dialog: handler = kColorType5; break;
    case kColorSettingType6Dialog: handler = kColorType6; break;
    case kColorSettingType7Dialog: handler = kColorType7; break;
    case kMediaTypeDialog: {
      // Only the page's media type button, and only on a page that keeps its
      // context.
      if (message != WM_COMMAND || (wParam & 0xffffffffu) != kMediaTypeButton) return 0;
      const LONG_PTR context = GetWindowLongPtrW(window, DWLP_USER);
      return context ? kMediaType(window, context, handled) : 0;
    }
    default: return 0;
  }
  return handler(dialogId, window, message, wParam, lParam, handled);
}
