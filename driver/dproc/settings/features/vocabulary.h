// The driver's feature vocabulary: the 243 feature keywords in their fixed
// order and the built-in option lists, kept as data.  Every model context owns
// heap copies of the table and of every list (see context/model_context.h);
// the static data here is never written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "features/option_records.h"

inline constexpr size_t kFeatureCount = 243;
inline constexpr size_t kFirstRunListCount = 130;
inline constexpr size_t kSecondRunListCount = 181;
inline constexpr size_t kBuiltinListCount = kFirstRunListCount + kSecondRunListCount;

// The feature keywords in table order.
extern const char* const kFeatureKeywords[kFeatureCount];

// How the records of a built-in list are laid out.
enum class ListKind : uint8_t {
  Option,          // OptionRecord
  Duplex,          // DuplexOptionRecord
  OptionText,      // OptionTextRecord
  OptionTextEx,    // OptionTextExRecord
  SubFeature,      // SubFeatureRecord
  Profile,         // ProfileOptionRecord
  ColorModeName,   // ColorModeName
  ProfileTriple,   // ProfileTriple
  ColumnText,      // ColumnTextRecord
  ColumnWidthText, // ColumnWidthTextRecord
  FontNames,       // 32 wide texts of 32 characters
  Watermarks,      // the built-in watermark records (builtin_tables/)
  ZeroBlock,       // zero-filled block of a stated size
};

// One entry of a built-in list as the source data states it.
// The keyword is held in place: an array of these with no text or profile
// pointers has nothing for the loader to relocate, so its pages are only
// read, and only when the lists are made.
struct ListEntrySource {
  char keyword[40];           // option keyword, key or name ("" allowed)
  int32_t value;
  int32_t extra;              // extra value: duplex u32, i16 of the text-ex kind,
                              // column item number, downloaded flag of profiles
  int32_t extra2;             // duplex u16
  const char16_t* text;       // display text or caption; null when empty
  const char* profiles[3];    // text, image and graphics profile keywords
};

struct BuiltinListDef {
  const char* name;               // feature keyword, or a descriptive name
  ListKind kind;
  uint16_t fixedRecords;          // allocated at this many records; 0 = counted
  uint32_t blockBytes;            // stated size of blocks without records
  uint32_t icon;                  // icon of every record, terminator included
  const ListEntrySource* entries;
  uint16_t entryCount;
  const char* feature;            // feature keyword the list is linked to, or null
  const char* subFeature;         // keyword in the per-page column table, or null
  const char* modelNode;          // model data node that fills the list, or null
};

// Identifiers of the built-in lists, in the order of their context fields:
// the first run, then the second run.
#include "features/builtin_list_ids.h"

extern const BuiltinListDef kBuiltinLists[kBuiltinListCount];
// The position in the feature keywords of each built-in list's feature
// (kBuiltinListCount entries; -1: none), worked out when the driver is built.
extern const int16_t* const kBuiltinListFeature;

// Size of one record of a list kind (0 for the kinds without records).
size_t ListKind_RecordSize(ListKind kind);

// Bytes of the heap copy of a built-in list, terminator and fixed room included.
size_t BuiltinList_Bytes(const BuiltinListDef& def);

// Writes the heap image of a built-in list into `out`, which must hold
// BuiltinList_Bytes(def) zeroed bytes.
void BuiltinList_Fill(const BuiltinListDef& def, void* out);

// Finds a feature in a feature table (walked up to the entry with an empty
// keyword): ASCII case-insensitive, whole keyword.  Null when absent or when
// the table is absent.
FeatureTableEntry* Feature_Find(FeatureTableEntry* table, const char* keyword);

// Walks an option list (stepping by its record size) up to the terminator.
// Null when the list is absent or nothing matches.
OptionRecord* Option_FindByKeyword(OptionRecord* list, const char* keyword);
OptionRecord* Option_FindByValue(OptionRecord* list, int32_t value);
// Record i of a list, stepping by the list's record size.
OptionRecord* Option_At(OptionRecord* list, size_t index);
// Number of records before the terminator.
size_t Option_Count(const OptionRecord* list);

// ASCII case-insensitive compare of two whole keywords.
bool Keyword_EqualsNoCase(const char* a, const char* b);
// The same over at most `limit` characters (texts in fixed fields that need
// not end inside them).
bool Keyword_EqualsNoCaseN(const char* a, const char* b, size_t limit);
