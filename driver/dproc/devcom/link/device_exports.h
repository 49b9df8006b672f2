// The device-dependent module's exports that the device link calls, declared
// once for the module that defines them and the link that binds them by
// name, so that both agree on every type.
#pragma once
#include <cstdint>

#include "devcom/link/device_items.h"
#include "records/devoption.h"
#include "vx/bdc_records.h"
#include "windows.h"

extern "C" {
int WINAPI DDProc_GetPrinterIPAddress(const WCHAR* printerName, const DevOption* opt, char* buffer, unsigned size,
                                      DWORD* needed);
void* WINAPI DDProc_GetPrinterStatus_USB(HANDLE printer);
void* WINAPI DDProc_DeletePrinterStatus_USB(void* block);
int WINAPI DDProc_IsSupportModel_USB(HANDLE printer, void* block);
int WINAPI DDProc_IsEnableBdcLib();
int WINAPI DDProc_OptionRequest_USB(HANDLE printer, void* block, UINT count, MibOptionItem* items);
int WINAPI DDProc_InputTrayStatus_USB(HANDLE printer, void* block, UINT count, TrayStatusItem* items);
BOOL WINAPI DDProc_GetPrinterInfo_MIB2(int bits, int skipModelCheck, const char* address, int* status,
                                       int optionCount, MibOptionItem* options, int trayCount, TrayStatusItem* trays,
                                       const char* community, int* commResult, HANDLE printer, int* groupStatus,
                                       int relvaneKind, int variant, void* relvaneOut, void* authOut,
                                       void* encryptionOut, void* entryPapersOut, unsigned* entryPaperCount);
// Whether the device at the address may be asked with the community.
int WINAPI MIB_IsAccessOK(const char* address, const char* community);
// Whether the device at the address is a model of this driver.
int WINAPI MIB_IsModelOK(const char* address);
// Asks the device for the levels and states of `count` consumables.
int WINAPI MIB_MrkSupRequest(const char* address, UINT count, ConsumableItem* items, const char* community);
int WINAPI DDProc_EntryPaperNameStatus(const char* address, int* count, EntryPaperItem* out, const char* community,
                                       HANDLE printer, int* groupStatus, const vx::bdc::EntryPaperEntry* prefetched,
                                       int prefetchedCount);
int WINAPI DDProc_BdcGroupTableCnt();
void WINAPI DDProc_SendWOL(const char* address, const char* community, const char* mac);
void WINAPI DDProc_GetDevNetWakeup(const char* address, const char* community);
}
