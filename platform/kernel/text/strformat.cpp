// wsprintf-style formatting, bounded to the Windows output limit, with a
// checked form whose arguments carry their kinds.
#include "strformat.h"

#include <cstring>
#include <string>

#include "../kernel_internal.h"
#include "stringapiset.h"
#include "vx/text.h"

namespace {

// What one conversion takes.
enum class Need { None, Int, Int64, CharOwn, CharOther, StrWide, StrAnsi, Ptr };

// One parsed conversion. Parse fills it and Emit reads it; a fresh one is needed each time because
// Parse sets flags but does not clear them.
struct Spec {
  bool left = false, zero = false, alt = false;
  // Parse caps width and precision at 4096 digit by digit, so a long run of digits cannot overflow
  // the int.
  int width = 0;
  // -1 means none was given, which differs from 0: "%.0s" prints nothing.
  int precision = -1;
  char16_t type = 0;
  Need need = Need::None;
  bool is_short = false;
};

template <class Ch>
size_t Len(const Ch* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Parses the conversion after a '%' at fmt[i]; moves i past it.  False when
// the format ends inside it or the type is not one wsprintf knows (then `s`
// holds the character to print as it stands, if any).
template <class Ch>
bool Parse(const Ch* fmt, size_t& i, Spec& s) {
  constexpr bool kWide = sizeof(Ch) == 2;
  // Flags may come in any order and may repeat.
  for (;; ++i) {
    if (fmt[i] == '-')
      s.left = true;
    else if (fmt[i] == '0')
      s.zero = true;
    else if (fmt[i] == '#')
      s.alt = true;
    else
      break;
  }
  while (fmt[i] >= '0' && fmt[i] <= '9') s.width = std::min(s.width * 10 + (fmt[i++] - '0'), 4096);
  if (fmt[i] == '.') {
    ++i;
    // A dot without digits means precision 0.
    s.precision = 0;
    while (fmt[i] >= '0' && fmt[i] <= '9') s.precision = std::min(s.precision * 10 + (fmt[i++] - '0'), 4096);
  }
  char size = 0;  // 'h', 'l' or '6' (I64)
  // The w prefix is treated as l.
  if (fmt[i] == 'h' || fmt[i] == 'l' || fmt[i] == 'w') {
    size = fmt[i] == 'h' ? 'h' : 'l';
    ++i;
  } else if (fmt[i] == 'I' && fmt[i + 1] == '6' && fmt[i + 2] == '4') {
    size = '6';
    i += 3;
  }
  s.type = char16_t(fmt[i]);
  // i stays on the terminator here, so the caller's loop ends instead of running past the format.
  if (!fmt[i]) return false;
  ++i;
  switch (s.type) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
      // An l prefix changes nothing for integers, as a Windows long has 32 bits; I64 alone asks
      // for 64.
      s.need = size == '6' ? Need::Int64 : Need::Int;
      s.is_short = size == 'h';
      return true;
    case 'c':
    // A lower-case c is a character of the format's own width and C one of the other width. An h
    // or l prefix overrides both: %hc is narrow and %lc wide in either form.
    case 'C': {
      bool own = s.type == 'c';
      if (size == 'h') own = !kWide;
      if (size == 'l') own = kWide;
      s.need = own ? Need::CharOwn : Need::CharOther;
      return size != '6';
    }
    case 's':
    case 'S': {
      // In a wide format %s takes a wide string and %S an ANSI one; in a narrow format it is the
      // other way round. The h and l prefixes then settle it regardless of the letter.
      bool wide = (s.type == 's') == kWide;
      if (size == 'h') wide = false;
      if (size == 'l') wide = true;
      s.need = wide ? Need::StrWide : Need::StrAnsi;
      return size != '6';
    }
    case 'p':
      s.need = Need::Ptr;
      // A size prefix on %p makes the conversion unknown. The type letter is already stored, so
      // FormatVa prints it and takes no argument.
      return size == 0;
    default:
      return false;
  }
}

// Kinds have to match exactly, except that a character may also be given as an Int. An Int is not
// accepted for I64, nor an Int64 for a plain integer.
bool Accepts(Need need, vx::FmtKind k) {
  using K = vx::FmtKind;
  switch (need) {
    case Need::Int:
      return k == K::Int;
    case Need::Int64:
      return k == K::Int64;
    case Need::CharOwn:
    case Need::CharOther:
      return k == K::Char || k == K::Int;
    case Need::StrWide:
      return k == K::WStr;
    case Need::StrAnsi:
      return k == K::AStr;
    case Need::Ptr:
      return k == K::Ptr;
    case Need::None:
      return false;
  }
  return false;
}

template <class Ch>
std::basic_string<Ch> FromWide(std::u16string_view s) {
  // The choice is made at compile time because the two branches return different string types.
  if constexpr (sizeof(Ch) == 2)
    return std::u16string(s);
  else
    return vx::kernel::NarrowFrom(s, CP_ACP);
}

template <class Ch>
std::basic_string<Ch> FromAnsi(std::string_view s) {
  if constexpr (sizeof(Ch) == 2)
    return vx::kernel::WideFrom(s, CP_ACP);
  else
    return std::string(s);
}

// Fills with spaces up to the width, counted in units of Ch. A longer body is not cut. Zero
// filling is done earlier, in Emit, since it has to go behind the sign.
template <class Ch>
void Pad(std::basic_string<Ch>& out, const std::basic_string<Ch>& body, const Spec& s) {
  size_t w = size_t(s.width);
  if (body.size() >= w) {
    out += body;
  } else if (s.left) {
    out += body;
    out.append(w - body.size(), Ch(' '));
  } else {
    out.append(w - body.size(), Ch(' '));
    out += body;
  }
}

template <class Ch>
void Emit(std::basic_string<Ch>& out, const Spec& s, const vx::FmtArg& a) {
  std::basic_string<Ch> body;
  switch (s.need) {
    case Need::Int:
    case Need::Int64: {
      bool is64 = s.need == Need::Int64;
      bool is_signed = s.type == 'd' || s.type == 'i';
      uint64_t mag;
      bool neg = false;
      if (is64) {
        int64_t v = a.i;
        neg = is_signed && v < 0;
        // Subtracting in unsigned arithmetic gives the magnitude even for the smallest int64_t,
        // whose negation does not fit the signed type.
        mag = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
      } else {
        uint32_t u = uint32_t(a.i);
        // The h prefix keeps the low 16 bits: 0x1FFFF prints as -1 with %hd and as 65535 with %hu.
        if (s.is_short) u = is_signed ? uint32_t(int32_t(int16_t(u))) : uint32_t(uint16_t(u));
        int32_t v = int32_t(u);
        neg = is_signed && v < 0;
        // Widened before negating, so -2147483648 yields 2147483648 without overflow.
        mag = neg ? uint64_t(-int64_t(v)) : uint64_t(u);
      }
      unsigned base = (s.type == 'x' || s.type == 'X') ? 16 : 10;
      const char* digits = s.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
      std::basic_string<Ch> num;
      // The test comes last so that 0 still produces one digit.
      do {
        num.insert(num.begin(), Ch(digits[mag % base]));
        mag /= base;
      } while (mag);
      // For integers the precision is a minimum of digits, not counting the sign: "%.3d" turns -7
      // into -007.
      if (s.precision >= 0 && num.size() < size_t(s.precision)) num.insert(0, size_t(s.precision) - num.size(), Ch('0'));
      std::basic_string<Ch> prefix;
      if (neg) prefix += Ch('-');
      if (s.alt && base == 16 && !(num.size() == 1 && num[0] == '0')) {
        prefix += Ch('0');
        prefix += Ch(s.type);
      }
      // Zeros go between prefix and digits: "%06d" of -42 inserts 6 - 1 - 2 = 3 of them and gives
      // -00042. Left alignment or a precision turns this off, and Pad fills with spaces.
      if (s.zero && !s.left && s.precision < 0 && size_t(s.width) > prefix.size() + num.size())
        num.insert(0, size_t(s.width) - prefix.size() - num.size(), Ch('0'));
      body = prefix + num;
      break;
    }
    case Need::CharOwn:
    case Need::CharOther: {
      // True for an own character in a wide format and for an other-width one in a narrow format.
      bool wide_char = (s.need == Need::CharOwn) == (sizeof(Ch) == 2);
      if (wide_char) {
        char16_t c = char16_t(a.i);
        body = FromWide<Ch>(std::u16string_view(&c, 1));
      } else {
        char c = char(a.i);
        body = FromAnsi<Ch>(std::string_view(&c, 1));
      }
      // A zero character is dropped, as it would end the output string early; the width is still
      // filled.
      if (body.size() == 1 && body[0] == 0) body.clear();
      break;
    }
    case Need::StrWide:
    case Need::StrAnsi: {
      const void* p = s.need == Need::StrWide ? static_cast<const void*>(a.ws) : static_cast<const void*>(a.as);
      if (!p) {
        // A null string prints as "(null)", which the precision cuts too: "%.3s" gives "(nu".
        body = FromAnsi<Ch>("(null)");
      } else if (s.need == Need::StrWide) {
        // Reads no further than the precision asks.
        size_t n = 0;
        while ((s.precision < 0 || n < size_t(s.precision)) && a.ws[n]) ++n;
        body = FromWide<Ch>(std::u16string_view(a.ws, n));
      } else {
        size_t n = 0;
        while ((s.precision < 0 || n < size_t(s.precision)) && a.as[n]) ++n;
        body = FromAnsi<Ch>(std::string_view(a.as, n));
      }
      // Converting may lengthen the text, so the precision is applied again, now in output units.
      if (s.precision >= 0 && body.size() > size_t(s.precision)) body.resize(size_t(s.precision));
      break;
    }
    case Need::Ptr: {
      char buf[24];
      // Sixteen upper-case digits with leading zeros: 0x1234 prints as 0000000000001234.
      snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.p)));
      body = FromAnsi<Ch>(buf);
      break;
    }
    case Need::None:
      break;
  }
  Pad(out, body, s);
}

