// What the copy-protect popups' tests share: a document sheet of a sample
// printer with these popups in their launcher slots, and the little reads
// and writes of dialog controls.
#pragma once
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "composition/copy_protect.h"
#include "context/model_context.h"
#include "copy_protect/copy_protect_popups.h"
#include "page_framework/page_framework.h"
#include "qmdc/qmdc.h"
#include "popup_launcher/popup_launcher.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

// A device that has its first tint-block pattern registered: the
// conversation notes who owns it and in which form it was asked.
struct TintBlockProbe {
  static inline HWND owner = nullptr;
  static inline int ex = -1, calls = 0;
  static int Acquire(HWND who, const PageContext *, int form, RegisteredPattern *out, size_t capacity, size_t *count) {
    owner = who;
    ex = form;
    ++calls;
    *count = 0;
    if (capacity) out[(*count)++] = RegisteredPattern{1, u"Device pattern"};
    return 1;
  }
  TintBlockProbe() {
    owner = nullptr;
    ex = -1;
    calls = 0;
    WO_SetTintBlockAcquisition(Acquire);
  }
  ~TintBlockProbe() { WO_SetTintBlockAcquisition(nullptr); }
};

// The first registration slot of one of the model's string lists (null
// without one); the record as it was is put back at the end.
struct FirstSlot {
  RegTextOptionRecord *record = nullptr;
  RegTextOptionRecord kept{};
  explicit FirstSlot(BuiltinList list) {
    auto *p = reinterpret_cast<BYTE *>(Ctx_OptionList(Ctx_Current(), list));
    for (auto *r = reinterpret_cast<RegTextOptionRecord *>(p); r && r->head.keyword[0] && r->head.size >= sizeof *r;
         r = reinterpret_cast<RegTextOptionRecord *>(p += r->head.size))
      if (r->slot == 1) {
        record = r;
        std::memcpy(&kept, r, sizeof kept);
        break;
      }
  }
  ~FirstSlot() {
    if (record) std::memcpy(record, &kept, sizeof kept);
  }
  bool Registered() const { return record && record->registered == 1; }
  std::u16string Name() const {
    char16_t text[49] = {};
    if (record) std::memcpy(text, record->text, sizeof record->text);
    return text;
  }
};

class CopyProtectPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    ASSERT_TRUE(SelectModel());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    CopyProtectPopups_Install();
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    Page_SetConstraintRunner(nullptr);
    for (PopupSlot slot : {kSlotShareNumber, kSlotUCopyCAdjust, kSlotPspCAdjust, kSlotUCopyCAdjust2,
                            kSlotCopySecurityEdit, kSlotCopyProtectEdit, kSlotCopyProtectDrvEdit,
                            kSlotCopyProtectEdit198})
      Popup_SetSlot(slot, nullptr);
    vx::ui::ResetScript();
  }
  // The model the sheet is of: the sample as it is unless a test names a
  // variant.
  virtual bool SelectModel() { return sample_.Select(); }
  // The sample with copy-protect kind `kind` (and dialog type `dlgType`
  // when given), compiled.
  static qmdc::Bytes Variant(const std::string &kind, const std::string &dlgType = "") {
    std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const std::string from = "- pair key=\"CopyProtect\" value=\"Driver\"";
    std::string to = "- pair key=\"CopyProtect\" value=\"" + kind + "\"";
    if (!dlgType.empty()) to += "\n      - pair key=\"CopyProtect_DlgType\" value=\"" + dlgType + "\"";
    for (size_t at = source.find(from); at != std::string::npos; at = source.find(from, at + to.size()))
      source.replace(at, from.size(), to);
    return qmdc::CompileText(source);
  }
  OEMDEV &settings() { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  LPARAM Sheet() { return reinterpret_cast<LPARAM>(&sheet_.context); }
  // Scripts the next dialog and opens it with `open`.
  int Open(int (*open)(HWND, LPARAM), std::vector<vx::ui::Step> steps) {
    vx::ui::AnswerDialog(std::move(steps));
    return open(nullptr, Sheet());
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[300] = {};
    GetDlgItemTextW(d, id, t, 300);
    return t;
  }
  static void Type(HWND d, int id, std::u16string_view text) { vx::ui::Type(GetDlgItem(d, id), text); }
  // The page window of tab `index` of the frame's tab control `tab`.
  static HWND TabPage(HWND d, int tab, int index) {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (!SendDlgItemMessageW(d, tab, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<HWND>(item.lParam);
  }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
  static bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
  // The value of the selected entry of an option combo (-1 without one).
  static int Selected(HWND d, int combo) {
    const LRESULT at = SendDlgItemMessageW(d, combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return -1;
    const auto *entry = reinterpret_cast<const uint8_t *>(SendDlgItemMessageW(d, combo, CB_GETITEMDATA, at, 0));
    if (!entry) return -1;
    int32_t value = 0;  // after size and keyword; the records are packed
    std::memcpy(&value, entry + 9 * sizeof(int32_t), sizeof value);
    return value;
  }
  // With automatic acquisition the dialog that `open` opens asks the
  // device for its registered patterns as it opens, its window owning the
  // wait and any message; the answer marks both string lists, the
  // copy-protect one and the copy-security one.
  void ExpectOpeningMarksTheDevicesPatternsInBothLists(int (*open)(HWND, LPARAM)) {
    Sheet_GetDeviceOptions(&sheet_.context)->nAutoAcquisition = 1;
    FirstSlot protect(BL_CopyProtectStringList), security(BL_CSE_String_op);
    ASSERT_TRUE(protect.record && security.record);
    TintBlockProbe probe;
    HWND opened = nullptr;
    EXPECT_EQ(Open(open, {vx::ui::Do([&](HWND d) { opened = d; }), vx::ui::Press(IDCANCEL)}), IDCANCEL);
    EXPECT_EQ(TintBlockProbe::calls, 1);
    EXPECT_EQ(TintBlockProbe::owner, opened);
    EXPECT_EQ(TintBlockProbe::ex, 0);
    for (const FirstSlot *slot : {&protect, &security}) {
      EXPECT_TRUE(slot->Registered());
      EXPECT_EQ(slot->Name(), u"Device pattern");
    }
  }
  static void Picture(HWND d, const std::string &name) {
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(d), "pictures/" + name));
  }
  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
};
