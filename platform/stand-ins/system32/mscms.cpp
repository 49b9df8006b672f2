// MSCMS.DLL, the system folder's colour-management library as far as
// printer installation uses it: the colour folder, installing a profile
// into it and associating an installed profile with a printer (kept with
// the printer's data under "ICM", one value per profile).
#include <cstring>
#include <string>

#include "fileapi.h"
#include "sysinfoapi.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace {

std::u16string ColorFolder() {
  WCHAR system[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::u16string(system, n) + u"\\spool\\drivers\\color";
}

// The file name part of a path.
std::u16string FileNameOf(const std::u16string& path) {
  const size_t sep = path.find_last_of(u"\\/");
  return sep == std::u16string::npos ? path : path.substr(sep + 1);
}

bool LocalMachine(LPCSTR machine) { return !machine || !*machine; }

}  // namespace

extern "C" {

VX_EXPORT BOOL WINAPI GetColorDirectoryA(LPCSTR machine, LPSTR buffer, LPDWORD size) {
  if (!size || !LocalMachine(machine)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string folder = vx::ToAnsi(ColorFolder());
  const DWORD need = static_cast<DWORD>(folder.size() + 1);
  if (!buffer || *size < need) {
    *size = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, folder.c_str(), need);
  *size = need;
  return TRUE;
}

VX_EXPORT BOOL WINAPI InstallColorProfileA(LPCSTR machine, LPCSTR profile) {
  if (!profile || !*profile || !LocalMachine(machine)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string source = vx::FromAnsi(profile), folder = ColorFolder();
  const std::u16string target = folder + u"\\" + FileNameOf(source);
  CreateDirectoryW(folder.c_str(), nullptr);
  // A profile already in the colour folder is installed as it stands.
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return TRUE;
  return CopyFileW(source.c_str(), target.c_str(), TRUE);
}

VX_EXPORT BOOL WINAPI AssociateColorProfileWithDeviceA(LPCSTR machine, LPCSTR profile, LPCSTR device) {
  if (!profile || !*profile || !device || !LocalMachine(machine)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string name = FileNameOf(vx::FromAnsi(profile));
  if (GetFileAttributesW((ColorFolder() + u"\\" + name).c_str()) == INVALID_FILE_ATTRIBUTES) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // only an installed profile can be associated
    return FALSE;
  }
  std::u16string printer = vx::FromAnsi(device);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(printer.data(), &h, &all)) return FALSE;
  DWORD one = 1;
  const DWORD e = SetPrinterDataExW(h, u"ICM", name.c_str(), REG_DWORD, reinterpret_cast<LPBYTE>(&one), sizeof one);
  ClosePrinter(h);
  if (e != ERROR_SUCCESS) SetLastError(e);
  return e == ERROR_SUCCESS;
}

}  // extern "C"
