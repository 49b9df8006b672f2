// The sending side of the private escapes to the graphics module.  Each DC
// gets a random token when it is made; the graphics module takes private
// escapes only with that token, so an application that holds the DC cannot
// speak for the driver.

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "cipher/cipher_keys.h"
#include "combaseapi.h"
#include "records/private_escapes.h"
#include "module/module.h"

namespace {

std::mutex g_lock;
std::map<HDC, EscapeSeal>& Seals() {
  static std::map<HDC, EscapeSeal> seals;
  return seals;
}

bool SealOf(HDC dc, EscapeSeal* out) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = Seals().find(dc);
  if (it == Seals().end()) return false;
  *out = it->second;
  return true;
}

}  // namespace

int Udc_OpenEscapeChannel(HDC dc) {
  if (!dc) return 0;
  EscapeSeal seal{kEscapeSealMagic, {}};
  GUID g{};
  if (CoCreateGuid(&g) != S_OK) {
    // Without a token of its own the module shuts the channel, so that no
    // one else can open it for this DC.
    const EscapeSeal shut{};
    ExtEscape(dc, static_cast<int>(DRVESC_OPEN_CHANNEL), sizeof shut, reinterpret_cast<LPCSTR>(&shut), 0, nullptr);
    return 0;
  }
  static_assert(sizeof g == sizeof seal.token);
  std::memcpy(seal.token, &g, sizeof seal.token);
  Cipher_Wipe(&g, sizeof g);
  if (ExtEscape(dc, static_cast<int>(DRVESC_OPEN_CHANNEL), sizeof seal, reinterpret_cast<LPCSTR>(&seal), 0,
                nullptr) <= 0) {
    Cipher_Wipe(&seal, sizeof seal);
    return 0;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  Seals()[dc] = seal;
  Cipher_Wipe(&seal, sizeof seal);
  return 1;
}

void Udc_CloseEscapeChannel(HDC dc) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = Seals().find(dc);
  if (it == Seals().end()) return;
  Cipher_Wipe(&it->second, sizeof it->second);
  Seals().erase(it);
}

int Udc_Escape(HDC dc, uint32_t code, const void* in, size_t inBytes, void* out, size_t outBytes) {
  if (!dc || inBytes > INT_MAX - sizeof(EscapeSeal) || outBytes > INT_MAX) return 0;
  if (!Esc_IsPrivate(code))
    return ExtEscape(dc, static_cast<int>(code), static_cast<int>(inBytes), static_cast<LPCSTR>(in),
                     static_cast<int>(outBytes), static_cast<LPSTR>(out));
  EscapeSeal seal;
  if (!SealOf(dc, &seal)) return 0;
  std::vector<uint8_t> sealed(sizeof seal + inBytes);
  std::memcpy(sealed.data(), &seal, sizeof seal);
  if (inBytes) std::memcpy(sealed.data() + sizeof seal, in, inBytes);
  const int r = ExtEscape(dc, static_cast<int>(code), static_cast<int>(sealed.size()),
                          reinterpret_cast<LPCSTR>(sealed.data()), static_cast<int>(outBytes),
                          static_cast<LPSTR>(out));
  // The copy held the seal and the payload (credentials, enciphered
  // passwords): none of it outlives the call.
  Cipher_Wipe(sealed.data(), sealed.size());
  Cipher_Wipe(&seal, sizeof seal);
  return r;
}
