#include "page_hooks/page_hooks.h"

#include "combo_tips/combo_tips.h"
#include "constraint/rules/cst_confirm.h"
#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "hint_panel/hint_panel.h"
#include "page_header/page_header.h"
#include "paper_lists/paper_lists.h"
#include "popup_launcher/popup_launcher.h"
#include "position_masks/position_masks.h"
#include "preview/preview.h"
#include "sheet_lists/sheet_lists.h"
#include "stop_icons/stop_icons.h"

namespace {

PageHookFn g_easySet = nullptr;
void (*g_headerFooter)(HWND, const PageContext *) = nullptr;

// Settings stored before the printer's options changed meet the rules of
// the options as they are now, as a new choice would: what the options no
// longer allow is given up, the user is told, and the sheet holds the change
// so that OK stores it.  It runs once a sheet, before the sheet's sign-in
// checks.
void DropWhatTheOptionsForbid(HWND page, const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  OEMDEV *o = Sheet_GetPrivateDevMode(context);
  DevOption *dev = Sheet_GetDeviceOptions(context);
  const ModelContext *model = Ctx_Current();
  if (!work || !o || work->bAuthenticationDone || !model || !dev) return;
  const CstPage sheet{page, o, dev, work, Sheet_IsUICoreSheet(context), nullptr, context};
  WCHAR told[kCstBoxTextUnits] = {};
  if (Cst_DropOptionForbiddenSettings(&sheet, &model->defaultOEMDEV, told, kCstBoxTextUnits) == 0) return;
  Cst_ShowRefusalBox(told);
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  const PageServices &sv = Page_Services();
  if (sv.easySetMarkModified) sv.easySetMarkModified(page, o);
}


const PageContext *ContextOf(HWND page, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) return reinterpret_cast<const PageContext *>(lParam);
  return reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
}

INT_PTR TabTooltips(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  PageHook_TabTooltips(page, message, wParam, lParam);
  return 0;
}

INT_PTR EasySetStandIn(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  PageHook_Combo(page, message, wParam, lParam);
  if (message == WM_INITDIALOG) SetWindowLongPtrW(page, DWLP_USER, lParam);
  return 0;
}

// The EasySet area also runs the sheet's shared lists: loaded at the first
// page start, stored at apply, freed when the pages go.  They are loaded
// before the area picks its favourite, which it compares with settings
// whose watermark and form positions follow those lists.
INT_PTR EasySet(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) PageHook_SheetLists(page, message, wParam, lParam);
  const INT_PTR result = (g_easySet ? g_easySet : EasySetStandIn)(page, message, wParam, lParam);
  if (message != WM_INITDIALOG) PageHook_SheetLists(page, message, wParam, lParam);
  return result;
}

INT_PTR PaperLists(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  PageHook_PaperLists(page, message, wParam, ContextOf(page, message, lParam));
  return 0;
}

template <int PageId>
INT_PTR Header(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  PageHook_Header(PageId, page, message, wParam, lParam);
  return 0;
}

INT_PTR Combo(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  PageHook_Combo(page, message, wParam, lParam);
  return 0;
}

PageHookChain Chain(std::initializer_list<PageHookFn> before, WORD deviceId, std::initializer_list<PageHookFn> after) {
  PageHookChain chain{};
  int i = 0;
  for (PageHookFn f : before) chain.before[i++] = f;
  chain.pageId = deviceId;
  chain.device = Page_DeviceDialogHook;
  i = 0;
  for (PageHookFn f : after) chain.after[i++] = f;
  return chain;
}

// Pages whose header hook runs before the paper lists' hook.
template <int Id>
PageHookChain HeaderFirst() {
  return Chain({PageHook_InitDestroy, TabTooltips, EasySet, Header<Id>, PaperLists}, Id,
               {Combo, PageHook_UserSettings});
}
template <int Id>
PageHookChain ListsFirst() {
  return Chain({PageHook_InitDestroy, TabTooltips, EasySet, PaperLists, Header<Id>}, Id,
               {Combo, PageHook_UserSettings});
}

}  // namespace

