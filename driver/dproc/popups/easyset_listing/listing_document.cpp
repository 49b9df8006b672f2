// The Basic, Layout, Finishing and Cover Page listings.
#include <algorithm>
#include <cstring>

#include "context/model_context.h"
#include "devmode_rules/layout_rules.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "easyset_listing/listing.h"
#include "paper_lists/paper_lists.h"
#include "preview/preview.h"
#include "ranges/ranges.h"
#include "text_format/text_format.h"
#include "units/units.h"
#include "user_helpers/user_helpers.h"

namespace {

// Turns the device settings of one EasySetListing into labelled rows. Each listing function builds
// its own ListingWriter, reads the settings through w.dev() and the model's abilities through
// Cap(), and leaves out many rows the model does not offer. Line or LabelLine makes a row and
// returns its handle, which Option, Word, Number, Fixed or Value then fills, so a row can stand
// without a value when the setting has none to show. The paper texts are put together apart from
// that, from a name lookup, a size and a unit, before the basic listing writes its rows.
const CmnDevCap& Cap() { return EasySetSummary_Cap(); }

const void* CtxList(BuiltinList list) { return EasySetSummary_List(list); }

// ---- Paper texts.

// A number with up to `decimals` decimals, trailing zeros and a bare point
// dropped (210.0 is "210", 8.500 is "8.5").
void Decimal(int32_t value, int decimals, WCHAR* out, int size) {
  // With one decimal, 2100 is written as "210.0"; the steps below cut it to "210." and then to
  // "210".
  EasySetSummary_FormatFixed(value, decimals, out, size);
  std::u16string_view text(out);
  // Text without a point must leave here: the zero stripping below would otherwise turn a whole
  // "100" into "1".
  if (text.find(u'.') == std::u16string_view::npos) return;
  size_t n = text.size();
  while (n > 0 && out[n - 1] == u'0') --n;
  // The zero loop stops at the point at the latest, so zeros of the whole part survive; only a
  // point left bare is removed here.
  if (n > 0 && out[n - 1] == u'.') --n;
  out[n] = 0;
}

// Decides which papers get their measurements added to the name. The upper end of the 512 range
// depends on the enabled quality page: 521 when either MFP page is on, 522 otherwise, so id 522 is
// a user size only without them.
bool IsUserSize(int32_t id) {
  const int top = (IsUITypeEnabled("_PRP_QUALTY_MFP_C") == 1 || IsUITypeEnabled("_PRP_QUALTY_MFP_M") == 1) ? 512 + 9
                                                                                                           : 512 + 10;
  // Three separate groups count: the id 256, whose size is typed in the settings, ids with bit
  // 0x1000 set, and the range that starts at 512.
  return id == 256 || (id & 0x1000) || (id >= 512 && id <= top);
}

// Puts the source limit last: `units` bounds what is taken from `from`, `size` is the room in
// `out`. Callers pass the length of a fixed array as `units`, so a name that fills its array is
// not read beyond it.
void CopyCut(const WCHAR* from, WCHAR* out, int size, size_t units) { EasySetSummary_CopyText(from, units, out, size); }

// The name of a paper in the input (kind 1) or output (kind 3) list.
void PaperName(const PageContext* page, int32_t id, int kind, WCHAR* out, int size) {
  // An id found in none of the lists leaves this empty text as the result.
  out[0] = 0;
  const CmnDevCap& cap = Cap();
  // The output list is asked first and only for kind 3; an id missing there still falls through to
  // the printer's papers, then the custom papers, then the server forms. The first match wins.
  if (kind == 3 && cap.pOutPaperSize) {
    for (const DevCapOutPaperSize* e = cap.pOutPaperSize; e->h.szKeyword[0]; ++e)
      if (e->h.nValue == id) return CopyCut(e->szDisplay, out, size, std::size(e->szDisplay));
  }
  if (const DevCapPaperSize* e = Paper_FindEntry(&cap, id)) return CopyCut(e->szDisplay, out, size, std::size(e->szDisplay));
  // Either list may be null, which the `e &&` test skips; an entry with an empty keyword ends a
  // list.
  for (const PaperListEntry* list : {Page_GetCustomPaperList(page), Page_GetServerFormList(page)}) {
    for (const PaperListEntry* e = list; e && e->head.keyword[0]; ++e)
      if (e->paperId == id) return CopyCut(e->name, out, size, std::size(e->name));
  }
}

// "name (WxHmm)" or "name (WxH")" for a user size.
void WithSize(WCHAR* text, int size, const int32_t mm1000[2], bool inch, const OemSize32* inchSize, bool id256) {
  // The measurements arrive in thousandths of a millimetre. Every branch below must leave cx and
  // cy in the scale that the matching Decimal call expects.
  WCHAR w[32], h[32];
  const WCHAR* unit = u"mm";
  if (inch) {
    const bool mfp = Cap().bPaperSizeFigureMFP != 0;
    int32_t cx, cy;
    // An inch size typed by the user is shown from its own fields, so it does not pick up rounding
    // from a trip through millimetres.
    if (id256 && inchSize) {
      cx = inchSize->cx;
      cy = inchSize->cy;
    } else if (mfp) {
      cx = Unit_MmToInchRound(mm1000[0]);
      cy = Unit_MmToInchRound(mm1000[1]);
    } else {
      // A hundredth of an inch is 254 thousandths of a millimetre, and adding 127 rounds to the
      // nearest: 210000 gives 210127 / 254 = 827, shown as 8.27.
      cx = (mm1000[0] + 127) / 254;
      cy = (mm1000[1] + 127) / 254;
    }
    // The number of decimals follows the scale chosen above: 8500 with three decimals and 850 with
    // two both read "8.5".
    Decimal(cx, mfp ? 3 : 2, w, 32);
    Decimal(cy, mfp ? 3 : 2, h, 32);
    unit = u"\"";
  } else {
    // Dividing by 100 leaves tenths of a millimetre, hence one decimal: 210000 becomes 2100 and
    // then "210".
    Decimal(Unit_Div100Round(mm1000[0]), 1, w, 32);
    Decimal(Unit_Div100Round(mm1000[1]), 1, h, 32);
  }
  // The name is held to 259 units so the whole text fits `result`: 259 plus two numbers of up to
  // 31, the two-unit "mm" and four units of punctuation and space make 327, below 400.
  WCHAR name[260];
  CopyCut(text, name, 260, 259);
  WCHAR result[400];
  Fmt_Text(result, u"%s (%sx%s%s)", {name, w, h, unit});
  CopyCut(result, text, size, 259);
}

// Whether a user size is listed in inches: the size typed in the settings
// follows their unit field (`unit`), a paper of the printer's own list
// keeps the unit it was stored with.
bool InInches(const PageContext* page, int32_t id, int kind, BYTE unit) {
  // Id 256 has no stored paper behind it, so its unit comes from the settings field and no lookup
  // is made.
  if (id == 256) return unit == 1;
  WCHAR name[64];
  // Starts at 0 so that a lookup which reports no unit counts as millimetres.
  BYTE inch = 0;
  Preview_GetPaperName(id, page, name, 64, kind, &inch);
  return inch == 1;
}

}  // namespace

