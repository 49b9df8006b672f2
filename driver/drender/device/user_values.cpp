// The printing user's per-page setting lists.
#include "user_values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "page/features/per_page_job.h"
#include "user_helpers/user_helpers.h"
#include "winreg.h"
#include "winspool.h"

namespace vx::render {

namespace {

// At most as many entries as the settings pages let a user keep.
constexpr uint32_t kMaxEntries = 1000;
constexpr size_t kNameAt = 0, kNameBytes = 34, kCountAt = 34, kEntriesAt = 38, kTabAt = 46, kTabBytes = 36;
constexpr size_t kEntryUnusedAt = 574;

std::u16string Widen(const char* text) {
  std::u16string w;
  for (; *text; ++text) w.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return w;
}

// The machine the job came from, without its leading backslashes; empty
// when the spooler does not know the job.
std::u16string JobMachine(HANDLE printer, DWORD jobId) {
  DWORD need = 0;
  GetJobW(printer, jobId, 1, nullptr, 0, &need);
  if (!need) return {};
  auto* info = static_cast<JOB_INFO_1W*>(std::calloc(1, need));
  if (!info) return {};
  std::u16string machine;
  if (GetJobW(printer, jobId, 1, reinterpret_cast<BYTE*>(info), need, &need) && info->pMachineName) {
    const char16_t* m = info->pMachineName;
    while (*m == u'\\') ++m;
    machine = m;
  }
  std::free(info);
  return machine;
}

bool ReadExact(HKEY key, const char16_t* name, void* out, DWORD size) {
  DWORD type = 0, got = size;
  return RegQueryValueExW(key, name, nullptr, &type, static_cast<BYTE*>(out), &got) == ERROR_SUCCESS && got == size;
}

}  // namespace

void* Job_ReadUserPerPageList(HANDLE printer, DWORD jobId, const char16_t* vendor, const char16_t* printerName,
                              const char16_t* driverName, int32_t listNumber) {
  if (!vendor || !printerName || !driverName || listNumber < 1 || listNumber > 10) return nullptr;
  // A job sent from another computer is named with this computer as its
  // machine; the per-user stores name a client-side-rendering printer by its
  // server and queue name either way.
  const std::u16string machine = printer ? JobMachine(printer, jobId) : std::u16string();
  char16_t computer[17] = {};
  DWORD computerChars = 17;
  if (!GetComputerNameW(computer, &computerChars)) computer[0] = 0;
  char16_t* asMachine = !machine.empty() && machine != computer ? computer : nullptr;
  char16_t normalized[260] = {};
  const char16_t* printerPart =
      Prn_NormalizePrinterName(printerName, asMachine, normalized, 260) == ERROR_SUCCESS ? normalized : printerName;
  char number[24];
  std::snprintf(number, sizeof number, "\\InterSheetList%d", listNumber);
  const std::u16string path =
      u"Software\\" + std::u16string(vendor) + u"\\" + driverName + u"\\" + printerPart + Widen(number);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;

  uint32_t stored = 0;
  if (!ReadExact(key, u"ISPageListNum", &stored, sizeof stored)) stored = 0;
  // The stored count is only a claim: room for the entries that can exist.
  if (stored > kMaxEntries) stored = kMaxEntries;
  auto* list = static_cast<uint8_t*>(std::calloc(1, kPpsHeaderSize + size_t{stored} * kPpsEntrySize));
  if (!list) {
    RegCloseKey(key);
    return nullptr;
  }
  DWORD type = 0, size = kNameBytes;
  if (RegQueryValueExW(key, u"InterSheetListName", nullptr, &type, list + kNameAt, &size) != ERROR_SUCCESS)
    std::memset(list + kNameAt, 0, kNameBytes);
  list[kNameAt + kNameBytes - 2] = list[kNameAt + kNameBytes - 1] = 0;
  if (!ReadExact(key, u"TabSettingData", list + kTabAt, kTabBytes)) std::memset(list + kTabAt, 0, kTabBytes);
  uint8_t* entries = list + kPpsHeaderSize;
  uint32_t kept = 0;
  for (uint32_t u = 1; u <= stored; ++u) {
    char ascii[32];
    std::snprintf(ascii, sizeof ascii, "ISPageListData%u", u);
    uint8_t* e = entries + size_t{kept} * kPpsEntrySize;
    if (!ReadExact(key, Widen(ascii).c_str(), e, kPpsEntrySize)) break;
    uint16_t unused;
    std::memcpy(&unused, e + kEntryUnusedAt, sizeof unused);
    if (unused == 0) ++kept;
  }
  RegCloseKey(key);
  std::memset(entries + size_t{kept} * kPpsEntrySize, 0, size_t{stored - kept} * kPpsEntrySize);
  std::memcpy(list + kCountAt, &kept, sizeof kept);
  std::memcpy(list + kEntriesAt, &entries, sizeof entries);
  return list;
}

}  // namespace vx::render
