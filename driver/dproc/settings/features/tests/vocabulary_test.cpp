/*
 * Checks the built-in feature vocabulary: its keywords, its option lists and the links between the
 * two. List tests have BuiltinList_Fill write a list into a ListImage and read that memory back,
 * through the Option functions or as the record type of the list. Lookup tests build a feature
 * table from kFeatureKeywords, ended by an empty keyword, and run Feature_Find on it. Each test
 * builds its own image or table, so their order does not matter. Counts and values are written
 * out, so a change to the vocabulary needs the matching change here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "features/vocabulary.h"

namespace {

// A list's heap image, built as a context builds it.
struct ListImage {
  // Declared as plain bytes because the record type differs from list to list.
  std::vector<unsigned char> bytes;
  // The vector starts zeroed, so whatever BuiltinList_Fill leaves alone reads as zero.
  explicit ListImage(BuiltinList id) : bytes(BuiltinList_Bytes(kBuiltinLists[id])) {
    BuiltinList_Fill(kBuiltinLists[id], bytes.data());
  }
  // Valid just for lists whose records start with the option head; see IsOptionKind.
  OptionRecord* list() { return reinterpret_cast<OptionRecord*>(bytes.data()); }
  template <typename T>
  T& at(size_t i) {
    // Steps by the size of T, so T must be the list's own record type or each index after 0 lands
    // inside another record. The index is not checked.
    return reinterpret_cast<T*>(bytes.data())[i];
  }
};

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// The kinds whose records begin with an OptionRecord. Records of other kinds have no size or
// keyword at those offsets, so the Option functions cannot walk them.
bool IsOptionKind(ListKind k) {
  return k == ListKind::Option || k == ListKind::Duplex || k == ListKind::OptionText ||
         k == ListKind::OptionTextEx || k == ListKind::SubFeature || k == ListKind::Profile;
}

TEST(FeatureVocabulary, KeywordsAreUniqueAndEveryFeatureButEightHasOneList) {
  std::set<std::string> folded;
  // The insert fails for a keyword that differs from an earlier one in case alone, which a lookup
  // could not tell apart.
  for (const char* kw : kFeatureKeywords) EXPECT_TRUE(folded.insert(Upper(kw)).second) << kw;
  EXPECT_EQ(folded.size(), 243u);

  // A multiset, so that two lists naming the same feature count as 2 instead of merging into one.
  std::multiset<std::string> linked;
  for (const BuiltinListDef& d : kBuiltinLists)
    if (d.feature) linked.insert(Upper(d.feature));
  std::vector<std::string> without;
  for (const char* kw : kFeatureKeywords) {
    size_t n = linked.count(Upper(kw));
    EXPECT_LE(n, 1u) << kw;
    if (n == 0) without.push_back(kw);
  }
  // The order matters: the names are collected in the order of kFeatureKeywords.
  EXPECT_EQ(without, (std::vector<std::string>{"PaperSize", "OutPaperSize", "MediaType", "InTray", "Resolution",
                                               "DeviceOption", "SelectColor", "TwoColors"}));
  // The other direction: a list must not name a feature that has no keyword.
  for (const std::string& f : linked) EXPECT_TRUE(folded.count(f)) << f;
}

TEST(FeatureVocabulary, LookupIgnoresCaseButNeedsTheWholeKeyword) {
  std::vector<FeatureTableEntry> table;
  for (const char* kw : kFeatureKeywords) table.push_back({kw, nullptr});
  // The empty keyword ends the table; the plain walk in Feature_Find stops there.
  table.push_back({"", nullptr});
  FeatureTableEntry* e = Feature_Find(table.data(), "ORIENTATION");
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->keyword, "Orientation");
  // A leading part of a keyword is no match, and neither is a keyword with something added.
  EXPECT_EQ(Feature_Find(table.data(), "Orient"), nullptr);
  EXPECT_EQ(Feature_Find(table.data(), "OrientationX"), nullptr);
  EXPECT_EQ(Feature_Find(table.data(), ""), nullptr);
  EXPECT_EQ(Feature_Find(nullptr, "Orientation"), nullptr);
  EXPECT_STREQ(Feature_Find(table.data(), "2colorgradation")->keyword, "2ColorGradation");
}

// The feature positions worked out at build time are the ones a lookup in
// a context's feature table finds.
TEST(FeatureVocabulary, EachListsFeaturePositionIsTheOneALookupFinds) {
  std::vector<FeatureTableEntry> table;
  for (const char* kw : kFeatureKeywords) table.push_back({kw, nullptr});
  table.push_back({"", nullptr});
  size_t linked = 0;
  for (size_t i = 0; i < kBuiltinListCount; ++i) {
    const char* feature = kBuiltinLists[i].feature;
    // A list without a feature has position -1; for the others the position is the distance of the
    // found entry from the table's start.
    const FeatureTableEntry* e = feature ? Feature_Find(table.data(), feature) : nullptr;
    EXPECT_EQ(kBuiltinListFeature[i], e ? e - table.data() : -1) << kBuiltinLists[i].name;
    linked += e != nullptr;
  }
  // 235 lists have a feature: one for each of the 243 keywords except the eight named in the first
  // test.
  EXPECT_EQ(linked, 243u - 8u);
}

// Every option list: records before the terminator, their size and icon, the
// terminator, and zero records after it in fixed lists.
TEST(FeatureVocabulary, EveryOptionListIsWellFormed) {
  for (size_t id = 0; id < kBuiltinListCount; ++id) {
    const BuiltinListDef& d = kBuiltinLists[id];
    if (!IsOptionKind(d.kind)) continue;
    SCOPED_TRACE(d.name);
    ListImage img(static_cast<BuiltinList>(id));
    const size_t rec = ListKind_RecordSize(d.kind);
    const size_t records = img.bytes.size() / rec;
    // Room for the terminator is required. Fixed lists may hold more records than that.
    ASSERT_GE(records, d.entryCount + 1u);
    // Counting stops at the first empty keyword, which can come before entryCount, as entries may
    // carry a value but no name yet.
    size_t named = 0;
    while (named < d.entryCount && d.entries[named].keyword[0]) ++named;
    EXPECT_EQ(Option_Count(img.list()), named);
    // Runs up to and including entryCount, because the terminator carries size, icon and mark like
    // the records before it.
    for (size_t i = 0; i <= d.entryCount; ++i) {
      OptionRecord* r = Option_At(img.list(), i);
      // The unary plus makes a copy of the value; the macro takes references, which must not be
      // bound to members of a packed record.
      EXPECT_EQ(+r->size, rec);
      EXPECT_EQ(+r->icon, d.icon);
      EXPECT_EQ(+r->mark, 0u);
    }
    OptionRecord* term = Option_At(img.list(), d.entryCount);
    EXPECT_EQ(+term->keyword[0], '\0');
    EXPECT_EQ(+term->value, 0);
    // An assertion, not an expectation, so that a bad list stops at its first wrong byte.
    for (size_t b = (d.entryCount + 1) * rec; b < img.bytes.size(); ++b) ASSERT_EQ(img.bytes[b], 0) << b;
  }
}

TEST(FeatureVocabulary, ListCountsAndShapes) {
  // The image size is records times record size, terminator included: Orientation has two options
  // and 3 * 48 bytes. Nup_op has 8 named options in 11 records, and TabPositionList 1 in 17, so
  // size and count are checked apart.
  struct Case {
    BuiltinList id;
    size_t count;       // records before the terminator (by keyword)
    size_t bytes;       // heap image
    uint32_t icon;
  } cases[] = {
      {BL_Orientation, 2, 3 * 48, kOptionIconWarning},
      {BL_ServerSetting, 21, 22 * 146, kOptionIconWarning},
      {BL_Nup_op, 8, 11 * 146, kOptionIconWarning},
      {BL_TimeZoneList, 52, 53 * 144, kOptionIconWarning},
      {BL_DoubleSides, 4, 5 * 54, kOptionIconWarning},
      {BL_PerPageListNames, 10, 11 * 144, kOptionIconInformation},
      {BL_TabPositionList, 1, 17 * 144, kOptionIconWarning},
      {BL_TabTextColorList, 15, 16 * 144, kOptionIconWarning},
      {BL_ColAdj_SimulationProf, 18, 19 * 242, kOptionIconWarning},
      {BL_PerPageColumnFeatureTable, 8, 9 * 152, kOptionIconWarning},
      {BL_DestinationProf, 1, 2 * 144, kOptionIconWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kBuiltinLists[c.id].name);
    ListImage img(c.id);
    EXPECT_EQ(Option_Count(img.list()), c.count);
    EXPECT_EQ(img.bytes.size(), c.bytes);
    EXPECT_EQ(+img.list()->icon, c.icon);
  }
  EXPECT_EQ(BuiltinList_Bytes(kBuiltinLists[BL_UserHeaderFooterDeviceSettingList]), 3066u);
  EXPECT_EQ(BuiltinList_Bytes(kBuiltinLists[BL_UserCopyProtectStringList]), 2482u);
  EXPECT_EQ(BuiltinList_Bytes(kBuiltinLists[BL_BuiltInWatermarks]), 20u * 449u);
}

TEST(FeatureVocabulary, ValuesAreFoundByKeywordOrValueNotByPosition) {
  // The value does not follow from the name or position, so callers have to search for it.
  ListImage zoom(BL_Zoom);
  EXPECT_EQ(Option_FindByKeyword(zoom.list(), "zoomauto")->value, 1);
  EXPECT_EQ(Option_FindByKeyword(zoom.list(), "ZoomManual")->value, 0);
  EXPECT_EQ(Option_FindByKeyword(zoom.list(), "Zoom"), nullptr);

  ListImage nup(BL_Nup_op);
  EXPECT_EQ(Option_FindByValue(nup.list(), 6), nullptr);
  EXPECT_EQ(nup.at<OptionTextExRecord>(0).extra, -670);
  // Value 9 stands for "4 x 4", so it is not a number of pages. The null check keeps a missing
  // record a failed comparison instead of a crash.
  EXPECT_EQ(std::u16string(Option_FindByValue(nup.list(), 9) ? reinterpret_cast<OptionTextExRecord*>(
                                                                     Option_FindByValue(nup.list(), 9))->text
                                                               : u""),
            u"4 x 4");

  ListImage punch(BL_PerPageListHolePunch);
  // The first record has value 255, not 0.
  EXPECT_STREQ(punch.list()->keyword, "PPSHolePunchSameAsBody");
  EXPECT_EQ(+punch.list()->value, 255);

  ListImage tabs(BL_TabPositionList);
  EXPECT_EQ(Option_FindByValue(tabs.list(), 5), nullptr);  // unnamed until the model names it
  // The record is there with its value; the search misses it because it ends at the first empty
  // keyword.
  EXPECT_EQ(tabs.at<OptionTextRecord>(5).head.value, 5);

  ListImage duplex(BL_DoubleSides);
  EXPECT_EQ(duplex.at<DuplexOptionRecord>(2).extraValue, 3u);
  EXPECT_EQ(duplex.at<DuplexOptionRecord>(2).extraFlag, 1u);
}

TEST(FeatureVocabulary, TimeZoneValues) {
  ListImage tz(BL_TimeZoneList);
  // The upper 16 bits hold the hours and the lower 16 the minutes. +05:30 is 5 * 65536 + 30 =
  // 327710, and -11:30 is -11 * 65536 + 30 = -720866. With zero hours the sign moves to the
  // minutes: -00:30 is 65536 - 30 = 65506.
  struct Case {
    const char* keyword;
    int32_t value;
    const char16_t* text;
  } cases[] = {
      {"InterimDATCTZNone", -1, u" "},         {"InterimDATCTZ-1200", -12 * 65536, u"-12:00"},
      {"InterimDATCTZ-1130", -720866, u"-11:30"}, {"InterimDATCTZ-0030", 65506, u"-00:30"},
      {"InterimDATCTZ+0000", 0, u"+00:00"},    {"InterimDATCTZ+0530", 327710, u"+05:30"},
      {"InterimDATCTZ+1300", 13 * 65536, u"+13:00"},
  };
  for (const Case& c : cases) {
    auto* r = reinterpret_cast<OptionTextRecord*>(Option_FindByKeyword(tz.list(), c.keyword));
    ASSERT_NE(r, nullptr) << c.keyword;
    EXPECT_EQ(+r->head.value, c.value) << c.keyword;
    EXPECT_EQ(std::u16string(r->text), c.text) << c.keyword;
  }
}

TEST(FeatureVocabulary, RecordsWithoutTheOptionHeadEndTheirOwnWay) {
  ListImage triples(BL_HalftoneTriples);
  auto* t = &triples.at<ProfileTriple>(0);
  EXPECT_EQ(+t[3].value, 3);
  // An empty text does not end this list; the value -1 does, here after five records.
  EXPECT_STREQ(t[3].text, "");
  EXPECT_STREQ(t[3].graphics, "Graph_HalftoneText");
  EXPECT_EQ(+t[5].value, -1);

  ListImage cols(BL_PerPageListViewColumns);
  auto* c = &cols.at<ColumnWidthTextRecord>(0);
  EXPECT_EQ(std::u16string(c[3].caption), u"MeidaSource");
  EXPECT_EQ(+c[0].item, -1);
  EXPECT_EQ(+c[8].item, 8);
  // Nine columns, then the record with an empty key that ends the list.
  EXPECT_STREQ(c[9].key, "");

  ListImage modes(BL_ColorModeNames);
  EXPECT_STREQ(modes.at<ColorModeName>(9).name, "Color_Disable");
  EXPECT_STREQ(modes.at<ColorModeName>(10).name, "");

  ListImage prof(BL_ColAdj_RGBProf);
  auto* p = reinterpret_cast<ProfileOptionRecord*>(prof.bytes.data());
  EXPECT_EQ(+p[5].downloaded, 0);
  // Records from the sixth position on the first downloaded profile differ in this flag and in the
  // value, which is 256 here.
  EXPECT_EQ(+p[6].downloaded, 1);
  EXPECT_STREQ(p[6].graphicsProfile, "Graph_RGBProfDL");
  EXPECT_EQ(+p[6].head.value, 256);

  ListImage fonts(BL_FontNames);
  auto* names = reinterpret_cast<char16_t*>(fonts.bytes.data());
  // Names lie in slots of 32 UTF-16 units with no record head, so this is the third name. The
  // sixth slot is empty.
  EXPECT_EQ(std::u16string(names + 2 * 32), u"Times New Roman");
  EXPECT_EQ(names[5 * 32], u'\0');
}

}  // namespace
