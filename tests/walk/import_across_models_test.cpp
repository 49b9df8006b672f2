// Settings carried from one sample model to another, as users carry them: a
// sheet of a model with the staple finisher set to finish on the finisher
// tray, saved as an Easy Set and exported to a file, and the printer's
// settings exported to a settings file; both imported on a printer of each
// model, with and without the finisher.  Either the import is refused and
// says which value, or every list of the sheet keeps a choice, OK passes
// and the job carries what the sheet shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <commdlg.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "commctrl.h"
#include "one_page_job.h"
#include "prsht.h"
#include "pxl.h"
#include "records/devmode.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "sheet_pages.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "walk.h"
#include "windows.h"
#include "winspool.h"

namespace {

namespace ui = vx::ui;

enum : int {
  kFinish = 110, kCover = 113, kConfigure = 156,
  kFrontCover = 1148, kFrontCoverTray = 1311,
  kStaple = 1026, kStapleMode = 1047, kOutputTray = 1179,
  kEasySets = 1132, kSaveEasySet = 1133, kEditEasySet = 1134,
  kName = 1901, kEasySetRows = 1907, kImport = 1911, kExport = 1912,
  kOptionList = 1078, kChoices = 1081,
};

using vx::test::ComboText;
using vx::test::PageTemplate;

typedef int(WINAPI* TransferFn)(LPCSTR, LPCSTR);
typedef LPCSTR(WINAPI* MessageFn)(int);

// Chooses the first item of a combo whose text holds `part`.
bool PickHolding(HWND combo, std::u16string_view part) {
  const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (ComboText(combo, i).find(part) != std::u16string::npos) return ui::Pick(combo, i);
  return false;
}

// Shows each page of the sheet in turn; `visit` gets its template and
// window.  Leaves the page made from `end` (when the sheet has it) shown.
void EachPage(HWND sheet, const std::function<void(int, HWND)>& visit, int end = 0) {
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const int n = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  int endTab = -1;
  for (int i = 0; i < n; ++i) {
    if (!ui::ClickTab(tabs, i)) continue;
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (PageTemplate(page) == end) endTab = i;
    if (visit) visit(PageTemplate(page), page);
  }
  if (endTab >= 0) ui::ClickTab(tabs, endTab);
}

HWND ShowPage(HWND sheet, int templateId) {
  HWND shown = nullptr;
  EachPage(sheet, nullptr, templateId);
  HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  if (PageTemplate(page) == templateId) shown = page;
  return shown;
}

// On the Finishing page: the finisher tray where the model has one (Tray 3),
// stapled at the first position the list offers.  Says what it could not set.
std::string StapleOnTheFinisherTray(HWND page) {
  std::string made;
  PickHolding(GetDlgItem(page, kOutputTray), u"Tray 3");
  if (IsDlgButtonChecked(page, kStaple) != BST_CHECKED) ui::Click(GetDlgItem(page, kStaple));
  if (IsDlgButtonChecked(page, kStaple) != BST_CHECKED) made += " no staple";
  HWND modes = GetDlgItem(page, kStapleMode);
  const int n = static_cast<int>(SendMessageW(modes, CB_GETCOUNT, 0, 0));
  bool placed = false;
  for (int i = 0; i < n && !placed; ++i)
    if (ComboText(modes, i) != u"Off") placed = ui::Pick(modes, i);
  if (!placed) made += " no staple position (" + std::to_string(n) + " items)";
  return made;
}

// Two printers of the sample driver in one system root, each made one of
// its model as an installer marks it, on file ports.
class Printers {
 public:
  explicit Printers(const std::u16string& model) : env_(model) {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vx-across-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    vx::SetSysSetting("spooler.admins", "*");
    vx::SetSysSetting("user.admin", "enabled");
  }
  ~Printers() {
    if (module_) FreeLibrary(module_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool Add(const std::u16string& name, const std::u16string& model) {
    const std::string out = (dir_ / (vx::ToUtf8(name) + ".pxl")).string();
    return env_.Add(name, vx::WindowsPath(out)) && Make(name, model);
  }
  // Makes the printer one of `model`, as an installer marks it.
  bool Make(const std::u16string& name, const std::u16string& model) {
    std::u16string printer = name;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(printer.data(), &h, &all)) return false;
    std::u16string id = model;
    const bool made = SetPrinterDataExW(h, u"PnPData", u"HardwareID", REG_SZ, reinterpret_cast<LPBYTE>(id.data()),
                                        static_cast<DWORD>((id.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    ClosePrinter(h);
    return made;
  }
  std::string Out(const std::u16string& name) const { return (dir_ / (vx::ToUtf8(name) + ".pxl")).string(); }
  std::u16string File(const std::string& name) const { return vx::WindowsPath((dir_ / name).string()); }

  // Sets the Configure page's option `option` to `choice`; false when the
  // page has no such choice.
  bool Configure(const std::u16string& printer, const std::u16string& option, const std::u16string& choice) {
    bool done = false;
    ui::AnswerDialog({ui::Do([&](HWND sheet) {
      HWND page = ShowPage(sheet, kConfigure);
      HWND list = GetDlgItem(page, kOptionList), combo = GetDlgItem(page, kChoices);
      const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int row = 0; row < rows && !done; ++row) {
        WCHAR text[200] = {};
        if (SendMessageW(list, LB_GETTEXTLEN, row, 0) >= 200) continue;
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        rows_ += vx::ToUtf8(text) + "|";
        if (std::u16string(text).rfind(option + u"\t", 0) != 0 || !ui::Pick(list, row)) continue;
        const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(choice.c_str()));
        done = at >= 0 && ui::Pick(combo, static_cast<int>(at));
      }
      ui::Press(done ? IDOK : IDCANCEL)(sheet);
    })});
    std::u16string name = printer;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &h, &all)) return false;
    PrinterProperties(nullptr, h);
    ClosePrinter(h);
    ui::ResetScript();
    return done;
  }

