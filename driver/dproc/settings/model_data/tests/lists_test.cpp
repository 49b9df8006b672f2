// Lists the loader builds, derives or relabels, texts it distributes, and the
// version lines, over a context with its built-in defaults.
#include <string>
#include <vector>

#include "model_data/model_data_internal.h"
#include "model_data_fixture.h"

using mdtest::ContextTest;
using mdtest::File;
using mdtest::W;

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int32_t>;

class Lists : public ContextTest {};

// Keys match without regard to case but are stored as the node spells them. The unknown item is
// left out, and the repeated "LongEdgeLeft" neither adds a fifth record nor replaces the text
// "Left".
TEST_F(Lists, BindingEdgesFollowTheirOwnNodes) {
  File f(R"(
  node "BindingEdge_PRN_Portrait"
    item key="ShortEdgeBottom" text="Bottom"
    item key="Unknown" text="?"
    item key="longedgeleft" text="Left"
    item key="LongEdgeRight" text="Right"
    item key="ShortEdgeTop" text="Top"
    item key="LongEdgeLeft" text="Again"
  end
)");
  Qmd_LoadBindingEdgeLists(f);
  EXPECT_EQ(Keywords(BL_LeftBindingEdgeList), (Strings{"ShortEdgeBottom", "longedgeleft", "LongEdgeRight", "ShortEdgeTop"}));
  // The values belong to the keywords and not to the positions, so they come out in the node's
  // order.
  EXPECT_EQ(Values(BL_LeftBindingEdgeList), (Ints{7, 0, 1, 6}));
  EXPECT_EQ(Text(BL_LeftBindingEdgeList, 1), u"Left");
  EXPECT_TRUE(Keywords(BL_TopBindingEdgeList).empty());  // no landscape node: empty list
}

TEST_F(Lists, DestinationsNeverPassTheListsEnd) {
  struct Case {
    const char* items;
    Strings keys;
    std::u16string text;
  };
  const Case cases[] = {
      {R"(item key="Text_DestAuto" text="Automatic")", {"Text_DestAuto"}, u"Automatic"},
      // More items than the two-record list holds: the first fills it, the
      // rest are not written behind it.
      {R"(item key="Text_DestAuto" text="One"
          item key="Text_DestAuto" text="Two"
          item key="Text_DestAuto" text="Three")", {"Text_DestAuto"}, u"One"},
      // A first item that names no option leaves the list reading as empty.
      {R"(item key="Other" text="x"
          item key="Text_DestAuto" text="Automatic")", {}, u""},
  };
  // The cases share one context, so each load must also clear what the one before left: the last
  // case expects an empty list after one that was filled.
  for (const Case& c : cases) {
    File f(std::string("node \"Text_Destination\"\n") + c.items + "\nend\n");
    EXPECT_EQ(Qmd_LoadDestinations(f, 1), 1);
    EXPECT_EQ(Keywords(BL_Text_Destination), c.keys) << c.items;
    if (!c.keys.empty()) {
      EXPECT_EQ(Text(BL_Text_Destination, 0), c.text);
    }
    // Record 1 is the last of the two-record list. It must still read as the terminator after
    // three matching items.
    EXPECT_EQ(Rec(BL_Text_Destination, 1)->keyword[0], 0);
  }
  File none("node \"Other\"\nitem key=\"A\" text=\"a\"\nend\n");
  EXPECT_EQ(Qmd_LoadDestinations(none, 3), 0);
  EXPECT_EQ(Qmd_LoadDestinations(none, 2), 0);
  // A load whose node is missing returns 0 and leaves the built-in list as it was.
  EXPECT_EQ(Keywords(BL_Img_Destination), (Strings{"Img_DestAuto"}));
}

