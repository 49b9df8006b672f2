// The Quality listing (colour mode, colour adjustment, colour setting,
// resolution, quality options, fonts) and the Other listing.
#include <stringapiset.h>

#include <cstring>

#include "context/ui_type.h"
#include "easyset_listing/listing.h"
#include "sheet/sheet.h"
#include "text_format/text_format.h"

namespace {

// Writes the colour, resolution, quality option and font rows, and the rows of the other listing,
// from one EasySetListing. EasySetSummary_ListQuality gathers the listing, its settings and the
// facts that shape the colour rows into a QualityContext, which the colour helpers share. Colour
// adjustment splits into one set for all objects or one per object, while colour setting is driven
// by tables of label keys. Helpers usually make the row first and look for the value afterwards,
// so an unknown value leaves a label with nothing beside it.
const CmnDevCap& Cap() { return EasySetSummary_Cap(); }
const void* List(BuiltinList list) { return EasySetSummary_List(list); }
// True only when both mono quality pages report exactly 0; the gloss, toner, small character and
// barcode rows depend on it.
bool MonoOff() { return IsUITypeEnabled("_PRP_QUALTY_MFP_M") == 0 && IsUITypeEnabled("_PRP_QUALTY_PRN_M") == 0; }

// The sheet's lists of printer-resident profiles, by kind.
enum ProfileKind { kRgbSource = 0, kSimulation = 1, kDestination = 2 };

// Worked out once per listing. It holds references, so the listing and the writer that supplies
// the settings must outlive it.
struct QualityContext {
  const EasySetListing& l;
  const OEMDEV& d;
  // False when there is no page.
  bool uiCore;
  bool mono;   // the colour adjustment is the mono one
  int type;    // the colour adjustment's dialog type
  bool icc;    // the colour adjustment offers ICC profiles
};

// The name of entry `index` of the sheet's profile list of `kind`; false
// when the list is missing or shorter.
bool ProfileName(const EasySetListing& l, int kind, int index, WCHAR* out, int size) {
  // A listing without a page has no work area, and its profile names then count as not found.
  const PageWorkArea* work = l.page ? Sheet_GetWorkArea(l.page) : nullptr;
  if (!work) return false;
  const ProfileListSlots& s = work->profileLists;
  ColorProfileEntry* list;
  LONG count;
  // Copies the pointer in slot `kind`, counted from pSheet; kind 2 lies two pointer sizes further
  // on. The count below is read the same way in steps of its own size. `kind` is not checked, so
  // callers must pass a ProfileKind value.
  memcpy(&list, reinterpret_cast<const BYTE*>(&s) + offsetof(ProfileListSlots, pSheet) + kind * sizeof list, sizeof list);
  memcpy(&count, reinterpret_cast<const BYTE*>(&s) + offsetof(ProfileListSlots, nSheet) + kind * sizeof count,
         sizeof count);
  // The list and both ends of the index are tested before the entry is touched, so a stored
  // profile number beyond the sheet's current list is merely not found.
  if (!list || index < 0 || index >= count) return false;
  EasySetSummary_CopyText(list[index].szProfileName, 41, out, size);
  return true;
}

// A profile line: the option list below `split`, the sheet's list from there.
void ProfileLine(ListingWriter& w, const EasySetListing& l, const char* key, BuiltinList list, int32_t v, int32_t split,
                 int kind) {
  // The row is made before the value is examined, so a negative value or an unknown profile still
  // shows its label.
  const int row = w.Line(key, 3);
  if (v < 0) return;
  // One number covers two sources. With a split of 256, value 3 is looked up in the option list,
  // while 258 is entry 2 of the sheet's own list.
  if (v < split) {
    w.Option(row, List(list), v);
    return;
  }
  WCHAR name[48];
  if (ProfileName(l, kind, v - split, name, 48)) w.Value(row, name);
}

// The RGB source splits at 256 and the other two profiles at 128; these limits belong to the
// stored values and cannot be swapped between the lines.
void ProfileLines(ListingWriter& w, const EasySetListing& l, int32_t rgb, int32_t dest, int32_t sim, int32_t gray) {
  ProfileLine(w, l, "ES_ColAdj_RGBProf", BL_ColAdj_RGBProf, rgb, 256, kRgbSource);
  ProfileLine(w, l, "ES_ColAdj_DestinationProf", BL_ColAdj_DestinationProf, dest, 128, kDestination);
  ProfileLine(w, l, "ES_ColAdj_SimulationProf", BL_ColAdj_SimulationProf, sim, 128, kSimulation);
  const int row = w.Line("ES_ColAdj_Simu_CMYKGray", 3);
  if (gray >= 0) w.Option(row, List(BL_ColAdj_Simu_CMYKGray), gray);
}

void ColourMode(ListingWriter& w, const QualityContext& q) {
  const CmnDevCap& cap = Cap();
  const OEMDEV& d = q.d;
  if (cap.nCapSelectColorUI != 0) {
    // A UI core sheet uses the model's option list whatever the capability value is; other sheets
    // do so only for value 1 and otherwise use the fixed words below.
    const bool listMode = q.uiCore || cap.nCapSelectColorUI == 1;
    const int row = w.Line("ES_SelectColor", 0);
    if (listMode) {
      w.Option(row, cap.pSelectColor, d.nColorMode);
    } else {
      // Indexed by the colour mode. Mode 2 has no word, and like modes from 4 up it leaves the row
      // blank.
      static const char* const kWords[] = {"ES_FullColor", "ES_Grayscale", nullptr, "ES_ForcedFullColor"};
      if (d.nColorMode < 4 && kWords[d.nColorMode]) w.Word(row, kWords[d.nColorMode]);
    }
    if (listMode && cap.bSelectColor2Color) w.Option(w.Line("ES_TwoColors", 1), cap.pTwoColors, d.nSelectTwoColors);
  }
  if (cap.bCapPrintWithBlack)
    w.Option(w.Line("ES_PrintWithBlack", 1, 1, d.bPrintBlack), List(BL_PrintWithBlack_op), d.nPrintBlack);
}

// The matching heading with type, brightness and contrast, then (with
// `balance`) saturation and the colour balance; headings at `indent`.
void MatchLines(ListingWriter& w, const QualityContext& q, const OemColorMatch& m, const OemColorBalance& b, int indent,
                bool balance) {
  // In mono outside a UI core sheet neither the heading nor any row below is written, so the call
  // adds nothing.
  if (q.uiCore || !q.mono) w.Line("ES_ColAdj_ColMatching", indent);
  if (!q.mono) w.Option(w.Line("ES_ColAdj_ColorMatchType", indent + 1), List(BL_ColAdj_ColorMatchType), m.nType);
  if (q.uiCore) {
    w.Number(w.Line("ES_ColAdj_Brightness", indent + 1), m.nBrightness);
    w.Number(w.Line("ES_ColAdj_Contrast", indent + 1), m.nContrast);
  }
  // Saturation and the colour balance need all three: a UI core sheet, a colour adjustment and a
  // caller that asks for them.
  if (!q.uiCore || q.mono || !balance) return;
  w.Number(w.Line("ES_ColAdj_Saturation", indent + 1), m.nSaturation);
  w.Line("ES_ColAdj_ColBalance", indent);
  w.Number(w.Line("ES_ColAdj_Yellow", indent + 1), b.nYellow);
  w.Number(w.Line("ES_ColAdj_Magenta", indent + 1), b.nMagenta);
  w.Number(w.Line("ES_ColAdj_Cyan", indent + 1), b.nCyan);
  w.Number(w.Line("ES_ColAdj_Black", indent + 1), b.nBlack);
}

// Lists the single set that applies to all objects. Type 3 differs in three ways: saturation and
// balance are dropped, a second screen row appears, and smoothing goes.
void AllObjects(ListingWriter& w, const QualityContext& q) {
  const OemColorAdjustMFP& a = q.d.ColorAdjustMFP;
  const bool type3 = q.type == 3;
  MatchLines(w, q, a.MatchAll, a.BalanceAll, 1, !type3);
  w.Line("ES_ColAdj_ColOther", 1);
  if (!q.mono) w.Option(w.Line("ES_ColAdj_PureBlack", 2), List(BL_ColAdj_PureBlack), a.OthersAll.nPureBlack);
  w.Option(w.Line("ES_ColAdj_Screen", 2), List(BL_ColAdj_Screen), a.OthersAll.nScreen);
  // The second screen is read from the text object's set, although the rest of this listing uses
  // the common one.
  if (type3) w.Option(w.Line("ES_ColAdj_Screen2", 2), List(BL_ColAdj_Screen2), a.EachText.Others.nScreen2);
  if (!type3) w.Option(w.Line("ES_ColAdj_Smoothing", 2), List(BL_ColAdj_Smoothing), a.OthersAll.nSmoothing);
}

// Match balance and screen smoothing of the figure object.
void FigureLines(ListingWriter& w, const QualityContext& q, int indent) {
  const OemColorAdjustMFP& a = q.d.ColorAdjustMFP;
  w.Option(w.Line("ES_ColAdj_MatchBalance", indent), List(BL_ColAdj_MatchBalance), a.EachEtc.nMatchBalance);
  w.Option(w.Line("ES_ColAdj_ScreenSmooth", indent), List(BL_ColAdj_ScreenSmooth), a.EachEtc.nScreenSmooth);
}

// Lists one object's own set a level deeper than the common one. The RGB source and destination
// profiles differ by object and are passed in, while simulation, grey handling and paper colour
// matching are shared and read from the settings.
void ObjectLines(ListingWriter& w, const QualityContext& q, const OemColorAdjustSet& s, int32_t rgb, int32_t dest,
                 bool photo) {
  const OEMDEV& d = q.d;
  // An object's saturation and balance show under type 3 too.
  MatchLines(w, q, s.Match, s.Balance, 2, true);
  // Profiles appear only for a colour adjustment on a sheet that is not UI core, and only if the
  // model offers them.
  if (!q.uiCore && !q.mono && q.icc) {
    w.Line("ES_ColAdj_IccProf", 2);
    ProfileLines(w, q.l, rgb, dest, d.nSimProfileMode, d.nSimCMYKGray);
    w.Line("ES_ColAdj_MatchPaperColor", 3, 1, d.bMatchPaperColor);
  }
  w.Line("ES_ColAdj_ColOther", 2);
  if (!q.mono) w.Option(w.Line("ES_ColAdj_PureBlack", 3), List(BL_ColAdj_PureBlack), s.Others.nPureBlack);
  w.Option(w.Line("ES_ColAdj_Screen", 3), List(BL_ColAdj_Screen), s.Others.nScreen);
  // Settings documents do not carry the photo's second screen, so a set
  // could only show the sheet's own value: the line is left out for it.
  if (q.type == 3 && !photo) w.Option(w.Line("ES_ColAdj_Screen2", 3), List(BL_ColAdj_Screen2), s.Others.nScreen2);
  // Smoothing has its own capability here, on top of the type test that AllObjects uses alone.
  if (q.type != 3 && Cap().bCapColAdj_Smoothing)
    w.Option(w.Line("ES_ColAdj_Smoothing", 3), List(BL_ColAdj_Smoothing), s.Others.nSmoothing);
}

// The option list decides which objects appear and in what order; its values choose the settings.
// Text and photo have full sets, whereas a figure has one only under type 2 and otherwise shows
// just its match balance and combined screen and smoothing choice.
void EachObject(ListingWriter& w, const QualityContext& q) {
  const OEMDEV& d = q.d;
  const OemColorAdjustMFP& a = d.ColorAdjustMFP;
  const auto* objects = static_cast<const OptionTextRecord*>(List(BL_ColAdj_EachObject_op));
  for (int i = 0; objects && i < 64 && objects[i].head.keyword[0]; ++i) {
    const int32_t value = objects[i].head.value;
    WCHAR label[260];
    // Values other than 0 and 1 are labelled as the figure.
    w.Text(value == 0 ? "ES_CM_ObjectText" : value == 1 ? "ES_CM_ObjectPhoto" : "ES_CM_ObjectFigure", label, 260);
    w.LabelLine(label, 1);
    if (value == 0) {
      ObjectLines(w, q, a.EachText, d.nCharRGBColor, d.nCharDestColor, false);
    } else if (value == 1) {
      ObjectLines(w, q, a.EachPhoto, d.nImageRGBColor, d.nImageDestColor, true);
    } else if (value == 2 && q.type == 2) {
      ObjectLines(w, q, a.EachEtcType2, d.nGraphicsRGBColor, d.nGraphDestColor, false);
    } else if (q.uiCore) {
      // Without a subheading, the rows sit at indent 2; in the branch below they move to 3, under
      // the heading written there.
      FigureLines(w, q, 2);
    } else {
      if (q.icc) {
        w.Line("ES_ColAdj_IccProf", 2);
        ProfileLines(w, q.l, d.nGraphicsRGBColor, d.nGraphDestColor, d.nSimProfileMode, d.nSimCMYKGray);
        w.Line("ES_ColAdj_MatchPaperColor", 3, 1, d.bMatchPaperColor);
      }
      w.Line("ES_ColAdj_ColOther", 2);
      FigureLines(w, q, 3);
    }
  }
}

void ColourAdjustment(ListingWriter& w, const QualityContext& q) {
  const BYTE mode = q.d.ColorAdjustMFP.nMatchSettings;
  const int row = w.Line("ES_ColorAdjustment", 0);
  // Only 0 (all objects) and 1 (each object) are known. Any other value leaves the heading without
  // a word and without detail rows.
  if (mode > 1) return;
  w.Word(row, mode == 0 ? "ES_ColAdj_AllObject" : "ES_ColAdj_EachObject");
  mode == 0 ? AllObjects(w, q) : EachObject(w, q);
}

// The downloaded destination profile of the graphics, or the list's text.
void GraphicsDestination(ListingWriter& w, const OEMDEV& d) {
  const int row = w.Line("ES_Graph_Destination", 2);
  const SHORT dest = d.nGraphDestColor;
  // Values below 128 are choices of the option list. From 128 on, the profile is described by the
  // record kept in the settings, not by the sheet's list.
  if (dest < 128) {
    w.Option(row, List(BL_Graph_Destination), dest);
    return;
  }
  const ColorProfileEntry& p = d.GraphDestSc;
  // The names are read up to 41 units and have 42 to allow for the terminator.
  WCHAR download[42], profile[42], where[64];
  EasySetSummary_CopyText(p.szDownloadName, 41, download, 42);
  EasySetSummary_CopyText(p.szProfileName, 41, profile, 42);
  const DWORD location = p.dwSrcType;
  EasySetSummary_OptionText(Cap().pProf_Location, static_cast<int32_t>(location), where, 64);
  // Large enough for the longest text: two names of 41, a location of 63 and four units of
  // punctuation and spaces make 149.
  WCHAR text[260];
  // The bracketed part is dropped when the profile has no name, so no empty brackets appear.
  if (profile[0])
    Fmt_Text(text, u"%s (%s) %s", {download, profile, where});
  else
    Fmt_Text(text, u"%s %s", {download, where});
  w.Value(row, text);
}

// One line of the object colour settings, by key.
void ColourLine(ListingWriter& w, const QualityContext& q, const char* key) {
  const OEMDEV& d = q.d;
  struct Entry {
    const char* key;
    BuiltinList list;
    int32_t value;
  };
  // The table is local because it takes the values from the current settings on each call.
  const Entry entries[] = {
      {"ES_RGBProf", BL_RGBProf, d.nCommonRGBColor},
      {"ES_Img_RGBProf", BL_Img_RGBProf, d.nImageRGBColor},
      {"ES_Img_RGBColorMatch", BL_Img_RGBColorMatch, d.ColorImage.nColorChg},
      {"ES_Img_RGBGray", BL_Img_RGBGray, d.ColorImage.nMkBlack},
      {"ES_Img_Halftone", BL_Img_Halftone, d.ColorImage.nScreen},
      {"ES_Text_RGBProf", BL_Text_RGBProf, d.nCharRGBColor},
      {"ES_Text_RGBColorMatch", BL_Text_RGBColorMatch, d.ColorChar.nColorChg},
      {"ES_Text_RGBGray", BL_Text_RGBGray, d.ColorChar.nMkBlack},
      {"ES_Text_Halftone", BL_Text_Halftone, d.ColorChar.nScreen},
      {"ES_Graph_RGBProf", BL_Graph_RGBProf, d.nGraphicsRGBColor},
      {"ES_Graph_RGBColorMatch", BL_Graph_RGBColorMatch, d.ColorGraphics.nColorChg},
      {"ES_Graph_RGBGray", BL_Graph_RGBGray, d.ColorGraphics.nMkBlack},
      {"ES_Graph_Halftone", BL_Graph_Halftone, d.ColorGraphics.nScreen},
  };
  // Keys are compared by content, not by address. Those absent from the table go on to the special
  // cases below, and what remains is written as a plain heading, so a mistyped key would show up
  // as a heading rather than fail.
  for (const Entry& e : entries)
    if (strcmp(e.key, key) == 0) {
      // The common RGB profile is a heading-level line.
      w.Option(w.Line(key, strcmp(key, "ES_RGBProf") == 0 ? 1 : 2), List(e.list), e.value);
      return;
    }
  if (strcmp(key, "ES_Graph_Destination") == 0) return GraphicsDestination(w, d);
  if (strcmp(key, "ES_Img_Edge") == 0) {
    w.Line(key, 2, 1, d.bImageEdgeEnhance);
  } else if (strcmp(key, "ES_Text_Edge") == 0) {
    w.Line(key, 2, 1, d.bCharEdgeEnhance);
  } else if (strcmp(key, "ES_Graph_Edge") == 0) {
    // The graphics edge under its own label where the model has one.
    WCHAR own[8];
    // Only the first unit is looked at, to learn whether a label exists, so a tiny buffer is
    // enough.
    w.Text("ES_Graph_Edge", own, 8);
    w.Line(own[0] ? "ES_Graph_Edge" : "ES_Text_Edge", 2, 1, d.bGraphEdgeEnhance);
  } else if (strcmp(key, "ES_Graphics=") == 0) {
    // The equals sign merely tells this key apart from the plain heading; the row itself uses the
    // key without it.
    const int row = w.Line("ES_Graphics", 1);
    // Value 0 means the graphics follow the text and 1 the image; larger values leave the heading
    // without a choice.
    if (d.nColorGraphics < 2) w.Word(row, d.nColorGraphics == 0 ? "ES_Graph_MatchText" : "ES_Graph_MatchImage");
  } else {
    w.Line(key, 1);  // "ES_Image", "ES_Text", "ES_Graphics": headings
  }
}

// Rows follow the order of the keys, so a dialog's layout is changed by editing its list alone.
void ColourLines(ListingWriter& w, const QualityContext& q, std::initializer_list<const char*> keys) {
  for (const char* key : keys) ColourLine(w, q, key);
}

// The object colour lines of each colour-setting dialog type.  "ES_Graphics="
// is the graphics heading with its matching choice as the value.
void ObjectColours(ListingWriter& w, const QualityContext& q, int type) {
  switch (type) {
    // Type 5 puts the common RGB profile first and then deliberately runs on into the rows of
    // types 1 and 3.
    case 5: ColourLines(w, q, {"ES_RGBProf"}); [[fallthrough]];
    case 1:
    case 3:
      ColourLines(w, q,
                  {"ES_Image", "ES_Img_RGBProf", "ES_Img_RGBColorMatch", "ES_Img_RGBGray", "ES_Img_Halftone", "ES_Text",
                   "ES_Text_RGBProf", "ES_Text_RGBColorMatch", "ES_Text_RGBGray", "ES_Text_Halftone", "ES_Graphics="});
      break;
    // The common RGB profile at the top stands in for the per-object ones, so neither image nor
    // text has its own.
    case 2:
      ColourLines(w, q,
                  {"ES_RGBProf", "ES_Image", "ES_Img_RGBColorMatch", "ES_Img_Halftone", "ES_Text",
                   "ES_Text_RGBColorMatch", "ES_Text_RGBGray", "ES_Text_Halftone", "ES_Graphics="});
      break;
    // Here the graphics have a full set of their own instead of following text or image, together
    // with a destination profile and edge rows.
    case 4:
      ColourLines(w, q,
                  {"ES_Image", "ES_Img_RGBProf", "ES_Img_RGBColorMatch", "ES_Img_RGBGray", "ES_Img_Halftone",
                   "ES_Img_Edge", "ES_Text", "ES_Text_RGBProf", "ES_Text_RGBColorMatch", "ES_Text_RGBGray",
                   "ES_Text_Halftone", "ES_Text_Edge", "ES_Graphics", "ES_Graph_RGBProf", "ES_Graph_RGBColorMatch",
                   "ES_Graph_RGBGray", "ES_Graph_Destination", "ES_Graph_Halftone", "ES_Graph_Edge"});
      break;
    case 6:
      ColourLines(w, q, {"ES_Image", "ES_Img_Halftone", "ES_Text", "ES_Text_Halftone", "ES_Graphics", "ES_Graph_Halftone"});
      break;
    // Type 7 ends up here as well and adds nothing; ColourSetting writes its rows itself.
    default: break;
  }
}

void ColourSetting(ListingWriter& w, const QualityContext& q) {
  const OEMDEV& d = q.d;
  w.Option(w.Line("ES_ColorSetting", 0), List(BL_ColorSetting), d.nColorMatch);
  // Colour match 7 brings the ICM rows and 8 the object colours, so those two groups are not
  // listed together.
  if (d.nColorMatch == 7) {
    // Methods 1 and 2 share the host wording, and 0 has none. Both tables have five places, which
    // the tests below must respect.
    static const char* const kMethods[] = {nullptr, "ES_ICM_Host", "ES_ICM_Host", "ES_ICM_Printer", "ES_ICM_PrinterCalib"};
    static const char* const kIntents[] = {nullptr, "ES_ICM_Graphics", "ES_ICM_Pictures", "ES_ICM_Proof", "ES_ICM_Match"};
    const BYTE method = d.ColorICM.nMethod, intent = d.ColorICM.nIntent;
    int row = w.Line("ES_ICM_Method", 1);
    if (method < 5 && kMethods[method]) w.Word(row, kMethods[method]);
    row = w.Line("ES_ICM_Intent", 1);
    if (intent < 5 && kIntents[intent]) w.Word(row, kIntents[intent]);
  }
  const int type = Cap().nCapDlg_ColorSetting;
  if (d.nColorMatch == 8) ObjectColours(w, q, type);
  // Depends on the dialog type alone: these rows are listed whichever colour match is selected.
  // ObjectColours does nothing for this type, so they do not appear twice.
  if (type == 7)
    ColourLines(w, q,
                {"ES_RGBProf", "ES_Image", "ES_Img_RGBColorMatch", "ES_Img_RGBGray", "ES_Img_Halftone", "ES_Text",
                 "ES_Text_RGBColorMatch", "ES_Text_RGBGray", "ES_Text_Halftone", "ES_Graphics",
                 "ES_Graph_RGBColorMatch", "ES_Graph_RGBGray", "ES_Graph_Halftone"});
}

// Counts up to the entry with an empty keyword, at most 64; a missing list counts as 0.
int ResolutionCount(const DevCapResolution* list) {
  int n = 0;
  while (list && n < 64 && list[n].h.szKeyword[0]) ++n;
  return n;
}

void Fonts(ListingWriter& w, const OEMDEV& d) {
  w.Line("ES_FontSetting", 0);
  w.Option(w.Line("ES_FontDownload", 1), List(BL_FontDownload), d.nFontDownLoad);
  // The stored flag works the other way round: 0 means that substitution is on.
  w.Line("ES_FontSubstitute", 1, 1, d.nTTFont == 0);
  w.Line("ES_FontSubTable", 1);
  // A larger stored count is cut to 27 rows before it is used as an index limit.
  const int rows = d.SubFontEntryNum < 27 ? d.SubFontEntryNum : 27;
  for (int i = 0; i < rows; ++i) {
    // Zeroed and one unit longer than the 32 that may be converted, so there is room for a
    // terminator.
    WCHAR names[2][33] = {};
    const char* from[2] = {d.SubTTFontName[i], d.SubPrnFontName[i]};
    for (int k = 0; k < 2; ++k) {
      // A font name may fill its 32 bytes without a terminator, so the length is measured with a
      // limit.
      const int n = static_cast<int>(strnlen(from[k], 32));
      // Empty names skip the call, since MultiByteToWideChar rejects a length of 0. With an
      // explicit length it adds no terminator of its own.
      const int got = n ? MultiByteToWideChar(CP_ACP, 0, from[k], n, names[k], 32) : 0;
      // Ends the text after the converted units: 5 units put the zero at index 5. A failed
      // conversion returns 0 and gives an empty name.
      names[k][got > 0 && got <= 32 ? got : 0] = 0;
    }
    // The TrueType font is the label and the printer font that replaces it is the value.
    w.Value(w.LabelLine(names[0], 2), names[1]);
  }
}

}  // namespace

