// The mapping of device answers to option and tray keywords.
#include "bdc_map.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cipher/cipher.h"
#include "context/instances.h"
#include "devcap/devcap_common.h"
#include "qmd/qmd_file.h"
#include "winspool.h"

using namespace vx::bdc;

namespace {

// Turns the raw answers held in a device object into the keywords of the callers' option and tray
// items. The device's identifier is classified first, and the resulting context decides which
// table rows apply in the lookups that follow. The option mapping condenses several answers into
// five values and tests its rows against them, while the wireless, memory and login mappings read
// one answer array directly. Because the option mapping empties every item before filling it,
// those others must run after it. In the row searches the first fitting row wins, so table order
// is part of the meaning.
bool FoldEquals(const char* a, const char* b, size_t cap) {
  for (size_t i = 0; i < cap; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
  // Texts that agree in all `cap` characters are equal without a terminator, so a field filled to
  // its last byte still compares. A shorter text is not read past its end, because the loop stops
  // at its terminator.
  return true;
}

// Copies a keyword into a 32-byte item field, cut at 31 characters.
void SetField(char (&field)[32], const char* keyword) {
  // The copy below stops at 31 characters, so the last byte keeps the zero written here. With a
  // null keyword the field simply ends up empty, which callers use to clear a value.
  std::memset(field, 0, sizeof field);
  if (keyword) std::strncpy(field, keyword, sizeof field - 1);
}

// The plain tables ignore masks. In the merged ones a row with mask 0 serves all models, and any
// other row must share a bit with the device's group: for group 4, mask 6 applies and mask 3 does
// not. A device that matched no group gets the rows with mask 0 alone.
bool RowApplies(const BdcMapContext& ctx, uint32_t mask) {
  return !ctx.merged || mask == 0 || (mask & ctx.modelMask) != 0;
}

// A zero mask sets no condition; otherwise one shared bit is enough.
bool Holds(uint32_t mask, uint32_t value) { return mask == 0 || (mask & value) != 0; }

// The device's identifier components, up to the first 0.
std::vector<uint32_t> DeviceOid(const BdcDevice* d) {
  std::vector<uint32_t> oid;
  // Without a name answer the list stays empty, and classification then leaves the model class at
  // 0.
  if (!d->hasName) return oid;
  for (uint16_t c : d->name.oid) {
    if (!c) break;
    oid.push_back(c);
  }
  return oid;
}

// The components of a dotted text (one leading dot allowed); empty when the
// text is not one.
std::vector<uint32_t> ParseOid(const char* text) {
  std::vector<uint32_t> out;
  if (*text == '.') ++text;
  while (*text) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    // One component that is not a number rejects the whole text instead of returning the part
    // before it: "1.3.x" gives an empty list, whereas ".1.3" and "1.3." both give {1, 3}.
    if (end == text) return {};
    out.push_back(static_cast<uint32_t>(v));
    text = end;
    if (*text == '.') ++text;
  }
  return out;
}

// Null stands for an answer never fetched. A held answer without entries can give null as well,
// since its vector is empty, so callers must go by the pointer and the count together.
template <class Entry>
const Entry* Entries(const BdcAnswer& a) {
  return a.held ? a.As<Entry>() : nullptr;
}

uint32_t OptionBits(const BdcMapContext& ctx, const BdcDevice* d, const BdcTableSet& t) {
  // The entry format is recognised from the byte size of the answer, not from the library version.
  // The stride through the array depends on it, so the two entry sizes must stay different.
  const bool format2 = d->options.held && d->options.count &&
                       d->options.bytes.size() == d->options.count * sizeof(OptionEntry2);
  const size_t size = format2 ? sizeof(OptionEntry2) : sizeof(OptionEntry1);
  uint32_t bits = 0;
  for (unsigned r = 0; r < t.options.count; ++r) {
    const BdcOptionRow& row = t.options.rows[r];
    if (!RowApplies(ctx, row.mask)) continue;
    uint32_t n = 0;
    for (uint32_t i = 0; d->options.held && i < d->options.count; ++i) {
      // Both formats are read through the first one's type here, so kind and name must keep the
      // same offsets in the two structures.
      const auto* e = reinterpret_cast<const OptionEntry1*>(d->options.bytes.data() + i * size);
      if (e->kind != row.kind || !FoldEquals(e->name, row.name, sizeof e->name)) continue;
      // A "tpm" entry of kind 10 counts only in state 2, and that state is looked at in the second
      // format alone.
      if (format2 && e->kind == 10 && FoldEquals(e->name, "tpm", sizeof e->name) &&
          reinterpret_cast<const OptionEntry2*>(e)->state != 2)
        continue;
      ++n;
    }
    // The number of matches must be exact. A row that needs 1 is not met by two matching entries,
    // and a row that needs 0 sets its bit when the option is missing, also when no option answer
    // is held.
    if (n == row.needed) bits |= row.bit;
  }
  return bits;
}

// Gives the first applicable row with this code, or null when there is none. Callers pass the null
// on to clear a field or treat it as no match.
const char* TableKeyword(const BdcMapContext& ctx, const BdcTable<BdcCodeRow>& table, uint32_t code) {
  for (unsigned i = 0; i < table.count; ++i)
    if (table.rows[i].code == code && RowApplies(ctx, table.rows[i].mask)) return table.rows[i].keyword;
  return nullptr;
}

// The row's test flags choose which of the three entry fields are compared. A row without flags
// fits any entry, so specific rows must stand before general ones.
const char* MediaKeyword(const BdcMapContext& ctx, const BdcTable<BdcMediaRow>& table, const InputTrayEntry& e) {
  for (unsigned i = 0; i < table.count; ++i) {
    const BdcMediaRow& r = table.rows[i];
    if (!RowApplies(ctx, r.mask)) continue;
    if ((r.tests & kMediaCode) && r.code != e.mediaType) continue;
    if ((r.tests & kMediaColour) && r.colour != e.colour) continue;
    if ((r.tests & kMediaSecond) && r.second != e.secondSide) continue;
    return r.keyword;
  }
  return nullptr;
}

struct CodeRow {
  uint32_t code;
  const char* value;
};

// Items named `keyword` take the value of the first row whose code one of
// the answer's entries carries in `field`.
template <class Entry>
void MapByRows(const BdcAnswer& answer, uint32_t Entry::*field, const char* keyword,
               std::initializer_list<CodeRow> rows, unsigned count, MibOptionItem* items) {
  const Entry* entries = Entries<Entry>(answer);
  for (unsigned i = 0; items && entries && i < count; ++i) {
    if (!FoldEquals(items[i].name, keyword, sizeof items[i].name)) continue;
    // The order of the rows is a priority over all entries, not the order of the entries. With
    // rows 1 and 0 and entries carrying 0 and 1, the value of row 1 is taken. When no code is
    // found the item keeps the value it had.
    for (const CodeRow& row : rows) {
      bool found = false;
      for (uint32_t e = 0; e < answer.count && !found; ++e) found = entries[e].*field == row.code;
      if (found) {
        SetField(items[i].value, row.value);
        break;
      }
    }
  }
}

}  // namespace

