// The model's default private DEVMODE section: the built-in image of the
// context, overwritten field by field where the model data names a default.
#include <cstring>

#include "colour_dialog/colour_controls.h"
#include "context/model_context.h"
#include "date_time_page/date_time_page_lists.h"
#include "context/ui_type.h"
#include "features/vocabulary.h"
#include "lookup_misses/lookup_misses.h"
#include "model_defaults/model_defaults.h"

// Builds a model's default private DEVMODE section by laying the defaults of the model data over
// the image already held in the context's defaultOEMDEV. Qmd_BuildDefaultDevModeFor drives the
// work: its Builder looks up one node after another and writes what it finds into the matching
// field, and a node that gives no value mostly leaves the field as it was. The order of steps
// matters, because later ones read fields set earlier, such as the paper size and the media type.
// Some defaults go into the context and the capability record, so those change too. The tray slot
// and font row functions also work on an OEMDEV by themselves.
const char kDefaultModelName[16] = "VX-C SERIES";

namespace {

// Tenths of a millimetre to thousandths of an inch, rounded.
LONG InchOf(LONG v) { return (v * 1000 + 127) / 254; }
// Adding 127, half of 254, makes the integer division round to nearest for values from zero up:
// 2100 (210 mm) gives 2100127 / 254 = 8268.
LONG Mm10ToIn1000Round(LONG v) { return (v * 1000 + 127) / 254; }
// Hundredths of an inch, with the same rounding: 2970 (297 mm) gives 297127 / 254 = 1169.
LONG Mm10ToIn100Round(LONG v) { return (v * 100 + 127) / 254; }

// A field of a packed record: where it is and how wide; values are truncated
// to its width.
struct Fld {
  // Untyped, because members of a packed record may be unaligned; the field is written only
  // through memcpy in Put.
  void* p;
  size_t n;
};
// Takes the width from the member itself, so a field that changes its type needs no change at the
// calls. It needs an addressable member, so a bit-field will not do.
#define FLD(x) Fld{static_cast<void*>(&(x)), sizeof(x)}
// Copies the low bytes first, which relies on the little-endian layout of Windows: 300 (0x12C) put
// into a BYTE field leaves 0x2C, 44. A field wider than a LONG gets only its first four bytes
// written and keeps the rest.
void Put(Fld f, LONG v) { std::memcpy(f.p, &v, f.n < sizeof v ? f.n : sizeof v); }


// Holds what each step needs: where the model data is read from and where the results go. It owns
// none of these. The file must not be null, while cap may be null and is tested before each use.
// The Default, Range, Keyword and Tray helpers write only when their lookup succeeds, so a value
// stored beforehand serves as the fallback.
struct Builder {
  ModelContext* ctx;
  QmdFile* file;
  CmnDevCap* cap;
  // Refers to the context's own defaultOEMDEV, not to a copy, so each write takes effect at once
  // and a build that stops halfway is not rolled back.
  OEMDEV& dev;

  // Gives the list the feature table holds at this moment. SelectCoverOptionLists exchanges some
  // of these pointers, so the result for the cover features depends on whether that has run.
  const OptionRecord* List(const char* feature) const {
    FeatureTableEntry* e = Feature_Find(ctx->featureTable, feature);
    return e ? e->list : nullptr;
  }
  const OptionRecord* Builtin(BuiltinList id) const { return Ctx_OptionList(ctx, id); }

  // Way 1: the default record's value, truncated to the field.  A node the
  // model must give is a lookup miss when it lacks it; `offered` false says
  // the model may leave the node out (the setting is not offered).
  void Default(const char* node, Fld field, bool offered = true, const CodePlace& where = CodePlace::current()) const {
    LONG v;
    if (Qmd_GetDefaultValue(file, node, &v, where, offered)) Put(field, v);
  }
  // Way 2: the range default.
  void Range(const char* node, Fld field, bool offered = true, const CodePlace& where = CodePlace::current()) const {
    LONG v;
    if (Qmd_GetRangeDefault(file, node, &v, where, offered)) Put(field, v);
  }
  // Way 3: the default keyword in an option list (the feature's own list
  // when none is named).
  void Keyword(const char* node, Fld field, const void* list = nullptr, bool offered = true,
               const CodePlace& where = CodePlace::current()) const {
    LONG v;
    // A null list falls back to the feature's own list. Callers rely on this when they pass a
    // capability list that may be missing, as in cap ? cap->pSmoothing_op : nullptr.
    if (Qmd_GetListDefault(file, node, list ? static_cast<const OptionRecord*>(list) : List(node), &v, where, offered))
      Put(field, v);
  }
  // Way 4: the tray table.
  void Tray(const char* node, Fld field, bool offered = true, const CodePlace& where = CodePlace::current()) const {
    LONG v;
    if (Qmd_GetTrayDefault(file, node, ctx->trayRecords, &v, where, offered)) Put(field, v);
  }
  bool NodeString(const char* node, char (&out)[128], bool offered = true,
                  const CodePlace& where = CodePlace::current()) const {
    return Qmd_GetDefaultKeyword(file, node, out, where, offered);
  }

