// The Stamp/Composition page in a test frame of this process, so that a test
// can stand its own dialogs in the popup slots, answer the constraint runs
// and give the model other switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "builtin_tables/builtin_tables.h"
#include "cipher/cipher.h"
#include "commctrl.h"
#include "composition/composition.h"
#include "composition/watermark_fit.h"
#include "constraint/engine/cst_items.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "edit_limits/edit_limits.h"
#include "hint_panel/hint_panel.h"
#include "mytab/mytab_groups.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "printer_reach.h"
#include "prsht.h"
#include "records/sheet_state.h"
#include "doc_sheet_session.h"
#include "qmdc/qmdc.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "watermark_draw/watermark_draw.h"

namespace {

enum : int {
  kWatermark = 1208, kWatermarkList = 1280, kSwitch = 3104, kCreateForm = 1276, kOverlay = 1205,
  kOverlayList = 1326, kOverlaySummary = 3106, kOverlayInfo = 1279, kDevOverlayInfo = 3107, kSwitchLabel = 3103,
  kCopyProtect = 1164, kCopyProtectMode = 3175, kCopyProtectSetting = 1166, kDateTime = 2113, kPageNumber = 2114,
  kHeaderFooter = 1202, kHeaderFooterCombo = 2116, kNumbering = 2338, kHintPlace2533 = 2533,
};

// The page's parent: counts the changes the page reports to it.
int g_changeReports = 0;
INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == PSM_CHANGED) ++g_changeReports;
  return message == WM_INITDIALOG;
}

// The constraint engine's stand-in: refuses a change of one control, counts
// the runs for a whole window and, while `g_pageHint` is set, gives the
// Stamp/Composition page that hint.
int g_refuse = 0;
std::vector<HWND> g_wholeRuns;
int32_t g_pageHint = 0;
unsigned WINAPI Engine(int, HWND window, HWND, WORD control, int, void *) {
  if (control == 0) g_wholeRuns.push_back(window);
  for (PageHintEntry *e = Ctx_Current()->pageHintEntries; g_pageHint && e && e->id; ++e) {
    if (e->id != 104 || !e->hintList) continue;
    auto *list = static_cast<int32_t *>(GlobalLock(e->hintList));
    list[0] = g_pageHint;
    list[1] = 0;
    GlobalUnlock(e->hintList);
    e->count = 1;
    e->flag = 1;
  }
  return g_refuse && control == g_refuse ? kCstRefused : kCstCompleted;
}

// The Copy Security dialog's stand-in: counts its openings, notes the
// sheet's request flag and answers as told.
struct CopySecurity {
  int answer = 2;
  int opened = 0;
  int requestFlag = -1;
} g_copySecurity;
INT_PTR CALLBACK CopySecurityProc(HWND dialog, UINT message, WPARAM, LPARAM parameter) {
  if (message != WM_INITDIALOG) return 0;
  ++g_copySecurity.opened;
  g_copySecurity.requestFlag = Sheet_GetWorkArea(reinterpret_cast<const PageContext *>(parameter))->bCopySecurityRequest;
  EndDialog(dialog, g_copySecurity.answer);
  return 1;
}

// The Overlay Information dialog's stand-in: the user deletes every form
// (or device registration) of the sheet's lists, and the dialog answers OK;
// from then on the constraint engine gives the page a hint.
INT_PTR CALLBACK DeleteEveryFormProc(HWND dialog, UINT message, WPARAM, LPARAM parameter) {
  if (message != WM_INITDIALOG) return 0;
  const auto *page = reinterpret_cast<const PageContext *>(parameter);
  PageWorkArea *work = Sheet_GetWorkArea(page);
  while (FormEntry *e = Form_FirstEntry(work->pFormList)) Form_RemoveEntry(work->pFormList, e);
  while (DevOvlEntry *e = DevOvl_FirstEntry(work->pDevOvlList)) DevOvl_RemoveEntry(work->pDevOvlList, e);
  Form_ReleaseChosen(work);
  Sheet_GetPrivateDevMode(page)->nFormListPos = -1;
  g_pageHint = 1;
  EndDialog(dialog, 1);
  return 1;
}

// The sample model's source with switches of the VX-C4030 changed
// (pairs of the old and the new line), compiled.
qmdc::Bytes SampleVariant(const std::vector<std::pair<std::string, std::string>> &changes) {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const size_t group = source.find("group switches\n");
  for (const auto &[from, to] : changes) {
    const size_t at = group == std::string::npos ? group : source.find(from, group);
    if (at == std::string::npos) return {};
    source.replace(at, from.size(), to);
  }
  return qmdc::CompileText(source);
}

std::pair<std::string, std::string> Switch(const std::string &key, const std::string &from, const std::string &to) {
  return {"pair key=\"" + key + "\" value=\"" + from + "\"", "pair key=\"" + key + "\" value=\"" + to + "\""};
}

class StampFrame : public ::testing::Test {
 public:  // the case tables act on the fixture
  void SetUp() override { Install({}); }
  void TearDown() override { Uninstall(); }

