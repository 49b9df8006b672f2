// GDI records and declarations.  The public DEVMODE lives here with its
// exact Windows layout, since every module, the spooler and applications
// exchange it.
#pragma once
#include "windef.h"

// Counted in WCHARs, not bytes: 32 of them take 64 bytes, which puts dmSpecVersion at offset 64. A
// changed count moves every later member and breaks the asserts below the record.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#pragma pack(push, 2)
// At 2-byte packing the members land where natural alignment would put them too; what changes is
// the alignment of the record itself, which drops to 2. A structure that embeds a DEVMODEW may
// therefore start it at any even offset, so don't assume a 4-byte boundary.
typedef struct _devicemodeW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  // Counts the public part only. Driver-private data starts dmSize bytes from the beginning of the
  // record, so a whole block is dmSize + dmDriverExtra: with 220 and 100, a copy must move 320
  // bytes. sizeof(DEVMODEW) alone would cut off the private tail.
  WORD dmSize;
  WORD dmDriverExtra;
  // Holds the DM_ bits that tell which members carry a value. A member whose bit is clear is to be
  // ignored whatever it contains, so setting a member without its bit has no effect on a reader
  // that honours the mask.
  DWORD dmFields;
  // Printer and display settings share 16 bytes: eight shorts on one side, an 8-byte POINTL and
  // two DWORDs on the other. Writing dmPosition therefore overwrites dmOrientation to
  // dmPaperWidth. Neither side may grow, or dmColor would leave offset 92.
  union {
    struct {
      short dmOrientation;
      short dmPaperSize;
      // Length and width are in tenths of a millimetre, so A4 is 2970 by 2100. A short ends at
      // 32767, which limits a custom sheet to about 3.27 metres.
      short dmPaperLength;
      short dmPaperWidth;
      short dmScale;
      short dmCopies;
      short dmDefaultSource;
      // Negative values are the DMRES_ grades; a positive value is a resolution in dots per inch.
      // When dmYResolution is also given, this one is the horizontal resolution.
      short dmPrintQuality;
    };
    struct {
      POINTL dmPosition;
      DWORD dmDisplayOrientation;
      DWORD dmDisplayFixedOutput;
    };
  };
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  // Five shorts from offset 92 end at 102, where the name begins; its 32 WCHARs end at 166.
  // dmLogPixels fills the two bytes up to 168, so the DWORDs that follow stay 4-byte aligned
  // without padding.
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  };
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
} DEVMODEW, *PDEVMODEW, *NPDEVMODEW, *LPDEVMODEW;
#pragma pack(pop)
typedef DEVMODEW DEVMODE, *PDEVMODE, *LPDEVMODE;

// These asserts pin the layout at compile time, since a shifted member would otherwise show up
// only as wrong settings in exchanged records. The last member starts at 216 and takes 4 bytes,
// giving 220. The asserts without a message need C++17 or C23.
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW is 220 bytes");
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmNup) == 180);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200);
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);

// Goes into dmSpecVersion and names the layout of the public part; the driver's own version
// belongs in dmDriverVersion.
#define DM_SPECVERSION 0x0401

// One bit per setting, to be ORed into dmFields: orientation, paper size and copies together give
// 0x00000103. The bits don't follow the member order throughout (DM_NUP is 0x40, though dmNup sits
// near the end), so a mask can't be worked out from a member's position.
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
// This bit, DM_DISPLAYORIENTATION and DM_DISPLAYFIXEDOUTPUT refer to the display side of the
// union. Setting them together with paper bits such as DM_ORIENTATION would claim two meanings for
// the same bytes.
#define DM_POSITION 0x00000020L
#define DM_NUP 0x00000040L
#define DM_DISPLAYORIENTATION 0x00000080L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L
#define DM_LOGPIXELS 0x00020000L
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFLAGS 0x00200000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define DM_ICMMETHOD 0x00800000L
#define DM_ICMINTENT 0x01000000L
#define DM_MEDIATYPE 0x02000000L
#define DM_DITHERTYPE 0x04000000L
#define DM_PANNINGWIDTH 0x08000000L
#define DM_PANNINGHEIGHT 0x10000000L
#define DM_DISPLAYFIXEDOUTPUT 0x20000000L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

