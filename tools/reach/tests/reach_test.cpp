// The reach measure on small sources: which conditions read model data, how
// outcomes are counted and judged against the list, and the export read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "reach.h"

namespace {

// An anchor header (records and the reader), a record elsewhere sharing a
// field name, and the code whose conditions are classified.
constexpr char kAnchor[] = R"(#pragma once
struct Cap {
  int bCapPoster;
  int count;
  int nCapBoxSave;
  Option* pStaple;
};
struct Record { char szName[32]; };
unsigned Qmd_FindNode(File* file, const char* name);
bool Qmd_ReadRecord(File* file, unsigned offset, Record* out);
enum Kinds { kKindA = 1, kKindB };
)";

constexpr char kOther[] = R"(struct Job { int count; int copies; };
static int Mode(const Job* job) { return job->copies; }
)";

constexpr char kCode[] = R"(#include "cap.h"
// A function whose answer is a switch: a reader by derivation.
static bool HasPoster(const Cap* cap) { return cap->bCapPoster != 0; }
// Answers with model data, but shares its name with one that does not.
static int Mode(const Cap* cap) { return cap->nCapBoxSave; }

int Page(const Cap* cap, File* file, Job* job, int copies) {
  int r = 0;
  if (cap->bCapPoster) r = 1;
  if (job->count > 2) r = 2;
  if (copies > 1 && cap->count) r = 3;
  const bool box = cap->nCapBoxSave == 2;
  if (box) r = 4;
  if (Qmd_FindNode(file, "Watermark")) r = 5;
  Record rec;
  if (Qmd_ReadRecord(file, 8, &rec) && rec.szName[0]) r = 6;
  for (const Option* o = cap->pStaple; o && o->value; ++o) r = 7;
  if (HasPoster(cap)) r = 8;
  if (Mode(cap) == 2) r = 11;
  r += cap->bCapPoster ? 1 : (copies > 2 ? 2 : 3);
  switch (cap->nCapBoxSave) {
    case 1: r = 9; break;
    default: break;
  }
  switch (copies) {
    case 3: r = 10; break;
  }
  return r + kKindA;
}
)";

reach::ModelReads Reads() {
  reach::ModelReads reads;
  reads.AddFile("driver/dproc/settings/devcap/cap.h", kAnchor, true);
  reads.AddFile("driver/dproc/job.cpp", kOther, false);
  reads.AddFile("driver/dproc/page.cpp", kCode, false);
  reads.Settle();
  return reads;
}

// The branch whose condition is the text `what` of the code (its first place
// at or after the text `after`).
reach::Branch At(const std::string& what, const std::string& after = "") {
  const std::string code = kCode;
  const size_t at = code.find(what, code.find(after));
  EXPECT_NE(at, std::string::npos) << what;
  reach::Branch b;
  b.file = "driver/dproc/page.cpp";
  const size_t lineStart = code.rfind('\n', at) + 1;
  b.line = 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
  b.col = static_cast<int>(at - lineStart) + 1;
  b.endLine = b.line;
  b.endCol = b.col + static_cast<int>(what.size());
  return b;
}

TEST(ReachClassify, ConditionsThatReadModelDataAndThoseThatDoNot) {
  const reach::ModelReads reads = Reads();
  struct Case {
    const char* condition;
    const char* after;
    bool model;
  } cases[] = {
      {"cap->bCapPoster", "if (", true},                // a switch of the record
      {"job->count > 2", "", false},                    // a name other records share
      {"cap->count", "", false},                        // ... claims nothing, even on the record
      {"copies > 1", "", false},                        // a parameter
      {"box", "if (", true},                            // a name given a switch's value
      {"Qmd_FindNode(file, \"Watermark\")", "", true},  // a node asked for
      {"rec.szName[0]", "", true},                      // a record the reader filled
      {"o->value", "", true},                           // an entry of a model list
      {"o", "o && ", true},
      {"HasPoster(cap)", "if (", true},  // a function that answers with model data
      {"Mode(cap) == 2", "", false},      // ... known by a name another function has too
  };
  for (const Case& c : cases) {
    const reach::ModelReads::Condition got = reads.Classify(At(c.condition, c.after));
    EXPECT_EQ(got.readsModel, c.model) << c.condition;
    EXPECT_EQ(got.function, "Page") << c.condition;
  }
  EXPECT_TRUE(reads.IsReader("HasPoster"));
  EXPECT_FALSE(reads.IsModelField("count"));
  EXPECT_FALSE(reads.IsModelField("kKindA"));  // an enumerator is no field
}