// Both buffers must hold `size` units. Sizes are worked out first, then the names, and a user size
// gets its measurements appended in place. The output text depends on the finished input text when
// the output paper follows the input, so the input has to be completed first.
void EasySetSummary_GetPaperTexts(const PageContext* page, const OEMDEV& dev, WCHAR* input, WCHAR* output, int size) {
  input[0] = output[0] = 0;
  int32_t in[2] = {}, out[2] = {};
  Paper_GetSizeScaled(page, nullptr, &dev, dev.nPaperSize, 0, in);
  // These two output ids take over the input paper's size instead of having one of their own.
  const bool sameSize = dev.nOutPaperSize == 356 || dev.nOutPaperSize == 357;
  if (sameSize) {
    out[0] = in[0];
    out[1] = in[1];
  } else if (dev.nOutPaperSize != 358) {
    Paper_GetSizeScaled(page, nullptr, &dev, dev.nOutPaperSize, 1, out);
  }
  // The name must be in `input` before WithSize runs, because WithSize reads it from there and
  // writes the longer text back.
  PaperName(page, dev.nPaperSize, 1, input, size);
  if (IsUserSize(dev.nPaperSize))
    WithSize(input, size, in, InInches(page, dev.nPaperSize, 1, dev.byUnitInUserDefPaper), &dev.sizInUserDefPaperIN,
             dev.nPaperSize == 256);
  // An output paper with its own id is named from the kind 3 lists. Id 358 comes this way too,
  // with its size left at zero; it is not a user size, so the zeros are not printed.
  if (!sameSize) {
    PaperName(page, dev.nOutPaperSize, 3, output, size);
    if (IsUserSize(dev.nOutPaperSize))
      WithSize(output, size, out, InInches(page, dev.nOutPaperSize, 3, dev.byUnitOutUserDefPaper),
               &dev.sizOutUserDefPaperIN, dev.nOutPaperSize == 256);
    return;
  }
  CopyCut(input, output, size, 259);
  // The option list's wording for the "same as input" choice replaces the copied input text. When
  // the lookup fails, the second copy restores the input text, whatever the lookup left in the
  // buffer.
  EasySetSummary_OptionText(Cap().pOutPaperSize, dev.nOutPaperSize, output, size) ||
      (CopyCut(input, output, size, 259), true);
}

