// The key material of the credential cipher: the DES key table, the AES
// key-text table and the built-in key text.  None of it is compiled into the
// modules; it is read from the key file VORDEX_K.DAT in the driver folder
// (beside the module), which the installer writes readable by its owner
// only.  Each lookup reads the file afresh and wipes what it read, so no key
// stays in memory beyond the call.
//
// A key id or (key id, model id) pair the file lacks is refused: no lookup
// ever answers with a stand-in key.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr size_t kDesKeySize = 8;
inline constexpr size_t kKeyTextSize = 20;
inline constexpr const char16_t* kCipherKeyFileName = u"VORDEX_K.DAT";

// Lookups.  `stored` gets the key in the table's stored byte order; false
// when the file is missing or malformed or holds no such entry.
//   Model id (DES) or sub id (key text) 0 takes the first entry of the key
//   id; any other takes the first entry of that key id with that model id.
bool CipherKeys_FindDesKey(int32_t keyId, int32_t modelId, uint8_t stored[kDesKeySize]);
bool CipherKeys_FindKeyText(int32_t keyId, int32_t subId, uint8_t stored[kKeyTextSize]);
// The key text used when a printer has no key material of its own: 20
// decimal digits.
bool CipherKeys_BuiltinKeyText(uint8_t text[kKeyTextSize]);

// Whether the key file is there and cannot be read whole (a line that is
// not an entry, a version line missing, a file cut short inside a line):
// such a file is noted as damaged (file_damage).  A missing file is not.
bool CipherKeys_FileDamaged();

// Where the key file is read from; empty (the default) means beside the
// module's own file.  For tools and tests that keep it elsewhere.
void CipherKeys_SetFile(const char16_t* path);

// Overwrites secret bytes so the compiler cannot drop the write.
void Cipher_Wipe(void* data, size_t size);
// Compares secret bytes in a time that does not depend on where they differ.
bool Cipher_SameBytes(const void* a, const void* b, size_t size);
