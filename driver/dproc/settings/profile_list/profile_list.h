// The user's three colour-profile lists (RGB source, simulation and
// destination profiles) kept per printer in the user's registry, the lists
// the pages of a sheet share, and the device's own profiles turned into list
// entries.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"

// A sheet list and an edit copy hold at most this many records; the profile
// dialog lets a list grow to kProfileDialogEntries.
constexpr DWORD kProfileBlockEntries = 12;
constexpr DWORD kProfileDialogEntries = 10;
constexpr DWORD kProfileBlockBytes = kProfileBlockEntries * sizeof(ColorProfileEntry);
static_assert(kProfileBlockBytes == 2064);

enum ProfileKind : int { kProfRgbSource = 0, kProfSimulation = 1, kProfDestination = 2, kProfKinds = 3 };

#pragma pack(push, 1)
// One profile the device reports (ANSI texts, NUL-terminated).
struct DeviceProfileEntry {
  CHAR szProfileName[128];
  CHAR szDownloadName[128];
  CHAR szLocation[32];  // a keyword of the model's profile locations
  DWORD dwColorSpace;   // 6 RGB, 10 CMYK, 0 none
};
static_assert(sizeof(DeviceProfileEntry) == 292);
static_assert(offsetof(DeviceProfileEntry, szLocation) == 256 && offsetof(DeviceProfileEntry, dwColorSpace) == 288);

// One entry of the device's colour-profile table as the web-service client
// hands it over (268 bytes).
struct IccProfileRow {
  BYTE abReserved0[4];
  CHAR szState[32];        // "On" marks a usable profile
  CHAR szProfileName[64];
  CHAR szDownloadName[64];
  CHAR szStorage[32];      // "DownloadHdd", "DownloadFlashRom", "DownloadRam"
  CHAR szClass[32];        // "Scnr", "Mntr" or "Prtr"
  CHAR szColorSpace[32];   // "RGB" or "CMYK"
  BYTE abReserved260[8];
};
static_assert(sizeof(IccProfileRow) == 268);
static_assert(offsetof(IccProfileRow, szState) == 4 && offsetof(IccProfileRow, szProfileName) == 36);
static_assert(offsetof(IccProfileRow, szDownloadName) == 100 && offsetof(IccProfileRow, szStorage) == 164);
static_assert(offsetof(IccProfileRow, szClass) == 196 && offsetof(IccProfileRow, szColorSpace) == 228);

constexpr int kIccTableRows = 20;
struct IccProfileTable {
  uint16_t wCount;
  BYTE abReserved2[2];
  IccProfileRow rows[kIccTableRows];
};
static_assert(sizeof(IccProfileTable) == 5364 && offsetof(IccProfileTable, rows) == 4);
#pragma pack(pop)

// The device's profiles: one block holding this head and then the entries,
// RGB source first, then simulation, then destination.  The device module's
// own lists have the same shape; they are released with its free routine.
struct DeviceProfilePart {
  DWORD count;
  DWORD dwPad;
  DeviceProfileEntry *entries;
};
struct DeviceProfileList {
  DeviceProfilePart parts[kProfKinds];
};
static_assert(sizeof(DeviceProfileList) == 48);

// ---- The user's lists in the registry.
// Each reader allocates a zero-filled 12-record block into *list (null when
// that fails) and reads the stored list into it.  The caller sets *count to 0
// first; it is left alone when nothing is stored, and never exceeds the
// block.  Every name read is terminated within its field.  Results: 0 or a
// Windows error.
LONG ProfList_ReadRgbSource(HANDLE printer, ColorProfileEntry **list, DWORD *count);
LONG ProfList_ReadSimulation(HANDLE printer, ColorProfileEntry **list, DWORD *count);
LONG ProfList_ReadDestination(HANDLE printer, ColorProfileEntry **list, DWORD *count);
LONG ProfList_Read(int kind, HANDLE printer, ColorProfileEntry **list, DWORD *count);

// Each writer stores the records (at most a block's worth) first and the
// count last, then removes values of higher indexes, so a list cut short by a
// failing write still reads as the list it was.  0 or a Windows error.
LONG ProfList_WriteRgbSource(HANDLE printer, const ColorProfileEntry *list, DWORD count);
LONG ProfList_WriteSimulation(HANDLE printer, const ColorProfileEntry *list, DWORD count);
LONG ProfList_WriteDestination(HANDLE printer, const ColorProfileEntry *list, DWORD count);
LONG ProfList_Write(int kind, HANDLE printer, const ColorProfileEntry *list, DWORD count);

// The registry key of one list: "Software\<vendor>\<driver>\<printer>\Printer
// Resident\<list>\"; false when a name cannot be read or the path does not fit.
bool ProfList_KeyPath(int kind, HANDLE printer, WCHAR *out, size_t capacity);

// What the writers call to store a value; tests put a failing one in place.
typedef LSTATUS(WINAPI *ProfListSetValueFn)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE *, DWORD);
void ProfList_SetValueWriter(ProfListSetValueFn fn);  // null: the registry's own

// The list text of a user profile: "<download name> (<profile name>)
// <location>", or "<download name> <location>" without a profile name; the
// location is the display text of the model's profile location of the
// record's dwSrcType (empty when none).  Cut to `capacity` - 1 units and
// terminated; names are read only up to their field's end.  1, or 0 without
// room.
int ProfList_FormatItem(const ColorProfileEntry *record, WCHAR *text, size_t capacity);

// ---- The lists the pages of a sheet share, kept in its page work area.
// Sheet lists (read once per sheet), the profile dialog's edit copies and
// the device lists.
ProfileListSlots *ProfList_Slots(PageWorkArea *work);
// Reads the three sheet lists whose block is still missing.
void ProfList_LoadSheetLists(HANDLE printer, PageWorkArea *work);
// Writes back every sheet list that is loaded.
void ProfList_StoreSheetLists(HANDLE printer, PageWorkArea *work);
// Frees the sheet lists (they read again at the next load).
void ProfList_FreeSheetLists(PageWorkArea *work);

// ---- Device lists.
// Rebuild the work area's device list of their kind from the same part of
// `device`: entries whose location keyword the model does not list are
// dropped, names are cut to 40 characters.
void ProfList_BuildDeviceRgbSource(const DeviceProfileList *device, const PageContext *page);
void ProfList_BuildDeviceSimulation(const DeviceProfileList *device, const PageContext *page);
void ProfList_BuildDeviceDestination(const DeviceProfileList *device, const PageContext *page);
void ProfList_FreeDeviceRgbSource(const PageContext *page);
void ProfList_FreeDeviceSimulation(const PageContext *page);
void ProfList_FreeDeviceDestination(const PageContext *page);
// The builders and the release over a work area directly.
void ProfList_BuildDevice(int kind, const DeviceProfileList *device, PageWorkArea *work);
void ProfList_FreeDevice(int kind, PageWorkArea *work);

// The value of the model's profile location whose keyword equals `keyword`
// (exactly); false for an empty keyword, no match or no location list.
bool ProfList_FindLocationValue(const char *keyword, LONG *value);
// The location keyword of a storage word of the web service ("" for any
// word it does not know).
const char *ProfList_MapStorageKeyword(const char *storage);
// Turns the device's profile table into a device list (LocalAlloc; released
// with LocalFree); *out stays null when memory runs out.
void ProfList_ConvertIccTable(const IccProfileTable *table, DeviceProfileList **out);
// Asks the device's web service for its profile table and converts it;
// answers what the acquisition answered (0 without a list when memory runs out).
int ProfList_RequestRelvaneProfiles(HWND owner, const PageContext *page, DeviceProfileList **out);
