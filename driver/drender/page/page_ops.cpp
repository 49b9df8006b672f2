// BeginPage and EndPage.
#include "page_ops.h"

#include <cstring>
#include "lookup_misses/code_place.h"

#include "page/features/copy_protect.h"
#include "page/features/per_page_job.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "lookup_misses/lookup_misses.h"
#include "../job_sink.h"
#include "jobinfo/custom_paper.h"
#include "jobinfo/geometry.h"
#include "jobinfo/job_state.h"
#include "output/xl_encoder.h"

namespace vx::render {

namespace {

struct NameValue {
  const char* name;
  uint8_t value;
};

constexpr NameValue kMediaSizeNames[] = {
    {"eLetterPaper", 0},     {"eLegalPaper", 1},        {"eA4Paper", 2},          {"eExecPaper", 3},
    {"eLedgerPaper", 4},     {"eA3Paper", 5},           {"eCOM10Envelope", 6},    {"eMonarchEnvelope", 7},
    {"eC5Envelope", 8},      {"eDLEnvelope", 9},        {"eJB4Paper", 10},        {"eJB5Paper", 11},
    {"eB5Envelope", 12},     {"eJPostcard", 14},        {"eJDoublePostcard", 15}, {"eA5Paper", 16},
    {"eA6Paper", 17},        {"eJB6Paper", 18},         {"JIS16K", 20},           {"JISExec", 21},
    {"e4x6inchPaper", 42},   {"e11x14inchPaper", 70},   {"eDK8Paper", 140},       {"eYoukei4Paper", 151},
    {"eA3WidePaper", 185},   {"eSPFolio", 195},         {"eEnvelopeChou3", 196},  {"eEnvelopeChou4", 197},
    {"eKAI_32", 198},        {"eKAI_16", 199},          {"eKAI_8", 200},          {"eC6Envelope", 202},
    {"eISOB5Paper", 226},    {"eStatementPaper", 232},  {"eFolioPaper", 233},     {"eFoolscapPaper", 234},
    {"eQuartoPaper", 235},   {"eUSGovtLetterPaper", 239}, {"e12x18inchPaper", 246},
};
static_assert(std::size(kMediaSizeNames) == 39);

constexpr NameValue kMediaSourceNames[] = {
    {"eAutoSelect", 1},    {"eManualFeed", 2},   {"eMultiPurposeTray", 3}, {"eUpperCassette", 4},
    {"eLowerCassette", 5}, {"eEnvelopeTray", 6}, {"eThirdCassette", 7},    {"eTray5", 255},
};

int32_t Lookup(const NameValue* table, size_t n, const char* name) {
  for (size_t i = 0; i < n; ++i)
    if (std::strcmp(table[i].name, name) == 0) return table[i].value;
  return -1;
}

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// A model record's value text, classified.
struct Classified {
  bool found = false;     // a record was found
  bool numeric = false;   // digits only (or empty): `number` holds it
  bool vendor = false;    // a vendor-unique sequence (already written)
  uint32_t number = 0;
  const char* name = nullptr;  // an enumeration name otherwise
};

// Terminated copies of a record's texts, however the model data filled them.
struct RecordText {
  char name[33];
  char value[513];
};

RecordText Texts(const BeginPageOptionRecord& r) {
  RecordText t{};
  std::memcpy(t.name, r.szName, sizeof r.szName);
  std::memcpy(t.value, r.szValue, sizeof r.szValue);
  return t;
}

// A keyword the model's list lacks is a lookup miss of that list.
Classified Classify(XlSink& out, const char* listName, const BeginPageOptionRecord* records, const char* optionName,
                    RecordText& keep, const CodePlace& where = CodePlace::current()) {
  Classified c;
  if (!optionName || !optionName[0]) return c;
  const int32_t i = records ? XL_FindEnumName(records, optionName) : -1;
  if (i < 0) {
    Lookup_Miss(listName, optionName, where);
    return c;
  }
  keep = Texts(records[i]);
  c.found = true;
  const char* v = keep.value;
  bool digits = true;
  for (const char* p = v; *p; ++p)
    if (*p < '0' || *p > '9') digits = false;
  if (digits) {
    c.numeric = true;
    c.number = XL_ParseDecimal(v);
  } else if (XL_IsVendorUniqueText(v)) {
    XL_WriteVendorUnique(out, v);
    c.vendor = true;
  } else {
    c.name = v;
  }
  return c;
}

// The keyword of the entry whose value is `code` in an option list of
// `stride`-byte entries ending at an empty keyword; null when absent.
const char* KeywordOf(const void* list, size_t stride, int code) {
  if (!list) return nullptr;
  for (auto* p = static_cast<const uint8_t*>(list);; p += stride) {
    auto* h = reinterpret_cast<const DevCapHeader*>(p);
    if (!h->szKeyword[0]) return nullptr;
    if (h->nValue == code) return h->szKeyword;
  }
}

// The number an entry's page text starts with: leading blanks, an optional
// sign, then digits up to the first other character.
int64_t LeadingNumber(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < 1000000000; ++i) v = v * 10 + (text[i] - u'0');
  return negative ? -v : v;
}

// Whether the page about to begin is a sheet of tab paper: while the driver
// draws a tab text of the installed list (the model's tab paper mode 2), or
// when an entry of the list names this sheet as a tab sheet.
bool IsTabSheet(PDEV* pdev) {
  const OEMDEV& s = pdev->settings.docDMode.oemDev;
  if (!s.CoverMFP.bUsePerPageSet || !pdev->perPageList) return false;
  const uint32_t count = Pps_EntryCount(pdev->perPageList);
  const uint8_t* entries = Pps_Entries(pdev->perPageList);
  if (Pps_TabPaperMode() == 2) {
    return pdev->tabSheetPending != 0 && pdev->tabTextEntry >= 0 && static_cast<uint32_t>(pdev->tabTextEntry) < count;
  }
  if (!entries) return false;
  const int64_t sheet = s.nDuplex == 2 ? pdev->pageSide : pdev->pageSide / 2;
  // The tab-paper mode: set by the interface module, and on while a tab
  // page is captured or begun.
  const bool tabMode = pdev->tabMode != 0 || pdev->spool.capture == 2 || pdev->spool.tabPage != 0;
  for (uint32_t i = 0; i < count; ++i) {
    const PpsEntry e = Pps_ReadEntry(entries + size_t{i} * kPpsEntrySize);
    if (!e.fgUseTabPaper) continue;
    const int64_t number = LeadingNumber(e.pageNumber);
    if (number == sheet + 1 && e.nPrintType != kPpsBlank && e.nPrintType != kPpsInsertSheet) return true;
    if (tabMode && !e.tabText.empty() &&
        ((e.nPrintType == kPpsBlank && number == sheet) || (e.nPrintType == kPpsInsertSheet && number == sheet + 1)))
      return true;
  }
  return false;
}

}  // namespace

