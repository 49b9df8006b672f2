// Security identifiers as text ("S-1-5-21-...").
#pragma once
#include <string>

#include <securitybaseapi.h>
#include <windows.h>

// The text of a SID into `*text` (LocalFree it); FALSE when it can't be made.
BOOL Sec_SidToString(PSID sid, WCHAR **text);
// The SID text of a token's user into `out` (`*length` characters): 87
// without a length, 122 (and the length the text needs with its terminator)
// when it does not fit, else the error of the failing step.
DWORD Sec_GetTokenUserSid(HANDLE token, WCHAR *out, DWORD *length);
// The SID text of the calling thread's user (its token, else the process
// token); empty, with 0, when there is no token or no user in it.  A Windows
// error only when memory runs out.
DWORD Sec_CurrentUserSidText(std::u16string *text);
// The SID text of an account of a system; a Windows error when the lookup
// fails.
DWORD Sec_AccountSidText(const WCHAR *system, const WCHAR *account, std::u16string *text);
