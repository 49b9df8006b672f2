/*
 * Converts between the quoted texts of the source form and the strings they stand for. The two
 * Unescape functions take the characters between the quotes and hand each backslash to Escape,
 * which reads one escape and moves the index past it; they answer false with a message in error,
 * and out may then be partly filled. The two Quote functions go the other way and add the quotes
 * themselves. ANSI texts are handled byte by byte, wide ones are turned from UTF-8 into UTF-16
 * units and back.
 */
#include "qmdc/text_escape.h"

#include <cstdio>

namespace qmdc {
namespace {

// Answers -1 for anything else, which lets the callers test a character and stop without a
// separate check.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One escape after the backslash at in[i]; answers the unit and advances i.
bool Escape(std::string_view in, size_t& i, uint32_t* unit, bool* isByte, std::string* error) {
  if (i + 1 >= in.size()) {
    *error = "backslash at the end of a text";
    return false;
  }
  char c = in[i + 1];
  // Past the backslash and its letter, so in the cases below in[i] is the first character after
  // the letter.
  i += 2;
  *isByte = false;
  switch (c) {
    case '"': *unit = '"'; return true;
    case '\\': *unit = '\\'; return true;
    case 'n': *unit = '\n'; return true;
    case 'r': *unit = '\r'; return true;
    case 't': *unit = '\t'; return true;
    case 'x': {
      // The length is tested first, so both digits exist before they are read.
      if (i + 2 > in.size() || HexDigit(in[i]) < 0 || HexDigit(in[i + 1]) < 0) {
        *error = "\\x takes two hex digits";
        return false;
      }
      *unit = static_cast<uint32_t>(HexDigit(in[i]) * 16 + HexDigit(in[i + 1]));
      *isByte = true;
      i += 2;
      return true;
    }
    // Takes one to four hex digits, so the value fits one UTF-16 unit. A fifth digit stands where
    // '}' is expected and ends in the unknown escape message.
    case 'u': {
      if (i >= in.size() || in[i] != '{') break;
      uint32_t v = 0;
      size_t j = i + 1;
      int digits = 0;
      while (j < in.size() && HexDigit(in[j]) >= 0 && digits < 4) v = v * 16 + static_cast<uint32_t>(HexDigit(in[j++])), ++digits;
      if (digits == 0 || j >= in.size() || in[j] != '}') break;
      *unit = v;
      i = j + 1;
      return true;
    }
    default: break;
  }
  *error = std::string("unknown escape \\") + c;
  return false;
}

}  // namespace

bool UnescapeAnsi(std::string_view in, std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    if (in[i] != '\\') {
      out->push_back(in[i++]);
      continue;
    }
    uint32_t unit;
    bool isByte;
    if (!Escape(in, i, &unit, &isByte, error)) return false;
    if (unit > 0xFF) {
      *error = "\\u{} has no place in an ANSI text";
      return false;
    }
    out->push_back(static_cast<char>(unit));
  }
  return true;
}

bool UnescapeWide(std::string_view in, std::u16string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c == '\\') {
      uint32_t unit;
      bool isByte;
      if (!Escape(in, i, &unit, &isByte, error)) return false;
      out->push_back(static_cast<char16_t>(unit));
      continue;
    }
    // UTF-8 sequence.
    uint32_t cp;
    int extra;
    // The high bits of the first byte tell how many bytes follow; the rest of it starts the code
    // point.
    if (c < 0x80) cp = c, extra = 0;
    else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, extra = 1;
    else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, extra = 2;
    else if ((c & 0xF8) == 0xF0) cp = c & 0x07, extra = 3;
    else {
      *error = "a wide text is not UTF-8";
      return false;
    }
    // The last byte needed is at i + extra, so that index must lie inside the text.
    if (extra && i + extra >= in.size()) {
      *error = "a wide text is not UTF-8";
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80) {
        *error = "a wide text is not UTF-8";
        return false;
      }
      // Each further byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC, the euro sign.
      cp = (cp << 6) | (d & 0x3F);
    }
    i += 1 + extra;
    // Beyond 16 bits a character takes two units: 0x1F600 less 0x10000 is 0xF600, which splits
    // into 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

std::string QuoteAnsi(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that byte 0xFF prints as ff and not sign-extended.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      // Two digits even for small values, because the reader takes exactly two. A newline becomes
      // \x0a, which keeps the text on its line.
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\x%02x", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string QuoteWide(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t u = text[i];
    if (u == '"' || u == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(u));
      continue;
    }
    if (u >= 0x20 && u < 0x7F) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    uint32_t cp = u;
    // Control characters and surrogates are written as escapes, unless the next check finds a
    // complete pair.
    bool ok = !(u < 0x20 || u == 0x7F || (u >= 0xD800 && u <= 0xDFFF));
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // low half is skipped, as it has been used.
      cp = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
      ok = true;
    }
    if (!ok) {
      char buf[12];
      std::snprintf(buf, sizeof(buf), "\\u{%04x}", u);
      out += buf;
      continue;
    }
    // One-byte characters have been dealt with above, so the shortest form left is two bytes.
    if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out + "\"";
}

}  // namespace qmdc
