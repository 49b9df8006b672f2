/*
 * Moves My Tab's arrangement and guide flag between the registry, the printer's data and a
 * settings file. The read functions hand out blocks from MyTab_NewList, which the caller gives
 * back to MyTab_FreeList. Export and import choose between the user's store and the printer's data
 * by MT_MngShare; import first takes that byte from the file, so the file itself can decide where
 * its arrangement goes. Both do nothing for a model without My Tab management.
 */
#include "mytab/mytab_store.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "user_helpers/user_helpers.h"
#include "winreg.h"
#include "winspool.h"

namespace {

const WCHAR* ValueName(int kind) { return kind == kMyTabInfo ? u"MyTabInfo" : u"MyTabData"; }

const WCHAR kManagement[] = u"MyTab_Management";
const WCHAR kArrangement[] = u"MyTab_Arrangement";

// A missing context or capability record counts as no management.
bool ManagementEnabled() {
  const ModelContext* ctx = Ctx_Current();
  return ctx && ctx->devCap && ctx->devCap->bCapMyTab_Management;
}

// The administrator's four My Tab bytes of the device-option record, by the
// keys that carry them in a settings file.
struct ManagementByte {
  const WCHAR* key;
  // A pointer to member, so that one loop can export, import or check the four bytes.
  BYTE DevOption::*field;
};
constexpr ManagementByte kManagementBytes[] = {{u"MT_MngOpen", &DevOption::MT_MngOpen},
                                               {u"MT_MngShare", &DevOption::MT_MngShare},
                                               {u"MT_MngEdit", &DevOption::MT_MngEdit},
                                               {u"MT_MngGuide", &DevOption::MT_MngGuide}};

bool UserKey(HANDLE printer, WCHAR* out) {
  return Cmn_BuildPrinterUserKey(printer, Ctx_Current()->vendorKeyName, out, kPrinterUserKeyChars);
}

}  // namespace

int32_t* MyTab_NewList(DWORD size) {
  // Rounds up to whole entries and adds one more: a 7-byte value gets 12 bytes. Because the block
  // is zeroed, a value stored without its end mark is still followed by a 0 entry.
  const SIZE_T bytes = (size + 3) / 4 * 4 + 4;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!h) return nullptr;
  // The block stays locked while it is in use; MyTab_FreeList finds the handle again from the
  // pointer.
  auto* p = static_cast<int32_t*>(GlobalLock(h));
  if (!p) GlobalFree(h);
  return p;
}

namespace {

std::u16string Decimal(long long v) {
  char a[24];
  snprintf(a, sizeof a, "%lld", v);
  return std::u16string(a, a + strlen(a));
}

// Whether `key` is one of the section's key names (compared without regard
// to case).
bool HasKey(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
  std::vector<WCHAR> names(260);
  for (;;) {
    const DWORD n = GetPrivateProfileStringW(section, nullptr, u"", names.data(), DWORD(names.size()), file);
    // With a null key the call lists all key names, and a cut list returns the buffer size less 2.
    // With 260 characters, 258 therefore means cut and the buffer grows to 520.
    if (n + 2 < names.size()) break;
    if (names.size() > (1u << 20)) return false;
    names.resize(names.size() + 260);
  }
  // Each name ends with a 0 and the list with one more, so an empty section ends the walk at once.
  for (const WCHAR* p = names.data(); *p; p += std::char_traits<char16_t>::length(p) + 1)
    if (lstrcmpiW(p, key) == 0) return true;
  return false;
}

// The keys "<prefix>01", "<prefix>02", ... up to the first that is missing
// or 0.
std::vector<int32_t> ReadColumn(const char* prefix, const WCHAR* file) {
  // Numbering must have no gap: without MyTab_Left02, a MyTab_Left03 in the file is not read.
  std::vector<int32_t> keys;
  for (unsigned n = 1;; ++n) {
    char a[32];
    snprintf(a, sizeof a, "%s%.2u", prefix, n);
    const std::u16string name(a, a + strlen(a));
    // The call returns an unsigned number; the cast brings a negative entry back.
    const auto v = static_cast<int32_t>(GetPrivateProfileIntW(kArrangement, name.c_str(), 0, file));
    if (v == 0) break;
    keys.push_back(v);
  }
  return keys;
}

}  // namespace

