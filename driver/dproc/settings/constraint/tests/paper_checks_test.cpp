// Custom paper classes, custom media mapping, tray validation, resolution
// tests and classes, option marks and page hints.
#include "constraint/engine/cst_binding.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/engine/cst_paper.h"
#include "cst_fixture.h"
#include "rules.h"
#include "text_blocks/text_block.h"

namespace {

using csttest::CstTest;

// Checks how custom paper sizes, custom media, resolutions, option marks and page hints are judged
// against a loaded sample model. SetUp builds the sample first and then overwrites its paper
// limits, so that the three size classes do not overlap in length: up to 4320, 4330 to 6000, and
// 6010 to 12000 tenths of a millimetre. It also fills two paper lists and ties them, together with
// the job in dm, to page. The tests change dm and the context step by step, so later expectations
// depend on earlier assignments.
class Paper : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    LoadSample(u"VX-C4030");
    Build();
    CmnDevCap* cap = ctx->devCap;
    // Standard custom sizes up to 297 x 432 mm, extended lengths to 600 mm,
    // long paper to 1200 mm.
    cap->nUserPaperWidthMin = 900, cap->nUserPaperWidthMax = 3048;
    cap->nUserPaperLengthMin = 1480, cap->nUserPaperLengthMax = 12000;
    cap->wUserPaperWidthMin = 900, cap->wUserPaperWidthMax = 2970;
    cap->wUserPaperLengthMin = 1480, cap->wUserPaperLengthMax = 4320;
    cap->bCapUseLongLengthPaper = 1;
    cap->wUserLongLengthPaperWidthMin = 2100, cap->wUserLongLengthPaperWidthMax = 2970;
    cap->wUserLongLengthPaperLengthMin = 4330, cap->wUserLongLengthPaperLengthMax = 6000;
    cap->bCapUseLargeCustomPaper = 1;
    cap->wUserLargePaperWidthMin = 2100, cap->wUserLargePaperWidthMax = 3048;
    cap->wUserLargePaperLengthMin = 6010, cap->wUserLargePaperLengthMax = 12000;
    // One entry for each class: 2100 x 9000 falls in class 3, 2000 x 2000 in class 1, and the 2970
    // x 5000 server form in class 2.
    papers[0] = Entry("Custom1", 512, 2100, 9000);
    papers[1] = Entry("Custom2", 513, 2000, 2000);
    forms[0] = Entry("ServerForm", 0x1003, 2970, 5000);
    work.customPapers = papers;
    work.serverForms = forms;
    page.dm = &dm;
    page.work = &work;
  }
  // The head stores the size of the whole entry, because the list is also handed out as plain
  // option records through the head's address, where the pointer type alone would give too short a
  // step.
  static PaperListEntry Entry(const char* name, int32_t value, int32_t w, int32_t l) {
    PaperListEntry e{};
    e.head.size = sizeof e;
    strncpy(e.head.keyword, name, 31);
    e.head.value = value;
    e.width = w;
    e.height = l;
    return e;
  }
  OEMDEV dm{};
  PaperListEntry papers[4]{};
  PaperListEntry forms[2]{};
  PageWorkArea work{};
  CstPage page{};
};

// Width and length must both fit the same class. 3048 is too wide for classes 1 and 2 (limit 2970)
// but fits class 3, while a width of 500 is under the minimum of 900 and a length of 13000 is over
// the maximum of 12000, so both give 0.
TEST_F(Paper, SizeClasses) {
  struct Case {
    int32_t w, l;
    int cls;
  };
  for (const Case& c : {Case{2100, 2970, 1}, Case{2100, 5000, 2}, Case{2100, 9000, 3}, Case{500, 2970, 0},
                        Case{3048, 9000, 3}, Case{2100, 13000, 0}})
    EXPECT_EQ(Paper_ClassifyCustomSize(ctx->devCap, c.w, c.l), c.cls) << c.w << "x" << c.l;
}

