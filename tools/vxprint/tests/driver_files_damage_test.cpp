// Every model database file and module of the installed driver, damaged as
// a disk, a copy or an editor damages files: cut short, its chain of nodes
// looping or leading nowhere, random bytes patched in, a text file in its
// place.  The print stops and names the file, and no job is written; or,
// where the file still reads whole, the job is one a printer takes.  The
// settings rules alone are not needed to print: the job goes out without
// them, and the user is told they could not be read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "print_runs.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"
#include "vx/paths.h"

namespace {

using vxprint_test::DriverFile;
using vxprint_test::Put32;
using vxprint_test::RunPrint;
using vxprint_test::WriteBytes;

// Where model VX-C4030's block of a node file lies, and its nodes.
struct Block {
  size_t base = 0, size = 0;
  std::vector<uint32_t> nodes;  // block offsets, in chain order
};

Block NodesOf(const std::vector<uint8_t>& file, bool old) {
  Block b;
  QmdFile* f = Qmd_OpenImage(file.data(), file.size(), u"VX-C4030");
  if (!f) return b;
  b.base = f->base;
  b.size = f->blockSize;
  const uint32_t nextAt = old ? offsetof(QmdOldNodeHeader, next) : offsetof(QmdNodeHeader, next);
  for (uint32_t at = 8; at && b.nodes.size() < 100000;) {
    b.nodes.push_back(at);
    uint32_t next = 0;
    if (!Qmd_ReadU32(f, at + nextAt, &next) || next <= at || next >= b.size) break;
    at = next;
  }
  Qmd_Close(f);
  return b;
}

struct Damage {
  std::string what;
  std::function<void(std::vector<uint8_t>&)> apply;
};

std::vector<uint8_t> Text() {
  const std::string text = "These are the notes of the printer's set-up.\nNothing else.\n";
  return {text.begin(), text.end()};
}

// Cuts, broken chains, patches and a text file for a model database file
// (`old`: the older node layout; `constraints`: the rule file).
std::vector<Damage> FileDamages(const std::vector<uint8_t>& whole, bool old, bool constraints) {
  std::vector<Damage> damages;
  // The model's block.
  QmdFile* f = Qmd_OpenImage(whole.data(), whole.size(), u"VX-C4030");
  const size_t base = f ? f->base : 0, size = f ? f->blockSize : whole.size();
  Qmd_Close(f);
  // Cuts inside the printed model's block: a file cut behind it still
  // serves that model whole.
  for (int percent : {50, 90, 99})
    damages.push_back({"cut at " + std::to_string(percent) + "% of the model's block", [=](auto& b) {
                         b.resize(base + size * static_cast<size_t>(percent) / 100);
                       }});
  if (!constraints) {
    const Block block = NodesOf(whole, old);
    const uint32_t nextAt = old ? offsetof(QmdOldNodeHeader, next) : offsetof(QmdNodeHeader, next);
    if (block.nodes.size() > 4) {
      const size_t middle = block.base + block.nodes[block.nodes.size() / 2];
      const size_t last = block.base + block.nodes.back();
      damages.push_back({"chain looping back to the first node",
                         [=](auto& b) { Put32(b, middle + nextAt, 8); }});
      damages.push_back({"chain looping on one node",
                         [=](auto& b) { Put32(b, middle + nextAt, block.nodes[block.nodes.size() / 2]); }});
      damages.push_back({"chain end leading into the last node's records",
                         [=](auto& b) { Put32(b, last + nextAt, block.nodes.back() + 60); }});
    }
  } else {
    // The rule block's arrays leading beyond it.
    damages.push_back({"condition array beyond the block",
                         [=](auto& b) { Put32(b, base + 16, static_cast<uint32_t>(size)); }});
  }
  // Patches inside the model's block, behind its first 8 bytes.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u})
    damages.push_back({"random patches, seed " + std::to_string(seed), [=](auto& b) {
                         std::mt19937 random(seed);
                         for (int i = 0; i < 8; ++i) {
                           const size_t at = base + 8 + random() % (size - 12);
                           for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(random());
                         }
                       }});
  damages.push_back({"a text file in its place", [](auto& b) { b = Text(); }});
  return damages;
}

class DriverFilesDamage : public testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(RunPrint(root_, "--out " + job_ + " " + doc_, &out), 0) << out;
  }

  // The print after `file` was damaged: refused naming it with no job, or
  // (`mayPrint`) a job a printer takes; `rules`: the print goes on and says
  // the rules could not be read when it cannot read them.
  void ExpectRefusedOrWhole(const std::string& file, const std::string& name, bool mayPrint, bool rules) {
    std::filesystem::remove(job_);
    std::string out;
    const int rc = RunPrint(root_, "--out " + job_ + " --check " + doc_, &out);
    if (rules) {
      EXPECT_EQ(rc, 0) << out;
      if (out.find("settings rules") != std::string::npos) {
        EXPECT_NE(out.find(name), std::string::npos) << out;
      }
      return;
    }
    if (rc == 0 && mayPrint) return;  // read whole, and --check took the job
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find(name), std::string::npos) << out;
    EXPECT_EQ(out.find("page printed"), std::string::npos) << out;
    EXPECT_EQ(out.find("error 119"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(job_)) << file;
  }

  vx::test::TempSysRoot root_;
  const std::string job_ = root_.path() + "/job.prn";
  const std::string doc_ = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf";
};

