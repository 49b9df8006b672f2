// The custom paper sizes a model allows, and the limits of the custom width
// and length fields that follow them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "edit_limits/edit_limits.h"
#include "paper/custom_size.h"
#include "paper/index_paper.h"
#include "features/option_records.h"
#include "features/builtin_list_ids.h"
#include "per_page/per_page_lists.h"
#include "temp_sysroot.h"

namespace {

struct Ranges {
  // Index 0 is the minimum and index 1 the maximum of each pair.
  uint16_t stdW[2], stdL[2], longW[2], longL[2], largeW[2], largeL[2];
  int32_t boundW[2], boundL[2];
};

// The switches are set apart from the ranges, so a case can carry a long-length or large range
// that is present but turned off. Fields not named here stay zero.
CmnDevCap CapOf(const Ranges& r, bool useLong, bool useLarge) {
  CmnDevCap c{};
  c.wUserPaperWidthMin = r.stdW[0], c.wUserPaperWidthMax = r.stdW[1];
  c.wUserPaperLengthMin = r.stdL[0], c.wUserPaperLengthMax = r.stdL[1];
  c.wUserLongLengthPaperWidthMin = r.longW[0], c.wUserLongLengthPaperWidthMax = r.longW[1];
  c.wUserLongLengthPaperLengthMin = r.longL[0], c.wUserLongLengthPaperLengthMax = r.longL[1];
  c.wUserLargePaperWidthMin = r.largeW[0], c.wUserLargePaperWidthMax = r.largeW[1];
  c.wUserLargePaperLengthMin = r.largeL[0], c.wUserLargePaperLengthMax = r.largeL[1];
  c.nUserPaperWidthMin = r.boundW[0], c.nUserPaperWidthMax = r.boundW[1];
  c.nUserPaperLengthMin = r.boundL[0], c.nUserPaperLengthMax = r.boundL[1];
  c.bCapUseLongLengthPaper = useLong;
  c.bCapUseLargeCustomPaper = useLarge;
  return c;
}

TEST(CustomSizeRange, StandardRangeWidenedByLongLengthWithinTheBounds) {
  // Standard 1000-2970 x 1480-4320; long length 1200-3048 x 4880-12000;
  // large 800-3300 x 1000-4830; bounds 900-3048 x 1480-12000.
  const Ranges r{{1000, 2970}, {1480, 4320}, {1200, 3048}, {4880, 12000}, {800, 3300}, {1000, 4830},
                 {900, 3048},  {1480, 12000}};
  // A long-length range reaching past the bounds, and a standard range below them.
  const Ranges wide{{500, 2970}, {1000, 4320}, {1000, 3500}, {4880, 13000}, {0, 0}, {0, 0}, {900, 3048}, {1480, 12000}};
  // In the "clamped" case the widened width 500 to 3500 is cut to 900 to 3048, and the length 1000
  // to 13000 to 1480 to 12000. With the long length off, the same ranges keep the standard maxima
  // 2970 and 4320, and only the minima are raised.
  struct Case {
    const char* what;
    Ranges ranges;
    bool useLong, useLarge;
    SIZE min, max;
  } cases[] = {
      {"standard only", r, false, false, {1000, 1480}, {2970, 4320}},
      {"large custom paper never widens", r, false, true, {1000, 1480}, {2970, 4320}},
      {"long length widens", r, true, false, {1000, 1480}, {3048, 12000}},
      {"long length and large", r, true, true, {1000, 1480}, {3048, 12000}},
      {"clamped to the bounds", wide, true, false, {900, 1480}, {3048, 12000}},
      {"standard below the bounds", wide, false, false, {900, 1480}, {2970, 4320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CmnDevCap cap = CapOf(c.ranges, c.useLong, c.useLarge);
    // Starting from -1, which no case expects, shows up an output that was never written.
    SIZE min{-1, -1}, max{-1, -1};
    Paper_GetCustomSizeRange(nullptr, nullptr, &cap, &min, &max);
    EXPECT_EQ(min.cx, c.min.cx);
    EXPECT_EQ(min.cy, c.min.cy);
    EXPECT_EQ(max.cx, c.max.cx);
    EXPECT_EQ(max.cy, c.max.cy);
  }
  // Null outputs are skipped; no capability record writes nothing.
  const CmnDevCap cap = CapOf(r, true, false);
  SIZE max{-1, -1};
  Paper_GetCustomSizeRange(nullptr, nullptr, &cap, nullptr, &max);
  EXPECT_EQ(max.cx, 3048);
  SIZE untouched{-1, -1};
  Paper_GetCustomSizeRange(nullptr, nullptr, nullptr, &untouched, &untouched);
  EXPECT_EQ(untouched.cx, -1);
}

int NoUi(const char*) { return 0; }

// The sample series: its standard custom width starts above the custom
// paper entry's smallest width, and its long-length paper reaches the
// entry's greatest length.  The custom width and length fields take that
// range, not the entry's bounds.
TEST(CustomSizeRange, SampleModelAndItsCustomSizeFields) {
  // The model file is read from beside the test module; an empty read stops the test before a
  // context is made.
  std::ifstream in(vx::test::ModuleDir() + "/VORDEX_D.QMD", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  ModelInstanceSlot slot{};
  void* block = CtxHeap_Alloc(Ctx_BlockBytes());
  slot.context = static_cast<ModelContext*>(block);
  Ctx_InitDefaults(&slot);
  // Kept so that the context current before this test can be put back at the end.
  ModelContext* previous = Ctx_Current();
  Ctx_SetCurrent(slot.context);
  QmdFile* file = Qmd_OpenImage(bytes.data(), bytes.size(), u"VX-C4030");
  ASSERT_NE(file, nullptr);
  DevCapEnv env;
  env.isUITypeEnabled = NoUi;
  // The tray table belongs to the slot's context, so the context must be set up before the
  // capability record is loaded.
  env.inTrayTable = slot.context->trayRecords;
  CmnDevCap* cap = Load_CmnDevCapEx(file, env);
  ASSERT_NE(cap, nullptr);
  ASSERT_TRUE(cap->bCapUseLongLengthPaper);
  EXPECT_EQ(cap->nUserPaperWidthMin, 900) << "the custom paper entry's bounds";
  SIZE min{}, max{};
  Paper_GetCustomSizeRange(nullptr, nullptr, cap, &min, &max);
  EXPECT_EQ(min.cx, 1000);
  EXPECT_EQ(min.cy, 1480);
  EXPECT_EQ(max.cx, 3048);
  EXPECT_EQ(max.cy, 12000);

  // The limits are built from the open file and the loaded record, so both must still exist here.
  TBLimit_Load(file, cap);
  const TBLimitInfo* width = TBLimit_Find(1555);
  const TBLimitInfo* length = TBLimit_Find(1559);
  ASSERT_NE(width, nullptr);
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(width->range.minimum, 1000);
  EXPECT_EQ(width->range.maximum, 3048);
  EXPECT_EQ(length->range.minimum, 1480);
  EXPECT_EQ(length->range.maximum, 12000);
  // Freed only after the last use of `width` and `length`, which were obtained from these limits.
  TBLimit_Free();

  Delete_CmnDevCap(cap);
  Qmd_Close(file);
  // The earlier context becomes current again before the block is released and freed, so the
  // current pointer does not refer to freed memory.
  Ctx_SetCurrent(previous);
  Ctx_Release(&slot);
  CtxHeap_Free(block);
}

}  // namespace

namespace {

TEST(IndexPaper, DefaultsFollowTheModelsTabPaperAndLanguage) {
  ModelContext* ctx = Ctx_Current();
  CmnDevCap* saved = ctx->devCap;
  // Saved by value, since the test changes both the paper id and the nine values of the live
  // context.
  const DefaultPaperRecord savedPaper = ctx->defaultPaper;
  CmnDevCap cap{};
  // Three records for two rows: the last one stays zero, and its zero size and empty keyword end
  // the walk.
  std::vector<DevCapTabPaper> tabs(3);
  const struct {
    const char* key;
    LONG id, w, h, offset;
  } rows[2] = {{"A4Tab", 9, 2230, 2970, 130}, {"LetterTab", 1, 2286, 2794, 127}};
  for (int i = 0; i < 2; ++i) {
    // The walk steps by this size, so it must equal the real record size for the second row to be
    // reached.
    tabs[i].h.dwSize = sizeof(DevCapTabPaper);
    strcpy(tabs[i].h.szKeyword, rows[i].key);
    tabs[i].h.nValue = rows[i].id;
    tabs[i].sizes[0] = rows[i].w, tabs[i].sizes[1] = rows[i].h, tabs[i].sizes[2] = rows[i].offset;
  }
  cap.pTabPaperPaperSize = tabs.data();
  cap.nTabPaperTextPosDefault = 3;
  cap.nCountry = 17;
  ctx->devCap = &cap;
  // Id 1 is the second row, so the lookup has to step past the record with id 9 first.
  ctx->defaultPaper.paperId = 1;
  Ctx_InitUiDefaults();
  // The first four values come from the LetterTab row, 5 is fixed, 15, 15 and 5 follow from id 1,
  // and the last 3 is nTabPaperTextPosDefault.
  const int32_t letter[9] = {1, 2286, 2794, 127, 5, 15, 15, 5, 3};
  EXPECT_EQ(memcmp(ctx->defaultPaper.values, letter, sizeof letter), 0);
  char16_t face[32];
  // The fixed byte offset also pins the place of the font name within the per-page entry.
  memcpy(face, ctx->defaultPerPageEntry + 488, sizeof face);
  EXPECT_EQ(std::u16string(face), u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  // A country other than 17 selects Arial, which must replace the longer face written before.
  cap.nCountry = 9;
  ctx->defaultPaper.paperId = 11;  // no tab paper of that id: the values stay
  Ctx_InitUiDefaults();
  EXPECT_EQ(memcmp(ctx->defaultPaper.values, letter, sizeof letter), 0);
  memcpy(face, ctx->defaultPerPageEntry + 488, sizeof face);
  EXPECT_EQ(std::u16string(face), u"Arial");

  PerPageList list{};
  // Eight bytes are the four letters; the terminator comes from the zeroed list.
  memcpy(list.name, u"Mine", 8);
  EXPECT_EQ(Paper_GetDefaultRecord(&list, 1), 0) << "a named list is left alone";
  // Packed record fields are compared by value (+), never bound to a reference.
  EXPECT_EQ(+list.tabPaper[0], 0);
  // `cap` and `tabs` are locals, so the context must stop pointing at them before the test
  // returns.
  ctx->devCap = saved;
  ctx->defaultPaper = savedPaper;
}

// An unnamed list takes the model's name of its number, whole up to the
// 16 characters a list name holds.
TEST(IndexPaper, DefaultListNamesKeepAllSixteenCharacters) {
  ModelContext* ctx = Ctx_Current();
  // One record more than there are names; the zeroed fourth ends the walk.
  std::vector<OptionTextRecord> names(4);
  // "Per Page List 10" has exactly 16 characters. "Per Page List 100" has 17 and loses its last
  // zero, so the first two cases expect the same name.
  const std::u16string texts[3] = {u"Per Page List 10", u"Per Page List 100", u"Short"};
  for (int i = 0; i < 3; ++i) {
    names[i].head.size = sizeof(OptionTextRecord);
    snprintf(names[i].head.keyword, sizeof names[i].head.keyword, "PerPageList%d", i + 1);
    names[i].head.value = i + 1;
    // Copied without a terminator, which the zeroed record supplies.
    memcpy(names[i].text, texts[i].c_str(), texts[i].size() * 2);
  }
  // List ids run on across two arrays: ids from kFirstRunListCount up are found in the second one,
  // counted from its start.
  void** slot = BL_PerPageListNames < kFirstRunListCount ? &ctx->firstRunLists[BL_PerPageListNames]
                                                         : &ctx->secondRunLists[BL_PerPageListNames - kFirstRunListCount];
  void* saved = *slot;
  *slot = names.data();
  const struct {
    int n;
    const char16_t* name;
  } cases[] = {{1, u"Per Page List 10"}, {2, u"Per Page List 10"}, {3, u"Short"}};
  // Each case needs a fresh list, because a list that already has a name is left alone.
  for (const auto& c : cases) {
    PerPageList list{};
    EXPECT_EQ(Paper_GetDefaultRecord(&list, c.n), 1);
    EXPECT_EQ(std::u16string(list.name), c.name) << c.n;
  }
  *slot = saved;
}

}  // namespace
