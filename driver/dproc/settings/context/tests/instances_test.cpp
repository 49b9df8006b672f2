#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"

namespace {

// A stand-in for a module's model load: models whose names start with "BAD"
// fail after taking a share of the web client, as a load that stops at a
// missing record does; the teardown gives back the context's share.
struct FakeLoader {
  static inline std::map<std::u16string, int> loads;
  static inline std::vector<std::u16string> teardowns;
  static inline int clientBinds = 0;
  static inline int clientReleases = 0;

  static int32_t Load(ModelContext* ctx) {
    std::u16string name(ctx->instanceName);
    ++loads[name];
    if (Ctx_HoldShared(ctx, Shared_WebClient)) ++clientBinds;
    if (name.rfind(u"BAD", 0) == 0) return 0;
    ctx->modelLoaded = 1;
    return 1;
  }
  static int32_t Unload() {
    ModelContext* ctx = Ctx_Current();
    teardowns.emplace_back(ctx->instanceName);
    Ctx_DropShared(ctx, Shared_WebClient);
    return 1;
  }
  static void Reset() {
    loads.clear();
    teardowns.clear();
    clientBinds = clientReleases = 0;
  }
};

class Instances : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeLoader::Reset();
    Inst_SetModelLoader({FakeLoader::Load, FakeLoader::Unload});
    Ctx_SetSharedRelease(Shared_WebClient, [] { ++FakeLoader::clientReleases; });
    live_ = CtxHeap_Stats().liveBlocks;
    ASSERT_EQ(Inst_CreateTable(), 1);
    Ctx_SetCurrent(nullptr);
  }
  void TearDown() override {
    Inst_DestroyTable();
    Ctx_SetCurrent(nullptr);
    Inst_SetModelLoader({});
    Ctx_SetSharedRelease(Shared_WebClient, nullptr);
    EXPECT_EQ(CtxHeap_Stats().liveBlocks, live_) << "every block of the table and its contexts is freed";
  }
  static int32_t Select(const char16_t* name) { return Inst_SelectByDriverName(1, name); }
  static std::u16string CurrentName() { return Ctx_Current()->instanceName; }
  int64_t live_ = 0;
};

TEST_F(Instances, SameNameTwiceLoadsOnce) {
  EXPECT_EQ(Select(u"MODEL-A"), 1);
  ModelContext* a = Ctx_Current();
  EXPECT_EQ(Select(u"MODEL-A"), 1);
  EXPECT_EQ(Ctx_Current(), a);
  EXPECT_EQ(FakeLoader::loads[u"MODEL-A"], 1);
  EXPECT_EQ(Inst_Count(), 1u);
  // The ANSI form of the name finds the same slot.
  EXPECT_EQ(Inst_SelectByDriverName(0, "MODEL-A"), 1);
  EXPECT_EQ(Ctx_Current(), a);
  EXPECT_EQ(Inst_Count(), 1u);
}

TEST_F(Instances, GrowthKeepsContextsInPlace) {
  std::vector<ModelContext*> contexts;
  const size_t expected[] = {2, 2, 6, 6, 6, 6, 10};
  for (int i = 0; i < 7; ++i) {
    std::u16string name = u"MODEL-" + std::u16string(1, char16_t(u'A' + i));
    ASSERT_EQ(Select(name.c_str()), 1);
    contexts.push_back(Ctx_Current());
    EXPECT_EQ(Inst_Capacity(), expected[i]) << i;
  }
  for (int i = 0; i < 7; ++i) {
    std::u16string name = u"MODEL-" + std::u16string(1, char16_t(u'A' + i));
    ASSERT_EQ(Select(name.c_str()), 1);
    EXPECT_EQ(Ctx_Current(), contexts[i]);
    EXPECT_EQ(CurrentName(), name);
  }
}

TEST_F(Instances, NoNameOrOverlongNameSelectsNothingNew) {
  EXPECT_EQ(Select(u""), 0);
  EXPECT_EQ(Inst_SelectByDriverName(1, nullptr), 0);
  EXPECT_EQ(Inst_Count(), 0u);
  EXPECT_EQ(Ctx_Current(), Ctx_Static());
  // Names are cut to 63 characters, so two names equal in those share a slot.
  std::u16string longA(70, u'x'), longB(70, u'x');
  longB[68] = u'y';
  EXPECT_EQ(Select(longA.c_str()), 1);
  EXPECT_EQ(Select(longB.c_str()), 1);
  EXPECT_EQ(Inst_Count(), 1u);
  EXPECT_EQ(CurrentName().size(), 63u);
}

