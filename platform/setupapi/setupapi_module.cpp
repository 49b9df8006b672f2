// Programs that load "Setupapi.dll" by name and bind its calls with
// GetProcAddress find the calls of this library.
#include "setupapi.h"
#include "vx/module.h"

namespace {

// Makes the library's setup calls available by name at run time. SetupExports pairs each listed
// function's name with its address, and initialising kRegistered hands that table over as
// SETUPAPI.DLL before main runs.
#define VX_EXPORT_ENTRY(fn) {#fn, reinterpret_cast<void*>(&fn)}

// The macro takes the name from the identifier itself, so the A or W suffix is part of it. A new
// call must be added to this list as well, or a lookup by name will not find it.
vx::ModuleExports SetupExports() {
  return {VX_EXPORT_ENTRY(SetupOpenInfFileW), VX_EXPORT_ENTRY(SetupOpenInfFileA),
          VX_EXPORT_ENTRY(SetupOpenAppendInfFileW), VX_EXPORT_ENTRY(SetupOpenAppendInfFileA),
          VX_EXPORT_ENTRY(SetupCloseInfFile), VX_EXPORT_ENTRY(SetupGetInfFileListW),
          VX_EXPORT_ENTRY(SetupGetInfFileListA), VX_EXPORT_ENTRY(SetupFindFirstLineW),
          VX_EXPORT_ENTRY(SetupFindFirstLineA), VX_EXPORT_ENTRY(SetupFindNextLine),
          VX_EXPORT_ENTRY(SetupFindNextMatchLineW), VX_EXPORT_ENTRY(SetupFindNextMatchLineA),
          VX_EXPORT_ENTRY(SetupGetLineByIndexW), VX_EXPORT_ENTRY(SetupGetLineByIndexA),
          VX_EXPORT_ENTRY(SetupGetLineCountW), VX_EXPORT_ENTRY(SetupGetLineCountA),
          VX_EXPORT_ENTRY(SetupGetFieldCount), VX_EXPORT_ENTRY(SetupGetStringFieldW),
          VX_EXPORT_ENTRY(SetupGetStringFieldA), VX_EXPORT_ENTRY(SetupGetIntField),
          VX_EXPORT_ENTRY(SetupSetDirectoryIdW), VX_EXPORT_ENTRY(SetupSetDirectoryIdA),
          VX_EXPORT_ENTRY(SetupOpenFileQueue), VX_EXPORT_ENTRY(SetupCloseFileQueue),
          VX_EXPORT_ENTRY(SetupSetFileQueueAlternatePlatformA), VX_EXPORT_ENTRY(SetupInstallFilesFromInfSectionA),
          VX_EXPORT_ENTRY(SetupCommitFileQueueA), VX_EXPORT_ENTRY(SetupPromptReboot),
          VX_EXPORT_ENTRY(SetupInitDefaultQueueCallback), VX_EXPORT_ENTRY(SetupTermDefaultQueueCallback),
          VX_EXPORT_ENTRY(SetupDefaultQueueCallbackA), VX_EXPORT_ENTRY(SetupInstallFromInfSectionA),
          VX_EXPORT_ENTRY(SetupCopyOEMInfA), VX_EXPORT_ENTRY(SetupUninstallOEMInfA),
          VX_EXPORT_ENTRY(SetupGetInfDriverStoreLocationA), VX_EXPORT_ENTRY(SetupDiGetClassDevsW),
          VX_EXPORT_ENTRY(SetupDiEnumDeviceInfo), VX_EXPORT_ENTRY(SetupDiGetDeviceRegistryPropertyW),
          VX_EXPORT_ENTRY(SetupDiOpenDevRegKey), VX_EXPORT_ENTRY(SetupDiDestroyDeviceInfoList)};
}

#undef VX_EXPORT_ENTRY

// The comma expression is there for its side effect; the value is just true. If this object is
// linked from a static library, something must pull it in, or the registration does not run.
const bool kRegistered = (vx::RegisterStandInModule(u"SETUPAPI.DLL", SetupExports()), true);

}  // namespace
