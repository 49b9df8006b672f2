// The settings listing of the Edit Easy Set dialog over the sample printer:
// the table's lookups, the tabs and columns, and the rows each document
// category writes for small settings fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "easyset_listing/listing.h"
#include "features/option_records.h"
#include "overlay_forms/overlay_forms.h"
#include "paper_lists/paper_lists.h"
#include "records/by_feature/custom_paper.h"
#include "records/sheet_state.h"
#include "user_helpers/user_helpers.h"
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
  // The rows from the one labelled `label` on, `n` of them.
  std::vector<std::string> RowsFrom(const std::string &label, size_t n) {
    const auto rows = Rows();
    // A row is "level|mark|label|value|": the label is the third field, so
    // a value that reads like a label does not match.
    for (size_t i = 0; i < rows.size(); ++i)
      if (const size_t at = rows[i].find('|', rows[i].find('|') + 1);
          at != std::string::npos && rows[i].compare(at + 1, label.size() + 1, label + "|") == 0)
        return std::vector<std::string>(rows.begin() + i, rows.begin() + std::min(rows.size(), i + n));
    return {};
  }
  EasySetListing L() { return {&sheet_.context, list_, &image_, &table_}; }
  // Overlay forms kept as host files, with `folder` the user's form folder.
  void UseHostForms(const char16_t *folder) {
    cap().nCapOverlay_DlgType = 1;
    cap().nCapSoftOverlay_DlgType = 1;
    WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
    ASSERT_TRUE(Cmn_GetPrinterName(sample_.printer, printer, MAX_PATH));
    ASSERT_TRUE(Cmn_GetDriverName(sample_.printer, driver, MAX_PATH));
    Form_SetInitialDir(Ctx_Current()->vendorKeyName, printer, driver, folder);
  }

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

// Separator lines get dashes only in columns that some line fills, as many
// as the column shows: a row of dashes is never cut at the column's edge.
TEST_F(Listing, SeparatorsFillOnlyUsedColumns) {
  const EasySetListing l = L();
  EasySetSummary_AddLine(l, "ES_Copies", 0, 0, 0, 0);
  EasySetSummary_SetValue(list_, 0, u"3");
  EasySetSummary_AddSeparator(list_, 1);
  EasySetSummary_FillSeparators(list_);
  HDC dc = GetDC(list_);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list_, WM_GETFONT, 0, 0)));
  SIZE dash{};
  GetTextExtentPoint32W(dc, u"-", 1, &dash);
  SelectObject(dc, old);
  ReleaseDC(list_, dc);
  ASSERT_GT(dash.cx, 0);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "0|0|Copies|3|");
  std::vector<std::string> cells;
  size_t at = 0;
  for (size_t next; (next = rows[1].find('|', at)) != std::string::npos; at = next + 1)
    cells.push_back(rows[1].substr(at, next - at));
  cells.push_back(rows[1].substr(at));
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[4], "") << "the unused column stays empty";
  for (int c = 0; c < 2; ++c) {
    const std::string &cell = cells[2 + c];
    const int width = static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, c, 0)) - 4;
    EXPECT_EQ(cell, std::string(cell.size(), '-'));
    EXPECT_EQ(static_cast<int>(cell.size()), std::min(60, width / static_cast<int>(dash.cx))) << "column " << c;
  }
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

// The printer's own papers are listed in the unit each was stored with.
TEST_F(Listing, PrinterPapersInTheirStoredUnit) {
  CustomPaperData data{};
  data.nCount = 2;
  struct Paper {
    const char16_t *name;
    int32_t width, length;
    int16_t id, unit;
  } papers[] = {{u"Letter Pad", 215900, 279400, 512, 1}, {u"Long Slip", 210000, 500000, 513, 0}};
  for (int i = 0; i < 2; ++i) {
    CustomPaperEntry &e = data.entries[i];
    std::char_traits<char16_t>::copy(e.szPaperName, papers[i].name, std::char_traits<char16_t>::length(papers[i].name));
    e.nWidth = papers[i].width, e.nLength = papers[i].length, e.nPaperId = papers[i].id, e.nUnit = papers[i].unit;
    e.nImageRight = e.nWidth, e.nImageBottom = e.nLength;
  }
  ASSERT_EQ(SetPrinterDataW(sample_.printer, const_cast<LPWSTR>(u"CustomPaperData"), REG_BINARY,
                            reinterpret_cast<BYTE *>(&data), sizeof data),
            static_cast<DWORD>(ERROR_SUCCESS));
  Page_FreePaperLists(parent_, &sheet_.context);
  Page_LoadPaperLists(parent_, WM_INITDIALOG, 0, &sheet_.context);
  ASSERT_GE(Page_GetCustomPaperCount(&sheet_.context), 2);
  dev_.byUnitInUserDefPaper = 0;  // the typed size's unit says nothing of these papers
  dev_.byUnitOutUserDefPaper = 1;
  dev_.nPaperSize = 512;
  dev_.nOutPaperSize = 513;
  EasySetSummary_ListBasic(L());
  const auto rows = Rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[1], "0|0|Original Document Size|Letter Pad (8.5x11\")|");
  EXPECT_EQ(rows[2], "0|0|Output Paper Size|Long Slip (210x500mm)|");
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
                        "0|1|Hole Punch|2 Holes (Left)|",
                        "0|1|Folding|Half Fold|",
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
                        "0|1|Front Cover|Blank|",
                        "1|0|Front Cover Tray|Auto|",
                        "0|1|Back Cover|Blank|",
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
                        "0|1|Transparency Interleave|Blank Interleave|",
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