  // The sample printer, of the shared sample model or of a variant.
  void Install(const std::vector<std::pair<std::string, std::string>> &changes) {
    vx::ui::ResetScript();
    sample_ = std::make_unique<vx::test::SampleModel>();
    if (changes.empty()) {
      ASSERT_TRUE(sample_->Select());
    } else {
      ASSERT_TRUE(sample_->SelectVariant(SampleVariant(changes)));
    }
    templates_ = LoadLibraryW((sample_->env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    ASSERT_TRUE(sheet_.Init(sample_->printer, false));
    Page_SetConstraintRunner(Engine);
    Popup_SetSlot(kSlotCopySecurityEdit, CopySecurityProc);
    g_refuse = 0;
    g_wholeRuns.clear();
    g_pageHint = 0;
    g_copySecurity = {};
    frame_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    ASSERT_NE(frame_, nullptr);
    cap_ = Ctx_Current()->devCap;
    keptCap_ = *cap_;
  }
  void Uninstall() {
    if (page_) DestroyWindow(page_);
    if (frame_) DestroyWindow(frame_);
    page_ = frame_ = nullptr;
    if (limitEntry_) limitEntry_->limit = keptLimit_;
    limitEntry_ = nullptr;
    if (cap_) *cap_ = keptCap_;
    cap_ = nullptr;
    Popup_SetSlot(kSlotCopySecurityEdit, nullptr);
    Popup_SetSlot(kSlotOverlayInfo, nullptr);
    Page_SetConstraintRunner(nullptr);
    if (templates_) FreeLibrary(templates_);
    templates_ = nullptr;
    sample_.reset();
    vx::ui::ResetScript();
  }
  void Reinstall(const std::vector<std::pair<std::string, std::string>> &changes) {
    Uninstall();
    Install(changes);
  }

  HWND Open() {
    return page_ = vx::test::OpenPageInFrame(templates_, 104, frame_, Prc_DocWOProc_Impl, &sheet_.context);
  }
  void Close() {
    DestroyWindow(page_);
    page_ = nullptr;
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  // Host forms in switch mode, with the shared form folder in use; the
  // device options, for its folder.
  DevOption *ShareForms() {
    cap_->bCapOverlay = 1;
    cap_->nCapOverlay_DlgType = 2;
    cap_->nCapSoftOverlay_DlgType = 2;
    cap_->bCapOverlay_Shared = 1;
    DevOption *dev = Sheet_GetDeviceOptions(&sheet_.context);
    dev->Overlay_Shared = 1;
    return dev;
  }
  // Host form files (path, resolution), registered as the user's forms of
  // the printer in this order.
  void RegisterForms(const std::vector<std::pair<std::u16string, int>> &forms) {
    HKEY key = nullptr;
    ASSERT_EQ(Form_OpenKey(Ctx_Current()->vendorKeyName, u"Office", vx::test::SamplePrinters::kDriver, true, &key),
              ERROR_SUCCESS);
    DWORD count = 0;
    for (const auto &[path, dpi] : forms) {
      std::vector<uint8_t> data(224, 0);
      std::memcpy(data.data(), "VFM1", 4);
      data[4] = 2, data[6] = 224;
      data[92] = uint8_t(dpi & 0xFF), data[93] = uint8_t(dpi >> 8);
      HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(f, INVALID_HANDLE_VALUE);
      DWORD wrote = 0;
      WriteFile(f, data.data(), DWORD(data.size()), &wrote, nullptr);
      CloseHandle(f);
      const std::u16string name = u"Form" + std::u16string(1, char16_t(u'1' + count++));
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                     DWORD((path.size() + 1) * 2));
    }
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
    RegCloseKey(key);
  }
  // The model asks for copy-security passwords of at least `least` characters.
  void PasswordsOfAtLeast(DWORD least) {
    limitEntry_ = TBLimit_FindByName(Ctx_Current(), "CSE_Password");
    ASSERT_NE(limitEntry_, nullptr);
    keptLimit_ = limitEntry_->limit;
    limit_ = TBLimitInfo{};
    const DWORD chars = kTBLenChars;
    std::memcpy(reinterpret_cast<BYTE *>(&limit_.range) + 24, &chars, 4);
    std::memcpy(reinterpret_cast<BYTE *>(&limit_.range) + 28, &least, 4);
    limitEntry_->limit = &limit_;
  }
  void StorePassword(const std::u16string &password) {
    OEMDEV &o = settings();
    BYTE buffer[sizeof o.byCSE_Password] = {};
    std::memcpy(buffer, password.data(), password.size() * 2);
    const int32_t length =
        Cipher_EncryptPasswordBinary(sample_->printer, buffer, sizeof buffer, static_cast<DWORD>(password.size() * 2));
    ASSERT_GT(length, 0);
    std::memcpy(o.byCSE_Password, buffer, sizeof buffer);
    o.wCSE_PasswordLen = static_cast<WORD>(length);
  }
  int SelectedValue(int id) {
    int32_t v = -1;
    const LRESULT at = SendDlgItemMessageW(page_, id, CB_GETCURSEL, 0, 0);
    if (at < 0) return -1;
    const auto *r = reinterpret_cast<const OptionRecord *>(SendDlgItemMessageW(page_, id, CB_GETITEMDATA, at, 0));
    if (r) std::memcpy(&v, &r->value, sizeof v);
    return v;
  }
  bool PickValue(int id, int value) {
    const int n = static_cast<int>(SendDlgItemMessageW(page_, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      const auto *r = reinterpret_cast<const OptionRecord *>(SendDlgItemMessageW(page_, id, CB_GETITEMDATA, i, 0));
      if (r && r->value == value) return vx::ui::Pick(GetDlgItem(page_, id), i);
    }
    return false;
  }
  bool Shown(int id) { return GetDlgItem(page_, id) && IsWindowVisible(GetDlgItem(page_, id)); }
  // The user's own forms: form files named by their form names, and the
  // registrations of them (an empty list removes them all).
  void StoreForms(const std::vector<std::string> &names) {
    HKEY key = nullptr;
    ASSERT_EQ(Form_OpenKey(Ctx_Current()->vendorKeyName, u"Office", vx::test::SamplePrinters::kDriver, true, &key),
              ERROR_SUCCESS);
    DWORD count = static_cast<DWORD>(names.size());
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::u16string path = u"C:\\" + std::u16string(names[i].begin(), names[i].end()) + u".vfm";
      std::vector<uint8_t> data(224, 0);
      std::memcpy(data.data(), "VFM1", 4);
      data[4] = 2, data[6] = 224;
      data[92] = 600 & 0xFF, data[93] = 600 >> 8;  // made for the sample's jobs, at 600 dpi
      std::memcpy(data.data() + 16, names[i].c_str(), names[i].size());
      HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(f, INVALID_HANDLE_VALUE);
      DWORD wrote = 0;
      WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &wrote, nullptr);
      CloseHandle(f);
      const std::u16string value = u"Form" + std::u16string(1, char16_t(u'1' + i));
      RegSetValueExW(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                     static_cast<DWORD>((path.size() + 1) * 2));
    }
    RegCloseKey(key);
  }

  std::unique_ptr<vx::test::SampleModel> sample_;
  HMODULE templates_ = nullptr;
  vx::test::SampleSheet sheet_;
  HWND frame_ = nullptr, page_ = nullptr;
  CmnDevCap *cap_ = nullptr;
  CmnDevCap keptCap_{};
  TBLimitEntry *limitEntry_ = nullptr;
  TBLimitInfo *keptLimit_ = nullptr;
  TBLimitInfo limit_{};
};

// Password copy needs a password of the model's least length: a shorter one
// opens the Copy Security dialog at once, whose Cancel takes the choice back
// (the mode, or the Copy Protect box), and whose OK keeps it.
TEST_F(StampFrame, PasswordCopyAsksForAPasswordAndCancelTakesTheChoiceBack) {
  ASSERT_NO_FATAL_FAILURE(Reinstall({Switch("CopyProtect", "Driver", "TYPE2")}));
  ASSERT_EQ(cap_->nCapCopyProtect, 2);
  PasswordsOfAtLeast(4);
  settings().bCopyProtect = 1;
  settings().nCSE_CopyProtectOp = 1;
  StorePassword(u"abc");
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Shown(kCopyProtectMode));
  ASSERT_EQ(SendDlgItemMessageW(page_, kCopyProtectMode, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SelectedValue(kCopyProtectMode), 1);
  EXPECT_EQ(vx::test::DocSheetSession::Text(page_, kCopyProtectMode), u"Copy Guard");
  if (const char *dir = std::getenv("VX_SHOT_DIR")) {
    HBITMAP shot = vx::ui::PaintWindow(page_);
    EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/stamp_copy_protect_modes.png"));
  }

  struct Case {
    const char *what;
    int answer;
    int openedAfter;
    int modeAfter;
  } cases[] = {
      {"Cancel: the previous mode", 2, 1, 1},
      {"OK: password copy", 1, 1, 2},
  };
  Close();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    settings().nCSE_CopyProtectOp = 1;
    ASSERT_NE(Open(), nullptr);
    g_copySecurity = {c.answer, 0, -1};
    ASSERT_TRUE(PickValue(kCopyProtectMode, 2));
    EXPECT_EQ(g_copySecurity.opened, c.openedAfter);
    EXPECT_EQ(g_copySecurity.requestFlag, 1);
    EXPECT_EQ(+Sheet_GetWorkArea(&sheet_.context)->bCopySecurityRequest, 0);
    EXPECT_EQ(settings().nCSE_CopyProtectOp, c.modeAfter);
    EXPECT_EQ(SelectedValue(kCopyProtectMode), c.modeAfter);
    Close();
  }