// Besides plain rows, this has to find out which tray's paper information applies: the automatic
// tray and the fixed trays keep theirs in different fields, and the weight, colour and punch rows
// appear only when such information was found.
void EasySetSummary_ListBasic(const EasySetListing& l) {
  ListingWriter w(l);
  const OEMDEV& d = w.dev();
  const CmnDevCap& cap = Cap();
  WCHAR input[260], output[260];
  EasySetSummary_GetPaperTexts(l.page, d, input, output, 260);

  w.Word(w.Line("ES_Orientation", 0), d.nOrientation == 1 ? "ES_Portrait" : "ES_Landscape");
  w.Value(w.Line("ES_PaperSize", 0), input);
  w.Value(w.Line("ES_OutPaperSize", 0), output);
  {
    // The label is a model text used as a format: the zoom range.
    WCHAR format[260], label[260];
    w.Text("ES_Zoom", format, 260);
    Fmt_Text(label, format, {Cap_GetZoomMin(), Cap_GetZoomMax()});
    // LabelLine takes finished text where Line takes a key; the zoom label already has its range
    // filled in and can no longer be looked up.
    const int row = w.LabelLine(label, 0);
    w.Word(row, d.bScaleAuto ? "ES_ZoomAuto" : "ES_ZoomManual");
    WCHAR scale[32];
    // The doubled percent sign prints as one, so a scale of 100 reads "100%". It shares the row
    // with the auto or manual word.
    Fmt_Text(scale, u"%d%%", {static_cast<int32_t>(d.nScale)});
    w.Value(row, scale, 2);
  }
  w.Option(w.Line("ES_InTray", 0), cap.pInTray, d.nDefaultSource);

  // The paper information of the tray the settings take paper from.
  PaperTypeInfo info{};
  // The general media type is the fallback, so the media type row has a value to look up even when
  // no tray information applies.
  info.nPaperType2 = d.nMediaType;
  bool applies = false;
  const ModelContext* ctx = Ctx_Current();
  // The first tray record holds the value that stands for automatic selection. Without a context
  // or records, -1 takes its place.
  const int autoTray = ctx && ctx->trayRecords ? ctx->trayRecords[0].value : -1;
  // The automatic tray does not search the per-tray table, even when the model lacks the detail
  // capability; it then keeps the fallback type.
  if (d.nDefaultSource == autoTray) {
    if (cap.bCapMediaTypeDetail) {
      info = d.PTInfoAuto;
      applies = true;
    }
  } else if (cap.bCapPaperSourceTraySetting) {
    // The entries are matched by tray value, not by position. If none matches, `applies` stays
    // false and only the media type row is written.
    for (const PaperTypeInfo& each : d.PTInfoEach)
      if (each.nValue == d.nDefaultSource) {
        info = each;
        applies = true;
        break;
      }
  }
  w.Option(w.Line("ES_MediaType", 0), cap.pMediaType2, info.nPaperType2);
  if (applies && cap.bCapMediaWeight) w.Option(w.Line("ES_MediaWeight", 0), cap.pMediaWeight, info.nPaperWeight);
  if (applies && cap.bCapMediaColor) w.Option(w.Line("ES_MediaColor", 0), cap.pMediaColor, info.nPaperColor);
  if (applies && cap.bCapMediaPrePunched)
    w.Option(w.Line("ES_MediaPrePunched", 0), cap.pMediaPrePunched, info.nPaperPrePunched);
  w.Number(w.Line("ES_Copies", 0), d.nCopies);
  if (cap.bCapCollate) w.Line("ES_Collate", 0, 1, d.bCollate);
  if (cap.bCapJobOffset) w.Line("ES_JobOffset", 0, 1, d.bJobOffset);
  if (cap.bCapPaperOption1) w.Line("ES_PaperOption1", 0, 1, d.bPaperOption1);
  if (cap.bCapPaperOption2) w.Line("ES_PaperOption2", 0, 1, d.bPaperOption2);
}

