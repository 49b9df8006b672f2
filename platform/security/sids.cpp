// Security identifiers: their binary layout and their text form.
#include <cstdlib>
#include <cstring>

#include "minwinbase.h"
#include "sddl.h"
#include "security_internal.h"
#include "stringapiset.h"
#include "vx/text.h"
#include "winbase.h"
#include "winerror.h"

namespace vx::security {
namespace {

// Converts SIDs between text and the binary layout of an eight-byte header followed by four bytes
// for each sub-authority, and provides the Windows calls that create, compare, copy and inspect
// them. SidFromText and SidText do the two conversions, and the Convert functions wrap them with
// argument checks and LocalAlloc buffers. SidSize gives the length used wherever a SID is
// allocated, copied or compared; S-1-5-32-544 has two sub-authorities and so takes 16 bytes. Most
// calls that take a SID test it with ValidSid before they trust its count.
size_t SidSize(BYTE count) { return 8 + 4 * static_cast<size_t>(count); }

struct ShortForm {
  const char16_t* alias;
  const char16_t* text;
};
// The text side must be a full SID and not another alias, since SidFromText calls itself on it and
// relies on that to stop after one step.
constexpr ShortForm kShortForms[] = {
    {u"BA", u"S-1-5-32-544"}, {u"BU", u"S-1-5-32-545"}, {u"WD", u"S-1-1-0"},
    {u"SY", u"S-1-5-18"},     {u"IU", u"S-1-5-4"},      {u"AU", u"S-1-5-11"},
};

// A decimal number of at most `max`; false for anything else.
bool Number(std::u16string_view t, unsigned long long max, unsigned long long* out) {
  // The callers pass limits of at most 32 bits and v is checked after each digit, so the
  // multiplication cannot overflow. Leading zeros count towards the 20 characters.
  if (t.empty() || t.size() > 20) return false;
  unsigned long long v = 0;
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    if (v > max) return false;
  }
  *out = v;
  return true;
}

}  // namespace

