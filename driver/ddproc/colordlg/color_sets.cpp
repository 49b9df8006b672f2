// The seven handler sets of the colour dialogs, each a table the frame runs.
#include "color_dialog.h"

namespace {

// Field ranges Default copies.
constexpr ColorCopyRange kCommonSource{4352, 2};
// Each range is a byte offset into OEMDEV and a byte length, which OnDefault copies from the
// default section over the live one. The offsets have to follow the struct: the two-byte sources
// run from 4352 and end just before the profiles at 4360.
constexpr ColorCopyRange kImageSource{4354, 2};
constexpr ColorCopyRange kTextSource{4356, 2};
constexpr ColorCopyRange kGraphicsSource{4358, 2};
// Text comes first among the profiles, then Image at 4360 + 172 = 4532 and Graphics at 4532 + 172
// = 4704, unlike the Image, Text, Graphics order of the sources and blocks.
constexpr ColorCopyRange kTextProfile{4360, 172};
constexpr ColorCopyRange kImageProfile{4532, 172};
constexpr ColorCopyRange kGraphicsProfile{4704, 172};
constexpr ColorCopyRange kGraphicsDestination{5226, 172};
constexpr ColorCopyRange kImageBlock{3985, 4};
constexpr ColorCopyRange kTextBlock{3989, 4};
constexpr ColorCopyRange kGraphicsBlock{3993, 4};
constexpr ColorCopyRange kGraphicsChoice{3997, 1};
constexpr ColorCopyRange kImageEdge{5398, 1};
constexpr ColorCopyRange kTextEdge{5399, 1};
constexpr ColorCopyRange kGraphicsEdge{5400, 1};
// OnDefault stops at the first range of length zero, so this has to close each defaults list; a
// zero-length range placed earlier would cut off those after it.
constexpr ColorCopyRange kEnd{0, 0};

// ---- Dialog 123: per-object RGB sources (types 1 and 3).
const uint16_t k123OwnerDrawn[] = {1330, 1332, 1334, 1335, 1353, 1354, 1504, 1509, 0};
const uint16_t k123Icons[] = {1400, 1401, 1402, 1403, 1503, 1505, 1508, 1510, 0};
// Controls greyed at opening when Sheet_CanChange says no; an id the dialog lacks is skipped. The
// Default button, 1032, is listed too, because pressing it would overwrite settings.
const uint16_t k123Disable[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1471, 1332, 1506, 1507, 1509,
                                1465, 1353, 1466, 1334, 1467, 1330, 1473, 1477, 1475, 1032, 0};
// Keeps part of the list above and drops 1465 to 1469, 1471, 1473, 1501, 1502, 1506 and 1507,
// which therefore stay enabled when the sheet cannot be changed.
const uint16_t k123T3Disable[] = {1504, 1354, 1335, 1332, 1509, 1353, 1334, 1330, 1477, 1475, 1032, 0};
// Of Graphics only the choice byte is copied. Its source, profile and block keep their values on
// Default; in a dialog with a graphics rule, StoreGraphics rewrites the settings that follow when
// OK is pressed.
const ColorCopyRange k123Defaults[] = {kImageSource, kImageProfile, kImageBlock, kTextSource,
                                       kTextProfile, kTextBlock,    kGraphicsChoice, kEnd};
// Pairs of control id and help topic, handed to Help_Show for WM_HELP and WM_CONTEXTMENU and
// closed by a zero pair. Several ids can share a topic, such as 1468 and 1354 with 6660, so either
// leads to the same text.
const ColorHelpPair k123Help[] = {{1501, 6640}, {1502, 6650}, {1504, 6650}, {1468, 6660}, {1354, 6660},
                                  {1469, 6670}, {1335, 6670}, {1471, 6675}, {1332, 6675}, {1506, 6680},
                                  {1507, 6690}, {1509, 6690}, {1465, 6700}, {1353, 6700}, {1466, 6710},
                                  {1334, 6710}, {1467, 6720}, {1330, 6720}, {1473, 6730}, {1477, 6780},
                                  {1475, 6790}, {1069, DWORD(-1)}, {1032, 9510}, {0, 0}};

// ---- Dialog 125: one RGB source for all objects (type 2 and any type
// without a dialog of its own).
const uint16_t k125OwnerDrawn[] = {1330, 1332, 1334, 1353, 1354, 1634, 0};
// WM_DRAWITEM for these ids goes to the UI module's drawing entry and is left unhandled if that
// entry is absent.
const uint16_t k125Icons[] = {1400, 1401, 1402, 1505, 1510, 1636, 0};
const uint16_t k125Disable[] = {1632, 1634, 1501, 1468, 1354, 1471, 1332, 1506, 1465,
                                1353, 1466, 1334, 1467, 1330, 1473, 1477, 1475, 1032, 0};
// Resets the common source but not the per-object ones at 4354 to 4359. Dialog 2508 uses this list
// as well, so a change here alters Default in both dialogs.
const ColorCopyRange k125Defaults[] = {kCommonSource, kImageBlock, kTextBlock, kGraphicsChoice, kEnd};
const ColorHelpPair k125Help[] = {{1632, 6634}, {1636, 6634}, {1634, 6634}, {1501, 6640}, {1468, 6660},
                                  {1354, 6660}, {1471, 6675}, {1332, 6675}, {1506, 6680}, {1465, 6700},
                                  {1353, 6700}, {1466, 6710}, {1334, 6710}, {1467, 6720}, {1330, 6720},
                                  {1473, 6730}, {1477, 6780}, {1475, 6790}, {1069, DWORD(-1)}, {1032, 9510},
                                  {0, 0}};

// ---- Dialog 2506 (type 4): three columns with their own sources and edge
// enhancement.
const uint16_t k2506Icons[] = {1400, 1401, 1402, 1403, 1503, 1505, 1508, 1510,
                               1512, 1515, 1518, 1521, 2513, 2514, 2515, 0};
const uint16_t k2506Disable[] = {1501, 1502, 1504, 1468, 1354, 1469, 1335, 1471, 1332, 2509, 1506,
                                 1507, 1509, 1465, 1353, 1466, 1334, 1467, 1330, 2510, 1473, 1511,
                                 1513, 1514, 1516, 1517, 1519, 1520, 1522, 2511, 1032, 0};
// Graphics has ranges of its own here, so they are copied directly and the choice byte at 3997 is
// left alone. The ranges do not overlap, so their order has no effect.
const ColorCopyRange k2506Defaults[] = {kImageSource,    kImageProfile,    kImageBlock,          kImageEdge,
                                        kTextSource,     kTextProfile,     kTextBlock,           kTextEdge,
                                        kGraphicsSource, kGraphicsProfile, kGraphicsBlock,       kGraphicsDestination,
                                        kGraphicsEdge,   kEnd};
const ColorHelpPair k2506Help[] = {
    {1501, 6640}, {1502, 6650}, {1504, 6650}, {1468, 6660}, {1354, 6660}, {1469, 6670}, {1335, 6670},
    {1471, 6675}, {1332, 6675}, {2509, 6677}, {1506, 6680}, {1507, 6690}, {1509, 6690}, {1465, 6700},
    {1353, 6700}, {1466, 6710}, {1334, 6710}, {1467, 6720}, {1330, 6720}, {2510, 6721}, {1473, 6730},
    {1511, 6740}, {1513, 6740}, {1514, 6750}, {1516, 6750}, {1517, 6760}, {1519, 6760}, {1520, 6770},
    {1522, 6770}, {2511, 6771}, {1069, DWORD(-1)}, {1032, 9510}, {0, 0}};

// ---- Dialog 2508 (type 5): a common source, Image and Text lists, and the
// Graphics same-as pair.
const uint16_t k2508Icons[] = {1400, 1401, 1402, 1403, 1505, 1510, 1636, 0};
const uint16_t k2508Disable[] = {1632, 1634, 1501, 1468, 1354, 1469, 1335, 1471, 1332, 1506,
                                 1465, 1353, 1466, 1334, 1467, 1330, 1473, 1477, 1475, 1032, 0};
const ColorHelpPair k2508Help[] = {{1632, 6634}, {1636, 6634}, {1634, 6634}, {1501, 6640}, {1468, 6660},
                                   {1354, 6660}, {1469, 6670}, {1335, 6670}, {1471, 6675}, {1332, 6675},
                                   {1506, 6680}, {1465, 6700}, {1353, 6700}, {1466, 6710}, {1334, 6710},
                                   {1467, 6720}, {1330, 6720}, {1473, 6730}, {1477, 6780}, {1475, 6790},
                                   {1069, DWORD(-1)}, {1032, 9510}, {0, 0}};

// ---- Dialog 2530 (type 6): the halftones only.
const uint16_t k2530Icons[] = {1505, 1510, 1521, 0};
const uint16_t k2530Disable[] = {1501, 1471, 1332, 1506, 1467, 1330, 1473, 1520, 1522, 1032, 0};
// One run over the Image, Text and Graphics blocks: 3985 + 12 = 3997, so it stops just short of
// the choice byte.
const ColorCopyRange k2530Defaults[] = {{3985, 12}, kEnd};
const ColorHelpPair k2530Help[] = {{1501, 6640}, {1471, 6675}, {1332, 6675}, {1506, 6680},
                                   {1467, 6720}, {1330, 6720}, {1473, 6730}, {1520, 6770},
                                   {1522, 6770}, {1069, DWORD(-1)}, {1032, 9510}, {0, 0}};

// ---- Dialog 2590 (type 7): a common source and three columns of lists.
const uint16_t k2590OwnerDrawn[] = {1634, 0};
const uint16_t k2590Icons[] = {1400, 1401, 1402, 1403, 1505, 1510, 1515, 1518, 1521, 1636, 0};
const uint16_t k2590Disable[] = {1632, 1634, 1501, 1468, 1354, 1469, 1335, 1471, 1332, 1506, 1465, 1353,
                                 1466, 1334, 1467, 1330, 1473, 1514, 1516, 1517, 1519, 1520, 1522, 1032, 0};
const ColorCopyRange k2590Defaults[] = {kCommonSource,    kImageProfile,  kImageBlock, kTextProfile,
                                        kTextBlock,       kGraphicsProfile, kGraphicsBlock, kEnd};
const ColorHelpPair k2590Help[] = {{1632, 6634}, {1636, 6634}, {1634, 6634}, {1501, 6640}, {1468, 6660},
                                   {1354, 6660}, {1469, 6670}, {1335, 6670}, {1471, 6675}, {1332, 6675},
                                   {1506, 6680}, {1465, 6700}, {1353, 6700}, {1466, 6710}, {1334, 6710},
                                   {1467, 6720}, {1330, 6720}, {1473, 6730}, {1514, 6750}, {1516, 6750},
                                   {1517, 6760}, {1519, 6760}, {1520, 6770}, {1522, 6770}, {1069, DWORD(-1)},
                                   {1032, 9510}, {0, 0}};

// Holds just the terminator, so InList finds no match and the frame leaves the drawing and
// measuring of lists unhandled.
const uint16_t kNone[] = {0};

}  // namespace

