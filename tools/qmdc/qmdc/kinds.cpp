/*
 * Holds two static catalogues, one of record layouts and one of node names, and answers lookups
 * that join them. A node name is matched without regard to case against a table of rows, and the
 * kind name in the matching row is then resolved to a pointer into the layout catalogue. Names
 * that match no row get the item layout, so a shape lookup gives an answer for unknown nodes too.
 * Current and older node layouts have separate row tables and separate lookup functions, but share
 * the same record kinds. The layout catalogue is built on first use and stays unchanged
 * afterwards, which lets the returned pointers be compared and kept.
 */
#include "qmdc/kinds.h"

#include <deque>

namespace qmdc {
namespace {

using T = FieldType;

// Shorthand for one field row of the kind table. What width counts depends on the type: bytes for
// kChars and kHex, 16-bit units for kWChars, elements for kI32Array. Scalars, text offsets and
// links have their size fixed by the type and leave it at 0, and so do the texts in the edit-limit
// tail, whose length is not fixed by the kind.
FieldSpec F(const char* name, uint32_t offset, FieldType type, uint32_t width = 0) {
  // Aggregate initialization follows the member order of FieldSpec. Offset and width are both
  // uint32_t, so exchanging those two members there would still compile and silently swap their
  // values here.
  return FieldSpec{name, offset, type, width};
}

// Shorthand for one record kind. The last three arguments matter only for a kind that owns a child
// list. Whether there is one has to be told from childKind and not from the offsets, because 0 is
// a real position: pairtable keeps its count at 0 and its list offset at 8. The child is given by
// name, so a parent may stand before its child in the table, as command does before command-item.
RecordKind K(const char* name, uint32_t size, std::vector<FieldSpec> fields, const char* childKind = "",
             uint32_t childCountAt = 0, uint32_t childListAt = 0) {
  // The order must match the members of RecordKind; childCountAt and childListAt have the same
  // type, so the compiler would not notice them swapped. The vector was taken by value and is
  // moved on, which saves a second copy.
  return RecordKind{name, size, std::move(fields), childKind, childCountAt, childListAt};
}

// Builds the catalogue on the first call, and every later call returns the same object. FindKind
// and ItemKind hand out addresses of its elements, so it has to remain const and static: a copy
// returned by value would leave those pointers dangling.
const std::deque<RecordKind>& Kinds() {
  // The item kind must remain the first entry, because ItemKind takes the front. Sizes and offsets
  // are plain literals that have to agree with each other by hand. In papersize, for example,
  // form-text starts at 496 and takes 128 bytes, which ends at 624 where flag-f begins; groups-f
  // starts at 628 and takes 72, which ends at 700 where table begins. Fields need not cover a
  // whole record: option names nothing between 4 and 8. For the tail of editlimit, the number
  // added to kTailField is a rank and not a byte distance, so the ten tail fields run from 0 to 9
  // in file order.
  static const std::deque<RecordKind> kinds = {
      K("item", 16, {F("key", 0, T::kAText), F("atext", 4, T::kAText), F("text", 8, T::kWText), F("next", 12, T::kLink)}),
      K("option", 148,
       {F("keyword", 0, T::kAText), F("text", 8, T::kWText), F("value", 12, T::kI32), F("extra", 16, T::kChars, 128)}),
      K("papersize", 1136,
       {F("keyword", 0, T::kAText),       F("text", 8, T::kWText),           F("id", 16, T::kI32),
        F("width", 24, T::kI32),          F("length", 28, T::kI32),          F("max-width", 32, T::kI32),
        F("max-length", 36, T::kI32),     F("flag-a", 40, T::kU32),          F("groups-a", 44, T::kHex, 72),
        F("flag-b", 124, T::kU32),        F("values-b", 128, T::kI32Array, 2), F("margin", 136, T::kI32Array, 4),
        F("groups-d", 152, T::kHex, 120), F("values-e", 272, T::kI32Array, 4), F("flag-c", 288, T::kU32),
        F("flag-d", 292, T::kU32),        F("flag-e", 296, T::kU32),         F("text2", 308, T::kWText),
        F("paper-text", 312, T::kChars, 128), F("value-g", 440, T::kI32),    F("value-h", 448, T::kI32),
        F("form-name", 452, T::kChars, 32), F("form-values", 484, T::kI32Array, 3),
        F("form-text", 496, T::kChars, 128), F("flag-f", 624, T::kU32),     F("groups-f", 628, T::kHex, 72),
        F("table", 700, T::kI32Array, 47)}),
      K("outpapersize", 324,
       {F("keyword", 0, T::kAText), F("text", 8, T::kWText), F("value", 16, T::kI32), F("width", 24, T::kI32),
        F("length", 28, T::kI32), F("text2", 308, T::kWText), F("value-j", 312, T::kI32), F("value-k", 320, T::kI32)}),
      K("intray", 156,
       {F("keyword", 0, T::kAText), F("text", 8, T::kWText), F("value", 12, T::kI32), F("present", 24, T::kU32),
        F("extra", 28, T::kChars, 128)}),
      K("collate", 156,
       {F("keyword", 0, T::kAText), F("value", 12, T::kI32), F("value-m", 24, T::kI32), F("text1", 28, T::kChars, 64),
        F("text2", 92, T::kChars, 64)}),
      K("mediatype", 200,
       {F("keyword", 0, T::kAText), F("text", 8, T::kWText), F("value", 12, T::kI32), F("extra", 28, T::kChars, 128),
        F("media-name", 156, T::kChars, 32), F("flags", 188, T::kHex, 10)}),
      K("resolution", 40,
       {F("keyword", 0, T::kAText), F("text", 8, T::kWText), F("x", 20, T::kU32), F("y", 24, T::kU32),
        F("third", 28, T::kU32), F("depth", 32, T::kU32), F("levels", 36, T::kU32)}),
      K("tabpaper", 28,
       {F("keyword", 0, T::kAText), F("text", 8, T::kWText), F("value", 12, T::kI32), F("sizes", 16, T::kI32Array, 3)}),
      // A watermark of the model's preset list ("Watermark"): its texts, font
      // style and size, colour, angle, position, frame and three switches.
      K("watermark", 80,
        {F("keyword", 0, T::kAText), F("title", 20, T::kWText), F("text", 32, T::kWText), F("font", 44, T::kWText),
         F("style", 48, T::kI16), F("size", 52, T::kU16), F("color", 56, T::kU32), F("angle", 60, T::kI16),
         F("x", 64, T::kI32), F("y", 68, T::kI32), F("frame", 72, T::kU16), F("background", 76, T::kU8),
         F("first-page", 77, T::kU8), F("multi-stamp", 78, T::kU8)}),
      K("selectcolor", 28,
       {F("keyword", 0, T::kAText), F("text", 8, T::kWText), F("value", 12, T::kI32), F("flags", 16, T::kHex, 10)}),
      // Keyword/value tables ("FeatureSetting", "DevInfo"): the node's one
      // entry counts and points at its pairs.
      K("pairtable", 12, {}, "pair", 0, 8),
      K("pair", 64, {F("key", 0, T::kChars, 32), F("value", 32, T::kChars, 32)}),
      // Keyword/text tables of longer texts ("ConsumSetting"): the same head,
      // records of a 32-byte key and a 256-byte text.
      K("settingtable", 12, {}, "setting", 0, 8),
      K("setting", 288, {F("key", 0, T::kChars, 32), F("value", 32, T::kChars, 256)}),
      // The same in the command-list file ("PJL_Encryption").
      K("keytable", 8, {}, "pair", 0, 4),
      // Command lists of the command-list file: an entry names a feature and
      // owns a chain of items, each a name and a command text with its
      // length (terminator included) and the offset of the next item.
      K("command", 40, {F("name", 0, T::kChars, 32)}, "command-item", 32, 36),
      K("command-item", 44,
        {F("name", 0, T::kChars, 32), F("length", 32, T::kU32), F("value", 36, T::kAText), F("next", 40, T::kLink)}),
      // Named sets of name/value pairs ("ColorSettingCommand").
      K("commandset", 40, {F("name", 0, T::kChars, 32)}, "pair", 32, 36),
      K("machine", 40, {F("name", 0, T::kChars, 32)}, "machine-value", 32, 36),
      K("machine-value", 160, {F("key", 0, T::kChars, 32), F("text", 32, T::kChars, 128)}),
      K("country", 8, {F("language", 0, T::kU32), F("reserved", 4, T::kU32)}),
      // Limits of an edit field: a range record, then four character tables
      // {mode, count, characters} and two 20-byte check records.
      K("editlimit", 48,
        {F("group1", 0, T::kHex, 12), F("group2", 12, T::kHex, 12), F("length-type", 24, T::kU32),
         F("min-length", 28, T::kU32), F("max-length", 32, T::kU32), F("min", 36, T::kI32), F("max", 40, T::kI32),
         F("default", 44, T::kI32), F("letters-mode", kTailField + 0, T::kU32),
         F("letters", kTailField + 1, T::kChars), F("digits-mode", kTailField + 2, T::kU32),
         F("digits", kTailField + 3, T::kChars), F("symbols-mode", kTailField + 4, T::kU32),
         F("symbols", kTailField + 5, T::kWChars), F("dbcs-mode", kTailField + 6, T::kU32),
         F("dbcs", kTailField + 7, T::kChars), F("check", kTailField + 8, T::kI32Array, 5),
         F("length-check", kTailField + 9, T::kI32Array, 5)}),
      K("range", 48,
       {F("group1", 0, T::kHex, 12), F("group2", 12, T::kHex, 12), F("group3", 24, T::kHex, 12), F("min", 36, T::kI32),
        F("max", 40, T::kI32), F("default", 44, T::kI32)}),
  };
  return kinds;
}

// One row ties a node name to the kind of its records. Each row of the two tables fills exactly
// one of the two kind columns and leaves the other null.
struct NodeRow {
  const char* node;
  // Name of a kind in the catalogue, spelled in its exact case, since FindKind does not fold case.
  // A misspelled name would resolve to null and look the same as a node without entry records.
  const char* entries;
  // Name of the kind for a single record inside the node itself, under the same spelling rule as
  // entries.
  const char* inlined;
};

// Nodes whose entries are typed records, and nodes with inline data.  Every
// other node is an item list.
constexpr NodeRow kNodes[] = {
    {"PaperSize", "papersize", nullptr},
    {"OutPaperSize", "outpapersize", nullptr},
    {"InTray", "intray", nullptr},
    {"ALL_InTray", "intray", nullptr},
    {"Collate", "collate", nullptr},
    {"MediaType2", "mediatype", nullptr},
    {"Resolution", "resolution", nullptr},
    {"TabPaperPaperSize", "tabpaper", nullptr},
    {"SelectColor2", "selectcolor", nullptr},
    {"Watermark", "watermark", nullptr},
    // The option-record family of the capability loaders.
    {"OutputTray", "option", nullptr},
    {"XLFontSubList", "option", nullptr},
    {"MediaWeight", "option", nullptr},
    {"MediaColor", "option", nullptr},
    {"Combination", "option", nullptr},
    {"Folding", "option", nullptr},
    {"HolePunch", "option", nullptr},
    {"OutputOrder", "option", nullptr},
    {"PerPageListPrintType", "option", nullptr},
    {"MediaPrePunched", "option", nullptr},
    {"Staple", "option", nullptr},
    {"PerPageListStaple", "option", nullptr},
    {"OutputMethod", "option", nullptr},
    {"JobRetention", "option", nullptr},
    {"OvlForm_Location", "option", nullptr},
    {"Prof_Location", "option", nullptr},
    {"OHP_Interleave", "option", nullptr},
    {"PaperArrangement", "option", nullptr},
    {"DoubleSides", "option", nullptr},
    {"SelectColor", "option", nullptr},
    {"TwoColors", "option", nullptr},
    {"PublicUser", "option", nullptr},
    {"InterimPublicUser", "option", nullptr},
    {"FeatureSetting", "pairtable", nullptr},
    {"DevInfo", "pairtable", nullptr},
    {"PaperSizeFigure", "pairtable", nullptr},
    {"ConsumSetting", "settingtable", nullptr},
    {"DLManagerSetting", "settingtable", nullptr},
    {"RegistryKeySetting", "settingtable", nullptr},
    {"MachineInfo", "machine", nullptr},
    {"Country", "country", nullptr},
    {"ColorSettingCommand", "commandset", nullptr},
    {"NME_StartNumber", nullptr, "range"},
    // Edit fields with limits; some of them are also read as plain ranges,
    // so the dump falls back to a range when the limits do not read.
    {"Paper_Name", nullptr, "editlimit"},          {"UserPaper_Width", nullptr, "editlimit"},
    {"UserPaper_Length", nullptr, "editlimit"},    {"Copies", nullptr, "editlimit"},
    {"SecurePrintId", nullptr, "editlimit"},       {"SecPassword", nullptr, "editlimit"},
    {"BoxFileName", nullptr, "editlimit"},         {"BoxNum", nullptr, "editlimit"},
    {"BindShift_Front", nullptr, "editlimit"},     {"BindShift_Back", nullptr, "editlimit"},
    {"ImgShiftPrn_FrontH", nullptr, "editlimit"},  {"ImgShiftPrn_FrontV", nullptr, "editlimit"},
    {"ImgShiftPrn_BackH", nullptr, "editlimit"},   {"ImgShiftPrn_BackV", nullptr, "editlimit"},
    {"RecipientUserName", nullptr, "editlimit"},   {"RecipientPassword", nullptr, "editlimit"},
    {"DepartmentName", nullptr, "editlimit"},      {"DepartmentPassword", nullptr, "editlimit"},
    {"PerPageEditListName", nullptr, "editlimit"}, {"PerPageNumber", nullptr, "editlimit"},
    {"PerPageCaption", nullptr, "editlimit"},      {"WM_String", nullptr, "editlimit"},
    {"SaveEasy_Name", nullptr, "editlimit"},       {"SaveEasy_Comment", nullptr, "editlimit"},
    {"DestPrinterName", nullptr, "editlimit"},     {"EncryptionKey_op", nullptr, "editlimit"},
    {"Prof_FileName", nullptr, "editlimit"},       {"Prof_ProfName", nullptr, "editlimit"},
    {"OvlForm_FileName", nullptr, "editlimit"},    {"OvlForm_FormName", nullptr, "editlimit"},
    {"PBSpinWidth", nullptr, "editlimit"},         {"TABImageShiftValue", nullptr, "editlimit"},
    {"CPE_CP_Density", nullptr, "editlimit"},      {"CPE_SS_Density", nullptr, "editlimit"},
    {"CSE_Password", nullptr, "editlimit"},        {"CSE_CP_Density", nullptr, "editlimit"},
    {"SnmpReadCommunityName", nullptr, "editlimit"}, {"RLVADriverUserPassword", nullptr, "editlimit"},
    {"CustomMediaNameEdit", nullptr, "editlimit"}, {"MacAddress", nullptr, "editlimit"},
};

// Compares whole names, folding only the ASCII letters A to Z, so the result does not depend on
// the locale and other bytes must be identical. "INTRAY" equals "InTray", while "SelectColor" and
// "SelectColor2" differ by length; a row can therefore never match a mere prefix, and the order of
// such rows is free.
bool SameName(std::string_view a, std::string_view b) {
  // Besides being a quick way out, this keeps b[i] in range, as the loop is bounded by the length
  // of a alone.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Upper and lower case ASCII letters lie 32 apart: 'N' is 78 and becomes 110, 'n'. The sum is
    // an int, hence the cast.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Rows for the older layout, searched only by ShapeOfOldNode. That function reads the entries
// column alone and without a null test, so every row here must name an entry kind; an inlined kind
// would be ignored.
constexpr NodeRow kOldNodes[] = {
    {"PJL_Encryption", "keytable", nullptr},
    {"BeginPage", "command", nullptr},
    {"PJL_StartCommand", "command", nullptr},
    {"PJL_EndCommand", "command", nullptr},
};

}  // namespace

// Linear search by exact, case-sensitive name; the first match wins, so a second kind of the same
// name could never be found. The pointer refers to the shared catalogue and must not be freed by
// the caller.
const RecordKind* FindKind(std::string_view name) {
  for (const RecordKind& k : Kinds())
    if (k.name == name) return &k;
  return nullptr;
}

// The fallback kind for nodes without a row. It relies on position and not on the name, so putting
// another kind ahead of item would change how all unlisted nodes are read.
const RecordKind& ItemKind() { return Kinds().front(); }

// Takes the first row with a matching name and resolves its two columns. Copies, for example,
// gives null entries and the editlimit kind as inlined, whereas a name without a row gives item
// entries and no inlined kind. A caller must therefore expect entries to be null for nodes with
// inline data.
NodeShape ShapeOfNode(std::string_view nodeName) {
  for (const NodeRow& row : kNodes) {
    if (SameName(row.node, nodeName)) {
      NodeShape s;
      // A null column has to be caught before the call: FindKind takes a string_view, which must
      // not be built from a null pointer.
      s.entries = row.entries ? FindKind(row.entries) : nullptr;
      s.inlined = row.inlined ? FindKind(row.inlined) : nullptr;
      return s;
    }
  }
  return NodeShape{&ItemKind(), nullptr};
}

// Looks only in the older table, so the same name can have different shapes in the two layouts:
// InTray is an intray list for ShapeOfNode but an item list here, and BeginPage is a command list
// here but an item list there. The inlined kind is null in either outcome.
NodeShape ShapeOfOldNode(std::string_view nodeName) {
  for (const NodeRow& row : kOldNodes)
    if (SameName(row.node, nodeName)) return NodeShape{FindKind(row.entries), nullptr};
  return NodeShape{&ItemKind(), nullptr};
}

}  // namespace qmdc
