// A job with a per-page setting list printed end to end: the user's list is
// read by the interface module at document start and handed to the graphics
// module, whose job header carries one "PerPageSet" command per entry with
// its output page ranges, and whose tab sheets carry the entries' tab texts
// on the tab strip, as the PCL XL reader renders them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "doc_sheet_session.h"
#include "features/option_records.h"
#include "one_page_job.h"
#include "pxl.h"
#include "records/devmode.h"
#include "render.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

bool WaitForQueue(const std::u16string& printer) { return vx::tools::WaitForPrinterQueue(printer, 200, 50); }


struct Entry {
  const char16_t* pages;
  int32_t printType;
  const char16_t* text;
  int32_t useTab = 1;
};

// The tab paper of a list: its paper code, width, height and the strip's
// inner edge (tenths of a millimetre), then five more values.  The strip is
// the last 15 mm of the sheet.
using TabPaper = std::array<uint32_t, 9>;
constexpr TabPaper kA4Tab = {9, 2100, 2970, 1950, 5, 10, 10, 2, 0};
constexpr TabPaper kLetterTab = {1, 2159, 2794, 2009, 5, 10, 10, 2, 0};

// The list as the settings pages store it: entries of 578 bytes and the tab
// paper's nine values.
void StoreList(HKEY user, const std::vector<Entry>& entries, const TabPaper& tab = kA4Tab) {
  HKEY list = nullptr;
  ASSERT_EQ(RegCreateKeyExW(user, u"InterSheetList1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &list, nullptr),
            ERROR_SUCCESS);
  const DWORD count = static_cast<DWORD>(entries.size());
  RegSetValueExW(list, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
  RegSetValueExW(list, u"TabSettingData", 0, REG_BINARY, reinterpret_cast<const BYTE*>(tab.data()),
                 static_cast<DWORD>(sizeof tab));
  for (size_t i = 0; i < entries.size(); ++i) {
    std::vector<uint8_t> e(578, 0);
    std::memcpy(e.data(), entries[i].pages, std::char_traits<char16_t>::length(entries[i].pages) * 2);
    const int32_t source = 0x7FFF, orient = 1, centre = 1, size = 16;
    std::memcpy(e.data() + 66, &entries[i].printType, 4);
    std::memcpy(e.data() + 70, &source, 4);
    std::memcpy(e.data() + 82, &entries[i].useTab, 4);
    std::memcpy(e.data() + 86, entries[i].text, std::char_traits<char16_t>::length(entries[i].text) * 2);
    std::memcpy(e.data() + 476, &orient, 4);
    std::memcpy(e.data() + 480, &centre, 4);
    std::memcpy(e.data() + 484, &centre, 4);
    std::memcpy(e.data() + 488, u"DejaVu Sans", 22);
    std::memcpy(e.data() + 556, &size, 4);
    const std::string ascii = "ISPageListData" + std::to_string(i + 1);
    const std::u16string name(ascii.begin(), ascii.end());
    RegSetValueExW(list, name.c_str(), 0, REG_BINARY, e.data(), static_cast<DWORD>(e.size()));
  }
  RegCloseKey(list);
}

// `entries` as list 1 of the printing user of `printer`, whose key exists
// once a document has started.
void StoreUsersList(const std::u16string& printer, const std::vector<Entry>& entries, const TabPaper& tab = kA4Tab) {
  HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{sizeof(DOCINFOW), u"list", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  AbortDoc(dc);
  DeleteDC(dc);
  HKEY user = vx::test::OpenPrinterUserKey(printer, KEY_ALL_ACCESS);
  ASSERT_NE(user, nullptr);
  StoreList(user, entries, tab);
  RegCloseKey(user);
}

// A document of `pages` pages, each with a black square, printed on `dc`.
void PrintSquares(HDC dc, const char16_t* name, int pages) {
  DOCINFOW di{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  for (int page = 1; page <= pages; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 300, 300, 1500, 1500);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
}

// On the per-page setting dialog `d`, picks the value `value` of the
// setting kind on line `line`.
bool ChooseSetting(HWND d, int line, int32_t value) {
  vx::ui::Pick(GetDlgItem(d, 1609), line);
  HWND combo = GetDlgItem(d, 1610);
  for (int i = 0, n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0)); i < n; ++i) {
    const auto *o = reinterpret_cast<const OptionRecord *>(SendMessageW(combo, CB_GETITEMDATA, i, 0));
    if (o && o->value == value) return vx::ui::Pick(combo, i);
  }
  return false;
}

// Prints `pages` squares with `settings` on `printer`, whose port writes
// `out`, and gives the lines of the job read back that hold `key`.
std::vector<std::string> PrintedLines(const std::u16string& printer, DocDMode& settings, const std::string& out,
                                      const char16_t* name, int pages, std::string_view key) {
  struct Lines : pxl::JobVisitor {
    std::string_view key;
    std::vector<std::string> found;
    void Line(size_t, std::string_view line) override {
      if (line.find(key) != std::string_view::npos) found.emplace_back(line);
    }
  } lines;
  lines.key = key;
  HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, &settings.dmPublic);
  EXPECT_NE(dc, nullptr);
  if (!dc) return {};
  PrintSquares(dc, name, pages);
  DeleteDC(dc);
  EXPECT_TRUE(WaitForQueue(printer));
  const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  EXPECT_FALSE(job.empty());
  pxl::Error err;
  EXPECT_TRUE(pxl::ScanJob(job, lines, err)) << err.reason;
  return lines.found;
}

int Dark(const pxl::Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      const uint32_t p = img.pixels[static_cast<size_t>(y) * img.width + x];
      n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
    }
  return n;
}

