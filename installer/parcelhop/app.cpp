/*
 * Fills the shared launch record, runs the dialog that performs the launch, and turns the dialog's
 * answer into the program's exit code.
 */
#include "app.h"

#include "dlg_parcelhop.h"
#include "elevated_launch.h"
#include "utils/inst_utils.h"

namespace parcelhop {

bool CParcelhopApp::InitInstance(const std::string& commandText) {
  LaunchParams& p = Launch();
  p.parameters = commandText;
  const std::string folder = inst::OwnProgramFolder();
  // An unreadable program folder leaves the directory empty instead of a bare backslash.
  p.directory = folder.empty() ? "" : folder + "\\";
  p.file = "Parcelrun.exe";
  DlgParcelhopC dialog;
  const INT_PTR answer = dialog.DoModal();
  if (answer == IDOK) exitCode_ = p.lastResult;
  else if (answer == IDCANCEL) exitCode_ = -1;
  return false;
}

int ParcelhopMain(const std::string& commandText) {
  CParcelhopApp app;
  app.InitInstance(commandText);
  return app.ExitInstance();
}

}  // namespace parcelhop