  // Opens the document sheet of `printer` with its defaults (or `in`); runs
  // `act` and presses OK.  The settings OK answered go to `out`; what the
  // message boxes said to `told`.  IDOK when the sheet ended with OK.
  // `nested` answers the dialogs the sheet opens, in the order they open.
  LONG Sheet(const std::u16string& printer, DocDMode* out, const std::function<void(HWND)>& act,
             const std::vector<std::vector<ui::Step>>& nested = {}, std::u16string* told = nullptr) {
    ui::AnswerDialog({ui::Do([&](HWND sheet) {
      act(sheet);
      if (IsWindow(sheet)) ui::Press(IDOK)(sheet);
    })});
    for (const std::vector<ui::Step>& steps : nested) ui::AnswerDialog(steps);
    std::vector<uint8_t> in = vx::tools::PrinterDevmode(printer);
    std::u16string name = printer;
    HANDLE h = nullptr;
    OpenPrinterW(name.data(), &h, nullptr);
    const LONG ok = DocumentPropertiesW(nullptr, h, name.data(), &out->dmPublic,
                                        in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()),
                                        DM_IN_PROMPT | DM_OUT_BUFFER | (in.empty() ? 0 : DM_IN_BUFFER));
    if (told)
      for (const ui::MessageBoxRecord& box : ui::MessageBoxes()) *told += box.text + u"\n";
    ClosePrinter(h);
    ui::ResetScript();
    return ok;
  }
  // Stores `dm` as the user's settings of `printer`.
  bool Store(const std::u16string& printer, DocDMode* dm) {
    std::u16string name = printer;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &h, &all)) return false;
    PRINTER_INFO_9W info{&dm->dmPublic};
    const bool set = SetPrinterW(h, 9, reinterpret_cast<LPBYTE>(&info), 0);
    ClosePrinter(h);
    return set;
  }

  // The settings exports of the driver's UI module.
  template <typename F>
  F Export(const char* name) {
    if (!module_) module_ = LoadLibraryW((env_.DriverDir() + u"\\VORDEX_U.DLL").c_str());
    return module_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
  }

 private:
  vx::test::SamplePrinters env_;
  std::filesystem::path dir_;
  HMODULE module_ = nullptr;

 public:
  std::string rows_;
};

