// The command-line tools given bad input or an output they cannot write:
// each answers with a clear message and a non-zero exit, in bounded time and
// memory, and leaves no half-written output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qmdc/qmdc.h"
#include "temp_sysroot.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int exit_code = -1;
  std::string err;
};

// Runs a shell command line (a hang counts as exit 124) and keeps its
// standard error.
Outcome RunTool(const std::string& dir, const std::string& command) {
  const std::string err_file = dir + "/stderr.txt";
  const std::string line = "cd '" + dir + "' && timeout 60 " + command + " 2>'" + err_file + "'";
  int status = std::system(line.c_str());
  Outcome o;
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err_file);
  o.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return o;
}

std::string Q(const std::string& s) { return "'" + s + "'"; }

class ToolInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = root_.path() + "/work";
    fs::create_directories(dir_ + "/folder");
    Write("good.rc", "STRINGTABLE\nBEGIN\n  1 \"One\"\nEND\n");
    Write("empty.rc", "");
    Write("takes_fifo.rc", "#include \"fifo\"\n");
    Write("comment.rc", "STRINGTABLE\nBEGIN\n  1 \"One\"\nEND\n/* never closed\n");
    std::string doubling = "#define M0 1\n";
    for (int i = 1; i <= 40; ++i)
      doubling += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
    Write("doubling.rc", doubling + "STRINGTABLE\nBEGIN\n  M40 \"One\"\nEND\n");
    std::string groups = "layout nodes\ngroup g0\n  node \"X\"\n    item key=\"A\" text=\"B\"\n  end\nend\n";
    for (int i = 1; i <= 40; ++i)
      groups += "group g" + std::to_string(i) + "\n  use g" + std::to_string(i - 1) + "\n  use g" +
                std::to_string(i - 1) + "\nend\n";
    Write("doubling.qmds", groups + "leading\n  use g40\nend\n");
    // Far larger than any script or model file, without taking the disk.
    for (const char* big : {"big.rc", "big.qmds"}) {
      std::ofstream(dir_ + "/" + big).close();
      fs::resize_file(dir_ + "/" + big, 300u << 20);
    }
    ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
    // A model file cut short inside its last model's block.
    std::ifstream in(vx::test::ModuleDir() + "/VORDEX_D.QMD", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 1000u);
    Write("cut.qmd", whole.substr(0, whole.size() - 16));
    Write("noise.qmd", std::string(4096, '\x5A'));
    // Model sources with a raw field past a record's fixed part, and NULs in texts.
    const std::string head = "layout nodes\nleading\n  node \"T\"\n";
    Write("far_raw.qmds", head + "    item key=\"k\" text=\"\" @0x10000:u8=1\n  end\nend\n");
    Write("nul_escape.qmds", head + "    item key=\"a\\x00b\" text=\"\"\n  end\nend\n");
    Write("nul_byte.qmds", head + std::string("    item key=\"a\0b\" text=\"\"\n  end\nend\n", 37));
    Write("notes.txt", "no print job in here\n");
    Write("plain", "a file where a folder belongs");
    job_ = std::string(VX_SOURCE_DIR) + "/fuzz/corpus/pxl_reader/rectangle.pxl";
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }

  vx::test::TempSysRoot root_;
  std::string dir_;
  std::string job_;  // a good PCL XL job
};