// ---- Stamp/Composition.

// The fields are parts of packed records: written bytewise.
void SetWide(void *field, size_t room, const std::u16string &text) {
  std::memset(field, 0, room * sizeof(char16_t));
  std::memcpy(field, text.data(), std::min(text.size(), room - 1) * sizeof(char16_t));
}

// A watermark that is off shows the name of the order entry it points at, and
// the set's lists close the category: each order entry with the text of the
// record it names (by key, else by name) and "Shared" for public ones.
TEST_F(Listing, CompositionWatermarksAndTheSetsLists) {
  WatermarkOrderEntry order[3] = {};
  SetWide(order[0].szName, 32, u"Draft");
  strcpy(order[1].szKey, "WM_Secret");
  order[1].bPublic = 1;
  SetWide(order[1].szName, 32, u"Renamed");
  SetWide(order[2].szName, 32, u"Mine");
  WatermarkRecord publicWmk{}, privateWmk[2] = {};
  strcpy(publicWmk.szKey, "WM_Secret");
  SetWide(publicWmk.szWmkTitle, 32, u"Secret");
  SetWide(publicWmk.szWmkStr, 129, u"TOP SECRET");
  SetWide(privateWmk[0].szWmkTitle, 32, u"Mine2");
  SetWide(privateWmk[0].szWmkStr, 129, u"NOT MINE");
  SetWide(privateWmk[1].szWmkTitle, 32, u"Draft");
  SetWide(privateWmk[1].szWmkStr, 129, u"DRAFT COPY");
  image_.order = order;
  image_.orderCount = 3;
  image_.publicWmk = &publicWmk;
  image_.publicCount = 1;
  image_.privateWmk = privateWmk;
  image_.privateCount = 2;

  dev_.bWmk = 0;
  dev_.wWmkListPos = 2;
  EasySetSummary_ListComposition(L());
  auto rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], "0|1|Watermark|Mine|");
  EXPECT_EQ(rows[1].find("|Text|"), std::string::npos);  // no detail lines while it is off
  EXPECT_EQ(RowsFrom("Watermarks of This Set", 6),
            (std::vector<std::string>{"0|0|Watermarks of This Set||", "1|0|Draft|DRAFT COPY|",
                                      "1|0|Renamed|TOP SECRET|Shared", "1|0|Mine||", rows[rows.size() - 2],
                                      "0|0|Forms of This Set||"}));
  EXPECT_EQ(rows[rows.size() - 2].substr(0, 10), "0|0|------");

  dev_.wWmkListPos = 3;  // past the order list
  EasySetSummary_ListComposition(L());
  EXPECT_EQ(Rows()[0], "0|1|Watermark||");

  // On: the record's own details.
  dev_.bWmk = 1;
  SetWide(dev_.WmkInfo.szWmkTitle, 32, u"Urgent");
  SetWide(dev_.WmkInfo.szWmkStr, 129, u"URGENT");
  SetWide(dev_.WmkInfo.szFontName, 32, u"Arial");
  dev_.WmkInfo.nStyle = 3;
  dev_.WmkInfo.crColor = 16711680;
  dev_.WmkInfo.wSize = 48;
  dev_.WmkInfo.wFrame = 2;
  dev_.WmkInfo.ptWmkPos = {50, -40};
  dev_.WmkInfo.nAngle = 45;
  dev_.WmkInfo.bBkGrnd = 1;
  dev_.WmkInfo.bFstPg = 0;
  dev_.WmkInfo.bMultiStamp = 1;
  EasySetSummary_ListComposition(L());
  EXPECT_EQ(RowsFrom("Watermark", 15), (std::vector<std::string>{
                                           "0|2|Watermark|Urgent|",
                                           "1|0|Text|URGENT|",
                                           "1|0|Font|Arial|",
                                           "1|0|Style|Bold|",
                                           "1|0|Color|Blue|",
                                           "1|0|Size|48|",
                                           "1|0|Frame|Circle|",
                                           "1|0|Position||",
                                           "2|0|Horizontal (%)|50|",
                                           "2|0|Vertical (%)|-40|",
                                           "1|0|Angle|45|",
                                           "1|2|Transparent||",
                                           "1|1|First Page Only||",
                                           "1|2|Repeat||",
                                           "0|1|Copy Protect||",
                                       }));
  // A monochrome watermark shows 255 less the red part as its density.
  cap().nCapWatermarkColor = 2;
  for (DWORD colour : {DWORD{0x00141400}, DWORD{0x000000FF}}) {
    dev_.WmkInfo.crColor = colour;
    EasySetSummary_ListComposition(L());
    EXPECT_EQ(Rows()[4], colour == 0x00141400 ? "1|0|Density|255|" : "1|0|Density|0|");
  }
}

