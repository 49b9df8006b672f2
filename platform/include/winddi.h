// The device driver interface between GDI and a graphics module: the records
// GDI hands a graphics module (surfaces, brushes, clips, paths, transforms,
// colour translations, fonts and strings), the module's entry table, and the
// engine services ("Eng") a module may call back.
#pragma once
#include "windef.h"
#include "wingdi.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- basic types -----------------------------------------------------------------------

DECLARE_HANDLE(HSURF);
// DHSURF and DHPDEV carry the module's own values, while HSURF and HDEV are the engine's handles
// for the same surface and device. SURFOBJ holds both pairs, so take care which side a call
// expects.
DECLARE_HANDLE(DHSURF);
DECLARE_HANDLE(DHPDEV);
DECLARE_HANDLE(HDEV);
DECLARE_HANDLE(HSEMAPHORE);
// Pointer-sized, so an array of glyph handles has 8-byte elements on this 64-bit layout, unlike
// the 4-byte ULONG indexes around it.
typedef ULONG_PTR HGLYPH;
typedef HGLYPH *PHGLYPH;
typedef ULONG FLONG;
// Two ROP2 codes in one value: the low byte mixes foreground pixels and the next byte background
// pixels. 0x0D0D is R2_COPYPEN for both.
typedef ULONG MIX;
// Two ROP3 codes in one value: the low byte applies where the mask is 1, the next byte where it is
// 0. 0xCCCC copies the source throughout; 0xAACC copies it under the mask and keeps the
// destination elsewhere.
typedef ULONG ROP4;
typedef LONG FIX;  // 28.4 fixed point
typedef LONG PTRDIFF;
typedef SHORT FWORD;
typedef FLOAT FLOATL;
typedef ULONG IDENT;
// A decimal fraction scaled by 10000, so 0.3127 is stored as 3127 and 1.0 as 10000.
typedef LONG LDECI4;

// The cast widens -1 to a full pointer-sized value, so a 32-bit 0xFFFFFFFF does not compare equal
// to it.
#define HGLYPH_INVALID ((HGLYPH)-1)
// Functions returning LONG deliver this as -1. Compare it at 32 bits: once widened to a signed
// 64-bit value, -1 no longer equals 0xFFFFFFFF.
#define FD_ERROR 0xFFFFFFFF
#define DDI_ERROR 0xFFFFFFFF
#define FIX_ONE 16
// Whole pixels to 28.4: 5 becomes 80. The four fraction bits leave 28 for the integer, so inputs
// beyond -134217728 to 134217727 do not fit.
#define LTOFX(x) ((x) << 4)
// The shift rounds down rather than toward zero: 24 (1.5) gives 1, but -24 (-1.5) gives -2.
#define FXTOL(x) ((x) >> 4)
// Rounds to the nearest pixel with halves going up. For 24 (1.5): 24 >> 3 is 3, plus 1 is 4, >> 1
// is 2. For 23 the result is 1, and for -24 (-1.5) it is -1.
#define FXTOLROUND(x) ((((x) >> 3) + 1) >> 1)

// Path points travel in this form, so (8, -8) is half a pixel right and half a pixel up, not eight
// pixels.
typedef struct _POINTFIX {
  FIX x;
  FIX y;
} POINTFIX, *PPOINTFIX;
typedef struct _RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
} RECTFX, *PRECTFX;
typedef struct _POINTE {
  FLOATL x;
  FLOATL y;
} POINTE, *PPOINTE;
// Coordinates with 36 fraction bits. The high 32 bits of such a value are the same quantity as a
// 28.4 FIX, so keeping the high part drops the extra precision.
typedef struct _POINTQF {
  LARGE_INTEGER x;
  LARGE_INTEGER y;
} POINTQF, *PPOINTQF;
// Nothing in the union says which member is valid; the user of the value must know. Reading a
// float 1.0 through `l` yields 1065353216, not 1.
typedef union _FLOAT_LONG {
  FLOATL e;
  LONG l;
} FLOAT_LONG, *PFLOAT_LONG;
// Row-vector form: x' = x*eM11 + y*eM21 + eDx and y' = x*eM12 + y*eM22 + eDy. Swapping eM12 and
// eM21 reverses a rotation.
typedef struct _XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
} XFORML, *PXFORML;
// Only the linear part of a transform; there is no translation, because a font is realised
// independently of where its glyphs land.
typedef struct _FD_XFORM {
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
} FD_XFORM, *PFD_XFORM;

// ---- colours and devices -----------------------------------------------------------------

typedef struct _CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
} CIECHROMA;

// Seven chromaticities of 12 bytes and nine 4-byte values make the 120 bytes asserted at the end
// of the header. GDIINFO embeds this record by value, so a change here moves the fields after
// ciDevice.
typedef struct _COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;