TEST(ReachClassify, CaseLabelsFollowTheirSwitch) {
  const reach::ModelReads reads = Reads();
  const reach::ModelReads::Condition model = reads.Classify(At("case 1:"));
  EXPECT_TRUE(model.caseLabel);
  EXPECT_TRUE(model.readsModel);
  EXPECT_EQ(model.text, "switch ( cap -> nCapBoxSave ) case 1");
  EXPECT_TRUE(reads.Classify(At("default:")).readsModel);
  const reach::ModelReads::Condition other = reads.Classify(At("case 3:"));
  EXPECT_TRUE(other.caseLabel);
  EXPECT_FALSE(other.readsModel);
}

TEST(ReachMeasure, CountsOutcomesAndNamesTheUnreached) {
  const reach::ModelReads reads = Reads();
  auto with = [](reach::Branch b, uint64_t t, uint64_t f) {
    b.trueCount = t;
    b.falseCount = f;
    return b;
  };
  std::vector<reach::Branch> run = {
      with(At("cap->bCapPoster", "if ("), 3, 0),  // off never seen
      with(At("box", "if ("), 0, 0),              // never evaluated
      with(At("Qmd_FindNode(file, \"Watermark\")"), 1, 1),
      with(At("case 1:"), 0, 0),
      with(At("default:"), 2, 0),      // a label: only taken counts
      with(At("job->count > 2"), 0, 0),  // no model data: not measured
      // The same place built again (another module) adds its counts.
      with(At("HasPoster(cap)", "if ("), 0, 4),
      with(At("HasPoster(cap)", "if ("), 1, 0),
  };
  reach::Branch test = with(At("cap->bCapPoster", "if ("), 0, 0);
  test.file = "driver/dproc/tests/page_test.cpp";  // tests are not measured
  run.push_back(test);

  const reach::Figures f = reach::Measure(run, reads);
  EXPECT_EQ(f.conditions, 6);
  EXPECT_EQ(f.outcomes, 10);
  EXPECT_EQ(f.reached, 6);
  std::vector<std::string> keys;
  for (const reach::Unreached& u : f.unreached) keys.push_back(u.Key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "driver/dproc/page.cpp | Page | false | cap -> bCapPoster",
                      "driver/dproc/page.cpp | Page | evaluated | box",
                      "driver/dproc/page.cpp | Page | taken | switch ( cap -> nCapBoxSave ) case 1",
                  }));
}

// A ?: has no branch of the compiler's: its arms' counts stand for the
// condition's outcomes, nested ones included.
TEST(ReachChoices, CountTheArmsOfEachQuestion) {
  const reach::ModelReads reads = Reads();
  const reach::Branch outer = At("cap->bCapPoster", "r += ");
  const reach::Branch inner = At("copies > 2");
  auto mark = [](const reach::Branch& at, int shift, uint64_t count) {
    return reach::Segment{at.line, at.endCol + shift, count, true};
  };
  // The statement ran 5 times: the first arm 4, the second 1, which went
  // to its own second arm.
  const std::vector<reach::Segment> segments = {
      {outer.line, 3, 5, true},
      mark(outer, 3, 4),   // "1"
      mark(outer, 5, 5),   // back to the statement's count at " :"
      mark(outer, 7, 1),   // "(copies > 2 ..."
      mark(inner, 3, 0),   // "2"
      mark(inner, 5, 1),   // " :"
      mark(inner, 7, 1),   // "3"
  };
  const std::vector<reach::Branch> got = reads.Choices("driver/dproc/page.cpp", segments);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(reads.Classify(got[0]).text, "cap -> bCapPoster");
  EXPECT_EQ(got[0].trueCount, 4u);
  EXPECT_EQ(got[0].falseCount, 1u);
  EXPECT_EQ(reads.Classify(got[1]).text, "copies > 2");
  EXPECT_EQ(got[1].trueCount, 0u);
  EXPECT_EQ(got[1].falseCount, 1u);
}

constexpr char kList[] = R"(# reviewed
[unreached, with the reason]
driver/a.cpp | F | true | cap -> bCapA
  reason: a host this system never builds
