#include "stand_ins.h"

#include "detail/detail_sheet.h"

#include "ini/ini_file.h"
#include "package/package_def.h"
#include "utils/inst_utils.h"

namespace parcelor2 {

namespace {

bool EnterName(std::string& name) {
  DlgEnterNameC dialog;
  if (dialog.DoModal() != IDOK) return false;
  name = static_cast<const char*>(dialog.userName);
  return true;
}

// Records what the execution object was handed, for whoever checks a run.
void RecordExecute(inst::ExecInstC& exec, bool skipConfirmation) {
  char temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  if (n == 0 || n > MAX_PATH) return;
  std::string path = temp;
  if (path.back() != '\\') path += "\\";
  path += kExecuteRecordName;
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

}  // namespace

DialogHooks& Hooks() {
  static DialogHooks* h = new DialogHooks;
  return *h;
}

void UseStandInDialogs() {
  DialogHooks& h = Hooks();
  h.licence = nullptr;  // the licence dialog itself
  h.confirm = nullptr;  // the Confirm Package dialog itself
  h.enterName = EnterName;
  h.execute = RecordExecute;
}

}  // namespace parcelor2
