// The User Setting dialog opened from a sheet of the sample printer and
// from the job export, answered by a script as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basics/basics.h"
#include "cipher/cipher.h"
#include "constraint/engine/cst_items.h"
#include "commctrl.h"
#include "prsht.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "machine_types/machine_types.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "hint_panel/hint_panel.h"
#include "length_record.h"
#include "model_load/model_load.h"
#include "model_text_marks.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "text_blocks/text_block.h"
#include "user_boxes/user_boxes.h"
#include "user_setting/user_setting.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace {

INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
unsigned WINAPI Accept(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

class UserSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    printer_ = sample_.printer;
    ASSERT_TRUE(sheet_.Init(printer_, false));
    UserSetting_Install();
    cap().nCapBoxSave = 1;
    settings().nOutputMethod = 3;
    settings().szSecureID[0] = 0;
    settings().nSecurePassLen = 0;
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    Popup_SetSlot(kSlotUserSettingsT2, nullptr);
    UserSetting_SetBoxAcquisition(nullptr);
    vx::ui::ResetScript();
  }
  CmnDevCap &cap() { return *Ctx_Current()->devCap; }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  int OpenFromPage() { return UserSettingsT2Dlg_Open(nullptr, reinterpret_cast<LPARAM>(&sheet_.context)); }
  static void Picture(HWND dialog, const std::string &name) {
    std::filesystem::create_directories("pictures");
    HBITMAP shot = vx::ui::PaintWindow(dialog);
    EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/" + name + ".png"));
  }
  std::u16string StoredPassword() {
    BYTE plain[486] = {};
    std::memcpy(plain, settings().bySecurePass, sizeof settings().bySecurePass);
    const int32_t n = Cipher_DecryptPasswordBinary(printer_, plain, static_cast<DWORD>(settings().nSecurePassLen), sizeof plain);
    return n > 0 ? std::u16string(reinterpret_cast<const char16_t *>(plain), static_cast<size_t>(n) / 2) : u"";
  }

  vx::test::SampleModel sample_;
  HANDLE printer_ = nullptr;
  vx::test::SampleSheet sheet_;
};

bool Contains(const BYTE *bytes, size_t size, const std::u16string &text) {
  const size_t n = text.size() * 2;
  for (size_t i = 0; i + n <= size; ++i)
    if (std::memcmp(bytes + i, text.data(), n) == 0) return true;
  return false;
}

// OK keeps the ID and, enciphered within its field, the password; Cancel
// puts back every byte of the settings.
TEST_F(UserSetting, OkStoresTheIdAndTheEncipheredPasswordAndCancelRestoresAll) {
  vx::ui::AnswerDialog({vx::ui::SetText(1424, u"4711"), vx::ui::SetText(2027, u"Sesame77"),
                        vx::ui::Do([](HWND dialog) { Picture(dialog, "user_setting_132"); }), vx::ui::Press(IDOK)});
  ASSERT_EQ(OpenFromPage(), IDOK);
  EXPECT_EQ(std::u16string(settings().szSecureID), u"4711");
  EXPECT_GT(settings().nSecurePassLen, 0);
  EXPECT_LE(settings().nSecurePassLen, 162);
  EXPECT_FALSE(Contains(settings().bySecurePass, sizeof settings().bySecurePass, u"Sesame77"));
  EXPECT_EQ(StoredPassword(), u"Sesame77");

  auto before = std::make_unique<OEMDEV>(settings());
  vx::ui::AnswerDialog({vx::ui::SetText(1424, u"99"), vx::ui::SetText(2027, u"other"), vx::ui::SetText(1421, u"x"),
                        vx::ui::Press(IDCANCEL)});
  ASSERT_EQ(OpenFromPage(), IDCANCEL);
  EXPECT_EQ(std::memcmp(before.get(), &settings(), sizeof(OEMDEV)), 0);
}