// hint id, controls, owner-drawn, icon buttons, disable, defaults, help, activation.
const ColorDialogTable kColorDialog123 = {123, ColorDlg_ControlsOf(123), k123OwnerDrawn, k123Icons, k123Disable,
                                         k123Defaults, k123Help, true};
// Differs from kColorDialog123 in the disable list alone; a change to the shared arrays reaches
// both tables.
const ColorDialogTable kColorDialog123T3 = {123, ColorDlg_ControlsOf(123), k123OwnerDrawn, k123Icons, k123T3Disable,
                                           k123Defaults, k123Help, true};
const ColorDialogTable kColorDialog125 = {125, ColorDlg_ControlsOf(125), k125OwnerDrawn, k125Icons, k125Disable,
                                         k125Defaults, k125Help, true};
// The hint id need not match the dialog number: hints here run under page 123. With activation
// off, returning to the window does not repeat the constraint check or show the controls again
// from the section.
const ColorDialogTable kColorDialog2506 = {123, ColorDlg_ControlsOf(2506), kNone, k2506Icons, k2506Disable,
                                          k2506Defaults, k2506Help, false};
const ColorDialogTable kColorDialog2508 = {125, ColorDlg_ControlsOf(2508), kNone, k2508Icons, k2508Disable,
                                          k125Defaults, k2508Help, true};
