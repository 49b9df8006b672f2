// What is chosen prints as chosen, for the paper size: every paper of every
// sample model, and a custom size at each end of the model's range and in
// its middle, in millimetres and in inches, chosen every way a user or an
// application chooses it:
//   - on the Basics page (and its Custom Size popup) of Printing Preferences,
//     stored as the user's settings, then a print with the printer's own;
//   - on the same page opened by an application over its own settings at
//     print time, printing with what the sheet answered;
//   - by an application's DEVMODE merged through DocumentPropertiesW;
//   - by a settings file the driver imports;
//   - through the print-time User Setting popup, which hands the job's whole
//     private settings back to the renderer at document start.
// Each job is read as a printer reads it: every page's MediaSize must name a
// paper of the chosen size (a custom paper of the job header for a custom
// size, in the unit chosen) and the page's picture must be that size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commctrl.h"
#include "one_page_job.h"
#include "prsht.h"
#include "pxl.h"
#include "records/devmode.h"
#include "records/prndev.h"
#include "render.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "sheet_pages.h"
#include "transfer/document/settings_doc.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

namespace ui = vx::ui;
using vx::test::ComboText;
using vx::test::ShowPage;

enum : int {
  kBasics = 100, kOriginalSize = 1000,
  // Custom Size popup
  kWidth = 1336, kLength = 1337, kMM = 1240, kInch = 1241,
  // User Setting popup
  kSecureId = 1424, kSecurePassword = 2027,
};
constexpr int kCustom = 256;
constexpr int kDpi = 75;

typedef int(WINAPI* TransferFn)(LPCSTR, LPCSTR);

// A paper to choose: a model paper by its id, or a custom size.
struct Paper {
  std::string name;
  int id = 0;
  long w = 0, h = 0;  // tenths of a millimetre
  // Custom sizes: the unit chosen, and the size as typed in it (whole
  // millimetres, or thousandths of an inch in steps of ten).
  bool inch = false;
  long typedW = 0, typedH = 0;
};

std::string U8(const std::u16string& s) { return vx::ToUtf8(s); }

// A length typed into the Custom Size popup: whole millimetres from tenths,
// or inches with two places from thousandths.
std::u16string Typed(long v, bool inch) {
  char text[32];
  if (inch)
    std::snprintf(text, sizeof text, "%ld.%02ld", v / 1000, (v % 1000) / 10);
  else
    std::snprintf(text, sizeof text, "%ld", v / 10);
  return vx::FromUtf8(text);
}

// What a job says of its pages' paper, read as a printer reads it.
struct PaperSeen : pxl::JobVisitor {
  std::map<int, pxl::CustomPaper> customs;
  std::vector<int> mediaSizes;  // -1 for a page without a numbered MediaSize
  void Line(size_t, std::string_view line) override {
    if (const std::optional<pxl::CustomPaper> p = pxl::CustomPaperLine(line); p && p->number >= 0)
      customs[p->number] = *p;
  }
  bool Op(const pxl::Operator& o) override {
    if (o.code == pxl::op::BeginPage) {
      const pxl::Value* v = o.Get(pxl::attr::MediaSize);
      mediaSizes.push_back(v && v->shape == pxl::Shape::Scalar ? static_cast<int>((*v)[0]) : -1);
    }
    return true;
  }
};

