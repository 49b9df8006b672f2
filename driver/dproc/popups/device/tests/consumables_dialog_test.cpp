// Consumables over a printer sheet of the sample printer and a loopback
// SNMP agent: level bars and status texts by row, rows the device does not
// report, the display left alone without a device address, and the shop
// button that hands only the model's web address to the shell.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "builtin_tables/builtin_tables.h"
#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "devcom/link/device_items.h"
#include "lookup_misses/lookup_misses.h"
#include "device/consumables_dialog.h"
#include "popup_launcher/popup_launcher.h"
#include "device_module/device_module.h"
#include "model_text_marks.h"
#include "popup_picture.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "snmp_agent.h"
#include "vx/shell.h"
#include "vx/module.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;

class ConsumablesDialog : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(true); }
  // The sheet against the agent; `testTexts` puts the test's own texts and
  // shop address in place of the sample model's.
  void Prepare(bool testTexts) {
    vx::ui::ResetScript();
    ASSERT_TRUE(agent_.ready()) << agent_.log();
    ASSERT_TRUE(sample_.Select());
    SetInstalledCommunity(u"public");  // as the installer writes it
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    ConsumablesDialog_Install();
    const std::string address = agent_.Address();
    std::memset(work().szDeviceAddress, 0, sizeof work().szDeviceAddress);
    std::memcpy(work().szDeviceAddress, address.data(), std::min<size_t>(address.size(), 63));
    RecordShell();
    if (!testTexts) return;
    for (const auto &[key, text] : std::vector<std::pair<const char *, std::u16string>>{
             {"Dlg_Consumables", u"Consumables"}, {"Consumable2", u"Cyan Toner"}, {"Consumable3", u"Magenta Toner"},
             {"Consumable4", u"Yellow Toner"}, {"Consumable5", u"Black Toner"}, {"Consumable11", u"Waste Toner Box"},
             {"ConsumFull", u"Full"}, {"ConsumEmpty", u"Empty"}})
      SetText(key, text);
    SetShop("https://shop.example/consumables");
    Ctx_Current()->consumablesShopButton = 1;
  }
  // The installation's SNMP read community; empty removes it.
  static void SetInstalledCommunity(const std::u16string &community) {
    const std::u16string path = std::u16string(u"Software\\") + Ctx_Current()->vendorKeyName;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    if (community.empty())
      RegDeleteValueW(key, u"SNMPReadCommunity");
    else
      RegSetValueExW(key, u"SNMPReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE *>(community.c_str()),
                     DWORD((community.size() + 1) * 2));
    RegCloseKey(key);
  }
  void RecordShell() {
    vx::SetShellExecuteHandler([this](const vx::ShellRequest &r) {
      opened_.push_back(r.verb + u" " + r.file);
      return INT_PTR(42);
    });
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::SetShellExecuteHandler(nullptr);
    Popup_SetSlot(kSlotConsumables, nullptr);
    vx::ui::ResetScript();
  }
  PageWorkArea &work() { return *Sheet_GetWorkArea(&sheet_.context); }
  static void SetText(const char *key, const std::u16string &text) {
    ControlTextRecord *row = CtlText_FindByKey(Ctx_ControlTexts(Ctx_Current(), CT_Dlg_Consumables), key);
    ASSERT_NE(row, nullptr) << key;
    char16_t copy[64] = {};
    std::memcpy(copy, text.data(), std::min<size_t>(text.size(), 63) * 2);
    std::memcpy(row->text, copy, sizeof copy);
  }
  static void SetShop(const char *link) {
    std::memset(Ctx_Current()->consumablesText, 0, sizeof Ctx_Current()->consumablesText);
    std::strncpy(Ctx_Current()->consumablesText, link, sizeof Ctx_Current()->consumablesText - 1);
  }
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return ConsumablesDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[80] = {};
    GetDlgItemTextW(d, id, t, 80);
    return t;
  }
  static bool Shown(HWND d, int id) { return (GetWindowLongW(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE) != 0; }
  vx::test::SnmpAgent agent_{VX_CONSUMABLES_DEVICE_CONF};
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  std::vector<std::u16string> opened_;
};

