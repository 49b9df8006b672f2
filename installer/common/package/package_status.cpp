/*
 * Checks each operation of a package in its current order and records the outcome, so that the
 * caller can show it and decide which phases to run. The constructor does all the work and also
 * writes failure marks back into the package. Entry n here belongs to operation n there, so
 * reordering or removing operations afterwards breaks the match.
 */
#include "package_status.h"

#include <utility>

#include "check/opr_check.h"
#include "inf/driver_data.h"
#include "log/install_log.h"
#include "package/package_ids.h"

namespace inst {

PackageStatusC::PackageStatusC(PackageDefC& package) {
  OprCheckC check(package.Folder());
  std::vector<std::pair<std::string, int>> addDrivers;  // driver name, first add operation
  for (int n = 0; n < package.GetOperationCount(); ++n) {
    OperationStatus entry;
    package.GetOperation(n, &entry.kind, &entry.name, nullptr);
    if (entry.kind >= 0 && entry.kind < 4) ++counts_[entry.kind];
    int mark = 0;
    if (entry.kind == kOprDelete) {
      entry.state = check.CheckDelete(entry.name, entry.message);
    } else if (OprMangC* record = package.FindOperation(entry.kind, entry.name); !record) {
      // An entry without its record means that the package is incomplete, so the whole status
      // becomes fatal and no phase flag is set.
      entry.message = LoadStringAnsi(nullptr, IDS_CHK_PACKAGE_CORRUPTED);
      entry.state = kCheckError;
      fatal_ = true;
    } else if (entry.kind == kOprAdd) {
      int first = -1;
      for (const auto& d : addDrivers)
        if (EqualNoCase(d.first, record->driverName)) first = d.second;
      // With adds 0 and 2 on one driver, entry 2 copies the state and message of entry 0. Its mark
      // stays 0, so the driver is listed once in marked_.
      if (first >= 0) {
        // One check per driver: later add operations share its result.
        entry.state = entries_[static_cast<size_t>(first)].state;
        entry.message = entries_[static_cast<size_t>(first)].message;
        entry.sharedWith = first;
      } else {
        addDrivers.emplace_back(record->driverName, n);
        entry.state = check.CheckOperation(*record, entry.message, mark);
      }
    } else {
      entry.state = check.CheckOperation(*record, entry.message, mark);
    }
    if (mark) marked_.push_back(n);
    if (entry.state == kCheckError) {
      if (entry.kind >= 0 && entry.kind < 4) ++failed_[entry.kind];
      package.SetOperationFailed(n, true);
    }
    entries_.push_back(std::move(entry));
  }
  if (!fatal_) {
    // Failed operations do not count as work: two deletes with one failed still need phase 0, two
    // failed do not, unless something is marked.
    if (counts_[kOprDelete] - failed_[kOprDelete] > 0 || !marked_.empty()) flags_ |= kPhase0Needed;
    for (int k : {kOprAdd, kOprUpdate, kOprTool})
      if (counts_[k] - failed_[k] > 0) flags_ |= kPhase1HasWork;
  }
}

const OperationStatus& PackageStatusC::GetEntry(int n) const {
  static const OperationStatus kEmpty;
  if (n < 0 || n >= Count()) return kEmpty;
  return entries_[static_cast<size_t>(n)];
}

}  // namespace inst