TEST_F(Lists, PureBlackAndKeywordTableLists) {
  File f(R"(
  node "ColAdj_PureBlack"
    item key="OT_PureBlack_ON" text="On"
  end
  node "Overlay_Switch"
    item key="Ovl_Host_Create" text="Create"
    item key="Something" text="x"
    item key="Ovl_Host_CreateShare" text="Shared"
    item key="Ovl_Nosetting" text="None"
  end
  node "HFE_HeaderPosition"
    item key="HFE_HeaderLeft" text="L"
    item key="HFE_HeaderCenter" text="C"
    item key="HFE_HeaderRight" text="R"
    item key="HFE_HeaderLeft" text="L2"
  end
  node "ChkBlankRatio_op"
    item key="ChkBlankRatio_50" text="50%"
    item key="ChkBlankRatio_75" text="75%"
  end
)");
  Qmd_LoadPureBlackList(f);
  EXPECT_EQ(Keywords(BL_ColAdj_PureBlack), (Strings{"OT_PureBlack_ON"}));
  // The node gives only key and text; the value 2 is attached by the loader.
  EXPECT_EQ(Values(BL_ColAdj_PureBlack), (Ints{2}));
  // One function serves the three lists: the node's name picks the list to fill.
  for (const char* node : {"Overlay_Switch", "HFE_HeaderPosition", "ChkBlankRatio_op"})
    md::LoadKeywordTableList(f, ctx, node, Cap());
  EXPECT_EQ(Values(BL_Overlay_Switch), (Ints{1, 0}));  // shared overlays off: the share item is left out
  // The fourth item repeats "HFE_HeaderLeft" and adds no record.
  EXPECT_EQ(Keywords(BL_HFE_HeaderPosition).size(), 3u);
  EXPECT_EQ(Values(BL_ChkBlankRatio_op), (Ints{50, 75}));
  EXPECT_EQ(Text(BL_ChkBlankRatio_op, 0), u"50%");

  // The same node is loaded again with the capability on. The share item, value 4, now stands at
  // its place between the other two, and the list is rebuilt rather than added to.
  Cap()->bCapOverlay_Shared = 1;
  md::LoadKeywordTableList(f, ctx, "Overlay_Switch", Cap());
  EXPECT_EQ(Values(BL_Overlay_Switch), (Ints{1, 4, 0}));
}

TEST_F(Lists, ProfileListsShortAndFull) {
  File f(R"(
  node "Text_RGBProf"
    item key="Text_sRGB" text="sRGB"
    item key="Text_AdobeRGB1998" text="Adobe"
    item key="Text_DeviceRGB" text="Device"
  end
)");
  md::LoadColorLists(f, ctx);
  // "Text_DeviceRGB" is in the node but not in this short list; the full list below has it as its
  // third record, value 0.
  EXPECT_EQ(Values(BL_Text_RGBProf), (Ints{1, 128}));
  EXPECT_EQ(Values(BL_TextRGBSourceProfileList), (Ints{1, 128, 0}));
  EXPECT_TRUE(Keywords(BL_Graph_RGBProf).empty());  // no graphics node: no graphics profiles
  EXPECT_FALSE(Keywords(BL_Img_RGBProf).empty());   // image profiles stay built in
}

TEST_F(Lists, SimulationProfilesInNodeOrder) {
  Cap()->bCapColAdj_Simu_Order = 1;
  File f(R"(
  node "ColAdj_SimulationProf"
    item key="ColAdj_Simu_SWOP" text="SWOP"
    item key="ColAdj_Simu_None" text="None"
  end
)");
  Qmd_LoadSimulationProfiles(f);
  Strings keys = Keywords(BL_ColAdj_SimulationProf);
  // The two named profiles and the ten downloaded ones make 12. This is an ASSERT because keys[11]
  // is read below, which a shorter list does not have.
  ASSERT_EQ(keys.size(), 12u);
  EXPECT_EQ(keys[0], "ColAdj_Simu_SWOP");
  EXPECT_EQ(keys[1], "ColAdj_Simu_None");
  EXPECT_EQ(keys[2], "ColAdj_SimuProf_DL01");
  EXPECT_EQ(keys[11], "ColAdj_SimuProf_DL10");
  EXPECT_EQ(Text(BL_ColAdj_SimulationProf, 0), u"SWOP");

  // Unordered: the automatic profiles go, texts come by keyword.
  ContextTest::TearDown();
  // A fresh context brings back the built-in list and drops the capability record, which the next
  // step relies on.
  ContextTest::SetUp();
  Qmd_LoadSimulationProfiles(f);  // no capability record: nothing changes
  EXPECT_EQ(Keywords(BL_ColAdj_SimulationProf).size(), 18u);
  // Calling Cap() is enough to give the context a capability record; its order flag is not set, so
  // the list is treated as unordered.
  Cap();
  Qmd_LoadSimulationProfiles(f);
  keys = Keywords(BL_ColAdj_SimulationProf);
  // The built-in 18 profiles lose the two automatic ones named below.
  EXPECT_EQ(keys.size(), 16u);
  for (const std::string& k : keys) EXPECT_TRUE(k != "ColAdj_Simu_AUTO" && k != "ColAdj_Simu_JapanColor2001");
  // The text is placed by keyword: SWOP is the node's first item but stays second in the list.
  EXPECT_EQ(Text(BL_ColAdj_SimulationProf, 1), u"SWOP");
}

