// The document and printer property sheets as applications and the printer
// folder open them: through the spooler and the common property sheet host,
// answered by a script as a user would answer them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commctrl.h"
#include "compstui.h"
#include "prsht.h"
#include "qmdc/qmdc.h"
#include "records/prndev.h"
#include "records/sheet_state.h"
#include "spooler_fixture.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace uctest {
namespace {

// What a scripted look at an open sheet saw.
struct SheetView {
  std::u16string caption;
  std::vector<std::u16string> tabs;
};

std::u16string TextOf(HWND h) {
  WCHAR buf[256] = {};
  GetWindowTextW(h, buf, 256);
  return std::u16string(buf);
}

SheetView Look(HWND sheet) {
  SheetView v;
  v.caption = TextOf(sheet);
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const int n = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[64] = {};
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = text;
    it.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    v.tabs.emplace_back(text);
  }
  return v;
}

// The sheet state behind the sheet's current page, as a page reaches it.
SheetState* StateOf(HWND sheet) {
  HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  return psp ? reinterpret_cast<SheetState*>(psp->lParam) : nullptr;
}

// Visits every page, as a user clicking through the tabs does.
void VisitAllPages(HWND sheet) {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const int n = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) EXPECT_TRUE(vx::ui::ClickTab(tab, i)) << i;
}

const std::vector<std::u16string> kDocumentPages = {u"My Tab",  u"Basics", u"Layout", u"Finishing", u"Cover Page",
                                                    u"Stamp/Composition", u"Quality", u"Other"};

class Sheets : public SpoolerDevMode {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    SpoolerDevMode::SetUp();
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
    SpoolerDevMode::TearDown();
  }

  // Opens the document sheet with DM_IN_PROMPT | DM_OUT_BUFFER (and
  // DM_IN_BUFFER with `in`), running `user` on the open sheet.
  LONG Document(DocDMode* out, const DEVMODEW* in, DWORD extra, std::function<void(HWND)> user) {
    vx::ui::AnswerDialog({vx::ui::Do(std::move(user))});
    return DocumentPropertiesW(nullptr, printer_, name_.data(), &out->dmPublic, const_cast<DEVMODEW*>(in),
                               DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0) | extra);
  }

  std::unique_ptr<DocDMode> Blank() {
    auto out = std::make_unique<DocDMode>();
    memset(out.get(), 0xCD, sizeof *out);
    return out;
  }

  std::unique_ptr<DevDMode> StoredDevicePart() {
    auto dev = std::make_unique<DevDMode>();
    EXPECT_EQ(PrnDev_ReadBlock(printer_, dev.get(), nullptr), kPrnDevOk);
    return dev;
  }
};