  // Switching Copy Protect on in password copy asks too; Cancel leaves it off.
  settings().bCopyProtect = 0;
  settings().nCSE_CopyProtectOp = 2;
  ASSERT_NE(Open(), nullptr);
  g_copySecurity = {2, 0, -1};
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kCopyProtect)));
  EXPECT_EQ(g_copySecurity.opened, 1);
  EXPECT_EQ(settings().bCopyProtect, 0);
  EXPECT_NE(IsDlgButtonChecked(page_, kCopyProtect), BST_CHECKED);

  // A password long enough is not asked for.
  StorePassword(u"abcd");
  g_copySecurity = {2, 0, -1};
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kCopyProtect)));
  EXPECT_EQ(g_copySecurity.opened, 0);
  EXPECT_EQ(settings().bCopyProtect, 1);
}

// Models without copy-protect types have no mode combo, and Copy Protect
// asks for no password.
TEST_F(StampFrame, WithoutCopyProtectTypesTheModeComboIsGone) {
  ASSERT_NO_FATAL_FAILURE(Reinstall({Switch("CopyProtect", "Driver", "Enable")}));
  ASSERT_EQ(cap_->nCapCopyProtect, 1);
  PasswordsOfAtLeast(4);
  settings().nCSE_CopyProtectOp = 2;
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Shown(kCopyProtectMode));
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kCopyProtect)));
  EXPECT_EQ(g_copySecurity.opened, 0);
  EXPECT_EQ(settings().bCopyProtect, 1);
  // The setting button sits under the check box.
  RECT check{}, button{};
  GetWindowRect(GetDlgItem(page_, kCopyProtect), &check);
  GetWindowRect(GetDlgItem(page_, kCopyProtectSetting), &button);
  EXPECT_EQ(button.left, check.left);
  EXPECT_EQ(button.top, check.bottom + 5);
}