// Empty when every page of `job` prints on `paper`, else what it prints on.
std::string Judge(const std::vector<uint8_t>& job, const Paper& paper, bool unitChosen) {
  if (job.empty()) return "no job was printed";
  PaperSeen seen;
  pxl::Error err;
  if (!pxl::ScanJob(job, seen, err)) return "a printer refuses the job: " + err.reason;
  if (seen.mediaSizes.empty()) return "the job has no page";
  std::string wrong;
  for (size_t page = 0; page < seen.mediaSizes.size(); ++page) {
    const int size = seen.mediaSizes[page];
    if (paper.id != kCustom) {
      if (size < 0 || size >= 50) wrong += " page " + std::to_string(page + 1) + " has MediaSize " + std::to_string(size) + ";";
      continue;
    }
    auto it = size >= 50 ? seen.customs.find(size - 50) : seen.customs.end();
    if (it == seen.customs.end()) {
      wrong += " page " + std::to_string(page + 1) + " has MediaSize " + std::to_string(size) + ", no custom paper;";
      continue;
    }
    const pxl::CustomPaper& c = it->second;
    const double per = c.inch ? 1000.0 / 254 : 1;  // line units per tenth of a millimetre
    const std::string line = std::to_string(c.width) + "," + std::to_string(c.height) + (c.inch ? ",I" : ",M");
    if (unitChosen && c.inch != paper.inch) wrong += " its custom paper is " + line + ", in the other unit;";
    else if (std::abs(c.width / per - paper.w) > 1.5 || std::abs(c.height / per - paper.h) > 1.5)
      wrong += " its custom paper is " + line + ";";
  }
  // The pictures a printer makes of the pages.
  pxl::Renderer renderer(pxl::RenderOptions{.dpi = kDpi});
  const long wantW = static_cast<long>(std::ceil(paper.w * kDpi / 254.0)),
             wantH = static_cast<long>(std::ceil(paper.h * kDpi / 254.0));
  renderer.Render(job, [&](const pxl::Image& image, int page) {
    if (std::abs(image.width - wantW) > 2 || std::abs(image.height - wantH) > 2)
      wrong += " page " + std::to_string(page) + "'s picture is " + std::to_string(image.width) + " x " +
               std::to_string(image.height) + " pixels, not " + std::to_string(wantW) + " x " + std::to_string(wantH) + ";";
    return true;
  }, err);
  return wrong;
}

class PaperPrinter {
 public:
  explicit PaperPrinter(const std::u16string& model) : env_(model) {
    if (!env_.installed()) return;
    dir_ = env_.root().path() + "/paper";
    std::filesystem::create_directories(dir_);
    printer_ = env_.Add(name_, vx::WindowsPath(dir_ + "/job.pxl"));
    popupPrinter_ = env_.Add(popupName_, vx::WindowsPath(dir_ + "/popup.pxl"));
    module_ = LoadLibraryW((env_.DriverDir() + u"\\VORDEX_U.DLL").c_str());
    if (module_) {
      export_ = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ZUDEROV_SettingExport")));
      import_ = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ZUDEROV_SettingImport")));
    }
    // The second printer's administrator asks every secure-print job for
    // its id and password when it starts.
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = popupName_;
    DevOption opt{};
    if (OpenPrinterW(name.data(), &h, &all) && PrnDev_GetDevOption(h, &opt, nullptr) == kPrnDevOk) {
      opt.PopupUserSettingDlg = 1;
      opt.SecurePrintModeChoice = 1;
      popupReady_ = PrnDev_SetDevOption(h, &opt) == kPrnDevOk;
    }
    if (h) ClosePrinter(h);
  }
  ~PaperPrinter() {
    if (module_) FreeLibrary(module_);
  }
  bool ready() const { return printer_ && popupPrinter_ && export_ && import_ && popupReady_; }

