// Favourites on an open property sheet: the default entry that stands for
// the printer's install-time settings, the sheet's list (default entry,
// shared and personal favourites in the user's order), which entry the
// sheet's settings belong to, whether an entry matches them, and applying an
// entry to the sheet (its settings document over the private settings, the
// lists its restore items carry, the default entry's own rules and the
// corrections every change receives).
//
// The private settings record the chosen favourite in `byEasySetKind`
// (0 the default entry, 1 shared, 2 personal, 3 none or changed since) and
// `szEasySetName`.
#pragma once
#include <winnt.h>

#include "easyset/easyset_store.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"
#include "transfer/sections/list_sections.h"
#include "transfer/document/settings_image.h"

enum : BYTE {
  kEasySetKindDefault = 0,
  kEasySetKindShared = 1,
  kEasySetKindPersonal = 2,
  kEasySetKindNone = 3,
};

// The default entry from the printer data "DefaultEasySet" (a settings
// document); null when the value is missing or can't be read.
EasySetRecord* EasySet_LoadDefaultEasySet(HANDLE printer);
// The sheet's list: default entry, shared and personal favourites, the
// user's order, and the entry the settings name when it still matches them
// (then applied again).  Null when the default entry can't be made.
EasySetList* EasySet_LoadList(const PageContext* page, const WCHAR* vendor);
// Selects the entry that the sheet's `byEasySetKind`/`szEasySetName` name;
// with `verify` keeps it only when it matches the settings, and applies it.
void EasySet_SelectFromSettings(const PageContext* page, EasySetList* list, int verify);
void EasySet_Reselect(EasySetList* list, const PageContext* page, int verify);
// 1 when applying the entry would leave the sheet's private settings as they
// are.
int EasySet_MatchesSettings(const PageContext* page, const EasySetRecord* entry);
// Applies the entry to the sheet (nothing when its document can't be read).
void EasySet_ApplyToSheet(const EasySetRecord* entry, const PageContext* page);
// Reads the entry's private-settings section into `settings` and corrects
// it; 1 on success, 0 (settings untouched by the read) on failure.
int EasySet_ReadSettingsInto(const PageContext* page, const EasySetRecord* entry, OEMDEV* settings);

// Settings_FixListPositions (transfer/sections/list_sections.h) with the sheet's
// form and watermark counts.
int Sheet_FixListPositions(const PageContext* page, OEMDEV* settings);
// The overlay switch 4 (the shared folder) goes back to 1 when the device
// options name no shared folder or no file can be made in it.
void Ovl_FixSharedFolderSwitch(const PageContext* page, OEMDEV* settings);

// The lists of the sheet that applying a favourite replaces (restore items
// 3 to 6) are kept by the sheet-list service.  Until it is installed the
// hooks are null and applying leaves those lists as a sheet without them
// would.
struct EasySetSheetLists {
  void (*replaceFormList)(const PageContext* page, const FormListEntry* forms, DWORD count);
  // Ten list pointers; a null pointer keeps that list.
  void (*replacePerPageLists)(const PageContext* page, PerPageList* const* lists);
  void (*replaceSharedWatermarks)(const PageContext* page, const WatermarkRecord* records, DWORD count);
  void (*replacePersonalWatermarks)(const PageContext* page, const WatermarkRecord* records, DWORD count);
  void (*replaceWatermarkOrder)(const PageContext* page, const WatermarkOrderEntry* entries, DWORD count);
};
void EasySet_SetSheetLists(const EasySetSheetLists& hooks);
const EasySetSheetLists& EasySet_SheetLists();
