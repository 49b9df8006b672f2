// The paper setting dialogs opened from the Basics page of a document sheet
// in landscape, as an application opens the sheet, and left with Cancel:
// the sheet's settings, its printer settings included, are as before, but
// for the device's tray records, which keep what the dialog took over from
// the device's report.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "doc_sheet_session.h"
#include "sheet/sheet.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

// The first byte where the two differ, -1 for none.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

struct Case {
  const char16_t* model;
  int button;          // on the Basics page
  const char* dialog;  // the caption it opens
};

TEST(PaperDialogsFromTheSheet, CancelLeavesEverySettingAsItWas) {
  const Case cases[] = {
      {u"VX-C4030", 1898, "Paper Settings - auto tray"},
      {u"VX-C5040", 1287, "Paper Setting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    vx::ui::ResetScript();
    DocSheetSession session(c.model);
    ASSERT_TRUE(session.ready());
    auto in = session.Defaults();
    in->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    in->dmPublic.dmFields |= DM_ORIENTATION;
    auto out = std::make_unique<DocDMode>();
    std::string opened;
    long changed = -2;
    session.Run(S::kBasics, out.get(), [&](HWND, HWND page) {
      ASSERT_TRUE(S::Enabled(page, c.button));
      const std::vector<uint8_t> before = S::WorkingSettings(page);
      ASSERT_FALSE(before.empty());
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND popup) {
        WCHAR caption[80] = {};
        GetWindowTextW(popup, caption, 80);
        opened = vx::ToUtf8(std::u16string(caption));
        vx::ui::Press(IDCANCEL)(popup);
      })});
      vx::ui::Press(c.button)(page);
      std::vector<uint8_t> after = S::WorkingSettings(page);
      const size_t trays = offsetof(WorkDevMode, devDMode) + offsetof(DevDMode, devOption) +
                           offsetof(DevOption, TrayMedia);
      std::vector<uint8_t> kept = before;
      for (size_t i = trays; i < trays + sizeof(DevOption::TrayMedia) && i < kept.size() && i < after.size(); ++i)
        kept[i] = after[i];
      changed = FirstDifference(kept, after);
    }, in.get());
    EXPECT_EQ(opened, c.dialog);
    EXPECT_EQ(changed, -1) << "first changed byte of the working settings (printer settings from "
                           << offsetof(WorkDevMode, devDMode) << ")";
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
}

// The Paper Setting dialog shows the tray chosen in its list through the
// job's own fields and tells the engine the job's own paper source and
// media type while it is open: transparency chosen for the tray the job
// prints from is the job's paper, so stapling goes off at once; chosen for
// another tray, it is not the job's paper and stapling stays.
TEST(PaperDialogsFromTheSheet, MediaOfTheJobsTrayIsJudgedAsTheJobsPaper) {
  struct Case {
    const char* name;
    int row;  // of the tray list, -1 for the row the dialog opens on
    int stapled;
  } cases[] = {{"the job's tray", -1, 0}, {"another tray", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx::ui::ResetScript();
    DocSheetSession session(u"VX-C5040");
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(session.SetDeviceOption(u"Finisher", u"Staple Finisher"));
    auto in = session.Defaults();
    in->oemDev.bStaple = 1;
    in->oemDev.nDefaultSource = 257;  // tray 1
    in->dmPublic.dmDefaultSource = 257;
    in->dmPublic.dmFields |= DM_DEFAULTSOURCE;
    OEMDev_SetChecksum(&in->oemDev);
    const SHORT media = in->oemDev.nMediaType;
    auto out = std::make_unique<DocDMode>();
    bool picked = false;
    int opened = -1, stapled = -1;
    size_t boxes = 0;
    session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND page) {
      const auto *sheetOf = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
      const OEMDEV *oem = sheetOf ? Sheet_GetPrivateDevMode(sheetOf) : nullptr;
      ASSERT_NE(oem, nullptr);
      vx::ui::AnswerDialog({vx::ui::Do([&](HWND popup) {
                              HWND trays = GetDlgItem(popup, 1848);
                              opened = int(SendMessageW(trays, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
                              if (c.row >= 0) vx::ui::ClickRow(trays, c.row);
                              picked = S::PickText(popup, 1003, u"Transparency");
                              stapled = oem->bStaple;
                            }),
                            vx::ui::Press(IDOK)});
      // Stapling going off is said, and agreed to.
      if (!c.stapled) vx::ui::AnswerMessageBox(IDOK);
      boxes = vx::ui::MessageBoxes().size();
      vx::ui::Press(1287)(page);
      boxes = vx::ui::MessageBoxes().size() - boxes;
      vx::ui::Press(IDOK)(sheet);
    }, in.get());
    EXPECT_EQ(opened, 0) << "the dialog opens on the job's tray";
    EXPECT_EQ(boxes, c.stapled ? 0u : 1u);
    EXPECT_EQ(vx::ui::PendingMessageBoxAnswers(), 0u);
    EXPECT_TRUE(picked);
    EXPECT_EQ(stapled, c.stapled);
    EXPECT_EQ(out->oemDev.bStaple, c.stapled);
    // The job keeps its own tray, and its own media type where another
    // tray's media changed.
    EXPECT_EQ(out->oemDev.nDefaultSource, 257);
    if (c.row >= 0) {
      EXPECT_EQ(out->oemDev.nMediaType, media);
    }
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
}

}  // namespace
