// The user's named per-page setting lists of a printer (up to ten): one
// registry key per list under the user's printer key, "InterSheetList<n>",
// with the list's name ("InterSheetListName"), its entry count
// ("ISPageListNum"), each 578-byte entry ("ISPageListData1", 2, ...) and the
// tab-paper settings ("TabSettingData", 36 bytes).  The property sheet, the
// settings export and import and the job reader all use this layout.
//
// A list is an 82-byte header (it travels to the rendering core as a block)
// and a separate entry array; both are allocated with calloc and released
// with PerPageList_Free.
#pragma once
#include <cstddef>
#include <cstdint>

#include "per_page/per_page_records.h"
#include "windows.h"

// ---- A list under an open key.
// Reads the list; missing values leave the name empty, no entries or zero
// tab settings.  Entries are taken while "ISPageListData<n>" values of 578
// bytes can be read, never more than the stored count (and at most
// `maxEntries`); the list is sanitised (PerPageList_Sanitize).  For a job
// (`forJob`) entries that conflict with the job's settings are left out.
// Null only when memory runs out.
PerPageList* PerPageList_ReadKey(HKEY key, DWORD maxEntries = kPerPageMaxEntries, bool forJob = false);
// Writes the list so that a save that stops midway leaves no count promising
// entries that are not there: count 0 first, then the entries, the count and
// the tab settings; entry values beyond the new count are deleted.  TRUE when
// every write succeeded.
BOOL PerPageList_WriteKey(HKEY key, const PerPageList* list);

// ---- A list of a printer for a user.
// The list's key: "Software\<vendor>\<driver>\<printer>\InterSheetList<n>"
// under the user's hive; the printer name is normalised for a user at
// another computer.  A key to write is created when absent; a key to read
// is only opened (null when absent).
HKEY PerPageList_OpenKey(const WCHAR* account, const WCHAR* computer, const WCHAR* vendor, const WCHAR* printer,
                         const WCHAR* driver, int listNumber, bool forWrite);
// A list that was never saved loads as an empty list.  At most the current
// model's entry limit is read (PerPage_EntryLimit).
PerPageList* PerPageList_Load(const WCHAR* account, const WCHAR* computer, const WCHAR* vendor, const WCHAR* printer,
                              const WCHAR* driver, int listNumber, int reserved);
PerPageList* PerPageList_LoadCurrentUser(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver,
                                         int listNumber, int reserved);
BOOL PerPageList_Save(const WCHAR* account, const WCHAR* computer, const WCHAR* vendor, const WCHAR* printer,
                      const WCHAR* driver, int listNumber, const PerPageList* list);
BOOL PerPageList_SaveCurrentUser(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, int listNumber,
                                 const PerPageList* list);

// ---- List operations.
PerPageList* PerPageList_Clone(const PerPageList* list);
void PerPageList_Free(PerPageList* list);
BOOL PerPageList_Append(PerPageList* list, const BYTE* entry);
// The new count; an index at or beyond the count changes nothing.
DWORD PerPageList_Delete(PerPageList* list, DWORD index);
void PerPageList_Swap(PerPageList* list, DWORD first, DWORD second);
// TRUE when an entry inserts tab paper (with needText: and has a tab text).
BOOL PerPageList_HasEntries(const PerPageList* list, int needText);
