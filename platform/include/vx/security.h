// The accounts of this machine as the security family and the registry see
// them (not Windows API).
#pragma once
#include <string>

namespace vx {

// A program started under another account than the system root's user (an
// elevation an administrator's account consented to) finds that account in
// these two variables of its environment, and its children inherit them.
inline constexpr const char* kAccountNameVar = "VX_ACCOUNT_NAME";
inline constexpr const char* kAccountSidVar = "VX_ACCOUNT_SID";

// The account this process was started under: its name and SID text, both
// empty when it runs as the system root's user.
std::string ProcessAccountName();
std::string ProcessAccountSid();

// The current user's name: the process's account, else the system root's
// "user.name" setting, else `dflt`.
std::string CurrentUserName(const std::string& dflt);

// The SID text of the current user (the process's account, else the system
// root's "user.sid" setting, else the default local account);
// HKEY_CURRENT_USER stands on it.
std::string CurrentUserSidText();

// Makes the account `name` with SID text `sid` the current user of the
// system root ("user.name" and "user.sid"): GetUserName, the spooler's user,
// the process token made from then on and HKEY_CURRENT_USER follow it in
// every thread of this process from their next use, also in a process
// started under another account.  Handles and tokens
// opened before keep the user they were opened for.  A test acts as a
// second user of the same machine with it.
bool SetCurrentUser(const std::string& name, const std::string& sid);

// Counts the switches of SetCurrentUser in this process: what was cached
// for the current user under another count is stale.
unsigned CurrentUserGeneration();

}  // namespace vx
