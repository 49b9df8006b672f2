// Machine types and phases of the device options, and the interface version
// and cache switch the model gives each of them.
#include "machine_types/machine_types.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"

namespace {

// A device-option table of "OpMachine" and "OpMachinePhase" (display text:
// the keyword in lower case) and the model's machine information.
class Machines {
 public:
  // The order of the two Add calls fixes the option positions that Install relies on: "OpMachine"
  // at 0 and "OpMachinePhase" at 1.
  Machines(std::vector<const char*> types, std::vector<const char*> phases) {
    Add("OpMachine", types);
    // With no phases the option is left out altogether, whereas "OpMachine" is there even when its
    // value list is empty.
    if (!phases.empty()) Add("OpMachinePhase", phases);
    // The extra entry stays zeroed, and its empty keyword ends the table for the code under test.
    entries_.resize(values_.size() + 1);
    for (size_t i = 0; i < values_.size(); ++i) {
      entries_[i].head.size = sizeof(DeviceOptionEntry);
      // At most 31 characters are copied into a zeroed field, so these keywords are always
      // terminated.
      std::strncpy(entries_[i].head.keyword, names_[i], 31);
      entries_[i].list = &values_[i][0].head;
    }
    cap_ = std::make_unique<CmnDevCap>();
  }
  // Machine information of one type: key/text pairs.
  void Info(const char* type, std::vector<std::pair<const char*, const char*>> pairs) {
    types_.push_back(type);
    // One zeroed pair is added at the end, so the list also ends with an empty key.
    auto& v = info_.emplace_back(pairs.size() + 1, MachineInfoValue{});
    for (size_t i = 0; i < pairs.size(); ++i) {
      std::strncpy(v[i].key, pairs[i].first, 31);
      std::strncpy(v[i].text, pairs[i].second, 127);
    }
    // Rebuilt in full on each call, because growing the arrays can move them and leave earlier
    // pointers stale.
    machines_.assign(info_.size() + 1, MachineInfoEntry{});
    for (size_t i = 0; i < info_.size(); ++i) {
      std::strncpy(machines_[i].name, types_[i], 31);
      // The count includes the blank pair, so a scan stops at its empty key rather than at the
      // count.
      machines_[i].valueCount = static_cast<LONG>(info_[i].size());
      machines_[i].values = info_[i].data();
    }
    cap_->pMachineInfo = machines_.data();
    cap_->nMachineInfoCount = static_cast<int32_t>(machines_.size());
  }
  // The numbers are stored unchecked, which lets the tests select values that do not exist, such
  // as -1 or 7.
  void Install(int type, int phase) {
    options.nOptionChoice[0] = type;
    options.nOptionChoice[1] = phase;
  }
  const DeviceOptionEntry* table() const { return entries_.data(); }
  CmnDevCap* cap() const { return cap_.get(); }
  DevOption options{};