TEST_F(Lists, RecordListMovesKeepLengthAndTerminator) {
  // The vector zero-fills its four records; three get a keyword, and the fourth is the terminator.
  std::vector<OptionTextRecord> l(4);
  for (int i = 0; i < 3; ++i) {
    l[i].head.size = 144;
    l[i].head.keyword[0] = static_cast<char>('A' + i);
  }
  RecordListView v;
  RecList_Init(&v, &l[0].head);
  // The view's count includes the terminator, which is why the last index below is 3.
  EXPECT_EQ(v.count, 4);
  EXPECT_EQ(RecList_Find(&v, "c"), 2);
  // The record is copied out first, because removing it changes what stands at its place. A, B, C
  // becomes A, B and then C, A, B.
  OptionTextRecord saved = l[2];
  RecList_RemoveAt(&v, 2);
  RecList_InsertAt(&v, 0, &saved.head);
  EXPECT_EQ(std::string(l[0].head.keyword) + l[1].head.keyword + l[2].head.keyword, "CAB");
  EXPECT_EQ(l[3].head.keyword[0], 0);
  EXPECT_TRUE(RecList_RemoveAt(&v, 9));  // invalid positions change nothing
  EXPECT_EQ(RecList_LastIndex(&v), 3);
}

TEST_F(Lists, WatermarkPresetsAndTheirColours) {
  // Preset records (the first 80 bytes of each entry): key, title, text and
  // font offsets, then values.
  File f(R"(
  node "Watermark"
    option keyword="WM_None" @20:wtext="No Watermark"
    option keyword="WM_Draft" @20:wtext="Draft" @32:wtext="DRAFT" @44:wtext="Arial" @48:i32=1 @52:i32=48 @56:u32=255 @60:i32=45 @64:i32=50 @68:i32=50 @76=hex:010101
  end
)");
  // "WM_None" becomes no preset: its title goes to the context's own field, and "WM_Draft" takes
  // record 0. The node's colour 255 gives way to grey here.
  md::LoadWatermarkPresets(f, ctx, Cap());  // a mono device: grey presets
  const auto* presets = static_cast<WatermarkRecord*>(Ctx_List(ctx, BL_BuiltInWatermarks));
  EXPECT_STREQ(presets[0].szKey, "WM_Draft");
  // Packed records: fields are read by value.
  const unsigned size = presets[0].wSize, colour = presets[0].crColor, templ = ctx->defaultWatermark.crColor;
  EXPECT_EQ(size, 48u);
  EXPECT_EQ(colour, 0x808080u);
  EXPECT_EQ(presets[1].szKey[0], 0);
  EXPECT_EQ(W(ctx->watermarkNoneText), u"No Watermark");
  EXPECT_EQ(templ, 0x808080u);

  Cap()->bDevInfo_ColorDevice = 1;
  Cap()->nCapWatermarkColor = 2;
  md::LoadWatermarkPresets(f, ctx, Cap());
  const unsigned mono = presets[0].crColor, own = ctx->defaultOEMDEV.WmkInfo.crColor;
  // On a colour device with this capability value the preset takes the colour of the default
  // device settings' watermark. The two are compared with each other, so the test does not fix a
  // colour.
  EXPECT_EQ(mono, own);
}

