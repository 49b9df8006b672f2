// Answers in place of the dialogs around the start-up, for a caller that
// runs the start-up in its own process: each hook left empty (as the
// program leaves them all) shows the dialog itself.
#pragma once
#include <functional>
#include <string>

#include "exec/exec_inst.h"
#include "package/package_def.h"
#include "package/package_status.h"
#include "windows.h"

namespace parcelor2 {

struct DialogHooks {
  // In place of the licence dialog when set: 1 accepted, 2 declined.
  std::function<int()> licence;
  // In place of the Confirm Package dialog when set: true for OK; may
  // change the view-log choice.
  std::function<bool(inst::PackageStatusC* status, int* viewLog)> confirm;
  // In place of the read-only detail view of operation `index`, opened
  // from Confirm Package, when set.
  std::function<void(HWND owner, inst::PackageDefC& package, int index)> detail;
  // In place of the Enter Name dialog when set: true with the typed name.
  std::function<bool(std::string& name)> enterName;
  // Before the Execute Package dialog runs the package: sees what the
  // start-up handed to the execution object.
  std::function<void(inst::ExecInstC& exec, bool skipConfirmation)> execute;
};
DialogHooks& Hooks();

}  // namespace parcelor2
