// The dialog hook through which the pages and popups of the UI module let
// this module handle its own dialogs: the colour setting dialogs and the
// media type setting dialog, chosen by the template id of the dialog.
#include "colordlg/color_dialog.h"
#include "dd_internal.h"
#include "mediadlg/media_dialog.h"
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

// The colour handler sets take the hook's arguments without the dialog id.
typedef INT_PTR (*ColorHandler)(HWND, UINT, WPARAM, LPARAM, int*);
const ColorHandler kColorType1 = DDColorDlg123_Proc;
const ColorHandler kColorType3 = DDColorDlg123T3_Proc;
const ColorHandler kColorCommon = DDColorDlg125_Proc;
const ColorHandler kColorType4 = DDColorDlg2506_Proc;
const ColorHandler kColorType5 = DDColorDlg2508_Proc;
const ColorHandler kColorType6 = DDColorDlg2530_Proc;
const ColorHandler kColorType7 = DDColorDlg2590_Proc;


}  // namespace

INT_PTR DD_DialogHook(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* handled) {
  ColorHandler handler = nullptr;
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
      // The launcher answers 0 and leaves the message unhandled.
      return context ? MediaTypeDlg_Launch(window, context) : 0;
    }
    default: return 0;
  }
  return handler(window, message, wParam, lParam, handled);
}
