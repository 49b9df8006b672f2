// Printers: adding, deleting and setting printers, their records at each
// level, connections to \\server\queue and the user's default printer.
#include <algorithm>
#include <map>

#include "../drivers/config_module.h"
#include "../spool/despooler.h"
#include "../spool/job_rows.h"
#include "../spool/port_rows.h"
#include "../store/printer_rows.h"
#include "../store/spooler_internal.h"
#include "handleapi.h"
#include "printer_open.h"
#include "vx/sysroot.h"
#include "winreg.h"

namespace vx::spl {

namespace {

// Accepts 1 to 220 characters. A backslash would make the name read as a server and queue, and a
// comma could make OpenByName take part of it for an ",Xcv" request. Level 1 descriptions also use
// commas between their parts.
bool ValidPrinterName(std::u16string_view n) {
  if (n.empty() || n.size() > 220) return false;
  for (char16_t c : n)
    if (c == u'\\' || c == u',' || c == u'!' || c < 0x20) return false;
  return true;
}

// What GetPrinter and EnumPrinters report for one printer: its record,
// shared with the store's reads, and what a connection changes of it.
struct PrinterView {
  // Holding the shared record keeps it alive and unchanged while the view is packed, and spares a
  // copy of its strings and device settings.
  std::shared_ptr<const PrinterRow> row;
  // The attributes to report, which differ from those in the record when the printer is seen
  // through a connection.
  DWORD attributes = 0;
  bool connection = false;
  std::u16string server;  // "\\server" of a connection
  std::u16string shown;   // the name reported
  DWORD jobs = 0;
};

// Builds the view for a local printer when c is empty, or for a connection to it otherwise. A
// connection is reported under its own name and as a network printer, although its record is that
// of the local queue.
PrinterView ViewOf(std::shared_ptr<const PrinterRow> r, const std::optional<Connection>& c) {
  PrinterView v;
  v.attributes = r->attributes;
  if (c) {
    v.connection = true;
    v.server = c->server;
    v.shown = c->name;
    v.attributes = (r->attributes & ~PRINTER_ATTRIBUTE_LOCAL) | PRINTER_ATTRIBUTE_NETWORK;
  } else {
    v.shown = r->name;
  }
  // The job count needs r->id, so it has to be taken before r is moved into the view.
  v.jobs = JobCount(r->id);
  v.row = std::move(r);
  return v;
}

// The current user's own settings win over the printer's. Level 2 reports this mixture, while
// levels 8 and 9 of GetPrinterW report the two sources separately.
std::vector<BYTE> EffectiveDevMode(const PrinterRow& r) {
  auto u = UserDevMode(r.id);
  return u.empty() ? r.devmode : u;
}

// Packs the levels that GetPrinterW and EnumPrintersW share. GetPrinterW passes a list of one and
// no count pointer, hence the null test in the default case. A level without a case here fails
// with ERROR_INVALID_LEVEL.
BOOL PackPrinters(const std::vector<PrinterView>& items, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD need,
                  LPDWORD returned) {
  switch (Level) {
    case 1:
      return PackArray<PRINTER_INFO_1W>(items, buf, cb, need, returned,
                                        [](Packer& p, PRINTER_INFO_1W* o, const PrinterView& v) {
                                          o->Flags = PRINTER_ENUM_ICON8;
                                          // The description is the name, driver and location
                                          // joined by commas. A printer "Laser" with driver "Drv"
                                          // and no location gives "Laser,Drv,", as the second
                                          // comma stays.
                                          o->pDescription = p.Str(v.shown + u"," + v.row->driver + u"," +
                                                                  v.row->location);
                                          o->pName = p.Str(v.shown);
                                          o->pComment = p.Str(v.row->comment);
                                        });
    case 2:
      return PackArray<PRINTER_INFO_2W>(
          items, buf, cb, need, returned, [](Packer& p, PRINTER_INFO_2W* o, const PrinterView& v) {
            // A null server name marks a local printer; a connection gives the server it was made
            // to.
            o->pServerName = v.connection ? p.Str(v.server) : nullptr;
            o->pPrinterName = p.Str(v.shown);
            o->pShareName = p.Str(v.row->share);
            o->pPortName = p.Str(v.row->port);
            o->pDriverName = p.Str(v.row->driver);
            o->pComment = p.Str(v.row->comment);
            o->pLocation = p.Str(v.row->location);
            o->pDevMode = p.DevMode(EffectiveDevMode(*v.row));
            o->pSepFile = p.Str(v.row->sep_file);
            o->pPrintProcessor = p.Str(v.row->print_processor);
            o->pDatatype = p.Str(v.row->datatype);
            o->pParameters = p.Str(v.row->parameters);
            o->pSecurityDescriptor = nullptr;
            o->Attributes = v.attributes;
            o->Priority = v.row->priority;
            o->DefaultPriority = v.row->default_priority;
            o->StartTime = v.row->start_time;
            o->UntilTime = v.row->until_time;
            o->Status = v.row->status;
            o->cJobs = v.jobs;
            o->AveragePPM = 0;
          });
    case 4:
      return PackArray<PRINTER_INFO_4W>(items, buf, cb, need, returned,
                                        [](Packer& p, PRINTER_INFO_4W* o, const PrinterView& v) {
                                          o->pPrinterName = p.Str(v.shown);
                                          o->pServerName = v.connection ? p.Str(v.server) : nullptr;
                                          o->Attributes = v.attributes;
                                        });
    case 5:
      return PackArray<PRINTER_INFO_5W>(items, buf, cb, need, returned,
                                        [](Packer& p, PRINTER_INFO_5W* o, const PrinterView& v) {
                                          o->pPrinterName = p.Str(v.shown);
                                          o->pPortName = p.Str(v.row->port);
                                          o->Attributes = v.attributes;
                                          o->DeviceNotSelectedTimeout = v.row->dns_timeout;
                                          o->TransmissionRetryTimeout = v.row->retry_timeout;
                                        });
    default:
      if (returned) *returned = 0;
      return Fail(ERROR_INVALID_LEVEL);
  }
}

// Stores the printer's own settings, which serve users who have set none for themselves. The
// length comes from DevModeSize, and a result of 0 means the structure is not usable.
bool SetDevModeColumn(long long id, const DEVMODEW* dm) {
  size_t n = DevModeSize(dm);
  if (!n) return Fail(ERROR_INVALID_PARAMETER);
  SysStmt q("UPDATE spl_printers SET devmode=? WHERE id=?");
  q.BindBlob(1, dm, static_cast<int>(n)).Bind(2, id);
  return q.Step() == SQLITE_DONE ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

// The default printer is a setting per user, so the user's name is part of the key. An empty
// setting means no default.
std::string DefaultKey() { return "spooler.default." + CurrentUser(); }

// Writes a printer's key (inside the caller's transaction); answers the
// registry's error.
DWORD WritePrinterKey(const std::u16string& name, const std::u16string& port, const std::u16string& driver) {
  HKEY key = nullptr;
  // Opens the key if it is already there, so the same call serves a new printer and a changed one.
  if (LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, PrinterKeyPath(name).c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr))
    return static_cast<DWORD>(rc);
  LONG rc = ERROR_SUCCESS;
  // After the first failure the later calls do nothing, so rc keeps the first error and the key is
  // still closed once at the end. The byte count includes the terminating null.
  auto put = [&](const char16_t* value, const std::u16string& text) {
    if (!rc)
      rc = RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  };
  put(u"Name", name);
  put(u"Port", port);
  put(u"Printer Driver", driver);
  RegCloseKey(key);
  return static_cast<DWORD>(rc);
}

}  // namespace

}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

