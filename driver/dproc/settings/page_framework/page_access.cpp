// The page context of a window, the My Tab state the pages consult, and the
// one tooltip window each dialog hands the constraint engine.
#include <cstring>

#include "commctrl.h"

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "page_framework/page_framework.h"
#include "records/sheet_state.h"
#include "text_blocks/text_block.h"

namespace {

// The stand-by context lives at the start of the model's fallback area and
// the sheet object it names behind it.  That object's first two bytes mark
// it as a sheet of no known layout, so every sheet accessor answers "none".
constexpr size_t kDummySheetOffset = 512;
static_assert(sizeof(PageContext) <= kDummySheetOffset);
static_assert(kDummySheetOffset + 16 <= sizeof(ModelContext::fallbackPageContext));

const WCHAR kToolWndProp[] = u"VxConstraintTip";

}  // namespace

PageContext *Page_GetContextOrDummy(HWND window) {
  if (auto *context = reinterpret_cast<PageContext *>(GetWindowLongPtrW(window, DWLP_USER))) return context;
  ModelContext *model = Ctx_Current();
  if (!model) return nullptr;
  std::memset(model->fallbackPageContext, 0, sizeof model->fallbackPageContext);
  BYTE *sheet = model->fallbackPageContext + kDummySheetOffset;
  sheet[0] = 0xFF;
  auto *context = reinterpret_cast<PageContext *>(model->fallbackPageContext);
  context->lParam = reinterpret_cast<LPARAM>(sheet);
  return context;
}

MyTabBlock *Page_GetMyTabBlock(HWND window, const PageContext *context) {
  if (window && Popup_IsPopupWindow(window)) return nullptr;
  if (!context && window) context = Page_GetContextOrDummy(window);
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  return work ? work->pMyTabBlock : nullptr;
}

int Page_IsInActiveMyTab(const PageContext *context) {
  const MyTabBlock *block = Page_GetMyTabBlock(nullptr, context);
  return block && block->dwMarker != 0 ? 1 : 0;
}

int Page_IsMyTabIdle(HWND, const PageContext *context) {
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!work || !Cmn_IsEnterKeyDown() || !work->pMyTabBlock) return 1;
  return work->pMyTabBlock->bSuspended ? 0 : 1;
}

void Page_SetMsgResult(HWND page, const PageContext *context, int index, LONG_PTR value) {
  HWND target = Page_IsInActiveMyTab(context) ? GetParent(page) : page;
  SetWindowLongPtrW(target, index, value);
}

void Dlg_ValidateItemRect(const PageWorkArea *work, HWND dialog, int controlId) {
  const bool inMyTab = work && work->pMyTabBlock && work->pMyTabBlock->dwMarker == kMyTabMarker;
  HWND painter = inMyTab ? GetAncestor(dialog, GA_ROOT) : dialog;
  HWND control = dialog ? GetDlgItem(dialog, controlId) : nullptr;
  if (!painter || !control) return;
  RECT r{};
  GetWindowRect(control, &r);
  Cmn_RectScreenToClient(painter, &r);
  ValidateRect(painter, &r);
}

HWND Page_ConstraintToolWnd(HWND dialog) {
  if (!dialog || !IsWindow(dialog)) return nullptr;
  HWND tip = static_cast<HWND>(GetPropW(dialog, kToolWndProp));
  if (tip && IsWindow(tip)) return tip;
  // The window belongs to the dialog: it goes when the dialog goes.
  tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, Module_GetImageResModule(),
                        nullptr);
  if (tip) SetPropW(dialog, kToolWndProp, tip);
  return tip;
}