// The password box shows the stored password, and the longest password the
// edit takes still fits its field once enciphered.
TEST_F(UserSetting, TheLongestPasswordFitsItsEncipheredField) {
  const std::u16string longest(200, u'k');
  std::u16string shown;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                          vx::ui::Type(GetDlgItem(dialog, 2027), longest);
                          WCHAR text[256] = {};
                          GetDlgItemTextW(dialog, 2027, text, 256);
                          shown = text;
                        }),
                        vx::ui::SetText(1424, u"1"), vx::ui::Press(IDOK)});
  ASSERT_EQ(OpenFromPage(), IDOK);
  EXPECT_LE(shown.size(), 79u);
  EXPECT_GT(settings().nSecurePassLen, 0);
  EXPECT_LE(settings().nSecurePassLen, 162);
  EXPECT_EQ(StoredPassword(), longest.substr(0, StoredPassword().size()));
  EXPECT_GE(StoredPassword().size(), 64u);

  std::u16string reopened;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                          WCHAR text[256] = {};
                          GetDlgItemTextW(dialog, 2027, text, 256);
                          reopened = text;
                        }),
                        vx::ui::Press(IDCANCEL)});
  ASSERT_EQ(OpenFromPage(), IDCANCEL);
  EXPECT_EQ(reopened, StoredPassword());
}