TEST(PerPagePrint, HeaderCommandsAndTabSheets) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-pps-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "tabs.prn").string();
  const std::u16string printer = u"Tab Printer";
  ASSERT_NE(env.Add(printer, vx::WindowsPath(out)), nullptr);
  std::vector<BYTE> dm = vx::tools::PrinterDevmode(printer);
  ASSERT_FALSE(dm.empty());
  auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
  OEMDEV* oem = FindOEMDevPtr_Impl(devmode);
  ASSERT_NE(oem, nullptr);
  oem->CoverMFP.bUsePerPageSet = 1;
  oem->CoverMFP.nPerPageList = 1;
  OEMDev_SetChecksum(oem);

  // Page 1 is printed on tab paper with its text; a blank tab sheet follows
  // page 2; a tab sheet is inserted before page 3.  The tab sheets go out
  // on the size of the list's tab paper (the MediaSize a printer knows it
  // by), A4 or Letter.
  struct Case {
    const char* name;
    TabPaper tab;
    double mediaSize;
    bool recorded;  // recorded (blank pages left out) and written at the job's end
  };
  const Case cases[] = {{"A4 tab paper, written directly", kA4Tab, 2, false},
                        {"A4 tab paper, recorded", kA4Tab, 2, true},
                        {"Letter tab paper, written directly", kLetterTab, 0, false}};
  for (const Case& c : cases) {
  SCOPED_TRACE(c.name);
  const bool recorded = c.recorded;
  ASSERT_NO_FATAL_FAILURE(
      StoreUsersList(printer, {{u"1", 1, u"Intro"}, {u"2", 0, u"Part 2"}, {u"3", 4, u"Index"}}, c.tab));
  oem->bStopBlankPaper = recorded;
  OEMDev_SetChecksum(oem);
  std::filesystem::remove(out);
  HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, devmode);
  ASSERT_NE(dc, nullptr);
  PrintSquares(dc, u"tabs", 3);
  DeleteDC(dc);
  ASSERT_TRUE(WaitForQueue(printer));
  const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  ASSERT_FALSE(job.empty());
  const char* keep = std::getenv("VX_PRINT_PICTURES");
  if (keep)
    std::filesystem::copy_file(out, std::string(keep) + "/per-page-tabs.pxl",
                               std::filesystem::copy_options::overwrite_existing);

  // The header: the tab sheets the driver prints take output pages 3 and 4.
  const std::string text(job.begin(), job.end());
  for (const char* want : {"@PJL SET PERPAGESET1=\"PRINT,LEFT,OFF,", ",TAB5,OFF,OFF,CONT,1\"",
                           "@PJL SET PERPAGESET2=\"PRINT,", ",CONT,3\"", "@PJL SET PERPAGESET3=\"PRINT,", ",CONT,4\""})
    EXPECT_NE(text.find(want), std::string::npos) << want;

  // Five sheets: the three pages and the two tab sheets between pages 2 and 3.
  pxl::RenderOptions opt;
  opt.dpi = 50;
  pxl::Renderer renderer(opt);
  std::vector<pxl::Image> sheets;
  pxl::Error err;
  ASSERT_TRUE(renderer.Render(
      job,
      [&](const pxl::Image& img, int n) {
        sheets.push_back(img);
        if (keep) vx::gdi::WritePng(img, std::string(keep) + "/per-page-tabs-" + std::to_string(n) + ".png");
        return true;
      },
      err))
      << err.reason;
  ASSERT_EQ(sheets.size(), 5u);
  const int strip = static_cast<int>(c.tab[3]) * 50 / 254;  // the strip's inner edge at 50 dpi
  const bool texts[] = {true, false, true, true, false};
  const bool body[] = {true, true, false, false, true};
  for (size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const pxl::Image& s = sheets[i];
    EXPECT_EQ(Dark(s, strip + 1, 0, s.width, s.height) > 20, texts[i]);
    EXPECT_EQ(Dark(s, 0, 0, strip - 1, s.height) > 200, body[i]);
  }
  // The sheets with a tab text are tab paper, page 1 included.
  struct Media : pxl::JobVisitor {
    std::vector<double> sizes;
    bool Op(const pxl::Operator& o) override {
      if (o.code == pxl::op::BeginPage) {
        const pxl::Value* v = o.Get(pxl::attr::MediaSize);
        sizes.push_back(v && v->size() == 1 ? (*v)[0] : -1);
      }
      return true;
    }
  } media;
  ASSERT_TRUE(pxl::ScanJob(job, media, err)) << err.reason;
  ASSERT_EQ(media.sizes.size(), 5u);
  // Tab sheets on the tab paper's size, the others on the job's paper
  // (that of sheet 2, a body sheet).
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(media.sizes[i], texts[i] ? c.mediaSize : media.sizes[1]) << "sheet " << i + 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
// A job on the model's transparencies or on its custom media, with a
// per-page entry on the job's own tray, printed with vxprint: the entry's
// media words and each page's media type are the ones the model gives
// that media.
TEST(PerPagePrint, TransparenciesAndCustomMediaAreNamedInTheJob) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-media-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "media.prn").string();
  const std::u16string printer = u"Media Printer";
  ASSERT_NE(env.Add(printer, vx::WindowsPath(out)), nullptr);
  ASSERT_NO_FATAL_FAILURE(StoreUsersList(printer, {{u"1", 1, u"", 0}}));

  struct Case {
    int16_t media;
    const char* words;       // paper, weight and colour of the per-page entry
    const char* secondSide;  // the entry's pre-printed word
    const char* pageMedia;   // the page's media type
  } cases[] = {{260, ",TRANSPARENCY,NORMAL,NONE,", "OFF", "Transparency"},
               {1001, ",CUSTOM1,NORMAL,NONE,", "OFF", "CustomMedia1"},
               {1040, ",CUSTOM20,NORMAL,NONE,", "ON", "CustomMedia20"},
               {257, ",PAPER,NORMAL,NONE,", "OFF", "Plain"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageMedia);
    std::vector<BYTE> dm = vx::tools::PrinterDevmode(printer);
    ASSERT_FALSE(dm.empty());
    OEMDEV* oem = FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()));
    ASSERT_NE(oem, nullptr);
    oem->CoverMFP.bUsePerPageSet = 1;
    oem->CoverMFP.nPerPageList = 1;
    oem->nMediaType = c.media;
    oem->PTInfoAuto.nPaperType2 = c.media;
    OEMDev_SetChecksum(oem);
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, &all));
    PRINTER_INFO_8W defaults{reinterpret_cast<DEVMODEW*>(dm.data())};
    ASSERT_TRUE(SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&defaults), 0));
    ClosePrinter(h);

    std::filesystem::remove(out);
    const std::string doc = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf";
    const int rc = std::system(("\"" + std::string(VXPRINT_EXE) + "\" --printer \"" + vx::ToUtf8(printer) + "\" \"" +
                                doc + "\" > /dev/null 2>&1")
                                   .c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 0);
    ASSERT_TRUE(WaitForQueue(printer));
    const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
    ASSERT_FALSE(job.empty());

    struct Read : pxl::JobVisitor {
      std::string perPage, prePrinted;
      std::vector<std::string> media;
      void Line(size_t, std::string_view line) override {
        if (line.find("PERPAGESET1=") != std::string_view::npos) perPage = line;
        if (line.find("PERPAGEPREPRINTED1=") != std::string_view::npos) prePrinted = line;
      }
      bool Op(const pxl::Operator& o) override {
        if (o.code == pxl::op::BeginPage) {
          std::string m;
          if (const pxl::Value* v = o.Get(pxl::attr::MediaType))
            for (size_t i = 0; i < v->size(); ++i) m.push_back(static_cast<char>((*v)[i]));
          media.push_back(m);
        }
        return true;
      }
    } read;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, read, err)) << err.reason;
    EXPECT_NE(read.perPage.find(c.words), std::string::npos) << read.perPage;
    EXPECT_NE(read.prePrinted.find(std::string("PERPAGEPREPRINTED1=") + c.secondSide), std::string::npos)
        << read.prePrinted;
    ASSERT_FALSE(read.media.empty());
    EXPECT_EQ(read.media[0], c.pageMedia);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}