int32_t XL_MediaSizeValue(const char* name) { return Lookup(kMediaSizeNames, std::size(kMediaSizeNames), name); }
int32_t XL_MediaSourceValue(const char* name) {
  return Lookup(kMediaSourceNames, std::size(kMediaSourceNames), name);
}

int32_t XL_FindEnumName(const BeginPageOptionRecord* records, const char* name) {
  if (!records || !name) return -1;
  for (int32_t i = 0; records[i].szName[0]; ++i) {
    char n[sizeof records[i].szName + 1] = {};
    std::memcpy(n, records[i].szName, sizeof records[i].szName);
    if (std::strcmp(n, name) == 0) return i;
  }
  return -1;
}

uint8_t XL_OrientationValue(PDEV* pdev, int orientation, bool rotate180, bool remember) {
  JobState& j = pdev->job;
  if (Job_IsMultiPageLayout(pdev)) {
    if (j.orientRemembered) {
      orientation = j.orientCode;
    } else if (remember) {
      j.orientRemembered = 1;
      j.orientCode = static_cast<uint8_t>(orientation);
    }
  } else if (remember) {
    j.orientRemembered = 1;
    j.orientCode = static_cast<uint8_t>(orientation);
  }
  const uint8_t v = orientation == 1 ? 0 : 1;
  return rotate180 ? static_cast<uint8_t>(v + 2) : v;
}

int32_t XL_BeginPage(PDEV* pdev, const PageSettingRecord* page) {
  return XL_BeginPageWith(pdev, page, Tpl_FindJobEntry);
}

