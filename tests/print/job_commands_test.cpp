// Values set by importing a settings file, or on a page, are printed as
// their own commands: the job header carries each value from the model's
// command tables, not merely a job that differs from the defaults.  Each
// job is read as a printer reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "doc_sheet_session.h"
#include "initialize_page_host.h"
#include "one_page_job.h"
#include "pxl.h"
#include "qmdc/qmdc.h"
#include "sample_printer.h"
#include "transfer/document/settings_doc.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

typedef int(WINAPI* TransferFn)(LPCSTR, LPCSTR);
typedef LPCSTR(WINAPI* MessageFn)(int);

// The job header's settings, as "ENTRY=VALUE" lines.
struct HeaderLines : pxl::JobVisitor {
  std::vector<std::string> set;
  void Line(size_t, std::string_view line) override {
    std::string entry, value;
    if (pxl::PjlSetLine(line, &entry, &value)) set.push_back(entry + "=" + value);
  }
};

std::vector<std::string> HeaderOf(const std::vector<uint8_t>& job) {
  HeaderLines lines;
  pxl::Error err;
  EXPECT_TRUE(pxl::ScanJob(job, lines, err)) << err.reason;
  return lines.set;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "\n  " + l;
  return s;
}

// A printer of a sample model on a file port whose settings are imported
// from a file its own export wrote, with some keys changed.
class ImportingPrinter {
 public:
  explicit ImportingPrinter(const std::u16string& model) : env_(model) {
    if (!env_.installed()) return;
    dir_ = env_.root().path() + "/files";
    std::filesystem::create_directories(dir_);
    out_ = dir_ + "/job.pxl";
    if (!env_.Add(u"Commands", vx::WindowsPath(out_))) return;
    module_ = LoadLibraryW((env_.DriverDir() + u"\\VORDEX_U.DLL").c_str());
    if (!module_) return;
    export_ = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ZUDEROV_SettingExport")));
    import_ = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ZUDEROV_SettingImport")));
    message_ = reinterpret_cast<MessageFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ZUDEROV_GetErrorMsg")));
    pristine_ = dir_ + "/pristine.txt";
    ready_ = export_ && import_ && message_ && export_("Commands", Windows(pristine_).c_str()) == 0;
  }
  ~ImportingPrinter() {
    if (module_) FreeLibrary(module_);
  }
  bool ready() const { return ready_; }

  // Imports the printer's first export with `edits` ({section, key, raw
  // value}), prints a page and answers the job header's settings.
  std::vector<std::string> Print(const std::vector<std::array<std::string, 3>>& edits) { return HeaderOf(PrintJob(edits)); }
  // The same, answering the whole job.
  std::vector<uint8_t> PrintJob(const std::vector<std::array<std::string, 3>>& edits) {
    const std::string file = dir_ + "/edited.txt";
    std::filesystem::copy_file(pristine_, file, std::filesystem::copy_options::overwrite_existing);
    const std::u16string windows = vx::WindowsPath(file);
    SettingsDoc* doc = SetDoc_Load(windows.c_str());
    EXPECT_NE(doc, nullptr);
    if (!doc) return {};
    for (const auto& e : edits)
      EXPECT_TRUE(SetDoc_SetRaw(doc, vx::FromUtf8(e[0]).c_str(), vx::FromUtf8(e[1]).c_str(), vx::FromUtf8(e[2]).c_str()))
          << e[1];
    EXPECT_TRUE(SetDoc_Save(doc, windows.c_str()));
    SetDoc_Free(doc);
    const int imported = import_("Commands", Windows(file).c_str());
    EXPECT_EQ(imported, 0) << (message_ ? message_(imported) : "");
    return vx::test::PrintOnePageJob(u"Commands", out_);
  }

 private:
  // The Windows path the exports take, in the ANSI code page.
  static std::string Windows(const std::string& path) { return vx::ToUtf8(vx::WindowsPath(path)); }

  vx::test::SamplePrinters env_;
  std::string dir_, out_, pristine_;
  HMODULE module_ = nullptr;
  TransferFn export_ = nullptr, import_ = nullptr;
  MessageFn message_ = nullptr;
  bool ready_ = false;
};

