// The accounts of this machine as the security family and the registry see
// them (not Windows API).
#pragma once
#include <string>

namespace vx {

// The SID text of the current user (the system root's "user.sid" setting,
// else the default local account); HKEY_CURRENT_USER stands on it.
std::string CurrentUserSidText();

}  // namespace vx
