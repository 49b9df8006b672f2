#include "operations.h"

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

int ExecAddPrinter(const OperationRun&) { return NotAvailable('A'); }
int ExecUpdateDriver(const OperationRun&) { return NotAvailable('U'); }
int ExecDeleteDriver(const OperationRun&) { return NotAvailable('D'); }

const OperationEntry kOperations[] = {
    {0, 'A', ExecAddPrinter},
    {1, 'U', ExecUpdateDriver},
    {2, 'D', ExecDeleteDriver},
};

}  // namespace

const OperationEntry* FindOperation(int mode) {
  for (const OperationEntry& e : kOperations)
    if (e.mode == mode) return &e;
  return nullptr;
}

}  // namespace setwright
