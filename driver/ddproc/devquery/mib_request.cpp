// The MIB request engine: one manager session per export call, one GET per
// asked object, answers compared by the request tables.  Every call keeps
// its answers in its own locals, so calls on several threads do not meet.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "mib.h"
#include "snmp_client.h"
#include "system_library.h"

namespace {

// The SNMP libraries are bound by the first MIB request, not when the
// module loads: a print never asks the device over SNMP.
std::mutex g_bindLock;
// Filled and cleared under g_bindLock but called through without it, so Snmp_Unload may run only
// when no request is in progress: a live Session still needs these pointers for its GETs and for
// the close in its destructor.
SnmpOps g_ops;
// Set only once g_ops is filled. It stays 0 after a failed symbol lookup, so the next request
// tries the binding again.
int g_bound = 0;
// Both handles are null while the SnmpClient_Ops table is in use, even though g_bound is 1 then.
HMODULE g_mgmt = nullptr;
HMODULE g_snmp = nullptr;

// These apply to each GET. Against a silent device the overlay and profile walks stop at their
// first failed request, while the option and supply calls go on to the next item and wait again.
constexpr INT kTimeoutMs = 2000;
constexpr INT kRetries = 3;

// Folds ASCII letters only, so the result does not depend on the locale. The loop ends at the
// shorter string, and the final comparison then rejects a mere prefix: "Tray" against "Tray2"
// compares NUL with '2'.
bool FoldEquals(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Copies at most size-1 characters and always terminates.
void CopyText(char* dst, size_t size, const char* src) {
  // strnlen stops at size-1, so a source that fills its field without a terminator is not read
  // past that many characters. size must be at least 1, since 0 would wrap around.
  size_t n = strnlen(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

bool IsNumberType(BYTE t) {
  return t == ASN_INTEGER || t == ASN_COUNTER32 || t == ASN_GAUGE32 || t == ASN_TIMETICKS || t == ASN_UNSIGNED32;
}
bool IsTextType(BYTE t) {
  return t == ASN_OCTETSTRING || t == ASN_BITS || t == ASN_SEQUENCE || t == ASN_IPADDRESS || t == ASN_OPAQUE;
}

// The -1 defaults keep an answer that was never filled from passing as existing or clean.
struct Answer {
  AsnInteger32 status = -1, index = -1;
  BYTE type = ASN_NULL;
  int32_t number = 0;
  std::string text;  // at most 255 octets, up to the first NUL
  std::vector<UINT> oid;
  // A request can succeed as an exchange and still carry an error reported by the device, so the
  // value counts only when both fields are zero.
  bool Clean() const { return status == 0 && index == 0; }
};

// Owns one manager session from construction to scope exit. g_ops must be bound before one is
// created, which is why the exports call Mib_IsAvailable first. Test the object with operator bool
// before any Get, as a failed open leaves session_ null.
class Session {
 public:
  Session(const char* address, const char* community) {
    // No community is built in: without one the device is not asked.
    if (!community || !community[0]) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return;
    }
    // The open call takes LPSTR, so it gets writable copies instead of the caller's const strings.
    std::string a(address), c(community);
    session_ = g_ops.open(a.data(), c.data(), kTimeoutMs, kRetries);
  }
  ~Session() {
    if (session_) g_ops.close(session_);
  }
  explicit operator bool() const { return session_ != nullptr; }

  // One GET of identifier + suffix; false when the request failed.
  bool Get(const char* oid, const char* suffix, Answer& out) {
    char text[256];
    std::snprintf(text, sizeof text, "%.255s%s", oid, suffix);  // cut to 255 characters in all
    auto* list = static_cast<SnmpVarBindList*>(g_ops.memAlloc(sizeof(SnmpVarBindList)));
    if (!list) return false;
    list->list = static_cast<SnmpVarBind*>(g_ops.memAlloc(sizeof(SnmpVarBind)));
    bool ok = false;
    if (list->list) {
      list->len = 1;
      AsnObjectIdentifier name{};
      if (g_ops.strToOid(text, &name)) {
        // From here the identifier is released through varBindListFree together with the binding,
        // so it must not also be passed to oidFree.
        list->list[0].name = name;  // the list owns it now
        list->list[0].value.asnType = ASN_NULL;
        ok = g_ops.request(session_, SNMP_PDU_GET, list, &out.status, &out.index) != 0;
        if (ok) {
          // The answer arrives in the same list that carried the question. Everything needed is
          // copied into out here, because the list and the buffers it points to are freed before
          // the return.
          const AsnAny& v = list->list[0].value;
          out.type = v.asnType;
          if (IsNumberType(v.asnType)) {
            // The unsigned types are read through the signed member, so a counter above 2147483647
            // comes out negative.
            out.number = v.asnValue.number;
          } else if (IsTextType(v.asnType) && v.asnValue.string.stream) {
            // The octets carry a length and need no terminator, hence the bounded scan. An answer
            // of 300 octets without a NUL gives 255 characters.
            size_t n = std::min<size_t>(v.asnValue.string.length, 255);
            const char* s = reinterpret_cast<const char*>(v.asnValue.string.stream);
            out.text.assign(s, strnlen(s, n));
          } else if (v.asnType == ASN_OBJECTIDENTIFIER && v.asnValue.object.ids) {
            out.oid.assign(v.asnValue.object.ids, v.asnValue.object.ids + v.asnValue.object.idLength);
          }
        }
      }
    }
    // Frees what the list holds, and the next call frees the list structure itself. The order
    // matters, as the first call still reads the structure.
    g_ops.varBindListFree(list);
    g_ops.memFree(list);
    return ok;
  }
  // A text value, empty when the answer holds none.
  bool GetText(const char* oid, const char* suffix, std::string& out) {
    // False means the exchange failed; true with an empty string means the device answered without
    // usable text. The table walks rely on the difference: the first aborts them, the second marks
    // the end of the table.
    Answer a;
    if (!Get(oid, suffix, a)) return false;
    out = (a.Clean() && IsTextType(a.type)) ? a.text : std::string();
    return true;
  }
  // An integer value; *isNumber false (and -1) when the answer holds none.
  bool GetInteger(const char* oid, const char* suffix, int32_t& out, bool& isNumber) {
    Answer a;
    if (!Get(oid, suffix, a)) return false;
    isNumber = a.Clean() && IsNumberType(a.type);
    out = isNumber ? a.number : -1;
    return true;
  }

 private:
  LPSNMP_MGR_SESSION session_ = nullptr;
};

// Compares number by number, so no text form of the answer has to be built. A leading dot is
// optional: ".1.3.6" equals {1, 3, 6}, but not {1, 3, 6, 1}, because the final check wants all the
// numbers used up.
bool OidTextEquals(const std::vector<UINT>& oid, const char* text) {
  if (*text == '.') ++text;
  size_t i = 0;
  while (*text) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (end == text || i >= oid.size() || oid[i] != v) return false;
    ++i;
    text = end;
    if (*text == '.') ++text;
    else if (*text) return false;
  }
  return i == oid.size();
}

bool Matches(const MibRequestEntry& e, const Answer& a) {
  switch (e.compareType) {
    // Existence needs only a zero status; the type and value are not looked at.
    case 0: return a.status == 0;
    case 1: {
      if (!a.Clean() || !IsNumberType(a.type)) return false;
      char* end = nullptr;
      long want = std::strtol(e.expected, &end, 10);
      // An expected text with no leading number leaves end at its start and matches nothing,
      // rather than counting as 0.
      return end != e.expected && a.number == want;
    }
    case 2: return a.Clean() && IsTextType(a.type) && a.text == e.expected;
    case 3: return a.Clean() && a.type == ASN_OBJECTIDENTIFIER && OidTextEquals(a.oid, e.expected);
    default: return false;
  }
}

// The first entry of the group the device proves, or null.
const char* EvaluateGroup(Session& s, const MibRequestGroup& g) {
  // Table order decides, as the first match wins. An entry with an empty identifier serves as the
  // default and belongs last, since entries after it are not reached. A failed GET or an empty
  // suffix ends the group without a result, so the default is not given to a device that did not
  // answer.
  for (int32_t i = 0; i < g.count; ++i) {
    const MibRequestEntry& e = g.entries[i];
    if (!e.oid[0]) return e.name;
    if (!e.suffix[0]) return nullptr;
    Answer a;
    if (!s.Get(e.oid, e.suffix, a)) return nullptr;
    if (Matches(e, a)) return e.name;
  }
  return nullptr;
}

bool Refuse(const void* address) {
  if (!Mib_IsAvailable()) return true;
  if (!address) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
  }
  return false;
}

// Expects item.kind to be 0 on entry. Each early return leaves it so, and the caller then sees an
// item without a reading.
void QuerySupply(Session& s, const ConsumableRow& row, ConsumableItem& item) {
  if (row.kind == 3) {
    item.kind = 3;
    return;
  }
  int32_t max = 0, level = 0;
  bool n1 = false, n2 = false;
  // Both the maximum and the level must come back as numbers, also for status rows, which use only
  // the level.
  if (!s.GetInteger(kMibSupplyOids[0], row.suffix, max, n1) || !n1) return;
  if (!s.GetInteger(kMibSupplyOids[1], row.suffix, level, n2) || !n2) return;
  if (row.kind == 1) {
    int32_t percent;
    if (max > 0) {
      // Computed in double, so level * 100 cannot overflow. A maximum of 8000 and a level of 2000
      // give 25; a level of 10000 gives 125 and is dropped as out of range.
      percent = int32_t(std::lround(double(level) * 100.0 / double(max)));
      if (percent < 0 || percent > 100) return;
    } else {
      // Without a positive maximum no ratio exists, so the level only tells empty from not empty.
      percent = level <= 0 ? 0 : 100;
    }
    item.kind = 1;
    item.value = percent;
    item.colour = row.colour;
  } else if (row.kind == 2) {
    item.kind = 2;
    // The same level gives a different status for a container that fills up: level 0 is 4 for a
    // container and 1 for other supplies, level 1 is 3 or 2. The remaining levels do not depend on
    // the container flag.
    if (level == 0) item.value = row.container ? 4 : 1;
    else if (level == 1) item.value = row.container ? 3 : 2;
    else if (level == -3 || level >= 2) item.value = 5;
    else item.value = 0;
  }
}

template <class Entry>
void* MakeLists(const std::vector<std::vector<Entry>>& lists) {
  // Builds one block: the heads first, then the entries of all lists back to back, so a single
  // LocalFree of the returned pointer releases everything. Three profile lists of 2, 0 and 1
  // entries take 48 + 3 * 292 = 924 bytes.
  size_t total = 0;
  for (auto& l : lists) total += l.size();
  size_t head = sizeof(MibListHead) * lists.size();
  auto* block = static_cast<uint8_t*>(LocalAlloc(LPTR, head + total * sizeof(Entry)));
  if (!block) return nullptr;
  auto* heads = reinterpret_cast<MibListHead*>(block);
  auto* out = reinterpret_cast<Entry*>(block + head);
  for (size_t i = 0; i < lists.size(); ++i) {
    heads[i].count = uint32_t(lists[i].size());
    // An empty list also gets a non-null pointer, namely where the next list starts or the block
    // ends, so readers must go by count.
    heads[i].entries = out;
    for (auto& e : lists[i]) *out++ = e;
  }
  return block;
}

}  // namespace

