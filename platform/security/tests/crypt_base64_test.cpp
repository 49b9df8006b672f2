// The text library's base64: lines of 64 characters ended by CR LF, sizes
// asked first, short buffers and text that is no base64 refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errhandlingapi.h"
#include "wincrypt.h"
#include "winerror.h"

namespace {

// Checks CryptBinaryToStringA, CryptStringToBinaryA and their wide forms on round trips, short
// buffers and malformed text. Encode and Decode call the library twice, first with a null buffer
// to learn the size and then with a buffer of that size, so the tests can compare plain strings.
// Encode answers "<failed>" when either call fails, a text that no expected value equals. The
// refusal tests on sizes and flags call the library directly, because they need buffers the
// helpers would not give.
std::string Encode(const std::string& bytes, DWORD flags = CRYPT_STRING_BASE64) {
  DWORD need = 0;
  const auto* p = reinterpret_cast<const BYTE*>(bytes.data());
  if (!CryptBinaryToStringA(p, DWORD(bytes.size()), flags, nullptr, &need)) return "<failed>";
  // need counts the terminator. The '#' filler makes the check for '\0' below show that the call
  // itself wrote it.
  std::string text(need, '#');
  DWORD got = need;
  if (!CryptBinaryToStringA(p, DWORD(bytes.size()), flags, text.data(), &got)) return "<failed>";
  EXPECT_EQ(got, need - 1) << "the written length leaves out the terminator";
  EXPECT_EQ(text[got], '\0');
  text.resize(got);
  return text;
}

// Only a failure of the sizing call fills *error; if the second call fails, it keeps its old
// value. The last error is cleared first so that a stale code cannot pass for this call's.
bool Decode(const std::string& text, std::string* out, DWORD* error = nullptr) {
  DWORD need = 0;
  SetLastError(0);
  if (!CryptStringToBinaryA(text.c_str(), DWORD(text.size()), CRYPT_STRING_BASE64, nullptr, &need, nullptr,
                            nullptr)) {
    if (error) *error = GetLastError();
    return false;
  }
  out->assign(need, '\0');
  DWORD got = need;
  if (!CryptStringToBinaryA(text.c_str(), DWORD(text.size()), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(out->data()), &got, nullptr, nullptr))
    return false;
  out->resize(got);
  return true;
}

TEST(CryptBase64, EncodesInLinesOf64CharactersEachEndedByCrLf) {
  // 48 bytes fill one line of 64 characters. 49 bytes leave one over, which takes a padded group
  // of 4 on a second line: 64 + 2 + 4 + 2 = 72 characters.
  struct Case {
    size_t bytes;
    std::vector<size_t> lines;  // characters per line
  } cases[] = {
      {0, {}}, {1, {4}}, {2, {4}}, {3, {4}}, {47, {64}}, {48, {64}}, {49, {64, 4}}, {100, {64, 64, 8}},
  };
  for (const Case& c : cases) {
    std::string bytes(c.bytes, '\0');
    // 37 is odd, so the pattern does not repeat within 256 bytes and a lost or swapped byte shows
    // in the comparison.
    for (size_t i = 0; i < c.bytes; ++i) bytes[i] = char(i * 37 + 11);
    const std::string text = Encode(bytes);
    std::string expect;
    size_t at = 0;
    for (size_t n : c.lines) {
      EXPECT_EQ(text.substr(at + n, 2), "\r\n") << c.bytes << " bytes";
      at += n + 2;
    }
    EXPECT_EQ(text.size(), at) << c.bytes << " bytes";
    std::string back;
    ASSERT_TRUE(Decode(text, &back)) << c.bytes;
    EXPECT_EQ(back, bytes);
  }
  EXPECT_EQ(Encode("Man"), "TWFu\r\n");
  EXPECT_EQ(Encode("Ma"), "TWE=\r\n");
  EXPECT_EQ(Encode("M", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF), "TQ==");
  EXPECT_EQ(Encode("M", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCR), "TQ==\n");
}

TEST(CryptBase64, ShortBuffersAndWrongFormsAreRefused) {
  const BYTE data[6] = {1, 2, 3, 4, 5, 6};
  char text[8];
  DWORD size = sizeof text;  // "AQIDBAUG\r\n" needs 11
  SetLastError(0);
  EXPECT_FALSE(CryptBinaryToStringA(data, 6, CRYPT_STRING_BASE64, text, &size));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(size, 11u);
  size = 16;
  EXPECT_FALSE(CryptBinaryToStringA(data, 6, CRYPT_STRING_BINARY, text, &size));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  BYTE out[4];
  DWORD bytes = sizeof out;
  // Length 0 makes the call measure the text up to its terminator. The 8 digits hold 6 bytes, more
  // than the 4 in out.
  EXPECT_FALSE(CryptStringToBinaryA("AQIDBAUG", 0, CRYPT_STRING_BASE64, out, &bytes, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(bytes, 6u);
}

TEST(CryptBase64, ReadingSkipsLineBreaksAndRefusesOtherCharacters) {
  struct Case {
    const char* text;
    bool ok;
    const char* plain;
  } cases[] = {
      {"TWFu", true, "Man"},
      {"TW\r\nFu\r\n", true, "Man"},
      {" TWE= ", true, "Ma"},
      {"TQ==", true, "M"},
      {"TQ", true, "M"},          // unpadded end
      {"TWF", true, "Ma"},
      {"T", false, ""},           // a lone digit is no byte
      {"TQ==TQ==", false, ""},    // digits after the padding
      {"TQ===", false, ""},
      {"TW-u", false, ""},
      {"TWFu\x80", false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    DWORD error = 0;
    EXPECT_EQ(Decode(c.text, &out, &error), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(out, c.plain) << c.text;
    else EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA)) << c.text;
  }
  // The wide forms read and write the same text.
  const BYTE data[3] = {'M', 'a', 'n'};
  WCHAR wide[16];
  DWORD size = 16;
  ASSERT_TRUE(CryptBinaryToStringW(data, 3, CRYPT_STRING_BASE64, wide, &size));
  EXPECT_EQ(std::u16string(wide, size), u"TWFu\r\n");
  BYTE back[3];
  DWORD n = 3;
  // Length 0 relies on the terminator the wide encoder left after the 6 characters counted in
  // size.
  ASSERT_TRUE(CryptStringToBinaryW(wide, 0, CRYPT_STRING_BASE64, back, &n, nullptr, nullptr));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 3), "Man");
}

}  // namespace
