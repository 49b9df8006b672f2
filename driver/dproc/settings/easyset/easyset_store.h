// The EasySet store: a sheet's list of favourites and the values that keep
// them.  Shared favourites live in the printer data ("EasySetDataCnt" and
// 16,384-byte chunks "EasySetData%04d"), personal ones in the same values
// under the user's printer key, next to the display order of all of them
// ("EasySetOrderCnt", "EasySetOrder%02d" = "<personal flag>,<name>").
#pragma once
#include <winnt.h>

#include <cstddef>

#include "transfer/easyset_record.h"
#include "transfer/document/settings_header.h"

constexpr DWORD kEasySetChunkBytes = 16384;
// No store holds more chunks than this (a list of 50 favourites of the
// largest documents fits many times over); a larger count is taken as this.
constexpr DWORD kEasySetMaxChunks = 1024;
constexpr int kEasySetOrderEntries = 50;
constexpr size_t kEasySetOrderChars = 95;

struct EasySetOrderEntry {
  WCHAR name[32];
  int32_t isPersonal;
};
struct EasySetOrderTable {
  int32_t count;
  EasySetOrderEntry entries[kEasySetOrderEntries];
};

// ---- The list.
EasySetList* EasySet_CreateList();
// Frees every entry, the item tips and the list (null is allowed).
void EasySet_FreeList(EasySetList* list);
// Frees every entry; nothing is selected afterwards.
void EasySet_ClearList(EasySetList* list);
// 1 when the magic is "QVES" and the versionnum 1.
int EasySet_IsValidHeader(const SettingsHeader* header);
// Appends an entry the list then owns, marked personal or shared; 0 (and the
// entry stays the caller's) for a null list or entry or a header that is not
// a favourite's.
int EasySet_Append(EasySetList* list, EasySetRecord* entry, int isPersonal);
// A copy in a new allocation (links copied unchanged); null when short.
EasySetRecord* EasySet_CloneRecord(const EasySetRecord* entry);
// The first entry named `name` (case-sensitive) of that kind.
EasySetRecord* EasySet_Find(const EasySetList* list, const WCHAR* name, int isPersonal);
EasySetRecord* EasySet_FindByName(const EasySetList* list, const WCHAR* name, int isPersonal);
EasySetRecord* EasySet_GetHead(const EasySetList* list);
EasySetRecord* EasySet_GetNext(const EasySetRecord* entry);
EasySetRecord* EasySet_GetAt(const EasySetList* list, int n);
// The selected entry.
EasySetRecord* EasySet_GetFirst(const EasySetList* list);
// Selects the entry at 0-based position n; a position without one (-1 too)
// leaves none selected.
EasySetRecord* EasySet_SelectAt(EasySetList* list, int n);
// Selects an entry of the list (1); 0 for one the list does not hold.
int EasySet_SelectRecord(EasySetList* list, EasySetRecord* entry);
int EasySet_CountAll(const EasySetList* list);
ComboItemTip* EasySet_GetItemTips(EasySetList* list);

// ---- The stores.
// Appends the favourites of a stream of stored records; the walk stops at a
// record that is not a favourite's or that runs past the bytes given, and
// keeps what came before.  The number of entries appended.
int EasySet_ParseStream(const BYTE* bytes, size_t size, int isPersonal, EasySetList* list);
void EasySet_ReadSharedList(HANDLE printer, EasySetList* list);
void EasySet_ReadPersonalList(const WCHAR* vendor, const WCHAR* printerName, const WCHAR* driverName,
                              EasySetList* list);
// Writes the shared favourites (the default entry never) through a printer
// handle; 1 on success.
int EasySet_WriteSharedList(const EasySetList* list, HANDLE printer);
// The same through a handle opened to administer the printer; 0 when the
// user may not.
int EasySet_SaveSharedList(const EasySetList* list, const WCHAR* printerName);
int EasySet_SavePersonalList(const EasySetList* list, const WCHAR* vendor, const WCHAR* printerName,
                             const WCHAR* driverName);

// ---- The order.  Reading keeps at most the table's 50 entries; writing
// names every entry of the list, however many.
void EasySet_ReadOrder(const WCHAR* vendor, const WCHAR* printerName, const WCHAR* driverName,
                       EasySetOrderTable* table);
// Re-links the list in the table's order; entries it does not name follow in
// their current order.
void EasySet_ApplyOrder(const EasySetOrderTable* table, EasySetList* list);
int EasySet_SaveOrder(const EasySetList* list, const WCHAR* vendor, const WCHAR* printerName,
                      const WCHAR* driverName);

// 1 when the file is a settings document (text: no control character but a
// tab or a line end) whose header sections read and whose magic is a
// favourite's; the header is copied out when asked for.
int EasySet_ReadFileHeader(const WCHAR* path, SettingsHeader* header);
