// The operations of /A, /U and /D, reached through one table by mode.
// Each answers the run's result code.
#pragma once
#include <string>

#include "opr/opr_mang.h"
#include "windows.h"

namespace setwright {

struct OperationRun {
  inst::OprMangC* operation;     // the record read for /A and /U
  std::string name;              // the plain command-line argument
  std::string reinstallFolder;   // /A and /U: the "Reinst" folder of the operation
  HWND reportWindow;
};

struct OperationEntry {
  int mode;
  char letter;
  int (*run)(const OperationRun& run);
};

// The entry of `mode`, or null.
const OperationEntry* FindOperation(int mode);

}  // namespace setwright
