// The package setup program as the start-up tests run it: the program's own
// start-up and dialogs, with one stand-in of the test's own that writes what
// the start-up handed to the execution object to Parcelor2Execute.ini in
// the temporary folder before the Execute Package dialog runs.
#include "app.h"
#include "exec/exec_inst.h"
#include "ini/ini_file.h"
#include "package/package_def.h"
#include "utils/inst_utils.h"
#include "vx/process.h"
#include "windows.h"

namespace {

void RecordExecute(inst::ExecInstC& exec, bool skipConfirmation) {
  char temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  if (n == 0 || n > MAX_PATH) return;
  std::string path = temp;
  if (path.back() != '\\') path += "\\";
  path += "Parcelor2Execute.ini";
  inst::INIfileC ini;
  if (!ini.Load(path.c_str(), false)) return;
  ini.SetInt("Execute", "Phase", exec.Phase());
  ini.SetInt("Execute", "DeleteCount", exec.DeleteOperationsLeft());
  std::string marked;
  if (const std::vector<int>* list = exec.MarkedList()) {
    for (int m : *list) marked += (marked.empty() ? "" : ",") + std::to_string(m);
  } else {
    marked = "none";
  }
  ini.SetString("Execute", "MarkedList", marked.c_str());
  ini.SetString("Execute", "Account", exec.RunAsFlag() ? exec.RunAsAccountText().c_str() : "");
  ini.SetString("Execute", "LogFile", exec.LogFilePath().c_str());
  ini.SetString("Execute", "PackageFolder", exec.PackageFolder().c_str());
  ini.SetString("Execute", "IndividualUser", inst::ExecInstC::IndividualUser().c_str());
  ini.SetInt("Execute", "SkipConfirmation", skipConfirmation ? 1 : 0);
  if (inst::PackageDefC* package = exec.Package()) {
    ini.SetInt("Execute", "Operations", package->GetOperationCount());
    for (int i = 0; i < package->GetOperationCount(); ++i)
      ini.SetString("Execute", ("Operation" + std::to_string(i)).c_str(), package->EntryText(i).c_str());
  }
  ini.Save();
}

// The program's own run, with the record made just before the Execute
// Package dialog.
class ProbeApp : public parcelor2::CParcelor2App {
 public:
  void RunExecution() override {
    RecordExecute(parcelor2::Execution(), skipConfirmation_ != 0);
    CParcelor2App::RunExecution();
  }
};

}  // namespace

int main() {
  vx::DeclareSupportedWindows(6, 2);
  vx::DeclareProcess32Bit(true);
  const std::u16string line = GetCommandLineW();
  const std::vector<std::u16string> wide = vx::SplitCommandLine(line);
  std::vector<std::string> args;
  for (size_t i = 1; i < wide.size(); ++i) args.push_back(inst::ToAnsiText(wide[i]));
  ProbeApp app;
  app.InitInstance(args, inst::ToAnsiText(inst::TextAfterProgramName(line)));
  return app.ExitInstance();
}
