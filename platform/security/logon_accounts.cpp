// The accounts a program can be started under with their password (the
// logon that CreateProcessWithLogonW asks for when no logon handler is
// installed).  The system root keeps for each only its SID, a random salt
// and a key derived from the password; never the password itself.
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <string>

#include "vx/process.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx {
namespace {

constexpr int kRounds = 20000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;

std::string SettingKey(const std::u16string& name, const char* what) {
  std::u16string lower = name;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return "logon." + ToUtf8(lower) + "." + what;
}

std::string Hex(const unsigned char* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[p[i] >> 4]);
    out.push_back(kDigits[p[i] & 15]);
  }
  return out;
}

// The cipher library, loaded by the first logon that needs it rather than
// with the platform (few processes ever do).  Only the types of its
// functions are named here, so nothing binds to it at load time.
struct Crypto {
  decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::RAND_bytes) random = nullptr;
  decltype(&::OPENSSL_cleanse) cleanse = nullptr;
};
const Crypto* CryptoLib() {
  static const Crypto* const lib = [] () -> const Crypto* {
    void* h = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    static Crypto c;
    c.pbkdf2 = reinterpret_cast<decltype(c.pbkdf2)>(dlsym(h, "PKCS5_PBKDF2_HMAC"));
    c.sha256 = reinterpret_cast<decltype(c.sha256)>(dlsym(h, "EVP_sha256"));
    c.random = reinterpret_cast<decltype(c.random)>(dlsym(h, "RAND_bytes"));
    c.cleanse = reinterpret_cast<decltype(c.cleanse)>(dlsym(h, "OPENSSL_cleanse"));
    return c.pbkdf2 && c.sha256 && c.random && c.cleanse ? &c : nullptr;
  }();
  return lib;
}

std::string DerivedKey(std::u16string_view password, const std::string& salt_hex) {
  const Crypto* crypto = CryptoLib();
  if (!crypto) return {};
  std::string secret = ToUtf8(std::u16string(password));
  unsigned char key[kKeyBytes];
  const bool ok = crypto->pbkdf2(secret.data(), static_cast<int>(secret.size()),
                                  reinterpret_cast<const unsigned char*>(salt_hex.data()),
                                  static_cast<int>(salt_hex.size()), kRounds, crypto->sha256(), sizeof key, key) == 1;
  std::string derived = ok ? Hex(key, sizeof key) : std::string();
  crypto->cleanse(key, sizeof key);
  crypto->cleanse(secret.data(), secret.size());
  return derived;
}

}  // namespace

bool AddLogonAccount(const std::u16string& name, const std::string& sid, std::u16string_view password) {
  if (name.empty() || sid.empty()) return false;
  const Crypto* crypto = CryptoLib();
  unsigned char salt[kSaltBytes];
  if (!crypto || crypto->random(salt, sizeof salt) != 1) return false;
  const std::string salt_hex = Hex(salt, sizeof salt);
  const std::string key = DerivedKey(password, salt_hex);
  return !key.empty() && SetSysSetting(SettingKey(name, "sid"), sid) &&
         SetSysSetting(SettingKey(name, "salt"), salt_hex) && SetSysSetting(SettingKey(name, "key"), key);
}

std::string LogonAccountSid(const std::u16string& name) {
  return name.empty() ? std::string() : SysSetting(SettingKey(name, "sid"), "");
}

DWORD CheckLogonAccount(const std::u16string& name, std::u16string_view password) {
  const std::string salt = SysSetting(SettingKey(name, "salt"), "");
  const std::string stored = SysSetting(SettingKey(name, "key"), "");
  if (LogonAccountSid(name).empty() || salt.empty() || stored.empty()) return ERROR_LOGON_FAILURE;
  const std::string key = DerivedKey(password, salt);
  // Compared in full whatever differs first.
  unsigned char differ = key.size() == stored.size() ? 0 : 1;
  for (size_t i = 0; i < key.size() && i < stored.size(); ++i) differ |= static_cast<unsigned char>(key[i] ^ stored[i]);
  return differ ? ERROR_LOGON_FAILURE : 0;
}

}  // namespace vx
