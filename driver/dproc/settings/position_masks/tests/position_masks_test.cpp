// Staple and punch positions marked against the binding edge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devcap/devcap.h"
#include "page_hooks/tests/page_fixture.h"
#include "position_masks/position_masks.h"

namespace {

class PositionMasks : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ctx->staplePositions = nullptr;  // the module's tables
    ctx->punchPositions = nullptr;
    Cap()->pStaple = List(staples, {"OneStapleLeftTop", "OneStapleLeftAngle0Top", "OneStapleRightTop",
                                    "TwoStaplesLeft", "TwoStaplesRight", "TwoStaplesTop", "TwoStaplesCenter",
                                    "twostaplesleft", "StapleOff"});
    Cap()->pHolePunch = List(punches, {"TwoHolesLeft", "TwoHolesRight", "TwoHolesTop", "ThreeHolesLeft",
                                       "ThreeHolesRight", "ThreeHolesTop", "FourHolesLeft", "FourHolesRight",
                                       "FourHolesTop"});
  }
  void TearDown() override {
    // The capability record must not keep pointers into the vectors, which are destroyed with the
    // fixture after TearDown.
    Cap()->pStaple = nullptr;
    Cap()->pHolePunch = nullptr;
    PageTest::TearDown();
  }
  static DevCapFinishOption *List(std::vector<DevCapFinishOption> &list, std::vector<const char *> keywords) {
    // One zeroed entry more than there are keywords: its empty keyword is where
    // Finish_MarkPositions stops. The model keeps the returned pointer, so the vector must not
    // grow afterwards.
    list.assign(keywords.size() + 1, DevCapFinishOption{});
    for (size_t i = 0; i < keywords.size(); ++i) {
      list[i].h.dwSize = sizeof(DevCapFinishOption);
      std::strncpy(list[i].h.szKeyword, keywords[i], 31);
    }
    return list.data();
  }
  // The keywords marked in a list.
  static std::string Marked(const std::vector<DevCapFinishOption> &list) {
    // Joins the keywords in list order with single spaces, so the expected strings must follow the
    // order used in SetUp.
    std::string s;
    for (const DevCapFinishOption &e : list)
      if (e.h.szKeyword[0] && e.h.dwReserved) s += std::string(s.empty() ? "" : " ") + e.h.szKeyword;
    return s;
  }
  // Finish_MarkPositions never removes a mark, so a test that wants the marks of one edge alone
  // has to clear the lists first.
  void Clear() {
    for (auto &e : staples) e.h.dwReserved = 0;
    for (auto &e : punches) e.h.dwReserved = 0;
  }
  std::vector<DevCapFinishOption> staples, punches;
};

TEST_F(PositionMasks, EachBindingEdgeMarksThePositionsOnTheOtherEdges) {
  // Binding 15 marks the right and top positions, 16 the left and top ones, 17 the left and right
  // ones. With 17 the single staples stay unmarked, as they sit at the top.
  struct Case {
    int binding;
    const char *staples;
    const char *punches;
  } cases[] = {
      {15, "OneStapleRightTop TwoStaplesRight TwoStaplesTop",
       "TwoHolesRight TwoHolesTop ThreeHolesRight ThreeHolesTop FourHolesRight FourHolesTop"},
      {16, "OneStapleLeftTop OneStapleLeftAngle0Top TwoStaplesLeft TwoStaplesTop",
       "TwoHolesLeft TwoHolesTop ThreeHolesLeft ThreeHolesTop FourHolesLeft FourHolesTop"},
      {17, "TwoStaplesLeft TwoStaplesRight",
       "TwoHolesLeft TwoHolesRight ThreeHolesLeft ThreeHolesRight FourHolesLeft FourHolesRight"},
  };
  for (const Case &c : cases) {
    Clear();
    // The code under test gets this value through Paper_GetBindingCode, so the rows hold only
    // while that function gives the same 15, 16 or 17 for the fixture's page.
    Oem().nBinding = static_cast<BYTE>(c.binding);
    EXPECT_EQ(Finish_UpdatePositionMasks(page, &context, 0), 1);
    // The centre staple and a keyword that differs only in case stay unmarked.
    EXPECT_EQ(Marked(staples), c.staples) << c.binding;
    EXPECT_EQ(Marked(punches), c.punches) << c.binding;
  }
}

TEST_F(PositionMasks, ControlIdChoosesTheListAndMarksAccumulate) {
  Oem().nBinding = 15;
  Finish_UpdatePositionMasks(page, &context, 1026);
  EXPECT_NE(Marked(staples), "");
  EXPECT_EQ(Marked(punches), "");
  Finish_UpdatePositionMasks(page, &context, 1050);
  EXPECT_NE(Marked(punches), "");
  // A change of edge without a refresh keeps the earlier marks.
  Oem().nBinding = 16;
  Finish_UpdatePositionMasks(page, &context, 0);
  // Binding 15 marks OneStapleRightTop but not OneStapleLeftTop, and binding 16 does the reverse.
  // Finding both shows that the second edge was added to the first.
  EXPECT_NE(Marked(staples).find("OneStapleRightTop"), std::string::npos);
  EXPECT_NE(Marked(staples).find("OneStapleLeftTop"), std::string::npos);
  // Without this the marks from above would remain, and the check that id 1000 marks nothing would
  // fail.
  Clear();
  Finish_UpdatePositionMasks(page, &context, 1000);
  EXPECT_EQ(Marked(staples) + Marked(punches), "");
}

TEST_F(PositionMasks, AModelBindingOnAllFourEdgesMarksNothingAndLeavesThePicture) {
  HWND area = Control(1199, u"Static");
  ASSERT_NE(area, nullptr);
  Cap()->bCapBindingEdge = 1;
  Oem().nBinding = 15;
  // Empties the update region first, as a page still waiting for its first paint would look like a
  // repaint in the check below.
  ValidateRect(page, nullptr);
  EXPECT_EQ(Finish_UpdatePositionMasks(page, &context, 0), 1);
  EXPECT_EQ(Marked(staples) + Marked(punches), "");
  EXPECT_FALSE(GetUpdateRect(page, nullptr, FALSE));
  // Otherwise the picture area is repainted.
  Cap()->bCapBindingEdge = 0;
  Finish_UpdatePositionMasks(page, &context, 0);
  EXPECT_TRUE(GetUpdateRect(page, nullptr, FALSE));
}

}  // namespace
