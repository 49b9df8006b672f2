// The checked state of a package's operations before they are shown and
// run: one status entry per operation, the operations that replace an
// installed driver (the marked list) and which execution phases have work.
#pragma once
#include <string>
#include <vector>

#include "package/package_def.h"

namespace inst {

struct OperationStatus {
  std::string name;
  int kind = 0;
  int state = 0;
  std::string message;
  int sharedWith = -1;  // the earlier operation whose result this one shares
};

class PackageStatusC {
 public:
  enum Flags { kPhase0Needed = 1, kPhase1HasWork = 2 };
  // An empty status (a resumed package): every entry reads as state 0.
  PackageStatusC() = default;
  // Checks every operation of the package against the running system.
  explicit PackageStatusC(PackageDefC& package);
  virtual ~PackageStatusC() = default;

  const OperationStatus& GetEntry(int n) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  int Flags() const { return flags_; }
  bool Fatal() const { return fatal_; }
  const std::vector<int>& MarkedList() const { return marked_; }
  int KindCount(int kind) const { return kind >= 0 && kind < 4 ? counts_[kind] : 0; }
  int KindFailed(int kind) const { return kind >= 0 && kind < 4 ? failed_[kind] : 0; }

 private:
  std::vector<OperationStatus> entries_;
  int counts_[4] = {};
  int failed_[4] = {};
  bool fatal_ = false;
  std::vector<int> marked_;
  int flags_ = 0;
};

}  // namespace inst
