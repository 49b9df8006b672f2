// The controls of the colour setting dialogs: what each control id shows,
// where its setting lies in the private section and which colour list fills
// it, and which controls the dialog of each colour-setting type shows.  The
// device module's dialogs run on this table, and the settings import holds a
// file's colour settings to the same table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "devcap/devcap.h"
#include "features/option_records.h"
#include "records/oemdev.h"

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

// The controls of the colour dialogs, one by one (0 past the last).
size_t ColorDlg_ControlCount();
uint16_t ColorDlg_ControlAt(size_t i);
// The setting of a control, as the model's items and texts name it.
const char* ColorDlg_KeywordOf(uint16_t control);
const ColorField* ColorDlg_FieldOf(uint16_t control);
ColorControlKind ColorDlg_KindOf(uint16_t control);
// The list a combo shows: the RGB sources offer their short list on the UI
// core's own sheet and the full one elsewhere.  Null for other controls.
const OptionRecord* ColorDlg_ListOf(uint16_t control, bool uiCoreSheet);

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

// How the Graphics settings follow the Image or Text column.
enum class ColorGraphicsRule : uint8_t {
  None,          // the dialog has no same-as choice
  WithSource,    // source, intent, gray and halftone follow (per-object sources)
  WithoutSource  // intent, gray and halftone follow; a missing gray list gives 0
};

// A Graphics setting and the Image and Text controls it follows.
struct ColorFollow {
  uint16_t graphics, image, text;
};
// The Graphics settings that follow under `rule`, with their count.
const ColorFollow* ColorDlg_Follows(ColorGraphicsRule rule, size_t* count);

// The controls one colour dialog shows: its combos and check boxes in fill,
// show and store order (ended by 0), and how its Graphics settings follow.
struct ColorDialogControls {
  const uint16_t* order;
  ColorGraphicsRule graphics;
};

// The dialog template the Color Setting launcher opens for a model's dialog
// type (1 when the model names none) and the sheet kind.
int ColorSetting_TemplateFor(int type, bool uiCoreSheet);

// The controls of the device module's dialog `templateId` (123, 125, 2506,
// 2508, 2530 or 2590); null for any other template.
const ColorDialogControls* ColorDlg_ControlsOf(int templateId);
// The controls of the dialog the model `cap` shows (null: no model).
const ColorDialogControls* ColorDlg_ModelControls(const CmnDevCap* cap);

// Whether the dialog the model `cap` shows sets the field at `offset`
// through a control of its own, and, when it does, whether it offers
// `value` there: 1 offered, 0 not, -1 when the dialog shows no control of
// that field.  A Graphics field that follows the Image or Text column
// holds a value of either column's list (0 where a column has none).
int ColorDlg_Offers(const CmnDevCap* cap, size_t offset, int32_t value);