// The module fills this in DrvEnablePDEV through `pdevcaps`, for at most `cjCaps` bytes. Field
// order and widths are a binary contract between GDI and the module.
typedef struct _GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  // The field is unsigned, so the negative form is stored by wrapping and must be read back as
  // LONG. A 210 mm width is either 210 or (ULONG)-210000.
  ULONG ulHorzSize;  // millimetres (or micrometres when negative)
  ULONG ulVertSize;
  ULONG ulHorzRes;  // printable pixels
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  // Together with the resolution this gives the printable size: 4800 pixels at 600 per inch is 8
  // inches.
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  // The third value is the diagonal of the first two: 600 and 600 go with about 849.
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  // Styled cosmetic lines advance by xStyleStep/denStyleStep per pixel in x, and likewise in y.
  // Steps of 1 over a denominator of 3 make one style unit three pixels long.
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  // Distance from the paper's corner to the printable area, in device pixels. szlPhysSize is the
  // whole sheet, so it is normally larger than ulHorzRes by ulVertRes.
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  // Takes an HT_FORMAT_ value, not a BMF_ one; the two lists number the same depths differently.
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  // The pattern size applies to the three byte arrays below, one per primary, which hold cxHTPat
  // times cyHTPat entries.
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
} GDIINFO, *PGDIINFO;

// Filled next to GDIINFO in DrvEnablePDEV. Four bytes of padding follow the dither size so that
// hpalDefault lands at offset 296 on an 8-byte boundary.
typedef struct _DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  // A BMF_ format code for dithered brushes, not a bit count.
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  // Made by the module with EngCreatePalette, and the module gives it back with EngDeletePalette
  // when the device goes.
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
} DEVINFO, *PDEVINFO;

#define GDI_DRIVER_VERSION 0x4000

// Codes, not depths, with 1 left unused. 24 bpp is 6 here but 5 as BMF_24BPP, so a value cannot
// pass from one list to the other without mapping.
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define PRIMARY_ORDER_ABC 0

#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ASYNCCHANGE 0x00000800
#define GCAPS_ASYNCMOVE 0x00001000
#define GCAPS_DONTJOURNAL 0x00002000
#define GCAPS_DIRECTDRAW 0x00004000
#define GCAPS_ARBRUSHOPAQUE 0x00008000
#define GCAPS_PANNING 0x00010000
#define GCAPS_HIGHRESTEXT 0x00040000
#define GCAPS_PALMANAGED 0x00080000
#define GCAPS_DITHERONREALIZE 0x00200000
#define GCAPS_NO64BITMEMACCESS 0x00400000
#define GCAPS_FORCEDITHER 0x00800000
#define GCAPS_GRAY16 0x01000000
#define GCAPS_ICM 0x02000000
#define GCAPS_CMYKCOLOR 0x04000000
#define GCAPS_LAYERED 0x08000000
#define GCAPS_ARBRUSHTEXT 0x10000000
#define GCAPS_SCREENPRECISION 0x20000000
#define GCAPS_FONT_RASTERIZER 0x40000000
#define GCAPS_NUISANCE 0x80000000
// These bits belong in flGraphicsCaps2. Their values overlap the first set: 0x00000001 means
// GCAPS_BEZIERS in flGraphicsCaps and JPEG sources here.
#define GCAPS2_JPEGSRC 0x00000001
#define GCAPS2_SYNCFLUSH 0x00000002
#define GCAPS2_PNGSRC 0x00000008
#define GCAPS2_CHANGEGAMMARAMP 0x00000010
#define GCAPS2_ALPHACURSOR 0x00000020

// Chooses which arguments of EngCreatePalette count: an indexed palette uses the colour array,
// while bit fields use the three masks, such as 0xF800, 0x07E0 and 0x001F for 16-bit 5-6-5 pixels.
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004  // red in the low byte (as COLORREF)
#define PAL_BGR 0x00000008  // blue in the low byte (as DIB pixels)
#define PAL_CMYK 0x00000010

// ---- the module's entry table -------------------------------------------------------------

typedef struct _DRVFN {
  // The index alone decides how `pfn` is called. The pointer is stored under a generic type, so
  // the compiler cannot notice a function paired with the wrong index; its signature must match
  // the PFN_ type of that name.
  ULONG iFunc;
  PFN pfn;
} DRVFN, *PDRVFN;

// DrvEnableDriver fills this in. Entries are found by iFunc rather than by position, so their
// order is free and unsupported calls are simply left out. The table is passed by pointer and must
// outlive the call.
typedef struct tagDRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN *pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;

#define DDI_DRIVER_VERSION_NT4 0x00020000
#define DDI_DRIVER_VERSION_SP3 0x00020003
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DDI_DRIVER_VERSION_NT5_01 0x00030100
#define DDI_DRIVER_VERSION_NT5_01_SP1 0x00030101