int Snmp_LoadManagerApi() {
  std::lock_guard<std::mutex> hold(g_bindLock);
  // Makes repeated calls cheap; Mib_IsAvailable comes through here on every request.
  if (g_bound) return 1;
  g_mgmt = DD_LoadSystemLibrary(u"MGMTAPI.DLL");
  g_snmp = DD_LoadSystemLibrary(u"SNMPAPI.DLL");
  if (g_mgmt && g_snmp) {
    // Slots 1-5 from the helper library, 6-9 from the manager library, in
    // slot order; the first one missing ends the binding.
    struct Slot {
      HMODULE* from;
      const char* name;
    };
    // The order must follow the fields of SnmpOps, because the pointers are copied over it as raw
    // memory. The assertion below checks the count only, not the order.
    const Slot slots[] = {{&g_snmp, "SnmpUtilMemAlloc"}, {&g_snmp, "SnmpUtilMemFree"},
                          {&g_snmp, "SnmpUtilOidFree"},  {&g_snmp, "SnmpUtilVarBindFree"},
                          {&g_snmp, "SnmpUtilVarBindListFree"}, {&g_mgmt, "SnmpMgrOpen"},
                          {&g_mgmt, "SnmpMgrClose"},     {&g_mgmt, "SnmpMgrRequest"},
                          {&g_mgmt, "SnmpMgrStrToOid"}};
    static_assert(std::size(slots) * sizeof(void*) == sizeof(SnmpOps));
    // Collected in a local array first, so a lookup that fails halfway leaves g_ops untouched.
    void* found[std::size(slots)] = {};
    for (size_t i = 0; i < std::size(slots); ++i) {
      found[i] = reinterpret_cast<void*>(GetProcAddress(*slots[i].from, slots[i].name));
      if (!found[i]) {
        FreeLibrary(g_mgmt);
        FreeLibrary(g_snmp);
        g_mgmt = g_snmp = nullptr;
        return 0;
      }
    }
    std::memcpy(&g_ops, found, sizeof g_ops);
  } else {
    if (g_mgmt) FreeLibrary(g_mgmt);
    if (g_snmp) FreeLibrary(g_snmp);
    g_mgmt = g_snmp = nullptr;
    // Taken when either library cannot be loaded; one that did load is released first, so the two
    // sources are not mixed.
    g_ops = SnmpClient_Ops();
  }
  g_bound = 1;
  return 1;
}

