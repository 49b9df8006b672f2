// Every model database file and module of the installed driver, damaged as
// a disk, a copy or an editor damages files: cut short, its chain of nodes
// looping or leading nowhere, random bytes patched in, a text file in its
// place.  The print stops and names the file, and no job is written; or,
// where the file still reads whole, the job is one a printer takes.  The
// settings rules alone are not needed to print: the job goes out without
// them, and the user is told they could not be read.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "print_runs.h"
#include "stored_device_options.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"
#include "records/prndev.h"
#include "temp_sysroot.h"
#include "vx/paths.h"

namespace {

using vxprint_test::DriverFile;
using vxprint_test::Put32;
using vxprint_test::RunPrint;
using vxprint_test::SetPrinterSettings;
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

// Model VX-C4030's block in a file image: where it and its entry lie, and
// its nodes in chain order.
struct ModelBlock {
  size_t entry = 0, at = 0, base = 0;  // file offsets: directory entry, block header, block data
  uint32_t size = 0;                    // the block header's size word
  Block nodes;
};

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}

ModelBlock FindModel(const std::vector<uint8_t>& file, bool old) {
  ModelBlock m;
  for (size_t e = Get32(file, 4); e + 200 <= file.size();) {
    const size_t c = Get32(file, e + 4);
    std::u16string name;
    for (size_t k = 0; k < 64 && Get32(file, e + 72 + 2 * k) & 0xFFFF; ++k)
      name.push_back(static_cast<char16_t>(file[e + 72 + 2 * k] | file[e + 73 + 2 * k] << 8));
    if (name == u"VX-C4030") {
      m.entry = e;
      m.at = c;
      m.base = Get32(file, c) == QMD_TAG_WRAPPED ? c + 8 : c;
      m.size = Get32(file, c + 4);
      m.nodes = NodesOf(file, old);
      return m;
    }
    if (Get32(file, c + 4) == 0) break;
    e = c + Get32(file, c + 4);
  }
  return m;
}

// Makes `n` more bytes at the end of the model's block, as a file written
// with more behind its nodes would hold them; answers their block offset.
// The blocks behind it move, and their directory entries with them.
uint32_t GrowBlock(std::vector<uint8_t>& b, const ModelBlock& m, uint32_t n) {
  const size_t end = m.at + m.size;
  b.insert(b.begin() + static_cast<long>(end), n, 0);
  Put32(b, m.at + 4, m.size + n);
  for (size_t e = end + n; e + 200 <= b.size();) {
    const uint32_t c = Get32(b, e + 4) + n;
    std::memcpy(b.data() + e + 4, &c, 4);
    if (Get32(b, c + 4) == 0) break;
    e = c + Get32(b, c + 4);
  }
  return static_cast<uint32_t>(end - m.base);
}

// The descriptor of node `name` of the model's block: {count, default
// record, entry table} (the older layout: {count, entry table}).
struct NodeDescriptor {
  uint32_t node = 0, count = 0, table = 0;
};
NodeDescriptor DescriptorOf(const std::vector<uint8_t>& b, const ModelBlock& m, const char* name, bool old) {
  NodeDescriptor d;
  QmdFile* f = Qmd_OpenImage(b.data(), b.size(), u"VX-C4030");
  if (!f) return d;
  d.node = old ? Qmd_FindOldNode(f, name) : Qmd_FindNode(f, name);
  Qmd_Close(f);
  const size_t at = m.base + d.node + (old ? sizeof(QmdOldNodeHeader) : sizeof(QmdNodeHeader));
  d.count = Get32(b, at);
  d.table = Get32(b, at + (old ? 4 : 8));
  return d;
}

// A job without the id every job gets anew.
std::vector<uint8_t> WithoutJobId(std::vector<uint8_t> job) {
  const std::string key = "DRIVERJOBID=\"";
  const auto at = std::search(job.begin(), job.end(), key.begin(), key.end());
  for (auto p = at == job.end() ? job.end() : at + static_cast<long>(key.size()); p != job.end() && *p != '"'; ++p)
    *p = 'x';
  return job;
}

