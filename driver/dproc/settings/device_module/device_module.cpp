/*
 * Keeps one table of entry points taken from a separately loaded DLL. Binding walks the list of
 * export names and stores each address at the same index, lookups search that list for the name,
 * and releasing empties the table. Before a successful bind and after a release, every lookup
 * gives null.
 */
#include "device_module/device_module.h"

#include <cstring>

#include "file_damage/file_damage.h"
#include "libloaderapi.h"
#include "qmd/module_path.h"
#include "text_blocks/text_block.h"

// The position of a name is its index in the binding's entry array, so both must keep the same
// order and count.
const char* const kDeviceModuleExportNames[kDeviceModuleExports] = {
    "DrawPrinterView",
    "MIB_IsAccessOK",
    "MIB_IsModelOK",
    "MIB_OptionRequest",
    "MIB_MrkSupRequest",
    "MIB_OverlayRequest",
    "MIB_FreeOverlayInfo",
    "MIB_ProfileRequest",
    "MIB_FreeProfileInfo",
    "GET_MrkSupItemList",
    "DrawLogoImage",
    "DrawLogoVersionTab",
    "DDProc_DeviceCapabilities",
    "DDProc_DlgProc",
    "DDProc_FeatureNameItemTable",
    "DDProc_FeatureNameValuePtr",
    "DDProc_GetPrinterIPAddress",
    "DDProc_EntryPaperNameStatus",
    "DDProc_IsEnableBdcLib",
    "DDProc_GetPrinterInfo_MIB2",
    "DDProc_GetDevRelvaneConf",
    "DDProc_GetDevAuthCapability",
    "DDProc_GetDevEncryptionSetting",
    "DDProc_SendWOL",
    "DDProc_GetDevNetWakeup",
    "DDProc_GetPrinterStatus_USB",
    "DDProc_DeletePrinterStatus_USB",
    "DDProc_IsSupportModel_USB",
    "DDProc_OptionRequest_USB",
    "DDProc_InputTrayStatus_USB",
    "DDProc_Chk_ChangeMessage_Staple",
    "DDProc_Chk_ChangeMessage_Punch",
    "DDProc_Chk_AvailablePunch",
    "DDProc_Chk_AvailableStaple",
    "DDProc_BdcGroupTableCnt",
};

namespace {

// A null module means unbound.
DeviceModuleBinding g_device{};

// The type is lost here; a caller must cast the pointer back to the function's real signature.
void* Export(HMODULE module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

}  // namespace

const DeviceModuleBinding& ModelLoad_DeviceModule() { return g_device; }

void* ModelLoad_DeviceEntry(const char* name) {
  // A null name skips the loop and gives null.
  for (size_t i = 0; name && i < kDeviceModuleExports; ++i)
    if (strcmp(kDeviceModuleExportNames[i], name) == 0) return g_device.entry[i];
  return nullptr;
}

// A failed attempt leaves the table unbound, so a later call tries again.
void DeviceModule_Bind() {
  if (g_device.module) return;
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.DLL", path, MAX_PATH)) return;
  // A device module that is there but is no module is noted as damaged.
  HMODULE m = Damage_LoadModule(path);
  if (!m) return;
  g_device.module = m;
  for (size_t i = 0; i < kDeviceModuleExports; ++i) g_device.entry[i] = Export(m, kDeviceModuleExportNames[i]);
}

// Pointers fetched earlier must not be called after this, as the DLL may be unloaded.
void DeviceModule_Release() {
  if (g_device.module) FreeLibrary(g_device.module);
  g_device = DeviceModuleBinding{};
}
