// Which optional controls a page shows for its model.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "availability/availability.h"
#include "devcap/devcap.h"
#include "devcap/tests/devcap_fixture.h"
#include "page_hooks/tests/page_fixture.h"

namespace {

using Availability = pagetest::PageTest;

// Rows of the table share one context and one capability record, so the only thing that differs
// between them is what a row's setter writes. The resolution check follows the loop because it
// needs a list in memory and not just a switch.
TEST_F(Availability, SwitchesChoicesAndSheetKindDecide) {
  CmnDevCap &c = *Cap();
  // Only the first two entries get a size and a keyword. The third stays all zero, so an empty
  // keyword follows the last real one.
  std::vector<DevCapResolution> resolutions(3, DevCapResolution{});
  for (int i = 0; i < 2; ++i) {
    resolutions[i].h.dwSize = sizeof(DevCapResolution);
    std::strcpy(resolutions[i].h.szKeyword, i ? "600" : "1200");
  }
  struct Case {
    const char *what;
    // A lambda without captures converts to this plain function pointer, so a row's setter can
    // reach the record only through its parameter.
    void (*set)(CmnDevCap &);
    int control;
    int available;
  } cases[] = {
      {"collate off", [](CmnDevCap &x) { x.bCapCollate = 0; }, 1014, 0},
      {"collate on", [](CmnDevCap &x) { x.bCapCollate = 1; }, 1014, 1},
      {"listed never", [](CmnDevCap &) {}, 3433, 0},
      {"unlisted id", [](CmnDevCap &) {}, 1000, 1},
      {"radio colour on the core sheet", [](CmnDevCap &x) { x.nCapSelectColorUI = 2; }, 1060, 0},
      {"combo colour on the core sheet", [](CmnDevCap &x) { x.nCapSelectColorUI = 2; }, 1833, 1},
      {"colour combo off", [](CmnDevCap &x) { x.nCapSelectColorUI = 0; }, 1833, 0},
      {"both overlays: new set", [](CmnDevCap &x) { x.bCapOverlay = 1, x.nCapOverlay_DlgType = 2; }, 3103, 1},
      {"both overlays: old set", [](CmnDevCap &x) { x.bCapOverlay = 1, x.nCapOverlay_DlgType = 2; }, 1205, 0},
      {"soft overlay: create", [](CmnDevCap &x) { x.bCapOverlay = 1, x.nCapOverlay_DlgType = 1; }, 1276, 1},
      {"round-off colour missing", [](CmnDevCap &x) { x.bCapRoundOffColorValue = 0; }, 3350, 0},
      {"one department", [](CmnDevCap &x) { x.bCapAccountTrackSetting = 1, x.bCapMultiDepartmentMng = 0; }, 1875, 1},
      {"many departments", [](CmnDevCap &x) { x.bCapAccountTrackSetting = 1, x.bCapMultiDepartmentMng = 1; }, 1875,
       0},
      {"use-engine type 2", [](CmnDevCap &x) { x.bCapUserAuthentic_UseEngine = 1, x.nCapUserAuthentic_UseEngineType = 2; },
       3551, 1},
      {"use-engine enabled", [](CmnDevCap &x) { x.bCapUserAuthentic_UseEngine = 1, x.nCapUserAuthentic_UseEngineType = 0; },
       3551, 0},
      {"fold pages with division", [](CmnDevCap &x) { x.bCapFoldPageFinish = 1, x.bCapDivideOutput = 1; }, 3355, 0},
  };
  for (const Case &k : cases) {
    // Without this reset a switch would carry over into later rows: bCapOverlay set by one overlay
    // row would still be on in the department rows.
    std::memset(&c, 0, sizeof c);
    k.set(c);
    EXPECT_EQ(Page_IsControlAvailable(&context, k.control), k.available) << k.what;
  }
  // Resolution needs two entries to choose from.
  std::memset(&c, 0, sizeof c);
  // The record now points into a local vector. It has to be cleared before the test returns,
  // because the vector's storage is freed then.
  c.pResolution = resolutions.data();
  EXPECT_EQ(Page_IsControlAvailable(&context, 1165), 1);
  // Emptying the second keyword leaves 1200 as the single choice, so the control is expected to be
  // unavailable.
  resolutions[1].h.szKeyword[0] = 0;
  EXPECT_EQ(Page_IsControlAvailable(&context, 1013), 0);
  c.pResolution = nullptr;
}

TEST_F(Availability, OtherHostsShowTheColourRadioButtonsInsteadOfTheCombo) {
  std::vector<BYTE> host(4096, 0);  // a sheet object of another host, first layout
  host[0] = 1;
  host[1] = 1;
  PageContext other{};
  other.lParam = reinterpret_cast<LPARAM>(host.data());
  // The same value 2 gives the opposite answers in the case table above (1060 hidden, 1833 shown),
  // so here the sheet object behind lParam alone decides.
  Cap()->nCapSelectColorUI = 2;
  EXPECT_EQ(Page_IsControlAvailable(&other, 1060), 1);
  EXPECT_EQ(Page_IsControlAvailable(&other, 1833), 0);
  EXPECT_EQ(Page_IsControlAvailable(&other, 1290), 0);  // Save Blank Paper is the core sheet's
}

TEST_F(Availability, TraySettingButtonFollowsTheSelectedTray) {
  Cap()->bCapPaperSourceTraySetting = 1;
  // An ASSERT and not an EXPECT, because the next line reads record 0 and a null table would crash
  // the run.
  ASSERT_NE(ctx->trayRecords, nullptr);
  Oem().nDefaultSource = ctx->trayRecords[0].value;  // the automatic tray
  EXPECT_EQ(Page_IsControlAvailable(&context, 1108), 0);
  // Any value other than the first record's will do here. The addition is done in int, hence the
  // cast back to SHORT.
  Oem().nDefaultSource = static_cast<SHORT>(ctx->trayRecords[0].value + 1);
  EXPECT_EQ(Page_IsControlAvailable(&context, 1108), 1);
  // With the tray switch off and the media type switch on, the button shows even for the automatic
  // tray that hid it above.
  Cap()->bCapPaperSourceTraySetting = 0;
  Cap()->bCapMediaTypeDetail = 1;
  Oem().nDefaultSource = ctx->trayRecords[0].value;
  EXPECT_EQ(Page_IsControlAvailable(&context, 1108), 1);
}

// A model compiled here with its own feature settings: the page hides what
// it lacks and shows what it names or keeps by default.
TEST_F(Availability, ACompiledModelHidesTheControlsItLacks) {
  devcap_test::DefaultUi();
  auto model = devcap_test::Build(devcap_test::FeatureNode(
      {{"Collate", "Disable"}, {"Staple", "Enable"}, {"HolePunch", "Disable"}, {"CopyProtect", "TYPE3"}}));
  ASSERT_NE(model->file, nullptr);
  CmnDevCap *cap = Load_CmnDevCapEx(model->file, model->Env());
  ASSERT_NE(cap, nullptr);
  ctx->devCap = cap;
  // Id 1014 follows the Collate switch, disabled in the node above. Id 1000 is the one the first
  // test uses as unlisted, so it has to stay visible.
  struct {
    int id;
    bool shown;
  } controls[] = {{1014, false}, {1026, true}, {1029, false}, {3175, true}, {2533, true}, {1000, true}, {1290, true}};
  std::vector<int> ids;
  for (auto &c : controls) {
    Control(c.id);
    ids.push_back(c.id);
  }
  // An id below 1 ends the list that Page_ShowAvailableControls walks.
  ids.push_back(0);
  Page_ShowAvailableControls(page, &context, ids.data());
  for (auto &c : controls) EXPECT_EQ(IsWindowVisible(GetDlgItem(page, c.id)) != 0, c.shown) << c.id;
  // The context lets go of the record before it is freed, so it never holds a dangling pointer.
  ctx->devCap = nullptr;
  Delete_CmnDevCap(cap);

  // The sample model keeps Collate by default and offers stapling.
  LoadSample(u"VX-C4030");
  // This line ties the answer to the loaded flag and the next one pins it to 1. Together they also
  // prove that the sample's flag is on.
  EXPECT_EQ(Page_IsControlAvailable(&context, 1014), ctx->devCap->bCapCollate ? 1 : 0);
  EXPECT_EQ(Page_IsControlAvailable(&context, 1014), 1);
}

}  // namespace