// Values for dmPaperSize. The numbering has gaps (48, 49, 54 and 75 to 87, for example), so a loop
// over the range must expect numbers without a name here.
#define DMPAPER_LETTER 1
#define DMPAPER_LETTERSMALL 2
#define DMPAPER_TABLOID 3
#define DMPAPER_LEDGER 4
#define DMPAPER_LEGAL 5
#define DMPAPER_STATEMENT 6
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A4SMALL 10
#define DMPAPER_A5 11
#define DMPAPER_B4 12
#define DMPAPER_B5 13
#define DMPAPER_FOLIO 14
#define DMPAPER_QUARTO 15
#define DMPAPER_10X14 16
#define DMPAPER_11X17 17
#define DMPAPER_NOTE 18
#define DMPAPER_ENV_9 19
#define DMPAPER_ENV_10 20
#define DMPAPER_ENV_11 21
#define DMPAPER_ENV_12 22
#define DMPAPER_ENV_14 23
#define DMPAPER_CSHEET 24
#define DMPAPER_DSHEET 25
#define DMPAPER_ESHEET 26
#define DMPAPER_ENV_DL 27
#define DMPAPER_ENV_C5 28
#define DMPAPER_ENV_C3 29
#define DMPAPER_ENV_C4 30
#define DMPAPER_ENV_C6 31
#define DMPAPER_ENV_C65 32
#define DMPAPER_ENV_B4 33
#define DMPAPER_ENV_B5 34
#define DMPAPER_ENV_B6 35
#define DMPAPER_ENV_ITALY 36
#define DMPAPER_ENV_MONARCH 37
#define DMPAPER_ENV_PERSONAL 38
#define DMPAPER_FANFOLD_US 39
#define DMPAPER_FANFOLD_STD_GERMAN 40
#define DMPAPER_FANFOLD_LGL_GERMAN 41
#define DMPAPER_ISO_B4 42
#define DMPAPER_JAPANESE_POSTCARD 43
#define DMPAPER_9X11 44
#define DMPAPER_10X11 45
#define DMPAPER_15X11 46
#define DMPAPER_ENV_INVITE 47
#define DMPAPER_LETTER_EXTRA 50
#define DMPAPER_LEGAL_EXTRA 51
#define DMPAPER_TABLOID_EXTRA 52
#define DMPAPER_A4_EXTRA 53
#define DMPAPER_A4_TRANSVERSE 55
#define DMPAPER_LETTER_PLUS 59
#define DMPAPER_A4_PLUS 60
#define DMPAPER_A5_TRANSVERSE 61
#define DMPAPER_A3_EXTRA 63
#define DMPAPER_A5_EXTRA 64
#define DMPAPER_B5_EXTRA 65
#define DMPAPER_A2 66
#define DMPAPER_A3_TRANSVERSE 67
#define DMPAPER_DBL_JAPANESE_POSTCARD 69
#define DMPAPER_A6 70
#define DMPAPER_JENV_KAKU2 71
#define DMPAPER_JENV_KAKU3 72
#define DMPAPER_JENV_CHOU3 73
#define DMPAPER_JENV_CHOU4 74
#define DMPAPER_B6_JIS 88
#define DMPAPER_12X11 90
#define DMPAPER_JENV_YOU4 91
#define DMPAPER_P16K 93
#define DMPAPER_P32K 94
#define DMPAPER_P32KBIG 95
// Device-specific paper numbers start here, which keeps them apart from the predefined ones. The
// other _USER constants below draw the same boundary for bins, colour matching, media and
// dithering.
#define DMPAPER_USER 256

// FIRST, UPPER and ONLYONE are all 1, and LAST equals FORMSOURCE at 15. Two names with one value
// can't both be case labels in a switch. 12 and 13 have no name in this list.
#define DMBIN_FIRST 1
#define DMBIN_UPPER 1
#define DMBIN_ONLYONE 1
#define DMBIN_LOWER 2
#define DMBIN_MIDDLE 3
#define DMBIN_MANUAL 4
#define DMBIN_ENVELOPE 5
#define DMBIN_ENVMANUAL 6
#define DMBIN_AUTO 7
#define DMBIN_TRACTOR 8
#define DMBIN_SMALLFMT 9
#define DMBIN_LARGEFMT 10
#define DMBIN_LARGECAPACITY 11
#define DMBIN_CASSETTE 14
#define DMBIN_FORMSOURCE 15
#define DMBIN_LAST 15
#define DMBIN_USER 256

// Negative so that they can share dmPrintQuality with real resolutions: -4 asks for high quality,
// 600 for 600 dots per inch. Check the sign before using the value in arithmetic.
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

// VERTICAL turns the sheet on its long edge and HORIZONTAL on its short edge. Like the colour
// values, these start at 1, so a zeroed member matches none of them.
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3

#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4

// Zero is a real choice here, unlike in the neighbouring groups. Only DM_COLLATE in dmFields
// separates "don't collate" from a member nobody has set.
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

#define DMNUP_SYSTEM 1
#define DMNUP_ONEUP 2

#define DMICMMETHOD_NONE 1
#define DMICMMETHOD_SYSTEM 2
#define DMICMMETHOD_DRIVER 3
#define DMICMMETHOD_DEVICE 4
#define DMICMMETHOD_USER 256

#define DMICM_SATURATE 1
#define DMICM_CONTRAST 2
#define DMICM_COLORIMETRIC 3
#define DMICM_ABS_COLORIMETRIC 4
#define DMICM_USER 256

#define DMMEDIA_STANDARD 1
#define DMMEDIA_TRANSPARENCY 2
#define DMMEDIA_GLOSSY 3
#define DMMEDIA_USER 256

