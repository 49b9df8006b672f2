// The job's watermark lists (printer's, user's and the user's order) and the
// refresh of the job's watermark from its current definition.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "jobcmd_fixture.h"
#include "page/features/watermark_defs.h"
#include "test_printer.h"
#include "user_helpers/user_helpers.h"

namespace vx::render {
namespace {

// The zeroed record keeps a key cut by strncpy terminated. Title and text are copied with their
// terminator but without a length check, so callers must pass texts that fit. Fields not named
// here, such as the font name, stay zero.
WatermarkRecord Wmk(const char* key, const std::u16string& title, const std::u16string& text) {
  WatermarkRecord r{};
  std::strncpy(r.szKey, key, sizeof r.szKey - 1);
  std::memcpy(r.szWmkTitle, title.c_str(), (title.size() + 1) * 2);
  std::memcpy(r.szWmkStr, text.c_str(), (text.size() + 1) * 2);
  return r;
}

// An order entry only refers to a definition, by key or title; isPublic is 1 for the printer's
// definitions and 0 for the user's.
WatermarkOrderEntry Entry(const char* key, const std::u16string& title, DWORD isPublic) {
  WatermarkOrderEntry e{};
  std::strncpy(e.szKey, key, sizeof e.szKey - 1);
  std::memcpy(e.szName, title.c_str(), (title.size() + 1) * 2);
  e.bPublic = isPublic;
  return e;
}

// Widens byte by byte, which is right for ASCII prefixes only: "WaterMark" and 3 give
// u"WaterMark3".
std::u16string N(const char* prefix, int i) {
  std::string s = prefix + std::to_string(i);
  return std::u16string(s.begin(), s.end());
}

// Keys decide only when both sides have one, and then the titles do not count. If either key is
// empty, the titles are compared.
TEST(WatermarkDefinitions, SameByKeyWhenBothHaveOne) {
  struct Case {
    const char* what;
    WatermarkOrderEntry e;
    WatermarkRecord d;
    bool same;
  } cases[] = {
      {"equal keys", Entry("WM_SECRET", u"A", 1), Wmk("WM_SECRET", u"B", u""), true},
      {"different keys, equal titles", Entry("WM_SECRET", u"A", 1), Wmk("WM_DRAFT", u"A", u""), false},
      {"no keys, equal titles", Entry("", u"Mine", 0), Wmk("", u"Mine", u""), true},
      {"no keys, different titles", Entry("", u"Mine", 0), Wmk("", u"Yours", u""), false},
      {"one key only: the titles decide", Entry("", u"Draft", 1), Wmk("WM_DRAFT", u"Draft", u""), true},
  };
  for (const Case& c : cases) EXPECT_EQ(Stamp_IsSameWatermark(c.e, c.d), c.same) << c.what;
}

// Stores definitions where the loader looks for them: Public in the printer's data, Private and
// Order below the user's key. A test stores what it needs first and then calls
// Stamp_LoadWatermarkLists, because lists already loaded are not read again.
class WatermarkLists : public jobcmd_test::SampleJob {
 protected:
  void SetUp() override {
    SampleJob::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("vx_wmk_" + std::to_string(getpid()));
    vx::test::AddTestDriver((dir_ / "drv").string(), u"Test Driver");
    printer_ = vx::test::AddTestPrinter(u"Marks", u"Test Driver");
    ASSERT_NE(printer_, nullptr);
    pdev()->printer = printer_;
    ASSERT_TRUE(Cmn_BuildPrinterUserKey(printer_, ctx()->vendorKeyName, key_, kPrinterUserKeyChars));
  }
  void TearDown() override {
    // The lists hang on the PDEV, so they are freed before the base class tears the job down.
    // After a test that freed them itself, this is a second call.
    Stamp_FreeWatermarkLists(pdev());
    ClosePrinter(printer_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    SampleJob::TearDown();
  }
  // Definitions are numbered from 1, and their count is a value of its own beside them.
  void Public(int count) {
    for (int i = 1; i <= count; ++i) {
      WatermarkRecord r = Wmk(("WM_P" + std::to_string(i)).c_str(), N("Public ", i), N("public text ", i));
      SetPrinterDataW(printer_, const_cast<LPWSTR>(N("WaterMark", i).c_str()), REG_BINARY,
                      reinterpret_cast<BYTE*>(&r), sizeof r);
    }
    DWORD n = static_cast<DWORD>(count);
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"WMInfoCnt"), REG_DWORD, reinterpret_cast<BYTE*>(&n), 4);
  }
  // Uses the same value names as Public but under the user's key. The records have no key, so only
  // their titles identify them.
  void Private(int count) {
    HKEY h = Key(nullptr);
    for (int i = 1; i <= count; ++i) {
      WatermarkRecord r = Wmk("", N("Private ", i), N("private text ", i));
      RegSetValueExW(h, N("WaterMark", i).c_str(), 0, REG_BINARY, reinterpret_cast<BYTE*>(&r), sizeof r);
    }
    DWORD n = static_cast<DWORD>(count);
    RegSetValueExW(h, u"WMInfoCnt", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4);
    RegCloseKey(h);
  }
  void Order(const std::vector<WatermarkOrderEntry>& entries) {
    HKEY h = Key(u"\\WMOrder");
    for (size_t i = 0; i < entries.size(); ++i) {
      char name[32];
      // Order values count from 00, unlike the definitions. The remainder keeps the number at two
      // digits, so an entry 102 would overwrite WMOrder02.
      std::snprintf(name, sizeof name, "WMOrder%02u", static_cast<unsigned>(i % 100));
      const std::string n(name);
      RegSetValueExW(h, std::u16string(n.begin(), n.end()).c_str(), 0, REG_BINARY,
                     reinterpret_cast<const BYTE*>(&entries[i]), sizeof entries[i]);
    }
    RegCloseKey(h);
  }
  // The subkey text is appended as it is, so it must begin with a backslash; null opens the user's
  // printer key itself. The caller closes the handle.
  HKEY Key(const char16_t* sub) {
    std::u16string path = key_;
    if (sub) path += sub;
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    return h;
  }
  // A view of the loaded array, not a copy: valid indexes end at orderCount, and a pointer taken
  // before the lists are freed must not be used afterwards.
  const WatermarkOrderEntry* OrderList() { return static_cast<const WatermarkOrderEntry*>(pdev()->decor.watermarkOrder); }
  std::filesystem::path dir_;
  HANDLE printer_ = nullptr;
  WCHAR key_[kPrinterUserKeyChars] = {};
};

TEST_F(WatermarkLists, ListsAreCappedAndOrderedOnce) {
  Public(35);
  Private(3);
  Stamp_LoadWatermarkLists(pdev());
  const DecorState& d = pdev()->decor;
  // Of 35 stored definitions 30 are kept, so the order holds 30 + 3 = 33 entries: indexes 0 to 29
  // are public, 30 to 32 private.
  EXPECT_EQ(d.publicCount, 30u);
  EXPECT_EQ(d.privateCount, 3u);
  // Without a stored order: every public definition, then every private one.
  ASSERT_EQ(d.orderCount, 33u);
  EXPECT_EQ(OrderList()[0].bPublic, 1u);
  EXPECT_STREQ(OrderList()[29].szKey, "WM_P30");
  EXPECT_EQ(OrderList()[30].bPublic, 0u);
  EXPECT_EQ(std::u16string(OrderList()[32].szName), u"Private 3");
  // Built once: a second load reads nothing new.
  Private(5);
  // Five private definitions are stored by now, yet the count stays at 3.
  Stamp_LoadWatermarkLists(pdev());
  EXPECT_EQ(pdev()->decor.privateCount, 3u);
  Stamp_FreeWatermarkLists(pdev());
  EXPECT_EQ(pdev()->decor.orderCount, 0u);
  EXPECT_EQ(pdev()->decor.publicWatermarks, nullptr);
}

TEST_F(WatermarkLists, StoredOrderComesFirst) {
  Public(2);
  Private(2);
  // WM_P2 is found by its key despite the other title, and "Gone" matches no definition and is
  // dropped. The definitions the order does not name follow, public before private: WM_P1, then
  // Private 1.
  Order({Entry("", u"Private 2", 0), Entry("WM_P2", u"renamed", 1), Entry("", u"Gone", 0)});
  Stamp_LoadWatermarkLists(pdev());
  ASSERT_EQ(pdev()->decor.orderCount, 4u);
  EXPECT_EQ(std::u16string(OrderList()[0].szName), u"Private 2");
  EXPECT_STREQ(OrderList()[1].szKey, "WM_P2");
  EXPECT_STREQ(OrderList()[2].szKey, "WM_P1");
  EXPECT_EQ(std::u16string(OrderList()[3].szName), u"Private 1");
}

TEST_F(WatermarkLists, JobWatermarkFollowsItsDefinition) {
  Public(2);
  Private(2);
  // Puts Private 2 at position 0 and WM_P1 at position 1. With the two unnamed definitions behind
  // them the list has four entries, so position 9 lies beyond it.
  Order({Entry("", u"Private 2", 0), Entry("WM_P1", u"Public 1", 1)});
  Stamp_LoadWatermarkLists(pdev());
  OEMDEV& s = oem();
  struct Case {
    const char* what;
    uint16_t position;
    WatermarkRecord job;
    uint16_t wantPosition;
    std::u16string wantText;
    std::u16string wantFont;
  } cases[] = {
      {"a changed text is taken", 1, Wmk("WM_P1", u"Public 1", u"old text"), 1, u"public text 1", u""},
      {"equal title and text keep the job's copy", 0, Wmk("", u"Private 2", u"private text 2"), 0,
       u"private text 2", u"Job Font"},
      {"a position beyond the list selects the first", 9, Wmk("", u"Private 2", u"stale"), 0, u"private text 2", u""},
  };
  for (const Case& c : cases) {
    s.wWmkListPos = c.position;
    s.WmkInfo = c.job;
    // The font shows which record survived. The stored definitions have none, so an empty font
    // after the refresh means the whole record was replaced, and "Job Font" means the job's copy
    // was kept. It must be set after the record is assigned, which would clear it.
    std::memcpy(s.WmkInfo.szFontName, u"Job Font", sizeof u"Job Font");
    Stamp_RefreshJobWatermark(pdev());
    EXPECT_EQ(s.wWmkListPos, c.wantPosition) << c.what;
    EXPECT_EQ(std::u16string(s.WmkInfo.szWmkStr), c.wantText) << c.what;
    EXPECT_EQ(std::u16string(s.WmkInfo.szFontName), c.wantFont) << c.what;
  }
}

}  // namespace
}  // namespace vx::render
