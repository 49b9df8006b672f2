// The settings fix-ups on a document sheet of the UI core and on plain
// settings records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "fixups/fixups.h"
#include "records/sheet_state.h"
#include "temp_sysroot.h"

namespace {

// Fixture that lends the shared model context a capability table of its own and builds a document
// sheet around one settings record. The page leads to the state through `lParam`, the state to
// `work_`, and `dm_` points into `work_`, so the sheet forms and the "Of" forms act on the same
// record and a test may mix them.
class Fixups : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = Ctx_Static();
    saved_ = ctx_->devCap;
    // Kept by value, since a test can reach the defaults inside the context itself; the capability
    // table is only swapped by pointer.
    savedDefaults_ = ctx_->defaultOEMDEV;
    ctx_->devCap = &cap_;
    papers_.resize(3);
    Paper(0, "A4", 9);
    Paper(1, "UserPaper", 256);
    cap_.pPaperSize = papers_.data();
    // A staple option (value 3) with a variant for the left binding (15 ->
    // 5), and the option of value 5.
    staples_.resize(3);
    // Two options are filled in; the third entry stays zeroed after the resize.
    staples_[0].h.dwSize = sizeof(DevCapFinishOption);
    strcpy(staples_[0].h.szKeyword, "TwoStaples");
    staples_[0].h.nValue = 3;
    staples_[0].binding[0] = {{1, 0, 5, 0}};
    staples_[1].h.dwSize = sizeof(DevCapFinishOption);
    strcpy(staples_[1].h.szKeyword, "TwoStaplesOther");
    staples_[1].h.nValue = 5;
    cap_.pStaple = staples_.data();
    // Punch positions read the staple entries, so a value absent from one list is absent from
    // both.
    cap_.pHolePunch = staples_.data();
    state_->wMarker = kSheetMarkerDocument;
    state_->hPrinter = INVALID_HANDLE_VALUE;
    state_->pWorkDevMode = work_.get();
    page_.lParam = reinterpret_cast<LPARAM>(state_.get());
    dm_ = &work_->docDMode.oemDev;
    dm_->nOrientation = 1;
    dm_->nPaperSize = 9;
    dm_->nOutPaperSize = kOutPaperSameAsIn;
    dm_->nDuplex = 1;
    // With portrait this resolves to 15, the left binding, the one for which option 3 has a
    // variant.
    dm_->nBinding = kBindingAuto;
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the shared context does not keep a pointer to the
    // dead `cap_`.
    ctx_->devCap = saved_;
    ctx_->defaultOEMDEV = savedDefaults_;
  }
  void Paper(size_t i, const char* key, LONG id) {
    strcpy(papers_[i].h.szKeyword, key);
    papers_[i].h.nValue = id;
  }
  vx::test::TempSysRoot root_;
  ModelContext* ctx_ = nullptr;
  CmnDevCap cap_{};
  CmnDevCap* saved_ = nullptr;
  OEMDEV savedDefaults_{};
  std::vector<DevCapPaperSize> papers_;
  std::vector<DevCapFinishOption> staples_;
  std::unique_ptr<SheetState> state_ = std::make_unique<SheetState>();
  std::unique_ptr<WorkDevMode> work_ = std::make_unique<WorkDevMode>();
  PageContext page_{};
  OEMDEV* dm_ = nullptr;
};

// Each row sets all the inputs, so the rows do not depend on their order. A code that already fits
// the orientation stays, one of the other orientation is exchanged, and one outside the layout's
// range falls back to a default, as 6 does for 2-up portrait.
TEST_F(Fixups, PageLayoutFollowsTheSheet) {
  struct Case {
    BYTE bNup, nNup, orientation, layout, want;
  } cases[] = {
      {1, 1, 1, 3, 1},  // 2-up portrait: BottomToTop becomes RightToLeft
      {1, 1, 1, 0, 0},  {1, 1, 1, 6, 0},
      {1, 1, 2, 1, 3},  // 2-up landscape: RightToLeft becomes BottomToTop
      {1, 1, 2, 5, 2},
      {1, 2, 1, 0, 4},  // 4-up
      {1, 2, 1, 7, 7},
      {1, 7, 1, 3, 3},  // poster: left alone
      {0, 1, 1, 3, 3},  // no N-up
  };
  for (const Case& c : cases) {
    dm_->bNup = c.bNup, dm_->nNup = c.nNup, dm_->nOrientation = c.orientation, dm_->nPageLayout = c.layout;
    // The expected answer comes from the row itself: 3 to 1 must answer 1, 0 to 0 must answer 0.
    EXPECT_EQ(Fix_PageLayout(&page_), c.layout != c.want ? 1 : 0);
    EXPECT_EQ(dm_->nPageLayout, c.want) << int(c.nNup) << "/" << int(c.orientation) << "/" << int(c.layout);
  }
}

