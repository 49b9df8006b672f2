// The compiled sample series: every file dumps to a source that compiles back
// to the same bytes, and each model's block reads as that model.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "constraint_data/constraint_data.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

qmdc::Bytes Built(const std::string& name) {
  const std::string data = ReadFile(vx::test::ModuleDir() + "/" + name);
  return qmdc::Bytes(data.begin(), data.end());
}

TEST(SampleModel, DumpCompilesBackToTheSameBytes) {
  for (const char* name : {"VORDEX_D", "VORDEX__", "VORDEX_M", "VORDEX_C"}) {
    const qmdc::Bytes built = Built(std::string(name) + ".QMD");
    ASSERT_FALSE(built.empty()) << name;
    // The build compiled exactly the committed source.
    EXPECT_EQ(qmdc::CompileText(ReadFile(std::string(VX_SAMPLE_SERIES) + "/" + name + ".qmds")), built) << name;
    const std::string dump = qmdc::Dump(built, qmdc::LayoutOfFileName(std::string(name) + ".QMD"));
    EXPECT_EQ(qmdc::CompileText(dump, name), built) << name;
  }
}

TEST(SampleModel, EachModelReadsItsOwnBlock) {
  const qmdc::Bytes d = Built("VORDEX_D.QMD");
  struct Case {
    const char16_t* key;
    size_t trays;
  } cases[] = {{u"VX-C3020", 5}, {u"VX-C4030", 7}, {u"VX-Unknown", 5}};
  for (const Case& c : cases) {
    QmdFile* f = Qmd_OpenImage(d.data(), d.size(), c.key);
    ASSERT_NE(f, nullptr);
    size_t trays = 0;
    Qmd_WalkEntries(f, Qmd_FindNode(f, "InTray"), [&](DWORD, DWORD at) {
      QmdRecord156 r{};
      trays += Qmd_ReadRecord156(f, at, &r) && r.keyword;
      return true;
    });
    EXPECT_EQ(trays, c.trays);
    CHAR paper[128];
    EXPECT_TRUE(Qmd_GetNodeString(f, "PaperSize", paper, sizeof(paper)));
    EXPECT_STREQ(paper, "A4");
    Qmd_Close(f);
  }
  const qmdc::Bytes c = Built("VORDEX_C.QMD");
  ConstraintData rules{};
  Cst_LoadConstraintDataFromFile(Qmd_OpenImage(c.data(), c.size(), u"VX-C4030"), &rules);
  EXPECT_EQ(rules.header.recordCount, 19);
  EXPECT_EQ(rules.records[1].conditionCount, 3);
  Cst_FreeConstraintData(&rules);
}

}  // namespace
