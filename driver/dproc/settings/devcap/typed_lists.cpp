// Lists whose node entries are typed records of their own layout: paper and
// output paper sizes, media types, input trays, tab paper, collate choices,
// resolutions, custom media types and the second select-colour list; and the
// input-tray table of the model context that "ALL_InTray" updates.
#include <cstring>
#include <iterator>

#include "devcap/devcap_common.h"
#include "devcap/devcap_internal.h"

namespace devcap {
namespace {

// Ten flag bytes to ten groups of four flags: bit 0x01 sets the first flag of
// its group, 0x02 the second, 0x04 the third, 0x08 the fourth.
void SpreadFlags(const BYTE (&bytes)[10], LONG (&flags)[10][4]) {
  // Only the low four bits of each byte count. A byte of 0x05 at index 2 gives flags[2] = {1, 0,
  // 1, 0}, and bits 0x10 and above are dropped.
  for (int j = 0; j < 10; ++j)
    for (int b = 0; b < 4; ++b) flags[j][b] = (bytes[j] >> b) & 1;
}

// Here n counts the real entries only. The loaders also write to list[n], the ending entry, so the
// block needs room for n + 1 entries. Callers test for null before they touch the list.
template <class Entry>
Entry* Alloc(DWORD n) {
  return static_cast<Entry*>(AllocList(n, sizeof(Entry)));
}

// Every entry, the ending one included, carries the kind's size.
template <class Entry>
void SizeAll(Entry* list, DWORD n) {
  // The bound is <= so that the ending entry is reached. With n = 0 the loop still runs once and
  // sizes list[0].
  for (DWORD i = 0; i <= n; ++i) list[i].h.dwSize = sizeof(Entry);
}

}  // namespace

// Builds a complete new list and hands it to the capability block only at the end. A missing node
// or a failed allocation returns early and leaves pPaperSize as it was. Most loaders below follow
// the same pattern.
void LoadPaperSize(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "PaperSize");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = Alloc<DevCapPaperSize>(n);
  if (!list) return;
  SizeAll(list, n);
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdPaperSizeRecord r{};
    // An unreadable record ends the loop but not the load: the entries filled so far are still
    // installed, and those from here on get nothing but their size.
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadPaperSizeRecord(file, at, &r)) break;
    DevCapPaperSize& e = list[i];
    ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
    e.h.nValue = r.paperId;
    e.h.dwMarker = kDevCapMarker;
    ReadDisplay(file, r.display, e.szDisplay, std::size(e.szDisplay));
    memcpy(e.szDisplayCopy, e.szDisplay, sizeof(e.szDisplay));
    ReadDisplay(file, r.display2, e.szDisplay2, std::size(e.szDisplay2));
    memcpy(e.szDisplay2Copy, e.szDisplay2, sizeof(e.szDisplay2));
    CopyText(e.szPaperText, r.paperText, sizeof(r.paperText));
    e.nPaperWidth = r.width;
    e.nPaperLength = r.length;
    e.flagA = static_cast<LONG>(r.flagA);
    // Each optional group is copied only when its flag is nonzero. The flag itself is stored
    // either way, so a reader can tell an absent group from one that holds zeros.
    if (r.flagA) memcpy(e.groupsA, r.groupsA, sizeof(e.groupsA));
    e.flagB = static_cast<LONG>(r.flagB);
    if (r.flagB) memcpy(e.valuesB, r.valuesB, sizeof(e.valuesB));
    if (r.flagC) memcpy(e.rcMargin, r.margin, sizeof(e.rcMargin));
    if (r.flagD) memcpy(e.groupsD, r.groupsD, sizeof(e.groupsD));
    if (r.flagE) memcpy(e.valuesE, r.valuesE, sizeof(e.valuesE));
    e.flagC = static_cast<LONG>(r.flagC);
    e.flagD = static_cast<LONG>(r.flagD);
    e.flagE = static_cast<LONG>(r.flagE);
    e.valueG = r.valueG;
    e.valueH = r.valueH;
    CopyText(e.szFormName, r.formName, sizeof(r.formName));
    memcpy(e.formValues, r.formValues, sizeof(e.formValues));
    CopyText(e.szFormText, r.formText, sizeof(r.formText));
    // The form counts as complete only if both texts are non-empty and the first three form values
    // are all nonzero. It tests the copied texts, so it has to come after both CopyText calls.
    e.bFormComplete = e.szFormName[0] && e.szFormText[0] && r.formValues[0] && r.formValues[1] && r.formValues[2];
    e.flagF = static_cast<LONG>(r.flagF);
    if (r.flagF) memcpy(e.groupsF, r.groupsF, sizeof(e.groupsF));
    memcpy(e.table, r.table, sizeof(e.table));
    if (DevCap_Equal(e.h.szKeyword, "UserPaper")) {
      // The custom size limits come with the custom paper entry.
      cap->nUserPaperWidthMin = r.width;
      // The lower limits are the same r.width and r.length that the entry keeps as its paper size;
      // only the upper limits have record fields of their own.
      cap->nUserPaperWidthMax = r.maxWidth;
      cap->nUserPaperLengthMin = r.length;
      cap->nUserPaperLengthMax = r.maxLength;
      // Without its flag a group leaves the value already in cap untouched, so nothing is reset
      // here. These writes go straight to cap, before the list itself is installed.
      if (r.flagC) memcpy(cap->rcUserPaperMargin, r.margin, sizeof(cap->rcUserPaperMargin));
      if (r.flagD) memcpy(cap->aUserPaperExtra, r.groupsD, sizeof(cap->aUserPaperExtra));
      if (r.flagE) memcpy(cap->aUserPaperValues, r.valuesE, sizeof(cap->aUserPaperValues));
    }
  }
  ReplaceList(cap->pPaperSize, list);
}