// A change the constraint engine refuses leaves every setting as it was
// (the watermark row's record too) and the control shows the old value.
TEST_F(StampFrame, ARefusedChangeRestoresEverySettingItTouched) {
  ASSERT_NO_FATAL_FAILURE(Reinstall({Switch("CopyProtect", "Driver", "TYPE2")}));
  settings().bHeadFooter = 1;
  settings().bCopyProtect = 1;
  settings().nCSE_CopyProtectOp = 1;
  settings().bWmk = 1;
  settings().wWmkListPos = 0;
  struct Case {
    int control;
    std::function<bool(StampFrame &)> act;
    std::function<void(OEMDEV &)> prepare = nullptr;
  };
  const Case cases[] = {
      {kWatermark, [](StampFrame &t) { return vx::ui::Click(GetDlgItem(t.page_, kWatermark)); }},
      // Switched on, the box reads the chosen row's watermark; refused, that goes back too.
      {kWatermark, [](StampFrame &t) {
         SendDlgItemMessageW(t.page_, kWatermarkList, LB_SETCURSEL, 2, 0);
         return vx::ui::Click(GetDlgItem(t.page_, kWatermark));
       },
       [](OEMDEV &o) { o.bWmk = 0; }},
      {kWatermarkList, [](StampFrame &t) { return vx::ui::Pick(GetDlgItem(t.page_, kWatermarkList), 1); }},
      {kHeaderFooter, [](StampFrame &t) { return vx::ui::Click(GetDlgItem(t.page_, kHeaderFooter)); }},
      {kHeaderFooterCombo, [](StampFrame &t) { return vx::ui::Pick(GetDlgItem(t.page_, kHeaderFooterCombo), 1); }},
      {kCopyProtect, [](StampFrame &t) { return vx::ui::Click(GetDlgItem(t.page_, kCopyProtect)); }},
      {kCopyProtectMode, [](StampFrame &t) { return t.PickValue(kCopyProtectMode, 3); }},
      {kDateTime, [](StampFrame &t) { return vx::ui::Click(GetDlgItem(t.page_, kDateTime)); }},
      {kPageNumber, [](StampFrame &t) { return vx::ui::Click(GetDlgItem(t.page_, kPageNumber)); }},
      {kSwitch, [](StampFrame &t) { return t.PickValue(kSwitch, 1); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.control);
    const OEMDEV kept = settings();
    if (c.prepare) c.prepare(settings());
    ASSERT_NE(Open(), nullptr);
    const OEMDEV before = settings();
    const LRESULT checkBefore = IsDlgButtonChecked(page_, c.control);
    const LRESULT listBefore = SendDlgItemMessageW(page_, c.control, LB_GETCURSEL, 0, 0);
    const int comboBefore = SelectedValue(c.control);
    g_refuse = c.control;
    ASSERT_TRUE(c.act(*this));
    g_refuse = 0;
    EXPECT_EQ(std::memcmp(&settings(), &before, sizeof before), 0);
    EXPECT_EQ(IsDlgButtonChecked(page_, c.control), checkBefore);
    EXPECT_EQ(SendDlgItemMessageW(page_, c.control, LB_GETCURSEL, 0, 0), listBefore);
    EXPECT_EQ(SelectedValue(c.control), comboBefore);
    Close();
    settings() = kept;
  }
}

// Each overlay mode shows its own overlay controls.
TEST_F(StampFrame, EachOverlayModeShowsItsControls) {
  const int ids[] = {kSwitchLabel, kSwitch, kCreateForm, kOverlay, kOverlayList, kOverlaySummary, kOverlayInfo,
                     kDevOverlayInfo};
  struct Case {
    int mode;
    const char *shown;
  } cases[] = {
      {0, "1205 1326 1279 "},
      {1, "1276 1205 1326 1279 "},
      {2, "3103 3104 3106 3107 "},
  };
  const char *kModes[] = {"PrinterOverlay", "SoftOverlay", "SoftAndPrinter2Overlay"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_NO_FATAL_FAILURE(Reinstall({Switch("Overlay_DlgType", "SoftAndPrinter2Overlay", kModes[c.mode])}));
    ASSERT_EQ(cap_->nCapOverlay_DlgType, c.mode);
    settings().nOverlay_Switch_op = 0;
    ASSERT_NE(Open(), nullptr);
    std::string shown;
    for (int id : ids)
      if (Shown(id)) shown += std::to_string(id) + " ";
    EXPECT_EQ(shown, c.shown);
    Close();
  }
  // Without overlays none of them.
  ASSERT_NO_FATAL_FAILURE(Reinstall({Switch("Overlay", "Enable", "Disable")}));
  ASSERT_EQ(cap_->bCapOverlay, 0);
  ASSERT_NE(Open(), nullptr);
  for (int id : ids) EXPECT_FALSE(Shown(id)) << id;
}

// At page start a stored host-form choice whose form file is gone switches
// the overlay off when the user has no forms to choose from instead; a
// form that is still there keeps the choice.
TEST_F(StampFrame, AStoredFormThatIsGoneSwitchesTheOverlayOff) {
  struct Case {
    const char *what;
    std::vector<std::string> forms;
    BYTE switchAfter;
    SHORT positionAfter;
  } cases[] = {
      {"the form is gone and the user has none", {}, 0, -1},
      {"the form is there", {"start"}, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StoreForms(c.forms);
    settings().nOverlay_Switch_op = 2;
    settings().nFormListPos = 0;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(settings().nOverlay_Switch_op, c.switchAfter);
    EXPECT_EQ(settings().nFormListPos, c.positionAfter);
    Close();
  }
}

// A watermark row beyond the list (the list shrank since the row was
// chosen) names the first row: its watermark is taken, and the sheet is
// told; an empty list keeps no row.
TEST_F(StampFrame, AWatermarkRowBeyondTheListFallsBackToTheFirstAndIsAChange) {
  for (const bool empty : {false, true}) {
    SheetWatermarks &w = Sheet_GetWorkArea(&sheet_.context)->watermarks;
    WO_LoadSheetWatermarks(&sheet_.context);
    ASSERT_GT(+w.nOrder, 1);  // (a packed member: copied, not bound)
    const LONG rows = w.nOrder;
    if (empty) w.nOrder = 0;
    settings().wWmkListPos = static_cast<WORD>(rows + 3);
    std::memset(settings().WmkInfo.szWmkTitle, 0, sizeof settings().WmkInfo.szWmkTitle);
    g_changeReports = 0;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(+settings().wWmkListPos, 0) << empty;
    EXPECT_GT(g_changeReports, 0) << empty;
    WCHAR first[64] = {};
    SendDlgItemMessageW(page_, kWatermarkList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(std::u16string(settings().WmkInfo.szWmkTitle), std::u16string(first)) << empty;
    EXPECT_EQ(SendDlgItemMessageW(page_, kWatermarkList, LB_GETCURSEL, 0, 0), empty ? LB_ERR : 0);
    Close();
    w.nOrder = rows;
  }
}

// With the shared folder's forms in use, each activation reads the folder
// again; a form added there moves the user's own forms down the list, and
// the chosen one is found again by its path.  A writable folder offers
// making forms in it.
TEST_F(StampFrame, TheChosenFormIsFoundAgainAfterTheSharedFolderChanged) {
  auto form = [](const std::u16string &path) {
    std::vector<uint8_t> data(224, 0);
    std::memcpy(data.data(), "VFM1", 4);
    data[4] = 2, data[6] = 224;
    data[92] = 600 & 0xFF, data[93] = 600 >> 8;  // the sample's jobs print at 600 dpi
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &wrote, nullptr);
    CloseHandle(f);
  };
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Shared", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  form(u"C:\\Shared\\B.vfm");
  form(u"C:\\Mine.vfm");
  HKEY key = nullptr;
  ASSERT_EQ(Form_OpenKey(Ctx_Current()->vendorKeyName, u"Office", vx::test::SamplePrinters::kDriver, true, &key),
            ERROR_SUCCESS);
  const DWORD count = 1;
  RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
  const std::u16string mine = u"C:\\Mine.vfm";
  RegSetValueExW(key, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE *>(mine.c_str()),
                 static_cast<DWORD>((mine.size() + 1) * 2));
  RegCloseKey(key);
  DevOption *dev = ShareForms();
  const std::u16string folder = u"C:\\Shared";
  std::memset(dev->szSharedFormFolder, 0, sizeof dev->szSharedFormFolder);
  std::memcpy(dev->szSharedFormFolder, folder.c_str(), folder.size() * 2);
  settings().nOverlay_Switch_op = 2;
  settings().bEnable2p = 0;
  settings().nFormListPos = 1;  // after the one shared form: the user's own
  ASSERT_NE(Open(), nullptr);
  auto rowPath = [&](int row) {
    const LRESULT data = SendDlgItemMessageW(page_, kOverlayList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    const auto *e = data != LB_ERR ? reinterpret_cast<const FormEntry *>(data) : nullptr;
    return e && e->path ? std::u16string(e->path) : std::u16string();
  };
  EXPECT_EQ(rowPath(settings().nFormListPos), mine);
  form(u"C:\\Shared\\A.vfm");
  NMHDR active{frame_, 0, static_cast<UINT>(PSN_SETACTIVE)};
  SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  EXPECT_EQ(SendDlgItemMessageW(page_, kOverlayList, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(+settings().nFormListPos, 2);
  EXPECT_EQ(rowPath(settings().nFormListPos), mine);
  EXPECT_EQ(SendDlgItemMessageW(page_, kOverlayList, LB_GETCURSEL, 0, 0), 2);
  // The rebuilt list is stored as it is shown, without waiting for Apply, so
  // a stored position names the form the user sees.
  std::vector<std::u16string> stored;
  DWORD formCount = 0, sharedCount = 0;
  ASSERT_EQ(Form_OpenKey(Ctx_Current()->vendorKeyName, u"Office", vx::test::SamplePrinters::kDriver, false, &key),
            ERROR_SUCCESS);
  DWORD size = sizeof formCount;
  RegQueryValueExW(key, u"FormCount", nullptr, nullptr, reinterpret_cast<BYTE *>(&formCount), &size);
  size = sizeof sharedCount;
  RegQueryValueExW(key, u"SharedFormCount", nullptr, nullptr, reinterpret_cast<BYTE *>(&sharedCount), &size);
  for (DWORD i = 1; i <= formCount && i < 10; ++i) {
    WCHAR path[MAX_PATH] = {};
    size = sizeof path - sizeof(WCHAR);
    const std::u16string name = u"Form" + std::u16string(1, char16_t(u'0' + i));
    RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE *>(path), &size);
    stored.emplace_back(path);
  }
  RegCloseKey(key);
  EXPECT_EQ(stored, (std::vector<std::u16string>{rowPath(0), rowPath(1), mine}));
  EXPECT_EQ(sharedCount, 2u);
  // Making a form in the writable shared folder is offered.
  const LRESULT n = SendDlgItemMessageW(page_, kSwitch, CB_GETCOUNT, 0, 0);
  bool share = false;
  for (LRESULT k = 0; k < n; ++k) {
    const auto *r = reinterpret_cast<const OptionRecord *>(SendDlgItemMessageW(page_, kSwitch, CB_GETITEMDATA, k, 0));
    if (r && r->value == 4) share = r->mark == 0;
  }
  EXPECT_TRUE(share);
}

// A stored "create in the shared folder" stays chosen only where the shared
// folder takes a file; one that cannot be written makes it a form of the
// user's own, as the favourite's apply does.
TEST_F(StampFrame, StoredSharedCreationNeedsAWritableFolder) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Shared", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  DevOption *dev = ShareForms();
  struct Case {
    std::u16string folder;
    int kept;
  } cases[] = {{u"C:\\Shared", 4}, {u"C:\\Shared\\Missing", 1}};
  for (const Case &c : cases) {
    std::memset(dev->szSharedFormFolder, 0, sizeof dev->szSharedFormFolder);
    std::memcpy(dev->szSharedFormFolder, c.folder.c_str(), c.folder.size() * 2);
    settings().nOverlay_Switch_op = 4;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(+settings().nOverlay_Switch_op, c.kept) << "folder " << &c - cases;
    Close();
  }
}

// A first-page form and another for the other pages: the summary shows both
// under their labels in the list's place, a second form not chosen as an
// empty line.
TEST_F(StampFrame, TwoFormsAreSummedUpUnderTheirLabels) {
  StoreForms({"Letter", "Plain"});
  struct Case {
    SHORT second;
    const char16_t *summary;
  } cases[] = {
      {1, u"FirstPage\r\n  Letter.vfm (Letter)\r\nOtherPages\r\n  Plain.vfm (Plain)\r\n"},
      {-1, u"FirstPage\r\n  Letter.vfm (Letter)\r\nOtherPages\r\n\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.second);
    settings().nOverlay_Switch_op = 2;
    settings().bEnable2p = 1;
    settings().nFormListPos = 0;
    settings().nFormListPos2p = c.second;
    ASSERT_NE(Open(), nullptr);
    WCHAR text[300] = {};
    GetDlgItemTextW(page_, kOverlaySummary, text, 300);
    std::u16string summary = text;
    // The model may name the labels its own way.
    for (auto [from, to] : {std::pair<std::u16string, std::u16string>{Ctx_Current()->overlayFirstPageText, u"FirstPage"},
                            {Ctx_Current()->overlayOtherPagesText, u"OtherPages"}})
      if (!from.empty())
        if (size_t at = summary.find(from); at != std::u16string::npos) summary.replace(at, from.size(), to);
    EXPECT_EQ(summary, c.summary);
    EXPECT_TRUE(Shown(kOverlaySummary));
    EXPECT_FALSE(Shown(kOverlayList));
    Close();
  }
}

// Watermark rows carry the mark of their kind (the image's first cell for a
// public watermark) before their text; forms made for another resolution
// are greyed.
TEST_F(StampFrame, ListRowsDrawTheirMarkAndText) {
  ASSERT_NE(Open(), nullptr);
  HBITMAP surface = vx::gdi::CreateSurface(260, 24);
  HDC dc = vx::gdi::CreateSurfaceDC(surface, {0, 0}, RECT{0, 0, 260, 24});
  auto rec = vx::gdi::StartRecording(dc);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_LISTBOX;
  item.CtlID = kWatermarkList;
  item.itemID = 0;
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = GetDlgItem(page_, kWatermarkList);
  item.hDC = dc;
  item.rcItem = RECT{0, 0, 260, 24};
  SendMessageW(page_, WM_DRAWITEM, kWatermarkList, reinterpret_cast<LPARAM>(&item));
  WCHAR first[64] = {};
  SendDlgItemMessageW(page_, kWatermarkList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
  std::vector<std::string> seen;
  for (const auto &call : rec->calls) {
    if (call.op == "BitBlt") seen.push_back("blt " + std::to_string(call.sourceId) + " " + std::to_string(call.rop));
    if (call.op == "DrawTextW") {
      EXPECT_EQ(call.text, std::u16string(first));
      seen.push_back("text");
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"blt 483 " + std::to_string(SRCAND), "blt 482 " + std::to_string(SRCINVERT),
                                            "text"}));
  if (const char *dir = std::getenv("VX_SHOT_DIR")) {
    EXPECT_TRUE(vx::gdi::WritePng(surface, std::string(dir) + "/row.png"));
  }
  DeleteDC(dc);
  DeleteObject(surface);
}

// A header/footer setting the device holds is drawn with a "*" before its
// name.
TEST_F(StampFrame, HeaderFooterSettingsOnTheDeviceAreMarked) {
  ASSERT_NE(Open(), nullptr);
  HWND combo = GetDlgItem(page_, kHeaderFooterCombo);
  ASSERT_GT(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
  auto *second = reinterpret_cast<OptionTextExRecord *>(SendMessageW(combo, CB_GETITEMDATA, 1, 0));
  ASSERT_NE(second, nullptr);
  const int16_t kept = second->extra;
  second->extra = 1;
  HBITMAP surface = vx::gdi::CreateSurface(200, 16);
  HDC dc = vx::gdi::CreateSurfaceDC(surface, {0, 0}, RECT{0, 0, 200, 16});
  std::vector<std::u16string> texts;
  for (UINT row : {0u, 1u}) {
    auto rec = vx::gdi::StartRecording(dc);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = kHeaderFooterCombo;
    item.itemID = row;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = combo;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 200, 16};
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, row, 0));
    SendMessageW(page_, WM_DRAWITEM, kHeaderFooterCombo, reinterpret_cast<LPARAM>(&item));
    vx::gdi::SetRecorder(dc, nullptr);
    std::u16string drawn;
    for (const auto &call : rec->calls)
      if (call.op == "DrawTextW" || call.op == "TextOutW" || call.op == "ExtTextOutW") drawn += call.text;
    texts.push_back(drawn);
  }
  second->extra = kept;
  DeleteDC(dc);
  DeleteObject(surface);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_FALSE(texts[0].empty());
  EXPECT_NE(texts[0][0], u'*');
  ASSERT_FALSE(texts[1].empty());
  EXPECT_EQ(texts[1][0], u'*');
}

// Forms kept on the device: the user's registrations fill the list; a
// clicked row gives the job the form's name and place.  Names and comments
// are in the system's ANSI code page ("\x80" is the euro sign).
TEST_F(StampFrame, DeviceFormRegistrationsFillTheListInPrinterOverlayMode) {
  ASSERT_NO_FATAL_FAILURE(Reinstall({Switch("Overlay_DlgType", "SoftAndPrinter2Overlay", "PrinterOverlay")}));
  DevOvlList *list = DevOvl_OpenList(Ctx_Current()->vendorKeyName, u"Office", vx::test::SamplePrinters::kDriver);
  ASSERT_NE(list, nullptr);
  for (auto [name, comment, location] : {std::tuple{"Letter", "Head\x80", 3}, std::tuple{"Memo\x80", "", 5}}) {
    DevOvlEntry *e = DevOvl_AddEntry(list, name, location);
    ASSERT_NE(e, nullptr);
    std::strcpy(e->comment, comment);
    e->registered = 1;
  }
  ASSERT_EQ(DevOvl_SaveList(list), 1);
  DevOvl_CloseList(list);
  settings().bOverlay = 1;
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(SendDlgItemMessageW(page_, kOverlayList, LB_GETCOUNT, 0, 0), 2);
  WCHAR row[80] = {};
  SendDlgItemMessageW(page_, kOverlayList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
  EXPECT_EQ(std::u16string(row).substr(0, 14), u"Letter (Head\u20AC)");
  ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page_, kOverlayList), 1));
  EXPECT_EQ(settings().nFormListPos, 1);
  EXPECT_EQ(std::u16string(settings().szOvlFname_PS), u"Memo\u20AC");
  EXPECT_EQ(settings().dwOvlSrcType, 5u);
  // Default gives the default's form name back.
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_NE(def, nullptr);
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), 0);
  EXPECT_EQ(std::u16string(settings().szOvlFname_PS), std::u16string(def->szOvlFname_PS));
}

