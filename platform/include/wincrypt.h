// CRYPT32.DLL's text forms of binary data, as far as the platform offers
// them: base64.  The plain base64 form breaks the text into lines of 64
// characters, each ended by CR LF (the last one too); reading skips CR, LF,
// tabs and spaces and refuses any other character outside the alphabet.
#pragma once
#include "winnt.h"

#define CRYPT_STRING_BASE64HEADER 0x00000000
#define CRYPT_STRING_BASE64 0x00000001
#define CRYPT_STRING_BINARY 0x00000002
#define CRYPT_STRING_NOCRLF 0x40000000
#define CRYPT_STRING_NOCR 0x80000000

#ifdef __cplusplus
extern "C" {
#endif
// Without an output buffer `*length` receives the characters needed,
// terminator included; with one, the characters written, terminator not
// included (ERROR_MORE_DATA when it is too short).
BOOL WINAPI CryptBinaryToStringA(const BYTE *binary, DWORD binaryBytes, DWORD flags, char *text, DWORD *length);
BOOL WINAPI CryptBinaryToStringW(const BYTE *binary, DWORD binaryBytes, DWORD flags, WCHAR *text, DWORD *length);
// `textChars` 0 reads up to the terminator.  Without an output buffer
// `*bytes` receives the bytes needed.  ERROR_INVALID_DATA for text that is no
// base64, ERROR_MORE_DATA when the buffer is too short.
BOOL WINAPI CryptStringToBinaryA(const char *text, DWORD textChars, DWORD flags, BYTE *binary, DWORD *bytes,
                                 DWORD *skipped, DWORD *usedFlags);
BOOL WINAPI CryptStringToBinaryW(const WCHAR *text, DWORD textChars, DWORD flags, BYTE *binary, DWORD *bytes,
                                 DWORD *skipped, DWORD *usedFlags);
#ifdef __cplusplus
}
#endif
