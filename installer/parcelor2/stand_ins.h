// What the program shows around the start-up and runs after it, where the
// dialogs are not built yet: each a named hook that answers as a user who
// accepts, so the start-up and the hand-over to the execution can run.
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
  // The Enter Name dialog: true with the typed name.
  std::function<bool(std::string& name)> enterName;
  // Before the Execute Package dialog runs the package: sees what the
  // start-up handed to the execution object.
  std::function<void(inst::ExecInstC& exec, bool skipConfirmation)> execute;
};
DialogHooks& Hooks();
// The hooks' first answers: the licence, Confirm Package and Enter Name
// dialogs themselves; the hand-over to the execution is written to
// Parcelor2Execute.ini in the temporary folder.
void UseStandInDialogs();

// The record the stand-in Execute writes.
constexpr const char* kExecuteRecordName = "Parcelor2Execute.ini";

}  // namespace parcelor2
