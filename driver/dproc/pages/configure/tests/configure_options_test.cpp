// The Configure page's rows, choices, input-tray rule and answer mappings
// over small device-option tables and answer fixtures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "configure/configure_page.h"
#include "devcom/bidi/bidi_events.h"

namespace {

// A device-option table made of keywords and choice keywords; display
// texts are "<keyword>" and "<choice>" as wide text.
class Table {
 public:
  Table(std::initializer_list<std::pair<const char *, std::vector<const char *>>> options) {
    choices_.reserve(options.size());
    for (const auto &[keyword, values] : options) {
      std::vector<DeviceOptionValue> list(values.size() + 1);
      for (size_t i = 0; i <= values.size(); ++i) {
        list[i].head.size = sizeof(DeviceOptionValue);
        if (i == values.size()) break;
        std::strcpy(list[i].head.keyword, values[i]);
        list[i].head.value = static_cast<int32_t>(i);
        Wide(values[i], list[i].text);
      }
      choices_.push_back(std::move(list));
      DeviceOptionEntry e{};
      e.head.size = sizeof e;
      std::strcpy(e.head.keyword, keyword);
      e.head.value = static_cast<int32_t>(entries_.size());
      Wide(keyword, e.text);
      entries_.push_back(e);
    }
    for (size_t i = 0; i < entries_.size(); ++i) entries_[i].list = &choices_[i][0].head;
    DeviceOptionEntry end{};
    end.head.size = sizeof end;
    entries_.push_back(end);
  }
  const DeviceOptionEntry *get() const { return entries_.data(); }

