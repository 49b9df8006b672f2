/*
 * Looks up an operation by mode in a fixed table, whose runners unpack one shared run record into
 * each operation's own arguments.
 */
#include "operations.h"

#include "install_ops.h"

namespace setwright {

namespace {

int RunAddPrinter(const OperationRun& run) {
  // Takes the created printer's name, which goes no further than this call.
  std::string printer;
  return ExecAddPrinter(*run.operation, run.reinstallFolder, run.reportWindow, printer);
}
int RunUpdateDriver(const OperationRun& run) {
  return ExecUpdateDriver(*run.operation, run.reinstallFolder, run.reportWindow);
}
// Reads only the name, so `operation` may be null here.
int RunDeleteDriver(const OperationRun& run) { return ExecDeleteDriver(run.name); }

const OperationEntry kOperations[] = {
    {0, 'A', RunAddPrinter},
    {1, 'U', RunUpdateDriver},
    {2, 'D', RunDeleteDriver},
};

}  // namespace

const OperationEntry* FindOperation(int mode) {
  for (const OperationEntry& e : kOperations)
    if (e.mode == mode) return &e;
  // A mode outside 0 to 2, such as 3, ends here.
  return nullptr;
}

}  // namespace setwright
