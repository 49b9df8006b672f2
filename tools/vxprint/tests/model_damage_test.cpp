// A model's block of the installed model database damaged where the file
// still opens: the driver refuses the model, and vxprint says the database
// is damaged, rather than printing a job without paper or naming an error
// code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "qmd/qmd_file.h"
#include "print_runs.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace {

using vxprint_test::Put32;
using vxprint_test::RunPrint;
using vxprint_test::WriteBytes;

TEST(ModelDamage, DamagedModelRecordsAreRefusedAsADamagedDatabase) {
  vx::test::TempSysRoot root;
  const std::string job = root.path() + "/job.prn", doc = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf";
  std::string out;
  ASSERT_EQ(RunPrint(root, "--out " + job + " " + doc, &out), 0) << out;
  const std::string database = vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\VORDEX_D.QMD");
  const std::vector<uint8_t> whole = vx::test::ReadFileBytes(database);
  ASSERT_FALSE(whole.empty()) << database;

  // Where the model's nodes and their first records lie in the file.
  QmdFile* file = Qmd_OpenImage(whole.data(), whole.size(), u"VX-C4030");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(Qmd_SelectedModelFound(file));
  const DWORD base = file->base, blockSize = file->blockSize;
  auto nodeAt = [&](const char* name) { return Qmd_FindNode(file, name); };
  auto firstRecord = [&](const char* name) -> size_t {
    QmdNodeDescriptor d{};
    DWORD at = 0;
    if (!Qmd_ReadDescriptor(file, nodeAt(name) + QMD_DESCRIPTOR_AT, &d) || !Qmd_ReadU32(file, d.entryTable, &at))
      return 0;
    return base + at;
  };
  const DWORD paper = nodeAt("PaperSize");
  // The chain goes on after the paper sizes to other lists the driver needs.
  const bool needsFollow = nodeAt("Resolution") > paper && nodeAt("InTray") > paper;
  const size_t paperRecord = firstRecord("PaperSize"), resolutionRecord = firstRecord("Resolution"),
               trayRecord = firstRecord("InTray");
  Qmd_Close(file);
  ASSERT_NE(paper, 0u);
  ASSERT_TRUE(needsFollow);
  ASSERT_TRUE(paperRecord && resolutionRecord && trayRecord);

  const size_t paperNode = base + paper;
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"paper size entry table outside the block",
       [&](auto& b) { Put32(b, paperNode + QMD_DESCRIPTOR_AT + offsetof(QmdNodeDescriptor, entryTable), blockSize + 64); }},
      {"paper size node misspelled", [&](auto& b) { std::memcpy(b.data() + paperNode, "PaperSise", 9); }},
      {"first paper size record overwritten",
       [&](auto& b) { std::memset(b.data() + paperRecord, 0, sizeof(QmdPaperSizeRecord)); }},
      {"chain looping at the paper sizes", [&](auto& b) { Put32(b, paperNode + offsetof(QmdNodeHeader, next), paper); }},
      {"chain leaving the block",
       [&](auto& b) { Put32(b, paperNode + offsetof(QmdNodeHeader, next), blockSize + 4096); }},
      {"first resolution record zeroed",
       [&](auto& b) { std::memset(b.data() + resolutionRecord, 0, sizeof(QmdResolutionRecord)); }},
      {"first paper source record zeroed",
       [&](auto& b) { std::memset(b.data() + trayRecord, 0, sizeof(QmdRecord156)); }},
  };
  const std::string damaged = "vxprint: the driver's model database " + database + " is damaged";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = whole;
    c.damage(bytes);
    WriteBytes(database, bytes);
    std::filesystem::remove(job);
    EXPECT_EQ(RunPrint(root, "--out " + job + " --check " + doc, &out), 1) << out;
    EXPECT_NE(out.find(damaged), std::string::npos) << out;
    EXPECT_EQ(out.find("page printed"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(job));
    // The driver itself refuses the printer of that model.
    EXPECT_EQ(RunPrint(root, "--printer \"VX-C4030 (file)\" " + doc, &out), 1) << out;
    EXPECT_NE(out.find(damaged), std::string::npos) << out;
    EXPECT_EQ(out.find("cannot open printer"), std::string::npos) << out;
  }
  // Whole again, the model prints.
  WriteBytes(database, whole);
  EXPECT_EQ(RunPrint(root, "--out " + job + " --check " + doc, &out), 0) << out;

  // Cut short before the model's entry, the file has lost the model: that
  // is said, not that the driver never knew it.
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(base) - 300);
  WriteBytes(database, cut);
  EXPECT_EQ(RunPrint(root, "--out " + job + " " + doc, &out), 1) << out;
  EXPECT_NE(out.find(damaged + ": it is cut short inside its list of models, and model VX-C4030 is not in the part "
                               "left"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("knows no model"), std::string::npos) << out;
  WriteBytes(database, whole);
}