struct Case {
  const char* what;
  const char16_t* model;
  std::vector<std::array<std::string, 3>> edits;
  std::vector<std::string> lines;  // header settings the job must carry
  std::vector<std::string> absent = {};  // header variables it must not set
};

// One value of each kind per command, with the values the lists and ranges
// reach at their ends.
const Case kCases[] = {
    {"custom colour, Proof and Colorimetric intents", u"VX-C4030",
     {{"OEMDEV", "nColorMatch", "8"}, {"OEMDEV", "nCommonRGBColor", "1"}, {"OEMDEV", "ColorImage.nColorChg", "2"},
      {"OEMDEV", "ColorImage.nScreen", "1"}, {"OEMDEV", "ColorChar.nColorChg", "3"}, {"OEMDEV", "ColorChar.nScreen", "0"},
      {"OEMDEV", "nColorGraphics", "0"}, {"OEMDEV", "ColorGraphics.nColorChg", "1"}},
     {"COLORSETTING=CUSTOM", "RGBSOURCE=SRGB", "IMAGEINTENT=PROOF", "IMAGEHALFTONE=DETAIL", "TEXTINTENT=COLORIMETRIC",
      "TEXTHALFTONE=FINEDETAIL", "GRAPHICSCOLOR=TEXT"},
     // Its dialog has one source for all objects, and Graphics follow Text.
     {"IMAGERGBSOURCE", "TEXTRGBSOURCE", "GRAPHICSRGBSOURCE", "GRAPHICSINTENT"}},
    {"custom colour, per-object sources", u"VX-C3020",
     {{"OEMDEV", "nColorMatch", "8"}, {"OEMDEV", "nCommonRGBColor", "0"}, {"OEMDEV", "nImageRGBColor", "128"},
      {"OEMDEV", "nCharRGBColor", "1"}, {"OEMDEV", "ColorImage.nColorChg", "0"}},
     {"IMAGERGBSOURCE=ADOBERGB1998", "TEXTRGBSOURCE=SRGB", "IMAGEINTENT=VIVID"},
     // Its dialog has a source per object and none for all objects.
     {"RGBSOURCE"}},
    {"device overlay 5, red, 50, over the document", u"VX-C4030",
     {{"OEMDEV", "nOverlay_Switch_op", "3"}, {"OEMDEV", "DevOvlInfo.bDevOvlSurfacePrint", "1"},
      {"OEMDEV", "DevOvlInfo.DevOvlSurface.nDevOvlNo", "5"}, {"OEMDEV", "DevOvlInfo.DevOvlSurface.nDevOvlColor", "3"},
      {"OEMDEV", "DevOvlInfo.DevOvlSurface.nDevOvlDensity", "50"},
      {"OEMDEV", "DevOvlInfo.DevOvlSurface.nDevOvlPlacement", "2"}},
     {"DEVICEOVERLAY=ON", "DEVICEOVERLAYNUMBER=5", "DEVICEOVERLAYCOLOR=RED", "DEVICEOVERLAYDENSITY=50",
      "DEVICEOVERLAYPLACEMENT=INFRONT"}},
    {"header and footer: device setting and start number", u"VX-C4030",
     {{"OEMDEV", "bHeadFooter", "1"}, {"OEMDEV", "bHFE_PrintHeader", "1"}, {"OEMDEV", "bHFE_PrintFooter", "1"},
      {"OEMDEV", "nHFE_DevSetting", "7"}, {"OEMDEV", "dwHFE_StartNumber", "900"}},
     {"HEADERFOOTER=ON", "HEADERFOOTERSETTING=7", "HEADERSTARTNUMBER=900", "FOOTERSTARTNUMBER=900"}},
    {"copy protect: distribution number of eight digits, lightest density", u"VX-C4030",
     {{"OEMDEV", "bCopyProtect", "1"}, {"OEMDEV", "bDistributionNumber", "1"}, {"OEMDEV", "dwStartNumber", "42"},
      {"OEMDEV", "bDigit", "0"}, {"OEMDEV", "bCompositeMethod", "1"}, {"OEMDEV", "nCPE_CP_Density", "-1"}},
     {"COPYPROTECT=ON", "CPSTARTNUMBER=42", "CPNUMBERDIGITS=8", "CPDENSITY=DENSITYL1"}},
    {"copy protect: distribution number as needed, darkest density", u"VX-C5040",
     {{"OEMDEV", "bCopyProtect", "1"}, {"OEMDEV", "bDistributionNumber", "1"}, {"OEMDEV", "dwStartNumber", "77"},
      {"OEMDEV", "bDigit", "1"}, {"OEMDEV", "bCompositeMethod", "1"}, {"OEMDEV", "nCPE_CP_Density", "1"}},
     {"CPSTARTNUMBER=77", "CPNUMBERDIGITS=AUTO", "CPDENSITY=DENSITYD1"}},
    {"copy security: the darkest step of the model's range", u"VX-C9080",
     {{"OEMDEV", "bCopyProtect", "1"}, {"OEMDEV", "bCompositeMethod", "1"}, {"OEMDEV", "nCPE_CP_Density", "2"}},
     {"CPDENSITY=DENSITYD2"}},
    {"date format and page number with chapter, cover layout", u"VX-C5040",
     {{"OEMDEV", "DateTimePageNo.bDateTime", "1"}, {"OEMDEV", "DPE_DateTime.wDateFormat", "3"},
      {"OEMDEV", "DateTimePageNo.bPageNo", "1"}, {"OEMDEV", "DateTimePageNo.nPN_StartPage", "2"},
      {"OEMDEV", "DateTimePageNo.nPN_StartNum", "42"}, {"OEMDEV", "DateTimePageNo.bPN_PageNumFormat", "4"},
      {"OEMDEV", "DateTimePageNo.nPN_ChapterNum", "7"}},
     {"DATETIME=ON", "DATETIMEDATE=DATE4", "PAGENUMBER=ON", "PAGENUMBERSTART=2", "PAGENUMBERSTARTNUMBER=42",
      "PAGENUMBERFORMAT=\"C-N\"", "PAGENUMBERCHAPTER=7"}},
    {"page number, skip layout", u"VX-C4030",
     {{"OEMDEV", "DateTimePageNo.bPageNo", "1"}, {"OEMDEV", "DateTimePageNo.nPN_PrintCover", "1"},
      {"OEMDEV", "DateTimePageNo.nPN_StartNum", "5"}},
     {"PAGENUMBER=ON", "PAGENUMBERSKIP=FIRST", "PAGENUMBERSTARTNUMBER=5"}},
    {"page number, skip layout", u"VX-C3020",
     {{"OEMDEV", "DateTimePageNo.bPageNo", "1"}, {"OEMDEV", "DateTimePageNo.nPN_PrintCover", "2"}},
     {"PAGENUMBER=ON", "PAGENUMBERSKIP=FIRSTANDLAST"}},
    {"combination two in one", u"VX-C4030", {{"OEMDEV", "bLayout", "1"}, {"OEMDEV", "nLayoutMode", "0"}},
     {"LAYOUT=2IN1"}},
    // Two portrait pages combine on a landscape sheet: the rotations offered are left and right.
    {"combination rotated repeat", u"VX-C4030", {{"OEMDEV", "bLayout", "1"}, {"OEMDEV", "nLayoutMode", "2"}},
     {"LAYOUT=REPEATROTATELEFT"}},
    {"chapter pages with combination and two-sided", u"VX-C4030",
     {{"OEMDEV", "bLayout", "1"}, {"OEMDEV", "nLayoutMode", "1"}, {"OEMDEV", "bChapterMode", "1"},
      {"OEMDEV", "szChapterPage", "\"2\""}, {"OEMDEV", "nDuplex", "2"}},
     {"LAYOUT=REPEAT2IN1", "CHAPTER=ON", "DUPLEX=ON"}},
    // The department's name is not the access number the Initialize page keeps.
    {"department name", u"VX-C4030", {{"OEMDEV", "szQVSectionName", "\"4711\""}}, {}, {"ACCESSNUMBER"}},
    {"department name, several departments", u"VX-C8070", {{"OEMDEV", "szQVSectionName", "\"4711\""}}, {},
     {"ACCESSNUMBER"}},
    {"custom media of the last slot", u"VX-C4030",
     {{"CustomMedia", "name20", "\"Recycled blue\""}, {"CustomMedia", "media20", "257"},
      {"OEMDEV", "nMediaType", "1020"}, {"OEMDEV", "PTInfoAuto.nPaperType2", "1020"}},
     {"MEDIATYPE=CUSTOM20"}},
    {"front and back covers with their trays' paper", u"VX-C5040",
     {{"OEMDEV", "bFrontCover", "1"}, {"OEMDEV", "nFrontCoverMode", "5"}, {"OEMDEV", "nFrontCoverTray", "258"},
      {"OEMDEV", "bBackCover", "1"}, {"OEMDEV", "nBackCoverMode", "4"}, {"OEMDEV", "nBackCoverTray", "259"},
      {"OEMDEV", "PTInfoEach[1].nValue", "258"}, {"OEMDEV", "PTInfoEach[1].nPaperType2", "258"},
      {"OEMDEV", "PTInfoEach[1].nPaperWeight", "258"}, {"OEMDEV", "PTInfoEach[2].nPaperType2", "260"},
      {"OEMDEV", "PTInfoEach[1].nPaperColor", "2"}, {"OEMDEV", "PTInfoEach[1].nPaperPrePunched", "1"},
      {"OEMDEV", "PTInfoEach[2].nValue", "259"}, {"OEMDEV", "PTInfoEach[2].nPaperWeight", "257"},
      {"OEMDEV", "PTInfoEach[2].nPaperColor", "1"}, {"OEMDEV", "PTInfoEach[2].nPaperPrePunched", "0"}},
     {"FRONTCOVER=PRINT", "FRONTCOVERTRAY=\"Tray 2\"", "FRONTCOVERMEDIATYPE=\"Thick1\"",
      "BACKCOVERMEDIATYPE=\"OHP\"", "FRONTCOVERMEDIAWEIGHT=\"HEAVY\"",
      "FRONTCOVERMEDIACOLOR=\"YELLOW\"", "FRONTCOVERPREPUNCHED=ON", "BACKCOVER=BLANK", "BACKCOVERTRAY=\"Tray 3\"",
      "BACKCOVERMEDIAWEIGHT=\"NORMAL\"", "BACKCOVERMEDIACOLOR=\"WHITE\"", "BACKCOVERPREPUNCHED=OFF"}},
    {"screens per object", u"VX-C4030",
     {{"OEMDEV", "ColorAdjustMFP.nMatchSettings", "1"}, {"OEMDEV", "ColorAdjustMFP.EachText.Others.nScreen", "1"},
      {"OEMDEV", "ColorAdjustMFP.EachPhoto.Others.nScreen", "2"}, {"OEMDEV", "ColorAdjustMFP.EachEtcType2.Others.nScreen", "3"},
      {"OEMDEV", "ColorAdjustMFP.EachText.Others.nScreen2", "1"}},
     {"SCREEN1=GRAD", "SCREEN2=RESO", "SCREEN3=HIRES"}},
    {"tab image shift width", u"VX-C4030", {{"OEMDEV", "bTABImageShift", "1"}, {"OEMDEV", "nTABWidth_mm", "140"}},
     {"TABIMAGESHIFT=ON", "TABIMAGESHIFTWIDTH=140"}},
    {"pre-punched paper", u"VX-C5040", {{"OEMDEV", "bPaperOption1", "1"}}, {"PAPEROPTION1=ON"}},
    {"image shift: the printer's own setting", u"VX-C5040",
     {{"OEMDEV", "bImgShift", "1"}, {"OEMDEV", "nImgShiftSetting", "1"}}, {"IMAGESHIFT=PRINTER"}},
    {"stacking on top, tandem and centre erase", u"VX-C6050",
     {{"OEMDEV", "bPileMode", "1"}, {"OEMDEV", "bTandem", "1"}, {"OEMDEV", "bCenterErase", "1"}},
     {"PILEMODE=ON", "TANDEM=ON", "CENTERERASE=ON"}},
    // A perfect-binding cover names the paper of its tray: a paper type by
    // its keyword where the list keeps no other name for it.
    {"perfect binding cover from Tray 2", u"VX-C6050",
     {{"OEMDEV", "bPerfectBinding", "1"}, {"OEMDEV", "nCoverMode", "2"}, {"OEMDEV", "nCoverTray", "2"},
      {"OEMDEV", "PTInfoEach[1].nValue", "258"}, {"OEMDEV", "PTInfoEach[1].nPaperType2", "258"},
      {"OEMDEV", "PTInfoEach[1].nPaperWeight", "258"}, {"OEMDEV", "PTInfoEach[1].nPaperColor", "2"}},
     {"PERFECTBIND=1IN1", "PBCOVER=TRAY2,Thick1,HEAVY,YELLOW"}},
    // Each tray is the paper source by its own name.
    {"paper from Tray 1", u"VX-C4030", {{"OEMDEV", "nDefaultSource", "257"}}, {"MEDIASOURCE=\"Tray 1\""}},
    {"paper from Tray 3", u"VX-C3020", {{"OEMDEV", "nDefaultSource", "259"}}, {"MEDIASOURCE=\"Tray 3\""}},
    {"paper from Tray 4", u"VX-C6050", {{"OEMDEV", "nDefaultSource", "260"}}, {"MEDIASOURCE=\"Tray 4\""}},
    {"edge type, the last of the list", u"VX-C6050", {{"OEMDEV", "bEdgeType", "1"}, {"OEMDEV", "nEdgeType", "2"}},
     {"EDGETYPE=D"}},
};

