// The settings API and the document sheet judge the same choice on the same
// printer alike: refused or taken, and what the taken choice leaves.  Each
// printer differs in one fact the engine reads from it (RAW data only, a
// connection, the monochrome driver, a user who may not administer it).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commctrl.h"
#include "constraint/run/cst_run.h"
#include "dapi_constraints.h"
#include "dapi_context.h"
#include "dapi_module.h"
#include "devcap/devcap.h"
#include "prsht.h"
#include "records/devmode.h"
#include "sample_printer.h"
#include "vx/module.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

enum : int { kDuplex = 1286, kNupCheck = 1779, kNup = 1025 };

// The option keyword of a combo item.
std::string ItemKeyword(HWND combo, int i) {
  const auto* e = reinterpret_cast<const DevCapHeader*>(SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0));
  return e && e != reinterpret_cast<const DevCapHeader*>(CB_ERR) ? std::string(e->szKeyword, strnlen(e->szKeyword, 32))
                                                                 : std::string();
}

// Runs `act` as a user who wants the change: when a question asked to
// agree to it and it did not hold, it is made again with Yes for an answer
// (the settings API takes every announced change).
bool Agreeing(const std::function<bool()>& act, const std::function<bool()>& done) {
  const size_t boxes = vx::ui::MessageBoxes().size();
  act();
  if (done() || vx::ui::MessageBoxes().size() == boxes) return done();
  if ((vx::ui::MessageBoxes().back().type & MB_TYPEMASK) != MB_YESNO) return false;
  vx::ui::AnswerMessageBox(IDYES);
  act();
  return done();
}

// Chooses the item of option `keyword` in combo `id`; false when the page
// does not take it.
bool PickKeyword(HWND page, int id, const std::string& keyword) {
  HWND combo = GetDlgItem(page, id);
  const int n = combo ? int(SendMessageW(combo, CB_GETCOUNT, 0, 0)) : 0;
  for (int i = 0; i < n; ++i)
    if (ItemKeyword(combo, i) == keyword)
      return Agreeing([&] { return vx::ui::Pick(combo, i); },
                      [&] { return int(SendMessageW(combo, CB_GETCURSEL, 0, 0)) == i; });
  return false;
}

bool Tick(HWND page, int id) {
  HWND box = GetDlgItem(page, id);
  return Agreeing([&] { return vx::ui::Click(box); }, [&] { return IsDlgButtonChecked(page, id) == BST_CHECKED; });
}

// A setting an API call writes, and the keywords it names.
struct Write {
  std::function<void(OEMDEV&)> write;
  std::vector<const char16_t*> keywords;
};
// A choice as the Layout page makes it, and as API calls make it, one call
// for each control the user changes.
struct Choice {
  const char* name;
  std::function<bool(HWND page)> pick;
  std::vector<Write> writes;
};

// What a judge made of the choice.
struct Answer {
  bool refused = false;
  int duplex = -1, nup = -1, scaleAuto = -1, bNup = -1;
  bool operator==(const Answer&) const = default;
};
std::string Show(const Answer& a) {
  return std::string(a.refused ? "refused" : "taken") + " duplex " + std::to_string(a.duplex) + " nup " +
         std::to_string(a.bNup) + "/" + std::to_string(a.nup) + " scaleAuto " + std::to_string(a.scaleAuto);
}
Answer Of(const OEMDEV& o, bool refused) { return {refused, o.nDuplex, o.nNup, o.bScaleAuto, o.bNup}; }

// One printer of the sample series (VX-C3020), served by the settings
// API module of its driver folder.
class SheetAndApi : public ::testing::Test {
 protected:
  void SetUp() override {
    printers_ = std::make_unique<vx::test::SamplePrinters>(u"VX-C3020");
    ASSERT_TRUE(printers_->installed());
    ASSERT_NE(printers_->Add(u"Office"), nullptr);
    vx::SetExecutableWindowsPath(printers_->DriverDir() + u"\\VORDEX_E.DLL");
    Dapi_Attach(nullptr);
    vx::ui::ResetScript();
  }
  void TearDown() override {
    vx::ui::ResetScript();
    Dapi_Detach();
    vx::SetExecutableWindowsPath(u"");
    printers_.reset();
  }

