// The capability record of each model of the sample series: every list is
// well-formed, and deleting the record gives back every block.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "devcap_fixture.h"
#include "heapapi.h"

namespace {

using namespace devcap_test;

std::string SampleSource() {
  // The committed source of the sample series, beside this test in the tree.
  std::string here = VX_SOURCE_DIR;
  std::ifstream in(here + "/models/series-c/VORDEX_D.qmds", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The capability record of model `key` of the compiled sample series (the
// first model for an empty key); null when the series or the model fails.
CmnDevCap* LoadModel(const qmdc::Bytes& bytes, const char16_t* key) {
  QmdFile* f = Qmd_OpenImage(bytes.data(), bytes.size(), key);
  if (!f) return nullptr;
  std::vector<TrayRecord> trays = Trays();
  DevCapEnv env;
  env.isUITypeEnabled = TestUi;
  env.inTrayTable = trays.data();
  CmnDevCap* cap = Load_CmnDevCapEx(f, env);
  Qmd_Close(f);
  return cap;
}

// A list ends within its block, every entry before the end carries the
// list's entry size, and the block holds the ending entry.
template <class T>
void ExpectWellFormed(const T* list, size_t kind, const char* name) {
  if (!list) return;
  const size_t capacity = HeapSize(GetProcessHeap(), 0, const_cast<T*>(list)) / sizeof(T);
  ASSERT_GE(capacity, 1u) << name;
  size_t n = 0;
  while (n < capacity && list[n].h.szKeyword[0]) {
    const size_t size = list[n].h.dwSize;  // a copy: some entry sizes leave the field unaligned
    EXPECT_EQ(size, kind) << name << " entry " << n;
    EXPECT_NE(memchr(list[n].h.szKeyword, 0, sizeof(list[n].h.szKeyword)), nullptr) << name;
    ++n;
  }
  EXPECT_LT(n, capacity) << name << " has no ending entry";
}

TEST(SampleModel, EachModelGivesWellFormedLists) {
  const std::string source = SampleSource();
  ASSERT_FALSE(source.empty());
  const qmdc::Bytes bytes = qmdc::CompileText(source, "VORDEX_D.qmds");
  DefaultUi();
  for (const char16_t* key : {u"VX-C3020", u"VX-C4030", u""}) {
    const int64_t live = CtxHeap_Stats().liveBlocks;
    CmnDevCap* cap = LoadModel(bytes, key);
    ASSERT_NE(cap, nullptr);
    const CmnDevCap& c = *cap;
#define WELL_FORMED(list) ExpectWellFormed(c.list, sizeof(*c.list), #list)
    WELL_FORMED(pPaperSize);
    WELL_FORMED(pOutPaperSize);
    WELL_FORMED(pMediaType2);
    WELL_FORMED(pInTray);
    WELL_FORMED(pOutputTray);
    WELL_FORMED(pMediaWeight);
    WELL_FORMED(pMediaColor);
    WELL_FORMED(pResolution);
    WELL_FORMED(pCombination);
    WELL_FORMED(pFolding);
    WELL_FORMED(pHolePunch);
    WELL_FORMED(pOutputOrder);
    WELL_FORMED(pPerPageListPrintType);
    WELL_FORMED(pMediaPrePunched);
    WELL_FORMED(pStaple);
    WELL_FORMED(pPerPageListStaple);
    WELL_FORMED(pOutputMethod);
    WELL_FORMED(pJobRetention);
    WELL_FORMED(pOvlForm_Location);
    WELL_FORMED(pProf_Location);
    WELL_FORMED(pFCoverTray);
    WELL_FORMED(pBCoverTray);
    WELL_FORMED(pSeparatePageTray);
    WELL_FORMED(pOHPIntTray);
    WELL_FORMED(pPIFrontCover);
    WELL_FORMED(pPIBackCover);
    WELL_FORMED(pPerPageListPaperSrc);
    WELL_FORMED(pTabPaperPaperSize);
    WELL_FORMED(pCollate);
    WELL_FORMED(pOHP_Interleave);
    WELL_FORMED(pPaperArrangement);
    WELL_FORMED(pMediaTypeList_Tray);
    WELL_FORMED(pNME_Density);
    WELL_FORMED(pSmoothing_op);
    WELL_FORMED(pThinning_op);
    WELL_FORMED(pBindingEdge_MFP);
    WELL_FORMED(pTwoColors);
    WELL_FORMED(pDoubleSides);
    WELL_FORMED(pSelectColor);
    WELL_FORMED(pCustomMediaType);
#undef WELL_FORMED
    if (c.pEasySetIcon) {
      const size_t capacity = HeapSize(GetProcessHeap(), 0, c.pEasySetIcon) / sizeof(DevCapEasySetIcon);
      EXPECT_LT(static_cast<size_t>(c.nEasySetIconCount), capacity);
    }
    for (int32_t i = 0; i + 1 < c.nMachineInfoCount; ++i)
      if (c.pMachineInfo[i].values) {
        EXPECT_LE(static_cast<size_t>(c.pMachineInfo[i].valueCount) * sizeof(MachineInfoValue),
                  HeapSize(GetProcessHeap(), 0, c.pMachineInfo[i].values));
      }
    // The sample is a colour series with paper, trays, media and resolutions.
    EXPECT_NE(c.pPaperSize, nullptr);
    EXPECT_NE(c.pInTray, nullptr);
    EXPECT_NE(c.pMediaType2, nullptr);
    EXPECT_NE(c.pResolution, nullptr);
    EXPECT_GT(c.wCopiesMax, 1);
    EXPECT_GT(c.nUserPaperWidthMax, c.nUserPaperWidthMin);
    EXPECT_EQ(Delete_CmnDevCap(cap), 1);
    EXPECT_EQ(CtxHeap_Stats().liveBlocks, live);
  }
}

// The paper-source list names each tray as the tray list does, so a tray is
// called the same wherever it shows; and the series offers every dialog of
// the per-page lists somewhere.
TEST(SampleModel, TraysAreNamedAlikeAndIndexPaperIsOffered) {
  const std::string source = SampleSource();
  ASSERT_FALSE(source.empty());
  const qmdc::Bytes bytes = qmdc::CompileText(source, "VORDEX_D.qmds");
  DefaultUi();
  int indexPaper = 0;
  for (const char16_t* key : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    CmnDevCap* cap = LoadModel(bytes, key);
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(cap->pMediaTypeList_Tray, nullptr);
    int named = 0;
    for (size_t i = 0; cap->pInTray[i].h.szKeyword[0] && cap->pMediaTypeList_Tray[i].h.szKeyword[0]; ++i) {
      const std::u16string shown(cap->pMediaTypeList_Tray[i].szDisplay);
      if (shown.empty()) continue;  // a tray the list does not name (the automatic one)
      EXPECT_EQ(shown, std::u16string(cap->pInTray[i].szDisplay)) << cap->pInTray[i].h.szKeyword;
      ++named;
    }
    EXPECT_GE(named, 4);
    if (cap->nCapPPS_TabPaperSetting == 1) ++indexPaper;
    Delete_CmnDevCap(cap);
  }
  // One model offers the Index Paper Setting of the per-page lists, so that
  // users and the walk reach it.
  EXPECT_GE(indexPaper, 1);
}

TEST(SampleModel, EachModelHasItsOwnFacts) {
  const qmdc::Bytes bytes = qmdc::CompileText(SampleSource(), "VORDEX_D.qmds");
  DefaultUi();
  struct {
    const char16_t* key;
    int32_t ppm;
    const char* machine;
    size_t trays;
    int32_t machineEntries;  // the machine types, the ten classes a device reports and the ending entry
  } cases[] = {{u"VX-C3020", 30, "VX-C3020", 5, 12}, {u"VX-C4030", 40, "VX-C4030", 7, 13}, {u"", 30, "VX-C3020", 5, 12}};
  for (const auto& m : cases) {
    CmnDevCap* cap = LoadModel(bytes, m.key);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->nDevInfo_PrintRatePPM, m.ppm);
    EXPECT_EQ(cap->byDevInfo_dmColor, 3);
    EXPECT_EQ(cap->bPaperSizeFigureMFP, 1);
    ASSERT_EQ(cap->nMachineInfoCount, m.machineEntries);
    EXPECT_STREQ(cap->pMachineInfo[0].name, m.machine);
    EXPECT_EQ(cap->nCountry, 1033);
    size_t inTrays = 0;
    while (cap->pInTray[inTrays].h.szKeyword[0]) ++inTrays;
    EXPECT_EQ(inTrays, m.trays);
    // The series switches its own colour pairs on, and lists finishing.
    EXPECT_EQ(cap->bCapTwoColors, 1);
    EXPECT_EQ(cap->pTwoColors[0].h.dwMarker, 0u);
    // The first select-colour list offers "2Color"; the second, which
    // replaces it, does not, and leaves the flag set.
    EXPECT_EQ(cap->bSelectColor2Color, 1);
    EXPECT_STREQ(cap->pSelectColor[0].h.szKeyword, "Auto");
    EXPECT_EQ(cap->bCapStaple, 1);
    EXPECT_EQ(cap->pFCoverTray[1].h.nValue, 257);
    EXPECT_EQ(cap->nZoomMax, 400);
    EXPECT_EQ(cap->wUserLongLengthPaperLengthMax, 12000);
    Delete_CmnDevCap(cap);
  }
}

}  // namespace
