// Version resources of loaded modules: the file is found among the modules
// the process has loaded (the program itself included) and its RT_VERSION
// resource is copied out; the fixed part is found in a copy by its key.
#include <cstring>
#include <string>

#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "resourceapi.h"
#include "winerror.h"
#include "winver.h"

namespace {

// The version resource of the loaded module `fileName`, or null.
const BYTE* VersionResource(LPCWSTR fileName, DWORD* size) {
  *size = 0;
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A file name is taken as it stands: one without an extension does not
  // get the library extension a module name would.
  std::u16string name(fileName);
  const size_t last = name.find_last_of(u"\\/");
  if (name.find(u'.', last == std::u16string::npos ? 0 : last) == std::u16string::npos) name += u'.';
  HMODULE module = GetModuleHandleW(name.c_str());
  if (!module) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
  if (!res) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  *size = SizeofResource(module, res);
  return static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
}

constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";

}  // namespace

extern "C" DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  DWORD size = 0;
  return VersionResource(fileName, &size) ? size : 0;
}

extern "C" BOOL WINAPI GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data) {
  if (!data || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD have = 0;
  const BYTE* res = VersionResource(fileName, &have);
  if (!res) return FALSE;
  std::memcpy(data, res, have < size ? have : size);
  return TRUE;
}

// The root block: u16 length, u16 value length, u16 type, the key
// "VS_VERSION_INFO" with its terminator, padding to 4 bytes, then the value.
extern "C" BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  if (!block || !subBlock || !buffer || !length) return FALSE;
  if (!(subBlock[0] == u'\\' && subBlock[1] == 0)) return FALSE;
  const auto* p = static_cast<const BYTE*>(block);
  WORD total = 0, valueBytes = 0;
  std::memcpy(&total, p, 2);
  std::memcpy(&valueBytes, p + 2, 2);
  constexpr size_t keyAt = 6, keyBytes = sizeof kRootKey;
  constexpr size_t valueAt = (keyAt + keyBytes + 3) & ~size_t(3);
  if (total < valueAt + sizeof(VS_FIXEDFILEINFO) || valueBytes < sizeof(VS_FIXEDFILEINFO)) return FALSE;
  if (std::memcmp(p + keyAt, kRootKey, keyBytes) != 0) return FALSE;
  DWORD signature = 0;
  std::memcpy(&signature, p + valueAt, 4);
  if (signature != VS_FFI_SIGNATURE) return FALSE;
  *buffer = const_cast<BYTE*>(p + valueAt);
  *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}
