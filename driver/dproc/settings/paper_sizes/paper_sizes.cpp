/*
 * Keeps the paper sizes in a sheet's private settings and public DEVMODE in step with the chosen
 * papers. Basics_ReadOriginalSize stores the chosen id, fills sizServerPaper and then
 * recalculates, in that order, because the recalculation starts from the stored settings. Sizes
 * are held in 0.1 mm and limited to 16 bits as they are stored. Basics_ClampCustomSize stands
 * apart: it works only on the sizes and capabilities it is given.
 */
#include "paper_sizes/paper_sizes.h"

#include <cstring>

#include "context/model_context.h"
#include "devmode_rules/paper_rules.h"
#include "paper/custom_size.h"
#include "units/units.h"
#include "paper_lists/paper_lists.h"
#include "records/by_feature/paper_list.h"
#include "records/sheet_state.h"

namespace {

// The id tells the kind of paper. 0x1000 is 4096, so the user-defined ids 512 to 521 never carry
// the form bit and the two tests can't both match.
constexpr int32_t kCustomSize = 256;
constexpr int32_t kFormBit = 0x1000;
constexpr int32_t kSameAsOriginal1 = 356, kSameAsOriginal2 = 357, kShortSideTwice = 358;

bool IsUserPaper(int32_t id) { return id >= 512 && id <= 521; }

// Answers the first entry with the id, or null when there is none or the list itself is null.
const PaperListEntry *FindEntry(const PaperListEntry *list, int count, int32_t paperId) {
  for (int i = 0; list && i < count; ++i)
    if (list[i].paperId == paperId) return &list[i];
  return nullptr;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
SHORT Clamp16(int32_t v) { return static_cast<SHORT>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

void Basics_SetServerPaperSize(const PageContext *context, int32_t paperId) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  if (paperId & kFormBit) {
    if (const PaperListEntry *e =
            FindEntry(Page_GetCustomPaperList(context), Page_GetCustomPaperCount(context), paperId)) {
      oem->sizServerPaper.cx = Clamp16(e->width);
      oem->sizServerPaper.cy = Clamp16(e->height);
    }
    // A form that isn't in the list leaves the previous sizServerPaper standing.
    return;
  }
  if (!IsUserPaper(paperId)) return;
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!work) return;
  CustomPaperData papers;
  // The work area holds raw bytes, so they are copied into a typed record before its fields are
  // read.
  std::memcpy(&papers, work->abCustomPaperData, sizeof papers);
  const int count = CustomPaper_Count(&papers);
  for (int i = 0; i < count; ++i)
    if (papers.entries[i].nPaperId == paperId) {
      // The printer keeps 0.001 mm; the settings keep 0.1 mm.
      oem->sizServerPaper.cx = Clamp16(papers.entries[i].nWidth / 100);
      // The division truncates: 500000 becomes 5000, and so would 500099.
      oem->sizServerPaper.cy = Clamp16(papers.entries[i].nLength / 100);
      return;
    }
}

// An answer of 1 means that the id was stored. The recalculation has its own condition, a server
// form list that isn't empty.
int Basics_ReadOriginalSize(const PageContext *context, int32_t paperId) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem || !Page_GetCustomPaperList(context) || Page_GetCustomPaperCount(context) <= 0) return 0;
  oem->nPaperSize = static_cast<SHORT>(paperId);
  if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) {
    pub->dmPaperSize = static_cast<short>(paperId);
    // A nonzero state word leaves dmFields alone; the size values are still written.
    const bool keepFields = Sheet_GetStateWord(context) != 0;
    if (paperId == kCustomSize) {
      pub->dmPaperLength = oem->sizInUserDefPaperMM.cy;
      pub->dmPaperWidth = oem->sizInUserDefPaperMM.cx;
      if (!keepFields) pub->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    } else {
      // For a paper known by its id the length and width flags are dropped. The zeros last only
      // until the recalculation writes the real size, which doesn't set the flags again.
      pub->dmPaperLength = 0;
      pub->dmPaperWidth = 0;
      if (!keepFields) pub->dmFields = (pub->dmFields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
    }
  }
  Basics_SetServerPaperSize(context, paperId);
  Basics_RecalcPaperSizes(context);
  return 1;
}

