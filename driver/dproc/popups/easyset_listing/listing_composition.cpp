// The Stamp/Composition listing: watermark, driver-side copy protect,
// overlay, numbering, copy protect or copy security, date/time and page
// number, header and footer, and the set's own watermarks and overlay forms.
#include <stringapiset.h>

#include <cstring>
#include <string>

#include "context/ui_type.h"
#include "date_time_page/date_time_page_lists.h"
#include "dialog_helpers/dialog_helpers.h"
#include "easyset_listing/listing.h"
#include "features/option_records.h"
#include "fixups/fixups.h"
#include "overlay_forms/overlay_forms.h"
#include "sheet_lists/sheet_lists.h"
#include "stamp/stamp_popups.h"
#include "text_format/text_format.h"

namespace {

// Turns the stamp and overlay settings of one favourite into indented rows of the report list. The
// entry point at the end makes one ListingWriter and passes it through the section functions in
// turn; they add rows and fill in values by the row number that Line answers, so the order of the
// calls is the order on screen. Capabilities and UI types of the model decide which rows appear,
// the settings record supplies ticks and numbers, and the built-in option lists turn numbers into
// words. A lookup that finds nothing leaves its row without a value rather than dropping the row.
const CmnDevCap& Cap() { return EasySetSummary_Cap(); }
const void* List(BuiltinList list) { return EasySetSummary_List(list); }
// Asks for exactly 1, while MonoOff asks for exactly 0 from both mono page types, so an answer
// other than 0 or 1 satisfies neither test.
bool Ui(const char* type) { return IsUITypeEnabled(type) == 1; }
bool MonoOff() { return IsUITypeEnabled("_PRP_QUALTY_MFP_M") == 0 && IsUITypeEnabled("_PRP_QUALTY_PRN_M") == 0; }
// Colour lines need a colour page and the model's switch set to colour.
bool ColourRule(int32_t colourSwitch) { return MonoOff() && Ui("_PRP_QUALTY_MFP_C") && colourSwitch == 1; }

// Stamp texts and patterns: an option record followed by the machine-setting
// and acquired flags.
constexpr size_t kFlaggedRecordBytes = sizeof(OptionTextRecord) + 2;
// FlaggedText reads the two flags by their offset right behind OptionTextRecord, so padding or a
// new member in OptionTextExRecord has to stop the build.
static_assert(kFlaggedRecordBytes == sizeof(OptionTextExRecord));

// Walks a flagged list to the first entry `match` accepts, then writes what
// it shows: "*name" for a machine setting named by the device, the display
// text for any other entry, nothing for a machine setting still unnamed.
template <typename Match>
void FlaggedText(ListingWriter& w, int row, const void* list, Match match) {
  const BYTE* at = static_cast<const BYTE*>(list);
  // A null list never enters the loop, and the guard ends the walk after 4096 records if a list
  // has no end mark.
  for (int guard = 0; at && guard < 4096; ++guard) {
    OptionRecord head;
    // Records are stepped over by their own byte size, so the next one may start at an odd
    // address; copying the head avoids relying on alignment.
    memcpy(&head, at, sizeof head);
    // An empty keyword marks the end of the list. The size test also guarantees that the step at
    // the bottom moves forward, since a size of 0 would otherwise read the same record again and
    // again.
    if (!head.keyword[0] || head.size < sizeof(OptionRecord) + sizeof(WCHAR)) return;
    // A record too short to hold the flags counts as an ordinary entry: both flags read as 0 and
    // the bytes behind it are not touched.
    const bool flagged = head.size >= kFlaggedRecordBytes;
    const BYTE machine = flagged ? at[sizeof(OptionTextRecord)] : 0;
    const BYTE acquired = flagged ? at[sizeof(OptionTextRecord) + 1] : 0;
    if (match(head.value, machine != 0)) {
      WCHAR text[48];
      EasySetSummary_CopyText(at + sizeof(OptionRecord), 47, text, 48);
      // Both flags are needed for the star. With machine 1 and acquired 0 the entry's own text is
      // shown plain; with both set and an empty text the row keeps no value, and the search still
      // ends here.
      if (machine && acquired) {
        if (!text[0]) return;
        WCHAR shown[64];
        Fmt_Text(shown, u"*%s", {static_cast<const char16_t*>(text)});
        w.Value(row, shown);
      } else {
        w.Value(row, text);
      }
      return;
    }
    at += head.size;
  }
}

// The stamp text of the copy-protect or copy-security list.
void StampText(ListingWriter& w, int row, const OEMDEV& d, bool security) {
  const BYTE fixed = d.nFixedStamp, recorded = d.nRecordStamp, type = d.nStampType;
  // 100 stands for the user's own text, which is kept in the settings and not in a list. The copy
  // takes at most 32 characters, because the field need not be terminated.
  if (Cap().nCapCopyProtect == 256 && fixed == 100) {
    WCHAR own[33];
    EasySetSummary_CopyText(d.szCPText, 32, own, 33);
    w.Value(row, own);
    return;
  }
  // The copy-security list is matched by value alone; neither the stamp type nor the machine flag
  // is looked at.
  if (security) {
    FlaggedText(w, row, List(BL_CSE_String_op), [&](int32_t v, bool) { return v == fixed; });
    return;
  }
  // Fixed texts and machine settings share one list and may use the same numbers, so the flag is
  // tested along with the value. With type 0 and fixed 3, a machine entry of value 3 is passed
  // over and the ordinary entry 3 is taken; any other type looks for nRecordStamp among the
  // machine entries.
  FlaggedText(w, row, List(BL_CopyProtectStringList), [&](int32_t v, bool machine) {
    return type == 0 ? (!machine && v == fixed) : (machine && v == recorded);
  });
}

// Accepts machine entries only, so an ordinary entry of the same number, or a record too short to
// carry flags, leaves the row without a value.
void PatternText(ListingWriter& w, int row, const void* list, int32_t pattern) {
  FlaggedText(w, row, list, [&](int32_t v, bool machine) { return machine && v == pattern; });
}

// The date pattern and, when the time is printed, a space and the time
// pattern, as the format dialog shows them.
void DateTimeText(ListingWriter& w, int row, const OemDateTimeFormat& f) {
  const WORD date = f.wDateFormat, time = f.wTimeFormat;
  const LONG withTime = f.bTimeFormat;
  WCHAR dateText[48] = {}, timeText[48] = {};
  // Both patterns must be found, even when the time is not printed; if either is missing from its
  // list the row stays without a value.
  if (!EasySetSummary_OptionText(List(BL_DateFormatList), date, dateText, 48) ||
      !EasySetSummary_OptionText(List(BL_TimeFormatList), time, timeText, 48))
    return;
  WCHAR text[64] = {};
  DateTimeDlg_FormatPreview(dateText, timeText, withTime != 0, text, std::size(text));
  w.Value(row, text);
}

// The start number in column 2, eight digits unless the digits are free.
void StartNumber(ListingWriter& w, int row, const char* word, uint32_t number, bool freeDigits, bool asUnsigned) {
  // Puts the word in column 1 and the number in column 2 of a row the caller has already added.
  // Number 42 gives "00000042", or "42" with free digits.
  WCHAR text[32];
  if (asUnsigned)
    Fmt_Text(text, freeDigits ? u"%u" : u"%08u", {number});
  else
    Fmt_Text(text, freeDigits ? u"%d" : u"%08d", {static_cast<int32_t>(number)});
  w.Word(row, word);
  w.Value(row, text, 2);
}

// The file name of a path, with its extension.
std::u16string FileName(const WCHAR* path) {
  // Each separator moves the start behind it, so "C:\Forms\Mine.vfm" gives "Mine.vfm". A path
  // without separators comes back whole, and one ending in a separator gives an empty name.
  const WCHAR* name = path;
  for (const WCHAR* c = path; *c; ++c)
    if (*c == u'\\' || *c == u'/') name = c + 1;
  return name;
}

// A host form's file name and the form name of its header.  The header is
// read only from files in the user's or the shared form folder: a set
// imported from elsewhere may name any path.
void HostForm(const EasySetListing& l, const FormListEntry& entry, std::u16string* file, std::u16string* form) {
  // The stored path need not be terminated, so a bounded copy is made before anything scans it for
  // its end.
  WCHAR path[kFormPathChars];
  EasySetSummary_CopyText(entry.path, kFormPathChars - 1, path, kFormPathChars);
  *file = FileName(path);
  form->clear();
  uint8_t header[kFormHeaderBytes] = {};
  // The order of these tests matters: the folder check comes before the file is opened. A path
  // outside the folders still shows its file name, with the form name left empty, as for a header
  // that cannot be read.
  if (path[0] && Page_IsFormPathAllowed(l.page, path) && Form_ReadFileHeader(path, header)) {
    WCHAR name[64];
    Form_HeaderFormName(header, name, 64);
    *form = name;
  }
}

std::u16string Ansi(const char* text, size_t bytes) {
  // The field may fill all its bytes without a terminator, so the length is bounded by the field
  // size.
  const int n = static_cast<int>(strnlen(text, bytes));
  WCHAR out[128] = {};
  // MultiByteToWideChar fails for a length of 0, so empty text skips the call. Given an explicit
  // length it writes no terminator; the limit of 127 leaves room for the one set next, and a
  // failed conversion (0) ends as an empty string.
  const int got = n ? MultiByteToWideChar(CP_ACP, 0, text, n, out, 127) : 0;
  out[got > 0 && got < 128 ? got : 0] = 0;
  return out;
}

// A device overlay's name, form name and location text.
void DeviceForm(const FormListEntry& entry, std::u16string* name, std::u16string* form, std::u16string* where) {
  char fname[41], comment[64];
  memcpy(fname, entry.device.name, sizeof fname);
  memcpy(comment, entry.device.comment, sizeof comment);
  *name = Ansi(fname, sizeof fname);
  *form = Ansi(comment, sizeof comment);
  LONG location;
  // The location number is taken from the field named resolution, copied as bytes so that its
  // alignment does not matter. A number missing from the model's location list gives an empty
  // text.
  memcpy(&location, reinterpret_cast<const BYTE*>(&entry) + offsetof(FormListEntry, device.resolution), sizeof location);
  WCHAR text[64];
  EasySetSummary_OptionText(Cap().pOvlForm_Location, location, text, 64);
  *where = text;
}

void ChosenForm(ListingWriter& w, int row, const EasySetListing& l, const OEMDEV& d, int type) {
  const SHORT position = d.nFormListPos;
  // The position is a zero-based index into the favourite's own forms: with two forms, 0 and 1 are
  // valid, while -1 or 2 leaves the row without a value. So does an overlay that is switched off.
  if (!d.bOverlay || position < 0 || !l.image || !l.image->forms || static_cast<DWORD>(position) >= l.image->formCount)
    return;
  const FormListEntry& entry = l.image->forms[position];
  WCHAR text[260];
  // Type 1 entries are form files on the host, shown as "Mine.vfm (Name)" or the bare file name;
  // type 0 entries are overlays stored in the device, shown by name, form name and location.
  if (type == 1) {
    std::u16string file, form;
    HostForm(l, entry, &file, &form);
    if (form.empty())
      EasySetSummary_CopyText(file.c_str(), 259, text, 260);
    else
      Fmt_Text(text, u"%s (%s)", {file.c_str(), form.c_str()});
  } else {
    std::u16string name, form, where;
    DeviceForm(entry, &name, &form, &where);
    if (form.empty())
      Fmt_Text(text, u"%s %s", {name.c_str(), where.c_str()});
    else
      Fmt_Text(text, u"%s (%s) %s", {name.c_str(), form.c_str(), where.c_str()});
  }
  w.Value(row, text);
}

// The overlay's pages; under the second soft overlay layout the first page
// shows as the list's fifth entry, "first page only".
void OverlayPages(ListingWriter& w, int row, const OEMDEV& d) {
  const auto* list = static_cast<const OptionTextRecord*>(List(BL_Ovl_Pages));
  // This list is indexed as an array of equal records, unlike the byte-wise walk of FlaggedText.
  // Counting stops at the empty keyword or at 64 entries.
  int count = 0;
  while (list && count < 64 && list[count].head.keyword[0]) ++count;
  for (int i = 0; i < count; ++i) {
    if (list[i].head.value != d.nOverlay) continue;
    int shown = i;
    // The value is matched first and only the text is exchanged: a match at index 1 shows the text
    // of index 4. A list of fewer than five entries has no such text, so nothing is written.
    if (strcmp(list[i].head.keyword, "Ovl_FirstPage") == 0 && Cap().nCapSoftOverlay_DlgType == 2) {
      if (count < 5) return;
      shown = 4;
    }
    WCHAR text[48];
    EasySetSummary_CopyText(list[shown].text, 47, text, 48);
    w.Value(row, text);
    return;
  }
}

void Watermark(ListingWriter& w, const EasySetListing& l, const OEMDEV& d) {
  const int row = w.Line("ES_Watermark", 0, 1, d.bWmk);
  const WatermarkRecord& m = d.WmkInfo;
  WCHAR text[130];
  if (d.bWmk) {
    EasySetSummary_CopyText(m.szWmkTitle, 32, text, 130);
    // When the watermark is on, its title comes from the settings; when it is off, the name at the
    // stored list position is shown beside the empty box, provided that position lies within the
    // list.
    w.Value(row, text);
  } else if (l.image && l.image->order && d.wWmkListPos < l.image->orderCount) {
    EasySetSummary_CopyText(l.image->order[d.wWmkListPos].szName, 32, text, 130);
    w.Value(row, text);
  }
  if (!d.bWmk) return;
  EasySetSummary_CopyText(m.szWmkStr, 129, text, 130);
  // The nested call adds the row first and passes its number on to Value; the rows below are built
  // the same way.
  w.Value(w.Line("ES_WM_String", 1), text);
  EasySetSummary_CopyText(m.szFontName, 32, text, 130);
  w.Value(w.Line("ES_WM_Font", 1), text);
  w.Option(w.Line("ES_WM_Style", 1), List(BL_WM_Style), m.nStyle);
  const DWORD colour = m.crColor;
  // Here the colour is shown as a density, the inverse of its low byte: 0x404040 has 0x40, or 64,
  // and gives 191; black gives 255 and white 0.
  if (Cap().nCapWatermarkColor == 2 && Ui("_PRP_QUALTY_MFP_C"))
    w.Number(w.Line("ES_WM_TextDensity", 1), 255 - static_cast<int32_t>(colour & 0xFF));
  else
    w.Option(w.Line("ES_WM_Color", 1), List(BL_WM_Color), static_cast<int32_t>(colour));
  w.Number(w.Line("ES_WM_Size", 1), m.wSize);
  w.Option(w.Line("ES_WM_Box", 1), List(BL_WM_Box), m.wFrame);
  w.Line("ES_WM_Position", 1);
  w.Number(w.Line("ES_WM_Pos_X", 2), m.ptWmkPos.x);
  w.Number(w.Line("ES_WM_Pos_Y", 2), m.ptWmkPos.y);
  w.Number(w.Line("ES_WM_Angle", 1), m.nAngle);
  w.Line("ES_WM_Transparent", 1, 1, m.bBkGrnd);
  w.Line("ES_WM_FirstPage", 1, 1, m.bFstPg);
  w.Line("ES_WM_Repeat", 1, 1, m.bMultiStamp);
}

void DriverCopyProtect(ListingWriter& w, const OEMDEV& d) {
  w.Line("ES_CopyProtect", 0, 1, d.bCopyProtect);
  // With copy protect off the section is this one unticked line. DeviceCopyProtect and
  // CopySecurity differ: they list their details whatever the tick.
  if (!d.bCopyProtect) return;
  w.Option(w.Line("ES_CPDE_Effect", 1), List(BL_CopyProtectEffectList), d.nPattern);
  w.Option(w.Line("ES_CPDE_Placement", 1), List(BL_CopyProtectPlacementList), d.nCPE_CP_Placement);
  PatternText(w, w.Line("ES_CPDE_Pattern", 1), List(BL_CopyProtectPatternList), d.nBackPattern);
  w.Option(w.Line("ES_CPDE_Color", 1), List(BL_CPE_CP_Color), d.nCPE_CP_Color);
  StampText(w, w.Line("ES_CPDE_String", 1), d, false);
  WCHAR font[33];
  EasySetSummary_CopyText(d.szCPFontName, 32, font, 33);
  w.Value(w.Line("ES_CPDE_Font", 1), font);
  w.Option(w.Line("ES_CPDE_TextSize", 1), List(BL_CopyProtectTextSizeList), d.nPatternSize);
}

void Overlay(ListingWriter& w, const EasySetListing& l, const OEMDEV& d) {
  const CmnDevCap& cap = Cap();
  const int type = cap.nCapOverlay_DlgType;
  const bool otherPages = cap.nCapSoftOverlay_DlgType == 2;
  if (type == 0 || type == 1) {
    if (type == 1) w.Line("ES_Ovl_Create", 0, 1, d.bCreateForm);
    ChosenForm(w, w.Line("ES_Overlay", 0, 1, d.bOverlay), l, d, type);
    // Type 0 ends after its overlay line; type 1 goes on to the pages and placement lines at the
    // bottom, even when the overlay is off.
    if (type != 1) return;
  } else if (type == 2) {
    w.Option(w.Line("ES_Overlay_Switch", 0), List(BL_Overlay_Switch), d.nOverlay_Switch_op);
    // Switch value 3 selects the device's own front and back overlay, which has its own pages
    // setting, so this branch returns before the form pages and placement lines. Other switch
    // values of type 2 fall through to them.
    if (d.nOverlay_Switch_op == 3) {
      const OemDevOvlInfo& o = d.DevOvlInfo;
      const bool colour = cap.nCapPrinter2OverlayColor == 1 && Ui("_PRP_QUALTY_MFP_C");
      w.Line("ES_DevOvlSurfacePrint", 1, 1, o.bDevOvlSurfacePrint);
      if (colour)
        w.Option(w.Line("ES_DevOvlSurfaceSelColor", 2), List(BL_DevOvlSurfaceSelColor), o.DevOvlSurface.nDevOvlColor);
      w.Number(w.Line("ES_DevOvlSurfaceSelDensity", 2), o.DevOvlSurface.nDevOvlDensity);
      w.Option(w.Line("ES_DevOvlSurfaceSelPlacement", 2), List(BL_DevOvlSurfaceSelPlacement),
               o.DevOvlSurface.nDevOvlPlacement);
      w.Line("ES_DevOvlbackPrint", 1, 1, o.bDevOvlBackPrint);
      if (colour) w.Option(w.Line("ES_DevOvlbackSelColor", 2), List(BL_DevOvlBackSelColor), o.DevOvlBack.nDevOvlColor);
      w.Number(w.Line("ES_DevOvlbackSelDensity", 2), o.DevOvlBack.nDevOvlDensity);
      w.Option(w.Line("ES_DevOvlbackSelPlacement", 2), List(BL_DevOvlBackSelPlacement), o.DevOvlBack.nDevOvlPlacement);
      w.Option(w.Line("ES_DevOvlPages", 1), List(BL_DevOvlPages), o.nDevOvlPages);
      return;
    }
  } else {
    // An overlay type other than 0, 1 or 2 gets no lines at all.
    return;
  }
  OverlayPages(w, w.Line("ES_Ovl_Pages", 1), d);
  w.Option(w.Line("ES_Ovl_Placement", 1), List(BL_Ovl_Placement), d.nFormLaying);
  if (otherPages) w.Line("ES_Ovl_OtherPages", 1, 1, d.bEnable2p);
}

void Numbering(ListingWriter& w, const OEMDEV& d) {
  const CmnDevCap& cap = Cap();
  w.Line("ES_Numbering", 0, 1, d.bNumbering);
  // The rows below the heading are listed even when numbering is off, so its tick alone tells
  // whether they take effect.
  if (cap.bCapNumberDlg_Type) w.Option(w.Line("ES_NME_Type", 2), List(BL_NME_Type), d.nNumberingType);
  w.Option(w.Line("ES_NME_PagetoPrint", 2), List(BL_NME_PagetoPrint), d.nNumberingMode);
  w.Number(w.Line("ES_NME_StartNumber", 2), d.nNumberingStartNum);
  if (cap.bCapNumberDlg_Color && IsUITypeEnabled("_PRP_QUALTY_MFP_M") == 0)
    w.Option(w.Line("ES_NME_Color", 2), List(BL_NME_Color), d.nNumberingColor);
}

// Copy protect of the device (switch 1).
void DeviceCopyProtect(ListingWriter& w, const OEMDEV& d) {
  const CmnDevCap& cap = Cap();
  const bool type1 = cap.nCapCopyProtect_DlgType == 1;
  w.Line("ES_CopyProtect", 0, 1, d.bCopyProtect);
  w.Line("ES_CPE_PrintItem", 1);
  // The tick box and the value belong to the same row, and the text is filled in even when the box
  // is empty.
  StampText(w, w.Line("ES_CPE_String", 3, 1, d.bStamp), d, false);
  DateTimeText(w, w.Line("ES_CPE_DateTime", 3, 1, d.bTimeDate), d.CP_DateTime);
  w.Line("ES_CPE_SerialNumber", 3, 1, d.bSerialNo);
  // Distribution number, job number and the line naming the composite method exist only for dialog
  // type 1.
  if (type1) {
    StartNumber(w, w.Line("ES_CPE_DistributionNumber", 3, 1, d.bDistributionNumber), "ES_CPE_StartNumber",
                d.dwStartNumber, d.bDigit != 0, false);
    w.Line("ES_CPE_JobNumber", 3, 1, d.bJobNumber);
  }
  w.Option(w.Line("ES_CPE_TextSize", 3), List(BL_CopyProtectTextSizeList), d.nPatternSize);
  if (MonoOff()) w.Option(w.Line("ES_CPE_TextAngle", 3), List(BL_CopyProtectTextAngleList), d.nAngle);
  w.Line("ES_CPE_CompositeMethod", 1);
  if (type1) w.Line(d.bCompositeMethod ? "ES_CPE_CopyProtect" : "ES_CPE_Stamp", 3);
  const bool colour = ColourRule(cap.nCapCopyProtectColor);
  // One flag chooses between two sets of rows: effect and pattern of copy protect when set,
  // placement and density of the stamp when clear. On a mono page the clear case adds no rows.
  if (d.bCompositeMethod) {
    w.Option(w.Line("ES_CPE_CP_Effect", 3), List(BL_CopyProtectEffectList), d.nPattern);
    if (MonoOff()) w.Option(w.Line("ES_CPE_CP_Placement", 3), List(BL_CopyProtectPlacementList), d.nCPE_CP_Placement);
    PatternText(w, w.Line("ES_CPE_CP_Pattern", 3), List(BL_CopyProtectPatternList), d.nBackPattern);
    if (colour) w.Option(w.Line("ES_CPE_CP_Color", 3), List(BL_CPE_CP_Color), d.nCPE_CP_Color);
    if (MonoOff()) {
      w.Number(w.Line("ES_CPE_CP_Density", 3), d.nCPE_CP_Density);
      w.Number(w.Line("ES_CPE_CP_Contrast", 3), d.nCPE_CP_Contrast);
    }
  } else if (MonoOff()) {
    w.Option(w.Line("ES_CPE_SS_Placement", 3), List(BL_CopySecurityPlacementList), d.nCPE_SS_Placement);
    if (colour) w.Option(w.Line("ES_CPE_SS_Color", 3), List(BL_CPE_SS_Color), d.nCPE_SS_Color);
    w.Number(w.Line("ES_CPE_SS_Density", 3), d.nCPE_SS_Density);
  }
}

// Copy security (switch 2 or 3).
void CopySecurity(ListingWriter& w, const OEMDEV& d) {
  // Operation 4 drops three rows: the contrast, and the pattern and effect that would close the
  // section.
  const bool op4 = d.nCSE_CopyProtectOp == 4;
  w.Option(w.Line("ES_CopySecurity", 0, 1, d.bCopyProtect), List(BL_CopyProtect_op), d.nCSE_CopyProtectOp);
  w.Line("ES_CSE_Type", 1);
  StampText(w, w.Line("ES_CSE_String", 3, 1, d.bStamp), d, true);
  DateTimeText(w, w.Line("ES_CSE_DateTime", 3, 1, d.bTimeDate), d.CP_DateTime);
  w.Line("ES_CSE_SerialNumber", 3, 1, d.bSerialNo);
  StartNumber(w, w.Line("ES_CSE_DistributionNumber", 3, 1, d.bDistributionNumber), "ES_CSE_StartNumber",
              d.dwStartNumber, d.bDigit != 0, false);
  w.Line("ES_CSE_JobNumber", 3, 1, d.bJobNumber);
  w.Line("ES_CSE_Detail", 1);
  w.Option(w.Line("ES_CSE_TextSize", 3), List(BL_CopySecurityTextSizeList), d.nPatternSize);
  w.Option(w.Line("ES_CSE_TextAngle", 3), List(BL_CSE_TextAngle), d.nAngle);
  // Only the one MFP mono type counts here, whereas MonoOff also rules out "_PRP_QUALTY_PRN_M".
  // That is why the colour test below is spelled out and does not use ColourRule.
  const bool monoPage = IsUITypeEnabled("_PRP_QUALTY_MFP_M") != 0;
  if (!monoPage && Cap().nCapCopyProtectColor == 1 && Ui("_PRP_QUALTY_MFP_C"))
    w.Option(w.Line("ES_CSE_CP_Color", 3), List(BL_CSE_CP_Color), d.nCPE_CP_Color);
  if (!monoPage) {
    w.Number(w.Line("ES_CSE_CP_Density", 3), d.nCPE_CP_Density);
    if (!op4) w.Number(w.Line("ES_CSE_CP_Contrast", 3), d.nCPE_CP_Contrast);
  }
  w.Option(w.Line("ES_CSE_CP_Placement", 3), List(BL_CSE_CP_Placement), d.nCPE_CP_Placement);
  if (op4) return;
  PatternText(w, w.Line("ES_CSE_CP_Pattern", 3), List(BL_CopySecurityPatternList), d.nBackPattern);
  w.Option(w.Line("ES_CSE_CP_Effect", 3), List(BL_CSE_CP_Effect), d.nPattern);
}

void DateTimePage(ListingWriter& w, const OEMDEV& d) {
  const CmnDevCap& cap = Cap();
  const bool type1 = DateTimePage_IsType1(&cap);
  const bool colour = ColourRule(cap.nCapDateTimePageColor);
  const OemDateTimePageNo& p = d.DateTimePageNo;
  w.Line("ES_DPE_DateTime", 0, 1, p.bDateTime);
  // Date format, colour and position are type 1 rows; other types show just which pages get the
  // date.
  if (type1) DateTimeText(w, w.Line("ES_DPE_DateTimeFormat", 1), d.DPE_DateTime);
  w.Option(w.Line("ES_DPE_DateTimePagetoPrint", 1), List(BL_DPE_DateTimePagetoPrint), p.nDT_PagetoPrint);
  if (type1) {
    if (colour) w.Option(w.Line("ES_DPE_DateTimeColor", 1), List(BL_DPE_DateTimeColor), p.nDT_Color);
    w.Option(w.Line("ES_DPE_DateTimePosition", 1), List(BL_DateTimePositionList), p.nDT_Position);
  }
  w.Line("ES_DPE_PageNumber", 0, 1, p.bPageNo);
  // The label key is put together from the model's cover setting, and the same capability record
  // picks the list, so label and value stay matched. The temporary string lives until the whole
  // statement ends, which keeps c_str() valid during Line.
  if (!type1)
    w.Option(w.Line((std::string("ES_") + DateTimePage_CoverSetting(&cap)).c_str(), 1),
             List(DateTimePage_CoverList(&cap)), p.nPN_PrintCover);
  w.Number(w.Line("ES_DPE_PageNumStartPage", 1), p.nPN_StartPage);
  // Outside type 1, or with page number type 1, the start is a plain number. Type 2 shows a
  // formatted sample made from the whole settings record, and any other page number type gets no
  // start row.
  if (!type1 || cap.nCapPageNumberType == 1) {
    w.Number(w.Line("ES_DPE_PageNumStartNum", 1), p.nPN_StartNum);
  } else if (cap.nCapPageNumberType == 2) {
    WCHAR sample[260] = {};
    Dm_FormatPageNumber(&d, sample, 260);
    w.Value(w.Line("ES_DPE_PageNumStartNum2", 1), sample);
  }
  if (!type1) return;
  // The tick comes from the check-box field and the value from nPN_PrintCover, so a cover choice
  // is shown even when the box is empty.
  w.Option(w.Line("ES_DPE_PageNumPrintCover", 1, 1, p.bPN_PrintCoverCK), List(BL_PageNumberCoverList),
           p.nPN_PrintCover);
  if (colour) w.Option(w.Line("ES_DPE_PageNumColor", 1), List(BL_DPE_PageNumColor), p.nPN_PrintNumColor);
  w.Option(w.Line("ES_DPE_PageNumPosition", 1), List(BL_PageNumberPositionList), p.nPN_PrintNumPos);
}

void HeaderFooter(ListingWriter& w, const OEMDEV& d) {
  const CmnDevCap& cap = Cap();
  w.Line("ES_HeaderFooter", 0, 1, d.bHeadFooter);
  w.Option(w.Line("ES_HFE_SelectDevSetting", 1), List(BL_HFE_SelectDevSetting), d.nHFE_DevSetting);
  w.Line("ES_HFE_DistributionNumber", 1);
  w.Line("ES_HFE_PrintHeader", 2, 1, d.bHFE_PrintHeader);
  w.Line("ES_HFE_PrintFooter", 2, 1, d.bHFE_PrintFooter);
  {
    const int row = w.Line("ES_HFE_StartNumber", 2);
    const bool freeDigits = d.bHFE_Digit != 0;
    WCHAR text[32];
    // The columns are the reverse of StartNumber: the number goes in column 1 and the word about
    // its digits in column 2. It is formatted as unsigned, 42 giving "00000042" or, with free
    // digits, "42".
    Fmt_Text(text, freeDigits ? u"%u" : u"%08u", {static_cast<uint32_t>(d.dwHFE_StartNumber)});
    w.Value(row, text);
    w.Word(row, freeDigits ? "ES_StartNumberRequireDigit" : "ES_StartNumber8DigitFix", 2);
  }
  w.Option(w.Line("ES_HFE_PagetoPrint", 1), List(BL_HFE_PagetoPrint), d.nHFE_PagetoPrint);
  if (ColourRule(cap.nCapHeaderFooterColor))
    w.Option(w.Line("ES_HFE_TextColor", 1), List(BL_HFE_TextColor), d.nHFE_TextColor);
  if (cap.bCapHeaderPosition)
    w.Option(w.Line("ES_HFE_HeaderPosition", 1), List(BL_HFE_HeaderPosition), d.nHFE_HeaderPos);
  if (cap.bCapFooterPosition)
    w.Option(w.Line("ES_HFE_FooterPosition", 1), List(BL_HFE_FooterPosition), d.nHFE_FooterPos);
}

// The set's own watermarks and overlay forms.
void SetLists(ListingWriter& w, const EasySetListing& l) {
  const SettingsImage* image = l.image;
  w.Separator();
  w.Line("ES_WMList", 0);
  for (DWORD i = 0; image && image->order && i < image->orderCount; ++i) {
    WmkListEntry entry;
    // The entry is copied into a WmkListEntry because its kind is needed as well as its name.
    memcpy(&entry, &image->order[i], sizeof entry);
    WCHAR name[33];
    EasySetSummary_CopyText(entry.name, 32, name, 33);
    const int row = w.LabelLine(name, 1);
    // The kind picks records and count together, non-zero meaning the public list; taking one from
    // each list could run past the end of the shorter.
    const WatermarkRecord* records = entry.kind ? image->publicWmk : image->privateWmk;
    const DWORD count = entry.kind ? image->publicCount : image->privateCount;
    // The order list holds names only in display order, so the watermark's string is looked up by
    // name and the first match ends the search. Without a match, or with an empty string, the row
    // shows just the name.
    for (DWORD k = 0; records && k < count; ++k)
      if (Wmk_IsSameName(&entry, &records[k])) {
        WCHAR text[130];
        EasySetSummary_CopyText(records[k].szWmkStr, 129, text, 130);
        if (text[0]) w.Value(row, text);
        break;
      }
    if (entry.kind) w.Word(row, "ES_WM_Sharing", 2);
  }
  w.Separator();
  w.Line("ES_OvlList", 0);
  const int type = Cap().nCapOverlay_DlgType;
  for (DWORD i = 0; image && image->forms && i < image->formCount; ++i) {
    // Types 1 and 2 keep form files, other types device overlays. The same entry is read through
    // different fields for each, so this choice must agree with the one in ChosenForm.
    if (type == 1 || type == 2) {
      std::u16string file, form;
      HostForm(l, image->forms[i], &file, &form);
      const int row = w.LabelLine(file.c_str(), 1);
      if (!form.empty()) w.Value(row, form.c_str());
    } else {
      std::u16string name, form, where;
      DeviceForm(image->forms[i], &name, &form, &where);
      const int row = w.LabelLine(name.c_str(), 1);
      if (!form.empty()) w.Value(row, form.c_str());
      if (!where.empty()) w.Value(row, where.c_str(), 2);
    }
  }
}

}  // namespace