TEST(JobCommands, ImportedValuesPrintAsTheirOwnCommands) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.what) + " on " + vx::ToUtf8(c.model));
    auto p = std::make_unique<ImportingPrinter>(c.model);
    ASSERT_TRUE(p->ready());
    const std::vector<std::string> header = p->Print(c.edits);
    for (const std::string& want : c.lines)
      EXPECT_NE(std::find(header.begin(), header.end(), want), header.end()) << want << " not in" << Joined(header);
    for (const std::string& variable : c.absent)
      for (const std::string& line : header)
        EXPECT_NE(line.compare(0, variable.size() + 1, variable + "="), 0) << line << " in" << Joined(header);
    // A printer takes the last of two values of one variable: each is set once.
    std::map<std::string, int> times;
    for (const std::string& line : header)
      if (line.compare(0, 7, "COMMENT") != 0) ++times[line.substr(0, line.find('='))];
    for (const auto& [variable, n] : times) EXPECT_EQ(n, 1) << variable << " set " << n << " times in" << Joined(header);
  }
}

// The header's settings and the origin of each page.
struct Job : pxl::JobVisitor {
  std::vector<std::string> set;
  std::vector<std::pair<double, double>> origins;
  void Line(size_t, std::string_view line) override {
    std::string entry, value;
    if (pxl::PjlSetLine(line, &entry, &value)) set.push_back(entry + "=" + value);
  }
  bool Op(const pxl::Operator& o) override {
    if (o.code == pxl::op::SetPageOrigin)
      if (const pxl::Value* v = o.Get(pxl::attr::PageOrigin)) origins.emplace_back((*v)[0], (*v)[1]);
    return true;
  }
};

