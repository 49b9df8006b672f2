// Arbitrary bytes as a constraint data file: load the rule set of a model and
// touch every condition, token and action each record points at.
#include <cstddef>
#include <cstdint>

#include "constraint_data/constraint_data.h"
#include "qmd/qmd_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char16_t* const kKeys[] = {u"", u"VX-C3020", u"VX-C4030", u"Other"};
  ConstraintData rules{};
  Cst_LoadConstraintDataFromFile(Qmd_OpenImage(data, size, kKeys[size % 4]), &rules);
  volatile uint32_t sum = 0;
  for (LONG i = 0; i < rules.header.recordCount; ++i) {
    const ConstraintRecord& r = rules.records[i];
    for (int c = 0; c < r.conditionCount; ++c) sum = sum + r.conditions[c].compareCode + r.conditions[c].keyword[31];
    for (LONG t = 0; t < r.tokenCount; ++t) sum = sum + static_cast<uint32_t>(r.tokens[t]);
    for (int a = 0; a < r.actionCount; ++a) sum = sum + r.actions[a].code + r.actions[a].argument;
  }
  Cst_FreeConstraintData(&rules);
  return 0;
}