// The Basics page of the sheet in its frame, active as the sheet shows it.
struct BasicsPage {
  HMODULE templates = nullptr;
  HWND frame = nullptr, page = nullptr;
  BasicsPage(vx::test::SampleModel &sample, vx::test::SampleSheet &sheet) {
    templates = LoadLibraryW((sample.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    if (!templates) return;
    Page_SetConstraintRunner(Accept);
    frame = CreateDialogParamW(templates, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    page = CreateDialogParamW(templates, MAKEINTRESOURCEW(100), frame, Prc_DocPaper1Proc_Impl,
                              reinterpret_cast<LPARAM>(&sheet.context));
    if (!page) return;
    ShowWindow(frame, SW_SHOW);
    ShowWindow(page, SW_SHOW);
    NMHDR active{frame, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  }
  ~BasicsPage() {
    if (page) DestroyWindow(page);
    if (frame) DestroyWindow(frame);
    Page_SetConstraintRunner(nullptr);
    if (templates) FreeLibrary(templates);
  }
};

// Secure printing forced, with the password asked here: OK on an empty
// password runs the model's limit check with lengths counted from 1 (the
// record's own message), or, where no record refuses it, says in the model's
// words that a password is needed; the dialog stays open on the password
// until one is typed.
TEST_F(UserSetting, AForcedPasswordIsAskedForInTheModelsWords) {
  cap().nCapFixSecurePrint = 1;
  DevOption *device = Sheet_GetDeviceOptions(&sheet_.context);
  device->SecurePrintModeChoice = 1;
  device->PopupUserSettingDlg = 0;
  TBLimitEntry *row = TBLimit_FindByName(Ctx_Current(), "SecPassword");
  ASSERT_NE(row, nullptr);
  // The model's own record goes back at the end.
  TBLimitInfo *const modelRecord = row->limit;
  // A length record that lets an empty password pass until the check asks for one.
  TBLimitInfo record = vx::test::LengthOnlyRecord(0, 64, 640);
  const std::u16string recordText = vx::test::MarkModelText(640);
  ASSERT_FALSE(recordText.empty());
  BasicsPage basics(sample_, sheet_);
  ASSERT_NE(basics.page, nullptr);
  for (TBLimitInfo *limit : {static_cast<TBLimitInfo *>(nullptr), &record}) {
    SCOPED_TRACE(limit ? "with a record" : "without a record");
    vx::ui::ResetScript();
    row->limit = limit;
    settings().nOutputMethod = 3;
    settings().nSecurePassLen = 0;
    bool stayed = false, focused = false;
    vx::ui::AnswerMessageBox(IDOK);
    vx::ui::AnswerDialog({vx::ui::SetText(1424, u"77"), vx::ui::SetText(2027, u""), vx::ui::Press(IDOK),
                          vx::ui::Do([&](HWND dialog) {
                            stayed = IsWindowVisible(dialog) != 0;
                            focused = GetFocus() == GetDlgItem(dialog, 2027);
                          }),
                          vx::ui::SetText(2027, u"Sesame77"), vx::ui::Press(IDOK)});
    EXPECT_TRUE(vx::ui::Click(GetDlgItem(basics.page, 1285)));
    row->limit = modelRecord;
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
    const vx::ui::MessageBoxRecord &box = vx::ui::MessageBoxes()[0];
    if (limit) {
      EXPECT_EQ(box.text.substr(0, recordText.size()), recordText);
      EXPECT_EQ(record.lengthCheck.kind, 0u) << "the record is as it was";
    } else {
      EXPECT_EQ(box.text, u"Enter a password.");
    }
    EXPECT_EQ(box.caption, u"Settings");
    EXPECT_EQ(StoredPassword(), u"Sesame77");
  }
}

// A model without a cipher type of its own: the password is still stored
// enciphered, never in clear, and comes back as typed.
TEST_F(UserSetting, APasswordIsEncipheredOnAModelWithoutItsOwnCipher) {
  Ctx_Current()->encryptionType = 0;
  vx::ui::AnswerDialog({vx::ui::SetText(1424, u"4711"), vx::ui::SetText(2027, u"Sesame77"), vx::ui::Press(IDOK)});
  ASSERT_EQ(OpenFromPage(), IDOK);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  EXPECT_GT(settings().nSecurePassLen, 0);
  EXPECT_FALSE(Contains(reinterpret_cast<const BYTE *>(&settings()), sizeof(OEMDEV), u"Sesame77"));
  EXPECT_EQ(StoredPassword(), u"Sesame77");
}

// A box method: the secure print controls are off, and OK keeps the file
// name and box number but not the ID.
TEST_F(UserSetting, ABoxMethodKeepsTheBoxAndNotTheId) {
  settings().nOutputMethod = 7;
  bool idEnabled = true, boxEnabled = false;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                          idEnabled = IsWindowEnabled(GetDlgItem(dialog, 1424)) != 0;
                          SetDlgItemTextW(dialog, 1424, u"555");
                        }),
                        vx::ui::SetText(1421, u"Report"), vx::ui::SetText(1419, u"12"),
                        vx::ui::Do([&](HWND dialog) { boxEnabled = IsWindowEnabled(GetDlgItem(dialog, 1419)) != 0; }),
                        vx::ui::Press(IDOK)});
  ASSERT_EQ(OpenFromPage(), IDOK);
  EXPECT_FALSE(idEnabled);
  EXPECT_TRUE(boxEnabled);
  EXPECT_EQ(std::u16string(settings().szBoxFileName), u"Report");
  EXPECT_EQ(std::u16string(settings().szBoxNumber), u"12");
  EXPECT_EQ(settings().szSecureID[0], 0);
}

