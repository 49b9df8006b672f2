// The system's device list, read from the device tree of the registry:
// HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Enum\<enumerator>\<device>\<instance>".
// A list is a snapshot taken when it is made; the keys of a device are
// opened anew when asked for.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "errhandlingapi.h"
#include "setupapi.h"
#include "stringapiset.h"
#include "winerror.h"
#include "winreg.h"

namespace {

// Lists devices by walking the three key levels under the Enum key and copying their names into a
// heap-allocated DeviceList, whose address is the HDEVINFO. SetupDiEnumDeviceInfo writes a
// device's index into DevInst, and the property and key calls find the device again by that index,
// so the data is meaningful only with the set that filled it. The caller ends by destroying the
// list.
constexpr const char16_t* kEnumKey = u"SYSTEM\\CurrentControlSet\\Enum";
constexpr DWORD kMagic = 0x44564C53;  // "SLVD"

struct Device {
  std::u16string enumerator;
  std::u16string device;
  std::u16string instance;
};

struct DeviceList {
  DWORD magic = kMagic;
  std::vector<Device> devices;
};

struct Key {
  HKEY h = nullptr;
  // Closing in the destructor covers the `continue` paths in the nested loops as well.
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

std::vector<std::u16string> SubKeys(HKEY parent) {
  std::vector<std::u16string> out;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    // The length is set anew each round because the call overwrites it with the length of the name
    // found. The 256 characters fit the longest key name, 255, and its terminator.
    DWORD length = 256;
    if (RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    out.emplace_back(reinterpret_cast<const char16_t*>(name), length);
  }
  return out;
}

DeviceList* ListOf(HDEVINFO set) {
  auto* list = static_cast<DeviceList*>(set);
  // The null and INVALID_HANDLE_VALUE tests must come before the magic is read, since neither
  // points to a list.
  if (!list || set == INVALID_HANDLE_VALUE || list->magic != kMagic) return nullptr;
  return list;
}

const Device* DeviceOf(HDEVINFO set, PSP_DEVINFO_DATA data) {
  DeviceList* list = ListOf(set);
  // The index comes from the caller's structure, so it is checked against this list's size before
  // use.
  if (!list || !data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->DevInst >= list->devices.size()) return nullptr;
  return &list->devices[data->DevInst];
}

// Copies `bytes` into the caller's buffer, or says how much is needed.
BOOL Answer(const void* bytes, DWORD size, DWORD type, PDWORD typeOut, PBYTE buffer, DWORD bufferSize,
            PDWORD required) {
  // Type and size are reported even when the copy fails, so a first call without a buffer can ask
  // how much to allocate.
  if (typeOut) *typeOut = type;
  if (required) *required = size;
  if (!buffer || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, bytes, size);
  return TRUE;
}

}  // namespace

extern "C" {

HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID*, PCWSTR enumerator, HWND, DWORD flags) {
  // Only the listing of all classes is served, which is why the class GUID is not looked at.
  if (!(flags & DIGCF_ALLCLASSES) || (flags & DIGCF_DEVICEINTERFACE)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return INVALID_HANDLE_VALUE;
  }
  auto list = std::make_unique<DeviceList>();
  Key root;
  // If the Enum key cannot be opened the result is an empty list, not a failure; keys that do not
  // open further down are skipped in the same way.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(kEnumKey), 0, KEY_READ, &root.h) == ERROR_SUCCESS) {
    for (const std::u16string& e : SubKeys(root.h)) {
      // A null or empty enumerator lets them all through; otherwise the whole name must match,
      // ignoring case.
      if (enumerator && *enumerator && lstrcmpiW(reinterpret_cast<LPCWSTR>(e.c_str()), enumerator) != 0) continue;
      Key ek;
      if (RegOpenKeyExW(root.h, reinterpret_cast<LPCWSTR>(e.c_str()), 0, KEY_READ, &ek.h) != ERROR_SUCCESS) continue;
      for (const std::u16string& d : SubKeys(ek.h)) {
        Key dk;
        if (RegOpenKeyExW(ek.h, reinterpret_cast<LPCWSTR>(d.c_str()), 0, KEY_READ, &dk.h) != ERROR_SUCCESS) continue;
        for (const std::u16string& i : SubKeys(dk.h)) list->devices.push_back({e, d, i});
      }
    }
  }
  SetLastError(ERROR_SUCCESS);
  // Ownership passes to the caller, who gives it back through SetupDiDestroyDeviceInfoList.
  return list.release();
}

BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) {
  DeviceList* list = ListOf(set);
  if (!list || !data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= list->devices.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  std::memset(&data->ClassGuid, 0, sizeof data->ClassGuid);
  data->DevInst = index;
  data->Reserved = 0;
  return TRUE;
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property, PDWORD type,
                                              PBYTE buffer, DWORD size, PDWORD required) {
  const Device* d = DeviceOf(set, data);
  if (!d) {
    SetLastError(ERROR_NO_SUCH_DEVINST);
    return FALSE;
  }
  std::u16string text;
  DWORD kind = REG_SZ;
  if (property == SPDRP_ENUMERATOR_NAME) {
    text = d->enumerator;
    text.push_back(0);
  } else if (property == SPDRP_HARDWAREID) {
    // A multi-string ends with a second null. "USB" and "VID_1" give 9 characters, 11 with both
    // nulls, and so 22 bytes.
    text = d->enumerator + u"\\" + d->device;
    text.push_back(0);
    text.push_back(0);
    kind = REG_MULTI_SZ;
  } else {
    SetLastError(ERROR_INVALID_REG_PROPERTY);
    return FALSE;
  }
  return Answer(text.data(), DWORD(text.size() * sizeof(char16_t)), kind, type, buffer, size, required);
}

HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD, DWORD, DWORD keyType, REGSAM access) {
  const Device* d = DeviceOf(set, data);
  if (!d) {
    SetLastError(ERROR_NO_SUCH_DEVINST);
    return static_cast<HKEY>(INVALID_HANDLE_VALUE);
  }
  if (keyType != DIREG_DEV) {
    SetLastError(ERROR_INVALID_FLAGS);
    return static_cast<HKEY>(INVALID_HANDLE_VALUE);
  }
  const std::u16string path =
      std::u16string(kEnumKey) + u"\\" + d->enumerator + u"\\" + d->device + u"\\" + d->instance + u"\\Device Parameters";
  HKEY key = nullptr;
  // The list holds names only, so a device removed since the snapshot shows up here as the
  // registry's own error. On success the caller owns the key and closes it.
  const LSTATUS r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(path.c_str()), 0, access, &key);
  if (r != ERROR_SUCCESS) {
    SetLastError(DWORD(r));
    return static_cast<HKEY>(INVALID_HANDLE_VALUE);
  }
  return key;
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  DeviceList* list = ListOf(set);
  if (!list) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  list->magic = 0;
  delete list;
  return TRUE;
}

}  // extern "C"