// Reads only the revision and the count, so two bytes must be readable. Bounding the count also
// bounds the length other calls derive from it: 15 sub-authorities give 68 bytes.
bool ValidSid(const void* p) {
  if (!p) return false;
  const auto* s = static_cast<const SID*>(p);
  return s->Revision == SID_REVISION && s->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

SidBytes SidFromText(std::u16string_view text) {
  for (const auto& f : kShortForms)
    if (EqualsNoCaseAscii(text, f.alias)) return SidFromText(f.text);
  if (text.size() < 4 || FoldAscii(text[0]) != u's' || text[1] != u'-') return {};
  // S-1-5-32-544 splits into 1, 5, 32 and 544. A doubled or trailing dash leaves an empty part,
  // which Number refuses later.
  std::vector<std::u16string_view> parts;
  size_t i = 2;
  while (true) {
    size_t dash = text.find(u'-', i);
    parts.push_back(text.substr(i, dash == std::u16string_view::npos ? std::u16string_view::npos : dash - i));
    if (dash == std::u16string_view::npos) break;
    i = dash + 1;
  }
  // Revision, authority, then up to 15 sub-authorities.
  if (parts.size() < 2 || parts.size() > 2 + SID_MAX_SUB_AUTHORITIES) return {};
  unsigned long long revision = 0, authority = 0;
  if (!Number(parts[0], 255, &revision) || revision != SID_REVISION) return {};
  std::u16string_view auth = parts[1];
  // The authority has 48 bits. Decimal is taken up to 32 bits and anything larger must be in
  // hexadecimal, the same split SidText uses when writing.
  if (auth.size() > 2 && auth[0] == u'0' && FoldAscii(auth[1]) == u'x') {
    // The prefix and twelve hexadecimal digits make 14 characters, which is all that six bytes can
    // hold.
    if (auth.size() > 14) return {};
    authority = 0;
    for (char16_t c : auth.substr(2)) {
      char16_t f = FoldAscii(c);
      int d = f >= u'0' && f <= u'9' ? f - u'0' : f >= u'a' && f <= u'f' ? f - u'a' + 10 : -1;
      if (d < 0) return {};
      authority = authority * 16 + static_cast<unsigned>(d);
    }
  } else if (!Number(auth, 0xFFFFFFFFull, &authority)) {
    return {};
  }
  const BYTE count = static_cast<BYTE>(parts.size() - 2);
  SidBytes out(SidSize(count), 0);
  out[0] = SID_REVISION;
  out[1] = count;
  // The authority is stored with its highest byte first, so 5 becomes 0 0 0 0 0 5. The
  // sub-authorities below keep the machine's own byte order instead.
  for (int k = 0; k < 6; ++k) out[2 + k] = static_cast<unsigned char>(authority >> (8 * (5 - k)));
  for (BYTE k = 0; k < count; ++k) {
    unsigned long long v = 0;
    if (!Number(parts[2 + k], 0xFFFFFFFFull, &v)) return {};
    const DWORD d = static_cast<DWORD>(v);
    std::memcpy(out.data() + 8 + 4 * k, &d, 4);
  }
  return out;
}

// The SID must already be valid, as its count is used unchecked to walk the sub-authorities.
std::u16string SidText(const SID* sid) {
  const BYTE* a = sid->IdentifierAuthority.Value;
  std::string t = "S-" + std::to_string(sid->Revision) + "-";
  // Either of the top two bytes being set means the value exceeds 32 bits, so it is written as
  // twelve hexadecimal digits.
  if (a[0] || a[1]) {
    char buf[20];
    snprintf(buf, sizeof buf, "0x%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    t += buf;
  } else {
    t += std::to_string(static_cast<unsigned long>(a[2]) << 24 | static_cast<unsigned long>(a[3]) << 16 |
                        static_cast<unsigned long>(a[4]) << 8 | a[5]);
  }
  for (BYTE k = 0; k < sid->SubAuthorityCount; ++k) t += "-" + std::to_string(sid->SubAuthority[k]);
  return FromUtf8(t);
}

}  // namespace vx::security

using vx::security::ValidSid;

extern "C" BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1,
                                                DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7,
                                                PSID* out) {
  // The signature carries eight sub-authority values, hence the limit of 8 rather than 15. Values
  // past count are ignored.
  if (!authority || !out || count == 0 || count > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Comes from calloc, so it must be released with FreeSid and not with LocalFree, unlike the SIDs
  // that the Convert functions return.
  auto* sid = static_cast<SID*>(calloc(1, vx::security::SidSize(count)));
  if (!sid) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  sid->Revision = SID_REVISION;
  sid->SubAuthorityCount = count;
  sid->IdentifierAuthority = *authority;
  std::memcpy(sid->SubAuthority, subs, 4 * static_cast<size_t>(count));
  *out = sid;
  return TRUE;
}

extern "C" PVOID WINAPI FreeSid(PSID sid) {
  free(sid);
  return nullptr;
}

// Writes just the eight header bytes. The caller provides room for count sub-authorities and fills
// them in afterwards, for example through GetSidSubAuthority.
extern "C" BOOL WINAPI InitializeSid(PSID sid, PSID_IDENTIFIER_AUTHORITY authority, BYTE count) {
  if (!sid || !authority || count > SID_MAX_SUB_AUTHORITIES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* s = static_cast<SID*>(sid);
  s->Revision = SID_REVISION;
  s->SubAuthorityCount = count;
  s->IdentifierAuthority = *authority;
  return TRUE;
}

extern "C" BOOL WINAPI IsValidSid(PSID sid) { return ValidSid(sid); }

extern "C" DWORD WINAPI GetLengthSid(PSID sid) {
  return ValidSid(sid) ? static_cast<DWORD>(vx::security::SidSize(static_cast<SID*>(sid)->SubAuthorityCount)) : 0;
}

extern "C" BOOL WINAPI EqualSid(PSID a, PSID b) {
  if (!ValidSid(a) || !ValidSid(b)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  // FALSE has two meanings here; a cleared last error tells the caller that both SIDs were valid
  // and merely differ.
  SetLastError(ERROR_SUCCESS);
  const DWORD n = GetLengthSid(a);
  return n == GetLengthSid(b) && std::memcmp(a, b, n) == 0;
}

extern "C" BOOL WINAPI CopySid(DWORD cap, PSID dst, PSID src) {
  if (!ValidSid(src)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  const DWORD n = GetLengthSid(src);
  if (!dst || cap < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // memmove keeps the copy correct when source and destination overlap.
  std::memmove(dst, src, n);
  return TRUE;
}

// The result points into the caller's SID: it lives as long as the SID does, and writing through
// it changes the SID. The same holds for the next two calls.
extern "C" PSID_IDENTIFIER_AUTHORITY WINAPI GetSidIdentifierAuthority(PSID sid) {
  SetLastError(ERROR_SUCCESS);
  return &static_cast<SID*>(sid)->IdentifierAuthority;
}

extern "C" PUCHAR WINAPI GetSidSubAuthorityCount(PSID sid) {
  SetLastError(ERROR_SUCCESS);
  return &static_cast<SID*>(sid)->SubAuthorityCount;
}

extern "C" PDWORD WINAPI GetSidSubAuthority(PSID sid, DWORD n) {
  SetLastError(ERROR_SUCCESS);
  // As on Windows the index is not checked against the count; the caller
  // reads GetSidSubAuthorityCount first.
  return &static_cast<SID*>(sid)->SubAuthority[n];
}

extern "C" BOOL WINAPI ConvertSidToStringSidW(PSID sid, LPWSTR* out) {
  if (!out || !ValidSid(sid)) {
    // A missing argument and a malformed SID are reported as different errors.
    SetLastError(sid && out ? ERROR_INVALID_SID : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string t = vx::security::SidText(static_cast<SID*>(sid));
  // The caller owns the text and releases it with LocalFree.
  auto* buf = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (t.size() + 1) * sizeof(WCHAR)));
  if (!buf) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(buf, t.c_str(), (t.size() + 1) * sizeof(WCHAR));
  *out = buf;
  return TRUE;
}

extern "C" BOOL WINAPI ConvertSidToStringSidA(PSID sid, LPSTR* out) {
  if (!out || !ValidSid(sid)) {
    SetLastError(sid && out ? ERROR_INVALID_SID : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string t = vx::ToUtf8(vx::security::SidText(static_cast<SID*>(sid)));  // digits and dashes only
  auto* buf = static_cast<LPSTR>(LocalAlloc(LMEM_FIXED, t.size() + 1));
  if (!buf) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(buf, t.c_str(), t.size() + 1);
  *out = buf;
  return TRUE;
}

extern "C" BOOL WINAPI ConvertStringSidToSidW(LPCWSTR text, PSID* out) {
  if (!text || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const vx::security::SidBytes b = vx::security::SidFromText(vx::WView(text));
  if (b.empty()) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  void* buf = LocalAlloc(LMEM_FIXED, b.size());
  if (!buf) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(buf, b.data(), b.size());
  *out = buf;
  return TRUE;
}

extern "C" BOOL WINAPI ConvertStringSidToSidA(LPCSTR text, PSID* out) {
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reads at most 256 bytes of the text. A null out is left for the wide version to report.
  const std::u16string w = vx::FromUtf8(std::string_view(text, strnlen(text, 256)));
  return ConvertStringSidToSidW(w.c_str(), out);
}
