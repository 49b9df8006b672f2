// Lists and records the model data loader builds or reshapes itself: lists
// whose members the model decides, the watermark fonts and presets, lists
// derived from others, the copy-protect tables and lists, and the service
// settings.
#include <cstdio>
#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_data/derived_lists.h"
#include "model_data/node_texts.h"
#include "model_data/model_data_internal.h"

namespace md {
namespace {

struct KeyValue {
  const char* key;
  int32_t value;
};

// The list walk of the rebuilt lists: a missing node keeps the list; else
// the list is cleared and each item of the entry table that `decide` accepts
// fills the next record, until the list is full (its last record stays
// empty) or `most` records are stored.
template <typename Decide>
bool Rebuild(QmdFile* file, const ListRef& ref, const char* node, size_t most, Decide decide) {
  QmdNodeDescriptor d{};
  const DWORD offset = FindNode(file, node, nullptr, &d);
  // Both tests come before the memset, so false means that the list was not touched.
  // LoadColorLists clears its graphics profile lists beforehand because of this.
  if (!offset || !ref) return false;
  memset(ref.list, 0, ref.capacity * ref.recordSize);
  if (most > ref.capacity - 1) most = ref.capacity - 1;
  // A node without an entry table counts as a rebuilt list with no members: the list stays cleared
  // and the result is true.
  if (!d.entryTable) return true;
  size_t filled = 0;
  Qmd_WalkEntries(file, offset, [&](DWORD index, DWORD entry) {
    if (filled >= most) return false;
    QmdItem item{};
    // An empty entry or an item without a key ends the walk, while an item whose key cannot be
    // read is just skipped below.
    if (!entry || !Qmd_ReadItem(file, entry, &item) || !item.key) return false;
    char key[128];
    if (!ReadKey(file, item, key, sizeof key)) return true;
    // Starts at 0 so that a `decide` that accepts a key without setting a value stores 0.
    int32_t value = 0;
    if (!decide(index, key, &value)) return true;
    // `decide` sees the item's index in the node, but records are packed: if item 1 of three is
    // rejected, item 2 is stored as record 1.
    FillRebuilt(file, ref, filled++, key, value, item.textW);
    return true;
  });
  return true;
}

// On failure `*value` is left alone; the first matching row wins.
bool FromTable(const KeyValue* table, size_t n, const char* key, int32_t* value) {
  for (size_t i = 0; i < n; ++i) {
    if (Qmd_KeyEquals(key, table[i].key)) {
      *value = table[i].value;
      return true;
    }
  }
  return false;
}

void CopyWhole(ModelContext* ctx, BuiltinList to, BuiltinList from) {
  void* d = Ctx_List(ctx, to);
  const void* s = Ctx_List(ctx, from);
  if (!d || !s) return;
  // The smaller byte size bounds the copy, so neither list is overrun. Bytes of a larger target
  // behind the copied part keep their content.
  const size_t db = BuiltinList_Bytes(kBuiltinLists[to]), sb = BuiltinList_Bytes(kBuiltinLists[from]);
  memcpy(d, s, db < sb ? db : sb);
}

void Texts(QmdFile* file, ModelContext* ctx, const char* node, BuiltinList id, int32_t kind,
           const CodePlace& where = CodePlace::current()) {
  const ListRef ref = List(ctx, id);
  // An unusable list is skipped, so callers can pass ids without testing them.
  if (ref) Qmd_LoadOptionTexts(file, node, ref.list, ref.recordSize, kind, where);
}

void TextsByTable(QmdFile* file, ModelContext* ctx, const char* node, BuiltinList id, int32_t kind,
                  const CodePlace& where = CodePlace::current()) {
  const ListRef ref = List(ctx, id);
  if (ref) Qmd_LoadOptionTextsByTable(file, node, ref.list, ref.recordSize, kind, 0, where);
}

void DialogTexts(QmdFile* file, ModelContext* ctx, const char* node, ControlTextTable table) {
  Qmd_LoadDialogTexts(file, node, Ctx_ControlTextsAsLoaded(ctx, table));
}

}  // namespace

// Rebuilds the one list that belongs to `node`; a name that is not in kRows does nothing. The
// keyword tables decide which items are accepted and what value they get, while the node decides
// the order.
void LoadKeywordTableList(QmdFile* file, ModelContext* ctx, const char* node, const CmnDevCap* cap) {
  static const KeyValue kOverlay[] = {{"Ovl_Nosetting", 0}, {"Ovl_Host_Create", 1}, {"Ovl_Host_Print", 2},
                                      {"Ovl_Device_Print", 3}, {"Ovl_Host_CreateShare", 4}};
  static const KeyValue kHeader[] = {{"HFE_HeaderLeft", 1}, {"HFE_HeaderCenter", 2}, {"HFE_HeaderRight", 3}};
  static const KeyValue kFooter[] = {{"HFE_FooterLeft", 1}, {"HFE_FooterCenter", 2}, {"HFE_FooterRight", 3}};
  static const KeyValue kPrintWithBlack[] = {{"PrnBk_TextAndGraphics", 0}, {"PrnBk_All", 1}, {"PrnBk_Text", 2}};
  static const KeyValue kBlackOverPrint[] = {{"BlackOverPrintText", 0}, {"BlackOverPrintTextAndGraphics", 1}};
  static const KeyValue kSimulation[] = {{"Simu_None", 0}, {"Simu_SWOP", 1},      {"Simu_Euroscale", 2},
                                         {"Simu_CommercialPress", 3}, {"Simu_TOYO", 4}, {"Simu_DIC", 5},
                                         {"Simu_JapanColor", 6}};
  static const KeyValue kBlankRatio[] = {{"ChkBlankRatio_75", 75}, {"ChkBlankRatio_50", 50}};
  // `capacity` counts the closing record, so one less is passed as the limit: Overlay_Switch has 6
  // and thus takes up to five members, one for each key of its table. Rebuild lowers the limit
  // further if the actual list is smaller.
  struct Row {
    const char* node;
    BuiltinList list;
    size_t capacity;
    const KeyValue* table;
    size_t n;
  };
  static const Row kRows[] = {
      {"Overlay_Switch", BL_Overlay_Switch, 6, kOverlay, std::size(kOverlay)},
      {"HFE_HeaderPosition", BL_HFE_HeaderPosition, 4, kHeader, std::size(kHeader)},
      {"HFE_FooterPosition", BL_HFE_FooterPosition, 4, kFooter, std::size(kFooter)},
      {"PrintWithBlack_op", BL_PrintWithBlack_op, 4, kPrintWithBlack, std::size(kPrintWithBlack)},
      {"BlackOverPrint_op", BL_BlackOverPrint_op, 3, kBlackOverPrint, std::size(kBlackOverPrint)},
      {"SimulationProf", BL_SimulationProf, 8, kSimulation, std::size(kSimulation)},
      {"ChkBlankRatio_op", BL_ChkBlankRatio_op, 3, kBlankRatio, std::size(kBlankRatio)},
  };
  // A null capability record counts as not shared.
  const bool shared = cap && cap->bCapOverlay_Shared == 1;
  for (const Row& row : kRows) {
    if (strcmp(row.node, node) != 0) continue;
    Rebuild(file, List(ctx, row.list), row.node, row.capacity - 1, [&](DWORD, const char* key, int32_t* value) {
      // Rejected keys take up no record, so the members behind them close up.
      if (!FromTable(row.table, row.n, key, value)) return false;
      // Shared overlay creation is offered only where the model shares overlays.
      return !(row.list == BL_Overlay_Switch && *value == 4 && !shared);
    });
  }
}

// Here the value is the item's position in the node and the key is not looked up. An unreadable
// key does not renumber the others: if item 1 is skipped, items 0 and 2 are stored with the values
// 0 and 2.
void LoadProfileIndexLists(QmdFile* file, ModelContext* ctx) {
  struct Row {
    const char* node;
    BuiltinList list;
    size_t capacity;
  };
  for (const Row& row : {Row{"RGBProf", BL_RGBProf, 3}, Row{"DestinationProf", BL_DestinationProf, 2},
                         Row{"Simu_CMYKGray", BL_Simu_CMYKGray, 4}}) {
    Rebuild(file, List(ctx, row.list), row.node, row.capacity - 1, [](DWORD index, const char*, int32_t* value) {
      *value = static_cast<int32_t>(index);
      return true;
    });
  }
}

void LoadColorLists(QmdFile* file, ModelContext* ctx) {
  // Colour modes.
  const auto* modes = static_cast<const ColorModeName*>(Ctx_List(ctx, BL_ColorModeNames));
  Rebuild(file, List(ctx, BL_ColorSetting), "ColorSetting", 9, [&](DWORD, const char* key, int32_t* value) {
    // The name table ends at an empty name. If the context has no such table, the loop does not
    // run and each mode gets the value 0.
    for (const ColorModeName* m = modes; m && m->name[0]; ++m) {
      char name[33];
      FixedName(m->name, sizeof m->name, name);
      if (Qmd_KeyEquals(name, key)) {
        *value = m->value;
        break;
      }
    }
    // A key without a matching name is accepted too and keeps the value 0 that Rebuild set.
    return true;
  });

  // Per-object lists: text, image and graphics in turn.
  static const char* const kObjects[3] = {"Text_", "Img_", "Graph_"};
  // Ties one kind of setting to its name table and to its lists for text, image and graphics, in
  // the order of kObjects. The kinds other than RGBProf leave `fullList` value-initialised, so it
  // must not be read unless the setting is the profile one.
  struct Setting {
    const char* name;
    BuiltinList table;
    BuiltinList shortList[3];
    size_t shortCapacity[3];
    BuiltinList fullList[3];  // profiles only
  };
  static const Setting kSettings[] = {
      {"RGBProf", BL_RGBSourceProfileTriples, {BL_Text_RGBProf, BL_Img_RGBProf, BL_Graph_RGBProf}, {3, 3, 3},
       {BL_TextRGBSourceProfileList, BL_ImageRGBSourceProfileList, BL_GraphicsRGBSourceProfileList}},
      {"RGBColorMatch", BL_ColorMatchingTriples,
       {BL_Text_RGBColorMatch, BL_Img_RGBColorMatch, BL_Graph_RGBColorMatch}, {5, 5, 5}, {}},
      {"RGBGray", BL_RGBGrayTriples, {BL_Text_RGBGray, BL_Img_RGBGray, BL_Graph_RGBGray}, {4, 4, 4}, {}},
      {"Halftone", BL_HalftoneTriples, {BL_Text_Halftone, BL_Img_Halftone, BL_Graph_Halftone}, {4, 4, 6}, {}},
  };
  // `object` picks the node prefix, the name column and the target list together, so these three
  // orders must agree. For object 1 and Halftone the node is Img_Halftone, the names come from
  // `image` and the result goes to BL_Img_Halftone.
  for (int object = 0; object < 3; ++object) {
    for (const Setting& s : kSettings) {
      char node[64];
      snprintf(node, sizeof node, "%s%s", kObjects[object], s.name);
      const auto* rows = static_cast<const ProfileTriple*>(Ctx_List(ctx, s.table));
      auto lookup = [&](DWORD, const char* key, int32_t* value) {
        // This table ends at the value -1 and not at an empty name, because a row may have no name
        // for one of the object types. Such a row is passed over by the name[0] test.
        for (const ProfileTriple* r = rows; r && r->value != -1; ++r) {
          const char* names[3] = {r->text, r->image, r->graphics};
          char name[33];
          FixedName(names[object], 32, name);
          if (name[0] && Qmd_KeyEquals(name, key)) {
            *value = r->value;
            break;
          }
        }
        // As with the colour modes, an unknown key is kept with the value 0.
        return true;
      };
      const bool profile = s.table == BL_RGBSourceProfileTriples;
      const ListRef shortRef = List(ctx, s.shortList[object]);
      // Rebuild keeps a list whose node is absent, so both graphics lists are emptied beforehand.
      // The text and image lists have no such step and keep their built-in members in that case.
      if (profile && object == 2) {
        // A model without graphics profiles offers none.
        for (const ListRef& r : {shortRef, List(ctx, s.fullList[object])})
          if (r) memset(r.list, 0, r.capacity * r.recordSize);
      }
      // The short profile list takes the node's first two items only.
      Rebuild(file, shortRef, node, profile ? 2 : s.shortCapacity[object] - 1, lookup);
      // Uses the same node and lookup as the short list, so the short list holds the first members
      // of this one. A node with five readable profiles gives two there and five here, if the room
      // allows.
      if (profile) Rebuild(file, List(ctx, s.fullList[object]), node, 16, lookup);
    }
  }
}

// Fills the 32 font name slots by item index and, on the way, sets the default watermark's font to
// the entry whose key equals the node's default record. Without the node or the slots nothing
// changes.
void LoadWatermarkFonts(QmdFile* file, ModelContext* ctx) {
  QmdNodeDescriptor d{};
  const DWORD offset = FindNode(file, "WM_Font", nullptr, &d);
  auto* slots = static_cast<char16_t(*)[32]>(Ctx_List(ctx, BL_FontNames));
  if (!offset || !slots) return;
  memset(slots, 0, 32 * 32 * sizeof(char16_t));
  // The default key is read before the walk so that each item can be compared with it. If it stays
  // empty, no item matches and the default watermark keeps its font.
  char defaultKey[128] = {};
  QmdItem def{};
  if (d.defaultRecord && Qmd_ReadItem(file, d.defaultRecord, &def)) ReadKey(file, def, defaultKey, sizeof defaultKey);
  Qmd_WalkEntries(file, offset, [&](DWORD i, DWORD entry) {
    if (i >= 32) return false;
    QmdItem item{};
    // Ends the walk at the first empty entry; the slots behind it stay cleared.
    if (!entry || !Qmd_ReadItem(file, entry, &item) || !item.key) return false;
    ReadText(file, item.textW, slots[i], 32);
    char key[128];
    if (defaultKey[0] && ReadKey(file, item, key, sizeof key) && Qmd_KeyEquals(key, defaultKey)) {
      // The whole field is cleared and 31 of the 32 characters are copied, so the name remains
      // terminated. LoadCopyProtectLists later reads this field.
      memset(ctx->defaultWatermark.szFontName, 0, sizeof ctx->defaultWatermark.szFontName);
      memcpy(ctx->defaultWatermark.szFontName, slots[i], 31 * sizeof(char16_t));
    }
    return true;
  });
}

namespace {

#pragma pack(push, 1)
// The 80-byte layout of a watermark record in the model file, read in one piece. Packing and the
// `unread` fields, named after their offsets, keep the used fields in place. `key`, `title`,
// `text` and `font` are not characters but references that ReadKey and ReadText resolve.
struct QmdWatermarkRecord {
  DWORD key;
  BYTE unread4[16];
  DWORD title;
  BYTE unread24[8];
  DWORD text;
  BYTE unread36[8];
  DWORD font;
  WORD style;
  WORD unread50;
  WORD size;
  WORD unread54;
  DWORD color;
  WORD angle;
  WORD unread62;
  LONG x, y;
  WORD frame;
  WORD unread74;
  BYTE background;
  BYTE firstPage;
  BYTE multiStamp;
  BYTE unread79;
};
#pragma pack(pop)
// The record is filled by a raw read of sizeof bytes, so a changed field width would silently
// shift the fields behind it; these checks stop the build instead.
static_assert(sizeof(QmdWatermarkRecord) == 80);
static_assert(offsetof(QmdWatermarkRecord, color) == 56 && offsetof(QmdWatermarkRecord, x) == 64 &&
              offsetof(QmdWatermarkRecord, background) == 76);

// The first condition wins: with nCapWatermarkColor 2 the colour comes from the default settings
// even on a device without colour. Other devices without colour get a grey with 0x80 in each
// component. Colour devices, or a null capability record, keep the colour already set.
void ApplyWatermarkColour(ModelContext* ctx, const CmnDevCap* cap, WatermarkRecord& w) {
  if (cap && cap->nCapWatermarkColor == 2)
    w.crColor = ctx->defaultOEMDEV.WmkInfo.crColor;
  else if (cap && !cap->bDevInfo_ColorDevice)
    w.crColor = 0x808080;
}

}  // namespace

void LoadWatermarkPresets(QmdFile* file, ModelContext* ctx, const CmnDevCap* cap) {
  auto* presets = static_cast<WatermarkRecord*>(Ctx_List(ctx, BL_BuiltInWatermarks));
  const DWORD offset = FindNode(file, "Watermark", nullptr, nullptr);
  constexpr size_t kPresets = 20;
  // Without the node or the list the presets stay as they are, but the default watermark is still
  // adjusted below.
  if (offset && presets) {
    memset(presets, 0, kPresets * sizeof(WatermarkRecord));
    size_t stored = 0;
    Qmd_WalkEntries(file, offset, [&](DWORD i, DWORD entry) {
      // Limits the items looked at, counting WM_None and unreadable ones, whereas `stored` counts
      // the presets written.
      if (i >= kPresets) return false;
      QmdWatermarkRecord r{};
      if (!entry || !Qmd_ReadBytes(file, entry, sizeof r, &r) || !r.key) return false;
      char key[128];
      // ReadKey takes an item, so the record's key reference is wrapped in one; the other members
      // are not needed.
      QmdItem asItem{r.key, 0, 0, 0};
      if (!ReadKey(file, asItem, key, sizeof key)) return true;
      // WM_None supplies the label for "no watermark" and takes no preset place: the items
      // WM_None, A, B give A as preset 0 and B as preset 1.
      if (Qmd_KeyEquals(key, "WM_None")) {
        ReadText(file, r.title, ctx->watermarkNoneText, std::size(ctx->watermarkNoneText));
        return true;
      }
      if (stored >= kPresets) return false;
      WatermarkRecord& w = presets[stored++];
      CopyAnsi(w.szKey, sizeof w.szKey, key);
      // Records of 449 bytes lie at any alignment: texts go through buffers.
      char16_t title[32] = {}, text[129] = {}, font[32] = {};
      ReadText(file, r.title, title, std::size(title));
      ReadText(file, r.text, text, std::size(text));
      ReadText(file, r.font, font, std::size(font));
      memcpy(w.szWmkTitle, title, sizeof title);
      memcpy(w.szWmkStr, text, sizeof text);
      memcpy(w.szFontName, font, sizeof font);
      w.nStyle = static_cast<SHORT>(r.style);
      w.wSize = r.size;
      w.crColor = r.color;
      // The file's unsigned 16 bits are read as a signed angle: 0xFFD3 becomes -45.
      w.nAngle = static_cast<SHORT>(r.angle);
      w.ptWmkPos.x = r.x;
      w.ptWmkPos.y = r.y;
      w.wFrame = r.frame;
      w.bBkGrnd = r.background;
      w.bFstPg = r.firstPage;
      w.bMultiStamp = r.multiStamp;
      ApplyWatermarkColour(ctx, cap, w);
      return true;
    });
  }
  // Runs after the presets and independently of them. This and the copies below read
  // defaultOEMDEV, so the default settings must be in place before this method is called.
  ApplyWatermarkColour(ctx, cap, ctx->defaultWatermark);
  const WatermarkRecord& dm = ctx->defaultOEMDEV.WmkInfo;
  ctx->defaultWatermark.bBkGrnd = dm.bBkGrnd;
  ctx->defaultWatermark.bFstPg = dm.bFstPg;
  ctx->defaultWatermark.bMultiStamp = dm.bMultiStamp;
}

// Replaces the members of three alternate lists with records of the model's N-up list. The
// built-in keywords of an alternate list set how many records are replaced, so its length does not
// grow.
void LoadNupAlternates(ModelContext* ctx) {
  const ListRef nup = List(ctx, BL_Nup_op);
  if (!nup) return;
  const BuiltinList alternates[3] = {BL_FirstNUpAlternateList, BL_SecondNUpAlternateList, BL_ThirdNUpAlternateList};
  for (int a = 0; a < 3; ++a) {
    const ListRef alt = List(ctx, alternates[a]);
    // Records are copied whole, which needs equal record sizes.
    if (!alt || alt.recordSize != nup.recordSize) continue;
    for (size_t i = 0; i + 1 < alt.capacity && At(alt, i)->keyword[0]; ++i) {
      // The first list starts at N-up record 0, the other two at record 1, so they leave out the
      // first choice.
      const size_t from = a == 0 ? i : i + 1;
      // Never copies the last place of the N-up list, which is reserved for its end. With a
      // capacity of 10, record 8 is the last one taken.
      if (from + 1 >= nup.capacity) break;
      memcpy(At(alt, i), At(nup, from), alt.recordSize);
    }
  }
}

// Gives each record of the order lists the text of the style record with the same keyword. It
// copies from BL_NupStyle as it stands, so the style texts must be loaded before this runs.
void LoadNupOrderTexts(ModelContext* ctx) {
  const ListRef style = List(ctx, BL_NupStyle);
  if (!style) return;
  const BuiltinList orders[3] = {BL_HorizontalNUpOrderList, BL_VerticalNUpOrderList, BL_FourWayNUpOrderList};
  for (size_t i = 0; i + 1 < style.capacity && At(style, i)->keyword[0]; ++i) {
    OptionRecord* s = At(style, i);
    for (BuiltinList id : orders) {
      const ListRef order = List(ctx, id);
      if (!order || !Option_TextUnits(order.recordSize)) continue;
      for (size_t j = 0; j + 1 < order.capacity && At(order, j)->keyword[0]; ++j) {
        OptionRecord* o = At(order, j);
        // The comparison is bounded by the field size, since a keyword may fill its field without
        // a terminating zero.
        if (strncmp(o->keyword, s->keyword, sizeof o->keyword) == 0) {
          // Copies 47 characters and closes the text at index 47, so a style text that fills its
          // field is still terminated in the target.
          memcpy(Option_Text(o), Option_Text(s), 47 * sizeof(char16_t));
          Option_Text(o)[47] = 0;
          break;
        }
      }
    }
  }
}

// Stores pointers to the capability record's own lists, not copies. Those lists must therefore
// live as long as the table is used, and the links must be set again if the record's pointers
// change. Rows with other values keep their link, and the walk relies on a row with an empty
// keyword to end.
void LinkPerPageSubLists(ModelContext* ctx, const CmnDevCap* cap) {
  auto* items = static_cast<SubFeatureRecord*>(Ctx_List(ctx, BL_PerPageColumnFeatureTable));
  if (!items || !cap) return;
  for (SubFeatureRecord* r = items; r->head.keyword[0]; ++r) {
    switch (r->head.value) {
      case 1: r->list = reinterpret_cast<OptionRecord*>(cap->pPerPageListPrintType); break;
      case 3: r->list = reinterpret_cast<OptionRecord*>(cap->pPerPageListStaple); break;
      case 2: r->list = reinterpret_cast<OptionRecord*>(cap->pPerPageListPaperSrc); break;
      default: break;
    }
  }
}

// Acts just for nCapImageCompression 1 and 3; for other values the list stays complete.
void CutImageCompression(ModelContext* ctx, const CmnDevCap* cap) {
  if (!cap || (cap->nCapImageCompression != 1 && cap->nCapImageCompression != 3)) return;
  const ListRef ref = List(ctx, BL_ImageCompression);
  if (!ref) return;
  for (size_t i = 0; i + 1 < ref.capacity && At(ref, i)->keyword[0]; ++i) {
    OptionRecord* r = At(ref, i);
    char kw[33];
    FixedName(r->keyword, sizeof r->keyword, kw);
    if (Qmd_KeyEquals(kw, "Comp_Reduction")) {
      // An empty keyword is the end mark, so clearing it cuts the list here: with A,
      // Comp_Reduction, B, walks that stop at the end mark see A alone. This therefore also hides
      // records behind it.
      memset(r->keyword, 0, sizeof r->keyword);
      break;
    }
  }
}

void LoadCopyProtectTables(QmdFile* file, ModelContext* ctx, const CmnDevCap* cap) {
  if (!cap) return;
  const bool mono = cap->nCapCopyProtectColor == 2;
  // The same choice by colour capability serves both kinds of model below, so exactly one of the
  // two edit tables is filled.
  const ControlTextTable edit = mono ? CT_Dlg_CopyProtectDrvEdit_Second : CT_Dlg_CopyProtectDrvEdit_First;
  // For the value 256 the edit table first takes over the device template's controls and then gets
  // its texts. The copy has to come first, or it would overwrite the loaded texts.
  if (cap->nCapCopyProtect == 256) {
    const ControlTextRecord* tpl = Ctx_ControlTextsAsLoaded(ctx, CT_Dlg_CopyProtectDrvEdit_Device);
    ControlTextRecord* to = Ctx_ControlTextsAsLoaded(ctx, edit);
    if (tpl && to) {
      size_t n = 0;
      while (tpl[n].controls[0] != 0 && tpl[n].key[0]) ++n;
      // The template and its closing record, never past the edit table's room.
      const size_t room = CtlText_Count(to) + 1;
      const size_t copy = n + 1 < room ? n + 1 : room;
      memcpy(to, tpl, copy * sizeof(ControlTextRecord));
      // A cut copy has lost the template's closing record, so the last place is cleared to end the
      // table. With 12 template records and 9 in the edit table, room is 10: ten are copied, the
      // tenth is cleared and nine remain.
      if (copy < n + 1) memset(&to[room - 1], 0, sizeof(ControlTextRecord));
    }
    DialogTexts(file, ctx, "Dlg_CopyProtectDrvEdit", edit);
    return;
  }
  DialogTexts(file, ctx, "Dlg_CopyProtectEdit", edit);
  // The same node also fills the general edit table, so both tables get its texts.
  DialogTexts(file, ctx, "Dlg_CopyProtectEdit", CT_Dlg_CopyProtectEdit);
  DialogTexts(file, ctx, "Dlg_CopyProtect2Edit", CT_Dlg_CopyProtect2Edit);
}

// For nCapCopyProtect 256 the working lists are first replaced by the device lists and then given
// texts from the CPDE nodes. Other models keep the built-in members and load texts from the CPE
// and CSE nodes; their string lists are then copied to the user lists.
void LoadCopyProtectLists(QmdFile* file, ModelContext* ctx, const CmnDevCap* cap) {
  if (!cap) return;
  if (cap->nCapCopyProtect == 256) {
    CopyWhole(ctx, BL_CopyProtectStringList, BL_DeviceCopyProtectStringList);
    TextsByTable(file, ctx, "CPDE_String", BL_CopyProtectStringList, 51);
    // Takes the font that LoadWatermarkFonts put into the default watermark, so that method must
    // run earlier for the model's default font to arrive here.
    memcpy(ctx->defaultOEMDEV.szCPFontName, ctx->defaultWatermark.szFontName,
           sizeof ctx->defaultOEMDEV.szCPFontName);
    // The raw copy may fill the field to its end, so the last character is forced to zero.
    ctx->defaultOEMDEV.szCPFontName[std::size(ctx->defaultOEMDEV.szCPFontName) - 1] = 0;
    struct Row {
      BuiltinList to, from;
      const char* node;
      bool byTable;
      int32_t kind;
    };
    static const Row kRows[] = {
        {BL_CopyProtectTextSizeList, BL_DeviceCopyProtectTextSizeList, "CPDE_TextSize", false, 20},
        {BL_CopyProtectTextAngleList, BL_DeviceCopyProtectTextAngleList, "CPDE_TextAngle", false, 20},
        {BL_CopyProtectEffectList, BL_DeviceCopyProtectEffectList, "CPDE_Effect", false, 20},
        {BL_CopyProtectPlacementList, BL_DeviceCopyProtectPlacementList, "CPDE_Placement", false, 20},
        {BL_CopyProtectPatternList, BL_DeviceCopyProtectPatternList, "CPDE_Pattern", true, 52},
        {BL_CPE_CP_Color, BL_DeviceCopyProtectColorList, "CPDE_Color", false, 20},
    };
    // Each list is copied before its texts are loaded, as the copy would otherwise replace them.
    // The loader is picked by an expression, and default arguments do not apply to such a call, so
    // the code place is passed explicitly.
    for (const Row& r : kRows) {
      CopyWhole(ctx, r.to, r.from);
      (r.byTable ? TextsByTable : Texts)(file, ctx, r.node, r.to, r.kind, CodePlace::current());
    }
    return;
  }
  const bool mono = cap->nCapCopyProtectColor == 2;
  DialogTexts(file, ctx, "Dlg_CPE_CP_ColorSetting", mono ? CT_Dlg_CPE_CP_DensitySetting : CT_Dlg_CPE_CP_ColorSetting);
  DialogTexts(file, ctx, "Dlg_CPE_SS_ColorSetting", mono ? CT_Dlg_CPE_SS_DensitySetting : CT_Dlg_CPE_SS_ColorSetting);
  // The values 2 and 3 select the security string list; otherwise nCapCopyProtect_DlgType decides
  // between the two nodes for the copy-protect strings.
  const bool security = cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3;
  if (security) {
    DialogTexts(file, ctx, "Dlg_CSE_CP_ColorSetting", CT_Dlg_CSE_CP_ColorSetting);
    Texts(file, ctx, "CSE_String", BL_CSE_String_op, 51);
  } else if (cap->nCapCopyProtect_DlgType == 3) {
    TextsByTable(file, ctx, "CPE_StringTYPE3_op", BL_CopyProtectStringList, 51);
  } else {
    Texts(file, ctx, "CPE_String", BL_CopyProtectStringList, 51);
  }
  // The user lists are copied after the string texts are loaded, so they start with the model's
  // texts. Moving these lines up would leave the built-in texts in them.
  CopyWhole(ctx, BL_UserCopyProtectStringList, BL_CopyProtectStringList);
  CopyWhole(ctx, BL_UserCopySecurityStringList, BL_CSE_String_op);
  // `byTable` picks the loader for a row, and `kind` is passed on to it unchanged.
  struct Row {
    const char* node;
    BuiltinList list;
    bool byTable;
    int32_t kind;
  };
  static const Row kRows[] = {
      {"CPE_TextSize", BL_CopyProtectTextSizeList, false, 20},
      {"CPE_TextAngle", BL_CopyProtectTextAngleList, false, 20},
      {"CPE_CP_Effect", BL_CopyProtectEffectList, false, 20},
      {"CPE_CP_Placement", BL_CopyProtectPlacementList, false, 20},
      {"CPE_CP_Pattern", BL_CopyProtectPatternList, true, 52},
      {"CPE_CP_Color", BL_CPE_CP_Color, false, 20},
      {"CPE_SS_Placement", BL_CopySecurityPlacementList, false, 20},
      {"CPE_SS_Color", BL_CPE_SS_Color, false, 20},
      {"CopyProtect_op", BL_CopyProtect_op, true, 20},
      {"CSE_TextSize", BL_CopySecurityTextSizeList, false, 20},
      {"CSE_TextAngle", BL_CSE_TextAngle, false, 20},
      {"CSE_CP_Color", BL_CSE_CP_Color, false, 20},
      {"CSE_CP_Placement", BL_CSE_CP_Placement, false, 20},
      {"CSE_CP_Pattern", BL_CopySecurityPatternList, true, 52},
      {"CSE_CP_Effect", BL_CSE_CP_Effect, false, 20},
  };
  // As in the device branch, the loader is chosen at run time, which is why CodePlace::current()
  // is written out instead of left to the default argument.
  for (const Row& r : kRows) (r.byTable ? TextsByTable : Texts)(file, ctx, r.node, r.list, r.kind, CodePlace::current());
}

void LoadServiceSettings(QmdFile* file, ModelContext* ctx) {
  QmdNodeDescriptor d{};
  if (FindNode(file, "QShop", nullptr, &d)) {
    // Reset as soon as the node is found, so a node without a readable first record turns the
    // button off. Without the node the former setting stays.
    ctx->consumablesShopButton = 0;
    DWORD at = 0;
    BYTE record[20] = {};
    // The entry table's first element is the position of the record, so two reads are needed. The
    // conditions run in order, and a zero position stops before the record is read.
    if (d.entryTable && Qmd_ReadU32(file, d.entryTable, &at) && at && Qmd_ReadBytes(file, at, sizeof record, record))
      ctx->consumablesShopButton = record[16];
  }
  Qmd_ForEachKeyedRecord(file, "ConsumSetting", [&](const char* key, const char* value) {
    // Other keys in the node are ignored; if the key occurs again, the later value replaces the
    // earlier one. Without it the text keeps its former content.
    if (!Qmd_KeyEquals(key, "URL")) return;
    CopyAnsi(ctx->consumablesText, sizeof ctx->consumablesText, value);
  });
  Qmd_ForEachKeyedRecord(file, "DLManagerSetting", [&](const char* key, const char* value) {
    if (!Qmd_KeyEquals(key, "DLFileName")) return;
    CopyAnsi(ctx->profileToolName, sizeof ctx->profileToolName, value);
  });
  Qmd_ReadVendorKeyName(file, ctx->vendorKeyName, std::size(ctx->vendorKeyName));
}

}  // namespace md
