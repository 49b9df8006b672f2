// Before the user-setting dialogs open: the device's authentication and
// account-track configuration into the device options, the middle-server
// state refreshed, and the user's stored authentication type and user type
// brought in line with the external-server choice.  Shows nothing; a
// failure leaves the dialogs with what the device options already hold.
#pragma once
#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

struct PageWorkArea;

void DevCom_AcquireUserAuthSettings(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt,
                                    PageWorkArea* work, OEMDEV* dev);

// The user-state alignment after the refresh: `external` whether an
// external server authenticates, `resetBefore` the reset flag read before
// the conversation.
void DevCom_AlignUserState(HANDLE printer, PageWorkArea* work, OEMDEV* dev, int external, int32_t resetBefore);