TEST_F(Sheets, DocumentSheetShowsTheModelsPagesAndCaptions) {
  auto out = Blank();
  SheetView seen;
  SheetState state{};
  const LONG r = Document(out.get(), nullptr, 0, [&](HWND sheet) {
    seen = Look(sheet);
    if (SheetState* s = StateOf(sheet)) memcpy(&state, s, sizeof state);
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(seen.tabs, kDocumentPages);
  EXPECT_EQ(seen.caption, u"Properties");
  // What the pages of VORDEX_U read of the state.
  EXPECT_EQ(state.wMarker, kSheetMarkerDocument);
  EXPECT_EQ(state.nKind, kSheetKindDocument);
  EXPECT_EQ(state.bPermission, 1u);
  EXPECT_EQ(state.nPageCount, 8);
  EXPECT_EQ(state.dwComplete, 256u);
  EXPECT_EQ(std::u16string(state.szPrinterName), name_);
  EXPECT_EQ(std::u16string(state.szHelpFile), u"VORDEX__.HLP");
  // The work area lies at an odd place of the packed state: its fields are
  // read by value.
  const PageWorkArea& work = state.sheetArea.workArea;
  EXPECT_EQ(DWORD(work.bMyTabShown), 1u);
  EXPECT_EQ(DWORD(work.bOtherPagesHidden), 0u);
  EXPECT_EQ(DWORD(work.cbHeaderFooterBuffer), 20004u);
  EXPECT_EQ(DWORD(work.cbOverlayListBuffer), 18404u);
  // The live copy starts as the saved copy, but for what the first page's
  // fix-ups derive once its pages are up: the watermark description from
  // the sheet's lists and the colour-matching fields of the public part.
  WorkDevMode live, saved;
  memcpy(&live, &state.liveWorkDevMode, sizeof live);
  memcpy(&saved, &state.savedWorkDevMode, sizeof saved);
  live.docDMode.dmPublic.dmICMMethod = saved.docDMode.dmPublic.dmICMMethod;
  live.docDMode.dmPublic.dmICMIntent = saved.docDMode.dmPublic.dmICMIntent;
  memcpy(&live.docDMode.oemDev.WmkInfo, &saved.docDMode.oemDev.WmkInfo, sizeof live.docDMode.oemDev.WmkInfo);
  EXPECT_EQ(memcmp(&live, &saved, sizeof(WorkDevMode)), 0);
  // A cancelled sheet leaves the caller's buffer as it was.
  auto untouched = Blank();
  EXPECT_EQ(memcmp(out.get(), untouched.get(), sizeof(DocDMode)), 0);
}

TEST_F(Sheets, OkGivesBackWhatThePagesChanged) {
  auto out = Blank();
  const LONG r = Document(out.get(), nullptr, 0, [&](HWND sheet) {
    VisitAllPages(sheet);
    SheetState* s = StateOf(sheet);
    ASSERT_NE(s, nullptr);
    // What a page writes when the user picks landscape and seven copies.
    s->pWorkDevMode->docDMode.oemDev.nCopies = 7;
    s->pWorkDevMode->docDMode.oemDev.nOrientation = DMORIENT_LANDSCAPE;
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(out->dmPublic.dmCopies, 7);
  EXPECT_EQ(out->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(out->oemDev.nCopies, 7);
  EXPECT_EQ(out->oemDev.hPrinter, nullptr);
  // The result is a DEVMODE of this driver that it takes back as input.
  LONG result = 0;
  auto back = Properties(&out->dmPublic, &result);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(back->oemDev.nCopies, 7);
  EXPECT_EQ(back->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(Sheets, TheSheetStartsFromTheCallersDevMode) {
  // An application's DEVMODE of this driver with three copies asked.
  auto in = Properties();
  in->dmPublic.dmCopies = 3;
  in->dmPublic.dmFields |= DM_COPIES;
  auto out = Blank();
  WORD seen = 0;
  EXPECT_EQ(Document(out.get(), &in->dmPublic, 0,
                     [&](HWND sheet) {
                       seen = StateOf(sheet)->pWorkDevMode->docDMode.oemDev.nCopies;
                       vx::ui::Press(IDOK)(sheet);
                     }),
            IDOK);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(out->dmPublic.dmCopies, 3);
}

TEST_F(Sheets, KindAndPermissionFollowTheRequest) {
  struct Case {
    DWORD mode;
    LONG kind;
    DWORD permission;
    DWORD printerFlag;
  };
  for (const Case& c : {Case{0, kSheetKindDocument, 1, 0}, Case{DM_ADVANCED, kSheetKindAdvanced, 1, 0},
                        Case{DM_USER_DEFAULT, kSheetKindUserDefault, 1, 1},
                        Case{DM_NOPERMISSION, kSheetKindDocument, 0, 0}}) {
    auto out = Blank();
    SheetState state{};
    Document(out.get(), nullptr, c.mode, [&](HWND sheet) {
      memcpy(&state, StateOf(sheet), sizeof state);
      vx::ui::Press(IDCANCEL)(sheet);
    });
    EXPECT_EQ(state.nKind, c.kind) << c.mode;
    EXPECT_EQ(state.bPermission, c.permission) << c.mode;
    EXPECT_EQ(state.sheetArea.bPrinterSheet, c.printerFlag) << c.mode;
    EXPECT_EQ(state.fMode & c.mode, c.mode);
  }
}

// The driver's own device login record is kept in the sheet as stored (its
// clear text, shown by the pages, comes from deciphering it).
TEST_F(Sheets, TheDeviceLoginRecordIsKeptAsStored) {
  BYTE stored[76];
  for (int i = 0; i < 76; ++i) stored[i] = static_cast<BYTE>(0xA0 + i);
  stored[74] = 16;
  stored[75] = 0;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"RelvaneDrvUserPass"), REG_BINARY, stored, sizeof stored),
            static_cast<DWORD>(ERROR_SUCCESS));
  auto out = Blank();
  SheetState state{};
  Document(out.get(), nullptr, 0, [&](HWND sheet) {
    memcpy(&state, StateOf(sheet), sizeof state);
    vx::ui::Press(IDCANCEL)(sheet);
  });
  const PageWorkArea& work = state.sheetArea.workArea;
  EXPECT_EQ(memcmp(work.abDrvUserPass, stored, sizeof stored), 0);
}

TEST_F(Sheets, PrinterSheetStoresTheDevicePart) {
  auto before = StoredDevicePart();
  SheetView seen;
  SheetState state{};
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    seen = Look(sheet);
    SheetState* s = StateOf(sheet);
    ASSERT_NE(s, nullptr);
    memcpy(&state, s, sizeof state);
    // What the Configure page writes when the user sets an option.
    s->pWorkDevMode->devDMode.devOption.nOptionChoice[0] = before->devOption.nOptionChoice[0] + 1;
    vx::ui::Press(IDOK)(sheet);
  })});
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
  EXPECT_EQ(seen.tabs, (std::vector<std::u16string>{u"Configure", u"Settings"}));
  EXPECT_EQ(state.wMarker, kSheetMarkerPrinter);
  EXPECT_EQ(state.nKind, kSheetKindPrinter);
  EXPECT_EQ(state.sheetArea.bPrinterSheet, 1u);
  EXPECT_EQ(StoredDevicePart()->devOption.nOptionChoice[0], before->devOption.nOptionChoice[0] + 1);

  // Cancel stores nothing.
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    StateOf(sheet)->pWorkDevMode->devDMode.devOption.nOptionChoice[0] = 99;
    vx::ui::Press(IDCANCEL)(sheet);
  })});
  EXPECT_FALSE(PrinterProperties(nullptr, printer_));
  EXPECT_EQ(StoredDevicePart()->devOption.nOptionChoice[0], before->devOption.nOptionChoice[0] + 1);
}

