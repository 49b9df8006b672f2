// The module's own helpers, linked into the test: the operating-system code
// and the printer facts by kind.
#include "spooler_fixture.h"
#include "module/module.h"

namespace uctest {
namespace {

// The platform decides between equal versions: 4.0 gives 102 on platform 2 (NT) but 2 on platform
// 1. The codes end with 5.2 (105); from 6.0 on the answer is -1, which the running system must
// give too.
TEST(OsCode, OnlyOldSystemsHaveACode) {
  struct Case {
    DWORD major, minor, platform;
    int code;
  };
  for (const Case& c : {Case{4, 0, VER_PLATFORM_WIN32_NT, 102}, Case{4, 0, 1, 2}, Case{4, 10, 1, 3}, Case{5, 0, 2, 103},
                        Case{5, 1, 2, 104}, Case{5, 2, 2, 105}, Case{6, 1, 2, -1}, Case{10, 0, 2, -1}})
    EXPECT_EQ(Udc_OsCodeFor(c.major, c.minor, c.platform), c.code) << c.major << "." << c.minor;
  EXPECT_EQ(Udc_GetOsCode(), -1);
}

TEST_F(SpoolerDevMode, PrinterFactsByKind) {
  char16_t text[MAX_PATH];
  // The size counts bytes, not characters. Refilling with '#' before each call keeps an earlier
  // answer from passing as the new one, and leaves no terminator but the one the call writes.
  auto get = [&](int kind, int bytes = sizeof text) {
    std::fill(std::begin(text), std::end(text), u'#');
    return Udc_GetPrinterInfoText(printer_, nullptr, text, bytes, kind);
  };
  // ASSERT, because after a failed call the buffer may hold no terminator and building the string
  // would read past its end.
  ASSERT_TRUE(get(0));
  EXPECT_EQ(std::u16string(text), u"VX-C Series");
  // 10 bytes are five characters: four of text and the terminator.
  ASSERT_TRUE(get(11, 10));
  EXPECT_EQ(std::u16string(text), u"VX-C");  // cut to the buffer, terminated
  ASSERT_TRUE(get(4));
  EXPECT_EQ(std::u16string(text), u"winprint");
  ASSERT_TRUE(get(12));
  EXPECT_EQ(std::u16string(text), u"NUL:");
  ASSERT_TRUE(get(14));
  EXPECT_EQ(std::u16string(text), u"Office");
  ASSERT_TRUE(get(2));
  // Copied out, since the next call overwrites the buffer that kind 100 is compared against.
  const std::u16string dir(text);
  ASSERT_TRUE(get(100));
  EXPECT_EQ(std::u16string(text), dir + u"\\3");
  ASSERT_TRUE(get(111));
  EXPECT_NE(std::u16string(text).find(u"VORDEX_D.QMD"), std::u16string::npos);
  // Kind 10 fills the buffer with a DEVMODEW, not text; 220 is the size of the whole public
  // structure.
  ASSERT_TRUE(get(10));
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(text)->dmSize, 220);
  EXPECT_TRUE(get(13));
  // Too small a buffer fails here, where kind 11 cuts its text to fit.
  EXPECT_FALSE(get(13, 3));
  EXPECT_TRUE(get(20));
  EXPECT_FALSE(get(5));
  EXPECT_FALSE(get(999));

  HANDLE h = nullptr;
  for (int mode : {1, 2, 3, 4}) {
    EXPECT_TRUE(Udc_OpenPrinter(name_.c_str(), mode, &h)) << mode;
    Udc_ClosePrinter(h);
  }
  // The loop left its last handle in h, so null shows that a refused mode clears the output.
  EXPECT_FALSE(Udc_OpenPrinter(name_.c_str(), 5, &h));
  EXPECT_EQ(h, nullptr);
  // Modules load only by full path.
  EXPECT_EQ(Udc_LoadLibrary(u"VORDEX_D.DLL"), nullptr);
}

}  // namespace
}  // namespace uctest

namespace uctest {
namespace {

// The template library lies in the folder of the module, whatever that
// module's own file is called.
TEST(TemplateModule, PathIsTheOwnFolderPlusTheLibraryName) {
  EXPECT_EQ(Udc_TemplateModulePath(u"C:\\Drivers\\x64\\3\\VORDEX_C.DLL"), u"C:\\Drivers\\x64\\3\\VORDEX_S.DLL");
  EXPECT_EQ(Udc_TemplateModulePath(u"C:\\Drivers\\UI.DLL"), u"C:\\Drivers\\VORDEX_S.DLL");
  EXPECT_EQ(Udc_TemplateModulePath(u"C:\\Drivers\\VORDEX_C_2026.DLL"), u"C:\\Drivers\\VORDEX_S.DLL");
  EXPECT_EQ(Udc_TemplateModulePath(u"VORDEX_C.DLL"), u"");
  EXPECT_EQ(Udc_TemplateModulePath(nullptr), u"");
  // The folder alone exceeds MAX_PATH, so the result is empty rather than a cut path.
  EXPECT_EQ(Udc_TemplateModulePath((u"C:\\" + std::u16string(MAX_PATH, u'a') + u"\\C.DLL").c_str()), u"");

  vx::test::TempSysRoot root;
  HMODULE ui = LoadLibraryW(u"VORDEX_C.DLL");
  ASSERT_NE(ui, nullptr);
  char16_t own[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(ui, own, MAX_PATH), 0u);
  HMODULE templates = LoadLibraryW(Udc_TemplateModulePath(own).c_str());
  ASSERT_NE(templates, nullptr);
  EXPECT_NE(FindResourceW(templates, MAKEINTRESOURCEW(100), RT_DIALOG), nullptr);
  FreeLibrary(templates);
  FreeLibrary(ui);
}

}  // namespace
}  // namespace uctest