BdcMapContext BdcMap_Classify(const BdcDevice* d, bool merged) {
  BdcMapContext ctx;
  ctx.merged = merged;
  if (!d) return ctx;
  const std::vector<uint32_t> oid = DeviceOid(d);
  if (oid.empty()) return ctx;
  const BdcTable<BdcIdRow>& ids = BdcMap_Tables(merged).ids;
  size_t best = 0;
  for (unsigned i = 0; i < ids.count; ++i) {
    const std::vector<uint32_t> row = ParseOid(ids.rows[i].oid);
    if (row.empty()) continue;
    // The plain tables want the whole identifier to be equal and collect the class bits of all
    // rows that are.
    if (!merged) {
      if (row == oid) ctx.modelClass |= ids.rows[i].value;
      continue;
    }
    // In the merged tables a row matches as a prefix: {1, 3, 6} fits a device {1, 3, 6, 1}. The
    // length test must come first, or the comparison would run past the end of the device's
    // components.
    if (row.size() > oid.size() || !std::equal(row.begin(), row.end(), oid.begin())) continue;
    if (row.size() > best) {
      best = row.size();
      ctx.modelClass |= ids.rows[i].value;
      ctx.modelMask = ids.rows[i].mask;
    }
  }
  return ctx;
}

BdcClassValues BdcMap_ClassValues(const BdcMapContext& ctx, const BdcDevice* d) {
  BdcClassValues v{};
  if (!d) return v;
  const BdcTableSet& t = BdcMap_Tables(ctx.merged);
  v.modelClass = ctx.modelClass;
  v.optionBits = OptionBits(ctx, d, t);
  // Pairs of the capability bits needed and the finisher bit they give. All needed bits must be
  // there, and several rows can match one entry: capability 0x50 meets 0x50, 0x40 and 0x10 and so
  // yields 0x4, 0x8 and 0x1, together 0xD.
  static const uint32_t kFinisherRows[][2] = {{0x50, 0x4}, {0x30, 0x2}, {0x100000, 0x10}, {0x40, 0x8}, {0x10, 0x1}};
  for (const auto& row : kFinisherRows)
    for (uint32_t i = 0; d->finishers.held && i < d->finishers.count; ++i)
      if ((d->finishers.As<FinisherEntry>()[i].capability & row[0]) == row[0]) v.finisherBits |= row[1];
  uint32_t disks = 0;
  for (uint32_t i = 0; d->memory.held && i < d->memory.count; ++i) {
    const MemoryEntry& m = d->memory.As<MemoryEntry>()[i];
    if (m.kind == 3 && (!ctx.merged || m.capacity == 0)) ++disks;
  }
  // Exactly one counted entry gives 1; none or two give 0.
  v.hardDisk = disks == 1;
  if (d->mediaPath.held && d->mediaPath.count) {
    // Only the first entry is used. A code other than 0 or 1 sets no bit, so keyword rows that ask
    // for a media path fail.
    const uint32_t code = d->mediaPath.As<MediaPathAnswer>()->path;
    if (code == 0) v.mediaPathBits |= 0x1;
    if (code == 1) v.mediaPathBits |= 0x2;
  }
  return v;
}