TEST_F(DriverFilesDamage, ModelDatabaseFilesAreReadWholeOrRefusedByName) {
  const struct {
    const char* name;
    bool old, constraints;
  } files[] = {{"VORDEX_D.QMD", false, false}, {"VORDEX_M.QMD", true, false}, {"VORDEX_C.QMD", false, true}};
  for (const auto& f : files) {
    const std::string path = DriverFile(f.name);
    const std::vector<uint8_t> whole = vx::test::ReadFileBytes(path);
    ASSERT_FALSE(whole.empty()) << path;
    for (const Damage& d : FileDamages(whole, f.old, f.constraints)) {
      SCOPED_TRACE(std::string(f.name) + ": " + d.what);
      std::vector<uint8_t> bytes = whole;
      d.apply(bytes);
      WriteBytes(path, bytes);
      ExpectRefusedOrWhole(path, f.name, d.what.rfind("random", 0) == 0, f.constraints);
    }
    WriteBytes(path, whole);
  }
  // Whole again, every file prints.
  std::string out;
  EXPECT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
  EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
}

// Damaged rules: the job goes out without them (as with no rule file), and
// the user is told so, with the file.
TEST_F(DriverFilesDamage, UnreadableRulesAreSaidAndTheJobGoesOut) {
  const std::string path = DriverFile("VORDEX_C.QMD");
  const std::vector<uint8_t> whole = vx::test::ReadFileBytes(path);
  // Cut in the middle of the printed model's block.
  const Block block = NodesOf(whole, false);
  ASSERT_GT(block.size, 0u);
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(block.base + block.size / 2));
  WriteBytes(path, cut);
  std::string out;
  EXPECT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
  EXPECT_NE(out.find("the driver says: The settings rules of the printer driver could not be read"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("VORDEX_C.QMD"), std::string::npos) << out;
  // No rule file at all is no damage: nothing is said.
  std::filesystem::remove(path);
  EXPECT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
  EXPECT_EQ(out.find("settings rules"), std::string::npos) << out;
  WriteBytes(path, whole);
}

// Command data that read whole but lack the record of a tray, a paper or a
// media type the model offers would print that page without its attribute
// (or with a size the printer refuses): they are damaged too.
TEST_F(DriverFilesDamage, CommandDataWithoutARecordTheModelNeedsAreRefusedByName) {
  const std::string path = DriverFile("VORDEX_M.QMD");
  const std::vector<uint8_t> whole = vx::test::ReadFileBytes(path);
  std::ifstream in(VX_SAMPLE_COMMANDS_SOURCE);
  const std::string source((std::istreambuf_iterator<char>(in)), {});
  for (const char* record : {"InTray2", "A3", "Plain"}) {
    SCOPED_TRACE(record);
    std::string text = source;
    const std::string item = std::string("- command-item name=\"") + record + "\"";
    const size_t at = text.find(item);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, item.size(), "- command-item name=\"Renamed\"");
    const qmdc::Bytes bytes = qmdc::CompileText(text);
    WriteBytes(path, bytes);
    ExpectRefusedOrWhole(path, "VORDEX_M.QMD", false, false);
  }
  // The sample's own command data print.
  WriteBytes(path, qmdc::CompileText(source));
  std::string out;
  EXPECT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
  WriteBytes(path, whole);
}

