/*
 * Keeps a replaceable login hook in an atomic and reads two things from the communication object
 * without changing it: whether it holds a configuration, and the names of its registered servers.
 */
#include "devcom/auth/user_login.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<VerifyUserLoginHook> g_verify{nullptr};

}  // namespace

void DevCom_SetVerifyUserLoginHook(VerifyUserLoginHook hook) { g_verify.store(hook); }
VerifyUserLoginHook DevCom_GetVerifyUserLoginHook() { return g_verify.load(); }

bool RlvaCom_HasConfiguration(const RlvaComObject *com) {
  return com && com->configCached && com->config && com->capability;
}

int RlvaCom_ServerNames(const RlvaComObject *com, RlvaServerName *out, int capacity) {
  if (!com || !com->capability || !out || capacity <= 0) return 0;
  const RlvaAuthCapability &cap = *com->capability;
  const int count = std::min<int>(cap.serverCount, kRlvaServerSlots);
  int written = 0;
  for (int i = 0; i < count && written < capacity; ++i) {
    const RlvaAuthServer &r = cap.servers[i];
    // A record left out takes no place in `out`: numbers 1, 0, 5 give two entries, 1 and 5.
    if (r.number < 1 || r.number > 21) continue;
    RlvaServerName &n = out[written++];
    n.number = r.number;
    const size_t len = strnlen(r.name, 32);
    std::memcpy(n.name, r.name, len);
    n.name[len] = 0;
  }
  return written;
}