  // The sample driver installed once more under the monochrome driver's
  // name, and a printer of it.
  void AddMonoPrinter(const std::u16string& name) {
    HANDLE any = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &any, nullptr));
    DWORD need = 0;
    GetPrinterDriverW(any, nullptr, 6, nullptr, 0, &need);
    std::vector<BYTE> info(need);
    ASSERT_TRUE(GetPrinterDriverW(any, nullptr, 6, info.data(), need, &need));
    ClosePrinter(any);
    auto* di = reinterpret_cast<DRIVER_INFO_6W*>(info.data());
    di->pName = const_cast<LPWSTR>(u"VX-C Series Mono");
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 6, info.data(), APD_COPY_NEW_FILES));
    ASSERT_NE(printers_->Add(name, u"NUL:", u"VX-C Series Mono"), nullptr);
  }

  // The printer's document settings with manual zoom or not.
  std::unique_ptr<DocDMode> Start(HANDLE printer, const std::u16string& name, bool manualZoom) {
    auto dm = std::make_unique<DocDMode>();
    std::u16string n = name;
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, n.data(), &dm->dmPublic, nullptr, DM_OUT_BUFFER), IDOK);
    if (manualZoom) dm->oemDev.bScaleAuto = 0;
    OEMDev_SetChecksum(&dm->oemDev);
    return dm;
  }

  // The choice made on the Layout page of the document sheet, then OK.
  Answer BySheet(HANDLE printer, const std::u16string& name, const DocDMode& in, const Choice& c) {
    bool picked = false;
    size_t boxes = 0;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      // The Layout page: the one with the duplex combo.
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      HWND page = nullptr;
      const int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < count && !page; ++i) {
        if (!vx::ui::ClickTab(tabs, i)) continue;
        HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (current && GetDlgItem(current, kDuplex)) page = current;
      }
      if (page) {
        const size_t before = vx::ui::MessageBoxes().size();
        c.pick(page);
        picked = true;
        for (size_t i = before; i < vx::ui::MessageBoxes().size(); ++i)
          if ((vx::ui::MessageBoxes()[i].type & MB_ICONMASK) == MB_ICONEXCLAMATION) ++boxes;
      }
      if (IsWindow(sheet)) vx::ui::Press(IDOK)(sheet);
    })});
    auto out = std::make_unique<DocDMode>();
    std::u16string n = name;
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, n.data(), &out->dmPublic, const_cast<DEVMODEW*>(&in.dmPublic),
                                  DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_TRUE(picked) << c.name << ": no Layout page";
    return Of(out->oemDev, boxes > 0);
  }

  // The same choice written through the settings API.
  Answer ByApi(const std::u16string& name, const DocDMode& in, const Choice& c, CstRunState* facts) {
    DWORD error = 0;
    DAPI_CONTEXT* context = Dapi_OpenContext(1, name.c_str(), &in.dmPublic, &error);
    EXPECT_NE(context, nullptr) << error;
    if (!context) return {};
    bool refused = false;
    for (const Write& w : c.writes) {
      OEMDEV& dm = *Dapi_PrivateDevMode(context);
      const OEMDEV before = dm;
      w.write(dm);
      const int result = DAPI_Constraints(context, w.keywords.data(), w.keywords.size(), nullptr);
      EXPECT_TRUE(result == CST_RESULT_DONE || result == CST_RESULT_REFUSED) << result;
      *facts = context->model->cstRun;
      // The caller takes a refused value back, as the page does.
      if (result == CST_RESULT_REFUSED) {
        dm = before;
        refused = true;
        break;
      }
    }
    const Answer a = Of(*Dapi_PrivateDevMode(context), refused);
    Dapi_CloseContext(context);
    return a;
  }

  std::unique_ptr<vx::test::SamplePrinters> printers_;
};

