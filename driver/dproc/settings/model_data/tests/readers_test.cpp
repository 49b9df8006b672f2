// Node text readers and option-list loaders over small compiled databases.
#include <algorithm>
#include <string>
#include <vector>

#include "lookup_misses/lookup_misses.h"

#include "model_data_fixture.h"

using mdtest::File;
using mdtest::W;

namespace {

// A control-text table of the given record names with the text "old".
std::vector<ControlTextRecord> Table(std::initializer_list<const char*> names) {
  std::vector<ControlTextRecord> t(names.size() + 1);
  size_t i = 0;
  for (const char* n : names) {
    t[i].controls[0] = 1000 + static_cast<int32_t>(i);
    strncpy(t[i].key, n, sizeof t[i].key - 1);
    t[i].text[0] = u'o', t[i].text[1] = u'l', t[i].text[2] = u'd';
    ++i;
  }
  return t;
}

TEST(NodeTexts, DialogTextsMatchWholeNamesIgnoringCaseAndKeepBuiltInsForEmptyTexts) {
  const std::string long70(70, 'x');
  File f(R"(
  node "Dlg"
    item key="prop_basic" text="Basics"
    item key="Prop_Bas" text="prefix"
    item key="Prop_BasicX" text="longer"
    item key="Twice" text="first"
    item key="Twice" text="second"
    item key="Empty" text=""
    item key="Long" text=")" + long70 + R"("
  end
)");
  auto t = Table({"Prop_Basic", "Prop_Bas2", "Twice", "Twice", "Empty", "Long", "Untouched"});
  EXPECT_EQ(Qmd_LoadDialogTexts(f, "Dlg", t.data()), 1);
  EXPECT_EQ(W(t[0].text), u"Basics");
  EXPECT_EQ(W(t[1].text), u"old");     // neither a prefix nor a longer key matches
  EXPECT_EQ(W(t[2].text), u"second");  // the later item wins on the first record
  EXPECT_EQ(W(t[3].text), u"old");     // only the first record of a name
  EXPECT_EQ(W(t[4].text), u"old");     // an empty text keeps the built-in one
  EXPECT_EQ(W(t[5].text), std::u16string(63, u'x'));  // cut to the record's room
  EXPECT_EQ(W(t[6].text), u"old");
  // The table is known by its node, so that a record left empty is a miss
  // of that node where a dialog shows it.
  EXPECT_STREQ(Lookup_TableNode(t.data()), "Dlg");
  EXPECT_EQ(Qmd_LoadDialogTexts(f, "Missing", t.data()), 0);
  Lookup_NameTable(t.data(), nullptr);
}

TEST(NodeTexts, NumberedStringsGoToTheSlotOfTheKeysFirstNumber) {
  File f(R"(
  node "MessageStr"
    item key="MSG_007" text="seven"
    item key="12" text="twelve"
    item key="NoDigits" text="zero"
    item key="MSG_999" text="last"
    item key="MSG_1000" text="beyond"
    item key="MSG_99999999999999" text="overflow"
    item key="ThisKeyIsLongerThanThirtyOneCharacters_5" text="long key"
  end
)");
  std::vector<char16_t> block(1000 * 290 + 290, u'#');  // a guard slot behind the block
  for (size_t i = 0; i < 1000 * 290; ++i) block[i] = 0;
  EXPECT_EQ(Qmd_LoadNumberedStrings(f, "MessageStr", block.data(), 290), 1);
  EXPECT_EQ(W(&block[7 * 290]), u"seven");
  EXPECT_EQ(W(&block[12 * 290]), u"twelve");
  EXPECT_EQ(W(&block[0]), u"zero");
  EXPECT_EQ(W(&block[999 * 290]), u"last");
  EXPECT_EQ(W(&block[5 * 290]), u"");
  EXPECT_EQ(block[1000 * 290], u'#');
  EXPECT_EQ(Qmd_LoadNumberedStrings(f, "MessageStr", nullptr, 290), 0);
  EXPECT_EQ(Qmd_LoadNumberedStrings(f, "Missing", block.data(), 290), 0);
}

TEST(NodeTexts, WideStringsItemTextAndRange) {
  File f(R"Q(
  node "Overlay"
    item key="A" text="first"
    item key="B" text=""
    item key="C" text="second"
    item key="D" text=""
  end
  node "connectionStr"
    item key="Empty" text=""
    item key="CustomMedia_2nd" text="(Back Side)"
  end
  node "Spine"
    inline range min=10 max=300 default=10
  end
)Q");
  char16_t one[8] = u"keep";
  EXPECT_EQ(Qmd_LoadWideStrings(f, "Overlay", one, 0, 8), 1);
  EXPECT_EQ(W(one), u"second");
  char16_t slots[4][8] = {};
  EXPECT_EQ(Qmd_LoadWideStrings(f, "Overlay", slots[0], sizeof slots[0], 8), 1);
  EXPECT_EQ(W(slots[2]), u"second");

  char16_t out[6] = u"old";
  EXPECT_EQ(Qmd_GetItemText(f, "connectionStr", "empty", out, 6), 1);
  EXPECT_EQ(W(out), u"old");
  EXPECT_EQ(Qmd_GetItemText(f, "connectionStr", "CustomMedia_2nd", out, 6), 1);
  EXPECT_EQ(W(out), u"(Back");  // cut to the field
  EXPECT_EQ(Qmd_GetItemText(f, "connectionStr", "CustomMedia", out, 6), 0);
  EXPECT_EQ(Qmd_GetItemText(nullptr, "connectionStr", "Empty", out, 6), 0);

  int32_t lo = -1, hi = -1;
  const int line = __LINE__ + 1;
  EXPECT_EQ(Qmd_GetRange(f, "Missing", &lo, &hi), 0);
  EXPECT_EQ(lo, -1);
  // A missing range is a miss of its node, noted where it was asked.
  const std::vector<LookupMiss> misses = Lookup_Misses();
  EXPECT_TRUE(std::any_of(misses.begin(), misses.end(), [&](const LookupMiss& m) {
    return m.node == "Missing" && m.key.empty() && m.place == "tests/readers_test.cpp:" + std::to_string(line);
  }));
  EXPECT_EQ(Qmd_GetRange(f, "Spine", &lo, &hi), 1);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 300);
}