// Each check of a model database file, by a file it refuses beside files
// laid out otherwise than the compiler writes them, which the formats
// allow: tables and records behind the nodes after them, nodes chained in
// another order, lists shared by two nodes, bytes behind the chain's end
// inside the block, a command list short of a record.  The refused file
// stops the print by name; the others print the same job as the file the
// compiler wrote, or one without the attribute a missing record gives.
TEST_F(DriverFilesDamage, EachCheckRefusesDamageAndTakesOtherLayouts) {
  std::ifstream models(VX_SAMPLE_MODEL_SOURCE), commands(VX_SAMPLE_COMMANDS_SOURCE);
  const std::string modelSource((std::istreambuf_iterator<char>(models)), {});
  const std::string commandSource((std::istreambuf_iterator<char>(commands)), {});
  // The model's block wrapped behind a tagged header, where its chain's end
  // may lie before the block's.
  std::string wrappedSource = modelSource;
  const size_t model = wrappedSource.find("model \"VX-C4030\"\n");
  ASSERT_NE(model, std::string::npos);
  wrappedSource.insert(model + 16, " tag=0x4353");
  const qmdc::Bytes database = qmdc::CompileText(modelSource), wrapped = qmdc::CompileText(wrappedSource);
  const qmdc::Bytes commandData = qmdc::CompileText(commandSource);

  // Renames command item `record` of the command data's source.
  const auto without = [&](const char* record) {
    std::string text = commandSource;
    const std::string item = std::string("- command-item name=\"") + record + "\"";
    for (size_t at; (at = text.find(item)) != std::string::npos;)
      text.replace(at, item.size(), "- command-item name=\"Renamed\"");
    return qmdc::CompileText(text);
  };
  // Moves node `name`'s entry table behind the block's last node.
  const auto tableBehind = [](bool old, const char* name) {
    return [=](std::vector<uint8_t>& b) {
      const ModelBlock m = FindModel(b, old);
      const NodeDescriptor d = DescriptorOf(b, m, name, old);
      ASSERT_TRUE(d.node && d.count && d.table) << name;
      const uint32_t moved = GrowBlock(b, m, 4 * d.count);
      std::memcpy(b.data() + m.base + moved, b.data() + m.base + d.table, 4 * d.count);
      std::memset(b.data() + m.base + d.table, 0xEE, 4 * d.count);
      const size_t at = m.base + d.node + (old ? sizeof(QmdOldNodeHeader) + 4 : sizeof(QmdNodeHeader) + 8);
      Put32(b, at, moved);
    };
  };
  // Sets node `name`'s entry table (`outside`: beyond the block).
  const auto tableOutside = [](bool old, const char* name) {
    return [=](std::vector<uint8_t>& b) {
      const ModelBlock m = FindModel(b, old);
      const NodeDescriptor d = DescriptorOf(b, m, name, old);
      ASSERT_TRUE(d.node) << name;
      Put32(b, m.base + d.node + (old ? sizeof(QmdOldNodeHeader) + 4 : sizeof(QmdNodeHeader) + 8), m.size + 64);
    };
  };
  const uint32_t nextAt = offsetof(QmdNodeHeader, next);
  const struct {
    const char* what;
    const char* file;  // the file of the driver it replaces
    const qmdc::Bytes* from;
    std::function<void(std::vector<uint8_t>&)> change;
    bool damaged;
  } cases[] = {
      // Offsets that lead out of the block, and tables placed anywhere in it.
      {"paper size table outside the block", "VORDEX_D.QMD", &database, tableOutside(false, "PaperSize"), true},
      {"paper size table behind the last node", "VORDEX_D.QMD", &database, tableBehind(false, "PaperSize"), false},
      {"begin-page table outside the block", "VORDEX_M.QMD", &commandData, tableOutside(true, "BeginPage"), true},
      {"begin-page table behind the last node", "VORDEX_M.QMD", &commandData, tableBehind(true, "BeginPage"), false},
      // Chains that come back or lead nowhere, and chains in any order.
      {"chain coming back to its first node", "VORDEX_D.QMD", &database,
       [&](auto& b) {
         const ModelBlock m = FindModel(b, false);
         Put32(b, m.base + m.nodes.nodes[m.nodes.nodes.size() / 2] + nextAt, 8);
       },
       true},
      {"node link beyond the block", "VORDEX_D.QMD", &database,
       [&](auto& b) {
         const ModelBlock m = FindModel(b, false);
         Put32(b, m.base + m.nodes.nodes[m.nodes.nodes.size() / 2] + nextAt, 0xFFFFFFFF);
       },
       true},
      {"nodes chained from the last back to the second", "VORDEX_D.QMD", &database,
       [&](auto& b) {
         const ModelBlock m = FindModel(b, false);
         const std::vector<uint32_t>& n = m.nodes.nodes;
         Put32(b, m.base + n[0] + nextAt, n.back());
         for (size_t i = n.size() - 1; i > 0; --i) Put32(b, m.base + n[i] + nextAt, i > 1 ? n[i - 1] : 0);
       },
       false},
      {"last node linked to the chain's end", "VORDEX_D.QMD", &database,
       [&](auto& b) {
         const ModelBlock m = FindModel(b, false);
         Put32(b, m.base + m.nodes.nodes.back() + nextAt, m.size);
       },
       false},
      // Records cut by the block's end, and records shared.
      {"paper size record cut by the block's end", "VORDEX_D.QMD", &database,
       [&](auto& b) {
         const ModelBlock m = FindModel(b, false);
         const NodeDescriptor d = DescriptorOf(b, m, "PaperSize", false);
         Put32(b, m.base + d.table, m.size - 2);
       },
       true},
      {"paper size list shared with a node behind it", "VORDEX_D.QMD", &database,
       [&](auto& b) {
         const ModelBlock m = FindModel(b, false);
         const NodeDescriptor d = DescriptorOf(b, m, "PaperSize", false);
         const uint32_t node = GrowBlock(b, m, sizeof(QmdNodeHeader) + sizeof(QmdNodeDescriptor));
         std::memcpy(b.data() + m.base + node, "SharedPaperSize", 16);
         std::memcpy(b.data() + m.base + node + sizeof(QmdNodeHeader),
                     b.data() + m.base + d.node + sizeof(QmdNodeHeader), sizeof(QmdNodeDescriptor));
         Put32(b, m.base + m.nodes.nodes.back() + nextAt, node);
       },
       false},
      // Bytes behind the chain's end inside the block.
      {"a wrapped block with bytes behind its chain", "VORDEX_D.QMD", &wrapped,
       [&](auto& b) { GrowBlock(b, FindModel(b, false), 96); }, false},
      // Command lists short of a record: the page goes out without it.
      {"command data without a tray record", "VORDEX_M.QMD", nullptr,
       [&](auto& b) { b = without("InTray2"); }, false},
      {"command data without the A3 record", "VORDEX_M.QMD", nullptr, [&](auto& b) { b = without("A3"); }, false},
      {"command data without the envelope record", "VORDEX_M.QMD", nullptr,
       [&](auto& b) { b = without("Envelope"); }, false},
  };
  // The job of the files the compiler wrote.
  const std::string dPath = DriverFile("VORDEX_D.QMD"), mPath = DriverFile("VORDEX_M.QMD");
  const std::vector<uint8_t> installedD = vx::test::ReadFileBytes(dPath), installedM = vx::test::ReadFileBytes(mPath);
  WriteBytes(dPath, database);
  WriteBytes(mPath, commandData);
  std::string out;
  ASSERT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
  const std::vector<uint8_t> job = vx::test::ReadFileBytes(job_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = DriverFile(c.file);
    std::vector<uint8_t> bytes = c.from ? *c.from : std::vector<uint8_t>();
    c.change(bytes);
    WriteBytes(path, bytes);
    if (c.damaged) {
      ExpectRefusedOrWhole(path, c.file, false, false);
    } else {
      std::filesystem::remove(job_);
      EXPECT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
      EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
      if (c.from) {
        EXPECT_TRUE(WithoutJobId(vx::test::ReadFileBytes(job_)) == WithoutJobId(job)) << "the job changed";
      }
    }
    WriteBytes(path, std::string(c.file) == "VORDEX_D.QMD" ? database : commandData);
  }
  WriteBytes(dPath, installedD);
  WriteBytes(mPath, installedM);
}