Job Read(const std::vector<uint8_t>& bytes) {
  Job job;
  pxl::Error err;
  EXPECT_TRUE(pxl::ScanJob(bytes, job, err)) << err.reason;
  return job;
}

// An image shift is made once: by a model that takes it from the job header
// (the driver's amounts in the header, the pages where they would be
// without it), or by the driver on a model that leaves it to the driver
// (the pages moved, no image-shift command).
TEST(JobCommands, ImageShiftIsMadeByThePrinterOrByTheDriver) {
  const struct {
    const char16_t* model;
    bool driverMoves;
  } kModels[] = {{u"VX-C5040", false}, {u"VX-C7060", true}};
  for (const auto& m : kModels) {
    SCOPED_TRACE(vx::ToUtf8(m.model));
    auto p = std::make_unique<ImportingPrinter>(m.model);
    ASSERT_TRUE(p->ready());
    const Job plain = Read(p->PrintJob({}));
    const Job shifted = Read(p->PrintJob({{"OEMDEV", "bImgShift", "1"}, {"OEMDEV", "nImgShiftSetting", "0"},
                                          {"OEMDEV", "ImgShiftFronSide.byHShift", "1"},
                                          {"OEMDEV", "ImgShiftFronSide.nX", "100"},
                                          {"OEMDEV", "ImgShiftFronSide.byVShift", "0"},
                                          {"OEMDEV", "ImgShiftFronSide.nY", "50"}}));
    ASSERT_FALSE(plain.origins.empty());
    ASSERT_EQ(shifted.origins.size(), plain.origins.size());
    const auto has = [&](const char* line) {
      return std::find(shifted.set.begin(), shifted.set.end(), line) != shifted.set.end();
    };
    if (m.driverMoves) {
      EXPECT_GT(shifted.origins[0].first, plain.origins[0].first);
      EXPECT_LT(shifted.origins[0].second, plain.origins[0].second);
      for (const std::string& line : shifted.set) EXPECT_EQ(line.rfind("IMAGESHIFT", 0), std::string::npos) << line;
    } else {
      EXPECT_EQ(shifted.origins, plain.origins);
      EXPECT_TRUE(has("IMAGESHIFT=DRIVER")) << Joined(shifted.set);
      EXPECT_TRUE(has("IMAGESHIFTFRONT=100,-50")) << Joined(shifted.set);
    }
  }
}