int32_t XL_BeginPageWith(PDEV* pdev, const PageSettingRecord* in, BeginPageRecordsFn find) {
  JobSink out(pdev);
  JobState& j = pdev->job;
  PageSettingRecord page = *in;
  const CmnDevCap* cap = Cap();

  // Analysis (vendor-unique sequences are written as they are met).
  const BeginPageOptionRecord* mediaTypeList = find("BP_MediaType", pdev);
  const BeginPageOptionRecord* duplexList = find("BP_DoubleSides", pdev);

  // An input paper the output list lacks goes out as the printer's default paper.
  const int32_t fallback = Job_FallbackOutputPaper(page.nOutPaperSize, page.nPaperSize);
  if (fallback != -1) {
    page.nPaperSize = static_cast<int16_t>(fallback);
    if (const DevCapPaperSize* e = CmnDevCap_FindPaperEntry(fallback)) {
      page.paperCx = static_cast<int16_t>(e->nPaperWidth);
      page.paperCy = static_cast<int16_t>(e->nPaperLength);
    }
  }

  // The paper the device is told the page is: the page that two-up data
  // prints to the sheet, else the output (or followed input) paper.
  const char* paperEntry = nullptr;
  int paperCode = 0;
  Job_GetPaperFromPageRecord(pdev, &page, &paperEntry, &paperCode);
  int userSize = 0;
  const char* sizeKeyword = nullptr;
  if (paperCode >= kPaperCustomFirst && paperCode <= kPaperCustomLast)
    userSize = paperCode - (kPaperCustomFirst - 1);
  else if (!(paperCode & kPaperFormBit))
    sizeKeyword = paperEntry;

  // Models that keep a media type per paper source take the source's.
  if (cap && cap->bCapMediaTypeDetail) {
    const OEMDEV& s = pdev->settings.docDMode.oemDev;
    if (page.nDefaultSource == 7)
      page.nMediaType = s.PTInfoAuto.nPaperType2;
    else if (page.nDefaultSource >= 257 && page.nDefaultSource <= 266)
      page.nMediaType = s.PTInfoEach[page.nDefaultSource - 257].nPaperType2;
  }

  // Paper source.
  RecordText sourceText{}, sizeText{}, mediaText{};
  Classified source;
  const char* trayKeyword = KeywordOf(cap ? cap->pInTray : nullptr, sizeof(DevCapInTray), page.nDefaultSource);
  if (trayKeyword) source = Classify(out, "BP_InTray", find("BP_InTray", pdev), trayKeyword, sourceText);

  // Paper size: a tab sheet takes the model's tab paper record, else the
  // page's paper.
  Classified size;
  const BeginPageOptionRecord* sizeList = find("BP_OutPaperSize", pdev);
  if (sizeList && IsTabSheet(pdev)) {
    const uint32_t tabPaper = Pps_TabPaper(pdev->perPageList).nPaperSize;
    size = Classify(out, "BP_OutPaperSize", sizeList, tabPaper == 9 ? "A4Tab" : "8half11Tab", sizeText);
    paperCode = static_cast<int>(tabPaper);
    userSize = 0;
  } else if (sizeKeyword) {
    size = Classify(out, "BP_OutPaperSize", sizeList, sizeKeyword, sizeText);
  }

  // Media type.
  Classified media;
  if (mediaTypeList) {
    const char* mediaKeyword =
        KeywordOf(cap ? cap->pMediaType2 : nullptr, sizeof(DevCapMediaType), page.nMediaType);
    if (mediaKeyword) media = Classify(out, "BP_MediaType", mediaTypeList, mediaKeyword, mediaText);
  }

  // Writing.
  const uint16_t sourceCode = static_cast<uint16_t>(page.nDefaultSource);
  const bool sourceChanged = sourceCode != j.lastSource;
  j.lastSource = sourceCode;
  if (sourceChanged && !source.vendor) {
    uint32_t v = 1;
    if (source.found) {
      if (source.numeric) {
        v = source.number;
      } else if (source.name) {
        const int32_t named = XL_MediaSourceValue(source.name);
        v = named < 0 ? 1 : static_cast<uint32_t>(named);
      }
    }
    XL_WriteUByte(out, static_cast<uint8_t>(v > 0xFF ? 0xFF : v));
    XL_WriteAttrId(out, xlattr::MediaSource, true);
  }

  XL_WriteUByte(out, XL_OrientationValue(pdev, page.nOrientation, page.bRotate180 != 0, true));
  XL_WriteAttrId(out, xlattr::Orientation, true);

  if (!size.vendor) {
    uint32_t v = 50 + userSize;
    if (size.found && paperCode != kPaperUserSize) {
      if (size.numeric) {
        v = size.number;
      } else if (size.name) {
        const int32_t named = XL_MediaSizeValue(size.name);
        if (named >= 0) v = static_cast<uint32_t>(named);
      }
    }
    XL_WriteUByte(out, static_cast<uint8_t>(v > 0xFF ? 0xFF : v));
    XL_WriteAttrId(out, xlattr::MediaSize, true);
  }

  const uint16_t mediaCode = static_cast<uint16_t>(page.nMediaType);
  const bool mediaChanged = mediaCode != j.lastMediaType;
  j.lastMediaType = mediaCode;
  if (mediaChanged && media.found && media.name && !media.vendor) {
    const size_t n = std::strlen(media.name);
    XL_WriteUByteArray(out, reinterpret_cast<const uint8_t*>(media.name), static_cast<uint16_t>(n));
    XL_WriteAttrId(out, xlattr::MediaType, true);
  }

  if (!duplexList) {
    j.seenDuplex = j.writtenDuplex = page.nDuplex;
  } else {
    j.seenDuplex = page.nDuplex;
    if (page.nDuplex != j.writtenDuplex) {
      j.writtenDuplex = page.nDuplex;
      if (page.nDuplex == 1) {
        XL_WriteUByte(out, 0);
        XL_WriteAttrId(out, xlattr::SimplexPageMode, true);
      } else {
        uint8_t b;
        if (Job_IsBooklet(pdev)) {
          b = j.orientCode == 1 ? 0 : 1;
        } else {
          OEMDEV s = pdev->settings.docDMode.oemDev;
          Job_ApplyPageRecord(&s, &page);
          const int longEdge = CmnDevCap_IsLongEdgeBinding(page.nOrientation, &s);
          b = page.nOrientation == 1 ? (longEdge ? 1 : 0) : (longEdge ? 0 : 1);
        }
        XL_WriteUByte(out, b);
        XL_WriteAttrId(out, xlattr::DuplexPageMode, true);
      }
    }
  }
  XL_WriteOperator(out, xlop::BeginPage);
  // The copy-protect pattern placed under the page's drawing.
  return XL_TileCopyProtectStream(pdev, 1);
}

