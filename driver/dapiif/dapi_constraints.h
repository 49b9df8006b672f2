// Constraint resolution of the settings API: after an API call has written
// settings of a handle's context, the engine runs without dialogs on a
// working copy of the private part and the device options, and the call
// learns what the rules changed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "constraint/engine/cst_page.h"
#include "dapi_context.h"

// What a constraint resolution changed: every write in order (keyword, value
// type, old and new value, item), and a bitmap of one bit per item of the
// model's constraint-item table (bit i is bit i % 8 of byte i / 8), set for
// each item the list names.
struct DapiChanges {
  std::vector<CstApiChange> list;
  std::vector<uint8_t> bitmap;
};

// Runs the engine once for the whole page, then once per control of each
// setting whose keyword is in `written` (the keywords the API call wrote) or
// that a run changed, each setting once.  A run that refuses answers 101 and
// leaves the context's settings as they were; otherwise the copy is taken
// into the context, the private part's checksum refreshed and 199 answered.
// 0 with nothing changed when the context's model cannot be selected or
// memory runs out.
int DAPI_Constraints(DAPI_CONTEXT* context, const char16_t* const* written, size_t writtenCount, DapiChanges* changes);
