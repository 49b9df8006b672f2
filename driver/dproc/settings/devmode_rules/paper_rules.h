// Paper geometry and binding rules over the capability record and the private
// settings: how the page lies on the sheet once booklet, N-up and layout are
// applied, which edge an automatic binding takes, which paper a booklet or
// layout output selects, the size and margins of a paper, the folded page of
// a foldable paper and the zoom that fits one printable area into another.
// The device-dependent module and the rendering core share these rules.
//
// Every rule reads the capability record of the calling thread's current
// model context; without one, lookups find no paper.
#pragma once
#include <cstdint>

#include "devcap/devcap.h"
#include "records/oemdev.h"

// Paper ids with a meaning of their own.
constexpr int kPaperUserSize = 256;
constexpr int kPaperCustomFirst = 512;  // the printer's custom papers, 512 to 521
constexpr int kPaperCustomLast = 521;
constexpr int kPaperFormBit = 0x1000;   // a spooler form: position in the spooler's list | 0x1000
constexpr int kOutPaperSameAsIn = 356;  // output paper follows the input paper
constexpr int kOutPaperSameAsIn2 = 357;
constexpr int kOutPaperFolded = 358;    // output paper is the sheet the input paper is the half of

// Binding codes.
constexpr int kBindingAuto = 14;
constexpr int kBindingLeft = 15;
constexpr int kBindingRight = 16;
constexpr int kBindingTop = 17;

// The capability switches these rules and the DEVMODE merge depend on.
struct DModeSwitches {
  int bookletLayout;      // booklets are laid out by the device (the page is not turned)
  int bindingByPosition;  // binding codes name the edge and side (0 to 7)
  int perfectBinding;     // perfect binding (bMusenToji) can be chosen
  int duplexMapping;      // dmDuplex follows the duplex kind alone
  int inchUnit;           // user sizes in inches are kept in thousandths
};
DModeSwitches DMode_Switches(const CmnDevCap* cap);

// The folded page of a paper (172 bytes, handed to callers as it stands).
#pragma pack(push, 1)
struct FoldedPageGeometry {
  int32_t width;
  int32_t length;
  int32_t margins[4];  // left, top, right, bottom
  uint8_t extra[120];  // the entry's data after its margins
  int32_t values[7];
};
#pragma pack(pop)
static_assert(sizeof(FoldedPageGeometry) == 172);

// N-up class of a settings record: nNup when bNup is set (7, 8 and 9, the
// poster codes, count as 0), else 0.
int CmnDevCap_NupClass(const OEMDEV* priv);

int CmnDevCap_GetEffectiveOrientation(int orientation, const OEMDEV* priv);
int CmnDevCap_GetAutoBindingEdge(int paperId, int effectiveOrientation, const OEMDEV* priv);
int CmnDevCap_GetBindingEdge(int orientation, const OEMDEV* priv);
int CmnDevCap_IsLongEdgeBinding(int orientation, const OEMDEV* priv);
const DevCapPaperSize* CmnDevCap_FindPaperEntry(int paperId);
int CmnDevCap_GetUserPaperId(int paperId);
int CmnDevCap_ResolvePaperSizeId(int paperSize, int outPaperSize);
int CmnDevCap_GetPaperLimits(int paperId, int useOutputSize, const OEMDEV* priv, FoldedPageGeometry* out);
int CmnDevCap_GetOutputPaperLimits(const OEMDEV* priv, FoldedPageGeometry* out);
int CmnDevCap_GetPaperGeometry(const OEMDEV* priv, int paperId, int useOutputSize, int size[2], int margins[4]);
int CmnDevCap_GetFitZoom(const OEMDEV* priv);

// The model's custom-size limits in 0.1 mm (also DC_MINEXTENT/DC_MAXEXTENT).
struct CustomSizeRange {
  int32_t minWidth, maxWidth, minLength, maxLength;
};
CustomSizeRange Paper_GetCustomSizeRange(const CmnDevCap* cap);
