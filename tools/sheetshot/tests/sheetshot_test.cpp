// sheetshot on a printer of the sample model: a picture of every page of
// both sheets, and a clear error for a printer that does not exist.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "sample_printer.h"
#include "temp_sysroot.h"

namespace {

int RunShot(const std::string& args, const std::string& dir, std::string* output) {
  const std::string out = dir + "/out.txt";
  const int rc = std::system((std::string(SHEETSHOT_PROGRAM) + " " + args + " > " + out + " 2>&1").c_str());
  std::ifstream in(out);
  *output = std::string(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool IsPng(const std::string& path) {
  const auto bytes = vx::test::ReadFileBytes(path);
  return bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

TEST(SheetShot, PicturesEveryPageOfBothSheets) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  const std::string dir = env.root().path();
  std::string output;
  ASSERT_EQ(RunShot("--printer Office -o " + dir + "/shot", dir, &output), 0) << output;
  for (const char* line : {"document 1 My Tab ", "document 2 Basics ", "document 8 Other ", "printer 1 Configure ",
                           "printer 2 Settings "})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(IsPng(dir + "/shot-document-" + std::to_string(i) + ".png")) << i;
  for (int i = 1; i <= 2; ++i) EXPECT_TRUE(IsPng(dir + "/shot-printer-" + std::to_string(i) + ".png")) << i;
}

// --open presses a page's button and pictures the popup; a button that
// opens nothing is an error.
TEST(SheetShot, OpensPopupsOfPages) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  const std::string dir = env.root().path();
  std::string output;
  ASSERT_EQ(RunShot("--printer Office -o " + dir + "/shot --open 187:1865 --open 100:1285", dir, &output), 0)
      << output;
  EXPECT_NE(output.find("open 187:1865 " + dir + "/shot-open-187-1865.png"), std::string::npos) << output;
  EXPECT_NE(output.find("open 100:1285 "), std::string::npos) << output;
  EXPECT_TRUE(IsPng(dir + "/shot-open-187-1865.png"));
  EXPECT_TRUE(IsPng(dir + "/shot-open-100-1285.png"));
  if (const char* keep = std::getenv("VX_SHOT_DIR"))
    for (const char* f : {"open-187-1865", "open-100-1285", "document-8", "printer-2", "document-2", "document-3",
                          "document-4", "document-5"})
      if (std::system(("cp " + dir + "/shot-" + f + ".png " + keep).c_str()) != 0) ADD_FAILURE() << f;
  EXPECT_EQ(RunShot("--printer Office -o " + dir + "/shot --open 187:1032", dir, &output), 1);
  EXPECT_NE(output.find("187:1032 opens no popup"), std::string::npos) << output;
  EXPECT_EQ(RunShot("--printer Office -o " + dir + "/shot --open 187", dir, &output), 2);
}

// With --combos every owner-drawn list a page offers is pictured dropped
// down, the list laid over the sheet; lists the page disables are not.
TEST(SheetShot, PicturesTheOpenListsOfEveryPage) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  const std::string dir = env.root().path();
  std::string output;
  ASSERT_EQ(RunShot("--printer Office -o " + dir + "/shot --combos", dir, &output), 0) << output;
  // The Layout page's print type and binding edge; its N-up list waits for
  // its check box.
  for (const char* line : {"document 3 combo 1286 ", "document 3 combo 1046 ", "document 2 combo 1006 "}) {
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  }
  EXPECT_EQ(output.find("document 3 combo 1025 "), std::string::npos) << output;
  EXPECT_TRUE(IsPng(dir + "/shot-document-3-combo-1046.png"));
}

TEST(SheetShot, NamesAMissingPrinter) {
  vx::test::TempSysRoot root;
  std::string output;
  EXPECT_EQ(RunShot("--printer Nowhere -o " + root.path() + "/shot", root.path(), &output), 1);
  EXPECT_NE(output.find("no printer Nowhere"), std::string::npos) << output;
  EXPECT_EQ(RunShot("--printer Nowhere", root.path(), &output), 2);
}

}  // namespace