TEST_F(DriverFilesDamage, ModulesThatAreNoModulesAreRefusedByName) {
  for (const char* name : {"VORDEX_X.DLL", "VORDEX_F.DLL", "VORDEX_C.DLL", "VORDEX_D.DLL", "VORDEX_J.DLL"}) {
    const std::string path = DriverFile(name);
    const std::vector<uint8_t> whole = vx::test::ReadFileBytes(path);
    ASSERT_FALSE(whole.empty()) << path;
    for (const bool cut : {false, true}) {
      SCOPED_TRACE(std::string(name) + (cut ? ": cut at 50%" : ": a text file in its place"));
      WriteBytes(path, cut ? std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))
                           : Text());
      ExpectRefusedOrWhole(path, name, false, false);
    }
    WriteBytes(path, whole);
  }
}

// vxprint installs the driver from its own folder: a module file there that
// is no module is refused by name before anything is installed, and the
// folder's whole modules install and print.
TEST(DriverFilesInstall, ModuleFileThatIsNoModuleIsNotInstalled) {
  vx::test::TempSysRoot root;
  const std::filesystem::path modules = std::filesystem::path(VXPRINT_EXE).parent_path();
  const std::string folder = root.path() + "/modules";
  std::filesystem::create_directories(folder);
  // The program itself is copied (it finds the driver beside its own file);
  // the rest are links to the build's files.
  std::filesystem::copy_file(VXPRINT_EXE, folder + "/vxprint");
  for (const auto& entry : std::filesystem::directory_iterator(modules))
    if (entry.path().filename() != "vxprint")
      std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
  const std::string doc = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf";
  const std::string job = root.path() + "/job.prn";
  auto print = [&](std::string* out) {
    const std::string log = root.path() + "/out.txt";
    const int rc = std::system((folder + "/vxprint --out " + job + " " + doc + " > " + log + " 2>&1").c_str());
    std::ifstream in(log);
    *out = std::string(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  for (const char* name : {"VORDEX_X.DLL", "VORDEX_C.DLL", "VORDEX_D.DLL", "VORDEX_S.DLL"}) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    std::filesystem::remove(path);
    WriteBytes(path, Text());
    std::string out;
    EXPECT_EQ(print(&out), 1) << out;
    EXPECT_NE(out.find("vxprint: cannot install the sample driver: " + path + " is damaged: it is no module"),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(DriverFile(name))) << out;
    std::filesystem::remove(path);
    std::filesystem::create_symlink(modules / name, path);
  }
  std::string out;
  EXPECT_EQ(print(&out), 0) << out;
  EXPECT_TRUE(std::filesystem::exists(DriverFile("VORDEX_X.DLL"))) << out;
}

// The keys a job's credentials are enciphered with: a key file that cannot
// be read whole stops the print by name before any job is written.  A key
// file with its notes changed, or none at all, is no damage.
TEST_F(DriverFilesDamage, KeyFileThatCannotBeReadWholeIsRefusedByName) {
  const std::string path = DriverFile("VORDEX_K.DAT");
  const std::vector<uint8_t> whole = vx::test::ReadFileBytes(path);
  ASSERT_FALSE(whole.empty()) << path;
  const std::string text(whole.begin(), whole.end());
  const size_t entry = text.find("\ndes ");
  ASSERT_NE(entry, std::string::npos);
  const size_t hex = text.find_last_of(' ', text.find('\n', entry + 1)) + 1;
  const std::vector<Damage> damages = {
      {"cut at 50%", [](auto& b) { b.resize(b.size() / 2); }},
      {"cut inside its first key", [=](auto& b) { b.resize(hex + 3); }},
      {"a key with a letter that is no hex digit", [=](auto& b) { b[hex + 2] = 'Z'; }},
      {"random patches", [&](auto& b) {
         std::mt19937 random(7);
         for (int i = 0; i < 8; ++i) b[entry + random() % (b.size() - entry)] = static_cast<uint8_t>(random() % 26 + 'g');
       }},
      {"empty", [](auto& b) { b.clear(); }},
      {"a text file in its place", [](auto& b) { b = Text(); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bytes = whole;
    d.apply(bytes);
    WriteBytes(path, bytes);
    ExpectRefusedOrWhole(path, "VORDEX_K.DAT", false, false);
  }
  std::string out;
  std::string notes = text;
  notes.insert(notes.find('\n') + 1, "# A note of the administrator.\n");
  WriteBytes(path, std::vector<uint8_t>(notes.begin(), notes.end()));
  EXPECT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
  std::filesystem::remove(path);
  EXPECT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
  EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
  WriteBytes(path, whole);
}

}  // namespace
