/*
 * Checks the built-in tables by building each one into a vector and comparing chosen records,
 * counts and end records with fixed numbers. Image and Texts call a builder twice, first with null
 * to learn the size in bytes and then with a buffer to fill, so a vector's length counts the end
 * record too. Other tests run the text lookup helpers over those images and over small hand-made
 * tables, where early stops and noted misses can be set up exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builtin_tables/builtin_tables.h"
#include "lookup_misses/lookup_misses.h"
#include "records/oemdev.h"

namespace {

// T must be the record type the builder writes: its size turns the byte count into the element
// count that the tests compare.
template <typename T>
std::vector<T> Image(size_t (*builder)(void*)) {
  std::vector<T> v(builder(nullptr) / sizeof(T));
  builder(v.data());
  return v;
}

// Does the work of Image for a builder that also takes a table index and so does not fit Image's
// one-argument pointer.
std::vector<ControlTextRecord> Texts(size_t index) {
  std::vector<ControlTextRecord> v(Builtin_ControlTextTable(index, nullptr) / sizeof(ControlTextRecord));
  Builtin_ControlTextTable(index, v.data());
  return v;
}

TEST(BuiltinTables, TablesEndWhereTheirTerminatorsSay) {
  auto trays = Image<TrayRecord>(Builtin_TrayRecords);
  ASSERT_EQ(trays.size(), 12u);
  EXPECT_STREQ(trays[0].name, "InTrayAuto");
  // The unary plus passes a copy of the field: EXPECT_EQ takes its arguments by reference, which a
  // compiler may refuse for a field of a packed record.
  EXPECT_EQ(+trays[0].value, 7);
  EXPECT_STREQ(trays[1].perPageSource, "PPSTraySameAsBody");
  EXPECT_EQ(+trays[1].value, 32767);
  EXPECT_STREQ(trays[8].insertFront, "PIFTray1");
  EXPECT_STREQ(trays[8].coverFront, "");
  EXPECT_STREQ(trays[10].ohpInterleave, "OHPInt_LCT");
  EXPECT_STREQ(trays[11].name, "");

  auto hints = Image<HintRecord>(Builtin_HintRecords);
  ASSERT_EQ(hints.size(), 205u);
  std::map<std::pair<int, int>, int> pairs;
  // Only the last record, 204, may have control id 0. The four pair counts below add up to the
  // same 204 (133 + 64 + 5 + 2), so no record has another icon pair.
  for (size_t i = 0; i < 204; ++i) {
    EXPECT_NE(+hints[i].controlId, 0);
    ++pairs[{hints[i].icon[0], hints[i].icon[1]}];
  }
  EXPECT_EQ(+hints[204].controlId, 0);
  EXPECT_EQ(pairs, (std::map<std::pair<int, int>, int>{{{198, 199}, 133}, {{202, 203}, 64}, {{405, 406}, 5}, {{403, 404}, 2}}));
  EXPECT_EQ(+hints[0].controlId, 1115);
  EXPECT_EQ(+hints[203].controlId, 2538);

  auto items = Image<ConstraintItemSource>(Builtin_ConstraintItemSources);
  ASSERT_EQ(items.size(), 455u);
  EXPECT_STREQ(items[2].keyword, "Orientation");
  EXPECT_STREQ(items[2].option, "Portrait");
  EXPECT_EQ(+items[2].control, 1020);
  EXPECT_STREQ(items[453].keyword, "DevTPMStatus");
  EXPECT_STREQ(items[454].keyword, "");

  auto pages = Image<PageHintEntry>(Builtin_PageHintEntries);
  ASSERT_EQ(pages.size(), 38u);
  EXPECT_EQ(+pages[0].id, 200);
  EXPECT_EQ(+pages[36].id, 188);
  EXPECT_EQ(+pages[37].id, 0);

  auto limits = Image<TBLimitEntry>(Builtin_TBLimitTable);
  ASSERT_EQ(limits.size(), 41u);
  EXPECT_STREQ(limits[30].name, "PBSpinWidth");
  EXPECT_EQ(+limits[30].controlId, 2319);
  EXPECT_STREQ(limits[40].name, "");

  auto groups = Image<ConstraintGroupEntry>(Builtin_ConstraintGroupTable);
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(+groups[4].group, 1019);

  auto tabs = Image<DialogTabEntry>(Builtin_ColorAdjustTabs);
  ASSERT_EQ(tabs.size(), 5u);  // the entry 162 that ends the count is itself a tab
  EXPECT_EQ(+tabs[4].templateId, 162);
  EXPECT_EQ(Image<CopyProtectTabEntry>(Builtin_CopyProtectTabs).size(), 2u);

  auto staples = Image<FinishPositionRecord>(Builtin_StaplePositions);
  ASSERT_EQ(staples.size(), 8u);
  EXPECT_STREQ(staples[3].keyword, "TwoStaplesLeft");
  EXPECT_EQ(+staples[3].groups[2][3], 113);
  auto punches = Image<FinishPositionRecord>(Builtin_PunchPositions);
  ASSERT_EQ(punches.size(), 10u);
  EXPECT_EQ(+punches[7].groups[0][2], 10);

  auto tips = Image<TabTipRecord>(Builtin_TabTipRecords);
  ASSERT_EQ(tips.size(), 10u);
  EXPECT_STREQ(tips[3].tipSection, "Tab_Prop_FinishingPage");
  EXPECT_STREQ(tips[9].captionKey, "");

  auto procs = Image<PageProcEntry>(Builtin_PageProcTable);
  ASSERT_EQ(procs.size(), 8u);
  EXPECT_EQ(+procs[2].pageId, 110);
  EXPECT_EQ(+procs[7].pageId, 0);
}

// The count stops at the first empty key, so a result of size - 1 proves that no record before the
// last has an empty key.
TEST(BuiltinTables, ControlTextTablesHoldTheirRecords) {
  size_t records = 0;
  for (size_t i = 0; i < kControlTextTableCount; ++i) {
    auto t = Texts(i);
    EXPECT_EQ(CtlText_Count(t.data()), t.size() - 1) << Builtin_ControlTextTableName(i);
    records += t.size();
  }
  // The product also fixes the record size: 297440 / 1352 = 220 bytes.
  EXPECT_EQ(records * sizeof(ControlTextRecord), 297440u);  // 1,352 records with terminators

  // The reported name can be shorter than the enumerator: CT_Property_12_110 answers to
  // "Property_12". The first control id therefore helps to show that the right table came back.
  struct Case {
    ControlTextTable table;
    const char* name;
    size_t count;
    int32_t firstControl;
  } cases[] = {
      {CT_Property_0, "Property_0", 16, 1130},
      {CT_Property_12_110, "Property_12", 19, 110},
      {CT_Property_3_113, "Property_3", 13, 113},
      {CT_Dlg_DevOverlayInfo, "Dlg_DevOverlayInfo", 63, 3108},
      {CT_Pop_ChkBlankRatio, "Pop_ChkBlankRatio", 3, 3229},
  };
  for (const Case& c : cases) {
    auto t = Texts(c.table);
    EXPECT_STREQ(Builtin_ControlTextTableName(c.table), c.name);
    EXPECT_EQ(CtlText_Count(t.data()), c.count) << c.name;
    EXPECT_EQ(+t[0].controls[0], c.firstControl) << c.name;
  }
  // One record can name many controls: index 12 still holds an id here, and index 13 is the zero
  // after it.
  auto color = Texts(CT_Dlg_ColorSetting);
  EXPECT_EQ(+color[0].controls[12], 2590);
  EXPECT_EQ(+color[0].controls[13], 0);

  // The argument is a page id, not a table index; a page without a table gives -1.
  EXPECT_EQ(Builtin_ControlTextTableForPage(100), CT_Property_1);
  EXPECT_EQ(Builtin_ControlTextTableForPage(110), CT_Property_12_110);
  EXPECT_EQ(Builtin_ControlTextTableForPage(113), CT_Property_3_113);
  EXPECT_EQ(Builtin_ControlTextTableForPage(200), -1);
}

// The control helpers stop at an empty key or a first control id of 0,
// whichever comes first; no built-in table has a record with controls after
// such a stop, so no control loses its text.
TEST(BuiltinTables, ControlHelpersStopAtEmptyKeyOrControlZero) {
  for (size_t i = 0; i < kControlTextTableCount; ++i) {
    auto t = Texts(i);
    size_t stop = CtlText_ControlRecordCount(t.data());
    for (size_t r = stop; r < t.size(); ++r) EXPECT_EQ(+t[r].controls[0], 0) << Builtin_ControlTextTableName(i) << " " << r;
  }
  // The two counts differ here: records 3 to 5 have keys but a first control id of 0, so the
  // control helpers stop at 3 while the key count goes on to 6.
  auto account = Texts(CT_Dlg_AccountTrackSetting);
  EXPECT_EQ(CtlText_Count(account.data()), 6u);
  EXPECT_EQ(CtlText_ControlRecordCount(account.data()), 3u);

  // A table whose end record keeps a control id still ends at its empty key.
  ControlTextRecord fixture[3] = {};
  fixture[0].controls[0] = 10;
  memcpy(fixture[0].key, "A", 2);
  fixture[1].controls[0] = 11;  // terminator: empty key, id left set
  fixture[2].controls[0] = 12;
  memcpy(fixture[2].key, "Beyond", 7);
  EXPECT_EQ(CtlText_ControlRecordCount(fixture), 1u);
  EXPECT_EQ(CtlText_Count(fixture), 1u);
  // The key search ignores case, so "beyond" would match record 2 if the search went past the
  // empty key of record 1.
  EXPECT_EQ(CtlText_FindByKey(fixture, "beyond"), nullptr);
  EXPECT_EQ(CtlText_ControlRecordCount(nullptr), 0u);
}

// The lower-case key shows that case is ignored, and "CC_Original", only the beginning of a stored
// key, shows that the whole key must match.
TEST(BuiltinTables, DuplicateKeysResolveToTheFirstRecord) {
  auto cc = Texts(CT_Dlg_CarbonCopy);
  ControlTextRecord* r = CtlText_FindByKey(cc.data(), "cc_originalcopytray");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, &cc[1]);
  EXPECT_EQ(+r->controls[0], 3329);
  EXPECT_EQ(CtlText_FindByKey(cc.data(), "CC_Original"), nullptr);
}

// A reader by control id finds the first record naming the id among its
// controls; a text the model left empty, or an id no record names, is a
// miss of the node the table was filled from, noted where it was asked.
TEST(BuiltinTables, ReadingByControlIdNotesWhatTheModelDoesNotAnswer) {
  // The fourth record stays all zero and ends the table. Id 7 stands in record 0 as its second
  // control and in record 2 as its first, so the read of 7 has two candidates.
  ControlTextRecord t[4] = {};
  memcpy(t[0].key, "Given", 6);
  t[0].controls[0] = 5, t[0].controls[1] = 7;
  t[0].text[0] = u'g';
  memcpy(t[1].key, "Empty", 6);
  t[1].controls[0] = 8;
  memcpy(t[2].key, "Later", 6);
  t[2].controls[0] = 7;
  // Misses are filed under this name, which the filter on m.node below relies on.
  Lookup_NameTable(t, "Dlg_ById");
  // The three reads share the next line so that one number fits all their misses; a line put
  // between this one and the reads would break the check of m.place.
  const int line = __LINE__ + 1;
  const ControlTextRecord *second = CtlText_ReadById(t, 7), *empty = CtlText_ReadById(t, 8), *none = CtlText_ReadById(t, 9);
  Lookup_NameTable(t, nullptr);
  EXPECT_EQ(second, &t[0]) << "a control after the first counts, and the first record wins";
  EXPECT_EQ(empty, &t[1]);
  EXPECT_EQ(none, nullptr);
  // The list can hold misses of other nodes, hence the filter. An empty text is noted by its
  // record's key, an unknown id by its digits, and the successful read of 7 adds nothing.
  std::set<std::string> keys;
  for (const LookupMiss& m : Lookup_Misses())
    if (m.node == "Dlg_ById") {
      keys.insert(m.key);
      EXPECT_EQ(m.place, "tests/builtin_tables_test.cpp:" + std::to_string(line));
    }
  EXPECT_EQ(keys, (std::set<std::string>{"Empty", "9"}));
}

TEST(BuiltinTables, WatermarkPresets) {
  std::vector<WatermarkRecord> w(20);
  ASSERT_EQ(Builtin_Watermarks(w.data()), 20u * 449u);
  EXPECT_STREQ(w[3].szKey, "WM_004");
  // Reading by byte offset checks the layout itself, which comparing named fields would not;
  // memcpy lets the numbers be read at unaligned offsets.
  const auto* b = reinterpret_cast<const uint8_t*>(&w[3]);
  auto i16 = [&](size_t at) { int16_t v; memcpy(&v, b + at, 2); return v; };
  auto i32 = [&](size_t at) { int32_t v; memcpy(&v, b + at, 4); return v; };
  // The title starts right behind the 32-byte key. The text's 'D' at 96 and 'o' at 98 are two
  // bytes apart, as UTF-16 units are.
  EXPECT_EQ(b[32], 'D');  // title "DO NOT COPY", UTF-16
  EXPECT_EQ(b[96], 'D');  // text "Do Not Copy"
  EXPECT_EQ(b[98], 'o');
  EXPECT_EQ(b[354], 'A');  // font "Arial"
  EXPECT_EQ(i16(418), 3);
  EXPECT_EQ(i16(420), 48);
  EXPECT_EQ(i32(422), 0xFF);
  EXPECT_EQ(i16(426), -45);
  EXPECT_EQ(i32(428), 50);
  EXPECT_EQ(i32(432), -50);
  EXPECT_EQ(i16(444), 3);
  EXPECT_EQ(b[446], 1);
  EXPECT_EQ(b[447], 0);
  // The seventh record carries only the new-watermark defaults.
  EXPECT_STREQ(w[6].szKey, "");
  EXPECT_EQ(+w[6].wSize, 72);
  EXPECT_EQ(+w[6].crColor, 0xFFu);
  EXPECT_EQ(+w[6].szWmkTitle[0], 0);
  EXPECT_EQ(+w[7].wSize, 0);
}

}  // namespace
