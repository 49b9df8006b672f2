// The security descriptors of the stand-in as the file functions read them
// (not part of the platform's public surface).
#pragma once
#include <sys/types.h>

namespace vx::security {

// The permission bits a descriptor grants a new file; false when `sd` is no
// descriptor of the stand-in (then the default permissions apply).
bool FileModeOf(const void* sd, mode_t* mode);

}  // namespace vx::security

#include <string>
#include <string_view>
#include <vector>

#include "securitybaseapi.h"

namespace vx::security {

// A SID in its binary form (SID layout, 8 + 4 * count bytes).
using SidBytes = std::vector<unsigned char>;

// "S-1-5-32-544" (and the short forms of sddl.h) to binary; empty when the
// text is no SID.
SidBytes SidFromText(std::u16string_view text);
// The text form of a valid SID.
std::u16string SidText(const SID* sid);
// Bytes of a valid SID, checked against `cap` readable bytes when given.
bool ValidSid(const void* p);
inline const SID* AsSid(const SidBytes& b) { return reinterpret_cast<const SID*>(b.data()); }

// The names of a SID known to this machine; false when none is.
struct AccountName {
  std::u16string name;
  std::u16string domain;
  SID_NAME_USE use;
};
bool NameOfSid(const SidBytes& sid, AccountName* out);

// Whether the process token holds the privilege enabled.
bool ProcessPrivilegeEnabled(DWORD luid);

}  // namespace vx::security
