// The default private DEVMODE and device-option record a model builds from
// its model data.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "lookup_misses/lookup_misses.h"
#include "model_defaults/model_defaults.h"
#include "model_defaults/tests/fixture.h"
#include "temp_sysroot.h"
#include "vx/module.h"
#include "windows.h"

using md_test::Build;
using md_test::Context;
using md_test::Field32;
using md_test::Hex;

namespace {

// The field may use all 32 bytes without a terminator, so the length is bounded rather than left
// to strlen.
std::string Name(const CHAR (&f)[32]) { return std::string(f, strnlen(f, 32)); }

// The compiled sample model database.
std::vector<uint8_t> Sample() {
  // A file that cannot be opened gives an empty vector, which the callers check before they open
  // the image.
  std::ifstream in(vx::test::ModuleDir() + "/VORDEX_D.QMD", std::ios::binary);
  // Stream buffer iterators read raw bytes; formatted extraction would drop the bytes that look
  // like white space.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stands in for the UI type lookup during the capability load: 1 for the keywords listed here,
// compared exactly, and 0 for the rest.
int AllUi(const char* keyword) {
  static const char* const on[] = {"_PRP_QUALTY_MFP_C", "_DLG_USRSET_TYPE2", "_DLG_IMGSHIFT_TYPE3",
                                   "_PRP_FINISHER_TYPE2", "_PRP_COVER_TYPE2", "_DLG_HDRFTR_TYPE3",
                                   "_DLG_CLRADJ_TYPE2",  "_PRP_CONFIG_TYPE2", "_DLG_PERPAGE_TYPE1",
                                   "_PRP_SYNCMP_TYPE1",  "OTHERTAB_ENABLE"};
  for (const char* k : on)
    if (std::strcmp(k, keyword) == 0) return 1;
  return 0;
}

// Builds the default record from the sample database once for each country paper and compares it
// field by field. "Letter" selects paper 1, while an empty name and "Tabloid" both end at paper 9,
// 2100 by 2970 tenths of a millimetre.
TEST(DefaultDevMode, SampleModelFieldByField) {
  const std::vector<uint8_t> bytes = Sample();
  ASSERT_FALSE(bytes.empty());
  struct Case {
    const char* country;
    SHORT paper, cx, cy;
  } cases[] = {{"Letter", 1, 2159, 2794}, {"", 9, 2100, 2970}, {"Tabloid", 9, 2100, 2970}};
  for (const Case& c : cases) {
    // A new context for each case keeps the defaults of one country from showing up in the next.
    Context ctx;
    QmdFile* file = Qmd_OpenImage(bytes.data(), bytes.size(), u"VX-C4030");
    DevCapEnv env;
    env.isUITypeEnabled = AllUi;
    // The tray table belongs to this context, so the context has to exist before the capabilities
    // are loaded.
    env.inTrayTable = ctx->trayRecords;
    CmnDevCap* cap = Load_CmnDevCapEx(file, env);
    ASSERT_NE(cap, nullptr);
    Qmd_BuildDefaultDevMode(file, cap, 1, c.country, nullptr, nullptr);
    const OEMDEV& d = ctx->defaultOEMDEV;
    SCOPED_TRACE(c.country);
    EXPECT_EQ(std::string(d.szModelName), kDefaultModelName);
    // The unary plus turns the field into a temporary value. The comparison macros bind their
    // arguments by reference, which a member of a packed record does not allow.
    EXPECT_EQ(+d.dwSignature, kOemDevSignature);
    EXPECT_EQ(+d.nPaperSize, c.paper);
    EXPECT_EQ(+d.sizPaper.cx, c.cx);
    EXPECT_EQ(+d.sizPaper.cy, c.cy);
    EXPECT_EQ(+d.sizInUserDefPaperMM.cx, c.cx);
    EXPECT_EQ(+d.sizServerPaper.cy, c.cy);
    // Inch sizes in thousandths for the MFP paper-size figures, else hundredths.
    const int scale = cap->bPaperSizeFigureMFP ? 1000 : 100;
    // Adding 127, half of 254, rounds to the nearest unit. For a width of 2159 at scale 100 this
    // is 216027 / 254 = 850, or 8.50 inches; at scale 1000 it is 8500.
    EXPECT_EQ(+d.sizInUserDefPaperIN.cx, (c.cx * scale + 127) / 254);
    EXPECT_EQ(+d.sizOutUserDefPaperIN.cy, (c.cy * scale + 127) / 254);
    EXPECT_EQ(+d.nOutPaperSize, 357) << "the default output paper follows the paper";
    EXPECT_EQ(+d.nMediaType, 257);
    EXPECT_EQ(+d.PTInfoAuto.nPaperType2, 257);
    EXPECT_EQ(+d.nDefaultSource, 7);
    EXPECT_EQ(+d.nCopies, 1);
    EXPECT_EQ(+d.bCollate, 1);
    EXPECT_EQ(+d.nOutBin, 1);
    EXPECT_EQ(+d.byResolution, 0);
    EXPECT_EQ(+d.nResoH, 600);
    EXPECT_EQ(+d.nBitsPixel, 24);
    EXPECT_EQ(+d.nColorMode, 0);
    // No watermark node: the built-in red on a colour device, else grey.
    EXPECT_EQ(+d.wWmkListPos, 0);
    // Red needs both a colour device and a watermark colour capability other than 2. In a COLORREF
    // the red byte is the lowest, so 255 is pure red.
    const bool colour = cap->bDevInfo_ColorDevice && cap->nCapWatermarkColor != 2;
    EXPECT_EQ(+d.WmkInfo.crColor, colour ? 255u : 0x808080u);
    EXPECT_EQ(+d.WmkInfo.wSize, 72);
    EXPECT_EQ(+d.nBinding, 14) << "without 4Bind: AutoBinding";
    EXPECT_EQ(+d.bBindingSame, 1);
    // The blank cover of the mode list the model offers.
    EXPECT_EQ(+d.nFrontCoverMode, cap->bCapFCoverPrint ? 1 : 4);
    EXPECT_EQ(+d.nBackCoverMode, cap->bCapBCoverPrint ? 1 : 4);
    // The series' cover, insert and numbering nodes, where the sample has them.
    if (Qmd_FindNode(file, "NME_Density")) {
      EXPECT_EQ(+d.nNumberingDensity, 2) << "NME_Density_Normal";
    }
    if (Qmd_FindNode(file, "FCoverTray")) {
      EXPECT_EQ(+d.nFrontCoverTray, 32767) << "FCover_Auto is the tray of the body";
      EXPECT_EQ(+d.nBackCoverTray, 32767);
      EXPECT_EQ(+d.nOHPTray, 257);
      EXPECT_EQ(+d.CoverMFP.nPIFCoverTray, 1001);
      EXPECT_EQ(+d.CoverMFP.nPIBCoverTray, 1001);
    }
    if (Qmd_FindNode(file, "Smoothing_op")) {
      EXPECT_EQ(+d.nSmoothing, 2);
      EXPECT_EQ(+d.nThinning, 1);
    }
    EXPECT_EQ(+d.bPaperArrangement, 0);
    EXPECT_EQ(+d.nFontDownLoad, 1);
    EXPECT_EQ(+d.nTTFont, 0) << "FontSubstituteON in a node of flag 0x100";
    EXPECT_EQ(std::u16string(d.szCPFontName), u"Arial") << "the default of WM_Font";
    // Without the font module the built-in substitution rows stay: five for
    // the colour-setting dialogs 2 and 7, else nine.
    const bool five = cap->nCapDlg_ColorSetting == 2 || cap->nCapDlg_ColorSetting == 7;
    EXPECT_EQ(+d.SubFontEntryNum, five ? 5 : 9);
    EXPECT_EQ(Name(d.SubTTFontName[1]), "Courier New");
    EXPECT_EQ(Name(d.SubPrnFontName[1]), "Courier");
    EXPECT_EQ(+d.bySubPrnFontIndex[4], 26);
    EXPECT_EQ(+d.bySubPrnFontIndex[8], five ? 0 : 32);
    EXPECT_EQ(+d.SubTTFontNameNumber[0], 489);
    // Tray paper info: the model's trays but the automatic choice.
    const struct {
      const char* key;
      LONG value;
    } trays[] = {{"InTray1", 257}, {"InTray2", 258}, {"InTray3", 259},
                 {"InTray4", 260}, {"InTray5", 261}, {"InTrayLCT", 1000}};
    // Slots follow the order of the model's trays, and the values are not consecutive: the sixth
    // slot holds 1000, not 262.
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(Name(d.PTInfoEach[i].szKey), trays[i].key);
      EXPECT_EQ(+d.PTInfoEach[i].nValue, trays[i].value);
      EXPECT_EQ(+d.PTInfoEach[i].nPaperType2, 257);
    }
    // The first slot after the six trays has an empty key.
    EXPECT_EQ(Name(d.PTInfoEach[6].szKey), "");
    // Tray codes reach their slot through the tray's value, never as an index.
    OEMDEV copy = d;
    const BYTE* before = reinterpret_cast<const BYTE*>(&copy);
    // 1000 is found at index 5 because that slot's nValue is 1000.
    EXPECT_EQ(DevMode_TraySlot(&copy, 1000), 5);
    EXPECT_TRUE(DevMode_SetTrayPaperType(&copy, 1000, 300));
    EXPECT_EQ(+copy.PTInfoEach[5].nPaperType2, 300);
    // None of these is the value of a tray. 4 would be a valid array index and 262 follows the
    // last consecutive value, so a lookup that took the code as an index or an offset would be
    // caught here.
    for (LONG code : {4, 7, 262, -1}) {
      // The snapshot is taken again for each code, after the successful change above, and the byte
      // comparison below shows that a refused code writes nowhere in the record.
      const std::vector<BYTE> image(before, before + sizeof copy);
      EXPECT_EQ(DevMode_TraySlot(&copy, code), -1) << code;
      EXPECT_FALSE(DevMode_SetTrayPaperType(&copy, code, 1)) << code;
      EXPECT_EQ(std::memcmp(image.data(), &copy, sizeof copy), 0) << code;
    }
    EXPECT_EQ(+cap->nUserAuthentic_NoPassWordDefault, 2);
    EXPECT_EQ(+cap->nExcelJobCtrlDefault, 1);

    // The device-option record follows the paper and media defaults.
    Qmd_LoadPrinterDefaults(file, c.country);
    (void)0;
    Delete_CmnDevCap(cap);
    Qmd_Close(file);
  }
}

// A watermark node: 80-byte records (written as larger option records).
std::string Watermark(const std::string& def) {
  // The offsets place the fields that the test reads back: title at 20, text at 32, font at 44,
  // style at 48, size at 52, colour at 56, angle at 60, position at 64 and 68, frame at 72.
  return "node \"Watermark\" default=\"" + def +
         "\"\n"
         " option keyword=\"WM_None\"\n"
         " option keyword=\"Secret\" @20:wtext=\"Title\" @32:wtext=\"SECRET\" @44:wtext=\"Arial\" @48:i16=2 "
         "@52:u16=48 @56:u32=0x0000FF @60:i16=45 @64:i32=10 @68:i32=-20 @72:u16=0\n"
         "end\n";
}

// The list position is the index of the default option, 0 for WM_None and 1 for Secret. The
// preset's own colour is kept only on a colour device whose watermark colour capability is not 2;
// otherwise a grey is expected, made from the text density.
TEST(DefaultDevMode, WatermarkDefaults) {
  struct Case {
    const char* def;
    int32_t colorDevice, watermarkColor;
    std::string density;
    WORD pos;
    DWORD color;
    const char16_t* title;
  } cases[] = {
      {"WM_None", 1, 1, "", 0, 255, u""},
      {"Secret", 1, 1, "", 1, 0x0000FF, u"Title"},
      {"Secret", 1, 2, "", 1, 0x808080, u"Title"},
      {"Secret", 0, 1, "-5", 1, 0xFFFFFF, u"Title"},
      {"Secret", 0, 1, "300", 1, 0x000000, u"Title"},
      {"Secret", 0, 1, "55", 1, 0xC8C8C8, u"Title"},
  };
  // The density is limited to 0 to 255 and then inverted into each colour byte: 55 gives 255 - 55
  // = 200, or 0xC8; -5 counts as 0 and gives white; 300 counts as 255 and gives black.
  for (const Case& c : cases) {
    Context ctx;
    std::string nodes = Watermark(c.def);
    // Without a density the node is left out, and the grey case then expects the built-in
    // 0x808080.
    if (!c.density.empty())
      nodes += "node \"WM_TextDensity\"\n inline range min=0 max=255 default=" + c.density + "\nend\n";
    auto m = Build(nodes);
    CmnDevCap cap{};
    cap.bDevInfo_ColorDevice = c.colorDevice;
    cap.nCapWatermarkColor = c.watermarkColor;
    Qmd_BuildDefaultDevMode(m->file, &cap, 1, nullptr, nullptr, nullptr);
    const WatermarkRecord& w = ctx->defaultOEMDEV.WmkInfo;
    SCOPED_TRACE(std::string(c.def) + " " + c.density);
    EXPECT_EQ(+ctx->defaultOEMDEV.wWmkListPos, c.pos);
    EXPECT_EQ(+w.crColor, c.color);
    EXPECT_EQ(std::u16string(w.szWmkTitle), c.title);
    // Only a chosen preset fills the whole record, so its text, font and geometry are checked for
    // that position alone.
    if (c.pos == 1) {
      EXPECT_EQ(std::u16string(w.szWmkStr), u"SECRET");
      EXPECT_EQ(std::u16string(w.szFontName), u"Arial");
      EXPECT_EQ(+w.nStyle, 2);
      EXPECT_EQ(+w.wSize, 48);
      EXPECT_EQ(+w.nAngle, 45);
      // A negative offset has to keep its sign on the way from the model data.
      EXPECT_EQ(+w.ptWmkPos.y, -20);
      EXPECT_EQ(+w.wFrame, 0);
    } else {
      EXPECT_EQ(+w.wSize, 72) << "WM_None sets only the list position";
    }
  }
}

// Uses a small model built in the test, where each node carries a value that differs from the
// built-in one, so that a field shows whether its node was read. Nodes left out, such as the back
// cover tray, show the fallback beside them.
TEST(DefaultDevMode, NodeDrivenFields) {
  Context ctx;
  auto m = Build(
      "node \"PaperSize\" default=\"A5\"\n"
      " papersize keyword=\"A5\" id=11 width=1480 length=2100 margin=40,41,42,43\nend\n"
      "node \"OutPaperSize\" default=\"Same\"\n outpapersize keyword=\"Same\" value=357 width=1 length=2\nend\n"
      "node \"Resolution\"\n resolution keyword=\"Std\" x=300 y=300 third=300 depth=24\n"
      " resolution keyword=\"fine\" x=1200 y=600 third=848 depth=8\n"
      " default-record resolution keyword=\"FINE\"\nend\n"
      "node \"FontSubstitute\" flags=0x100 default=\"FontSubstituteON\"\n item key=\"FontSubstituteON\"\nend\n"
      "node \"FCoverTray\" default=\"FCover_Tray2\"\n item key=\"FCover_Tray2\"\nend\n"
      "node \"PIFrontCover\" default=\"PIFTray2\"\n item key=\"PIFTray2\"\nend\n"
      "node \"BindShift_Front\"\n inline range min=0 max=300 default=254\nend\n"
      "node \"ImgShiftMFP_FrontH\"\n inline range min=-50 max=50 default=-3\nend\n"
      "node \"BookletSplit_Unit\"\n inline range min=1 max=50 default=5\nend\n");
  CmnDevCap cap{};
  // Dialog type 7 selects the short table of five font rows, and the binding edge capability
  // selects the 4Bind numbering checked further down.
  cap.nCapDlg_ColorSetting = 7;
  cap.bCapBindingEdge = 1;
  Qmd_BuildDefaultDevMode(m->file, &cap, 1, nullptr, nullptr, u"VORDEX_F.DLL");
  const OEMDEV& d = ctx->defaultOEMDEV;
  EXPECT_EQ(+d.nPaperSize, 11);
  EXPECT_EQ(+d.rcMargin.left, 40);
  EXPECT_EQ(+d.rcMargin.bottom, 43);
  EXPECT_EQ(+d.nOutPaperSize, 357);
  // The output size node says 1 by 2, but the "Same" entry takes the size of the paper instead.
  EXPECT_EQ(+d.sizOutPaper.cx, 1480) << "UsePaperSize copies the paper";
  EXPECT_EQ(+d.sizOutPaper.cy, 2100);
  // The value is the position in the list: "fine" is the second record, hence 1, although the
  // default is spelled "FINE".
  EXPECT_EQ(+d.byResolution, 1) << "keywords compare without case";
  EXPECT_EQ(+d.nResoH, 1200);
  EXPECT_EQ(+d.nResoHV, 848);
  EXPECT_EQ(+d.nBitsPixel, 24) << "8 bits per pixel is taken as 24";
  EXPECT_EQ(+d.nTTFont, 0);
  // The same tray number gives different codes by column: tray 2 is 258 as a cover tray and 1002
  // as a PI cover tray.
  EXPECT_EQ(+d.nFrontCoverTray, 258);
  // The model has no BCoverTray node, so the back cover stays with the tray of the body.
  EXPECT_EQ(+d.nBackCoverTray, 32767);
  EXPECT_EQ(+d.CoverMFP.nPIFCoverTray, 1002);
  EXPECT_EQ(+d.nBindingUp, 254);
  // 254 tenths of a millimetre are exactly one inch, stored in thousandths.
  EXPECT_EQ(+d.nBindingUp_Inch, 1000);
  EXPECT_EQ(+d.bBindingSame, 0);
  // The node's -3 is stored ten times larger, as tenths of a millimetre.
  EXPECT_EQ(+d.ImgShiftFronSide.nX, -30);
  // The inch value matches (-30 * 1000 + 127) / 254 = -29873 / 254, which integer division cuts
  // towards zero to -117. Rounding to nearest would give -118, so a change of the rounding shows
  // up here.
  EXPECT_EQ(+d.ImgShiftFronSide.nX_Inch, -117);
  // The split count is read by its place, the two bytes just before bStaple. The copy avoids a
  // read through a pointer that may not be aligned.
  SHORT split;
  std::memcpy(&split, reinterpret_cast<const BYTE*>(&d) + offsetof(OEMDEV, bStaple) - 2, 2);
  EXPECT_EQ(split, 5);
  EXPECT_EQ(+d.nBinding, 0) << "4Bind, portrait, no binding nodes";
  EXPECT_EQ(+d.SubFontEntryNum, 5) << "colour-setting dialog 7 has five rows; no font module beside the test";
  // The row after the fifth must be empty, not left over from a longer table.
  EXPECT_EQ(Name(d.SubTTFontName[5]), "");
}

// A default the model data cannot give is a miss of the line that asked:
// a range or value node it lacks, a list node without a default, a default
// keyword the list or the tray table does not know.  Nodes it has answer
// without a miss.
TEST(DefaultDevMode, DefaultsTheModelCannotGiveAreMissesOfTheirPlace) {
  // The model mixes nodes that can answer with nodes that fail in different ways, and whatever it
  // does not mention counts as a missing node.
  Context ctx;
  auto m = Build(
      "node \"BindShift_Back\"\n inline range min=0 max=300 default=10\nend\n"
      "node \"FCoverTray\" default=\"FCover_Tray9\"\n item key=\"FCover_Tray9\"\nend\n"
      "node \"BCoverTray\" default=\"BCover_Tray2\"\n item key=\"BCover_Tray2\"\nend\n"
      "node \"Text_Halftone\"\n item key=\"Text_Smooth\"\nend\n"
      "node \"Img_Halftone\" default=\"Img_Blurred\"\n item key=\"Img_Blurred\"\nend\n");
  CmnDevCap cap{};
  // The list of misses is shared with whatever ran earlier in the process, so only entries added
  // after this point belong to the build below.
  const size_t before = Lookup_Misses().size();
  Qmd_BuildDefaultDevMode(m->file, &cap, 1, nullptr, nullptr, nullptr);
  std::map<std::string, std::string> missed;  // "node key" -> file
  const std::vector<LookupMiss> all = Lookup_Misses();
  for (size_t i = before; i < all.size(); ++i) {
    const LookupMiss& x = all[i];
    // The part after the node name tells the kind of miss: empty for a node that is absent,
    // "default" for a list without a default, otherwise the keyword that was not recognised. The
    // place is cut at its first colon, which leaves the file.
    missed[x.node + " " + x.key] = x.place.substr(0, x.place.find(':'));
  }
  const std::string here = "model_defaults/default_devmode.cpp";
  // The trailing space is part of the key of an absent node. FCover_Tray9 and Img_Blurred are
  // items of their own nodes and still count as misses, so being listed in the model is not enough
  // for a keyword to be accepted.
  for (const char* key : {"BindShift_Front ", "DoubleSides ", "FCoverTray FCover_Tray9", "Text_Halftone default",
                          "Img_Halftone Img_Blurred"}) {
    // The assertion must come before the lookup below, because operator[] on a map would insert an
    // empty entry for a key that is not there.
    ASSERT_TRUE(missed.count(key)) << key;
    EXPECT_EQ(missed[key], here) << key;
  }
  // These keys must be absent: the nodes exist, so a miss with an empty key would blame the wrong
  // cause.
  for (const char* key : {"BindShift_Back ", "BCoverTray ", "BCoverTray BCover_Tray2", "Text_Halftone "})
    EXPECT_FALSE(missed.count(key)) << key;
  // The nodes that can answer deliver their values in the same run: 10 from the range, and 258 for
  // tray 2.
  EXPECT_EQ(+ctx->defaultOEMDEV.nBindingDown, 10);
  EXPECT_EQ(+ctx->defaultOEMDEV.nBackCoverTray, 258);
}

// The record reads miss where the model cannot answer them: a paper, output
// paper, resolution or watermark-font node it lacks or carries without a
// default, a default no item bears.  A model may leave the watermark presets
// out (the built-in ones stand), not a default of those it carries.  The
// per-object edge and destination defaults are the model's to give where
// its colour-setting dialog shows them (types 4 and 3), and only there.
TEST(DefaultDevMode, RecordReadsAndDialogDefaultsMissWhereTheModelMustAnswer) {
  // Each node here exists but cannot answer. The paper nodes name no default at all, while the
  // others name one that no item bears: Resolution asks for FINE and has only Std.
  const std::string defaultless =
      "node \"PaperSize\"\n papersize keyword=\"A5\" id=11\nend\n"
      "node \"OutPaperSize\"\n outpapersize keyword=\"Same\" value=357\nend\n"
      "node \"Resolution\"\n resolution keyword=\"Std\" x=300 y=300\n default-record resolution keyword=\"FINE\"\nend\n"
      "node \"WM_Font\"\n item key=\"WMFont_A\" text=\"A\"\n default-record item key=\"WMFont_Z\"\nend\n"
      "node \"Watermark\"\n option keyword=\"Secret\"\n default-record option keyword=\"Gone\"\nend\n";
  struct Case {
    const char* name;
    std::string nodes;
    int colorSetting;
    // Keys in the first list must be reported, and keys in the second must not. The second list
    // matters as much, since it catches a build that reports nodes the model is free to leave out.
    std::vector<std::string> missed, answered;
  } cases[] = {
      {"no nodes", "", 1, {"PaperSize ", "OutPaperSize ", "Resolution ", "WM_Font "},
       {"Watermark ", "Watermark default", "Img_Edge ", "Text_Destination "}},
      {"nodes without their defaults, edge dialog", defaultless, 4,
       {"PaperSize default", "OutPaperSize default", "Resolution FINE", "WM_Font WMFont_Z", "Watermark Gone",
        "Img_Edge ", "Text_Edge ", "Graph_Edge "},
       {"PaperSize ", "Resolution ", "Text_Destination ", "Img_Destination "}},
      {"watermark node without a default, destination dialog",
       "node \"Watermark\"\n option keyword=\"Secret\"\nend\n", 3,
       {"Watermark default", "Text_Destination ", "Img_Destination ", "Graph_Destination "}, {"Img_Edge "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context ctx;
    auto m = Build(c.nodes);
    CmnDevCap cap{};
    // The dialog type alone switches the extra demands: 4 makes the edge nodes required, 3 the
    // destination nodes, and 1 neither.
    cap.nCapDlg_ColorSetting = c.colorSetting;
    // Taken again for each case, so that misses of the previous case are not counted for this one.
    const size_t before = Lookup_Misses().size();
    Qmd_BuildDefaultDevMode(m->file, &cap, 1, nullptr, nullptr, nullptr);
    std::map<std::string, std::string> missed;
    const std::vector<LookupMiss> all = Lookup_Misses();
    for (size_t i = before; i < all.size(); ++i) missed[all[i].node + " " + all[i].key] = all[i].place;
    for (const std::string& key : c.missed) {
      ASSERT_TRUE(missed.count(key)) << key;
      // Compares only the file, so that lines may move within it.
      EXPECT_EQ(missed[key].substr(0, missed[key].find(':')), "model_defaults/default_devmode.cpp") << key;
    }
    for (const std::string& key : c.answered) EXPECT_FALSE(missed.count(key)) << key;
  }
}

// A profile default names the profile by the text its node gives the
// option, as the list shows it once its texts are loaded; a node without a
// text keeps the built-in name rather than blanking it.
TEST(DefaultDevMode, ProfileDefaultsKeepANameWhereTheListHasNoTextYet) {
  // The two cases differ only in the text of the default item; the number stored for the profile
  // is the same in both.
  struct Case {
    const char* text;
    const char16_t* name;
  } cases[] = {{"Device RGB", u"Device RGB"}, {"", u"sRGB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Context ctx;
    auto m = Build(std::string("node \"Text_RGBProf\" default=\"Text_DeviceRGB\"\n item key=\"Text_sRGB\" text=\"sRGB\"\n"
                               " item key=\"Text_DeviceRGB\" text=\"") +
                   c.text + "\"\nend\n");
    CmnDevCap cap{};
    Qmd_BuildDefaultDevMode(m->file, &cap, 1, nullptr, nullptr, nullptr);
    // Text_DeviceRGB is the second item of its node and is still stored as 0, so the number is not
    // the position in the list.
    EXPECT_EQ(+ctx->defaultOEMDEV.nCharRGBColor, 0);
    EXPECT_EQ(std::u16string(ctx->defaultOEMDEV.CharRGBSc.szProfileName), c.name);
    // The image profile has no node in this model, which shows that the text node's name does not
    // spill over to it.
    EXPECT_EQ(std::u16string(ctx->defaultOEMDEV.ImageRGBSc.szProfileName), u"sRGB") << "no node: the built-in name";
  }
}

// Defaults the private DEVMODE has no field for go to the context: those of
// a new per-page entry and, behind the default-authentication-type switch,
// the sign-in defaults.  The default watermark font clears the selected one.
TEST(DefaultDevMode, PerPageAndSignInDefaultsOfTheSampleModel) {
  // Uses the sample database with the same setup as the field-by-field test, but looks at what the
  // build writes to the context beside the DEVMODE.
  const std::vector<uint8_t> bytes = Sample();
  ASSERT_FALSE(bytes.empty());
  Context ctx;
  QmdFile* file = Qmd_OpenImage(bytes.data(), bytes.size(), u"VX-C4030");
  DevCapEnv env;
  env.isUITypeEnabled = AllUi;
  env.inTrayTable = ctx->trayRecords;
  CmnDevCap* cap = Load_CmnDevCapEx(file, env);
  ASSERT_NE(cap, nullptr);
  // The sign-in values below are written only behind this switch. If the sample stopped offering
  // it, the test ends here rather than failing on the values.
  ASSERT_TRUE(cap->bCapDefaultAuthTypeSetting);
  ctx->perPageDefaultStaple = 77;  // each is written, zero included
  // A face is preset so that clearing it can be seen; sizeof includes the terminator.
  std::memcpy(ctx->displayFontFace, u"Courier", sizeof u"Courier");
  Qmd_BuildDefaultDevMode(file, cap, 1, "", nullptr, nullptr);
  EXPECT_EQ(ctx->perPageDefaultStaple, 0) << "PPS_StapleOff";
  EXPECT_EQ(ctx->perPageDefaultPaperSource, 32767) << "PPSTraySameAsBody is the tray of the body";
  EXPECT_EQ(ctx->perPageDefaultPrintType, 1) << "PPS_Simplex";
  EXPECT_EQ(ctx->perPageDefaultInsertPages, 2);
  EXPECT_EQ(ctx->defaultPublicUser, 1);
  EXPECT_EQ(ctx->defaultInterimPublicUser, 1);
  EXPECT_EQ(std::u16string(ctx->displayFontFace), u"");
  EXPECT_EQ(std::u16string(ctx->defaultOEMDEV.szCPFontName), u"Arial");
  Delete_CmnDevCap(cap);
  Qmd_Close(file);
}

// Separates three outcomes for the paper source: a known tray gives its code, a keyword the column
// does not know gives 0, and an absent node leaves the earlier value. The sign-in nodes are the
// same with the switch on and off, so only the switch explains the difference.
TEST(DefaultDevMode, PerPageAndSignInDefaultsFromNodes) {
  const std::string auth =
      "node \"PublicUser\" default=\"PU_On\"\n option keyword=\"PU_Off\" value=0\n option keyword=\"PU_On\" value=1\nend\n"
      "node \"InterimPublicUser\" default=\"IPU_Off\"\n option keyword=\"IPU_Off\" value=0\nend\n";
  struct Case {
    const char* what;
    std::string nodes;
    bool authSwitch;
    int32_t paperSource;
    uint8_t publicUser, interimPublicUser;
    // The stored user type runs opposite to the flag: a public user flag of 1 gives type 0, and a
    // flag of 0 gives type 1. Expected values of 55, 9 and 7 are the presets from the loop, and
    // mean that the build did not write the field.
    uint8_t userType, interimUserType;  // of the default settings: 0 public, 1 the user entered
  } cases[] = {
      {"a tray of the per-page column", "node \"PerPageListPaperSrc\" default=\"ppsTRAY2\"\n item key=\"ppsTRAY2\"\nend\n",
       false, 258, 9, 9, 7, 7},
      {"a source that names no tray", "node \"PerPageListPaperSrc\" default=\"FCover_Tray2\"\n item key=\"FCover_Tray2\"\nend\n",
       false, 0, 9, 9, 7, 7},
      {"no source node", "", false, 55, 9, 9, 7, 7},
      {"sign-in defaults behind the switch", auth, true, 55, 1, 0, 0, 1},
      {"switch off", auth, false, 55, 9, 9, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Context ctx;
    auto m = Build(c.nodes);
    // Marker values that none of the nodes in the table produces. They have to be set before the
    // build, since the build works on what the context already holds.
    ctx->perPageDefaultPaperSource = 55;
    ctx->defaultPublicUser = ctx->defaultInterimPublicUser = 9;
    ctx->defaultOEMDEV.nUserType = ctx->defaultOEMDEV.nMidSrvUserType = 7;
    CmnDevCap cap{};
    cap.bCapDefaultAuthTypeSetting = c.authSwitch;
    Qmd_BuildDefaultDevMode(m->file, &cap, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(ctx->perPageDefaultPaperSource, c.paperSource);
    EXPECT_EQ(ctx->defaultPublicUser, c.publicUser);
    EXPECT_EQ(ctx->defaultInterimPublicUser, c.interimPublicUser);
    EXPECT_EQ(+ctx->defaultOEMDEV.nUserType, c.userType);
    EXPECT_EQ(+ctx->defaultOEMDEV.nMidSrvUserType, c.interimUserType);
  }
}

// One model serves both blocks, so the differences come from the capabilities and from what the
// record held before the build.
TEST(DefaultDevMode, FlaggedNodesAndBindingEdges) {
  auto m = Build("node \"FontSubstitute\" default=\"FontSubstituteON\"\n item key=\"FontSubstituteON\"\nend\n");
  {
    Context ctx;
    CmnDevCap cap{};
    cap.bCapBindingEdge = 1;
    // The orientation has to be in the record before the build, because the choice of the binding
    // edge depends on it: 2 for landscape here, 0 for the portrait record of the earlier test.
    ctx->defaultOEMDEV.nOrientation = 2;
    Qmd_BuildDefaultDevMode(m->file, &cap, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(+ctx->defaultOEMDEV.nTTFont, 1) << "the node's flag 0x100 is clear";
    EXPECT_EQ(+ctx->defaultOEMDEV.nBinding, 2) << "4Bind, landscape";
  }
  {
    Context ctx;
    CmnDevCap cap{};
    // Without the binding edge capability a value already inside the range is kept, where the
    // sample model ended at 14.
    ctx->defaultOEMDEV.nBinding = 16;
    Qmd_BuildDefaultDevMode(m->file, &cap, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(+ctx->defaultOEMDEV.nBinding, 16) << "14 to 17 stay";
  }
}

// ---- Font substitution from the font module.

struct FakeFont {
  // Expected back in bySubPrnFontIndex of the rows that name this font.
  WORD ordinal;
  std::u16string name;
};
// The module's exports are plain functions without a context argument, so the tests steer them
// through these globals. They outlive a single test: set them before loading, and put back an
// answer that was changed.
std::vector<FakeFont> g_fonts;
BOOL g_initAnswer = TRUE;
// Counts the calls that end a session, so a test can check that a load which opened the module
// also closed it.
int g_terms = 0;

BOOL WINAPI FakeInit(int) { return g_initAnswer; }
void WINAPI FakeTerm() { ++g_terms; }
WORD WINAPI FakeCount() { return static_cast<WORD>(g_fonts.size()); }
// Names are written as the module writes them: 64 bytes at most, no
// terminator when all are used.
BOOL WINAPI FakeData(WORD i, WORD* ordinal, void* name, WORD bytes, WORD*) {
  // The index counts from zero, so an index equal to the count is already refused.
  if (i >= g_fonts.size()) return FALSE;
  *ordinal = g_fonts[i].ordinal;
  // 32 units are 64 bytes. The zero fill pads a shorter name, and a name of 32 units or more
  // leaves no terminator.
  char16_t field[32] = {};
  std::memcpy(field, g_fonts[i].name.data(), std::min<size_t>(g_fonts[i].name.size(), 32) * 2);
  // Honours the caller's buffer size, and the upper limit keeps the copy from reading past the end
  // of the local field.
  std::memcpy(name, field, std::min<size_t>(bytes, 64));
  return TRUE;
}

vx::ModuleExports FakeExports(bool all = true) {
  // The names are those the loader looks up, so they must match its spelling exactly.
  vx::ModuleExports e = {{"InitXLFontData", reinterpret_cast<void*>(FakeInit)},
                         {"TermXLFontData", reinterpret_cast<void*>(FakeTerm)},
                         {"GetXLFontCount", reinterpret_cast<void*>(FakeCount)}};
  // Leaving out this one export gives a module that loads but is incomplete.
  if (all) e.push_back({"GetXLFontData", reinterpret_cast<void*>(FakeData)});
  return e;
}

std::string SubList(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string s = "node \"XLFontSubList\"\n";
  // Each option is raw bytes from offset 0: the TrueType face first, then the printer font that
  // replaces it.
  for (auto& [tt, prn] : rows) s += " option @0=" + Hex(Field32(tt) + Field32(prn)) + "\n";
  return s + "end\n";
}

// Follows the substitution list through a working module: a row is kept only if the module offers
// its printer font, and kept rows close up without gaps. Three of the four rows survive here.
TEST(FontSubstitution, RowsTheModuleOffers) {
  vx::test::TempSysRoot root;
  g_fonts = {{5, u"Arial"}, {11, u"Courier"}, {23, u"Times New Roman"}};
  g_initAnswer = TRUE;
  vx::ScopedStandInModule fonts(u"VORDEX_F.DLL", FakeExports());
  auto m = Build(SubList({{"Arial", "Arial"},
                          {"Courier New", "courier"},
                          {"Lucida Console", "Courier"},
                          {"Verdana", "NotOffered"}}));
  Context ctx;
  OEMDEV& d = ctx->defaultOEMDEV;
  // Starts from the built-in table, so the checks also show that the load replaces those rows
  // rather than adding to them.
  DevMode_SetBuiltinFontRows(&d, 1);
  // Reset just before the load, since the counter runs on across tests.
  g_terms = 0;
  Qmd_LoadFontSubstitution(nullptr, m->file, u"VORDEX_F.DLL", &d);
  EXPECT_EQ(g_terms, 1);
  // Verdana is dropped, because the module has no font called NotOffered.
  ASSERT_EQ(+d.SubFontEntryNum, 3);
  EXPECT_EQ(Name(d.SubTTFontName[1]), "Courier New");
  // The spelling of the list is kept, even though the module calls the font Courier.
  EXPECT_EQ(Name(d.SubPrnFontName[1]), "courier") << "names compare without case";
  EXPECT_EQ(+d.bySubPrnFontIndex[1], 11);
  EXPECT_EQ(+d.bySubPrnFontIndex[2], 11) << "two rows may name one font";
  EXPECT_EQ(+d.SubTTFontNameNumber[0], 489);
  // The built-in table had nine rows, so the slot after the third kept row had to be cleared.
  EXPECT_EQ(Name(d.SubTTFontName[3]), "");

  // At most 27 rows.
  std::vector<std::pair<std::string, std::string>> many;
  // Every row names a font that the module offers, so only the limit can cut the 30 rows to 27.
  for (int i = 0; i < 30; ++i) many.push_back({"Face" + std::to_string(i), "Arial"});
  auto big = Build(SubList(many));
  Qmd_LoadFontSubstitution(nullptr, big->file, u"VORDEX_F.DLL", &d);
  EXPECT_EQ(+d.SubFontEntryNum, 27);

  // A working module and no list: no rows at all.
  auto empty = Build("node \"Other\"\n item key=\"x\"\nend\n");
  // The count falls from 27 to 0: an absent list empties the table here, whereas a module that
  // does not work keeps the built-in rows.
  Qmd_LoadFontSubstitution(nullptr, empty->file, u"VORDEX_F.DLL", &d);
  EXPECT_EQ(+d.SubFontEntryNum, 0);
}

// Three ways for the module to fail, one in each case: it is not registered, it lacks an export,
// or its initialisation answers FALSE. The list itself is valid, so a row taken from it would show
// up as a changed table.
TEST(FontSubstitution, BuiltinRowsStayWhenTheModuleDoesNotWork) {
  vx::test::TempSysRoot root;
  auto m = Build(SubList({{"Arial", "Arial"}}));
  g_fonts = {{5, u"Arial"}};
  struct Case {
    bool registered, allExports;
    BOOL init;
  } cases[] = {{false, true, TRUE}, {true, false, TRUE}, {true, true, FALSE}};
  for (const Case& c : cases) {
    // Held by pointer because one case must run without a registration; the object lives until the
    // end of the iteration, which covers the load.
    std::unique_ptr<vx::ScopedStandInModule> fonts;
    if (c.registered) fonts = std::make_unique<vx::ScopedStandInModule>(u"VORDEX_FX.DLL", FakeExports(c.allExports));
    g_initAnswer = c.init;
    Context ctx;
    OEMDEV& d = ctx->defaultOEMDEV;
    DevMode_SetBuiltinFontRows(&d, 1);
    Qmd_LoadFontSubstitution(nullptr, m->file, u"VORDEX_FX.DLL", &d);
    // Nine is the full built-in table; the list from the model would have given one row.
    EXPECT_EQ(+d.SubFontEntryNum, 9);
    EXPECT_EQ(Name(d.SubPrnFontName[4]), "Wingdings");
  }
  // The answer is global, so the FALSE of the last case must not reach a later test.
  g_initAnswer = TRUE;
}

// ---- The device-option record's defaults.

TEST(PrinterDefaults, TraysInitialSettingsAndCustomMedia) {
  Context ctx;
  auto m = Build(
      "node \"PaperSize\" default=\"A4\"\n papersize keyword=\"A4\" id=9\n papersize keyword=\"Letter\" id=1\nend\n"
      "node \"MediaType2\" default=\"Thick\"\n mediatype keyword=\"Thick\" value=258\nend\n"
      "node \"MediaWeight\" default=\"W0\"\n option keyword=\"W0\" value=0\nend\n"
      "node \"EMFSpool\" default=\"On\"\n tabpaper keyword=\"On\" value=1\nend\n"
      "node \"ChkFixUserName\" default=\"On\"\n tabpaper keyword=\"On\" value=1\nend\n");
  // One record more than the rows below. The fifth keeps an empty keyword and a value of 0, which
  // lies outside the custom range.
  std::vector<DevCapMediaType> media(5);
  const struct {
    const char* kw;
    LONG value;
    const char16_t* text;
  } rows[] = {{"plain", 257, u"Plain"}, {"Custom1", 1001, u"My Paper"}, {"Custom20", 1020, u"Last"},
              {"Other", 1021, u"Not a slot"}};
  for (int i = 0; i < 5; ++i) media[i].h.dwSize = sizeof(DevCapMediaType);
  for (int i = 0; i < 4; ++i) {
    std::strcpy(media[i].h.szKeyword, rows[i].kw);
    media[i].h.nValue = rows[i].value;
    // The length is in units of two bytes and leaves out the terminator, which the zeroed records
    // already supply.
    std::memcpy(media[i].szDisplay, rows[i].text, std::char_traits<char16_t>::length(rows[i].text) * 2);
  }
  CmnDevCap cap{};
  cap.bCapCustomMediaType = 1;
  cap.pMediaType2 = media.data();
  // The loader only tests this pointer for null; the base type is searched in pMediaType2.
  cap.pCustomMediaType = media.data();
  // Preset values that show whether the loader wrote the field: they must survive the zero weight
  // and the missing switch.
  ctx->defaultDevOption.TrayMedia[3].nMediaWeight = 7;
  ctx->defaultDevOption.ChkFixUserName = 5;
  Qmd_LoadPrinterDefaultsFor(ctx.get(), m->file, &cap, "Letter");
  const DevOption& d = ctx->defaultDevOption;
  for (const DevTrayMedia& t : d.TrayMedia) {
    // The country paper "Letter" wins over the node's own default A4, whose id would be 9.
    EXPECT_EQ(+t.nMediaSize, 1);
    EXPECT_EQ(+t.nMediaType, 258);
  }
  EXPECT_EQ(+d.TrayMedia[3].nMediaWeight, 7) << "a weight default of 0 changes nothing";
  // bCapEMFSpool is 0 in this record, and the node is applied all the same.
  EXPECT_EQ(+d.EMFSpool, 1);
  EXPECT_EQ(+d.ChkFixUserName, 5) << "only with the fixed user name switch";
  EXPECT_EQ(std::u16string(d.CustomMedia[0].szName), u"My Paper");
  // Index 19 is 1020 - 1001, the last slot.
  EXPECT_EQ(std::u16string(d.CustomMedia[19].szName), u"Last");
  EXPECT_EQ(std::u16string(d.CustomMedia[1].szName), u"");
  // The model has no CustomMediaType node, so the loader looks for "Plain", finds no exact match
  // and uses its fallback for every slot, named or not.
  for (const CustomMediaSlot& s : d.CustomMedia) EXPECT_EQ(+s.wMediaValue, 257) << "\"plain\" is not \"Plain\"";
}

}  // namespace
