// Printers of every sample model in one system root, whatever model the
// driver was installed for first: added by the printing tool (--model) and
// by the installer's add (/A on the sample package).  The spooler has the
// driver set a new printer up before the printer is given its model; each
// printer must still start as in a root where its model came first: the
// same settings export, which imports back into it, and the same first job.
// A black-only model's first job prints gray.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

#if defined(VXPRINT_PROGRAM) && defined(SETWRIGHT_PROGRAM)

namespace {

namespace fs = std::filesystem;

typedef int(WINAPI* TransferFn)(LPCSTR, LPCSTR);

struct SampleModel {
  std::string name;
  bool blackOnly = false;
};

// The models of the sample database, read from its source: a model is
// black-only when a group it uses calls the device no colour device.
std::vector<SampleModel> SampleModels() {
  std::ifstream in(std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds");
  std::set<std::string> monoGroups;
  std::vector<SampleModel> models;
  std::string line, group;
  auto quoted = [](const std::string& l) {
    const size_t a = l.find('"'), b = l.find('"', a + 1);
    return a == std::string::npos || b == std::string::npos ? std::string() : l.substr(a + 1, b - a - 1);
  };
  while (std::getline(in, line)) {
    if (line.rfind("group ", 0) == 0) group = line.substr(6);
    if (line.rfind("model \"", 0) == 0) {
      group.clear();
      models.push_back({quoted(line)});
    }
    if (line.find("key=\"ColorDevice\" value=\"FALSE\"") != std::string::npos && !group.empty())
      monoGroups.insert(group);
    if (line.rfind("  use ", 0) == 0 && !models.empty() && group.empty() && monoGroups.count(line.substr(6)))
      models.back().blackOnly = true;
  }
  return models;
}

// Runs a command; its exit code, with its output in `out`.
int RunCommand(const std::string& command, std::string* out) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Q(const std::string& s) { return "'" + s + "'"; }

// The job header lines of a printing tool's output, without the job's own
// id.
std::string JobHeader(const std::string& output) {
  std::istringstream in(output);
  std::string line, header;
  while (std::getline(in, line))
    if (line.find("@PJL") != std::string::npos && line.find("DRIVERJOBID") == std::string::npos)
      header += line + "\n";
  return header;
}

// The lines of `got` that `want` does not hold, and those it lacks, with
// their sections: empty when the two are the same.
std::string LineDifference(const std::string& got, const std::string& want) {
  auto lines = [](const std::string& text) {
    std::multiset<std::string> out;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') section = line;
      out.insert(section + " " + line);
    }
    return out;
  };
  const std::multiset<std::string> a = lines(got), b = lines(want);
  std::string said;
  for (const std::string& l : a)
    if (!b.count(l)) said += "  + " + l + "\n";
  for (const std::string& l : b)
    if (!a.count(l)) said += "  - " + l + "\n";
  return said;
}

class PrinterModels : public ::testing::Test {
 protected:
  // Prints the sample document through a printer of `model` in the current
  // root; the job header.
  std::string PrintFirst(const std::string& model) {
    std::string out;
    const std::string job = vx::SysRootDir() + "/" + model + ".prn";
    EXPECT_EQ(RunCommand(Q(VXPRINT_PROGRAM) + " --check --model " + model + " --out " + Q(job) + " " +
                      Q(std::string(VX_DOCUMENTS_DIR) + "/vector.pdf"),
                  &out),
              0)
        << out;
    return JobHeader(out);
  }
  // Adds the sample package's printer "VX-C Series" to the current root.
  void AddFromPackage() {
    const std::string package = vx::SysRootDir() + "/package";
    fs::remove_all(package);
    fs::copy(VX_SAMPLE_PACKAGE, package, fs::copy_options::recursive);
    std::string out;
    ASSERT_EQ(RunCommand("cd " + Q(package) + " && " + Q(SETWRIGHT_PROGRAM) + " /A 'VX-C Series' /log=log.txt", &out), 0)
        << out << Slurp(package + "/log.txt");
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The settings export of printer `printer`, which must import back into
  // it.
  std::string ExportImportingBack(const std::string& printer) {
    char16_t dir[MAX_PATH] = {};
    DWORD need = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need)) return "";
    HMODULE u = LoadLibraryW((std::u16string(dir) + u"\\3\\VORDEX_U.DLL").c_str());
    if (!u) return "<no settings module>";
    auto exportFn = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(u, "ZUDEROV_SettingExport")));
    auto importFn = reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(u, "ZUDEROV_SettingImport")));
    const std::string file = vx::SysRootDir() + "/export.txt";
    const std::string windowsFile = vx::ToUtf8(vx::WindowsPath(file));
    std::string result = "<no export>";
    if (exportFn && importFn && exportFn(printer.c_str(), windowsFile.c_str()) == 0) {
      result = Slurp(file);
      EXPECT_EQ(importFn(printer.c_str(), windowsFile.c_str()), 0) << printer << " does not take back its own export";
    }
    FreeLibrary(u);
    return result;
  }

  const std::vector<SampleModel> models_ = SampleModels();
};

// Each printer's first job and export, in a root where its model came first.
struct Fresh {
  std::string job;
  std::string exported;
};

TEST_F(PrinterModels, EveryPrinterStartsFromItsOwnModelWhateverCameFirst) {
  ASSERT_GE(models_.size(), 2u);
  std::map<std::string, Fresh> fresh;
  for (const SampleModel& m : models_) {
    vx::test::TempSysRoot root;
    Fresh& f = fresh[m.name];
    f.job = PrintFirst(m.name);
    f.exported = ExportImportingBack(m.name + " (file)");
    // A black-only model's first job, before any sheet was opened, is gray.
    if (m.blackOnly) {
      EXPECT_NE(f.job.find("RENDERMODE=GRAYSCALE"), std::string::npos) << m.name << "\n" << f.job;
    }
  }
  std::string packageFresh;
  {
    vx::test::TempSysRoot root;
    AddFromPackage();
    packageFresh = ExportImportingBack("VX-C Series");
  }

  // The ways in: the printing tool after another model of the tool, the
  // printing tool after the installer's add, and the installer's add after
  // the printing tool.
  enum class First { kTool, kPackage };
  for (const First first : {First::kTool, First::kPackage}) {
    vx::test::TempSysRoot root;
    const std::string before = models_.back().name;
    if (first == First::kTool)
      PrintFirst(before);
    else
      AddFromPackage();
    for (const SampleModel& m : models_) {
      if (first == First::kTool && m.name == before) continue;
      SCOPED_TRACE(m.name + (first == First::kTool ? " after " + before : " after the package's printer"));
      EXPECT_EQ(LineDifference(PrintFirst(m.name), fresh[m.name].job), "") << "first job";
      EXPECT_EQ(LineDifference(ExportImportingBack(m.name + " (file)"), fresh[m.name].exported), "") << "export";
    }
    if (first == First::kTool) {
      SCOPED_TRACE("the package's printer after " + before);
      AddFromPackage();
      EXPECT_EQ(LineDifference(ExportImportingBack("VX-C Series"), packageFresh), "") << "export";
    }
  }
}

}  // namespace

#endif
