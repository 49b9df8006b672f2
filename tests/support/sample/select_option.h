// Chooses a device option of the current sample model in a test's options
// (by the feature's and the choice's keywords); false when the model has
// no such choice.
#pragma once
#include <cstring>
#include <initializer_list>

#include "context/model_context.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"

namespace vx::test {

inline bool SelectOption(DevOption& options, const char* feature, const char* value) {
  const auto* table = static_cast<const DeviceOptionEntry*>(Ctx_Current()->deviceOptionTable);
  for (int pos = 0; table && table[pos].head.keyword[0]; ++pos) {
    if (std::strncmp(table[pos].head.keyword, feature, 32) != 0) continue;
    LONG i = 0;
    for (const OptionRecord* v = table[pos].list; v && v->size && v->keyword[0];
         v = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(v) + v->size), ++i)
      if (std::strncmp(v->keyword, value, 32) == 0) {
        options.nOptionChoice[pos] = i;
        return true;
      }
  }
  return false;
}

// The first of `values` the model offers for `feature`: one machine by the
// keyword each model's list gives it (the series' list names the high-speed
// machine "Fast", a list of the classes devices answer as "OpMachine2").
inline bool SelectOfferedOption(DevOption& options, const char* feature, std::initializer_list<const char*> values) {
  for (const char* value : values)
    if (SelectOption(options, feature, value)) return true;
  return false;
}

}  // namespace vx::test
