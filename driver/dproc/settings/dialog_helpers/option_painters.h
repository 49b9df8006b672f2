// The item painters of owner-drawn option combo boxes: each item carries a
// pointer to its option entry as item data; the painters draw the entry's
// text, with the constraint engine's mark icon, a colour swatch or a
// position picture, into the DRAWITEMSTRUCT's device context.
#pragma once
#include <cstddef>

#include <windows.h>

// The first fields every option entry of such a combo box begins with: the
// head of the model's option records (built-in lists and capability options
// alike), then the display text.
#pragma pack(push, 1)
struct OptionEntryHead {
  DWORD dwSize;
  CHAR szKeyword[32];
  LONG nValue;
  DWORD dwMark;    // nonzero: draw the entry's icon before its text
  DWORD dwIcon;    // system icon id (its low word)
  WCHAR szDisplay[48];
};
#pragma pack(pop)
static_assert(offsetof(OptionEntryHead, dwMark) == 40 && offsetof(OptionEntryHead, dwIcon) == 44);
static_assert(offsetof(OptionEntryHead, szDisplay) == 48 && sizeof(OptionEntryHead) == 144);

// Image-module bitmaps of the painters.
enum : int {
  kSwatchMaskBitmap = 1063,
  kPositionStripBitmap = 1064,
  kPositionMaskBitmap = 1065,
};

// The entry's text, after the mark icon when the engine marked it.  An empty
// combo box (item -1) gets only the focus rectangle; a focus-only redraw
// only toggles it.  The window is not used.
void Stamp_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item);
// An entry of a list of the device's stored settings: as Stamp_DrawOwnerItem,
// with a "*" before the text while the entry's device mark (the i16 after
// the display text) is 1, that is while the text is the device's own name.
void Stamp_DrawDeviceSettingItem(HWND window, const DRAWITEMSTRUCT *item);
// A 16 x 16 swatch of the entry's colour value (1 black .. 7 cyan; other
// values black) and its text; a marked entry shows the mark icon instead.
void Stamp_DrawColorItem(HWND window, const DRAWITEMSTRUCT *item);
// A 32 x 32 picture of the entry's print position (values 1 to 9; other
// values get no picture) and its text.
void Stamp_DrawPositionItem(HWND window, const DRAWITEMSTRUCT *item);

// The swatch bitmap of a colour value, and the strip cell of a position
// value (-1 when the value has no picture).
int Stamp_SwatchBitmapOf(LONG value);
// The swatch bitmap of a caption colour (a COLORREF); 0 for a colour that
// has none.
int Caption_SwatchBitmapOf(LONG colour);
// An item of a caption colour list: the colour's swatch and its text.
void Caption_DrawColorItem(HWND window, const DRAWITEMSTRUCT *item);
int Stamp_PositionCellOf(LONG value);
