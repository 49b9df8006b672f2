// Opening a printer handle by name, for the spooler files that need one.
#pragma once
#include <string>
#include <string_view>

#include "winspool.h"

namespace vx::spl {

bool OpenByName(const WCHAR* name, LPHANDLE out, const PRINTER_DEFAULTSW* defaults);
// Splits "\\server\queue"; false for other shapes.
bool SplitUnc(std::u16string_view name, std::u16string& server, std::u16string& queue);
// The answer for a printer name that was not found, read right after the
// lookup: the name is unknown, unless the lookup failed on a damaged store.
DWORD NotFound();

}  // namespace vx::spl
