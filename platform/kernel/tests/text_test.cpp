/*
 * Checks text conversion between code pages and UTF-16, linguistic comparison, the small string
 * helpers and wsprintf-style formatting. Most tests run a table through one function and compare
 * the returned count, the last error and the text. Single-byte code pages are also checked against
 * iconv, so those expectations need not be written out by hand. The ANSI calls depend on the
 * root's system locale, which one test changes through vx::SetSysSetting. The formatter is reached
 * by two routes, a list of typed arguments that can be checked and the plain C argument list, and
 * both are held to the same output.
 */
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "../sysroot/sysdb.h"
#include "kernel_fixture.h"
#include "strformat.h"
#include "vx/text.h"
#include "winnls.h"

namespace {
using TextTest = KernelTest;
}  // namespace

// Bad UTF-8 gives one U+FFFD for each part that cannot belong to a character. The bytes C0 AF give
// two and an encoded surrogate, ED A0 80, gives three, but the cut-off sequence E2 82 is a valid
// beginning and gives one. With MB_ERR_INVALID_CHARS the call fails instead.
TEST_F(TextTest, MultiByteToWideCharAnswersAsWindows) {
  struct Case {
    UINT cp;
    DWORD flags;
    std::string in;
    // The value -1 is passed on and means text up to its terminator, which is then converted and
    // counted too: "abc" answers 4. A length of 0 is an error, which is why the table's own marker
    // is -2.
    int cb;   // -2: the length of `in`
    // Zero asks for the size only. The loop then passes a null buffer and checks the count, as
    // there is no text to compare.
    int cch;  // output room
    int ret;
    DWORD error;  // checked when ret == 0
    std::u16string out;
  } cases[] = {
      {1252, 0, "caf\xe9", -2, 16, 4, 0, u"caf\u00e9"},
      {1252, 0, "\x80\x81\x9f", -2, 16, 3, 0, u"\u20ac\u0081\u0178"},
      {1252, 0, "abc", -1, 16, 4, 0, std::u16string(u"abc\0", 4)},
      {CP_ACP, 0, "\x80", -2, 16, 1, 0, u"\u20ac"},
      {932, 0, "\x82\xa0\x93\xfa\x96\x7b", -2, 16, 3, 0, u"\u3042\u65e5\u672c"},
      {932, 0, "\\\xb1", -2, 16, 2, 0, u"\\\uff71"},
      {932, 0, "a\x82", -2, 16, 2, 0, u"a\u30fb"},
      {932, MB_ERR_INVALID_CHARS, "a\x82", -2, 16, 0, ERROR_NO_UNICODE_TRANSLATION, u""},
      {CP_UTF8, 0, "\xe2\x82\xac\xf0\x9f\x96\xa8", -2, 16, 3, 0, u"\u20ac\U0001F5A8"},
      {CP_UTF8, 0, "a\xff" "b", -2, 16, 3, 0, u"a\ufffdb"},
      {CP_UTF8, 0, "\xc0\xaf", -2, 16, 2, 0, u"\ufffd\ufffd"},
      {CP_UTF8, 0, "\xed\xa0\x80", -2, 16, 3, 0, u"\ufffd\ufffd\ufffd"},
      {CP_UTF8, 0, "\xe2\x82", -2, 16, 1, 0, u"\ufffd"},
      {CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff", -2, 16, 0, ERROR_NO_UNICODE_TRANSLATION, u""},
      {1252, 0, "abcdef", -2, 0, 6, 0, u""},
      {1252, 0, "abcdef", -2, 3, 0, ERROR_INSUFFICIENT_BUFFER, u""},
      {1252, 0, "abc", 0, 16, 0, ERROR_INVALID_PARAMETER, u""},
      {12345, 0, "abc", -2, 16, 0, ERROR_INVALID_PARAMETER, u""},
      {CP_UTF8, MB_PRECOMPOSED, "abc", -2, 16, 0, ERROR_INVALID_FLAGS, u""},
  };
  for (auto& k : cases) {
    WCHAR buf[16] = {};
    SetLastError(0);
    int cb = k.cb == -2 ? int(k.in.size()) : k.cb;
    int ret = MultiByteToWideChar(k.cp, k.flags, k.in.c_str(), cb, k.cch ? buf : nullptr, k.cch);
    EXPECT_EQ(ret, k.ret) << k.cp << " " << k.in;
    if (ret == 0) {
      EXPECT_EQ(GetLastError(), k.error) << k.cp << " " << k.in;
    } else if (k.cch) {
      // Built from the count, not up to a terminator, because the call adds none when given an
      // explicit length.
      EXPECT_EQ(std::u16string(buf, size_t(ret)), k.out) << k.cp << " " << k.in;
    }
  }
}

// A character the code page lacks becomes '?' or the caller's default and sets the used flag; a
// surrogate pair counts as one character and gives a single '?'. UTF-8 can encode any character,
// so asking for the flag there is an error. A lone surrogate becomes the three bytes of U+FFFD.
TEST_F(TextTest, WideCharToMultiByteAnswersAsWindows) {
  struct Case {
    UINT cp;
    DWORD flags;
    std::u16string in;
    int cch;  // -2: the length of `in`
    const char* dflt;
    bool ask_used;
    int ret;
    DWORD error;
    std::string out;
    BOOL used;
  } cases[] = {
      {1252, 0, u"caf\u00e9\u20ac", -2, nullptr, true, 5, 0, "caf\xe9\x80", FALSE},
      {1252, 0, u"a\u3042", -2, nullptr, true, 2, 0, "a?", TRUE},
      {1252, 0, u"a\u3042", -2, "*", true, 2, 0, "a*", TRUE},
      {1252, 0, u"\U0001F5A8", -2, nullptr, true, 1, 0, "?", TRUE},
      {1252, 0, u"ab", -1, nullptr, false, 3, 0, std::string("ab\0", 3), FALSE},
      {932, 0, u"\u65e5\u672c\\\uff71", -2, nullptr, true, 6, 0, "\x93\xfa\x96\x7b\\\xb1", FALSE},
      {932, 0, u"\u00e9", -2, nullptr, true, 1, 0, "?", TRUE},
      {CP_UTF8, 0, u"\u20ac\U0001F5A8", -2, nullptr, false, 7, 0, "\xe2\x82\xac\xf0\x9f\x96\xa8", FALSE},
      {CP_UTF8, 0, std::u16string(1, char16_t(0xD800)) + u"x", -2, nullptr, false, 4, 0, "\xef\xbf\xbdx", FALSE},
      {CP_UTF8, WC_ERR_INVALID_CHARS, std::u16string(1, char16_t(0xDC00)), -2, nullptr, false, 0,
       ERROR_NO_UNICODE_TRANSLATION, "", FALSE},
      {CP_UTF8, 0, u"x", -2, nullptr, true, 0, ERROR_INVALID_PARAMETER, "", FALSE},
      {1252, WC_ERR_INVALID_CHARS, u"x", -2, nullptr, false, 0, ERROR_INVALID_FLAGS, "", FALSE},
      {1252, 0, u"abcdefghijklmnopqrstuvwxyz", -2, nullptr, false, 0, ERROR_INSUFFICIENT_BUFFER, "", FALSE},
  };
  for (auto& k : cases) {
    char buf[16] = {};
    // Neither TRUE nor FALSE, so the check further down fails if the call leaves the flag
    // unwritten.
    BOOL used = 99;
    SetLastError(0);
    int cch = k.cch == -2 ? int(k.in.size()) : k.cch;
    int ret = WideCharToMultiByte(k.cp, k.flags, k.in.c_str(), cch, buf, sizeof buf, k.dflt,
                                  k.ask_used ? &used : nullptr);
    std::string label = vx::ToUtf8(k.in) + " in " + std::to_string(k.cp);
    EXPECT_EQ(ret, k.ret) << label;
    if (ret == 0) {
      EXPECT_EQ(GetLastError(), k.error) << label;
      // A failed row must stop here: the 26 letters overflow the 16-byte buffer, but asking for
      // their size would succeed with 26 and not match the 0 in the table.
      continue;
    }
    EXPECT_EQ(std::string(buf, size_t(ret)), k.out) << label;
    if (k.ask_used) {
      EXPECT_EQ(used, k.used) << label;
    }
    // Asking for the size answers the same count.
    EXPECT_EQ(WideCharToMultiByte(k.cp, k.flags, k.in.c_str(), cch, nullptr, 0, k.dflt, nullptr), ret) << label;
  }
}

// Single-byte code pages agree with the C library's converter byte for byte
// and unit for unit (code page 1252 has a table of its own), and every
// byte they decode encodes back to itself.
TEST_F(TextTest, SingleByteCodePagesConvertAsTheCLibrary) {
  // One conversion with iconv; the produced bytes, or nullopt when refused.
  auto convert = [](const char* to, const char* from, const void* in, size_t n) -> std::optional<std::string> {
    // The target encoding comes first. A name iconv does not know gives nullopt just like a
    // refused byte, so this test needs a C library that has all three code pages.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return std::nullopt;
    char out[16];
    // The interface of iconv takes a non-const pointer although it does not write to the input.
    char* ip = static_cast<char*>(const_cast<void*>(in));
    char* op = out;
    size_t il = n, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // Input left over counts as a refusal too, so a result stands for the whole input.
    if (r == size_t(-1) || il != 0) return std::nullopt;
    // iconv lowers ol by what it writes, so the difference is the number of bytes produced.
    return std::string(out, sizeof out - ol);
  };
  // The bytes code page 1252 leaves undefined pass through as C1 controls.
  auto passes1252 = [](unsigned b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; };
  for (UINT cp : {1252u, 1250u, 437u}) {
    const std::string name = "CP" + std::to_string(cp);
    for (unsigned b = 0; b < 256; ++b) {
      const char in = char(b);
      WCHAR w[2] = {};
      // The flag makes an undefined byte fail with 0 instead of turning into a replacement
      // character, which lets it be compared with a refusal by iconv.
      const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &in, 1, w, 2);
      auto lib = convert("UTF-16LE", name.c_str(), &in, 1);
      if (lib && lib->size() == 2) {
        ASSERT_EQ(n, 1) << cp << " " << b;
        // Puts the little-endian pair back together: for byte 0x80 in code page 1252 iconv gives
        // AC 20, which makes 0x20AC.
        EXPECT_EQ(w[0], char16_t(uint8_t((*lib)[0]) | uint8_t((*lib)[1]) << 8)) << cp << " " << b;
      } else if (cp == 1252 && passes1252(b)) {
        ASSERT_EQ(n, 1) << b;
        EXPECT_EQ(w[0], char16_t(b));
      } else {
        EXPECT_EQ(n, 0) << cp << " " << b;
        // A refused byte left nothing in w to encode back.
        continue;
      }
      char back[4] = {};
      // Starts as TRUE so that the FALSE expected below must have been written by the call.
      BOOL used = TRUE;
      EXPECT_EQ(WideCharToMultiByte(cp, 0, w, 1, back, 4, nullptr, &used), 1) << cp << " " << b;
      EXPECT_EQ(uint8_t(back[0]), b) << cp;
      EXPECT_FALSE(used) << cp << " " << b;
    }
  }
  // Every code unit of the basic plane encodes to 1252 as the C library
  // encodes it, the pass-through controls as themselves, the rest as '?'.
  for (unsigned u = 0; u < 0x10000; ++u) {
    // Half of a surrogate pair is not a character by itself, so there is nothing to compare.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const char16_t c = char16_t(u);
    char out[4] = {};
    BOOL used = FALSE;
    const int n = WideCharToMultiByte(1252, 0, &c, 1, out, 4, nullptr, &used);
    const char16_t le = char16_t(u);  // UTF-16LE on this machine
    auto lib = convert("CP1252", "UTF-16LE", &le, 2);
    // Tries the three sources in order. U+20AC comes from iconv as byte 0x80, U+0081 is refused
    // there and passes as byte 0x81, and U+3042 has neither and becomes '?'.
    std::string want = lib ? *lib : u < 0x100 && passes1252(u) ? std::string(1, char(u)) : "?";
    // A negative count would turn into a huge size_t, hence the lower bound of 0. ASSERT stops at
    // the first difference instead of reporting thousands.
    ASSERT_EQ(std::string(out, size_t(std::max(n, 0))), want) << std::hex << u;
    // The question mark itself also encodes to '?', but as a real character, so it must not set
    // the flag.
    EXPECT_EQ(used, want == "?" && u != '?') << std::hex << u;
  }
}

