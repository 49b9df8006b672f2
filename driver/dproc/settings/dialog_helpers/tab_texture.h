// The dialog texture of tab pages: the system's theme module, when the
// system has one, draws a page with the tab control's background.  Without
// the module or its entry the pages keep the plain dialog background.
#pragma once
#include <windows.h>

class TabTexture {
 public:
  // Loads the theme module from the system folder (systems from 5.1 on).
  TabTexture();
  ~TabTexture();
  TabTexture(const TabTexture &) = delete;
  TabTexture &operator=(const TabTexture &) = delete;
  // Gives the page the tab texture; false when there is no theme module.
  bool Apply(HWND page) const;

 private:
  HMODULE module_ = nullptr;
  HRESULT(WINAPI *enable_)(HWND, DWORD) = nullptr;
};