// A driver whose graphics module is no module (a text file in its place):
// its printer cannot be opened, and the reason given is the module's, also
// for a printer marked with a model the database does not name (which the
// driver serves from the database's leading block).
TEST(ModelDamage, GraphicsModuleThatIsNoModuleIsNamed) {
  vx::test::TempSysRoot root;
  const std::string job = root.path() + "/job.prn", doc = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf";
  std::string out;
  ASSERT_EQ(RunPrint(root, "--out " + job + " " + doc, &out), 0) << out;
  const std::string module = vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\VORDEX_X.DLL");
  ASSERT_TRUE(std::filesystem::exists(module)) << module;
  std::filesystem::remove(module);
  std::ofstream(module) << "not a module\n";
  std::u16string printer = u"VX-C4030 (file)", id = u"usbprint\\vordexvx-c_series";
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(printer.data(), &h, &all));
  for (std::u16string model : {std::u16string(u"VX-C4030"), id}) {
    SCOPED_TRACE(vx::ToUtf8(model));
    ASSERT_EQ(SetPrinterDataExW(h, u"PnPData", u"HardwareID", REG_SZ, reinterpret_cast<LPBYTE>(model.data()),
                                static_cast<DWORD>((model.size() + 1) * sizeof(char16_t))),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(RunPrint(root, "--printer \"VX-C4030 (file)\" " + doc, &out), 1) << out;
    EXPECT_NE(out.find("vxprint: cannot open printer \"VX-C4030 (file)\" (error 193: " + module +
                       " is not a valid Win32 application.)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("knows no model"), std::string::npos) << out;
  }
  ClosePrinter(h);
}

// A model that leaves a list out (no node at all) is a model without that
// feature, not a damaged one: its printer prints.
TEST(ModelDamage, ModelLeavingAListOutPrints) {
  vx::test::TempSysRoot root;
  const std::string job = root.path() + "/job.prn", doc = std::string(VX_DOCUMENTS_DIR) + "/vector.pdf";
  std::string out;
  ASSERT_EQ(RunPrint(root, "--out " + job + " " + doc, &out), 0) << out;
  const std::string database = vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\VORDEX_D.QMD");
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  const std::string source((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(source.empty());
  for (const char* node : {"OutputTray", "InTray", "Resolution"}) {
    SCOPED_TRACE(node);
    // Every "node NAME" block of the source taken out.
    std::string text = source;
    const std::string head = std::string("  node \"") + node + "\"";
    for (size_t at; (at = text.find(head)) != std::string::npos;) {
      const size_t end = text.find("\n  end\n", at);
      ASSERT_NE(end, std::string::npos);
      text.erase(at, end + 7 - at);
    }
    const qmdc::Bytes bytes = qmdc::CompileText(text);
    WriteBytes(database, bytes);
    EXPECT_EQ(RunPrint(root, "--out " + job + " --check " + doc, &out), 0) << out;
    EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
  }
}

}  // namespace