// Checks everything it can before the transaction, then writes the record and the registry key
// together. The driver is called after the commit, and the result is a handle with full access to
// the new printer.
HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE), nullptr;
  EnsureSchema();
  if (pName && *pName && !IsLocalServer(vx::WView(pName))) return Fail(ERROR_INVALID_NAME), nullptr;
  if (Level != 2) return Fail(ERROR_INVALID_LEVEL), nullptr;
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
  if (!pi) return Fail(ERROR_INVALID_PARAMETER), nullptr;
  if (!UserIsAdmin()) return Fail(ERROR_ACCESS_DENIED), nullptr;
  std::u16string name = W(pi->pPrinterName);
  if (!ValidPrinterName(name)) return Fail(ERROR_INVALID_PRINTER_NAME), nullptr;
  std::u16string driver = W(pi->pDriverName);
  {
    SysStmt q("SELECT 1 FROM spl_drivers WHERE name=? AND env=?");
    q.Bind(1, U8(driver)).Bind(2, U8(DefaultEnvironment()));
    int found = q.Step();
    // A failed query is reported as a store error, so trouble with the database is not mistaken
    // for a driver that is not installed.
    if (found != SQLITE_ROW && found != SQLITE_DONE) return Fail(StoreError()), nullptr;
    if (driver.empty() || found != SQLITE_ROW) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER), nullptr;
  }
  std::u16string port = W(pi->pPortName);
  if (port.empty() || !EnsurePort(port)) return Fail(ERROR_UNKNOWN_PORT), nullptr;
  // Stays 0 when the caller gives no settings. That binds a null below and later asks the driver
  // for its defaults. Settings that are given but malformed fail here, before anything is written.
  size_t dm_size = 0;
  if (pi->pDevMode && !(dm_size = DevModeSize(pi->pDevMode))) return Fail(ERROR_INVALID_PARAMETER), nullptr;
  {
    vx::SysDbTxn txn;
    if (!txn.ok()) return Fail(StoreError()), nullptr;
    // The name is looked up inside the transaction, so the check and the insert belong to the same
    // change.
    if (FindPrinterId(name)) return Fail(ERROR_PRINTER_ALREADY_EXISTS), nullptr;
    vx::SysStmt q(
        "INSERT INTO spl_printers(name, share_name, port_name, driver_name, comment, location, devmode, sep_file, "
        "print_processor, datatype, parameters, attributes, priority, default_priority, start_time, until_time, "
        "status) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)");
    q.Bind(1, U8(name)).Bind(2, U8(pi->pShareName)).Bind(3, U8(port)).Bind(4, U8(driver));
    q.Bind(5, U8(pi->pComment)).Bind(6, U8(pi->pLocation));
    if (dm_size)
      q.BindBlob(7, pi->pDevMode, static_cast<int>(dm_size));
    else
      q.BindNull(7);
    q.Bind(8, U8(pi->pSepFile));
    // A missing or empty print processor becomes "winprint", and the datatype below becomes "RAW"
    // in the same way.
    q.Bind(9, pi->pPrintProcessor && *pi->pPrintProcessor ? U8(pi->pPrintProcessor) : std::string("winprint"));
    q.Bind(10, pi->pDatatype && *pi->pDatatype ? U8(pi->pDatatype) : std::string("RAW"));
    q.Bind(11, U8(pi->pParameters));
    // The stored record is that of a local printer whatever the caller says. Shared and network
    // (0x18) becomes shared and local (0x48). ViewOf turns the bits round again for a connection.
    DWORD attrs = (pi->Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
    // A priority of 0 is stored as 1, while a default priority of 0 is kept as given.
    q.Bind(12, attrs).Bind(13, pi->Priority ? pi->Priority : 1).Bind(14, pi->DefaultPriority);
    q.Bind(15, pi->StartTime).Bind(16, pi->UntilTime);
    if (q.Step() != SQLITE_DONE) return Fail(ERROR_PRINTER_ALREADY_EXISTS), nullptr;
    // The printer and its key come as one.
    vx::SysDbStep("printer-add");
    // Leaving before the commit means the inserted record is not kept without its key.
    if (DWORD e = WritePrinterKey(name, port, driver)) return Fail(e), nullptr;
    if (!txn.Commit()) return Fail(StoreError()), nullptr;
  }
  long long id = *FindPrinterId(name);
  // The driver sets the new printer up, then gives its default settings
  // when the installer gave none.
  SendPrinterEvent(name, driver, PRINTER_EVENT_INITIALIZE, 0);
  if (!dm_size) {
    auto dm = DriverDefaultDevMode(name, driver);
    if (!dm.empty()) {
      // The null test leaves settings alone that were stored since the insert, for example while
      // the driver handled the initialize event.
      vx::SysStmt q("UPDATE spl_printers SET devmode=? WHERE id=? AND devmode IS NULL");
      q.BindBlob(1, dm.data(), static_cast<int>(dm.size())).Bind(2, id);
      q.Step();
    }
  }
  // Full access includes administering the printer, which OpenByName grants to administrators
  // only; the caller was checked for that above.
  PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  // OpenByName has already set the last error when it fails, so nothing is added here.
  if (!OpenByName(name.c_str(), &h, &d)) return nullptr;
  // Clears an error that one of the earlier steps may have left, since the call has succeeded.
  SetLastError(ERROR_SUCCESS);
  return h;
}

