// The sheet object behind every property page and popup, and the accessors
// through which pages reach it.  A page keeps its PROPSHEETPAGE (the page
// context) in DWLP_USER; its lParam points to the sheet object, which is one
// of three layouts told apart by its first two bytes:
//   byte 0 == 0: the UI core's SheetState (byte 1: 1 printer sheet, 0 document);
//   byte 0 != 0: an option-item host record, byte 1 = 1 OptionHostContext,
//                2 OptionHostPrinterContext (any other value: no sheet).
// No other code looks inside a sheet object.
#pragma once
#include <cstddef>
#include <cstdint>

#include <prsht.h>
#include <windows.h>

#include "features/option_records.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "sheet/host_layouts.h"

typedef PROPSHEETPAGEW PageContext;

// The sheet object of a page; null for no page.
void *Sheet_Object(const PageContext *page);

// ---- Accessors (see the file comment for the layouts).
int32_t Sheet_IsUICoreSheet(const PageContext *page);
int32_t Sheet_GetHostKind(const PageContext *page);
int32_t Sheet_GetKindByte(const PageContext *page);
OEMDEV *Sheet_GetPrivateDevMode(const PageContext *page);
DEVMODEW *Sheet_GetPublicDevMode(const PageContext *page);
// INVALID_HANDLE_VALUE (-1) when there is none.
HANDLE Sheet_GetPrinterHandle(const PageContext *page);
DevOption *Sheet_GetDeviceOptions(const PageContext *page);
PageWorkArea *Sheet_GetWorkArea(const PageContext *page);
OEMDEV *Sheet_GetPrivateDevModeCopy(const PageContext *page);
OEMDEV *Sheet_GetPrivateDevModeBackup(const PageContext *page);
DeviceTrayRecord *Sheet_GetTraySettingsArea(const PageContext *page);
// The UI core: the 144 bytes after the device-option record of its working
// DEVMODE; a printer host: its 81-byte user-name area; a host: none.
BYTE *Sheet_GetUserNameArea(const PageContext *page);
int32_t Sheet_GetStateWord(const PageContext *page);
int32_t Sheet_GetStatusValue(const PageContext *page);
DWORD Sheet_GetHostFlags(const PageContext *page);
int32_t Sheet_CanChange(const PageContext *page);
int32_t Sheet_CanChangeAlt(const PageContext *page);
int32_t Sheet_IsDocumentSheet(const PageContext *page);
// There never is a host object in this system: always null.
void *Sheet_GetHostObject(const PageContext *page);
// The host record a page's option-host operations work on: the host itself,
// or the one a printer host points to; null for UI-core sheets.
OptionHostContext *Sheet_GetOptionHost(const PageContext *page);

// The raw default areas of a sheet (the printer's default private section
// and default device options); the default routines of locale_defaults fill
// them.  Null for no page.
OEMDEV *Sheet_DefaultPrivateDevModeArea(const PageContext *page);
DevOption *Sheet_DefaultDevOptionArea(const PageContext *page);

// ---- Setters.
// Stores the popup flag; a non-zero value first saves the current private
// section into the backup area (both must exist).
void Sheet_SetStatusValue(const PageContext *page, int32_t value);
void Sheet_MarkChanged(const PageContext *page);

// ---- N-up helpers over a private section.
int32_t Dm_GetNupSheetOrientation(const OEMDEV *oemdev);
int32_t Dm_GetNupOrientationClass(const OEMDEV *oemdev);
int32_t Dm_GetPosterFactor(const OEMDEV *oemdev);
int32_t Sheet_GetNupSheetOrientation(const PageContext *page);
// The way the sheet lies for its binding edge (0, 1, or -1 for a layout
// without one): the sheet orientation of the N-up layout, as both follow the
// orientation byte and the pages per sheet alike.
int32_t Dm_GetBindingOrientation(const OEMDEV *oemdev);
int32_t Sheet_GetBindingOrientation(const PageContext *page);
// The current model's "Nup_op" list; null for no page.
OptionRecord *Ctx_GetNupOptionList(const PageContext *page);

// ---- Sheet-level helpers.
void Sheet_ResolveDeviceAddress(HWND window, const PageContext *page);
// Fills `address` (limit bytes) with the device address the record's address
// mode names: 0 the printer port's device, 2 the typed address, any other
// mode leaves it unchanged.
void Sheet_CopyDeviceAddress(HWND window, HANDLE printer, const DevOption *devOption, char *address, size_t limit);
int32_t Sheet_HasPerPageEntries(const PageContext *page, int32_t withText);
// A per-page list entry (578 bytes): in use (i32 at 82) and, with withText,
// a non-empty tab text (386 bytes at 86).
int32_t Cmn_IsPerPageEntryValid(const void *entry, int32_t withText);

// ---- The device layer as the sheet helpers reach it.  The device layer
// sits above this library, so the module that shows sheets (the UI module)
// fills the slot at start-up; the wiring test holds every module to it.
struct SheetServices {
  // The device's network address from the printer's port (ANSI, `size`
  // bytes); non-zero on success.
  int (*portGetDeviceAddress)(const WCHAR *printerName, char *buffer, DWORD size);
};
void Sheet_SetServices(const SheetServices &services);
const SheetServices &Sheet_Services();
