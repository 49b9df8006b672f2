// UXTHEME.DLL, the system's theme library as far as dialogs use it: the
// tab-page texture.  Windows here are not drawn by a theme, so the texture
// request is kept with the window (property "VxThemeDialogTexture") for
// whoever looks.
#include "windows.h"
#include "winerror.h"

extern "C" {

VX_EXPORT HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags) {
  if (!hwnd || !IsWindow(hwnd)) return E_INVALIDARG;
  SetPropW(hwnd, u"VxThemeDialogTexture", reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(dwFlags)));
  return S_OK;
}

VX_EXPORT BOOL WINAPI IsThemeActive() { return FALSE; }

}  // extern "C"
