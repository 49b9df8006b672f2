// The controls of the colour dialogs: the setting behind each control, the
// list of the colour model data that fills it, and the controls each dialog
// shows.  One control id means the same thing in every colour dialog that
// has it.
#include "colour_dialog/colour_controls.h"

#include <cstddef>
#include <iterator>

#include "context/model_context.h"

namespace {

// Gives a setting's byte offset in OEMDEV cut to 16 bits, the width of ColorField::offset; the
// offsets asserted below are at most 5400, so nothing is lost.
#define O(f) static_cast<uint16_t>(offsetof(OEMDEV, f))

// The table reaches the settings through raw byte offsets, so these checks stop the build when
// OEMDEV's layout moves. The image settings are four neighbouring bytes, 3985 to 3988, and
// ColorChar starts right after them at 3989.
static_assert(offsetof(OEMDEV, ColorImage.nColorChg) == 3985 && offsetof(OEMDEV, ColorImage.nScreen) == 3986 &&
              offsetof(OEMDEV, ColorImage.nMkBlack) == 3987 && offsetof(OEMDEV, ColorImage.nDestProfile) == 3988);
static_assert(offsetof(OEMDEV, ColorChar) == 3989 && offsetof(OEMDEV, ColorGraphics) == 3993 &&
              offsetof(OEMDEV, nColorGraphics) == 3997);
static_assert(offsetof(OEMDEV, nCommonRGBColor) == 4352 && offsetof(OEMDEV, nImageRGBColor) == 4354 &&
              offsetof(OEMDEV, nCharRGBColor) == 4356 && offsetof(OEMDEV, nGraphicsRGBColor) == 4358);
static_assert(offsetof(OEMDEV, CharRGBSc) == 4360 && offsetof(OEMDEV, ImageRGBSc) == 4532 &&
              offsetof(OEMDEV, GraphRGBSc) == 4704 && offsetof(OEMDEV, GraphDestSc) == 5226 &&
              sizeof(ColorProfileEntry) == 172);
static_assert(offsetof(OEMDEV, bImageEdgeEnhance) == 5398 && offsetof(OEMDEV, bCharEdgeEnhance) == 5399 &&
              offsetof(OEMDEV, bGraphEdgeEnhance) == 5400);

// Where a combo's list comes from: one of the per-object RGB source lists
// (short on the UI core's sheet, full elsewhere) or a colour list.
enum class Source : uint8_t { None, ImageProfiles, TextProfiles, GraphicsProfiles, Builtin };

// `list` only counts when `source` is Builtin: ColorDlg_ListOf replaces it for the three profile
// sources and ignores it for None, so the check box and radio rows carry an arbitrary value there.
struct ControlRow {
  uint16_t control;
  ColorControlKind kind;
  ColorField field;
  Source source;
  BuiltinList list;
  const char* keyword;  // the setting, as the model's items and texts name it
};

// Ids must be unique and not 0: Row returns the first match, and 0 ends the order arrays and
// stands for no control. The two radio rows share one field, nColorGraphics, so a field does not
// lead back to a single control.
const ControlRow kControls[] = {
    {1504, ColorControlKind::SourceCombo, {O(nImageRGBColor), 2}, Source::ImageProfiles, BL_Img_RGBProf, "Img_RGBProf"},
    {1354, ColorControlKind::Combo, {O(ColorImage.nColorChg), 1}, Source::Builtin, BL_Img_RGBColorMatch, "Img_RGBColorMatch"},
    {1335, ColorControlKind::Combo, {O(ColorImage.nMkBlack), 1}, Source::Builtin, BL_Img_RGBGray, "Img_RGBGray"},
    {1332, ColorControlKind::Combo, {O(ColorImage.nScreen), 1}, Source::Builtin, BL_Img_Halftone, "Img_Halftone"},
    {2509, ColorControlKind::Check, {O(bImageEdgeEnhance), 1}, Source::None, BL_Img_RGBProf, "Img_Edge"},
    {1509, ColorControlKind::SourceCombo, {O(nCharRGBColor), 2}, Source::TextProfiles, BL_Text_RGBProf, "Text_RGBProf"},
    {1353, ColorControlKind::Combo, {O(ColorChar.nColorChg), 1}, Source::Builtin, BL_Text_RGBColorMatch, "Text_RGBColorMatch"},
    {1334, ColorControlKind::Combo, {O(ColorChar.nMkBlack), 1}, Source::Builtin, BL_Text_RGBGray, "Text_RGBGray"},
    {1330, ColorControlKind::Combo, {O(ColorChar.nScreen), 1}, Source::Builtin, BL_Text_Halftone, "Text_Halftone"},
    {2510, ColorControlKind::Check, {O(bCharEdgeEnhance), 1}, Source::None, BL_Img_RGBProf, "Text_Edge"},
    {1513, ColorControlKind::SourceCombo, {O(nGraphicsRGBColor), 2}, Source::GraphicsProfiles, BL_Graph_RGBProf, "Graph_RGBProf"},
    {1516, ColorControlKind::Combo, {O(ColorGraphics.nColorChg), 1}, Source::Builtin, BL_Graph_RGBColorMatch, "Graph_RGBColorMatch"},
    {1519, ColorControlKind::Combo, {O(ColorGraphics.nMkBlack), 1}, Source::Builtin, BL_Graph_RGBGray, "Graph_RGBGray"},
    {1522, ColorControlKind::Combo, {O(ColorGraphics.nScreen), 1}, Source::Builtin, BL_Graph_Halftone, "Graph_Halftone"},
    {2511, ColorControlKind::Check, {O(bGraphEdgeEnhance), 1}, Source::None, BL_Img_RGBProf, "Graph_Edge"},
    {1634, ColorControlKind::SourceCombo, {O(nCommonRGBColor), 2}, Source::Builtin, BL_RGBProf, "RGBProf"},
    {kColorSameAsImage, ColorControlKind::Radio, {O(nColorGraphics), 1}, Source::None, BL_Img_RGBProf, "Graphics"},
    {kColorSameAsText, ColorControlKind::Radio, {O(nColorGraphics), 1}, Source::None, BL_Img_RGBProf, "Graphics"},
};

#undef O

const ControlRow* Row(uint16_t control) {
  for (const ControlRow& r : kControls)
    if (r.control == control) return &r;
  return nullptr;
}

// The combos and check boxes of each dialog, in fill, show and store order.
const uint16_t k123Order[] = {1504, 1354, 1335, 1332, 1509, 1353, 1334, 1330, 0};    // per-object sources
// No Image gray control (1335) here although the Text one (1334) is present; ColorDlg_Offers
// accepts 0 for the Graphics gray because of that gap.
const uint16_t k125Order[] = {1634, 1354, 1332, 1353, 1334, 1330, 0};                // one common source
const uint16_t k2506Order[] = {1504, 1354, 1335, 1332, 2509, 1509, 1353, 1334,      // three columns with
                               1330, 2510, 1513, 1516, 1519, 1522, 2511, 0};         // edge enhancement
const uint16_t k2508Order[] = {1634, 1354, 1335, 1332, 1353, 1334, 1330, 0};        // common source, two columns
const uint16_t k2530Order[] = {1332, 1330, 1522, 0};                                 // the halftones only
const uint16_t k2590Order[] = {1634, 1354, 1335, 1332, 1353, 1334, 1330, 1516, 1519, 1522, 0};

const ColorDialogControls k123{k123Order, ColorGraphicsRule::WithSource};
const ColorDialogControls k125{k125Order, ColorGraphicsRule::WithoutSource};
const ColorDialogControls k2506{k2506Order, ColorGraphicsRule::None};
const ColorDialogControls k2508{k2508Order, ColorGraphicsRule::WithoutSource};
const ColorDialogControls k2530{k2530Order, ColorGraphicsRule::None};
const ColorDialogControls k2590{k2590Order, ColorGraphicsRule::None};

bool InOrder(const uint16_t* order, uint16_t control) {
  for (; order && *order; ++order)
    if (*order == control) return true;
  return false;
}

// Records vary in length, so the walk steps by each record's own size. The size test also ends it
// at a size of 0, which would otherwise keep the walk on the same record for ever. A null list
// holds nothing.
bool ListHolds(const OptionRecord* list, int32_t value) {
  for (const auto* at = reinterpret_cast<const uint8_t*>(list); at;) {
    const auto* entry = reinterpret_cast<const OptionRecord*>(at);
    if (entry->size < sizeof(OptionRecord) || !entry->keyword[0]) break;
    if (entry->value == value) return true;
    at += entry->size;
  }
  return false;
}

// A value a combo offers on either sheet.
bool ComboOffers(uint16_t control, int32_t value) {
  return ListHolds(ColorDlg_ListOf(control, true), value) || ListHolds(ColorDlg_ListOf(control, false), value);
}

}  // namespace

