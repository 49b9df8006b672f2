// Copy protection on the Stamp/Composition page: the stored copy-security
// password and the check that password copy has a usable one.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The deciphered copy-security password of the private settings into `out`
// (at most `outChars` - 1 characters, terminated); its length in
// characters, 0 when none is stored or it does not decipher.
int CopySec_ReadPassword(HANDLE printer, const BYTE *stored, WORD storedLength, DWORD storedSize, WCHAR *out,
                         int outChars);

// Password copy needs a password of the model's least length: 1 when the
// stored one has it, or when the Copy Security dialog then answers OK; 0
// when that dialog is cancelled.
int WO_CheckCopySecurityPassword(HWND page, const PageContext *context);