// What a job carries in its job header.
struct Job : pxl::JobVisitor {
  std::map<std::string, std::string> pjl;
  void Line(size_t, std::string_view line) override {
    std::string entry, value;
    if (pxl::PjlSetLine(line, &entry, &value)) pjl[entry] = value;
  }
  std::string Get(const std::string& key) const {
    auto it = pjl.find(key);
    return it == pjl.end() ? std::string("(none)") : it->second;
  }
};

using Shown = std::map<std::string, std::string>;

struct Pair {
  std::u16string source, target;
  bool finisher;  // the target printer has the staple finisher
};

void PrintTo(const Pair& p, std::ostream* os) {
  *os << vx::ToUtf8(p.source) << " to " << vx::ToUtf8(p.target) << (p.finisher ? " with" : " without") << " finisher";
}

class ImportAcrossModels : public ::testing::TestWithParam<Pair> {
 public:
  // Every list of every page keeps a choice; the pages' shown values go to
  // `shown` (keyed "page T: control N").
  static std::string ListsWithoutChoice(HWND sheet, Shown* shown) {
    std::string missing;
    EachPage(sheet, [&](int t, HWND page) {
      Shown here;
      vx::sheetwalk::ShownValues(page, "page " + std::to_string(t), here);
      for (const auto& [key, value] : here) {
        (*shown)[key] = value;
        if (value == "(none)") missing += " " + key;
      }
    });
    return missing;
  }
  // The job's output tray and staple agree with what the Finishing page
  // showed; empty when they do.
  static std::string Disagrees(const Job& job, const Shown& shown) {
    auto at = [&](int id) {
      auto it = shown.find("page " + std::to_string(kFinish) + ": control " + std::to_string(id));
      return it == shown.end() ? std::string() : it->second;
    };
    std::string wrong;
    const std::string staple = at(kStaple), tray = at(kOutputTray);
    const bool stapled = job.Get("STAPLE") != "OFF" && job.Get("STAPLE") != "(none)";
    if ((staple == "checked" || staple == "checked (greyed)") != stapled)
      wrong += " the Staple box shows " + staple + ", the job says STAPLE=" + job.Get("STAPLE");
    if ((tray.find("Tray 3") != std::string::npos) != (job.Get("OUTBIN").find("Finisher tray") != std::string::npos))
      wrong += " the Output Tray shows " + tray + ", the job says OUTBIN=" + job.Get("OUTBIN");
    return wrong;
  }
};