size_t ColorDlg_ControlCount() { return std::size(kControls); }
// No row has id 0, so a caller can count up until it gets 0.
uint16_t ColorDlg_ControlAt(size_t i) { return i < std::size(kControls) ? kControls[i].control : 0; }

const char* ColorDlg_KeywordOf(uint16_t control) {
  const ControlRow* r = Row(control);
  return r ? r->keyword : nullptr;
}

const ColorField* ColorDlg_FieldOf(uint16_t control) {
  const ControlRow* r = Row(control);
  return r ? &r->field : nullptr;
}

ColorControlKind ColorDlg_KindOf(uint16_t control) {
  const ControlRow* r = Row(control);
  return r ? r->kind : ColorControlKind::None;
}

const OptionRecord* ColorDlg_ListOf(uint16_t control, bool uiCoreSheet) {
  const ControlRow* r = Row(control);
  if (!r) return nullptr;
  BuiltinList list = r->list;
  switch (r->source) {
    case Source::ImageProfiles: list = uiCoreSheet ? BL_Img_RGBProf : BL_ImageRGBSourceProfileList; break;
    case Source::TextProfiles: list = uiCoreSheet ? BL_Text_RGBProf : BL_TextRGBSourceProfileList; break;
    case Source::GraphicsProfiles: list = uiCoreSheet ? BL_Graph_RGBProf : BL_GraphicsRGBSourceProfileList; break;
    case Source::Builtin: break;
    case Source::None: return nullptr;
  }
  // The list belongs to the current model context, so the same control can answer differently
  // after the context changes.
  return Ctx_OptionList(Ctx_Current(), list);
}