void Snmp_Unload() {
  std::lock_guard<std::mutex> hold(g_bindLock);
  if (g_mgmt) FreeLibrary(g_mgmt);
  if (g_snmp) FreeLibrary(g_snmp);
  g_mgmt = g_snmp = nullptr;
  // The pointers would dangle once the libraries are gone. With g_bound back at 0, the next
  // request binds afresh.
  g_ops = {};
  g_bound = 0;
}

int Mib_IsAvailable() {
  Snmp_LoadManagerApi();
  // Judges by the table itself rather than by the load result: after a failed binding the slots
  // are still null.
  return g_ops.memAlloc && g_ops.memFree && g_ops.oidFree && g_ops.varBindFree && g_ops.varBindListFree &&
         g_ops.open && g_ops.close && g_ops.request && g_ops.strToOid;
}

BOOL Mib_OptionRequest(const char* address, UINT count, MibOptionItem* items, const char* community) {
  if (!Mib_IsAvailable()) return FALSE;
  if (!address || (!items && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Session s(address, community);
  if (!s) return FALSE;
  for (UINT i = 0; i < count; ++i) {
    MibOptionItem& item = items[i];
    // Cleared up front, so an unknown name or a group without a match leaves an empty value. The
    // call still returns TRUE in these cases.
    std::memset(item.value, 0, sizeof item.value);
    char name[32];
    CopyText(name, sizeof name, item.name);
    for (uint64_t g = 0; g < kMibOptionGroups.count; ++g) {
      if (!FoldEquals(kMibOptionGroups.groups[g].name, name)) continue;
      if (const char* v = EvaluateGroup(s, kMibOptionGroups.groups[g])) CopyText(item.value, sizeof item.value, v);
      break;
    }
  }
  return TRUE;
}

BOOL Mib_MrkSupRequest(const char* address, UINT count, ConsumableItem* items, const char* community) {
  if (!Mib_IsAvailable()) return FALSE;
  if (!address || (!items && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Session s(address, community);
  if (!s) return FALSE;
  for (UINT i = 0; i < count; ++i) {
    ConsumableItem& item = items[i];
    item.kind = 0;
    item.value = 0;
    item.colour = 0;
    char name[32];
    CopyText(name, sizeof name, item.name);
    const ConsumableRow* row = kMibConsumables;
    for (;; ++row) {
      if (FoldEquals(row->name, name)) break;
      // Ends the whole call: items before this one keep their results, and those after it are not
      // touched. A supply that merely cannot be read does not stop the loop.
      if (row->kind == 999) return FALSE;  // not in the table
    }
    // The name is compared before the end mark, so an item can match the 999 row by its name; it
    // is skipped here with kind 0.
    if (row->kind == 0 || row->kind == 999) continue;
    QuerySupply(s, *row, item);
  }
  return TRUE;
}

void* Mib_OverlayRequest(const char* address, int kind, const char* community) {
  if (Refuse(address)) return nullptr;
  Session s(address, community);
  if (!s) return nullptr;
  if (kind != 0 && kind != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int32_t storage = kind == 0 ? 1 : 2;
  const char* column2 = ".1.3.6.1.4.1.52709.1.1.1.1.6.12.1.1.2.1";
  std::vector<std::vector<OverlayEntry>> lists(1);
  // Rows are asked by index from 1 until the first empty name. A failed request returns null and
  // drops the rows gathered so far, while a device with no matching rows yields a block with count
  // 0.
  for (int i = 1; i <= 32767; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%d", i);
    std::string name, description;
    if (!s.GetText(kMibOverlayOids[0], suffix, name)) return nullptr;
    if (name.empty()) break;
    int32_t where = 0;
    bool isNumber = false;
    if (!s.GetInteger(column2, suffix, where, isNumber)) return nullptr;
    // Tested before the description is asked, which spares a GET for each row in the other
    // storage.
    if (!isNumber || where != storage) continue;
    if (!s.GetText(kMibOverlayOids[1], suffix, description)) return nullptr;
    OverlayEntry e{};
    CopyText(e.description, sizeof e.description, description.c_str());
    CopyText(e.name, sizeof e.name, name.c_str());
    CopyText(e.storage, sizeof e.storage, "OvlForm_HDD");
    lists[0].push_back(e);
  }
  return MakeLists(lists);
}

void* Mib_ProfileRequest(const char* address, const char* community, bool deviceLinkProfiles) {
  if (Refuse(address)) return nullptr;
  Session s(address, community);
  if (!s) return nullptr;
  // Profile classes that put a profile into each of the three lists.
  static const std::vector<int32_t> kClasses[3] = {{1, 2, 4}, {3, 4}, {3}};
  std::vector<std::vector<ProfileEntry>> lists(3);
  for (int i = 1; i <= 32767; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%d", i);
    std::string second, name;
    if (!s.GetText(kMibProfileOids[1], suffix, second)) return nullptr;
    if (second.empty()) break;
    // Class 1 or 2 goes to the first list only, class 3 to the second and third, class 4 to the
    // first and second. Rows of other classes are skipped before their remaining columns are
    // asked.
    bool in[3] = {};
    for (int l = 0; l < 3; ++l) {
      for (int32_t want : kClasses[l]) {
        int32_t cls = 0;
        bool isNumber = false;
        if (!s.GetInteger(kMibProfileOids[2], suffix, cls, isNumber)) return nullptr;
        if (isNumber && cls == want) {
          in[l] = true;
          break;
        }
      }
    }
    if (!in[0] && !in[1] && !in[2]) continue;
    int32_t storage = 0, space = 0;
    bool n1 = false, n2 = false;
    if (!s.GetText(kMibProfileOids[0], suffix, name) || !s.GetInteger(kMibProfileOids[3], suffix, storage, n1) ||
        !s.GetInteger(kMibProfileOids[4], suffix, space, n2))
      return nullptr;
    // Class 4 is dropped from both of its lists when the caller does not want such profiles.
    if (!deviceLinkProfiles) {
      int32_t cls = 0;
      bool isNumber = false;
      if (!s.GetInteger(kMibProfileOids[2], suffix, cls, isNumber)) return nullptr;
      if (isNumber && cls == 4) continue;
    }
    const char* keyword = nullptr;
    // A storage answer that is no number becomes 0, which has no keyword, so the row is left out
    // below.
    switch (n1 ? storage : 0) {
      case 3: keyword = "Prof_Memory"; break;
      case 4: keyword = "Prof_HDD"; break;
      case 5: keyword = "Prof_MemoryCard1"; break;
      case 1: keyword = "internalROM"; break;
      case 2: keyword = "internalHD"; break;
    }
    if (!keyword || !n2 || (space != 6 && space != 10)) continue;
    ProfileEntry e{};
    CopyText(e.name, sizeof e.name, name.c_str());
    CopyText(e.second, sizeof e.second, second.c_str());
    CopyText(e.storage, sizeof e.storage, keyword);
    e.colourSpace = space;
    // Each list gets its own copy of the entry, in device row order.
    for (int l = 0; l < 3; ++l)
      if (in[l]) lists[l].push_back(e);
  }
  return MakeLists(lists);
}
