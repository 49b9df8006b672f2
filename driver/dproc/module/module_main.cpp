// The entry function of VORDEX_U.
#include "cipher/cipher.h"
#include "context/instances.h"
#include "locale_defaults/locale_defaults.h"
#include "model_data/model_data.h"
#include "model_load/model_load.h"
#include "transfer/personal_info.h"
#include "transfer/settings_transfer.h"
#include "windows.h"

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    // The default paper of a model follows the user's country, and the
    // settings-transfer error texts come with the first model loaded.
    ModelDataServices services = Qmd_ModelDataServices();
    services.countryPaperName = Ctx_CopyCountryPaperName;
    services.loadErrorMessages = Qmd_LoadErrorMessages;
    Qmd_SetModelDataServices(services);
    ModelLoadServices load = ModelLoad_Services();
    load.freeErrorMessages = ZUDEROV_FreeErrorMessages;
    ModelLoad_SetServices(load);
    // Passwords a settings import stores are enciphered with the model's key.
    Xfer_SetCredentialCipher(Cipher_EncryptSecret);
    // The model load of this module serves every selection from here on.
    ModelLoad_Install();
  }
  return Module_OnAttachDetach(instance, reason, reserved);
}
