// The installed machine type and phase of a printer (the device options
// "OpMachine" and "OpMachinePhase") and what the model says of them: the
// device's interface version per type and phase ("RLVAVersion" of the
// model's machine information) and whether the device's answers may be
// cached ("Cache").  Pure look-ups in the model's tables; nothing here talks
// to the device.
#pragma once
#include <cstdint>

#include "model_defaults/model_defaults.h"
#include "records/devoption.h"

struct CmnDevCap;

// Keywords equal without regard to ASCII case over the longer text.
bool DevCom_SameKeyword(const char* a, const char* b);

// Values of "OpMachine": their number, the keyword and display text of value n
// (null for a missing table or option, or n out of range).
int DevCom_GetMachineTypeCount(const DeviceOptionEntry* table);
const char* DevCom_GetMachineTypeName(const DeviceOptionEntry* table, int n);
const char16_t* DevCom_GetMachineTypeText(const DeviceOptionEntry* table, int n);
// The same for "OpMachinePhase".
int DevCom_GetMachinePhaseCount(const DeviceOptionEntry* table);
const char* DevCom_GetMachinePhaseName(const DeviceOptionEntry* table, int n);
const char16_t* DevCom_GetMachinePhaseText(const DeviceOptionEntry* table, int n);
// The keyword of the value the device options select, or null.
const char* DevCom_GetInstalledMachineType(const DevOption* options, const DeviceOptionEntry* table);
const char* DevCom_GetInstalledMachinePhase(const DevOption* options, const DeviceOptionEntry* table);
// Position of a phase among the "OpMachinePhase" values; -1 when none.
int DevCom_FindMachinePhaseIndex(const DeviceOptionEntry* table, const char* phase);

// The "RLVAVersion" and "Cache" texts of a machine type, or null.
const char* DevCom_FindRelvaneVersionList(const CmnDevCap* cap, const char* machine);
const char* DevCom_FindCacheList(const CmnDevCap* cap, const char* machine);

// One item of a parsed version list.
struct VersionListNode {
  char* item;
  double version;
  int32_t cacheEnabled;
  VersionListNode* next;
};
// Parses a comma-separated version list (and the cache list read in step);
// null for a null text.  Free with DevCom_FreeVersionList.
VersionListNode* DevCom_ParseVersionList(const char* versions, const char* cache);
void DevCom_FreeVersionList(VersionListNode* chain);
// The version / cache flag of a phase: the first item for a one-item chain or
// a negative index, 0 beyond the end.
double DevCom_VersionAt(const VersionListNode* chain, int phase);
int32_t DevCom_CacheFlagAt(const VersionListNode* chain, int phase);

// The interface version of a machine type and phase (phase may be null); 0
// when the type has no version list.
double DevCom_LookupRelvaneVersion(const CmnDevCap* cap, const DeviceOptionEntry* table, const char* machine,
                                   const char* phase);
double DevCom_LookupRelvaneVersionAndCache(const CmnDevCap* cap, const DeviceOptionEntry* table,
                                           const char* machine, const char* phase, int32_t* cacheEnabled);
// The version of the installed machine type and phase.
double DevCom_GetRelvaneVersion(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table);
// 0 for the versions that know no driver requests (0, 3.0, 3.1, 3.3, 4.0,
// 51.1), else 1.
int DevCom_IsDriverRequestVersion(double version);
// 1 when a version list holds more than one item (a version per phase).
int DevCom_IsPhaseDependentVersion(const char* versions);
// 1 when a list text holds no comma.
int DevCom_IsSingleItemList(const char* text);

// The printable width of the installed machine type: the first key of its
// machine information that begins with "PrintableWidth" sets the current
// model's printable width.  Nothing changes when the option, the entry or
// the key is missing.
void Paper_LoadPrintableWidth(const DevOption* options, const DeviceOptionEntry* table);
