// Printer records as stored, for the spooler files that need them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "winspool.h"

namespace vx::spl {

struct PrinterRow {
  long long id = 0;
  std::u16string name, share, port, driver, comment, location, sep_file, print_processor, datatype, parameters;
  std::vector<BYTE> devmode;  // the printer's global default DEVMODE
  DWORD attributes = 0, priority = 1, default_priority = 0, start_time = 0, until_time = 0, status = 0;
  DWORD dns_timeout = 0, retry_timeout = 0;
};

std::optional<PrinterRow> LoadPrinter(long long id);
std::vector<PrinterRow> LoadPrinters();
// The current user's default DEVMODE of a printer (empty when none is set).
std::vector<BYTE> UserDevMode(long long id);

}  // namespace vx::spl
