// The settings listing of the Edit Easy Set dialog over the sample printer:
// the table's lookups, the tabs and columns, and the rows each document
// category writes for small settings fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "easyset_listing/listing.h"
#include "paper_lists/paper_lists.h"
#include "sample_model.h"
#include "sample_sheet.h"

namespace {

std::string Narrow(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    parent_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    list_ = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | LVS_REPORT, 0, 0, 500, 300, parent_, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(list_);
    EasySetSummary_LoadTable(&table_);
    ASSERT_GT(table_.count, 0);
    EasySetSummary_InitColumns(list_, nullptr);
    // The page that opens the dialog has its paper lists.
    Page_LoadPaperLists(parent_, WM_INITDIALOG, 0, &sheet_.context);
    dev_ = *Sheet_GetPrivateDevMode(&sheet_.context);
    image_.dev = &dev_;
  }
  void TearDown() override {
    Page_FreePaperLists(parent_, &sheet_.context);
    EasySetSummary_FreeTable(&table_);
    DestroyWindow(parent_);
  }
  CmnDevCap &cap() { return *Ctx_Current()->devCap; }
  EasySetListing L() { return {&sheet_.context, list_, &image_, &table_}; }

  // Each row as "indent|image|label|value|second".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const int n = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      std::string row;
      for (int c = 0; c < 3; ++c) {
        WCHAR text[260] = {};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
        item.iItem = i;
        item.iSubItem = c;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (c == 0) row = std::to_string(item.iIndent) + "|" + std::to_string(item.iImage);
        row += "|" + Narrow(text);
      }
      rows.push_back(row);
    }
    return rows;
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  HWND parent_ = nullptr, list_ = nullptr;
  EasySetListingTable table_{};
  OEMDEV dev_{};
  SettingsImage image_{};
};

TEST(ListingTable, LookupIgnoresCaseAndTakesTheFirstEntry) {
  EasySetListingEntry entries[3] = {};
  strcpy(entries[0].key, "ES_Portrait");
  std::u16string(u"Portrait").copy(entries[0].text, 8);
  strcpy(entries[1].key, "es_portrait");
  std::u16string(u"Second").copy(entries[1].text, 6);
  strcpy(entries[2].key, "ES_Long");
  for (int i = 0; i < kListingTextUnits - 1; ++i) entries[2].text[i] = u'x';
  EasySetListingTable table{3, entries, nullptr};
  WCHAR out[16];
  EasySetSummary_GetText(&table, "Es_PORTRAIT", out, 16);
  EXPECT_EQ(std::u16string(out), u"Portrait");
  EasySetSummary_GetText(&table, "ES_Missing", out, 16);
  EXPECT_EQ(std::u16string(out), u"");
  EasySetSummary_GetText(&table, "ES_Long", out, 16);  // cut to the buffer
  EXPECT_EQ(std::u16string(out).size(), 15u);
  EasySetSummary_GetText(nullptr, "ES_Portrait", out, 16);
  EXPECT_EQ(out[0], 0);
  EasySetSummary_GetText(&table, "ES_Portrait", nullptr, 16);  // nothing to write into
}

TEST(ListingTable, TabTextDropsAcceleratorMarks) {
  struct Case {
    const char16_t *text;
    const char16_t *shown;
  } cases[] = {{u"&Basics", u"Basics"}, {u"Fish && Chips", u"Fish & Chips"}, {u"End&", u"End&"}, {u"a&&&b", u"a&b"}};
  for (const Case &c : cases) {
    ControlTextRecord records[2] = {};
    strcpy(records[0].key, "Prop_Basic");
    std::u16string(c.text).copy(records[0].text, 63);
    WCHAR out[64];
    EasySetSummary_GetTabText(records, "PROP_BASIC", out, 64);
    EXPECT_EQ(std::u16string(out), c.shown) << Narrow(c.text);
    EasySetSummary_GetTabText(records, "Prop_Other", out, 64);
    EXPECT_EQ(out[0], 0);
  }
}

TEST(ListingTable, FixedPointNumbers) {
  struct Case {
    int32_t value;
    int decimals;
    const char16_t *text;
  } cases[] = {{105, 2, u"1.05"}, {-5, 1, u"-0.5"}, {-1234, 3, u"-1.234"}, {7, 0, u"7"}, {2100, 1, u"210.0"}};
  for (const Case &c : cases) {
    WCHAR out[32];
    EasySetSummary_FormatFixed(c.value, c.decimals, out, 32);
    EXPECT_EQ(std::u16string(out), c.text) << c.value;
  }
}

