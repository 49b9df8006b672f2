// Wake on LAN Setting over a printer sheet of the sample printer: what the
// model offers, the MAC address the device supplies after an acquisition,
// Cancel and Default, and the "WakeUpDevice" value written at OK.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_texts.h"
#include "devcom/auth/device_values.h"
#include "device/wake_on_lan_dialog.h"
#include "machine_types/machine_types.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_picture.h"
#include "records/devoption.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;
using vx::ui::SetText;

// Runs the dialog on a sample printer sheet with scripted presses and typed text, then checks the
// device options, the work area and the printer data it leaves behind. SetUp selects the model,
// builds the sheet and installs both the dialog and Engine as the constraint runner. Open queues
// the steps first and then opens the dialog, which consumes them. The variable here is shared
// between the tests and Engine: it holds the number of the control whose change is refused, and
// zero refuses nothing.
unsigned g_refuse = 0;
// The dialog also runs the constraints with control 0, for no single control. Without the first
// test that run would match a g_refuse of 0 and be refused.
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  return control && control == g_refuse ? kCstRefused : kCstCompleted;
}

class WakeOnLanDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    // A model whose machine types carry a web-service interface version.
    ASSERT_TRUE(sample_.Select(u"VX-C5040"));
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    sheet_.state->wMarker = kSheetMarkerPrinter;
    WakeOnLanDialog_Install();
    Page_SetConstraintRunner(Engine);
    // TearDown does not clear this, so a refusal set by an earlier test would carry over.
    g_refuse = 0;
    // The sample model offers both the check box and the MAC address field.
    EXPECT_EQ(Ctx_Current()->devCap->nCapWakeOnCall, 3);
    EXPECT_EQ(Ctx_Current()->devCap->bCapWakeOnCall_UI, 1);
    // With the value deleted, StoredWakeUp returns -1 until a dialog writes it.
    DeletePrinterDataW(sample_.printer, const_cast<LPWSTR>(u"WakeUpDevice"));
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotWakeOnLan, nullptr);
    vx::ui::ResetScript();
  }
  static void Model(int wakeOnCall, int ui) {
    Ctx_Current()->devCap->nCapWakeOnCall = wakeOnCall;
    Ctx_Current()->devCap->bCapWakeOnCall_UI = ui;
  }
  DevOption &options() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  PageWorkArea &work() { return *Sheet_GetWorkArea(&sheet_.context); }
  std::u16string Mac() {
    // The copy takes 33 characters and forces the last to zero, so a text that fills the field
    // still ends.
    WCHAR mac[33];
    std::memcpy(mac, work().szMacAddress, sizeof mac);
    mac[32] = 0;
    return mac;
  }
  void SetMac(const std::u16string &text) {
    // Clearing first keeps the tail of a longer earlier address out of a shorter one. The text
    // must fit the field, as its length is not checked.
    std::memset(work().szMacAddress, 0, sizeof work().szMacAddress);
    std::memcpy(work().szMacAddress, text.data(), text.size() * 2);
  }
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return WakeOnLanDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  long StoredWakeUp() {
    // A missing value gives -1, which keeps "never written" apart from a stored 0.
    DWORD value = 0, type = 0, need = 0;
    if (GetPrinterDataW(sample_.printer, const_cast<LPWSTR>(u"WakeUpDevice"), &type, reinterpret_cast<BYTE *>(&value),
                        sizeof value, &need) != ERROR_SUCCESS)
      return -1;
    return long(value);
  }
  // Selects `option` of `feature` in the sheet's device options.
  void SelectOption(const char *feature, const char *option) {
    const auto *table = static_cast<const DeviceOptionEntry *>(Ctx_Current()->deviceOptionTable);
    // The table ends at an entry with an empty keyword, and an entry's index is also its index in
    // nOptionChoice.
    for (int i = 0; table[i].head.keyword[0]; ++i) {
      if (std::strcmp(table[i].head.keyword, feature) != 0) continue;
      LONG j = 0;
      // Option records differ in length, so the walk advances by each record's own size in bytes
      // while j counts them. The count is what the sheet stores as the choice.
      for (const OptionRecord *v = table[i].list; v->keyword[0];
           v = reinterpret_cast<const OptionRecord *>(reinterpret_cast<const uint8_t *>(v) + v->size), ++j)
        if (std::strcmp(v->keyword, option) == 0) {
          options().nOptionChoice[i] = j;
          return;
        }
    }
    // FAIL returns from this helper only; the calling test goes on, already marked as failed.
    FAIL() << feature << " " << option;
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[64] = {};
    GetDlgItemTextW(d, id, t, 64);
    return t;
  }
  // Reads the control's own style bit, because IsWindowVisible would also depend on the parent
  // dialog being shown.
  static bool Shown(HWND d, int id) { return (GetWindowLongW(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE) != 0; }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

TEST_F(WakeOnLanDialog, TheModelDecidesWhatIsOffered) {
  // The box needs the switch at 1 and a capability from 1 to 3, the address only a capability of
  // 3. So 2/1 gives the box alone and 3/0 the address alone.
  const struct {
    int wakeOnCall, ui;
    bool check, mac;
  } cases[] = {{3, 1, true, true}, {1, 1, true, false}, {2, 1, true, false}, {3, 0, false, true}, {0, 1, false, false}};
  for (const auto &c : cases) {
    Model(c.wakeOnCall, c.ui);
    // Deleted on each pass, or the value written by 3/1 would still be there when 3/0 expects
    // none.
    DeletePrinterDataW(sample_.printer, const_cast<LPWSTR>(u"WakeUpDevice"));
    EXPECT_EQ(WolDlg_CanCheckWakeUp() != 0, c.check) << c.wakeOnCall << "/" << c.ui;
    EXPECT_EQ(WolDlg_UsesMacAddress() != 0, c.mac) << c.wakeOnCall << "/" << c.ui;
    ASSERT_EQ(Open({Do([&](HWND d) {
                      EXPECT_EQ(Shown(d, 3502), c.check) << c.wakeOnCall << "/" << c.ui;
                      EXPECT_EQ(Shown(d, 3504), c.mac) << c.wakeOnCall << "/" << c.ui;
                      EXPECT_EQ(Enabled(d, 3504), c.mac) << c.wakeOnCall << "/" << c.ui;
                    }),
                    Press(IDOK)}),
              IDOK);
    // Without the model's switch for the check box nothing is written.
    EXPECT_EQ(StoredWakeUp() != -1, c.check) << c.wakeOnCall << "/" << c.ui;
  }
}

TEST_F(WakeOnLanDialog, OkWritesTheFlagAndKeepsTheTypedAddress) {
  // The box opens unchecked, so the single press below checks it.
  options().ChkWakeUpDevice = 0;
  SetMac(u"");
  ASSERT_EQ(Open({Press(3502), SetText(3504, u"00-16-3E-0A-0B-0C"),
                  Do([&](HWND d) { EXPECT_TRUE(vx::test::SavePicture(d, "wake_on_lan_3501")); }), Press(IDOK)}),
            IDOK);
  // The unary plus makes a temporary int, since EXPECT_EQ takes its arguments by reference.
  EXPECT_EQ(+options().ChkWakeUpDevice, 1);
  EXPECT_EQ(StoredWakeUp(), 1);
  EXPECT_EQ(Mac(), u"00-16-3E-0A-0B-0C");

  // Cancel puts back both the flag and the text the dialog opened with.
  ASSERT_EQ(Open({Press(3502), SetText(3504, u"AA-BB-CC-DD-EE-FF"), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(+options().ChkWakeUpDevice, 1);
  EXPECT_EQ(Mac(), u"00-16-3E-0A-0B-0C");
  EXPECT_EQ(StoredWakeUp(), 1);

  // A refused change leaves the box as it was.
  g_refuse = 3502;
  // The press clears the box and the refusal must check it again. This is looked at before OK,
  // which reads the box once more.
  ASSERT_EQ(Open({Press(3502), Do([&](HWND d) { EXPECT_EQ(IsDlgButtonChecked(d, 3502), UINT(BST_CHECKED)); }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(+options().ChkWakeUpDevice, 1);
}

// The dialog speaks the model's words, and the address field keeps only
// what a MAC address is written with: hexadecimal digits, hyphens and
// colons, at most 17 of them.
TEST_F(WakeOnLanDialog, ModelWordingAndAnAddressOfHexDigits) {
  SetMac(u"");
  // The first text loses the g, the space and both z. The second has 20 characters and is cut to
  // 17, which drops "-0D".
  ASSERT_EQ(Open({Do([&](HWND d) {
                    vx::test::ExpectDialogTexts(
                        d, {{0, u"Wake on LAN Setting"}, {3502, u"Wake Up the Printer Before Printing"}, {3503, u"MAC Address:"}});
                  }),
                  SetText(3504, u"00-1g-3E:0A zz"), Do([&](HWND d) { EXPECT_EQ(Text(d, 3504), u"00-1-3E:0A"); }),
                  SetText(3504, u"00-16-3E-0A-0B-0C-0D"), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(Mac(), u"00-16-3E-0A-0B-0C");
}

TEST_F(WakeOnLanDialog, DefaultClearsTheAddressAndTakesTheDefaultFlag) {
  const DevOption *def = Sheet_LoadDefaultDevOption(&sheet_.context);
  ASSERT_NE(def, nullptr);
  const SHORT defaultFlag = def->ChkWakeUpDevice;
  // Starting from the opposite of the default means that Default has to change the flag.
  options().ChkWakeUpDevice = defaultFlag ? 0 : 1;
  SetMac(u"00-16-3E-0A-0B-0C");
  ASSERT_EQ(Open({Press(1032), Do([&](HWND d) {
                    EXPECT_EQ(Text(d, 3504), u"");
                    EXPECT_EQ(IsDlgButtonChecked(d, 3502) == BST_CHECKED, defaultFlag != 0);
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(Mac(), u"");
  EXPECT_EQ(+options().ChkWakeUpDevice, defaultFlag ? 1 : 0);
  EXPECT_EQ(StoredWakeUp(), defaultFlag ? 1 : 0);
}

TEST_F(WakeOnLanDialog, TheDeviceSuppliesTheAddressAfterAnAcquisition) {
  ASSERT_TRUE(DevCom_StoreMacAddress(sample_.printer, "<UI_>00-16-3E-0A-0B-0C"));
  // Differs from the stored address, so the text shown later can only have come from printer data.
  SetMac(u"typed-before");
  options().AutoAcquisition = 1;
  work().bDeviceAnswered = 1;
  SelectOption("OpMachine", "OpMachine1");
  SelectOption("OpMachinePhase", "OpMPhase1");
  // A non-zero version is the last condition for locking the field; with zero the checks below
  // would meet an editable one.
  const bool web = DevCom_GetRelvaneVersion(Ctx_Current()->devCap, &options(),
                                            static_cast<const DeviceOptionEntry *>(Ctx_Current()->deviceOptionTable)) != 0;
  ASSERT_TRUE(web);
  EXPECT_EQ(WolDlg_IsMacEditable(&sheet_.context), 0);
  // The script tries to type into the locked field, and the stored address must still be the one
  // shown.
  ASSERT_EQ(Open({SetText(3504, u"AA-BB-CC-DD-EE-FF"), Do([&](HWND d) {
                    EXPECT_FALSE(Enabled(d, 3504));
                    EXPECT_EQ(Text(d, 3504), u"00-16-3E-0A-0B-0C");
                    EXPECT_TRUE(vx::test::SavePicture(d, "wake_on_lan_3501_locked"));
                  }),
                  Press(IDOK)}),
            IDOK);
  // OK does not read a locked field back, so this is the address copied in when the dialog opened.
  EXPECT_EQ(Mac(), u"00-16-3E-0A-0B-0C");

  // Without the acquisition, or without automatic acquisition, the field is
  // the user's.
  work().bDeviceAnswered = 0;
  EXPECT_EQ(WolDlg_IsMacEditable(&sheet_.context), 1);
  work().bDeviceAnswered = 1;
  options().AutoAcquisition = 0;
  EXPECT_EQ(WolDlg_IsMacEditable(&sheet_.context), 1);
  EXPECT_EQ(WolDlg_IsMacEditable(nullptr), 1);
}

}  // namespace
