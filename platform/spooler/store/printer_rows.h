// Printer records and connections as stored, for the spooler files that need them.
#pragma once
#include <memory>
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

// A printer's record (null when there is none).  Rows read are shared while
// the database is unchanged, so a caller holds it without a copy.
std::shared_ptr<const PrinterRow> LoadPrinter(long long id);
std::vector<PrinterRow> LoadPrinters();
// A printer's id, port and attributes alone (what sending a job needs).
std::optional<PrinterRow> LoadPrinterPort(long long id);
// The current user's default DEVMODE of a printer (empty when none is set).
std::vector<BYTE> UserDevMode(long long id);

// A connection made with AddPrinterConnection: the name as given, the
// server ("\\server") and the queue there.
struct Connection {
  std::u16string name, server, queue;
};
std::optional<Connection> FindConnection(std::u16string_view name);
std::vector<Connection> LoadConnections();

// A printer's key under the machine's printer list.
std::u16string PrinterKeyPath(std::u16string_view name);
// Removes a printer's key (inside the caller's transaction).  A printer
// that never had one is no error.
DWORD RemovePrinterKey(const std::u16string& name);

}  // namespace vx::spl