// Carbon copies from the fourth and fifth trays, chosen in the Carbon Copy
// dialog, go out with the trays' names (the fifth once the tray is
// installed; the walk sees it refused before).
TEST(JobCommands, CarbonCopyTraysChosenInTheDialogGoOutByName) {
  using S = vx::test::DocSheetSession;
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("vx-cc-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.pxl").string();
  S session(u"VX-C5040", nullptr, vx::WindowsPath(out));
  ASSERT_TRUE(session.ready());
  const struct {
    bool tray5;
    const char* trays;
  } kRuns[] = {{false, "\"Tray 4\""}, {true, "\"Tray 4,Tray 5\""}};
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.tray5 ? "Tray 5 installed" : "Tray 5 not installed");
    if (run.tray5) {
      ASSERT_TRUE(session.SetDeviceOption(u"Tray 5", u"Installed"));
    }
    auto dm = std::make_unique<DocDMode>();
    EXPECT_EQ(session.Run(S::kCover, dm.get(),
                          [&](HWND sheet, HWND page) {
                            vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                              for (int box : {3338, 3340}) {
                                HWND b = GetDlgItem(d, box);
                                if (box == 3340 && !run.tray5) continue;
                                EXPECT_TRUE(b && IsWindowVisible(b) && IsWindowEnabled(b)) << box;
                                if (b && IsDlgButtonChecked(d, box) != BST_CHECKED) vx::ui::Click(b);
                              }
                              vx::ui::Press(IDOK)(d);
                            })});
                            vx::ui::Click(GetDlgItem(page, 3325));
                            vx::ui::Press(IDOK)(sheet);
                          }),
              IDOK);
    const std::vector<std::string> header = HeaderOf(vx::test::PrintOnePageJob(session.name(), out, &dm->dmPublic));
    const std::string trays = std::string("CARBONCOPYTRAYS=") + run.trays;
    EXPECT_NE(std::find(header.begin(), header.end(), trays), header.end()) << trays << " not in" << Joined(header);
  }
  std::filesystem::remove_all(dir);
}