// Tells the driver, drops printed jobs, then removes the printer or marks it for removal. TRUE can
// therefore mean that the printer is still there until its queued jobs are done.
BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  // Either right is enough: administering the printer or the standard DELETE right.
  if (!(h->access & (PRINTER_ACCESS_ADMINISTER | DELETE))) return Fail(ERROR_ACCESS_DENIED);
  // A connection handle carries the id of the queue behind it, so without this test closing down a
  // connection could delete the printer itself. DeletePrinterConnectionW is the call for
  // connections.
  if (h->connection) return Fail(ERROR_INVALID_HANDLE);
  // The record is read first because its name and driver are needed for the event and, after the
  // row may be gone, for the connections and the default.
  auto row = LoadPrinter(h->printer_id);
  if (!row) return Fail(ERROR_INVALID_HANDLE);
  SendPrinterEvent(row->name, row->driver, PRINTER_EVENT_DELETE, 0);
  DropPrintedJobs(h->printer_id);
  {
    // The printer goes with its key, its connections and its place as the
    // default, all at once.
    vx::SysDbTxn txn;
    if (!txn.ok()) return Fail(StoreError());
    // Printed jobs were dropped above, so they do not hold the printer back. Counting inside the
    // transaction ties the choice between marking and removing to the change it leads to.
    if (JobCount(h->printer_id)) {
      // Queued jobs still print; the printer (and its key) goes when the
      // last one has left.
      vx::SysStmt q("UPDATE spl_printers SET status=status|? WHERE id=?");
      // The bit is added to the status, so a paused printer stays paused while it waits for
      // deletion.
      q.Bind(1, PRINTER_STATUS_PENDING_DELETION).Bind(2, h->printer_id);
      if (q.Step() != SQLITE_DONE) return Fail(StoreError());
    } else if (DWORD e = RemovePrinterRecord(h->printer_id, row->name)) {
      return Fail(e);
    }
    // Connections go at once even when the printer is only marked. They are found by the printer's
    // own name, which is what AddPrinterConnectionW stores as the queue.
    vx::SysStmt c("DELETE FROM spl_connections WHERE queue=?");
    c.Bind(1, U8(row->name));
    if (c.Step() != SQLITE_DONE) return Fail(StoreError());
    if (EqualsNoCaseAscii(vx::SysSetting(DefaultKey(), ""), U8(row->name)) && !vx::SetSysSetting(DefaultKey(), ""))
      return Fail(StoreError());
    if (!txn.Commit()) return Fail(StoreError());
  }
  return TRUE;
}

