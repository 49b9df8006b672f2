// The option lists derived from the model database and the view over a list
// of option records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "features/option_records.h"
#include "qmd/qmd_file.h"

struct CmnDevCap;

// ---------------------------------------------------------------------------
// Derived option lists.
int32_t Qmd_LoadDestinations(QmdFile* file, uint16_t kind);
void Qmd_LoadBindingEdgeLists(QmdFile* file);
void Qmd_LoadPureBlackList(QmdFile* file);
void Qmd_LoadSimulationProfiles(QmdFile* file);
int32_t CmnDevCap_ApplyStaplePunchPositions(CmnDevCap* cap);

// A view over a list of option records of one size, ending at (and counting)
// the first record with an empty keyword.
struct RecordListView {
  OptionRecord* records;
  int32_t count;
};
RecordListView* RecList_Init(RecordListView* view, OptionRecord* first);
int32_t RecList_CountRecords(const OptionRecord* first);
int32_t RecList_Find(const RecordListView* view, const char* keyword);
bool RecList_IsValidIndex(const RecordListView* view, int32_t position);
OptionRecord* RecList_At(const RecordListView* view, int32_t position);
bool RecList_RemoveAt(RecordListView* view, int32_t position);
bool RecList_InsertAt(RecordListView* view, int32_t position, const OptionRecord* record);
int32_t RecList_LastIndex(const RecordListView* view);