// Writes `text` (cut to the buffer and the Windows limit) with a terminator.
template <class Ch>
int Store(Ch* out, size_t cap, const std::basic_string<Ch>& text) {
  // cap must be at least 1, or the subtraction wraps; FormatArgs turns 0 away and FormatVa passes
  // the constant.
  size_t room = std::min(cap, size_t(WSPRINTF_MAX_OUTPUT)) - 1;
  size_t n = std::min(text.size(), room);
  std::memcpy(out, text.data(), n * sizeof(Ch));
  out[n] = 0;
  return int(n);
}

// The format with arguments from a C argument list.
template <class Ch>
int FormatVa(Ch* out, const Ch* fmt, va_list ap) {
  // The caller gives no size, so the buffer has to hold WSPRINTF_MAX_OUTPUT units.
  if (!out) return 0;
  if (!fmt) {
    out[0] = 0;
    return 0;
  }
  std::basic_string<Ch> text;
  // Stops once the limit is reached, leaving later arguments unread. The last piece may overshoot;
  // Store cuts it.
  for (size_t i = 0; fmt[i] && text.size() < WSPRINTF_MAX_OUTPUT;) {
    if (fmt[i] != '%') {
      text += fmt[i++];
      continue;
    }
    ++i;
    if (fmt[i] == '%') {
      text += fmt[i++];
      continue;
    }
    Spec s;
    if (!Parse(fmt, i, s)) {
      if (s.type) text += Ch(s.type);  // unknown conversions print their letter
      continue;
    }
    vx::FmtArg a(0);
    // Each va_arg type must be the one the caller passed, or the arguments after it are misread.
    // Characters are fetched as int because variadic calls promote them.
    switch (s.need) {
      case Need::Int:
      case Need::CharOwn:
      case Need::CharOther:
        a = vx::FmtArg(va_arg(ap, int));
        break;
      case Need::Int64:
        a = vx::FmtArg(va_arg(ap, long long));
        break;
      case Need::StrWide:
        a = vx::FmtArg(va_arg(ap, const WCHAR*));
        break;
      case Need::StrAnsi:
        a = vx::FmtArg(va_arg(ap, const char*));
        break;
      case Need::Ptr:
        a = vx::FmtArg(va_arg(ap, const void*));
        break;
      case Need::None:
        break;
    }
    Emit(text, s, a);
  }
  return Store(out, WSPRINTF_MAX_OUTPUT, text);
}