[not yet reached by a sample model]
driver/a.cpp | F | false | cap -> bCapB
driver/a.cpp | G | taken | switch ( cap -> nCapC ) case 2
)";

TEST(ReachList, JudgesUnreachedAgainstBothSections) {
  const reach::List list = reach::ReadList(kList);
  ASSERT_TRUE(list.errors.empty()) << list.errors[0];
  reach::Figures f;
  f.unreached = {{"driver/a.cpp", "F", "cap -> bCapA", "true", 3},
                 {"driver/a.cpp", "F", "cap -> bCapB", "false", 4},
                 {"driver/a.cpp", "F", "cap -> bCapD", "true", 5}};
  const reach::Verdict v = reach::Judge(f, list);
  ASSERT_EQ(v.unlisted.size(), 1u);
  EXPECT_EQ(v.unlisted[0].condition, "cap -> bCapD");
  EXPECT_EQ(v.reasoned.size(), 1u);
  EXPECT_EQ(v.notYet.size(), 1u);
  EXPECT_EQ(v.nowReached, std::set<std::string>{"driver/a.cpp | G | taken | switch ( cap -> nCapC ) case 2"});

  // Pruning drops only what is reached; adding puts new entries in the
  // not-yet section.
  const std::string pruned = reach::RewriteList(kList, v.nowReached, {v.unlisted[0].Key()});
  const reach::List after = reach::ReadList(pruned);
  EXPECT_TRUE(after.errors.empty());
  EXPECT_EQ(after.reasoned.size(), 1u);
  EXPECT_EQ(after.notYet, (std::set<std::string>{"driver/a.cpp | F | false | cap -> bCapB",
                                                 "driver/a.cpp | F | true | cap -> bCapD"}));
  EXPECT_NE(pruned.find("# reviewed"), std::string::npos);
}

TEST(ReachList, LinesThatAreNoEntryAreErrors) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[unreached, with the reason]\ndriver/a.cpp | F | true | x\n", "entry without its reason"},
      {"[unreached, with the reason]\ndriver/a.cpp | F | true | x\n  reason:\n", "empty reason"},
      {"driver/a.cpp | F | true | x\n", "not an entry"},  // outside a section
      {"[not yet reached by a sample model]\ndriver/a.cpp | F\n", "not an entry"},
  };
  for (const auto& c : cases) {
    const reach::List list = reach::ReadList(c.text);
    ASSERT_EQ(list.errors.size(), 1u) << c.text;
    EXPECT_NE(list.errors[0].find(c.error), std::string::npos) << list.errors[0];
  }
}

TEST(ReachExport, ReadsEveryFilesBranches) {
  const std::string json =
      R"({"data":[{"files":[{"branches":[[7,7,7,22,3,0,0,0,4],[9,9,9,20,1,1,0,0,4]],"expansions":[],)"
      R"("filename":"/src/driver/a.cpp","segments":[[1,2,3,true,true,false]],"summary":{"lines":{"count":2}}},)"
      R"({"filename":"/src/driver/b.cpp","branches":[]}],"totals":{}}],"type":"llvm.coverage.json.export",)"
      R"("version":"2.0.1"})";
  std::vector<reach::Branch> branches;
  std::map<std::string, std::vector<reach::Segment>> segments;
  std::string error;
  ASSERT_TRUE(reach::ReadExport(json, &branches, &segments, &error)) << error;
  ASSERT_EQ(branches.size(), 2u);
  EXPECT_EQ(branches[0].file, "/src/driver/a.cpp");
  EXPECT_EQ(branches[0].line, 7);
  EXPECT_EQ(branches[0].endCol, 22);
  EXPECT_EQ(branches[0].trueCount, 3u);
  EXPECT_EQ(branches[1].falseCount, 1u);
  ASSERT_EQ(segments["/src/driver/a.cpp"].size(), 1u);
  EXPECT_EQ(segments["/src/driver/a.cpp"][0].count, 3u);
  EXPECT_TRUE(segments["/src/driver/a.cpp"][0].hasCount);

  for (const char* bad : {"", "{\"data\":[{\"files\":[{\"branches\":[[1,2", "[1,2,3]", "{\"type\":\"x\"}"}) {
    branches.clear();
    EXPECT_FALSE(reach::ReadExport(bad, &branches, &segments, &error)) << bad;
  }
}

}  // namespace