void BdcMap_OptionItems(const BdcMapContext& ctx, const BdcDevice* d, unsigned count, MibOptionItem* items) {
  if (!d || !items) return;
  const BdcClassValues v = BdcMap_ClassValues(ctx, d);
  const BdcTable<BdcKeywordRow>& rows = BdcMap_Tables(ctx.merged).keywords;
  for (unsigned i = 0; i < count; ++i) {
    MibOptionItem& item = items[i];
    // Emptied before the search, so an item without a fitting row does not keep a value from the
    // caller.
    SetField(item.value, nullptr);
    for (unsigned r = 0; r < rows.count; ++r) {
      const BdcKeywordRow& row = rows.rows[r];
      if (!FoldEquals(item.name, row.keyword, sizeof item.name)) continue;
      // The class is tested in two ways: the merged tables compare it as a number, the plain ones
      // as bits. A row of class 1 thus fits class 3 in the plain tables but not in the merged
      // ones.
      const bool cls = ctx.merged ? (row.cls == 0 || row.cls == v.modelClass) : Holds(row.cls, v.modelClass);
      if (cls && Holds(row.option, v.optionBits) && Holds(row.finisher, v.finisherBits) &&
          Holds(row.hardDisk, v.hardDisk) && Holds(row.mediaPath, v.mediaPathBits) && RowApplies(ctx, row.mask)) {
        SetField(item.value, row.value);
        break;
      }
    }
  }
}

