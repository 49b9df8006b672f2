// The entry function of VORDEX_U.
#include "context/instances.h"
#include "model_data/model_data.h"
#include "model_load/model_load.h"
#include "transfer/settings_transfer.h"
#include "windows.h"

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  // The model load of this module serves every selection from here on.
  if (reason == DLL_PROCESS_ATTACH) {
    // The settings-transfer error texts come with the first model loaded.
    ModelDataServices data = Qmd_ModelDataServices();
    data.loadErrorMessages = Qmd_LoadErrorMessages;
    Qmd_SetModelDataServices(data);
    ModelLoadServices load = ModelLoad_Services();
    load.freeErrorMessages = ZUDEROV_FreeErrorMessages;
    ModelLoad_SetServices(load);
    ModelLoad_Install();
  }
  return Module_OnAttachDetach(instance, reason, reserved);
}
