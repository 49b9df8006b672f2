// Passwords stored enciphered in the private part, by the cipher the module
// installs.
#include "transfer/sections/credentials.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "cipher/cipher_keys.h"

namespace {
std::atomic<CredentialCipherFn> g_cipher{nullptr};
}  // namespace

void Xfer_SetCredentialCipher(CredentialCipherFn cipher) { g_cipher.store(cipher); }

// Enciphers a password into its field; false when it cannot be stored
// enciphered (it is then not stored at all).
bool Xfer_PutPassword(HANDLE printer, OEMDEV* dev, size_t offset, size_t bytes, size_t lengthOffset,
                 std::u16string_view text) {
  CredentialCipherFn cipher = g_cipher.load();
  auto At = [dev](size_t at) { return reinterpret_cast<BYTE*>(dev) + at; };
  if (!cipher) return false;
  std::vector<BYTE> out(bytes + 64, 0);
  const int n = cipher(printer, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size() * 2),
                       out.data(), static_cast<DWORD>(out.size()));
  if (n <= 0 || static_cast<size_t>(n) > bytes) {
    Cipher_Wipe(out.data(), out.size());
    return false;
  }
  memset(At(offset), 0, bytes);
  memcpy(At(offset), out.data(), static_cast<size_t>(n));
  Cipher_Wipe(out.data(), out.size());
  const SHORT len = static_cast<SHORT>(n);
  memcpy(At(lengthOffset), &len, 2);
  return true;
}
