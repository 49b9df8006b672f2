// The printer-data values of the device link and the device credentials
// stored per printer: the SNMP read community, the device's MAC address and
// the driver's own device login.  Credentials are kept only enciphered with
// the printer's key; a model that enciphers nothing stores none of them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

// A DWORD of printer data: 1 with the value when it exists as four bytes;
// reading never creates the value.
int DevCom_GetPrinterDWord(HANDLE printer, const WCHAR* name, DWORD* value);
int DevCom_SetPrinterDWord(HANDLE printer, const WCHAR* name, DWORD value);

// The stored bytes of "SNMPReadCommunityName" (at most 82 read) and
// "MacAddress" (at most 74): 1 and their length, or 0 and length 0.
int DevCom_SetSNMPCommunity(HANDLE printer, const BYTE* bytes, DWORD size);
int DevCom_GetSNMPCommunity(HANDLE printer, BYTE* buffer, DWORD size, DWORD* length);
int DevCom_SetMacAddress(HANDLE printer, const BYTE* bytes, DWORD size);
int DevCom_GetMacAddress(HANDLE printer, BYTE* buffer, DWORD size, DWORD* length);

// "RelvaneDrvUserPass": the driver's own device password, enciphered.
struct RelvaneDrvUserPass {
  BYTE cipher[73];
  BYTE reserved;
  int16_t length;  // cipher bytes used
};
static_assert(sizeof(RelvaneDrvUserPass) == 76);
static_assert(offsetof(RelvaneDrvUserPass, length) == 74);
int DevCom_GetRelvaneDrvUserPass(HANDLE printer, RelvaneDrvUserPass* out);
int DevCom_SetRelvaneDrvUserPass(HANDLE printer, const RelvaneDrvUserPass* value);

// Enciphers a text with the printer's key and stores it; 0 (nothing stored)
// when the model enciphers nothing or the key is not available.
int DevCom_StoreSNMPCommunity(HANDLE printer, const char* community);
int DevCom_StoreMacAddress(HANDLE printer, const char* taggedText);  // "<BDC>..." or "<UI_>..."
int DevCom_StoreDriverLogin(HANDLE printer, const char* password);

// The SNMP read community (at most size - 1 characters): the stored one;
// without it the installation's setting HKEY_LOCAL_MACHINE "Software\<vendor>"
// "SNMPReadCommunity", which carries the default, in the ANSI code page and
// whole (FALSE when it does not fit); nothing is built in and nothing read
// is written back.  FALSE when neither gives one: the device is then not
// asked.
BOOL Bidi_GetSnmpReadCommunity(HANDLE printer, char* out, DWORD size);
// The stored MAC address in the wanted form ("<BDC>": twelve hexadecimal
// digits; "<UI_>": as typed, or six pairs joined by "-"; anything else: the
// stored text itself); 1 with a non-empty text.
int Bidi_GetStoredMacAddress(HANDLE printer, char* out, DWORD size, const char* wanted);
// The driver's own device password (at most size - 1 bytes) when the model
// lets the driver log in with it; cipher type -1 deciphers with the model's
// own setting.  The buffer is cleared first; 1 with a password.
int Bidi_GetRelvaneDrvLogin(HANDLE printer, char* buffer, DWORD size, int32_t cipherType, int32_t keyId,
                            int32_t modelId);
// The login of a stored 76-byte "RelvaneDrvUserPass" record, deciphered
// (cipher type -1: with the current model's setting, else with the one
// given) and widened with code page 1252 into at most count - 1 characters.
// `out` is cleared first and stays empty when the record holds no login or
// does not decipher; 1 with a text.
int DevCom_DecipherDriverLogin(HANDLE printer, const void* record, WCHAR* out, size_t count, int32_t cipherType = -1,
                               int32_t keyId = 0, int32_t modelId = 0);