// Levels 7, 8 and 9 are packed here because EnumPrintersW does not offer them; the others go
// through PackPrinters.
BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  auto row = LoadPrinter(h->printer_id);
  if (!row) return Fail(ERROR_INVALID_HANDLE);
  std::optional<Connection> conn;
  // The connection is rebuilt from the handle, so the printer is reported under the name it was
  // opened by and not under the queue's own name.
  if (h->connection) conn = Connection{h->name, h->server, row->name};
  PrinterView v = ViewOf(row, conn);
  switch (Level) {
    case 7:
      return PackOne<PRINTER_INFO_7W>(v, pPrinter, cbBuf, pcbNeeded, [](Packer&, PRINTER_INFO_7W* o, auto&) {
        o->pszObjectGUID = nullptr;
        // Answers that the printer is not published in a directory, which matches level 7 of
        // SetPrinterW doing nothing.
        o->dwAction = DSPRINT_UNPUBLISH;
      });
    case 8:
      return PackOne<PRINTER_INFO_8W>(v, pPrinter, cbBuf, pcbNeeded,
                                      [](Packer& p, PRINTER_INFO_8W* o, const PrinterView& x) {
                                        // Gives the printer's own settings, without looking at the
                                        // user's.
                                        o->pDevMode = p.DevMode(x.row->devmode);
                                      });
    case 9:
      return PackOne<PRINTER_INFO_9W>(v, pPrinter, cbBuf, pcbNeeded,
                                      [](Packer& p, PRINTER_INFO_9W* o, const PrinterView& x) {
                                        // Gives the user's own settings alone, without falling
                                        // back to the printer's.
                                        o->pDevMode = p.DevMode(UserDevMode(x.row->id));
                                      });
    default:
      return PackPrinters({v}, Level, pPrinter, cbBuf, pcbNeeded, nullptr);
  }
}

