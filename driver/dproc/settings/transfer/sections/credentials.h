// Credentials the settings import stores in the private part.
#pragma once
#include <winnt.h>

#include <string_view>

#include "records/oemdev.h"

// Passwords are stored only enciphered: the cipher is
// installed by the module that provides it (answers the enciphered length,
// or 0 / below 0 when it cannot encipher).  Without one, a password is not
// stored and the import reports it like a refused value.
typedef int (*CredentialCipherFn)(HANDLE printer, const BYTE* plain, DWORD plainBytes, BYTE* out, DWORD outCapacity);
void Xfer_SetCredentialCipher(CredentialCipherFn cipher);
// Enciphers `text` (as UTF-16 bytes) into the private part's field at
// `offset` (`bytes` long) and its length into the SHORT at `lengthOffset`;
// false, with both untouched, when there is no cipher or the result does not
// fit.
bool Xfer_PutPassword(HANDLE printer, OEMDEV* dev, size_t offset, size_t bytes, size_t lengthOffset,
                      std::u16string_view text);

struct SettingsDoc;
// The account keys of an older document's "OEMDEV" section, enciphered
// into the user and department passwords of the private part (as a
// personal-info import stores them); a key the cipher cannot take is not
// stored at all.  Answers how many were stored.
int SetIO_ImportLegacyAccountKeys(SettingsDoc* doc, HANDLE printer, OEMDEV* dev);