TEST_F(Lists, TextHoldersGoToColumnsAndLabelsWithCase) {
  ControlTextRecord* t = Ctx_ControlTexts(ctx, CT_Dlg_PerPageSetting);
  ASSERT_NE(t, nullptr);
  // Turn the table's first records into holders of known names.
  struct Row {
    const char* key;
    int32_t id;
    const char16_t* text;
  };
  // An id of -1 marks a record that only holds a text for use elsewhere; 1234 makes the third row
  // a real control with a caption.
  const Row rows[] = {{"PerPageListStaple", -1, u"Stapling"},
                      {"perpagelistnum", -1, u"lower case"},
                      {"PPView_PrintType", 1234, u"a caption"},
                      {"PPList_PrintTypeStart", -1, u"Start"}};
  // The rows overwrite the start of the built-in table, so a table with fewer records must stop
  // the test before the loop.
  ASSERT_GE(CtlText_Count(t), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    md::CopyAnsi(t[i].key, sizeof t[i].key, rows[i].key);
    t[i].controls[0] = rows[i].id;
    // The field is cleared first, so the copied units, which come without a terminator, end in
    // zeros.
    memset(t[i].text, 0, sizeof t[i].text);
    memcpy(t[i].text, rows[i].text, std::char_traits<char16_t>::length(rows[i].text) * 2);
  }
  // Saved before the call, so the check at the end can show that the control's caption did not
  // reach this label.
  const std::u16string before = W(ctx->perPageTexts[2]);
  md::DistributePerPageTexts(ctx);
  auto* columns = static_cast<ColumnWidthTextRecord*>(Ctx_List(ctx, BL_PerPageListViewColumns));
  // "perpagelistnum" differs from the column's key only in case and must not match, so the
  // built-in caption stays.
  EXPECT_EQ(W(columns[0].caption), u"PageNumber");  // names keep their case
  bool staple = false;
  // The column is looked for by its key, so the test does not depend on its position.
  for (auto* c = columns; c->key[0]; ++c)
    if (std::string(c->key) == "PerPageListStaple") staple = W(c->caption) == u"Stapling";
  EXPECT_TRUE(staple);
  auto* items = static_cast<SubFeatureRecord*>(Ctx_List(ctx, BL_PerPageColumnFeatureTable));
  EXPECT_EQ(W(items[3].text), u"Stapling");  // both lists
  EXPECT_EQ(W(ctx->perPageTexts[0]), u"Start");
  EXPECT_EQ(W(ctx->perPageTexts[2]), before);  // a control caption is not a label
}

TEST_F(Lists, VersionLinesByTheirFirstTenCharacters) {
  const std::string long120(120, 'v');
  File f(R"(
  node "Dlg_VersionInfo"
    item key="copyright2" text="second"
    item key="Copyright10" text="first"
    item key="Copyrigh" text="none"
    item key="Copyright3" text=")" + long120 + R"("
    item key="Copyright1" text="first again"
  end
)");
  Qmd_LoadVersionInfoTexts(f);
  EXPECT_EQ(W(ctx->versionTexts[0]), u"first again");
  EXPECT_EQ(W(ctx->versionTexts[1]), u"second");
  // The text of 120 characters is cut to the 90 the line holds.
  EXPECT_EQ(W(ctx->versionTexts[2]), std::u16string(90, u'v'));
}

TEST_F(Lists, NupAlternatesAndImageCompressionCut) {
  md::LoadNupAlternates(ctx);
  EXPECT_EQ(Keywords(BL_SecondNUpAlternateList)[0], "4up");
  EXPECT_EQ(Keywords(BL_FirstNUpAlternateList)[0], "2up");
  const size_t full = Keywords(BL_ImageCompression).size();
  Cap()->nCapImageCompression = 2;
  md::CutImageCompression(ctx, Cap());
  // The value 2 leaves the list whole. It has to be tried first, because the cut for 1 is made in
  // the context's own list and would shorten it for this check.
  EXPECT_EQ(Keywords(BL_ImageCompression).size(), full);
  Cap()->nCapImageCompression = 1;
  md::CutImageCompression(ctx, Cap());
  EXPECT_EQ(Keywords(BL_ImageCompression), (Strings{"Comp_DeltaRow", "Comp_JPEG"}));
}

}  // namespace

