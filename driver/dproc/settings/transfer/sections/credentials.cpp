// Passwords stored enciphered in the private part, by the cipher the module
// installs.
#include "transfer/sections/credentials.h"

#include <stringapiset.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

#include "cipher/cipher_keys.h"
#include "transfer/sections/oemdev_section.h"

namespace {
// Null until Xfer_SetCredentialCipher installs one; atomic, so installing and using the cipher may
// happen on different threads.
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
  // The 64 spare bytes let a result somewhat longer than the field come back whole, so that the
  // length check below refuses it.
  std::vector<BYTE> out(bytes + 64, 0);
  const int n = cipher(printer, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size() * 2),
                       out.data(), static_cast<DWORD>(out.size()));
  if (n <= 0 || static_cast<size_t>(n) > bytes) {
    Cipher_Wipe(out.data(), out.size());
    return false;
  }
  // Reached only with a result that fits, so a refusal leaves the old password and length
  // standing. Clearing the whole field first keeps no tail of a longer, older result behind a
  // shorter one.
  memset(At(offset), 0, bytes);
  memcpy(At(offset), out.data(), static_cast<size_t>(n));
  Cipher_Wipe(out.data(), out.size());
  const SHORT len = static_cast<SHORT>(n);
  memcpy(At(lengthOffset), &len, 2);
  return true;
}

int SetIO_ImportLegacyAccountKeys(SettingsDoc* doc, HANDLE printer, OEMDEV* dev) {
  if (!doc || !dev) return 0;
  struct Target {
    const WCHAR* key;
    size_t field, bytes, length;
  } const targets[] = {
      {u"szQVUserKey", offsetof(OEMDEV, byUserPass), sizeof dev->byUserPass, offsetof(OEMDEV, wUserPassLen)},
      {u"szQVSectionKey", offsetof(OEMDEV, byDepartmentPass), sizeof dev->byDepartmentPass,
       offsetof(OEMDEV, wDepartmentPassLen)},
  };
  int stored = 0;
  for (const Target& t : targets) {
    if (!SetDoc_HasValue(doc, kOemDevSection, t.key)) continue;
    char text[80] = {};
    WCHAR wide[80] = {};
    // A key present with an empty text stores nothing and leaves the password already in `dev`.
    if (SetDoc_ReadStringA(doc, kOemDevSection, t.key, text, sizeof text) && text[0]) {
      // With -1 as the length, n counts the terminator: "abc" gives 4 and three characters are
      // enciphered. 0 is a failed conversion.
      const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 80);
      if (n > 1 && Xfer_PutPassword(printer, dev, t.field, t.bytes, t.length, std::u16string_view(wide, n - 1)))
        ++stored;
    }
    // The plain text is wiped whether or not it was stored.
    Cipher_Wipe(text, sizeof text);
    Cipher_Wipe(wide, sizeof wide);
  }
  return stored;
}
