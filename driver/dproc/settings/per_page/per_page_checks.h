// What the per-page list's dialogs take of an entry: the page texts (each a
// page list of the pages of the list, no two entries naming one page with
// settings that can't be combined) and the caption's detail (its size in
// points and the choices of the Caption Detail dialog).  The dialogs and
// the settings import ask here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "features/builtin_list_ids.h"
#include "per_page/per_page_records.h"

inline constexpr int kCaptionSizeMin = 8, kCaptionSizeMax = 32;

// The caption's choices of the Caption Detail dialog: its control, the list
// it offers and the caption field it sets.
struct CaptionChoice {
  int control;
  BuiltinList list;
  DWORD TabText::*field;
  const char* key;  // the field's name in a settings file
};
inline constexpr CaptionChoice kCaptionChoices[] = {
    {1664, BL_TabTextOrientationList, &TabText::nOrient, "TabText.nOrient"},
    {1665, BL_TabTextVerticalPositionList, &TabText::nPositionV, "TabText.nPositionV"},
    {1004, BL_TabTextHorizontalPositionList, &TabText::nPositionH, "TabText.nPositionH"},
    {1671, BL_TabTextFontStyleList, &TabText::nStyle, "TabText.nStyle"},
    {3428, BL_TabTextColorList, &TabText::TextColor, "TabText.TextColor"},
};

// Whether the dialog offers `value` for the choice: an entry of its list
// (the vertical direction only where the model's country writes
// vertically).
bool PerPage_CaptionOffers(const CaptionChoice& choice, int32_t value);
// 1 where the model's country writes captions vertically.
int PerPage_VerticalTextAllowed();

// What the list dialog answers the page texts of `count` entries with: 0
// when they hold, else the message it shows (its entry in the model's
// texts), with the pages two entries share in `conflict` (released with
// PageRange_Free).  The texts are put in their normal form when they hold.
int PerPage_CheckPageTexts(void* entries, uint32_t count, WCHAR** conflict);