// The labels count as the checks do: the ID in characters, as its refusal
// says; the box number in digits, the field keeping nothing else.
TEST_F(UserSetting, LabelsAndChecksCountAlike) {
  vx::ui::AnswerMessageBox(IDOK);
  std::u16string idLabel, boxLabel, box;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                          WCHAR text[64] = {};
                          GetDlgItemTextW(dialog, 1395, text, 64);
                          idLabel = text;
                          GetDlgItemTextW(dialog, 1397, text, 64);
                          boxLabel = text;
                        }),
                        vx::ui::SetText(1424, u""), vx::ui::Press(IDOK), vx::ui::Press(IDCANCEL)});
  ASSERT_EQ(OpenFromPage(), IDCANCEL);
  EXPECT_EQ(idLabel, u"(up to 16 characters)");
  EXPECT_EQ(boxLabel, u"(up to 16 digits)");
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"Enter the secure print ID. The ID takes 1 to 16 characters.");

  // A box job without a box number is refused as a secure print without an
  // ID; the digits of a number typed with other signs are kept.
  settings().nOutputMethod = 7;
  vx::ui::AnswerMessageBox(IDOK);
  vx::ui::AnswerDialog({vx::ui::SetText(1421, u"Report"), vx::ui::SetText(1419, u""), vx::ui::Press(IDOK),
                        vx::ui::Press(IDCANCEL)});
  ASSERT_EQ(OpenFromPage(), IDCANCEL);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(vx::ui::MessageBoxes()[1].text, u"Enter the box number. The box number takes 1 to 16 digits.");
  vx::ui::AnswerDialog({vx::ui::SetText(1421, u"Report"), vx::ui::SetText(1419, u"12a-4 5"), vx::ui::Press(IDOK)});
  ASSERT_EQ(OpenFromPage(), IDOK);
  EXPECT_EQ(std::u16string(settings().szBoxNumber), u"1245");
}

// From a job with the list of boxes: the stored boxes show, a row chosen
// gives the box number, and OK stores the list for the user.
// The hint panel says why the dialog asks: opened by the Basics page's
// output method, why that method needs it (an ID, a box); in a job's popup,
// which has no sheet, what the job needs.
TEST_F(UserSetting, TheHintPanelSaysWhyTheDialogAsksInBothSettings) {
  auto hint = [](int n) {
    WCHAR text[512] = {};
    HintText_Load(n, text, 512);
    return std::u16string(text);
  };
  ASSERT_FALSE(hint(56).empty());
  ASSERT_NE(hint(56), hint(57));
  struct Seen {
    std::u16string panel, group;
    bool shown = false;
  };
  auto look = [](Seen &seen) {
    return vx::ui::Do([&seen](HWND dialog) {
      WCHAR text[1024] = {};
      GetDlgItemTextW(dialog, 1016, text, 1024);
      seen.panel = text;
      GetDlgItemTextW(dialog, 2229, text, 1024);
      seen.group = text;
      seen.shown = IsWindowVisible(GetDlgItem(dialog, 1016)) != 0;
    });
  };
  Seen page, box, job;
  {
    HMODULE templates = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates, nullptr);
    Page_SetConstraintRunner(Accept);
    HWND frame = CreateDialogParamW(templates, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    settings().nOutputMethod = 0;
    settings().szBoxNumber[0] = 0;
    HWND basics = CreateDialogParamW(templates, MAKEINTRESOURCEW(100), frame, Prc_DocPaper1Proc_Impl,
                                     reinterpret_cast<LPARAM>(&sheet_.context));
    ASSERT_NE(basics, nullptr);
    ShowWindow(frame, SW_SHOW);
    ShowWindow(basics, SW_SHOW);
    NMHDR active{frame, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(basics, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
    auto pick = [&](LONG value) {
      HWND methods = GetDlgItem(basics, 1138);
      const int n = static_cast<int>(SendMessageW(methods, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        const auto *e = reinterpret_cast<const DevCapHeader *>(SendMessageW(methods, CB_GETITEMDATA, i, 0));
        if (e && e->nValue == value) return vx::ui::Pick(methods, i);
      }
      return false;
    };
    vx::ui::AnswerDialog({look(page), vx::ui::Press(IDCANCEL)});
    EXPECT_TRUE(pick(3));
    vx::ui::AnswerDialog({look(box), vx::ui::Press(IDCANCEL)});
    EXPECT_TRUE(pick(7) || pick(8));
    EXPECT_EQ(+Sheet_GetWorkArea(&sheet_.context)->services.dwUserSettingReason, 0u);
    DestroyWindow(basics);
    DestroyWindow(frame);
    Page_SetConstraintRunner(nullptr);
    FreeLibrary(templates);
  }
  vx::ui::AnswerDialog({look(job), vx::ui::Press(IDCANCEL)});
  UserSettingJobBlock block{&settings(), Sheet_GetDeviceOptions(&sheet_.context), &printer_, nullptr};
  EXPECT_EQ(Popup_UserSettingDlgT2_Impl(&block), IDCANCEL);
  for (const Seen *s : {&page, &job}) {
    EXPECT_TRUE(s->shown);
    EXPECT_EQ(s->group, hint(55));
  }
  EXPECT_EQ(page.panel.rfind(hint(56), 0), 0u) << "secure print asks for the ID";
  EXPECT_EQ(box.panel.rfind(hint(57), 0), 0u) << "a box method asks for the box";
  EXPECT_TRUE(box.shown);
  EXPECT_EQ(job.panel.rfind(hint(57), 0), 0u);
}

// With a device interface older than 6.2 the box list cannot be obtained:
// list and button are off, and the information icon beside the button
// carries the model's explanation.
TEST_F(UserSetting, AnOlderInterfaceExplainsTheMissingBoxList) {
  cap().nCapBoxSave = 2;
  settings().nOutputMethod = 8;
  DevOption *device = Sheet_GetDeviceOptions(&sheet_.context);
  const auto *table = static_cast<const DeviceOptionEntry *>(Ctx_Current()->deviceOptionTable);
  ASSERT_LT(DevCom_GetRelvaneVersion(&cap(), device, table), 6.2);
  std::u16string tip;
  RECT tipRect{}, icon{};
  bool listEnabled = true, obtainEnabled = true;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                          listEnabled = IsWindowEnabled(GetDlgItem(dialog, 3580)) != 0;
                          obtainEnabled = IsWindowEnabled(GetDlgItem(dialog, 3582)) != 0;
                          vx::ui::TooltipState tips;
                          if (vx::ui::TooltipInfo(Page_ConstraintToolWnd(dialog), &tips))
                            for (const vx::ui::TooltipTool &t : tips.tools)
                              if (t.hwnd == dialog) tip = t.text, tipRect = t.rect;
                          GetWindowRect(GetDlgItem(dialog, 3583), &icon);
                          MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&icon), 2);
                          Picture(dialog, "user_setting_224_older_interface");
                        }),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(OpenFromPage(), IDCANCEL);
  EXPECT_FALSE(listEnabled);
  EXPECT_FALSE(obtainEnabled);
  // The heading first, on a line of its own.
  EXPECT_EQ(tip, u"Limited by the current settings:  \r\nThe printer's interface cannot list its user boxes.");
  EXPECT_TRUE(EqualRect(&tipRect, &icon));
}

