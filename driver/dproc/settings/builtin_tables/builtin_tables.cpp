// Expands the built-in table sources into the heap images a model context
// owns, and walks control-text tables.
#include "builtin_tables/builtin_tables.h"

#include <cstddef>
#include <cstring>

#include "builtin_tables/builtin_tables_data.h"
#include "features/vocabulary.h"
#include "lookup_misses/lookup_misses.h"
#include "records/oemdev.h"

// Page and tab procedures live with their pages; a module that leaves one out
// gets an empty procedure pointer in its tables.
extern "C" {
// A weak function that nothing defines links with address zero, so the tables below can name each
// procedure unconditionally. The names have C linkage, and a definition has to match that to be
// picked up.
#define VX_WEAK_PROC(name) INT_PTR CALLBACK name(HWND, UINT, WPARAM, LPARAM) __attribute__((weak))
VX_WEAK_PROC(Prc_DocPaper1Proc);
VX_WEAK_PROC(Prc_DocPaper2Proc);
VX_WEAK_PROC(Prc_DocFinishingProc_T2);
VX_WEAK_PROC(Prc_DocQualityProc);
VX_WEAK_PROC(Prc_DocCoverPageProc_T2);
VX_WEAK_PROC(Prc_DocWOProc);
VX_WEAK_PROC(Prc_DocOtherProc);
VX_WEAK_PROC(ColorAdjPage147_Proc);
VX_WEAK_PROC(ColorAdjPage189_Proc);
VX_WEAK_PROC(ColorAdjPage148_Proc);
VX_WEAK_PROC(ColorAdjPage149_Proc);
VX_WEAK_PROC(ColorAdjPage162_Proc);
VX_WEAK_PROC(CopyProtectPage2126_Proc);
VX_WEAK_PROC(CopyProtectPage2145_Proc);
#undef VX_WEAK_PROC
}