TEST_F(SheetAndApi, EveryChoiceGetsTheSameAnswerOnEveryPrinter) {
  const std::u16string kMono = u"Grey";
  ASSERT_NO_FATAL_FAILURE(AddMonoPrinter(kMono));
  HANDLE admin = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &admin, nullptr));
  ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\S\\Office")));
  ClosePrinter(admin);

  const Choice booklet{"booklet",
                       [](HWND page) { return PickKeyword(page, kDuplex, "Booklet"); },
                       {{[](OEMDEV& o) { o.nDuplex = 3; }, {u"DoubleSides"}}}};
  const Choice poster{"poster",
                      [](HWND page) { return Tick(page, kNupCheck) && PickKeyword(page, kNup, "2x2"); },
                      {{[](OEMDEV& o) { o.bNup = 1; }, {u"Nup"}}, {[](OEMDEV& o) { o.nNup = 7; }, {u"Nup_op"}}}};

  struct Printer {
    const char* what;
    std::u16string name;
    bool rawOnly, connection, mono, admin;
  };
  const Printer printers[] = {{"local", u"Office", false, false, false, true},
                              {"RAW only", u"Office", true, false, false, true},
                              {"connection", u"\\\\S\\Office", false, true, false, true},
                              {"monochrome", kMono, false, false, true, true},
                              {"no administrator", u"Office", false, false, false, false}};
  for (const Printer& p : printers) {
    SCOPED_TRACE(p.what);
    {
      HANDLE h = nullptr;
      PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
      ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &all));
      DWORD need = 0;
      GetPrinterW(h, 2, nullptr, 0, &need);
      std::vector<BYTE> info(need);
      ASSERT_TRUE(GetPrinterW(h, 2, info.data(), need, &need));
      auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
      p2->Attributes = p.rawOnly ? p2->Attributes | PRINTER_ATTRIBUTE_RAW_ONLY : p2->Attributes & ~DWORD(PRINTER_ATTRIBUTE_RAW_ONLY);
      p2->pSecurityDescriptor = nullptr;
      ASSERT_TRUE(SetPrinterW(h, 2, info.data(), 0));
      ClosePrinter(h);
    }
    if (!p.admin) {  // the last row: the user stays an ordinary one
      ASSERT_TRUE(vx::SetSysSetting("spooler.admins", "root"));
      ASSERT_TRUE(vx::SetSysSetting("user.name", "bob"));
    }
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(p.name.c_str()), &printer, nullptr));
    for (const Choice& c : {booklet, poster}) {
      for (const bool manualZoom : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (manualZoom ? " with manual zoom" : " with automatic zoom"));
        const std::unique_ptr<DocDMode> in = Start(printer, p.name, manualZoom);
        const Answer sheet = BySheet(printer, p.name, *in, c);
        CstRunState facts{};
        const Answer api = ByApi(p.name, *in, c, &facts);
        EXPECT_EQ(api, sheet) << "sheet: " << Show(sheet) << "; API: " << Show(api);
        // The API's run records the printer's facts as the sheet's does.
        EXPECT_EQ(facts.rawOnly, p.rawOnly ? 1 : 0);
        EXPECT_EQ(facts.connection, p.connection ? 1 : 0);
        EXPECT_EQ(facts.mono, p.mono ? 1 : 0);
        EXPECT_EQ(facts.canOpen, p.admin ? 1 : 0);
        EXPECT_EQ(facts.uiCoreSheet, 1);
      }
    }
    ClosePrinter(printer);
  }
}

// The case the two judges parted on: on this model a booklet with manual
// zoom is taken as the sheet takes it, with nothing else changed.
TEST_F(SheetAndApi, ABookletWithManualZoomIsTakenThroughTheApi) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer, nullptr));
  const std::unique_ptr<DocDMode> in = Start(printer, u"Office", true);
  ClosePrinter(printer);
  DAPI_CONTEXT* context = Dapi_OpenContext(1, u"Office", &in->dmPublic, nullptr);
  ASSERT_NE(context, nullptr);
  Dapi_PrivateDevMode(context)->nDuplex = 3;
  const char16_t* const written[] = {u"DoubleSides"};
  DapiChanges changes;
  EXPECT_EQ(DAPI_Constraints(context, written, 1, &changes), CST_RESULT_DONE);
  EXPECT_EQ(Dapi_PrivateDevMode(context)->nDuplex, 3);
  EXPECT_EQ(Dapi_PrivateDevMode(context)->bScaleAuto, 0);
  Dapi_CloseContext(context);
}

}  // namespace