INT_PTR PageHook_InitDestroy(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  (void)Sheet_GetPrinterHandle(context);
  const ModelContext *model = Ctx_Current();
  if (g_headerFooter && model && model->devCap && model->devCap->bCapHeaderFooterNumber_HF)
    g_headerFooter(page, context);
  return 0;
}

INT_PTR PageHook_UserSettings(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  DropWhatTheOptionsForbid(page, context);
  Page_CheckUserSettingsAtInit(page, context);
  return 0;
}

void PageHooks_SetEasySetHook(PageHookFn hook) { g_easySet = hook; }
void PageHooks_SetHeaderFooterHook(void (*take)(HWND, const PageContext *)) { g_headerFooter = take; }

PageHookChain Page_ChainFor(int pageId) {
  const bool type1 = IsUITypeEnabled("_PRP_CONFIG_TYPE1") != 0;
  switch (pageId) {
    case 100: return HeaderFirst<100>();
    case 187: return HeaderFirst<187>();
    case 101: return ListsFirst<101>();
    case 110: return ListsFirst<110>();
    case 113: return ListsFirst<113>();
    case 104: return ListsFirst<104>();
    case 105: return ListsFirst<105>();
    case 800: return HeaderFirst<100>();
    case 161:
      return Chain({PageHook_InitDestroy, TabTooltips, EasySet, PaperLists, Header<161>}, 161,
                   {PageHook_UserSettings});
    case 106: return Chain({TabTooltips}, 106, {PageHook_UserSettings});
    case 157: return Chain({PageHook_InitDestroy}, static_cast<WORD>(type1 ? 107 : 157), {});
    case 156: return Chain({PageHook_InitDestroy}, static_cast<WORD>(type1 ? 102 : 156), {Combo});
    default: return PageHookChain{};
  }
}

void PageHooks_Install() {
  PageServices page = Page_Services();
  page.recreateStopIconTooltips = StopIcon_RecreateTooltips;
  page.dispHintControl = [](HWND dialog, int pageId) {
    DispHintControl_Impl(dialog, reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER)), pageId);
  };
  page.easySetMarkModified = EasySet_MarkModified;
  page.updatePositionMasks = [](HWND dialog, const PageContext *context, int controlId) {
    Finish_UpdatePositionMasks(dialog, context, controlId);
  };
  page.openUserSettingDialog = [](HWND dialog, const PageContext *context) -> int {
    return UserSettingsT2Dlg_Open(dialog, reinterpret_cast<LPARAM>(context)) == 1 ? 1 : 0;
  };
  Page_SetServices(page);
  // The header's picture shows the paper or quality preview, and the icon
  // panel the setting icons; both draw with the header's frame and put
  // their tips in the page's tooltip.
  PageHeaderServices header = PageHeader_Services();
  header.drawPagePreview = Preview_DrawPage;
  header.drawQualityPreview = QualityPreview_Draw;
  header.drawFunctionIcons = Preview_DrawFunctionIcons;
  PageHeader_SetServices(header);
  PreviewServices preview = Preview_Services();
  preview.drawPictureFrame = Page_DrawPictureFrame;
  preview.addViewTips = Tip_AddViewTips;
  // The header/footer cell asks the device's settings as last acquired.
  preview.deviceHeaderFooter = [](int number, BYTE header[4], BYTE footer[4]) -> int {
    const ModelContext *model = Ctx_Current();
    if (!model || number < 1 || number > kHeaderFooterDevSettings) return 0;
    const HeaderFooterDevSetting &s = model->headerFooterDevSettings[number - 1];
    if (!s.bEnabled) return 0;
    const BYTE h[4] = {s.bHeaderUserName, s.bHeaderDateTime, s.bHeaderSerialNum, s.bHeaderJobNum};
    const BYTE f[4] = {s.bFooterUserName, s.bFooterDateTime, s.bFooterSerialNum, s.bFooterJobNum};
    for (int i = 0; i < 4; ++i) header[i] = h[i], footer[i] = f[i];
    return 1;
  };
  Preview_SetServices(preview);
}