TEST_F(Instances, FailedLoadReleasesTheSlotAndRetriesReuseIt) {
  ASSERT_EQ(Select(u"MODEL-A"), 1);
  ModelContext* a = Ctx_Current();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Select(u"BAD-B"), 0);
  EXPECT_EQ(FakeLoader::loads[u"BAD-B"], 5);
  EXPECT_EQ(Inst_Count(), 2u);  // the released slot is taken again each time
  EXPECT_EQ(Inst_Capacity(), 2u);
  // The thread's current context is the released, zeroed context.
  EXPECT_NE(Ctx_Current(), a);
  EXPECT_EQ(Ctx_Current()->instanceName[0], u'\0');
  EXPECT_EQ(Ctx_Current()->featureTable, nullptr);
  // The loaded model keeps its tables and its share of the client.
  EXPECT_EQ(FakeLoader::clientBinds, 1);
  EXPECT_EQ(FakeLoader::clientReleases, 0);
  EXPECT_EQ(Ctx_SharedHolders(Shared_WebClient), 1);
  EXPECT_NE(a->featureTable, nullptr);
  EXPECT_EQ(Select(u"MODEL-A"), 1);
  // A new model takes the released slot too.
  EXPECT_EQ(Select(u"MODEL-C"), 1);
  EXPECT_EQ(Inst_Count(), 2u);
}

TEST_F(Instances, ThreadThatNeverSelectedReadsTheStaticContext) {
  ASSERT_EQ(Select(u"MODEL-A"), 1);
  char16_t name[64];
  std::fill(std::begin(name), std::end(name), u'?');
  std::thread([&] {
    EXPECT_EQ(Ctx_Current(), Ctx_Static());
    Ctx_CopyDriverName(name, 64);
  }).join();
  for (char16_t c : name) EXPECT_EQ(c, u'\0');
  // On the selecting thread: the name, zero-filled, never past the capacity.
  char16_t small[8];
  std::fill(std::begin(small), std::end(small), u'?');
  Ctx_CopyDriverName(small, 4);
  EXPECT_EQ(std::u16string(small, 4), u"MODE");
  EXPECT_EQ(small[4], u'?');
  Ctx_CopyDriverName(name, 64);
  EXPECT_EQ(std::u16string(name), u"MODEL-A");
  EXPECT_EQ(name[63], u'\0');
}