int32_t XL_BeginPageCurrent(PDEV* pdev) {
  PageSettingRecord rec;
  Job_BuildPageRecord(pdev, &rec);
  return XL_BeginPage(pdev, &rec);
}

void XL_EndPage(PDEV* pdev, uint16_t copies) {
  JobState& j = pdev->job;
  uint32_t step;
  if (j.seenDuplex == 1 || j.seenDuplex == 0) {
    step = (pdev->pageSide % 2 == 0) ? 2 : 3;
  } else if (j.forceSheetEnd) {
    step = (pdev->pageSide % 2 == 0) ? 2 : 1;
  } else {
    step = 1;
  }
  j.printedSides += step * copies;
  pdev->pageSide += step;
  j.lastCopies = copies;
  // The copy-protect pattern placed over the page's drawing.
  XL_TileCopyProtectStream(pdev, 0);
  JobSink out(pdev);
  XL_WriteUInt16(out, j.copiesOverride ? j.copiesOverride : copies);
  XL_WriteAttrId(out, xlattr::PageCopies, true);
  XL_WriteOperator(out, xlop::EndPage);
}

void XL_ResetPageMemory(PDEV* pdev) {
  JobState& j = pdev->job;
  j.lastSource = j.lastMediaType = 0;
  j.seenDuplex = j.writtenDuplex = 0;
  j.orientRemembered = 0;
  j.orientCode = 0;
  j.printedSides = 0;
  j.lastCopies = 0;
  pdev->pageSide = 0;
}

}  // namespace vx::render
