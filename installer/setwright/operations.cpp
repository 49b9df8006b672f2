#include "operations.h"

#include "install_ops.h"
#include "log/install_log.h"
#include "resource.h"

namespace setwright {

namespace {

// An operation this installer does not carry yet: it says so in the log and
// fails the run, so that no caller takes it for done.
int NotAvailable(char letter) {
  inst::Log().WriteId(IDS_OPERATION_NOT_AVAILABLE, letter);
  return 255;
}

int RunAddPrinter(const OperationRun& run) {
  std::string printer;
  return ExecAddPrinter(*run.operation, run.reinstallFolder, run.reportWindow, printer);
}
int ExecUpdateDriver(const OperationRun&) { return NotAvailable('U'); }
int RunDeleteDriver(const OperationRun& run) { return ExecDeleteDriver(run.name); }

const OperationEntry kOperations[] = {
    {0, 'A', RunAddPrinter},
    {1, 'U', ExecUpdateDriver},
    {2, 'D', RunDeleteDriver},
};

}  // namespace

const OperationEntry* FindOperation(int mode) {
  for (const OperationEntry& e : kOperations)
    if (e.mode == mode) return &e;
  return nullptr;
}

}  // namespace setwright
