// The manifest context of this module's own instance (its manifest
// resource 2), active for the lifetime of a scope: a system library loaded
// inside it takes its versions of shared libraries from that manifest.
// Without the context the scope does nothing and the load goes on.
#pragma once
#include "windows.h"

class OwnManifestContext {
 public:
  OwnManifestContext();
  ~OwnManifestContext();
  OwnManifestContext(const OwnManifestContext &) = delete;
  OwnManifestContext &operator=(const OwnManifestContext &) = delete;

 private:
  HANDLE context_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};