TEST_F(Instances, TwoThreadsSelectingDifferentModelsKeepTheirOwnContext) {
  std::vector<std::u16string> seen(2);
  auto work = [&](int t) {
    const std::u16string mine = t ? u"MODEL-T1" : u"MODEL-T0";
    for (int i = 0; i < 200; ++i) {
      if (Select(mine.c_str()) != 1) return;
      std::this_thread::yield();
      if (CurrentName() != mine) return;
    }
    seen[t] = CurrentName();
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(seen[0], u"MODEL-T0");
  EXPECT_EQ(seen[1], u"MODEL-T1");
  EXPECT_EQ(FakeLoader::loads[u"MODEL-T0"], 1);
  EXPECT_EQ(FakeLoader::loads[u"MODEL-T1"], 1);
}

TEST_F(Instances, DetachReleasesInIndexOrderAndGivesBackSharedBindings) {
  ASSERT_EQ(Select(u"MODEL-A"), 1);
  ASSERT_EQ(Select(u"MODEL-B"), 1);
  ASSERT_EQ(Select(u"MODEL-C"), 1);
  EXPECT_EQ(Ctx_SharedHolders(Shared_WebClient), 3);
  Inst_DestroyTable();
  EXPECT_EQ(FakeLoader::teardowns, (std::vector<std::u16string>{u"MODEL-A", u"MODEL-B", u"MODEL-C"}));
  EXPECT_EQ(FakeLoader::clientReleases, 1);
  EXPECT_EQ(Ctx_SharedHolders(Shared_WebClient), 0);
}

TEST_F(Instances, FallbackSelectionNeverTearsDownAndKeepsTheCurrentModel) {
  ASSERT_EQ(Select(u"MODEL-A"), 1);
  ModelContext* a = Ctx_Current();
  // No key and no sibling: the answer is 0 and the current model stays.
  EXPECT_EQ(Select(u""), 0);
  EXPECT_EQ(Ctx_Current(), a);
  EXPECT_EQ(a->modelLoaded, 1);
  EXPECT_TRUE(FakeLoader::teardowns.empty());
  EXPECT_EQ(Ctx_Static()->teardown, nullptr);
  EXPECT_EQ(Inst_FallbackSlot()->context, Ctx_Static());
}

TEST_F(Instances, FallbackSelectionAdoptsASiblingsModel) {
  static const char16_t* answer = u"MODEL-S";
  auto copy = +[](char16_t* buffer, size_t count) -> char16_t* {
    for (size_t i = 0; i < count; ++i) buffer[i] = i < 7 ? answer[i] : u'\0';
    return buffer;
  };
  vx::ScopedStandInModule x(u"VORDEX_X.DLL", {{"CopyDriverName", reinterpret_cast<void*>(copy)}});
  vx::ScopedStandInModule c(u"VORDEX_C.DLL", {});  // loaded, but without the export
  HMODULE hx = LoadLibraryW(u"VORDEX_X.DLL");
  HMODULE hc = LoadLibraryW(u"VORDEX_C.DLL");
  ASSERT_NE(hx, nullptr);
  EXPECT_EQ(Select(u""), 0);  // the fallback slot itself answers 0 ...
  EXPECT_EQ(CurrentName(), u"MODEL-S");  // ... but the sibling's model is current
  EXPECT_EQ(Ctx_Current()->modelLoaded, 1);
  // A sibling whose model cannot load leaves no loop behind.
  answer = u"BAD-SSS";
  EXPECT_EQ(Select(u""), 0);
  EXPECT_EQ(FakeLoader::loads[u"BAD-SSS"], 1);
  answer = u"MODEL-S";
  FreeLibrary(hx);
  FreeLibrary(hc);
  // Not loaded any more: nobody answers.
  char16_t name[64];
  EXPECT_EQ(Ctx_GetDriverNameFromSiblings(name, 64), 0);
}

TEST_F(Instances, ReleasingTwiceAndReinitialisingAreHarmless) {
  ASSERT_EQ(Select(u"MODEL-A"), 1);
  ModelContext* a = Ctx_Current();
  ModelInstanceSlot slot{};
  slot.context = a;
  const int64_t live = CtxHeap_Stats().liveBlocks;
  EXPECT_EQ(Ctx_Release(&slot), 1);
  EXPECT_EQ(Ctx_Release(&slot), 1);
  EXPECT_EQ(FakeLoader::teardowns.size(), 1u);
  // One block of lists; no hint table, control-text table or constraint item
  // source was asked for.
  EXPECT_EQ(CtxHeap_Stats().liveBlocks, live - 14);
  EXPECT_EQ(Ctx_Current(), a);  // the released context stays current, zeroed
  EXPECT_EQ(a->modelLoaded, 0);
}

TEST(UiTypes, OnlyTheBuildsKeywordsAreOnAndMatchExactly) {
  const char* on[] = {"_PRP_QUALTY_MFP_C", "_DLG_USRSET_TYPE2", "_DLG_IMGSHIFT_TYPE3", "_PRP_FINISHER_TYPE2",
                      "_PRP_COVER_TYPE2",  "_DLG_HDRFTR_TYPE3", "_DLG_CLRADJ_TYPE2",   "_PRP_CONFIG_TYPE2",
                      "_DLG_PERPAGE_TYPE1", "_PRP_SYNCMP_TYPE1", "OTHERTAB_ENABLE"};
  for (const char* k : on) EXPECT_EQ(IsUITypeEnabled(k), 1) << k;
  const char* off[] = {"_prp_cover_type2", "_PRP_COVER_TYPE2 ", "_PRP_COVER_TYPE", "_PRP_COVER_TYPE1",
                       "_DLG_CLRADJ_TYPE1", "_DLG_CLRADJ_DISABLE", "", "_PRP_QUALTY_MFP_M",
                       "OTHERTAB_POD_ENABLE", "QUALTY_TYPE_POD_ENABLE", "SOMETHING_ELSE"};
  for (const char* k : off) EXPECT_EQ(IsUITypeEnabled(k), 0) << k;
  EXPECT_EQ(IsUITypeEnabled(nullptr), 0);
}

}  // namespace

namespace {

TEST(ModuleEntry, AttachMakesTheTableAndDetachGivesEverythingBack) {
  Inst_SetModelLoader({FakeLoader::Load, FakeLoader::Unload});
  const int64_t live = CtxHeap_Stats().liveBlocks;
  static int marker;
  const HINSTANCE self = reinterpret_cast<HINSTANCE>(&marker);
  EXPECT_EQ(Module_OnAttachDetach(self, DLL_PROCESS_ATTACH, nullptr), 1);
  EXPECT_EQ(Module_GetInstance(), self);
  EXPECT_EQ(Inst_Capacity(), 2u);
  EXPECT_EQ(Module_OnAttachDetach(nullptr, DLL_THREAD_ATTACH, nullptr), 1);
  EXPECT_EQ(Inst_SelectByDriverName(1, u"MODEL-E"), 1);
  EXPECT_EQ(Module_OnAttachDetach(nullptr, DLL_THREAD_DETACH, nullptr), 1);
  EXPECT_EQ(Inst_Count(), 1u);
  EXPECT_EQ(Module_OnAttachDetach(nullptr, DLL_PROCESS_DETACH, nullptr), 1);
  EXPECT_EQ(Inst_Count(), 0u);
  EXPECT_EQ(CtxHeap_Stats().liveBlocks, live);
  // Without a table every selection gets the fallback slot.
  EXPECT_EQ(Inst_SelectByDriverName(1, u"MODEL-E"), 0);
  Ctx_SetCurrent(nullptr);
  Inst_SetModelLoader({});
}

}  // namespace