// A list edited in the Per Page Setting dialog of the document sheet and
// applied with the sheet reaches the job: the header read back from the
// printed file carries one command per entry, with its print type, and the
// count of an entry that inserts more than one sheet.
TEST(PerPagePrint, ListEditedInTheSheetReachesTheJob) {
  using S = vx::test::DocSheetSession;
  vx::ui::ResetScript();
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-ppsheet-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "edited.prn").string();
  S session(u"VX-C4030", nullptr, vx::WindowsPath(out));
  ASSERT_TRUE(session.ready());
  enum : int {
    kUse = 1159, kList = 1222, kEdit = 1215, kAdd = 1102, kPage = 1614, kKinds = 1609, kValue = 1610, kInsert = 2300
  };
  const auto choose = ChooseSetting;
  auto settings = std::make_unique<DocDMode>();
  int rows = 0;
  session.Run(S::kCover, settings.get(), [&](HWND sheet, HWND page) {
    if (!S::Checked(page, kUse)) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kUse)));
    }
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, kList), 1));
    // Pages 2-3 two-sided, then page 5 one-sided, each one sheet, then three
    // blank sheets at page 4.
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                            vx::ui::Click(GetDlgItem(d, kAdd));
                            vx::ui::Type(GetDlgItem(d, kPage), u"2-3");
                            EXPECT_TRUE(choose(d, 0, 2));
                            vx::ui::Type(GetDlgItem(d, kInsert), u"1");
                            vx::ui::Click(GetDlgItem(d, kAdd));
                            vx::ui::Type(GetDlgItem(d, kPage), u"5");
                            EXPECT_TRUE(choose(d, 0, 1));
                            vx::ui::Type(GetDlgItem(d, kInsert), u"1");
                            vx::ui::Click(GetDlgItem(d, kAdd));
                            vx::ui::Type(GetDlgItem(d, kPage), u"4");
                            EXPECT_TRUE(choose(d, 0, 0));
                            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kInsert)));
                            vx::ui::Type(GetDlgItem(d, kInsert), u"3");
                            rows = int(SendDlgItemMessageW(d, 1539, LVM_GETITEMCOUNT, 0, 0));
                          }),
                          vx::ui::Press(IDOK)});
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kEdit)));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  EXPECT_EQ(rows, 5);  // start row, three entries, end row
  ASSERT_EQ(settings->oemDev.CoverMFP.bUsePerPageSet, 1);
  ASSERT_EQ(settings->oemDev.CoverMFP.nPerPageList, 2);

  struct {
    std::vector<std::string> perPage, inserts;
  } lines;
  for (const std::string& line : PrintedLines(session.name(), *settings, out, u"edited", 5, "PERPAGE")) {
    if (line.find("PERPAGESET") != std::string::npos) lines.perPage.push_back(line);
    if (line.find("PERPAGEINSERTPAGES") != std::string::npos) lines.inserts.push_back(line);
  }
  ASSERT_EQ(lines.perPage.size(), 3u);
  // Only the entry of three sheets says its count; one sheet goes unsaid.
  ASSERT_EQ(lines.inserts.size(), 1u);
  EXPECT_EQ(lines.inserts[0].rfind("@PJL SET PERPAGEINSERTPAGES3=3", 0), 0u) << lines.inserts[0];
  EXPECT_EQ(lines.perPage[2].rfind("@PJL SET PERPAGESET3=\"BLANK,", 0), 0u) << lines.perPage[2];
  EXPECT_EQ(lines.perPage[0].rfind("@PJL SET PERPAGESET1=\"PRINT,LEFT,ON,", 0), 0u) << lines.perPage[0];
  EXPECT_EQ(lines.perPage[1].rfind("@PJL SET PERPAGESET2=\"PRINT,LEFT,OFF,", 0), 0u) << lines.perPage[1];
  // The pages the entries name, as output pages, end each command.
  EXPECT_NE(lines.perPage[0].find(",2-3\""), std::string::npos) << lines.perPage[0];
  EXPECT_NE(lines.perPage[1].find(",5\""), std::string::npos) << lines.perPage[1];
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  vx::ui::ResetScript();
}

