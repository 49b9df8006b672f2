// Acquisition Setting over a printer sheet of the sample printer: the
// device settings it edits, the community that reaches printer data only
// at the sheet's apply, the address only an administrator may change, and
// the device password offered by interface version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "device/acquisition_dialog.h"
#include "dialog_texts.h"
#include "machine_types/machine_types.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "records/devoption.h"
#include "records/sheet_state.h"
#include "model_text_marks.h"
#include "popup_picture.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "select_option.h"
#include "vx/gdi_surface.h"
#include "commctrl.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

using vx::ui::Do;
using vx::ui::Press;
using vx::ui::SetText;

// Plays scripted input into the real dialog: Open queues the steps, runs the dialog and returns
// the id it closed with, after which the tests read the device options, the work area and printer
// data. SetUp gives each test a selected sample model and a printer sheet, and TearDown checks
// that no queued answer was left over. Engine stands in for the constraint rules and refuses the
// control named in g_refuse; the hint test puts the real rules in its place. Controls appear by
// number, such as 3302 for the community edit and 1857 for the address.
unsigned g_refuse = 0;  // a control whose change the engine refuses
unsigned WINAPI Engine(int, HWND, HWND, WORD control, int, void *) {
  // Control 0 means that no control changed. Without the first test such a run would equal
  // g_refuse at its resting value 0 and be refused.
  return control && control == g_refuse ? kCstRefused : kCstCompleted;
}

class AcquisitionDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    sheet_.state->wMarker = kSheetMarkerPrinter;  // the Configure page's sheet
    AcquisitionDialog_Install();
    Page_SetConstraintRunner(Engine);
    g_refuse = 0;
    cap()->bCapUseOSProxySetting = 1;
    // Printer data outlives the sheet, so a community stored earlier is removed; StoredCommunity
    // then starts at 0.
    DeletePrinterDataW(sample_.printer, const_cast<LPWSTR>(u"SNMPReadCommunityName"));
  }
  void TearDown() override {
    // An answer left in the queue means that a dialog or message box the test counted on did not
    // appear.
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
    // The runner and the slot are global and would otherwise stay in force for the tests that
    // follow.
    Page_SetConstraintRunner(nullptr);
    Popup_SetSlot(kSlotAcquisitionSetting, nullptr);
    vx::ui::ResetScript();
  }
  CmnDevCap *cap() { return Ctx_Current()->devCap; }
  DevOption &options() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  // The steps are queued before the dialog opens because the call returns only once it is closed.
  // A script therefore has to end with a press that closes it, IDOK or IDCANCEL.
  int Open(std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return AcquisitionSettingDlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context));
  }
  // Returns the stored size in bytes, or 0 when the value is missing or cannot be read. In that
  // case the caller's vector is left untouched.
  DWORD StoredCommunity(std::vector<BYTE> *bytes = nullptr) {
    BYTE buffer[128] = {};
    DWORD type = 0, need = 0;
    if (GetPrinterDataW(sample_.printer, const_cast<LPWSTR>(u"SNMPReadCommunityName"), &type, buffer, sizeof buffer,
                        &need) != ERROR_SUCCESS)
      return 0;
    if (bytes) bytes->assign(buffer, buffer + need);
    return need;
  }
  static void Picture(HWND dialog, const std::string &name) { EXPECT_TRUE(vx::test::SavePicture(dialog, name)); }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};