// Works like LoadPaperSize with a shorter record: there are no optional groups and nothing but the
// list is written to cap.
void LoadOutPaperSize(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "OutPaperSize");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = Alloc<DevCapOutPaperSize>(n);
  if (!list) return;
  SizeAll(list, n);
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdOutPaperSizeRecord r{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadOutPaperSizeRecord(file, at, &r)) break;
    DevCapOutPaperSize& e = list[i];
    ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
    e.h.nValue = r.value;
    e.h.dwMarker = kDevCapMarker;
    ReadDisplay(file, r.display, e.szDisplay, std::size(e.szDisplay));
    memcpy(e.szDisplayCopy, e.szDisplay, sizeof(e.szDisplay));
    ReadDisplay(file, r.display2, e.szDisplay2, std::size(e.szDisplay2));
    memcpy(e.szDisplay2Copy, e.szDisplay2, sizeof(e.szDisplay2));
    e.valueJ = r.valueJ;
    e.valueK = r.valueK;
  }
  ReplaceList(cap->pOutPaperSize, list);
}

// LoadCustomMediaType later looks up its entries in this list, so this has to run first.
void LoadMediaType2(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "MediaType2");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = Alloc<DevCapMediaType>(n);
  if (!list) return;
  DWORD i = 0;
  for (; i < n; ++i) {
    DevCapMediaType& e = list[i];
    // Set before the read, so the entry at which reading stops has its size too.
    e.h.dwSize = sizeof(e);
    DWORD at = 0;
    // Media-type records are 200 bytes: the media name and flags lie behind
    // the 156 bytes of the tray records.
    QmdMediaTypeRecord r{};
    // The record is read as raw bytes into the struct, so the layout of QmdMediaTypeRecord must
    // match the file's exactly. A record with a zero keyword reference also ends the list.
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadBytes(file, at, sizeof(r), &r) || !r.keyword) break;
    ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
    e.h.nValue = r.value;
    e.h.dwMarker = kDevCapMarker;
    ReadDisplay(file, r.display, e.szDisplay, std::size(e.szDisplay));
    CopyText(e.szExtra, r.extra, sizeof(r.extra));
    CopyText(e.szMediaName, r.mediaName, sizeof(r.mediaName));
    SpreadFlags(r.flags, e.flags);
  }
  // The loop goes no further than entry n - 1, so the ending entry gets its size here.
  list[n].h.dwSize = sizeof(DevCapMediaType);
  ReplaceList(cap->pMediaType2, list);
}

// The list built here is also the base for LoadMediaTypeListTray, which copies its entry headers
// and therefore has to run afterwards.
void LoadInTray(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "InTray");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = Alloc<DevCapInTray>(n);
  if (!list) return;
  for (DWORD i = 0; i < n; ++i) {
    DevCapInTray& e = list[i];
    e.h.dwSize = sizeof(e);
    DWORD at = 0;
    QmdRecord156 r{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadRecord156(file, at, &r)) break;
    // A record whose present flag is zero gets no keyword, display text, value or marker, but its
    // extra text is still copied.
    if (r.present) {
      ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
      ReadDisplay(file, r.display, e.szDisplay, std::size(e.szDisplay));
      e.h.nValue = r.value;
      e.h.dwMarker = kDevCapMarker;
    }
    CopyText(e.szExtra, r.extra, sizeof(r.extra));
  }
  ReplaceList(cap->pInTray, list);
}

