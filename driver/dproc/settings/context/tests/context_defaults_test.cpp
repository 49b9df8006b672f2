/*
 * Checks what Ctx_InitDefaults puts into a context, what Ctx_Release gives back, and how contexts
 * hold a shared binding. All tests but the one on the static context work on a FreshSlot, which
 * allocates a block, and releases and frees it when the scope ends. Leaks are found by comparing
 * the heap's counters before and after, so where a snapshot is taken decides which blocks count.
 * The module variant, the current context, the static context and the shared-release callback
 * outlive a slot, so tests that change them have to put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"

namespace {

// A slot with a fresh context block of this module variant, released and
// freed at the end.
struct FreshSlot {
  ModelInstanceSlot slot{};
  // The guard bytes follow the variant's block directly and are filled with 0xAB, so that a write
  // past the block's end shows up in GuardIntact.
  explicit FreshSlot(size_t guardBytes = 0) : guard(guardBytes) {
    block = static_cast<uint8_t*>(CtxHeap_Alloc(Ctx_BlockBytes() + guardBytes));
    memset(block + Ctx_BlockBytes(), 0xAB, guardBytes);
    slot.context = reinterpret_cast<ModelContext*>(block);
  }
  // A test may have released the slot already, since a second release does nothing. The block is
  // freed here because Ctx_Release leaves it attached to the slot.
  ~FreshSlot() {
    Ctx_Release(&slot);
    CtxHeap_Free(block);
  }
  bool GuardIntact() const {
    for (size_t i = 0; i < guard; ++i)
      if (block[Ctx_BlockBytes() + i] != 0xAB) return false;
    return true;
  }
  ModelContext* ctx() { return slot.context; }
  uint8_t* block;
  size_t guard;
};

// Selects a module variant for one scope and puts Full back afterwards. Declare it before a
// FreshSlot: the slot sizes its block by the variant, and reverse destruction then releases the
// slot while that variant is still set.
struct VariantGuard {
  explicit VariantGuard(ContextVariant v) { Ctx_SetVariant(v); }
  ~VariantGuard() { Ctx_SetVariant(ContextVariant::Full); }
};

const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

TEST(ContextDefaults, DevOptionImage) {
  FreshSlot s;
  Ctx_InitDefaults(&s.slot);
  // Starting from zeros makes the final memcmp check too that each byte not set below is zero.
  std::vector<uint8_t> expected(sizeof(DevOption), 0);
  const uint8_t tray[] = {0x09, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01};
  // The ten offsets lie 0x30 apart: 0x24 + 9 * 0x30 = 0x1D4.
  for (size_t at : {0x24, 0x54, 0x84, 0xB4, 0xE4, 0x114, 0x144, 0x174, 0x1A4, 0x1D4}) memcpy(&expected[at], tray, 10);
  expected[0x230] = 1;
  expected[0x3BE] = 1;
  const uint8_t run[] = {0x01, 0x00, 0x01, 0x00, 0x01, 0x01};
  memcpy(&expected[0x3D6], run, 6);
  int pairs = 0;
  // From 0x6EE to 0x1A14 is 4902 bytes, or 19 steps of 0x102 (258), which makes 20 pairs with both
  // ends included.
  for (size_t at = 0x6EE; at <= 0x1A14; at += 0x102, ++pairs) expected[at] = expected[at + 1] = 1;
  EXPECT_EQ(pairs, 20);
  EXPECT_EQ(memcmp(Bytes(&s.ctx()->defaultDevOption), expected.data(), expected.size()), 0);
}

TEST(ContextDefaults, OemDevImage) {
  FreshSlot s;
  Ctx_InitDefaults(&s.slot);
  const OEMDEV& o = s.ctx()->defaultOEMDEV;
  const uint8_t* b = Bytes(&o);
  // Copying the bytes out works at any offset, aligned or not, and avoids reading the record
  // through a pointer of another type.
  auto i32 = [&](size_t at) { int32_t v; memcpy(&v, b + at, 4); return v; };
  auto i16 = [&](size_t at) { int16_t v; memcpy(&v, b + at, 2); return v; };
  EXPECT_EQ(i32(0), 8256);
  EXPECT_EQ(memcmp(b + 4, "SPLX", 4), 0);
  EXPECT_EQ(i32(8), 1);
  EXPECT_EQ(i32(12), 8256);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 32), "PCLXL");
  // Font substitution table at its fixed offsets.
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 5408), "Arial");
  // Names are 32 bytes apart, so index 4 is read at 5408 + 128 = 5536.
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 5408 + 4 * 32), "Wingdings");
  // Written as byte escapes so that the comparison does not depend on the encoding of this source
  // file.
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 5408 + 6 * 32), "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
  const uint8_t indexes[9] = {5, 11, 23, 20, 26, 29, 30, 31, 32};
  EXPECT_EQ(memcmp(b + 6272, indexes, 9), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 6299 + 8 * 32), "HGPMincho-Light");
  EXPECT_EQ(i32(7168), 489);
  EXPECT_EQ(i32(7168 + 8 * 4), 1410);
  // Raw bytes of the image.
  struct Run {
    size_t at;
    std::vector<uint8_t> bytes;
  } runs[] = {{768, {1}},        {1362, {1}},          {2824, {1}},          {3577, {1, 1}},
              {3601, {1, 1, 0, 0, 1}}, {3611, {1, 0, 1, 5}}, {3880, {1, 0, 1}}, {3890, {1, 0, 1}},
              {7278, {1}},       {8127, {0x80}}};
  // The offset goes into the failure message, as the runs share one check.
  for (const Run& r : runs) EXPECT_EQ(memcmp(b + r.at, r.bytes.data(), r.bytes.size()), 0) << r.at;
  // A sample of the named defaults.
  EXPECT_EQ(+o.nOrientation, 1);
  // The unary plus hands EXPECT_EQ a copied value. The macro takes its arguments by reference,
  // which not every kind of member allows, a packed one for example.
  EXPECT_EQ(+o.nPaperSize, 9);
  EXPECT_EQ(+o.sizInUserDefPaperIN.cy, 1169);
  EXPECT_EQ(+o.nOutPaperSize, 357);
  EXPECT_EQ(+o.nFormListPos, -1);
  EXPECT_EQ(+o.nFormListPos2p, -1);
  EXPECT_EQ(+o.CoverMFP.nPIFCoverTray, 1001);
  EXPECT_EQ(+o.WmkInfo.wSize, 72);
  EXPECT_EQ(+o.nResoHV, 848);
  EXPECT_EQ(+o.SubFontEntryNum, 9);
  EXPECT_EQ(+o.nChkBlankRatio, 75);
  // Two neighbouring records with different colours, 257 at index 8 and 0 at index 9, so a default
  // written one record too far or too short is noticed.
  EXPECT_EQ(i16(offsetof(OEMDEV, PTInfoEach) + 8 * sizeof(PaperTypeInfo) + offsetof(PaperTypeInfo, nPaperColor)), 257);
  EXPECT_EQ(i16(offsetof(OEMDEV, PTInfoEach) + 9 * sizeof(PaperTypeInfo) + offsetof(PaperTypeInfo, nPaperColor)), 0);
  EXPECT_EQ(+o.CharRGBSc.szProfileName[0], u's');
}

TEST(ContextDefaults, ScalarsTextsAndPerPageTemplate) {
  FreshSlot s;
  ModelContext* c = s.ctx();
  // With nothing selected Ctx_Current answers the static context, so the check after
  // initialisation would fail if Ctx_InitDefaults left its own context current.
  Ctx_SetCurrent(nullptr);
  Ctx_InitDefaults(&s.slot);
  EXPECT_EQ(Ctx_Current(), Ctx_Static());  // the caller's current context is kept
  EXPECT_EQ(+c->encKeyId, 1);
  EXPECT_EQ(+c->renderEncKeyId, 1);
  EXPECT_EQ(+c->renderDefaultPaperId, -1);
  EXPECT_EQ(std::u16string(c->vendorKeyName), u"QUENTAR VELISSO");
  EXPECT_EQ(std::u16string(c->fontNotUsedText), u"<Not use>");
  EXPECT_EQ(std::u16string(c->overlayFileFilter), u"Form file(*.VFM)|*.VFM||");
  EXPECT_EQ(std::u16string(c->overlayLabels2[6]), u"Resolution:");
  EXPECT_EQ(+c->imgShiftMFPBackMax[3], 500);
  EXPECT_EQ(+c->imgShiftMFPBackMax[2], 2500);
  EXPECT_EQ(+c->imgShiftPrn[3].min, -1000);
  EXPECT_EQ(+c->defaultPaper.values[3], 1860);
  EXPECT_EQ(+c->consumablesShopButton, 1);
  EXPECT_EQ(+c->defaultWatermark.wSize, 72);
  EXPECT_EQ(+c->comboSelection, -1);
  EXPECT_EQ(+c->cstListIndex, -1);
  EXPECT_EQ(+c->cstPerPageColumn, -2);
  EXPECT_EQ(+c->pageRangeMaxTotal, 9999);
  for (int32_t p : c->cachedItemPositions) EXPECT_EQ(p, -1);  // 0 is a valid item
  // The template is a plain byte array, so its fields are copied out by offset.
  const uint8_t* e = c->defaultPerPageEntry;
  int16_t v16;
  memcpy(&v16, e + 70, 2);
  EXPECT_EQ(v16, 32767);
  memcpy(&v16, e + 76, 2);
  EXPECT_EQ(v16, 255);
  char16_t font[8];
  memcpy(font, e + 488, sizeof font);
  // The length is given because the eight units copied are all text, with no terminator among
  // them.
  EXPECT_EQ(std::u16string(font, 8), u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
}

TEST(ContextDefaults, FeatureTableLinksToTheContextsOwnLists) {
  FreshSlot s;
  Ctx_InitDefaults(&s.slot);
  ModelContext* c = s.ctx();
  FeatureTableEntry* orientation = Feature_Find(c->featureTable, "orientation");
  ASSERT_NE(orientation, nullptr);
  // The link has to point at this context's own copy of the list, not merely at one with equal
  // contents.
  ASSERT_EQ(orientation->list, Ctx_OptionList(c, BL_Orientation));
  EXPECT_STREQ(Option_At(orientation->list, 0)->keyword, "Portrait");
  EXPECT_EQ(+Option_At(orientation->list, 1)->value, 2);
  // The record after the two options has an empty keyword.
  EXPECT_EQ(+Option_At(orientation->list, 2)->keyword[0], '\0');
  // These features are in the table but start without a list, so code that follows a feature's
  // list must allow for null.
  for (const char* kw : {"PaperSize", "OutPaperSize", "MediaType", "InTray", "Resolution", "DeviceOption",
                         "SelectColor", "TwoColors"})
    EXPECT_EQ(+Feature_Find(c->featureTable, kw)->list, nullptr) << kw;
  size_t linked = 0;
  // An empty keyword ends the feature table.
  for (FeatureTableEntry* f = c->featureTable; f->keyword[0]; ++f) linked += f->list != nullptr;
  EXPECT_EQ(linked, 235u);
  // The per-page column table links four lists, the tab positions under the caption.
  auto* columns = static_cast<SubFeatureRecord*>(Ctx_List(c, BL_PerPageColumnFeatureTable));
  auto sub = [&](const char* kw) {
    // The search works on the embedded head record; casting its result back relies on head
    // standing at the start of SubFeatureRecord.
    return reinterpret_cast<SubFeatureRecord*>(Option_FindByKeyword(&columns->head, kw))->list;
  };
  EXPECT_EQ(sub("PerPageListStapleEnd"), Ctx_OptionList(c, BL_PerPageListStapleEnd));
  EXPECT_EQ(sub("PerPageListHolePunch"), Ctx_OptionList(c, BL_PerPageListHolePunch));
  EXPECT_EQ(sub("PerPageListTabPaper"), Ctx_OptionList(c, BL_PerPageListTabPaper));
  EXPECT_EQ(sub("PerPageListCaption"), Ctx_OptionList(c, BL_TabPositionList));
  EXPECT_EQ(sub("PerPageListPrintType"), nullptr);
  // Control-text tables are made on first use, once, from their built-in
  // images; pages take theirs by page id.
  ASSERT_NE(c->pageProcTable, nullptr);
  EXPECT_EQ(+c->controlTextTables[CT_Property_1], nullptr);
  EXPECT_EQ(+c->pageProcTable[0].controlTexts, nullptr);
  ControlTextRecord* property1 = Ctx_ControlTextsAsLoaded(c, CT_Property_1);
  ASSERT_NE(property1, nullptr);
  EXPECT_EQ(Ctx_ControlTextsAsLoaded(c, CT_Property_1), property1);
  // Called with null, the function only reports the size in bytes; the second call fills the
  // buffer.
  std::vector<uint8_t> image(Builtin_ControlTextTable(CT_Property_1, nullptr));
  Builtin_ControlTextTable(CT_Property_1, image.data());
  EXPECT_EQ(std::memcmp(property1, image.data(), image.size()), 0);
  // Asking for the table also filled the link of the page that uses it, which was null a few lines
  // above.
  EXPECT_EQ(+c->pageProcTable[0].controlTexts, property1);
  EXPECT_EQ(+c->pageProcTable[4].pageId, 113);
  EXPECT_EQ(+c->pageProcTable[4].controlTexts, Ctx_ControlTextsAsLoaded(c, CT_Property_3_113));
  EXPECT_EQ(+c->pageProcTable[6].controlTexts, Ctx_ControlTextsAsLoaded(c, CT_Property_Other));
  // The static context, whose defaults are never built, has none.
  EXPECT_EQ(Ctx_ControlTextsAsLoaded(Ctx_Static(), CT_Property_1), nullptr);
}

// Changes an option mark, a control text and a hint in one context and expects the other's to stay
// untouched. A table shared between contexts would carry one model's state into another.
TEST(ContextDefaults, TwoContextsOwnSeparateCopies) {
  FreshSlot a, b;
  Ctx_InitDefaults(&a.slot);
  Ctx_InitDefaults(&b.slot);
  OptionRecord* inA = Option_FindByKeyword(Feature_Find(a.ctx()->featureTable, "Staple")->list, "StapleON");
  OptionRecord* inB = Option_FindByKeyword(Feature_Find(b.ctx()->featureTable, "Staple")->list, "StapleON");
  ASSERT_NE(inA, inB);
  inA->mark = 1;
  EXPECT_EQ(+inB->mark, 0u);
  Ctx_ControlTextsAsLoaded(a.ctx(), CT_Property_0)[0].text[0] = u'X';
  EXPECT_EQ(+Ctx_ControlTextsAsLoaded(b.ctx(), CT_Property_0)[0].text[0], u'\0');
  Ctx_HintRecords(a.ctx())[0].text[0] = u'X';
  EXPECT_EQ(+Ctx_HintRecords(b.ctx())[0].text[0], u'\0');
}

// Every block a context takes at initialisation comes back at its release,
// in every module variant; the built-in lists share one block (each at a
// heap block's alignment); the hint table and the control-text tables are
// made only when first asked for (a print asks for few) and go back with the
// rest.
TEST(ContextDefaults, ReleaseGivesBackEveryBlock) {
  // The sizes of the tables made on demand are asked for, not written as numbers, so the totals
  // below follow their contents.
  const int64_t hintBytes = static_cast<int64_t>(Builtin_HintRecords(nullptr));
  int64_t controlTextBytes = 0;
  for (size_t i = 0; i < kControlTextTableCount; ++i)
    controlTextBytes += static_cast<int64_t>(Builtin_ControlTextTable(i, nullptr));
  const int64_t sourceBytes = static_cast<int64_t>(Builtin_ConstraintItemSources(nullptr));
  int64_t listPadding = 0;
  for (const BuiltinListDef& def : kBuiltinLists) {
    const int64_t bytes = static_cast<int64_t>(BuiltinList_Bytes(def));
    // Each list is rounded up to a multiple of 16 and an empty one counts as one byte: 40 bytes
    // take 48, a padding of 8, and 0 bytes take 16.
    listPadding += ((bytes ? bytes : 1) + 15) / 16 * 16 - bytes;
  }
  // The on-demand tables are subtracted because initialisation alone must not allocate them.
  // NoDialogs takes five blocks fewer than Full, and its total is lower by the five sizes
  // subtracted: 120 + 64 + 11800 + 16 + 192 = 12192 bytes.
  struct Case {
    ContextVariant variant;
    int64_t blocks;
    int64_t bytes;
  } cases[] = {
      {ContextVariant::Full, 14, 2314396 - hintBytes - controlTextBytes - sourceBytes + listPadding},
      {ContextVariant::NoDialogs, 9,
       2314396 - hintBytes - controlTextBytes - sourceBytes + listPadding - 120 - 64 - 11800 - 16 - 192},
      {ContextVariant::Prefix, 3, 217712 + listPadding + 3904 + 4632},
  };
  for (const Case& c : cases) {
    VariantGuard v(c.variant);
    FreshSlot s(4096);
    // Taken after the slot has its own block, so the differences cover only what initialisation
    // allocates.
    const CtxHeapStats before = CtxHeap_Stats();
    Ctx_InitDefaults(&s.slot);
    const CtxHeapStats after = CtxHeap_Stats();
    EXPECT_EQ(after.liveBlocks - before.liveBlocks, c.blocks);
    EXPECT_EQ(after.liveBytes - before.liveBytes, c.bytes);
    if (c.variant == ContextVariant::Prefix) {
      // In this variant the three on-demand tables are not available at all, and callers get null.
      EXPECT_EQ(Ctx_HintRecords(s.ctx()), nullptr);
      EXPECT_EQ(Ctx_ControlTextsAsLoaded(s.ctx(), CT_Dlg_Watermark), nullptr);
      EXPECT_EQ(Ctx_ConstraintItemSources(s.ctx()), nullptr);
    } else {
      EXPECT_EQ(s.ctx()->hintRecords, nullptr);
      HintRecord* hints = Ctx_HintRecords(s.ctx());
      ASSERT_NE(hints, nullptr);
      EXPECT_EQ(Ctx_HintRecords(s.ctx()), hints);  // made once
      EXPECT_NE(hints[0].controlId, 0);
      EXPECT_EQ(CtxHeap_Stats().liveBytes - after.liveBytes, hintBytes);
      ASSERT_NE(Ctx_ControlTextsAsLoaded(s.ctx(), CT_Dlg_Watermark), nullptr);
      ASSERT_NE(Ctx_ConstraintItemSources(s.ctx()), nullptr);
      // One block each for the hints, the control texts of one dialog and the constraint item
      // sources.
      EXPECT_EQ(CtxHeap_Stats().liveBlocks - after.liveBlocks, 3);
    }
    // Adds a list node for the release to free. Under Prefix the static context's list is used
    // instead, and the test clears that one itself before comparing the counters.
    EXPECT_TRUE(PtrList_AddIfAbsent(c.variant == ContextVariant::Prefix ? &Ctx_Static()->markedOptions
                                                                         : &s.ctx()->markedOptions,
                                    s.ctx()));
    Ctx_Release(&s.slot);
    if (c.variant == ContextVariant::Prefix) PtrList_Clear(&Ctx_Static()->markedOptions);
    EXPECT_EQ(+CtxHeap_Stats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(+CtxHeap_Stats().liveBytes, before.liveBytes);
    EXPECT_TRUE(s.GuardIntact());  // nothing written beyond the variant's block
    // A released context is zero throughout, so none of its pointers can lead to a freed block.
    for (size_t i = 0; i < Ctx_BlockBytes(); ++i) ASSERT_EQ(s.block[i], 0) << i;
  }
}

TEST(ContextDefaults, FailedAllocationsLeaveNoLeakAndNoBrokenLinks) {
  struct Case {
    int64_t at, count;
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {9, 1}, {15, 1}, {1, 0}, {3, 0}, {9, 0}};
  for (const Case& c : cases) {
    // The checks for one particular block apply only where count is 1; the other cases get -1,
    // which matches neither of them.
    const int64_t failAt = c.count == 1 ? c.at : -1;
    FreshSlot s;
    const int64_t live = CtxHeap_Stats().liveBlocks;
    // Set only now, so that the slot's own block is already allocated and not among those that
    // fail.
    CtxHeap_FailAt(c.at, c.count);
    // The result is 1 even when allocations fail, so a caller cannot learn from it that a table is
    // missing and has to test the pointers.
    EXPECT_EQ(Ctx_InitDefaults(&s.slot), 1);
    // Switched off before the next pass, whose slot needs a block of its own.
    CtxHeap_FailAt(0);
    if (failAt == 2) {  // the feature table itself: nothing to link
      EXPECT_EQ(+s.ctx()->featureTable, nullptr);
      // Losing the feature table does not stop the lists from being built.
      EXPECT_NE(Ctx_List(s.ctx(), BL_Orientation), nullptr);
    }
    if (failAt == 3) {  // the block of the lists: no list, and no feature links one
      for (size_t i = 0; i < kBuiltinListCount; ++i) EXPECT_EQ(Ctx_List(s.ctx(), BuiltinList(i)), nullptr) << i;
      for (FeatureTableEntry* f = s.ctx()->featureTable; f->keyword[0]; ++f) EXPECT_EQ(+f->list, nullptr);
    }
    Ctx_Release(&s.slot);
    EXPECT_EQ(+CtxHeap_Stats().liveBlocks, live) << c.at << "+" << c.count;
  }
}

TEST(ContextRelease, TeardownSeesTablesAndRunsOnceAndCurrentIsRestored) {
  static ModelContext* seen;
  static int runs;
  static bool hadTables;
  // Statics keep their values when the test is repeated in one process, so they are reset here.
  // They are static because the teardown is a lambda without captures.
  seen = nullptr;
  runs = 0;
  FreshSlot other, s;
  Ctx_InitDefaults(&s.slot);
  s.ctx()->teardown = [] {
    ++runs;
    seen = Ctx_Current();
    // The teardown must run before the tables are freed, as it may still need them.
    hadTables = seen->featureTable && seen->trayRecords;
    return 1;
  };
  // Makes another context current, so that the release has to switch to its own context for the
  // teardown and then switch back.
  Ctx_SetCurrent(other.ctx());
  EXPECT_EQ(Ctx_Release(&s.slot), 1);
  EXPECT_EQ(seen, s.ctx());
  EXPECT_TRUE(hadTables);
  EXPECT_EQ(Ctx_Current(), other.ctx());
  EXPECT_EQ(+s.slot.context, s.ctx());
  // A second release frees nothing and runs nothing.
  const CtxHeapStats before = CtxHeap_Stats();
  // The first release zeroed the block, the teardown pointer included, which leaves this one
  // nothing to call.
  EXPECT_EQ(Ctx_Release(&s.slot), 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(+CtxHeap_Stats().frees, before.frees);
  // The block of the other context is freed at the end of this scope and must not stay current.
  Ctx_SetCurrent(nullptr);
}

TEST(ContextRelease, StaticContextNeverRunsATeardownAndStaysAttached) {
  static int runs;
  runs = 0;
  ModelInstanceSlot* fallback = Inst_FallbackSlot();
  fallback->context = Ctx_Static();
  // This teardown would count a call, but the release is expected to drop the pointer without
  // running it.
  Ctx_Static()->teardown = [] { return ++runs; };
  ASSERT_TRUE(PtrList_AddIfAbsent(&Ctx_Static()->markedOptions, fallback));
  // Taken after the node was added, so the release should bring the count down by exactly one.
  const int64_t live = CtxHeap_Stats().liveBlocks;
  Ctx_Release(fallback);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(+Ctx_Static()->teardown, nullptr);
  EXPECT_EQ(+fallback->context, Ctx_Static());
  EXPECT_EQ(+fallback->wideName[0], u'\0');
  EXPECT_EQ(+CtxHeap_Stats().liveBlocks, live - 1);  // the marked-option node
  EXPECT_EQ(PtrList_Count(&Ctx_Static()->markedOptions), 0u);
}

TEST(ContextShared, BindingIsGivenBackByItsLastHolderOnly) {
  static int released;
  released = 0;
  Ctx_SetSharedRelease(Shared_WebClient, [] { ++released; });
  FreshSlot a, b;
  // True goes to the context that takes the first hold; later holders get false. A caller can
  // therefore bind the resource on true alone.
  EXPECT_TRUE(Ctx_HoldShared(a.ctx(), Shared_WebClient));
  EXPECT_FALSE(Ctx_HoldShared(b.ctx(), Shared_WebClient));
  EXPECT_FALSE(Ctx_HoldShared(b.ctx(), Shared_WebClient));  // one hold per context
  // The static context gets no hold, as the count of 2 below shows: one for each of the two slots.
  EXPECT_FALSE(Ctx_HoldShared(Ctx_Static(), Shared_WebClient));
  EXPECT_EQ(Ctx_SharedHolders(Shared_WebClient), 2);
  Ctx_Release(&b.slot);  // b's release drops b's hold only
  EXPECT_EQ(Ctx_SharedHolders(Shared_WebClient), 1);
  EXPECT_EQ(released, 0);
  Ctx_DropShared(b.ctx(), Shared_WebClient);  // nothing held: no effect
  EXPECT_EQ(Ctx_SharedHolders(Shared_WebClient), 1);
  // The count goes from 1 to 0 here, and only that step runs the callback.
  Ctx_Release(&a.slot);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(Ctx_SharedHolders(Shared_WebClient), 0);
  // The callback is registered for the binding, not for a context, so it would outlast this test.
  Ctx_SetSharedRelease(Shared_WebClient, nullptr);
}

}  // namespace