TEST_F(Listing, TabsAndColumns) {
  HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD, 0, 0, 500, 20, parent_, nullptr, nullptr, nullptr);
  EasySetSummary_Build(tab);
  std::vector<std::pair<std::string, LPARAM>> tabs;
  const int n = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    tabs.emplace_back(Narrow(text), item.lParam);
  }
  ASSERT_GE(tabs.size(), 4u);
  EXPECT_EQ(tabs[0], std::make_pair(std::string("Basics"), LPARAM{1}));
  EXPECT_EQ(tabs[1], std::make_pair(std::string("Layout"), LPARAM{2}));
  for (size_t i = 1; i < tabs.size(); ++i) EXPECT_LT(tabs[i - 1].second, tabs[i].second);

  // Headers from the dialog's texts; a list narrower than 250 pixels gets a
  // third column of width 0.
  HWND narrow = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | LVS_REPORT, 0, 0, 200, 100, parent_, nullptr,
                                nullptr, nullptr);
  EasySetSummary_InitColumns(narrow, nullptr);
  EXPECT_EQ(EasySetSummary_GetColumnCount(narrow), 3);
  EXPECT_EQ(SendMessageW(narrow, LVM_GETCOLUMNWIDTH, 0, 0), 150);
  EXPECT_EQ(SendMessageW(narrow, LVM_GETCOLUMNWIDTH, 2, 0), 0);
  WCHAR header[64] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT;
  column.pszText = header;
  column.cchTextMax = 64;
  SendMessageW(narrow, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  EXPECT_EQ(std::u16string(header), u"Value");
}

// Separator lines get dashes only in columns that some line fills.
TEST_F(Listing, SeparatorsFillOnlyUsedColumns) {
  const EasySetListing l = L();
  EasySetSummary_AddLine(l, "ES_Copies", 0, 0, 0, 0);
  EasySetSummary_SetValue(list_, 0, u"3");
  EasySetSummary_AddSeparator(list_, 1);
  EasySetSummary_FillSeparators(list_);
  const std::string dashes(60, '-');
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0|0|Copies|3|", "0|0|" + dashes + "|" + dashes + "|"}));
}

TEST_F(Listing, BasicRows) {
  dev_.nOrientation = 2;
  dev_.nPaperSize = 256;
  dev_.byUnitInUserDefPaper = 0;
  dev_.sizInUserDefPaperMM = {2105, 2970};
  dev_.nOutPaperSize = 356;
  dev_.bScaleAuto = 0;
  dev_.nScale = 80;
  dev_.nCopies = 12;
  dev_.bCollate = 1;
  EasySetSummary_ListBasic(L());
  const auto rows = Rows();
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "0|0|Orientation|Landscape|",
                      "0|0|Original Document Size|Custom Size (210.5x297mm)|",
                      // The same-size output: the input's whole text.
                      "0|0|Output Paper Size|Custom Size (210.5x297mm)|",
                      // The label is the model's format with the zoom range.
                      "0|0|Zoom [25-400%]|Manual|80%",
                      "0|0|Paper Input Tray|Auto|",
                      "0|0|Paper Type|Plain Paper|",
                      "0|0|Paper Weight|Normal|",
                      "0|0|Paper Color|White|",
                      "0|0|Pre-punched Paper|Off|",
                      "0|0|Copies|12|",
                      "0|2|Collate||",
                      "0|1|Job Offset||",
                  }));
  // Listing again gives the same lines, not twice as many.
  EasySetSummary_ListBasic(L());
  EXPECT_EQ(Rows(), rows);

  // Orientation 1 alone is portrait; a user size in inches keeps its
  // hundredths without trailing zeros.
  struct Case {
    BYTE orientation;
    const char *word;
  } cases[] = {{1, "Portrait"}, {0, "Landscape"}, {5, "Landscape"}};
  for (const Case &c : cases) {
    dev_.nOrientation = c.orientation;
    EasySetSummary_ListBasic(L());
    EXPECT_EQ(Rows()[0], std::string("0|0|Orientation|") + c.word + "|");
  }
  dev_.byUnitInUserDefPaper = 1;
  dev_.sizInUserDefPaperIN = {8500, 11000};  // thousandths: the sample draws its papers that way
  dev_.sizInUserDefPaperMM = {2159, 2794};
  EasySetSummary_ListBasic(L());
  EXPECT_EQ(Rows()[1], "0|0|Original Document Size|Custom Size (8.5x11\")|");
}

