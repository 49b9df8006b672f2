// Template parameters of the per-page settings list.
#include "param_per_page.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "../lists/jobcmd_internal.h"
#include "param_support.h"
#include "param_text.h"
#include "page/features/per_page_job.h"
#include "../../pdev.h"
#include "windows.h"

namespace vx::render {

namespace {

// Turns the per-page list entry that is currently being written into words and numbers for the job
// header. CurrentEntry finds the raw entry through the list, index, kind and range fields of the
// PDEV; the emission must have set these beforehand, since nothing here changes them. ParamText
// and Pps_MediaPrePrintedText then look up the tray, media and finishing words, and the Tpl_
// functions pass the result to Tpl_WriteValueText. Media words come from a fixed table that is
// reached through the model's own media type list.
struct MediaWords {
  const char* name;
  const char* paper;
  const char* weight;
  const char* colour;
  const char* secondSide;
};
// Rows are found by name and the first match wins, so names must stay unique. The output words
// need not be: User2_Plain and CustomMedia02 both give CUSTOM2, while User1_Plain gives CUSTOM and
// CustomMedia01 gives CUSTOM1. A 2nd row differs from its base row only in the last word, ON.
constexpr MediaWords kMediaWordTable[] = {
    {"Plain", "PAPER", "NORMAL", "NONE", "OFF"},
    {"Special", "SPECIAL", "NORMAL", "NONE", "OFF"},
    {"Envelope", "ENVELOPE", "NORMAL", "NONE", "OFF"},
    {"Letterhead", "LETTERHEAD", "NORMAL", "NONE", "OFF"},
    {"OHP", "TRANSPARENCY", "NORMAL", "NONE", "OFF"},
    {"SingleSided", "SINGLESIDEDONLY", "NORMAL", "NONE", "OFF"},
    {"PlainPaper2nd", "PAPER", "NORMAL", "NONE", "ON"},
    {"Thin", "PAPER", "THIN", "NONE", "OFF"},
    {"Thin_2nd", "PAPER", "THIN", "NONE", "ON"},
    {"Thick1", "PAPER", "THICK", "NONE", "OFF"},
    {"Thick2", "PAPER", "THICK2", "NONE", "OFF"},
    {"Thick3", "PAPER", "THICK3", "NONE", "OFF"},
    {"Thick4", "PAPER", "THICK4", "NONE", "OFF"},
    {"Thick1_2nd", "PAPER", "THICK", "NONE", "ON"},
    {"Thick2_2nd", "PAPER", "THICK2", "NONE", "ON"},
    {"Thick3_2nd", "PAPER", "THICK3", "NONE", "ON"},
    {"Thick4_2nd", "PAPER", "THICK4", "NONE", "ON"},
    {"Color", "PAPER", "NORMAL", "OTHER", "OFF"},
    {"Thick1Plus", "PAPER", "THICKPLUS", "NONE", "OFF"},
    {"Thick1Plus_2nd", "PAPER", "THICKPLUS", "NONE", "ON"},
    {"User1_Plain", "CUSTOM", "NORMAL", "NONE", "OFF"},
    {"User2_Plain", "CUSTOM2", "NORMAL", "NONE", "OFF"},
    {"User3_Thick1", "CUSTOM3", "THICK", "NONE", "OFF"},
    {"User4_Thick1Plus", "CUSTOM4", "THICKPLUS", "NONE", "OFF"},
    {"User5_Thick2", "CUSTOM5", "THICK2", "NONE", "OFF"},
    {"User6_Thick3", "CUSTOM6", "THICK3", "NONE", "OFF"},
    {"User1_Plain_2nd", "CUSTOM", "NORMAL", "NONE", "ON"},
    {"User2_Plain_2nd", "CUSTOM2", "NORMAL", "NONE", "ON"},
    {"User3_Thick1_2nd", "CUSTOM3", "THICK", "NONE", "ON"},
    {"User4_Thick1Plus_2nd", "CUSTOM4", "THICKPLUS", "NONE", "ON"},
    {"User5_Thick2_2nd", "CUSTOM5", "THICK2", "NONE", "ON"},
    {"User6_Thick3_2nd", "CUSTOM6", "THICK3", "NONE", "ON"},
    {"TAB", "TAB", "NORMAL", "NONE", "OFF"},
    {"Recycled", "PAPER", "RECYCLED", "NONE", "OFF"},
    {"Recycled_2nd", "PAPER", "RECYCLED", "NONE", "ON"},
    // The twenty custom media registered at the printer, named by their slot;
    // the printer holds each slot's weight and colour itself.
    {"CustomMedia01", "CUSTOM1", "NORMAL", "NONE", "OFF"},
    {"CustomMedia02", "CUSTOM2", "NORMAL", "NONE", "OFF"},
    {"CustomMedia03", "CUSTOM3", "NORMAL", "NONE", "OFF"},
    {"CustomMedia04", "CUSTOM4", "NORMAL", "NONE", "OFF"},
    {"CustomMedia05", "CUSTOM5", "NORMAL", "NONE", "OFF"},
    {"CustomMedia06", "CUSTOM6", "NORMAL", "NONE", "OFF"},
    {"CustomMedia07", "CUSTOM7", "NORMAL", "NONE", "OFF"},
    {"CustomMedia08", "CUSTOM8", "NORMAL", "NONE", "OFF"},
    {"CustomMedia09", "CUSTOM9", "NORMAL", "NONE", "OFF"},
    {"CustomMedia10", "CUSTOM10", "NORMAL", "NONE", "OFF"},
    {"CustomMedia11", "CUSTOM11", "NORMAL", "NONE", "OFF"},
    {"CustomMedia12", "CUSTOM12", "NORMAL", "NONE", "OFF"},
    {"CustomMedia13", "CUSTOM13", "NORMAL", "NONE", "OFF"},
    {"CustomMedia14", "CUSTOM14", "NORMAL", "NONE", "OFF"},
    {"CustomMedia15", "CUSTOM15", "NORMAL", "NONE", "OFF"},
    {"CustomMedia16", "CUSTOM16", "NORMAL", "NONE", "OFF"},
    {"CustomMedia17", "CUSTOM17", "NORMAL", "NONE", "OFF"},
    {"CustomMedia18", "CUSTOM18", "NORMAL", "NONE", "OFF"},
    {"CustomMedia19", "CUSTOM19", "NORMAL", "NONE", "OFF"},
    {"CustomMedia20", "CUSTOM20", "NORMAL", "NONE", "OFF"},
    {"CustomMedia01_2nd", "CUSTOM1", "NORMAL", "NONE", "ON"},
    {"CustomMedia02_2nd", "CUSTOM2", "NORMAL", "NONE", "ON"},
    {"CustomMedia03_2nd", "CUSTOM3", "NORMAL", "NONE", "ON"},
    {"CustomMedia04_2nd", "CUSTOM4", "NORMAL", "NONE", "ON"},
    {"CustomMedia05_2nd", "CUSTOM5", "NORMAL", "NONE", "ON"},
    {"CustomMedia06_2nd", "CUSTOM6", "NORMAL", "NONE", "ON"},
    {"CustomMedia07_2nd", "CUSTOM7", "NORMAL", "NONE", "ON"},
    {"CustomMedia08_2nd", "CUSTOM8", "NORMAL", "NONE", "ON"},
    {"CustomMedia09_2nd", "CUSTOM9", "NORMAL", "NONE", "ON"},
    {"CustomMedia10_2nd", "CUSTOM10", "NORMAL", "NONE", "ON"},
    {"CustomMedia11_2nd", "CUSTOM11", "NORMAL", "NONE", "ON"},
    {"CustomMedia12_2nd", "CUSTOM12", "NORMAL", "NONE", "ON"},
    {"CustomMedia13_2nd", "CUSTOM13", "NORMAL", "NONE", "ON"},
    {"CustomMedia14_2nd", "CUSTOM14", "NORMAL", "NONE", "ON"},
    {"CustomMedia15_2nd", "CUSTOM15", "NORMAL", "NONE", "ON"},
    {"CustomMedia16_2nd", "CUSTOM16", "NORMAL", "NONE", "ON"},
    {"CustomMedia17_2nd", "CUSTOM17", "NORMAL", "NONE", "ON"},
    {"CustomMedia18_2nd", "CUSTOM18", "NORMAL", "NONE", "ON"},
    {"CustomMedia19_2nd", "CUSTOM19", "NORMAL", "NONE", "ON"},
    {"CustomMedia20_2nd", "CUSTOM20", "NORMAL", "NONE", "ON"},
    {"Nosetting", "NOSET", "NOSET", "NOSET", "OFF"},
};

// The entry being emitted, or null outside the emission.
const uint8_t* CurrentEntry(const PDEV* pdev) {
  // All three must be present, because ParamText indexes the kinds and the range texts by the same
  // entry number without checking them again.
  if (!pdev->pPpsCurrentList || !pdev->ppPpsRangeText || !pdev->pPpsKind) return nullptr;
  if (pdev->nPpsCurrentEntry >= Pps_EntryCount(pdev->pPpsCurrentList)) return nullptr;
  const uint8_t* entries = Pps_Entries(pdev->pPpsCurrentList);
  return entries ? entries + size_t{pdev->nPpsCurrentEntry} * kPpsEntrySize : nullptr;
}

int32_t EntrySource(PDEV* pdev, const PpsEntry& e) {
  // 0x7FFF means the job's default source. It has to be replaced before the tray lookups, which
  // compare the source with real tray ids.
  return e.nPaperSource == 0x7FFF ? JobOem(pdev)->nDefaultSource : e.nPaperSource;
}

// The media-word row of the source's media type, or null.
const MediaWords* SourceMedia(PDEV* pdev, int32_t source) {
  const OEMDEV* o = JobOem(pdev);
  const CmnDevCap* cap = ModelCap();
  long media = 0;
  if (source == Tpl_FirstTrayId()) {
    // The first tray keeps its media apart from the per-tray list: in PTInfoAuto on models with
    // detailed media types, otherwise in the job's single media type.
    media = cap && cap->bCapMediaTypeDetail ? o->PTInfoAuto.nPaperType2 : o->nMediaType;
  } else {
    for (const PaperTypeInfo& p : o->PTInfoEach)
      if (p.nValue == source) {
        media = p.nPaperType2;
        break;
      }
  }
  if (!cap || !cap->pMediaType2) return nullptr;
  for (const DevCapMediaType* m = cap->pMediaType2; m->h.szKeyword[0]; ++m) {
    // A matching number whose keyword has no table row does not end the search; a later entry with
    // the same number may still give one.
    if (m->h.nValue != media) continue;
    // The comparison stops at the size of the keyword field, so a keyword that fills the whole
    // field is not read past its end.
    for (const MediaWords& w : kMediaWordTable)
      if (std::strncmp(w.name, m->h.szKeyword, sizeof m->h.szKeyword) == 0) return &w;
  }
  return nullptr;
}

const char* StapleWord(const OEMDEV* o, int16_t staple) {
  auto byMode = [](int m) {
    return m == 3 ? "LEFT1POINT" : m == 4 ? "RIGHT1POINT" : (m >= 5 && m <= 7) ? "ANY2POINT"
           : m == 9                      ? "LEFT1POINTZERO"
                                         : "OFF";
  };
  // 255 follows the job. Centre staple and fold goes first, and with stapling off mode 0 is
  // passed, so the answer is OFF whatever mode is stored.
  if (staple == 255) {
    if (o->bCenterStapleFold) return "CENTER";
    return byMode(o->bStaple ? o->nStapleMode : 0);
  }
  // 1 uses the stored mode even when the job's own stapling is off: nStapleMode 4 gives
  // RIGHT1POINT.
  if (staple == 1) return byMode(o->nStapleMode);
  switch (staple) {
    case 0x105: return "LEFT1POINT";
    case 0x106: return "RIGHT1POINT";
    case 0x107:
    case 0x108:
    case 0x109: return "ANY2POINT";
    case 0x10A: return "CENTER";
    case 0x10B: return "LEFT1POINTZERO";
    default: return "OFF";
  }
}

const char* PunchWord(const OEMDEV* o, int16_t punch) {
  const CmnDevCap* cap = ModelCap();
  if (!cap || !cap->bCapPPS_HolePunch) return "OFF";
  int p;
  // 255 follows the job and yields 0 while punching is off, 1 takes the job's number regardless of
  // bPunch, and other values mean no punching.
  if (punch == 255) p = o->bPunch ? o->nPunchNum : 0;
  else if (punch == 1) p = o->nPunchNum;
  else return "OFF";
  // Each hole count covers three numbers: 8 lies in 7 to 9 and gives "3", while 0 lies in no group
  // and gives OFF.
  return p >= 4 && p <= 6 ? "2" : p >= 7 && p <= 9 ? "3" : p >= 10 && p <= 12 ? "4" : "OFF";
}

}  // namespace

namespace {

// The keyword of the option whose value is `value` in a list ending at an
// empty keyword; "NOSET" when none matches.
template <typename Option>
std::string OptionKeyword(const Option* list, long value) {
  if (list)
    for (const Option* o = list; o->h.szKeyword[0]; ++o)
      if (o->h.nValue == value) return std::string(o->h.szKeyword, strnlen(o->h.szKeyword, sizeof o->h.szKeyword));
  return "NOSET";
}

// The thirteen words of an entry: the current one ("PPSParam2") or the older
// form ("PPSParam"), which names the tray's media from its own settings.
bool ParamText(PDEV* pdev, bool older, std::string* text) {
  const uint8_t* raw = CurrentEntry(pdev);
  if (!raw) return false;
  const PpsEntry e = Pps_ReadEntry(raw);
  const OEMDEV* o = JobOem(pdev);
  const uint32_t kind = pdev->pPpsKind[pdev->nPpsCurrentEntry];
  const char* print = kind >= 1 && kind <= 3 ? "PRINT" : "BLANK";
  // Only the older form counts a tab sheet as printed when its kind says blank, and only in tab
  // paper mode 2.
  if (older && !(kind >= 1 && kind <= 3) && e.fgUseTabPaper && Pps_TabPaperMode() == 2) print = "PRINT";
  // Kind 3 leaves the choice to the job: nDuplex 1 gives OFF, any other value ON.
  const char* duplex = kind == 2 ? "ON" : kind == 3 ? (o->nDuplex == 1 ? "OFF" : "ON") : "OFF";
  const int b = Tpl_BindingCode(pdev);
  // Tpl_BindingCode has already worked out the edge for code 14, so whatever is not listed here
  // falls to LEFT.
  const char* binding = (b == 1 || b == 5 || b == 16) ? "RIGHT" : (b == 2 || b == 6 || b == 17) ? "TOP" : "LEFT";
  const int32_t source = EntrySource(pdev, e);
  std::string tray;
  int32_t trayIndex = -1;
  if (const ModelContext* ctx = Ctx_Current(); ctx && ctx->trayRecords) {
    const TrayRecord* t = ctx->trayRecords;
    // Counts records while looking for the source. At the end record the name is empty, so the
    // tray word stays empty and trayIndex keeps -1.
    int32_t i = 0;
    while (t->name[0] && t->value != source) ++t, ++i;
    if (t->name[0]) trayIndex = i;
    tray.assign(t->name, strnlen(t->name, sizeof t->name));
  }
  std::string paper, weight, colour, punched = "OFF";
  if (!older) {
    const MediaWords* m = SourceMedia(pdev, source);
    paper = m ? (e.fgUseTabPaper ? "TAB" : m->paper) : "PAPER";
    weight = m ? m->weight : "NORMAL";
    colour = m ? m->colour : "NONE";
  } else {
    // The older form takes the numbers stored for the tray and looks each one up in its own model
    // list, giving the model's keywords instead of the table's words.
    const PaperTypeInfo* info = nullptr;
    if (source == Tpl_FirstTrayId()) {
      info = &o->PTInfoAuto;
    } else {
      for (const PaperTypeInfo& p : o->PTInfoEach)
        if (p.nValue == source) {
          info = &p;
          break;
        }
    }
    const CmnDevCap* cap = ModelCap();
    // Records 8 and 9 of the tray table, counted from 0, report NOSET whatever is stored for them,
    // as does a source without stored settings.
    if (!info || trayIndex == 8 || trayIndex == 9 || !cap) {
      paper = weight = colour = "NOSET";
    } else {
      paper = OptionKeyword(cap->pMediaType2, info->nPaperType2);
      weight = OptionKeyword(cap->pMediaWeight, info->nPaperWeight);
      colour = OptionKeyword(cap->pMediaColor, info->nPaperColor);
      punched = info->nPaperPrePunched ? "ON" : "OFF";
    }
  }
  char tab[8] = "NONE";
  if (e.fgUseTabPaper) {
    // One tab gives TAB, 2 to 15 add the number, such as TAB5, and any other count leaves NONE.
    // The longest text, TAB15, needs 6 of the 8 bytes.
    const uint32_t tabs = Pps_TabPaper(pdev->pPpsCurrentList).nNumberOfTab;
    if (tabs == 1) std::snprintf(tab, sizeof tab, "TAB");
    else if (tabs >= 2 && tabs <= 15) std::snprintf(tab, sizeof tab, "TAB%u", tabs);
  }
  const char* staple = StapleWord(o, e.nStaple);
  if (older) {
    // The code has to be tested before the word, since StapleWord gives LEFT1POINTZERO for 0x10B
    // as well. Here the entry's own code becomes OFF, while the same word coming from the job's
    // mode 9 is renamed.
    if (e.nStaple == 0x10B) staple = "OFF";
    else if (std::strcmp(staple, "LEFT1POINTZERO") == 0) staple = "LEFT1POINTZERODEG";
  }
  // Leaves 512 bytes for the first twelve words and the commas. snprintf cuts anything longer, and
  // the range text would lose its end first because it comes last.
  char buffer[kPpsRangeTextSize + 512];
  std::snprintf(buffer, sizeof buffer, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s", print, binding, duplex, tray.c_str(),
                paper.c_str(), weight.c_str(), colour.c_str(), punched.c_str(), tab, staple,
                PunchWord(o, e.nHolePunch), e.fgStapleEnd == 1 ? "END" : "CONT",
                pdev->ppPpsRangeText[pdev->nPpsCurrentEntry]);
  *text = buffer;
  return true;
}

}  // namespace

bool Pps_Param2Text(PDEV* pdev, std::string* text) { return ParamText(pdev, false, text); }
bool Pps_ParamText(PDEV* pdev, std::string* text) { return ParamText(pdev, true, text); }

bool Pps_MediaPrePrintedText(PDEV* pdev, std::string* text) {
  const uint8_t* raw = CurrentEntry(pdev);
  if (!raw) return false;
  const PpsEntry e = Pps_ReadEntry(raw);
  const MediaWords* m = SourceMedia(pdev, EntrySource(pdev, e));
  *text = m ? m->secondSide : "OFF";
  return true;
}

// Outside the emission of "PerPageSet" the per-page values are empty.
int Tpl_PpsParam2(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  // Answers 0 with out untouched for api calls; the next two writers do the same.
  if (api) return 0;
  std::string text;
  // Returns 1 without writing, so the value remains whatever the caller placed in out.
  if (!Pps_Param2Text(pdev, &text)) return 1;
  return Tpl_WriteValueText(text.c_str(), utf8, out, n);
}

int Tpl_PpsParam(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  std::string text;
  if (!Pps_ParamText(pdev, &text)) return 1;
  return Tpl_WriteValueText(text.c_str(), utf8, out, n);
}

int Tpl_PpsMediaPrePrinted(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  std::string text;
  if (!Pps_MediaPrePrintedText(pdev, &text)) return 1;
  return Tpl_WriteValueText(text.c_str(), utf8, out, n);
}

int Tpl_PpsIndex(PDEV* pdev, bool, bool utf8, int, char* out, uint32_t n) {
  return Tpl_PpsIndexFrom(pdev, "", utf8, out, n);
}

int Tpl_PpsIndexFrom(PDEV* pdev, const char* suffix, bool utf8, char* out, uint32_t n) {
  // Written numbers start at 1, so k of 0 and k of 1 give the same result. With nPpsCurrentEntry
  // at 4, no suffix gives 5 and a suffix of 3 gives 7.
  const uint32_t k = XL_ParseDecimal(suffix ? suffix : "");
  char text[16];
  std::snprintf(text, sizeof text, "%llu",
                static_cast<unsigned long long>(pdev->nPpsCurrentEntry) + (k >= 1 ? k : 1u));
  return Tpl_WriteValueText(text, utf8, out, n);
}

int Tpl_PpsInsertPage(PDEV*, bool, bool, int, char*, uint32_t) { return 1; }

int Tpl_PpsInsertPages(PDEV* pdev, bool, bool utf8, int, char* out, uint32_t n) {
  const uint8_t* raw = CurrentEntry(pdev);
  if (!raw) return 0;
  const uint16_t pages = Pps_ReadEntry(raw).insertPages;
  // 0 and 1 both count as no value, so the smallest number written is 2.
  if (pages <= 1) return 0;
  char text[8];
  std::snprintf(text, sizeof text, "%u", pages);
  return Tpl_WriteValueText(text, utf8, out, n);
}

int Tpl_ChapterPages(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  // Zeroed and one unit longer than 512, so the copy stays terminated as long as szChapterPage
  // holds at most 512 units.
  char16_t page[513] = {};
  std::memcpy(page, o->szChapterPage, sizeof o->szChapterPage);
  const void* list = pdev->pPpsCurrentList;
  // Makes the value an empty string before the helper runs, so out needs room for at least one
  // byte. The helper is then given n + 1, not n.
  out[0] = 0;
  // Digits and commas only: the same bytes in ANSI and UTF-8.
  Pps_AdjustChapterPages(list ? Pps_Entries(list) : nullptr, Pps_EntryCount(list), page, out, n + 1,
                         Pps_TabPaperMode());
  return 1;
}

}  // namespace vx::render