// Fixed numbers of the interface, with holes at 9, 21, 36, 39 and 63. DrvEnableDriver has no index
// because it is the call that hands over the table.
#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvAssertMode 5L
#define INDEX_DrvOffset 6L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvCreateDeviceBitmap 10L
#define INDEX_DrvDeleteDeviceBitmap 11L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvDitherColor 13L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvPaint 17L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvSetPalette 22L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvDrawEscape 25L
#define INDEX_DrvQueryFont 26L
#define INDEX_DrvQueryFontTree 27L
#define INDEX_DrvQueryFontData 28L
#define INDEX_DrvSetPointerShape 29L
#define INDEX_DrvMovePointer 30L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvGetGlyphMode 37L
#define INDEX_DrvSynchronize 38L
#define INDEX_DrvSaveScreenBits 40L
#define INDEX_DrvGetModes 41L
#define INDEX_DrvFree 42L
#define INDEX_DrvDestroyFont 43L
#define INDEX_DrvQueryFontCaps 44L
#define INDEX_DrvLoadFontFile 45L
#define INDEX_DrvUnloadFontFile 46L
#define INDEX_DrvFontManagement 47L
#define INDEX_DrvQueryTrueTypeTable 48L
#define INDEX_DrvQueryTrueTypeOutline 49L
#define INDEX_DrvGetTrueTypeFile 50L
#define INDEX_DrvQueryFontFile 51L
#define INDEX_DrvMovePanning 52L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvSetPixelFormat 54L
#define INDEX_DrvDescribePixelFormat 55L
#define INDEX_DrvSwapBuffers 56L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_DrvGetDirectDrawInfo 59L
#define INDEX_DrvEnableDirectDraw 60L
#define INDEX_DrvDisableDirectDraw 61L
#define INDEX_DrvQuerySpoolType 62L
#define INDEX_DrvIcmCreateColorTransform 64L
#define INDEX_DrvIcmDeleteColorTransform 65L
#define INDEX_DrvIcmCheckBitmapBits 66L
#define INDEX_DrvIcmSetDeviceGammaRamp 67L
#define INDEX_DrvGradientFill 68L
#define INDEX_DrvStretchBltROP 69L
#define INDEX_DrvPlgBlt 70L
#define INDEX_DrvAlphaBlend 71L
#define INDEX_DrvSynthesizeFont 72L
#define INDEX_DrvGetSynthesizedFontFiles 73L
#define INDEX_DrvTransparentBlt 74L
#define INDEX_DrvQueryPerBandInfo 75L
#define INDEX_DrvQueryDeviceSupport 76L
// Higher than the last index named above (76), so an array sized by it has slots without a name
// here.
#define INDEX_LAST 89L

// Drawing calls a surface asks GDI to send to the module (EngAssociateSurface).
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZEACCESS 0x00004000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000
// Not the union of the bits above: HOOK_MOVEPANNING (0x800) and HOOK_SYNCHRONIZEACCESS (0x4000)
// are left out, which turns 0x3FDFF into 0x3B5FF.
#define HOOK_FLAGS 0x0003B5FF

// ---- surfaces -----------------------------------------------------------------------------

typedef struct _SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  // Size of the pixel data in bytes. For the compressed formats it is the length of the stream, as
  // no row stride describes them.
  ULONG cjBits;
  PVOID pvBits;
  // Address of the top row, so row y is at pvScan0 + y * lDelta in both orientations. A bottom-up
  // 24 bpp bitmap of 101 by 10 pixels has 304-byte rows; pvScan0 is then pvBits + 2736 and lDelta
  // is -304.
  PVOID pvScan0;
  LONG lDelta;  // bytes from one row to the next; negative for bottom-up
  // Changes when the surface's contents change, so a module can tell whether a copy it cached is
  // still current.
  ULONG iUniq;
  ULONG iBitmapFormat;
  // Test this before touching pixels: STYPE_BITMAP has memory laid out as described above, while a
  // device surface is reached through drawing calls.
  USHORT iType;
  USHORT fjBitmap;
} SURFOBJ, *PSURFOBJ;

// Format codes, not depths: 24 bpp is 5. From BMF_4RLE on the data is compressed and cannot be
// addressed by row.
#define BMF_1BPP 1L
#define BMF_4BPP 2L
#define BMF_8BPP 3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L
#define BMF_4RLE 7L
#define BMF_8RLE 8L
#define BMF_JPEG 9L
#define BMF_PNG 10L

#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020

#define STYPE_BITMAP 0L
#define STYPE_DEVICE 1L
#define STYPE_DEVBITMAP 3L

// ---- brushes ------------------------------------------------------------------------------

