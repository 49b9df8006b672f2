// The forms the device reports as stored on it, merged into the user's
// device overlay registrations.
#include "devcom/lists/device_overlay_list.h"

#include <cstdint>
#include <cstring>

#include "devcom/auth/device_values.h"
#include "devcom/link/port_address.h"
#include "model_load/model_load.h"
#include "ranges/ranges.h"

namespace {

// Asks the device for the overlay forms stored on it and merges them into the caller's list. The
// printer's address and SNMP read community go to the model-checked request; each form in the
// answer is then looked up by its cut name and location, added when missing and marked as on the
// device. A missing address, entry point or answer leaves the list untouched.
void CopyCut(char* out, size_t capacity, const char* text) {
  std::memset(out, 0, capacity);
  for (size_t i = 0; text && i + 1 < capacity && text[i]; ++i) out[i] = text[i];
}

// What VORDEX_D answers for the forms stored on the device.
#pragma pack(push, 1)
struct DeviceOverlayEntry {
  char description[128];
  char name[128];
  char location[32];
};
#pragma pack(pop)
static_assert(sizeof(DeviceOverlayEntry) == 288);
struct DeviceOverlayAnswer {
  uint32_t count;
  uint32_t pad;
  DeviceOverlayEntry* entries;
};

typedef int(WINAPI* ModelOkFn)(const char*);
typedef void*(WINAPI* OverlayRequestFn)(const char*, int, const char*);
typedef HLOCAL(WINAPI* FreeOverlayFn)(HLOCAL);

}  // namespace

void DevOvl_MergeDeviceList(DevOvlList* list, const WCHAR* printerName, HANDLE printer) {
  if (!list || !printerName) return;
  char address[65] = {};
  DWORD kind = 0;
  // Address size 64 keeps the last byte spare. A too-small result is 2, which passes the first
  // test, but nothing was written then, so the zeroed buffer fails the second.
  if (!Port_GetDeviceAddress(printerName, address, 64, &kind) || !address[0]) return;
  address[64] = 0;
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  community[64] = 0;
  auto modelOk = reinterpret_cast<ModelOkFn>(ModelLoad_DeviceEntry("MIB_IsModelOK"));
  auto request = reinterpret_cast<OverlayRequestFn>(ModelLoad_DeviceEntry("MIB_OverlayRequest"));
  auto release = reinterpret_cast<FreeOverlayFn>(ModelLoad_DeviceEntry("MIB_FreeOverlayInfo"));
  if (!modelOk || !request || !release || !modelOk(address)) return;
  auto* answer = static_cast<DeviceOverlayAnswer*>(request(address, 1, community));
  if (!answer) return;
  for (uint32_t i = 0; answer->entries && i < answer->count; ++i) {
    // Works on a copy, so the terminators forced below don't alter the module's answer.
    DeviceOverlayEntry form = answer->entries[i];
    form.name[sizeof form.name - 1] = 0;
    form.description[sizeof form.description - 1] = 0;
    form.location[sizeof form.location - 1] = 0;
    int32_t location = 0;
    OvlForm_GetLocationValue(form.location, &location);
    char name[kDevOvlNameChars + 1];
    // Cut before the lookup, so finding and adding use the same key.
    CopyCut(name, sizeof name, form.name);
    DevOvlEntry* e = DevOvl_FindEntry(list, name, location);
    if (!e) {
      e = DevOvl_AddEntry(list, name, location);
      if (!e) continue;
      // Only a new entry takes the device's description; one already listed keeps its comment and
      // just gets the mark.
      CopyCut(e->comment, sizeof e->comment, form.description);
    }
    e->onDevice = 1;
  }
  release(answer);
}