TEST_F(TextTest, TheSystemLocaleChoosesTheAnsiCodePage) {
  // Settings add up from row to row. The default must come first, and in the last row
  // locale.system is still ja-JP, which shows that nls.acp wins over the locale.
  struct Case {
    const char* key;
    const char* value;
    UINT acp;
    BOOL lead_82;  // IsDBCSLeadByte(0x82)
    std::u16string from_80;
  } cases[] = {
      {nullptr, nullptr, 1252, FALSE, u"\u20ac"},
      {"locale.system", "ja-JP", 932, TRUE, u"\u30fb"},
      {"nls.acp", "1250", 1250, FALSE, u"\u20ac"},
  };
  for (auto& k : cases) {
    if (k.key) {
      ASSERT_TRUE(vx::SetSysSetting(k.key, k.value));
    }
    EXPECT_EQ(GetACP(), k.acp);
    EXPECT_EQ(IsDBCSLeadByte(0x82), k.lead_82) << k.acp;
    WCHAR w[4] = {};
    // Byte 0x80 tells the pages apart: it is the euro sign in 1252 and 1250, but no character in
    // 932, where it becomes U+30FB.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80", 1, w, 4), 1);
    EXPECT_EQ(std::u16string(w), k.from_80) << k.acp;
  }
  // Lead bytes of 932 lie in 0x81 to 0x9F and 0xE0 to 0xFC; the rows test the ends of both ranges
  // and bytes outside them. 0xB1 is a half-width letter that stands alone. UTF-8 has no lead bytes
  // in this sense, even though 0xE2 starts a sequence.
  struct Lead {
    UINT cp;
    BYTE b;
    BOOL lead;
  } leads[] = {{932, 0x81, TRUE}, {932, 0x9F, TRUE}, {932, 0xE0, TRUE}, {932, 0xFC, TRUE}, {932, 0x41, FALSE},
               {932, 0xA0, FALSE}, {932, 0xB1, FALSE}, {1252, 0x82, FALSE}, {CP_UTF8, 0xE2, FALSE}};
  for (auto& l : leads) EXPECT_EQ(IsDBCSLeadByteEx(l.cp, l.b), l.lead) << l.cp << " " << int(l.b);
}

