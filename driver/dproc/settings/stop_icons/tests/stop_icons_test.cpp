// Information icons placed, collapsed and moved inside My Tab; the tooltip
// tools and texts; the tab captions' tips.
#include <gtest/gtest.h>

#include <string>

#include "commctrl.h"
#include "page_hooks/tests/page_fixture.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"

namespace {

class StopIcons : public pagetest::PageTest {
 protected:
  // Walks the context's hint table up to the record whose controlId is 0, which ends it; null when
  // there is no table or no record for the control.
  HintRecord *Record(int controlId) {
    for (HintRecord *r = Ctx_HintRecords(ctx); r && r->controlId; ++r)
      if (r->controlId == controlId) return r;
    return nullptr;
  }
  // GetWindowRect answers screen coordinates, so both corners are mapped into the page's client
  // area, where the expected places are given.
  RECT Place(int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(page, id), &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&r), 2);
    return r;
  }
};

// Answers one fixed place for any control: top 150 with a scroll offset of 40, so an icon drawn
// through it is expected at 150 - 40 = 110.
int PlaceInMyTab(HWND, int, MyTabItemPlace *out) {
  out->place = {300, 150, 321, 172};
  out->scrollY = 40;
  return 1;
}

TEST_F(StopIcons, IconsGoToTheirRecordedPlaceOrCollapse) {
  ASSERT_NE(Ctx_HintRecords(ctx), nullptr);
  HintRecord *record = Record(1111);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->icon[0], 198);
  EXPECT_EQ(record->icon[1], 199);
  HWND icon = Control(1111, u"Button", BS_OWNERDRAW, {50, 60, 71, 82});
  // Must run before the draws below: it keeps the control's {50, 60, 71, 82} in the record, left
  // in state[0] and bottom in state[3], and a collapsed icon can only come back from there.
  StopIcon_StoreRects(page, Ctx_HintRecords(ctx));
  EXPECT_EQ(record->state[0], 50);
  EXPECT_EQ(record->state[3], 82);
  // Not shown: collapsed and disabled.
  StopIcon_Draw(page, 1111, nullptr, Ctx_HintRecords(ctx));
  EXPECT_EQ(Place(1111).right - Place(1111).left, 0);
  EXPECT_FALSE(IsWindowEnabled(icon));
  EXPECT_EQ(StopIcon_IsHidden(1111), 1);
  // Shown: back at its place and enabled.
  record->shown = 1;
  // The null DRAWITEMSTRUCT keeps painting out of the test; only the placing and enabling are
  // checked.
  StopIcon_Draw(page, 1111, nullptr, Ctx_HintRecords(ctx));
  EXPECT_EQ(Place(1111).left, 50);
  EXPECT_EQ(Place(1111).bottom, 82);
  EXPECT_TRUE(IsWindowEnabled(icon));
  EXPECT_EQ(StopIcon_IsHidden(1111), 0);
  EXPECT_EQ(StopIcon_IsHidden(4242), 1);

  // Inside an active My Tab, at My Tab's place less its scroll offset.
  MyTabBlock block{};
  block.dwMarker = kMyTabMarker;
  // The block is a local of this test, so the pointer to it is cleared again once the My Tab cases
  // are done.
  Work().pMyTabBlock = &block;
  StopIcons_SetMyTabPlaceHook(PlaceInMyTab);
  StopIcon_Draw(page, 1111, nullptr, Ctx_HintRecords(ctx));
  EXPECT_EQ(Place(1111).left, 300);
  EXPECT_EQ(Place(1111).top, 110);
  // Until My Tab keeps places, the record's place holds.
  StopIcons_SetMyTabPlaceHook(nullptr);
  StopIcon_Draw(page, 1111, nullptr, Ctx_HintRecords(ctx));
  EXPECT_EQ(Place(1111).left, 50);
  Work().pMyTabBlock = nullptr;

  // An icon without a record.
  HWND other = Control(1123, u"Button", BS_OWNERDRAW, {0, 0, 10, 10});
  RECT at{5, 6, 26, 28};
  StopIcon_DrawAt(page, 1123, nullptr, &at, 1, 198, 199);
  EXPECT_EQ(Place(1123).left, 5);
  EXPECT_TRUE(IsWindowEnabled(other));
  StopIcon_DrawAt(page, 1123, nullptr, &at, 0, 198, 199);
  EXPECT_EQ(Place(1123).right, 0);
  // The record lives in the context's table and not in this test, so the flag set above is put
  // back.
  record->shown = 0;
}

