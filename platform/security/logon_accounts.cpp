// The accounts a program can be started under with their password (the
// logon that CreateProcessWithLogonW asks for when no logon handler is
// installed).  The system root keeps for each only its SID, a random salt
// and a key derived from the password; never the password itself.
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

std::string DerivedKey(std::u16string_view password, const std::string& salt_hex) {
  std::string secret = ToUtf8(std::u16string(password));
  unsigned char key[kKeyBytes];
  const bool ok = PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                                    reinterpret_cast<const unsigned char*>(salt_hex.data()),
                                    static_cast<int>(salt_hex.size()), kRounds, EVP_sha256(), sizeof key, key) == 1;
  std::string derived = ok ? Hex(key, sizeof key) : std::string();
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(secret.data(), secret.size());
  return derived;
}

}  // namespace

bool AddLogonAccount(const std::u16string& name, const std::string& sid, std::u16string_view password) {
  if (name.empty() || sid.empty()) return false;
  unsigned char salt[kSaltBytes];
  if (RAND_bytes(salt, sizeof salt) != 1) return false;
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