TEST_F(TextTest, CompareStringOrdersLinguistically) {
  // The three answers are 1, 2 and 3, while 0 is kept for failure. That is why 4 minus an answer
  // gives the one for swapped sides: 1 becomes 3, and 2 stays 2.
  const int LT = CSTR_LESS_THAN, EQ = CSTR_EQUAL, GT = CSTR_GREATER_THAN;
  // Digits compare one by one, not as numbers, so "file10" sorts before "file9". A hyphen is
  // passed over at first: "a-c" follows "ab" because c follows b, and only the tie between "a-b"
  // and "ab" is settled by it. SORT_STRINGSORT treats it as an ordinary symbol, which puts "co-op"
  // before "coop".
  struct Case {
    std::u16string a;
    int na;
    std::u16string b;
    DWORD flags;
    int expect;
  } cases[] = {
      {u"abc", -1, u"ABC", NORM_IGNORECASE, EQ},
      {u"abc", -1, u"ABC", 0, LT},  // lower case first
      {u"apple", -1, u"Banana", 0, LT},
      {u"Zebra", -1, u"apple", 0, GT},
      {u"a-b", -1, u"ab", 0, GT},   // a hyphen counts only at the end
      {u"a-c", -1, u"ab", 0, GT},
      {u"co-op", -1, u"coop", SORT_STRINGSORT, LT},
      {u"r\u00e9sum\u00e9", -1, u"resume", 0, GT},
      {u"r\u00e9sum\u00e9", -1, u"RESUME", NORM_IGNORENONSPACE | NORM_IGNORECASE, EQ},
      {u"file10", -1, u"file9", 0, LT},
      {u"_x", -1, u"1", 0, LT},  // symbols, then digits, then letters
      {u"1", -1, u"a", 0, LT},
      {u"a.b", -1, u"ab", NORM_IGNORESYMBOLS, EQ},
      {u"abcdef", 3, u"ABC", NORM_IGNORECASE, EQ},
      {u"\uff21\uff22", -1, u"ab", NORM_IGNOREWIDTH | NORM_IGNORECASE, EQ},
      {u"", -1, u"a", 0, LT},
      {u"\u00c9t\u00e9", -1, u"\u00e9T\u00c9", NORM_IGNORECASE, EQ},
  };
  for (auto& k : cases) {
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, k.flags, k.a.c_str(), k.na, k.b.c_str(), -1), k.expect)
        << vx::ToUtf8(k.a) << " vs " << vx::ToUtf8(k.b);
    // Swapping the sides swaps the answer.
    if (k.na == -1) {
      // Rows with a count are left out because this call passes -1 for both sides, so "abcdef"
      // would be compared whole instead of by its first three letters.
      EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, k.flags, k.b.c_str(), -1, k.a.c_str(), -1), 4 - k.expect);
    }
  }
  // An unknown flag and a null string both answer 0 and differ only in the last error.
  EXPECT_EQ(CompareStringW(0, 0x40000000, u"a", -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FLAGS);
  EXPECT_EQ(CompareStringW(0, 0, nullptr, -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | NORM_IGNORENONSPACE, "caf\xe9", -1, "CAFE", -1), EQ);

  EXPECT_LT(lstrcmpW(u"abc", u"abd"), 0);
  // By code unit 'B' comes before 'a', so this holds only if the comparison follows the alphabet.
  EXPECT_GT(lstrcmpW(u"B", u"a"), 0);
  EXPECT_EQ(lstrcmpiW(u"Printer", u"PRINTER"), 0);
  EXPECT_LT(lstrcmpA("a", "B"), 0);
  EXPECT_EQ(lstrcmpiA("Mono", "mono"), 0);
  EXPECT_NE(lstrcmpA("Mono", "mono"), 0);
}