void BdcMap_WlanItems(HANDLE printer, const BdcDevice* d, unsigned count, MibOptionItem* items) {
  if (!d) return;
  const NetGeneralEntry* net = Entries<NetGeneralEntry>(d->net);
  const uint32_t n = net ? d->net.count : 0;
  struct Row {
    int32_t code;
    const char* value;
  };
  // Row order decides between several interfaces. A device reporting kinds 1 and 2 gets
  // "EnaOpWLAN", because the row for 2 is searched through all entries first.
  static const Row kWlan[] = {{2, "EnaOpWLAN"}, {1, "DisOpWLAN"}, {-1, "DisOpWLAN"}};
  static const Row kMode[] = {{4, "OpWLAN_Mode_ErPOnly"}, {3, "OpWLAN_Mode_ErPOnly"}, {0, "OpWLAN_Mode_NotUse"},
                              {1, "OpWLAN_Mode_NotUse"},  {2, "OpWLAN_Mode_NotUse"},  {-1, "OpWLAN_Mode_NotUse"}};
  static const Row kErp[] = {{2, "OpWLAN_ErpRet_MP"}, {3, "OpWLAN_ErpRet_Uni"}, {0, "OpWLAN_ErpRet_NotUse"},
                             {1, "OpWLAN_ErpRet_NotUse"}, {-1, "OpWLAN_ErpRet_NotUse"}};
  for (unsigned i = 0; items && i < count; ++i) {
    MibOptionItem& item = items[i];
    int which = FoldEquals(item.name, "OpWLAN", 32) ? 0 : FoldEquals(item.name, "OpWLAN_Mode", 32) ? 1
                : FoldEquals(item.name, "OpWLAN_ErpRet", 32)                                     ? 2
                                                                                                 : -1;
    if (which < 0) continue;
    const Row* rows = which == 0 ? kWlan : which == 1 ? kMode : kErp;
    const size_t rowCount = which == 0 ? std::size(kWlan) : which == 1 ? std::size(kMode) : std::size(kErp);
    bool found = false;
    for (size_t r = 0; r < rowCount && !found; ++r) {
      // The row code -1 becomes 0xFFFFFFFF, the form in which it is compared with the unsigned
      // answer fields.
      const uint32_t code = static_cast<uint32_t>(rows[r].code);
      for (uint32_t e = 0; e < n && !found; ++e) {
        if (which == 0) found = net[e].interfaceKind == code;
        else if (which == 1) found = net[e].interfaceKind == 2 && net[e].mode == code;
        else found = net[e].interfaceKind == 2 && net[e].erpReturn == code;
      }
      if (found) SetField(item.value, rows[r].value);
    }
    // A wired interface in its power-saving mode beside a wireless one.
    if (which == 1 && n >= 2 && net[1].interfaceKind == 2 && net[0].mode == 3) SetField(item.value, kMode[1].value);
  }
  // Runs once per call, whether or not an item was filled above.
  BdcMap_StoreMacAddress(printer, d);
}

int BdcMap_StoreMacAddress(HANDLE printer, const BdcDevice* d) {
  if (!d) return 0;
  const NetGeneralEntry* net = Entries<NetGeneralEntry>(d->net);
  const NetGeneralEntry* wireless = nullptr;
  for (uint32_t i = 0; net && i < d->net.count && !wireless; ++i)
    if (net[i].interfaceKind == 2) wireless = &net[i];
  // Without a wireless interface or with an empty address nothing is written, so printer data
  // stored earlier stays.
  if (!wireless || !wireless->mac[0]) return 0;
  char text[73] = {};
  // The address field may be full and lack a terminator, hence the bounded length. A 12-character
  // address makes a text of 5 + 12 = 17 characters.
  std::snprintf(text, sizeof text, "%s%.*s", "<BDC>", int(strnlen(wireless->mac, sizeof wireless->mac)),
                wireless->mac);
  // The model's cipher setting, read from its model data.
  int32_t type = 0, keyId = 0, modelId = 0;
  // When the model data cannot be opened, the three settings stay 0.
  if (QmdFile* file = DD_OpenModelDataForCaller()) {
    Cipher_ReadEncryptionSetting(file, &type, &keyId, &modelId);
    Qmd_Close(file);
  }
  int32_t length;
  if (type == CipherType_Des || type == CipherType_Aes)
    length = Cipher_EncryptPasswordAs(printer, reinterpret_cast<BYTE*>(text), sizeof text, type, keyId, modelId);
  else
    length = static_cast<int32_t>(strnlen(text, sizeof text));
  // The limit is one less than the size of the buffer, and a failed or empty result is not stored.
  if (length <= 0 || length > 72 || !printer) return 0;
  WCHAR value[] = u"MacAddress";
  if (SetPrinterDataW(printer, value, REG_BINARY, reinterpret_cast<BYTE*>(text), DWORD(length)) != ERROR_SUCCESS)
    return 0;
  return length;
}

void BdcMap_MemoryResourceItems(const BdcDevice* d, unsigned count, MibOptionItem* items) {
  if (d) MapByRows(d->optionalFunctions, &OptionalFunctionEntry::memoryResource, "OpMemoryResource",
                   {{1, "EnaOpMemoryResource"}, {0, "DisOpMemoryResource"}}, count, items);
}

void BdcMap_SimpleAuthItems(const BdcDevice* d, unsigned count, MibOptionItem* items) {
  if (d) MapByRows(d->simpleLogin, &SimpleLoginEntry::state, "OpSimpleAuth",
                   {{1, "EnaOpSimpleAuth"}, {2, "DisOpSimpleAuth"}}, count, items);
}

