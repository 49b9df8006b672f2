// Printer facts, the per-user printer key and its two switches, the version
// code and the user-interface one-liners.
#include <gtest/gtest.h>

#include <shellapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"
#include "vx/shell.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

const char16_t kVendor[] = u"QUENTAR VELISSO";

// Three printer handles in a fresh system root: a raw-only local printer, a plain one and a
// connection. The connection's share is also called Q, so its key path differs from the local
// printer's by the server level alone.
class UserHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    vx::test::AddTestDriver(root_->path() + "/drv", u"Test Driver");
    local_ = vx::test::AddTestPrinter(u"Q", u"Test Driver", PRINTER_ATTRIBUTE_RAW_ONLY);
    plain_ = vx::test::AddTestPrinter(u"Plain", u"Test Driver");
    ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\S\\Q")));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"\\\\S\\Q"), &connection_, nullptr));
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, when some handles are still null. The
    // open ones are closed before the root goes away.
    for (HANDLE h : {local_, plain_, connection_})
      if (h) ClosePrinter(h);
    root_.reset();
  }
  // Whether the per-user key exists.
  bool UserKeyExists(const char16_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  HANDLE local_ = nullptr, plain_ = nullptr, connection_ = nullptr;
};

TEST_F(UserHelpers, PrinterFacts) {
  WCHAR name[260];
  EXPECT_EQ(Cmn_GetPrinterName(local_, name, 260), 1);
  EXPECT_EQ(std::u16string(name), u"Q");
  EXPECT_EQ(Cmn_GetPrinterName(connection_, name, 260), 1);
  EXPECT_EQ(std::u16string(name), u"\\\\S\\Q");
  WCHAR small[3];
  // A short buffer is no failure: three places take the two leading backslashes and the
  // terminator.
  EXPECT_EQ(Cmn_GetPrinterName(connection_, small, 3), 1);
  EXPECT_EQ(std::u16string(small), u"\\\\");
  WCHAR untouched[1] = {u'#'};
  EXPECT_EQ(Cmn_GetPrinterName(local_, untouched, 0), 0);  // no room: nothing written
  EXPECT_EQ(untouched[0], u'#');
  EXPECT_EQ(Cmn_GetPrinterName(nullptr, name, 260), 0);
  // The array starts uninitialised, so the zero in its last place must come from the calls above.
  EXPECT_EQ(name[259], 0);

  EXPECT_EQ(Cmn_GetDriverName(local_, name, 260), 1);
  EXPECT_EQ(std::u16string(name), u"Test Driver");
  // The buffer still held "Test Driver", so the empty text shows that a failing call clears it.
  EXPECT_EQ(Cmn_GetDriverName(nullptr, name, 260), 0);
  EXPECT_EQ(name[0], 0);

  EXPECT_EQ(Cmn_IsPrinterKeyMissing(local_), 0);
  // The connection counts as having no printer key, while a null handle answers 0 like a printer
  // that has one.
  EXPECT_EQ(Cmn_IsPrinterKeyMissing(connection_), 1);
  EXPECT_EQ(Cmn_IsPrinterKeyMissing(nullptr), 0);
  EXPECT_EQ(Cmn_IsRawOnlyPrinter(local_), 1);
  EXPECT_EQ(Cmn_IsRawOnlyPrinter(plain_), 0);
  EXPECT_EQ(Cmn_IsRawOnlyPrinter(nullptr), 0);
}

// The expected paths show the rules: the leading backslashes of a connection name are dropped and
// its server becomes a level of its own, while backslashes inside the vendor name turn into
// commas. A refused case must also leave the path empty, since it is compared with its empty
// expected text.
TEST_F(UserHelpers, PerUserKeyPaths) {
  WCHAR path[kPrinterUserKeyChars];
  const std::u16string longVendor(500, u'V');
  struct Case {
    HANDLE printer;
    const char16_t* vendor;
    std::u16string expected;  // empty: refused
  } cases[] = {
      {local_, kVendor, u"Software\\QUENTAR VELISSO\\Test Driver\\Q"},
      {connection_, kVendor, u"Software\\QUENTAR VELISSO\\Test Driver\\S\\Q"},
      {local_, u"Evil\\..\\Other", u"Software\\Evil,..,Other\\Test Driver\\Q"},  // no extra levels
      {local_, u"", u""},
      {local_, nullptr, u""},
      {local_, longVendor.c_str(), u""},  // does not fit: refused, not cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cmn_BuildPrinterUserKey(c.printer, c.vendor, path, kPrinterUserKeyChars), !c.expected.empty());
    EXPECT_EQ(std::u16string(path), c.expected);
  }
  // A scope that reads the local printer's names once answers the same
  // paths, and another printer's paths from its own names.
  for (HANDLE scoped : {local_, connection_}) {
    // Each scope is asked for both printers, so names held for one must not leak into the other's
    // path. The second round repeats the calls once the names have been read.
    Cmn_PrinterNamesScope names(scoped);
    for (int round = 0; round < 2; ++round)
      for (const Case& c : cases) {
        EXPECT_EQ(Cmn_BuildPrinterUserKey(c.printer, c.vendor, path, kPrinterUserKeyChars), !c.expected.empty());
        EXPECT_EQ(std::u16string(path), c.expected);
      }
  }
  // A printer whose names cannot be read has no path, in a scope or not.
  Cmn_PrinterNamesScope none(nullptr);
  EXPECT_FALSE(Cmn_BuildPrinterUserKey(nullptr, kVendor, path, kPrinterUserKeyChars));
  EXPECT_EQ(path[0], 0);
}