// The count given to lstrcpynW includes the terminator: 5 leaves room for "abcd", and 1 leaves
// room for nothing but the terminator.
TEST_F(TextTest, StringHelpersStayInsideTheirBuffers) {
  WCHAR buf[8];
  std::fill(std::begin(buf), std::end(buf), u'#');
  struct Case {
    const WCHAR* src;
    int max;
    std::u16string out;
  } cases[] = {{u"abcdefgh", 5, u"abcd"}, {u"ab", 5, u"ab"}, {u"abc", 1, u""}};
  for (auto& k : cases) {
    // Refilled for every row, as the check past the count needs the '#' that an earlier copy may
    // have replaced.
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(lstrcpynW(buf, k.src, k.max), buf);
    EXPECT_EQ(std::u16string(buf), k.out);
    EXPECT_EQ(buf[k.max], u'#');  // nothing past the count
  }
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"abc"), 3);
  WCHAR cat[16] = u"ab";
  lstrcatW(cat, u"cd");
  EXPECT_EQ(std::u16string(cat), u"abcd");
  // The conversion works in place and cannot lengthen the text, so the sharp s stays as it is
  // instead of becoming two letters.
  WCHAR up[] = u"Stra\u00dfe \u00e9t\u00e9 x1";
  CharUpperW(up);
  EXPECT_EQ(std::u16string(up), u"STRA\u00dfE \u00c9T\u00c9 X1");
  CharLowerW(up);
  EXPECT_EQ(std::u16string(up), u"stra\u00dfe \u00e9t\u00e9 x1");
  // A value that fits in 16 bits is taken as a single character, not as a pointer, and the
  // converted character comes back the same way.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(u'q')))), uintptr_t(u'Q'));
}

