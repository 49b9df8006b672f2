// The controls of the colour dialogs: the setting behind each control and the
// list of the colour model data that fills it.  One control id means the same
// thing in every colour dialog that has it.
#include <cstddef>

#include "color_controls.h"
#include "context/model_context.h"
#include "../dd_internal.h"

namespace {

// Gives the byte offset of a field in the private section. The cast cuts to 16 bits, the width of
// ColorField::offset, so a field at 65536 or beyond would wrap; the largest offset asserted here
// is 5400.
#define O(f) static_cast<uint16_t>(offsetof(OEMDEV, f))

// The table reaches settings by raw offset, so a shifted field would read and write a neighbour's
// bytes. These assertions stop the build instead. The image settings are four adjacent single
// bytes, hence width 1 in their rows.
static_assert(offsetof(OEMDEV, ColorImage.nColorChg) == 3985 && offsetof(OEMDEV, ColorImage.nScreen) == 3986 &&
              offsetof(OEMDEV, ColorImage.nMkBlack) == 3987 && offsetof(OEMDEV, ColorImage.nDestProfile) == 3988);
static_assert(offsetof(OEMDEV, ColorChar) == 3989 && offsetof(OEMDEV, ColorGraphics) == 3993 &&
              offsetof(OEMDEV, nColorGraphics) == 3997);
// The RGB source settings lie two bytes apart, which matches width 2 in their rows.
static_assert(offsetof(OEMDEV, nCommonRGBColor) == 4352 && offsetof(OEMDEV, nImageRGBColor) == 4354 &&
              offsetof(OEMDEV, nCharRGBColor) == 4356 && offsetof(OEMDEV, nGraphicsRGBColor) == 4358);
// Here text comes before image (4360 + 172 = 4532, 4532 + 172 = 4704), while the source settings
// above have image before text.
static_assert(offsetof(OEMDEV, CharRGBSc) == 4360 && offsetof(OEMDEV, ImageRGBSc) == 4532 &&
              offsetof(OEMDEV, GraphRGBSc) == 4704 && offsetof(OEMDEV, GraphDestSc) == 5226 &&
              sizeof(ColorProfileEntry) == 172);
static_assert(offsetof(OEMDEV, bImageEdgeEnhance) == 5398 && offsetof(OEMDEV, bCharEdgeEnhance) == 5399 &&
              offsetof(OEMDEV, bGraphEdgeEnhance) == 5400);

// Where a control's list comes from. The three profile sources are asked for with the page,
// Builtin is looked up in the current context, and None yields no list.
enum class Source : uint8_t { None, ImageProfiles, TextProfiles, GraphicsProfiles, Builtin };

struct ControlRow {
  uint16_t control;
  ColorControlKind kind;
  ColorField field;
  Source source;
  // Read only when source is Builtin; in other rows the value has no effect.
  BuiltinList list;
};

// Control ids must be unique, since the first match wins. Both same-as radios name the same byte,
// so the field alone does not tell which of them is meant.
const ControlRow kControls[] = {
    {1504, ColorControlKind::SourceCombo, {O(nImageRGBColor), 2}, Source::ImageProfiles, BL_Img_RGBProf},
    {1354, ColorControlKind::Combo, {O(ColorImage.nColorChg), 1}, Source::Builtin, BL_Img_RGBColorMatch},
    {1335, ColorControlKind::Combo, {O(ColorImage.nMkBlack), 1}, Source::Builtin, BL_Img_RGBGray},
    {1332, ColorControlKind::Combo, {O(ColorImage.nScreen), 1}, Source::Builtin, BL_Img_Halftone},
    {2509, ColorControlKind::Check, {O(bImageEdgeEnhance), 1}, Source::None, BL_Img_RGBProf},
    {1509, ColorControlKind::SourceCombo, {O(nCharRGBColor), 2}, Source::TextProfiles, BL_Text_RGBProf},
    {1353, ColorControlKind::Combo, {O(ColorChar.nColorChg), 1}, Source::Builtin, BL_Text_RGBColorMatch},
    {1334, ColorControlKind::Combo, {O(ColorChar.nMkBlack), 1}, Source::Builtin, BL_Text_RGBGray},
    {1330, ColorControlKind::Combo, {O(ColorChar.nScreen), 1}, Source::Builtin, BL_Text_Halftone},
    {2510, ColorControlKind::Check, {O(bCharEdgeEnhance), 1}, Source::None, BL_Img_RGBProf},
    {1513, ColorControlKind::SourceCombo, {O(nGraphicsRGBColor), 2}, Source::GraphicsProfiles, BL_Graph_RGBProf},
    {1516, ColorControlKind::Combo, {O(ColorGraphics.nColorChg), 1}, Source::Builtin, BL_Graph_RGBColorMatch},
    {1519, ColorControlKind::Combo, {O(ColorGraphics.nMkBlack), 1}, Source::Builtin, BL_Graph_RGBGray},
    {1522, ColorControlKind::Combo, {O(ColorGraphics.nScreen), 1}, Source::Builtin, BL_Graph_Halftone},
    {2511, ColorControlKind::Check, {O(bGraphEdgeEnhance), 1}, Source::None, BL_Img_RGBProf},
    {1634, ColorControlKind::SourceCombo, {O(nCommonRGBColor), 2}, Source::Builtin, BL_RGBProf},
    {kColorSameAsImage, ColorControlKind::Radio, {O(nColorGraphics), 1}, Source::None, BL_Img_RGBProf},
    {kColorSameAsText, ColorControlKind::Radio, {O(nColorGraphics), 1}, Source::None, BL_Img_RGBProf},
};

const ControlRow* Row(uint16_t control) {
  for (const ControlRow& r : kControls)
    if (r.control == control) return &r;
  return nullptr;
}

}  // namespace

