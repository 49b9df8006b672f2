// The installable device options of a model: node "DeviceOption" names the
// options, one node per option lists its values and its default.
#include <cstring>

#include "context/ctx_heap.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "features/vocabulary.h"
#include "model_defaults/model_defaults.h"

namespace {

// Builds the table of a model's installable options from its model data, together with the option
// count and default positions in the context's default DevOption. The table loader walks the
// option node and passes an option's keyword to the value loader, which opens the node of that
// same name. Table and value lists carry no length: an entry with an empty keyword ends them, and
// counting and freeing depend on it. If an option cannot be loaded, the whole table is given up
// and the DevOption fields are cleared again.
constexpr uint32_t kEntrySize = sizeof(DeviceOptionEntry);
constexpr uint32_t kValueSize = sizeof(DeviceOptionValue);

void CopyKeyword(char (&out)[32], QmdFile* file, DWORD offset) {
  std::memset(out, 0, sizeof out);
  if (offset) Qmd_ReadTextA(file, offset, out, sizeof out);
}

// The capacity is given in characters, 48, and not as the buffer's 96 bytes. Offset 0 stands for
// no text and leaves the buffer empty.
void CopyText(char16_t (&out)[48], QmdFile* file, DWORD offset) {
  std::memset(out, 0, sizeof out);
  if (offset) Qmd_ReadTextW(file, offset, out, 48);
}

// Entries of a table of `stride`-byte slots that can lie in the block.
DWORD Bounded(QmdFile* file, DWORD count, DWORD stride) {
  // Keeps a wrong count in the file from asking for a huge allocation: with a 4096-byte block and
  // 4-byte slots, a count of 1000000 becomes 1025.
  const DWORD most = file->blockSize / stride + 1;
  return count < most ? count : most;
}

}  // namespace

// The caller owns the returned list. *defaultIndex is written only when the default value is met,
// so the caller must preset it.
DeviceOptionValue* DeviceOption_LoadValues(QmdFile* file, const CmnDevCap* cap, const char* keyword,
                                           int32_t* defaultIndex) {
  if (!file || !keyword) return nullptr;
  const DWORD node = Qmd_FindNode(file, keyword);
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  if (!Qmd_ReadNodeHeader(file, node, &h) || !Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &d)) return nullptr;
  // Stays empty when the node has no default record, which switches off the comparison in the
  // walk.
  char defaultKeyword[32] = {};
  QmdItem def{};
  if (d.defaultRecord && Qmd_ReadItem(file, d.defaultRecord, &def)) CopyKeyword(defaultKeyword, file, def.key);

  const DWORD count = Bounded(file, d.count, 4);
  // One slot more than the values, for the terminator: 3 values take 4 * 144 = 576 bytes.
  auto* list = static_cast<DeviceOptionValue*>(CtxHeap_Alloc((size_t{count} + 1) * kValueSize));
  if (!list) return nullptr;

  const bool authOption = Keyword_EqualsNoCase(keyword, "DevUserAuthentication");
  // Both filters act on this one option, and a null capability record drops nothing. The second
  // filter needs the first one's conditions and two more.
  const bool dropInterim = cap && !cap->bCapInterimAuthenticSetting && authOption;
  const bool dropEngine =
      cap && !cap->bCapInterimAuthenticSetting && authOption && IsUITypeEnabled("OTHERTAB_ENABLE") &&
      cap->nAuthUseEngineDefault == 0;

  // Counts the values kept, not the entries read, so positions have no gaps: if the second of
  // three entries is dropped, the third gets position 1.
  DWORD i = 0;
  Qmd_WalkEntries(file, node, [&](DWORD, DWORD entry) {
    QmdItem item{};
    if (!Qmd_ReadItem(file, entry, &item)) return true;
    DeviceOptionValue& v = list[i];
    std::memset(&v, 0, sizeof v);
    v.head.size = kValueSize;
    CopyKeyword(v.head.keyword, file, item.key);
    // The extra byte ends the text even when the keyword fills its 32-byte field.
    char kw[33] = {};
    std::memcpy(kw, v.head.keyword, 32);
    if ((dropInterim && Keyword_EqualsNoCase(kw, "DevUserAuthentic_InterSV")) ||
        (dropEngine && Keyword_EqualsNoCase(kw, "DevUserAuthentic_EngineandISV"))) {
      std::memset(&v, 0, sizeof v);  // the slot is reused by the next value
      return true;
    }
    v.head.value = static_cast<int32_t>(i);
    v.head.icon = kOptionIconWarning;
    CopyText(v.text, file, item.textW);
    // A dropped value has already returned above, so a dropped default leaves the caller's preset
    // index in place.
    if (defaultIndex && defaultKeyword[0] && Keyword_EqualsNoCase(kw, defaultKeyword))
      *defaultIndex = static_cast<int32_t>(i);
    ++i;
    return true;
  });
  std::memset(&list[i], 0, sizeof list[i]);
  list[i].head.size = kValueSize;
  return list;
}