namespace {

// N-up values 7, 8 and 9 are poster layouts; the layout listing also uses this to choose between
// page style and poster rows.
bool IsPosterNup(int n) { return n >= 7 && n <= 9; }

// The first entry of the N-up list with the value, the poster layouts only
// when the model offers posters.
void NupValue(ListingWriter& w, int row, const OptionRecord* list, int32_t nup) {
  // The caller has already made the row, so returning here leaves its label and check state with
  // no value.
  if (!list || (IsPosterNup(nup) && !Cap().bCapPoster)) return;
  w.Option(row, list, nup);
}

// Writes one row per axis, with the direction in the label and the amount in the value. A flag of
// 1 means right or bottom; any other value means left or top.
void ImageShiftSide(ListingWriter& w, const ImgShiftSide& side, bool inch, const char* right, const char* left,
                    const char* bottom, const char* top) {
  int row = w.Line(side.byHShift == 1 ? right : left, 2);
  // Inches carry three decimals and millimetres one, so a stored 125 stands for 0.125 inch or 12.5
  // mm. Each unit has its own field and nothing is converted.
  w.Fixed(row, inch ? side.nX_Inch : side.nX, inch ? 3 : 1);
  row = w.Line(side.byVShift == 1 ? bottom : top, 2);
  w.Fixed(row, inch ? side.nY_Inch : side.nY, inch ? 3 : 1);
}

}  // namespace