namespace {

// Copies at most cap - 1 bytes and then writes the terminator: "FCover_Auto" into 32 bytes copies
// 11 and puts the zero at index 11. Bytes after that are left as they were, and a null source
// leaves the whole field alone. cap must be at least 1, or cap - 1 wraps round.
void CopyAnsi(char* dst, size_t cap, const char* src) {
  if (!src) return;
  size_t n = strnlen(src, cap - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

// Writes a wide text into a field of `cap` units at any alignment.
void CopyWide(void* dst, size_t cap, const char16_t* src) {
  // The count stops at cap - 1, which keeps the last unit free. Unlike CopyAnsi no terminator is
  // written, so the text ends properly only because the caller's buffer is zeroed. memcpy is used
  // because the destination may be unaligned for char16_t.
  size_t n = 0;
  while (n + 1 < cap && src[n]) ++n;
  memcpy(dst, src, n * sizeof(char16_t));
}

// The order of the columns has to match the cols array in Builtin_TrayRecords, which pairs them by
// index. An empty string means that the tray has no keyword in that feature, as InTrayLCT has none
// for the separator.
struct TraySource {
  const char* name;
  int16_t value;
  const char* columns[7];  // cover front/back, separator, OHP, insert front/back, per page
};

// clang-format off
const TraySource kTrays[] = {
  {"InTrayAuto", 7, {"", "", "", "", "", "", ""}},
  {"SAMEASBODY", 32767, {"FCover_Auto", "BCover_Auto", "SPage_Auto", "", "", "", "PPSTraySameAsBody"}},
  {"InTray1", 257, {"FCover_Tray1", "BCover_Tray1", "SPage_Tray1", "OHPInt_Tray1", "", "", "PPSTray1"}},
  {"InTray2", 258, {"FCover_Tray2", "BCover_Tray2", "SPage_Tray2", "OHPInt_Tray2", "", "", "PPSTray2"}},
  {"InTray3", 259, {"FCover_Tray3", "BCover_Tray3", "SPage_Tray3", "OHPInt_Tray3", "", "", "PPSTray3"}},
  {"InTray4", 260, {"FCover_Tray4", "BCover_Tray4", "SPage_Tray4", "OHPInt_Tray4", "", "", "PPSTray4"}},
  {"InTray5", 261, {"FCover_Tray5", "BCover_Tray5", "SPage_Tray5", "OHPInt_Tray5", "", "", "PPSTray5"}},
  {"InTrayManual", 4, {"FCover_Manual", "BCover_Manual", "SPage_Manual", "OHPInt_Manual", "", "", "PPSMANUAL"}},
  {"PITray1", 1001, {"", "", "", "", "PIFTray1", "PIBTray1", "PPSPITray1"}},
  {"PITray2", 1002, {"", "", "", "", "PIFTray2", "PIBTray2", "PPSPITray2"}},
  {"InTrayLCT", 1000, {"FCover_LCT", "BCover_LCT", "", "OHPInt_LCT", "", "", "PPSLCT"}},
};

// The shape of groups must equal that of FinishPositionRecord, since FinishImage copies it as one
// block. Four zeros mark a binding code for which the position has no values: OneStapleLeftTop has
// them only for the second code, 16.
struct FinishSource {
  const char* keyword;
  int32_t groups[3][4];
};

const FinishSource kStaples[] = {
  {"OneStapleLeftTop", {{0, 0, 0, 0}, {1, 110, 4, 110}, {0, 0, 0, 0}}},
  {"OneStapleLeftAngle0Top", {{0, 0, 0, 0}, {1, 119, 4, 110}, {0, 0, 0, 0}}},
  {"OneStapleRightTop", {{1, 111, 3, 111}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
  {"TwoStaplesLeft", {{0, 0, 0, 0}, {1, 112, 6, 112}, {1, 112, 7, 113}}},
  {"TwoStaplesRight", {{1, 113, 5, 114}, {0, 0, 0, 0}, {1, 113, 7, 113}}},
  {"TwoStaplesTop", {{1, 114, 5, 114}, {1, 114, 6, 112}, {0, 0, 0, 0}}},
  {"TwoStaplesCenter", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
};

const FinishSource kPunches[] = {
  {"TwoHolesLeft", {{0, 0, 0, 0}, {1, 112, 5, 121}, {1, 112, 6, 124}}},
  {"TwoHolesRight", {{1, 113, 4, 118}, {0, 0, 0, 0}, {1, 113, 6, 124}}},
  {"TwoHolesTop", {{1, 114, 4, 118}, {1, 114, 5, 121}, {0, 0, 0, 0}}},
  {"ThreeHolesLeft", {{0, 0, 0, 0}, {1, 112, 8, 122}, {1, 112, 9, 125}}},
  {"ThreeHolesRight", {{1, 113, 7, 119}, {0, 0, 0, 0}, {1, 113, 9, 125}}},
  {"ThreeHolesTop", {{1, 114, 7, 119}, {1, 114, 8, 122}, {0, 0, 0, 0}}},
  {"FourHolesLeft", {{0, 0, 0, 0}, {1, 112, 11, 123}, {1, 112, 12, 126}}},
  {"FourHolesRight", {{1, 113, 10, 120}, {0, 0, 0, 0}, {1, 113, 12, 126}}},
  {"FourHolesTop", {{1, 114, 10, 120}, {1, 114, 11, 123}, {0, 0, 0, 0}}},
};

// The closing 1019 is itself the terminator, so it must stay last and Builtin_ConstraintGroupTable
// adds no record of its own.
const int32_t kConstraintGroups[] = {1022, 1023, 1024, 1025, 1019};

// Holds only the names under which the texts are found. The caption and tip of the expanded record
// stay empty in the image.
struct TabTipSource {
  const char* captionSection;
  const char* captionKey;
  const char* tipSection;
};

const TabTipSource kTabTips[] = {
  {"Property_MT1", "Prop_MyTab1", "Tab_Prop_MyTab"},
  {"Property_1", "Prop_Basic", "Tab_Prop_Basic"},
  {"Property_2", "Prop_Layout", "Tab_Prop_Layout"},
  {"Property_12", "Prop_Finisher", "Tab_Prop_FinishingPage"},
  {"Property_3", "Prop_CoverPage", "Tab_Prop_CoverPage"},
  {"Property_4", "Prop_WatermarksForms", "Tab_Prop_WatermarksForms"},
  {"Property_6", "Prop_Quality", "Tab_Prop_Quality"},
  {"Property_Other", "Prop_Other", "Tab_Prop_Other"},
  {"Property_13", "Prop_Initialize", "Tab_Prop_Initialize"},
};

// Holds just what differs between the watermarks. Font, colour and background flag are the same
// for all of them and are set in Builtin_Watermarks.
struct WatermarkSource {
  const char* key;
  const char16_t* title;
  const char16_t* text;
  int16_t style;
  uint16_t size;
  int16_t angle;
  int32_t x, y;
  uint16_t frame;
};

const WatermarkSource kWatermarks[] = {
  {"WM_001", u"CONFIDENTIAL", u"Confidential", 1, 200, 0, 0, 0, 2},
  {"WM_002", u"TOP SECRET", u"Top Secret", 3, 48, 0, 28, -36, 3},
  {"WM_003", u"COPY", u"Copy", 3, 48, 0, 28, -36, 3},
  {"WM_004", u"DO NOT COPY", u"Do Not Copy", 3, 48, -45, 50, -50, 3},
  {"WM_005", u"DRAFT", u"Draft", 1, 114, 45, 0, 0, 1},
  {"WM_006", u"FINAL", u"Final", 1, 88, 45, 0, 0, 1},
};
// clang-format on

struct PageLink {
  // One row serves both Builtin_PageProcTable and Builtin_ControlTextTableForPage, so a page's
  // procedure and its text table stay paired. The table id does not go into the image.
  int32_t pageId;
  BuiltinDlgProc proc;
  ControlTextTable table;
};

const PageLink kPages[] = {
    {100, Prc_DocPaper1Proc, CT_Property_1},
    {101, Prc_DocPaper2Proc, CT_Property_2},
    {110, Prc_DocFinishingProc_T2, CT_Property_12_110},
    {105, Prc_DocQualityProc, CT_Property_6},
    {113, Prc_DocCoverPageProc_T2, CT_Property_3_113},
    {104, Prc_DocWOProc, CT_Property_4_104},
    {187, Prc_DocOtherProc, CT_Property_Other},
};

constexpr int32_t kWatermarkColor = 0x000000FF;

// Supports two passes: a call with null gives the byte size, and a second call fills the buffer
// allocated from it. It neither clears nor checks the buffer, so fields and ending records that
// fill skips are zero only if the caller zeroed them. For the trays the size is (11 + 1) * 386 =
// 4632 bytes.
template <typename T>
size_t Image(void* out, size_t records, auto&& fill) {
  if (out) fill(static_cast<T*>(out));
  return records * sizeof(T);
}

}  // namespace

size_t Builtin_TrayRecords(void* out) {
  // The extra record is never written, and its empty name ends the table. The alias of each tray
  // is left zero as well.
  return Image<TrayRecord>(out, std::size(kTrays) + 1, [](TrayRecord* r) {
    for (size_t i = 0; i < std::size(kTrays); ++i) {
      CopyAnsi(r[i].name, 32, kTrays[i].name);
      r[i].value = kTrays[i].value;
      char* cols[7] = {r[i].coverFront, r[i].coverBack,   r[i].separatePage, r[i].ohpInterleave,
                       r[i].insertFront, r[i].insertBack, r[i].perPageSource};
      for (int c = 0; c < 7; ++c) CopyAnsi(cols[c], 32, kTrays[i].columns[c]);
    }
  });
}

// These tabs have no ending record, so the number of entries has to come from the returned size:
// 120 bytes at 24 each are five tabs. The child window handles start out null.
size_t Builtin_ColorAdjustTabs(void* out) {
  static const DialogTabEntry kTabs[] = {{147, ColorAdjPage147_Proc, nullptr},
                                         {189, ColorAdjPage189_Proc, nullptr},
                                         {148, ColorAdjPage148_Proc, nullptr},
                                         {149, ColorAdjPage149_Proc, nullptr},
                                         {162, ColorAdjPage162_Proc, nullptr}};
  if (out) memcpy(out, kTabs, sizeof kTabs);
  return sizeof kTabs;
}

size_t Builtin_CopyProtectTabs(void* out) {
  // The text pointer is copied into the image as it is and refers to a string literal. It is
  // therefore not part of the context's allocation and must not be freed with it.
  static const CopyProtectTabEntry kTabs[] = {{2126, CopyProtectPage2126_Proc, u"", nullptr},
                                              {2145, CopyProtectPage2145_Proc, u"", nullptr}};
  if (out) memcpy(out, kTabs, sizeof kTabs);
  return sizeof kTabs;
}

size_t Builtin_UserSettingControlIds(void* out) {
  // Two records are reserved but one is filled, so the second ends the list with id 0.
  return Image<UserSettingControlId>(out, 2, [](UserSettingControlId* r) { r[0].controlId = 2027; });
}

size_t Builtin_TBLimitTable(void* out) {
  // The limit pointer stays null in the image until the model loader supplies the record.
  return Image<TBLimitEntry>(out, kTBLimitSourceCount + 1, [](TBLimitEntry* r) {
    for (size_t i = 0; i < kTBLimitSourceCount; ++i) {
      CopyAnsi(r[i].name, sizeof r[i].name, kTBLimitSources[i].name);
      r[i].controlId = kTBLimitSources[i].controlId;
    }
  });
}

size_t Builtin_ConstraintItemSources(void* out) {
  // deviceDependent is not copied and keeps the zero of the buffer.
  return Image<ConstraintItemSource>(out, kConstraintItemSourceCount + 1, [](ConstraintItemSource* r) {
    for (size_t i = 0; i < kConstraintItemSourceCount; ++i) {
      CopyAnsi(r[i].keyword, 32, kConstraintItemSources[i].keyword);
      CopyAnsi(r[i].option, 32, kConstraintItemSources[i].option);
      r[i].control = kConstraintItemSources[i].control;
      r[i].kind = kConstraintItemSources[i].kind;
      memcpy(r[i].pages, kConstraintItemSources[i].pages, sizeof r[i].pages);
      r[i].hintId = kConstraintItemSources[i].hintId;
      memcpy(r[i].linked, kConstraintItemSources[i].linked, sizeof r[i].linked);
    }
  });
}

// Image rows are copied in source order, so the answer is also an index into the image made by
// Builtin_ConstraintItemSources. Where several rows name the same control, the first one is
// returned.
int Builtin_ConstraintItemSourceRow(uint32_t control) {
  for (size_t i = 0; i < kConstraintItemSourceCount && kConstraintItemSources[i].keyword[0]; ++i)
    if (static_cast<uint32_t>(kConstraintItemSources[i].control) == control) return static_cast<int>(i);
  return -1;
}

size_t Builtin_HintRecords(void* out) {
  // Only the id and the icon pair are known here. State, shown flag and the text of 4096 units
  // stay zero, yet they make up nearly all of the 8232 bytes a record takes.
  return Image<HintRecord>(out, kHintSourceCount + 1, [](HintRecord* r) {
    for (size_t i = 0; i < kHintSourceCount; ++i) {
      r[i].controlId = kHintSources[i].controlId;
      r[i].icon[0] = kHintSources[i].icon0;
      r[i].icon[1] = kHintSources[i].icon1;
    }
  });
}

size_t Builtin_PageHintEntries(void* out) {
  return Image<PageHintEntry>(out, kPageHintIdCount + 1, [](PageHintEntry* r) {
    for (size_t i = 0; i < kPageHintIdCount; ++i) r[i].id = kPageHintIds[i];
  });
}

static size_t FinishImage(void* out, const FinishSource* src, size_t n) {
  // Capturing src and n by reference is fine because Image runs the lambda before it returns. The
  // seven staple rows give (7 + 1) * 80 = 640 bytes, the nine punch rows 800.
  return Image<FinishPositionRecord>(out, n + 1, [&](FinishPositionRecord* r) {
    for (size_t i = 0; i < n; ++i) {
      CopyAnsi(r[i].keyword, 32, src[i].keyword);
      memcpy(r[i].groups, src[i].groups, sizeof r[i].groups);
    }
  });
}

size_t Builtin_StaplePositions(void* out) { return FinishImage(out, kStaples, std::size(kStaples)); }
size_t Builtin_PunchPositions(void* out) { return FinishImage(out, kPunches, std::size(kPunches)); }

size_t Builtin_ConstraintGroupTable(void* out) {
  // There is no extra record here, as the last source value already ends the table: five entries
  // of 12 bytes, 60 in all.
  return Image<ConstraintGroupEntry>(out, std::size(kConstraintGroups), [](ConstraintGroupEntry* r) {
    for (size_t i = 0; i < std::size(kConstraintGroups); ++i) r[i].group = kConstraintGroups[i];
  });
}

size_t Builtin_TabTipRecords(void* out) {
  return Image<TabTipRecord>(out, std::size(kTabTips) + 1, [](TabTipRecord* r) {
    for (size_t i = 0; i < std::size(kTabTips); ++i) {
      CopyAnsi(r[i].captionSection, 32, kTabTips[i].captionSection);
      CopyAnsi(r[i].captionKey, 32, kTabTips[i].captionKey);
      CopyAnsi(r[i].tipSection, 32, kTabTips[i].tipSection);
    }
  });
}

size_t Builtin_PageProcTable(void* out) {
  // The control-text links are set by the context, which owns the tables.
  return Image<PageProcEntry>(out, std::size(kPages) + 1, [](PageProcEntry* r) {
    for (size_t i = 0; i < std::size(kPages); ++i) {
      r[i].pageId = kPages[i].pageId;
      // May be null when the module leaves the page out. The entry is still present, so a walk has
      // to end on pageId 0 and not on a null procedure.
      r[i].proc = kPages[i].proc;
    }
  });
}

int Builtin_ControlTextTableForPage(int32_t pageId) {
  for (const PageLink& p : kPages)
    if (p.pageId == pageId) return p.table;
  // Passed on as a size_t index, -1 becomes the largest value, for which Builtin_ControlTextTable
  // answers 0 and Builtin_ControlTextTableName answers null.
  return -1;
}

size_t Builtin_ControlTextTable(size_t index, void* out) {
  // A size of 0 means that no such table exists. An existing table without records still answers
  // 220 bytes, the size of its terminator.
  if (index >= kControlTextTableCount) return 0;
  const ControlTextTableSource& t = kControlTextTables[index];
  return Image<ControlTextRecord>(out, t.count + 1, [&](ControlTextRecord* r) {
    for (size_t i = 0; i < t.count; ++i) {
      // Copies all 15 id slots, including the zeros that end a shorter list. The record's text is
      // left empty here.
      memcpy(r[i].controls, t.records[i].ids, sizeof r[i].controls);
      CopyAnsi(r[i].key, 32, t.records[i].key);
    }
  });
}

const char* Builtin_ControlTextTableName(size_t index) {
  return index < kControlTextTableCount ? kControlTextTables[index].name : nullptr;
}

size_t Builtin_Watermarks(void* out) {
  // The image has a fixed size of 20 * 449 = 8980 bytes, whatever the number of presets: six
  // presets, one record of defaults and 13 left zero. A seventh preset would move the defaults to
  // the eighth record.
  constexpr size_t kCount = 20;
  return Image<WatermarkRecord>(out, kCount, [](WatermarkRecord* r) {
    for (size_t i = 0; i < std::size(kWatermarks); ++i) {
      const WatermarkSource& s = kWatermarks[i];
      CopyAnsi(r[i].szKey, sizeof r[i].szKey, s.key);
      auto* base = reinterpret_cast<unsigned char*>(&r[i]);  // records of 449 bytes: any alignment
      // The wide fields are reached by byte offset so that no char16_t pointer to an unaligned
      // address is formed. Dividing by 2 turns the field's bytes into the units CopyWide counts
      // in.
      CopyWide(base + offsetof(WatermarkRecord, szWmkTitle), sizeof r[i].szWmkTitle / 2, s.title);
      CopyWide(base + offsetof(WatermarkRecord, szWmkStr), sizeof r[i].szWmkStr / 2, s.text);
      CopyWide(base + offsetof(WatermarkRecord, szFontName), sizeof r[i].szFontName / 2, u"Arial");
      r[i].nStyle = s.style;
      r[i].wSize = s.size;
      r[i].crColor = kWatermarkColor;
      r[i].nAngle = s.angle;
      r[i].ptWmkPos.x = s.x;
      r[i].ptWmkPos.y = s.y;
      r[i].wFrame = s.frame;
      r[i].bBkGrnd = 1;
    }
    // The seventh record holds only the new-watermark defaults.
    WatermarkRecord& d = r[std::size(kWatermarks)];
    d.nStyle = 1;
    d.wSize = 72;
    d.crColor = kWatermarkColor;
    d.wFrame = 1;
    d.bBkGrnd = 1;
  });
}

// Relies on the table having a record with an empty key, as there is no other bound. A null table
// counts as empty.
size_t CtlText_Count(const ControlTextRecord* table) {
  size_t n = 0;
  if (table)
    while (table[n].key[0]) ++n;
  return n;
}

// Can be smaller than CtlText_Count: if three keyed records start with ids 1014, 0 and 1026, this
// gives 1 and the other gives 3. A first id of -1 does not stop it.
size_t CtlText_ControlRecordCount(const ControlTextRecord* table) {
  size_t n = 0;
  if (table)
    while (table[n].key[0] && table[n].controls[0] != 0) ++n;
  return n;
}

// Reporting a miss does not change the answer: a record with empty text is still returned, and
// null comes back when the key is absent. Nothing is reported for a table without a known node.
ControlTextRecord* CtlText_ReadByKey(ControlTextRecord* table, const char* key, const CodePlace& where) {
  ControlTextRecord* r = CtlText_FindByKey(table, key);
  if (!r || !r->text[0])
    if (const char* node = Lookup_TableNode(table)) Lookup_Miss(node, key, where);
  return r;
}

const ControlTextRecord* CtlText_ReadById(const ControlTextRecord* table, int id, const CodePlace& where) {
  // Zero ends each list of ids and so could never match. Returning early keeps such a call from
  // being recorded as a miss.
  if (!table || id == 0) return nullptr;
  const char* node = Lookup_TableNode(table);
  for (const ControlTextRecord* r = table; r->key[0]; ++r)
    for (int i = 0; i < 15 && r->controls[i]; ++i) {
      if (r->controls[i] != id) continue;
      if (!r->text[0] && node) {
        // The key may fill its 32 bytes without a terminator, so it is copied into a zeroed buffer
        // one byte longer before it is used as a string.
        char key[sizeof r->key + 1] = {};
        memcpy(key, r->key, sizeof r->key);
        Lookup_Miss(node, key, where);
      }
      // The first record with the id wins even if its text is empty; a later record naming the
      // same id is not tried.
      return r;
    }
  if (node) Lookup_MissNumber(node, id, where);
  return nullptr;
}

// The walk covers only the records before the terminator, so an empty key finds nothing and a null
// table gives null. Each key is copied into a buffer one byte longer than the field, so the
// comparison gets a terminated string even when all 32 bytes are used.
ControlTextRecord* CtlText_FindByKey(ControlTextRecord* table, const char* key) {
  size_t n = CtlText_Count(table);
  for (size_t i = 0; i < n; ++i) {
    char k[sizeof table[i].key + 1] = {};
    memcpy(k, table[i].key, sizeof table[i].key);
    if (Keyword_EqualsNoCase(k, key)) return &table[i];
  }
  return nullptr;
}
