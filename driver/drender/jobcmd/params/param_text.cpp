// The value texts of template parameters.
#include "param_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "stringapiset.h"

namespace vx::render {

namespace tplv {

// Converts parameter values between character sets and puts them into the caller's buffer. Model
// texts go through Tpl_WriteValueText, which turns a pair of backslashes into CR LF; texts from
// outside go through Tpl_NeutraliseValue instead and do not get that rule. Both ways end in
// PutBytes, which writes no terminator when the text fills all n bytes.
std::string WideToBytes(const char16_t* text, size_t maxChars, bool utf8) {
  size_t n = 0;
  while (n < maxChars && text[n]) ++n;
  if (n == 0) return {};
  std::string out(n * 3 + 1, '\0');
  const int got = WideCharToMultiByte(utf8 ? CP_UTF8 : CP_ACP, 0, reinterpret_cast<LPCWSTR>(text),
                                      static_cast<int>(n), out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

std::u16string AnsiToWide(const char* text, size_t maxChars) {
  std::u16string w(maxChars + 1, u'\0');
  // The count includes the terminator, which is stripped below so that the caller gets the text
  // alone.
  const int got = MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<LPWSTR>(w.data()),
                                      static_cast<int>(w.size()));
  w.resize(got > 0 ? static_cast<size_t>(got) : 0);
  while (!w.empty() && w.back() == 0) w.pop_back();
  if (w.size() > maxChars) w.resize(maxChars);
  return w;
}

// Copies at most n bytes and terminates when fewer were written.
uint32_t PutBytes(const std::string& text, char* out, uint32_t n) {
  const uint32_t len = static_cast<uint32_t>(std::min<size_t>(text.size(), n));
  std::memcpy(out, text.data(), len);
  if (len < n) out[len] = 0;
  return len;
}

int Number(long v, bool utf8, char* out, uint32_t n) {
  char b[32];
  std::snprintf(b, sizeof b, "%ld", v);
  return Tpl_WriteValueText(b, utf8, out, n);
}

int Word(const char* w, bool utf8, char* out, uint32_t n) { return Tpl_WriteValueText(w, utf8, out, n); }

}  // namespace tplv

using namespace tplv;

int Tpl_WriteValueText(const char* ansi, bool utf8, char* out, uint32_t n) {
  std::string text;
  if (utf8) {
    const std::u16string w = AnsiToWide(ansi, 511);
    text = WideToBytes(w.c_str(), w.size(), true);
  } else {
    text = ansi;
  }
  const uint32_t len = PutBytes(text, out, n);
  // Runs after the cut and keeps the length, so a pair split by the cut stays a single backslash.
  // A written CR LF cannot match again: three backslashes become CR LF and one backslash.
  for (uint32_t i = 0; i + 1 < len; ++i)
    if (out[i] == '\\' && out[i + 1] == '\\') {
      out[i] = '\r';
      out[i + 1] = '\n';
    }
  return 1;
}

size_t Tpl_NeutraliseValue(char* text, size_t length, size_t cap, bool utf8) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) text[i] = ' ';
    else if (c == '"') text[i] = '\'';
  }
  // Stepping back drops a split character whole: with a cap of 255, if the byte at index 255 is
  // the second of a two-byte character, the text ends at 254.
  if (length > cap) {
    length = cap;
    // Never cut inside a UTF-8 sequence.
    if (utf8)
      while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    text[length] = 0;
  }
  return length;
}

int Tpl_WriteOutsideText(const char* ansi, bool utf8, char* out, uint32_t n) {
  SecretString text;
  if (utf8) {
    const std::u16string w = AnsiToWide(ansi, 511);
    text.s = WideToBytes(w.c_str(), w.size(), true);
  } else {
    text.s = ansi;
  }
  std::string& s = text.s;
  // The limit n is applied here and not left to PutBytes, which cuts at any byte and could split a
  // character.
  s.resize(Tpl_NeutraliseValue(s.data(), s.size(), std::min<size_t>(kTplOutsideValueMax, n), utf8));
  PutBytes(s, out, n);
  return 1;
}

int Tpl_WriteOutsideWide(const char16_t* text, size_t maxChars, bool utf8, char* out, uint32_t n) {
  SecretString s;
  s.s = WideToBytes(text, maxChars, utf8);
  s.s.resize(Tpl_NeutraliseValue(s.s.data(), s.s.size(), std::min<size_t>(kTplOutsideValueMax, n), utf8));
  PutBytes(s.s, out, n);
  return 1;
}

}  // namespace vx::render