// Driver-side copy protect: the line alone while off; on, seven details with
// the font right after the stamp text, and the user's own text for 100.
TEST_F(Listing, CompositionDriverCopyProtect) {
  ASSERT_EQ(cap().nCapCopyProtect, 256);
  auto *stamps = static_cast<OptionTextExRecord *>(Ctx_List(Ctx_Current(), BL_CopyProtectStringList));
  ASSERT_TRUE(stamps && stamps[2].head.keyword[0]);
  SetWide(stamps[2].text, 48, u"Invalid");
  dev_.bCopyProtect = 1;
  dev_.nStampType = 0;
  dev_.nFixedStamp = static_cast<BYTE>(stamps[2].head.value);
  dev_.nPattern = 0;
  dev_.nPatternSize = 0;
  SetWide(dev_.szCPFontName, 32, u"Courier");
  SetWide(dev_.szCPText, 32, u"Own words");
  EasySetSummary_ListComposition(L());
  const auto rows = RowsFrom("Copy Protect", 9);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], "0|2|Copy Protect||");
  std::vector<std::string> labels;
  for (const auto &r : rows) labels.push_back(r.substr(0, r.find('|', 4)));
  EXPECT_EQ(labels, (std::vector<std::string>{"0|2|Copy Protect", "1|0|Effect", "1|0|Placement",
                                              "1|0|Background Pattern", "1|0|Color", "1|0|Stamp Text", "1|0|Font",
                                              "1|0|Text Size", "0|0|Overlay Mode"}));
  EXPECT_EQ(rows[5], "1|0|Stamp Text|Invalid|");
  EXPECT_EQ(rows[6], "1|0|Font|Courier|");
  dev_.nFixedStamp = 100;
  EasySetSummary_ListComposition(L());
  EXPECT_EQ(RowsFrom("Stamp Text", 1)[0], "1|0|Stamp Text|Own words|");
}

// Copy protect of the device: a stamp registered in the device under a name
// it reported shows "*name"; one it did not name shows the model's text.
// Copy security with option 4 has no contrast, pattern or effect lines.
TEST_F(Listing, CompositionDeviceCopyProtectAndCopySecurity) {
  cap().nCapCopyProtect = 1;
  cap().nCapCopyProtect_DlgType = 1;
  // The first two stamps stand for settings registered in the device; the
  // device reported a name for the first.
  auto *stamps = static_cast<OptionTextExRecord *>(Ctx_List(Ctx_Current(), BL_CopyProtectStringList));
  ASSERT_TRUE(stamps && stamps[0].head.keyword[0] && stamps[1].head.keyword[0]);
  ASSERT_EQ(stamps[0].head.size, sizeof(OptionTextExRecord));
  const int named = 0, unnamed = 1;
  for (int i : {named, unnamed}) reinterpret_cast<uint8_t *>(&stamps[i])[144] = 1;  // machine setting
  reinterpret_cast<uint8_t *>(&stamps[named])[145] = 1;                          // acquired
  SetWide(stamps[named].text, 48, u"Payroll");
  dev_.bCopyProtect = 1;
  dev_.bStamp = 1;
  dev_.nStampType = 1;
  dev_.bCompositeMethod = 1;
  dev_.dwStartNumber = 42;
  dev_.bDigit = 0;
  struct Case {
    int record;
    std::string shown;
  } cases[] = {{stamps[named].head.value, "*Payroll"}, {stamps[unnamed].head.value, ""}};
  WCHAR model[48] = {};
  EasySetSummary_CopyText(stamps[unnamed].text, 47, model, 48);
  cases[1].shown = Narrow(model);
  for (const Case &c : cases) {
    dev_.nRecordStamp = static_cast<BYTE>(c.record);
    EasySetSummary_ListComposition(L());
    EXPECT_EQ(RowsFrom("Stamp Text", 1)[0], "3|2|Stamp Text|" + c.shown + "|") << c.record;
  }
  EXPECT_EQ(RowsFrom("Distribution Number", 1)[0], "3|1|Distribution Number|Start Number|00000042");
  EXPECT_EQ(RowsFrom("Composite Method", 2)[1], "3|0|Copy Protect||");

  cap().nCapCopyProtect = 2;
  dev_.nCSE_CopyProtectOp = 4;
  dev_.nFixedStamp = 101;  // a machine setting of copy security, matched by value alone
  EasySetSummary_ListComposition(L());
  std::vector<std::string> labels;
  for (const auto &r : RowsFrom("Details", 6)) labels.push_back(r.substr(0, r.find('|', 4)));
  EXPECT_EQ(labels, (std::vector<std::string>{"1|0|Details", "3|0|Text Size", "3|0|Text Angle", "3|0|Color",
                                              "3|0|Density", "3|0|Placement"}));
  dev_.nCSE_CopyProtectOp = 1;
  EasySetSummary_ListComposition(L());
  labels.clear();
  for (const auto &r : RowsFrom("Details", 9)) labels.push_back(r.substr(0, r.find('|', 4)));
  EXPECT_EQ(labels, (std::vector<std::string>{"1|0|Details", "3|0|Text Size", "3|0|Text Angle", "3|0|Color",
                                              "3|0|Density", "3|0|Contrast", "3|0|Placement",
                                              "3|0|Background Pattern", "3|0|Effect"}));
}

