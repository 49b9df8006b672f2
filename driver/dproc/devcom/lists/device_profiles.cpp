// The device's own colour profiles asked of the device: over SNMP through
// the device module, with the printer's read community and address, or from
// the web service's profile table.
#include "devcom/lists/device_profiles.h"

#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/port_address.h"
#include "model_load/model_load.h"
#include "profile_list/profile_list.h"
#include "user_helpers/user_helpers.h"

namespace {

// Fills the sheet's device profile lists, one per kind, by one of two routes chosen from the
// current model's capabilities. Models with the colour profile source capability are asked through
// the web service; the others, and a sheet without a model context, through the device module with
// address and read community. Both routes yield the same record, which is split by kind into the
// work area and then released.
typedef int(WINAPI *ModelOkFn)(const char *);
typedef void *(WINAPI *ProfileRequestFn)(const char *, const char *);
typedef HLOCAL(WINAPI *FreeProfileFn)(HLOCAL);

template <typename Fn>
Fn DeviceEntry(const char *name) {
  return reinterpret_cast<Fn>(ModelLoad_DeviceEntry(name));
}

}  // namespace

void ProfList_LoadDeviceLists(HWND owner, const PageContext *page) {
  PageWorkArea *work = page ? Sheet_GetWorkArea(page) : nullptr;
  if (!work) return;
  HANDLE printer = Sheet_GetPrinterHandle(page);
  WCHAR name[260] = {};
  Cmn_GetPrinterName(printer, name, 260);
  name[259] = 0;
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  const ModelContext *ctx = Ctx_Current();
  const bool relvane = ctx && ctx->devCap && ctx->devCap->bCapColorProfileSource;
  if (relvane) {
    // Starts null, so a request that sets nothing ends the load here; the SNMP route is not tried
    // instead.
    DeviceProfileList *list = nullptr;
    ProfList_RequestRelvaneProfiles(owner, page, &list);
    if (!list) return;
    for (int k = 0; k < kProfKinds; ++k) ProfList_BuildDevice(k, list, work);
    // This list goes back with LocalFree, the other route's through the module's own release
    // entry, so the two must not be swapped.
    LocalFree(list);
    return;
  }
  auto modelOk = DeviceEntry<ModelOkFn>("MIB_IsModelOK");
  auto request = DeviceEntry<ProfileRequestFn>("MIB_ProfileRequest");
  auto release = DeviceEntry<FreeProfileFn>("MIB_FreeProfileInfo");
  if (!modelOk || !request || !release) return;
  char address[65] = {};
  DWORD length = 0;
  // An address that doesn't fit answers 2 and writes nothing; the empty buffer then stops the
  // load.
  if (!Port_GetDeviceAddress(name, address, 64, &length) || !address[0]) return;
  if (!modelOk(address)) return;
  auto *list = static_cast<DeviceProfileList *>(request(address, community));
  if (!list) return;
  for (int k = 0; k < kProfKinds; ++k) ProfList_BuildDevice(k, list, work);
  release(list);
}