// Updates the caller's table in place and never adds a row: a keyword that matches no row is
// ignored. The table must end with a row whose name is empty, since that is what stops the search.
void LoadAllInTray(QmdFile* file, TrayRecord* trays) {
  if (!trays) return;
  NodeInfo node = FindNode(file, "ALL_InTray");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdRecord156 r{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadRecord156(file, at, &r)) break;
    char keyword[33];
    ReadKeyword(file, r.keyword, keyword, sizeof(keyword));
    for (TrayRecord* row = trays; row->name[0]; ++row) {
      // The row's name is taken as a 32-byte field that may fill all its bytes without a
      // terminator. Copying it into a zeroed 33-byte buffer makes sure that the comparison finds
      // an end.
      char name[33] = {};
      memcpy(name, row->name, 32);
      if (!DevCap_Equal(name, keyword)) continue;
      CopyText(row->alias, r.extra, sizeof(r.extra));
      // Keeps the low 16 bits and reads them as signed: 65535 becomes -1 and 40000 becomes -25536.
      row->value = static_cast<int16_t>(static_cast<uint16_t>(r.value));
      // Only the first row of that name is updated. If two records carry the same keyword, the
      // later one overwrites the earlier.
      break;
    }
  }
}

// Makes a list parallel to pInTray, one entry per tray in the same order, and then puts in the
// names and display texts from the node. It does nothing until the tray list is loaded.
void LoadMediaTypeListTray(QmdFile* file, CmnDevCap* cap) {
  if (!cap || !cap->pInTray) return;
  NodeInfo node = FindNode(file, "MediaTypeList_Tray");
  if (!node.found) return;
  // Counts the trays up to the first empty keyword, which marks the end of the list.
  DWORD m = 0;
  while (cap->pInTray[m].h.szKeyword[0]) ++m;
  auto* list = Alloc<DevCapTrayMediaType>(m);
  if (!list) return;
  for (DWORD i = 0; i <= m; ++i) {
    if (i < m) list[i].h = cap->pInTray[i].h;
    // Must follow the header copy, which brings along the size of a DevCapInTray entry.
    list[i].h.dwSize = sizeof(DevCapTrayMediaType);
  }
  Qmd_WalkItems(file, node.offset, [&](DWORD, DWORD, const QmdItem& item) {
    if (!item.key) return false;
    char key[128];
    ReadKeyword(file, item.key, key, sizeof(key));
    if (!key[0]) return true;
    // The item names a tray by a longer keyword that ends in the tray's.
    const size_t keyLength = strlen(key);
    // The first tray whose keyword is a true suffix wins. With a tray "Tray1" (5 characters), an
    // item "MediaType_Tray1" (15) matches, while an item "Tray1" does not, because equal lengths
    // are skipped.
    for (DWORD k = 0; k < m; ++k) {
      DevCapTrayMediaType& e = list[k];
      const size_t t = strlen(e.h.szKeyword);
      if (!t || t >= keyLength || !EndsWith(key, e.h.szKeyword)) continue;
      // From here on the entry holds the longer keyword, so later items are compared with that
      // one. A repeat of the same item no longer matches, its length now being equal.
      CopyText(e.h.szKeyword, key, keyLength);
      ReadDisplay(file, item.textW, e.szDisplay, std::size(e.szDisplay));
      break;
    }
    return true;
  });
  ReplaceList(cap->pMediaTypeList_Tray, list);
}

void LoadTabPaperPaperSize(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "TabPaperPaperSize");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = Alloc<DevCapTabPaper>(n);
  if (!list) return;
  SizeAll(list, n);
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdTabPaperSizeRecord r{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadTabPaperSizeRecord(file, at, &r)) break;
    DevCapTabPaper& e = list[i];
    ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
    e.h.nValue = r.value;
    e.h.dwMarker = kDevCapMarker;
    ReadDisplay(file, r.display, e.szDisplay, std::size(e.szDisplay));
    // The sizes are copied as one block, so the array in the entry and the one in the record must
    // have the same layout.
    memcpy(e.sizes, r.sizes, sizeof(e.sizes));
  }
  ReplaceList(cap->pTabPaperPaperSize, list);
}

