// Where the parts of a settings image live outside a settings document: the
// user's registry key of the printer (per-page lists, private watermarks and
// their order, overlay forms, per-user values, output method and user type)
// and the printer's data (public watermarks, custom papers).
//
// Stored lists are written records first and count last, and values beyond
// the new count are removed, so a write that stops midway never leaves a
// count that promises records which are not there.
#pragma once
#include "transfer/document/settings_image.h"

// The user's key of a printer under HKEY_CURRENT_USER (Ctx_PrinterUserKey of
// the printer name without its leading backslashes); false when it does not
// fit `cch` characters.
bool Store_PrinterUserKey(const WCHAR* driver, const WCHAR* printer, WCHAR* out, DWORD cch);

// Per-user DWORD values of the printer key ("ExcelJobCtrl", "AuthUseEngine",
// ...); `dflt` when the user has none.
DWORD Store_ReadUserDword(const WCHAR* userKey, const WCHAR* subkey, const WCHAR* value, DWORD dflt);
bool Store_WriteUserDword(const WCHAR* userKey, const WCHAR* subkey, const WCHAR* value, DWORD data);

// Per-page setting lists 1 to 10 ("InterSheetList<n>").
void Store_LoadPerPageLists(const WCHAR* userKey, SettingsImage* image);
bool Store_SavePerPageLists(const WCHAR* userKey, const SettingsImage* image);

// Overlay forms of the user ("FormCount", "Form%d").
bool Store_LoadForms(const WCHAR* userKey, int overlayMode, SettingsImage* image);
// Replaces the user's forms; host-file forms whose file is missing are left
// out.  The number of forms kept into `*added`.
bool Store_SaveForms(const WCHAR* userKey, int overlayMode, const SettingsImage* image, DWORD* added);

// The user's three colour-profile lists into the image's profile slots:
// those the sheet's work area holds (when given and loaded), else the user's
// stored lists.  The settings document never carries them.
struct PageWorkArea;
void Store_LoadProfileLists(HANDLE printer, const PageWorkArea* work, SettingsImage* image);

// Watermarks: public ones in printer data, private ones and the display
// order in the user's key.  Records read are terminated in every text field.
bool WMark_ReadPublic(HANDLE printer, SettingsImage* image);
bool WMark_WritePublic(HANDLE printer, const WatermarkRecord* records, DWORD count);
bool WMark_ReadPrivate(const WCHAR* userKey, SettingsImage* image);
bool WMark_WritePrivate(const WCHAR* userKey, const WatermarkRecord* records, DWORD count);
// The display order of the image's public and private watermarks: the
// user's stored entries that name one of them (each at most once), then the
// watermarks no entry names, public before private.  Needs the two lists
// read first.
bool WMark_ReadOrder(const WCHAR* userKey, SettingsImage* image);
// One order entry names a watermark: both keys set and equal, or both empty
// and the name equal to the title.
bool WMark_IsSame(const WatermarkOrderEntry& entry, const WatermarkRecord& record);
// Gives a printer that holds fewer public watermarks than the model brings
// the model's built-in ones: those it lacks (by key) are added after its own
// list, which stays as it is.
void WMark_RegisterDefaults(HANDLE printer);
// Opens the printer with full access and registers the defaults; 0 when it
// cannot be opened, else the result of closing it.  The printer's model must
// be current.
int Prc_RegDefWMark(const WCHAR* printerName);
bool WMark_WriteOrder(const WCHAR* userKey, const WatermarkOrderEntry* entries, DWORD count);

// The printer's "CustomPaperData" (1,002 bytes); an absent value gives zeros.
bool Store_ReadCustomPaper(HANDLE printer, BYTE* block);
bool Store_WriteCustomPaper(HANDLE printer, const BYTE* block);
