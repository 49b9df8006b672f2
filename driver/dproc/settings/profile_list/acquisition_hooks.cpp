/*
 * Passes a request for the colour-profile table on to the installed acquirer, and answers 0 with
 * the table untouched while none is set.
 */
#include "profile_list/acquisition_hooks.h"

namespace {
IccProfileAcquirer g_acquirer = nullptr;
}

int DevCom_AcquireIccProfiles(HWND owner, HANDLE printer, void *devCom, DevOption *devOption, OEMDEV *privateDevMode,
                              PageWorkArea *work, IccProfileTable *table) {
  if (g_acquirer) return g_acquirer(owner, printer, devCom, devOption, privateDevMode, work, table);
  return 0;
}

void DevCom_SetIccProfileAcquirer(IccProfileAcquirer acquirer) { g_acquirer = acquirer; }