 private:
  static void Wide(const char *s, char16_t *out) {
    for (size_t i = 0; s[i] && i < 47; ++i) out[i] = static_cast<char16_t>(s[i]);
  }
  std::vector<std::vector<DeviceOptionValue>> choices_;
  std::vector<DeviceOptionEntry> entries_;
};

const Table &Trays() {
  static const Table t{{"OpInTray1", {"DisOpInTray1", "EnaOpInTray1"}},
                       {"OpInTray2", {"DisOpInTray2", "EnaOpInTray2"}},
                       {"OpInTray3", {"DisOpInTray3", "EnaOpInTray3"}},
                       {"OpInTray4", {"DisOpInTray4", "EnaOpInTray4"}},
                       {"OpInTrayUnit", {"DisOpInTrayUnit", "OpInTrayUnit2", "EnaOpInTrayUnit"}},
                       {"OpHDD", {"DisOpHDD", "EnaOpHDD"}},
                       {"OpInTrayFixed", {"Standard"}}};
  return t;
}

std::vector<LONG> Choices(const DevOption &d, int n) { return {d.nOptionChoice, d.nOptionChoice + n}; }

TEST(ConfigureRows, OnlyOptionsOfTwoOrMoreChoicesAsNameTabChoice) {
  const Table t{{"DevFinisher", {"None", "Staple"}}, {"OpOne", {"Only"}}, {"OpNone", {}}, {"OpMachine", {"A", "B", "C"}}};
  DevOption d{};
  d.nOptionChoice[0] = 1;
  d.nOptionChoice[3] = 7;  // no choice has that position
  struct Case {
    int entry;
    bool row;
    std::u16string text;
  } cases[] = {{0, true, u"DevFinisher\tStaple"}, {1, false, u""}, {2, false, u""}, {3, true, u"OpMachine\t"}};
  for (const Case &c : cases) {
    WCHAR text[100] = {};
    EXPECT_EQ(CfgOpt_RowText(t.get()[c.entry], d, c.entry, text, 100), c.row) << c.entry;
    if (c.row) {
      EXPECT_EQ(std::u16string(text), c.text);
    }
  }
  // A small buffer is filled as far as it goes, terminated.
  WCHAR small[5] = {};
  ASSERT_TRUE(CfgOpt_RowText(t.get()[0], d, 0, small, 5));
  EXPECT_EQ(std::u16string(small), u"DevF");
}

// Installing a tray installs the lower-numbered ones (a numberless unit
// counts as 0); removing one removes the higher ones.  Removing a unit, or
// choosing it by its model, leaves the numbered trays: they are the
// printer's own, not the unit's (taking them left a printer with no tray).
// Other options and options without such a choice keep theirs.
TEST(ConfigureRows, InputTrayRuleBothWays) {
  struct Case {
    const char *name;
    int entry;
    int choice;
    std::vector<LONG> before, after;
  } cases[] = {
      {"install 3", 2, 1, {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 2, 0, 0}},
      {"remove 2", 1, 0, {1, 1, 1, 1, 2, 1, 0}, {1, 0, 0, 0, 2, 1, 0}},
      {"install 1", 0, 1, {0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 2, 0, 0}},
      {"remove unit", 4, 0, {1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 0, 1, 0}},
      {"unit by its model", 4, 1, {1, 1, 1, 1, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 0}},
  };
  for (const Case &c : cases) {
    DevOption d{};
    std::copy(c.before.begin(), c.before.end(), d.nOptionChoice);
    ASSERT_TRUE(CfgOpt_StoreChoice(Trays().get(), d, c.entry, c.choice)) << c.name;
    EXPECT_EQ(Choices(d, 7), c.after) << c.name;
  }
}

// A choice no option offers, or an option outside the table, stores
// nothing (no option 0 written by mistake).
TEST(ConfigureRows, UnknownChoiceOrRowStoresNothing) {
  DevOption d{};
  d.nOptionChoice[0] = 1;
  EXPECT_FALSE(CfgOpt_StoreChoice(Trays().get(), d, 5, 9));
  EXPECT_FALSE(CfgOpt_StoreChoice(Trays().get(), d, 40, 0));
  EXPECT_FALSE(CfgOpt_StoreChoice(Trays().get(), d, -1, 0));
  EXPECT_EQ(Choices(d, 7), (std::vector<LONG>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(CfgOpt_EntryOfIndex(Trays().get(), 99), -1);
  EXPECT_EQ(CfgOpt_EntryOfIndex(Trays().get(), 3), 3);
}

MibOptionItem Answer(const char *name, const char *value) {
  MibOptionItem a{};
  std::strcpy(a.name, name);
  std::strcpy(a.value, value);
  return a;
}

// Answers match choices ignoring case; an answer naming no choice changes
// nothing and reports no change.
TEST(ConfigureAnswers, OptionAnswersIgnoreCase) {
  const MibOptionItem answers[] = {Answer("OpInTray1", "enaopintray1"), Answer("OpInTray2", "Unknown"),
                                   Answer("OpInTray3", "DISOPINTRAY3")};
  DevOption d{};
  d.nOptionChoice[1] = 1;
  EXPECT_EQ(CfgPage_MapOptionAnswers(Trays().get(), answers, 3, d), 1);
  EXPECT_EQ(Choices(d, 3), (std::vector<LONG>{1, 1, 0}));
  EXPECT_EQ(CfgPage_MapOptionAnswers(Trays().get(), answers, 3, d), 0) << "nothing new";
}

std::vector<MediaTypeListItem> List(std::initializer_list<std::pair<const char *, LONG>> items) {
  std::vector<MediaTypeListItem> list(items.size() + 1);
  size_t i = 0;
  for (const auto &[k, v] : items) {
    std::strcpy(list[i].keyword, k);
    list[i++].value = v;
  }
  return list;
}

TrayStatusItem Tray(const char *size, const char *orient, const char *type, const char *weight, const char *colour,
                    const char *hole) {
  TrayStatusItem t{};
  std::strcpy(t.size, size);
  std::strcpy(t.orientation, orient);
  std::strcpy(t.type, type);
  std::strcpy(t.weight, weight);
  std::strcpy(t.colour, colour);
  std::strcpy(t.hole, hole);
  return t;
}

// Tray columns: keywords ignoring case; an empty answer takes the list's
// "unknown" entry (-1, 255 for holes) even when the model's default is
// another; with no unknown entry the model's default, else the first.
// The media dialog type decides which columns the device may set, and
// answers beyond the record's ten trays are not mapped.
TEST(ConfigureAnswers, TrayColumnsWithDefaultsAndDialogTypes) {
  auto sizes = List({{"A4", 9}, {"Letter", 1}, {"SizeUnknown", -1}});
  auto orients = List({{"Portrait", 1}, {"Landscape", 2}});
  auto types = List({{"Plain", 10}, {"Thick", 11}});
  auto weights = List({{"W1", 1}, {"W2", 2}});
  auto colours = List({{"White", 1}, {"Yellow", 2}});
  auto holes = List({{"NoHole", 0}, {"HoleUnknown", 255}});
  const MediaTypeLists lists{sizes.data(), orients.data(), types.data(), weights.data(), colours.data(), holes.data()};
  DevOption defaults{};
  defaults.TrayMedia[0].nMediaOrient = 2;
  defaults.TrayMedia[0].nMediaType = 11;
  std::vector<TrayStatusItem> trays(12, Tray("letter", "", "", "W2", "yellow", ""));
  struct Case {
    int dialogType;
    SHORT weight, colour;
    BYTE hole;
  } cases[] = {{1, 2, 2, 255}, {2, 0, 2, 255}, {3, 0, 0, 0}};
  for (const Case &c : cases) {
    DevOption d{};
    CfgPage_MapTrayAnswers(lists, defaults, c.dialogType, trays.data(), 12, d);
    const DevTrayMedia &t = d.TrayMedia[0];
    EXPECT_EQ(t.nMediaSize, 1) << c.dialogType;
    EXPECT_EQ(t.nMediaOrient, 2) << "the model's default";
    EXPECT_EQ(t.nMediaType, 11);
    EXPECT_EQ(t.nMediaWeight, c.weight) << c.dialogType;
    EXPECT_EQ(t.nMediaColor, c.colour) << c.dialogType;
    EXPECT_EQ(t.byMediaHole, c.hole) << c.dialogType;
    EXPECT_EQ(d.TrayMedia[9].nMediaSize, 1);
    EXPECT_EQ(d.TrayMedia[1].nMediaOrient, 1) << "tray 2's default: the list's first";
  }
  // Only the ten tray records change: the bytes behind them stay.
  DevOption d{};
  std::memset(&d, 0x5A, sizeof d);
  CfgPage_MapTrayAnswers(lists, defaults, 1, trays.data(), 12, d);
  EXPECT_EQ(d.nUseEncryptionKey, 0x5A5A);
}

TEST(ConfigureAnswers, EncryptionModesAndResultFlags) {
  struct Case {
    const char *text;
    int mode;
  } cases[] = {{"FactoryDefault", 1}, {"userdefined", 2}, {"UNIDENTIFIED", 3}, {"Other", 0}, {"", 0}, {nullptr, 0}};
  for (const Case &c : cases) EXPECT_EQ(DevCom_EncryptionModeFromText(c.text), c.mode) << (c.text ? c.text : "null");
  int32_t statuses[24] = {};
  DevOpt_InitResultFlags(statuses, 24);
  EXPECT_EQ(statuses[19], 2);
  EXPECT_EQ(statuses[20], 0) << "at most 20";
  DevOpt_InitResultFlags(nullptr, 4);
}

// Start Up's address: host names and IP literals only; IPv6 bracketed
// without its zone.
TEST(ConfigureStartUp, UrlOfValidatedHostsOnly) {
  struct Case {
    const char *address;
    const char16_t *url;  // null: refused
  } cases[] = {
      {"192.168.0.10", u"http://192.168.0.10/"},
      {"printer-7.example", u"http://printer-7.example/"},
      {"fe80::1%eth0", u"http://[fe80::1]/"},
      {"2001:db8::10", u"http://[2001:db8::10]/"},
      {"::ffff:10.0.0.1", u"http://[::ffff:10.0.0.1]/"},
      {"a@b/c", nullptr},
      {"host/path", nullptr},
      {"host?x=1", nullptr},
      {"two words", nullptr},
      {"-lead", nullptr},
      {"", nullptr},
      {"fe80::zz", nullptr},
      {"[::1]", nullptr},
      {"host:8080", nullptr},
  };
  for (const Case &c : cases) {
    WCHAR url[128] = {u'x'};
    const bool ok = CfgWeb_BuildUrl(c.address, url, 128);
    EXPECT_EQ(ok, c.url != nullptr) << c.address;
    EXPECT_EQ(std::u16string(url), c.url ? c.url : u"") << c.address;
  }
  WCHAR tiny[8];
  EXPECT_FALSE(CfgWeb_BuildUrl("printer", tiny, 8));
}

}  // namespace