  // The model's papers and a custom size at each end of its range and in
  // the middle, in millimetres and in inches.
  std::vector<Paper> Papers() {
    std::vector<Paper> out;
    const int n = DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
    if (n <= 0) return out;
    std::vector<WORD> ids(static_cast<size_t>(n));
    std::vector<POINT> sizes(static_cast<size_t>(n));
    std::vector<WCHAR> names(static_cast<size_t>(n) * 64);
    DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), nullptr);
    DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr);
    DeviceCapabilitiesW(name_.c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr);
    for (int i = 0; i < n; ++i) {
      const std::u16string text(&names[static_cast<size_t>(i) * 64]);
      if (ids[i] == kCustom) customName_ = text;
      if (ids[i] == kCustom || ids[i] >= 512) continue;  // custom, registered papers and forms
      out.push_back({U8(text), ids[i], sizes[i].x, sizes[i].y});
      paperNames_[ids[i]] = text;
    }
    const LONG least = DeviceCapabilitiesW(name_.c_str(), nullptr, DC_MINEXTENT, nullptr, nullptr);
    const LONG most = DeviceCapabilitiesW(name_.c_str(), nullptr, DC_MAXEXTENT, nullptr, nullptr);
    const long lo[2] = {LOWORD(least), HIWORD(least)}, hi[2] = {LOWORD(most), HIWORD(most)};
    for (bool inch : {false, true})
      for (const char* where : {"least", "middle", "greatest"}) {
        Paper p{std::string("custom ") + where + (inch ? " in inches" : " in mm"), kCustom};
        p.inch = inch;
        long* typed[2] = {&p.typedW, &p.typedH};
        long* size[2] = {&p.w, &p.h};
        for (int d = 0; d < 2; ++d) {
          const std::string at = where;
          if (!inch) {
            const long v = at == "least" ? (lo[d] + 9) / 10 * 10 : at == "greatest" ? hi[d] / 10 * 10
                                                                   : (lo[d] + hi[d]) / 20 * 10;
            *typed[d] = v;
            *size[d] = v;
          } else {
            // Thousandths of an inch in steps of ten, inside the range.
            const long lo1000 = (lo[d] * 1000 + 253) / 254, hi1000 = hi[d] * 1000 / 254;
            const long v = at == "least" ? (lo1000 + 9) / 10 * 10 : at == "greatest" ? hi1000 / 10 * 10
                                                                    : (lo1000 + hi1000) / 20 * 10;
            *typed[d] = v;
            *size[d] = std::lround(v * 254 / 1000.0);
          }
        }
        out.push_back(p);
      }
    return out;
  }

  // Chooses `paper` on the Basics page of the sheet opened over `in` (the
  // printer's settings when null); the settings OK answered, empty when the
  // choice could not be made.
  std::vector<BYTE> OnBasics(const Paper& paper, const DEVMODEW* in, std::string* fault) {
    std::vector<BYTE> base;
    if (!in) {
      base = vx::tools::PrinterDevmode(name_);
      if (base.empty()) return {};
      in = reinterpret_cast<const DEVMODEW*>(base.data());
    }
    const std::u16string item = paper.id == kCustom ? customName_ : paperNames_[paper.id];
    bool chosen = false;
    ui::AnswerDialog({ui::Do([&](HWND sheet) {
      HWND page = ShowPage(sheet, kBasics);
      HWND combo = page ? GetDlgItem(page, kOriginalSize) : nullptr;
      if (!combo) {
        *fault = "the sheet has no original size list";
        return;
      }
      const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
      int at = -1;
      for (int i = 0; i < n && at < 0; ++i)
        if (ComboText(combo, i) == item) at = i;
      if (at < 0) {
        *fault = "the original size list offers no \"" + U8(item) + "\"";
        return;
      }
      if (paper.id == kCustom)
        ui::AnswerDialog({ui::Press(paper.inch ? kInch : kMM), ui::SetText(kWidth, Typed(paper.typedW, paper.inch)),
                          ui::SetText(kLength, Typed(paper.typedH, paper.inch)), ui::Press(IDOK)});
      ui::Pick(combo, at);
      chosen = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)) == at;
      if (!chosen) *fault = "the original size list does not keep \"" + U8(item) + "\"";
      ui::Press(IDOK)(sheet);
    })});
    std::vector<BYTE> out(Size());
    const LONG ok = DocumentPropertiesW(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                        const_cast<DEVMODEW*>(in), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    for (const ui::MessageBoxRecord& box : ui::MessageBoxes()) *fault += " (told \"" + U8(box.text) + "\")";
    ui::ResetScript();
    if (ok != IDOK && fault->empty()) *fault = "the sheet did not end with OK";
    return chosen && ok == IDOK ? out : std::vector<BYTE>{};
  }

  // An application's DEVMODE asking for `paper`, merged by the driver.
  std::vector<BYTE> Merged(const Paper& paper, const std::u16string& printer) {
    std::vector<BYTE> in = vx::tools::PrinterDevmode(printer);
    if (in.empty()) return {};
    auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
    dm->dmFields |= DM_PAPERSIZE;
    dm->dmPaperSize = static_cast<short>(paper.id);
    if (paper.id == kCustom) {
      dm->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
      dm->dmPaperWidth = static_cast<short>(paper.w);
      dm->dmPaperLength = static_cast<short>(paper.h);
    }
    std::vector<BYTE> out(Size());
    std::u16string name = printer;
    HANDLE h = nullptr;
    OpenPrinterW(name.data(), &h, nullptr);
    const LONG ok = DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), dm,
                                        DM_IN_BUFFER | DM_OUT_BUFFER);
    if (h) ClosePrinter(h);
    return ok == IDOK ? out : std::vector<BYTE>{};
  }

  // Stores `dm` as the user's settings of the printer (OK in Printing
  // Preferences).
  bool Store(std::vector<BYTE>& dm) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name_.data(), &h, &all)) return false;
    PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(dm.data())};
    const bool set = SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&info), 0);
    ClosePrinter(h);
    return set;
  }

  // Exports the printer's settings, sets the paper in the file and imports
  // it again; empty when that went, else why not.
  std::string Import(const Paper& paper) {
    const std::string file = vx::ToUtf8(vx::WindowsPath(dir_ + "/settings.txt"));
    if (export_(U8(name_).c_str(), file.c_str()) != 0) return "the settings do not export";
    SettingsDoc* doc = SetDoc_Load(vx::FromUtf8(file).c_str());
    if (!doc) return "the exported settings do not read";
    auto set = [&](const char* key, long value) {
      return SetDoc_SetRaw(doc, u"OEMDEV", vx::FromUtf8(key).c_str(), vx::FromUtf8(std::to_string(value)).c_str());
    };
    bool ok = set("nPaperSize", paper.id);
    if (paper.id == kCustom) {
      ok = ok && set("byUnitInUserDefPaper", paper.inch ? 1 : 0) && set("sizInUserDefPaperMM.cx", paper.w) &&
           set("sizInUserDefPaperMM.cy", paper.h);
      // The inch fields in the sample models' unit, thousandths.
      const long inchW = paper.inch ? paper.typedW : (paper.w * 1000 + 127) / 254;
      const long inchH = paper.inch ? paper.typedH : (paper.h * 1000 + 127) / 254;
      ok = ok && set("sizInUserDefPaperIN.cx", inchW) && set("sizInUserDefPaperIN.cy", inchH);
    }
    ok = ok && SetDoc_Save(doc, vx::FromUtf8(file).c_str());
    SetDoc_Free(doc);
    if (!ok) return "the settings file does not take the paper";
    const int code = import_(U8(name_).c_str(), file.c_str());
    return code == 0 ? "" : "the import answers " + std::to_string(code);
  }

  std::vector<uint8_t> Print(const std::vector<BYTE>* dm) {
    return vx::test::PrintOnePageJob(name_, dir_ + "/job.pxl",
                                     dm ? reinterpret_cast<const DEVMODEW*>(dm->data()) : nullptr);
  }

  // Prints `paper` (merged from an application's DEVMODE) as a secure-print
  // job on the printer that asks at document start; the popup is answered
  // with OK.  `shown` says whether the popup was shown.
  std::vector<uint8_t> PrintThroughPopup(const Paper& paper, bool* shown) {
    std::vector<BYTE> dm = Merged(paper, popupName_);
    OEMDEV* oem = dm.empty() ? nullptr : FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()));
    if (!oem) return {};
    oem->nOutputMethod = 3;
    OEMDev_SetChecksum(oem);
    ui::ResetScript();
    ui::AnswerDialog({ui::SetText(kSecureId, u"12345678"), ui::SetText(kSecurePassword, u"pass+word"), ui::Press(IDOK)});
    std::vector<uint8_t> job =
        vx::test::PrintOnePageJob(popupName_, dir_ + "/popup.pxl", reinterpret_cast<const DEVMODEW*>(dm.data()));
    *shown = ui::PendingDialogAnswers() == 0;
    ui::ResetScript();
    return job;
  }

 private:
  size_t Size() {
    const LONG n = DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, 0);
    return static_cast<size_t>(std::max<LONG>(n, sizeof(DocDMode)));
  }

  vx::test::SamplePrinters env_;
  std::u16string name_ = u"Paper", popupName_ = u"Paper Secure";
  std::string dir_;
  HANDLE printer_ = nullptr, popupPrinter_ = nullptr;
  bool popupReady_ = false;
  HMODULE module_ = nullptr;
  TransferFn export_ = nullptr, import_ = nullptr;
  std::map<int, std::u16string> paperNames_;
  std::u16string customName_;
};