  void Watermark();
  void Resolution();
  void CopyProtect();
  void BindingEdge();
  void Fonts(HMODULE module, LPCWSTR fontModule);
  void WatermarkFonts();
  void SelectCoverOptionLists();
};

// Copies a UTF-16 text of the model data into a field of `cap` units.
void ReadWide(QmdFile* file, DWORD offset, WCHAR* field, DWORD units, DWORD most) {
  // Clearing first means that offset 0, which stands for no text, leaves an empty string and no
  // remains of the previous text. The read is limited to the smaller of most + 1 and the field's
  // size: 32 units for a title, 129 for the watermark text.
  std::memset(field, 0, units * sizeof(WCHAR));
  if (offset) Qmd_ReadTextW(file, offset, field, (most + 1) < units ? most + 1 : units);
}

#pragma pack(push, 1)
// The layout of a watermark entry as it lies in the model data, packed so that it can be read
// straight into the struct. The keyword, title, text and font members are offsets of strings in
// the file, not the strings themselves. The reserved bytes keep the later members in place and
// must not be removed.
struct QmdWatermarkRecord {
  DWORD keyword;
  BYTE reserved1[16];
  DWORD title;
  BYTE reserved2[8];
  DWORD text;
  BYTE reserved3[8];
  DWORD font;
  SHORT style;
  BYTE reserved4[2];
  WORD size;
  BYTE reserved5[2];
  DWORD color;
  SHORT angle;
  BYTE reserved6[2];
  LONG x;
  LONG y;
  WORD frame;
  BYTE reserved7[6];
};
#pragma pack(pop)
// These checks stop the build when an edit moves a member. For example, keyword (4) and reserved1
// (16) put title at 20, and title (4) with reserved2 (8) puts text at 32.
static_assert(sizeof(QmdWatermarkRecord) == 80);
static_assert(offsetof(QmdWatermarkRecord, title) == 20 && offsetof(QmdWatermarkRecord, text) == 32 &&
              offsetof(QmdWatermarkRecord, font) == 44 && offsetof(QmdWatermarkRecord, size) == 52 &&
              offsetof(QmdWatermarkRecord, color) == 56 && offsetof(QmdWatermarkRecord, angle) == 60 &&
              offsetof(QmdWatermarkRecord, x) == 64 && offsetof(QmdWatermarkRecord, frame) == 72);

// Offset 0 means that the record has no keyword: the result is false and out is an empty string,
// so callers never compare against stale bytes.
bool KeywordAt(QmdFile* file, DWORD offset, char (&out)[128]) {
  std::memset(out, 0, sizeof out);
  return offset && Qmd_ReadTextA(file, offset, out, sizeof out);
}

void Builder::Watermark() {
  // Without a capability record the device counts as not being a colour one. The value 2 in
  // nCapWatermarkColor forces grey on a colour device as well.
  const bool grey = !cap || !cap->bDevInfo_ColorDevice || cap->nCapWatermarkColor == 2;
  // A model may leave the node out: the built-in presets and the built-in
  // default watermark then stand, as the preset list keeps its own without
  // it.  A node it carries must name a default one of its items bears.
  const DWORD node = Qmd_FindNode(file, "Watermark");
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  QmdWatermarkRecord def{};
  char defaultKeyword[128];
  if (Qmd_ReadNodeHeader(file, node, &h) && Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &d)) {
    // The default record serves only for its keyword. The position and the settings come from the
    // list entry with the same keyword, because wWmkListPos needs the entry's index, which the
    // default record does not give.
    if (d.defaultRecord && Qmd_ReadBytes(file, d.defaultRecord, sizeof def, &def) &&
        KeywordAt(file, def.keyword, defaultKeyword)) {
      bool found = false;
      Qmd_WalkEntries(file, node, [&](DWORD i, DWORD entry) {
        QmdWatermarkRecord r{};
        char keyword[128];
        // Returning true goes on with the next entry, so an entry that cannot be read is passed
        // over and does not end the search.
        if (!Qmd_ReadBytes(file, entry, sizeof r, &r) || !KeywordAt(file, r.keyword, keyword) ||
            !Keyword_EqualsNoCase(keyword, defaultKeyword))
          return true;
        found = true;
        dev.wWmkListPos = static_cast<WORD>(i);
        // For WM_None only the list position is stored. WmkInfo keeps the text, font and placement
        // it had, so a usable watermark is still there when the user later turns one on.
        if (Keyword_EqualsNoCase(keyword, "WM_None")) return true;
        WatermarkRecord& w = dev.WmkInfo;
        ReadWide(file, r.title, w.szWmkTitle, 32, 31);
        ReadWide(file, r.text, w.szWmkStr, 129, 128);
        ReadWide(file, r.font, w.szFontName, 32, 31);
        w.nStyle = r.style;
        w.wSize = r.size;
        w.crColor = r.color;
        w.nAngle = r.angle;
        w.ptWmkPos.x = r.x;
        w.ptWmkPos.y = r.y;
        w.wFrame = r.frame;
        if (grey) w.crColor = 0x808080;
        // The walk goes on after a match, so if two entries bear the default keyword, the last one
        // decides.
        return true;
      });
      if (!found) Lookup_Miss("Watermark", defaultKeyword);
    } else {
      Lookup_Miss("Watermark", "default");
    }
  }
  // Runs even when the model has no Watermark node, and must come after the walk, which writes the
  // entry's own colour into crColor.
  if (grey) {
    LONG density;
    if (Qmd_GetRangeDefault(file, "WM_TextDensity", &density)) {
      // The density is limited to 0 to 255 and inverted, so a denser text is darker: 100 gives 255
      // - 100 = 155, and the next line spreads it over all three channels as 0x9B9B9B. A density
      // of 300 counts as 255 and gives black.
      const DWORD c = 255 - static_cast<DWORD>(density < 0 ? 0 : density > 255 ? 255 : density);
      dev.WmkInfo.crColor = c | (c << 8) | (c << 16);
    } else {
      dev.WmkInfo.crColor = 0x808080;
    }
  }
}

// Finds the default's keyword first, then the list entry that bears it, and takes both index and
// values from that entry. Unlike the watermark, this node is required, so its absence is reported
// as a miss. On each failure the resolution fields keep their earlier values.
void Builder::Resolution() {
  const DWORD node = Qmd_FindNode(file, "Resolution");
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  QmdResolutionRecord def{};
  char defaultKeyword[128];
  if (!Qmd_ReadNodeHeader(file, node, &h) || !Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &d)) {
    Lookup_Miss("Resolution", "");
    return;
  }
  if (!d.defaultRecord || !Qmd_ReadResolutionRecord(file, d.defaultRecord, &def) ||
      !KeywordAt(file, def.keyword, defaultKeyword)) {
    Lookup_Miss("Resolution", "default");
    return;
  }
  bool found = false;
  Qmd_WalkEntries(file, node, [&](DWORD i, DWORD entry) {
    QmdResolutionRecord r{};
    char keyword[128];
    if (!Qmd_ReadResolutionRecord(file, entry, &r) || !KeywordAt(file, r.keyword, keyword) ||
        !Keyword_EqualsNoCase(keyword, defaultKeyword))
      return true;
    found = true;
    // The index within the node's entries is stored, not a dpi value, so the setting depends on
    // the order of the entries in the model data.
    dev.byResolution = static_cast<BYTE>(i);
    dev.nResoH = static_cast<SHORT>(r.values[0]);
    dev.nResoV = static_cast<SHORT>(r.values[1]);
    dev.nResoHV = static_cast<SHORT>(r.values[2]);
    // Only 1 and 24 bits per pixel are accepted; a record with another depth, say 8, is stored as
    // 24.
    dev.nBitsPixel = static_cast<SHORT>(r.values[3] == 1 || r.values[3] == 24 ? r.values[3] : 24);
    // Stops the walk, so the first entry with the keyword wins.
    return false;
  });
  if (!found) Lookup_Miss("Resolution", defaultKeyword);
}