TEST_F(TextTest, FormatsAsWsprintf) {
  // The h prefix cuts a number to 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. In a wide
  // format %s takes wide text and %S or %hs narrow text, which is decoded with the ANSI code page.
  // A precision pads numbers with zeros but shortens strings, as "%.2s" does to "xyz".
  struct Case {
    std::u16string fmt;
    std::vector<vx::FmtArg> args;
    std::u16string out;
  } cases[] = {
      {u"%d %i %u", {-5, 7, unsigned(-1)}, u"-5 7 4294967295"},
      {u"%x %X %#x %08X", {255u, 255u, 255u, 0xBEEFu}, u"ff FF 0xff 0000BEEF"},
      {u"%ld %lu %lx", {LONG(-1), DWORD(3000000000u), DWORD(0xABCD)}, u"-1 3000000000 abcd"},
      {u"%5d|%-5d|%05d|%.3d|%-05d", {42, 42, 42, 7, 1}, u"   42|42   |00042|007|1    "},
      {u"%s and %ls", {u"wide", u"also"}, u"wide and also"},
      {u"%hs/%S", {"narrow", "caf\xe9"}, u"narrow/caf\u00e9"},
      {u"%c%c%C", {u'A', char16_t(0x3042), 'z'}, u"A\u3042z"},
      {u"%-6s|%6s|%.2s", {u"ab", u"cd", u"xyz"}, u"ab    |    cd|xy"},
      {u"100%% sure", {}, u"100% sure"},
      {u"%I64d %I64x", {int64_t(-5000000000LL), uint64_t(0x123456789ULL)}, u"-5000000000 123456789"},
      {u"%hd %hu", {70000, -1}, u"4464 65535"},
      {u"[%s]", {static_cast<const WCHAR*>(nullptr)}, u"[(null)]"},
      {u"%p", {reinterpret_cast<const void*>(uintptr_t(0x1234))}, u"0000000000001234"},
  };
  for (auto& k : cases) {
    WCHAR buf[64];
    int n = vx::FormatChecked(buf, 64, k.fmt.c_str(), k.args.data(), k.args.size());
    EXPECT_EQ(std::u16string(buf), k.out) << vx::ToUtf8(k.fmt);
    // The count leaves out the terminator.
    EXPECT_EQ(n, int(k.out.size())) << vx::ToUtf8(k.fmt);
  }
  // The same through the C argument list.
  WCHAR buf[WSPRINTF_MAX_OUTPUT];
  struct Direct {
    int n;
    std::u16string out;
  } direct[] = {
      {wsprintfW(buf, u"%d %i %u", -5, 7, unsigned(-1)), u"-5 7 4294967295"},
      {wsprintfW(buf, u"%x %X %#x %08X", 255u, 255u, 255u, 0xBEEFu), u"ff FF 0xff 0000BEEF"},
      {wsprintfW(buf, u"%ld %lu %lx", LONG(-1), DWORD(3000000000u), DWORD(0xABCD)), u"-1 3000000000 abcd"},
      {wsprintfW(buf, u"%5d|%-5d|%05d|%.3d", 42, 42, 42, 7), u"   42|42   |00042|007"},
      {wsprintfW(buf, u"%s/%hs/%S/%ls", u"w", "a", "b", u"x"), u"w/a/b/x"},
      {wsprintfW(buf, u"%c%C%%", u'W', 'n'), u"Wn%"},
      {wsprintfW(buf, u"%I64u", uint64_t(10000000000ULL)), u"10000000000"},
      {wsprintfW(buf, u"%-4s|%.1s", u"ab", u"xyz"), u"ab  |x"},
  };
  // Each call overwrote buf: their counts are checked here, some texts below.
  for (auto& d : direct) EXPECT_EQ(d.n, int(d.out.size())) << vx::ToUtf8(d.out);
  wsprintfW(buf, u"%5d|%-5d|%05d|%.3d", 42, 42, 42, 7);
  EXPECT_EQ(std::u16string(buf), u"   42|42   |00042|007");
  wsprintfW(buf, u"%s/%hs/%S/%ls", u"w", "a", "b", u"x");
  EXPECT_EQ(std::u16string(buf), u"w/a/b/x");
  wsprintfW(buf, u"%c%C%%", u'W', 'n');
  EXPECT_EQ(std::u16string(buf), u"Wn%");
  char abuf[WSPRINTF_MAX_OUTPUT];
  // In the ANSI version %S and %C take wide arguments and encode them, here to one byte each, so
  // the count of 10 is in bytes.
  EXPECT_EQ(wsprintfA(abuf, "%s|%S|%c|%C|%d", "a", u"\u00e9", 'b', u'\u20ac', 12), 10);
  EXPECT_STREQ(abuf, "a|\xe9|b|\x80|12");
}