class PaperChoice : public testing::TestWithParam<const char16_t*> {};

TEST_P(PaperChoice, PrintsAsChosenEveryWayIn) {
  PaperPrinter printer(GetParam());
  ASSERT_TRUE(printer.ready());
  const std::vector<Paper> papers = printer.Papers();
  ASSERT_GT(papers.size(), 6u);  // the model's papers and the six custom sizes
  std::string faults;
  int cases = 0, held = 0;
  auto record = [&](const std::string& way, const Paper& paper, const std::string& wrong) {
    ++cases;
    if (wrong.empty()) ++held;
    else faults += "\n  " + paper.name + " " + way + ":" + (wrong[0] == ' ' ? "" : " ") + wrong;
  };
  bool popupShown = true;
  for (const Paper& paper : papers) {
    // An application's DEVMODE, merged into settings that hold the paper
    // chosen before.
    std::vector<BYTE> merged = printer.Merged(paper, u"Paper");
    record("in an application's DEVMODE", paper,
           merged.empty() ? "DocumentPropertiesW does not merge it" : Judge(printer.Print(&merged), paper, false));
    std::string fault;
    // Printing Preferences: chosen, stored, printed with the printer's settings.
    std::vector<BYTE> chosen = printer.OnBasics(paper, nullptr, &fault);
    if (!chosen.empty() && !printer.Store(chosen)) fault = "the settings do not store";
    record("on Printing Preferences' Basics page", paper,
           fault.empty() ? Judge(printer.Print(nullptr), paper, true) : fault);
    // The sheet an application opens over its settings when it prints.
    fault.clear();
    std::vector<BYTE> app = vx::tools::PrinterDevmode(u"Paper");
    chosen = app.empty() ? app : printer.OnBasics(paper, reinterpret_cast<const DEVMODEW*>(app.data()), &fault);
    record("on the Basics page opened at print time", paper, fault.empty() ? Judge(printer.Print(&chosen), paper, true) : fault);
    // A settings file.
    fault = printer.Import(paper);
    record("in an imported settings file", paper, fault.empty() ? Judge(printer.Print(nullptr), paper, true) : fault);
    // Through the User Setting popup at document start.
    bool shown = false;
    const std::vector<uint8_t> job = printer.PrintThroughPopup(paper, &shown);
    popupShown = popupShown && shown;
    record("through the print-time User Setting popup", paper,
           shown ? Judge(job, paper, false) : std::string("the popup was not shown"));
  }
  std::cout << vx::ToUtf8(GetParam()) << ": " << held << " of " << cases << " choices print as chosen\n";
  EXPECT_TRUE(popupShown);
  EXPECT_EQ(faults, "");
}

INSTANTIATE_TEST_SUITE_P(SampleModels, PaperChoice,
                         testing::Values(u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030",
                                         u"VX-C8070", u"VX-C9080", u"VX-M3020"),
                         [](const testing::TestParamInfo<const char16_t*>& info) {
                           std::string name = vx::ToUtf8(info.param);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