TEST_F(Sheets, PrinterSheetInitialisesAPrinterNotYetInitialised) {
  DWORD zero = 0;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"InitializeData"), REG_DWORD, reinterpret_cast<LPBYTE>(&zero),
                            sizeof zero),
            static_cast<DWORD>(ERROR_SUCCESS));
  for (int i = 1; i <= 7; ++i) {
    WCHAR value[18];
    PrnDev_ChunkValueName(i, value);
    DeletePrinterDataW(printer_, value);
  }
  vx::ui::AnswerDialog({vx::ui::Press(IDCANCEL)});
  PrinterProperties(nullptr, printer_);
  std::vector<BYTE> init = Data(u"InitializeData");
  ASSERT_EQ(init.size(), 4u);
  EXPECT_EQ(init[0], 1);
  // The initialisation stored the device part again.
  StoredDevicePart();
}

// The device's My Tab choice decides the document sheet's pages for the
// administrator's class (the model shows My Tab to it, under management);
// the printer sheet keeps its pages whatever the choice.
TEST_F(Sheets, MyTabModeChoosesTheDocumentPages) {
  const std::vector<std::u16string> others(kDocumentPages.begin() + 1, kDocumentPages.end());
  struct Case {
    BYTE open;
    std::vector<std::u16string> pages;
  };
  for (const Case& c : {Case{0, others}, Case{2, {u"My Tab"}}, Case{5, kDocumentPages}, Case{1, kDocumentPages}}) {
    auto opt = std::make_unique<DevOption>(), none = std::make_unique<DevOption>();
    ASSERT_EQ(PrnDev_GetDevOption(printer_, opt.get(), none.get()), kPrnDevOk);
    opt->MT_MngOpen = c.open;
    ASSERT_EQ(PrnDev_SetDevOption(printer_, opt.get()), kPrnDevOk);
    auto out = Blank();
    SheetView seen;
    Document(out.get(), nullptr, 0, [&](HWND sheet) {
      seen = Look(sheet);
      vx::ui::Press(IDCANCEL)(sheet);
    });
    EXPECT_EQ(seen.tabs, c.pages) << int(c.open);
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      seen = Look(sheet);
      vx::ui::Press(IDCANCEL)(sheet);
    })});
    PrinterProperties(nullptr, printer_);
    EXPECT_EQ(seen.tabs, (std::vector<std::u16string>{u"Configure", u"Settings"})) << int(c.open);
  }
}