void EasySetSummary_ListQuality(const EasySetListing& l) {
  ListingWriter w(l);
  const CmnDevCap& cap = Cap();
  // The fields are filled by position, so this order must match the declaration of QualityContext.
  const QualityContext q{l, w.dev(), l.page && Sheet_IsUICoreSheet(l.page) != 0, cap.bCapDlg_ColorAdjustMono != 0,
                         cap.nCapDlg_ColorAdjustType, cap.bCapColorAdjustIccProf != 0};
  const OEMDEV& d = q.d;
  ColourMode(w, q);
  // Colour adjustment and colour setting have separate conditions and do not exclude each other:
  // the first needs the MFP colour page, the second only the absence of the MFP mono page.
  if (cap.bCapDlg_ColorAdjust && IsUITypeEnabled("_PRP_QUALTY_MFP_C") == 1) ColourAdjustment(w, q);
  if (IsUITypeEnabled("_PRP_QUALTY_MFP_M") == 0) ColourSetting(w, q);
  // A single resolution leaves nothing to choose, so the row needs at least two entries.
  if (ResolutionCount(cap.pResolution) >= 2) w.Option(w.Line("ES_Resolution", 0), cap.pResolution, d.byResolution);
  if (cap.bCapPattern) w.Option(w.Line("ES_Pattern", 0), List(BL_Pattern), d.nColorPattern);
  if (cap.nCapImageCompression) w.Option(w.Line("ES_ImageCompression", 0), List(BL_ImageCompression), d.nCompressMode);
  if (MonoOff()) {
    if (cap.bCapGlossyMode) w.Line("ES_GlossyMode", 0, 1, d.bGlossyMode);
    if (cap.bCapTonerSave) w.Line("ES_TonerSave", 0, 1, d.bTonerSave);
    if (cap.bCapPoint4Character) w.Line("ES_Point4Character", 0, 1, d.bPoint4Char);
    if (cap.bCapDiminBarcode) w.Line("ES_DiminBarcode", 0, 1, d.bDiminBarcode);
  }
  Fonts(w, d);
}