// The flag byte of a copy-protect list entry: the extra value of lists that
// carry one.
BYTE FlagOf(const OptionRecord* r) {
  // The record's own size tells whether it has the longer form. Without this test a short record
  // would be read past its end, into the next one.
  if (r->size >= sizeof(OptionTextExRecord))
    return static_cast<BYTE>(reinterpret_cast<const OptionTextExRecord*>(r)->extra);
  return 0;
}

// Works in one of two ways. With nCapCopyProtect at 256, the model's keywords are looked up in the
// driver's lists and translated to device values by position, and nothing else is set. Otherwise
// the keywords are looked up directly in the device and security lists, and the header, footer and
// copy-protect choices are filled as well.
void Builder::CopyProtect() {
  auto* driverStrings = const_cast<OptionRecord*>(Builtin(BL_CopyProtectStringList));
  auto* deviceStrings = const_cast<OptionRecord*>(Builtin(BL_DeviceCopyProtectStringList));
  auto* driverPatterns = const_cast<OptionRecord*>(Builtin(BL_CopyProtectPatternList));
  auto* devicePatterns = const_cast<OptionRecord*>(Builtin(BL_DeviceCopyProtectPatternList));
  auto* securityPatterns = const_cast<OptionRecord*>(Builtin(BL_CopySecurityPatternList));
  char s[128];
  if (cap && cap->nCapCopyProtect == 256) {
    // The driver's keyword at an index selects the device value at that index.
    auto paired = [&](const char* node, OptionRecord* keywords, OptionRecord* values, BYTE& field) {
      if (!NodeString(node, s)) return;
      // The two lists are matched by index alone, so they must be kept in the same order. Taking
      // the shorter length keeps the loop inside both; a keyword beyond it is reported as a miss.
      const size_t n = std::min(Option_Count(keywords), Option_Count(values));
      for (size_t i = 0; i < n; ++i) {
        OptionRecord* k = Option_At(keywords, i);
        // The 33rd byte stays zero, so a keyword that fills all 32 bytes of the record still ends
        // properly for the comparison.
        char kw[33] = {};
        std::memcpy(kw, k->keyword, 32);
        if (Keyword_EqualsNoCase(kw, s)) {
          field = static_cast<BYTE>(Option_At(values, i)->value);
          return;
        }
      }
      Lookup_Miss(node, s);
    };
    paired("CPDE_String", driverStrings, deviceStrings, dev.nFixedStamp);
    paired("CPDE_Pattern", driverPatterns, devicePatterns, dev.nBackPattern);
    return;
  }
  if (cap && cap->nCapCopyProtect_DlgType == 3 && NodeString("CPE_StringTYPE3_op", s)) {
    if (const OptionRecord* r = Option_FindByKeyword(deviceStrings, s)) {
      // The entry's flag decides which field receives the value: a nonzero flag sets stamp type 1
      // and nRecordStamp, zero sets type 0 and nFixedStamp. The field not chosen keeps its old
      // value, so readers have to look at nStampType first.
      if (FlagOf(r)) {
        dev.nStampType = 1;
        dev.nRecordStamp = static_cast<BYTE>(r->value);
      } else {
        dev.nStampType = 0;
        dev.nFixedStamp = static_cast<BYTE>(r->value);
      }
    } else {
      Lookup_Miss("CPE_StringTYPE3_op", s);
    }
  }
  Keyword("CPE_CP_Pattern", FLD(dev.nBackPattern), devicePatterns);
  Keyword("HFE_HeaderPosition", FLD(dev.nHFE_HeaderPos));
  Keyword("HFE_FooterPosition", FLD(dev.nHFE_FooterPos));
  Keyword("CopyProtect_op", FLD(dev.nCSE_CopyProtectOp));
  // Writes the same field as CPE_CP_Pattern above but looks in the security list. As it runs
  // later, its value stands when both nodes give one.
  Keyword("CSE_CP_Pattern", FLD(dev.nBackPattern), securityPatterns);
}

// Chooses between two sets of values for nBinding, depending on bCapBindingEdge. The first reads
// dev.nOrientation, which the build does not set, so the orientation already in the image decides.
void Builder::BindingEdge() {
  if (cap && cap->bCapBindingEdge == 1) {
    // These stand in when the model gives no keyword: 0 for portrait and 2 for landscape.
    LONG portrait = 0, landscape = 2;
    Keyword("BindingEdge_PRN_Portrait", FLD(portrait));
    Keyword("BindingEdge_PRN_Landscape", FLD(landscape));
    dev.nBinding = static_cast<BYTE>(dev.nOrientation == 1 ? portrait : landscape);
    return;
  }
  // The other set uses only 14 to 17, so a value left from elsewhere, such as 2, becomes 14 before
  // the lookup. If the lookup then fails, the field still holds a value from this set.
  if (dev.nBinding < 14 || dev.nBinding > 17) dev.nBinding = 14;
  Keyword("BindingEdge_MFP", FLD(dev.nBinding), cap ? cap->pBindingEdge_MFP : nullptr);
}

// Fills the context's table of 32 font names with up to 31 characters each, and copies the default
// one into the DEVMODE. Row n belongs to entry n of the WM_Font node. Without a table nothing is
// done.
void Builder::WatermarkFonts() {
  auto* fonts = static_cast<char16_t(*)[32]>(Ctx_List(ctx, BL_FontNames));
  if (!fonts) return;
  const DWORD node = Qmd_FindNode(file, "WM_Font");
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  QmdItem def{};
  char defaultKeyword[128];
  if (!Qmd_ReadNodeHeader(file, node, &h) || !Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &d)) {
    Lookup_Miss("WM_Font", "");
    return;
  }
  if (!d.defaultRecord || !Qmd_ReadItem(file, d.defaultRecord, &def) || !KeywordAt(file, def.key, defaultKeyword)) {
    Lookup_Miss("WM_Font", "default");
    return;
  }
  // Cleared only once the default has been read, so a faulty node leaves the earlier table whole.
  // Rows beyond the model's entries end up empty.
  std::memset(fonts, 0, 32 * sizeof fonts[0]);
  bool found = false;
  Qmd_WalkEntries(file, node, [&](DWORD i, DWORD entry) {
    QmdItem item{};
    char keyword[128];
    // Ends the walk at the first entry that is unreadable or has an empty keyword, and at the 33rd
    // entry, which would be written past the table.
    if (i >= 32 || !Qmd_ReadItem(file, entry, &item) || !KeywordAt(file, item.key, keyword) || !keyword[0])
      return false;
    ReadWide(file, item.textW, fonts[i], 32, 31);
    if (Keyword_EqualsNoCase(keyword, defaultKeyword)) {
      found = true;
      std::memset(ctx->displayFontFace, 0, sizeof ctx->displayFontFace);
      // Copies a whole row of 32 units, including its zero padding, so szCPFontName must be at
      // least that long.
      std::memcpy(dev.szCPFontName, fonts[i], sizeof fonts[i]);
    }
    // Goes on after the default is found, because the remaining rows still have to be loaded.
    return true;
  });
  if (!found) Lookup_Miss("WM_Font", defaultKeyword);
}