// The edge capability starts at zero, so the same record gives two results: the sheet form keeps
// 3, while the "Of" form replaces it by the automatic code. 16 lies within 14 to 17 and stays.
TEST_F(Fixups, BindingPerModel) {
  dm_->nBinding = 3;
  EXPECT_EQ(Fix_Binding(&page_), 0) << "the sheet form applies only with four binding edges";
  EXPECT_EQ(dm_->nBinding, 3);
  EXPECT_EQ(Fix_BindingOf(dm_), 1);
  EXPECT_EQ(dm_->nBinding, kBindingAuto);
  dm_->nBinding = 16;
  EXPECT_EQ(Fix_BindingOf(dm_), 0);

  // From here the four edges apply. An automatic 14 becomes edge 0 on a portrait sheet and 2 on a
  // landscape one, and an edge of the wrong side moves to its counterpart: 5 to 7 in portrait, 6
  // to 4 in landscape.
  cap_.bCapBindingEdge = 1;
  struct Case {
    BYTE bNup, nNup, orientation, binding, want;
  } cases[] = {
      {0, 0, 1, 2, 0},  {0, 0, 1, 14, 0}, {0, 0, 1, 5, 7},  {0, 0, 1, 6, 6},
      {1, 1, 2, 2, 0},                   // 2-up landscape lies portrait
      {0, 0, 2, 14, 2}, {0, 0, 2, 6, 4}, {0, 0, 2, 3, 3},
      {1, 6, 1, 9, 9},                   // N-up class above 5: unchanged
  };
  for (const Case& c : cases) {
    dm_->bNup = c.bNup, dm_->nNup = c.nNup, dm_->nOrientation = c.orientation, dm_->nBinding = c.binding;
    Fix_Binding(&page_);
    EXPECT_EQ(dm_->nBinding, c.want) << int(c.orientation) << "/" << int(c.binding);
  }
}

TEST_F(Fixups, StapleAndPunchAnswerOnlyARealChange) {
  // Portrait with automatic binding gives 15, and option 3 has 5 as its variant there, so the
  // position moves from 3 to 5.
  dm_->nStapleMode = 3;
  EXPECT_EQ(Fix_StapleMode(&page_), 1);
  EXPECT_EQ(dm_->nStapleMode, 5);
  staples_[0].h.nValue = 5;  // the variant is the value it already has
  EXPECT_EQ(Fix_StapleMode(&page_), 0);
  // A variant the list does not offer leaves the position as it is, so that
  // the list keeps a choice.
  staples_[0].h.nValue = 3;
  // No option now has the value 5, so the variant found for 3 cannot be selected.
  staples_[1].h.nValue = 6;
  dm_->nStapleMode = 3;
  EXPECT_EQ(Fix_StapleMode(&page_), 0);
  EXPECT_EQ(dm_->nStapleMode, 3);
  staples_[1].h.nValue = 5;
  dm_->nPunchNum = 9;  // not in the table
  EXPECT_EQ(Fix_PunchNum(dm_), 0);
  EXPECT_EQ(dm_->nPunchNum, 9);
  dm_->nStapleMode = 5;
  dm_->nOrientation = 2;  // landscape binds at the top: no variant for 17
  EXPECT_EQ(Fix_StapleModeOf(dm_), 0);
}