void BdcMap_TrayItems(const BdcMapContext& ctx, const BdcDevice* d, unsigned count, TrayStatusItem* items) {
  if (!d || !items) return;
  const BdcTableSet& t = BdcMap_Tables(ctx.merged);
  const InputTrayEntry* trays = Entries<InputTrayEntry>(d->inputTrays);
  for (unsigned i = 0; i < count; ++i) {
    TrayStatusItem& item = items[i];
    // Everything behind the tray name is cleared. The name is the caller's key for the search, so
    // it must remain the first member of the item.
    std::memset(reinterpret_cast<char*>(&item) + sizeof item.tray, 0, sizeof item - sizeof item.tray);
    // These defaults remain for a tray the device did not report. A reported tray whose code has
    // no keyword gets an empty field instead.
    SetField(item.size, "MediaTypeList_Size_Unknown");
    SetField(item.orientation, "MediaTypeList_Orient_Unknown");
    SetField(item.type, "MediaTypeList_Type_Unknown");
    SetField(item.weight, "MediaTypeList_Weight_Unknown");
    SetField(item.colour, "MediaTypeList_Color_Unknown");
    SetField(item.hole, "MediaTypeList_Hole_Unknown");
    for (uint32_t a = 0; trays && a < d->inputTrays.count; ++a) {
      const InputTrayEntry& e = trays[a];
      const char* name = TableKeyword(ctx, t.trays, e.tray);
      if (!name || !FoldEquals(name, item.tray, sizeof item.tray)) continue;
      SetField(item.size, TableKeyword(ctx, t.sizes, e.paperSize));
      const char* orientation = e.orientation == 2 ? "MediaTypeList_Portrait"
                                : e.orientation == 3 ? "MediaTypeList_Landscape"
                                                     : nullptr;
      SetField(item.orientation, orientation);
      SetField(item.type, MediaKeyword(ctx, t.media, e));
      // The weight, colour and punch-hole tables hold no keyword yet.
      SetField(item.weight, nullptr);
      SetField(item.colour, nullptr);
      SetField(item.hole, nullptr);
      item.flag = e.flag;
      break;
    }
  }
}

int BdcMap_EntryPaperMedia(const BdcMapContext& ctx, uint32_t mediaType, char* out) {
  if (!out) return 0;
  const char* k = TableKeyword(ctx, BdcMap_Tables(ctx.merged).entryMedia, mediaType);
  if (!k) return 0;
  // Cleared only once a keyword is found, which keeps `out` unchanged on failure; the clearing
  // also supplies the terminator after a cut copy.
  std::memset(out, 0, 128);
  std::strncpy(out, k, 127);
  return 1;
}

bool BdcMap_HardwareIdMatches(HANDLE printer, const CmnDevCap* cap, uint32_t modelMask) {
  char16_t id[64] = {};
  if (!printer || !Inst_PrinterHardwareId(printer, id) || !id[0]) return false;
  const char16_t* mine = id;
  for (const char16_t* c = id; *c; ++c)
    if (*c == u'\\') mine = c + 1;
  auto fold = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  // The rows are the model's machine types that name a device model and its
  // network model mask: {device model, mask}.  The device model is the part
  // of a hardware id after its last backslash.
  for (LONG i = 0; cap && cap->pMachineInfo && i < cap->nMachineInfoCount && cap->pMachineInfo[i].name[0]; ++i) {
    const MachineInfoEntry& m = cap->pMachineInfo[i];
    const char* model = DevCap_MachineText(m, "DeviceModel");
    const char* mask = DevCap_MachineText(m, "NetworkModelMask");
    if (!model || !mask) continue;
    for (const char* c = model; *c; ++c)
      if (*c == '\\') model = c + 1;
    size_t k = 0;
    while (mine[k] && model[k] && fold(mine[k]) == fold(static_cast<unsigned char>(model[k]))) ++k;
    // Both texts must end together, so a common beginning is not enough. The first row with the
    // device's model decides: if its mask differs, later rows are not tried. Base 0 lets the mask
    // be written as "0x10" or "16".
    if (!mine[k] && !model[k]) return std::strtoul(mask, nullptr, 0) == modelMask;
  }
  return false;
}
