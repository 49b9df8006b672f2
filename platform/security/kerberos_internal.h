// The calling user's Kerberos identity, for the directory-service names
// (not part of the platform's public surface).
#pragma once
#include <string>

namespace vx::security {

// The realm and the name (without its realm) of the default credentials
// cache's principal; false without a cache or principal.
bool KerberosUser(std::string* realm, std::string* user);

}  // namespace vx::security