void DeviceOption_FreeTable(DeviceOptionEntry* table) {
  if (!table) return;
  for (DeviceOptionEntry* e = table; e->head.keyword[0]; ++e) CtxHeap_Free(e->list);
  CtxHeap_Free(table);
}

size_t DeviceOption_Count(const DeviceOptionEntry* table) {
  size_t n = 0;
  while (table && table[n].head.keyword[0]) ++n;
  return n;
}

// Count and default positions are cleared before the first read, so a failure leaves the context
// with no options instead of those of an earlier load.
DeviceOptionEntry* Load_DeviceOptionFor(ModelContext* ctx, QmdFile* file, const CmnDevCap* cap) {
  if (!ctx) return nullptr;
  DevOption& dev = ctx->defaultDevOption;
  dev.OptionCount = 0;
  std::memset(dev.anOptionValue, 0, sizeof dev.anOptionValue);
  if (!file) return nullptr;

  const DWORD node = Qmd_FindNode(file, "DeviceOption");
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  if (!Qmd_ReadNodeHeader(file, node, &h) || !Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &d)) return nullptr;
  // The device-option record has a selected value for 64 options only, and
  // every consumer indexes it by table position: options beyond are left out.
  const DWORD count = d.count < kMaxDeviceOptions ? d.count : kMaxDeviceOptions;
  auto* table = static_cast<DeviceOptionEntry*>(CtxHeap_Alloc((size_t{count} + 1) * kEntrySize));
  if (!table) return nullptr;

  bool failed = false;
  DWORD filled = 0;
  Qmd_WalkEntries(file, node, [&](DWORD i, DWORD entry) {
    if (i >= count) return false;
    QmdDeviceOptionRecord r{};
    DeviceOptionEntry& e = table[filled];
    // Only the keyword and the display text are read: the first 12 bytes.
    if (!Qmd_ReadBytes(file, entry, 12, &r)) {
      failed = true;
      return false;
    }
    e.head.size = kEntrySize;
    CopyKeyword(e.head.keyword, file, r.keyword);
    e.head.value = static_cast<int32_t>(filled);
    CopyText(e.text, file, r.display);
    char kw[33] = {};
    std::memcpy(kw, e.head.keyword, 32);
    // The default position goes straight into the DevOption slot with the option's own table
    // position, so the two arrays must stay in step.
    e.list = reinterpret_cast<OptionRecord*>(DeviceOption_LoadValues(file, cap, kw, &dev.anOptionValue[filled]));
    if (!e.list || !kw[0]) {
      failed = true;
      return false;
    }
    ++filled;
    return true;
  });
  // The second test catches a walk that ended early without an error, such as 4 entries where the
  // descriptor announced 5.
  if (failed || filled != count) {
    DeviceOption_FreeTable(table);
    dev.OptionCount = 0;
    std::memset(dev.anOptionValue, 0, sizeof dev.anOptionValue);
    return nullptr;
  }
  // Only the size is written here; the empty keyword that ends the table has to come from zeroed
  // memory.
  table[filled].head.size = kEntrySize;
  dev.OptionCount = filled;
  return table;
}

DeviceOptionEntry* Load_DeviceOption(QmdFile* file, const CmnDevCap* cap) {
  return Load_DeviceOptionFor(Ctx_Current(), file, cap);
}