// The date and time formats show without their brackets; a format text too
// short to have both brackets gives nothing of its own.
TEST_F(Listing, CompositionDateTimeTexts) {
  cap().nCapCopyProtect = 1;
  dev_.bTimeDate = 1;
  auto *dates = static_cast<OptionTextRecord *>(Ctx_List(Ctx_Current(), BL_DateFormatList));
  ASSERT_TRUE(dates);
  struct Case {
    WORD date;
    LONG withTime;
    const char16_t *dateText;
    const char *shown;
  } cases[] = {
      {0, 1, nullptr, "YY/MM/DD H:MM AM/PM"},
      {0, 0, nullptr, "YY/MM/DD"},
      {0, 1, u"[", " H:MM AM/PM"},
      {0, 0, u"", ""},
  };
  for (const Case &c : cases) {
    if (c.dateText) SetWide(dates[0].text, 48, c.dateText);
    dev_.CP_DateTime.wDateFormat = c.date;
    dev_.CP_DateTime.bTimeFormat = c.withTime;
    dev_.CP_DateTime.wTimeFormat = 1;
    EasySetSummary_ListComposition(L());
    EXPECT_EQ(RowsFrom("Date and Time", 1)[0], std::string("3|2|Date and Time|") + c.shown + "|") << c.shown;
  }
}

// Overlay forms of host files: the header's form name is read only from
// the user's form folder; a form elsewhere shows its file name alone.
TEST_F(Listing, CompositionOverlayFormsReadOnlyAllowedFolders) {
  ASSERT_NO_FATAL_FAILURE(UseHostForms(u"C:\\Forms"));
  for (const char16_t *folder : {u"C:\\Forms", u"C:\\Elsewhere"}) {
    CreateDirectoryW(folder, nullptr);
    const std::u16string path = std::u16string(folder) + u"\\letter.vfm";
    std::vector<uint8_t> data(224, 0);
    memcpy(data.data(), "VFM1", 4);
    data[4] = 2, data[6] = 224;
    memcpy(data.data() + 16, "Letterhead", 10);
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(f, data.data(), 224, &wrote, nullptr);
    CloseHandle(f);
  }
  FormListEntry forms[3] = {};
  SetWide(forms[0].path, 520, u"C:\\Forms\\letter.vfm");
  SetWide(forms[1].path, 520, u"C:\\Elsewhere\\letter.vfm");
  SetWide(forms[2].path, 520, u"\\\\host\\share\\remote.vfm");
  image_.forms = forms;
  image_.formCount = 3;
  dev_.bOverlay = 1;
  dev_.bCreateForm = 0;
  dev_.nFormLaying = 0;
  struct Case {
    SHORT position;
    const char *value;
  } cases[] = {{0, "letter.vfm (Letterhead)"}, {1, "letter.vfm"}, {2, "remote.vfm"}, {3, ""}, {-1, ""}};
  for (const Case &c : cases) {
    dev_.nFormListPos = c.position;
    EasySetSummary_ListComposition(L());
    EXPECT_EQ(RowsFrom("Overlay", 1)[0], std::string("0|2|Overlay|") + c.value + "|") << c.position;
  }
  EXPECT_EQ(RowsFrom("Create Form", 1)[0], "0|1|Create Form||");
  EXPECT_EQ(RowsFrom("Forms of This Set", 4),
            (std::vector<std::string>{"0|0|Forms of This Set||", "1|0|letter.vfm|Letterhead|", "1|0|letter.vfm||",
                                      "1|0|remote.vfm||"}));

  // Device overlays: name, form name and the location's text.
  cap().nCapOverlay_DlgType = 0;
  FormListEntry device[2] = {};
  strcpy(device[0].device.name, "LOGO");
  strcpy(device[0].device.comment, "Company logo");
  memset(device[1].device.name, 'N', sizeof device[1].device.name);  // no terminator
  const LONG location = cap().pOvlForm_Location ? cap().pOvlForm_Location[0].h.nValue : 0;
  memcpy(&device[0].device.resolution, &location, sizeof location);
  WCHAR where[64] = {};
  EasySetSummary_OptionText(cap().pOvlForm_Location, location, where, 64);
  image_.forms = device;
  image_.formCount = 2;
  dev_.nFormListPos = 0;
  EasySetSummary_ListComposition(L());
  EXPECT_EQ(RowsFrom("Overlay", 1)[0], "0|2|Overlay|LOGO (Company logo) " + Narrow(where) + "|");
  const auto listed = RowsFrom("Forms of This Set", 3);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1], "1|0|LOGO|Company logo|" + Narrow(where));
  EXPECT_EQ(listed[2].substr(0, 4 + 40), "1|0|" + std::string(40, 'N'));
}

