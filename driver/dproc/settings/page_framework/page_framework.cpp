/*
 * Carries the plumbing between pages, popups, the device module and the constraint engine. A
 * popup's opener fills a parameter block with PopupParam_Init first, then owner and items; the
 * receiver validates it with PopupParam_Check before reading. Messages pass through
 * Page_RunHookChain, and control changes through Page_ApplyControlChange to the constraint run.
 * Exports of other modules are looked up by name at each call, because GetModuleHandleW takes no
 * reference and a kept pointer could outlive its module.
 */
#include "page_framework/page_framework.h"

#include <cstring>

#include "context/instances.h"
#include "sheet/sheet.h"

int PopupParam_Init(PopupParam *block, int32_t kind, uint32_t count) {
  // Kind 0 is refused because the lookups use 0 for any kind. The clearing below drops an owner or
  // items set earlier.
  if (!block || kind == 0 || count == 0 || count > 10) return 0;
  std::memset(block, 0, sizeof *block);
  block->marker = kPopupMarker;
  block->kind = kind;
  block->count = count;
  return 1;
}

int PopupParam_SetOwner(PopupParam *block, int32_t ownerKind, void *owner) {
  if (!block || ownerKind == 0 || !owner) return 0;
  block->ownerKind = ownerKind;
  block->owner = owner;
  return 1;
}

int PopupParam_SetItem(PopupParam *block, uint32_t index, void *value) {
  // With a count of 3, indexes 0 to 2 are accepted. Null values are refused, so a null from
  // PopupParam_GetItem means unset or out of range.
  if (!block || index >= 10 || !value || index >= block->count) return 0;
  block->items[index] = value;
  return 1;
}

void *PopupParam_GetItem(const PopupParam *block, uint32_t index) {
  // The item array has ten places; a larger count never reaches past them.
  if (!block || index >= 10 || index >= block->count) return nullptr;
  return block->items[index];
}

void *PopupParam_GetOwner(const PopupParam *block, int32_t ownerKind) {
  if (!block) return nullptr;
  // A different owner kind gives null, which keeps the caller from casting the owner to the wrong
  // type.
  return ownerKind == 0 || ownerKind == block->ownerKind ? block->owner : nullptr;
}

PopupParam *PopupParam_Check(PopupParam *block, int32_t kind) {
  if (!block || block->marker != kPopupMarker || block->kind == 0 || block->count == 0) return nullptr;
  return kind == 0 || kind == block->kind ? block : nullptr;
}

void Wnd_SetUserData(HWND window, LONG_PTR value) { SetWindowLongPtrW(window, GWLP_USERDATA, value); }

void Popup_MarkWindow(HWND window) { Wnd_SetUserData(window, static_cast<LONG_PTR>(kPopupMarker)); }

int Popup_IsPopupWindow(HWND window) {
  // The mark occupies the window's user data, so a popup that stores its own value there is no
  // longer recognised.
  return window && GetWindowLongPtrW(window, GWLP_USERDATA) == static_cast<LONG_PTR>(kPopupMarker);
}

int Page_RunHookChain(const PageHookChain &chain, HWND page, UINT message, WPARAM wParam, LPARAM lParam,
                      INT_PTR *result) {
  for (PageHookFn hook : chain.before)
    if (hook) hook(page, message, wParam, lParam);
  // The answers of the hooks before this one are ignored; only the device hook can end the chain,
  // and its answer counts only when it sets the flag.
  if (chain.device) {
    int handled = 0;
    INT_PTR answer = chain.device(chain.pageId, page, message, wParam, lParam, &handled);
    if (handled) {
      if (result) *result = answer;
      return 1;
    }
  }
  for (PageHookFn hook : chain.after)
    if (hook) hook(page, message, wParam, lParam);
  return 0;
}

DeviceDialogHookFn Page_BindDeviceDialogHook() {
  HMODULE device = GetModuleHandleW(u"VORDEX_D.DLL");
  if (!device) return nullptr;
  return reinterpret_cast<DeviceDialogHookFn>(reinterpret_cast<void *>(GetProcAddress(device, "DDProc_DlgProc")));
}

INT_PTR WINAPI Page_DeviceDialogHook(int dialogId, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                     int *handled) {
  if (DeviceDialogHookFn hook = Page_BindDeviceDialogHook())
    return hook(dialogId, dialog, message, wParam, lParam, handled);
  // Cleared for callers that did not initialise the flag themselves.
  if (handled) *handled = 0;
  return 0;
}

namespace {
// Set and read on the sheet's thread only.
ConstraintRunFn g_runner = nullptr;
}  // namespace

void Page_SetConstraintRunner(ConstraintRunFn run) { g_runner = run; }

unsigned Page_DoConstraints(int mode, HWND page, HWND tooltip, WORD controlId, int listIndex, void *extra) {
  if (ConstraintRunFn run = g_runner) return run(mode, page, tooltip, controlId, listIndex, extra);
  HMODULE ui = GetModuleHandleW(u"VORDEX_U.DLL");
  if (!ui) return 0;
  auto bound = reinterpret_cast<decltype(&DoConstraints)>(reinterpret_cast<void *>(GetProcAddress(ui, "DoConstraints")));
  return bound ? static_cast<unsigned>(bound(mode, page, tooltip, controlId, listIndex, extra)) : 0;
}

unsigned Page_ApplyControlChange(HWND page, HWND tooltip, WORD controlId, int listIndex,
                                 void (*restore)(HWND page, WORD controlId, void *data), void *data) {
  unsigned code = Page_DoConstraints(0, page, tooltip, controlId, listIndex, nullptr);
  // Only codes 100 and 101 put the control back. Others, including kCstListDeclined and the 0 of
  // an absent engine, are just passed on.
  if ((code == kCstDeclined || code == kCstRefused) && restore) restore(page, controlId, data);
  return code;
}

void Page_BindInstance(UINT message, LPARAM lParam) {
  // Only with this message does lParam hold the page's PROPSHEETPAGE; with others it must not be
  // read as one.
  if (message == WM_INITDIALOG) {
    HANDLE printer = Sheet_GetPrinterHandle(reinterpret_cast<const PageContext *>(lParam));
    if (printer != INVALID_HANDLE_VALUE) {
      Inst_SelectByPrinterHandle(printer);
      return;
    }
  }
  char16_t name[64] = {};
  if (Ctx_GetDriverNameFromSiblings(name, 64)) Inst_SelectByDriverName(1, name);
}

uint32_t Page_GetRefreshFlag(HWND page) {
  // Reads the window value directly instead of using the stand-by context, whose area is cleared
  // at each request.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  if (!context) return 0;
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  return work ? work->bMyTabShown : 0;
}