// Level 0 carries a command, the other levels carry new data. Changes that can affect waiting
// jobs, such as pausing, resuming or a new port, wake the despooler afterwards.
BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return FALSE;
  auto row = LoadPrinter(h->printer_id);
  if (!row) return Fail(ERROR_INVALID_HANDLE);
  bool admin = (h->access & PRINTER_ACCESS_ADMINISTER) != 0;
  // Level 9 touches nothing but the calling user's own settings, so it is the one level open to
  // handles without the administer right.
  if (Level != 9 && !admin) return Fail(ERROR_ACCESS_DENIED);
  // Commands come before the test for a null buffer, because pausing, resuming and purging need
  // none.
  if (Level == 0) {
    switch (Command) {
      case PRINTER_CONTROL_PAUSE:
      case PRINTER_CONTROL_RESUME: {
        // Changes the paused bit (1) alone. A printer that is paused and waiting for deletion
        // loses the first state on resume and keeps the second.
        vx::SysStmt q(Command == PRINTER_CONTROL_PAUSE ? "UPDATE spl_printers SET status=status|1 WHERE id=?"
                                                       : "UPDATE spl_printers SET status=status&~1 WHERE id=?");
        q.Bind(1, h->printer_id);
        q.Step();
        KickDespooler();
        return TRUE;
      }
      case PRINTER_CONTROL_PURGE:
        // A printer named in "spooler.purge_keeps_jobs" (names separated by
        // commas or semicolons) answers the purge but keeps its jobs, as a
        // printer whose jobs are stuck in the device does.
        if (!NameInList(vx::SysSetting("spooler.purge_keeps_jobs", ""), U8(row->name))) PurgeJobs(h->printer_id);
        return TRUE;
      case PRINTER_CONTROL_SET_STATUS: {
        if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
        DWORD st;
        // The buffer holds a plain DWORD. It is copied out, so pPrinter need not be aligned for
        // one.
        std::memcpy(&st, pPrinter, sizeof st);
        // The given value replaces the whole status, unlike pause and resume, which change one
        // bit.
        vx::SysStmt q("UPDATE spl_printers SET status=? WHERE id=?");
        q.Bind(1, st).Bind(2, h->printer_id);
        q.Step();
        return TRUE;
      }
      default:
        return Fail(ERROR_INVALID_PRINTER_COMMAND);
    }
  }
  if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
  switch (Level) {
    case 2: {
      auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(pPrinter);
      // A missing or empty name, driver or port keeps the present one. The share name, comment,
      // location, separator file and parameters have no such fallback and are taken from the
      // structure, so a caller should start from what GetPrinterW returned.
      std::u16string name = pi->pPrinterName && *pi->pPrinterName ? W(pi->pPrinterName) : row->name;
      if (!ValidPrinterName(name)) return Fail(ERROR_INVALID_PRINTER_NAME);
      std::u16string driver = pi->pDriverName && *pi->pDriverName ? W(pi->pDriverName) : row->driver;
      std::u16string port = pi->pPortName && *pi->pPortName ? W(pi->pPortName) : row->port;
      if (!EnsurePort(port)) return Fail(ERROR_UNKNOWN_PORT);
      {
        vx::SysStmt q("SELECT 1 FROM spl_drivers WHERE name=? AND env=?");
        q.Bind(1, U8(driver)).Bind(2, U8(DefaultEnvironment()));
        if (q.Step() != SQLITE_ROW) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
      }
      size_t dm = 0;
      if (pi->pDevMode && !(dm = DevModeSize(pi->pDevMode))) return Fail(ERROR_INVALID_PARAMETER);
      vx::SysDbTxn txn;
      if (!txn.ok()) return Fail(StoreError());
      // Finding the printer itself under this name is fine, as when the name is unchanged or
      // differs in case. Another printer with that name stops the change.
      if (auto other = FindPrinterId(name); other && *other != h->printer_id)
        return Fail(ERROR_PRINTER_ALREADY_EXISTS);
      vx::SysStmt q(
          "UPDATE spl_printers SET name=?, share_name=?, port_name=?, driver_name=?, comment=?, location=?, "
          "sep_file=?, print_processor=?, datatype=?, parameters=?, attributes=?, priority=?, default_priority=?, "
          "start_time=?, until_time=? WHERE id=?");
      q.Bind(1, U8(name)).Bind(2, U8(pi->pShareName)).Bind(3, U8(port)).Bind(4, U8(driver));
      q.Bind(5, U8(pi->pComment)).Bind(6, U8(pi->pLocation)).Bind(7, U8(pi->pSepFile));
      // An empty print processor or datatype keeps the stored one here, while AddPrinterW puts in
      // fixed defaults.
      q.Bind(8, pi->pPrintProcessor && *pi->pPrintProcessor ? U8(pi->pPrintProcessor) : U8(row->print_processor));
      q.Bind(9, pi->pDatatype && *pi->pDatatype ? U8(pi->pDatatype) : U8(row->datatype));
      q.Bind(10, U8(pi->pParameters));
      q.Bind(11, (pi->Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK);
      q.Bind(12, pi->Priority ? pi->Priority : 1).Bind(13, pi->DefaultPriority);
      q.Bind(14, pi->StartTime).Bind(15, pi->UntilTime).Bind(16, h->printer_id);
      if (q.Step() != SQLITE_DONE) return Fail(ERROR_INVALID_PARAMETER);
      // Without settings from the caller the stored ones stay. They have their own statement so
      // that the main update need not touch the column.
      if (dm) {
        vx::SysStmt d("UPDATE spl_printers SET devmode=? WHERE id=?");
        d.BindBlob(1, pi->pDevMode, static_cast<int>(dm)).Bind(2, h->printer_id);
        d.Step();
      }
      // The key follows the printer's name, port and driver in the same change.
      vx::SysDbStep("printer-set");
      // Registry key names ignore case, so after a rename from "Laser" to "LASER" the same key is
      // simply written again. A really new name needs the old key removed, or it would stay
      // behind.
      if (!EqualsNoCaseAscii(name, row->name))
        if (DWORD e = RemovePrinterKey(row->name)) return Fail(e);
      if (DWORD e = WritePrinterKey(name, port, driver)) return Fail(e);
      if (!txn.Commit()) return Fail(StoreError());
      // The handle follows the rename after the commit. A connection handle keeps the name of its
      // connection, which GetPrinterW reports.
      if (!h->connection) h->name = name;
      KickDespooler();
      return TRUE;
    }
    case 5: {
      auto* pi = reinterpret_cast<PRINTER_INFO_5W*>(pPrinter);
      std::u16string port = pi->pPortName && *pi->pPortName ? W(pi->pPortName) : row->port;
      if (!EnsurePort(port)) return Fail(ERROR_UNKNOWN_PORT);
      // Level 5 changes the port, attributes and two timeouts and leaves the rest of the record
      // alone.
      vx::SysStmt q(
          "UPDATE spl_printers SET port_name=?, attributes=?, dns_timeout=?, retry_timeout=? WHERE id=?");
      q.Bind(1, U8(port)).Bind(2, (pi->Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK);
      q.Bind(3, pi->DeviceNotSelectedTimeout).Bind(4, pi->TransmissionRetryTimeout).Bind(5, h->printer_id);
      q.Step();
      KickDespooler();
      return TRUE;
    }
    case 7:
      // No directory service to publish in: the request is accepted as done.
      return TRUE;
    case 8:
      return SetDevModeColumn(h->printer_id, reinterpret_cast<PRINTER_INFO_8W*>(pPrinter)->pDevMode);
    case 9: {
      const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_9W*>(pPrinter)->pDevMode;
      // A null pointer removes the user's settings, after which EffectiveDevMode falls back to the
      // printer's.
      if (!dm) {
        vx::SysStmt q("DELETE FROM spl_user_devmodes WHERE printer_id=? AND user=?");
        q.Bind(1, h->printer_id).Bind(2, CurrentUser());
        q.Step();
        return TRUE;
      }
      size_t n = DevModeSize(dm);
      if (!n) return Fail(ERROR_INVALID_PARAMETER);
      // A user has one row per printer, so setting again replaces the earlier settings.
      vx::SysStmt q(
          "INSERT INTO spl_user_devmodes(printer_id, user, devmode) VALUES(?,?,?) "
          "ON CONFLICT(printer_id, user) DO UPDATE SET devmode=excluded.devmode");
      q.Bind(1, h->printer_id).Bind(2, CurrentUser()).BindBlob(3, dm, static_cast<int>(n));
      return q.Step() == SQLITE_DONE ? TRUE : Fail(ERROR_INVALID_HANDLE);
    }
    default:
      return Fail(ERROR_INVALID_LEVEL);
  }
}

// Gathers views according to the flags, then packs them at the asked level. The default flag is
// handled alone; with it the other flags are ignored. An empty list is still packed and is not an
// error by itself.
BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  if (Level != 1 && Level != 2 && Level != 4 && Level != 5) return Fail(ERROR_INVALID_LEVEL);
  EnsureSchema();
  std::vector<PrinterView> items;
  // Loaded once, since both the connections flag and the name of another server draw from it.
  std::vector<Connection> conns = LoadConnections();
  auto add_local = [&](bool shared_only) {
    // The list is a temporary, so each record that passes the filter can be moved into its shared
    // view without a copy.
    for (auto& r : LoadPrinters()) {
      if (shared_only && !(r.attributes & PRINTER_ATTRIBUTE_SHARED)) continue;
      items.push_back(ViewOf(std::make_shared<const PrinterRow>(std::move(r)), std::nullopt));
    }
  };
  auto add_connections = [&]() {
    // A connection whose queue can no longer be found is left out.
    for (auto& c : conns)
      if (auto id = FindPrinterId(c.queue))
        if (auto r = LoadPrinter(*id)) items.push_back(ViewOf(r, c));
  };
  if (Flags & PRINTER_ENUM_DEFAULT) {
    std::u16string def = vx::FromUtf8(vx::SysSetting(DefaultKey(), ""));
    if (!def.empty()) {
      // The default may name a connection or a local printer. The connection is tried first, so
      // its own name and attributes are reported. A default that matches neither gives an empty
      // list.
      if (auto c = FindConnection(def)) {
        if (auto id = FindPrinterId(c->queue))
          if (auto r = LoadPrinter(*id)) items.push_back(ViewOf(r, c));
      } else if (auto id = FindPrinterId(def)) {
        if (auto r = LoadPrinter(*id)) items.push_back(ViewOf(r, std::nullopt));
      }
    }
  } else {
    bool named = (Flags & PRINTER_ENUM_NAME) != 0;
    // No name, an empty name and the name of this machine all mean the local server.
    bool local_name = !Name || !*Name || IsLocalServer(vx::WView(Name));
    // The network flag is an alternative here, not an addition: with both local and network set,
    // the shared queues are listed once and not twice.
    if ((Flags & PRINTER_ENUM_LOCAL) || (named && local_name))
      add_local((Flags & PRINTER_ENUM_SHARED) != 0);
    else if (Flags & PRINTER_ENUM_NETWORK)
      add_local(true);  // the network of this one machine: the queues it shares
    if (Flags & PRINTER_ENUM_CONNECTIONS) add_connections();
    if (named && !local_name) {
      // Printers of another server: the connections made to it.
      std::u16string_view want = vx::WView(Name);
      while (!want.empty() && want.front() == u'\\') want.remove_prefix(1);
      // Leading backslashes are dropped on both sides, so a caller may write "\\srv" or "srv".
      // Case does not matter.
      for (auto& c : conns) {
        std::u16string_view srv = c.server;
        while (!srv.empty() && srv.front() == u'\\') srv.remove_prefix(1);
        if (!EqualsNoCaseAscii(srv, want)) continue;
        if (auto id = FindPrinterId(c.queue))
          if (auto r = LoadPrinter(*id)) items.push_back(ViewOf(r, c));
      }
    }
  }
  return PackPrinters(items, Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
}

// Records a connection to a queue of this machine for the current user. The name must have the
// form \\server\queue, and the queue must exist.
BOOL WINAPI AddPrinterConnectionW(LPWSTR pName) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  EnsureSchema();
  std::u16string server, queue;
  if (!pName || !SplitUnc(vx::WView(pName), server, queue)) return Fail(ERROR_INVALID_PRINTER_NAME);
  // The one machine of this system hosts every queue a connection names.
  auto id = FindPrinterId(queue);
  if (!id) return Fail(NotFound());
  auto row = LoadPrinter(*id);
  // Connecting again to the same printer is ignored by the insert and still succeeds. The
  // printer's own name is stored as the queue and not the text typed, so a connection made by
  // share name is found when DeletePrinter looks for it.
  vx::SysStmt q("INSERT OR IGNORE INTO spl_connections(name, server, queue, user) VALUES(?,?,?,?)");
  q.Bind(1, U8(pName)).Bind(2, U8(server)).Bind(3, U8(row->name)).Bind(4, CurrentUser());
  if (q.Step() != SQLITE_DONE) return Fail(StoreError());
  SendPrinterEvent(vx::WView(pName), row->driver, PRINTER_EVENT_ADD_CONNECTION, 0);
  return TRUE;
}