// The pointer leads into the constant table, so it stays valid and must not be freed. An unknown
// control gives null.
const ColorField* ColorDlg_FieldOf(uint16_t control) {
  const ControlRow* r = Row(control);
  return r ? &r->field : nullptr;
}

ColorControlKind ColorDlg_KindOf(uint16_t control) {
  const ControlRow* r = Row(control);
  return r ? r->kind : ColorControlKind::None;
}

// Null for an unknown control as well as for check boxes and radios, so callers need the kind to
// tell these apart. The page matters only to the profile sources.
const OptionRecord* ColorDlg_ListOf(uint16_t control, const PageContext* page) {
  const ControlRow* r = Row(control);
  if (!r) return nullptr;
  switch (r->source) {
    case Source::ImageProfiles: return DD_GetImgProfileList(page);
    case Source::TextProfiles: return DD_GetTextProfileList(page);
    case Source::GraphicsProfiles: return DD_GetGraphProfileList(page);
    case Source::Builtin: return Ctx_OptionList(Ctx_Current(), r->list);
    case Source::None: break;
  }
  return nullptr;
}

// Records vary in length, so the walk steps by each record's own size. A null list or zero
// capacity gives 0, and a count equal to capacity may mean that entries were left out.
size_t ColorDlg_ListEntries(const OptionRecord* list, ColorListEntryView* out, size_t capacity) {
  size_t n = 0;
  const auto* at = reinterpret_cast<const uint8_t*>(list);
  while (at && n < capacity) {
    // Also keeps the loop moving: a size of 0 would otherwise read the same record until the
    // output is full.
    const auto* entry = reinterpret_cast<const OptionRecord*>(at);
    // A record too small for its head, or an empty keyword, ends the list.
    if (entry->size < sizeof(OptionRecord) || !entry->keyword[0]) break;
    ColorListEntryView& v = out[n++];
    v.value = entry->value;
    v.text[0] = 0;
    // A record without room for the text part still counts as an entry, with its value and an
    // empty text.
    if (entry->size >= sizeof(OptionTextRecord)) {
      const auto* t = reinterpret_cast<const OptionTextRecord*>(entry);
      size_t k = 0;
      // The source text may fill its array with no terminator, so the array size bounds the copy.
      // The view needs one unit more than that array for the closing zero.
      for (; k < std::size(t->text) && t->text[k]; ++k) v.text[k] = t->text[k];
      v.text[k] = 0;
    }
    at += entry->size;
  }
  return n;
}

// Two-byte values are joined low byte first and sign-extended: FF FF gives 65535, then -1. A
// one-byte FF stays 255.
int32_t ColorDlg_ReadField(const OEMDEV* section, const ColorField& field) {
  const auto* base = reinterpret_cast<const uint8_t*>(section);
  if (field.width == 2) return static_cast<int16_t>(base[field.offset] | (base[field.offset + 1] << 8));
  return base[field.offset];
}

// The counterpart of ColorDlg_ReadField, with the same byte order. At width 1, 300 is stored as 44
// and -1 reads back as 255; at width 2, -1 survives the round trip.
void ColorDlg_WriteField(OEMDEV* section, const ColorField& field, int32_t value) {
  auto* base = reinterpret_cast<uint8_t*>(section);
  base[field.offset] = static_cast<uint8_t>(value & 0xff);
  if (field.width == 2) base[field.offset + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}
