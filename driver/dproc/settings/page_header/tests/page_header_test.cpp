// The header picture's printer-view description, the view toggle shared by
// the pages of a sheet, the picture's scrolling and the Printer Info link.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commctrl.h"
#include "devcap/devcap.h"
#include "lookup_misses/lookup_misses.h"
#include "page_header/page_header.h"
#include "transfer/easyset_record.h"
#include "page_hooks/tests/page_fixture.h"
#include "vx/shell.h"

namespace {

class PageHeader : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    trays.assign(4, DevCapInTray{});
    const char *names[] = {"AutoSelect", "Tray1", "Tray2"};
    for (int i = 0; i < 3; ++i) {
      trays[i].h.dwSize = sizeof(DevCapInTray);
      std::strcpy(trays[i].h.szKeyword, names[i]);
      trays[i].h.nValue = 7 + i;
    }
    Cap()->pInTray = trays.data();
  }
  void TearDown() override {
    Cap()->pInTray = nullptr;
    vx::SetShellExecuteHandler({});
    PageTest::TearDown();
  }
  // The description's bytes after the two pointers, as offset -> value for
  // every non-zero byte.
  std::map<int, int> Bytes() {
    PrinterViewInfo info{};
    Page_BuildPrinterViewInfo(1, &context, &info);
    EXPECT_EQ(info.bDocumentPage, 1);
    // Packed record fields are compared by value (+), never bound to a reference.
    EXPECT_EQ(+info.pDevOption, Sheet_GetDeviceOptions(&context));
    std::map<int, int> out;
    const auto *b = reinterpret_cast<const BYTE *>(&info);
    for (int i = 17; i < 193; ++i)
      if (b[i]) out[i] = b[i];
    return out;
  }
  static std::map<int, int> Text(int at, const char *s, std::map<int, int> more = {}) {
    for (int i = 0; s[i]; ++i) more[at + i] = static_cast<unsigned char>(s[i]);
    return more;
  }
  std::vector<DevCapInTray> trays;
};

TEST_F(PageHeader, DescriptionBytesForTraysFoldsAndHeldValues) {
  Oem().nDefaultSource = 9;
  Oem().nOutBin = 0x11F;
  EXPECT_EQ(Bytes(), Text(17, "Tray2", {{89, 1}}));

  Oem().nOutBin = 0x130;  // no flag for an unknown bin
  Oem().bFolding = 1;
  Oem().nFoldingMode = 13;
  Oem().bTrim = 1;
  Oem().bCenterStapleFold = 1;
  EXPECT_EQ(Bytes(), Text(17, "Tray2", {{97, 1}, {125, 1}, {133, 1}, {173, 1}}));
  Oem().nFoldingMode = 16;  // folding on, but a mode without a flag
  EXPECT_EQ(Bytes(), Text(17, "Tray2", {{97, 1}, {125, 1}, {173, 1}}));

  // While a change is evaluated the held values stand for the fields.
  PreviewHoldEntry *holds = Work().services.holds;
  holds[kHoldPaperSource] = {1, {}, 8};
  holds[kHoldOutputTray] = {1, {}, 0x102};
  holds[kHoldFolding] = {1, {}, 0};
  holds[kHoldCenterStapleFold] = {1, {}, 0};
  EXPECT_EQ(Bytes(), Text(17, "Tray1", {{49, 1}, {125, 1}}));
  for (int i = 0; i < kPreviewHoldCount; ++i) holds[i] = {};

  // A post-inserter cover from the tray of "PITray2".
  Oem().bFolding = 0;
  Oem().bTrim = 0;
  Oem().bCenterStapleFold = 0;
  Oem().nDefaultSource = 99;  // no tray of that value: an empty keyword
  Oem().CoverMFP.bPIBCover = 1;
  Oem().CoverMFP.nPIBCoverTray = 1002;
  EXPECT_EQ(Bytes(), (std::map<int, int>{{105, 1}}));

  // A device page names only the option tables.
  PrinterViewInfo device{};
  std::memset(&device, 0xAB, sizeof device);
  PrinterViewInfo expected = device;
  expected.bDocumentPage = 0;
  expected.pDeviceOptionTable = ctx->deviceOptionTable;
  expected.pDevOption = Sheet_GetDeviceOptions(&context);
  Page_BuildPrinterViewInfo(0, &context, &device);
  EXPECT_EQ(std::memcmp(&device, &expected, sizeof device), 0);
}