TEST_F(StopIcons, TooltipToolsCarryTheirTexts) {
  HWND tip = Tip_CreateWindow(page);
  ASSERT_NE(tip, nullptr);
  HWND control = Control(1014);
  ASSERT_NE(Ctx_AllocToolTipText(&ctx->toolTipStrBlock), nullptr);
  ASSERT_NE(Ctx_AllocViewTipsText(&ctx->viewTipsStrBlock), nullptr);
  // Writes a text straight into its entry without a terminator; the zero fill of a new block ends
  // it. n must be below 1000, since the slot is null beyond that.
  auto put = [](HGLOBAL block, int n, const std::u16string &text) {
    auto *t = static_cast<WCHAR *>(GlobalLock(block));
    std::copy(text.begin(), text.end(), Ctx_TextEntrySlot(t, static_cast<DWORD>(n)));
    GlobalUnlock(block);
  };
  // The literal holds a backslash and an "n", not a line feed; the tool's text is expected with
  // the two replaced by a space and a line feed.
  put(ctx->toolTipStrBlock, 7, u"Collate\\ncopies");
  // Adds no tool, which is why exactly one is counted after the next call.
  Tip_AddTextTool(control, tip, -1);
  Tip_AddTextTool(control, tip, 7);
  vx::ui::TooltipState state;
  ASSERT_TRUE(vx::ui::TooltipInfo(tip, &state));
  ASSERT_EQ(state.tools.size(), 1u);
  EXPECT_EQ(state.tools[0].text, u"Collate \ncopies");
  EXPECT_EQ(state.tools[0].flags & TTF_SUBCLASS, static_cast<UINT>(TTF_SUBCLASS));
  EXPECT_EQ(state.maxWidth, 1024);
  EXPECT_EQ(state.initial, 0);
  EXPECT_EQ(state.autoPop, 30000);

  // The icon panel's cell: the watermark line names the sheet's watermark;
  // a model text that asks for a number adds no line.
  Control(1123, u"Button", BS_OWNERDRAW, {100, 200, 300, 260});
  // 13 units are the 12 letters and the terminator.
  std::copy_n(u"CONFIDENTIAL", 13, Oem().WmkInfo.szWmkTitle);
  put(ctx->viewTipsStrBlock, 151, u"Watermark: %s");
  put(ctx->viewTipsStrBlock, 152, u"Watermark %d");
  put(ctx->viewTipsStrBlock, 5, u"Two-sided");
  HWND cells = Tip_CreateWindow(page);
  const RECT cell{10, 0, 42, 32};
  // The order here is the order of the lines. Entry 152 asks for a number and is dropped, so the
  // text ends after "Two-sided" without a further CR LF.
  const int entries[] = {151, 5, 152};
  Tip_AddViewTips(page, cells, &cell, entries, 3);
  ASSERT_TRUE(vx::ui::TooltipInfo(cells, &state));
  ASSERT_EQ(state.tools.size(), 1u);
  EXPECT_EQ(state.tools[0].text, u"Watermark: CONFIDENTIAL\r\nTwo-sided");
  // The cell is relative to control 1123, which stands at (100, 200): left 10 + 100 = 110, top 0 +
  // 200 = 200, right 42 + 100 = 142.
  EXPECT_EQ(state.tools[0].rect.left, 110);
  EXPECT_EQ(state.tools[0].rect.top, 200);
  EXPECT_EQ(state.tools[0].rect.right, 142);
  Ctx_FreeToolTipText(&ctx->toolTipStrBlock);
  Ctx_FreeViewTipsText(&ctx->viewTipsStrBlock);
}

TEST_F(StopIcons, TabTipsMatchTheWholeCaption) {
  HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 30, page, nullptr, nullptr,
                             nullptr);
  ASSERT_NE(tab, nullptr);
  // The first two differ only in case, so a comparison that ignored case would give the second tab
  // a tip as well.
  const char16_t *captions[] = {u"Basics", u"basics", u"Layout"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<WCHAR *>(captions[i]);
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  TabTipRecord *records = ctx->tabTipRecords;
  ASSERT_NE(records, nullptr);
  // Record 1 serves the tab at index 0, so the tip has to be found by caption and not by position.
  // The count of 7 includes the terminator.
  std::copy_n(u"Basics", 7, records[1].caption);
  std::copy_n(u"The basics.", 12, records[1].tip);
  EXPECT_EQ(TabTip_FindText(tab, -1), nullptr);
  ASSERT_NE(TabTip_FindText(tab, 0), nullptr);
  EXPECT_EQ(std::u16string(TabTip_FindText(tab, 0)), u"The basics.");
  EXPECT_EQ(TabTip_FindText(tab, 1), nullptr);  // the case differs
  EXPECT_EQ(TabTip_FindText(tab, 2), nullptr);  // no caption read for it
  // Empties the record again, as the table belongs to the context.
  records[1].caption[0] = 0;
  records[1].tip[0] = 0;
}

}  // namespace
