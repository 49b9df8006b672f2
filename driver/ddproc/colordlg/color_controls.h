// The control vocabulary of the colour dialogs: what each control id shows,
// where its setting lies in the private section and which colour list fills
// it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "features/option_records.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"

// A control's setting: its offset within the private section and its width
// (1: unsigned 8-bit; 2: signed 16-bit).
struct ColorField {
  uint16_t offset;
  uint8_t width;
};

enum class ColorControlKind : uint8_t {
  None,
  Combo,        // a colour list; a stored value outside it shows no selection
  SourceCombo,  // an RGB source list; a stored value outside it becomes its first entry
  Check,        // edge enhancement, 0 or 1
  Radio,        // one of the Graphics same-as pair
};

constexpr uint16_t kColorSameAsImage = 1477;
constexpr uint16_t kColorSameAsText = 1475;

const ColorField* ColorDlg_FieldOf(uint16_t control);
ColorControlKind ColorDlg_KindOf(uint16_t control);
// The list a combo shows on the sheet of `page`, or null.
const OptionRecord* ColorDlg_ListOf(uint16_t control, const PageContext* page);

// An entry of a colour list as the dialogs use it.
struct ColorListEntryView {
  int32_t value;
  char16_t text[49];
};
// The entries of `list` in list order, up to `capacity`; answers the count.
size_t ColorDlg_ListEntries(const OptionRecord* list, ColorListEntryView* out, size_t capacity);

int32_t ColorDlg_ReadField(const OEMDEV* section, const ColorField& field);
// Writes `value` cut to the field's width.
void ColorDlg_WriteField(OEMDEV* section, const ColorField& field, int32_t value);