TEST_P(ImportAcrossModels, EachImportFitsOrIsRefusedWithItsReason) {
  const Pair& p = GetParam();
  Printers env(p.source);
  ASSERT_TRUE(env.Add(u"Source", p.source));
  ASSERT_TRUE(env.Add(u"Target", p.target));
  ASSERT_TRUE(env.Configure(u"Source", u"Finisher", u"Staple Finisher")) << env.rows_;
  if (p.finisher) {
    ASSERT_TRUE(env.Configure(u"Target", u"Finisher", u"Staple Finisher"));
  }

  // On the source: stapled, on the finisher tray where it has one, saved as
  // an Easy Set and exported; the settings kept as the printer's.
  const std::u16string easySet = env.File("finished.QZE");
  const std::string settings = vx::ToUtf8(env.File("finished.ini"));
  auto chosen = std::make_unique<DocDMode>();
  std::string made;
  ASSERT_EQ(env.Sheet(u"Source", chosen.get(),
                      [&](HWND sheet) {
                        HWND page = ShowPage(sheet, kFinish);
                        if (!page) return void(made = "no Finishing page");
                        made += StapleOnTheFinisherTray(page);
                        ui::Click(GetDlgItem(page, kSaveEasySet));
                        ui::Click(GetDlgItem(page, kEditEasySet));
                      },
                      {{ui::SetText(kName, u"Finished"), ui::Press(IDOK)},
                       {ui::Do([&](HWND edit) {
                          HWND rows = GetDlgItem(edit, kEasySetRows);
                          const LRESULT at = SendMessageW(rows, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(u"Finished"));
                          if (at < 0 || !ui::Pick(rows, static_cast<int>(at))) return void(made += " not saved");
                          ui::Click(GetDlgItem(edit, kExport));
                        }),
                        ui::Press(IDOK)},
                       {ui::SetText(edt1, easySet), ui::Press(IDOK)}}),
            IDOK);
  ASSERT_EQ(made, "");
  ASSERT_TRUE(env.Store(u"Source", chosen.get()));
  auto exportSettings = env.Export<TransferFn>("ZUDEROV_SettingExport");
  auto importSettings = env.Export<TransferFn>("ZUDEROV_SettingImport");
  auto message = env.Export<MessageFn>("ZUDEROV_GetErrorMsg");
  ASSERT_TRUE(exportSettings && importSettings && message);
  ASSERT_EQ(exportSettings("Source", settings.c_str()), 0);
  ASSERT_TRUE(std::filesystem::exists(vx::LinuxPath(easySet))) << "the Easy Set was not exported";

  // The Easy Set on the target: imported in Edit Easy Set, then chosen.
  {
    auto out = std::make_unique<DocDMode>();
    Shown shown;
    std::string missing;
    bool chosen = false;
    std::u16string told;
    ASSERT_EQ(env.Sheet(u"Target", out.get(),
                        [&](HWND sheet) {
                          HWND page = ShowPage(sheet, kFinish);
                          if (!page) return;
                          ui::Click(GetDlgItem(page, kEditEasySet));
                          chosen = PickHolding(GetDlgItem(page, kEasySets), u"Finished");
                          if (chosen) missing = ListsWithoutChoice(sheet, &shown);
                        },
                        {{ui::Do([](HWND edit) { ui::Click(GetDlgItem(edit, kImport)); }), ui::Press(IDOK)},
                         {ui::SetText(edt1, easySet), ui::Press(IDOK)}},
                        &told),
              IDOK);
    if (!chosen) {
      EXPECT_NE(told.find(u"="), std::u16string::npos) << "the Easy Set was refused without naming the value: "
                                                       << vx::ToUtf8(told);
      std::printf("Easy Set refused: %s\n", vx::ToUtf8(told).c_str());
    } else {
      EXPECT_EQ(missing, "") << "lists without a choice after the Easy Set; told: " << vx::ToUtf8(told);
      // The notice names each setting as the sheet does, never by a field's
      // key ("nMediaType", "DateTimePageNo.nPN_PrintCover").
      static const std::regex key(R"((^|[^A-Za-z])(n|b|by|dw|w|sz|cr)[A-Z][A-Za-z0-9_]*)");
      EXPECT_FALSE(std::regex_search(vx::ToUtf8(told), key)) << "told: " << vx::ToUtf8(told);
      Job job;
      const std::vector<uint8_t> bytes = vx::test::PrintOnePageJob(u"Target", env.Out(u"Target"), &out->dmPublic);
      pxl::Error err;
      ASSERT_TRUE(!bytes.empty() && pxl::ScanJob(bytes, job, err));
      EXPECT_EQ(Disagrees(job, shown), "");
      std::printf("Easy Set held%s\n", told.empty() ? "" : (", told: " + vx::ToUtf8(told)).c_str());
    }
  }

  // The settings file on the target.
  const int answer = importSettings("Target", settings.c_str());
  if (answer != 0) {
    const std::string said = message(answer);
    EXPECT_NE(said.find('='), std::string::npos) << "refused without naming the value: " << said;
    std::printf("settings file refused: %s\n", said.c_str());
  } else {
    auto out = std::make_unique<DocDMode>();
    Shown shown;
    std::string missing;
    ASSERT_EQ(env.Sheet(u"Target", out.get(), [&](HWND sheet) { missing = ListsWithoutChoice(sheet, &shown); }), IDOK);
    EXPECT_EQ(missing, "") << "lists without a choice after the settings file";
    Job job;
    const std::vector<uint8_t> bytes = vx::test::PrintOnePageJob(u"Target", env.Out(u"Target"), &out->dmPublic);
    pxl::Error err;
    ASSERT_TRUE(!bytes.empty() && pxl::ScanJob(bytes, job, err));
    EXPECT_EQ(Disagrees(job, shown), "");
    std::printf("settings file held\n");
  }
}

