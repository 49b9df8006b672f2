// The credential cipher of the driver: the model's cipher choice (read from
// the model database at model load), the per-printer key material in printer
// data, and the wrappers through which every module enciphers and deciphers a
// secret.  The wrappers pick, by the current model's encryption type, the DES
// or AES operation of Ciphra and the key; no caller uses Ciphra directly.
//
// Every wrapper reads the type and ids from the calling thread's current
// model context; the printer handle serves only to derive the printer's key
// text.  Lengths and sizes are byte counts; a text is a NUL-terminated byte
// string inside its buffer.
//
// Deciphered secrets: a deciphering wrapper leaves the plain text in the
// caller's buffer, and the caller wipes it with Cipher_Wipe once it is used.
// What the wrappers copy for their own work is wiped before they return.
#pragma once
#include <cstdint>

#include "cipher/cipher_keys.h"
#include "qmd/qmd_file.h"
#include "records/devoption.h"
#include "windows.h"

enum CipherType : int32_t {
  CipherType_None = 0,
  CipherType_Des = 1,
  CipherType_Aes = 2,
};

// Size of the key material in printer data and of the printer key text.
inline constexpr DWORD kPrinterKeyMaterialSize = 64;
inline constexpr DWORD kPrinterKeyMaterialMinSize = 42;
inline constexpr const char16_t* kPrinterKeyMaterialValue = u"InitDataBackup";

// Sets EncryptionType, EncKeyID and ModelID of the current context from the
// node "UI_Encryption" of the model being loaded; leaves them when the node
// is missing.
void Cipher_LoadEncryptionSetting(QmdFile* file);
// The same values handed to the caller instead of stored; ids as written,
// zero and negative values included.  False when the node is missing.
bool Cipher_ReadEncryptionSetting(QmdFile* file, int32_t* type, int32_t* keyId, int32_t* modelId);

// Creates and stores key material for the printer (printer data
// "InitDataBackup", four new GUIDs) when the current model has no key id and
// the printer has none yet; answers the status of the printer-data write (0
// when nothing was to do).
DWORD SetUIAesKeyInfo_Impl(HANDLE printer);
// The settings module's export "SetUIAesKeyInfo" as its callers bind it.
typedef DWORD(WINAPI* PFN_SetUIAesKeyInfo)(HANDLE printer);

// The printer's 20-character key text (uppercase hexadecimal, no
// terminator), derived from its key material; false when the model has a key
// id or the printer has no (or too little) material.
bool Cipher_GetPrinterKeyText(HANDLE printer, uint8_t text[kKeyTextSize]);

// Enciphers the text in place; the cipher length, or 0 when refused (buffer
// too small, key not available, over 64 bytes on a DES model) with the text
// left as it was.  A model of no
// cipher type answers the text's length.
int32_t Cipher_EncryptPassword(HANDLE printer, BYTE* buffer, DWORD bufferSize);
// Deciphers in place; the plain text's length.  A cipher length beyond the
// buffer, or a key that is not available, gives 0 and a cleared buffer.
int32_t Cipher_DecryptPassword(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize);
int32_t Cipher_DecryptPasswordAs(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize, int32_t type,
                                 int32_t keyId, int32_t modelId);
// Enciphers as Cipher_EncryptPassword does, with a setting the caller read.
int32_t Cipher_EncryptPasswordAs(HANDLE printer, BYTE* buffer, DWORD bufferSize, int32_t type, int32_t keyId,
                                 int32_t modelId);
// For the device-information caches and the interim authentication record.
int32_t Cipher_EncryptData(HANDLE printer, BYTE* buffer, DWORD bufferSize);
int32_t Cipher_DecryptData(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize);
// Enciphers `dataLength` bytes on AES models; the cipher length, 0 when
// refused; other models answer the buffer size and leave the data (the
// device-information caches, whose lists are no secret).
int32_t Cipher_EncryptBinary(HANDLE printer, BYTE* buffer, DWORD bufferSize, DWORD dataLength);
// The stored wide-character passwords (the private part's password fields,
// the user store, imported settings): `dataLength` bytes enciphered with AES
// on every model (AES models with their own key, others under the printer's
// key text), the cipher length, 0 when refused (too small a buffer, no key).
int32_t Cipher_EncryptPasswordBinary(HANDLE printer, BYTE* buffer, DWORD bufferSize, DWORD dataLength);
// Its counterpart: the plain byte length, the text terminated inside the
// buffer; 0 and a cleared buffer when it does not decipher.  A password an
// earlier release stored in clear (length = field size) is read as it is.
int32_t Cipher_DecryptPasswordBinary(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize);
// The same with a setting the caller read (a job's, whose settings module
// may be another's than this one).
int32_t Cipher_DecryptPasswordBinaryAs(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize,
                                       int32_t type, int32_t keyId, int32_t modelId);
// A stored wide-character password (`storedLength` cipher bytes of a field
// of `fieldBytes`) deciphered into `out`: at most `chars` - 1 characters,
// terminated; empty when it does not decipher.  The caller wipes `out` once
// it is shown; the copies made here are wiped.
void Cipher_DecryptWidePassword(HANDLE printer, const BYTE* stored, DWORD storedLength, DWORD fieldBytes, WCHAR* out,
                                size_t chars);
// A text stored enciphered by Cipher_EncryptPassword (`storedLength` cipher
// bytes of a value of at most `fieldBytes`: the SNMP community, the MAC
// address of the printer's data) deciphered into `out`: at most `size` - 1
// bytes, terminated.  Its length; 0 (an empty text) when it does not
// decipher.  The copies made here are wiped.
size_t Cipher_DecryptStoredText(HANDLE printer, const BYTE* stored, DWORD storedLength, DWORD fieldBytes, char* out,
                                size_t size);
// The same under the printer's own key alone, whatever the current model's
// cipher: for values one module writes and another reads (the sign-on
// token the device module stores and the interface module takes into the
// job), whose model contexts need not agree on a cipher.
int32_t Cipher_EncryptPrinterBinary(HANDLE printer, BYTE* buffer, DWORD bufferSize, DWORD dataLength);
int32_t Cipher_DecryptPrinterBinary(HANDLE printer, BYTE* buffer, DWORD cipherLength, DWORD bufferSize);
// Enciphers a secret that is to be stored into `out` with
// Cipher_EncryptPasswordBinary: the cipher length, or 0 (and a cleared
// `out`) when it cannot be enciphered, so that a secret is never stored in
// clear.
int Cipher_EncryptSecret(HANDLE printer, const BYTE* plain, DWORD plainBytes, BYTE* out, DWORD outCapacity);

// Key kinds the device reports for its encryption key.
enum DeviceKeyKind : int32_t {
  DeviceKey_FactoryDefault = 1,
  DeviceKey_UserDefined = 2,
  DeviceKey_Unidentified = 3,
};
// Enciphers the device's encryption key text (at most 72 bytes taken) into
// the job's authentication record; always 0.
int32_t Cipher_EncryptToJobAuth(HANDLE printer, const char* keyText, DWORD textLength, int32_t keyKind,
                                DevOption* record);
