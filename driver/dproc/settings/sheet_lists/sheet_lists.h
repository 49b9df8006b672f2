// The lists the pages of one property sheet share, loaded once into the
// sheet's work area when the first page starts, written back when the sheet
// is applied and freed when the pages go: the overlay form list, the public
// and private watermarks with their display order, the ten per-page lists,
// the colour-profile lists and the administrator's fixed settings; and, once
// per sheet, the user's stored identity and the middle-server record.  An
// EasySet entry applied to the open sheet replaces the lists through the
// Page_Set* operations.
#pragma once
#include <cstdint>

#include "devcap/devcap.h"
#include "features/option_records.h"
#include "per_page/per_page_records.h"
#include "records/devoption.h"
#include "sheet/sheet.h"
#include "transfer/document/settings_image.h"

// Capacities of the sheet's lists.
inline constexpr LONG kSheetPublicWatermarks = 30;
inline constexpr LONG kSheetPrivateWatermarks = 20;
inline constexpr LONG kSheetWatermarkOrder = 50;

// The text shown when the middle-server settings changed while the sheet
// was open and the sign-in answers could not be stored.
inline constexpr int kMsgInterimNotSaved = 445;

// Services of the device communication the sheet lists use; a null entry
// answers as a printer without the service.
struct SheetListServices {
  // 1 when the device signs users in through an external server.
  int (*usesExternalServerAuth)(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table,
                                int engineOverride);
};
void SheetLists_SetServices(const SheetListServices& services);

// Fills every empty slot; the identity and the middle-server record only
// the first time per sheet; the update count every time.  The answer is
// that of reading the fixed settings (1 when "DD-FixSetting" held a record).
int Page_LoadSheetLists(const PageContext* context);
// Writes every loaded list back, the identity to the user store and the
// middle-server record while its update count is unchanged.  0 when the
// middle-server record was not written because the device's settings
// changed meanwhile (the user has been told), else 1.  `owner` owns that
// message (may be null).
int Page_SaveSheetLists(const PageContext* context, HWND owner = nullptr);
// Frees the sheet's watermark tables and empties their slots.
void SheetLists_FreeWatermarks(PageWorkArea* work);
// Empties every list slot; the once-per-sheet flags stay.
void Page_FreeSheetLists(const PageContext* context);
// Applies the stored identity unless the sheet already did (the caller
// clears bUserStoreLoaded first to force it).
void Page_ReloadStoredIdentity(const PageContext* context);

// ---- Replacing the lists from an EasySet entry.
// The imported overlay entries (1,040-byte records): host form paths are
// added only when they lie inside the user's form folder or the shared form
// folder; network, device and relative paths are refused.  Answers `count`.
int Page_SetOverlayList(const PageContext* context, const FormListEntry* entries, int count);
void Page_SetPublicWatermarks(const PageContext* context, const WatermarkRecord* records, int count);
void Page_SetPrivateWatermarks(const PageContext* context, const WatermarkRecord* records, int count);
void Page_SetWatermarkOrder(const PageContext* context, const WatermarkOrderEntry* entries, int count);
// A null pointer keeps that list.
void Page_SetPerPageLists(const PageContext* context, PerPageList* const* lists);

// 1 when an imported form path may be opened: an absolute drive path that,
// with "." and ".." resolved, lies inside `userFolder` or `sharedFolder`
// (either may be empty).
int SheetLists_IsFormPathAllowed(const WCHAR* path, const WCHAR* userFolder, const WCHAR* sharedFolder);
// The same test against the sheet's own folders: the user's form folder of
// the sheet's printer and the shared form folder of its device options.
int Page_IsFormPathAllowed(const PageContext* context, const WCHAR* path);

// The page-framework hook that runs the lists for a page: loads at
// WM_INITDIALOG, frees at WM_DESTROY, and at PSN_APPLY stores from the
// first page that received it.  Answers 0 (the message goes on).
INT_PTR PageHook_SheetLists(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