std::vector<Pair> Pairs() {
  std::vector<Pair> out;
  for (const char16_t* source : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"})
    for (const char16_t* target : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"})
      for (bool finisher : {true, false}) out.push_back({source, target, finisher});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Samples, ImportAcrossModels, ::testing::ValuesIn(Pairs()),
                         [](const ::testing::TestParamInfo<Pair>& i) {
                           std::string name = vx::ToUtf8(i.param.source) + "_to_" + vx::ToUtf8(i.param.target) +
                                              (i.param.finisher ? "_finisher" : "_bare");
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A favourite stored on the printer meets the printer as it is when it is
// chosen, as an imported one does: stapled on the finisher tray with the
// front cover from Tray 3, saved as an Easy Set; then the administrator
// takes options away on the Configure page (or the printer becomes another
// model, whose lists lack the finisher tray).  Chosen on the Finishing page,
// the favourite tells the model's notices, every list keeps a choice, OK
// passes, and the job leaves out what the printer no longer has.
struct Change {
  std::u16string model, becomes;     // the printer's model when the favourite is saved, and after
  std::vector<std::u16string> taken;  // the options set "Not Installed" before it is chosen
  std::vector<std::u16string> told;   // what the choice must say (each a part of the notice)
};

void PrintTo(const Change& c, std::ostream* os) {
  *os << vx::ToUtf8(c.model);
  if (c.becomes != c.model) *os << " made " << vx::ToUtf8(c.becomes);
  for (const std::u16string& o : c.taken) *os << " without " << vx::ToUtf8(o);
}

class ChosenEasySet : public ::testing::TestWithParam<Change> {};

TEST_P(ChosenEasySet, MeetsThePrinterAsItIsNow) {
  const Change& c = GetParam();
  Printers env(c.model);
  ASSERT_TRUE(env.Add(u"Printer", c.model));
  ASSERT_TRUE(env.Configure(u"Printer", u"Finisher", u"Staple Finisher"));
  auto saved = std::make_unique<DocDMode>();
  std::string made;
  ASSERT_EQ(env.Sheet(u"Printer", saved.get(),
                      [&](HWND sheet) {
                        HWND cover = ShowPage(sheet, kCover);
                        if (cover && GetDlgItem(cover, kFrontCoverTray)) {
                          if (IsDlgButtonChecked(cover, kFrontCover) != BST_CHECKED)
                            ui::Click(GetDlgItem(cover, kFrontCover));
                          if (!PickHolding(GetDlgItem(cover, kFrontCoverTray), u"Tray 3")) made += " no cover Tray 3";
                        }
                        HWND page = ShowPage(sheet, kFinish);
                        if (!page) return void(made = "no Finishing page");
                        made += StapleOnTheFinisherTray(page);
                        ui::Click(GetDlgItem(page, kSaveEasySet));
                      },
                      {{ui::SetText(kName, u"Finished"), ui::Press(IDOK)}}),
            IDOK);
  ASSERT_EQ(made, "");
  for (const std::u16string& option : c.taken)
    ASSERT_TRUE(env.Configure(u"Printer", option, u"Not Installed")) << vx::ToUtf8(option) << ": " << env.rows_;
  if (c.becomes != c.model) {
    ASSERT_TRUE(env.Make(u"Printer", c.becomes));
  }

  auto out = std::make_unique<DocDMode>();
  Shown shown;
  std::string missing;
  bool chosen = false;
  std::u16string told;
  ASSERT_EQ(env.Sheet(u"Printer", out.get(),
                      [&](HWND sheet) {
                        HWND page = ShowPage(sheet, kFinish);
                        chosen = page && PickHolding(GetDlgItem(page, kEasySets), u"Finished");
                        if (chosen) missing = ImportAcrossModels::ListsWithoutChoice(sheet, &shown);
                      },
                      {}, &told),
            IDOK);
  ASSERT_TRUE(chosen);
  for (const std::u16string& part : c.told)
    EXPECT_NE(told.find(part), std::u16string::npos) << "told: " << vx::ToUtf8(told);
  EXPECT_EQ(missing, "") << "told: " << vx::ToUtf8(told);
  const std::string cover = shown["page " + std::to_string(kCover) + ": control " + std::to_string(kFrontCoverTray)];
  if (std::find(c.taken.begin(), c.taken.end(), u"Tray 3") != c.taken.end()) {
    EXPECT_EQ(cover.find("Tray 3"), std::string::npos) << "the front cover still comes from " << cover;
  }
  Job job;
  const std::vector<uint8_t> bytes = vx::test::PrintOnePageJob(u"Printer", env.Out(u"Printer"), &out->dmPublic);
  pxl::Error err;
  ASSERT_TRUE(!bytes.empty() && pxl::ScanJob(bytes, job, err));
  EXPECT_EQ(ImportAcrossModels::Disagrees(job, shown), "");
  if (std::find(c.taken.begin(), c.taken.end(), u"Finisher") != c.taken.end()) {
    EXPECT_TRUE(job.Get("STAPLE") == "OFF" || job.Get("STAPLE") == "(none)") << "STAPLE=" << job.Get("STAPLE");
  }
  std::printf("told: %s\n", vx::ToUtf8(told).c_str());
}

const std::u16string kNoStaple = u"Stapling needs the staple finisher.", kNoTray3 = u"Tray 3 is not installed.";

INSTANTIATE_TEST_SUITE_P(
    Samples, ChosenEasySet,
    ::testing::Values(Change{u"VX-C3020", u"VX-C3020", {u"Finisher", u"Tray 3"}, {kNoStaple, kNoTray3}},
                      Change{u"VX-C4030", u"VX-C4030", {u"Finisher", u"Tray 3"}, {kNoStaple, kNoTray3}},
                      Change{u"VX-C5040", u"VX-C5040", {u"Finisher"}, {kNoStaple}},
                      Change{u"VX-C4030", u"VX-C3020", {}, {u"Output Tray"}}),
    [](const ::testing::TestParamInfo<Change>& i) {
      std::string name = vx::ToUtf8(i.param.model);
      if (i.param.becomes != i.param.model) name += "_made_" + vx::ToUtf8(i.param.becomes);
      for (const std::u16string& o : i.param.taken) name += "_without_" + vx::ToUtf8(o);
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });


// A printer's own settings file always comes back on it: made with several
// settings away from the defaults (stapled on the finisher tray, punched,
// folded, four pages a sheet in landscape), exported, imported, exported
// again from what the import stored, and each file imported once more.
class OwnExport : public ::testing::TestWithParam<std::u16string> {};

TEST_P(OwnExport, ImportsOnItsOwnPrinterEveryTime) {
  enum : int { kLayoutPage = 101, kNupCheck = 1779, kNup = 1025, kPunch = 1029, kFold = 1037 };
  Printers env(GetParam());
  ASSERT_TRUE(env.Add(u"Printer", GetParam()));
  auto exportSettings = env.Export<TransferFn>("ZUDEROV_SettingExport");
  auto importSettings = env.Export<TransferFn>("ZUDEROV_SettingImport");
  auto message = env.Export<MessageFn>("ZUDEROV_GetErrorMsg");
  ASSERT_TRUE(exportSettings && importSettings && message);
  auto import = [&](const std::string& file) {
    const int answer = importSettings("Printer", file.c_str());
    return answer == 0 ? std::string() : std::string(message(answer));
  };
  // The defaults as installed, before any sheet has been opened.
  const std::string plain = vx::ToUtf8(env.File("plain.ini"));
  ASSERT_EQ(exportSettings("Printer", plain.c_str()), 0);
  EXPECT_EQ(import(plain), "") << "the installed defaults";
  EXPECT_EQ(import(plain), "") << "the installed defaults, a second time";
  {
    // An application's landscape settings kept as the printer's, no sheet opened.
    std::u16string name = u"Printer";
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    auto app = std::make_unique<DocDMode>();
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, name.data(), &app->dmPublic, nullptr, DM_OUT_BUFFER), IDOK);
    app->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, name.data(), &app->dmPublic, &app->dmPublic, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    ClosePrinter(h);
    ASSERT_TRUE(env.Store(u"Printer", app.get()));
    const std::string landscape = vx::ToUtf8(env.File("landscape.ini"));
    ASSERT_EQ(exportSettings("Printer", landscape.c_str()), 0);
    EXPECT_EQ(import(landscape), "") << "an application's landscape settings";
    EXPECT_EQ(import(landscape), "") << "an application's landscape settings, a second time";
  }

  ASSERT_TRUE(env.Configure(u"Printer", u"Finisher", u"Staple Finisher"));
  auto made = std::make_unique<DocDMode>();
  made->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
  std::string unset;
  ASSERT_EQ(env.Sheet(u"Printer", made.get(),
                      [&](HWND sheet) {
                        HWND layout = ShowPage(sheet, kLayoutPage);
                        if (!layout) return void(unset = "no Layout page");
                        ui::Click(GetDlgItem(layout, kNupCheck));
                        if (!PickHolding(GetDlgItem(layout, kNup), u"4 Pages")) unset += " no 4-up";
                        HWND page = ShowPage(sheet, kFinish);
                        if (!page) return void(unset += " no Finishing page");
                        unset += StapleOnTheFinisherTray(page);
                        for (int box : {kPunch, kFold})
                          if (IsWindowEnabled(GetDlgItem(page, box)) && IsWindowVisible(GetDlgItem(page, box)))
                            ui::Click(GetDlgItem(page, box));
                      }),
            IDOK);
  ASSERT_EQ(unset, "");
  ASSERT_TRUE(env.Store(u"Printer", made.get()));
  const std::string first = vx::ToUtf8(env.File("first.ini")), second = vx::ToUtf8(env.File("second.ini"));
  ASSERT_EQ(exportSettings("Printer", first.c_str()), 0);
  EXPECT_EQ(import(first), "") << "the printer's own file, imported once";
  ASSERT_EQ(exportSettings("Printer", second.c_str()), 0);
  EXPECT_EQ(import(second), "") << "the file exported after the import";
  EXPECT_EQ(import(first), "") << "the printer's own file, imported a second time";

  // What the imports stored is what the sheet had made.
  std::vector<uint8_t> stored = vx::tools::PrinterDevmode(u"Printer");
  ASSERT_GE(stored.size(), sizeof(DocDMode));
  const auto* now = reinterpret_cast<const DocDMode*>(stored.data());
  EXPECT_EQ(now->oemDev.bStaple, made->oemDev.bStaple);
  EXPECT_EQ(now->oemDev.nStapleMode, made->oemDev.nStapleMode);
  EXPECT_EQ(now->oemDev.bPunch, made->oemDev.bPunch);
  EXPECT_EQ(now->oemDev.nPunchNum, made->oemDev.nPunchNum);
  EXPECT_EQ(now->oemDev.nNup, made->oemDev.nNup);
  EXPECT_EQ(now->oemDev.nBinding, made->oemDev.nBinding);
  EXPECT_EQ(now->oemDev.nOutBin, made->oemDev.nOutBin);
}

INSTANTIATE_TEST_SUITE_P(Samples, OwnExport, ::testing::Values(u"VX-C3020", u"VX-C4030", u"VX-C5040"),
                         [](const ::testing::TestParamInfo<std::u16string>& i) {
                           std::string name = vx::ToUtf8(i.param);
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

}  // namespace