typedef struct _BRUSHOBJ {
  ULONG iSolidColor;  // 0xFFFFFFFF: not solid (realise it)
  // The module's own realisation of a patterned brush, kept with the brush so that it is built
  // once and reused.
  PVOID pvRbrush;
  FLONG flColorType;
} BRUSHOBJ, *PBRUSHOBJ;

#define BR_DEVICE_ICM 0x01
#define BR_HOST_ICM 0x02
#define BR_CMYKCOLOR 0x04
#define BR_ORIGCOLOR 0x08

// ---- clipping -----------------------------------------------------------------------------

typedef struct _CLIPOBJ {
  ULONG iUniq;
  // Right and bottom edges are exclusive, so (0, 0, 10, 10) covers ten pixels in both directions.
  RECTL rclBounds;
  // Decides how much work clipping takes: DC_TRIVIAL needs none, DC_RECT means rclBounds is the
  // whole clip, and DC_COMPLEX means the region must be enumerated. Drawing to rclBounds alone in
  // the last case would paint outside the region.
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
} CLIPOBJ, *PCLIPOBJ;

#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 4
#define TC_PATHOBJ 2
#define OC_BANK_CLIP 1
#define CT_RECTANGLES 0L
// Bit 0 means leftward and bit 1 upward, which is why LEFTWARDS equals LEFTDOWN and UPWARDS equals
// RIGHTUP. The order matters when a surface is copied onto itself, since rows or pixels not yet
// read must not be overwritten.
#define CD_RIGHTDOWN 0x00000000
#define CD_LEFTDOWN 0x00000001
#define CD_LEFTWARDS 0x00000001
#define CD_RIGHTUP 0x00000002
#define CD_UPWARDS 0x00000002
#define CD_LEFTUP 0x00000003
#define CD_ANY 0x00000004

// A header for a longer array. A buffer for n rectangles needs 4 + 16n bytes, so 20 of them take
// 324; sizeof alone has room for one.
typedef struct _ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
} ENUMRECTS;

// ---- paths --------------------------------------------------------------------------------

typedef struct _PATHOBJ {
  FLONG fl;
  ULONG cCurves;
} PATHOBJ, *PPATHOBJ;

#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008

// One batch of a path's points, which stay the path's property. With PD_BEGINSUBPATH the first
// point is the start position; with PD_BEZIERS the others come in threes. Seven points with both
// flags are a start and two curves.
typedef struct _PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX *pptfx;
} PATHDATA, *PPATHDATA;

#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

// Numbered like GDI's ALTERNATE and WINDING modes.
#define FP_ALTERNATEMODE 1L
#define FP_WINDINGMODE 2L

typedef struct _LINEATTRS {
  // LA_GEOMETRIC here says which member of the FLOAT_LONG unions below is valid, so test it before
  // reading a width or a style.
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;  // FLOATL for geometric lines, LONG for cosmetic ones
  FLOATL eMiterLimit;
  // Number of entries in `pstyle`, alternating dashes and gaps; LA_STARTGAP makes the first one a
  // gap.
  ULONG cstyle;
  PFLOAT_LONG pstyle;
  // How far into the dash pattern the line begins, so a pattern can run on from one stroke to the
  // next.
  FLOAT_LONG elStyleState;
} LINEATTRS, *PLINEATTRS;

#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008
#define JOIN_ROUND 0L
#define JOIN_BEVEL 1L
#define JOIN_MITER 2L
#define ENDCAP_ROUND 0L
#define ENDCAP_SQUARE 1L
#define ENDCAP_BUTT 2L

// ---- transforms and colour translation -------------------------------------------------------

typedef struct _XFORMOBJ {
  // The record reveals nothing of the matrix; read it with XFORMOBJ_iGetXform or apply it with
  // XFORMOBJ_bApplyXform.
  ULONG ulReserved;
} XFORMOBJ, *PXFORMOBJ;

// The mode also fixes the point types of XFORMOBJ_bApplyXform: LTOFX writes POINTFIX from POINTL,
// and INV_FXTOL reads POINTFIX and writes POINTL. The untyped pointers give no warning of a
// mix-up.
#define XF_LTOL 0L
#define XF_INV_LTOL 1L
#define XF_LTOFX 2L
#define XF_INV_FXTOL 3L
#define GX_IDENTITY 0L
#define GX_OFFSET 1L
#define GX_SCALE 2L
#define GX_GENERAL 3L

typedef struct _XLATEOBJ {
  ULONG iUniq;
  // Picks the cheapest route: XO_TRIVIAL leaves pixels unchanged and XO_TABLE looks them up in
  // pulXlate. Otherwise colours go through XLATEOBJ_iXlate.
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG *pulXlate;
} XLATEOBJ, *PXLATEOBJ;

#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020
// From here on these are plain selectors for XLATEOBJ_cGetPalette's `iPal`, not bits to combine
// with the flags above.
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS 4
#define XO_DESTBITFIELDS 5

