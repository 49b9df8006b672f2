// Option lists built from nodes whose entries are option records (keyword,
// value, display and extra text) or plain items whose value the loader
// derives: numbering density, cover and insert trays, smoothing and thinning
// levels, binding edges, EasySet icons.
#include <cstring>
#include <iterator>

#include "devcap/devcap_common.h"
#include "devcap/devcap_internal.h"
#include "lookup_misses/lookup_misses.h"

namespace devcap {
namespace {

// Turns a typed list pointer of the record into a pair of untyped accessors, so that lists of
// different entry types fit in one table. T has to be the member's own type, or the member pointer
// does not compile.
template <class T, T* CmnDevCap::*F>
struct Slot {
  static void* Get(CmnDevCap& c) { return c.*F; }
  static void Set(CmnDevCap& c, void* p) { c.*F = static_cast<T*>(p); }
};

// Describes the byte layout of one list's entries, so that BuildOptionList can fill entry types it
// does not know. The numbers must agree with the struct named in the accessors: with two-byte
// WCHARs, "OutputTray" uses 96 bytes of display text and 128 of extra text, which leaves 48 of its
// 272 for the header.
struct OptionSpec {
  const char* node;
  size_t kind;           // entry size
  // Counted in WCHARs, not bytes.
  size_t displayUnits;   // display text field, after the header
  bool extra;            // an extra text follows the display text
  // When false, dwMarker is left as AllocList delivered it.
  bool marker;
  void* (*get)(CmnDevCap&);
  void (*set)(CmnDevCap&, void*);
};

#define SLOT(T, f) Slot<T, &CmnDevCap::f>::Get, Slot<T, &CmnDevCap::f>::Set

// In the order of OptionList.
const OptionSpec kOptionSpecs[] = {
    {"OutputTray", 272, 48, true, true, SLOT(DevCapOption, pOutputTray)},
    {"MediaWeight", 1648, 736, true, true, SLOT(DevCapOption1648, pMediaWeight)},
    {"MediaColor", 240, 32, true, true, SLOT(DevCapOption240, pMediaColor)},
    {"Combination", 240, 32, true, false, SLOT(DevCapOption240, pCombination)},
    {"Folding", 272, 48, true, false, SLOT(DevCapOption, pFolding)},
    {"HolePunch", 288, 32, true, true, SLOT(DevCapFinishOption, pHolePunch)},
    {"OutputOrder", 240, 32, true, true, SLOT(DevCapOption240, pOutputOrder)},
    {"PerPageListPrintType", 240, 32, true, true, SLOT(DevCapOption240, pPerPageListPrintType)},
    {"MediaPrePunched", 240, 32, true, true, SLOT(DevCapOption240, pMediaPrePunched)},
    {"Staple", 288, 32, true, true, SLOT(DevCapFinishOption, pStaple)},
    {"PerPageListStaple", 240, 32, true, true, SLOT(DevCapOption240, pPerPageListStaple)},
    {"OutputMethod", 272, 48, true, true, SLOT(DevCapOption, pOutputMethod)},
    {"JobRetention", 144, 48, false, true, SLOT(DevCapOption144, pJobRetention)},
    {"OvlForm_Location", 272, 48, true, true, SLOT(DevCapOption, pOvlForm_Location)},
    {"Prof_Location", 272, 48, true, true, SLOT(DevCapOption, pProf_Location)},
    {"OHP_Interleave", 272, 48, true, true, SLOT(DevCapOption, pOHP_Interleave)},
    {"PaperArrangement", 272, 48, true, true, SLOT(DevCapOption, pPaperArrangement)},
    {"DoubleSides", 144, 48, false, true, SLOT(DevCapOption144, pDoubleSides)},
    {"SelectColor", 304, 48, false, true, SLOT(DevCapSelectColor, pSelectColor)},
    {"TwoColors", 144, 48, false, false, SLOT(DevCapOption144, pTwoColors)},
};
// Catches a row that is missing or added, but not two rows in the wrong order; LoadOptionList
// indexes by enum value, so the order has to be kept by hand.
static_assert(std::size(kOptionSpecs) == static_cast<size_t>(OptionList::TwoColors) + 1);

// Steps in bytes because the entry size is known only at run time. This relies on each entry type
// beginning with a DevCapHeader.
DevCapHeader* Header(void* list, size_t kind, DWORD i) {
  return reinterpret_cast<DevCapHeader*>(static_cast<BYTE*>(list) + kind * i);
}

WCHAR* Display(DevCapHeader* h) { return reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(h) + sizeof(DevCapHeader)); }

// Builds the list of an option-record node: null when the node is missing or
// memory runs out.  `count` receives the node's entry count.
void* BuildOptionList(QmdFile* file, const OptionSpec& s, DWORD* count) {
  *count = 0;
  NodeInfo node = FindNode(file, s.node);
  if (!node.found) return nullptr;
  const DWORD n = EntryCount(file, node);
  void* list = AllocList(n, s.kind);
  if (!list) return nullptr;
  *count = n;
  for (DWORD i = 0; i < n; ++i) {
    DevCapHeader* h = Header(list, s.kind, i);
    h->dwSize = static_cast<DWORD>(s.kind);
    DWORD at = 0;
    QmdOptionRecord r{};
    // A record that cannot be read, or has no keyword, ends the filling but not the list: the
    // entries built so far are returned, and the count is still the node's.
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadOptionRecord(file, at, &r) || !r.keyword) break;
    ReadKeyword(file, r.keyword, h->szKeyword, sizeof(h->szKeyword));
    ReadDisplay(file, r.display, Display(h), s.displayUnits);
    h->nValue = r.value;
    if (s.marker) h->dwMarker = kDevCapMarker;
    // The extra text starts right behind the display field. The pointer is a WCHAR pointer, so
    // adding displayUnits skips the right number of bytes before the cast to char.
    if (s.extra) CopyText(reinterpret_cast<char*>(Display(h) + s.displayUnits), 128, r.extra, sizeof(r.extra));
  }
  return list;
}