TEST_F(ConsumablesDialog, RowsShowTheDevicesLevelsAndStates) {
  ASSERT_EQ(Open({Do([&](HWND d) {
                    // Row 2: the cyan toner at 73 percent, indented as a sub-item.
                    EXPECT_EQ(Text(d, 1788), u"    Cyan Toner");
                    EXPECT_TRUE(Shown(d, 1790));
                    EXPECT_FALSE(Shown(d, 1789));
                    EXPECT_EQ(SendDlgItemMessageW(d, 1790, PBM_GETPOS, 0, 0), 73);
                    EXPECT_EQ(COLORREF(SendDlgItemMessageW(d, 1790, PBM_GETBARCOLOR, 0, 0)), COLORREF(0x00FFFF00));
                    EXPECT_EQ(Text(d, 1791), u"73%");
                    EXPECT_EQ(Text(d, 1803), u"100%");
                    // Row 11: the full waste toner box as a status text.
                    EXPECT_TRUE(Shown(d, 1825));
                    EXPECT_FALSE(Shown(d, 1826));
                    EXPECT_EQ(Text(d, 1825), u"Full");
                    // Row 1 is not reported: its label stays, bar and status go.
                    EXPECT_TRUE(Shown(d, 1784));
                    EXPECT_FALSE(Shown(d, 1786));
                    EXPECT_FALSE(Shown(d, 1785));
                    // Row 6 is not on this model at all.
                    EXPECT_FALSE(Shown(d, 1804));
                    EXPECT_TRUE(vx::test::SavePicture(d, "consumables_152"));
                  }),
                  Press(1782), Do([&](HWND d) { EXPECT_EQ(Text(d, 1791), u"73%"); }), Press(1783), Press(IDCANCEL)}),
            IDCANCEL);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], u"open https://shop.example/consumables");
}

TEST_F(ConsumablesDialog, WithoutADeviceAddressNothingIsAsked) {
  std::memset(work().szDeviceAddress, 0, sizeof work().szDeviceAddress);
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_EQ(Text(d, 1788), u"    Cyan Toner");
                    // No level is known, so no bar claims one (an empty bar reads as empty).
                    EXPECT_FALSE(Shown(d, 1790));
                    EXPECT_FALSE(Shown(d, 1806));
                    EXPECT_EQ(SendDlgItemMessageW(d, 1790, PBM_GETPOS, 0, 0), 0);
                    EXPECT_EQ(Text(d, 1791), u"");
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
}

// No community is built in: with none stored and none installed, the
// device is not asked.
TEST_F(ConsumablesDialog, WithoutACommunityNothingIsAsked) {
  SetInstalledCommunity(u"");
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_FALSE(Shown(d, 1790));
                    EXPECT_EQ(Text(d, 1791), u"");
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
}

int WINAPI NoModelOfThisDriver(const char *) { return 0; }
int WINAPI NothingAnswered(const char *, UINT, ConsumableItem *, const char *) { return 0; }

// A device that is no model of this driver is told in the model's words,
// under the printer's name, and nothing is asked of it.
TEST_F(ConsumablesDialog, AnUnsupportedDeviceIsToldInTheModelsWords) {
  const std::u16string expected = vx::test::MarkModelText(634);
  ASSERT_FALSE(expected.empty());
  DeviceModule_Release();
  {
    vx::ScopedStandInModule device(u"VORDEX_D.DLL", {{"MIB_IsModelOK", reinterpret_cast<void *>(&NoModelOfThisDriver)},
                                                     {"MIB_MrkSupRequest", reinterpret_cast<void *>(&NothingAnswered)}});
    DeviceModule_Bind();
    vx::ui::AnswerMessageBox(IDOK);
    EXPECT_EQ(Open({Press(IDCANCEL)}), IDCANCEL);
    DeviceModule_Release();
  }
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, expected);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, u"Office");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
}