TEST_F(TextTest, CheckedFormatRefusesWhatTheArgumentsDoNotFit) {
  // The rows cover too few and too many arguments, text where a number belongs and the reverse,
  // the wrong character width, a 32-bit value for a 64-bit conversion and the reverse, conversions
  // that are not supported, and a format that ends in a bare percent sign.
  struct Case {
    std::u16string fmt;
    std::vector<vx::FmtArg> args;
  } cases[] = {
      {u"%d", {}},
      {u"%d", {1, 2}},
      {u"%s", {1}},
      {u"%d", {u"x"}},
      {u"%hs", {u"wide"}},
      {u"%s", {"ansi"}},
      {u"%I64d", {1}},
      {u"%d", {int64_t(1)}},
      {u"%n", {1}},
      {u"%*d", {3, 1}},
      {u"abc%", {}},
      {u"%.2f", {1}},
      {u"%s %s", {u"one"}},
      {u"%p", {1}},
  };
  for (auto& k : cases) {
    WCHAR buf[16] = u"untouched";
    EXPECT_EQ(vx::FormatChecked(buf, 16, k.fmt.c_str(), k.args.data(), k.args.size()), -1) << vx::ToUtf8(k.fmt);
    // A refusal must also leave an empty string. In "%s %s" with one argument the first part could
    // be formatted, but none of it may remain.
    EXPECT_EQ(buf[0], 0) << vx::ToUtf8(k.fmt);
  }
  char abuf[8];
  EXPECT_EQ(vx::FormatCheckedA(abuf, 8, "%s", {u"wide"}), -1);
  EXPECT_EQ(vx::FormatCheckedA(abuf, 8, "%S=%d", {u"w", 5}), 3);
  EXPECT_STREQ(abuf, "w=5");
}