void EasySetSummary_ListComposition(const EasySetListing& l) {
  // Constructing the writer clears the list and stops its redrawing; its destructor fits the
  // columns and turns redrawing on again when this function returns. It keeps a reference to l,
  // which must outlive it.
  ListingWriter w(l);
  // This reads through l.image at once, so the caller must supply an image with settings; the null
  // checks in the sections do not cover that.
  const OEMDEV& d = w.dev();
  const CmnDevCap& cap = Cap();
  Watermark(w, l, d);
  // 256 means copy protect done by the driver and does not depend on the UI type. The device
  // values 1, 2 and 3 further down need "_PRP_SYNCMP_TYPE1", and the one capability makes the two
  // cases exclude each other.
  if (cap.nCapCopyProtect == 256) DriverCopyProtect(w, d);
  if (cap.bCapOverlay) Overlay(w, l, d);
  if (cap.bCapHeaderFooterNumber_Num) Numbering(w, d);
  if (Ui("_PRP_SYNCMP_TYPE1")) {
    if (cap.nCapCopyProtect == 1)
      DeviceCopyProtect(w, d);
    else if (cap.nCapCopyProtect == 2 || cap.nCapCopyProtect == 3)
      CopySecurity(w, d);
    if (cap.bCapDateTimePage) DateTimePage(w, d);
  }
  if (cap.bCapHeaderFooterNumber_HF && Ui("_DLG_HDRFTR_TYPE3")) HeaderFooter(w, d);
  SetLists(w, l);
}