// The paper value decides where the size comes from: 256 takes the job's own user size, and 512 is
// looked up as a slot in customPapers, which counts only once the lists are built. Fixed paper 9
// does not match, although the job still carries a user size of 2100 x 2970 that would fit.
TEST_F(Paper, JobPaperInAClass) {
  struct Case {
    const char* name;
    int16_t paper;
    int16_t userW, userL;
    int built;
    int32_t option;
    int match, slot;
  };
  const Case cases[] = {
      {"user long paper", 256, 2100, 9000, 1, CST_OPT_USERLARGE, 1, 0},
      {"user long paper is no standard size", 256, 2100, 9000, 1, CST_OPT_USERPAPER, 0, 0},
      {"user standard size", 256, 2100, 2970, 0, CST_OPT_USERPAPER, 1, 0},
      {"slot of long paper", 512, 0, 0, 1, CST_OPT_USERLARGE, 1, 1},
      {"slot without lists", 512, 0, 0, 0, CST_OPT_USERLARGE, 0, 1},
      {"slot not in the list", 515, 0, 0, 1, CST_OPT_USERPAPER, 0, 1},
      {"fixed paper", 9, 2100, 2970, 1, CST_OPT_USERPAPER, 0, 0},
  };
  for (const Case& c : cases) {
    dm.nPaperSize = c.paper;
    dm.sizInUserDefPaperMM = {c.userW, c.userL};
    work.customListsBuilt = c.built;
    // Starting from -5 shows that the slot result is written on a mismatch too: 515 has no list
    // entry, yet it is still reported as a slot.
    int32_t slot = -5;
    EXPECT_EQ(Cst_MatchCustomPaperClass(&page, ctx->devCap, u"PaperSize", c.option, &dm, &slot), c.match) << c.name;
    EXPECT_EQ(slot, c.slot) << c.name;
  }
  // The output side reads the output paper and the server forms.
  work.customListsBuilt = 1;
  // This is the server form of 2970 x 5000, whose length lies within 4330 to 6000. The slot
  // pointer may be null, and an item that holds no paper size, such as InTray, gives 0 for the
  // same job.
  dm.nOutPaperSize = 0x1003;
  EXPECT_EQ(Cst_MatchCustomPaperClass(&page, ctx->devCap, u"OutPaperSize", CST_OPT_USERLONG, &dm, nullptr), 1);
  EXPECT_EQ(Cst_MatchCustomPaperClass(&page, ctx->devCap, u"InTray", CST_OPT_USERLONG, &dm, nullptr), 0);

  // Long paper for the built-in rules: user size or server form, not slots.
  dm.nPaperSize = 256;
  dm.sizInUserDefPaperMM = {2100, 9000};
  EXPECT_EQ(Cst_IsLongCustomPaper(ctx->devCap, &dm), 1);
  dm.nPaperSize = 512;
  EXPECT_EQ(Cst_IsLongCustomPaper(ctx->devCap, &dm), 0);
  // The forms list has no such value. The call gets no page to look one up in, so the size comes
  // from sizServerPaper in the job itself.
  dm.nPaperSize = 0x1001;
  dm.sizServerPaper = {2100, 9000};
  EXPECT_EQ(Cst_IsLongCustomPaper(ctx->devCap, &dm), 1);
}

