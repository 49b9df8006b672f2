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
  int bookletLayout;      // "BookletPrint": the driver lays booklets out, the sheet turned against the page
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

// ---- The same rules over a given capability record (null: no paper table,
// no switches), under the names the pages use.  The CmnDevCap_ forms above
// are these on the current context's record.
//
// Which way the printed sheet lies: 1 or 2, or the low byte of `orientation`
// for N-up classes above 5.  A booklet the driver imposes turns the sheet; a
// layout mode turns it once more, except for a poster.
int Paper_GetEffectiveOrientation(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
// The same without the layout-mode turn.
int Paper_GetNupOrientation(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
// 1 when the N-up layout of nOrientation lies landscape, 0 portrait, -1 for
// N-up classes above 5.
int Paper_TestLayoutOrientation(const OEMDEV* priv);
// 15 or 17: the edge an automatic binding takes on a paper.
int Paper_GetAutoBindingCode(const CmnDevCap* cap, int paperId, int orientation, const OEMDEV* priv);
// nBinding, or for the automatic binding the edge it takes.
int Paper_GetBindingCode(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
// The edge holes are punched on: the device punches along the edge the job
// binds on, so on a model that binds on any of four edges the edge is the
// one the job names for the binding (right for 1 and 5, top for 2 and 6,
// left otherwise) as 16, 17 or 15; on other models the binding code.
int Paper_GetPunchEdgeCode(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
int Paper_IsLongEdgeBinding(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
int Paper_IsDuplexShortEdge(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
int Paper_IsDuplexLongEdge(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
int Paper_IsBookletShortEdge(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
int Paper_IsBookletLongEdge(const CmnDevCap* cap, int orientation, const OEMDEV* priv);
// The media type of a tray (0x7FFF: the settings' own tray); 0 when no slot
// holds the tray.
int16_t Tray_GetMediaType(const CmnDevCap* cap, int tray, const OEMDEV* priv);
// 1 when the model names media type `media` a transparency: its media-type
// keyword is "OHP" or "OHP2" (ASCII case ignored).
bool Media_IsTransparency(const CmnDevCap* cap, int16_t media);
// The slot (0 to 9) of a tray; 10 for the automatic tray and for a tray in
// no slot.
uint8_t Tray_GetSlotIndex(const CmnDevCap* cap, int tray, const OEMDEV* priv);

// ---- Paper table, sizes and the output paper.
const DevCapPaperSize* Paper_FindEntry(const CmnDevCap* cap, int paperId);
void Cap_GetMarginRect(int32_t margins[4], const CmnDevCap* cap);
void Cap_CopyMarginRect(int32_t margins[4]);
// Size and margins (0.1 mm) of a paper id; 0 for an unknown table id.
int Paper_GetSizeAndMargins(const CmnDevCap* cap, const void* ignored, const OEMDEV* priv, int paperId,
                            int output, int32_t size[2], int32_t margins[4]);
int Paper_GetSizeAndMarginsCtx(const void* ignored, const OEMDEV* priv, int paperId, int output, int32_t size[2],
                               int32_t margins[4]);
// The paper a table paper resolves to: the first table paper whose companion
// is it; variable-size ids unchanged; 0 when nothing matches.
int Paper_ResolveId(const CmnDevCap* cap, int paperId);
int Paper_GetOutputPaperId(const CmnDevCap* cap, int paperId, int outPaperId);
int Paper_GetOutputPaperIdOf(const CmnDevCap* cap, const OEMDEV* priv);
int Paper_GetOutputPaperSize(const CmnDevCap* cap, const OEMDEV* priv, int32_t size[2]);
int Paper_IsDriverBooklet(const CmnDevCap* cap, const OEMDEV* priv);
// The companion page of a table paper (or the half of a variable size).
// Every output may be null and is cleared first.
int Paper_GetSizeInfo(const CmnDevCap* cap, int paperId, int output, const OEMDEV* priv, const char** keyword,
                      int16_t* id, FoldedPageGeometry* info, const char** extra);
int Paper_GetBookletSheetInfo(const CmnDevCap* cap, const OEMDEV* priv, const char** keyword, int16_t* id,
                              FoldedPageGeometry* info, const char** extra);
typedef FoldedPageGeometry PaperSizeInfo;
// The zoom that fits the document's printable area onto the output paper's;
// 100 when it cannot be had.
int Paper_GetFitZoom(const CmnDevCap* cap, const void* ignored, const OEMDEV* priv);
int Paper_GetFitZoomCtx(const void* ignored, const OEMDEV* priv);

// The model's custom-size limits in 0.1 mm (also DC_MINEXTENT/DC_MAXEXTENT).
struct CustomSizeRange {
  int32_t minWidth, maxWidth, minLength, maxLength;
};
CustomSizeRange Paper_GetCustomSizeRange(const CmnDevCap* cap);
