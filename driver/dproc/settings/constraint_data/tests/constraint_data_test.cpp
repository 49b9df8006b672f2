// Loading a model's rule set from constraint files built by the model compiler.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "constraint_data/constraint_data.h"
#include "file_damage/file_damage.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"
#include "vx/module.h"
#include "vx/paths.h"

namespace {

// Compiles small constraint sources to QMD bytes, loads them and checks the resulting records,
// shared arrays and damage notes. RuleSet owns one ConstraintData and frees it on destruction, so
// a failed ASSERT can leave a test early without leaking the arrays. Two tests go by path or
// module instead of through its Load, to cover how a file is found. A refused load shows as
// IsEmptyRuleSet. Each RuleSet takes one load, because a usable load overwrites the array pointers
// without freeing them.
class RuleSet {
 public:
  RuleSet() = default;
  ~RuleSet() { Cst_FreeConstraintData(&data_); }
  ConstraintData* operator->() { return &data_; }
  ConstraintData* get() { return &data_; }

  // Loads `source` compiled, as the model `instance`.
  void Load(const std::string& source, const char16_t* instance = u"VX-C3020") {
    // The compiled bytes live only as long as this call; the loader reads the arrays into memory
    // of its own, so the rule set outlasts them.
    const qmdc::Bytes bytes = qmdc::CompileText(source);
    Cst_LoadConstraintDataFromFile(Qmd_OpenImage(bytes.data(), bytes.size(), instance), &data_);
  }

  // The empty rule set: no records, one zeroed entry in every array.
  bool IsEmptyRuleSet() const {
    static const ConstraintFileHeader zero{};
    // The header is compared first: after a load with zero counts the arrays have no entries, and
    // the short-circuit keeps the dereferences below from touching them.
    return std::memcmp(&data_.header, &zero, sizeof(zero)) == 0 && data_.records && data_.conditions &&
           data_.tokens && data_.actions && data_.records->conditions == data_.conditions &&
           data_.records->tokens == data_.tokens && data_.records->actions == data_.actions &&
           data_.records->recordType == 0 && data_.conditions->keyword[0] == 0 && *data_.tokens == 0 &&
           data_.actions->code == 0;
  }

