// The record of model-data lookups that found nothing (VX_LOOKUP_MISSES)
// beside a print: it never holds the print up and never writes into a job,
// whatever file it names; a plain file still gets its lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "print_runs.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"
#include "vx/paths.h"

namespace {

// A print beside a record named `misses`; a print held up for good would
// hold the test up: it is ended after a while.
int RunPrint(const vx::test::TempSysRoot& root, const std::string& misses, const std::string& args,
             std::string* output) {
  return vxprint_test::RunPrint(root, args, output, "VX_LOOKUP_MISSES='" + misses + "' timeout 120 ");
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LookupRecord, NeverHoldsAPrintUpNorWritesIntoItsJob) {
  vx::test::TempSysRoot root;
  const std::string job = root.path() + "/job.prn", doc = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf";
  std::string out;
  ASSERT_EQ(RunPrint(root, "", "--out " + job + " " + doc, &out), 0) << out;
  // Command data whose job comment is named otherwise: the print asks for a
  // command that is not there.
  const std::string commands = vxprint_test::DriverFile("VORDEX_M.QMD");
  std::ifstream in(VX_SAMPLE_COMMANDS_SOURCE);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string comment = "- command-item name=\"Comment\"";
  const size_t at = text.find(comment);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, comment.size(), "- command-item name=\"Remark\"");
  vxprint_test::WriteBytes(commands, qmdc::CompileText(text));

  // A plain file gets the lines.
  const std::string list = root.path() + "/misses.txt";
  ASSERT_EQ(RunPrint(root, list, "--out " + job + " --check " + doc, &out), 0) << out;
  const std::string lines = Read(list);
  ASSERT_NE(lines.find("\t"), std::string::npos) << "the print asked for no missing key";

  // A FIFO no one reads: the print goes on.
  const std::string fifo = root.path() + "/misses.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(RunPrint(root, fifo, "--out " + job + " --check " + doc, &out), 0) << out;

  // The job file itself: the job holds the job alone.
  EXPECT_EQ(RunPrint(root, job, "--out " + job + " --check " + doc, &out), 0) << out;
  const std::string written = Read(job);
  EXPECT_EQ(written.rfind("\x1b%-12345X", 0), 0u) << written.substr(0, 200);
  EXPECT_EQ(written.find(lines.substr(0, lines.find('\n'))), std::string::npos);
}

}  // namespace