// Without the model's text for it, the only way out keeps its template's
// caption rather than the common "Cancel".
TEST_F(ConsumablesDialog, CloseKeepsItsCaptionWithoutTheModelsText) {
  SetText("CloseConsumDlg", u"");
  std::u16string shown;
  ASSERT_EQ(Open({Do([&](HWND d) { shown = Text(d, IDCANCEL); }), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(shown, u"Close");
}

// A row's label the model lacks keeps the template's wording, and the
// model's node is told it lacks it.
TEST_F(ConsumablesDialog, ALabelTheModelLacksKeepsItsTemplateWordingAndIsAMiss) {
  SetText("Consumable7", u"");
  std::u16string shown;
  ASSERT_EQ(Open({Do([&](HWND d) { shown = Text(d, 1808); }), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_FALSE(shown.empty());
  bool missed = false;
  for (const LookupMiss &m : Lookup_Misses())
    missed = missed || (m.node == "Dlg_Consumables" && m.key == "Consumable7" &&
                        m.place.find("consumables_dialog.cpp") != std::string::npos);
  EXPECT_TRUE(missed);
}

TEST_F(ConsumablesDialog, TheShopButtonOpensOnlyAWebAddress) {
  const struct {
    const char16_t *link;
    int ok;
  } links[] = {{u"https://shop.example/a", 1}, {u"HTTP://shop.example", 1},    {u"", 0},
               {u"http://", 0},                {u"file:///etc/passwd", 0},     {u"C:\\tools\\order.exe", 0},
               {u"https:///path", 0},          {u"https://a.example/\" -x", 0}, {u"javascript:alert(1)", 0}};
  for (const auto &l : links) EXPECT_EQ(Consum_IsShopLink(l.link), l.ok) << std::string(l.link, l.link + 20);

  SetShop("file:///etc/passwd");
  ASSERT_EQ(Open({Do([&](HWND d) { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1783))); }), Press(1783),
                  Press(IDCANCEL)}),
            IDCANCEL);
  SetShop("");
  ASSERT_EQ(Open({Press(1783), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_TRUE(opened_.empty()) << "no built-in or foreign address is opened";

  // A model without the shop button.
  SetShop("https://shop.example/consumables");
  Ctx_Current()->consumablesShopButton = 0;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    RECT r{};
                    GetWindowRect(GetDlgItem(d, 1783), &r);
                    EXPECT_EQ(r.right - r.left, 0);
                    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1783)));
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
}

// The sample model's own texts and shop address: the caption, the rows'
// labels (parts indented under their row), the status text of a full
// waste toner box, and Order On-line opening the model's address.
class SampleConsumablesDialog : public ConsumablesDialog {
 protected:
  void SetUp() override { Prepare(false); }
};

TEST_F(SampleConsumablesDialog, ShowsTheModelsTextsAndOpensItsShop) {
  std::u16string caption;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    WCHAR t[80] = {};
                    GetWindowTextW(d, t, 80);
                    caption = t;
                    EXPECT_EQ(Text(d, 1784), u"Toner");
                    EXPECT_EQ(Text(d, 1788), u"    Cyan");
                    EXPECT_EQ(Text(d, 1800), u"    Black");
                    EXPECT_EQ(Text(d, 1824), u"Waste Toner Box");
                    EXPECT_EQ(Text(d, 1825), u"Full");
                    EXPECT_EQ(Text(d, 1782), u"Refresh");
                    EXPECT_EQ(Text(d, 1783), u"Order On-line...");
                    EXPECT_TRUE(vx::test::SavePicture(d, "consumables_152_sample"));
                  }),
                  Press(1783), Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(caption, u"Consumables");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], u"open https://supplies.example/vx-c");
}

}  // namespace
