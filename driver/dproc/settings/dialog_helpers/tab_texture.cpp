#include "dialog_helpers/tab_texture.h"

#include "text_blocks/text_block.h"
#include "winbase_actctx.h"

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
  if (!n || n + 13 >= MAX_PATH) return;
  lstrcatW(path, u"\\uxtheme.dll");
  // Loaded inside the module's own manifest context, as the theme module
  // picks the common-controls version from it.
  ACTCTXW desc{};
  desc.cbSize = sizeof desc;
  desc.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  desc.hModule = Module_GetInstance();
  desc.lpResourceName = MAKEINTRESOURCEW(2);
  HANDLE context = CreateActCtxW(&desc);
  ULONG_PTR cookie = 0;
  const bool active = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie);
  module_ = LoadLibraryExW(path, nullptr, 0);
  if (active) DeactivateActCtx(0, cookie);
  if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
  if (module_)
    enable_ = reinterpret_cast<HRESULT(WINAPI *)(HWND, DWORD)>(
        reinterpret_cast<void *>(GetProcAddress(module_, "EnableThemeDialogTexture")));
}

TabTexture::~TabTexture() {
  if (module_) FreeLibrary(module_);
}

bool TabTexture::Apply(HWND page) const {
  if (!enable_ || !page) return false;
  enable_(page, kEnableTab);
  return true;
}