// Switching Overlay on with no registration chosen takes the first one,
// with its name and the place the device keeps it, as a click on it would.
TEST_F(StampFrame, OverlaySwitchedOnReadsTheFirstRegistrationInPrinterOverlayMode) {
  ASSERT_NO_FATAL_FAILURE(Reinstall({Switch("Overlay_DlgType", "SoftAndPrinter2Overlay", "PrinterOverlay")}));
  DevOvlList *list = DevOvl_OpenList(Ctx_Current()->vendorKeyName, u"Office", vx::test::SamplePrinters::kDriver);
  ASSERT_NE(list, nullptr);
  for (auto [name, location] : {std::pair{"Letter", 3}, std::pair{"Memo", 5}}) {
    DevOvlEntry *e = DevOvl_AddEntry(list, name, location);
    ASSERT_NE(e, nullptr);
    e->registered = 1;
  }
  ASSERT_EQ(DevOvl_SaveList(list), 1);
  DevOvl_CloseList(list);
  settings().bOverlay = 0;
  settings().nFormListPos = -1;
  std::memset(settings().szOvlFname_PS, 0, sizeof settings().szOvlFname_PS);
  settings().dwOvlSrcType = 0;
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kOverlay)));
  EXPECT_EQ(+settings().bOverlay, 1);
  EXPECT_EQ(+settings().nFormListPos, 0);
  EXPECT_EQ(std::u16string(settings().szOvlFname_PS), u"Letter");
  EXPECT_EQ(+settings().dwOvlSrcType, 3u);
}

