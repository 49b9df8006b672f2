// Driver records as stored: reading them and packing them at the levels
// the driver calls answer with.
#include "driver_rows.h"

#include <map>

#include "spooler_internal.h"

namespace vx::spl {
namespace {

// Reads rows of spl_drivers into DriverRow records and lays such records out as DRIVER_INFO
// structures in a caller's buffer. Full rows go through DriverOf, which picks columns by position,
// so this list and the indexes there must change together. Packing turns the level number into a
// structure type, whose members then decide what FillDriver writes. LoadDriver also keeps its
// results per thread and drops them once the database stamp differs.
const char* kDriverCols =
    "env, name, version, driver_path, data_file, config_file, help_file, dependent_files, monitor_name, "
    "default_datatype, previous_names, driver_date, driver_version, mfg_name, oem_url, hardware_id, provider, "
    "print_processor, vendor_setup, color_profiles, inf_path, driver_attributes, core_deps, min_inbox_date, "
    "min_inbox_version";

// Takes the column's bytes as UTF-16 units, so the NULs inside a list survive. An odd last byte is
// dropped: 7 bytes give 3 units.
std::u16string BlobW(SysStmt& q, int col) {
  auto b = ColBlob(q, col);
  std::u16string s(b.size() / 2, 0);
  if (!s.empty()) std::memcpy(s.data(), b.data(), s.size() * 2);
  return s;
}

DriverRow DriverOf(SysStmt& q) {
  DriverRow d;
  d.env = ColW(q, 0);
  d.name = ColW(q, 1);
  d.version = static_cast<DWORD>(ColI(q, 2));
  d.driver_path = ColW(q, 3);
  d.data_file = ColW(q, 4);
  d.config_file = ColW(q, 5);
  d.help_file = ColW(q, 6);
  d.dependent_files = BlobW(q, 7);
  d.monitor = ColW(q, 8);
  d.default_datatype = ColW(q, 9);
  d.previous_names = BlobW(q, 10);
  d.date = static_cast<ULONGLONG>(ColI(q, 11));
  d.driver_version = static_cast<ULONGLONG>(ColI(q, 12));
  d.mfg = ColW(q, 13);
  d.oem_url = ColW(q, 14);
  d.hardware_id = ColW(q, 15);
  d.provider = ColW(q, 16);
  d.print_processor = ColW(q, 17);
  d.vendor_setup = ColW(q, 18);
  d.color_profiles = BlobW(q, 19);
  d.inf_path = ColW(q, 20);
  d.attributes = static_cast<DWORD>(ColI(q, 21));
  d.core_deps = BlobW(q, 22);
  d.min_inbox_date = static_cast<ULONGLONG>(ColI(q, 23));
  d.min_inbox_version = static_cast<ULONGLONG>(ColI(q, 24));
  return d;
}


// The first cast keeps the low 32 bits, as FILETIME has its low half first: 0x0000000200000001
// becomes low 1, high 2.
FILETIME FileTimeOf(ULONGLONG v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

// One body serves all levels: each `requires` tests at compile time for a member that stands for
// its whole group. Level 1 has just the name, 2 stops at the config file, 3 adds the help file
// group, 4 the previous names, 6 the date to provider fields and 8 the rest.
template <class T>
void FillDriver(Packer& p, T* o, const DriverRow& d) {
  if constexpr (requires { o->cVersion; }) {
    o->cVersion = d.version;
    o->pName = p.Str(d.name);
    o->pEnvironment = p.Str(d.env);
    o->pDriverPath = p.Str(d.driver_path);
    o->pDataFile = p.Str(d.data_file);
    o->pConfigFile = p.Str(d.config_file);
  } else {
    o->pName = p.Str(d.name);
  }
  if constexpr (requires { o->pHelpFile; }) {
    o->pHelpFile = p.Str(d.help_file);
    o->pDependentFiles = p.MultiSz(d.dependent_files);
    o->pMonitorName = p.Str(d.monitor);
    o->pDefaultDataType = p.Str(d.default_datatype);
  }
  if constexpr (requires { o->pszzPreviousNames; }) o->pszzPreviousNames = p.MultiSz(d.previous_names);
  if constexpr (requires { o->pszHardwareID; }) {
    o->ftDriverDate = FileTimeOf(d.date);
    o->dwlDriverVersion = d.driver_version;
    o->pszMfgName = p.Str(d.mfg);
    o->pszOEMUrl = p.Str(d.oem_url);
    o->pszHardwareID = p.Str(d.hardware_id);
    o->pszProvider = p.Str(d.provider);
  }
  if constexpr (requires { o->pszInfPath; }) {
    o->pszPrintProcessor = p.Str(d.print_processor);
    o->pszVendorSetup = p.Str(d.vendor_setup);
    o->pszzColorProfiles = p.MultiSz(d.color_profiles);
    o->pszInfPath = p.Str(d.inf_path);
    o->dwPrinterDriverAttributes = d.attributes;
    o->pszzCoreDriverDependencies = p.MultiSz(d.core_deps);
    o->ftMinInboxDriverVerDate = FileTimeOf(d.min_inbox_date);
    o->dwlMinInboxDriverVerVersion = d.min_inbox_version;
  }
}

}  // namespace

namespace {
// These overloads let the packing lambda below take a list of records or a list of pointers to
// them.
const DriverRow& RowOf(const DriverRow& d) { return d; }
const DriverRow& RowOf(const DriverRow* d) { return *d; }

template <class Item>
BOOL PackDriverItems(const std::vector<Item>& items, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need,
                     LPDWORD returned) {
  // The argument carries only a type; the null pointer is never dereferenced.
  auto go = [&](auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    return PackArray<T>(items, buf, cb, need, returned,
                        [](Packer& p, T* o, const Item& d) { FillDriver(p, o, RowOf(d)); });
  };
  switch (Level) {
    case 1: return go(static_cast<DRIVER_INFO_1W*>(nullptr));
    case 2: return go(static_cast<DRIVER_INFO_2W*>(nullptr));
    case 3: return go(static_cast<DRIVER_INFO_3W*>(nullptr));
    case 4: return go(static_cast<DRIVER_INFO_4W*>(nullptr));
    case 6: return go(static_cast<DRIVER_INFO_6W*>(nullptr));
    case 8: return go(static_cast<DRIVER_INFO_8W*>(nullptr));
    default:
      // Levels such as 5 and 7 end here with a count of zero; `returned` is null when PackDriver
      // calls.
      if (returned) *returned = 0;
      return Fail(ERROR_INVALID_LEVEL);
  }
}
}  // namespace

BOOL PackDrivers(const std::vector<DriverRow>& items, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need,
                 LPDWORD returned) {
  return PackDriverItems(items, Level, buf, cb, need, returned);
}

BOOL PackDriver(const DriverRow& item, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need) {
  // A list of one pointer avoids copying the record and its strings; it borrows `item` for this
  // call only.
  return PackDriverItems(std::vector<const DriverRow*>{&item}, Level, buf, cb, need, nullptr);
}

std::vector<DriverRow> LoadDrivers(const std::u16string* env, bool names_only) {
  EnsureSchema();
  std::string sql = std::string("SELECT ") + (names_only ? "name" : kDriverCols) + " FROM spl_drivers";
  if (env) sql += " WHERE env=?";
  sql += " ORDER BY rowid";
  SysStmt q(sql.c_str());
  if (env) q.Bind(1, U8(*env));
  std::vector<DriverRow> out;
  while (q.Step() == SQLITE_ROW) {
    // With names_only the name is column 0, not 1, and the other fields keep their defaults, such
    // as version 3.
    if (names_only) {
      out.emplace_back();
      out.back().name = ColW(q, 0);
    } else {
      out.push_back(DriverOf(q));
    }
  }
  return out;
}

std::shared_ptr<const DriverRow> LoadDriver(std::u16string_view env, std::u16string_view name) {
  EnsureSchema();
  // Kept, as the printers' rows are, while nothing in the database changed.
  thread_local struct {
    SysDbStamp stamp;
    std::map<std::pair<std::u16string, std::u16string>, std::shared_ptr<const DriverRow>, std::less<>> rows;
  } t_read;
  // Inside a transaction nothing is kept: what it wrote may be rolled back.
  const bool keep = SysDb() && sqlite3_get_autocommit(SysDb());
  const SysDbStamp now = keep ? CurrentSysDbStamp() : SysDbStamp{};
  // Inside a transaction `now` is the empty stamp with no connection, so the map is cleared at
  // each call and the lookup below can't return a kept row.
  if (!(now == t_read.stamp) || !now.connection) {
    t_read.rows.clear();
    t_read.stamp = now;
  }
  std::pair<std::u16string, std::u16string> key{env, name};
  if (auto it = t_read.rows.find(key); it != t_read.rows.end() && now.connection) return it->second;
  // With versions 3 and 4 stored for the same name, the descending order and the limit pick 4.
  SysStmt q((std::string("SELECT ") + kDriverCols +
             " FROM spl_drivers WHERE env=? AND name=? ORDER BY version DESC LIMIT 1")
                .c_str());
  q.Bind(1, U8(env)).Bind(2, U8(name));
  std::shared_ptr<const DriverRow> row;
  const int rc = q.Step();
  if (rc == SQLITE_ROW) row = std::make_shared<const DriverRow>(DriverOf(q));
  // SQLITE_DONE means no such driver, and that null is kept too, which spares repeated queries.
  // After an error nothing is kept, so the next call asks again.
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) t_read.rows[std::move(key)] = row;
  return row;
}

}  // namespace vx::spl