TEST_F(Paper, ClassMarksAndCustomPairs) {
  const int32_t paper = Find("PaperSize");
  work.customListsBuilt = 1;
  dm.sizInUserDefPaperMM = {2100, 9000};
  // While the lists are built, the paper item lists the sheet's custom papers.
  papers[2] = Entry("UserSize", 256, 0, 0);
  ConstraintItem& item = ctx->constraintItemTable[paper];
  OptionRecord* saved = item.pOptions;
  // Points the item at the fixture's own list, so the marks land in papers and can be read back
  // there.
  item.pOptions = &papers[0].head;
  Cst_FlagCustomPaperOptions(&page, paper, CST_OPT_USERLARGE, 1);
  EXPECT_EQ(+papers[0].head.mark, 1u);  // slot 512, 210 x 900 mm
  EXPECT_EQ(+papers[1].head.mark, 0u);  // slot 513 is standard
  EXPECT_EQ(+papers[2].head.mark, 1u);  // the user size of the job
  EXPECT_EQ(Cst_CurrentPaperInClass(&page, paper, CST_OPT_USERLARGE, 512), 1);
  EXPECT_EQ(Cst_CurrentPaperInClass(&page, paper, CST_OPT_USERPAPER, 513), 1);
  EXPECT_EQ(Cst_CurrentPaperInClass(&page, Find("InTray"), CST_OPT_USERPAPER, 513), 0);

  // Both values must be custom, whichever kind each is: a user size and a server form pair up, but
  // fixed paper 9 and a slot do not.
  EXPECT_EQ(Cst_AreBothCustomPaper(paper, 256, 0x1003), 1);
  EXPECT_EQ(Cst_AreBothCustomPaper(paper, 9, 512), 0);
  EXPECT_EQ(Cst_AreBothCustomPaper(Find("InTray"), 256, 512), 0);

  // Dimensions of the current slot for the second pass.
  Cst_BindItems(nullptr, 0, ctx->constraintItemTable, &dm, nullptr, nullptr, nullptr);
  const int32_t length = Find("UserPaper_Length");
  // The item table is bound to dm, so changing the paper here changes what is compared. Slot 512
  // is 9000 long: code 1005 holds against 9000 and 1007 does not, while 1010 holds against 6000.
  dm.nPaperSize = 512;
  EXPECT_EQ(Cst_CompareCustomDimension(ctx->constraintItemTable, length, 6000, 1010), 1);
  EXPECT_EQ(Cst_CompareCustomDimension(ctx->constraintItemTable, length, 9000, 1005), 1);
  EXPECT_EQ(Cst_CompareCustomDimension(ctx->constraintItemTable, length, 9000, 1007), 0);
  dm.nPaperSize = 256;  // the user size itself does not qualify here
  // The job's user size is also 9000 long, so code 1005 would hold if that size were read. All ten
  // codes giving 0 shows that it is not.
  for (DWORD op = 1005; op <= 1014; ++op)
    EXPECT_EQ(Cst_CompareCustomDimension(ctx->constraintItemTable, length, 9000, op), 0) << op;
  dm.nPaperSize = 519;  // a slot the list does not hold
  EXPECT_EQ(Cst_CompareCustomDimension(ctx->constraintItemTable, length, 0, 1013), 0);
  // The borrowed list belongs to the fixture object, so the item gets its own options back before
  // the test ends.
  item.pOptions = saved;
}

class Checks : public Paper {};

// Values from 1001 stand for the first side and from 1021 for the second, each counting up through
// CustomMedia: 1023 is index 2, hence 260. A value stays as it is when its base media does not
// exist (1024, base 999) or when it is no custom media at all (257, 1041).
TEST_F(Checks, CustomMediaMapsToItsBaseMedia) {
  ctx->devCap->bCapCustomMediaType = 1;
  DevOption options{};
  options.CustomMedia[0].wMediaValue = 258;  // custom 1: Thick 1
  options.CustomMedia[2].wMediaValue = 260;  // custom 3: Transparency, media name "OHP"
  options.CustomMedia[3].wMediaValue = 999;  // custom 4: no such media
  const int32_t media = Find("MediaType");
  struct Case {
    int32_t in, out;
  };
  // The second side of custom 3 is the media its base's media name names:
  // "OHP", the transparency itself.
  for (const Case& c : {Case{1001, 258}, Case{1021, 258}, Case{1023, 260}, Case{1024, 1024}, Case{257, 257},
                        Case{1041, 1041}})
    EXPECT_EQ(Cst_MapCustomMediaValue(c.in, media, &options), c.out) << c.in;
  // "Plain" is the base media of custom 1 on the second side too.
  options.CustomMedia[0].wMediaValue = 257;
  EXPECT_EQ(Cst_MapCustomMediaValue(1021, media, &options), 257);
  // Only the media combo maps, and only with the model's custom media.
  EXPECT_EQ(Cst_MapCustomMediaValue(1001, Find("MediaWeight"), &options), 1001);
  ctx->devCap->bCapCustomMediaType = 0;
  EXPECT_EQ(Cst_MapCustomMediaValue(1001, media, &options), 1001);
}