// Leaving a page brings the public fields up to the private section the
// page edited.
TEST_F(Sheets, LeavingAPageUpdatesThePublicFields) {
  auto out = Blank();
  short copies = 0;
  Document(out.get(), nullptr, 0, [&](HWND sheet) {
    SheetState* s = StateOf(sheet);
    s->pWorkDevMode->docDMode.oemDev.nCopies = 5;
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    vx::ui::ClickTab(tab, 2);
    copies = s->pWorkDevMode->docDMode.dmPublic.dmCopies;
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_EQ(copies, 5);
}

// A user-default sheet stores the device part on OK only when a page asked
// for it.
TEST_F(Sheets, UserDefaultSheetStoresTheDevicePartWhenAsked) {
  const LONG before = StoredDevicePart()->devOption.nOptionChoice[1];
  for (bool ask : {false, true}) {
    auto out = Blank();
    EXPECT_EQ(Document(out.get(), nullptr, DM_USER_DEFAULT,
                       [&](HWND sheet) {
                         SheetState* s = StateOf(sheet);
                         s->pWorkDevMode->devDMode.devOption.nOptionChoice[1] = before + 1;
                         if (ask) s->dwStoreRequest |= 1;
                         vx::ui::Press(IDOK)(sheet);
                       }),
              IDOK);
    EXPECT_EQ(StoredDevicePart()->devOption.nOptionChoice[1], ask ? before + 1 : before) << ask;
  }
}

// With device communication on, the device's answer at opening fills the
// tray record the pages read; a printer sheet whose device reports no
// change writes nothing to the printer.
TEST_F(Sheets, TheDeviceAnswerAtOpeningFillsTheTrayRecord) {
  auto opt = std::make_unique<DevOption>(), none = std::make_unique<DevOption>();
  ASSERT_EQ(PrnDev_GetDevOption(printer_, opt.get(), none.get()), kPrnDevOk);
  opt->nAutoAcquisition = 1;
  ASSERT_GT(opt->OptionCount, 2u);  // the model's own count: a record of another table gives way to the model's
  opt->nOptionChoice[0] = 2;
  opt->nOptionChoice[2] = 1;
  opt->TrayMedia[1].nMediaSize = 9;
  ASSERT_EQ(PrnDev_SetDevOption(printer_, opt.get()), kPrnDevOk);
  auto check = [&](const DeviceTrayRecord& tray) {
    EXPECT_EQ(tray.bAnswered, 1u);
    EXPECT_EQ(tray.nCount, opt->OptionCount);
    EXPECT_EQ(tray.adwValues[0], 2u);
    EXPECT_EQ(tray.adwValues[2], 1u);
    EXPECT_EQ(memcmp(tray.trays, opt->TrayMedia, sizeof tray.trays), 0);
  };
  auto out = Blank();
  DeviceTrayRecord tray{};
  Document(out.get(), nullptr, 0, [&](HWND sheet) {
    tray = StateOf(sheet)->sheetArea.trayArea;
    vx::ui::Press(IDCANCEL)(sheet);
  });
  // The document sheet asks the device: a printer without a device address
  // answers nothing, and the tray record stays empty.
  EXPECT_EQ(tray.bAnswered, 0u);

  auto before = StoredDevicePart();
  tray = DeviceTrayRecord{};
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    tray = StateOf(sheet)->sheetArea.trayArea;
    vx::ui::Press(IDCANCEL)(sheet);
  })});
  PrinterProperties(nullptr, printer_);
  check(tray);
  EXPECT_EQ(memcmp(StoredDevicePart().get(), before.get(), sizeof(DevDMode)), 0);
}