// Overlay Information answering OK: the page runs the constraints of the
// whole page and shows its hints again; when the user deleted every form
// (or registration) there, Overlay goes off and can be seen to.
TEST_F(StampFrame, OverlayInformationWithEveryFormDeletedTurnsOverlayOff) {
  const struct {
    const char *mode;
    int overlayMode;
  } cases[] = {{"forms made on the host", 1}, {"forms kept on the device", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    if (c.overlayMode == 0) {
      ASSERT_NO_FATAL_FAILURE(Reinstall({Switch("Overlay_DlgType", "SoftAndPrinter2Overlay", "PrinterOverlay")}));
      DevOvlList *list = DevOvl_OpenList(Ctx_Current()->vendorKeyName, u"Office", vx::test::SamplePrinters::kDriver);
      ASSERT_NE(list, nullptr);
      DevOvlEntry *e = DevOvl_AddEntry(list, "Letter", 3);
      ASSERT_NE(e, nullptr);
      e->registered = 1;
      ASSERT_EQ(DevOvl_SaveList(list), 1);
      DevOvl_CloseList(list);
      std::memcpy(settings().szOvlFname_PS, u"Letter", 14);
    } else {
      RegisterForms({{u"C:\\Fine.vfm", 600}});
      cap_->nCapOverlay_DlgType = 1;
      cap_->nCapSoftOverlay_DlgType = 1;
      cap_->bCapOverlay_Shared = 0;
    }
    cap_->bCapOverlay = 1;
    settings().bOverlay = 1;
    settings().bCreateForm = 0;
    settings().nFormListPos = 0;
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(IsDlgButtonChecked(page_, kOverlay));
    WCHAR hint[200] = {}, shown[600] = {};
    HintText_Load(1, hint, 200);
    ASSERT_NE(hint[0], 0);
    GetDlgItemTextW(page_, 1016, shown, 600);
    ASSERT_EQ(std::u16string(shown).find(hint), std::u16string::npos);
    g_wholeRuns.clear();
    Popup_SetSlot(kSlotOverlayInfo, DeleteEveryFormProc);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page_, kOverlayInfo)));
    EXPECT_EQ(g_pageHint, 1) << "the dialog opened";
    EXPECT_EQ(+settings().bOverlay, 0);
    EXPECT_FALSE(IsDlgButtonChecked(page_, kOverlay));
    EXPECT_EQ(SendDlgItemMessageW(page_, kOverlayList, LB_GETCOUNT, 0, 0), 0);
    EXPECT_NE(std::count(g_wholeRuns.begin(), g_wholeRuns.end(), page_), 0) << "the whole page's constraints";
    GetDlgItemTextW(page_, 1016, shown, 600);
    EXPECT_NE(std::u16string(shown).find(hint), std::u16string::npos) << "the page's hints shown again";
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(page_), std::string("pictures/stamp_no_form_left_mode") +
                                                                  std::to_string(c.overlayMode) + ".png"));
    Close();
    g_pageHint = 0;
  }
}

