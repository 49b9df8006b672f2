// The item table: built-in rows, the build from a sample model, exclusions
// and hint ids per switch set, control-id lookups, the binding-edge switch
// and tray slots.
#include <map>

#include "builtin_tables/builtin_tables.h"
#include "cst_fixture.h"
#include "features/vocabulary.h"
#include "sheet/sheet.h"
#include "stringapiset.h"

namespace {

using csttest::CstTest;
using csttest::Narrow;

class Items : public CstTest {};

TEST_F(Items, BuiltInRowsCarryKindsDialogsHintsAndLinkedControls) {
  const ConstraintItemSource* rows = Ctx_ConstraintItemSources(ctx);
  std::map<int, int> kinds;
  size_t n = 0;
  for (; rows[n].keyword[0]; ++n) ++kinds[rows[n].kind];
  EXPECT_EQ(n, 454u);
  EXPECT_EQ(kinds, (std::map<int, int>{{1, 142}, {2, 5}, {3, 52}, {4, 78}, {5, 113}, {6, 56}, {7, 7}, {8, 1}}));

  auto row = [&](const char* kw, const char* opt = "") -> const ConstraintItemSource& {
    for (size_t i = 0; i < n; ++i)
      if (!strcmp(rows[i].keyword, kw) && !strcmp(rows[i].option, opt)) return rows[i];
    ADD_FAILURE() << kw;
    return rows[n];
  };
  const ConstraintItemSource& media = row("MediaType");
  EXPECT_EQ(std::vector<int>(media.pages, media.pages + 4), (std::vector<int>{100, 130, 164, 0}));
  EXPECT_EQ(media.kind, kCstCtrlCombo);
  EXPECT_EQ(row("Orientation", "Landscape").kind, kCstCtrlRadio);
  EXPECT_EQ(row("HF_Numbering").pages[0], 0);  // a control of no dialog
  const ConstraintItemSource& copies = row("Copies");
  EXPECT_EQ(copies.hintId, 2260);
  EXPECT_EQ(std::vector<int>(copies.linked, copies.linked + 4), (std::vector<int>{1012, 1064, 1126, 0}));
  EXPECT_EQ(row("CSE_RefreshOption").hintId, 13193);
  EXPECT_EQ(row("DevTPMStatus").hintId, 2502);
  EXPECT_EQ(row("MediaTypeList_Tray").kind, kCstCtrlListView);
}

TEST_F(Items, SampleModelTableExpandsDeviceOptionsAndDropsExcludedRows) {
  LoadSample(u"VX-C4030");
  ConstraintItem* items = Build();
  ASSERT_NE(items, nullptr);
  // 453 rows besides "OptionSetting", its 21 device options (eleven
  // settings, the wireless-LAN three among them, the six installable units
  // the printer picture draws and four input trays), less
  // the rows the model's switches drop: the four numbering rows of a model
  // without numbering and their density.
  EXPECT_EQ(Cst_ItemCount(items), 453u + 21u - 5u);
  for (const char* gone : {"NME_Type", "NME_Color", "NME_Density", "OptionSetting"}) EXPECT_EQ(Find(gone), -1) << gone;
  EXPECT_GE(Find("DPE_DateTimeColor"), 0);
  // The spare entries of excluded rows stay zero behind the terminator.
  EXPECT_EQ(items[Cst_ItemCount(items) + 4].nCtrlId, 0u);

  const int dev = Cst_FindItemByControlId(items, 1081);
  ASSERT_GE(dev, 0);
  EXPECT_EQ(Narrow(items[dev].szKeyword), "DevFinisher");
  EXPECT_EQ(Narrow(items[dev + 1].szKeyword), "DevHardDisk");
  EXPECT_EQ(items[dev + 1].nCtrlId, 1081u);
  EXPECT_EQ(items[dev].bDevOption, 1);
  EXPECT_EQ(items[dev].nHintId, 2502);
  EXPECT_EQ(items[dev].anSubCtrlId[0], 1079);
  EXPECT_EQ(items[dev].pOptions, static_cast<DeviceOptionEntry*>(ctx->deviceOptionTable)[0].list);

  // Control 1003 is the document media first, not the per-tray rows.
  EXPECT_EQ(Narrow(items[Cst_FindItemByControlId(items, 1003)].szKeyword), "MediaType");
  EXPECT_EQ(Cst_FindItemByControlId(items, 4242), -1);
  EXPECT_EQ(Cst_FindItemIndexByControlId(items, 1138), 0);  // the first item is a real one
  EXPECT_EQ(Cst_FindSourceRowByControlId(1138), 0);
  EXPECT_EQ(Cst_FindSourceRowByControlId(4242), -1);

  // Option lists and the positions the context keeps.
  EXPECT_EQ(Item("PaperSize").pOptions, reinterpret_cast<OptionRecord*>(ctx->devCap->pPaperSize));
  EXPECT_EQ(Item("Staple_op").pOptions, reinterpret_cast<OptionRecord*>(ctx->devCap->pStaple));
  EXPECT_EQ(Item("MediaType_Tray2").pOptions, reinterpret_cast<OptionRecord*>(ctx->devCap->pMediaType2));
  EXPECT_EQ(Item("Nup_op").pOptions, Feature_Find(ctx->featureTable, "Nup_op")->list);
  EXPECT_EQ(Item("UserSetting").pOptions, nullptr);
  EXPECT_EQ(ctx->cachedItemPositions[CstItem_PaperSize], Find("PaperSize"));
  EXPECT_EQ(ctx->cachedItemPositions[CstItem_Resolution], Find("Resolution"));
  EXPECT_EQ(ctx->cachedItemPositions[CstItem_PerPageListHolePunch], Find("PerPageListHolePunch"));
  EXPECT_EQ(ctx->cachedItemPositions[CstItem_OutUserPaperLength], Find("OutUserPaper_Length"));
  EXPECT_EQ(Item("Copies").nPendingValue, -1);
  EXPECT_EQ(Item("Zoom", "ZoomManual").nCtrlKind, kCstCtrlRadio);
}

// Each setting of a document page (and of some popups) carries the
// information icon of its group and the labels, unit texts and spins beside
// its control, so that a rule's hint shows that icon and a rule that
// disables the setting greys them with it.  Settings of an optional feature
// lose the icon while the model lacks the feature.
TEST_F(Items, PageItemsCarryTheIconAndLabelsOfTheirGroup) {
  LoadSample(u"VX-C4030");
  Build();
  struct Case {
    const char* keyword;
    const char* option;
    int32_t hint;
    std::vector<int32_t> linked;
  };
  const Case cases[] = {
      {"Zoom", "ZoomManual", 1115, {}},
      {"ZoomValue", "", 1115, {1206, 1067}},
      {"MediaType", "", 1108, {1005}},
      {"PaperSize", "", 0, {1001}},
      {"Collate", "", 1111, {}},
      {"Copies", "", 2260, {1012, 1064, 1126}},
      {"PaperOption1", "", 0, {}},  // the model has no paper option
      {"Nup_op", "", 1112, {1022}},  // its label stands in the style popup
      {"SetNupStyle", "", 1125, {}},
      {"DoubleSides", "", 1113, {1065}},
      {"BindingEdge_MFP", "", 2223, {1049}},
      {"Staple_op", "", 2197, {}},
      {"OutputTray", "", 2204, {1177}},
      {"DivideFinish", "", 2203, {1021, 1185, 1186}},
      {"FoldPageFinish", "", 0, {3355, 3357, 3358}},
      {"FCoverTray", "", 1151, {1308}},
      {"OHPIntTray", "", 1155, {1321}},
      {"PerPageEdit", "", 2214, {}},
      {"Overlay_Switch", "", 3105, {3103}},
      {"Ovl_Create", "", 2533, {}},
      {"CopyProtectDetail", "", 2191, {}},
      {"Resolution", "", 1297, {1165}},
      {"TwoColors", "", 2220, {1834}},
      {"Pattern", "", 0, {1304}},
      {"ColorSeparation", "", 0, {}},  // nor colour separation
      {"ChkBlankRatio_op", "", 2596, {}},
      {"RoundOffCol_ThresholdVal", "", 3349, {3351, 3353, 3354}},
      // Popups whose template puts the same beside a setting.
      {"NupStyle", "", 1407, {1404}},
      {"BindShift_Back", "", 1399, {1345, 1367, 1348}},
      {"UserPaper_Width", "", 0, {1379, 1338, 1273}},
      {"WM_Pos_X", "", 0, {1442, 1444, 1445}},
  };
  for (const Case& c : cases) {
    const ConstraintItem& item = Item(c.keyword, c.option);
    EXPECT_EQ(item.nHintId, c.hint) << c.keyword;
    std::vector<int32_t> linked;
    for (int32_t id : item.anSubCtrlId)
      if (id) linked.push_back(id);
    EXPECT_EQ(linked, c.linked) << c.keyword;
  }

  // Every icon a row names is one the hint table knows.
  std::vector<HintRecord> icons(Builtin_HintRecords(nullptr) / sizeof(HintRecord));
  Builtin_HintRecords(icons.data());
  const ConstraintItemSource* rows = Ctx_ConstraintItemSources(ctx);
  for (size_t i = 0; rows[i].keyword[0]; ++i) {
    if (!rows[i].hintId) continue;
    bool known = false;
    for (const HintRecord& h : icons) known |= h.controlId == rows[i].hintId;
    EXPECT_TRUE(known) << rows[i].keyword << " " << rows[i].hintId;
  }
}

TEST_F(Items, ModelWithoutDeviceOptionsHasNoOptionSettingItem) {
  Cap();
  ConstraintItem* items = Cst_BuildItemTable(Ctx_ConstraintItemSources(ctx), nullptr);
  ctx->constraintItemTable = items;
  // Control 1081 then only shows the device's sign-on and security status.
  EXPECT_EQ(Narrow(items[Cst_FindItemByControlId(items, 1081)].szKeyword), "DevSingleSignOn");
  EXPECT_EQ(Find("OptionSetting"), -1);
}

TEST_F(Items, SwitchesDecideExclusionsAndHintIds) {
  struct Case {
    const char* name;
    void (*set)(CmnDevCap&);
    const char* keyword;
    bool present;
  };
  const Case cases[] = {
      {"numbering off", [](CmnDevCap&) {}, "NME_Type", false},
      {"numbering on", [](CmnDevCap& c) { c.bCapHeaderFooterNumber_Num = 1; }, "NME_Color", true},
      {"density never", [](CmnDevCap& c) { c.bCapHeaderFooterNumber_Num = 1; }, "NME_Density", false},
      {"mono watermark", [](CmnDevCap& c) { c.nCapWatermarkColor = 2; }, "DevOvlBackSelColor", false},
      {"colour watermark", [](CmnDevCap& c) { c.nCapWatermarkColor = 1; }, "WM_Color", true},
      {"mono copy protect", [](CmnDevCap& c) { c.nCapCopyProtectColor = 2; }, "CPE_SS_Color", false},
      {"copy protect off", [](CmnDevCap&) {}, "CSE_CP_Color", true},
      {"date colour off", [](CmnDevCap&) {}, "DPE_PageNumColor", false},
      {"date colour on", [](CmnDevCap& c) { c.nCapDateTimePageColor = 1; }, "DPE_PageNumColor", true},
      {"header colour on", [](CmnDevCap& c) { c.nCapHeaderFooterColor = 1; }, "HFE_TextColor", true},
      {"no colour selection", [](CmnDevCap&) {}, "SelectColor_RB", false},
      {"radio colour selection", [](CmnDevCap& c) { c.nCapSelectColorUI = 2; }, "SelectColor_RB", true},
      {"mono colour adjust", [](CmnDevCap& c) { c.bCapDlg_ColorAdjustMono = 1; }, "ColAdj_Cyan", false},
      {"mono colour adjust keeps brightness", [](CmnDevCap& c) { c.bCapDlg_ColorAdjustMono = 1; },
       "ColAdj_Brightness", true},
  };
  for (const Case& c : cases) {
    memset(Cap(), 0, sizeof(CmnDevCap));
    c.set(*Cap());
    Build();
    EXPECT_EQ(Find(c.keyword, c.keyword == std::string("SelectColor_RB") ? "FullColor" : "") >= 0, c.present)
        << c.name;
  }

  // Hint ids of optional features follow their switch.
  ConstraintItemSource* rows = Ctx_ConstraintItemSources(ctx);
  const int row = [&] {
    for (int i = 0; rows[i].keyword[0]; ++i)
      if (!strcmp(rows[i].keyword, "CC_CopyTray2")) return i;
    return -1;
  }();
  ASSERT_GE(row, 0);
  rows[row].hintId = 3335;
  memset(Cap(), 0, sizeof(CmnDevCap));
  EXPECT_EQ(Cst_GetItemHintId(&rows[row]), 0);
  Cap()->bCapCC_CopyTray2 = 1;
  EXPECT_EQ(Cst_GetItemHintId(&rows[row]), 3335);
  Build();
  EXPECT_EQ(Item("CC_CopyTray2").nHintId, 3335);
}

TEST_F(Items, BindingEdgeFollowsModelAndOrientation) {
  // A model of two binding edges (the VX-C3020 has four).
  LoadSample(u"VX-C4030");
  ConstraintItem* items = Build();
  // As at model load: the switch after the build gives the item its list.
  EXPECT_EQ(Cst_SelectBindingEdgeList(ctx->devCap, &ctx->defaultOEMDEV), 1);
  const int edge = Cst_BindingEdgeItem();
  ASSERT_GE(edge, 0);
  EXPECT_EQ(Narrow(items[edge].szKeyword), "BindingEdge_MFP");
  EXPECT_EQ(items[edge].pOptions, reinterpret_cast<OptionRecord*>(ctx->devCap->pBindingEdge_MFP));

  EXPECT_EQ(Cst_SetBindingEdgeKeyword(items, "BindingEdge_Other"), 0);
  EXPECT_EQ(Narrow(items[edge].szKeyword), "BindingEdge_MFP");

  // A model with four binding edges: landscape pages take the landscape list.
  ctx->devCap->bCapBindingEdge = 1;
  OEMDEV dm{};
  dm.nOrientation = 2;
  EXPECT_EQ(Cst_SelectBindingEdgeList(ctx->devCap, &dm), 1);
  EXPECT_EQ(Narrow(items[edge].szKeyword), "BindingEdge_PRN_Landscape");
  EXPECT_EQ(items[edge].pOptions, Ctx_OptionList(ctx, BL_TopBindingEdgeList));
  EXPECT_STREQ(Ctx_ConstraintItemSources(ctx)[Cst_FindSourceRowByControlId(1046)].keyword, "BindingEdge_PRN_Landscape");
  // A layout without binding orientation falls back to the portrait list.
  dm.bNup = 1;
  dm.nNup = 6;
  EXPECT_EQ(Cst_SelectBindingEdgeList(ctx->devCap, &dm), 1);
  EXPECT_EQ(Narrow(items[edge].szKeyword), "BindingEdge_PRN_Portrait");
  EXPECT_EQ(items[edge].pOptions, Ctx_OptionList(ctx, BL_LeftBindingEdgeList));
  EXPECT_EQ(Cst_SelectBindingEdgeList(ctx->devCap, nullptr), 0);

  // Modules that keep only the leading part of a context have no rows to rename.
  const ContextVariant variant = Ctx_Variant();
  Ctx_SetVariant(ContextVariant::Prefix);
  EXPECT_EQ(Cst_SetBindingEdgeKeyword(nullptr, "BindingEdge_MFP"), 1);
  Ctx_SetVariant(variant);
  EXPECT_STREQ(Ctx_ConstraintItemSources(ctx)[Cst_FindSourceRowByControlId(1046)].keyword, "BindingEdge_PRN_Portrait");
}

// The sources are made on first use (a print asks for none); a keyword given
// to a row before then is in the row once they are made.
TEST_F(Items, KeywordGivenBeforeTheSourcesAreMadeIsKept) {
  Cap()->bCapBindingEdge = 1;
  OEMDEV dm{};
  dm.nOrientation = 2;
  EXPECT_EQ(+ctx->constraintItemSources, nullptr);
  EXPECT_EQ(Cst_SelectBindingEdgeList(ctx->devCap, &dm), 1);
  EXPECT_EQ(+ctx->constraintItemSources, nullptr);
  const int row = Cst_FindSourceRowByControlId(1046);
  ASSERT_GE(row, 0);
  ConstraintItemSource* rows = Ctx_ConstraintItemSources(ctx);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(Ctx_ConstraintItemSources(ctx), rows);
  EXPECT_EQ(Cst_FindSourceRowByControlId(1046), row);
  EXPECT_EQ(rows[row].control, 1046);
  EXPECT_STREQ(rows[row].keyword, "BindingEdge_PRN_Landscape");
  // Once made, a new keyword goes into the table itself.
  dm.nOrientation = 1;
  EXPECT_EQ(Cst_SelectBindingEdgeList(ctx->devCap, &dm), 1);
  EXPECT_STREQ(rows[row].keyword, "BindingEdge_PRN_Portrait");
}

// Keywords convert between ANSI and wide texts as the code page converts
// them (ASCII as it is), cut to the buffer and terminated.
TEST_F(Items, KeywordsConvertAsTheCodePageConverts) {
  for (const char* text : {"PaperSize", "", "Caf\xE9", "\xE9t\xE9 2"}) {
    WCHAR expected[32] = {};
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(strlen(text)), expected, 31);
    WCHAR wide[32];
    Cst_AnsiToWide(text, wide, 32);
    EXPECT_EQ(std::u16string(wide), std::u16string(expected)) << text;
    char ansi[33];
    Cst_WideToAnsi(wide, ansi, sizeof ansi);
    EXPECT_STREQ(ansi, text);
  }
  WCHAR shortWide[4];
  Cst_AnsiToWide("Resolution", shortWide, 4);
  EXPECT_EQ(std::u16string(shortWide), u"Res");
  char shortAnsi[4];
  Cst_WideToAnsi(u"Resolution", shortAnsi, sizeof shortAnsi);
  EXPECT_STREQ(shortAnsi, "Res");
}

