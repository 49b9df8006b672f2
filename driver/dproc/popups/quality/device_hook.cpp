// The common combo-box hook every popup offers its messages to.
#include "quality/device_hook.h"

#include "quality/quality_popups.h"

namespace {

PopupComboHookFn g_comboHook = nullptr;

}  // namespace

void Popup_SetComboHook(PopupComboHookFn hook) { g_comboHook = hook; }
void quality::RunComboHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_comboHook) g_comboHook(window, message, wParam, lParam);
}