// Reads the same 156-byte record as the trays but gives some of its fields another meaning.
void LoadCollate(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "Collate");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = Alloc<DevCapCollate>(n);
  if (!list) return;
  SizeAll(list, n);
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdRecord156 r{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadRecord156(file, at, &r)) break;
    DevCapCollate& e = list[i];
    ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
    e.h.nValue = r.value;
    e.h.dwMarker = kDevCapMarker;
    // The collate record keeps value M where trays keep their present flag,
    // and two 64-byte texts where trays keep the extra text.
    e.valueM = static_cast<LONG>(r.present);
    CopyText(e.szText1, r.extra, 64);
    CopyText(e.szText2, r.extra + 64, 64);
  }
  ReplaceList(cap->pCollate, list);
}

void LoadResolution(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "Resolution");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = Alloc<DevCapResolution>(n);
  if (!list) return;
  SizeAll(list, n);
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdResolutionRecord r{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadResolutionRecord(file, at, &r)) break;
    DevCapResolution& e = list[i];
    ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
    // The value is the entry's position in the node, not something read from the record, so
    // reordering the node's entries changes the values.
    e.h.nValue = static_cast<LONG>(i);
    e.h.dwMarker = kDevCapMarker;
    ReadDisplay(file, r.display, e.szDisplay, std::size(e.szDisplay));
    e.wResolutionX = static_cast<WORD>(r.values[0]);
    e.wResolutionY = static_cast<WORD>(r.values[1]);
    e.wResolution3 = static_cast<WORD>(r.values[2]);
    // Only depths 1 and 24 are accepted; anything else, such as 8, becomes 24. In the same way the
    // levels below are 8 or, for any other number, 4.
    e.wColorDepth = r.values[3] == 1 || r.values[3] == 24 ? static_cast<WORD>(r.values[3]) : 24;
    e.wLevels = r.values[4] == 8 ? 8 : 4;
  }
  ReplaceList(cap->pResolution, list);
}

// The node supplies little more than keywords: display text, extra text and value come from the
// MediaType2 entry of the same keyword. LoadMediaType2 must therefore have run before.
void LoadCustomMediaType(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "CustomMediaType");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* list = Alloc<DevCapMediaType>(n);
  if (!list) return;
  // Installed before it is filled, unlike in the other loaders, so cap has the new list even when
  // there are no media types to copy from.
  ReplaceList(cap->pCustomMediaType, list);
  if (!cap->pMediaType2) return;  // nothing to take the custom media from
  for (DWORD i = 0; i < n; ++i) {
    DevCapMediaType& e = list[i];
    e.h.dwSize = sizeof(e);
    DWORD at = 0;
    QmdRecord156 r{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadRecord156(file, at, &r)) break;
    ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
    // The search ends at the empty keyword. A custom type without a match keeps its keyword and
    // marker, but gets no texts or value here.
    for (const DevCapMediaType* m = cap->pMediaType2; m->h.szKeyword[0]; ++m) {
      if (!DevCap_Equal(m->h.szKeyword, e.h.szKeyword)) continue;
      memcpy(e.szDisplay, m->szDisplay, sizeof(e.szDisplay));
      memcpy(e.szExtra, m->szExtra, sizeof(e.szExtra));
      e.h.nValue = m->h.nValue;
      break;
    }
    e.h.dwMarker = kDevCapMarker;
  }
}

// Writes to pSelectColor, the field the "SelectColor" list uses, so when this node is present its
// entries take the place of that list.
void LoadSelectColor2(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "SelectColor2");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  // The list of "SelectColor" is replaced only once the new one exists.
  auto* list = Alloc<DevCapSelectColor>(n);
  if (!list) return;
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdSelectColorRecord r{};
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadBytes(file, at, sizeof(r), &r) || !r.keyword) break;
    DevCapSelectColor& e = list[i];
    e.h.dwSize = sizeof(e);
    ReadKeyword(file, r.keyword, e.h.szKeyword, sizeof(e.h.szKeyword));
    e.h.nValue = r.value;
    ReadDisplay(file, r.display, e.szDisplay, std::size(e.szDisplay));
    SpreadFlags(r.flags, e.flags);
    // Only ever set here, never cleared: a list without "2Color" leaves the switch as it was.
    if (DevCap_Equal(e.h.szKeyword, "2Color")) cap->bSelectColor2Color = 1;
  }
  ReplaceList(cap->pSelectColor, list);
}

}  // namespace devcap