// The order of the steps matters: writes fail until the probe has made the key, and the values
// stored early on are what the later checks with a model context rely on.
TEST_F(UserHelpers, PerUserSwitchesFallBackToTheModelDefault) {
  const char16_t* localKey = u"Software\\QUENTAR VELISSO\\Test Driver\\Q";
  // Without a context model the defaults are ExcelJobCtrl 1, AuthUseEngine 0.
  int v = 42;
  // The result 0 means that nothing was stored, yet the default is still delivered; the starting
  // 42 shows that the variable was really set.
  EXPECT_EQ(Ctx_ReadExcelJobCtrl(local_, &v, kVendor), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(Ctx_GetAuthUseEngine(local_, kVendor), 0);
  // Writing never creates the key.
  EXPECT_EQ(Ctx_WriteExcelJobCtrl(local_, 0, kVendor), 0);
  EXPECT_FALSE(UserKeyExists(localKey));
  // The probe creates it and answers whether the value was there.
  EXPECT_EQ(Ctx_ProbeAuthUseEngine(local_, 1, kVendor), 0);
  EXPECT_TRUE(UserKeyExists(localKey));
  EXPECT_EQ(Ctx_WriteAuthUseEngine(local_, 0, kVendor), 1);
  // The probe's argument 1 does not replace the stored 0: the read under the model context below
  // still answers 0.
  EXPECT_EQ(Ctx_ProbeAuthUseEngine(local_, 1, kVendor), 1);
  EXPECT_EQ(Ctx_WriteExcelJobCtrl(local_, 0, kVendor), 1);
  EXPECT_EQ(Ctx_GetExcelJobCtrl(local_, kVendor), 0);

  // A model default of 1 does not hide a stored 0.
  ModelInstanceSlot slot{};
  slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
  Ctx_InitDefaults(&slot);
  // Both defaults are the reverse of those without a context (1 and 0 here against 0 and 1), so an
  // answer taken from the wrong source shows up.
  auto* cap = static_cast<CmnDevCap*>(calloc(1, sizeof(CmnDevCap)));
  cap->nAuthUseEngineDefault = 1;
  cap->nExcelJobCtrlDefault = 0;
  slot.context->devCap = cap;
  ModelContext* previous = Ctx_Current();
  Ctx_SetCurrent(slot.context);
  EXPECT_EQ(Ctx_GetAuthUseEngine(local_, kVendor), 0);
  EXPECT_EQ(Ctx_GetAuthUseEngine(plain_, kVendor), 1);  // no key: the model default
  EXPECT_EQ(Ctx_GetExcelJobCtrl(plain_, kVendor), 0);
  // The connection's key lies two levels deep.
  EXPECT_EQ(Ctx_ProbeAuthUseEngine(connection_, 0, kVendor), 0);
  EXPECT_TRUE(UserKeyExists(u"Software\\QUENTAR VELISSO\\Test Driver\\S\\Q"));
  // The earlier context is made current again before this one is released, so the current pointer
  // does not refer to freed memory.
  Ctx_SetCurrent(previous);
  // The capabilities come from calloc and are freed by the test itself, so they are detached
  // before Ctx_Release sees the context.
  slot.context->devCap = nullptr;
  free(cap);
  Ctx_Release(&slot);
  CtxHeap_Free(slot.context);

  HKEY key = nullptr;
  // This open succeeds because the first probe created the key; RegOpenKeyExW creates nothing.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, localKey, 0, KEY_READ | KEY_WRITE, &key), ERROR_SUCCESS);
  BYTE data[6680];
  // The bytes are all 7 and the read buffer starts as zeros, so the comparison passes only if the
  // data made the round trip.
  memset(data, 7, sizeof data);
  EXPECT_EQ(Usr_WriteDeviceOptionCache(nullptr, data, key, sizeof data), 1);
  DWORD type = 0, size = sizeof data;
  BYTE back[6680] = {};
  EXPECT_EQ(RegQueryValueExW(key, u"QA521149_HKCU", nullptr, &type, back, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(size, sizeof data);
  EXPECT_EQ(memcmp(back, data, sizeof data), 0);
  RegCloseKey(key);
  EXPECT_EQ(Usr_WriteDeviceOptionCache(nullptr, data, nullptr, sizeof data), 0);
}

// 5.3, 6.0 and 10.0 share code 4, so the code alone cannot tell Vista; the separate flag does. A
// version below 4, here 3.51, gives -1.
TEST_F(UserHelpers, VersionCodes) {
  struct Case {
    const char* major;
    const char* minor;
    int code, vista;
  } cases[] = {
      {"4", "0", 0, 0}, {"5", "0", 1, 0}, {"5", "1", 2, 0}, {"5", "2", 3, 0},
      {"5", "3", 4, 0}, {"6", "0", 4, 1}, {"10", "0", 4, 1}, {"3", "51", -1, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(vx::SetSysSetting("os.major", c.major));
    ASSERT_TRUE(vx::SetSysSetting("os.minor", c.minor));
    EXPECT_EQ(Cmn_GetOSVersionCode(), c.code) << c.major << "." << c.minor;
    EXPECT_EQ(Cmn_IsVistaOrLater(), c.vista) << c.major << "." << c.minor;
  }
}

TEST_F(UserHelpers, PaletteEntriesFollowTheBitDepth) {
  // The colour table follows the header directly, as in a packed bitmap, because the function
  // receives nothing but the header's address.
  struct Dib {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } dib{};
  dib.h.biSize = sizeof(BITMAPINFOHEADER);
  // The three channels differ at index 1 (blue 1, green 254, red 0). RGBQUAD starts with blue and
  // PALETTEENTRY with red, so a plain memory copy would be caught.
  for (int i = 0; i < 256; ++i) dib.colours[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  // Up to 8 bits the palette has 2 to the power of the depth entries: 2, 16 and 256. A depth of 24
  // uses no colour table.
  struct Case {
    WORD bits;
    UINT entries;
  } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 0}};
  for (const Case& c : cases) {
    dib.h.biBitCount = c.bits;
    HPALETTE pal = Cmn_CreatePaletteFromDib(&dib.h);
    if (!c.entries) {
      // A palette of no entries is asked for; the system may refuse it.
      if (pal) {
        EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 0u);
      }
      continue;
    }
    ASSERT_NE(pal, nullptr) << c.bits;
    // With a null buffer GetPaletteEntries returns the number of entries in the palette.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), c.entries) << c.bits;
    if (c.entries) {
      PALETTEENTRY e[2];
      ASSERT_EQ(GetPaletteEntries(pal, 0, 2, e), 2u);
      // RGBQUAD {blue 1, green 254, red 0}
      EXPECT_EQ(e[1].peRed, 0);
      EXPECT_EQ(e[1].peGreen, 254);
      EXPECT_EQ(e[1].peBlue, 1);
      EXPECT_EQ(e[1].peFlags, 0);
    }
    DeleteObject(pal);
  }
}

TEST_F(UserHelpers, OpenUrlOpensOnlyDocumentsAndWebAddressesOfValidHosts) {
  std::vector<vx::ShellRequest> opened;
  // The handler records the request instead of launching anything. It returns 33 because
  // ShellExecute reports success with values above 32.
  vx::SetShellExecuteHandler([&](const vx::ShellRequest& r) {
    opened.push_back(r);
    return INT_PTR{33};
  });
  // The refused texts cover a quote, a space or a leading hyphen in the host, an empty host, other
  // schemes and an empty text.
  struct Case {
    const char16_t* text;
    int expected;
  } cases[] = {
      {u"http://192.0.2.17/", 1},
      {u"https://printer.example:8443/web/index.html?x=1", 1},
      {u"http://[2001:db8::1]/", 1},
      {u"C:\\Forms\\guide.pdf", 1},  // a document
      {u"http://evil.example\"&calc.exe/", 0},
      {u"http://a b/", 0},
      {u"http:///path", 0},
      {u"http://-x/", 0},
      {u"file://server/share/x.exe", 0},
      {u"javascript:alert(1)", 0},
      {u"", 0},
  };
  for (const Case& c : cases) {
    opened.clear();
    const std::u16string text = c.text;
    EXPECT_EQ(Cmn_OpenUrl(nullptr, c.text), c.expected) << std::string(text.begin(), text.end());
    // The expected result doubles as the number of launches: a refused text must not reach the
    // shell at all.
    EXPECT_EQ(opened.size(), size_t(c.expected));
    if (c.expected) {
      EXPECT_EQ(opened[0].verb, u"open");
      EXPECT_EQ(opened[0].show, SW_SHOW);
      EXPECT_FALSE(opened[0].directory.empty());
    }
  }
  // SE_ERR_NOASSOC is 31, within the failure range, so a valid address still answers 0. Replacing
  // the handler also ends the use of the local vector.
  vx::SetShellExecuteHandler([](const vx::ShellRequest&) { return INT_PTR{SE_ERR_NOASSOC}; });
  EXPECT_EQ(Cmn_OpenUrl(nullptr, u"http://192.0.2.17/"), 0);
  vx::SetShellExecuteHandler(nullptr);
}

TEST_F(UserHelpers, ItemTextFormatsOnlyItsNumbers) {
  HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(dialog, nullptr);
  // For a child window the menu argument carries the control identifier, here 77, by which the
  // dialog item functions find it.
  HWND item = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 10, 10, dialog, reinterpret_cast<HMENU>(77), nullptr,
                              nullptr);
  ASSERT_NE(item, nullptr);
  struct Case {
    const char16_t* text;
    std::u16string expected;
  } cases[] = {
      {u"%d of %d", u"3 of 4000000000"},  // %d of a large unsigned value as Windows shows it
      {u"%u of %u", u"3 of 4000000000"},
      {u"Page %d %s %n", u"Page 3 %s %n"},
      {u"No numbers", u"No numbers"},
  };
  for (const Case& c : cases) {
    SetDlgItemTextW(dialog, 77, c.text);
    // The item's own text is the pattern and is replaced by the result. Conversions that are not
    // numbers, such as %s and %n, stay as written, and a number without a place is dropped.
    Cmn_FormatItemText(dialog, 77, 3, 4000000000u);
    WCHAR out[64];
    GetDlgItemTextW(dialog, 77, out, 64);
    // As a signed 32-bit value 4000000000 is 4000000000 - 4294967296 = -294967296, so this row is
    // compared with that text and not with its table entry.
    if (std::u16string(c.text) == u"%d of %d")
      EXPECT_EQ(std::u16string(out), u"3 of -294967296");
    else
      EXPECT_EQ(std::u16string(out), c.expected);
  }
  // Destroying the parent destroys the child item too.
  DestroyWindow(dialog);
}

TEST_F(UserHelpers, MessageFromModelTexts) {
  ModelInstanceSlot slot{};
  slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
  Ctx_InitDefaults(&slot);
  ModelContext* previous = Ctx_Current();
  Ctx_SetCurrent(slot.context);
  // The context has no message block yet, so no box can be shown.
  EXPECT_EQ(Ctx_ShowMessage(nullptr, 290, 63800, MB_ICONEXCLAMATION), 0);  // no texts at all
  TextBlock_Alloc(&slot.context->messageStrBlock);
  auto* block = static_cast<WCHAR*>(GlobalLock(slot.context->messageStrBlock));
  // Text numbers are character offsets into entries of 290 characters, while memcpy counts bytes:
  // seven letters and the terminator are 16 bytes.
  memcpy(block + 290, u"Caption", 16);
  memcpy(block + 63800, u"Body", 10);
  // Entry 999 covers offsets 289710 to 289999 and has no terminator, so the reader must stop at
  // 290 characters; offset 290000 is the first one past the block.
  for (int i = 0; i < 290; ++i) block[999 * 290 + i] = u'z';  // the last text fills its entry
  GlobalUnlock(slot.context->messageStrBlock);
  vx::ui::ResetScript();
  EXPECT_EQ(Ctx_ShowMessage(nullptr, 290, 63800, MB_ICONEXCLAMATION), 1);
  EXPECT_EQ(Ctx_ShowMessage(nullptr, 580, 63800, MB_ICONEXCLAMATION), 0);  // empty caption
  EXPECT_EQ(Ctx_ShowMessage(nullptr, 290, 999 * 290, MB_ICONEXCLAMATION), 1);
  EXPECT_EQ(Ctx_ShowMessage(nullptr, 290, 290000, MB_ICONEXCLAMATION), 0);  // past the block
  // Two of the four calls since the reset succeeded, and the refused ones must not have opened a
  // box.
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, u"Caption");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"Body");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type, UINT(MB_ICONEXCLAMATION));
  EXPECT_EQ(vx::ui::MessageBoxes()[1].text, std::u16string(290, u'z'));
  Ctx_SetCurrent(previous);
  TextBlock_Free(&slot.context->messageStrBlock);
  Ctx_Release(&slot);
  CtxHeap_Free(slot.context);
}

}  // namespace