// A file the driver cannot print without that is not there stops the print
// by name, as a damaged one does.
TEST_F(DriverFilesDamage, MissingFilesAreRefusedByName) {
  for (const char* name : {"VORDEX_M.QMD", "VORDEX_F.DLL", "VORDEX_X.DLL"}) {
    SCOPED_TRACE(name);
    const std::string path = DriverFile(name);
    const std::vector<uint8_t> whole = vx::test::ReadFileBytes(path);
    ASSERT_FALSE(whole.empty()) << path;
    std::filesystem::remove(path);
    ExpectRefusedOrWhole(path, name, false, false);
    WriteBytes(path, whole);
  }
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

// A job that signs its user in enciphers what it sends with a key of the
// key file: without the file, the print stops and names it, and no job is
// written; the same printer prints again once the file is back.
TEST_F(DriverFilesDamage, MissingKeyFileIsNamedWhenTheJobSignsIn) {
  const std::u16string printer = u"VX-C4030 (file)";
  const std::string path = DriverFile("VORDEX_K.DAT");
  // The user's password is kept enciphered as the sheet keeps it: by the
  // model's cipher (the sample's AES, key 7) under the printer's own key.
  BYTE password[162] = {};
  int32_t length = 0;
  {
    HANDLE h = nullptr;
    ASSERT_NO_FATAL_FAILURE(vx::test::SetDeviceOptions(
        printer,
        [](DevOption& opt) {
          opt.nOptionChoice[5] = 1;  // "DevUserAuthentication": by the device
          opt.PopupAuthenticDlg = 0;
        },
        &h));
    auto ctx = std::make_unique<ModelContext>();
    ctx->encryptionType = 2;
    ctx->encKeyId = 7;
    Ctx_SetCurrent(ctx.get());
    CipherKeys_SetFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\VORDEX_K.DAT");
    std::memcpy(password, u"pw", 4);
    length = Cipher_EncryptPasswordBinary(h, password, sizeof password, 4);
    CipherKeys_SetFile(nullptr);
    Ctx_SetCurrent(nullptr);
    ClosePrinter(h);
  }
  ASSERT_GT(length, 0);
  ASSERT_TRUE(SetPrinterSettings(printer, [&](OEMDEV* o) {
    std::memset(o->szUserNameW, 0, sizeof o->szUserNameW);
    std::memcpy(o->szUserNameW, u"alice", 10);
    std::memcpy(o->byUserPass, password, sizeof o->byUserPass);
    o->wUserPassLen = static_cast<WORD>(length);
    o->bUserAuthOn = 1;
    o->nUserType = 1;
  }));
  const std::vector<uint8_t> whole = vx::test::ReadFileBytes(path);
  ASSERT_FALSE(whole.empty()) << path;
  std::string out;
  ASSERT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
  std::filesystem::remove(path);
  ExpectRefusedOrWhole(path, "VORDEX_K.DAT is missing. Reinstall the driver.", false, false);
  EXPECT_EQ(out.find("error 13"), std::string::npos) << out;
  WriteBytes(path, whole);
  EXPECT_EQ(RunPrint(root_, "--out " + job_ + " --check " + doc_, &out), 0) << out;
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
