/*
 * Binds uxtheme.dll at run time, by its full system path, so the program still starts where the
 * module is missing. The constructor leaves both members null on any early return; Apply then
 * answers false and the destructor has nothing to free.
 */
#include "dialog_helpers/tab_texture.h"

#include "text_blocks/own_context.h"

namespace {
constexpr DWORD kEnableTab = 6;
}  // namespace

TabTexture::TabTexture() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return;
  if (version.dwMajorVersion < 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion < 1)) return;
  WCHAR path[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  // The appended name takes 12 characters and the terminator one more; n does not count the
  // terminator.
  if (!n || n + 13 >= MAX_PATH) return;
  lstrcatW(path, u"\\uxtheme.dll");
  // Loaded inside the module's own manifest context, as the theme module
  // picks the common-controls version from it.
  {
    OwnManifestContext scope;
    module_ = LoadLibraryExW(path, nullptr, 0);
  }
  if (module_)
    enable_ = reinterpret_cast<HRESULT(WINAPI *)(HWND, DWORD)>(
        reinterpret_cast<void *>(GetProcAddress(module_, "EnableThemeDialogTexture")));
}

TabTexture::~TabTexture() {
  if (module_) FreeLibrary(module_);
}

bool TabTexture::Apply(HWND page) const {
  if (!enable_ || !page) return false;
  // The call's HRESULT is dropped, so true means only that it was made.
  enable_(page, kEnableTab);
  return true;
}