const ColorDialogTable kColorDialog2530 = {125, ColorDlg_ControlsOf(2530), kNone, k2530Icons, k2530Disable,
                                          k2530Defaults, k2530Help, true};
const ColorDialogTable kColorDialog2590 = {123, ColorDlg_ControlsOf(2590), k2590OwnerDrawn, k2590Icons, k2590Disable,
                                          k2590Defaults, k2590Help, false};

// Builds one dialog procedure per table. The procedures hold no state of their own; the module
// handle and hint id live in the frame, so two of these dialogs must not be open at once.
#define VX_COLOR_SET(proc, table) \
  INT_PTR proc(HWND w, UINT m, WPARAM wp, LPARAM lp, int* h) { return ColorDlg_Run(table, w, m, wp, lp, h); }
VX_COLOR_SET(DDColorDlg123_Proc, kColorDialog123)
VX_COLOR_SET(DDColorDlg123T3_Proc, kColorDialog123T3)
VX_COLOR_SET(DDColorDlg125_Proc, kColorDialog125)
VX_COLOR_SET(DDColorDlg2506_Proc, kColorDialog2506)
VX_COLOR_SET(DDColorDlg2508_Proc, kColorDialog2508)
VX_COLOR_SET(DDColorDlg2530_Proc, kColorDialog2530)
VX_COLOR_SET(DDColorDlg2590_Proc, kColorDialog2590)
#undef VX_COLOR_SET