// Walks the layout settings from top to bottom. On/off settings hand their flag to Line itself,
// and dependent rows follow at indent 1 or 2, mostly whether or not the parent setting is switched
// on.
void EasySetSummary_ListLayout(const EasySetListing& l) {
  ListingWriter w(l);
  const OEMDEV& d = w.dev();
  const CmnDevCap& cap = Cap();
  NupValue(w, w.Line("ES_Nup", 0, 1, d.bNup), Ctx_GetNupOptionList(l.page), d.nNup);
  // Only the N-up value decides here, not bNup, so style and border, or the poster margin line,
  // are listed even while N-up is off.
  if (!IsPosterNup(d.nNup)) {
    w.Option(w.Line("ES_NupStyle", 1), CtxList(BL_NupStyle), d.nPageLayout);
    w.Option(w.Line("ES_BorderLine", 1, 1, d.bNupBorder_ui), CtxList(BL_BorderLine_op), d.bPageBorder);
  } else {
    w.Line("ES_PosterMarginLine", 1, 1, d.nPosterMarginLine);
  }
  if (cap.bCapEngine2in1) w.Option(w.Line("ES_Combination", 0, 1, d.bLayout), cap.pCombination, d.nLayoutMode);
  w.Line("ES_Rotate180", 0, 1, d.bRotate180);
  if (cap.bCapSaveBlankPaper) w.Line("ES_SaveBlankPaper", 0, 1, d.bStopBlankPaper);
  if (cap.bCapChapter) {
    w.Line("ES_Chapter", 0, 1, d.bChapterMode);
    // The search is bounded by the array, so page text that fills it without a terminator still
    // gets a length, namely the array's size.
    const size_t length = std::u16string_view(d.szChapterPage, std::size(d.szChapterPage)).find(u'\0');
    const size_t total = length == std::u16string_view::npos ? std::size(d.szChapterPage) : length;
    WCHAR part[260];
    CopyCut(d.szChapterPage, part, 260, 259);
    w.Value(w.Line("ES_ChapterText", 1), part);
    // Long text takes two rows: 300 units give 259 in the first and 41 in the second. `total`
    // cannot exceed the array's size, so inside this test the array is known to be longer than 259
    // and neither the offset nor the subtraction runs out of it.
    if (total > 259) {
      CopyCut(d.szChapterPage + 259, part, 260, std::min<size_t>(252, std::size(d.szChapterPage) - 259));
      // An empty key gives the second row no label, marking it as a continuation.
      w.Value(w.Line("", 1), part);
    }
  }
  w.Option(w.Line("ES_DoubleSides", 0), cap.pDoubleSides, d.nDuplex);
  if (cap.bCapAdhesiveBind) w.Line("ES_AdhesiveBind", 0, 1, d.bMusenToji);
  // On a UI core sheet the booklet rows also need a nonzero OS version code; other sheets do not
  // have that condition.
  const bool booklet = !Sheet_IsUICoreSheet(l.page) || Cmn_GetOSVersionCode() != 0;
  if (cap.bCapBookletPrint && booklet && (d.nDuplex == 3 || d.nDuplex == 4)) {
    // The list of binding choices is picked from the current settings, so the same nBookletOrder
    // can be looked up in different lists.
    w.Option(w.Line("ES_BookletBinding", 1),
             CtxList(Layout_BookletOrderList(&d)),
             d.nBookletOrder);
    w.Line("ES_BookletBorder", 1, 1, d.bBookletBorder);
  }
  if (cap.bCapBindingEdge) {
    // The binding edge choices depend on the orientation class: 0 takes the left list and 1 the
    // top list. For any other class the row is left out altogether.
    const int klass = Dm_GetBindingOrientation(&d);
    if (klass == 0 || klass == 1)
      w.Option(w.Line("ES_BindingEdge", 0), CtxList(klass == 0 ? BL_LeftBindingEdgeList : BL_TopBindingEdgeList),
               d.nBinding);
  } else {
    w.Option(w.Line("ES_BindingEdge", 0), cap.pBindingEdge_MFP, d.nBinding);
  }
  if (cap.bCapBindingShift) {
    w.Line("ES_BindingShift", 0, 1, d.bBinding);
    w.Word(w.Line("ES_BindShift_Mode", 1), d.nBindingMode ? "ES_BindShift_Auto" : "ES_BindShift_Parallel");
    w.Word(w.Line("ES_BindShift_Unit", 1), d.byBindingUnit ? "ES_BindShift_Inch" : "ES_BindShift_MM");
    int row = w.Line("ES_BindShift_Front", 1);
    // The inch amounts are stored in hundredths, so 25 is written with two decimals as 0.25; the
    // millimetre amounts are whole numbers.
    d.byBindingUnit ? w.Fixed(row, d.nBindingUp_Inch, 2) : w.Number(row, d.nBindingUp);
    row = w.Line("ES_BindShift_Back", 1);
    d.byBindingUnit ? w.Fixed(row, d.nBindingDown_Inch, 2) : w.Number(row, d.nBindingDown);
    w.Line("ES_BindShift_Same", 1, 1, d.bBindingSame);
  }
  if (cap.bCapImageShift) {
    w.Line("ES_ImageShift", 0, 1, d.bImgShift);
    const bool variant =
        IsUITypeEnabled("_DLG_IMGSHIFT_TYPE2") == 1 || IsUITypeEnabled("_DLG_IMGSHIFT_TYPE3") == 1;
    if (variant && cap.bCapImageShift_SwitchSetup)
      w.Word(w.Line("ES_ImgShiftMFP_Setup", 1), d.nImgShiftSetting ? "ES_ImgShiftMFP_Printer" : "ES_ImgShiftMFP_Driver");
    // The shift amounts are listed only while the driver does the shifting, which is setting 0;
    // with the printer's own setup chosen, they are left out.
    if (variant && d.nImgShiftSetting == 0) {
      const bool inch = d.byImageShiftUnit != 0;
      w.Word(w.Line("ES_ImgShiftMFP_Unit", 1), inch ? "ES_ImgShiftMFP_Inch" : "ES_ImgShiftMFP_MM");
      w.Line("ES_ImgShiftMFP_Front", 1);
      ImageShiftSide(w, d.ImgShiftFronSide, inch, "ES_ImgShiftMFP_FrontR", "ES_ImgShiftMFP_FrontL",
                     "ES_ImgShiftMFP_FrontB", "ES_ImgShiftMFP_FrontT");
      // With the automatic back side on, its own amounts are left out; the row for the flag itself
      // follows in both cases.
      if (!d.bImgShiftBackAuto) {
        w.Line("ES_ImgShiftMFP_Back", 1);
        ImageShiftSide(w, d.ImgShiftBackSide, inch, "ES_ImgShiftMFP_BackR", "ES_ImgShiftMFP_BackL",
                       "ES_ImgShiftMFP_BackB", "ES_ImgShiftMFP_BackT");
      }
      w.Line("ES_ImgShiftMFP_Auto", 1, 1, d.bImgShiftBackAuto);
    }
  }
  if (cap.bCapTABImageShift) {
    w.Line("ES_TABImageShift", 0, 1, d.bTABImageShift);
    w.Fixed(w.Line("ES_TABImageShiftValue", 1), d.nTABWidth_mm, 1);
  }
  if (cap.bCapPrintPosition) {
    const int row = w.Line("ES_PrintPositionSetting", 0);
    static const char* const kWords[] = {"ES_PrnPos_TopEdge", "ES_PrnPos_Center", "ES_PrnPos_BackEdge"};
    // The test keeps the index inside the three words; a larger value leaves the row blank.
    if (d.nPrintPosition < 3) w.Word(row, kWords[d.nPrintPosition]);
  }
}