TEST_F(Checks, TraySettingsWithUnnamedCustomMediaReturnToTheDefault) {
  // Transparency with an empty media name: custom media based on it are unnamed.
  auto* e = reinterpret_cast<DevCapMediaType*>(reinterpret_cast<uint8_t*>(ctx->devCap->pMediaType2) +
                                               3 * ctx->devCap->pMediaType2->h.dwSize);
  // The entry was reached by stepping three times the recorded dwSize, so its value is confirmed
  // before its name is wiped.
  ASSERT_EQ(e->h.nValue, 260);
  memset(e->szMediaName, 0, sizeof e->szMediaName);
  DevOption options{};
  // With the name of 260 gone, 1021 (custom 1) has no second-side name, while 1022 (custom 2,
  // based on 258) keeps one.
  options.CustomMedia[0].wMediaValue = 260;
  options.CustomMedia[1].wMediaValue = 258;
  const SHORT plain = ctx->defaultOEMDEV.nMediaType;
  for (int i = 0; i < 10; ++i) {
    snprintf(dm.PTInfoEach[i].szKey, 32, "InTray%d", i + 1);
    dm.PTInfoEach[i].nPaperType2 = 1022;  // named
  }
  dm.PTInfoEach[9].nPaperType2 = 1021;
  dm.nMediaType = 1021;
  dm.nDefaultSource = 258;  // Tray 2: record 1
  // The result is 0 because something had to be replaced. Record 1 held the named 1022 and still
  // changes: it belongs to the job's tray and follows the job's media back to the default. Record
  // 9 is reset for its own unnamed 1021, and record 0 is left alone.
  EXPECT_EQ(Cst_ValidateTraySettings(&dm, &options), 0);
  EXPECT_EQ(+dm.nMediaType, plain);
  EXPECT_EQ(+dm.PTInfoEach[1].nPaperType2, plain);
  EXPECT_EQ(+dm.PTInfoEach[9].nPaperType2, plain);  // all ten records are checked
  EXPECT_EQ(+dm.PTInfoEach[0].nPaperType2, 1022);

  // The automatic tray or a tray code with no record changes no tray record.
  for (SHORT source : {SHORT{7}, SHORT{1000 + 7}}) {
    dm.nMediaType = 1021;
    dm.nDefaultSource = source;
    dm.PTInfoEach[1].nPaperType2 = 1022;
    // Taken after record 1 is set back to 1022, so the comparison shows that resetting the job's
    // media no longer reaches that record.
    const OEMDEV before = dm;
    EXPECT_EQ(Cst_ValidateTraySettings(&dm, &options), 0);
    EXPECT_EQ(+dm.nMediaType, plain);
    EXPECT_EQ(memcmp(dm.PTInfoEach, before.PTInfoEach, sizeof dm.PTInfoEach), 0) << source;
  }
  dm.nMediaType = 1022;
  EXPECT_EQ(Cst_ValidateTraySettings(&dm, &options), 1);
}

TEST_F(Checks, ResolutionTestsAndDots) {
  // Dots are tenths of a millimetre times dpi over 254, rounded to nearest: 2970 gives 14031.496,
  // so 14031, and 4200 gives 19842.52, so 19843.
  EXPECT_EQ(Cst_DotsFromTenthMm(2970, 1200), 14031u);
  EXPECT_EQ(Cst_DotsFromTenthMm(4200, 1200), 19843u);
  // The sample has neither raster nor 8-bit resolutions.
  EXPECT_EQ(Cst_GetRasterResolutionValue(&dm), -1);
  EXPECT_EQ(Cst_SetRasterResolution(&dm), 0);
  EXPECT_EQ(Cst_IsRaster1200(&dm), 0);
  // A model that has them.
  std::vector<DevCapResolution> res(4);
  const char* names[] = {"600dpi_8bit", "1200dpi_Raster", "1200dpi_1bit"};
  for (int i = 0; i < 3; ++i) {
    res[i].h.dwSize = sizeof(DevCapResolution);
    strcpy(res[i].h.szKeyword, names[i]);
    res[i].h.nValue = 10 + i;
  }
  ConstraintItem& item = ctx->constraintItemTable[Find("Resolution")];
  item.pOptions = &reinterpret_cast<OptionRecord&>(res[0].h);
  EXPECT_EQ(Cst_GetRasterResolutionValue(&dm), 11);
  EXPECT_EQ(Cst_SetRasterResolution(&dm), 1);
  EXPECT_EQ(+dm.byResolution, 11);
  EXPECT_EQ(Cst_IsRaster1200(&dm), 1);
  EXPECT_EQ(Cst_Is1200Bit(&dm), 0);
  dm.byResolution = 12;
  EXPECT_EQ(Cst_Is1200Bit(&dm), 1);

  ResolutionClassList list{};
  // Classes go by name and not by the model's list: "600dpi_4bit" is not among the three entries
  // above but still has class 2. As 0 is a real class, an unknown name gives -1.
  ASSERT_EQ(Cst_InitResolutionClasses(&list, item.pOptions), &list);
  EXPECT_EQ(Cst_ResolutionClassOf(&list, "1200dpi_3"), 1);
  EXPECT_EQ(Cst_ResolutionClassOf(&list, "600dpi_4bit"), 2);
  EXPECT_EQ(Cst_ResolutionClassOf(&list, "1200dpi_Raster"), 3);
  EXPECT_EQ(Cst_ResolutionClassOf(&list, "300dpi"), 0);
  EXPECT_EQ(Cst_ResolutionClassOf(&list, "2400dpi"), -1);
  EXPECT_EQ(list.resolutions, item.pOptions);
  Cst_FreeResolutionClasses(&list);
  EXPECT_EQ(list.entries, nullptr);
  // res is destroyed when the test returns, so the item must not keep pointing into it.
  item.pOptions = nullptr;
}