TEST_F(Sheets, WithoutTheHostTheRequestFails) {
  vx::MarkModuleAbsent(u"compstui.dll");
  auto out = Blank();
  SetLastError(0);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), &out->dmPublic, nullptr, DM_COPY | DM_PROMPT), -1);
  EXPECT_NE(GetLastError(), 0u);
  vx::MarkModuleAbsent(u"compstui.dll", false);
}

// A caption longer than a page entry holds shows cut to 47 characters; the
// sample models' own captions fit whole.
TEST(SheetCaptions, ALongCaptionIsCut) {
  vx::ui::ResetScript();
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  // The first Other caption of the source is the VX-C3020's.
  const std::string caption = "item key=\"Prop_Other\" text=\"Other\"";
  const size_t at = source.find(caption);
  ASSERT_NE(at, std::string::npos);
  source.replace(at, caption.size(),
                 "item key=\"Prop_Other\" text=\"Other Settings for Applications, Jobs and Printer Connections\"");
  const qmdc::Bytes bytes = qmdc::CompileText(source);
  ASSERT_FALSE(bytes.empty());
  vx::test::SamplePrinters env(u"VX-C3020", [&](const std::u16string& dir) {
    const std::string folder = vx::LinuxPath(dir);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  });
  ASSERT_TRUE(env.installed());
  HANDLE printer = env.Add(u"Small");
  ASSERT_NE(printer, nullptr);
  // The driver's modules stay loaded to the end of the program: the leak
  // checker of the sanitizer build reads the thread-local blocks of modules
  // still listed by the thread, and one of an unloaded module is gone.
  for (const char16_t* module : {u"VORDEX_C.DLL", u"VORDEX_U.DLL", u"VORDEX_D.DLL", u"VORDEX_S.DLL", u"VORDEX_F.DLL"}) {
    HMODULE pinned = nullptr;
    const std::u16string path = env.DriverDir() + u"\\" + module;
    if (LoadLibraryW(path.c_str()))
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, path.c_str(), &pinned);
  }
  auto out = std::make_unique<DocDMode>();
  SheetView seen;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    seen = Look(sheet);
    vx::ui::Press(IDCANCEL)(sheet);
  })});
  WCHAR name[] = u"Small";
  DocumentPropertiesW(nullptr, printer, name, &out->dmPublic, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
  ASSERT_FALSE(seen.tabs.empty());
  EXPECT_EQ(seen.tabs.back(), u"Other Settings for Applications, Jobs and Print");
}

