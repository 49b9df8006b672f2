// Arbitrary bytes as the middle-server sign-in form and answers: a device
// item list (sanitised, turned into default answers and into the in-memory
// dialog template), a stored answers record (every slot's fields deciphered
// and the date zone packed), and a stored per-page list (its count, entries
// and tab settings).  The first byte chooses the cipher setting, the second
// what is read; readers must stay inside their buffers whatever the counts,
// lengths and texts claim.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "auth/interim_template.h"
#include "cipher/cipher.h"
#include "context/model_context.h"
#include "middle_server/interim_record.h"
#include "per_page/per_page_lists.h"
#include "vx/paths.h"
#include "keyed_context.h"
#include "winreg.h"

namespace {

ModelContext& Context() { return Fuzz_KeyedContext("vxfuzz-interim"); }

void ItemList(const uint8_t* data, size_t size) {
  auto list = std::make_unique<MidSrvItemList>();
  std::memset(list.get(), 0, sizeof *list);
  // The input spreads over the head and the first items.
  std::memcpy(list.get(), data, size < sizeof *list ? size : sizeof *list);
  MidSrv_SanitizeItemList(list.get());
  MidSrvItemDesc* descs = nullptr;
  if (!MidSrv_BuildItemDescs(list.get(), &descs)) return;
  auto record = std::make_unique<MiddleServerAuthRecord>();
  MidSrv_ConvertItemList(descs, list.get(), record.get(), nullptr);
  const std::vector<BYTE> bytes = MidSrv_BuildDialogTemplate(descs);
  if (!bytes.empty() && bytes.size() < sizeof(DLGTEMPLATE)) std::abort();
  for (const MidSrvItemDesc* d = descs; d; d = d->next) MidSrv_FindStoredItem(d->item, record.get());
  MidSrv_FreeItemDescs(descs);
}

void StoredRecord(const uint8_t* data, size_t size) {
  MiddleServerAuthRecord r{};
  std::memcpy(&r, data, size < sizeof r ? size : sizeof r);
  char text[402];
  for (const MiddleServerAuthItem& slot : r.items) {
    for (const InterimField* f : {&kInterimText, &kInterimNumber, &kInterimSelection})
      MidSrv_GetValue(nullptr, &slot, *f, text, sizeof text);
    char hours[402], minutes[402];
    MidSrv_GetValue(nullptr, &slot, kInterimDate[5], hours, sizeof hours);
    MidSrv_GetValue(nullptr, &slot, kInterimDate[6], minutes, sizeof minutes);
    MidSrv_PackedZone(hours, minutes);
    MidSrv_RoundTzMinutes(minutes, nullptr);
    MidSrvItem probe{};
    std::memcpy(probe.szName, slot.szName, sizeof probe.szName);
    probe.byKind = slot.kind;
    MidSrv_FindStoredItem(&probe, &r);
  }
}

void PerPage(const uint8_t* data, size_t size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VxFuzz\\InterSheetList1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  DWORD count = 0;
  std::memcpy(&count, data, size < 4 ? size : 4);
  RegSetValueExW(key, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
  const size_t rest = size > 4 ? size - 4 : 0;
  const size_t tab = rest < 36 ? rest : 36;
  RegSetValueExW(key, u"TabSettingData", 0, REG_BINARY, data + 4, static_cast<DWORD>(tab));
  RegSetValueExW(key, u"InterSheetListName", 0, REG_BINARY, data + 4, static_cast<DWORD>(rest < 40 ? rest : 40));
  // Up to three entries from what follows (a short one ends the list).
  for (int i = 0; i < 3; ++i) {
    const size_t at = 4 + 36 + size_t(i) * kPerPageEntrySize;
    if (at >= size) break;
    const size_t n = size - at < kPerPageEntrySize ? size - at : kPerPageEntrySize;
    const std::string name = "ISPageListData" + std::to_string(i + 1);
    RegSetValueExW(key, std::u16string(name.begin(), name.end()).c_str(), 0, REG_BINARY, data + at,
                   static_cast<DWORD>(n));
  }
  for (bool job : {false, true}) PerPageList_Free(PerPageList_ReadKey(key, 0xFFFFFFFF, job));
  RegCloseKey(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ModelContext& ctx = Context();
  ctx.encryptionType = data[0] % 3;
  const uint8_t choice = data[1] % 3;
  data += 2;
  size -= 2;
  if (choice == 0) ItemList(data, size);
  else if (choice == 1) StoredRecord(data, size);
  else PerPage(data, size);
  return 0;
}
