// The security descriptors of the stand-in as the file functions read them
// (not part of the platform's public surface).
#pragma once
#include <sys/types.h>

namespace vx::security {

// The permission bits a descriptor grants a new file; false when `sd` is no
// descriptor of the stand-in (then the default permissions apply).
bool FileModeOf(const void* sd, mode_t* mode);

}  // namespace vx::security
