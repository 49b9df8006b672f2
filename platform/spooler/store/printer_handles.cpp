// Printer handles: the spooler's object behind a handle, and closing one.
#include "spooler_internal.h"
#include "vx/sysroot.h"

namespace vx::spl {

// Resolves a handle to the shared object behind it, refusing one whose recorded root differs from
// the current system root.
std::shared_ptr<PrinterHandle> GetHandle(HANDLE h) {
  auto p = ObjectAs<PrinterHandle>(h);
  if (!p || p->root != SysRootDir()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return p;
}

// A null from GetHandle passes through with its error already set.
std::shared_ptr<PrinterHandle> GetPrinterHandle(HANDLE h) {
  auto p = GetHandle(h);
  if (p && p->kind != PrinterHandle::kPrinter) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return p;
}

}  // namespace vx::spl

using namespace vx::spl;

// Checks through GetHandle, so kinds other than kPrinter can be closed too.
BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  if (!GetHandle(hPrinter)) return FALSE;
  if (!vx::CloseKHandle(hPrinter)) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}