// Puts a new list in the slot and frees the one it replaces.
void Install(CmnDevCap* cap, const OptionSpec& s, void* list) {
  // The new list goes into the slot before the old one is freed, so the record does not point at
  // freed memory in between. The comparison keeps a list that is installed over itself alive.
  void* old = s.get(*cap);
  s.set(*cap, list);
  if (old != list) CtxHeap_Free(old);
}

// The built-in pairs of colours when the model lists none of its own.
void BuiltinTwoColors(CmnDevCap* cap) {
  static const char* const kPairs[] = {"BlackRed", "BlackGreen", "BlackBlue", "BlackCyan", "BlackMagenta",
                                       "BlackYellow"};
  const DWORD n = static_cast<DWORD>(std::size(kPairs));
  auto* list = static_cast<DevCapOption144*>(AllocList(n, sizeof(DevCapOption144)));
  if (!list) return;  // the list held before stays
  // Runs one step past the pairs: the seventh entry gets a size and a marker but no keyword, and
  // so ends the list. AllocList has to provide room for that extra entry.
  for (DWORD i = 0; i <= n; ++i) {
    list[i].h.dwSize = sizeof(DevCapOption144);
    list[i].h.dwMarker = kDevCapMarker;
    if (i < n) {
      CopyText(list[i].h.szKeyword, kPairs[i], strlen(kPairs[i]));
      // The value is the position in kPairs, from 0 for "BlackRed" to 5 for "BlackYellow", so
      // reordering the names changes the values.
      list[i].h.nValue = static_cast<LONG>(i);
    }
  }
  ReplaceList(cap->pTwoColors, list);
}

// Builds an item-family list: `value` derives each entry's value from its
// keyword.  Null when the node is missing or memory runs out.
template <class Value>
DevCapOption144* BuildItemList(QmdFile* file, const char* nodeName, Value value) {
  NodeInfo node = FindNode(file, nodeName);
  if (!node.found) return nullptr;
  const DWORD n = EntryCount(file, node);
  auto* list = static_cast<DevCapOption144*>(AllocList(n, sizeof(DevCapOption144)));
  if (!list) return nullptr;
  for (DWORD i = 0; i < n; ++i) {
    DevCapOption144& e = list[i];
    e.h.dwSize = sizeof(DevCapOption144);
    DWORD at = 0;
    QmdItem item{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadItem(file, at, &item) || !item.key) break;
    ReadKeyword(file, item.key, e.h.szKeyword, sizeof(e.h.szKeyword));
    ReadDisplay(file, item.textW, e.szDisplay, std::size(e.szDisplay));
    // The value is derived from the keyword as stored in the entry, so ReadKeyword has to run
    // first.
    e.h.nValue = value(e.h.szKeyword);
    e.h.dwMarker = kDevCapMarker;
  }
  return list;
}

template <class Value>
void LoadItemList(QmdFile* file, const char* node, DevCapOption144*& slot, Value value) {
  // A null result leaves the slot alone, so a missing node or a failed allocation keeps the
  // earlier list.
  if (DevCapOption144* list = BuildItemList(file, node, value)) ReplaceList(slot, list);
}

}  // namespace