#define DMDITHER_NONE 1
#define DMDITHER_COARSE 2
#define DMDITHER_FINE 3
#define DMDITHER_LINEART 4
#define DMDITHER_ERRORDIFFUSION 5
#define DMDITHER_GRAYSCALE 10
#define DMDITHER_USER 256

// ---------------------------------------------------------------------------
// Screen GDI: device contexts, bitmaps, pens, brushes, fonts, regions,
// palettes and drawing.

#define CLR_INVALID 0xFFFFFFFF
// Meant for DWORD or UINT results. Where long has 64 bits this constant is 4294967295, and an int
// of -1 widens to -1, so comparing an int result with it would not match.
#define GDI_ERROR 0xFFFFFFFFL
// The step through LONG_PTR extends -1 to pointer width, so every bit of the handle is set. Going
// through a 32-bit unsigned value would leave the upper half zero on a 64-bit target and never
// compare equal.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
// The top byte marks the kind of colour: 0x01 here for a palette index, 0x02 above for the nearest
// palette match. The WORD cast keeps a large or negative index out of that byte: 0x10005 becomes
// 0x01000005.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
// A memory DC reports this type and not OBJ_DC. A test for "is this a device context" has to
// accept OBJ_DC, OBJ_METADC, OBJ_MEMDC and OBJ_ENHMETADC.
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// Index 9 has no name, so the stock objects can't be walked as one unbroken range.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// Unlike the fixed-colour stock objects, this brush and DC_PEN take their colour from the DC they
// are selected into, as set with SetDCBrushColor and SetDCPenColor.
#define DC_BRUSH 18
#define DC_PEN 19

// Ternary raster operations.
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 are a truth table over pattern 0xF0, source 0xCC and destination 0xAA. SRCPAINT is
// 0xCC | 0xAA = 0xEE, SRCAND is 0xCC & 0xAA = 0x88 and SRCINVERT is 0xCC ^ 0xAA = 0x66. The low
// word belongs to the code as well, so pass the constants whole.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
// No source bit enters this result, nor those of PATINVERT, DSTINVERT, BLACKNESS and WHITENESS, so
// they suit PatBlt. PATPAINT does read the source: 0xF0 | ~0xCC | 0xAA = 0xFB.
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// This and CAPTUREBLT are flags to OR onto an operation, not operations. SRCCOPY | CAPTUREBLT is
// 0x40CC0020, so code that compares a raster operation with SRCCOPY must mask them off first.
#define NOMIRRORBITMAP 0x80000000
#define CAPTUREBLT 0x40000000

// Binary raster operations for pens and brushes.
#define R2_BLACK 1
// Each code is a four-bit truth table plus one, with the pen as 1100 and the destination as 1010.
// R2_COPYPEN is 13 - 1 = 1100, the pen itself; R2_XORPEN is 7 - 1 = 0110; R2_NOP is 11 - 1 = 1010,
// the unchanged destination.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Background modes, fill modes, stretch modes, graphics modes.
#define TRANSPARENT 1
// The groups here reuse the same small numbers: OPAQUE, WINDING, WHITEONBLACK and GM_ADVANCED are
// all 2. The compiler can't notice when a mode is handed to the wrong setter.
#define OPAQUE 2
#define ALTERNATE 1
#define WINDING 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
// Averages source pixels instead of dropping them. Selecting this mode can misalign the brush, so
// callers follow SetStretchBltMode with SetBrushOrgEx.
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
#define GM_COMPATIBLE 1
// SetWorldTransform needs this mode. A DC must also be back at the identity transform before it
// can return to GM_COMPATIBLE.
#define GM_ADVANCED 2

// Map modes.
#define MM_TEXT 1
// LOMETRIC to TWIPS fix the unit and let y grow upwards, while MM_TEXT counts device pixels with y
// growing downwards. The window and viewport extents can be chosen by the caller only in
// MM_ISOTROPIC and MM_ANISOTROPIC.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Text alignment.
#define TA_NOUPDATECP 0
// Alignment is a set of fields, not of independent bits: TA_CENTER (6) contains TA_RIGHT (2), and
// TA_BASELINE (24) contains TA_BOTTOM (8). Test with (align & TA_CENTER) == TA_CENTER; a plain
// align & TA_RIGHT is true for centred text as well. Centre and baseline together give 30.
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
// With this option the dx array holds a horizontal and a vertical step per character, so it needs
// 2 * count entries. Five characters take ten values.
#define ETO_PDY 0x2000
#define ETO_RTLREADING 0x0080
#define ETO_IGNORELANGUAGE 0x1000

// Regions.
#define ERROR 0
// Region calls that return int answer with this scale, where 0 is failure and an empty region is
// the success value 1. A test for nonzero therefore tells whether the call worked, not whether
// anything is left to draw.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
// For CombineRgn this copies the first source and ignores the second. For ExtSelectClipRgn it is
// the mode in which a null region is accepted, and it then removes the clipping.
#define RGN_COPY 5