namespace {

class Loader : public ContextTest {};

TEST_F(Loader, RangesAreScaledKeptOrIgnoredAndTheLoadStopsWithoutDeviceOptions) {
  // The built-in ranges are saved before the load, to show later that they were not changed.
  const ModelRange bindShift = ctx->bindShiftFront, tabShift = ctx->tabImageShift;
  // The lists no model loads without, then the ranges.
  File f(R"(
  node "PaperSize" default="A4"
    papersize keyword="A4" text="A4" id=9 width=2100 length=2970
  end
  node "OutPaperSize" default="A4"
    outpapersize keyword="A4" text="A4" value=9 width=2100 length=2970
  end
  node "InTray" default="InTrayAuto"
    intray keyword="InTrayAuto" text="Auto" value=7 present=1
  end
  node "MediaType2" default="Plain"
    mediatype keyword="Plain" text="Plain Paper" value=257 media-name="Plain" flags=hex:0f0f0f0f
  end
  node "OutputTray" default="Tray1" flags=0x100
    option keyword="Tray1" text="Tray 1" value=1
  end
  node "Resolution" default="600dpi"
    resolution keyword="600dpi" text="600 dpi" x=600 y=600 third=600 depth=24 levels=4
  end
  node "ImgShiftPrn_FrontH"
    inline range min=0 max=50 default=0
  end
  node "PBSpinWidth"
    inline range min=20 max=250 default=20
  end
  node "TABImageShiftValue"
    inline range min=1 max=9 default=1
  end
  node "Lumenvist"
    item key="Anything" text="never read"
  end
)");
  Qmd_LoadModelDataFrom(f, nullptr);
  EXPECT_NE(ctx->devCap, nullptr);
  EXPECT_EQ(ctx->deviceOptionTable, nullptr);  // no "DeviceOption": the load stops
  EXPECT_EQ(ctx->mediaWork, nullptr);
  EXPECT_EQ(ctx->imgShiftPrn[0].min, 0);
  // This range is scaled by ten, so the node's 50 becomes 500; the spine width below keeps its 20
  // to 250 unscaled.
  EXPECT_EQ(ctx->imgShiftPrn[0].max, 500);
  // The file has no node for this range, so the built-in one stays.
  EXPECT_EQ(ctx->bindShiftFront.min, bindShift.min);
  EXPECT_EQ(ctx->bindShiftFront.max, bindShift.max);
  // The spine width is the range of "PBSpinWidth"; "TABImageShiftValue"
  // leaves it alone.
  EXPECT_EQ(ctx->spineWidth.min, 20);
  EXPECT_EQ(ctx->spineWidth.max, 250);
  EXPECT_EQ(ctx->tabImageShift.min, tabShift.min);
  EXPECT_EQ(ctx->tabImageShift.max, tabShift.max);
  // The release runs on a context whose load stopped half-way, with devCap set but
  // deviceOptionTable and mediaWork still null.
  Qmd_FreeModelData();
  EXPECT_EQ(ctx->devCap, nullptr);
}

TEST_F(Loader, DriverCopyProtectTablesComeFromTheTemplate) {
  // With this capability value the driver's own copy-protect dialog is loaded; the node of the
  // other dialog is in the file but must not be used.
  Cap()->nCapCopyProtect = 256;
  File f(R"(
  node "Dlg_CopyProtectDrvEdit"
    item key="CPDE_Effect" text="Effect"
  end
  node "Dlg_CopyProtectEdit"
    item key="CPE_CP_Pattern" text="not for this model"
  end
)");
  const std::u16string before = W(CtlText_FindByKey(Ctx_ControlTexts(ctx, CT_Dlg_CopyProtectEdit), "CPE_CP_Pattern")->text);
  md::LoadCopyProtectTables(f, ctx, Cap());
  ControlTextRecord* edit = Ctx_ControlTexts(ctx, CT_Dlg_CopyProtectDrvEdit_First);
  EXPECT_STREQ(edit[0].key, "Dlg_CopyProtectDrvEdit");
  // The node has a single item, yet the table has ten records: they come from the template, and
  // the node only replaces texts.
  EXPECT_EQ(CtlText_Count(edit), 10u);
  EXPECT_EQ(W(CtlText_FindByKey(edit, "CPDE_Effect")->text), u"Effect");
  EXPECT_EQ(W(CtlText_FindByKey(Ctx_ControlTexts(ctx, CT_Dlg_CopyProtectEdit), "CPE_CP_Pattern")->text), before);
}

}  // namespace