// Tells the driver first, while the connection still exists, and goes on without the event when
// the queue behind it is gone.
BOOL WINAPI DeletePrinterConnectionW(LPWSTR pName) {
  if (SpoolerStopped()) return Fail(RPC_S_SERVER_UNAVAILABLE);
  auto c = pName ? FindConnection(vx::WView(pName)) : std::nullopt;
  if (!c) return Fail(NotFound());
  if (auto id = FindPrinterId(c->queue))
    if (auto row = LoadPrinter(*id)) SendPrinterEvent(c->name, row->driver, PRINTER_EVENT_DELETE_CONNECTION, 0);
  vx::SysStmt q("DELETE FROM spl_connections WHERE name=?");
  q.Bind(1, U8(c->name));
  q.Step();
  // A default that named this connection is cleared, so it does not point to something that no
  // longer exists.
  if (EqualsNoCaseAscii(vx::SysSetting(DefaultKey(), ""), U8(c->name))) vx::SetSysSetting(DefaultKey(), "");
  return TRUE;
}

// Sizes are in characters and include the terminating null: "Laser" needs 6. The same count is
// written back on success and when the buffer is too small.
BOOL WINAPI GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer) {
  if (!pcchBuffer) return Fail(ERROR_INVALID_PARAMETER);
  EnsureSchema();
  std::u16string def = vx::FromUtf8(vx::SysSetting(DefaultKey(), ""));
  // The setting is only a name, so it is checked against the present connections and printers. A
  // default whose printer has gone counts as no default.
  bool exists = !def.empty() && (FindConnection(def) || FindPrinterId(def));
  if (!exists) return Fail(ERROR_FILE_NOT_FOUND);
  DWORD need = static_cast<DWORD>(def.size() + 1);
  if (!pszBuffer || *pcchBuffer < need) {
    *pcchBuffer = need;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(pszBuffer, def.c_str(), need * sizeof(WCHAR));
  *pcchBuffer = need;
  return TRUE;
}

// Stores the name as the printer or connection itself spells it, so a share name or another case
// given by the caller is not what gets saved.
BOOL WINAPI SetDefaultPrinterW(LPCWSTR pszPrinter) {
  EnsureSchema();
  std::u16string name;
  // Without a name the first printer of the list becomes the default, and the call fails if there
  // is none.
  if (!pszPrinter || !*pszPrinter) {
    auto all = LoadPrinters();
    if (all.empty()) return Fail(ERROR_INVALID_PRINTER_NAME);
    name = all.front().name;
  } else if (auto c = FindConnection(vx::WView(pszPrinter))) {
    name = c->name;
  } else if (auto id = FindPrinterId(vx::WView(pszPrinter))) {
    name = PrinterName(*id);
  } else {
    return Fail(ERROR_INVALID_PRINTER_NAME);
  }
  return vx::SetSysSetting(DefaultKey(), U8(name)) ? TRUE : Fail(StoreError());
}

}  // extern "C"
