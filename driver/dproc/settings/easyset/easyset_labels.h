// The labels the model gives settings where it lists a favourite's
// settings: the "Easy_ShowSetting" texts ("ES_" and the setting's keyword),
// held in a table that each user loads for itself, so two dialogs of one
// model never free each other's texts.
#pragma once
#include <windows.h>

#include <cstdint>

#include "lookup_misses/code_place.h"
#include "qmd/qmd_file.h"

constexpr int kListingKeyBytes = 260;
constexpr int kListingTextUnits = 260;

#pragma pack(push, 1)
struct EasySetListingEntry {
  CHAR key[kListingKeyBytes];     // "ES_" keyword, ANSI
  WCHAR text[kListingTextUnits];  // its display text
};
#pragma pack(pop)
static_assert(sizeof(EasySetListingEntry) == 780);

struct EasySetListingTable {
  int32_t count;                 // 0 when nothing is loaded
  EasySetListingEntry* entries;  // count entries in one locked global block, or null
  HGLOBAL block;
};

// Loads the "Easy_ShowSetting" texts of the current model from VORDEX_D.QMD
// beside this module (freeing what the table held); an empty table when the
// file, the node or memory is missing.
void EasySetSummary_LoadTable(EasySetListingTable* table);
// The same from an open model database.
void EasySetSummary_LoadTableFrom(EasySetListingTable* table, QmdFile* file);
void EasySetSummary_FreeTable(EasySetListingTable* table);
// The text of a key (ASCII case ignored, the first entry wins); empty when
// the table lacks it.  At most size - 1 units; nothing for a null buffer.
void EasySetSummary_GetText(const EasySetListingTable* table, const char* key, WCHAR* out, int size);
// The same for a text the listing shows: an empty answer is a lookup miss of
// the caller's place.
void EasySetSummary_ReadText(const EasySetListingTable* table, const char* key, WCHAR* out, int size,
                             const CodePlace& where = CodePlace::current());