namespace {

class OrderedProfiles : public ContextTest {};

TEST_F(OrderedProfiles, NamedProfilesLeadStandardOnesNotNamedGoDownloadedOnesStay) {
  struct Case {
    const char* items;
    size_t count;
    Strings first;
  };
  // Item i's profile takes position i; an item naming no profile leaves its
  // position to whatever stands there.
  const Case cases[] = {
      {"", 10, {"ColAdj_SimuProf_DL01"}},
      {R"(item key="ColAdj_SimuProf_DL03" text="Three")", 10, {"ColAdj_SimuProf_DL03", "ColAdj_SimuProf_DL01"}},
      {R"(item key="ColAdj_Simu_DIC" text="D"
          item key="Unknown" text="?"
          item key="ColAdj_Simu_None" text="N")", 13, {"ColAdj_Simu_DIC", "ColAdj_Simu_SWOP", "ColAdj_Simu_None"}},
  };
  // In the third case DIC takes position 0 and None position 2. The unknown item leaves SWOP at
  // position 1, so SWOP stays although no item names it, and 3 + 10 downloaded profiles make 13.
  for (const Case& c : cases) {
    // The loader reorders the list inside the context, so each case needs a fresh one.
    ContextTest::TearDown();
    ContextTest::SetUp();
    Cap()->bCapColAdj_Simu_Order = 1;
    File f(std::string("node \"ColAdj_SimulationProf\"\n") + c.items + "\nend\n");
    Qmd_LoadSimulationProfiles(f);
    const Strings keys = Keywords(BL_ColAdj_SimulationProf);
    EXPECT_EQ(keys.size(), c.count) << c.items;
    // Only the leading keys are compared; the minimum keeps the range inside a list that came out
    // shorter than expected.
    EXPECT_EQ(Strings(keys.begin(), keys.begin() + std::min(keys.size(), c.first.size())), c.first) << c.items;
    // The downloaded profiles keep to the end, so DL10 is last in each case, also when another of
    // them was moved to the front.
    EXPECT_EQ(keys.back(), "ColAdj_SimuProf_DL10") << c.items;
  }
}

}  // namespace

namespace {

// A raw node holding a key/value table of 288-byte records, as the only node
// of a block (its header at block offset 8, its body from 60).
std::string ServiceNode(const char* node, const std::vector<std::pair<std::string, std::string>>& records) {
  // Bytes 0 to 11 are the descriptor, 12 to 15 the one entry, 16 to 27 the table head, and the
  // records follow from 28. Stored offsets count from the block's start, hence the added 60: the
  // entry table is at 72, the head at 76, the first record at 88.
  std::vector<uint8_t> body(28 + records.size() * 288);
  auto put32 = [&](size_t at, uint32_t v) { memcpy(&body[at], &v, 4); };
  put32(0, 1);                                       // descriptor: one entry
  put32(8, 60 + 12);                                 // entry table
  put32(12, 60 + 16);                                // entry 0: the table head
  put32(16, static_cast<uint32_t>(records.size()));  // head: count, 0, first record
  put32(24, 60 + 28);
  for (size_t i = 0; i < records.size(); ++i) {
    // A record is a 32-byte key and a 256-byte value. The terminators come from the zero-filled
    // body, so keys must stay below 32 characters and values below 256.
    memcpy(&body[28 + i * 288], records[i].first.data(), records[i].first.size());
    memcpy(&body[28 + i * 288 + 32], records[i].second.data(), records[i].second.size());
  }
  std::string hex;
  for (uint8_t b : body) {
    static const char* const kDigits = "0123456789abcdef";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return std::string("node \"") + node + "\" raw=hex:" + hex + "\n";
}

class Services : public ContextTest {};

TEST_F(Services, KeyedRecordsSetAddressesAndTheVendorName) {
  File consum(ServiceNode("ConsumSetting", {{"url", "https://shop.example/a"}, {"Other", "x"}, {"URL", "https://shop.example/b"}}));
  md::LoadServiceSettings(consum, ctx);
  EXPECT_STREQ(ctx->consumablesText, "https://shop.example/b");  // keys ignore case; the later record wins

  // "VendorNameX" comes second, so its "no" would win if keys were matched by their beginning
  // only. The space after \x80 ends the escape, which would otherwise take in the C.
  File vendor(ServiceNode("RegistryKeySetting", {{"VendorName", "Vendor \x80 Co"}, {"VendorNameX", "no"}}));
  md::LoadServiceSettings(vendor, ctx);
  // The byte 0x80 becomes the euro sign, as in Windows code page 1252.
  EXPECT_EQ(W(ctx->vendorKeyName), u"Vendor \u20AC Co");
}

}  // namespace
