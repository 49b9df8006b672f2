// Waking a sleeping device before the driver talks to it: by wake-on-LAN
// through the device-dependent module, by a wake-up request to the device's
// web service, or both, as the device's wireless-LAN options and the
// printer's settings direct; at most once every 3 seconds per printer.
#pragma once
#include <cstdint>

#include "records/devoption.h"
#include "windows.h"

// Answers of the wireless-LAN table.
int DevCom_MatchWlanRow(const DevOption* opt, int row, int macStored);
// The answer named "OpWLAN_ErpRet" (wake-on-LAN) or "ChkWakeUpDevice"
// (web-service wake-up) of the first matching row; 0 without one.
int DevCom_GetWlanDecision(const DevOption* opt, const char* answer, int macStored);
int DevCom_WlanWantsWakeOnLan(const DevOption* opt, int macStored);
int DevCom_WlanWantsWakeUp(const DevOption* opt, int macStored);

// 1 when at least 3,000 ms passed since this process last asked for the
// printer (the first call always); the time is kept in every case.
int Bidi_IsWakeOnCallDue(const WCHAR* printerName);
// 0 woken, nothing to do or asked again too soon; 16 the device could not
// be woken (no address, no bidirectional library, no wake-up version).
int Bidi_WakeOnCall_Impl(HANDLE printer, const WCHAR* printerName, const DevOption* opt);
int Bidi_WakeDevice(HANDLE printer, const DevOption* opt);
// Before printing with output method 0, 8 or 10: the device's network
// wake-up state is asked (its answer is not used).
int DevCom_IsNetWakeupOutputMethod(int outputMethod);
void DevCom_CheckNetWakeupForOutput(HANDLE printer, const char* address, int outputMethod);
