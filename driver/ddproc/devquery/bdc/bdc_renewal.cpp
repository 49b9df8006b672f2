// The merge of the device's renewal records with the stored ones.
#include "bdc_renewal.h"

#include <cstring>

using vx::bdc::RenewalEntry;

// A name's position is its group index in both the status and merged arrays, so reordering the
// names reassigns every slot.
const char* const kBdcRenewalGroupNames[kRenewalGroups] = {"Option",      "Equipment", "InputTray",
                                                           "AuthSetting", "Overlay",   "Abbreviation"};

namespace {

// The merge copies raw bytes between the two types and reads stored records through a RenewalEntry
// pointer.
static_assert(sizeof(RenewalRecord) == sizeof(RenewalEntry));

// A field that fills its whole array needs no terminator; the length then stops at cap.
size_t FieldLength(const char* s, size_t cap) { return strnlen(s, cap); }

// The record of a group's name among the first six of a set, or null.
const RenewalEntry* FindRecord(const RenewalEntry* set, size_t count, const char* group) {
  const size_t want = std::strlen(group);
  // A null set skips the loop. Comparing lengths first keeps a longer name that merely starts with
  // the group's name from matching.
  for (size_t i = 0; set && i < count && i < kRenewalGroups; ++i)
    if (FieldLength(set[i].group, sizeof set[i].group) == want && std::memcmp(set[i].group, group, want) == 0)
      return &set[i];
  return nullptr;
}

// Fifteen zeros stand for "no stamp".
bool ZeroStamp(const RenewalEntry* r) {
  return FieldLength(r->stamp, sizeof r->stamp) == 15 && std::memcmp(r->stamp, "000000000000000", 15) == 0;
}

bool StampsEqual(const RenewalEntry* a, const RenewalEntry* b) {
  // A missing record, or a stamp not 15 or 20 characters long, counts as different, so the merge
  // reports the group as changed.
  if (!a || !b) return false;
  const size_t n = FieldLength(a->stamp, sizeof a->stamp);
  return n == FieldLength(b->stamp, sizeof b->stamp) && (n == 15 || n == 20) &&
         std::memcmp(a->stamp, b->stamp, n) == 0;
}

}  // namespace

void BdcRenewal_Merge(const RenewalEntry* dev, size_t count, const RenewalRecord* stored, bool variantA,
                      int32_t status[kRenewalGroups], RenewalRecord merged[kRenewalGroups]) {
  // merged is cleared before stored is read, so the two must not overlap.
  std::memset(merged, 0, sizeof(RenewalRecord) * kRenewalGroups);
  for (int g = 0; g < kRenewalGroups; ++g) status[g] = (variantA || stored) ? 0 : 2;
  const auto* old = reinterpret_cast<const RenewalEntry*>(stored);
  auto put = [&](int g, const RenewalEntry* r) { std::memcpy(&merged[g], r, sizeof merged[g]); };
  if (stored) std::memcpy(merged, stored, sizeof(RenewalRecord) * kRenewalGroups);
  for (int g = 0; g < kRenewalGroups; ++g) {
    const RenewalEntry* mine = FindRecord(dev, count, kBdcRenewalGroupNames[g]);
    if (!mine || ZeroStamp(mine))
      status[g] = 2;
    else if (stored)
      status[g] = StampsEqual(mine, FindRecord(old, kRenewalGroups, kBdcRenewalGroupNames[g])) ? 1 : 0;
  }
  // A device record replaces the slot unless its stamp is all zeros; then the slot keeps what the
  // copy of stored left there.
  for (int g = 0; g < kRenewalGroups; ++g) {
    if (const RenewalEntry* mine = FindRecord(dev, count, kBdcRenewalGroupNames[g])) {
      if (!ZeroStamp(mine)) put(g, mine);
    } else if (const RenewalEntry* kept = FindRecord(old, kRenewalGroups, kBdcRenewalGroupNames[g])) {
      if (!ZeroStamp(kept)) put(g, kept);
    }
  }
}