// Lists the settings that belong to no other page. Apart from the overlay row, each depends on a
// model capability.
void EasySetSummary_ListOther(const EasySetListing& l) {
  ListingWriter w(l);
  const OEMDEV& d = w.dev();
  const CmnDevCap& cap = Cap();
  // The comparison reduces the stored setting to a plain 0 or 1 for the check state.
  w.Line("ES_OverlayForPPT", 0, 1, d.bPPTRmvWhiteBkg != 0);
  if (cap.bCapRectOutMode) w.Line("ES_RectOutMode", 0, 1, d.bRectOutMode);
  if (IsUITypeEnabled("_PRP_QUALTY_MFP_C") == 1 && cap.bCap2ColorGradation)
    w.Line("ES_2ColorGradation", 0, 1, d.b2ColorGradation);
  if (cap.bCapChkBlankRatio)
    w.Option(w.Line("ES_ChkBlankRatio", 0, 1, d.bChkBlankRatio), List(BL_ChkBlankRatio_op), d.nChkBlankRatio);
  if (cap.bCapRoundOffColorValue) {
    w.Line("ES_RoundOffColorValue", 0, 1, d.bRoundOffColorValue);
    // The threshold is shown even while rounding is switched off.
    w.Number(w.Line("ES_RoundOffCol_ThresholdVal", 1), d.nRoundOffCol_ThresholdVal);
  }
}