// Form files in the user's form folder whose headers are damaged: cut
// short, of an unknown kind or version, or with names that fill their
// fields without an end. The listing reads each header within its size and
// shows the file name, with the form name only where a whole header holds one.
TEST_F(Listing, CompositionOverlayFormsWithDamagedHeaders) {
  ASSERT_NO_FATAL_FAILURE(UseHostForms(u"C:\\Forms"));
  CreateDirectoryW(u"C:\\Forms", nullptr);
  auto header = [](uint16_t version) {
    std::vector<uint8_t> data(224, 0);
    const uint16_t size = version == 1 ? 96 : 224;
    memcpy(data.data(), "VFM1", 4);
    memcpy(data.data() + 4, &version, 2);
    memcpy(data.data() + 6, &size, 2);
    return data;
  };
  struct Case {
    const char16_t *file;
    std::vector<uint8_t> data;
    std::string shown;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> d = header(2);
    memset(d.data() + 16, 'A', 64);  // the 8-bit name up to the wide one
    for (int i = 0; i < 64; ++i) d[96 + 2 * i] = 'W';
    cases.push_back({u"narrow.vfm", d, "narrow.vfm (" + std::string(63, 'A') + ")"});
  }
  {
    std::vector<uint8_t> d = header(2);
    for (int i = 0; i < 64; ++i) d[96 + 2 * i] = 'W';  // the wide name to the header's end
    cases.push_back({u"wide.vfm", d, "wide.vfm (" + std::string(63, 'W') + ")"});
  }
  {
    std::vector<uint8_t> d = header(2);
    memset(d.data() + 16, 'A', 64);
    d.resize(150);  // the version's second part cut
    cases.push_back({u"cut2.vfm", d, "cut2.vfm"});
  }
  {
    std::vector<uint8_t> d = header(1);
    memset(d.data() + 16, 'A', 10);
    d.resize(95);  // even the first part cut
    cases.push_back({u"cut1.vfm", d, "cut1.vfm"});
  }
  {
    std::vector<uint8_t> d = header(7);
    memset(d.data() + 16, 'A', 10);
    cases.push_back({u"version.vfm", d, "version.vfm"});
  }
  {
    std::vector<uint8_t> d = header(1);
    memcpy(d.data(), "XFM1", 4);
    memset(d.data() + 16, 'A', 10);
    cases.push_back({u"kind.vfm", d, "kind.vfm"});
  }
  cases.push_back({u"empty.vfm", {}, "empty.vfm"});
  for (const Case &c : cases) {
    SCOPED_TRACE(Narrow(c.file));
    const std::u16string path = std::u16string(u"C:\\Forms\\") + c.file;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    if (!c.data.empty()) WriteFile(f, c.data.data(), static_cast<DWORD>(c.data.size()), &wrote, nullptr);
    CloseHandle(f);
    FormListEntry form{};
    SetWide(form.path, 520, path.c_str());
    image_.forms = &form;
    image_.formCount = 1;
    dev_.bOverlay = 1;
    dev_.bCreateForm = 0;
    dev_.nFormLaying = 0;
    dev_.nFormListPos = 0;
    EasySetSummary_ListComposition(L());
    EXPECT_EQ(RowsFrom("Overlay", 1)[0], "0|2|Overlay|" + c.shown + "|");
  }
  image_.forms = nullptr;
  image_.formCount = 0;
}