// Pens.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// An extended pen style packs four fields, each read through its mask. PS_GEOMETRIC |
// PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is 0x00012201. The round cap, the round join and the
// cosmetic type are zero, so they can only be detected by masking and comparing.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Brushes.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
// The style decides how lbHatch in LOGBRUSH is read: an HS_ value for BS_HATCHED, a bitmap handle
// for BS_PATTERN, and a pointer to a packed DIB here.
#define BS_DIBPATTERNPT 6
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Bitmaps and DIBs.
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit indices into the palette selected in the DC, not RGBQUADs.
// The table shrinks from 4 to 2 bytes per entry, which moves the pixels in a packed DIB.
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// Device capabilities.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
// Sizes are in millimetres, whereas HORZRES and VERTRES count pixels.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
// Covers the whole sheet in device units, margins included, while HORZRES covers only the
// printable part. PHYSICALOFFSETX is the distance from the sheet's edge to that part: to place
// something 300 units from the edge with an offset of 100, draw at x = 200.
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
// The vertical index comes before the horizontal one here, the reverse of HORZRES and VERTRES.
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
// Answers to TECHNOLOGY. They share their prefix and their numbers with the DrawText flags further
// down (DT_RASDISPLAY and DT_CENTER are both 1), so a mix-up compiles silently.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
// Bits of the RASTERCAPS answer, to be tested one by one with &.
#define RC_BITBLT 1
#define RC_BANDING 2
#define RC_SCALING 4
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Fonts.
#define LF_FACESIZE 32
// Both face sizes include the terminating null, so a face name has at most 31 characters and a
// full name 63.
#define LF_FULLFACESIZE 64
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family takes the high four bits and the pitch the low two of lfPitchAndFamily, so FF_SWISS |
// VARIABLE_PITCH is 0x22. Mask with 0xF0 before comparing families.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)
// The name reads the wrong way round: in tmPitchAndFamily a set bit means variable pitch, and a
// clear one means fixed pitch.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// Blue comes first in memory, while a COLORREF keeps red in its low byte. Pure red is 0x00FF0000
// when this record is read as a little-endian DWORD but 0x000000FF as a COLORREF, so one can't be
// cast to the other.
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE;

// Four LONGs and two WORDs take 20 bytes, 4 bytes of padding align the pointer, and 8 bytes of
// pointer make 32. The assert thus holds only with 8-byte pointers and 4-byte LONGs.
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;
static_assert(sizeof(BITMAP) == 32, "BITMAP");

// DIB rows are padded to whole DWORDs: the stride is ((biWidth * biBitCount + 31) / 32) * 4. Ten
// pixels at 24 bits give (240 + 31) / 32 = 8 DWORDs, so 32 bytes rather than 30.
typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // The sign gives the row order: positive means the bottom row comes first in memory, negative
  // means the top row does. Use the absolute value when computing sizes.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero means the full table for the depth, so an 8-bit image with 0 here has 256 entries. Code
  // that sizes the table must treat zero separately.
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");

// The one-entry array marks where a colour table of variable length starts. sizeof gives 44, but
// an 8-bit image with a full table needs 40 + 256 * 4 = 1064 bytes, so allocate by entry count.
typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Counted from the start of this header, not from the end of the info header. An 8-bit file with
  // a full colour table has its pixels at 14 + 40 + 1024 = 1078.
  DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER");

// Begins with a plain BITMAP, so GetObjectW can serve both: asked for sizeof(BITMAP) bytes it
// gives just that part, and asked for the full size it also describes the DIB section.
typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // Only x is used as the width; y carries no meaning.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Pointer-sized because it may have to carry a handle or an address; storing it in 32 bits would
  // truncate either on a 64-bit target.
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGFONTW {
  // The sign selects what is measured: negative asks for the character height, positive for the
  // cell height including internal leading, and 0 for a default. A 12-point font at 96 dots per
  // inch is -(12 * 96 / 72) = -16.
  LONG lfHeight;
  LONG lfWidth;
  // In tenths of a degree, counterclockwise, so 900 makes the text run upwards.
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT, *PLOGFONT, *LPLOGFONT;
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW");

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC, *LPTEXTMETRIC;

// Repeats the members of TEXTMETRICW in the same order before adding its own. Keep both in step,
// because an enumeration callback gets a TEXTMETRICW pointer and reads the additions by casting
// it, which is valid only when the font type has TRUETYPE_FONTTYPE set.
typedef struct tagNEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRICW;
typedef struct tagPANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
} PANOSE;
// The record is followed by its name strings, so its full size differs from font to font. Callers
// ask GetOutlineTextMetricsW for the size with a null buffer, allocate that much and call again.
typedef struct _OUTLINETEXTMETRICW {
  UINT otmSize;
  TEXTMETRICW otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  // Typed as pointers, the four name members really hold byte offsets from the start of the
  // record. Add them to its address before reading, and read WCHARs there despite the PSTR type.
  PSTR otmpFamilyName;
  PSTR otmpFaceName;
  PSTR otmpStyleName;
  PSTR otmpFullName;
} OUTLINETEXTMETRICW, *POUTLINETEXTMETRICW, *LPOUTLINETEXTMETRICW;