// A driver file found damaged when the document or the printer sheet opens
// is said, with the file: model data the driver cannot read, a module of its
// pages that is no module, or keys it cannot read keep the sheet closed (it
// would show no settings at all, or store what it cannot encipher);
// unreadable rules, version or device libraries are said and the sheet opens
// without them.
TEST(SheetDamage, DamagedModelFilesAreSaidWhenEitherSheetOpens) {
  const struct {
    const char16_t* file;
    bool opens;
    const char16_t* said;
  } cases[] = {
      {u"VORDEX_D.QMD", false, u"The printer driver's model data "},
      {u"VORDEX_C.QMD", true, u"The settings rules of the printer driver could not be read: "},
      {u"VORDEX_U.DLL", false, u"The printer driver's module "},
      {u"VORDEX_S.DLL", false, u"The printer driver's module "},
      {u"VORDEX_R.DLL", false, u"The printer driver's module "},
      {u"VORDEX_K.DAT", false, u"The printer driver's file "},
      // The driver's version stays its built-in one, and the device goes
      // unasked, as when these files are missing.
      {u"VORDEX__.QMD", true, u"The printer driver's file "},
      {u"VORDEX_B.DLL", true, u"The printer driver's file "},
      {u"VORDEX_O.DLL", true, u"The printer driver's file "},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> whole = vx::test::ReadFileBytes(vx::test::SampleModuleDir() + "/" + vx::ToUtf8(c.file));
    ASSERT_FALSE(whole.empty());
    // Cut short on the document sheet, a text file in its place on the
    // printer sheet.
    const std::string text = "Notes of the printer's set-up.\n";
    for (const bool printerSheet : {false, true}) {
      SCOPED_TRACE(vx::ToUtf8(c.file) + (printerSheet ? " (printer sheet)" : " (document sheet)"));
      vx::ui::ResetScript();
      // The series' last model: a file cut short cuts its block.
      vx::test::SamplePrinters env(u"VX-C9080", [&](const std::u16string& dir) {
        const std::string folder = vx::LinuxPath(dir);
        std::filesystem::create_directories(folder);
        std::ofstream file(folder + "/" + vx::ToUtf8(c.file), std::ios::binary);
        if (printerSheet) file << text;
        else file.write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() / 2));
      });
      ASSERT_TRUE(env.installed());
      HANDLE printer = env.Add(u"Damaged");
      ASSERT_NE(printer, nullptr);
      bool opened = false;
      if (c.opens) vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
        opened = true;
        vx::ui::Press(IDCANCEL)(sheet);
      })});
      const size_t boxes = vx::ui::MessageBoxes().size();
      if (printerSheet) {
        EXPECT_FALSE(PrinterProperties(nullptr, printer));  // cancelled, or never opened
      } else {
        auto out = std::make_unique<DocDMode>();
        WCHAR name[] = u"Damaged";
        const LONG r =
            DocumentPropertiesW(nullptr, printer, name, &out->dmPublic, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
        EXPECT_EQ(r, c.opens ? IDCANCEL : -1);
      }
      EXPECT_EQ(opened, c.opens);
      const auto& shown = vx::ui::MessageBoxes();
      if (shown.size() <= boxes) {
        ADD_FAILURE() << "nothing was said";
        continue;
      }
      const std::u16string& text = shown.back().text;
      EXPECT_EQ(text.find(c.said), 0u) << vx::ToUtf8(text);
      EXPECT_EQ(text.find(u"the driver goes on without it") != std::u16string::npos,
                c.opens && c.said == std::u16string_view(u"The printer driver's file "))
          << vx::ToUtf8(text);
      EXPECT_NE(text.find(env.DriverDir() + u"\\" + c.file), std::u16string::npos) << vx::ToUtf8(text);
      EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    }
  }
  vx::ui::ResetScript();
}

// Every tab of the document sheet names its page and carries a tip that
// says what the page holds, on every sample model; the Other tab reads
// "Other" on each of them.
TEST(SheetTabs, EveryTabHasItsCaptionAndTipOnEveryModel) {
  const std::vector<std::u16string> tips = {
      u"The settings you use most, gathered on one page.",
      u"Paper size, orientation, copies and paper source.",
      u"Pages per sheet, two-sided printing\r\nand binding.",
      u"Staple, punch and fold.\r\nOutput trays.",
      u"Front and back covers, interleaves\r\nand per-page settings.",
      u"Watermarks, overlay forms, stamps\r\nand copy protection.",
      u"Color, resolution and fonts.",
      u"Settings for applications and jobs,\r\nand the driver's version.",
  };
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    SCOPED_TRACE(vx::ToAnsi(model));
    vx::ui::ResetScript();
    vx::test::SamplePrinters env(model);
    ASSERT_TRUE(env.installed());
    HANDLE printer = env.Add(u"Tabs");
    ASSERT_NE(printer, nullptr);
    auto out = std::make_unique<DocDMode>();
    SheetView seen;
    std::vector<std::u16string> seenTips;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      seen = Look(sheet);
      HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      vx::ui::TooltipState state;
      if (vx::ui::TooltipInfo(reinterpret_cast<HWND>(SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0)), &state)) {
        seenTips.assign(seen.tabs.size(), u"");
        for (const vx::ui::TooltipTool& tool : state.tools)
          if (tool.hwnd == tab && tool.id < seenTips.size()) seenTips[tool.id] = tool.text;
      }
      vx::ui::Press(IDCANCEL)(sheet);
    })});
    WCHAR name[] = u"Tabs";
    DocumentPropertiesW(nullptr, printer, name, &out->dmPublic, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(seen.tabs, kDocumentPages);
    EXPECT_EQ(seenTips, tips);
  }
}

}  // namespace
}  // namespace uctest