 private:
  // Zeroed from the start, so the destructor of a set that was never loaded finds null pointers
  // and frees nothing.
  ConstraintData data_{};
};

// The first rule has 3 conditions, 6 tokens and 1 action, the second 2, 4 and 2. Other tests
// insert attributes before the first "version" and the first "compare=1005 keyword2", so both
// texts must stay where they are.
const char* kTwoRules =
    "layout constraints\nleading\n"
    "  constraints version=\"1.0.3\"\n"
    "  rule type=1023 keyword=\"Staple\" option=\"Staple_2\" compare=1005 keyword2=\"Staple\" option2=\"None\"\n"
    "    if keyword=\"MediaType\" option=\"Transparency\" compare=1005\n"
    "    if keyword=\"Duplex\" option=\"Booklet\" compare=1006\n"
    "    if keyword=\"PaperSize\" option=\"A6\" compare=1005\n"
    "    tokens 0 1 1004 2 1003 1017\n"
    "    action code=1030 argument=151\n"
    "  end\n"
    "  rule type=1024 keyword=\"Collate\" option=\"On\"\n"
    "    if keyword=\"Copies\" option=\"1\" compare=1007\n"
    "    if keyword=\"Nup\" option=\"2x2\" compare=1005\n"
    "    tokens 0 1 1003 1017\n"
    "    action code=1028 argument=0\n"
    "    action code=1031 argument=12\n"
    "  end\n"
    "end\n";

TEST(ConstraintData, RecordsOwnConsecutiveSlices) {
  RuleSet set;
  set.Load(kTwoRules);
  ASSERT_EQ(set->header.recordCount, 2);
  EXPECT_STREQ(set->header.versionText, "1.0.3");
  EXPECT_STREQ(set->header.dataTag, "Ver_Cst");
  const ConstraintRecord& a = set->records[0];
  const ConstraintRecord& b = set->records[1];
  EXPECT_EQ(a.recordType, 1023u);
  EXPECT_EQ(std::u16string(a.target.keyword), u"Staple");
  EXPECT_EQ(std::u16string(a.alternative.option), u"None");
  EXPECT_EQ(a.conditions, set->conditions);
  EXPECT_EQ(a.tokens, set->tokens);
  EXPECT_EQ(a.actions, set->actions);
  EXPECT_EQ(b.conditions, set->conditions + 3);
  EXPECT_EQ(b.tokens, set->tokens + 6);
  EXPECT_EQ(b.actions, set->actions + 1);
  EXPECT_EQ(std::u16string(b.conditions[1].option), u"2x2");
  EXPECT_EQ(b.conditions[0].compareCode, 1007u);
  EXPECT_EQ(b.tokens[2], 1003);
  EXPECT_EQ(b.actionCount, 2);
  EXPECT_EQ(b.actions[1].argument, 12u);
}

TEST(ConstraintData, BlockSelection) {
  // The two models differ in their number of rules, 1 and 2, so the record count alone tells which
  // block was chosen. The leading block is empty and answers for an unknown model.
  const std::string container =
      "layout constraints\nleading\nend\n"
      "model \"VX-C3020\"\n  constraints version=\"A\"\n  rule type=1022\n  end\nend\n"
      "model \"VX-C4030\"\n  constraints version=\"B\"\n  rule type=1022\n  end\n  rule type=1023\n  end\nend\n";
  struct Case {
    const char* name;
    std::string source;
    const char16_t* instance;
    LONG records;  // -1: the empty rule set
  } cases[] = {
      {"single-model file, any instance", kTwoRules, u"Anything", 2},
      {"container, first model", container, u"VX-C3020", 1},
      {"container, second model", container, u"\\\\server\\VX-C4030", 2},
      {"container, unknown model", container, u"VX-C9999", -1},
  };
  for (const Case& c : cases) {
    RuleSet set;
    set.Load(c.source, c.instance);
    if (c.records < 0) {
      EXPECT_TRUE(set.IsEmptyRuleSet()) << c.name;
    } else {
      EXPECT_EQ(set->header.recordCount, c.records) << c.name;
    }
  }
}

// A block without rules is the empty rule set a file gives on purpose (its
// leading block for the models it has no rules of, a model of no rules):
// nothing is said.  Rules that do not fit their block are said.
TEST(ConstraintData, OnlyRulesThatDoNotFitAreDamage) {
  const std::string someModels =
      "layout constraints\nleading\nend\n"
      "model \"VX-C3020\"\n  constraints version=\"A\"\n  rule type=1022\n  end\nend\n"
      "model \"VX-C4030\"\nend\n";
  std::string damaged = kTwoRules;
  // Two records of 292 bytes at 0x10000 would end at 65536 + 584 = 66120, past the end of the
  // block, so FitsBlock refuses them.
  damaged.insert(damaged.find("version"), "record-offset=0x10000 ");
  struct Case {
    const char* name;
    std::string source;
    const char16_t* instance;
    bool told;
  } cases[] = {
      {"a model the file has no rules of", someModels, u"VX-C9999", false},
      {"a model of no rules", someModels, u"VX-C4030", false},
      {"a model with rules", someModels, u"VX-C3020", false},
      {"records past the block", damaged, u"VX-C3020", true},
  };
  for (const Case& c : cases) {
    // Clears notes left by an earlier case or test, which Damage_Tell would otherwise report here.
    Damage_Clear();
    RuleSet set;
    set.Load(c.source, c.instance);
    EXPECT_EQ(set->header.recordCount, c.instance == std::u16string(u"VX-C3020") && !c.told ? 1 : 0) << c.name;
    EXPECT_EQ(Damage_Tell(nullptr), c.told) << c.name;
  }
  Damage_Clear();
}

TEST(ConstraintData, MissingFileGivesTheEmptyRuleSet) {
  RuleSet set;
  Cst_LoadConstraintDataFrom(u"Z:\\no\\such\\folder\\VORDEX_C.QMD", u"VX-C3020", set.get());
  EXPECT_TRUE(set.IsEmptyRuleSet());
  // Beside a module: the test program has no constraint file next to it.
  RuleSet beside;
  // A null module means the running program's own file to GetModuleFileNameW.
  Cst_LoadConstraintData(nullptr, u"VX-C3020", beside.get());
  EXPECT_TRUE(beside.IsEmptyRuleSet());
}

TEST(ConstraintData, LoadsTheFileBesideTheModule) {
  const qmdc::Bytes bytes = qmdc::CompileText(kTwoRules);
  const auto folder = std::filesystem::temp_directory_path() / ("cst_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load opens it.
  std::ofstream(folder / "VORDEX_C.QMD", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The module is this program, placed in that folder.
  vx::SetExecutableWindowsPath(vx::WindowsPath((folder / "VORDEX_U.DLL").string()));
  RuleSet set;
  // What follows the last separator of the module's path is replaced: VORDEX_U.DLL gives way to
  // VORDEX_C.QMD in the same folder.
  Cst_LoadConstraintData(nullptr, u"VX-C3020", set.get());
  vx::SetExecutableWindowsPath(u"");
  std::filesystem::remove_all(folder);
  EXPECT_EQ(set->header.recordCount, 2);
}

TEST(ConstraintData, EmptyButValidLoads) {
  // All counts zero: a load, not the empty rule set (the header is kept).
  RuleSet none;
  // The block still holds a constraints header, so it is larger than the 8 byte head that marks an
  // empty block, and FitsBlock accepts a count of 0 at whatever offset.
  none.Load("layout constraints\nleading\n  constraints version=\"0\"\nend\n");
  EXPECT_FALSE(none.IsEmptyRuleSet());
  EXPECT_EQ(none->header.recordCount, 0);
  EXPECT_TRUE(none->records && none->conditions && none->tokens && none->actions);
  // No records but filled arrays: nothing points into them.
  RuleSet orphan;
  // Replacing 0 characters inserts the text. The record count of 0 leaves the 3 + 2 = 5 conditions
  // in place, and the last of them, index 4, is the second rule's Nup.
  orphan.Load(std::string(kTwoRules).replace(std::string(kTwoRules).find("version"), 0, "records=0 "));
  EXPECT_EQ(orphan->header.recordCount, 0);
  EXPECT_EQ(orphan->header.conditionTotal, 5);
  EXPECT_EQ(std::u16string(orphan->conditions[4].keyword), u"Nup");
}

TEST(ConstraintData, LargestCountsInOneByte) {
  std::string source = "layout constraints\nleading\n  constraints\n  rule type=1025\n";
  // 255 is the most a BYTE count can hold. The next record's condition then sits at index 255 of
  // the shared array, so the running offset has to be wider than the count.
  for (int i = 0; i < 255; ++i) source += "    if keyword=\"K" + std::to_string(i) + "\"\n";
  for (int i = 0; i < 255; ++i) source += "    action code=1029 argument=" + std::to_string(i) + "\n";
  source += "  end\n  rule type=1025\n    if keyword=\"Last\"\n  end\nend\n";
  RuleSet set;
  set.Load(source);
  ASSERT_EQ(set->header.recordCount, 2);
  EXPECT_EQ(set->records[0].conditionCount, 255);
  EXPECT_EQ(set->records[0].actions[254].argument, 254u);
  EXPECT_EQ(std::u16string(set->records[1].conditions[0].keyword), u"Last");
}

// Data whose slices or arrays do not fit is refused as a whole.
TEST(ConstraintData, InconsistentDataIsRefused) {
  // The first three cases shorten a total and fail while slices are handed out: with conditions=4
  // the second record needs 3 + 2 = 5. Others fail earlier, in FitsBlock: the token offset
  // 0xfffffffc plus 10 * 4 bytes stays above the block size in 64 bits, where 32 bits would wrap
  // to 36.
  struct Case {
    const char* name;
    std::string attributes;  // added to the constraints line
    std::string rule;        // added to the first rule line
  } cases[] = {
      {"conditions beyond their total", "conditions=4", ""},
      {"tokens beyond their total", "tokens=3", ""},
      {"actions beyond their total", "actions=2", ""},
      {"a record claiming more conditions", "", "conditions=200"},
      {"a negative token count", "", "tokens=0xffffffff"},
      {"a negative record count", "records=0x80000000", ""},
      {"more records than the block holds", "records=3", ""},
      {"conditions past the block", "condition-offset=0x7fffff00", ""},
      {"tokens past the block", "token-offset=0xfffffffc", ""},
      {"records past the block", "record-offset=0x10000", ""},
  };
  for (const Case& c : cases) {
    std::string source = kTwoRules;
    source.insert(source.find("version"), c.attributes + " ");
    source.insert(source.find("compare=1005 keyword2"), c.rule + " ");
    RuleSet set;
    set.Load(source);
    EXPECT_TRUE(set.IsEmptyRuleSet()) << c.name;
  }
}

TEST(ConstraintData, FreeAndEmptyRuleSet) {
  RuleSet set;
  set.Load(kTwoRules);
  Cst_FreeConstraintData(set.get());
  EXPECT_EQ(set->records, nullptr);
  EXPECT_EQ(set->actions, nullptr);
  EXPECT_EQ(set->header.recordCount, 0);
  // Starts from null pointers here and from a filled set in the second call; both must end in the
  // same state.
  Cst_SetEmptyConstraintData(set.get());
  EXPECT_TRUE(set.IsEmptyRuleSet());
  Cst_SetEmptyConstraintData(set.get());  // frees what it held first
  EXPECT_TRUE(set.IsEmptyRuleSet());
}

}  // namespace