typedef struct tagFONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
} FONTSIGNATURE;
typedef struct tagNEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;
typedef struct tagENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
} ENUMLOGFONTW, *LPENUMLOGFONTW;
// The LOGFONTW comes first, so a callback of EnumFontFamiliesExW can cast its first argument to
// this type to reach the full name, style and script.
typedef struct tagENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;
// A nonzero result continues the enumeration and zero ends it. The enumerating function returns
// the last callback result, so a 0 from there can simply mean that the callback stopped early.
typedef int(CALLBACK *FONTENUMPROCW)(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM);

// Red comes first, the opposite of RGBQUAD. Filling a palette from a DIB colour table has to swap
// red and blue entry by entry.
typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;
// Another record with a variable tail: 256 colours need 4 + 256 * 4 = 1028 bytes, although sizeof
// gives 8.
typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#ifdef __cplusplus
extern "C" {
#endif

// Points are row vectors: x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. With
// both scales 2, eDx 10 and the rest 0, (3, 4) becomes (16, 8).
typedef struct tagXFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;
#define MWT_IDENTITY 1
// The order matters because matrix products don't commute: LEFTMULTIPLY applies the given
// transform before the current one, RIGHTMULTIPLY after it. MWT_IDENTITY resets the transform and
// ignores the matrix argument.
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

// Device contexts.
HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *devmode);
HDC WINAPI CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *devmode);
// A new memory DC holds a 1 by 1 monochrome bitmap. Pass the source DC, not this one, to
// CreateCompatibleBitmap, or the bitmap comes out monochrome.
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
int WINAPI SaveDC(HDC dc);
// A positive number is one that SaveDC returned; a negative one counts back from the current
// state, -1 being the latest save. Restoring an older state also drops the newer ones.
BOOL WINAPI RestoreDC(HDC dc, int saved);
int WINAPI GetDeviceCaps(HDC dc, int index);
// Returns the object that was selected before. Keep it and select it again before deleting the new
// one, since an object still selected in a DC must not be deleted. Regions differ: the result for
// them is a complexity code or HGDI_ERROR.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
BOOL WINAPI DeleteObject(HGDIOBJ obj);
HGDIOBJ WINAPI GetStockObject(int index);
int WINAPI GetObjectW(HANDLE obj, int size, LPVOID out);
#define GetObject GetObjectW
DWORD WINAPI GetObjectType(HGDIOBJ obj);
// GDI may batch drawing calls, so flush before reading or writing the pixels of a DIB section
// directly.
BOOL WINAPI GdiFlush(void);

// Colours and modes.
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC dc);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC dc);
int WINAPI SetBkMode(HDC dc, int mode);
int WINAPI GetBkMode(HDC dc);
int WINAPI SetROP2(HDC dc, int rop2);
int WINAPI GetROP2(HDC dc);
int WINAPI SetStretchBltMode(HDC dc, int mode);
int WINAPI GetStretchBltMode(HDC dc);
int WINAPI SetPolyFillMode(HDC dc, int mode);
int WINAPI GetPolyFillMode(HDC dc);
UINT WINAPI SetTextAlign(HDC dc, UINT align);
UINT WINAPI GetTextAlign(HDC dc);
int WINAPI SetGraphicsMode(HDC dc, int mode);
int WINAPI GetGraphicsMode(HDC dc);
BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF color);
COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF color);
COLORREF WINAPI GetPixel(HDC dc, int x, int y);
COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF WINAPI GetNearestColor(HDC dc, COLORREF color);

// Coordinates.
int WINAPI SetMapMode(HDC dc, int mode);
int WINAPI GetMapMode(HDC dc);
// Window extents are logical and viewport extents are device units: device = (logical - window
// origin) * viewport extent / window extent + viewport origin. With extents 1000 and 500 and zero
// origins, 200 maps to 100. In MM_ISOTROPIC set the window extent first, because the viewport is
// adjusted to it.
BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI OffsetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI OffsetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE out);
BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE out);
BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT out);
BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT out);
BOOL WINAPI SetWorldTransform(HDC dc, const XFORM *xform);
BOOL WINAPI GetWorldTransform(HDC dc, LPXFORM xform);
BOOL WINAPI ModifyWorldTransform(HDC dc, const XFORM *xform, DWORD mode);
BOOL WINAPI LPtoDP(HDC dc, LPPOINT pts, int count);
BOOL WINAPI DPtoLP(HDC dc, LPPOINT pts, int count);