void LoadOptionList(QmdFile* file, CmnDevCap* cap, OptionList which) {
  if (!cap) return;
  const OptionSpec& s = kOptionSpecs[static_cast<size_t>(which)];
  DWORD n = 0;
  if (which == OptionList::JobRetention) {
    // Rebuilt from nothing: a missing node leaves no list.
    Install(cap, s, nullptr);
    if (auto* list = static_cast<DevCapOption144*>(BuildOptionList(file, s, &n))) {
      // The ending entry is a marked empty option.
      list[n].h.dwSize = sizeof(DevCapOption144);
      // Entry n lies behind the n entries read from the node, so this needs an allocation of at
      // least n + 1 entries.
      list[n].h.dwMarker = kDevCapMarker;
      Install(cap, s, list);
    }
    return;
  }
  // Unlike for JobRetention, a missing node keeps the list that is already there.
  if (void* list = BuildOptionList(file, s, &n)) Install(cap, s, list);
  if (which == OptionList::SelectColor) {
    // Recomputed from whatever list the slot now holds, even one kept from before. The walk stops
    // at the first empty keyword, so the list needs such an entry at its end.
    cap->bSelectColor2Color = 0;
    for (DevCapSelectColor* e = cap->pSelectColor; e && e->h.szKeyword[0]; ++e)
      if (DevCap_Equal(e->h.szKeyword, "2Color")) cap->bSelectColor2Color = 1;
  }
}

void LoadTwoColors(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  // The switch comes from the "TwoColors" keyword in the second feature pass, so
  // Qmd_ParseFeatureSetting2 has to run before this loader. With the switch off, the node is not
  // looked at.
  if (!cap->bCapTwoColors) {
    BuiltinTwoColors(cap);
    return;
  }
  const OptionSpec& s = kOptionSpecs[static_cast<size_t>(OptionList::TwoColors)];
  if (!FindNode(file, s.node).found) {
    // A model that offers two colours names its pairs.
    if (file) Lookup_Miss(s.node, "");
    // Dropping the list keeps pairs from an earlier load from standing in for the missing node.
    FreeList(cap->pTwoColors);
    return;
  }
  DWORD n = 0;
  if (void* list = BuildOptionList(file, s, &n)) Install(cap, s, list);  // no memory: the old list stays
}

void LoadNmeDensity(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  LoadItemList(file, "NME_Density", cap->pNME_Density, [](const char* k) -> LONG {
    if (DevCap_Equal(k, "NME_Density_Dark")) return 3;
    if (DevCap_Equal(k, "NME_Density_Light")) return 1;
    // An unknown keyword gets the middle value, between 1 for light and 3 for dark.
    return 2;
  });
}

void LoadCoverTray(QmdFile* file, CmnDevCap* cap, CoverTray which, const TrayRecord* trays) {
  if (!cap) return;
  struct Column {
    const char* node;
    DevCapOption144* CmnDevCap::*slot;
    size_t column;  // offset of the tray keyword of this feature in a tray row
  };
  // Indexed by CoverTray, so the rows have to follow the order of that enum; no assertion checks
  // it here.
  static const Column kColumns[] = {
      {"FCoverTray", &CmnDevCap::pFCoverTray, offsetof(TrayRecord, coverFront)},
      {"BCoverTray", &CmnDevCap::pBCoverTray, offsetof(TrayRecord, coverBack)},
      {"SeparatePageTray", &CmnDevCap::pSeparatePageTray, offsetof(TrayRecord, separatePage)},
      {"OHPIntTray", &CmnDevCap::pOHPIntTray, offsetof(TrayRecord, ohpInterleave)},
      {"PIFrontCover", &CmnDevCap::pPIFrontCover, offsetof(TrayRecord, insertFront)},
      {"PIBackCover", &CmnDevCap::pPIBackCover, offsetof(TrayRecord, insertBack)},
      {"PerPageListPaperSrc", &CmnDevCap::pPerPageListPaperSrc, offsetof(TrayRecord, perPageSource)},
  };
  const Column& c = kColumns[static_cast<size_t>(which)];
  LoadItemList(file, c.node, cap->*c.slot, [&](const char* k) -> LONG {
    // An empty name ends the tray table, and a null table gives 0 for each keyword. The first row
    // that matches decides.
    for (const TrayRecord* row = trays; row && row->name[0]; ++row) {
      const char* keyword = reinterpret_cast<const char*>(row) + c.column;
      char own[33] = {};
      // Copies 32 bytes into a zeroed buffer of 33, so the text is terminated even when the field
      // is filled to its last byte.
      memcpy(own, keyword, 32);
      if (DevCap_Equal(own, k)) return row->value;
    }
    return 0;
  });
}