// The dialog speaks the model's words, not its template's.
TEST_F(AcquisitionDialog, SpeaksTheModelsWords) {
  ASSERT_EQ(Open({Do([](HWND d) {
                    vx::test::ExpectDialogTexts(d, {{0, u"Acquisition Setting"},
                                                    {1851, u"Auto Acquisition"},
                                                    {1853, u"Acquisition Destination"},
                                                    {1852, u"Printer Port"},
                                                    {1855, u"IP Address or Printer Name"},
                                                    {3301, u"Read Community Name"},
                                                    {3281, u"Device Information Password"},
                                                    {3584, u"Use the System Proxy Setting"}});
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
}

// Follows one community from typed to pending to stored, then a cancelled one, then an emptied
// one, all on the same sheet, so the order of the steps matters.
TEST_F(AcquisitionDialog, TheCommunityReachesPrinterDataOnlyAtApply) {
  ASSERT_EQ(Open({SetText(3302, u"private-ro"), Do([&](HWND d) { Picture(d, "acquisition_154"); }), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(StoredCommunity(), 0u) << "nothing is written before the sheet is applied";
  std::u16string pending;
  ASSERT_EQ(Acquisition_PendingCommunity(&sheet_.context, &pending), 1);
  EXPECT_EQ(pending, u"private-ro");
  ASSERT_EQ(Acquisition_ApplyPendingCommunity(&sheet_.context), 1);
  std::vector<BYTE> stored;
  ASSERT_GT(StoredCommunity(&stored), 0u);
  EXPECT_EQ(std::search(stored.begin(), stored.end(), std::begin("private"), std::end("private") - 1), stored.end())
      << "the community is stored enciphered";
  // Once written, the community equals the stored one and no longer counts as pending. The text
  // argument may be null when only the answer is wanted.
  EXPECT_EQ(Acquisition_PendingCommunity(&sheet_.context, nullptr), 0);

  // Cancel leaves nothing pending; Default then OK makes the community empty
  // at the next apply.
  ASSERT_EQ(Open({SetText(3302, u"other"), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(Acquisition_PendingCommunity(&sheet_.context, nullptr), 0);
  ASSERT_EQ(Open({Press(1032), Press(IDOK)}), IDOK);
  ASSERT_EQ(Acquisition_PendingCommunity(&sheet_.context, &pending), 1);
  EXPECT_EQ(pending, u"");
  const std::vector<BYTE> before = stored;
  ASSERT_EQ(Acquisition_ApplyPendingCommunity(&sheet_.context), 1);
  StoredCommunity(&stored);
  // StoredCommunity does not touch the vector when the value is missing, so this fails if the
  // empty community deleted the value or left the old one in place.
  EXPECT_NE(stored, before);
}

// One opening takes three presses of OK: the first two are refused and keep the dialog open, so
// the script goes on, and the third closes it. The second half repeats the attempt on a read-only
// sheet.
TEST_F(AcquisitionDialog, OnlyAnAdministratorChangesTheDeviceAndOnlyToAHost) {
  options().CustomAcquisition = 0;
  std::memset(options().IPAddress, 0, sizeof options().IPAddress);
  vx::ui::AnswerMessageBox(IDOK);  // empty address
  vx::ui::AnswerMessageBox(IDOK);  // not a host
  ASSERT_EQ(Open({Press(1855), Press(IDOK), SetText(1857, u"printer\"; rm"), Press(IDOK),
                  SetText(1857, u"192.0.2.17"), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), 2u);
  // The value comes from pressing 1855, the button for an address or printer name; the test set it
  // to 0 before.
  EXPECT_EQ(options().CustomAcquisition, 2);
  EXPECT_EQ(std::u16string(options().IPAddress), u"192.0.2.17");

  sheet_.state->bPermission = 0;
  // If the sheet can still be changed, the checks below would say nothing about a read-only one,
  // so the test is skipped and not passed.
  if (Sheet_CanChange(&sheet_.context)) GTEST_SKIP() << "this sheet cannot be made read-only";
  ASSERT_EQ(Open({Do([&](HWND d) {
                    for (int id : {1852, 1855, 1857}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
                    // SetDlgItemTextW also writes to a disabled edit. This shows that OK itself
                    // leaves the address alone and does not depend on the control being greyed.
                    SetDlgItemTextW(d, 1857, u"evil.example");
                  }),
                  Press(IDOK)}),
            IDOK);
  EXPECT_EQ(std::u16string(options().IPAddress), u"192.0.2.17");
}

// The refusals of an address are worded by the model (its entries marked
// here), with the focus back on the address.
TEST_F(AcquisitionDialog, AddressRefusalsAreTheModelsTexts) {
  // MarkModelText hands back the text the model now gives for that entry, so a message built from
  // fixed wording would not match.
  const std::u16string caption = vx::test::MarkModelText(1);
  ASSERT_FALSE(caption.empty());
  const struct {
    std::u16string typed;
    std::vector<int> entries;  // the texts shown, one after the other
  } cases[] = {{u"", {3, 150}}, {u"printer\"; rm", {635}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(vx::ToUtf8(c.typed));
    // Drops what the previous case recorded, as each case expects exactly one message box.
    vx::ui::ResetScript();
    options().CustomAcquisition = 0;
    std::u16string expected;
    // Both texts go into one message, joined without a separator: the empty address shows entry 3
    // followed directly by entry 150.
    for (int entry : c.entries) expected += vx::test::MarkModelText(entry);
    vx::ui::AnswerMessageBox(IDOK);
    bool focused = false;
    // The focus has to be read by a step between the refused OK and Cancel; once Open returns, the
    // window is gone.
    ASSERT_EQ(Open({Press(1855), SetText(1857, c.typed), Press(IDOK),
                    Do([&](HWND d) { focused = GetFocus() == GetDlgItem(d, 1857); }), Press(IDCANCEL)}),
              IDCANCEL);
    EXPECT_TRUE(focused);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].text, expected);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, caption);
    EXPECT_EQ(vx::ui::MessageBoxes()[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
  }
}

TEST_F(AcquisitionDialog, ARefusedChangeAndCancelRestoreTheDeviceSettings) {
  options().AutoAcquisition = 0;
  options().UseOSProxySetting = 0;
  g_refuse = 1851;
  // The refused button must be back to unchecked while the dialog is still open. The proxy button
  // is accepted and is undone only by Cancel.
  ASSERT_EQ(Open({Press(1851), Do([&](HWND d) { EXPECT_NE(IsDlgButtonChecked(d, 1851), BST_CHECKED); }),
                  Press(3584), Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(options().AutoAcquisition, 0);
  EXPECT_EQ(options().UseOSProxySetting, 0);
  g_refuse = 0;
  // The same presses without a refusal and with OK do reach the settings, so the zeros above came
  // from the refusal and the cancel, not from clicks without effect.
  ASSERT_EQ(Open({Press(1851), Press(3584), Press(IDOK)}), IDOK);
  EXPECT_EQ(options().AutoAcquisition, 1);
  EXPECT_EQ(options().UseOSProxySetting, 1);
}

TEST_F(AcquisitionDialog, TheDevicePasswordFollowsTheInterfaceVersion) {
  cap()->bCapRLVADriverUserPassword = 1;
  // The expected state is worked out from the sample's own options, so the test holds whichever
  // interface version the sample has.
  const bool usable = DevCom_IsDriverRequestVersion(DevCom_GetRelvaneVersion(
                          cap(), &options(), static_cast<const DeviceOptionEntry *>(Ctx_Current()->deviceOptionTable))) != 0;
  // What the dialog finds reaches the work area, where the hint rule of its
  // password group reads it.
  PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
  ASSERT_NE(work, nullptr);
  // Set to the opposite of what is expected, so the check after the dialog passes only if the
  // dialog wrote the flag.
  work->bDeviceDriverRequests = usable ? 0 : 1;
  ASSERT_EQ(Open({Do([&](HWND d) {
                    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 3282)));
                    EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, 3282)) != 0, usable);
                  }),
                  Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(+work->bDeviceDriverRequests, usable ? 1 : 0);
  // The versions are no simple threshold: 3.2 takes driver requests while 3.1, 3.3 and 4.0 do not,
  // and 51.2 does while 51.1 does not.
  const struct {
    double version;
    int driverRequests;
  } versions[] = {{0, 0}, {3.0, 0}, {3.1, 0}, {3.3, 0}, {4.0, 0}, {51.1, 0}, {3.2, 1}, {5.0, 1}, {51.2, 1}};
  for (const auto &v : versions) EXPECT_EQ(DevCom_IsDriverRequestVersion(v.version), v.driverRequests) << v.version;
  cap()->bCapRLVADriverUserPassword = 0;
  // Again the opposite of the expected value: without the capability the dialog has to clear the
  // flag, not just leave it.
  work->bDeviceDriverRequests = 1;
  ASSERT_EQ(Open({Do([&](HWND d) { EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 3282))); }), Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(+work->bDeviceDriverRequests, 0);
}

// The hint beside the device password, with the rules the UI module runs:
// it names the machine types whose devices take the driver's password when
// this device does not, and goes when it does.  What the dialog found on
// opening is what the rule reads: each opening follows the machine type the
// sheet holds at that time.
unsigned WINAPI UiModuleRules(int mode, HWND page, HWND tooltip, WORD control, int listIndex, void *host) {
  return static_cast<unsigned>(Cst_DoConstraints(mode, page, tooltip, control, listIndex, host));
}

// The tip a tooltip of `dialog` gives control `id`.
std::u16string TipOf(HWND dialog, int id) {
  // A tooltip is a top-level window, not a child of the dialog, so it is found by walking all
  // tooltip windows and comparing their owner.
  for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
       w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
    if (GetWindow(w, GW_OWNER) != dialog) continue;
    WCHAR text[512] = {};
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = dialog;
    // The tool is identified by the control's window handle, not by its id; a lookup with the
    // number would find nothing.
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
    ti.lpszText = text;
    SendMessageW(w, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&ti));
    // A dialog may own several tooltips. One without a text for this control is passed over, and
    // an empty result means that none has a tip.
    if (text[0]) return text;
  }
  return {};
}

TEST_F(AcquisitionDialog, ThePasswordHintFollowsTheMachineTypeFoundOnOpening) {
  Page_SetConstraintRunner(UiModuleRules);
  cap()->bCapRLVADriverUserPassword = 1;
  bool sawUsable = false, sawOther = false;
  // "Standard" stands at both ends, so the last opening also shows that the hint follows the type
  // back and not only forward.
  for (const char *machine : {"Standard", "Fast", "OpMachine1", "OpMachine2", "OpMachine9", "Standard"}) {
    // A machine type the sample does not have is passed over; the check after the loop makes sure
    // enough were left.
    if (!vx::test::SelectOption(options(), "OpMachine", machine)) continue;
    bool usable = false, hinted = false;
    std::u16string tip;
    ASSERT_EQ(Open({Do([&](HWND d) {
                      usable = IsWindowEnabled(GetDlgItem(d, 3282)) != 0;
                      hinted = IsWindowVisible(GetDlgItem(d, 3283)) != 0;
                      tip = TipOf(d, 3283);
                      // sawOther is set at the end of a round, so the picture is taken only at the
                      // first hint.
                      if (hinted && !sawOther) Picture(d, "acquisition_154_password_hint");
                    }),
                    Press(IDCANCEL)}),
              IDCANCEL);
    // The hint and a usable password exclude each other, and one of the two must hold in each
    // round.
    EXPECT_EQ(hinted, !usable) << machine;
    // The bulb speaks of the type whose devices take the password, under the
    // model's heading.
    EXPECT_EQ(tip,
              hinted ? u"Limited by the current settings:\r\nA printer of type High Speed takes the driver's password." : u"")
        << machine;
    (usable ? sawUsable : sawOther) = true;
  }
  // Without this the loop could pass having seen one kind of device only, or none at all if each
  // name was passed over.
  EXPECT_TRUE(sawUsable && sawOther) << "machine types of both kinds";
  cap()->bCapRLVADriverUserPassword = 0;
}

}  // namespace