// E-mail notification set on the Other page goes out with its address.
TEST(JobCommands, EmailNotificationCarriesItsAddress) {
  using S = vx::test::DocSheetSession;
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("vx-mail-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.pxl").string();
  S session(u"VX-C4030", nullptr, vx::WindowsPath(out));
  ASSERT_TRUE(session.ready());
  auto dm = std::make_unique<DocDMode>();
  bool shown = false;
  EXPECT_EQ(session.Run(S::kOther, dm.get(),
                        [&](HWND sheet, HWND page) {
                          shown = GetDlgItem(page, 1218) && IsWindowVisible(GetDlgItem(page, 1218));
                          if (!S::Checked(page, 1218)) vx::ui::Click(GetDlgItem(page, 1218));
                          SetWindowTextW(GetDlgItem(page, 1880), u"ops@example.test");
                          vx::ui::Press(IDOK)(sheet);
                        }),
            IDOK);
  ASSERT_TRUE(shown);
  const std::vector<std::string> header = HeaderOf(vx::test::PrintOnePageJob(session.name(), out, &dm->dmPublic));
  for (const char* want : {"NOTIFY=ON", "NOTIFYADDRESS=\"ops@example.test\""})
    EXPECT_NE(std::find(header.begin(), header.end(), want), header.end()) << want << " not in" << Joined(header);
  std::filesystem::remove_all(dir);
}