// The fit check belongs to sheets of other hosts: there a watermark that
// fits at every resolution leaves no fit size; the UI core's own sheet keeps
// what it had.
TEST_F(StampFrame, TheFitCheckRunsOnSheetsOfOtherHosts) {
  for (bool otherHost : {false, true}) {
    SCOPED_TRACE(otherHost);
    ASSERT_TRUE(sheet_.Init(sample_->printer, otherHost));
    PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
    ASSERT_NE(work, nullptr);
    work->nWmkFitResolution = 7, work->nWmkFitSize = 7;
    settings().bWmk = 1;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(+work->nWmkFitResolution, otherHost ? 0 : 7);
    EXPECT_EQ(+work->nWmkFitSize, otherHost ? 0 : 7);
    Close();
  }
}

// On a model whose forms the driver makes, a list without a chosen form
// takes, while it is built, the first form made for the job's resolution,
// for the other pages too; a kept choice stays.
TEST_F(StampFrame, AListWithoutAChoiceTakesTheFirstFormOfTheJobsResolution) {
  RegisterForms({{u"C:\\Coarse.vfm", 1200}, {u"C:\\Fine.vfm", 600}, {u"C:\\Other.vfm", 600}});
  cap_->bCapOverlay = 1;
  cap_->nCapOverlay_DlgType = 1;
  cap_->bCapOverlay_Shared = 0;
  const struct {
    SHORT stored, chosen;
  } cases[] = {{-1, 1}, {2, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    settings().bOverlay = 1;
    settings().nFormListPos = settings().nFormListPos2p = c.stored;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(SendDlgItemMessageW(page_, kOverlayList, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(+settings().nFormListPos, c.chosen);
    EXPECT_EQ(+settings().nFormListPos2p, c.chosen);
    Close();
  }
}

// Forms made on the host and a printer connection, on the interface core's
// own sheet: EMF spooling on the device locks Overlay, and before Vista
// Create New Overlay too; on newer systems a watermark printed with the form
// locks Overlay.  Otherwise each check box is locked only by the other.
TEST_F(StampFrame, APrinterConnectionLocksHostFormsWhereTheyCannotPrint) {
  vx::test::PrinterReach reach;
  RegisterForms({{u"C:\\Fine.vfm", 600}});
  cap_->bCapOverlay = 1;
  cap_->nCapOverlay_DlgType = 1;
  cap_->bCapEMFSpool = 1;
  struct Case {
    const char *what;
    bool connection, oldSystem, emfSpool, watermark;
    bool overlay, create;  // enabled
  } cases[] = {
      {"no connection", false, false, true, true, true, true},
      {"EMF spooling", true, false, true, false, false, true},
      {"EMF spooling before Vista", true, true, true, false, false, false},
      {"a watermark", true, false, false, true, false, true},
      {"a watermark before Vista", true, true, false, true, true, true},
      {"nothing printed with the form", true, false, false, false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(reach.Set(u"Office", c.oldSystem, c.connection));
    Sheet_GetDeviceOptions(&sheet_.context)->EMFSpool = c.emfSpool;
    settings().bOverlay = settings().bCreateForm = 0;
    settings().bWmk = c.watermark;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page_, kOverlay)) != 0, c.overlay);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page_, kCreateForm)) != 0, c.create);
    Close();
  }
}