void LoadLevelList(QmdFile* file, CmnDevCap* cap, bool thinning) {
  if (!cap) return;
  LoadItemList(file, thinning ? "Thinning_op" : "Smoothing_op", thinning ? cap->pThinning_op : cap->pSmoothing_op,
               [](const char* k) -> LONG {
                 // Each digit replaces the one before, so the last digit of the keyword is the
                 // level: a keyword ending in "12" gives 2, and one without digits gives 0.
                 LONG digit = 0;
                 for (; *k; ++k)
                   if (*k >= '0' && *k <= '9') digit = *k - '0';
                 return digit;
               });
}

void LoadBindingEdge(QmdFile* file, CmnDevCap* cap, const OptionRecord* builtin) {
  if (!cap) return;
  // The Layout page always offers the binding edges.
  if (file && !FindNode(file, "BindingEdge_MFP").found) Lookup_Miss("BindingEdge_MFP", "");
  LoadItemList(file, "BindingEdge_MFP", cap->pBindingEdge_MFP, [&](const char* k) -> LONG {
    // Without a built-in table the four known edges get the fixed values 14 to 17, and any other
    // keyword gets 0.
    if (!builtin) {
      static constexpr struct {
        const char* keyword;
        LONG value;
      } kEdges[] = {{"AutoBinding", 14}, {"LeftBinding", 15}, {"RightBinding", 16}, {"TopBinding", 17}};
      for (const auto& e : kEdges)
        if (DevCap_Equal(e.keyword, k)) return e.value;
      return 0;
    }
    const BYTE* p = reinterpret_cast<const BYTE*>(builtin);
    // Records are walked by their own size field, so they may be longer than OptionRecord. The
    // limit of 256 steps ends the walk even when no empty keyword turns up.
    for (int guard = 0; guard < 256; ++guard) {
      const OptionRecord* r = reinterpret_cast<const OptionRecord*>(p);
      // A size below that of the struct ends the walk; a size of 0 would otherwise keep p on the
      // same record.
      if (!r->keyword[0] || r->size < sizeof(OptionRecord)) break;
      char own[33] = {};
      memcpy(own, r->keyword, 32);
      if (DevCap_Equal(own, k)) return r->value;
      p += r->size;
    }
    return 0;
  });
}

void LoadEasySetIcons(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  // Cleared before the first exit, so a missing node or a failed allocation reports no icons,
  // while pEasySetIcon and the default keep their earlier values.
  cap->nEasySetIconCount = 0;
  NodeInfo node = FindNode(file, "EasySet_Icon_CB");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = static_cast<DevCapEasySetIcon*>(AllocList(n, sizeof(DevCapEasySetIcon)));
  if (!list) return;
  ReplaceList(cap->pEasySetIcon, list);
  cap->nEasySetIconCount = static_cast<int32_t>(n);
  for (DWORD i = 0; i < n; ++i) {
    DevCapEasySetIcon& e = list[i];
    e.dwSize = sizeof(DevCapEasySetIcon);
    DWORD at = 0;
    QmdItem item{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadItem(file, at, &item) || !item.key) break;
    ReadKeyword(file, item.key, e.szKeyword, sizeof(e.szKeyword));
    // All the digits of the keyword, in order, as one 16-bit number.
    uint32_t number = 0;
    for (const char* k = e.szKeyword; *k; ++k)
      if (*k >= '0' && *k <= '9') number = number * 10 + static_cast<uint32_t>(*k - '0');
    // The number is cut to its low 16 bits and then read as signed: digits that form 70000 give
    // 4464, and 40000 gives -25536.
    e.nValue = static_cast<int16_t>(static_cast<uint16_t>(number));
    e.wIconNumber = static_cast<WORD>(item.next);
  }
  char def[128];
  if (!Qmd_GetNodeString(file, "EasySet_Icon_CB", def, sizeof(def))) {
    Lookup_Miss("EasySet_Icon_CB", "default");
    return;
  }
  for (DWORD i = 0; i < n; ++i) {
    // The count covers entries that were not filled after an early break, so those without a
    // keyword are skipped before the comparison.
    if (list[i].szKeyword[0] && DevCap_Equal(list[i].szKeyword, def)) {
      // The default is the icon number of the matching entry, not its position in the list.
      cap->nEasySetIconDefault = static_cast<int16_t>(list[i].wIconNumber);
      return;
    }
  }
  // Reached when no entry carries the default keyword. The miss is recorded under that keyword,
  // and nEasySetIconDefault is left unchanged.
  Lookup_Miss("EasySet_Icon_CB", def);
}

}  // namespace devcap
