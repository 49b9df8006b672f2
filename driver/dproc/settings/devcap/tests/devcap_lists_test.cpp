// The option lists, device information and ranges of the capability record,
// built through Load_CmnDevCap from small model blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "context/ctx_heap.h"
#include "devcap_fixture.h"
#include "lookup_misses/lookup_misses.h"
#include "vx/text.h"

namespace {

using namespace devcap_test;

// Ties a loaded record to the model it was built from. The destructor body runs before the members
// are destroyed, so the record is deleted while the model, its open file and its tray table still
// exist.
struct Loaded {
  std::unique_ptr<Model> model;
  CmnDevCap* cap = nullptr;
  ~Loaded() { Delete_CmnDevCap(cap); }
};

// Switches the UI types and country back to the defaults first, so a test does not depend on what
// an earlier one chose. The record comes back unchecked: a test that expects the load to fail has
// to call Load_CmnDevCapEx itself, since the others dereference `cap` straight away.
std::unique_ptr<Loaded> Load(const std::string& nodes) {
  DefaultUi();
  auto l = std::make_unique<Loaded>();
  l->model = Build(nodes);
  l->cap = Load_CmnDevCapEx(l->model->file, l->model->Env());
  return l;
}

// UTF-8 lets wide texts be compared with plain literals.
std::string W(const WCHAR* s) { return vx::ToUtf8(s); }

// Entries before the terminator of a list whose entries start with a header.
template <class T>
size_t Count(const T* list) {
  // A null list counts as 0, just like an empty one, so a test that must tell the two apart checks
  // the pointer as well. Counting stops at the first empty keyword, even when filled entries
  // follow it.
  size_t n = 0;
  while (list && list[n].h.szKeyword[0]) ++n;
  return n;
}

// The same kind of option record feeds lists with entries of different sizes, and `dwSize` tells
// which layout was built: 272 for an output tray, 240 for a combination, 1648 for a media weight,
// 288 for a staple and 144 for double sides.
TEST(OptionLists, OptionRecordsGiveSizedMarkedEntries) {
  auto l = Load(
      "node \"OutputTray\"\n"
      " option keyword=\"Tray1\" text=\"Face-down tray\" value=1 extra=\"Upper\"\n"
      " option keyword=\"Tray2\" text=\"Face-up tray\" value=2\n"
      "end\n"
      "node \"Combination\"\n option keyword=\"CombinationON\" text=\"On\" value=1 extra=\"x\"\nend\n"
      "node \"MediaWeight\"\n option keyword=\"Heavy\" text=\"Heavy paper\" value=5\nend\n"
      "node \"Staple\"\n option keyword=\"OneStapleLeftTop\" text=\"1 staple\" value=3 extra=\"Corner\"\nend\n"
      "node \"DoubleSides\"\n option keyword=\"Duplex\" text=\"2-sided\" value=2\nend\n"
      "node \"PaperArrangement\"\nend\n");
  const CmnDevCap& c = *l->cap;
  ASSERT_EQ(Count(c.pOutputTray), 2u);
  EXPECT_EQ(c.pOutputTray[0].h.dwSize, 272u);
  EXPECT_STREQ(c.pOutputTray[0].h.szKeyword, "Tray1");
  EXPECT_EQ(c.pOutputTray[1].h.nValue, 2);
  EXPECT_EQ(c.pOutputTray[0].h.dwMarker, kDevCapMarker);
  EXPECT_EQ(W(c.pOutputTray[0].szDisplay), "Face-down tray");
  EXPECT_STREQ(c.pOutputTray[0].szExtra, "Upper");
  EXPECT_EQ(c.pOutputTray[2].h.dwSize, 0u);  // the ending entry is left empty

  EXPECT_EQ(c.pCombination[0].h.dwSize, 240u);
  EXPECT_EQ(c.pCombination[0].h.dwMarker, 0u);  // not a marked list
  EXPECT_STREQ(c.pCombination[0].szExtra, "x");
  EXPECT_EQ(c.pMediaWeight[0].h.dwSize, 1648u);
  EXPECT_EQ(W(c.pMediaWeight[0].szDisplay), "Heavy paper");
  EXPECT_EQ(c.pStaple[0].h.dwSize, 288u);
  EXPECT_STREQ(c.pStaple[0].szExtra, "Corner");
  EXPECT_EQ(c.pDoubleSides[0].h.dwSize, 144u);
  // A node without entries gives an empty list, a missing node none.
  ASSERT_NE(c.pPaperArrangement, nullptr);
  EXPECT_EQ(Count(c.pPaperArrangement), 0u);
  EXPECT_EQ(c.pFolding, nullptr);
  EXPECT_EQ(c.pHolePunch, nullptr);
}

// Three records are given but the second has no keyword, so its empty keyword is what a reader
// takes for the terminator: Count gives 1 and "FaceUp" is out of reach.
TEST(OptionLists, AnEntryWithoutKeywordEndsTheList) {
  auto l = Load(
      "node \"OutputOrder\"\n"
      " option keyword=\"FaceDown\" value=1\n option value=2\n option keyword=\"FaceUp\" value=3\n"
      "end\n"
      "node \"JobRetention\"\n option keyword=\"Print\" value=0\n option keyword=\"SecurePrint\" value=1\nend\n");
  EXPECT_EQ(Count(l->cap->pOutputOrder), 1u);
  // The job retention list ends with a marked empty entry.
  const DevCapOption144* jr = l->cap->pJobRetention;
  ASSERT_EQ(Count(jr), 2u);
  // Unlike the output tray list, whose ending entry keeps size 0, this one has size and marker
  // filled in although its keyword is empty. Code that takes a non-zero size for a real entry
  // would run one too far here.
  EXPECT_EQ(jr[2].h.dwSize, 144u);
  EXPECT_EQ(jr[2].h.dwMarker, kDevCapMarker);
}

// Covers two decisions that are made separately: whether select-colour offers "2Color", which
// follows from the keywords in its list, and where the colour pairs come from, which follows from
// the "TwoColors" feature switch.
TEST(OptionLists, SelectColourAndTwoColours) {
  // The expected values stand beside each model. In the first case the keyword is written "2color"
  // and still sets the flag, so that match ignores case. In the third the count is 3, not 4,
  // because the entry of the first list is dropped when the second list takes its place.
  struct {
    std::string nodes;
    int twoColor;
    size_t selectCount;
    const char* firstTwoColors;
    bool twoColorsMarked;
  } cases[] = {
      // Without the switch the built-in colour pairs serve, whatever the node.
      {"node \"SelectColor\"\n option keyword=\"2color\" value=3\nend\n"
       "node \"TwoColors\"\n option keyword=\"RedBlue\" value=9\nend\n",
       1, 1, "BlackRed", true},
      {FeatureNode({{"TwoColors", "Enable"}}) +
           "node \"SelectColor\"\n option keyword=\"Auto\" value=0\n option keyword=\"Mono\" value=1\nend\n"
           "node \"TwoColors\"\n option keyword=\"RedBlue\" value=9\nend\n",
       0, 2, "RedBlue", false},
      // The second select-colour list replaces the first and may add "2Color".
      {"node \"SelectColor\"\n option keyword=\"Auto\" value=0\nend\n"
       "node \"SelectColor2\"\n selectcolor keyword=\"Auto\" value=0 flags=hex:0102\n"
       " selectcolor keyword=\"2Color\" value=3\n selectcolor keyword=\"Mono\" value=1\nend\n",
       1, 3, "BlackRed", true},
  };
  for (const auto& c : cases) {
    auto l = Load(c.nodes);
    EXPECT_EQ(l->cap->bSelectColor2Color, c.twoColor);
    EXPECT_EQ(Count(l->cap->pSelectColor), c.selectCount);
    ASSERT_NE(l->cap->pTwoColors, nullptr);
    EXPECT_STREQ(l->cap->pTwoColors[0].h.szKeyword, c.firstTwoColors);
    // The marker tells the two sources apart: the built-in pairs carry it, the pairs read from the
    // model's node do not.
    EXPECT_EQ(l->cap->pTwoColors[0].h.dwMarker != 0, c.twoColorsMarked);
  }
  // The third model is loaded again for its flag bytes, hex 01 02, which are spread out bit by bit
  // with the lowest bit first. Byte 0 is 0x01, so flags[0][0] is 1; byte 1 is 0x02, so flags[1][1]
  // is 1 and flags[1][0] is 0.
  auto l = Load(cases[2].nodes);
  const DevCapSelectColor& first = l->cap->pSelectColor[0];
  EXPECT_EQ(first.h.dwSize, 304u);
  EXPECT_EQ(first.flags[0][0], 1);
  EXPECT_EQ(first.flags[1][1], 1);
  EXPECT_EQ(first.flags[1][0], 0);
  // Six built-in pairs, then the marked ending entry.
  auto builtin = Load("");
  EXPECT_EQ(Count(builtin->cap->pTwoColors), 6u);
  EXPECT_STREQ(builtin->cap->pTwoColors[5].h.szKeyword, "BlackYellow");
  EXPECT_EQ(builtin->cap->pTwoColors[5].h.nValue, 5);
  EXPECT_EQ(builtin->cap->pTwoColors[6].h.dwMarker, kDevCapMarker);
}

// The colour pairs of a model that offers two colours, and the binding
// edges the Layout page always offers, are rebuilt from their nodes: a
// model without the node is a miss of it.
TEST(OptionLists, ListsRebuiltFromTheirNodesMissThemWhenAbsent) {
  // Each load is named as a model of its own, so that its misses are its own.
  static std::string model;
  // The namer lambda captures nothing and can still read `model` because that variable is static.
  // Setting `model` before a load is therefore enough to file the misses of that load under the
  // new name.
  Lookup_SetModelNamer([] { return model; });
  // Looks under the current value of `model`, so it has to be asked after the load and before the
  // next name is set. Requiring an empty key leaves out misses that name a key inside the node.
  auto missed = [](const char* node) {
    for (const LookupMiss& m : Lookup_Misses())
      if (m.model == model && m.node == node && m.key.empty()) return true;
    return false;
  };
  const std::string on = FeatureNode({{"TwoColors", "Enable"}});
  model = "complete";
  // The result is not kept, so record and model are gone at the end of the statement. The misses
  // outlive them, which is why they can be asked for afterwards.
  Load(on + "node \"TwoColors\"\n option keyword=\"RedBlue\" value=9\nend\n"
            "node \"BindingEdge_MFP\"\n item key=\"LeftBinding\"\nend\n");
  EXPECT_FALSE(missed("TwoColors"));
  EXPECT_FALSE(missed("BindingEdge_MFP"));
  model = "without the two-colour switch";  // the built-in pairs serve
  Load("");
  EXPECT_FALSE(missed("TwoColors"));
  EXPECT_TRUE(missed("BindingEdge_MFP"));
  model = "with the switch";
  Load(on);
  EXPECT_TRUE(missed("TwoColors"));
  // Takes the namer out again so that later tests do not record their misses under the last name
  // used here. The checks above are EXPECTs, which do not leave the test on failure, so this line
  // is still reached.
  Lookup_SetModelNamer(nullptr);
}

// These item records give no value of their own; the loader works it out from the key or from the
// tray table. A key it does not know, such as "FCover_Nowhere" or "Bottom", keeps its entry in the
// list with the value 0.
TEST(OptionLists, ItemListsDeriveTheirValues) {
  auto l = Load(
      "node \"ALL_InTray\"\n intray keyword=\"InTray2\" value=300 present=1 extra=\"Tray 2 (A3)\"\nend\n"
      "node \"NME_Density\"\n item key=\"NME_Density_Dark\" text=\"Dark\"\n item key=\"NME_Density_Medium\"\n"
      " item key=\"nme_density_light\"\nend\n"
      "node \"FCoverTray\"\n item key=\"FCover_Tray1\" text=\"Tray 1\"\n item key=\"FCover_Tray2\"\n"
      " item key=\"FCover_Nowhere\"\nend\n"
      "node \"PerPageListPaperSrc\"\n item key=\"PPSMANUAL\"\nend\n"
      "node \"Smoothing_op\"\n item key=\"Smooth1\"\n item key=\"Level3High\"\n item key=\"Off\"\n"
      " item key=\"Level12\"\nend\n"
      "node \"BindingEdge_MFP\"\n item key=\"leftbinding\"\n item key=\"TopBinding\"\n item key=\"Bottom\"\nend\n");
  const CmnDevCap& c = *l->cap;
  EXPECT_EQ(c.pNME_Density[0].h.nValue, 3);
  EXPECT_EQ(c.pNME_Density[1].h.nValue, 2);
  // The key is written in lower case in the model and still gives 1, so the density names match
  // without regard to case.
  EXPECT_EQ(c.pNME_Density[2].h.nValue, 1);
  EXPECT_EQ(W(c.pNME_Density[0].szDisplay), "Dark");
  EXPECT_EQ(c.pNME_Density[0].h.dwMarker, kDevCapMarker);
  // Cover trays take their codes from the tray table, which "ALL_InTray"
  // changed before.
  EXPECT_EQ(c.pFCoverTray[0].h.nValue, 257);
  // Shows the order the loader must keep. "ALL_InTray" sets the code of InTray2 to 300 in the tray
  // table, and "FCover_Tray2" then reads 300 from it. Were the cover trays built first, they would
  // see the table's earlier code.
  EXPECT_EQ(c.pFCoverTray[1].h.nValue, 300);
  EXPECT_EQ(c.pFCoverTray[2].h.nValue, 0);
  EXPECT_EQ(c.pPerPageListPaperSrc[0].h.nValue, 4);
  // The override is written into the table handed over through the environment, not into a private
  // copy. Each Model holds its own copy of the trays, so the change does not reach other tests.
  EXPECT_STREQ(l->model->trays[3].name, "InTray2");
  EXPECT_STREQ(l->model->trays[3].alias, "Tray 2 (A3)");
  // The values fit the last digit found anywhere in the key: "Smooth1" gives 1, "Level3High" gives
  // 3 although letters follow, "Off" has no digit and gives 0, and "Level12" gives 2 rather than
  // 12.
  const LONG levels[] = {1, 3, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.pSmoothing_op[i].h.nValue, levels[i]) << i;
  EXPECT_EQ(c.pBindingEdge_MFP[0].h.nValue, 15);
  EXPECT_EQ(c.pBindingEdge_MFP[1].h.nValue, 17);
  EXPECT_EQ(c.pBindingEdge_MFP[2].h.nValue, 0);
}

// The default record names an icon by its keyword, and the default number is the `next` value of
// the item with that keyword: "EasySet_B02" leads to 7. A keyword that no item has gives 0.
TEST(OptionLists, EasySetIcons) {
  struct {
    const char* defaultKeyword;
    int32_t expectedDefault;
  } cases[] = {{"EasySet_B02", 7}, {"Missing", 0}};
  for (const auto& d : cases) {
    auto l = Load(
        "node \"EasySet_Icon_CB\"\n item key=\"EasySet_A01\" next=3\n item key=\"EasySet_B02\" next=7\n"
        " item key=\"Icon0x99999\" next=1\n default-record item key=\"" +
        std::string(d.defaultKeyword) + "\"\nend\n");
    const CmnDevCap& c = *l->cap;
    // The default record is not counted as an icon: three items, count 3.
    EXPECT_EQ(c.nEasySetIconCount, 3);
    EXPECT_EQ(c.nEasySetIconDefault, d.expectedDefault);
    // 50-byte entries leave most fields unaligned: compare copies.
    const DevCapEasySetIcon* icons = c.pEasySetIcon;
    EXPECT_EQ(DWORD{icons[0].dwSize}, 50u);
    EXPECT_EQ(LONG{icons[0].nValue}, 1);
    EXPECT_EQ(LONG{icons[1].nValue}, 2);
    EXPECT_EQ(WORD{icons[1].wIconNumber}, 7);
    // The "0x" in the key does not make the number hexadecimal. The decimal 99999 keeps its low 16
    // bits, 34463, which read as a signed number is -31073.
    EXPECT_EQ(LONG{icons[2].nValue}, static_cast<int16_t>(99999 & 0xFFFF));  // the digits as a 16-bit number
  }
}

// One paper of each sort: A4 with a complete form, A5 with a gap in its form, and the custom
// paper, whose record also supplies the limits for user-defined sizes in the capability record
// itself.
TEST(TypedLists, PaperSizesAndTheCustomSizeLimits) {
  auto l = Load(
      "node \"PaperSize\"\n"
      " papersize keyword=\"A4\" text=\"A4\" text2=\"A4 (210 x 297 mm)\" id=9 width=2100 length=2970"
      " paper-text=\"A4\" form-name=\"A4\" form-values=2100,2970,1 form-text=\"A4 210 x 297\" flag-c=1 margin=1,2,3,4\n"
      " papersize keyword=\"A5\" id=11 form-name=\"A5\" form-values=1480,0,1 form-text=\"A5\"\n"
      " papersize keyword=\"UserPaper\" id=256 width=900 length=1480 max-width=3048 max-length=12000"
      " margin=5,5,5,5 flag-d=1 groups-d=hex:0102 flag-e=1 values-e=7,8,9,10\n"
      "end\n");
  const CmnDevCap& c = *l->cap;
  ASSERT_EQ(Count(c.pPaperSize), 3u);
  const DevCapPaperSize& a4 = c.pPaperSize[0];
  EXPECT_EQ(a4.h.dwSize, 1268u);
  EXPECT_EQ(a4.h.nValue, 9);
  EXPECT_EQ(W(a4.szDisplayCopy), "A4");
  EXPECT_EQ(W(a4.szDisplay2), "A4 (210 x 297 mm)");
  EXPECT_EQ(a4.nPaperLength, 2970);
  EXPECT_EQ(a4.rcMargin[3], 4);
  EXPECT_EQ(a4.bFormComplete, 1);
  // The form values of A5 are 1480,0,1. The single 0 is enough to make the form incomplete,
  // although its name and text are given.
  EXPECT_EQ(c.pPaperSize[1].bFormComplete, 0);  // a form value of 0
  EXPECT_EQ(c.pPaperSize[3].h.dwSize, 1268u);   // the ending entry too
  // The lower limit is the ordinary width of the "UserPaper" record, 900, while the upper one
  // comes from its separate max-width, 3048.
  EXPECT_EQ(c.nUserPaperWidthMin, 900);
  EXPECT_EQ(c.nUserPaperWidthMax, 3048);
  EXPECT_EQ(c.nUserPaperLengthMax, 12000);
  EXPECT_EQ(c.rcUserPaperMargin[0], 0);  // no flag C: the rectangle stays zero
  // Here the bytes 01 02 are taken over whole, so the second is 2. The flag bytes of the
  // select-colour and media type lists are split into bits instead.
  EXPECT_EQ(c.aUserPaperExtra[0][1], 2);
  EXPECT_EQ(c.aUserPaperValues[3], 10);
}

// One model holds all of these lists because some are built from others: custom media look up the
// media types, and the per-tray media list starts from the input trays.
TEST(TypedLists, MediaTraysResolutionsAndCollate) {
  auto l = Load(
      "node \"MediaType2\"\n"
      " mediatype keyword=\"Plain\" text=\"Plain paper\" value=257 extra=\"60-90 g\" media-name=\"PlainMedia\""
      " flags=hex:0f0000000000000000ff\n"
      " mediatype keyword=\"Thick1\" text=\"Thick 1\" value=258\n"
      "end\n"
      "node \"CustomMediaType\"\n intray keyword=\"thick1\"\n intray keyword=\"Unknown\"\nend\n"
      "node \"InTray\"\n"
      " intray keyword=\"InTrayAuto\" text=\"Auto\" value=7 present=1\n"
      " intray keyword=\"InTray1\" text=\"Tray 1\" value=257 present=1 extra=\"Bypass\"\n"
      " intray keyword=\"InTray2\" text=\"Tray 2\" value=258 present=0\n"
      " intray keyword=\"InTray3\" text=\"Tray 3\" value=259 present=1\n"
      "end\n"
      "node \"MediaTypeList_Tray\"\n item key=\"MediaType_InTray1\" text=\"Tray 1 media\"\n"
      " item key=\"InTrayAuto\" text=\"same length\"\nend\n"
      "node \"Resolution\"\n"
      " resolution keyword=\"600dpi\" x=600 y=600 depth=8 levels=8\n"
      " resolution keyword=\"1200dpi\" x=1200 y=1200 depth=1 levels=2\n"
      " resolution keyword=\"2400dpi\" x=70000 depth=24\n"
      "end\n"
      "node \"Collate\"\n collate keyword=\"Collate_On\" value=1 value-m=5 text1=\"Collate\" text2=\"Sort\"\nend\n"
      "node \"TabPaperPaperSize\"\n tabpaper keyword=\"A4Tab\" text=\"A4 tab\" value=1 sizes=2230,2970,130\nend\n");
  const CmnDevCap& c = *l->cap;
  const DevCapMediaType& plain = c.pMediaType2[0];
  EXPECT_EQ(plain.h.dwSize, 432u);
  EXPECT_STREQ(plain.szExtra, "60-90 g");
  // Media name and flags lie behind the first 156 bytes of the record.
  EXPECT_STREQ(plain.szMediaName, "PlainMedia");
  // The flags are ten bytes, 0f, eight times 00, then ff. Bit 3 is set in the first and in the
  // last, and bit 0 of the second is clear. Checking index 9 proves that the bytes are read to the
  // end.
  EXPECT_EQ(plain.flags[0][3], 1);
  EXPECT_EQ(plain.flags[9][3], 1);
  EXPECT_EQ(plain.flags[1][0], 0);
  EXPECT_EQ(c.pMediaType2[2].h.dwSize, 432u);
  // Custom media take texts and values of the media type of their keyword.
  EXPECT_EQ(c.pCustomMediaType[0].h.nValue, 258);
  EXPECT_EQ(W(c.pCustomMediaType[0].szDisplay), "Thick 1");
  EXPECT_STREQ(c.pCustomMediaType[1].h.szKeyword, "Unknown");
  // A keyword with no matching media type is not dropped: the entry stays, marked, with its
  // keyword and the value 0.
  EXPECT_EQ(c.pCustomMediaType[1].h.nValue, 0);
  EXPECT_EQ(c.pCustomMediaType[1].h.dwMarker, kDevCapMarker);
  // A tray that is not present ends the input tray list.
  EXPECT_EQ(Count(c.pInTray), 2u);
  EXPECT_STREQ(c.pInTray[1].szExtra, "Bypass");
  // Loading goes on past the missing tray: InTray3 is filled in at index 3 with 259, but a reader
  // that stops at the empty keyword of index 2 does not get there.
  EXPECT_EQ(c.pInTray[3].h.nValue, 259);
  // Per-tray media: the item whose key ends in a tray keyword renames it.
  ASSERT_EQ(Count(c.pMediaTypeList_Tray), 2u);
  EXPECT_STREQ(c.pMediaTypeList_Tray[1].h.szKeyword, "MediaType_InTray1");
  EXPECT_EQ(W(c.pMediaTypeList_Tray[1].szDisplay), "Tray 1 media");
  // The item changes keyword and text only; the value 257 remains that of tray InTray1.
  EXPECT_EQ(c.pMediaTypeList_Tray[1].h.nValue, 257);
  // The item key "InTrayAuto" is exactly as long as the tray keyword and so does not count as
  // ending in it. The tray keeps its own keyword and its display text stays empty; a key must be
  // longer than the keyword to rename a tray.
  EXPECT_STREQ(c.pMediaTypeList_Tray[0].h.szKeyword, "InTrayAuto");
  EXPECT_EQ(c.pMediaTypeList_Tray[0].szDisplay[0], 0);
  EXPECT_EQ(c.pMediaTypeList_Tray[2].h.dwSize, 112u);
  // Resolutions: the index as value, depth 1 or 24, levels 8 or 4.
  const DevCapResolution* r = c.pResolution;
  EXPECT_EQ(r[2].h.nValue, 2);
  // A depth of 8 in the model becomes 24 and only the 1 of the second record stays 1. Levels go
  // the same way: 8 stays 8, while 2 becomes 4.
  EXPECT_EQ(r[0].wColorDepth, 24);
  EXPECT_EQ(r[1].wColorDepth, 1);
  EXPECT_EQ(r[0].wLevels, 8);
  EXPECT_EQ(r[1].wLevels, 4);
  // The field has 16 bits, so 70000 is cut to 70000 - 65536 = 4464 without the record being
  // refused.
  EXPECT_EQ(r[2].wResolutionX, 70000 & 0xFFFF);
  EXPECT_EQ(c.pCollate[0].valueM, 5);
  EXPECT_STREQ(c.pCollate[0].szText2, "Sort");
  EXPECT_EQ(c.pCollate[0].h.dwSize, 180u);
  EXPECT_EQ(c.pTabPaperPaperSize[0].sizes[2], 130);
}

// Keys and values match without regard to case ("printrateunit", "lpm", "aes"). "PDLType" is split
// at the dot, so "2.1" gives 2 and 1. An unknown colour word such as "Colour" gives 1, the same as
// a model without the key, and absent encryption or PDL type gives 0.
TEST(DeviceInfo, KeysAndValues) {
  struct {
    Pairs pairs;
    int rateUnit, encryption, dmColor, pdl1, pdl2;
  } cases[] = {
      {{{"PrintRateUnit", "IPM"}, {"MachineEncryption", "aes"}, {"dmColor", "UI_SelectColor"}, {"PDLType", "2.1"}},
       4, 1, 3, 2, 1},
      {{{"printrateunit", "lpm"}, {"MachineEncryption", "DES"}, {"dmColor", "Colour"}}, 3, 2, 1, 0, 0},
      {{{"PrintRateUnit", "PPM"}, {"dmColor", "DMCOLOR_MONOCHROME"}}, 1, 0, 2, 0, 0},
  };
  for (const auto& d : cases) {
    auto l = Load(PairsNode("DevInfo", d.pairs));
    EXPECT_EQ(l->cap->byDevInfo_PrintRateUnit, d.rateUnit);
    EXPECT_EQ(l->cap->byDevInfo_MachineEncryption, d.encryption);
    EXPECT_EQ(l->cap->byDevInfo_dmColor, d.dmColor);
    EXPECT_EQ(l->cap->wDevInfo_PDLType1, d.pdl1);
    EXPECT_EQ(l->cap->wDevInfo_PDLType2, d.pdl2);
  }
  auto l = Load(PairsNode("DevInfo", {{"PrintRatePPM", "30"}, {"PrintRatePPM", " 45"}, {"Staple", "true"},
                                      {"ColorDevice", "yes"}, {"PrintableWidth", "2970"}}) +
                PairsNode("PaperSizeFigure", {{"FigureType", "mfp"}}));
  // The key is given twice: the later value wins, and its leading blank is skipped.
  EXPECT_EQ(l->cap->nDevInfo_PrintRatePPM, 45);
  EXPECT_EQ(l->cap->bDevInfo_Staple, 1);
  // "true" switches a flag on, "yes" does not.
  EXPECT_EQ(l->cap->bDevInfo_ColorDevice, 0);
  EXPECT_EQ(l->cap->nDevInfo_PrintableWidth, 2970);
  EXPECT_EQ(l->cap->bPaperSizeFigureMFP, 1);
}

// Writes each machine as a name at byte 0, a value count at byte 32 and, at byte 36, a pointer to
// the values. A value takes 160 bytes, a 32-byte key and a 128-byte text, both cut or padded with
// zeros to fit, so three values make 480 bytes. The name has to fit in front of byte 32.
std::string MachineNode(const std::vector<std::pair<std::string, Pairs>>& machines) {
  std::string s = "node \"MachineInfo\"\n";
  for (const auto& [name, values] : machines) {
    std::string blob;
    for (const auto& [k, t] : values) {
      std::string key = Field32(k), text = t.substr(0, 128);
      text.resize(128, '\0');
      blob += key + text;
    }
    s += " option @0:chars=\"" + Esc(name) + "\" @32:u32=" + std::to_string(values.size()) + " @36:atext=\"" +
         Esc(blob) + "\"\n";
  }
  return s + "end\n";
}

TEST(DeviceInfo, MachinesCountryAndRanges) {
  auto l = Load(MachineNode({{"VX-C3020", {{"PrintableWidth", "2970"}, {"Finisher", "FS-1"}, {"Phase", "2"}}},
                             {"VX-C4030", {}}}) +
                "node \"Country\"\n item @0:u32=1041\nend\n"
                "node \"Copies\"\n inline range min=1 max=70000 default=1\nend\n"
                "node \"Zoom\"\n inline range min=10 max=0\nend\n"
                "node \"FoldPageFinish\"\n inline range min=2 max=4\nend\n"
                "node \"TabPaperTextPosRange\"\n inline range min=-5 max=50 default=12\nend\n"
                "node \"UserLargePaper_Length\"\n inline range @0:u32=1480 @4:u32=0x10000\nend\n");
  const CmnDevCap& c = *l->cap;
  // Machine counts include the ending entry: two machines give 3, three values give 4, and a
  // machine without values gives 1. A loop over the entries has to stop one before the count.
  ASSERT_EQ(c.nMachineInfoCount, 3);
  EXPECT_STREQ(c.pMachineInfo[0].name, "VX-C3020");
  EXPECT_EQ(c.pMachineInfo[0].valueCount, 4);
  EXPECT_STREQ(c.pMachineInfo[0].values[1].text, "FS-1");
  EXPECT_EQ(c.pMachineInfo[0].values[3].key[0], 0);
  EXPECT_EQ(c.pMachineInfo[1].valueCount, 1);
  EXPECT_EQ(c.nCountry, 1041);
  // Copies are held in 16 bits, so 70000 arrives as 4464.
  EXPECT_EQ(c.wCopiesMax, 70000 & 0xFFFF);
  EXPECT_EQ(c.wCopiesMin, 1);
  EXPECT_EQ(c.nZoomMin, 10);
  // A maximum of 0 in the model does not replace the default of 400, while the minimum of 10 does
  // replace the default of 25.
  EXPECT_EQ(c.nZoomMax, 400);
  EXPECT_EQ(c.nFoldPageFinishMin, 2);
  EXPECT_EQ(c.nFoldPageFinishMax, 4);
  // Tab text positions are signed, so -5 must come through as a negative number.
  EXPECT_EQ(c.nTabPaperTextPosMin, -5);
  EXPECT_EQ(c.nTabPaperTextPosDefault, 12);
  EXPECT_EQ(c.wUserLargePaperLengthMin, 1480);
  // 0x10000 has nothing in its low 16 bits and becomes 0, which looks the same as the width limit
  // below, whose node the model does not have.
  EXPECT_EQ(c.wUserLargePaperLengthMax, 0);
  EXPECT_EQ(c.wUserLargePaperWidthMax, 0);
}

// An empty model still loads. Zoom, round-off and fold limits and the colour mode start from fixed
// values, other numbers from 0.
TEST(CapabilityRecord, AnEmptyModelGivesTheDefaults) {
  auto l = Load("");
  const CmnDevCap& c = *l->cap;
  EXPECT_EQ(c.byDevInfo_dmColor, 1);
  EXPECT_EQ(c.nZoomMax, 400);
  EXPECT_EQ(c.nZoomMin, 25);
  EXPECT_EQ(c.nRoundOffCol_ThresholdValMax, 20);
  EXPECT_EQ(c.nRoundOffCol_ThresholdValMin, 1);
  EXPECT_EQ(c.nFoldPageFinishMax, 6);
  EXPECT_EQ(c.nFoldPageFinishMin, 1);
  EXPECT_EQ(c.nDnst_DensityMax, 0);
  EXPECT_EQ(c.wCopiesMax, 0);
  EXPECT_EQ(c.nCountry, 0);
  // Without the node there is no ending entry either, so the count is 0 and not 1.
  EXPECT_EQ(c.nMachineInfoCount, 0);
  EXPECT_EQ(c.pMachineInfo, nullptr);
  EXPECT_EQ(c.nEasySetIconCount, 0);
  for (const void* list : {static_cast<const void*>(c.pPaperSize), static_cast<const void*>(c.pInTray),
                           static_cast<const void*>(c.pStaple), static_cast<const void*>(c.pJobRetention),
                           static_cast<const void*>(c.pSelectColor), static_cast<const void*>(c.pMediaTypeList_Tray),
                           static_cast<const void*>(c.pCustomMediaType), static_cast<const void*>(c.pEasySetIcon)})
    EXPECT_EQ(list, nullptr);
  EXPECT_NE(c.pTwoColors, nullptr);  // built in while the switch is off
}

TEST(CapabilityRecord, CountsFromTheFileAreBoundedByTheBlock) {
  // An entry count far beyond the block: the list holds what the block can
  // hold, and reading stops at the first slot outside it.
  const CtxHeapStats before = CtxHeap_Stats();
  {
    // Taken at its word, the output tray count of 0x10000000 would ask for 268435456 entries of
    // 272 bytes, about 73 GB. The inner scope frees record and model before the block count is
    // compared at the end.
    auto l = Load(
        "node \"OutputTray\" count=0x10000000\n option keyword=\"Tray1\" value=1\nend\n"
        "node \"PaperSize\" count=0xFFFFFFFF\n papersize keyword=\"A4\" id=9\nend\n"
        "node \"EasySet_Icon_CB\" count=0x7FFFFFFF\n item key=\"Icon1\"\nend\n" +
        MachineNode({{"VX", {{"k", "v"}}}}));
    ASSERT_NE(l->cap, nullptr);
    EXPECT_STREQ(l->cap->pOutputTray[0].h.szKeyword, "Tray1");
    EXPECT_STREQ(l->cap->pPaperSize[0].h.szKeyword, "A4");
    EXPECT_LE(static_cast<size_t>(l->cap->nEasySetIconCount), l->model->bytes.size() / 4);
    // A loose ceiling that grows with the size of the image, not with the counts written in it.
    EXPECT_LT(CtxHeap_Stats().liveBytes - before.liveBytes, 64 * static_cast<int64_t>(l->model->bytes.size()) * 300);
  }
  EXPECT_EQ(CtxHeap_Stats().liveBlocks, before.liveBlocks);
}

TEST(CapabilityRecord, AFailedAllocationKeepsTheListItWouldReplace) {
  DefaultUi();
  auto m = Build(
      "node \"SelectColor\"\n option keyword=\"FirstList\" value=0\nend\n"
      "node \"SelectColor2\"\n selectcolor keyword=\"SecondList\" value=0\nend\n");
  // Allocations of this build: the record, the first select-colour list, the
  // second one, the built-in two-colour list.
  CtxHeap_FailAt(3);
  CmnDevCap* cap = Load_CmnDevCapEx(m->file, m->Env());
  CtxHeap_FailAt(0);
  ASSERT_NE(cap, nullptr);
  ASSERT_NE(cap->pSelectColor, nullptr);
  EXPECT_STREQ(cap->pSelectColor[0].h.szKeyword, "FirstList");
  // One allocation fails, not all that follow: the two-colour list, allocated afterwards, is
  // there.
  EXPECT_NE(cap->pTwoColors, nullptr);
  Delete_CmnDevCap(cap);
}

// First measures how many allocations a full load makes, then repeats the load once for each of
// them with that one failing. The model names lists of many kinds so that their allocations are
// all among those tried.
TEST(CapabilityRecord, DeleteFreesEverythingAndEveryAllocationFailureIsSurvived) {
  EXPECT_EQ(Delete_CmnDevCap(nullptr), 0);
  auto m = Build(MachineNode({{"VX", {{"k", "v"}}}, {"VY", {}}}) + FeatureNode({{"TwoColors", "Enable"}}) +
                 "node \"OutputTray\"\n option keyword=\"Tray1\" value=1\nend\n"
                 "node \"InTray\"\n intray keyword=\"InTray1\" value=257 present=1\nend\n"
                 "node \"MediaTypeList_Tray\"\n item key=\"M_InTray1\"\nend\n"
                 "node \"MediaType2\"\n mediatype keyword=\"Plain\" value=257\nend\n"
                 "node \"CustomMediaType\"\n intray keyword=\"Plain\"\nend\n"
                 "node \"SelectColor\"\n option keyword=\"Auto\" value=0\nend\n"
                 "node \"SelectColor2\"\n selectcolor keyword=\"Auto\" value=0\nend\n"
                 "node \"TwoColors\"\n option keyword=\"RedBlue\" value=9\nend\n"
                 "node \"EasySet_Icon_CB\"\n item key=\"Icon1\"\nend\n");
  DefaultUi();
  const int64_t live = CtxHeap_Stats().liveBlocks;
  const int64_t a0 = CtxHeap_Stats().allocations;
  CmnDevCap* cap = Load_CmnDevCapEx(m->file, m->Env());
  const int64_t allocations = CtxHeap_Stats().allocations - a0;
  // A lower bound on purpose: if the model stopped producing its lists, the loop below would still
  // pass but try very little.
  EXPECT_GE(allocations, 12);
  // Every block is held but the first select-colour list, which the second
  // one replaced.
  EXPECT_EQ(CtxHeap_Stats().liveBlocks, live + allocations - 1);
  EXPECT_EQ(Delete_CmnDevCap(cap), 1);
  EXPECT_EQ(CtxHeap_Stats().liveBlocks, live);
  for (int64_t k = 1; k <= allocations; ++k) {
    CtxHeap_FailAt(k);
    CmnDevCap* partial = Load_CmnDevCapEx(m->file, m->Env());
    // Failures are switched off before the checks and the deletion, so that nothing but the load
    // is affected.
    CtxHeap_FailAt(0);
    // The first allocation is the record itself, and without it there is nothing to return. For
    // the later ones the record may come back with lists missing, and deleting it must still free
    // whatever was built.
    if (k == 1) {
      EXPECT_EQ(partial, nullptr);
    }
    Delete_CmnDevCap(partial);
    EXPECT_EQ(CtxHeap_Stats().liveBlocks, live) << "failing allocation " << k;
  }
}

TEST(CapabilityRecord, StapleAndPunchPositionsFillTheirEntries) {
  auto l = Load(
      "node \"Staple\"\n option keyword=\"OneStapleRightTop\" value=2\n option keyword=\"onestaplelefttop\" value=1\n"
      "end\nnode \"HolePunch\"\n option keyword=\"TwoHolesLeft\" value=1\nend\n");
  // Called with null, the table function only reports its size in bytes; the second call fills the
  // vector sized from it.
  std::vector<FinishPositionRecord> staples(Builtin_StaplePositions(nullptr) / sizeof(FinishPositionRecord));
  Builtin_StaplePositions(staples.data());
  std::vector<FinishPositionRecord> punches(Builtin_PunchPositions(nullptr) / sizeof(FinishPositionRecord));
  Builtin_PunchPositions(punches.data());
  // A separate step after the load: the positions are looked up by the keyword of each staple and
  // punch entry and written into the loaded lists.
  Qmd_FillStaplePunchEntries(l->cap, staples.data(), punches.data());
  // Returns a pointer into the table, valid as long as the vector is not resized, or null when no
  // row has the keyword. The cast on the null gives both returns the same type, which the deduced
  // return type requires.
  auto row = [](const std::vector<FinishPositionRecord>& t, const char* k) {
    for (const auto& r : t)
      if (!strcmp(r.keyword, k)) return &r;
    return static_cast<const FinishPositionRecord*>(nullptr);
  };
  const FinishPositionRecord* right = row(staples, "OneStapleRightTop");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(memcmp(l->cap->pStaple[0].binding, right->groups, sizeof(right->groups)), 0);
  // Names match with case: the lower-case keyword takes nothing.
  for (const auto& g : l->cap->pStaple[1].binding)
    for (LONG v : g.values) EXPECT_EQ(v, 0);
  EXPECT_EQ(memcmp(l->cap->pHolePunch[0].binding, row(punches, "TwoHolesLeft")->groups, 48), 0);
}

}  // namespace