// A blank sheet in front of the first page, chosen in the dialog for page
// 1, goes first in the job as a blank sheet at the front; the entry after it
// keeps its page.
TEST(PerPagePrint, BlankSheetInFrontLeadsTheJob) {
  using S = vx::test::DocSheetSession;
  vx::ui::ResetScript();
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-ppfront-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "front.prn").string();
  S session(u"VX-C4030", nullptr, vx::WindowsPath(out));
  ASSERT_TRUE(session.ready());
  enum : int { kUse = 1159, kList = 1222, kEdit = 1215, kAdd = 1102, kPage = 1614, kKinds = 1609, kValue = 1610 };
  auto choose = [](HWND d, int32_t value) { return ChooseSetting(d, 0, value); };
  auto settings = std::make_unique<DocDMode>();
  session.Run(S::kCover, settings.get(), [&](HWND sheet, HWND page) {
    if (!S::Checked(page, kUse)) {
      ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kUse)));
    }
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, kList), 1));
    // Page 3 one-sided, then a blank sheet in front of page 1.
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                            vx::ui::Click(GetDlgItem(d, kAdd));
                            vx::ui::Type(GetDlgItem(d, kPage), u"3");
                            EXPECT_TRUE(choose(d, 1));
                            vx::ui::Click(GetDlgItem(d, kAdd));
                            vx::ui::Type(GetDlgItem(d, kPage), u"1");
                            EXPECT_TRUE(choose(d, 4));
                          }),
                          vx::ui::Press(IDOK)});
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kEdit)));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  ASSERT_EQ(settings->oemDev.CoverMFP.bUsePerPageSet, 1);

  struct {
    std::vector<std::string> perPage;
  } lines{PrintedLines(session.name(), *settings, out, u"front", 3, "PERPAGESET")};
  ASSERT_EQ(lines.perPage.size(), 2u);
  EXPECT_EQ(lines.perPage[0].rfind("@PJL SET PERPAGESET1=\"BLANK,", 0), 0u) << lines.perPage[0];
  EXPECT_NE(lines.perPage[0].find(",F\""), std::string::npos) << lines.perPage[0];
  EXPECT_EQ(lines.perPage[1].rfind("@PJL SET PERPAGESET2=\"PRINT,", 0), 0u) << lines.perPage[1];
  EXPECT_NE(lines.perPage[1].find(",3\""), std::string::npos) << lines.perPage[1];
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  vx::ui::ResetScript();
}

}  // namespace
