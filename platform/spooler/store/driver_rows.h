// Installed printer drivers as stored, for the spooler files that need them.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "winspool.h"

namespace vx::spl {

struct DriverRow {
  std::u16string env, name;
  DWORD version = 3;
  std::u16string driver_path, data_file, config_file, help_file;  // Windows paths in the driver folder
  std::u16string dependent_files;  // list of full paths, each NUL-terminated, ending in an empty one
  std::u16string monitor, default_datatype, previous_names;
  ULONGLONG date = 0, driver_version = 0;
  std::u16string mfg, oem_url, hardware_id, provider, print_processor, vendor_setup, color_profiles, inf_path;
  DWORD attributes = 0;
  std::u16string core_deps;
  ULONGLONG min_inbox_date = 0, min_inbox_version = 0;
};

// Every installed driver, or those of one environment; with `names_only`
// only their names are read (all the first level of the driver calls shows).
std::vector<DriverRow> LoadDrivers(const std::u16string* env, bool names_only = false);
// The newest version of a driver for an environment (null when there is
// none), shared as LoadPrinter's rows are.
std::shared_ptr<const DriverRow> LoadDriver(std::u16string_view env, std::u16string_view name);
// Packs driver records at a level into a caller's buffer, as the driver
// calls answer (sizes, count and errors as PackArray sets them).
BOOL PackDrivers(const std::vector<DriverRow>& items, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need,
                 LPDWORD returned);
// One record, as GetPrinterDriver answers.
BOOL PackDriver(const DriverRow& item, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need);

}  // namespace vx::spl
