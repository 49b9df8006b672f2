// Offering a popup's message to the device module's dialog hook first.
#pragma once
#include <windows.h>

#include "page_framework/page_framework.h"

namespace quality {

// True, with *result set, when the device module's hook (bound now) handled
// the message for dialog `dialogId`.
inline bool OfferToDeviceHook(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              INT_PTR *result) {
  DDProcDlgHook hook = Page_BindDeviceDialogHook();
  if (!hook) return false;
  int handled = 0;
  const INT_PTR r = hook(dialogId, window, message, wParam, lParam, &handled);
  if (!handled) return false;
  *result = r;
  return true;
}

}  // namespace quality