// The tree or domain name and the expense code of a user who signs in at
// the device's interim server, given in a personal-information file, go out
// as themselves with the interim server's type, in UTF-8.
TEST(JobCommands, InterimServerIdentityGoesOutAsGiven) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("vx-domain-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.pxl").string();
  vx::test::DocSheetSession session(u"VX-C5040", nullptr, vx::WindowsPath(out));
  ASSERT_TRUE(session.ready());
  ASSERT_TRUE(session.SetDeviceOption(u"User Authentication", u"Interim Server"));
  HMODULE module = LoadLibraryW((session.DriverDir() + u"\\VORDEX_U.DLL").c_str());
  ASSERT_NE(module, nullptr);
  auto personal =
      reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(module, "ZUDEROV_PersonalInfoImport")));
  ASSERT_NE(personal, nullptr);
  // The file is in the Western European code page: "Zürich".
  std::ofstream(dir / "me.ini") << "[PersonalInfo]\r\nTreeDomainName=CORP\\Z\xFCrich-Ost\r\nExpenseCode=K-4711\r\n"
                                   "InterimPublicUser=InterimPublicUserOFF\r\n";
  EXPECT_EQ(personal(vx::ToUtf8(session.name()).c_str(), vx::ToUtf8(vx::WindowsPath((dir / "me.ini").string())).c_str()),
            0);
  FreeLibrary(module);
  const std::vector<std::string> header = HeaderOf(vx::test::PrintOnePageJob(session.name(), out));
  for (const char* want : {"AUTHSERVER=INTERIM", "AUTHDOMAIN=\"CORP\\Z\xC3\xBCrich-Ost\"", "EXPENSECODE=\"K-4711\""})
    EXPECT_NE(std::find(header.begin(), header.end(), want), header.end()) << want << " not in" << Joined(header);
  std::filesystem::remove_all(dir);
}

// The access number typed on the Initialize page, as a host adds the page,
// goes out as itself on every model whose page offers it, and no model
// sends one its page does not offer.
TEST(JobCommands, AccessNumberTypedOnTheInitializePageGoesOut) {
  using S = vx::test::DocSheetSession;
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("vx-access-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.pxl").string();
  std::ifstream in(std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds");
  std::stringstream source;
  source << in.rdbuf();
  const qmdc::Source data = qmdc::Parse(source.str(), "VORDEX_D.qmds");
  int offeredOn = 0;
  for (const qmdc::Block& model : data.models) {
    SCOPED_TRACE(model.model);
    S session(std::u16string(model.model.begin(), model.model.end()), nullptr, vx::WindowsPath(out));
    ASSERT_TRUE(session.ready());
    auto dm = std::make_unique<DocDMode>();
    bool offered = false;
    EXPECT_EQ(session.Run(S::kBasics, dm.get(),
                          [&](HWND sheet, HWND basics) {
                            HWND page = vx::test::AddInitializePage(sheet, basics);
                            ASSERT_NE(page, nullptr);
                            HWND track = GetDlgItem(page, 1229), edit = GetDlgItem(page, 1875);
                            if (IsWindowVisible(track) && !S::Checked(page, 1229)) vx::ui::Click(track);
                            offered = IsWindowVisible(edit) && IsWindowEnabled(edit);
                            if (offered) {
                              EXPECT_TRUE(vx::ui::Type(edit, u"4711"));
                            }
                            vx::ui::Press(IDOK)(sheet);
                          }),
              IDOK);
    offeredOn += offered;
    const std::vector<std::string> header = HeaderOf(vx::test::PrintOnePageJob(session.name(), out, &dm->dmPublic));
    const bool found = std::find(header.begin(), header.end(), "ACCESSNUMBER=\"4711\"") != header.end();
    EXPECT_EQ(found, offered) << Joined(header);
  }
  EXPECT_GT(offeredOn, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