// Copy protection by copy-protect mode 2 cannot print through a printer
// connection from a system before Vista that spools EMF: the page starts
// with it off and the default mode.  Any other reach keeps it.
TEST_F(StampFrame, CopyProtectIsOffOnAnOldConnectionThatSpoolsEmf) {
  vx::test::PrinterReach reach;
  cap_->bCapEMFSpool = 1;
  cap_->nCapCopyProtect = 2;
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(&sheet_.context);
  ASSERT_NE(def, nullptr);
  ASSERT_NE(def->nCSE_CopyProtectOp, 2);
  struct Case {
    const char *what;
    bool connection, oldSystem, emfSpool;
    int mode;
    bool off;
  } cases[] = {
      {"an old connection spooling EMF", true, true, true, 2, true},
      {"a newer system", true, false, true, 2, false},
      {"the machine's own printer", false, true, true, 2, false},
      {"no EMF spooling", true, true, false, 2, false},
      {"another mode", true, true, true, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(reach.Set(u"Office", c.oldSystem, c.connection));
    Sheet_GetDeviceOptions(&sheet_.context)->EMFSpool = c.emfSpool;
    settings().bCopyProtect = 1;
    settings().nCSE_CopyProtectOp = static_cast<BYTE>(c.mode);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(+settings().bCopyProtect, c.off ? 0 : 1);
    EXPECT_EQ(+settings().nCSE_CopyProtectOp, c.off ? +def->nCSE_CopyProtectOp : c.mode);
    Close();
  }
}

// Overlay Information with a second form for the other pages: offered while
// Overlay is on or no second form is used; with one form, while no form is
// being made.
TEST_F(StampFrame, OverlayInformationFollowsTheKindOfItsDialog) {
  RegisterForms({{u"C:\\Fine.vfm", 600}});
  cap_->bCapOverlay = 1;
  cap_->nCapOverlay_DlgType = 1;
  struct Case {
    int dialogType;
    BYTE overlay, twoForms, create;
    bool enabled;
  } cases[] = {
      {2, 0, 1, 0, false}, {2, 1, 1, 0, true}, {2, 0, 0, 1, true}, {1, 0, 1, 1, false}, {1, 1, 1, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialogType << "/" << int(c.overlay) << int(c.twoForms) << int(c.create));
    cap_->nCapSoftOverlay_DlgType = c.dialogType;
    settings().bOverlay = c.overlay;
    settings().bEnable2p = c.twoForms;
    settings().bCreateForm = c.create;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page_, kOverlayInfo)) != 0, c.enabled);
    Close();
  }
}

// At activation the watermark picture's page is the job's paper, turned
// with the job's orientation.
TEST_F(StampFrame, ActivationGivesTheWatermarkPictureTheJobsPaper) {
  int32_t size[2] = {}, margins[4] = {};
  ASSERT_TRUE(Paper_GetSizeAndMarginsCtx(nullptr, &settings(), settings().nPaperSize, 0, size, margins));
  ASSERT_NE(size[0], size[1]);
  for (const BYTE orientation : {BYTE(1), BYTE(2)}) {
    SCOPED_TRACE(int(orientation));
    settings().nOrientation = orientation;
    ASSERT_NE(Open(), nullptr);
    const auto *info = static_cast<const WatermarkDrawInfo *>(Sheet_GetWorkArea(&sheet_.context)->watermarks.pDrawing);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->rcPageMm10.right, orientation == 1 ? size[0] : size[1]);
    EXPECT_EQ(info->rcPageMm10.bottom, orientation == 1 ? size[1] : size[0]);
    Close();
  }
}

// On another host's sheet a poster layout the model does not offer goes
// back to the model's default when the page comes up, and the sheet is
// told.
TEST_F(StampFrame, ActivationOnAnotherHostsSheetTakesBackAPosterTheModelLacks) {
  ASSERT_TRUE(sheet_.Init(sample_->printer, true));
  const OEMDEV &defaults = Ctx_Current()->defaultOEMDEV;
  ASSERT_NE(+defaults.nNup, 8);
  cap_->bCapPoster = 0;
  settings().nNup = 8;
  g_changeReports = 0;
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(+settings().nNup, +defaults.nNup);
  EXPECT_GT(g_changeReports, 0);
  Close();
}

// With My Tab shown the page registers the places of its groups for the
// context menu, and gives them back when it goes.
TEST_F(StampFrame, MyTabKnowsThePagesGroupsWhileItIsOpen) {
  PageWorkArea *work = Sheet_GetWorkArea(&sheet_.context);
  const int index = MyTab_FindPageIndex(104);
  ASSERT_GE(index, 0);
  work->bMyTabShown = 1;
  ASSERT_NE(Open(), nullptr);
  struct Place {
    int32_t id;
    RECT rect;
  };
  const auto *places = static_cast<const Place *>(work->apMyTabRects[index]);
  ASSERT_NE(places, nullptr);
  std::vector<int> ids;
  for (const Place *p = places; p->id; ++p) ids.push_back(p->id);
  EXPECT_NE(std::find(ids.begin(), ids.end(), kWatermark), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), kCopyProtect), ids.end());
  Close();
  EXPECT_EQ(static_cast<void *>(work->apMyTabRects[index]), nullptr);
  work->bMyTabShown = 0;
}

}  // namespace

namespace {

// The fit search goes down a point at a time and stops at 1 point.
int FitsUpTo(int size, void *data) {
  const int limit = *static_cast<int *>(data);
  return limit < 0 ? -1 : size <= limit;
}

TEST(WatermarkFit, TheSearchStopsAtOnePoint) {
  struct Case {
    int wanted, fitsUpTo, kept;
  } cases[] = {
      {48, 100, 48},  // fits as set
      {48, 30, 30},   // shrinks to the largest size that fits
      {48, 0, 1},     // never fits: the floor
      {0, 0, 1},      // no size: the floor
      {48, -1, -1},   // can't measure
  };
  for (const Case &c : cases) {
    int limit = c.fitsUpTo;
    EXPECT_EQ(WO_FitWatermarkSize(c.wanted, FitsUpTo, &limit), c.kept) << c.wanted << " " << c.fitsUpTo;
  }
}

}  // namespace