TEST(BindingOrientation, ByLayoutModeAndOrientation) {
  struct Case {
    int nup, mode, orientation, expect;
  };
  const Case cases[] = {{0, 0, 1, 0}, {0, 0, 2, 1}, {1, 1, 1, 1}, {1, 3, 2, 0}, {1, 2, 2, 1},
                        {1, 5, 1, 0}, {1, 8, 2, 1}, {1, 6, 1, -1}, {0, 6, 1, 0}};
  for (const Case& c : cases) {
    OEMDEV dm{};
    dm.bNup = static_cast<BYTE>(c.nup);
    dm.nNup = static_cast<BYTE>(c.mode);
    dm.nOrientation = static_cast<BYTE>(c.orientation);
    EXPECT_EQ(Dm_GetBindingOrientation(&dm), c.expect) << c.nup << " " << c.mode << " " << c.orientation;
  }
}

TEST_F(Items, TraySlotsCountTraysBesidesAutomatic) {
  LoadSample(u"VX-C4030");
  struct Case {
    uint16_t tray;
    int slot;
  };
  for (const Case& c : {Case{7, -1}, Case{257, 0}, Case{261, 4}, Case{1000, 5}, Case{4, -1}, Case{999, -1}})
    EXPECT_EQ(Cst_GetTraySlot(c.tray), c.slot) << c.tray;

  // Trays past the ten per-tray records have no slot.
  std::vector<DevCapInTray> trays(14);
  for (size_t i = 0; i < 13; ++i) {
    trays[i].h.dwSize = sizeof(DevCapInTray);
    snprintf(trays[i].h.szKeyword, 32, "Tray%zu", i);
    trays[i].h.nValue = i == 0 ? 7 : static_cast<LONG>(300 + i);
  }
  DevCapInTray* saved = ctx->devCap->pInTray;
  ctx->devCap->pInTray = trays.data();
  EXPECT_EQ(Cst_GetTraySlot(310), 9);
  EXPECT_EQ(Cst_GetTraySlot(311), -1);
  ctx->devCap->pInTray = saved;
}

}  // namespace
