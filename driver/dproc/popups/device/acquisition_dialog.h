// Acquisition Setting: whether and from which device the driver acquires
// device information, the SNMP read community, the driver's own device
// password and the use of the system's proxy.  The device settings live in
// the sheet's device options; the community and the password wait with the
// sheet and reach printer data, enciphered, only when the printer sheet is
// applied.
#pragma once
#include <windows.h>

#include <string>

#include "sheet/sheet.h"

INT_PTR CALLBACK AcquisitionSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The community the sheet's work area holds when it differs from the one
// stored: 1 with the text.
int Acquisition_PendingCommunity(const PageContext *page, std::u16string *community);
// At the printer sheet's apply: a changed community (an empty one too) is
// enciphered and written as printer data "SNMPReadCommunityName"; 1 when
// nothing changed or it was written.  A sheet closed without apply writes
// nothing: the typed text goes with its work area.
int Acquisition_ApplyPendingCommunity(const PageContext *page);

void AcquisitionDialog_Install();