TEST_F(Checks, OptionMarksKeepOptionsFlaggedInThisRun) {
  EXPECT_EQ(Cst_SetOptionMark(u"Staple_op", "TwoStaplesTop", 1), 1);
  OptionRecord* e = Cst_FindItemOption(u"Staple_op", "TwoStaplesTop");
  EXPECT_EQ(+e->mark, 1u);
  PtrList_AddIfAbsent(&ctx->markedOptions, e);
  // While the option is in markedOptions, clearing is refused with 0 and the mark stays. Once the
  // list is emptied, the same call takes the mark away.
  EXPECT_EQ(Cst_SetOptionMark(u"Staple_op", "TwoStaplesTop", 0), 0);
  EXPECT_EQ(+e->mark, 1u);
  PtrList_Clear(&ctx->markedOptions);
  Cst_SetOptionMark(u"Staple_op", "TwoStaplesTop", 0);
  EXPECT_EQ(+e->mark, 0u);
  EXPECT_EQ(Cst_SetOptionMark(u"Staple_op", "Nothing", 1), 0);
}

TEST_F(Checks, PageHintsCollectPanelTextsOnce) {
  Ctx_AllocPageHintLists(ctx->pageHintEntries);
  // Text 7 is listed twice, so each page should end up with two texts, 7 and 9, in the order of
  // their first appearance.
  csttest::RuleSet rules({{1024, u"Staple", u"", u"", u"", {}, {}, {{1032, 7}, {1029, 9}, {1032, 7}}}});
  const int32_t copies = Find("Copies");  // dialogs 100 and 200
  Cst_RecordPageHints(nullptr, rules.data(), copies, 0);
  Cst_RecordPageHints(nullptr, rules.data(), copies, 1);
  Cst_RecordPageHints(nullptr, rules.data(), -1, 1);
  int seen = 0;
  // The table ends at the entry with id 0. Pages without the Copies item must stay empty, also
  // after the call with item -1.
  for (PageHintEntry* e = ctx->pageHintEntries; e->id; ++e) {
    if (e->id != 100 && e->id != 200) {
      EXPECT_EQ(e->count, 0) << e->id;
      continue;
    }
    ++seen;
    EXPECT_EQ(e->flag, 1);
    ASSERT_EQ(e->count, 2);
    auto* list = static_cast<int32_t*>(GlobalLock(e->hintList));
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[1], 9);
    GlobalUnlock(e->hintList);
  }
  // Without this count the loop would also pass if neither dialog were in the table.
  EXPECT_EQ(seen, 2);
  // Resetting empties the entries but does not replace the free call below, which pairs with the
  // allocation at the start.
  Cst_ResetPageHints();
  for (PageHintEntry* e = ctx->pageHintEntries; e->id; ++e) EXPECT_EQ(e->count + e->flag, 0);
  Ctx_FreePageHintLists(ctx->pageHintEntries);
}

}  // namespace