// Every reader notes a node the model lacks where it was asked: the message
// blocks, a single item's text, and the option texts of a list.
TEST(NodeTexts, AMissingNodeIsAMissOfTheReadersCaller) {
  File f(R"(
  node "Present"
    item key="A" text="a"
  end
)");
  std::vector<char16_t> block(1000 * 8);
  char16_t out[8] = {};
  std::vector<OptionTextRecord> list(2);
  strncpy(list[0].head.keyword, "A", sizeof list[0].head.keyword);
  struct Case {
    const char* node;
    int line;
    int32_t answer;
  } cases[] = {
      {"NoMessages", __LINE__, Qmd_LoadNumberedStrings(f, "NoMessages", block.data(), 8)},
      {"NoTexts", __LINE__, Qmd_GetItemText(f, "NoTexts", "A", out, 8)},
      {"NoOptions", __LINE__, Qmd_LoadOptionTexts(f, "NoOptions", &list[0].head, sizeof list[0], 20)},
      {"NoOrder", __LINE__, Qmd_LoadOptionTextsByTable(f, "NoOrder", &list[0].head, sizeof list[0], 20, 0)},
  };
  const std::vector<LookupMiss> misses = Lookup_Misses();
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer, 0) << c.node;
    EXPECT_TRUE(std::any_of(misses.begin(), misses.end(), [&](const LookupMiss& m) {
      return m.node == c.node && m.key.empty() && m.place == "tests/readers_test.cpp:" + std::to_string(c.line);
    })) << c.node;
  }
  // Nodes the model has are no miss.
  EXPECT_EQ(Qmd_LoadOptionTexts(f, "Present", &list[0].head, sizeof list[0], 20), 1);
  EXPECT_EQ(W(list[0].text), u"a");
  const std::vector<LookupMiss> after = Lookup_Misses();
  EXPECT_FALSE(std::any_of(after.begin(), after.end(), [](const LookupMiss& m) { return m.node == "Present"; }));
}

// A list of 144-byte records with the given keywords (value = position).
std::vector<OptionTextRecord> OptionList(std::initializer_list<const char*> keys, size_t room = 0) {
  std::vector<OptionTextRecord> l(std::max(keys.size() + 1, room));
  size_t i = 0;
  for (const char* k : keys) {
    l[i].head.size = sizeof(OptionTextRecord);
    strncpy(l[i].head.keyword, k, 31);
    l[i].head.value = static_cast<int32_t>(i);
    l[i].text[0] = u'-';
    ++i;
  }
  return l;
}

std::string Keys(const std::vector<OptionTextRecord>& l) {
  std::string s;
  for (const auto& r : l) {
    if (!r.head.keyword[0]) break;
    s += std::string(r.head.keyword) + ",";
  }
  return s;
}

TEST(OptionTexts, ByTableRebuildsTheListInNodeOrder) {
  struct Case {
    std::vector<const char*> list;
    std::vector<const char*> items;
    int32_t kind;
    std::string keys;
  };
  const Case cases[] = {
      {{"A", "B", "C"}, {"C", "A"}, 20, "C,A,"},
      {{"A", "B", "C"}, {"A", "X", "B"}, 20, "A,B,"},
      {{"A", "B"}, {"B", "A", "C"}, 20, "B,A,"},
      {{"A", "B"}, {"a", "A"}, 20, "A,A,"},
      {{}, {"A"}, 20, ""},
      {{"A", "B", "C"}, {"C", "B"}, 3, "C,B,"},
  };
  for (const Case& c : cases) {
    std::string src = "node \"N\"\n";
    for (const char* k : c.items) src += std::string("item key=\"") + k + "\" text=\"T" + k + "\"\n";
    File f(src + "end\n");
    std::vector<OptionTextRecord> l(5);
    for (size_t i = 0; i < c.list.size(); ++i) {
      l[i].head.size = 144;
      strcpy(l[i].head.keyword, c.list[i]);
      l[i].head.value = static_cast<int32_t>(i);
      l[i].text[0] = u'-';
    }
    EXPECT_EQ(Qmd_LoadOptionTextsByTable(f, "N", &l[0].head, 144, c.kind, 0), 1);
    EXPECT_EQ(Keys(l), c.keys);
    if (!c.keys.empty()) {
      // The first copy keeps the text of the item that placed it.
      EXPECT_EQ(W(l[0].text), c.kind == 3 ? u"-" : u"T" + std::u16string(1, char16_t(c.items[0][0])));
    }
    if (c.keys == "C,A,") {
      EXPECT_EQ(l[1].head.value, 0);  // records keep their values
    }
  }
}