TEST_F(Listing, LayoutRows) {
  cap().bCapChapter = 1;
  cap().bCapPoster = 0;
  dev_.bNup = 1;
  dev_.nNup = 8;  // a poster layout on a model without posters: no value
  std::u16string chapter(260, u'1');
  chapter[259] = u'9';
  chapter.copy(dev_.szChapterPage, 260);
  EasySetSummary_ListLayout(L());
  const auto rows = Rows();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], "0|2|Pages per Sheet||");
  EXPECT_EQ(rows[1].substr(0, 25), "1|1|Poster Margin Lines||");
  bool continuation = false;
  for (auto &r : rows) continuation |= r == "1|0||9|";
  EXPECT_TRUE(continuation);

  // Both sides in booklet order add the two booklet lines after the adhesive
  // binding line; one side adds none.
  for (BYTE duplex : {BYTE{3}, BYTE{1}}) {
    cap().bCapBookletPrint = 1;
    dev_.nDuplex = duplex;
    dev_.nOrientation = 1;
    dev_.bBookletBorder = 1;
    dev_.nBookletOrder = 1;
    EasySetSummary_ListLayout(L());
    const auto now = Rows();
    size_t adhesive = 0;
    while (adhesive < now.size() && now[adhesive].find("Adhesive Binding") == std::string::npos) ++adhesive;
    ASSERT_LT(adhesive + 2, now.size());
    if (duplex == 3) {
      EXPECT_EQ(now[adhesive + 1], "1|0|Booklet Binding|Left Binding|");
      EXPECT_EQ(now[adhesive + 2], "1|2|Booklet Border||");
    } else {
      EXPECT_EQ(now[adhesive + 1].find("Booklet"), std::string::npos);
    }
  }
}

TEST_F(Listing, FinishingRows) {
  dev_.bPageLoop = 1;
  dev_.nPageLoopNum = 25;
  dev_.bStaple = 1;
  dev_.nStapleMode = 99;  // no such staple option: the line stays without a value
  EasySetSummary_ListFinishing(L());
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "0|2|Staple||",
                        "0|1|Hole Punch|Off|",
                        "0|1|Folding|Off|",
                        "0|1|Center Staple and Fold||",
                        "0|1|Trim||",
                        "0|2|Divide Output||",
                        "1|0|Sheets per Set|25|",
                        "0|0|Output Tray|Tray 1|",
                        "0|0|Output Order|Face Down|",
                        "0|0|Paper Arrangement|Off|",
                    }));
}

// Carbon copy off but offered: empty box, the tray and order lines without
// values, the heading and a line per copy tray the model offers.  A list the
// user named shows its name as the chosen list and as its own line.
TEST_F(Listing, CoverRows) {
  PerPageList named{}, empty{};
  std::u16string(u"Inserts").copy(named.name, 7);
  named.count = 2;
  image_.perPage[0] = &empty;
  image_.perPage[1] = &named;
  dev_.CoverMFP.bUsePerPageSet = 1;
  dev_.CoverMFP.nPerPageList = 2;
  dev_.CarbonCopyTBL.bCarbonCopy = 0;
  dev_.CarbonCopyTBL.bCopyTray2 = 1;
  EasySetSummary_ListCover(L());
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "0|1|Front Cover||",
                        "1|0|Front Cover Tray|Auto|",
                        "0|1|Back Cover||",
                        "1|0|Back Cover Tray|Auto|",
                        "0|1|Front Cover from Post Inserter|Inserter Tray 1|",
                        "0|1|Back Cover from Post Inserter|Inserter Tray 1|",
                        "0|2|Per Page Setting|Inserts|",
                        "1|0|Page List 1|No entries|",
                        "1|0|Inserts|Entries|",
                        "1|0|Page List 3||",
                        "1|0|Page List 4||",
                        "1|0|Page List 5||",
                        "1|0|Page List 6||",
                        "1|0|Page List 7||",
                        "1|0|Page List 8||",
                        "1|0|Page List 9||",
                        "1|0|Page List 10||",
                        "0|1|Transparency Interleave|Off|",
                        "1|0|Interleave Tray|Tray 1|",
                        "0|1|Carbon Copy||",
                        "1|0|Original Copy Tray||",
                        "1|0|Copy Order||",
                        "1|0|Copy Trays||",
                        "2|1|Tray 1||",
                        "2|2|Tray 2||",
                    }));
  // Switched on, the original's tray and the copy order show.
  dev_.CarbonCopyTBL.bCarbonCopy = 1;
  dev_.CarbonCopyTBL.nCopyOrder = 1;
  EasySetSummary_ListCover(L());
  const auto rows = Rows();
  EXPECT_EQ(rows[20], "1|0|Original Copy Tray|Auto|");
  EXPECT_EQ(rows[21], "1|0|Copy Order|By Tray|");
}

// Without its table the listing still shows numbers and option names.
TEST_F(Listing, EmptyTableLeavesLabelsEmpty) {
  EasySetSummary_FreeTable(&table_);
  dev_.nCopies = 4;
  EasySetSummary_ListBasic(L());
  bool copies = false;
  for (auto &r : Rows()) copies |= r == "0|0||4|";
  EXPECT_TRUE(copies);
}

}  // namespace
