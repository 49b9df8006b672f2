/*
 * Answers questions about a printer's machine type and phase from three inputs: the option table,
 * the selected option numbers and the model's machine information. An option's position in the
 * table is also its index in the selection array, so a selection becomes a keyword, and that
 * keyword finds the machine's entry with its version and cache texts. Those comma-separated texts
 * are parsed into a temporary chain, which is indexed by the phase's position and then freed.
 * Keywords and texts handed out point into the caller's tables and live only as long as they do.
 * Paper_LoadPrintableWidth is the one function here that writes to the model.
 */
#include "machine_types/machine_types.h"

#include <cstdlib>
#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "winbase.h"

namespace {

// A field that uses all 32 units carries no terminator, which is why fields are copied through
// Keyword before they are compared.
constexpr size_t kKeywordUnits = 32;

// Folds ASCII letters only, so the result does not depend on the locale: 'A' (65) becomes 'a'
// (97), and bytes outside A to Z stay as they are.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A keyword of a fixed 32-byte field as a terminated text.
struct Keyword {
  // Zero-filled with one unit more than the field, so the copy is terminated even when all 32
  // bytes are used.
  char text[kKeywordUnits + 1] = {};
  explicit Keyword(const char* field) {
    if (field) memcpy(text, field, strnlen(field, kKeywordUnits));
  }
};

// The scan ends at the first entry with an empty keyword or after kMaxDeviceOptions entries,
// whichever comes first. A null table gives null.
const DeviceOptionEntry* FindOption(const DeviceOptionEntry* table, const char* keyword) {
  for (int pos = 0; table && pos < kMaxDeviceOptions && table[pos].head.keyword[0]; ++pos)
    if (DevCom_SameKeyword(Keyword(table[pos].head.keyword).text, keyword)) return &table[pos];
  return nullptr;
}

// The position matters beyond the table, because Installed uses it as the index into
// nOptionChoice.
int OptionPosition(const DeviceOptionEntry* table, const char* keyword) {
  const DeviceOptionEntry* e = FindOption(table, keyword);
  return e ? static_cast<int>(e - table) : -1;
}

const DeviceOptionValue* Values(const DeviceOptionEntry* table, const char* keyword) {
  const DeviceOptionEntry* e = FindOption(table, keyword);
  // The entry's list pointer addresses the head of the first value, so the cast gives back the
  // array of whole values.
  return e ? reinterpret_cast<const DeviceOptionValue*>(e->list) : nullptr;
}

// Counts up to the first value with an empty keyword. There is no other limit, so each list must
// end with such a value.
int ValueCount(const DeviceOptionEntry* table, const char* keyword) {
  const DeviceOptionValue* v = Values(table, keyword);
  int n = 0;
  while (v && v[n].head.keyword[0]) ++n;
  return n;
}

const DeviceOptionValue* ValueAt(const DeviceOptionEntry* table, const char* keyword, int n) {
  // The count is taken again on each call, so a number read from the device options can be passed
  // in unchecked.
  if (n < 0 || n >= ValueCount(table, keyword)) return nullptr;
  return &Values(table, keyword)[n];
}

// Turns a selection into a keyword: if the option stands at position 1 and nOptionChoice[1] is 2,
// the result is the keyword of its third value. The result points into the table and may fill its
// 32 bytes without a terminator.
const char* Installed(const DevOption* options, const DeviceOptionEntry* table, const char* keyword) {
  const int pos = OptionPosition(table, keyword);
  if (!options || pos < 0 || pos >= kDevOptionChoices) return nullptr;
  const DeviceOptionValue* v = ValueAt(table, keyword, static_cast<int>(options->nOptionChoice[pos]));
  return v ? v->head.keyword : nullptr;
}

// The text of `key` in the machine information of `machine`.
const char* MachineValue(const CmnDevCap* cap, const char* machine, const char* key) {
  if (!cap || !machine || !cap->pMachineInfo) return nullptr;
  for (LONG i = 0; i < cap->nMachineInfoCount && cap->pMachineInfo[i].name[0]; ++i) {
    const MachineInfoEntry& m = cap->pMachineInfo[i];
    // A matching entry without values is passed over, and so is one that lacks the key, so a later
    // entry of the same name can still answer.
    if (!DevCom_SameKeyword(Keyword(m.name).text, machine) || !m.values) continue;
    for (LONG j = 0; j < m.valueCount && m.values[j].key[0]; ++j) {
      const MachineInfoValue& v = m.values[j];
      // The text field may fill its 128 bytes; such a value is not a list.
      if (DevCom_SameKeyword(Keyword(v.key).text, key) && memchr(v.text, 0, sizeof v.text)) return v.text;
    }
  }
  return nullptr;
}

struct VersionName {
  const char* name;
  double version;
};
// DevCom_IsDriverRequestVersion compares these numbers with ==, so both places must spell a
// version with the same literal. A name not listed here leaves the node's version at 0.
constexpr VersionName kVersions[] = {
    {"VERSION_INVALIDATE", 0},  {"VERSION_3_0", 3.0},   {"VERSION_3_1", 3.1},     {"VERSION_3_3", 3.3},
    {"VERSION_4_0", 4.0},       {"VERSION_51_1", 51.1}, {"VERSION_4_2", 4.2},     {"VERSION_5_0", 5.0},
    {"VERSION_5_21", 5.21},     {"VERSION_5_211", 5.211}, {"VERSION_6_0", 6.0},   {"VERSION_6_2", 6.2},
    {"VERSION_6_3", 6.3},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next comma-separated item of *text (blanks around it dropped) into
// `out`, which holds at least strlen(*text) + 1 characters.
void NextItem(const char** text, char* out) {
  const char* p = *text;
  while (IsBlank(*p)) ++p;
  size_t n = 0;
  while (*p && *p != ',') out[n++] = *p++;
  // Stepping over the comma here means a trailing comma adds no empty item: "A," is one item,
  // while ",A" is an empty item and then "A".
  if (*p == ',') ++p;
  while (n > 0 && IsBlank(out[n - 1])) --n;
  out[n] = 0;
  *text = p;
}

}  // namespace

bool DevCom_SameKeyword(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (Fold(*a) != Fold(*b)) return false;
  // Equal only when both texts end together, so "P" does not match "P2".
  return *a == *b;
}

int DevCom_GetMachineTypeCount(const DeviceOptionEntry* table) { return ValueCount(table, "OpMachine"); }
const char* DevCom_GetMachineTypeName(const DeviceOptionEntry* table, int n) {
  const DeviceOptionValue* v = ValueAt(table, "OpMachine", n);
  return v ? v->head.keyword : nullptr;
}
const char16_t* DevCom_GetMachineTypeText(const DeviceOptionEntry* table, int n) {
  const DeviceOptionValue* v = ValueAt(table, "OpMachine", n);
  return v ? v->text : nullptr;
}
int DevCom_GetMachinePhaseCount(const DeviceOptionEntry* table) { return ValueCount(table, "OpMachinePhase"); }
const char* DevCom_GetMachinePhaseName(const DeviceOptionEntry* table, int n) {
  const DeviceOptionValue* v = ValueAt(table, "OpMachinePhase", n);
  return v ? v->head.keyword : nullptr;
}
const char16_t* DevCom_GetMachinePhaseText(const DeviceOptionEntry* table, int n) {
  const DeviceOptionValue* v = ValueAt(table, "OpMachinePhase", n);
  return v ? v->text : nullptr;
}

const char* DevCom_GetInstalledMachineType(const DevOption* options, const DeviceOptionEntry* table) {
  return Installed(options, table, "OpMachine");
}
const char* DevCom_GetInstalledMachinePhase(const DevOption* options, const DeviceOptionEntry* table) {
  return Installed(options, table, "OpMachinePhase");
}

// The phase must be a terminated text. The position found here also selects the item in the
// version and cache lists.
int DevCom_FindMachinePhaseIndex(const DeviceOptionEntry* table, const char* phase) {
  if (!phase) return -1;
  const int n = DevCom_GetMachinePhaseCount(table);
  for (int i = 0; i < n; ++i)
    if (DevCom_SameKeyword(Keyword(DevCom_GetMachinePhaseName(table, i)).text, phase)) return i;
  return -1;
}

const char* DevCom_FindRelvaneVersionList(const CmnDevCap* cap, const char* machine) {
  return MachineValue(cap, machine, "RLVAVersion");
}
const char* DevCom_FindCacheList(const CmnDevCap* cap, const char* machine) {
  return MachineValue(cap, machine, "Cache");
}

// Builds one node per version item and reads one cache item along with it. An empty text gives
// null, like a null one, and a failed node allocation ends the chain at the items read so far.
VersionListNode* DevCom_ParseVersionList(const char* versions, const char* cache) {
  if (!versions) return nullptr;
  // Decided before the loop, because NextItem moves `cache` forward and the remaining text would
  // no longer show how many items there were.
  const bool oneCacheItem = cache && !strchr(cache, ',');
  VersionListNode* first = nullptr;
  VersionListNode** tail = &first;
  const char* p = versions;
  while (*p) {
    const size_t room = strlen(p) + 1;
    // Node and item text share one block, so freeing the node frees both. The rest of the text
    // always has room for its next item, and GPTR zeroes the block, which sets next to null and
    // the version to 0.
    auto* node = static_cast<VersionListNode*>(GlobalAlloc(GPTR, sizeof(VersionListNode) + room));
    if (!node) break;
    node->item = reinterpret_cast<char*>(node + 1);
    NextItem(&p, node->item);
    for (const VersionName& v : kVersions)
      if (DevCom_SameKeyword(node->item, v.name)) node->version = v.version;
    if (cache) {
      char* item = static_cast<char*>(GlobalAlloc(GPTR, strlen(cache) + 1));
      if (item) {
        NextItem(&cache, item);
        // Once the cache list has run out the item is empty, which counts as not enabled.
        node->cacheEnabled = DevCom_SameKeyword(item, "Enable") ? 1 : 0;
        GlobalFree(item);
      }
      // A single "Enable" holds for all phases: with three versions, the second and third nodes
      // read an empty item and take the flag from the first. For the first node `first` is still
      // null, so its own item decides.
      if (oneCacheItem && first && first->cacheEnabled) node->cacheEnabled = 1;
    }
    *tail = node;
    tail = &node->next;
  }
  return first;
}

void DevCom_FreeVersionList(VersionListNode* chain) {
  while (chain) {
    // The link has to be read before the block that holds it is freed.
    VersionListNode* next = chain->next;
    GlobalFree(chain);
    chain = next;
  }
}

namespace {
const VersionListNode* NodeAt(const VersionListNode* chain, int phase) {
  // A one-item chain answers for any phase. In a chain of three, phase 2 reaches the last node and
  // phase 3 runs off the end to null.
  if (!chain || !chain->next || phase < 0) return chain;
  for (; chain && phase > 0; --phase) chain = chain->next;
  return chain;
}
}  // namespace

double DevCom_VersionAt(const VersionListNode* chain, int phase) {
  const VersionListNode* n = NodeAt(chain, phase);
  return n ? n->version : 0;
}
int32_t DevCom_CacheFlagAt(const VersionListNode* chain, int phase) {
  const VersionListNode* n = NodeAt(chain, phase);
  return n ? n->cacheEnabled : 0;
}

double DevCom_LookupRelvaneVersionAndCache(const CmnDevCap* cap, const DeviceOptionEntry* table,
                                           const char* machine, const char* phase, int32_t* cacheEnabled) {
  // An unknown or null phase gives -1, which later picks the first item of the list.
  const int index = DevCom_FindMachinePhaseIndex(table, phase);
  const char* versions = DevCom_FindRelvaneVersionList(cap, machine);
  // Returning here or at the next check leaves *cacheEnabled as the caller set it.
  if (!versions) return 0;
  VersionListNode* chain = DevCom_ParseVersionList(versions, cacheEnabled ? DevCom_FindCacheList(cap, machine) : nullptr);
  if (!chain) return 0;
  const double version = DevCom_VersionAt(chain, index);
  // The flag is read from the chain, so this must come before the chain is freed.
  if (cacheEnabled) *cacheEnabled = DevCom_CacheFlagAt(chain, index);
  DevCom_FreeVersionList(chain);
  return version;
}

double DevCom_LookupRelvaneVersion(const CmnDevCap* cap, const DeviceOptionEntry* table, const char* machine,
                                   const char* phase) {
  return DevCom_LookupRelvaneVersionAndCache(cap, table, machine, phase, nullptr);
}

double DevCom_GetRelvaneVersion(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table) {
  const char* machine = DevCom_GetInstalledMachineType(options, table);
  if (!machine) return 0;
  // Copied because the installed keyword may lack a terminator, while the look-ups below compare
  // terminated texts.
  const Keyword type(machine);
  const char* phase = DevCom_GetInstalledMachinePhase(options, table);
  if (!phase) return DevCom_LookupRelvaneVersion(cap, table, type.text, nullptr);
  const Keyword installedPhase(phase);
  return DevCom_LookupRelvaneVersion(cap, table, type.text, installedPhase.text);
}

// The exact comparison works because versions come from the same literals in kVersions. An unknown
// version name has the version 0 and so gives 0 here too.
int DevCom_IsDriverRequestVersion(double version) {
  for (double v : {0.0, 3.0, 3.1, 3.3, 4.0, 51.1})
    if (version == v) return 0;
  return 1;
}

// Counts items as the parser does, so a trailing comma adds none: "A," gives 0 and "A,B" gives 1.
int DevCom_IsPhaseDependentVersion(const char* versions) {
  if (!versions) return 0;
  int items = 0;
  const char* p = versions;
  while (*p) {
    const char* comma = strchr(p, ',');
    ++items;
    if (!comma) break;
    p = comma + 1;
  }
  return items > 1 ? 1 : 0;
}

// An empty text counts as a single item, a null one does not.
int DevCom_IsSingleItemList(const char* text) { return text && !strchr(text, ',') ? 1 : 0; }

void Paper_LoadPrintableWidth(const DevOption* options, const DeviceOptionEntry* table) {
  ModelContext* ctx = Ctx_Current();
  CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  const char* machine = DevCom_GetInstalledMachineType(options, table);
  if (!cap || !machine || !cap->pMachineInfo) return;
  for (LONG i = 0; i < cap->nMachineInfoCount && cap->pMachineInfo[i].name[0]; ++i) {
    const MachineInfoEntry& m = cap->pMachineInfo[i];
    if (!DevCom_SameKeyword(Keyword(m.name).text, machine) || !m.values) continue;
    for (LONG j = 0; j < m.valueCount && m.values[j].key[0]; ++j) {
      const MachineInfoValue& v = m.values[j];
      // 14 is the length of "PrintableWidth", so "PrintableWidth_A3" matches as well. Unlike the
      // other look-ups, this comparison respects case.
      if (strncmp(v.key, "PrintableWidth", 14) != 0 || !memchr(v.text, 0, sizeof v.text)) continue;
      cap->nDevInfo_PrintableWidth = static_cast<int32_t>(strtol(v.text, nullptr, 10));
      return;
    }
    // The search ends at the first entry of this type that has values, even if none of its keys
    // matched.
    return;
  }
}