// Portrait uses the orders 1 and 2, landscape 3 and 4, and the pairs correspond: 2 becomes 4 when
// the sheet turns. A value outside both pairs takes the first of the orientation, so 0 gives 1 in
// portrait and 9 gives 3 in landscape.
TEST_F(Fixups, BookletOrderAndLayoutMode) {
  struct Order {
    BYTE orientation, order, want;
  } orders[] = {{1, 2, 2}, {2, 2, 4}, {2, 1, 3}, {1, 3, 1}, {2, 4, 4}, {1, 0, 1}, {2, 9, 3}};
  for (const Order& c : orders) {
    dm_->nOrientation = c.orientation, dm_->nBookletOrder = c.order;
    Fix_BookletOrder(&page_);
    EXPECT_EQ(dm_->nBookletOrder, c.want) << int(c.orientation) << "/" << int(c.order);
  }
  // Modes 4 and 5 belong to portrait, 2 and 3 to landscape, and they are exchanged in order; mode
  // 1 suits both and stays.
  struct Mode {
    BYTE orientation, mode, want;
  } modes[] = {{2, 4, 2}, {2, 5, 3}, {1, 2, 4}, {1, 3, 5}, {1, 1, 1}, {2, 1, 1}};
  for (const Mode& c : modes) {
    dm_->nOrientation = c.orientation, dm_->nLayoutMode = c.mode;
    Fix_LayoutMode(&page_);
    EXPECT_EQ(dm_->nLayoutMode, c.want) << int(c.orientation) << "/" << int(c.mode);
  }
}

TEST_F(Fixups, RunnerWorksOnACopyAndLeavesTheSheetAsItWas) {
  // A full copy, compared byte by byte at the end, so a change to any field of the sheet's section
  // shows.
  const OEMDEV before = *dm_;
  auto copy = std::make_unique<OEMDEV>(*dm_);
  // Only the copy turns to landscape, which makes its order 1 a portrait value and gives the
  // runner something to change to 3.
  copy->nOrientation = 2;
  copy->nBookletOrder = 1;
  copy->nColorMode = 3;
  cap_.bCapBookletPrint = 0;
  EXPECT_EQ(Fix_DevModeSettings(&page_, copy.get()), 1);
  EXPECT_EQ(copy->nBookletOrder, 3);
  EXPECT_EQ(memcmp(dm_, &before, sizeof before), 0);
  // Nothing to fix: 0, whatever the monochrome step does.
  EXPECT_EQ(Fix_DevModeSettings(&page_, copy.get()), 0);
  // A null copy is answered with 0 instead of being read.
  EXPECT_EQ(Fix_DevModeSettings(&page_, nullptr), 0);
  EXPECT_EQ(Fix_NupForHost(&page_), 0) << "a sheet of the UI core";
}

TEST_F(Fixups, WatermarkNames) {
  WatermarkRecord record{};
  WmkListEntry entry{};
  // 12 bytes are the five letters and the terminator, two bytes each.
  memcpy(record.szWmkTitle, u"Draft", 12);
  memcpy(entry.name, u"Draft", 12);
  EXPECT_EQ(Wmk_IsSameName(&entry, &record), 1) << "both keys empty: by title";
  strcpy(record.szKey, "WM_Draft");
  EXPECT_EQ(Wmk_IsSameName(&entry, &record), 0) << "only one key";
  // Takes over the key too, so the next comparison goes by key.
  Wmk_SetName(&entry, &record, 1);
  EXPECT_EQ(entry.kind, 1);
  EXPECT_EQ(Wmk_IsSameName(&entry, &record), 1);
  // The titles are still equal, but with a key on both sides they no longer count.
  strcpy(entry.key, "WM_Other");
  EXPECT_EQ(Wmk_IsSameName(&entry, &record), 0);

  // A face the screen lacks gives way to the model's watermark face.
  const WatermarkRecord savedDefault = ctx_->defaultWatermark;
  // The 18 bytes copied next are the nine letters without a terminator; the cleared field supplies
  // it. The 42 bytes of the record's face rely on its zero initialisation in the same way.
  memset(ctx_->defaultWatermark.szFontName, 0, sizeof ctx_->defaultWatermark.szFontName);
  memcpy(ctx_->defaultWatermark.szFontName, u"ModelFace", 18);
  memcpy(record.szFontName, u"No Such Face Anywhere", 42);
  Font_EnsureDisplayFace(&record);
  WCHAR face[32];
  memcpy(face, record.szFontName, sizeof face);
  EXPECT_EQ(std::u16string(face), u"ModelFace");
  // The context is shared with other tests, so the default goes back once the face has been read.
  ctx_->defaultWatermark = savedDefault;
  Font_EnsureDisplayFace(nullptr);
}

// Strings are copied without their terminators into a zeroed record, so each title and text must
// be shorter than its field.
WatermarkRecord Mark(const char* key, const char16_t* title, const char16_t* text, WORD size) {
  WatermarkRecord r{};
  strncpy(r.szKey, key, sizeof r.szKey - 1);
  const std::u16string t = title, x = text;
  memcpy(r.szWmkTitle, t.c_str(), t.size() * 2);
  memcpy(r.szWmkStr, x.c_str(), x.size() * 2);
  r.wSize = size;
  return r;
}

