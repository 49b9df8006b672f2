// The ranges of numeric edit fields: model values, context defaults and the
// rules that narrow them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "ranges/ranges.h"

namespace {

// Each test gets a new zeroed capability record and edits its fields directly; the getters see it
// because the static model context points at it while the test runs.
class Ranges : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = Ctx_Static();
    saved_ = ctx_->devCap;
    ctx_->devCap = &cap_;
  }
  // The context outlives the fixture, so the saved pointer must go back before cap_ is destroyed,
  // or later tests would read a dead record.
  void TearDown() override { ctx_->devCap = saved_; }
  ModelContext* ctx_ = nullptr;
  CmnDevCap cap_{};
  CmnDevCap* saved_ = nullptr;
};

TEST_F(Ranges, ZoomFallsBackBelowOne) {
  // Both 0 and a negative minimum give way to 25, and a maximum of 0 to 400; 10 and 300 pass
  // unchanged.
  struct Case {
    int32_t min, max, wantMin, wantMax;
  } cases[] = {{0, 0, 25, 400}, {-5, 0, 25, 400}, {10, 300, 10, 300}};
  for (const Case& c : cases) {
    cap_.nZoomMin = c.min, cap_.nZoomMax = c.max;
    EXPECT_EQ(Cap_GetZoomMin(), c.wantMin);
    EXPECT_EQ(Cap_GetZoomMax(), c.wantMax);
  }
  cap_.wCopiesMax = 9999;
  EXPECT_EQ(Cap_GetCopiesMaxOf(nullptr, nullptr, nullptr), 9999);
}

TEST_F(Ranges, ColourAdjustmentSteps) {
  const ModelRange saturation = ctx_->saturation;
  cap_.bCapDlg_ColorAdjust = 1;
  cap_.nCapDlg_ColorAdjustType = 3;
  EXPECT_EQ(Cap_GetBrightnessMin(), -3);
  EXPECT_EQ(Cap_GetContrastMax(), 3);
  EXPECT_EQ(Cap_GetSaturationMin(), saturation.min) << "saturation keeps its range";
  cap_.nCapDlg_ColorAdjustType = 2;
  EXPECT_EQ(Cap_GetBrightnessMin(), ctx_->brightness.min);

  cap_.nColAdj_BrightnessMin = -15, cap_.nColAdj_BrightnessMax = 15, cap_.nColAdj_ContrastMin = -12;
  struct Case {
    // The cut goes toward zero: -15 in steps of 2 is -7 whole steps, so -14, and -12 in steps of 5
    // gives -10. Step 0 skips the division.
    int32_t step, min, max, contrastMin;
  } cases[] = {{0, -15, 15, -12}, {2, -14, 14, -12}, {5, -15, 15, -10}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cap_GetAdjBrightnessMin(c.step), c.min) << c.step;
    EXPECT_EQ(Cap_GetAdjBrightnessMax(c.step), c.max) << c.step;
    EXPECT_EQ(Cap_GetAdjContrastMin(c.step), c.contrastMin) << c.step;
  }
}

TEST_F(Ranges, OverlayLocationByKeyword) {
  // The loop fills two entries; the third stays zeroed and ends the list, since the model passes a
  // bare pointer without a count.
  std::vector<DevCapOption> options(3);
  const char* keys[2] = {"OvlHost", "OvlDevice"};
  for (int i = 0; i < 2; ++i) {
    options[i].h.dwSize = sizeof(DevCapOption);
    strcpy(options[i].h.szKeyword, keys[i]);
    options[i].h.nValue = 10 + i;
  }
  cap_.pOvlForm_Location = options.data();
  int32_t value = 0;
  EXPECT_EQ(OvlForm_GetLocationValue("OvlDevice", &value), 1);
  EXPECT_EQ(value, 11);
  EXPECT_EQ(OvlForm_GetLocationValue("ovldevice", &value), 0) << "keywords compare with case";
  // A miss still writes the output: the 11 from the earlier hit is replaced by the context's
  // default.
  EXPECT_EQ(value, static_cast<int32_t>(ctx_->defaultOEMDEV.dwOvlSrcType));
  // The display text by value, cut to the buffer.
  std::memcpy(options[1].szDisplay, u"Printer", sizeof u"Printer");
  WCHAR text[8];
  EXPECT_EQ(Ovl_GetLocationText(11, text, sizeof text), 1);
  EXPECT_EQ(std::u16string(text), u"Printer");
  // The size is in bytes: room for four characters leaves three plus the terminator.
  EXPECT_EQ(Ovl_GetLocationText(11, text, 4 * sizeof(WCHAR)), 1);
  EXPECT_EQ(std::u16string(text), u"Pri");
  // A non-empty start shows that a miss really clears the buffer.
  text[0] = u'x';
  EXPECT_EQ(Ovl_GetLocationText(12, text, sizeof text), 0);
  EXPECT_EQ(text[0], 0);
  cap_.pOvlForm_Location = nullptr;
  EXPECT_EQ(Ovl_GetLocationText(11, text, sizeof text), 0);
}

}  // namespace