// Numbering and header/footer follow "HeaderFooterNumber"; a value that is
// neither gives neither block.
TEST_F(Listing, CompositionNumberingOrHeaderFooter) {
  struct Case {
    int hf, num;
    bool header, numbering;
  } cases[] = {{1, 0, true, false}, {0, 1, false, true}, {0, 0, false, false}};
  for (const Case &c : cases) {
    cap().bCapHeaderFooterNumber_HF = c.hf;
    cap().bCapHeaderFooterNumber_Num = c.num;
    dev_.dwHFE_StartNumber = 7;
    dev_.bHFE_Digit = 0;
    dev_.nNumberingStartNum = 12;
    EasySetSummary_ListComposition(L());
    EXPECT_EQ(!RowsFrom("Header/Footer", 1).empty(), c.header);
    EXPECT_EQ(!RowsFrom("Numbering", 1).empty(), c.numbering);
    const auto rows = Rows();
    const auto has = [&](const std::string &row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_EQ(has("2|0|Start Number|00000007|Eight Digits"), c.header);
    EXPECT_EQ(has("2|0|Start Number|12|"), c.numbering);
  }
}

// Type 2 of the date/time dialog: the skip line before the start page, no
// format, colour, position or cover lines.
TEST_F(Listing, CompositionDateTimePageType2) {
  cap().nCapDateTimePage_DlgType = 2;
  dev_.DateTimePageNo.nPN_StartPage = 3;
  dev_.DateTimePageNo.nPN_StartNum = 5;
  EasySetSummary_ListComposition(L());
  std::vector<std::string> labels;
  for (const auto &r : RowsFrom("Date and Time", 6)) labels.push_back(r.substr(0, r.find('|', 4)));
  EXPECT_EQ(labels, (std::vector<std::string>{"0|1|Date and Time", "1|0|Pages", "0|1|Page Number", "1|0|Skip Pages",
                                              "1|0|Start Page", "1|0|Start Number"}));
  // Type 1 with the second page-number type shows the number's sample.
  cap().nCapDateTimePage_DlgType = 1;
  cap().nCapPageNumberType = 2;
  dev_.DateTimePageNo.bPN_PageNumFormat = 3;
  EasySetSummary_ListComposition(L());
  EXPECT_EQ(RowsFrom("Start Page", 2)[1], "1|0|Start Number|-5-|");
}

// ---- Quality and Other.

struct ProfileSlots {
  ColorProfileEntry rgb[2] = {};
  explicit ProfileSlots(PageWorkArea *work) {
    SetWide(rgb[0].szProfileName, 41, u"sRGB Office");
    SetWide(rgb[1].szProfileName, 41, u"Adobe Wide");
    work->profileLists.pSheet[0] = rgb;
    work->profileLists.nSheet[0] = 2;
  }
};

// The colour line: the fixed word on another host's sheet with radio
// buttons, the list text on the UI core's sheet (with the two-colour line);
// none when the selection is off, while print-with-black still shows.
TEST_F(Listing, QualityColourModeByHost) {
  vx::test::SampleSheet other;
  ASSERT_TRUE(other.Init(sample_.printer, true));
  cap().nCapSelectColorUI = 2;
  cap().bCapPrintWithBlack = 1;
  struct Case {
    bool uiCore;
    BYTE mode;
    std::vector<std::string> rows;
  } cases[] = {
      {false, 1, {"0|0|Color Mode|Grayscale|"}},
      {false, 2, {"0|0|Color Mode||"}},
      {false, 3, {"0|0|Color Mode|Forced Full Color|"}},
  };
  for (const Case &c : cases) {
    dev_.nColorMode = c.mode;
    EasySetSummary_ListQuality({&other.context, list_, &image_, &table_});
    const auto rows = Rows();
    EXPECT_EQ(rows[0], c.rows[0]);
    EXPECT_EQ(rows[1].find("Two Colors"), std::string::npos);
  }
  dev_.nColorMode = 0;
  EasySetSummary_ListQuality(L());
  auto rows = Rows();
  EXPECT_EQ(rows[0], "0|0|Color Mode|Auto Color|");
  EXPECT_EQ(rows[1], "1|0|Two Colors|Black and Red|");
  EXPECT_EQ(rows[2].rfind("1|1|Print with Black|", 0), 0u) << rows[2];
  cap().nCapSelectColorUI = 0;
  EasySetSummary_ListQuality(L());
  rows = Rows();
  EXPECT_EQ(rows[0].rfind("1|1|Print with Black|", 0), 0u) << rows[0];
}

// Colour adjustment per object: on the UI core's sheet the text and photo
// blocks carry brightness to balance, the figure block match balance and
// screen smoothing; on another host's sheet with ICC profiles, the blocks
// carry the profile lines instead, a sheet profile above 256 by name.
TEST_F(Listing, QualityEachObjectByHost) {
  cap().nCapDlg_ColorAdjustType = 1;
  cap().bCapDlg_ColorAdjustMono = 0;
  cap().bCapColorAdjustIccProf = 1;
  cap().bCapColAdj_Smoothing = 0;
  dev_.ColorAdjustMFP.nMatchSettings = 1;
  dev_.ColorAdjustMFP.EachText.Match.nBrightness = 5;
  dev_.ColorAdjustMFP.EachPhoto.Balance.nCyan = -3;
  dev_.bMatchPaperColor = 0;
  EasySetSummary_ListQuality(L());
  std::vector<std::string> labels;
  for (const auto &r : RowsFrom("Color Adjustment", 40)) {
    labels.push_back(r.substr(0, r.find('|', 4)));
    if (labels.back() == "0|0|Color Setting") break;
  }
  const std::vector<std::string> object = {"2|0|Color Matching", "3|0|Matching Type", "3|0|Brightness",
                                           "3|0|Contrast",       "3|0|Saturation",    "2|0|Color Balance",
                                           "3|0|Yellow",         "3|0|Magenta",       "3|0|Cyan",
                                           "3|0|Black",          "2|0|Other Settings", "3|0|Pure Black",
                                           "3|0|Screen"};
  std::vector<std::string> expected = {"0|0|Color Adjustment", "1|0|Text"};
  expected.insert(expected.end(), object.begin(), object.end());
  expected.push_back("1|0|Photo");
  expected.insert(expected.end(), object.begin(), object.end());
  for (const char *s : {"1|0|Graphics", "2|0|Match Balance", "2|0|Screen Smoothing", "0|0|Color Setting"})
    expected.push_back(s);
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(RowsFrom("Brightness", 1)[0], "3|0|Brightness|5|");
  EXPECT_EQ(RowsFrom("Photo", 10)[9], "3|0|Cyan|-3|");

  vx::test::SampleSheet other;
  ASSERT_TRUE(other.Init(sample_.printer, true));
  PageWorkArea *work = Sheet_GetWorkArea(&other.context);
  ASSERT_TRUE(work);
  ProfileSlots slots(work);
  struct Case {
    SHORT rgb;
    const char *shown;
  } cases[] = {{256, "sRGB Office"}, {257, "Adobe Wide"}, {258, ""}, {-1, ""}};
  for (const Case &c : cases) {
    dev_.nCharRGBColor = c.rgb;
    EasySetSummary_ListQuality({&other.context, list_, &image_, &table_});
    labels.clear();
    for (const auto &r : RowsFrom("Text", 11)) labels.push_back(r.substr(0, r.find('|', 4)));
    EXPECT_EQ(labels, (std::vector<std::string>{"1|0|Text", "2|0|Color Matching", "3|0|Matching Type",
                                                "2|0|ICC Profiles", "3|0|RGB Source", "3|0|Destination",
                                                "3|0|Simulation", "3|0|CMYK Gray", "3|1|Match Paper Color",
                                                "2|0|Other Settings", "3|0|Pure Black"}));
    EXPECT_EQ(RowsFrom("RGB Source", 1)[0], std::string("3|0|RGB Source|") + c.shown + "|") << c.rgb;
  }
  const auto figure = RowsFrom("Graphics", 10);
  ASSERT_GE(figure.size(), 10u);
  EXPECT_EQ(figure[1].substr(0, 18), "2|0|ICC Profiles||");
  EXPECT_EQ(figure[7].substr(0, 22), "2|0|Other Settings||");
  EXPECT_EQ(figure[8].substr(0, 17), "3|0|Match Balance");
  EXPECT_EQ(figure[9].substr(0, 20), "3|0|Screen Smoothing");
  work->profileLists.pSheet[0] = nullptr;
  work->profileLists.nSheet[0] = 0;
}

// Colour setting types: type 7 adds its lines whatever the matching; a
// downloaded destination profile shows its names and location; type 4 has
// the graphics edge under its own label.
TEST_F(Listing, QualityColourSettingTypes) {
  cap().bCapDlg_ColorAdjust = 0;
  cap().nCapDlg_ColorSetting = 7;
  dev_.nColorMatch = 0;
  EasySetSummary_ListQuality(L());
  std::vector<std::string> labels;
  for (const auto &r : RowsFrom("Color Setting", 14)) labels.push_back(r.substr(0, r.find('|', 4)));
  EXPECT_EQ(labels, (std::vector<std::string>{"0|0|Color Setting", "1|0|RGB Source Profile", "1|0|Image",
                                              "2|0|Color Matching", "2|0|Gray Handling", "2|0|Halftone", "1|0|Text",
                                              "2|0|Color Matching", "2|0|Gray Handling", "2|0|Halftone",
                                              "1|0|Graphics", "2|0|Color Matching", "2|0|Gray Handling",
                                              "2|0|Halftone"}));

  cap().nCapDlg_ColorSetting = 4;
  dev_.nColorMatch = 8;
  dev_.bGraphEdgeEnhance = 1;
  SetWide(dev_.GraphDestSc.szDownloadName, 41, u"PRESS01");
  SetWide(dev_.GraphDestSc.szProfileName, 41, u"Press Profile");
  const LONG location = cap().pProf_Location ? cap().pProf_Location[0].h.nValue : 0;
  dev_.GraphDestSc.dwSrcType = static_cast<DWORD>(location);
  WCHAR where[64] = {};
  EasySetSummary_OptionText(cap().pProf_Location, location, where, 64);
  struct Case {
    SHORT dest;
    std::string shown;
  } cases[] = {{128, "PRESS01 (Press Profile) " + Narrow(where)}, {127, ""}};
  for (const Case &c : cases) {
    dev_.nGraphDestColor = c.dest;
    EasySetSummary_ListQuality(L());
    const auto rows = RowsFrom("Destination Profile", 3);
    ASSERT_EQ(rows.size(), 3u);
    if (c.dest == 128) {
      EXPECT_EQ(rows[0], "2|0|Destination Profile|" + c.shown + "|");
    }
    EXPECT_EQ(rows[2], "2|2|Graphics Edge Enhancement||");
  }
}

// The resolution line needs two resolutions; the substitution table shows
// at most 27 rows; the font substitution box is ticked for 0.
TEST_F(Listing, QualityResolutionAndFonts) {
  std::vector<std::string> before = {};
  dev_.SubFontEntryNum = 40;
  for (int i = 0; i < 27; ++i) {
    snprintf(dev_.SubTTFontName[i], 32, "Face %d", i);
    memset(dev_.SubPrnFontName[i], 'P', 32);  // no terminator
  }
  dev_.nTTFont = 1;
  EasySetSummary_ListQuality(L());
  auto table = RowsFrom("Substitution Table", 40);
  EXPECT_EQ(table.size(), 28u);
  EXPECT_EQ(table[1], "2|0|Face 0|" + std::string(32, 'P') + "|");
  EXPECT_EQ(RowsFrom("Substitute Fonts", 1)[0], "1|1|Substitute Fonts||");
  dev_.SubFontEntryNum = 0;
  dev_.nTTFont = 0;
  EasySetSummary_ListQuality(L());
  EXPECT_EQ(RowsFrom("Substitution Table", 40).size(), 1u);
  EXPECT_EQ(RowsFrom("Substitute Fonts", 1)[0], "1|2|Substitute Fonts||");
  EXPECT_FALSE(RowsFrom("Resolution", 1).empty());
  DevCapResolution *resolutions = cap().pResolution;
  ASSERT_TRUE(resolutions && resolutions[1].h.szKeyword[0]);
  const char saved = resolutions[1].h.szKeyword[0];
  resolutions[1].h.szKeyword[0] = 0;  // a single resolution
  EasySetSummary_ListQuality(L());
  resolutions[1].h.szKeyword[0] = saved;
  EXPECT_TRUE(RowsFrom("Resolution", 1).empty());
}

TEST_F(Listing, OtherRows) {
  dev_.bPPTRmvWhiteBkg = 0;
  dev_.bRectOutMode = 0;
  dev_.bChkBlankRatio = 1;
  dev_.nChkBlankRatio = 50;
  dev_.bRoundOffColorValue = 1;
  dev_.nRoundOffCol_ThresholdVal = 9;
  cap().bCapRectOutMode = 1;
  EasySetSummary_ListOther(L());
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "0|1|Remove White Background||",
                        "0|1|Rectangle Output||",
                        "0|2|Blank Page Check|50%|",
                        "0|2|Round Off Color Values||",
                        "1|0|Threshold|9|",
                    }));
  // The dialog's dispatcher reaches every category.
  for (int category = kCatBasic; category <= kCatOther; ++category)
    EXPECT_EQ(EasySetSummary_ListCategory(category, L()), 1) << category;
  EXPECT_EQ(EasySetSummary_ListCategory(8, L()), 0);
}

}  // namespace