typedef struct _BLENDOBJ {
  BLENDFUNCTION BlendFunction;
} BLENDOBJ, *PBLENDOBJ;

// ---- fonts and strings ----------------------------------------------------------------------

typedef struct _FONTOBJ {
  // Identifies this realisation of the font, which makes it a key for glyphs a module has cached
  // or downloaded.
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  // Room for a module that draws with the font, while pvProducer belongs to the one that supplies
  // it. What hangs here is released in DrvDestroyFont.
  PVOID pvConsumer;
  PVOID pvProducer;
} FONTOBJ, *PFONTOBJ;

#define FO_TYPE_RASTER RASTER_FONTTYPE
#define FO_TYPE_DEVICE DEVICE_FONTTYPE
#define FO_TYPE_TRUETYPE TRUETYPE_FONTTYPE
#define FO_TYPE_OPENTYPE 0x8
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000
#define FO_CFF 0x00100000
#define FO_POSTSCRIPT 0x00200000
#define FO_MULTIPLEMASTER 0x00400000
#define FO_VERT_FACE 0x00800000
#define FO_DBCS_FONT 0x01000000

// FONTOBJ_cGetGlyphs modes.
#define FO_HGLYPHS 0L
#define FO_GLYPHBITS 1L
#define FO_PATHOBJ 2L

// Variable length: the rows follow in `aj`. A glyph 13 pixels wide takes 2 bytes a row, so 10 rows
// take 20 bytes. Surface rows are padded to 4 bytes instead, so the two cannot share a stride.
typedef struct _GLYPHBITS {
  POINTL ptlOrigin;  // of the bitmap's top-left, from the glyph's origin
  SIZEL sizlBitmap;
  BYTE aj[1];  // 1 bpp rows, each padded to a byte
} GLYPHBITS;

// Carries no tag; the requested mode (bitmap or path) tells which pointer is valid.
typedef union _GLYPHDEF {
  GLYPHBITS *pgb;
  PATHOBJ *ppo;
} GLYPHDEF;

typedef struct _GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF *pgdf;
  POINTL ptl;
} GLYPHPOS, *PGLYPHPOS;

// Widths are 28.4 along the baseline. fxAB is the A space plus the ink width, so the trailing
// space is fxD - fxAB: with fxD 160, fxA 16 and fxAB 144 the advance is 10 pixels, the ink 8 and
// the trailing space 1.
typedef struct _GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
} GLYPHDATA;

typedef struct _STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  // Nonzero for a constant advance. Positions after the first glyph are then computed from it
  // instead of being read from the glyph array.
  ULONG ulCharInc;
  RECTL rclBkGround;
  // Null when the glyphs are not available in one piece; STROBJ_bEnum then delivers them in
  // batches.
  GLYPHPOS *pgp;
  LPWSTR pwszOrg;
} STROBJ, *PSTROBJ;

#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000

// A self-contained block: names and tables follow the record, and the `dp` fields are byte offsets
// from its start. That lets the block be copied whole, provided cjThis covers the trailing data.
typedef struct _IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;
  PTRDIFF dpwszUniqueName;
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  // The scale of the other `fwd` measures. With 2048 units per em, a height of 1434 comes to about
  // 70 pixels at an em of 100 pixels.
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
} IFIMETRICS, *PIFIMETRICS;

#define FM_INFO_TECH_TRUETYPE 0x00000001
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_4BPP 0x00000040
#define FM_INFO_8BPP 0x00000080
#define FM_INFO_16BPP 0x00000100
#define FM_INFO_24BPP 0x00000200
#define FM_INFO_32BPP 0x00000400
#define FM_INFO_INTEGER_WIDTH 0x00000800
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_TECH_MM 0x00004000
#define FM_INFO_RETURNS_OUTLINES 0x00008000
#define FM_INFO_RETURNS_STROKES 0x00010000
#define FM_INFO_RETURNS_BITMAPS 0x00020000
#define FM_INFO_DSIG 0x00040000
#define FM_INFO_RIGHT_HANDED 0x00080000
#define FM_INFO_INTEGRAL_SCALING 0x00100000
#define FM_INFO_90DEGREE_ROTATIONS 0x00200000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00400000
#define FM_INFO_DO_NOT_ENUMERATE 0x00800000
#define FM_INFO_ISOTROPIC_SCALING_ONLY 0x01000000
#define FM_INFO_ANISOTROPIC_SCALING_ONLY 0x02000000
#define FM_INFO_TECH_CFF 0x04000000
#define FM_INFO_FAMILY_EQUIV 0x08000000
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000
#define FM_INFO_NONNEGATIVE_AC 0x20000000
#define FM_INFO_IGNORE_TC_RA_ABLE 0x40000000
#define FM_INFO_TECH_TYPE1 0x80000000