TEST_F(ToolInput, BadInputAndFailedWritesAreErrors) {
  const std::string qmdc = Q(QMDC_PROGRAM), vxrc = Q(VXRC_PROGRAM), dlgshot = Q(DLGSHOT_PROGRAM),
                    vxmodel = Q(VXMODEL_PROGRAM);
  const std::string pxldump = Q(PXLDUMP_PROGRAM), pxlrender = Q(PXLRENDER_PROGRAM), job = Q(job_);
  const std::string sample = Q(vx::test::ModuleDir() + "/VORDEX_D.QMD");
  const std::string source = Q(std::string(VX_SAMPLE_SERIES) + "/VORDEX__.qmds");
  const std::string module = Q(vx::test::ModuleDir() + "/VXRCTEST.DLL");
  std::string pages;
  for (int i = 0; i < 101; ++i) pages += " 100";
  struct Case {
    std::string command;
    const char* message;  // what the error message must hold
  } cases[] = {
      // Output that cannot be written.
      {dlgshot + " " + module + " 100 -o /dev/full", "cannot write /dev/full: "},
      {qmdc + " compile " + source + " /dev/full", "cannot write /dev/full: No space left"},
      {qmdc + " dump " + sample + " >/dev/full", "cannot write the dump: "},
      {vxrc + " -o /dev/full good.rc", "cannot write /dev/full: No space left"},
      {vxrc + " -o out.bin --depfile no-such-folder/out.d good.rc", "cannot write no-such-folder/out.d"},
      {vxmodel + " " + sample + " VX-C3020 >/dev/full", "cannot write the output: "},
      // Input that is no regular file, or too large.
      {qmdc + " compile folder out.qmd", "cannot read folder: is a directory"},
      {qmdc + " dump folder", "cannot read folder: is a directory"},
      {qmdc + " compile /dev/zero out.qmd", "cannot read /dev/zero: is not a regular file"},
      {qmdc + " compile fifo out.qmd", "cannot read fifo: is not a regular file"},
      {qmdc + " compile big.qmds out.qmd", "is larger than"},
      {qmdc + " compile doubling.qmds out.qmd", "the block holds more than"},
      {vxrc + " -o out.bin folder", "cannot read folder: is a directory"},
      {vxrc + " -o out.bin /dev/zero", "is not a regular file"},
      {vxrc + " -o out.bin fifo", "is not a regular file"},
      {vxrc + " -o out.bin big.rc", "is larger than"},
      {vxrc + " -o out.bin takes_fifo.rc", "takes_fifo.rc:1: cannot read ./fifo: is not a regular file"},
      {vxmodel + " folder VX-C3020", "is a directory"},
      {vxmodel + " fifo VX-C3020", "is not a regular file"},
      // Scripts the resource compiler cannot take.
      {vxrc + " -o out.bin comment.rc", "comment.rc:5: comment without an end"},
      {vxrc + " -o out.bin doubling.rc", "doubling.rc:44: macro M"},
      // Model files without the model asked for, or damaged.
      {vxmodel + " " + sample + " VX-NO-SUCH", "model VX-NO-SUCH: the file holds no such model"},
      {vxmodel + " cut.qmd VX-M3020", "model VX-M3020: the model's block is cut short"},
      {vxmodel + " noise.qmd VX-C3020", "not a model database file, or damaged"},
      // A sheet of more pages than a property sheet takes.
      {dlgshot + " " + module + pages + " -o sheet.png", "at most 100 pages, 101 were given"},
      // Model sources the compiler would otherwise cut or drop without a word.
      {qmdc + " compile far_raw.qmds out.qmd", "far_raw.qmds:4: raw field offset 0x10000 is past"},
      {qmdc + " compile nul_escape.qmds out.qmd", "nul_escape.qmds:4: a NUL inside the quoted text of 'key'"},
      {qmdc + " compile nul_byte.qmds out.qmd", "nul_byte.qmds:4: a NUL inside the quoted text of 'key'"},
      // The job readers.
      {pxldump + " folder", "cannot read folder: is a directory"},
      {pxldump + " fifo", "cannot read fifo: is not a regular file"},
      {pxldump + " notes.txt", "no PCL XL stream in the job"},
      {pxldump + " " + job + " >/dev/full", "cannot write the listing: "},
      {pxlrender + " folder p", "cannot read folder: is a directory"},
      {pxlrender + " fifo p", "cannot read fifo: is not a regular file"},
      {pxlrender + " notes.txt p", "no PCL XL stream in the job"},
      {pxlrender + " " + job + " no-such-folder/p", "cannot write no-such-folder/p-1.png: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Outcome o = RunTool(dir_, c.command);
    EXPECT_NE(o.exit_code, 0);
    EXPECT_NE(o.exit_code, 124) << "did not end";
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  // Nothing half-written was left behind.
  EXPECT_FALSE(fs::exists(dir_ + "/out.qmd"));
  EXPECT_FALSE(fs::exists(dir_ + "/sheet.png"));
}

// A model that leaves a list out is shown without it; one whose paper sizes
// are there but empty is refused.
TEST_F(ToolInput, ModelShowsWhatItHasAndRefusesWhatItCannotDoWithout) {
  std::ifstream in(std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds");
  const std::string source((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(source.empty());
  // Every "node NAME" block of the source left as a node without entries,
  // or taken out.
  const auto edited = [&](const char* node, bool keepEmpty) {
    std::string text = source;
    const std::string head = std::string("  node \"") + node + "\"";
    const std::string empty = keepEmpty ? head + "\n  end\n" : "";
    for (size_t at = 0; (at = text.find(head, at)) != std::string::npos; at += empty.size()) {
      const size_t end = text.find("\n  end\n", at);
      if (end == std::string::npos) return source;
      text.replace(at, end + 7 - at, empty);
    }
    return text;
  };
  const struct {
    const char* node;
    bool keepEmpty;
    int exitCode;
    const char* message;
  } cases[] = {
      {"Resolution", false, 0, ""},
      {"OutputTray", false, 0, ""},
      {"PaperSize", true, 1, "model VX-C4030: the model data is damaged: its paper sizes cannot be read whole"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    const std::string text = edited(c.node, c.keepEmpty);
    ASSERT_NE(text, source);
    const qmdc::Bytes bytes = qmdc::CompileText(text);
    Write("edited.qmd", std::string(bytes.begin(), bytes.end()));
    Outcome o = RunTool(dir_, Q(VXMODEL_PROGRAM) + " edited.qmd VX-C4030");
    EXPECT_EQ(o.exit_code, c.exitCode) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
}

// A picture that cannot be written is one error, not two.
TEST_F(ToolInput, FailedPictureIsTheOnlyError) {
  Outcome o = RunTool(dir_, Q(PXLRENDER_PROGRAM) + " " + Q(job_) + " no-such-folder/p");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "pxlrender: cannot write no-such-folder/p-1.png: No such file or directory\n");
}

#ifdef VXPRINT_PROGRAM
// The printing tool given what it cannot print from or to.
TEST_F(ToolInput, PrintingToolRefusesBadInputAndPlaces) {
  const std::string vxprint = Q(VXPRINT_PROGRAM);
  const std::string doc = Q(std::string(VX_DOCUMENTS_DIR) + "/vector.pdf");
  struct Case {
    std::string command;
    const char* message;
  } cases[] = {
      {vxprint + " --out job.prn folder", "cannot read folder: is a directory"},
      {vxprint + " --out job.prn fifo", "cannot read fifo: is not a regular file"},
      {vxprint + " --out job.prn --pictures no-such-folder/p " + doc, "cannot write no-such-folder/p-vector-1.png"},
      {"env VX_SYSROOT=plain " + vxprint + " --out job.prn " + doc, "the system root cannot be used: "},
      {"env VX_SYSROOT=plain/root " + vxprint + " --out job.prn " + doc, "the system root cannot be used: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Outcome o = RunTool(dir_, c.command);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
}
#endif

TEST_F(ToolInput, EmptyScriptGivesAnEmptyBlock) {
  Outcome o = RunTool(dir_, Q(VXRC_PROGRAM) + " -o empty.bin empty.rc");
  EXPECT_EQ(o.exit_code, 0) << o.err;
  std::ifstream in(dir_ + "/empty.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 4), "VXRS");
}

}  // namespace
