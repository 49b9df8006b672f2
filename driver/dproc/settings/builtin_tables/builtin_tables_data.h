// Compact sources of the built-in tables (internal to builtin_tables/).
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "builtin_tables/control_text_ids.h"

// The tables hold their texts in place rather than pointers to them: a table
// of pointers is written by the loader at every start of a module, one of
// characters is only read, and only when its table is asked for.
struct ControlTextSource {
  char key[32];
  int32_t ids[15];
};

struct ControlTextTableSource {
  const char* name;
  const ControlTextSource* records;
  size_t count;
};

struct LimitSource {
  const char* name;
  int32_t controlId;
};

struct HintSource {
  int32_t controlId;
  uint16_t icon0;
  uint16_t icon1;
};

struct ItemSource {
  char keyword[32];
  char option[32];
  int32_t control;
  int32_t kind;
  int32_t pages[10];
  int32_t hintId;
  int32_t linked[10];
};

extern const ControlTextTableSource kControlTextTables[kControlTextTableCount];
extern const LimitSource kTBLimitSources[];
extern const size_t kTBLimitSourceCount;
extern const int32_t kPageHintIds[];
extern const size_t kPageHintIdCount;
extern const HintSource kHintSources[];
extern const size_t kHintSourceCount;
extern const ItemSource kConstraintItemSources[];
extern const size_t kConstraintItemSourceCount;