TEST_F(TextTest, FormattingNeverWritesPastItsBuffer) {
  std::u16string sentinel = u"@@@@";
  struct Case {
    // The capacity includes the terminator, so 4 gives "abc". A larger buffer does not lift the
    // limit of 1,023 characters, as the row with 5000 shows.
    size_t cap;
    std::u16string arg;
    int ret;
    std::u16string out;
  } cases[] = {
      {4, u"abcdef", 3, u"abc"},
      {1, u"abcdef", 0, u""},
      {7, u"abcdef", 6, u"abcdef"},
      {5000, std::u16string(3000, u'x'), 1023, std::u16string(1023, u'x')},
  };
  for (auto& k : cases) {
    std::u16string buf(k.cap + sentinel.size(), u'#');
    // Lays the marker right after the capacity handed to the formatter, inside the same string, so
    // that an overrun changes it without leaving the allocation.
    buf.replace(k.cap, sentinel.size(), sentinel);
    EXPECT_EQ(vx::FormatChecked(buf.data(), k.cap, u"%s", {k.arg.c_str()}), k.ret);
    EXPECT_EQ(std::u16string(buf.c_str()), k.out);
    EXPECT_EQ(buf.substr(k.cap), sentinel);
  }
  // wsprintf itself stops at 1,024 characters with the terminator.
  std::vector<WCHAR> big(WSPRINTF_MAX_OUTPUT + 8, u'#');
  std::u16string long_arg(5000, u'y');
  // The text alone fills the limit, so the output ends before the 5 is reached and the count is
  // 1,023.
  EXPECT_EQ(wsprintfW(big.data(), u"%s%d", long_arg.c_str(), 5), WSPRINTF_MAX_OUTPUT - 1);
  EXPECT_EQ(big[WSPRINTF_MAX_OUTPUT - 1], 0);
  EXPECT_EQ(big[WSPRINTF_MAX_OUTPUT], u'#');
  // With no room even for a terminator the call answers -1, unlike a capacity of 1, which answers
  // 0 and an empty string.
  EXPECT_EQ(vx::FormatChecked(nullptr, 0, u"%d", {1}), -1);
}