#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINED 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

// Maps consecutive characters from wcLow on to glyph handles. A run with wcLow 0x20 and 95 glyphs
// covers 0x20 to 0x7E, and 'A' (0x41) is phg[33].
typedef struct _WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH *phg;
} WCRUN, *PWCRUN;

// One run is already counted in sizeof. The header before `awcrun` is 16 bytes and a run is
// another 16, so three runs need 64 bytes, before any handle arrays.
typedef struct _FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
} FD_GLYPHSET, *PFD_GLYPHSET;

#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004

typedef struct _FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  // The common advance of a fixed-pitch font; 0 when advances differ from glyph to glyph.
  LONG lD;
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  // Largest size of one glyph's bitmap record. Callers size buffers by it, so too small a value
  // leads to an overrun.
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
} FD_DEVICEMETRICS, *PFD_DEVICEMETRICS;

// QFD_ values are modes of DrvQueryFontData and QFT_ values modes of DrvQueryFontTree. Both start
// at 1, so a mix-up selects a different query instead of failing.
#define QFD_GLYPHANDBITMAP 1L
#define QFD_GLYPHANDOUTLINE 2L
#define QFD_MAXEXTENTS 3L
#define QFT_LIGATURES 1L
#define QFT_KERNPAIRS 2L
#define QFT_GLYPHSET 3L

// DrvEndDoc flags.
#define ED_ABORTDOC 0x00000001

// EngAllocMem flags.
#define FL_ZERO_MEMORY 0x00000001
#define FL_NONPAGED_MEMORY 0x00000002

// ---- the entry points of a graphics module ------------------------------------------------

typedef BOOL(APIENTRY *PFN_DrvEnableDriver)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA *pded);
// Creates the module's device from a DEVMODE and answers its own handle, or null on failure.
// `cjCaps` and `cjDevInfo` bound what may be written to the two records.
typedef DHPDEV(APIENTRY *PFN_DrvEnablePDEV)(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF *phsurfPatterns,
                                             ULONG cjCaps, ULONG *pdevcaps, ULONG cjDevInfo, DEVINFO *pdi,
                                             HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver);
// Delivers the engine's handle for the finished device, which the module keeps for later engine
// calls such as EngAssociateSurface.
typedef VOID(APIENTRY *PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
// Lets the new device take over state from the old one when a document changes its settings
// between pages; both exist during the call.
typedef BOOL(APIENTRY *PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef VOID(APIENTRY *PFN_DrvDisablePDEV)(DHPDEV dhpdev);
typedef HSURF(APIENTRY *PFN_DrvEnableSurface)(DHPDEV dhpdev);
// Undoes DrvEnableSurface and runs before DrvDisablePDEV, since the surface depends on the device.
typedef VOID(APIENTRY *PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef VOID(APIENTRY *PFN_DrvDisableDriver)(VOID);
typedef BOOL(APIENTRY *PFN_DrvStartDoc)(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId);
// Also the way out of a cancelled job: ED_ABORTDOC in `fl` marks a document that is not to be
// completed.
typedef BOOL(APIENTRY *PFN_DrvEndDoc)(SURFOBJ *pso, FLONG fl);
typedef BOOL(APIENTRY *PFN_DrvStartPage)(SURFOBJ *pso);
typedef BOOL(APIENTRY *PFN_DrvSendPage)(SURFOBJ *pso);
// Receives the origin of the first band. After a band is drawn DrvNextBand sends it and gives the
// next origin, with (-1, -1) ending the page.
typedef BOOL(APIENTRY *PFN_DrvStartBanding)(SURFOBJ *pso, POINTL *pptl);
typedef BOOL(APIENTRY *PFN_DrvNextBand)(SURFOBJ *pso, POINTL *pptl);
typedef ULONG(APIENTRY *PFN_DrvEscape)(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
// Reached through BRUSHOBJ_pvGetRbrush when a brush has no realisation yet. The function stores
// its result in memory from BRUSHOBJ_pvAllocRbrush.
typedef BOOL(APIENTRY *PFN_DrvRealizeBrush)(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask,
                                             XLATEOBJ *pxlo, ULONG iHatch);
// Source, mask and brush may be null when `rop4` does not use them, so examine the operation
// before reading them.
typedef BOOL(APIENTRY *PFN_DrvBitBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                       RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                                       POINTL *pptlBrush, ROP4 rop4);
typedef BOOL(APIENTRY *PFN_DrvCopyBits)(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                         RECTL *prclDest, POINTL *pptlSrc);
// The target rectangle may have its edges swapped, which asks for a mirrored picture; the source
// rectangle is in normal order.
typedef BOOL(APIENTRY *PFN_DrvStretchBlt)(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                           XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest,
                                           RECTL *prclSrc, POINTL *pptlMask, ULONG iMode);
typedef BOOL(APIENTRY *PFN_DrvStretchBltROP)(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                              XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                                              RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask, ULONG iMode,
                                              BRUSHOBJ *pbo, ROP4 rop4);
// `ulMode` decides whether `pMesh` holds rectangles or triangles, and `nMesh` counts those
// elements, not bytes.
typedef BOOL(APIENTRY *PFN_DrvGradientFill)(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex,
                                             ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL *prclExtents,
                                             POINTL *pptlDitherOrg, ULONG ulMode);
// Three corners in 28.4 define the target; the fourth is B + C - A. Corners (0, 0), (10, 0) and
// (2, 5) give (12, 5).
typedef BOOL(APIENTRY *PFN_DrvPlgBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMsk, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                        COLORADJUSTMENT *pca, POINTL *pptlBrushOrg, POINTFIX *pptfx, RECTL *prcl,
                                        POINTL *pptl, ULONG iMode);
typedef BOOL(APIENTRY *PFN_DrvAlphaBlend)(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                           RECTL *prclDest, RECTL *prclSrc, BLENDOBJ *pBlendObj);
// A non-null `prclOpaque` is filled with the opaque brush before the glyphs are drawn; the reverse
// order would erase them.
typedef BOOL(APIENTRY *PFN_DrvTextOut)(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                                        RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                                        MIX mix);
typedef BOOL(APIENTRY *PFN_DrvPaint)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                                         MIX mix, FLONG flOptions);
typedef BOOL(APIENTRY *PFN_DrvStrokePath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                                           POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvStrokeAndFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                                  BRUSHOBJ *pboStroke, LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                                  POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions);
// The end point itself is not drawn, so joined segments do not touch their common pixel twice.
typedef BOOL(APIENTRY *PFN_DrvLineTo)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                                       RECTL *prclBounds, MIX mix);
typedef ULONG(APIENTRY *PFN_DrvGetGlyphMode)(DHPDEV dhpdev, FONTOBJ *pfo);
typedef PIFIMETRICS(APIENTRY *PFN_DrvQueryFont)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR *pid);
typedef PVOID(APIENTRY *PFN_DrvQueryFontTree)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode,
                                               ULONG_PTR *pid);