// Bitmaps.
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bpp, const void *bits);
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
// The pointer stored through bits belongs to the bitmap. When section is null it stops being valid
// once the bitmap is deleted, and it must not be freed separately.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD offset);
HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER *header, DWORD init, const void *bits, const BITMAPINFO *info, UINT usage);
LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID out);
LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, const void *bits);
// The bitmap must not be selected in a DC during the call. A null bits pointer asks for the header
// data alone, which lets a caller size the buffer first.
int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void *bits, const BITMAPINFO *info, UINT usage);
int WINAPI SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                             UINT lines, const void *bits, const BITMAPINFO *info, UINT usage);
int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                         const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL WINAPI StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                       DWORD rop);
// The three points are the targets of the upper-left, upper-right and lower-left corners; the
// fourth follows as B + C - A. For (0, 0), (10, 0) and (2, 5) it is (12, 5).
BOOL WINAPI PlgBlt(HDC dest, const POINT* points, HDC src, int xSrc, int ySrc, int width, int height, HBITMAP mask,
                   int xMask, int yMask);
BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Pens and brushes.
HPEN WINAPI CreatePen(int style, int width, COLORREF color);
HPEN WINAPI CreatePenIndirect(const LOGPEN *pen);
// A cosmetic pen takes a width of 1. The styles array is read only with PS_USERSTYLE; otherwise
// styleCount is 0 and the pointer is null.
HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *brush, DWORD styleCount, const DWORD *styles);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *brush);

// Lines and shapes.
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old);
// Draws up to the end point but not the end point itself, then makes it the current position.
// Joined segments thus don't paint a shared pixel twice, which matters with R2_XORPEN.
BOOL WINAPI LineTo(HDC dc, int x, int y);
BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT out);
BOOL WINAPI Polyline(HDC dc, const POINT *pts, int count);
BOOL WINAPI PolylineTo(HDC dc, const POINT *pts, DWORD count);
BOOL WINAPI Polygon(HDC dc, const POINT *pts, int count);
// The points of all polygons lie one after another, and counts splits them: {4, 3} with two
// polygons consumes seven points. Each is closed automatically, and the fill mode decides where
// they overlap.
BOOL WINAPI PolyPolygon(HDC dc, const POINT *pts, const INT *counts, int polygons);
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI BeginPath(HDC dc);
BOOL WINAPI EndPath(HDC dc);
BOOL WINAPI AbortPath(HDC dc);
BOOL WINAPI StrokePath(HDC dc);
BOOL WINAPI FillPath(HDC dc);
// Stroking or filling uses up the path, so FillPath followed by StrokePath would find nothing left
// to stroke. This call does both on one path.
BOOL WINAPI StrokeAndFillPath(HDC dc);

// Regions and clipping.
HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
HRGN WINAPI CreateRectRgnIndirect(const RECT *rect);
HRGN WINAPI CreatePolygonRgn(const POINT *pts, int count, int fillMode);
BOOL WINAPI SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// The destination must already be a valid region, since its contents are replaced and no handle is
// created. It may be one of the sources.
int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int WINAPI OffsetRgn(HRGN rgn, int x, int y);
int WINAPI GetRgnBox(HRGN rgn, LPRECT out);
BOOL WINAPI PtInRegion(HRGN rgn, int x, int y);
BOOL WINAPI RectInRegion(HRGN rgn, const RECT *rect);
BOOL WINAPI EqualRgn(HRGN a, HRGN b);
BOOL WINAPI FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL WINAPI PaintRgn(HDC dc, HRGN rgn);
// Works on a copy, so the caller still owns the region and may delete it afterwards. A null region
// removes the clipping.
int WINAPI SelectClipRgn(HDC dc, HRGN rgn);
int WINAPI ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int WINAPI GetClipBox(HDC dc, LPRECT out);
// Doesn't use the complexity scale: 1 means a region was copied, 0 that the DC has no clip region,
// and -1 an error. The region passed in must already exist.
int WINAPI GetClipRgn(HDC dc, HRGN rgn);
BOOL WINAPI PtVisible(HDC dc, int x, int y);

// Palettes.
HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette);
HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT WINAPI RealizePalette(HDC dc);
UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY out);
UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries);
UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY out);