void Basics_RecalcPaperSizes(const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const PaperListEntry *forms = Page_GetServerFormList(context);
  const int formCount = Page_GetServerFormCount(context);
  if (!oem || !forms || formCount <= 0) return;
  int32_t size[2] = {}, margins[4] = {};
  // When the lookup fails, the old size and margins stay and the steps below go on with them.
  if (Paper_GetSizeAndMarginsCtx(nullptr, oem, oem->nPaperSize, 0, size, margins)) {
    oem->sizPaper.cx = Clamp16(size[0]);
    oem->sizPaper.cy = Clamp16(size[1]);
    oem->rcMargin.left = Clamp16(margins[0]);
    oem->rcMargin.top = Clamp16(margins[1]);
    oem->rcMargin.right = Clamp16(margins[2]);
    oem->rcMargin.bottom = Clamp16(margins[3]);
  }
  // Must follow the update of sizPaper above, or the output would copy the previous paper's size.
  if (oem->nOutPaperSize == kSameAsOriginal1 || oem->nOutPaperSize == kSameAsOriginal2) {
    oem->sizOutPaper = oem->sizPaper;
  } else {
    ModelContext *ctx = Ctx_Current();
    const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
    const int32_t out = Paper_GetOutputPaperIdOf(cap, oem);
    // Forms and user-defined papers are measured from the sheet's own list. If the id isn't there,
    // sizOutPaper keeps its old value.
    if ((out & kFormBit) || IsUserPaper(out)) {
      if (const PaperListEntry *e = FindEntry(forms, formCount, out)) {
        if (oem->nOutPaperSize == kShortSideTwice) {
          // The long side becomes the width and twice the short side the length: a 3050 x 5500
          // paper gives 5500 x 6100.
          oem->sizOutPaper.cx = Clamp16(e->height);
          oem->sizOutPaper.cy = Clamp16(2 * e->width);
        } else {
          oem->sizOutPaper.cx = Clamp16(e->width);
          oem->sizOutPaper.cy = Clamp16(e->height);
        }
      }
    } else if (int32_t outSize[2] = {}; Paper_GetOutputPaperSize(cap, oem, outSize)) {
      oem->sizOutPaper.cx = Clamp16(outSize[0]);
      oem->sizOutPaper.cy = Clamp16(outSize[1]);
    } else {
      // With no output size to be had, the output falls back to the original's size.
      oem->sizOutPaper = oem->sizPaper;
    }
  }
  if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) {
    pub->dmPaperLength = oem->sizPaper.cy;
    pub->dmPaperWidth = oem->sizPaper.cx;
  }
}

void Basics_ClampCustomSize(const CmnDevCap *cap, const OemSize16 &mm, OemSize32 *in) {
  if (!in) return;
  // Without capabilities the unit is 1/100 inch and no range is applied.
  const bool thousandths = cap && cap->bPaperSizeFigureMFP;
  auto toInch = thousandths ? Unit_Mm10ToIn1000Round : Unit_Mm10ToIn100Round;
  auto lowest = thousandths ? Unit_Mm10ToIn1000Ceil : Unit_Mm10ToIn100Ceil;
  // Both limits round inward, so a clamped inch size can't fall outside the metric range. In
  // 1/1000 inch a minimum of 900 (3543.3) becomes 3544 and a maximum of 3400 (13385.8) becomes
  // 13385.
  auto highest = thousandths ? Unit_Mm10ToIn1000 : Unit_Mm10ToIn100;
  LONG width = in->cx, height = in->cy;
  // Several 1/1000 inch values share one 0.1 mm value, so recomputing would lose what was entered:
  // 8501 rounds back to 2159 and is kept, while converting 2159 would give 8500. Each side is
  // decided on its own.
  if (!thousandths || Unit_In1000ToMm10Round(width) != mm.cx) width = toInch(mm.cx);
  if (!thousandths || Unit_In1000ToMm10Round(height) != mm.cy) height = toInch(mm.cy);
  if (cap) {
    SIZE lo{}, hi{};
    Paper_GetCustomSizeRange(nullptr, nullptr, cap, &lo, &hi);
    auto clamp = [](LONG v, LONG a, LONG b) { return v < a ? a : v > b ? b : v; };
    width = clamp(width, lowest(lo.cx), highest(hi.cx));
    height = clamp(height, lowest(lo.cy), highest(hi.cy));
  }
  in->cx = width;
  in->cy = height;
}