// Built with the production function, so key, title and kind are laid out as the lookup expects
// them.
WmkListEntry Row(const WatermarkRecord& r, int32_t kind) {
  WmkListEntry e{};
  Wmk_SetName(&e, &r, kind);
  return e;
}

std::u16string TitleOf(const OEMDEV* dm) {
  WCHAR title[32];
  memcpy(title, dm->WmkInfo.szWmkTitle, sizeof title);
  // Ends a title that fills all 32 characters, which would otherwise be read past the array.
  title[31] = 0;
  return title;
}

// The settings' watermark against the sheet's lists: a public and a private
// watermark of the same title each found in their own table.
TEST_F(Fixups, WatermarkSelectionFollowsTheSheetLists) {
  // Two records share the title "Same" and have no key, so only the row's `kind` tells which table
  // to search. The order list mixes the tables: row 1 is private, row 2 public.
  std::vector<WatermarkRecord> pub = {Mark("WM_Secret", u"Secret", u"SECRET", 72), Mark("", u"Same", u"public", 40)};
  std::vector<WatermarkRecord> priv = {Mark("", u"Same", u"private", 30)};
  std::vector<WmkListEntry> order = {Row(pub[0], 1), Row(priv[0], 0), Row(pub[1], 1)};
  SheetWatermarks& w = state_->sheetArea.workArea.watermarks;
  w.pPublic = pub.data(), w.nPublic = 2, w.pPrivate = priv.data(), w.nPrivate = 1;
  w.pOrder = order.data(), w.nOrder = 3;

  // Position and record start out of step in most rows. With the watermark on, private "Same" at
  // position 0 moves the position to 1; the edited text equals no record, so row 2 overwrites it.
  // Position 7 in a list of three falls back to row 0.
  struct Case {
    const char* what;
    BYTE on;
    WORD pos;
    WatermarkRecord info;
    WORD wantPos;
    const char16_t* wantTitle;
    const char16_t* wantText;
  } cases[] = {
      {"on: the row whose record equals the settings", 1, 0, priv[0], 1, u"Same", u"private"},
      {"on: the public one of the same title", 1, 1, pub[1], 2, u"Same", u"public"},
      {"on, no equal record: the row at the position", 1, 2, Mark("", u"Same", u"edited", 30), 2, u"Same", u"public"},
      {"off: the row at the position gives its record", 0, 1, Mark("", u"x", u"y", 1), 1, u"Same", u"private"},
      {"off, beyond the list: row 0", 0, 7, Mark("", u"x", u"y", 1), 0, u"Secret", u"SECRET"},
  };
  for (const Case& c : cases) {
    dm_->bWmk = c.on;
    dm_->wWmkListPos = c.pos;
    dm_->WmkInfo = c.info;
    Wmk_SyncSelection(&page_, dm_);
    EXPECT_EQ(dm_->wWmkListPos, c.wantPos) << c.what;
    EXPECT_EQ(TitleOf(dm_), c.wantTitle) << c.what;
    WCHAR text[129];
    memcpy(text, dm_->WmkInfo.szWmkStr, sizeof text);
    EXPECT_EQ(std::u16string(text), c.wantText) << c.what;
  }

  // A row whose record is gone, and an empty list, change nothing.
  std::vector<WmkListEntry> stale = {Row(Mark("WM_Gone", u"Gone", u"", 1), 1)};
  // Position 5 lies beyond the single row, so row 0 is tried, but neither table holds its key; the
  // position must then stay 5 rather than become 0.
  w.pOrder = stale.data(), w.nOrder = 1;
  dm_->bWmk = 0, dm_->wWmkListPos = 5, dm_->WmkInfo = pub[1];
  Wmk_SyncSelection(&page_, dm_);
  EXPECT_EQ(dm_->wWmkListPos, 5);
  w.pOrder = nullptr, w.nOrder = 0;
  Wmk_SyncSelection(&page_, dm_);
  EXPECT_EQ(dm_->wWmkListPos, 5);
  EXPECT_EQ(TitleOf(dm_), u"Same");
  // The lists point into this test's vectors, which go before `state_` does.
  w = SheetWatermarks{};
}

}  // namespace
