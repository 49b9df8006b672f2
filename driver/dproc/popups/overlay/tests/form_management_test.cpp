// Overlay form file management over a printer of the sample series whose
// device (the sample SNMP agent) holds one form: registering it, typing a
// registration of one's own, names checked as typed, removal with its
// question, OK and Cancel; a model that keeps its forms only in the device
// gets the dialog without the device's list.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <winreg.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "overlay/overlay_common.h"
#include "overlay/overlay_popups.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "qmdc/qmdc.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "sheet_lists/sheet_lists.h"
#include "snmp_agent.h"
#include "vx/gdi_surface.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;
using ui::Do;
using ui::Press;

enum : int { kAvailable = 1563, kAddSel = 1564, kAddAll = 1565, kRemove = 1566, kDriverList = 1568, kNew = 1569,
             kFileName = 1572, kFormName = 1574, kHintText = 1016 };
constexpr const char16_t *kPrinter = u"Office";

unsigned WINAPI Engine(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

std::vector<std::u16string> Names(HWND dialog, int id) {
  std::vector<std::u16string> rows;
  const int n = static_cast<int>(SendDlgItemMessageW(dialog, id, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[64] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 64;
    SendDlgItemMessageW(dialog, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    rows.push_back(text);
  }
  return rows;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// The sample model's source with the overlays kept only in the device and
// the management dialog without the device's list.
std::vector<uint8_t> DeviceOnlyVariant() {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  for (auto [from, to] : {std::pair<std::string, std::string>{"\"Overlay_DlgType\" value=\"SoftAndPrinter2Overlay\"",
                                                              "\"Overlay_DlgType\" value=\"PrinterOverlay\""},
                          {"\"PrinterOverlay_MgrType\" value=\"TYPE1\"", "\"PrinterOverlay_MgrType\" value=\"TYPE2\""}}) {
    const size_t at = source.find(from);
    if (at == std::string::npos) return {};
    source.replace(at, from.size(), to);
  }
  return qmdc::CompileText(source);
}

class FormManagement : public ::testing::Test {
 protected:
  void SetUp() override { Install({}); }
  void Install(const std::vector<uint8_t> &variant) {
    ui::ResetScript();
    sheet_.reset();
    sample_.reset();
    ASSERT_TRUE(agent_.ready()) << agent_.log();
    const std::u16string port = u"http://" + vx::FromUtf8(agent_.Address()) + u"/ipp";
    sample_ = std::make_unique<vx::test::SampleModel>();
    if (variant.empty()) {
      ASSERT_TRUE(sample_->Select(u"VX-C4030", kPrinter, port));
    } else {
      ASSERT_TRUE(sample_->Select(u"VX-C4030", kPrinter, port, [&](const std::u16string &dir) {
        const std::string folder = vx::LinuxPath(dir);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
            .write(reinterpret_cast<const char *>(variant.data()), std::streamsize(variant.size()));
      }));
    }
    const std::u16string path = std::u16string(u"Software\\") + Ctx_Current()->vendorKeyName;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    RegSetValueExW(key, u"SNMPReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE *>(u"public"), 14);
    RegCloseKey(key);
    sheet_ = std::make_unique<vx::test::SampleSheet>();
    ASSERT_TRUE(sheet_->Init(sample_->printer, false));
    OverlayPopups_Install();
    Page_SetConstraintRunner(Engine);
    // The user's own registration of a form kept on this computer.
    DevOvlList *list = ovl::DeviceForms(&sheet_->context);
    ASSERT_NE(list, nullptr);
    DevOvlEntry *mine = DevOvl_AddEntry(list, "Mine", 0);
    ASSERT_NE(mine, nullptr);
    mine->registered = 1;
    std::strcpy(mine->comment, "Letter");
  }
  void TearDown() override {
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(ui::PendingMessageBoxAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotFormManagement, nullptr);
    ui::ResetScript();
    // The device's form list the dialog opened stays with the sheet, as on a
    // real sheet, and goes when the sheet's page does.
    if (sheet_) Page_FreeSheetLists(&sheet_->context);
  }
  std::vector<std::string> Stored() {
    std::vector<std::string> rows;
    for (const DevOvlEntry *e = DevOvl_FirstEntry(ovl::DeviceForms(&sheet_->context)); e; e = e->next)
      rows.push_back(std::string(e->name) + "/" + e->comment + (e->onDevice ? "/D" : "") + (e->registered ? "/R" : ""));
    return rows;
  }
  int Open(std::vector<ui::Step> steps) {
    ui::AnswerDialog(std::move(steps));
    return FormManagementDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_->context));
  }
  static void Picture(HWND d, const char *name) {
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(vx::gdi::WritePng(ui::PaintWindow(d), std::string("pictures/") + name));
  }

  vx::test::SnmpAgent agent_{VX_SAMPLE_DEVICE_CONF};
  std::unique_ptr<vx::test::SampleModel> sample_;
  std::unique_ptr<vx::test::SampleSheet> sheet_;
};

// The device's form is offered beside the registration; it is registered,
// a new registration is typed (commas do not go in; an empty or repeated
// name blocks OK), the device's form is removed again after a Yes and the
// own one kept after a No; OK keeps the registrations and drops what only
// the device holds.
TEST_F(FormManagement, RegisterTypeRemoveAndOk) {
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Names(d, kAvailable), (std::vector<std::u16string>{u"FormB"}));
                    EXPECT_EQ(Names(d, kDriverList), (std::vector<std::u16string>{u"Mine"}));
                    EXPECT_FALSE(Enabled(d, kAddSel)) << "nothing selected";
                    // The location list is as high as the lists' rows.
                    EXPECT_EQ(SendDlgItemMessageW(d, 1619, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 16);
                    EXPECT_EQ(SendDlgItemMessageW(d, 1619, CB_GETITEMHEIGHT, 0, 0), 16);
                    ASSERT_TRUE(ui::ClickRow(GetDlgItem(d, kAvailable), 0));
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kAddSel)));
                    EXPECT_TRUE(Names(d, kAvailable).empty());
                    EXPECT_EQ(Names(d, kDriverList), (std::vector<std::u16string>{u"Mine", u"FormB"}));
                    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
                    EXPECT_FALSE(Enabled(d, kFileName)) << "a device form's name is the device's";
                    EXPECT_TRUE(Enabled(d, kFormName));
                    // A registration typed in.
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kNew)));
                    EXPECT_FALSE(Enabled(d, IDOK)) << "no name yet";
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kFileName), u"Mine"));
                    EXPECT_FALSE(Enabled(d, IDOK)) << "the name and place of another row";
                    WCHAR hint[512] = {};
                    GetDlgItemTextW(d, kHintText, hint, 512);
                    EXPECT_NE(std::u16string(hint).find(u"Another form already has this file name"),
                              std::u16string::npos)
                        << "the hint panel names the clash";
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kFileName), u"Logo,2"));
                    WCHAR typed[64] = {};
                    GetDlgItemTextW(d, kFileName, typed, 64);
                    EXPECT_EQ(std::u16string(typed), u"Logo2");
                    ASSERT_TRUE(ui::Type(GetDlgItem(d, kFormName), u"Head, paper"));
                    EXPECT_TRUE(Enabled(d, IDOK));
                    EXPECT_EQ(Names(d, kDriverList), (std::vector<std::u16string>{u"Mine", u"FormB", u"Logo2"}));
                    Picture(d, "form_management_127.png");
                    // The device's form goes back to the device's list after a Yes.
                    ASSERT_TRUE(ui::ClickRow(GetDlgItem(d, kDriverList), 1));
                    ui::AnswerMessageBox(IDYES);
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kRemove)));
                    EXPECT_EQ(Names(d, kAvailable), (std::vector<std::u16string>{u"FormB"}));
                    ASSERT_TRUE(ui::ClickRow(GetDlgItem(d, kDriverList), 0));
                    ui::AnswerMessageBox(IDNO);
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kRemove)));
                    EXPECT_EQ(Names(d, kDriverList), (std::vector<std::u16string>{u"Mine", u"Logo2"}));
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Mine/Letter/R", "Logo2/Head paper/R"}));
}