// Fonts and text.
HFONT WINAPI CreateFontIndirectW(const LOGFONTW *font);
// The parameters follow the members of LOGFONTW one for one, so the height sign and tenths of a
// degree apply here too.
HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
#define CreateFontIndirect CreateFontIndirectW
#define CreateFont CreateFontW
BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW out);
#define GetTextMetrics GetTextMetricsW
UINT WINAPI GetOutlineTextMetricsW(HDC dc, UINT size, LPOUTLINETEXTMETRICW out);
BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE out);
BOOL WINAPI GetTextExtentPointW(HDC dc, LPCWSTR text, int count, LPSIZE out);
// The dx entries are running totals from the start of the string, not single widths: characters 5,
// 6 and 4 wide give 5, 11 and 15. With a maxExtent of 12, fit receives 2.
BOOL WINAPI GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE out);
#define GetTextExtentPoint32 GetTextExtentPoint32W
// The range includes both ends, so out needs last - first + 1 entries; 'A' to 'Z' takes 26.
BOOL WINAPI GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT out);
// Widths of characters as the part before (A), of (B) and after (C) the
// glyph; the fonts here are outline fonts, whose glyphs fill their advance.
typedef struct _ABC {
  // Signed, as is abcC, because a glyph can reach beyond its cell. The advance is A + B + C: -1, 8
  // and 1 give 8. abcB is unsigned, so cast it to int before adding, or a negative sum turns into
  // a huge number.
  int abcA;
  UINT abcB;
  int abcC;
} ABC, *PABC, *LPABC;
BOOL WINAPI GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC out);

// Glyph outlines (GetGlyphOutlineW).
#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_BEZIER 3
// The two flags are added to one of the format numbers 0 to 3, so strip them before comparing the
// format.
#define GGO_GLYPH_INDEX 0x0080
#define GGO_UNHINTED 0x0100
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3
// The number is value + fract / 65536, and fract always adds: -0.5 is stored as value -1 and fract
// 32768. The identity matrix has value 1 in eM11 and eM22 and zero elsewhere.
typedef struct _FIXED {
  WORD fract;
  short value;
} FIXED;
typedef struct tagPOINTFX {
  FIXED x;
  FIXED y;
} POINTFX, *LPPOINTFX;
// The array really has cpfx points, so the next record starts 4 + 8 * cpfx bytes further on: 28
// bytes for three points, not the 12 of sizeof.
typedef struct tagTTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
} TTPOLYCURVE, *LPTTPOLYCURVE;
typedef struct tagTTPOLYGONHEADER {
  // Counts this 16-byte header and all curve records of its contour. Walk the curves until cb
  // bytes are used up; the next contour's header starts there.
  DWORD cb;
  DWORD dwType;
  POINTFX pfxStart;
} TTPOLYGONHEADER, *LPTTPOLYGONHEADER;
typedef struct _GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  short gmCellIncX;
  short gmCellIncY;
} GLYPHMETRICS, *LPGLYPHMETRICS;
typedef struct _MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
} MAT2, *LPMAT2;
// The outline of a character of the selected font in device units (y up,
// from the glyph origin): GGO_NATIVE as polygon headers with line and
// quadratic-spline records, GGO_METRICS only the metrics, GGO_BITMAP the
// glyph turned by the font's escapement as one bit per pixel, rows top-down
// and DWORD-aligned (a blank has none: 0).  The answer is the size the
// outline needs (with a null buffer), the bytes written, or GDI_ERROR.  Only
// the identity matrix is supported.
DWORD WINAPI GetGlyphOutlineW(HDC dc, UINT ch, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                              const MAT2* matrix);
BOOL WINAPI GetCharWidthW(HDC dc, UINT first, UINT last, LPINT out);
// The glyph index of each character in the selected font; a character the
// font lacks gives 0, or 0xFFFF with GGI_MARK_NONEXISTING_GLYPHS.
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001
DWORD WINAPI GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, LPWORD out, DWORD flags);
int WINAPI GetTextFaceW(HDC dc, int count, LPWSTR out);
BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count, const INT *dx);
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW
int WINAPI EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM param, DWORD flags);
int WINAPI EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM param);

// Drawing helpers that work on rectangles of a DC (user-interface drawing).
#ifndef DT_TOP
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing: the rectangle receives the size the text needs, which is why
// DrawTextW takes a writable rect.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Lets the ellipsis flags write the shortened text back into the caller's string despite the
// LPCWSTR parameter, so never combine it with a literal.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000
#endif
#ifndef BDR_RAISEDOUTER
// One name guards the whole group, so a header that defines BDR_RAISEDOUTER earlier has to supply
// all the BDR_, EDGE_ and BF_ names. An edge combines an outer and an inner half: EDGE_ETCHED is 2
// | 4 = 6, EDGE_BUMP 1 | 8 = 9.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// Shrinks the caller's rectangle to the area inside the edge, the reason DrawEdge takes a
// non-const rect.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000
#endif
#ifndef DI_MASK
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#endif
// The right and bottom edges are left out, so a rectangle from 0 to 10 fills ten columns, 0 to 9.
int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush);
int WINAPI FrameRect(HDC dc, const RECT *rect, HBRUSH brush);
BOOL WINAPI InvertRect(HDC dc, const RECT *rect);
BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
// Drawn by inversion, so a second call with the same rectangle erases it. Calls must stay paired.
BOOL WINAPI DrawFocusRect(HDC dc, const RECT *rect);
int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
#define DrawText DrawTextW
BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker,
                       UINT flags);
BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  // Without a colour bitmap this one is twice as high, with the AND mask above the XOR mask: a 32
  // by 32 icon needs 32 by 64.
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;
HICON WINAPI CreateIconIndirect(PICONINFO info);
// Creates new bitmaps for hbmMask and hbmColor, which the caller must delete; otherwise every call
// leaks two GDI objects.
BOOL WINAPI GetIconInfo(HICON icon, PICONINFO out);
BOOL WINAPI DestroyIcon(HICON icon);
HICON WINAPI CopyIcon(HICON icon);


// ---- printing, gradients, blending and Béziers ----------------------------------------------

typedef INT_PTR(WINAPI *PFN)();
// Colour channels here use 16 bits, so a byte value moves to the high half: 0x80 becomes 0x8000.
// An unshifted byte would look almost black.
typedef USHORT COLOR16;

typedef struct _TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX;
// The members are zero-based indices into the TRIVERTEX array, so shapes can share corners.
// GradientFill takes the number of these records as nMesh, separate from the number of vertices.
typedef struct _GRADIENT_TRIANGLE {
  ULONG Vertex1;
  ULONG Vertex2;
  ULONG Vertex3;
} GRADIENT_TRIANGLE, *PGRADIENT_TRIANGLE;
typedef struct _GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002
#define GRADIENT_FILL_OP_FLAG 0x000000FF

typedef struct _BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  // Multiplies the whole source; 255 leaves per-pixel alpha to act alone. With AC_SRC_ALPHA the
  // source colours must already be multiplied by their alpha: red 255 at alpha 128 is stored as
  // 128.
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

typedef struct tagCOLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT, *LPCOLORADJUSTMENT;
static_assert(sizeof(COLORADJUSTMENT) == 24, "COLORADJUSTMENT");

typedef struct _DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
} DOCINFOW, *LPDOCINFOW;
typedef DOCINFOW DOCINFO;

// Escapes every printer device context answers.
#define SP_ERROR (-1)
#define NEWFRAME 1
#define ABORTDOC 2
// The input is the number of another escape, and a positive answer means it is supported. Ask
// before relying on one such as PASSTHROUGH.
#define QUERYESCSUPPORT 8
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20
#define STRETCHBLT 2048
#define SHADEBLENDCAPS 120
#define SB_CONST_ALPHA 0x00000001
#define SB_PIXEL_ALPHA 0x00000002
#define SB_GRAD_RECT 0x00000010
#define SB_GRAD_TRI 0x00000020
#define TC_OP_CHARACTER 0x00000001
#define TC_CR_ANY 0x00000008
#define TC_SF_X_YINDEP 0x00000010
#define TC_SA_DOUBLE 0x00000020
#define TC_SA_INTEGER 0x00000040
#define TC_SA_CONTIN 0x00000080
#define TC_EA_DOUBLE 0x00000100
#define TC_IA_ABLE 0x00000200
#define TC_UA_ABLE 0x00000400
#define TC_SO_ABLE 0x00000800
#define TC_RA_ABLE 0x00002000

// A job runs StartDocW, then StartPage, drawing and EndPage for each page, then EndDoc. AbortDoc
// ends it early. Results of zero or less mean failure, so test for > 0, not for nonzero.
int WINAPI StartDocW(HDC dc, const DOCINFOW *info);
int WINAPI EndDoc(HDC dc);
int WINAPI AbortDoc(HDC dc);
int WINAPI StartPage(HDC dc);
int WINAPI EndPage(HDC dc);
int WINAPI ExtEscape(HDC dc, int escape, int cjInput, LPCSTR input, int cjOutput, LPSTR output);
int WINAPI Escape(HDC dc, int escape, int cjIn, LPCSTR in, LPVOID out);
#define StartDoc StartDocW
BOOL WINAPI GradientFill(HDC dc, PTRIVERTEX vertices, ULONG nVertex, PVOID mesh, ULONG nMesh, ULONG mode);
BOOL WINAPI AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                       BLENDFUNCTION blend);
// Needs 1 + 3n points: a start, then two control points and an end point per curve, so two curves
// take 7. PolyBezierTo starts at the current position and takes 3n, here 6.
BOOL WINAPI PolyBezier(HDC dc, const POINT *pts, DWORD count);
BOOL WINAPI PolyBezierTo(HDC dc, const POINT *pts, DWORD count);
BOOL WINAPI CloseFigure(HDC dc);
BOOL WINAPI SelectClipPath(HDC dc, int mode);
BOOL WINAPI SetMiterLimit(HDC dc, FLOAT limit, PFLOAT old);
// The handle returned is what RemoveFontMemResourceEx needs later, and fonts receives the number
// of fonts installed, since one resource can hold several.
HANDLE WINAPI AddFontMemResourceEx(PVOID font, DWORD size, PVOID reserved, DWORD *fonts);
BOOL WINAPI RemoveFontMemResourceEx(HANDLE font);

#ifdef __cplusplus
}
#endif