// Points the two cover features at the list that fits whoever prints the cover: the driver's list
// when the capability says so, otherwise the PJL alternate. Both cases set the pointer, so a later
// build with other capabilities switches it back. Without a capability record the alternates are
// used.
void Builder::SelectCoverOptionLists() {
  if (!ctx->featureTable) return;
  const bool front = cap && cap->bCapFCoverPrint, back = cap && cap->bCapBCoverPrint;
  if (FeatureTableEntry* e = Feature_Find(ctx->featureTable, "FrontCover_op"))
    e->list = Ctx_OptionList(ctx, front ? BL_FrontCover_op : BL_FrontCoverPJLAlternateList);
  if (FeatureTableEntry* e = Feature_Find(ctx->featureTable, "BackCover_op"))
    e->list = Ctx_OptionList(ctx, back ? BL_BackCover_op : BL_BackCoverPJLAlternateList);
}

// Cover and printer-side trays: the 16-bit tray value of the tray table.
void SetBookletSplitUnit(OEMDEV& dev, SHORT value) {
  // The two bytes directly before bStaple.
  std::memcpy(reinterpret_cast<BYTE*>(&dev) + offsetof(OEMDEV, bStaple) - 2, &value, 2);
}

}  // namespace

// Looks for the paper with the given keyword and falls back to the model's default record. FALSE
// means there is no file or no readable node. TRUE does not prove that a paper was found: when the
// default record cannot be read either, the result is still TRUE and neither output is written.
// Callers should therefore start with a zeroed record and test its keyword. Both outputs may be
// null.
BOOL Qmd_GetPaperSizeDefault(QmdFile* file, const CmnDevCap*, const char* keyword, LONG* paperId,
                             QmdPaperSizeRecord* record, const CodePlace& where) {
  if (!file) return FALSE;
  const DWORD node = Qmd_FindNode(file, "PaperSize");
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  if (!Qmd_ReadNodeHeader(file, node, &h) || !Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &d)) {
    Lookup_Miss("PaperSize", "", where);
    return FALSE;
  }
  QmdPaperSizeRecord r{};
  bool found = false;
  // The user's country may name a paper the model does not offer: its own
  // default stands in, so a keyword no record bears is no miss.
  if (keyword && keyword[0]) {
    char want[128] = {};
    // At most 127 bytes go into a zeroed buffer of 128, so the copy always ends in a zero.
    std::strncpy(want, keyword, 127);
    Qmd_WalkEntries(file, node, [&](DWORD, DWORD entry) {
      char kw[128];
      if (Qmd_ReadPaperSizeRecord(file, entry, &r) && KeywordAt(file, r.keyword, kw) && Keyword_EqualsNoCase(kw, want))
        found = true;
      // Stopping at the match matters, because r is shared with the walk and the next entry would
      // overwrite the one found.
      return !found;
    });
  }
  if (!found) {
    // After a search without a match, r still holds the last entry read, which must not pass for
    // the default.
    r = QmdPaperSizeRecord{};
    if (!d.defaultRecord || !Qmd_ReadPaperSizeRecord(file, d.defaultRecord, &r)) {
      Lookup_Miss("PaperSize", "default", where);
      return TRUE;
    }
  }
  if (paperId) *paperId = r.paperId;
  if (record) *record = r;
  return TRUE;
}

// Gives each real tray of the device a slot with its keyword and value, and starts it with the
// general paper settings. It has to run after nMediaType and PTInfoAuto are set, since it copies
// from them. Trays beyond kPaperTypeSlots are dropped, and slots left over are not cleared.
void DevMode_FillTrayPaperInfo(const CmnDevCap* cap, OEMDEV* dev) {
  if (!cap || !dev || !cap->pInTray) return;
  const DevCapInTray* trays = cap->pInTray;
  const size_t n = Option_Count(reinterpret_cast<const OptionRecord*>(trays));
  int slot = 0;
  for (size_t i = 0; i < n && slot < kPaperTypeSlots; ++i) {
    const DevCapInTray& t = trays[i];
    // Skipping happens before slot is raised, so the slots stay without gaps: trays with the
    // values 7, 1, 2 fill slot 0 with 1 and slot 1 with 2. A slot number is therefore not an index
    // into pInTray.
    if (t.h.nValue == 7) continue;  // the automatic choice is no tray
    PaperTypeInfo& p = dev->PTInfoEach[slot++];
    std::memcpy(p.szKey, t.h.szKeyword, sizeof p.szKey);
    p.nValue = t.h.nValue;
    p.nPaperType2 = dev->nMediaType;
    p.nPaperWeight = dev->PTInfoAuto.nPaperWeight;
    p.nPaperColor = dev->PTInfoAuto.nPaperColor;
    p.nPaperPrePunched = dev->PTInfoAuto.nPaperPrePunched;
  }
}

// Returns the first slot in use that has this tray value, or -1 when there is none or dev is null.
// An empty key marks an unused slot; without that test a zeroed slot would match tray code 0.
int DevMode_TraySlot(const OEMDEV* dev, LONG trayCode) {
  if (!dev) return -1;
  for (int i = 0; i < kPaperTypeSlots; ++i)
    if (dev->PTInfoEach[i].szKey[0] && dev->PTInfoEach[i].nValue == trayCode) return i;
  return -1;
}

// Returns false and changes nothing when the tray has no slot. On success only the paper type
// changes, while weight, colour and punching stay as they are.
bool DevMode_SetTrayPaperType(OEMDEV* dev, LONG trayCode, SHORT paperType) {
  const int slot = DevMode_TraySlot(dev, trayCode);
  if (slot < 0 || slot >= kPaperTypeSlots) return false;
  dev->PTInfoEach[slot].nPaperType2 = paperType;
  return true;
}

