// The device's renewal stamps against the stored ones: which renewal groups
// changed, and the records to store for next time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "devcom/caches/devinfo_cache.h"
#include "vx/bdc_records.h"

extern const char* const kBdcRenewalGroupNames[kRenewalGroups];

// `device`: the device's records (only the first six are looked at);
// `stored`: the stored records, or null when none are stored.  Fills each
// group's status (0 changed, 1 unchanged, 2 no usable stamp) and the merged
// records.  Variant A takes every group as changed when nothing is stored;
// variant B then leaves every group at 2.
void BdcRenewal_Merge(const vx::bdc::RenewalEntry* device, size_t count, const RenewalRecord* stored, bool variantA,
                      int32_t status[kRenewalGroups], RenewalRecord merged[kRenewalGroups]);