// With no output buffer it answers the size needed. A failure is FD_ERROR, seen as -1 in the LONG
// result.
typedef LONG(APIENTRY *PFN_DrvQueryFontData)(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH hg, GLYPHDATA *pgd,
                                              PVOID pv, ULONG cjSize);
typedef VOID(APIENTRY *PFN_DrvDestroyFont)(FONTOBJ *pfo);

// ---- engine services --------------------------------------------------------------------------

// Memory.
PVOID APIENTRY EngAllocMem(ULONG fl, ULONG cj, ULONG tag);
// Takes memory from EngAllocMem; blocks from EngAllocUserMem go back through EngFreeUserMem.
VOID APIENTRY EngFreeMem(PVOID pv);
PVOID APIENTRY EngAllocUserMem(SIZE_T cj, ULONG tag);
VOID APIENTRY EngFreeUserMem(PVOID pv);

// Semaphores.
HSEMAPHORE APIENTRY EngCreateSemaphore(VOID);
VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem);
VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem);
VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem);

// Modules, resources and mapped files.
HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
// The answer points into the loaded module, so it is valid until EngFreeModule.
PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);
VOID APIENTRY EngFreeModule(HANDLE h);
// `piFile` receives the mapping's identity, which EngUnmapFile needs; the returned address will
// not do.
PVOID APIENTRY EngMapFile(LPWSTR pwsz, ULONG cjSize, ULONG_PTR *piFile);
BOOL APIENTRY EngUnmapFile(ULONG_PTR iFile);

// The printer.
BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// When the buffer is too small the call fails and `pcbNeeded` gives the size for a second try.
BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                 LPDWORD pcbNeeded);

// Palettes.
HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG *pulColors, FLONG flRed, FLONG flGreen,
                                   FLONG flBlue);
BOOL APIENTRY EngDeletePalette(HPALETTE hpal);

// Surfaces.
HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Makes a surface without pixel memory of its own, so drawing has to reach the module through the
// hooks set by EngAssociateSurface.
HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
HBITMAP APIENTRY EngCreateDeviceBitmap(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
// Ties a surface to its device and chooses by HOOK_ bits which drawing calls reach the module; the
// others are left to the engine.
BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf);
// Turns a handle into the record that drawing calls take. Pair it with EngUnlockSurface, and
// unlock before EngDeleteSurface.
SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf);
VOID APIENTRY EngUnlockSurface(SURFOBJ *pso);
BOOL APIENTRY EngDeleteSurface(HSURF hsurf);
BOOL APIENTRY EngEraseSurface(SURFOBJ *pso, RECTL *prcl, ULONG iColor);