namespace {
// Clears the field and copies at most 31 bytes, so the name always ends in a zero and no bytes of
// a longer old name remain.
void SetName(CHAR (&field)[32], const char* text) {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, text, 31);
}
}  // namespace

// Replaces the whole font substitution table with the built-in rows. The four arrays are parallel:
// index i means the same row in each, and SubFontEntryNum tells how many rows count.
void DevMode_SetBuiltinFontRows(OEMDEV* dev, int colorSettingDlg) {
  if (!dev) return;
  struct Row {
    const char* tt;
    const char* prn;
    BYTE index;
  };
  // The Japanese face names are code page 932 bytes.
  static const Row kRows[] = {
      {"Arial", "Arial", 5},
      {"Courier New", "Courier", 11},
      {"Times New Roman", "Times New Roman", 23},
      {"Symbol", "Symbol", 20},
      {"Wingdings", "Wingdings", 26},
      {"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", "HGGothic-Bold", 29},
      {"\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "HGPGothic-Bold", 30},
      {"\x82\x6c\x82\x72 \x96\xbe\x92\xa9", "HGMincho-Light", 31},
      {"\x82\x6c\x82\x72 \x82\x6f\x96\xbe\x92\xa9", "HGPMincho-Light", 32},
  };
  // Every array is cleared in full, because the new table may be shorter than the old one and rows
  // past its end would otherwise keep old names.
  std::memset(dev->SubTTFontName, 0, sizeof dev->SubTTFontName);
  std::memset(dev->bySubPrnFontIndex, 0, sizeof dev->bySubPrnFontIndex);
  std::memset(dev->SubPrnFontName, 0, sizeof dev->SubPrnFontName);
  std::memset(dev->SubTTFontNameNumber, 0, sizeof dev->SubTTFontNameNumber);
  // The dialog types 2 and 7 get only the first five rows, which leaves out the Japanese faces.
  // The order of kRows therefore matters: a new row has to go on the proper side of that border,
  // and both counts must follow.
  const WORD rows = (colorSettingDlg == 2 || colorSettingDlg == 7) ? 5 : 9;
  for (WORD i = 0; i < rows; ++i) {
    SetName(dev->SubTTFontName[i], kRows[i].tt);
    SetName(dev->SubPrnFontName[i], kRows[i].prn);
    dev->bySubPrnFontIndex[i] = kRows[i].index;
    // Computed from the name as stored, after any cut to 31 bytes, so number and name agree.
    dev->SubTTFontNameNumber[i] = DevMode_FontNameNumber(dev->SubTTFontName[i]);
  }
  dev->SubFontEntryNum = rows;
}

// Runs all steps on the given context and does nothing without a context or a file. The
// defaultOEMDEV must already hold usable values, since it is not cleared and missing nodes leave
// its fields alone. A null cap is accepted: the steps that depend on it are skipped or take their
// fallback. A cap that is given is also written to, as some defaults are kept there.
void Qmd_BuildDefaultDevModeFor(ModelContext* ctx, QmdFile* file, CmnDevCap* cap, int /*flag*/,
                                const char* countryPaper, HMODULE module, LPCWSTR fontModule) {
  if (!ctx || !file) return;
  OEMDEV& dev = ctx->defaultOEMDEV;
  Builder b{ctx, file, cap, dev};
  std::memset(dev.szModelName, 0, sizeof dev.szModelName);
  // The last byte of the field stays zero from the memset. The copy length comes from the target,
  // so szModelName must not grow beyond 17 bytes, or the copy would read past the 16 of
  // kDefaultModelName.
  std::memcpy(dev.szModelName, kDefaultModelName, sizeof dev.szModelName - 1);

  // 1, 2. Paper and output paper.
  {
    QmdPaperSizeRecord r{};
    LONG id = 0;
    // The keyword test catches the case in which the function returns TRUE without filling the
    // record; the paper fields then keep their values.
    if (Qmd_GetPaperSizeDefault(file, cap, countryPaper, &id, &r) && r.keyword) {
      dev.nPaperSize = static_cast<SHORT>(r.paperId);
      dev.sizPaper.cx = static_cast<SHORT>(r.width);
      dev.sizPaper.cy = static_cast<SHORT>(r.length);
      dev.rcMargin.left = static_cast<SHORT>(r.margin[0]);
      dev.rcMargin.top = static_cast<SHORT>(r.margin[1]);
      dev.rcMargin.right = static_cast<SHORT>(r.margin[2]);
      dev.rcMargin.bottom = static_cast<SHORT>(r.margin[3]);
    }
    const DWORD node = Qmd_FindNode(file, "OutPaperSize");
    QmdNodeHeader h{};
    QmdNodeDescriptor d{};
    QmdOutPaperSizeRecord o{};
    const bool there = Qmd_ReadNodeHeader(file, node, &h) && Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &d);
    if (!there || !d.defaultRecord || !Qmd_ReadOutPaperSizeRecord(file, d.defaultRecord, &o)) {
      Lookup_Miss("OutPaperSize", there ? "default" : "");
    } else {
      dev.nOutPaperSize = static_cast<SHORT>(o.value);
      // The value 357 means that the output takes the size of the input paper, so the record's own
      // measures are ignored. This needs sizPaper to be set already.
      if (dev.nOutPaperSize == 357) {
        dev.sizOutPaper = dev.sizPaper;
      } else {
        dev.sizOutPaper.cx = static_cast<SHORT>(o.width);
        dev.sizOutPaper.cy = static_cast<SHORT>(o.length);
      }
    }
  }
  // 3. Media.
  b.Default("MediaType2", FLD(dev.nMediaType));
  // The same node fills the automatic paper type and nMediaType, which keeps the two equal;
  // DevMode_FillTrayPaperInfo later builds the tray slots from both places.
  b.Default("MediaType2", FLD(dev.PTInfoAuto.nPaperType2));
  b.Default("MediaWeight", FLD(dev.PTInfoAuto.nPaperWeight));
  b.Default("MediaColor", FLD(dev.PTInfoAuto.nPaperColor));
  b.Default("MediaPrePunched", FLD(dev.PTInfoAuto.nPaperPrePunched));
  // 4.
  b.Default("InTray", FLD(dev.nDefaultSource));
  b.Range("Copies", FLD(dev.nCopies));
  b.Default("Collate", FLD(dev.bCollate));
  b.Range("Zoom", FLD(dev.nScale));
  // 6. User-defined paper sizes follow the paper.
  dev.sizInUserDefPaperMM = dev.sizPaper;
  dev.sizOutUserDefPaperMM = dev.sizPaper;
  {
    // The capability decides the unit of the inch fields: 2100 becomes 8268 in thousandths or 827
    // in hundredths. Whoever reads these fields has to make the same choice.
    auto toInch = cap && cap->bPaperSizeFigureMFP ? Mm10ToIn1000Round : Mm10ToIn100Round;
    dev.sizInUserDefPaperIN.cx = toInch(dev.sizInUserDefPaperMM.cx);
    dev.sizInUserDefPaperIN.cy = toInch(dev.sizInUserDefPaperMM.cy);
    dev.sizOutUserDefPaperIN.cx = toInch(dev.sizOutUserDefPaperMM.cx);
    dev.sizOutUserDefPaperIN.cy = toInch(dev.sizOutUserDefPaperMM.cy);
  }
  // 7.
  b.Default("PaperOption1", FLD(dev.bPaperOption1), cap && cap->bCapPaperOption1);
  b.Default("PaperOption2", FLD(dev.bPaperOption2), cap && cap->bCapPaperOption2);
  b.Default("Staple", FLD(dev.nStapleMode));
  b.Default("HolePunch", FLD(dev.nPunchNum));
  b.Default("Folding", FLD(dev.nFoldingMode));
  b.Default("Combination", FLD(dev.nLayoutMode));
  b.Default("OutputTray", FLD(dev.nOutBin));
  b.Default("OutputOrder", FLD(dev.nOutputMode));
  // 8. Per-page list defaults, kept in the context.
  b.Default("PerPageListStaple", FLD(ctx->perPageDefaultStaple));
  {
    // A paper source that names no tray is 0, not the previous value.
    char s[128];
    // Kept as a separate local, so that a failed lookup cannot pass an undefined value on to the
    // context.
    LONG tray = 0;
    if (b.NodeString("PerPageListPaperSrc", s))
      ctx->perPageDefaultPaperSource =
          Qmd_GetTrayDefault(file, "PerPageListPaperSrc", ctx->trayRecords, &tray) ? tray : 0;
  }
  b.Default("PerPageListPrintType", FLD(ctx->perPageDefaultPrintType));
  b.Range("PPSInsertPage", FLD(ctx->perPageDefaultInsertPages));
  // 9. Binding shift.
  {
    LONG v;
    if (Qmd_GetRangeDefault(file, "BindShift_Front", &v)) {
      dev.nBindingUp = static_cast<SHORT>(v);
      // Converted from the stored field and not from v, so both units describe the same shift even
      // if the value was cut to 16 bits.
      dev.nBindingUp_Inch = static_cast<SHORT>(InchOf(dev.nBindingUp));
    }
    if (Qmd_GetRangeDefault(file, "BindShift_Back", &v)) {
      dev.nBindingDown = static_cast<SHORT>(v);
      dev.nBindingDown_Inch = static_cast<SHORT>(InchOf(dev.nBindingDown));
    }
  }
  // 10.
  b.Default("DoubleSides", FLD(dev.nDuplex));
  // 11. Image shift, in tenths of a millimetre.
  {
    struct Shift {
      const char* node;
      Fld value;
      Fld inch;
    } shifts[] = {
        {"ImgShiftMFP_FrontH", FLD(dev.ImgShiftFronSide.nX), FLD(dev.ImgShiftFronSide.nX_Inch)},
        {"ImgShiftMFP_FrontV", FLD(dev.ImgShiftFronSide.nY), FLD(dev.ImgShiftFronSide.nY_Inch)},
        {"ImgShiftMFP_BackH", FLD(dev.ImgShiftBackSide.nX), FLD(dev.ImgShiftBackSide.nX_Inch)},
        {"ImgShiftMFP_BackV", FLD(dev.ImgShiftBackSide.nY), FLD(dev.ImgShiftBackSide.nY_Inch)},
    };
    for (Shift& s : shifts) {
      LONG v;
      // A missing node leaves both units untouched, so they cannot drift apart.
      if (!Qmd_GetRangeDefault(file, s.node, &v)) continue;
      // The model data gives whole millimetres here, unlike the binding shift: 5 is stored as 50
      // tenths, and InchOf(50) gives 50127 / 254 = 197 thousandths of an inch.
      const SHORT stored = static_cast<SHORT>(v * 10);
      Put(s.value, stored);
      Put(s.inch, InchOf(stored));
    }
  }
  // 12.
  b.Range("DivideFinish", FLD(dev.nPageLoopNum));
  {
    LONG v;
    // No page offers the booklet split: a model that carries its unit gives
    // the default, others keep the built-in one.
    if (Qmd_GetRangeDefault(file, "BookletSplit_Unit", &v, CodePlace::current(), false))
      SetBookletSplitUnit(dev, static_cast<SHORT>(v));
  }
  b.Range("FoldPageFinish", FLD(dev.nFoldPageNum));
  // 13, 14. OHP interleave and covers.
  b.Default("OHP_Interleave", FLD(dev.nOHPMode));
  b.Tray("FCoverTray", FLD(dev.nFrontCoverTray));
  b.Tray("BCoverTray", FLD(dev.nBackCoverTray));
  b.Tray("PIFrontCover", FLD(dev.CoverMFP.nPIFCoverTray));
  b.Tray("PIBackCover", FLD(dev.CoverMFP.nPIBCoverTray));
  b.Range("PIFInsertPage", FLD(dev.CoverMFP.nPIFCoverNum));
  b.Range("PIBInsertPage", FLD(dev.CoverMFP.nPIBCoverNum));
  b.Tray("OHPIntTray", FLD(dev.nOHPTray));
  // 15. Overlay source.
  b.Keyword("OvlForm_Location", FLD(dev.dwOvlSrcType), cap ? cap->pOvlForm_Location : nullptr);
  // 16. Watermark.
  b.Watermark();
  // 17, 18.
  dev.nNumberingDensity = 1;
  b.Range("NME_StartNumber", FLD(dev.nNumberingStartNum));
  b.Range("CPE_CP_Density", FLD(dev.nCPE_CP_Density));
  b.Range("CPE_SS_Density", FLD(dev.nCPE_SS_Density));
  Put(FLD(dev.DateTimePageNo.nPN_PrintCover), DateTimePage_IsType1(cap) ? 1 : 0);

  // Colour and quality.
  dev.nColorMode = 0;
  b.Default("SelectColor", FLD(dev.nColorMode));
  // Writes the same field as SelectColor and runs second, so it decides when a model carries both
  // nodes. With neither, the mode stays at the 0 set above.
  b.Default("SelectColor2", FLD(dev.nColorMode));
  // Without a list there is nothing to look the keyword up in, so the lookup is left out and
  // nColorMatch keeps its value.
  if (b.List("ColorSetting")) b.Keyword("ColorSetting", FLD(dev.nColorMatch));
  b.Keyword("Text_RGBColorMatch", FLD(dev.ColorChar.nColorChg));
  b.Keyword("Text_Halftone", FLD(dev.ColorChar.nScreen));
  b.Keyword("Text_RGBGray", FLD(dev.ColorChar.nMkBlack));
  b.Keyword("Img_RGBColorMatch", FLD(dev.ColorImage.nColorChg));
  b.Keyword("Img_Halftone", FLD(dev.ColorImage.nScreen));
  b.Keyword("Img_RGBGray", FLD(dev.ColorImage.nMkBlack));
  {
    char s[128];
    if (b.NodeString("Graphics", s)) dev.nColorGraphics = Keyword_EqualsNoCase(s, "Graph_MatchImage") ? 1 : 0;
  }
  b.Keyword("Graph_RGBColorMatch", FLD(dev.ColorGraphics.nColorChg));
  b.Keyword("Graph_Halftone", FLD(dev.ColorGraphics.nScreen));
  b.Keyword("Graph_RGBGray", FLD(dev.ColorGraphics.nMkBlack));
  b.Resolution();
  // 6. Profiles.
  {
    b.Keyword("RGBProf", FLD(dev.nCommonRGBColor));
    struct Prof {
      const char* node;
      Fld field;
      void* name;
    } profs[] = {{"Text_RGBProf", FLD(dev.nCharRGBColor), dev.CharRGBSc.szProfileName},
                 {"Img_RGBProf", FLD(dev.nImageRGBColor), dev.ImageRGBSc.szProfileName},
                 {"Graph_RGBProf", FLD(dev.nGraphicsRGBColor), dev.GraphRGBSc.szProfileName}};
    for (Prof& p : profs) {
      SHORT value;
      WCHAR name[41];
      // Starts from the current name, so the local buffer is defined before the call. Going
      // through memcpy also copes with an unaligned field in the packed record. Each szProfileName
      // must hold at least the 41 units copied here and back.
      std::memcpy(name, p.name, sizeof name);
      // A model may leave a profile node out (the built-in list stands, or
      // for graphics none); a node it carries names its default.
      const bool carried = Qmd_FindNode(file, p.node) != 0;
      if (Qmd_GetListDefaultShort(file, p.node, b.List(p.node), &value, name, CodePlace::current(), carried)) {
        Put(p.field, value);
        std::memcpy(p.name, name, sizeof name);
      }
    }
  }
  // 7. Profile location and destinations.
  {
    LONG where;
    if (Qmd_GetListDefault(file, "Prof_Location", cap ? reinterpret_cast<const OptionRecord*>(cap->pProf_Location) : nullptr,
                           &where)) {
      // One location applies to all five profile sources, so the text, image, graphics, simulation
      // and destination profiles start out from the same place.
      dev.CharRGBSc.dwSrcType = dev.ImageRGBSc.dwSrcType = dev.GraphRGBSc.dwSrcType = static_cast<DWORD>(where);
      dev.SimProfile.dwSrcType = dev.DestProfile.dwSrcType = static_cast<DWORD>(where);
    }
  }
  b.Keyword("Text_Destination", FLD(dev.nCharDestColor), nullptr, ColourSetting_ShowsDestinations(cap));
  b.Keyword("Img_Destination", FLD(dev.nImageDestColor), nullptr, ColourSetting_ShowsDestinations(cap));
  b.Keyword("Graph_Destination", FLD(dev.nGraphDestColor), nullptr, ColourSetting_ShowsDestinations(cap));
  b.Keyword("SimulationProf", FLD(dev.nSimProfileMode));
  b.Keyword("DestinationProf", FLD(dev.nDestProfileMode));
  b.Keyword("Simu_CMYKGray", FLD(dev.nSimCMYKGray));
  {
    char s[128];
    if (b.NodeString("MatchPaperColor", s)) dev.bMatchPaperColor = Keyword_EqualsNoCase(s, "MatchPaperColorON") ? 1 : 0;
  }
  // 8.
  b.Keyword("NME_Density", FLD(dev.nNumberingDensity), cap ? cap->pNME_Density : nullptr);
  b.Keyword("Smoothing_op", FLD(dev.nSmoothing), cap ? cap->pSmoothing_op : nullptr);
  b.Keyword("Thinning_op", FLD(dev.nThinning), cap ? cap->pThinning_op : nullptr);
  b.Keyword("EdgeType_op", FLD(dev.nEdgeType));
  // 9.
  b.CopyProtect();
  // 10 - 13.
  b.Range("Dnst_Density", FLD(dev.nMonoDensity));
  b.Range("ColAdj_Brightness", FLD(dev.nMonoBrightness));
  b.Range("ColAdj_Contrast", FLD(dev.nMonoContrast));
  b.Default("Img_Edge", FLD(dev.bImageEdgeEnhance), ColourSetting_ShowsEdgeEnhancement(cap));
  b.Default("Text_Edge", FLD(dev.bCharEdgeEnhance), ColourSetting_ShowsEdgeEnhancement(cap));
  b.Default("Graph_Edge", FLD(dev.bGraphEdgeEnhance), ColourSetting_ShowsEdgeEnhancement(cap));
  b.Default("EdgeType", FLD(dev.bEdgeType), cap && cap->bCapEdgeType);
  b.Keyword("PrintWithBlack_op", FLD(dev.nPrintBlack));
  b.Default("AutoTrapping", FLD(dev.bAutoTrapping), cap && cap->bCapAutoTrapping);
  {
    LONG pure;
    if (Qmd_GetListDefault(file, "ColAdj_PureBlack", b.List("ColAdj_PureBlack"), &pure)) {
      // The same value goes to the setting for all objects and to the three separate ones, so
      // changing between joint and separate adjustment does not alter it.
      const INT8 v = static_cast<INT8>(pure);
      dev.ColorAdjustMFP.OthersAll.nPureBlack = v;
      dev.ColorAdjustMFP.EachText.Others.nPureBlack = v;
      dev.ColorAdjustMFP.EachPhoto.Others.nPureBlack = v;
      dev.ColorAdjustMFP.EachEtcType2.Others.nPureBlack = v;
    }
  }
  // 14. Built-in font substitution rows.
  DevMode_SetBuiltinFontRows(&dev, cap ? cap->nCapDlg_ColorSetting : 0);
  // 15 - 17. Defaults kept in the capability record.
  if (cap && IsUITypeEnabled("OTHERTAB_ENABLE")) {
    // Stored before the lookup, which leaves the field alone when the node is missing; the
    // fallback is then 1. The same pattern is used below with 0 for AuthUseEngine and 2 for
    // UserAuthentic_NoPassWord.
    cap->nExcelJobCtrlDefault = 1;
    b.Default("ExcelJobCtrl", FLD(cap->nExcelJobCtrlDefault), cap->bCapExcelJobCtrl);
    b.Default("RectOutMode", FLD(dev.bRectOutMode), cap->bCapRectOutMode);
    if (IsUITypeEnabled("_PRP_QUALTY_MFP_C"))
      b.Default("2ColorGradation", FLD(dev.b2ColorGradation), cap->bCap2ColorGradation);
    cap->nAuthUseEngineDefault = 0;
    b.Default("AuthUseEngine", FLD(cap->nAuthUseEngineDefault), cap->bCapUserAuthentic_UseEngine);
    b.Default("ChkBlankRatio", FLD(dev.bChkBlankRatio), cap->bCapChkBlankRatio);
    b.Keyword("ChkBlankRatio_op", FLD(dev.nChkBlankRatio));
  }
  b.Range("RoundOffCol_ThresholdVal", FLD(dev.nRoundOffCol_ThresholdVal));
  if (cap && cap->bCapDefaultAuthTypeSetting) {
    b.Default("PublicUser", FLD(ctx->defaultPublicUser));
    b.Default("InterimPublicUser", FLD(ctx->defaultInterimPublicUser));
    // A new job signs in as the user kinds these defaults give: "on" is the
    // public user (kind 0), "off" the user entered (kind 1), on the device
    // and on the interim authentication server alike.
    LONG v;
    if (Qmd_GetDefaultValue(file, "PublicUser", &v)) dev.nUserType = v ? 0 : 1;
    if (Qmd_GetDefaultValue(file, "InterimPublicUser", &v)) dev.nMidSrvUserType = v ? 0 : 1;
  }
  if (cap) {
    cap->nUserAuthentic_NoPassWordDefault = 2;
    b.Default("UserAuthentic_NoPassWord", FLD(cap->nUserAuthentic_NoPassWordDefault),
              cap->bCapUserAuthentic_NoPassWord);
  }
  // 18, 19. Binding edge.
  b.BindingEdge();
  // Compares the shifts read in step 9, so it must stay after them.
  dev.bBindingSame = dev.nBindingUp == dev.nBindingDown ? 1 : 0;
  // 20. Fonts and server paper.
  {
    QmdNodeHeader h{};
    // The node counts only if it carries a list of its own; otherwise nFontDownLoad is set to 1,
    // whatever the image held before.
    const bool download =
        Qmd_ReadNodeHeader(file, Qmd_FindNode(file, "FontDownload"), &h) && (h.flags & QMD_NODE_OWN_LIST);
    LONG v;
    dev.nFontDownLoad = download && Qmd_GetListDefault(file, "FontDownload", b.List("FontDownload"), &v)
                            ? static_cast<BYTE>(v)
                            : 1;
    char s[128];
    // The sense is inverted: 0 stands for substitution switched on, and 1 remains when the node is
    // missing, has no list of its own or names another keyword.
    dev.nTTFont = 1;
    if (Qmd_ReadNodeHeader(file, Qmd_FindNode(file, "FontSubstitute"), &h) && (h.flags & QMD_NODE_OWN_LIST) &&
        b.NodeString("FontSubstitute", s) && Keyword_EqualsNoCase(s, "FontSubstituteON"))
      dev.nTTFont = 0;
  }
  dev.sizServerPaper = dev.sizInUserDefPaperMM;
  Qmd_LoadFontSubstitution(module, file, fontModule, &dev);
  // 21 - 28.
  DevMode_FillTrayPaperInfo(cap, &dev);
  b.SelectCoverOptionLists();
  if (cap && cap->bCapPaperArrangement == 1 && cap->pPaperArrangement) {
    LONG v;
    // A default of 0 is not taken over, so the arrangement already in the image stays.
    if (Qmd_GetDefaultValue(file, "PaperArrangement", &v) && v != 0) dev.bPaperArrangement = static_cast<BYTE>(v);
  }
  if (cap && cap->bCapCarbonCopy) {
    b.Default("CC_CopyOrder", FLD(dev.CarbonCopyTBL.nCopyOrder));
  }
  if (cap && cap->bCapTwoColors) b.Default("TwoColors", FLD(dev.nSelectTwoColors));
  if (cap && cap->bCapDlg_ColorAdjust && cap->nCapDlg_ColorAdjustType == 3) {
    dev.ColorAdjustMFP.nMatchSettings = 1;
    dev.ColorAdjustMFP.nMatchType = 0;
  }
  b.WatermarkFonts();
  // The blank cover of the mode list in use: the job header's (4), or the
  // driver's own first mode (1) where the driver prints the covers.
  dev.nFrontCoverMode = cap && cap->bCapFCoverPrint ? 1 : 4;
  dev.nBackCoverMode = cap && cap->bCapBCoverPrint ? 1 : 4;
}

void Qmd_BuildDefaultDevMode(QmdFile* file, CmnDevCap* cap, int flag, const char* countryPaper, HMODULE module,
                             LPCWSTR fontModule) {
  // If there is no current context, the null pointer is passed on and the call does nothing.
  Qmd_BuildDefaultDevModeFor(Ctx_Current(), file, cap, flag, countryPaper, module, fontModule);
}

bool ColourSetting_ShowsDestinations(const CmnDevCap* cap) { return cap && cap->nCapDlg_ColorSetting == 3; }
bool ColourSetting_ShowsEdgeEnhancement(const CmnDevCap* cap) {
  // The dialog's control is identified by the offset of the field it edits, and a negative result
  // means that this device does not offer it. The answer for the image field is used for the text
  // and graphics edges as well.
  return ColorDlg_Offers(cap, offsetof(OEMDEV, bImageEdgeEnhance), 0) >= 0;
}