// Returns the length without the terminator, or -1 for bad parameters or a format that does not
// fit its arguments.
template <class Ch>
int FormatArgs(Ch* out, size_t cap, const Ch* fmt, const vx::FmtArg* args, size_t count) {
  if (!out || cap == 0) return -1;
  // Done before the other checks, so a refused call leaves an empty string.
  out[0] = 0;
  if (!fmt || (count && !args)) return -1;
  // First the whole format is checked against the arguments; nothing is
  // formatted from a format that does not fit them.
  size_t used = 0;
  for (size_t i = 0; fmt[i];) {
    if (fmt[i++] != '%') continue;
    if (fmt[i] == '%') {
      ++i;
      continue;
    }
    Spec s;
    // The count is tested before args[used] is read. "%d %s" with a single Int fails at %s, where
    // used is already 1.
    if (!Parse(fmt, i, s) || used >= count || !Accepts(s.need, args[used].kind)) return -1;
    ++used;
  }
  // Surplus arguments are refused as well.
  if (used != count) return -1;
  std::basic_string<Ch> text;
  used = 0;
  for (size_t i = 0; fmt[i] && text.size() < WSPRINTF_MAX_OUTPUT;) {
    if (fmt[i] != '%') {
      text += fmt[i++];
      continue;
    }
    ++i;
    if (fmt[i] == '%') {
      text += fmt[i++];
      continue;
    }
    Spec s;
    // The result can be ignored: the first pass parsed this same format successfully.
    Parse(fmt, i, s);
    Emit(text, s, args[used++]);
  }
  return Store(out, cap, text);
}

}  // namespace

