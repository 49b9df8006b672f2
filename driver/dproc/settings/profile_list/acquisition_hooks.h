// Stand-ins for the device-communication services the profile lists use
// until the device-communication room offers them: they answer as a printer
// without those services.  (The SNMP read community comes from the room
// itself: devcom/auth/device_values.h.)
#pragma once
#include <windows.h>

#include "records/devoption.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"

struct IccProfileTable;

// Fills `table` with the device's colour-profile table through the web
// service; answers 0 when nothing was acquired.  The stand-in acquires
// nothing; tests may put a canned acquisition in its place.
typedef int (*IccProfileAcquirer)(HWND owner, HANDLE printer, void *devCom, DevOption *devOption, OEMDEV *privateDevMode,
                                  PageWorkArea *work, IccProfileTable *table);
int DevCom_AcquireIccProfiles(HWND owner, HANDLE printer, void *devCom, DevOption *devOption, OEMDEV *privateDevMode,
                              PageWorkArea *work, IccProfileTable *table);
void DevCom_SetIccProfileAcquirer(IccProfileAcquirer acquirer);  // null: the stand-in