// Drawing on engine-managed surfaces (and the fall-backs of unhooked calls).
BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
                        ROP4 rop4);
BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                          POINTL *pptlSrc);
BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                            COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                            POINTL *pptlMask, ULONG iMode);
BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                               COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                               POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4);
BOOL APIENTRY EngGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex, ULONG nVertex,
                              PVOID pMesh, ULONG nMesh, RECTL *prclExtents, POINTL *pptlDitherOrg, ULONG ulMode);
BOOL APIENTRY EngAlphaBlend(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                            RECTL *prclSrc, BLENDOBJ *pBlendObj);
BOOL APIENTRY EngPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix);
BOOL APIENTRY EngLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL *prclBounds, MIX mix);
BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                            POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix);
BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix,
                          FLONG flOptions);
BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pboStroke,
                                   LINEATTRS *plineattrs, BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions);
BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                         RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);

// Paths and clips made by a module.
PATHOBJ *APIENTRY EngCreatePath(VOID);
VOID APIENTRY EngDeletePath(PATHOBJ *ppo);
CLIPOBJ *APIENTRY EngCreateClip(VOID);
VOID APIENTRY EngDeleteClip(CLIPOBJ *pco);

// Glyph sets.
FD_GLYPHSET *APIENTRY EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars);

// ---- object services ---------------------------------------------------------------------------

PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj);
// Answers the existing realisation or has DrvRealizeBrush make one; null means that failed.
PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo);
ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo);

// Starts the enumeration over and must come before CLIPOBJ_bEnum. When more than `cLimit`
// rectangles are counted the answer is 0xFFFFFFFF, not a count.
ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// TRUE means more remain. The batch that comes with FALSE still has to be drawn, and a batch may
// hold no rectangles, so loop on the answer rather than on the count.
BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul);
// The path is a new object that the caller releases with EngDeletePath.
PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco);

VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo);
// As with clips, FALSE comes together with the last batch; a loop that stops before using it loses
// the end of the path.
BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd);
VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx);
BOOL APIENTRY PATHOBJ_bMoveTo(PATHOBJ *ppo, POINTFIX ptfx);
BOOL APIENTRY PATHOBJ_bPolyLineTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx);
// Points come in threes (two controls and an end), starting from the current position, so `cptfx`
// must be a multiple of 3.
BOOL APIENTRY PATHOBJ_bPolyBezierTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx);
BOOL APIENTRY PATHOBJ_bCloseFigure(PATHOBJ *ppo);

ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *pxo, XFORML *pxform);
BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor);
ULONG *APIENTRY XLATEOBJ_piVector(XLATEOBJ *pxlo);
ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ *pxlo, ULONG iPal, ULONG cPal, ULONG *pPal);

IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo);
XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo);
ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg, PVOID *ppvGlyph);
PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ *pfo, ULONG *pcjFile);
// With a null array it answers the number of handles, which sizes the array for a second call.
ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ *pfo, HGLYPH *phg);
FD_GLYPHSET *APIENTRY FONTOBJ_pfdg(FONTOBJ *pfo);

VOID APIENTRY STROBJ_vEnumStart(STROBJ *pstro);
// Answers TRUE while more glyphs remain, so the `*pc` glyphs returned with FALSE must be drawn
// too.
BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos);
BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos);
DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ *pstro);

#ifdef __cplusplus
}
#endif

// These checks hold the records to the 64-bit layout shared by separately built modules. A changed
// field type, order or packing stops the build here rather than corrupting data at run time.
static_assert(sizeof(COLORINFO) == 120, "COLORINFO");
static_assert(sizeof(GDIINFO) == 320, "GDIINFO");
static_assert(sizeof(DEVINFO) == 312, "DEVINFO");
static_assert(sizeof(FD_DEVICEMETRICS) == 124, "FD_DEVICEMETRICS");
static_assert(sizeof(WCRUN) == 16, "WCRUN");
static_assert(sizeof(DRVFN) == 16, "DRVFN");
static_assert(sizeof(SURFOBJ) == 80, "SURFOBJ");
static_assert(sizeof(CLIPOBJ) == 24, "CLIPOBJ");
static_assert(sizeof(GLYPHPOS) == 24, "GLYPHPOS");
static_assert(sizeof(GLYPHDATA) == 72, "GLYPHDATA");
// The offsets catch what a total size can miss, such as two changes that cancel out or a shift
// absorbed by trailing padding.
static_assert(offsetof(DEVINFO, hpalDefault) == 296, "DEVINFO.hpalDefault");
static_assert(offsetof(GDIINFO, ciDevice) == 108, "GDIINFO.ciDevice");