// Stops without notice once `out` is full, so a count equal to `capacity` may mean that entries
// were left out. A null list gives 0.
size_t ColorDlg_ListEntries(const OptionRecord* list, ColorListEntryView* out, size_t capacity) {
  size_t n = 0;
  const auto* at = reinterpret_cast<const uint8_t*>(list);
  while (at && n < capacity) {
    const auto* entry = reinterpret_cast<const OptionRecord*>(at);
    // A record too small for its head, or an empty keyword, ends the list.
    if (entry->size < sizeof(OptionRecord) || !entry->keyword[0]) break;
    ColorListEntryView& v = out[n++];
    v.value = entry->value;
    v.text[0] = 0;
    if (entry->size >= sizeof(OptionTextRecord)) {
      const auto* t = reinterpret_cast<const OptionTextRecord*>(entry);
      size_t k = 0;
      // The source text may fill its array without a closing zero, so the loop is bounded by the
      // array and the terminator is added afterwards.
      for (; k < std::size(t->text) && t->text[k]; ++k) v.text[k] = t->text[k];
      v.text[k] = 0;
    }
    at += entry->size;
  }
  return n;
}

// Built byte by byte, low byte first, so the offset need not be aligned. Width 2 is signed: FF FF
// gives 65535, which the cast turns into -1, while a single FF byte reads as 255.
int32_t ColorDlg_ReadField(const OEMDEV* section, const ColorField& field) {
  const auto* base = reinterpret_cast<const uint8_t*>(section);
  if (field.width == 2) return static_cast<int16_t>(base[field.offset] | (base[field.offset + 1] << 8));
  return base[field.offset];
}