// Cancel: the list as it was (less what only the device holds) and the
// source type of new registrations as it was.
TEST_F(FormManagement, CancelChangesNothing) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(&sheet_->context);
  oem->dwOvlSrcType = 2;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    ASSERT_TRUE(ui::Click(GetDlgItem(d, kAddAll)));
                    EXPECT_EQ(Names(d, kDriverList).size(), 2u);
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Mine/Letter/R"}));
  EXPECT_EQ(+Sheet_GetPrivateDevMode(&sheet_->context)->dwOvlSrcType, 2u);
}

// Where the model asks for 8.3 file names, a typed name must be one.
TEST_F(FormManagement, EightThreeNamesWhereTheModelAsks) {
  CmnDevCap *cap = Ctx_Current()->devCap;
  const int32_t kept = cap->nCapPrinterOverlay_FileName;
  cap->nCapPrinterOverlay_FileName = 2;
  const struct {
    const char16_t *name;
    bool ok;
  } cases[] = {{u"ABCDEFGH.TXT", true}, {u"ABCDEFGHI.TXT", false}, {u"A.TEXT", false},
               {u"A.B.C", false},       {u"NOEXT", false},         {u"form1.ovl", true}};
  Open({Do([&](HWND d) {
    ASSERT_TRUE(ui::Click(GetDlgItem(d, kNew)));
    for (const auto &c : cases) {
      ASSERT_TRUE(ui::Type(GetDlgItem(d, kFileName), c.name));
      EXPECT_EQ(Enabled(d, IDOK), c.ok) << vx::ToUtf8(c.name);
    }
  })});
  // Under the Japanese code page a kana takes two of the eight bytes.
  vx::SetSysSetting("nls.acp", "932");
  const struct {
    const char16_t *name;
    bool ok;
  } japanese[] = {{u"ABCDEF\u3042.TXT", true}, {u"ABCDEFG\u3042.TXT", false}, {u"A.\u3042\u3042", false}};
  Open({Do([&](HWND d) {
    ASSERT_TRUE(ui::Click(GetDlgItem(d, kNew)));
    for (const auto &c : japanese) {
      ASSERT_TRUE(ui::Type(GetDlgItem(d, kFileName), c.name));
      EXPECT_EQ(Enabled(d, IDOK), c.ok) << vx::ToUtf8(c.name);
    }
  })});
  cap->nCapPrinterOverlay_FileName = kept;
}

// A model whose overlays live only in the device: template 194, without
// the device's list; OK keeps the registrations only.
TEST_F(FormManagement, DeviceOnlyModelHasNoListOfTheDevicesForms) {
  TearDown();
  const std::vector<uint8_t> variant = DeviceOnlyVariant();
  ASSERT_FALSE(variant.empty());
  Install(variant);
  ASSERT_EQ(Ctx_Current()->devCap->nCapOverlay_DlgType, 0);
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(GetDlgItem(d, kAvailable), nullptr);
                    EXPECT_EQ(Names(d, kDriverList), (std::vector<std::u16string>{u"Mine"}));
                    Picture(d, "form_management_194.png");
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Mine/Letter/R"}));
}

}  // namespace
