#include "profile_list/acquisition_hooks.h"

#include <winreg.h>

#include <cstring>
#include <string>

#include "context/model_context.h"

namespace {
IccProfileAcquirer g_acquirer = nullptr;
}

int DevCom_AcquireIccProfiles(HWND owner, HANDLE printer, void *devCom, DevOption *devOption, OEMDEV *privateDevMode,
                              PageWorkArea *work, IccProfileTable *table) {
  if (g_acquirer) return g_acquirer(owner, printer, devCom, devOption, privateDevMode, work, table);
  return 0;
}

void DevCom_SetIccProfileAcquirer(IccProfileAcquirer acquirer) { g_acquirer = acquirer; }

BOOL Bidi_GetSnmpReadCommunity(HANDLE /*printer*/, char *out, DWORD size) {
  if (!out || !size) return FALSE;
  out[0] = 0;
  const ModelContext *ctx = Ctx_Current();
  if (!ctx || !ctx->vendorKeyName[0]) return FALSE;
  const std::u16string path = std::u16string(u"Software\\") + ctx->vendorKeyName;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  WCHAR text[65] = {};
  DWORD type = 0, bytes = sizeof text - sizeof(WCHAR);
  const bool ok = RegQueryValueExW(key, u"SNMPReadCommunity", nullptr, &type, reinterpret_cast<BYTE *>(text), &bytes) ==
                      ERROR_SUCCESS &&
                  type == REG_SZ;
  RegCloseKey(key);
  DWORD n = 0;
  for (; ok && n + 1 < size && n < 64 && text[n]; ++n) out[n] = text[n] < 0x80 ? static_cast<char>(text[n]) : '?';
  out[n] = 0;
  return ok;
}
