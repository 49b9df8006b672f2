// Security descriptors from their string form (the discretionary access list
// only), kept as the permission bits they grant.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "sddl.h"
#include "security_internal.h"
#include "windows.h"
#include "winerror.h"

namespace {

// Turns an access list in text form into a small tagged record holding file permission bits, and
// reads those bits back. The conversion entry point runs Parse over the text, which uses Rights
// for each entry, and stores the result behind kMagic in memory from LocalAlloc. FileModeOf later
// accepts a pointer only if that tag is there, so both sides must agree on the layout of
// Descriptor.
constexpr uint32_t kMagic = 0x44535856;  // "VXSD"

struct Descriptor {
  uint32_t magic;
  uint32_t mode;  // permission bits of a new file
};

// Rights letters to the bits of one class (read 4, write 2, execute 1).
bool Rights(const std::u16string& text, unsigned* bits) {
  *bits = 0;
  // Codes are two letters each, so an odd length cannot be valid. GRGX gives 4 | 1 = 5.
  if (text.empty() || text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const std::u16string r = text.substr(i, 2);
    if (r == u"GA" || r == u"FA") *bits |= 6;  // full access to a file: read and write
    else if (r == u"GR" || r == u"FR") *bits |= 4;
    else if (r == u"GW" || r == u"FW") *bits |= 2;
    else if (r == u"GX" || r == u"FX") *bits |= 1;
    else return false;
  }
  return true;
}

// Expects D:, optional control flags, then entries up to the end of the text.
// D:P(A;;GA;;;OW)(A;;GR;;;WD) gives 0600 | 044 = 0644; with no entries at all it succeeds with
// mode 0.
bool Parse(const std::u16string& s, mode_t* mode) {
  if (s.size() < 2 || s.compare(0, 2, u"D:") != 0) return false;
  size_t i = 2;
  while (i < s.size() && s[i] != u'(') {
    if (s.compare(i, 2, u"AI") == 0) i += 2;
    else if (s[i] == u'P') i += 1;
    else return false;
  }
  mode_t m = 0;
  while (i < s.size()) {
    if (s[i] != u'(') return false;
    const size_t end = s.find(u')', i);
    if (end == std::u16string::npos) return false;
    // type;flags;rights;object;inherited object;trustee
    std::u16string fields[6];
    size_t f = 0;
    for (size_t k = i + 1; k < end; ++k) {
      if (s[k] == u';') {
        if (++f >= 6) return false;
      } else {
        fields[f].push_back(s[k]);
      }
    }
    // Five separators make exactly six fields. A deny entry, inheritance flags or an object type
    // refuse the whole text, because the mode has no place to keep them.
    if (f != 5 || fields[0] != u"A" || !fields[1].empty() || !fields[3].empty() || !fields[4].empty()) return false;
    unsigned bits = 0;
    if (!Rights(fields[2], &bits)) return false;
    const std::u16string& who = fields[5];
    // Entries add up by OR. World rights go to both group and other, so 4 becomes 044; BA and SY
    // are accepted but add no bits.
    if (who == u"OW" || who == u"CO") m |= static_cast<mode_t>(bits << 6);
    else if (who == u"WD") m |= static_cast<mode_t>(bits << 3 | bits);
    else if (who != u"BA" && who != u"SY") return false;
    i = end + 1;
  }
  *mode = m;
  return true;
}

}  // namespace

namespace vx::security {

bool FileModeOf(const void* sd, mode_t* mode) {
  if (!sd) return false;
  Descriptor d;
  // Copied out so that sd needs no particular alignment; it must still have eight readable bytes.
  std::memcpy(&d, sd, sizeof d);
  if (d.magic != kMagic) return false;
  *mode = static_cast<mode_t>(d.mode);
  return true;
}

}  // namespace vx::security

extern "C" BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                            PSECURITY_DESCRIPTOR* out, PULONG size) {
  // Cleared before the checks, so a failing call leaves the caller a null pointer.
  if (out) *out = nullptr;
  mode_t mode = 0;
  if (!text || !out || revision != SDDL_REVISION_1 || !Parse(std::u16string(text), &mode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* d = static_cast<Descriptor*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(Descriptor)));
  if (!d) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  d->magic = kMagic;
  d->mode = static_cast<uint32_t>(mode);
  *out = d;
  if (size) *size = sizeof(Descriptor);
  return TRUE;
}
