// Security identifiers of the calling user and of named accounts, as text.
#include <sddl.h>
#include <securitybaseapi.h>
#include <stringapiset.h>
#include <sysinfoapi.h>
#include <winerror.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "user_helpers/user_sid.h"

namespace {

// Frees a handle, a local block or a library on every path.
struct TokenHandle {
  // Must be null when no token is held, because the destructor closes whatever is here.
  HANDLE h = nullptr;
  ~TokenHandle() {
    if (h) CloseHandle(h);
  }
};

// The text a SID converter would give, built from the SID's parts.
std::u16string BuildSidText(PSID sid) {
  const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
  const UCHAR* count = GetSidSubAuthorityCount(sid);
  if (!authority || !count) return {};
  // Room for the longest text: "S-1-" and a hex authority take 18 characters, and each
  // sub-authority takes a hyphen and up to 10 digits, hence 11.
  std::vector<char> text(29 + 11 * static_cast<size_t>(*count) + 1, 0);
  const BYTE* v = authority->Value;
  int n = std::snprintf(text.data(), text.size(), "S-%u-", 1u);
  // The authority is a 48-bit number, highest byte first. With the top two bytes zero it fits 32
  // bits and is written in decimal, so 0,0,0,0,0,5 gives "5"; otherwise it is written in hex.
  if (v[0] || v[1])
    n += std::snprintf(text.data() + n, text.size() - n, "0x%02hx%02hx%02hx%02hx%02hx%02hx", static_cast<unsigned short>(v[0]),
                       static_cast<unsigned short>(v[1]), static_cast<unsigned short>(v[2]),
                       static_cast<unsigned short>(v[3]), static_cast<unsigned short>(v[4]),
                       static_cast<unsigned short>(v[5]));
  else
    n += std::snprintf(text.data() + n, text.size() - n, "%lu",
                       static_cast<unsigned long>(v[5]) | static_cast<unsigned long>(v[4]) << 8 |
                           static_cast<unsigned long>(v[3]) << 16 | static_cast<unsigned long>(v[2]) << 24);
  for (UCHAR i = 0; i < *count && n > 0 && static_cast<size_t>(n) < text.size(); ++i)
    n += std::snprintf(text.data() + n, text.size() - n, "-%lu", static_cast<unsigned long>(*GetSidSubAuthority(sid, i)));
  return std::u16string(text.data(), text.data() + std::strlen(text.data()));
}

}  // namespace

// On success the caller owns *text and frees it with LocalFree. On failure the converter's last
// error is left in place, which Sec_AccountSidText returns.
BOOL Sec_SidToString(PSID sid, WCHAR** text) {
  if (!sid || !text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *text = nullptr;
  const BOOL ok = ConvertSidToStringSidW(sid, text);
  if (ok) SetLastError(0);
  return ok;
}

// Lengths are in characters with the terminator: "S-1-5-18" needs 9. Once the text is known,
// *length is set to that need whether it fits or not, so a call with a null out asks for the size.
DWORD Sec_GetTokenUserSid(HANDLE token, WCHAR* out, DWORD* length) {
  if (!length) return ERROR_INVALID_PARAMETER;
  DWORD need = 0;
  if (!GetTokenInformation(token, TokenUser, nullptr, 0, &need) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return GetLastError();
  std::vector<BYTE> info(need);
  if (!need || !GetTokenInformation(token, TokenUser, info.data(), need, &need)) return GetLastError();
  // Points into info, which must live until the text has been made.
  PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
  if (!IsValidSid(sid)) return ERROR_INVALID_SID;
  std::u16string text;
  WCHAR* converted = nullptr;
  if (Sec_SidToString(sid, &converted) && converted) {
    text = converted;
    LocalFree(converted);
  } else {
    // Stands in when the system's converter fails, so a valid SID still gets a text.
    text = BuildSidText(sid);
  }
  if (text.empty()) return ERROR_INVALID_SID;
  const DWORD needChars = static_cast<DWORD>(text.size() + 1);
  const bool fits = out && *length >= needChars;
  *length = needChars;
  if (!fits) return ERROR_INSUFFICIENT_BUFFER;
  memcpy(out, text.c_str(), needChars * sizeof(WCHAR));
  return ERROR_SUCCESS;
}

DWORD Sec_CurrentUserSidText(std::u16string* text) {
  if (text) text->clear();
  TokenHandle token;
  // TRUE has the access checked against the process rather than the impersonated user, who may
  // lack the right to open the token.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token.h)) {
    token.h = nullptr;
    // Only ERROR_NO_TOKEN, a thread that isn't impersonating, leads on to the process token. After
    // any other error the text stays empty, and Reg_OpenUserKey then uses HKEY_CURRENT_USER.
    if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.h)) {
      token.h = nullptr;
      return ERROR_SUCCESS;  // no token: the current user's hive stands in
    }
  }
  DWORD length = 0;
  // The first call only asks for the length, so ERROR_INSUFFICIENT_BUFFER is the expected answer
  // here.
  if (Sec_GetTokenUserSid(token.h, nullptr, &length) != ERROR_INSUFFICIENT_BUFFER || !length) return ERROR_SUCCESS;
  std::vector<WCHAR> buffer(length);
  if (Sec_GetTokenUserSid(token.h, buffer.data(), &length) != ERROR_SUCCESS) return ERROR_SUCCESS;
  if (text) *text = buffer.data();
  return ERROR_SUCCESS;
}

DWORD Sec_AccountSidText(const WCHAR* system, const WCHAR* account, std::u16string* text) {
  if (text) text->clear();
  // This computer's own accounts are looked up locally.
  WCHAR self[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD selfSize = MAX_COMPUTERNAME_LENGTH + 1;
  if (system && GetComputerNameW(self, &selfSize) &&
      CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, system, -1, self, -1) == CSTR_EQUAL)
    system = nullptr;
  // The first lookup fetches both buffer sizes. The domain name isn't used afterwards, but the
  // second lookup needs room for it to succeed.
  DWORD sidSize = 0, domainSize = 0;
  SID_NAME_USE use{};
  if (!LookupAccountNameW(system, account, nullptr, &sidSize, nullptr, &domainSize, &use) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return GetLastError();
  if (!sidSize) return ERROR_NONE_MAPPED;
  std::vector<BYTE> sid(sidSize);
  std::vector<WCHAR> domain(domainSize + 1);
  if (!LookupAccountNameW(system, account, sid.data(), &sidSize, domain.data(), &domainSize, &use))
    return GetLastError();
  WCHAR* converted = nullptr;
  if (!Sec_SidToString(sid.data(), &converted) || !converted) return GetLastError() ? GetLastError() : ERROR_INVALID_SID;
  if (text) *text = converted;
  LocalFree(converted);
  return ERROR_SUCCESS;
}