// Each row depends on a model capability, and several also on the second finisher page type.
// On/off functions with a choice combine both in one row: the flag goes to Line and the mode to
// Option.
void EasySetSummary_ListFinishing(const EasySetListing& l) {
  ListingWriter w(l);
  const OEMDEV& d = w.dev();
  const CmnDevCap& cap = Cap();
  const bool type2 = IsUITypeEnabled("_PRP_FINISHER_TYPE2") == 1;
  if (cap.bCapStaple) w.Option(w.Line("ES_Staple", 0, 1, d.bStaple), cap.pStaple, d.nStapleMode);
  if (cap.bCapHolePunch) w.Option(w.Line("ES_HolePunch", 0, 1, d.bPunch), cap.pHolePunch, d.nPunchNum);
  if (type2 && cap.bCapFolding) w.Option(w.Line("ES_Folding", 0, 1, d.bFolding), cap.pFolding, d.nFoldingMode);
  if (cap.bCapCenterStaple) w.Line("ES_CenterStaple", 0, 1, d.bCenterStapleFold);
  if (cap.bCapCenterErase) w.Line("ES_CenterErase", 0, 1, d.bCenterErase);
  if (type2 && cap.bCapTrim) w.Line("ES_Trim", 0, 1, d.bTrim);
  if (type2 && cap.bCapDivideOutput) {
    w.Line("ES_DivideOutput", 0, 1, d.bPageLoop);
    w.Number(w.Line("ES_DivideFinish", 1), d.nPageLoopNum);
  }
  // Takes the place of the divide-output rows: it appears only on a model that lacks dividing but
  // can finish by a number of folded pages.
  if (type2 && !cap.bCapDivideOutput && cap.bCapFoldPageFinish) w.Number(w.Line("ES_FoldPageFinish", 0), d.nFoldPageNum);
  if (cap.bCapOutputTray) w.Option(w.Line("ES_OutputTray", 0), cap.pOutputTray, d.nOutBin);
  if (cap.bCapOutputOrder) w.Option(w.Line("ES_OutputOrder", 0), cap.pOutputOrder, d.nOutputMode);
  // Despite its prefix, bPaperArrangement serves as a value to look up in the option list, not as
  // a check state.
  if (type2 && cap.bCapPaperArrangement)
    w.Option(w.Line("ES_PaperArrangement", 0), cap.pPaperArrangement, d.bPaperArrangement);
  if (type2 && cap.bCapPileMode) w.Line("ES_PileMode", 0, 1, d.bPileMode);
  if (type2 && cap.bCapTandem) w.Line("ES_Tandem", 0, 1, d.bTandem);
  if (type2 && cap.bCapPerfectBinding) {
    w.Line("ES_PerfectBinding", 0, 1, d.bPerfectBinding);
    w.Option(w.Line("ES_PBCoverMode", 1), CtxList(BL_PBCoverMode), d.nCoverMode);
    w.Option(w.Line("ES_PBCoverTray", 1), CtxList(BL_PBCoverTray), d.nCoverTray);
    w.Line("ES_PBCoverDuplex", 1, 1, d.bCoverDuplex);
    w.Line("ES_PBCoverTriming", 1, 1, d.bCoverTrim);
    w.Fixed(w.Line("ES_PBSpinWidth", 1), d.nSpinWidth_mm, 1);
  }
}

