// Registered custom papers and the custom size of the job header.
#include "custom_paper.h"

#include <cstring>

#include "context/model_context.h"
#include "context/ui_type.h"
#include "devmode_rules/paper_rules.h"
#include "geometry.h"

namespace vx::render {

// Works out, from the settings, the stored paper block and the model's capabilities, what the job
// header says about paper: the output sheet's size and entry, and a custom paper's index, unit and
// size. The block is only read through copies of its count and entries.
// Job_GetCustomPaperForHeader resolves the paper code, looks a registered paper up by id and
// converts its size to inches. The size and entry lookups try the two-up page first, then fall
// back to the input paper or the model's output paper. Nothing is cached between calls.
CustomPaperEntry Job_CustomPaperAt(const uint8_t* block, int position) {
  CustomPaperEntry e{};
  if (block && position >= 0 && position < 10)
    std::memcpy(&e, block + offsetof(CustomPaperBlock, entries) + sizeof(CustomPaperEntry) * position, sizeof e);
  e.szPaperName[35] = 0;  // stored names may come unterminated
  return e;
}

int Job_CustomPaperCount(const uint8_t* block) {
  if (!block) return 0;
  int16_t n;
  // The count is the block's first two bytes, read as signed. A stored 12 gives 10, or 9 with
  // either UI type on; a negative count gives 0, so loops over the entries don't run.
  std::memcpy(&n, block, 2);
  const int limit = IsUITypeEnabled("_PRP_QUALTY_MFP_C") || IsUITypeEnabled("_PRP_QUALTY_MFP_M") ? 9 : 10;
  return n < 0 ? 0 : n > limit ? limit : n;
}

int Job_FindRegisteredPaper(const uint8_t* block, int code) {
  if (code < kPaperCustomFirst || code > kPaperCustomLast) return -1;
  const int n = Job_CustomPaperCount(block);
  // With duplicate ids the lowest position wins. Entries beyond the held count are not searched,
  // even if they carry the id.
  for (int i = 0; i < n; ++i)
    if (Job_CustomPaperAt(block, i).nPaperId == code) return i;
  return -1;
}

// Passing null for the geometry asks only whether a two-up page applies; Job_GetPaperSize makes
// the same call to get its measurements.
int Job_FindCustomPaper(const OEMDEV* s) { return s ? CmnDevCap_GetOutputPaperLimits(s, nullptr) : 0; }

int32_t Job_FallbackOutputPaper(int outCode, int paperCode) {
  if (outCode != kOutPaperSameAsIn2 || paperCode == kPaperUserSize || (paperCode & kPaperFormBit) ||
      (paperCode >= kPaperCustomFirst && paperCode <= kPaperCustomLast))
    return -1;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  // The list ends at an entry with an empty keyword. Without a list the loop doesn't run and the
  // paper counts as missing; without a context Job_DefaultPaperCode yields -1 as well.
  for (const DevCapOutPaperSize* e = cap ? cap->pOutPaperSize : nullptr; e && e->h.szKeyword[0]; ++e)
    if (e->h.nValue == paperCode) return -1;
  return Job_DefaultPaperCode();
}

int Job_GetOutputPaperEntry(const OEMDEV* s, const char** name, int* paperId) {
  *name = nullptr;
  *paperId = 0;
  if (!s) return 0;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  const int out = s->nOutPaperSize;
  const char* keyword = nullptr;
  int16_t id = 0;
  // A hit without a keyword is not enough: it falls through to the ordinary lookup below.
  if (out != kOutPaperFolded && Paper_GetBookletSheetInfo(cap, s, &keyword, &id, nullptr, nullptr) && keyword) {
    *name = keyword;
    *paperId = id;
    return 1;
  }
  const int code = (out == kOutPaperSameAsIn || out == kOutPaperSameAsIn2 || out == kOutPaperFolded) ? s->nPaperSize : out;
  const bool custom = (code & kPaperFormBit) || (code >= kPaperCustomFirst && code <= kPaperCustomLast);
  // The custom-size entry only supplies the keyword; paperId keeps the original code and is set
  // even when the lookup fails and 0 is returned.
  const DevCapPaperSize* e = Paper_FindEntry(cap, custom ? kPaperUserSize : code);
  *paperId = code;
  if (!e) return 0;
  *name = e->h.szKeyword;
  return 1;
}

int Job_GetPaperSize(const OEMDEV* s, int32_t size[2], int32_t margins[4]) {
  if (!s) return 0;
  const int out = s->nOutPaperSize;
  FoldedPageGeometry two{};
  const bool same = out == kOutPaperSameAsIn || out == kOutPaperSameAsIn2;
  if (out != kOutPaperFolded && CmnDevCap_GetOutputPaperLimits(s, &two)) {
    size[0] = two.width;
    size[1] = two.length;
    std::memcpy(margins, two.margins, sizeof two.margins);
    return 1;
  }
  if (out == kOutPaperFolded || same) {
    size[0] = s->sizPaper.cx;
    size[1] = s->sizPaper.cy;
    margins[0] = s->rcMargin.left;
    margins[1] = s->rcMargin.top;
    margins[2] = s->rcMargin.right;
    margins[3] = s->rcMargin.bottom;
    return 1;
  }
  // The model's answer goes into locals first, so a failed lookup leaves the caller's size and
  // margins untouched.
  int sz[2] = {}, m[4] = {};
  if (!CmnDevCap_GetPaperGeometry(s, out, 1, sz, m)) return 0;
  size[0] = sz[0];
  size[1] = sz[1];
  for (int i = 0; i < 4; ++i) margins[i] = m[i];
  return 1;
}

namespace {
// Micrometres to thousandths of an inch, held to the custom range given in
// tenths of a millimetre.
int32_t HeldInch(int32_t um, int32_t least, int32_t greatest) {
  // The range is in tenths of a millimetre, hence the factor 100 to micrometres. The lower bound
  // rounds up and the upper one is cut, so neither leaves the range: 900 gives 3544 and 2970 gives
  // 11692. Between them the value rounds to nearest, so 210000 um gives 8268.
  if (int64_t{um} < int64_t{least} * 100) return static_cast<int32_t>((int64_t{least} * 1000 + 253) / 254);
  if (int64_t{um} > int64_t{greatest} * 100) return static_cast<int32_t>(int64_t{greatest} * 1000 / 254);
  return static_cast<int32_t>((int64_t{um} * 10 + 127) / 254);
}
int32_t TenthMmToInch(int32_t v, int32_t least, int32_t greatest) {
  // Same inward rounding of the bounds as in HeldInch, but here the value is converted first and
  // held afterwards: 899 converts to 3539 and, with a least of 900, is raised to 3544.
  const int64_t lo = (int64_t{least} * 1000 + 253) / 254, hi = int64_t{greatest} * 1000 / 254;
  int64_t r = (int64_t{v} * 1000 + 127) / 254;
  if (r < lo) r = lo;
  if (r > hi) r = hi;
  return static_cast<int32_t>(r);
}
}  // namespace

int Job_GetCustomPaperForHeader(const CmnDevCap* cap, const OEMDEV* s, const uint8_t* block, int* userIndex,
                                int* unit, int32_t size[2]) {
  *userIndex = 0;
  *unit = 0;
  if (!s) return 0;
  const CustomSizeRange range = Paper_GetCustomSizeRange(cap);
  const int code = CmnDevCap_ResolvePaperSizeId(s->nPaperSize, s->nOutPaperSize);
  if (code >= kPaperCustomFirst && code <= kPaperCustomLast) {
    // Set before the lookup because the early returns below, and a registered paper with unit 0,
    // report this size.
    size[0] = s->sizServerPaper.cx;
    size[1] = s->sizServerPaper.cy;
    const int at = Job_FindRegisteredPaper(block, code);
    if (at < 0) return 1;  // a paper the printer no longer holds keeps the settings' size
    *userIndex = at + 1;
    if (Job_FindCustomPaper(s)) return 1;
    const CustomPaperEntry e = Job_CustomPaperAt(block, at);
    *unit = e.nUnit;
    if (e.nUnit) {
      size[0] = HeldInch(e.nWidth, range.minWidth, range.maxWidth);
      size[1] = HeldInch(e.nLength, range.minLength, range.maxLength);
    }
    return 1;
  }
  if (code != kPaperUserSize) return 0;
  const int out = s->nOutPaperSize;
  const bool input = out == kOutPaperSameAsIn || out == kOutPaperSameAsIn2 || out == kOutPaperFolded;
  const OemSize16 paper = input ? s->sizPaper : s->sizOutPaper;
  const auto& mm = input ? s->sizInUserDefPaperMM : s->sizOutUserDefPaperMM;
  // The user-defined fields count only if their millimetre size equals the paper size on both
  // axes. Otherwise the paper size itself is converted and reported with unit 1.
  if (paper.cx == mm.cx && paper.cy == mm.cy) {
    *unit = input ? s->byUnitInUserDefPaper : s->byUnitOutUserDefPaper;
    if (*unit) {
      LONG w, h;
      // The inch fields are copied bytewise, so they need no alignment. They are passed on as
      // stored, without being held to the model's range.
      std::memcpy(&w, input ? &s->sizInUserDefPaperIN.cx : &s->sizOutUserDefPaperIN.cx, 4);
      std::memcpy(&h, input ? &s->sizInUserDefPaperIN.cy : &s->sizOutUserDefPaperIN.cy, 4);
      size[0] = w;
      size[1] = h;
    } else {
      size[0] = paper.cx;
      size[1] = paper.cy;
    }
    return 1;
  }
  *unit = 1;
  size[0] = TenthMmToInch(paper.cx, range.minWidth, range.maxWidth);
  size[1] = TenthMmToInch(paper.cy, range.minLength, range.maxLength);
  return 1;
}

}  // namespace vx::render