void MyTab_FreeList(int32_t* list) {
  if (!list) return;
  HGLOBAL h = GlobalHandle(list);
  GlobalUnlock(h);
  GlobalFree(h);
}

int32_t* MyTab_ReadUserData(HANDLE printer, DWORD* size, int kind) {
  WCHAR path[kPrinterUserKeyChars];
  if (!printer || !UserKey(printer, path)) return nullptr;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  DWORD type = 0, bytes = 0;
  int32_t* list = nullptr;
  // The first query only asks for the size; an empty value is treated like a missing one.
  if (RegQueryValueExW(key, ValueName(kind), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && bytes) {
    list = MyTab_NewList(bytes);
    // Goes in as the room and comes back as the bytes read. If the value grew since the first
    // query, the second one fails and the caller gets null.
    DWORD got = bytes;
    if (list && RegQueryValueExW(key, ValueName(kind), nullptr, &type, reinterpret_cast<BYTE*>(list), &got) !=
                    ERROR_SUCCESS) {
      MyTab_FreeList(list);
      list = nullptr;
    }
    // The stored size, not the rounded size of the block, so callers can tell whole entries from a
    // cut one. It is left untouched when nothing was read.
    if (list && size) *size = got;
  }
  RegCloseKey(key);
  return list;
}

bool MyTab_WriteUserData(HANDLE printer, const void* data, DWORD size, int kind) {
  WCHAR path[kPrinterUserKeyChars];
  if (!printer || !data || !size || !UserKey(printer, path)) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG r = RegSetValueExW(key, ValueName(kind), 0, REG_BINARY, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

int32_t* MyTab_ReadPrinterValue(HANDLE printer, DWORD* size, int kind) {
  if (!printer) return nullptr;
  DWORD type = 0, bytes = 0;
  // The result is not checked, since a call without a buffer is expected to fail; only the size it
  // reports counts.
  GetPrinterDataW(printer, const_cast<LPWSTR>(ValueName(kind)), &type, nullptr, 0, &bytes);
  if (!bytes) return nullptr;
  int32_t* list = MyTab_NewList(bytes);
  if (!list) return nullptr;
  DWORD got = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(ValueName(kind)), &type, reinterpret_cast<BYTE*>(list), bytes,
                      &got) != ERROR_SUCCESS) {
    MyTab_FreeList(list);
    return nullptr;
  }
  if (size) *size = got;
  return list;
}

bool MyTab_WritePrinterValue(HANDLE printer, const void* data, DWORD size, int kind) {
  if (!printer || !data || !size) return false;
  // The casts only satisfy the parameter types of the printing interface.
  return SetPrinterDataW(printer, const_cast<LPWSTR>(ValueName(kind)), REG_BINARY,
                         static_cast<BYTE*>(const_cast<void*>(data)), size) == ERROR_SUCCESS;
}

int MyTab_ExportSettings(HANDLE printer, const WCHAR* printerName, const WCHAR* file, const DevOption* dev) {
  if (!printer || !printerName || !file || !dev) return 0;
  if (!ManagementEnabled()) return 1;
  WritePrivateProfileStringW(kManagement, u"Type", u"2", file);
  for (const ManagementByte& b : kManagementBytes)
    WritePrivateProfileStringW(kManagement, b.key, Decimal(dev->*b.field).c_str(), file);

  // A null key deletes the whole section, so numbered keys of a longer earlier arrangement cannot
  // survive behind the new ones.
  WritePrivateProfileStringW(kArrangement, nullptr, nullptr, file);
  DWORD size = 0;
  int32_t* list = dev->MT_MngShare ? MyTab_ReadPrinterValue(printer, &size, kMyTabData)
                                   : MyTab_ReadUserData(printer, &size, kMyTabData);
  // Import reads this first and leaves the stored arrangement alone when it is 0.
  WritePrivateProfileStringW(kArrangement, u"Is_MyTab_Arrangement", list ? u"1" : u"0", file);
  if (list) {
    // The stored value may lack its end: the walk stays inside it.
    const DWORD entries = size / 4;
    bool right = false;
    unsigned left = 0, rightN = 0;
    // A stored size of 7 gives one entry; the three odd bytes are not read.
    for (DWORD i = 0; i < entries && list[i] != 0; ++i) {
      // The first -1 switches to the right column and is not written itself.
      if (list[i] == -1 && !right) {
        right = true;
        continue;
      }
      char a[32];
      // Each column counts from 01, as ReadColumn expects: {1164, -1, 2113, 0} becomes
      // MyTab_Left01=1164 and MyTab_Right01=2113.
      snprintf(a, sizeof a, right ? "MyTab_Right%.2u" : "MyTab_Left%.2u", right ? ++rightN : ++left);
      const std::u16string name(a, a + strlen(a));
      WritePrivateProfileStringW(kArrangement, name.c_str(), Decimal(list[i]).c_str(), file);
    }
    MyTab_FreeList(list);
  }
  return 1;
}

int MyTab_ImportSettings(HANDLE printer, const WCHAR* printerName, const WCHAR* file, DevOption* dev) {
  if (!printer || !printerName || !file || !dev) return 0;
  if (!ManagementEnabled()) return 1;
  // HasKey tells a missing key from one that holds 0, so a byte the file does not name keeps its
  // value in the record.
  for (const ManagementByte& b : kManagementBytes)
    if (HasKey(kManagement, b.key, file)) dev->*b.field = static_cast<BYTE>(GetPrivateProfileIntW(kManagement, b.key, 0, file));
  // The stored flag is the reverse of the byte: MT_MngGuide 0 stores 1, any other value stores 0.
  const uint32_t hideGuide = dev->MT_MngGuide == 0 ? 1 : 0;
  const bool guideStored = MyTab_WriteUserData(printer, &hideGuide, sizeof hideGuide, kMyTabInfo);

  if (GetPrivateProfileIntW(kArrangement, u"Is_MyTab_Arrangement", 0, file) == 0) return guideStored ? 1 : 0;
  const std::vector<int32_t> left = ReadColumn("MyTab_Left", file);
  const std::vector<int32_t> right = ReadColumn("MyTab_Right", file);
  // Two empty columns still give {-1, 0}, which replaces the stored arrangement.
  std::vector<int32_t> list(left);
  list.push_back(-1);
  list.insert(list.end(), right.begin(), right.end());
  list.push_back(0);
  const DWORD size = static_cast<DWORD>(list.size() * sizeof(int32_t));
  // A printer whose data this user may not change keeps its shared copy.
  const bool stored = dev->MT_MngShare ? MyTab_WritePrinterValue(printer, list.data(), size, kMyTabData)
                                       : MyTab_WriteUserData(printer, list.data(), size, kMyTabData);
  return guideStored && stored ? 1 : 0;
}

bool MyTab_FindUnfitManagement(const WCHAR* file, char* key, size_t keySize, LONG* value) {
  if (!file || !ManagementEnabled()) return false;
  for (const ManagementByte& b : kManagementBytes) {
    if (!HasKey(kManagement, b.key, file)) continue;
    // Each is a check box of the My Tab Setting dialog: off or on.
    const auto held = static_cast<LONG>(GetPrivateProfileIntW(kManagement, b.key, 0, file));
    if (held == 0 || held == 1) continue;
    if (key && keySize) {
      size_t n = 0;
      // Keeps one place for the end: with a keySize of 5, MT_MngOpen is returned as "MT_M".
      for (; b.key[n] && n + 1 < keySize; ++n) key[n] = static_cast<char>(b.key[n]);
      key[n] = 0;
    }
    if (value) *value = held;
    return true;
  }
  return false;
}
