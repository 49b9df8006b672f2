// An input-limit record of an edit field that only counts its length, for
// tests of the limit checks.  Header only: include it where the settings
// library is linked.
#pragma once
#include <cstring>

#include "edit_limits/edit_limits.h"

namespace vx::test {

// Lengths counted in characters from `minimum` to `maximum`, shown with the
// model's message `message` when refused; no range, and typing is filtered.
inline TBLimitInfo LengthOnlyRecord(DWORD minimum, DWORD maximum, DWORD message) {
  TBLimitInfo record{};
  const DWORD lengths[] = {kTBLenChars, minimum, maximum};  // type, minimum, maximum
  std::memcpy(reinterpret_cast<BYTE *>(&record.range) + 24, lengths, sizeof lengths);
  record.range.minimum = record.range.maximum = kTBNoLimit;
  record.check.kind = kTBCheckFilter;
  record.lengthCheck = {0, 1, message, 0, 0};
  return record;
}

}  // namespace vx::test