TEST_F(PageHeader, TheViewToggleReachesEveryPageOfTheSheet) {
  HWND other = CreateWindowExW(0, u"VxPageTestWindow", u"", WS_CHILD, 0, 0, 600, 440, sheet, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(other, DWLP_USER, reinterpret_cast<LONG_PTR>(&context));
  for (HWND p : {page, other})
    CreateWindowExW(0, u"Button", u"Printer Figure", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, p,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kViewToggleButton)), nullptr, nullptr);
  // The model's texts of the toggle (the shared table of the pages holds them).
  for (size_t t = 0; t < kControlTextTableCount; ++t)
    for (ControlTextRecord *r = Ctx_ControlTexts(ctx, static_cast<ControlTextTable>(t)); r && r->key[0]; ++r) {
      const std::string key(r->key, strnlen(r->key, sizeof r->key));
      const char16_t *text = key == "ViewPrinter" ? u"Printer" : key == "ViewPaper" ? u"Paper" : nullptr;
      if (text && r->controls[0] == kViewToggleButton)
        std::memcpy(r->text, text, (std::char_traits<char16_t>::length(text) + 1) * 2);
    }
  auto label = [](HWND p) {
    WCHAR t[32] = {};
    GetDlgItemTextW(p, kViewToggleButton, t, 32);
    return std::u16string(t);
  };
  PageHook_Header(100, page, WM_COMMAND, MAKEWPARAM(kViewToggleButton, BN_CLICKED), 0);
  EXPECT_EQ(+Work().services.nPrinterView, 1);
  EXPECT_EQ(label(page), u"Paper");
  NMHDR active{other, 0, static_cast<UINT>(PSN_SETACTIVE)};
  PageHook_Header(101, other, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  EXPECT_EQ(label(other), u"Paper");
  PageHook_Header(101, other, WM_COMMAND, MAKEWPARAM(kViewToggleButton, BN_CLICKED), 0);
  EXPECT_EQ(+Work().services.nPrinterView, 0);
  PageHook_Header(100, page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  EXPECT_EQ(label(page), u"Printer");
}

// A toggle text no table holds leaves the template's caption, and is a miss
// of the pages' shared node.
TEST_F(PageHeader, AToggleTextNoTableHoldsKeepsTheCaptionAndIsAMiss) {
  CreateWindowExW(0, u"Button", u"Printer Figure", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, page,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kViewToggleButton)), nullptr, nullptr);
  std::vector<ControlTextRecord *> renamed;
  for (size_t t = 0; t < kControlTextTableCount; ++t)
    for (ControlTextRecord *r = Ctx_ControlTexts(ctx, static_cast<ControlTextTable>(t)); r && r->key[0]; ++r)
      if (std::strncmp(r->key, "ViewQuality", sizeof r->key) == 0) {
        r->key[0] = 'v';  // no longer the key the quality page asks for
        renamed.push_back(r);
      }
  ASSERT_FALSE(renamed.empty());
  Page_SetViewButtonText(105, page, 1);
  for (ControlTextRecord *r : renamed) r->key[0] = 'V';
  WCHAR caption[32] = {};
  GetDlgItemTextW(page, kViewToggleButton, caption, 32);
  EXPECT_EQ(std::u16string(caption), u"Printer Figure");
  bool missed = false;
  for (const LookupMiss &m : Lookup_Misses()) missed = missed || (m.node == "Property_0" && m.key == "ViewQuality");
  EXPECT_TRUE(missed);
}

TEST_F(PageHeader, PrinterInfoOpensOnlyAddressesOfADevice) {
  struct Case {
    const char *address;
    const char16_t *url;  // null: nothing opens and the button stays disabled
  } cases[] = {
      {"192.168.10.20", u"http://192.168.10.20/"},
      {"fe80::2a0:deff:fe12:3456%4", u"http://[fe80::2a0:deff:fe12:3456]/"},
      {"2001:db8::1", u"http://[2001:db8::1]/"},
      {"printer-3.office.example", u"http://printer-3.office.example/"},
      {"a b", nullptr},
      {"x/../y", nullptr},
      {"javascript:x", nullptr},
      {"", nullptr},
      {"host-.example", nullptr},
      {"1.2.3.4%eth0/x", nullptr},
  };
  std::vector<std::u16string> opened;
  vx::SetShellExecuteHandler([&](const vx::ShellRequest &r) -> INT_PTR {
    opened.push_back(r.file);
    return 42;
  });
  HWND button = Control(kPrinterInfoButton);
  for (const Case &c : cases) {
    opened.clear();
    std::strncpy(Work().szDeviceAddress, c.address, 63);
    Page_UpdatePrinterInfoButton(page, &context);
    EXPECT_EQ(IsWindowEnabled(button) != 0, c.url != nullptr) << c.address;
    PageHook_Header(100, page, WM_COMMAND, MAKEWPARAM(kPrinterInfoButton, BN_CLICKED), 0);
    if (c.url) {
      ASSERT_EQ(opened.size(), 1u) << c.address;
      EXPECT_EQ(opened[0], c.url);
    } else {
      EXPECT_TRUE(opened.empty()) << c.address;
    }
  }
}

TEST_F(PageHeader, AChangeMarksTheSheetsEasySetModified) {
  Oem().byEasySetKind = 1;
  std::copy_n(u"Booklets", 9, Oem().szEasySetName);
  EasySet_MarkModified(page, &Oem());  // no EasySet list: nothing changes
  EXPECT_EQ(Oem().byEasySetKind, 1);
  EasySetRecord record{};
  EasySetList list{};
  list.first = list.last = list.selected = &record;
  Work().pEasySetList = &list;
  EasySet_MarkModified(page, &Oem());
  const BYTE *bytes = reinterpret_cast<const BYTE *>(&Oem());
  EXPECT_EQ(bytes[8128], 3);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[8130 + i], 0) << i;
  EXPECT_EQ(list.selected, nullptr);
  Work().pEasySetList = nullptr;
}

TEST(PictureScroll, PositionsStayWithinTheRange) {
  struct Case {
    int code, thumb, pos, min, max, page, expected;
  } cases[] = {
      {SB_LINEDOWN, 0, 0, 0, 100, 20, 10},  {SB_LINEUP, 0, 5, 0, 100, 20, 0},
      {SB_PAGEDOWN, 0, 70, 0, 100, 20, 80}, {SB_THUMBTRACK, 55, 0, 0, 100, 20, 55},
      {SB_BOTTOM, 0, 0, 0, 100, 20, 80},    {SB_TOP, 0, 50, 10, 100, 20, 10},
      {SB_LINEDOWN, 0, 0, 0, 10, 20, 0},  // a range smaller than the page: the lower bound wins
  };
  for (const Case &c : cases)
    EXPECT_EQ(Picture_ScrollPosition(c.code, c.thumb, c.pos, c.min, c.max, c.page), c.expected) << c.code;
}

}  // namespace