namespace {

// The name of the per-page list at `position`: the image's record's name when
// it has one, else the list's display text.
void PerPageName(const SettingsImage* image, int position, const WCHAR* display, WCHAR* out, int size) {
  // A position past the image's slots, a missing image and an empty slot all give null here and
  // fall back to the display text.
  const PerPageList* record = image && position < kImagePerPageLists ? image->perPage[position] : nullptr;
  if (record && record->name[0])
    CopyCut(record->name, out, size, std::size(record->name));
  else
    CopyCut(display, out, size, 48);
}

}  // namespace

// The cover rows come first, then the inserter and per-page rows when the first cover page type is
// off, and finally interleaving and carbon copy. Tray rows are listed even when their cover is
// switched off.
void EasySetSummary_ListCover(const EasySetListing& l) {
  ListingWriter w(l);
  const OEMDEV& d = w.dev();
  const CmnDevCap& cap = Cap();
  // The model's ability to print on the cover selects the option list, so the same mode value may
  // be worded differently on two models.
  w.Option(w.Line("ES_FrontCover", 0, 1, d.bFrontCover),
           CtxList(cap.bCapFCoverPrint ? BL_FrontCover_op : BL_FrontCoverPJLAlternateList), d.nFrontCoverMode);
  w.Option(w.Line("ES_FCoverTray", 1), cap.pFCoverTray, d.nFrontCoverTray);
  w.Option(w.Line("ES_BackCover", 0, 1, d.bBackCover),
           CtxList(cap.bCapBCoverPrint ? BL_BackCover_op : BL_BackCoverPJLAlternateList), d.nBackCoverMode);
  w.Option(w.Line("ES_BCoverTray", 1), cap.pBCoverTray, d.nBackCoverTray);
  if (IsUITypeEnabled("_PRP_COVER_TYPE1") == 0) {
    if (cap.bCapPICover) {
      w.Option(w.Line("ES_PIFrontCover", 0, 1, d.CoverMFP.bPIFCover), cap.pPIFrontCover, d.CoverMFP.nPIFCoverTray);
      w.Option(w.Line("ES_PIBackCover", 0, 1, d.CoverMFP.bPIBCover), cap.pPIBackCover, d.CoverMFP.nPIBCoverTray);
    }
    if (cap.bCapPerPageSetting) {
      const auto* lists = static_cast<const OptionTextRecord*>(CtxList(BL_PerPageListNames));
      const int row = w.Line("ES_PerPageSetting", 0, 1, d.CoverMFP.bUsePerPageSet);
      // Finds the selected list by its value and shows its name in the heading row. The position,
      // not the value, picks the image's record, so `i` has to stay the index into the list.
      for (int i = 0; lists && lists[i].head.keyword[0] && i < 64; ++i)
        if (lists[i].head.value == d.CoverMFP.nPerPageList) {
          WCHAR name[64];
          PerPageName(l.image, i, lists[i].text, name, 64);
          w.Value(row, name);
          break;
        }
      for (int i = 0; lists && lists[i].head.keyword[0] && i < 64; ++i) {
        WCHAR name[64];
        PerPageName(l.image, i, lists[i].text, name, 64);
        const int line = w.LabelLine(name, 1);
        // Without a record, the name still gets its row but no statement about data. With one, a
        // count of zero reads as no data.
        const PerPageList* record = i < kImagePerPageLists && l.image ? l.image->perPage[i] : nullptr;
        if (record) w.Word(line, record->count ? "ES_PerPage_WidthData" : "ES_PerPage_NoData");
      }
    }
  }
  {
    if (cap.bCapOHP_Interleave) {
      w.Option(w.Line("ES_OHP_Interleave", 0, 1, d.bOHP), cap.pOHP_Interleave, d.nOHPMode);
      w.Option(w.Line("ES_OHPIntTray", 1), cap.pOHPIntTray, d.nOHPTray);
    }
    const OemCarbonCopyTBL& cc = d.CarbonCopyTBL;
    if (cap.bCapCarbonCopy) {
      w.Line("ES_CarbonCopy", 0, 1, cc.bCarbonCopy);
      const int tray = w.Line("ES_CC_OriginalCopyTray", 1);
      // The original is fed from the normal paper source, so that tray is shown here. With carbon
      // copy off, the row stays without a value.
      if (cc.bCarbonCopy) w.Option(tray, cap.pInTray, d.nDefaultSource);
      const int order = w.Line("ES_CC_CopyOrder", 1);
      if (cc.bCarbonCopy && (cc.nCopyOrder == 0 || cc.nCopyOrder == 1))
        w.Word(order, cc.nCopyOrder == 0 ? "ES_CC_CopyOrder_Page" : "ES_CC_CopyOrder_Tray");
      w.Line("ES_CC_CopyTray", 1);
    }
    // Pairs each tray's capability with its switch through member pointers, so one loop covers
    // them all. A further tray needs only another row here, provided its capability is an int32_t
    // and its switch a BYTE.
    const struct {
      int32_t CmnDevCap::*offered;
      BYTE OemCarbonCopyTBL::*on;
      const char* key;
    } trays[] = {
        {&CmnDevCap::bCapCC_CopyTray1, &OemCarbonCopyTBL::bCopyTray1, "ES_CC_CopyTray1"},
        {&CmnDevCap::bCapCC_CopyTray2, &OemCarbonCopyTBL::bCopyTray2, "ES_CC_CopyTray2"},
        {&CmnDevCap::bCapCC_CopyTray3, &OemCarbonCopyTBL::bCopyTray3, "ES_CC_CopyTray3"},
        {&CmnDevCap::bCapCC_CopyTray4, &OemCarbonCopyTBL::bCopyTray4, "ES_CC_CopyTray4"},
        {&CmnDevCap::bCapCC_CopyTray5, &OemCarbonCopyTBL::bCopyTray5, "ES_CC_CopyTray5"},
        {&CmnDevCap::bCapCC_CopyTrayLCT, &OemCarbonCopyTBL::bCopyTrayLCT, "ES_CC_CopyTrayLCT"},
        {&CmnDevCap::bCapCC_CopyTrayManual, &OemCarbonCopyTBL::bCopyTrayManual, "ES_CC_CopyTrayManual"},
    };
    for (const auto& t : trays)
      if (cap.*t.offered) w.Line(t.key, 2, 1, cc.*t.on);
  }
}