extern "C" int WINAPI wvsprintfW(LPWSTR out, LPCWSTR fmt, va_list ap) { return FormatVa(out, fmt, ap); }
extern "C" int WINAPI wvsprintfA(LPSTR out, LPCSTR fmt, va_list ap) { return FormatVa(out, fmt, ap); }

extern "C" int WINAPIV wsprintfW(LPWSTR out, LPCWSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = FormatVa(out, fmt, ap);
  va_end(ap);
  return n;
}

extern "C" int WINAPIV wsprintfA(LPSTR out, LPCSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = FormatVa(out, fmt, ap);
  va_end(ap);
  return n;
}

namespace vx {

int FormatChecked(WCHAR* out, size_t cap, const WCHAR* fmt, const FmtArg* args, size_t count) {
  return FormatArgs(out, cap, fmt, args, count);
}
int FormatChecked(WCHAR* out, size_t cap, const WCHAR* fmt, std::initializer_list<FmtArg> args) {
  // An empty list is fine, since a count of 0 needs no array.
  return FormatArgs(out, cap, fmt, args.begin(), args.size());
}
// cap counts bytes here and WCHARs in FormatChecked.
int FormatCheckedA(char* out, size_t cap, const char* fmt, const FmtArg* args, size_t count) {
  return FormatArgs(out, cap, fmt, args, count);
}
int FormatCheckedA(char* out, size_t cap, const char* fmt, std::initializer_list<FmtArg> args) {
  return FormatArgs(out, cap, fmt, args.begin(), args.size());
}

}  // namespace vx
