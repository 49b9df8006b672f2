// Opening a printer handle by name, for the spooler files that need one.
#pragma once
#include "printer_rows.h"
#include "winspool.h"

namespace vx::spl {

bool OpenByName(const WCHAR* name, LPHANDLE out, const PRINTER_DEFAULTSW* defaults);

}  // namespace vx::spl