TEST(OptionTexts, TextsByKeywordAndTheFlagGate) {
  File f(R"(
  node "Plain"
    item key="b" text="Bee"
  end
  node "Own" flags=0x100
    item key="C" text="Cee"
    item key="A" text="Ay"
  end
)");
  auto l = OptionList({"A", "B", "C"});
  EXPECT_EQ(Qmd_LoadOptionTexts(f, "Plain", &l[0].head, 144, 20), 1);
  EXPECT_EQ(W(l[0].text), u"-");
  EXPECT_EQ(W(l[1].text), u"Bee");
  EXPECT_EQ(Qmd_LoadOptionTextsByTable(f, "Plain", &l[0].head, 144, 12, 1), 0);
  EXPECT_EQ(Keys(l), "A,B,C,");
  EXPECT_EQ(Qmd_LoadOptionTextsByTable(f, "Own", &l[0].head, 144, 12, 1), 1);
  EXPECT_EQ(Keys(l), "C,A,");
  EXPECT_EQ(Qmd_LoadOptionTexts(f, "Missing", &l[0].head, 144, 20), 0);
  for (int kind : {0, 3, 14, 30, 32, 40, 50, 60, 62}) EXPECT_FALSE(Qmd_KindHasText(kind)) << kind;
  for (int kind : {1, 2, 20, 55, 61}) EXPECT_TRUE(Qmd_KindHasText(kind)) << kind;
}

// Short lists are searched in order and long ones through a sorted index:
// either way an item's text goes to the first record of its keyword, case
// ignored, and a key longer than the keyword field names no record.
TEST(OptionTexts, AnItemsTextGoesToTheFirstRecordOfItsKeyword) {
  const std::string full(32, 'F');
  File f("node \"N\"\n"
         "item key=\"dup\" text=\"D\"\n"
         "item key=\"LAST\" text=\"L\"\n"
         "item key=\"" + full + "\" text=\"W\"\n"
         "item key=\"" + full + "x\" text=\"X\"\n"
         "end\n");
  for (size_t filler : {size_t{0}, size_t{40}}) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < filler; ++i) keys.push_back("K" + std::to_string(i));
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(filler / 2), {"Dup", "DUP"});
    keys.push_back("last");
    std::vector<OptionTextRecord> l(keys.size() + 2);
    for (size_t i = 0; i < keys.size(); ++i) {
      l[i].head.size = sizeof(OptionTextRecord);
      strncpy(l[i].head.keyword, keys[i].c_str(), 31);
      l[i].text[0] = u'-';
    }
    // A keyword that fills its whole field, without a NUL.
    OptionTextRecord& whole = l[keys.size()];
    memcpy(whole.head.keyword, full.data(), 32);
    whole.text[0] = u'-';
    EXPECT_EQ(Qmd_LoadOptionTexts(f, "N", &l[0].head, sizeof(OptionTextRecord), 20), 1);
    const size_t dup = filler / 2;
    EXPECT_EQ(W(l[dup].text), u"D") << filler;
    EXPECT_EQ(W(l[dup + 1].text), u"-") << filler;
    EXPECT_EQ(W(l[keys.size() - 1].text), u"L") << filler;
    EXPECT_EQ(W(whole.text), u"W") << filler;
    for (size_t i = 0; i < dup; ++i) EXPECT_EQ(W(l[i].text), u"-") << filler;
  }
}

TEST(OptionTexts, DisplayTextsAreCutToTheRecordsField) {
  const std::string long60(60, 'y');
  File f("node \"N\"\nitem key=\"A\" text=\"" + long60 + "\"\nend\n");
  auto l = OptionList({"A"}, 3);
  l[1].head.size = 144;
  strcpy(l[1].head.keyword, "Guard");
  l[1].text[0] = u'g';
  EXPECT_EQ(Qmd_LoadOptionTexts(f, "N", &l[0].head, 144, 20), 1);
  EXPECT_EQ(W(l[0].text), std::u16string(47, u'y'));
  EXPECT_STREQ(l[1].head.keyword, "Guard");
  EXPECT_EQ(l[1].text[0], u'g');
}

}  // namespace
