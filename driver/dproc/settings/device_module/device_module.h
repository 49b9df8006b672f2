// The device-dependent module VORDEX_D.DLL beside the UI module, bound once
// for every model that holds it.
#pragma once
#include <cstddef>

#include "windows.h"

// The device-dependent module VORDEX_D.DLL, bound by name: each of its 35
// entry points may be missing (null).
inline constexpr size_t kDeviceModuleExports = 35;
extern const char* const kDeviceModuleExportNames[kDeviceModuleExports];
struct DeviceModuleBinding {
  HMODULE module;
  void* entry[kDeviceModuleExports];  // in the order of kDeviceModuleExportNames
};
const DeviceModuleBinding& ModelLoad_DeviceModule();
// The entry point of that name; null when it is missing or not one of them.
void* ModelLoad_DeviceEntry(const char* name);
// Loads the module and looks up its entry points, unless it is bound.
void DeviceModule_Bind();
// Unbinds it (the last model that held it let go).
void DeviceModule_Release();
