// The Stamp/Composition page's table of the overlays stored on the device:
// one row of display texts and one display name per overlay number, filled
// from the list the device reports; and the page's acquisition of the
// device's header/footer settings.  The Device Overlay Information and
// Header/Footer Detail dialogs call the two acquisitions too.
#pragma once
#include <cstddef>
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "lookup_misses/code_place.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "windows.h"

#pragma pack(push, 1)
// One overlay of the device's list (texts are byte strings, the name UTF-8).
struct RlvaOverlayEntry {
  uint32_t nNumber;  // 1 to 100
  uint8_t bPresent;
  char szName[32];
  char szPaper[32];
  char szOrientation[32];
  char szColor[32];
  uint8_t reserved133;
  int16_t nYear;
  char szMonth[8];
  char szDay[8];
  char szResolution[32];
};
struct RlvaOverlayList {
  int16_t nCount;
  uint8_t reserved2[2];
  RlvaOverlayEntry entries[kDeviceOverlayCount];
};
#pragma pack(pop)
static_assert(sizeof(RlvaOverlayEntry) == 184);
static_assert(offsetof(RlvaOverlayEntry, bPresent) == 4 && offsetof(RlvaOverlayEntry, szPaper) == 37);
static_assert(offsetof(RlvaOverlayEntry, szOrientation) == 69 && offsetof(RlvaOverlayEntry, szColor) == 101);
static_assert(offsetof(RlvaOverlayEntry, nYear) == 134 && offsetof(RlvaOverlayEntry, szMonth) == 136);
static_assert(offsetof(RlvaOverlayEntry, szDay) == 144 && offsetof(RlvaOverlayEntry, szResolution) == 152);
static_assert(sizeof(RlvaOverlayList) == 18404 && offsetof(RlvaOverlayList, entries) == 4);
constexpr DWORD kRlvaHeaderFooterBytes = 20004;

// The device acquisitions the table and the header/footer combo use:
// (page, printer, the sheet's communication object, device options, private
// settings, work area) -> nonzero when the device's record was written into
// the work area's buffer.  Until the device-communication room offers them
// they answer as a printer without those services (0); a program or test
// installs them here.
typedef int (*WO_DeviceAcquisition)(HWND page, HANDLE printer, void* devCom, DevOption* devOption, OEMDEV* settings,
                                    PageWorkArea* work);
struct WO_DeviceServices {
  WO_DeviceAcquisition overlayList;
  WO_DeviceAcquisition overlayListEx;
  WO_DeviceAcquisition headerFooter;
  WO_DeviceAcquisition headerFooterEx;
  // Takes the device's header/footer settings into the "HFE_SelectDevSetting"
  // option texts; nothing while absent.
  void (*takeHeaderFooter)(HWND page, const PageContext* context);
};
void WO_SetDeviceServices(const WO_DeviceServices& services);

// The text of the first row whose keyword equals `keyword` (without case) of
// a text table ended by an empty keyword, at most capacity - 1 characters;
// the buffer is emptied first.  A text the model lacks is a lookup miss of
// the caller's place.
void WO_LookupDevOvlText(const ControlTextRecord* table, const char* keyword, WCHAR* out, size_t capacity,
                         const CodePlace& where = CodePlace::current());
// The display text keyword of a device keyword of the paper, orientation,
// colour or resolution list; "DevOvl_Unknown" for one in no list.
const char* WO_DevOvlTextKey(const char* deviceKeyword);

// The sheet's 100 display names (allocated at the first use); null without
// a work area or memory.
WCHAR (*WO_DeviceOverlayNames(PageWorkArea* work))[100];
void WO_ReleaseDeviceOverlayNames(PageWorkArea* work);

void WO_ResetDeviceOverlayTable(HWND page, const PageContext* context);
void WO_ParseDeviceOverlayList(HWND page, const PageContext* context);
// Refills the table from the device (form 0 the standard acquisition, else
// the second form); 1 when the device answered.
int DevOvl_LoadDeviceList(HWND page, const PageContext* context, int form);
// Reads the device's header/footer settings; 1 when it answered.
int WO_AcquireHeaderFooter(HWND page, const PageContext* context, int form);
