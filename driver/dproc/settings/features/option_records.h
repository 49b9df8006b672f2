// Record kinds of the feature vocabulary: the feature table entry and the
// option records that every option list is made of.  These layouts are shared
// by every driver module and by the model data loader, so they are plain packed
// records with pinned sizes.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The head every option record starts with.  A list ends with a record whose
// keyword is empty; readers step through a list by `size`.
struct OptionRecord {
  uint32_t size;      // byte size of one record of this list
  char keyword[32];   // option keyword, ANSI, NUL-terminated
  int32_t value;      // value as stored in the settings
  uint32_t mark;      // nonzero while the constraint engine forbids the option
  uint32_t icon;      // system icon drawn beside a marked option
};

struct DuplexOptionRecord {
  OptionRecord head;
  uint32_t extraValue;
  uint16_t extraFlag;
};

struct OptionTextRecord {
  OptionRecord head;
  char16_t text[48];  // display text
};

struct OptionTextExRecord {
  OptionRecord head;
  char16_t text[48];
  int16_t extra;
};

struct SubFeatureRecord {
  OptionRecord head;
  char16_t text[48];
  OptionRecord* list;  // option list of this sub-feature
};

struct ProfileOptionRecord {
  OptionRecord head;
  char16_t text[48];
  char textProfile[32];
  char imageProfile[32];
  char graphicsProfile[32];
  uint16_t downloaded;  // 1 for a profile downloaded to the device
};

// Records of built-in lists that do not start with the option head.
struct ColorModeName {
  int32_t value;
  char name[32];  // empty name ends the list
};

struct ProfileTriple {
  int32_t value;  // -1 ends the list
  char text[32];
  char image[32];
  char graphics[32];
};

struct ColumnTextRecord {
  char16_t caption[48];
  char key[32];  // empty key ends the list
};

struct ColumnWidthTextRecord {
  char16_t caption[48];
  char key[32];
  int32_t item;  // column item number, -1 for the page-number column
};

// One entry of the feature table: a keyword and its option list.
struct FeatureTableEntry {
  const char* keyword;
  OptionRecord* list;
};

#pragma pack(pop)

static_assert(sizeof(OptionRecord) == 48);
static_assert(offsetof(OptionRecord, keyword) == 4 && offsetof(OptionRecord, value) == 36 &&
              offsetof(OptionRecord, mark) == 40 && offsetof(OptionRecord, icon) == 44);
static_assert(sizeof(DuplexOptionRecord) == 54);
static_assert(sizeof(OptionTextRecord) == 144);
static_assert(sizeof(OptionTextExRecord) == 146);
static_assert(sizeof(SubFeatureRecord) == 152);
static_assert(sizeof(ProfileOptionRecord) == 242);
static_assert(sizeof(ColorModeName) == 36);
static_assert(sizeof(ProfileTriple) == 100);
static_assert(sizeof(ColumnTextRecord) == 128);
static_assert(sizeof(ColumnWidthTextRecord) == 132);
static_assert(sizeof(FeatureTableEntry) == 16);

// System icons drawn beside marked options.
inline constexpr uint32_t kOptionIconWarning = 32515;
inline constexpr uint32_t kOptionIconInformation = 32516;