// The device module's dialog hook hears the dialog first, under id 132;
// what it handles the dialog leaves alone.
std::vector<UINT> g_hooked;
int g_hookedIdOther = 0;
INT_PTR WINAPI DeviceHook(int id, HWND, UINT message, WPARAM wParam, LPARAM, int *handled) {
  if (id != 132) ++g_hookedIdOther;
  g_hooked.push_back(message);
  // The device module takes over Default.
  *handled = message == WM_COMMAND && LOWORD(wParam) == 1032;
  return *handled;
}

TEST_F(UserSetting, TheDeviceModulesHookHearsTheDialogFirst) {
  vx::RegisterStandInModule(u"VORDEX_D.DLL", {{"DDProc_DlgProc", reinterpret_cast<void *>(&DeviceHook)}});
  HMODULE device = LoadLibraryW(u"VORDEX_D.DLL");
  ASSERT_NE(device, nullptr);
  g_hooked.clear();
  g_hookedIdOther = 0;
  std::memcpy(settings().szSecureID, u"77", 6);
  std::u16string afterDefault;
  vx::ui::AnswerDialog({vx::ui::SetText(1424, u"4711"), vx::ui::Press(1032), vx::ui::Do([&](HWND dialog) {
                          WCHAR text[32] = {};
                          GetDlgItemTextW(dialog, 1424, text, 32);
                          afterDefault = text;
                        }),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(OpenFromPage(), IDCANCEL);
  FreeLibrary(device);
  vx::UnregisterStandInModule(u"VORDEX_D.DLL");
  ASSERT_FALSE(g_hooked.empty());
  EXPECT_NE(std::find(g_hooked.begin(), g_hooked.end(), static_cast<UINT>(WM_INITDIALOG)), g_hooked.end());
  EXPECT_EQ(g_hookedIdOther, 0);
  EXPECT_EQ(afterDefault, u"4711") << "Default went to the device module alone";
}

TEST_F(UserSetting, TheJobPopupListsTheStoredBoxesAndStoresTheList) {
  cap().nCapBoxSave = 2;
  settings().nOutputMethod = 8;
  PageServiceArea stored{};
  UserBoxes_Make(&stored);
  UserBoxRecord *records = UserBoxes_Records(&stored);
  records[0] = {12, "Sales", 1};
  records[1] = {40, "Design, West", 4};
  stored.nUserBoxes = 2;
  UserBoxes_Save(printer_, &stored);
  UserBoxes_Release(&stored);

  // A device whose interface lists boxes: the high-speed machine, here
  // reporting interface 6.2.
  DevOption *device = Sheet_GetDeviceOptions(&sheet_.context);
  const auto *table = static_cast<const DeviceOptionEntry *>(Ctx_Current()->deviceOptionTable);
  const int machine = Opt_FindFeature(nullptr, table, "OpMachine");
  ASSERT_GE(machine, 0);
  device->nOptionChoice[machine] = 1;
  auto *version = const_cast<char *>(DevCom_FindRelvaneVersionList(&cap(), "Fast"));
  ASSERT_NE(version, nullptr);
  ASSERT_EQ(std::strlen(version), std::strlen("VERSION_6_2"));
  std::strcpy(version, "VERSION_6_2");
  ASSERT_GE(DevCom_GetRelvaneVersion(&cap(), device, table), 6.2);

  int rows = -1;
  std::u16string name, count, number, attribute;
  bool listEnabled = false;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND dialog) {
                          HWND list = GetDlgItem(dialog, 3580);
                          listEnabled = IsWindowEnabled(list) != 0;
                          rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                          WCHAR text[64] = {};
                          LVITEMW item{};
                          item.iSubItem = 1;
                          item.pszText = text;
                          item.cchTextMax = 64;
                          SendMessageW(list, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
                          name = text;
                          item.iSubItem = 2;
                          SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
                          attribute = text;
                          GetDlgItemTextW(dialog, 3581, text, 64);
                          count = text;
                          if (listEnabled) {
                            LVITEMW select{};
                            select.stateMask = LVIS_SELECTED;
                            select.state = LVIS_SELECTED;
                            SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
                          }
                          GetDlgItemTextW(dialog, 1419, text, 64);
                          number = text;
                          Picture(dialog, "user_setting_224");
                        }),
                        vx::ui::SetText(1421, u"Plan"), vx::ui::Press(IDOK)});
  UserSettingJobBlock block{&settings(), device, &printer_, nullptr};
  ASSERT_EQ(Popup_UserSettingDlgT2_Impl(&block), IDOK);
  EXPECT_TRUE(listEnabled);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(name, u"Design, West");
  EXPECT_EQ(count, u"Boxes: 2");
  EXPECT_EQ(attribute, u"Private");
  EXPECT_EQ(number, u"12");
  EXPECT_EQ(std::u16string(settings().szBoxNumber), u"12");
  PageServiceArea back{};
  UserBoxes_Make(&back);
  UserBoxes_Load(printer_, &back);
  EXPECT_EQ(back.nUserBoxes, 2);
  UserBoxes_Release(&back);
}

}  // namespace