 private:
  void Add(const char* name, const std::vector<const char*>& keywords) {
    names_.push_back(name);
    // The zeroed value at the end is what stops ValueCount, which has no other limit.
    auto& list = values_.emplace_back(keywords.size() + 1, DeviceOptionValue{});
    for (size_t i = 0; i < keywords.size(); ++i) {
      list[i].head.size = sizeof(DeviceOptionValue);
      std::strncpy(list[i].head.keyword, keywords[i], 31);
      // At most 47 characters are written, and the rest of the text keeps its zeros.
      for (size_t k = 0; keywords[i][k] && k < 47; ++k)
        list[i].text[k] = static_cast<char16_t>(std::tolower(static_cast<unsigned char>(keywords[i][k])));
    }
  }
  // Holds the caller's pointers without copying the texts, so the names have to outlive the
  // object. The string literals used here do.
  std::vector<const char*> names_;
  // Owns the value lists that entries_ points into, so it must not change once the constructor has
  // linked them.
  std::vector<std::vector<DeviceOptionValue>> values_;
  std::vector<DeviceOptionEntry> entries_;
  std::vector<const char*> types_;
  // Owns the key/text pairs that machines_ points into.
  std::vector<std::vector<MachineInfoValue>> info_;
  std::vector<MachineInfoEntry> machines_;
  std::unique_ptr<CmnDevCap> cap_;
};

// Runs the whole path from selected numbers to a version. For {1, 1} the choices give "TypeB" and
// "Phase2", the phase has index 1, and the second item of the list is VERSION_6_0, so 6.0 is
// expected.
TEST(MachineTypes, VersionOfTheInstalledTypeAndPhase) {
  Machines m({"TypeA", "TypeB", "TypeC"}, {"Phase1", "Phase2", "Phase3"});
  m.Info("TypeA", {{"RLVAVersion", "VERSION_5_0"}});
  // The type name and the key differ in case from what the code looks for, and blanks surround
  // both items.
  m.Info("typeb", {{"Other", "x"}, {"rlvaversion", " VERSION_5_0 , VERSION_6_0 "}});
  m.Info("TypeC", {{"RLVAVersion", "VERSION_NEW"}});
  struct Case {
    int type, phase;
    double version;
  } cases[] = {
      {0, 0, 5.0}, {0, 2, 5.0},  // one item: every phase
      {1, 0, 5.0}, {1, 1, 6.0},  // names compared without regard to case, blanks dropped
      {1, 2, 0},                 // a phase beyond the list
      {1, 7, 5.0},               // no such phase value: no installed phase, the first item
      {2, 0, 0},                 // an unknown version name
      {5, 0, 0},                 // no such machine type
  };
  for (const Case& c : cases) {
    m.Install(c.type, c.phase);
    EXPECT_EQ(DevCom_GetRelvaneVersion(m.cap(), &m.options, m.table()), c.version) << c.type << "/" << c.phase;
  }
  // A phase name that is not in the table gives index -1, and that selects the first item.
  EXPECT_EQ(DevCom_LookupRelvaneVersion(m.cap(), m.table(), "TypeB", "NoSuchPhase"), 5.0);
  // Without a machine name there is no version list, so the result is 0.
  EXPECT_EQ(DevCom_LookupRelvaneVersion(m.cap(), m.table(), nullptr, nullptr), 0);
  EXPECT_EQ(DevCom_GetRelvaneVersion(m.cap(), nullptr, m.table()), 0);
  EXPECT_EQ(DevCom_GetRelvaneVersion(nullptr, &m.options, m.table()), 0);
}

// Here "OpMachine" exists but holds no values, and "OpMachinePhase" is missing. Choice 0 is
// therefore already out of range, and the machine information for "TypeA" is never reached.
TEST(MachineTypes, WithoutTheMachineOptions) {
  Machines m({}, {});
  m.Info("TypeA", {{"RLVAVersion", "VERSION_6_0"}});
  EXPECT_EQ(DevCom_GetMachineTypeCount(m.table()), 0);
  EXPECT_EQ(DevCom_GetInstalledMachineType(&m.options, m.table()), nullptr);
  EXPECT_EQ(DevCom_GetRelvaneVersion(m.cap(), &m.options, m.table()), 0);
  EXPECT_EQ(DevCom_GetMachineTypeCount(nullptr), 0);
  EXPECT_EQ(DevCom_GetMachineTypeName(nullptr, 0), nullptr);
}

TEST(MachineTypes, EnumerationOfTypesAndPhases) {
  Machines m({"TypeA", "TypeB"}, {"P1", "P2", "P3"});
  EXPECT_EQ(DevCom_GetMachineTypeCount(m.table()), 2);
  EXPECT_STREQ(DevCom_GetMachineTypeName(m.table(), 1), "TypeB");
  EXPECT_EQ(std::u16string(DevCom_GetMachineTypeText(m.table(), 0)), u"typea");
  // With two types the valid numbers are 0 and 1, so 2 and -1 test both edges of the range.
  EXPECT_EQ(DevCom_GetMachineTypeName(m.table(), 2), nullptr);
  EXPECT_EQ(DevCom_GetMachineTypeName(m.table(), -1), nullptr);
  EXPECT_EQ(DevCom_GetMachinePhaseCount(m.table()), 3);
  EXPECT_EQ(std::u16string(DevCom_GetMachinePhaseText(m.table(), 2)), u"p3");
  EXPECT_EQ(DevCom_FindMachinePhaseIndex(m.table(), "p2"), 1);
  // "P" is the beginning of every phase name here, but a beginning alone is not a match.
  EXPECT_EQ(DevCom_FindMachinePhaseIndex(m.table(), "P"), -1);
  EXPECT_EQ(DevCom_FindMachinePhaseIndex(m.table(), nullptr), -1);
  m.Install(1, 2);
  EXPECT_STREQ(DevCom_GetInstalledMachineType(&m.options, m.table()), "TypeB");
  EXPECT_STREQ(DevCom_GetInstalledMachinePhase(&m.options, m.table()), "P3");
  // -1 lies just below the two types and 3 just above the three phases, so neither option has an
  // installed value.
  m.Install(-1, 3);
  EXPECT_EQ(DevCom_GetInstalledMachineType(&m.options, m.table()), nullptr);
  EXPECT_EQ(DevCom_GetInstalledMachinePhase(&m.options, m.table()), nullptr);
}

// Checks both ways of reading the cache list: the single "Enable" of TypeA holds for all three
// phases, while the two items of TypeB pair off with its two versions. P3 of TypeB lies beyond
// both items, so version and flag are 0.
TEST(MachineTypes, CacheListsInStepWithTheVersions) {
  Machines m({"TypeA", "TypeB"}, {"P1", "P2", "P3"});
  m.Info("TypeA", {{"RLVAVersion", "VERSION_5_0,VERSION_6_0,VERSION_6_2"}, {"Cache", "Enable"}});
  m.Info("TypeB", {{"RLVAVersion", "VERSION_5_0,VERSION_6_0"}, {"Cache", "Disable, enable"}});
  struct Case {
    const char* type;
    const char* phase;
    double version;
    int32_t cache;
  } cases[] = {
      {"TypeA", "P1", 5.0, 1}, {"TypeA", "P2", 6.0, 1}, {"TypeA", "P3", 6.2, 1},
      {"TypeB", "P1", 5.0, 0}, {"TypeB", "P2", 6.0, 1}, {"TypeB", "P3", 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value the look-up never stores, so an expected 0 shows that the flag was really
    // written.
    int32_t cache = -1;
    EXPECT_EQ(DevCom_LookupRelvaneVersionAndCache(m.cap(), m.table(), c.type, c.phase, &cache), c.version)
        << c.type << c.phase;
    EXPECT_EQ(cache, c.cache) << c.type << c.phase;
  }
  // "TypeC" has no machine information, so the look-up returns before it writes the flag and the 7
  // must survive.
  int32_t untouched = 7;
  EXPECT_EQ(DevCom_LookupRelvaneVersionAndCache(m.cap(), m.table(), "TypeC", "P1", &untouched), 0);
  EXPECT_EQ(untouched, 7);
}

// Takes each name through the parser and then through the driver-request check. "VERSION_6" only
// begins like a known name and gives 0, and the empty text gives a null chain, which also reads as
// version 0.
TEST(MachineTypes, VersionNamesAndListShapes) {
  struct Case {
    const char* name;
    double version;
    int driverRequests;
  } cases[] = {
      {"VERSION_INVALIDATE", 0, 0}, {"VERSION_3_0", 3.0, 0},   {"VERSION_3_1", 3.1, 0},
      {"VERSION_3_3", 3.3, 0},      {"VERSION_4_0", 4.0, 0},   {"VERSION_51_1", 51.1, 0},
      {"VERSION_4_2", 4.2, 1},      {"VERSION_5_0", 5.0, 1},   {"version_5_21", 5.21, 1},
      {"VERSION_5_211", 5.211, 1},  {"VERSION_6_0", 6.0, 1},   {"VERSION_6_2", 6.2, 1},
      {"VERSION_6_3", 6.3, 1},      {"VERSION_6", 0, 0},       {"", 0, 0},
  };
  for (const Case& c : cases) {
    VersionListNode* chain = DevCom_ParseVersionList(c.name, nullptr);
    EXPECT_EQ(DevCom_VersionAt(chain, 0), c.version) << c.name;
    EXPECT_EQ(DevCom_IsDriverRequestVersion(DevCom_VersionAt(chain, 0)), c.driverRequests) << c.name;
    // Also reached with the null chain of the empty text, for which it does nothing.
    DevCom_FreeVersionList(chain);
  }
  // The two names differ only by a last digit, and their numbers have to remain distinct.
  EXPECT_NE(5.21, 5.211);
  EXPECT_EQ(DevCom_ParseVersionList(nullptr, nullptr), nullptr);
  EXPECT_EQ(DevCom_VersionAt(nullptr, 0), 0);
  EXPECT_EQ(DevCom_IsPhaseDependentVersion("VERSION_5_0"), 0);
  EXPECT_EQ(DevCom_IsPhaseDependentVersion("VERSION_5_0, VERSION_6_0"), 1);
  EXPECT_EQ(DevCom_IsPhaseDependentVersion(nullptr), 0);
  EXPECT_EQ(DevCom_IsSingleItemList("Enable"), 1);
  EXPECT_EQ(DevCom_IsSingleItemList("Enable,Disable"), 0);
}

// "PrintableWidth_A3" comes before the exact key "PrintableWidth", so 2970 and not 1 shows that
// the first key with that beginning wins.
TEST(MachineTypes, PrintableWidthOfTheInstalledType) {
  Machines m({"TypeA", "TypeB"}, {});
  m.Info("TypeA", {{"RLVAVersion", "VERSION_5_0"}, {"PrintableWidth_A3", "2970"}, {"PrintableWidth", "1"}});
  m.Info("TypeB", {{"Cache", "1"}});
  ModelContext* ctx = Ctx_Current();
  // The context is shared with the rest of the process, so its table is kept here and put back at
  // the end.
  CmnDevCap* saved = ctx->devCap;
  ctx->devCap = m.cap();
  // A start value found in neither type's information, so a change or the lack of one can be seen.
  m.cap()->nDevInfo_PrintableWidth = 2000;
  m.Install(1, 0);
  Paper_LoadPrintableWidth(&m.options, m.table());
  EXPECT_EQ(m.cap()->nDevInfo_PrintableWidth, 2000) << "a type without the key changes nothing";
  m.Install(0, 0);
  Paper_LoadPrintableWidth(&m.options, m.table());
  EXPECT_EQ(m.cap()->nDevInfo_PrintableWidth, 2970) << "the first key that begins with the name";
  // Must run before `m` goes out of scope, or the context would keep a pointer to a freed table.
  // The checks above are EXPECT, not ASSERT, so a failed one still gets here.
  ctx->devCap = saved;
}

}  // namespace
