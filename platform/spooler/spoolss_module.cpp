// The spooler's router module ("spoolss.dll" in the system folder): the
// identity switches code inside the spooler asks for while it works on a
// client's behalf.
#include "errhandlingapi.h"
#include "handleapi.h"
#include "processthreadsapi.h"
#include "securitybaseapi.h"
#include "vx/module.h"
#include "winerror.h"
#include "winsplp.h"

extern "C" HANDLE WINAPI RevertToPrinterSelf() {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_IMPERSONATE, TRUE, &token)) return nullptr;
  if (!RevertToSelf()) {
    CloseHandle(token);
    return nullptr;
  }
  return token;
}

extern "C" BOOL WINAPI ImpersonatePrinterClient(HANDLE token) {
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const BOOL ok = ImpersonateLoggedOnUser(token);
  CloseHandle(token);
  return ok;
}

namespace {

const bool kRegistered =
    (vx::RegisterStandInModule(u"SPOOLSS.DLL", {{"RevertToPrinterSelf", reinterpret_cast<void*>(&RevertToPrinterSelf)},
                                                 {"ImpersonatePrinterClient",
                                                  reinterpret_cast<void*>(&ImpersonatePrinterClient)}}),
     true);

}  // namespace