// Higher bits are dropped: 300 written to a one-byte field leaves 44, while -1 written to a
// two-byte field reads back as -1.
void ColorDlg_WriteField(OEMDEV* section, const ColorField& field, int32_t value) {
  auto* base = reinterpret_cast<uint8_t*>(section);
  base[field.offset] = static_cast<uint8_t>(value & 0xff);
  if (field.width == 2) base[field.offset + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

const ColorFollow* ColorDlg_Follows(ColorGraphicsRule rule, size_t* count) {
  // The source row has to stay first: WithoutSource skips it by starting one row later with a
  // count one lower, 3 rather than 4. `count` is written in every case, so it must not be null.
  static const ColorFollow kWithSource[] = {{1513, 1504, 1509}, {1516, 1354, 1353}, {1519, 1335, 1334}, {1522, 1332, 1330}};
  switch (rule) {
    case ColorGraphicsRule::WithSource: *count = std::size(kWithSource); return kWithSource;
    case ColorGraphicsRule::WithoutSource: *count = std::size(kWithSource) - 1; return kWithSource + 1;
    case ColorGraphicsRule::None: break;
  }
  *count = 0;
  return nullptr;
}

// Types 1 and 3 share 123 on the UI core's sheet but part elsewhere (122 and 128). Every type not
// listed, 0 and 2 among them, takes the default pair.
int ColorSetting_TemplateFor(int type, bool uiCoreSheet) {
  switch (type) {
    case 1: return uiCoreSheet ? 123 : 122;
    case 3: return uiCoreSheet ? 123 : 128;
    case 4: return uiCoreSheet ? 2506 : 2505;
    case 5: return uiCoreSheet ? 2508 : 2507;
    case 6: return uiCoreSheet ? 2530 : 2529;
    case 7: return uiCoreSheet ? 2590 : 2589;
    default: return uiCoreSheet ? 125 : 124;
  }
}

const ColorDialogControls* ColorDlg_ControlsOf(int templateId) {
  switch (templateId) {
    case 123: return &k123;
    case 125: return &k125;
    case 2506: return &k2506;
    case 2508: return &k2508;
    case 2530: return &k2530;
    case 2590: return &k2590;
    default: return nullptr;
  }
}

const ColorDialogControls* ColorDlg_ModelControls(const CmnDevCap* cap) {
  if (!cap) return nullptr;
  // The device module's dialogs are the ones of the UI core's templates.
  return ColorDlg_ControlsOf(ColorSetting_TemplateFor(cap->nCapDlg_ColorSetting ? cap->nCapDlg_ColorSetting : 1, true));
}

// Looks in three places in turn: the dialog's own controls, the same-as choice, then the Graphics
// settings that follow a column. The first that owns the offset decides, and -1 is left when none
// does.
int ColorDlg_Offers(const CmnDevCap* cap, size_t offset, int32_t value) {
  const ColorDialogControls* dialog = ColorDlg_ModelControls(cap);
  if (!dialog) return -1;
  for (const uint16_t* c = dialog->order; *c; ++c) {
    const ColorField* field = ColorDlg_FieldOf(*c);
    if (!field || field->offset != offset) continue;
    if (ColorDlg_KindOf(*c) == ColorControlKind::Check) return value == 0 || value == 1 ? 1 : 0;
    return ComboOffers(*c, value) ? 1 : 0;
  }
  if (dialog->graphics == ColorGraphicsRule::None) return -1;
  // The radio ids stand in no order array, so the loop above cannot find this field and it is
  // tested here.
  if (offset == offsetof(OEMDEV, nColorGraphics)) return value == 0 || value == 1 ? 1 : 0;
  size_t n = 0;
  const ColorFollow* follows = ColorDlg_Follows(dialog->graphics, &n);
  for (size_t i = 0; i < n; ++i) {
    // Each graphics id of the follow table has a row in kControls, which is why the result is used
    // without a null test; a new follow row needs one too.
    if (ColorDlg_FieldOf(follows[i].graphics)->offset != offset) continue;
    // The Graphics setting takes the Image or the Text column's choice; a
    // column without that list gives 0.
    for (uint16_t from : {follows[i].image, follows[i].text})
      if (InOrder(dialog->order, from) ? ComboOffers(from, value) : value == 0) return 1;
    // Reached when neither column allows the value. In dialog 125 the Graphics gray, 1519, follows
    // 1335 and 1334: 1335 is not shown, so 0 passes through the image side, while 2 passes only if
    // 1334's list holds it.
    return 0;
  }
  return -1;
}
