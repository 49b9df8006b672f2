// The machine's services, kept in the system root so that every process
// sees one state.  A start or stop passes through its pending state for the
// delay the service's behaviour sets, measured on the wall clock.
#include <chrono>

#include "../sysroot/sysdb.h"
#include "vx/kobject.h"
#include "vx/services.h"
#include "vx/text.h"
#include "vx/timescale.h"
#include "windows.h"
#include "winsvc.h"

// Serves the Win32 service calls from a database table with one row for each service, keyed by its
// folded name. A handle carries only that key, or an empty one for the manager, so calls look the
// row up instead of trusting an earlier answer. Starting and stopping check the row and write a
// pending state with a deadline in one transaction. No timer ends the pending state: Settle works
// it out whenever a row is read and does not write it back, so the stored state must not be used
// unsettled.
static_assert(sizeof(SERVICE_STATUS) == 28);

namespace vx::svc {
namespace {

// The spooler is seeded as running (4). INSERT OR IGNORE leaves an existing row alone, so a
// spooler stopped earlier stays stopped when the schema runs again.
const bool kSchema = (SysDbSchema(R"(
CREATE TABLE IF NOT EXISTS services(
  fold TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  state INTEGER NOT NULL,
  until INTEGER NOT NULL DEFAULT 0,
  start_delay INTEGER NOT NULL DEFAULT 0,
  stop_delay INTEGER NOT NULL DEFAULT 0,
  start_error INTEGER NOT NULL DEFAULT 0,
  stop_error INTEGER NOT NULL DEFAULT 0);
INSERT OR IGNORE INTO services(fold, name, state) VALUES('spooler', 'Spooler', 4);
)"),
                      true);

// The system clock's epoch is common to all processes, so a deadline stored by one can be compared
// by another.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Row {
  DWORD state = 0;
  // Milliseconds on the NowMs clock; it matters only in a pending state.
  long long until = 0;
  DWORD start_delay = 0, stop_delay = 0, start_error = 0, stop_error = 0;
};

// A pending state that has run its time is over.
void Settle(Row* r) {
  // With a stop written at 1000 and a deadline of 1150, a read at 1149 still sees the stop pending
  // and one at 1150 sees it stopped. With no delay the very next read is normally past the
  // deadline.
  if ((r->state == SERVICE_START_PENDING || r->state == SERVICE_STOP_PENDING) && NowMs() >= r->until)
    r->state = r->state == SERVICE_START_PENDING ? SERVICE_RUNNING : SERVICE_STOPPED;
}

// The service's row as stored.
// `settled` tells whether the answer stands (a row, or certainly none).
bool ReadStored(const std::string& fold, Row* r, bool* settled = nullptr) {
  (void)kSchema;
  SysStmt q("SELECT state, until, start_delay, stop_delay, start_error, stop_error FROM services WHERE fold=?");
  q.Bind(1, fold);
  const int rc = q.Step();
  // A failed step, such as one on a busy database, also returns false, but must not be remembered
  // as a service that does not exist.
  if (settled) *settled = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (rc != SQLITE_ROW) return false;
  r->state = static_cast<DWORD>(sqlite3_column_int64(q.get(), 0));
  r->until = sqlite3_column_int64(q.get(), 1);
  r->start_delay = static_cast<DWORD>(sqlite3_column_int64(q.get(), 2));
  r->stop_delay = static_cast<DWORD>(sqlite3_column_int64(q.get(), 3));
  r->start_error = static_cast<DWORD>(sqlite3_column_int64(q.get(), 4));
  r->stop_error = static_cast<DWORD>(sqlite3_column_int64(q.get(), 5));
  return true;
}

// The service's row with a pending state that has run its time settled.
bool Read(const std::string& fold, Row* r) {
  if (!ReadStored(fold, r)) return false;
  Settle(r);
  return true;
}

// Same, for the state asked at every spooler call: the row last read is
// kept while nothing in the database changed (outside transactions, whose
// writes may be rolled back).
bool ReadKept(const std::string& fold, Row* r) {
  thread_local struct {
    SysDbKept kept;
    std::string fold;
    bool found = false;
    Row row;
  } t_kept;
  bool keep = false;
  // Each thread keeps one row only, so asking for another name reads the database again.
  if (!t_kept.kept.Holds(&keep) || !keep || t_kept.fold != fold) {
    Row stored;
    bool settled = false;
    const bool found = ReadStored(fold, &stored, &settled);
    // This answer may not be kept, so the mark is dropped and the next call has to read again.
    if (!keep || !settled) {
      t_kept.kept = SysDbKept{};
      *r = stored;
      Settle(r);
      return found;
    }
    t_kept.fold = fold;
    t_kept.found = found;
    // The row is kept unsettled and settled in a copy on each call. A kept pending state therefore
    // still ends on time, although the database has not changed.
    t_kept.row = stored;
  }
  if (!t_kept.found) return false;
  *r = t_kept.row;
  Settle(r);
  return true;
}

bool SetState(const std::string& fold, DWORD state, DWORD delay_ms) {
  SysStmt q("UPDATE services SET state=?, until=? WHERE fold=?");
  // The deadline is fixed when the change is written, so altering the delays later does not move a
  // start or stop already under way.
  q.Bind(1, state).Bind(2, NowMs() + ScaledMilliseconds(delay_ms)).Bind(3, fold);
  return q.Step() == SQLITE_DONE;
}

class Handle : public KObject {
 public:
  explicit Handle(std::string f) : fold(std::move(f)) {}
  std::string fold;  // empty for the manager
};

std::shared_ptr<Handle> Get(SC_HANDLE h, bool service) {
  auto p = ObjectAs<Handle>(reinterpret_cast<HANDLE>(h));
  // The test works both ways: a manager handle is refused where a service is wanted, and a service
  // handle where the manager is.
  if (!p || p->fold.empty() == service) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return p;
}

std::string FoldOf(std::u16string_view name) { return ToUtf8(FoldAscii(name)); }

void Fill(DWORD state, LPSERVICE_STATUS st) {
  *st = {};
  st->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  st->dwCurrentState = state;
  st->dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  // The hint is a fixed 2000 ms for either pending state, not the service's own delay.
  st->dwWaitHint = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING ? 2000 : 0;
}

BOOL Fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

}  // namespace
}  // namespace vx::svc

namespace vx {

bool SetServiceBehaviour(const std::u16string& name, const ServiceBehaviour& b) {
  (void)svc::kSchema;
  // A new service begins stopped (1). For a known one only the delays and errors are replaced; its
  // state and any running deadline stay.
  SysStmt q(
      "INSERT INTO services(fold, name, state, start_delay, stop_delay, start_error, stop_error) "
      "VALUES(?, ?, 1, ?, ?, ?, ?) ON CONFLICT(fold) DO UPDATE SET start_delay=excluded.start_delay, "
      "stop_delay=excluded.stop_delay, start_error=excluded.start_error, stop_error=excluded.stop_error");
  q.Bind(1, svc::FoldOf(name)).Bind(2, ToUtf8(name)).Bind(3, b.start_delay_ms).Bind(4, b.stop_delay_ms);
  q.Bind(5, b.start_error).Bind(6, b.stop_error);
  return q.Step() == SQLITE_DONE;
}

DWORD ServiceState(const std::u16string& name) {
  svc::Row r;
  // 0 is none of the Win32 service states, so it can stand for an unknown service.
  return svc::ReadKept(svc::FoldOf(name), &r) ? r.state : 0;
}

}  // namespace vx

using vx::svc::Fail;

extern "C" SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR machine, LPCWSTR, DWORD) {
  if (machine && *machine) {
    std::u16string_view m = vx::WView(machine);
    while (!m.empty() && m.front() == u'\\') m.remove_prefix(1);
    WCHAR own[64];
    DWORD n = 64;
    if (!GetComputerNameW(own, &n) || !vx::EqualsNoCaseAscii(m, own)) {
      SetLastError(ERROR_INVALID_COMPUTERNAME);
      return nullptr;
    }
  }
  return reinterpret_cast<SC_HANDLE>(vx::NewHandle(std::make_shared<vx::svc::Handle>("")));
}

extern "C" SC_HANDLE WINAPI OpenSCManagerA(LPCSTR machine, LPCSTR, DWORD access) {
  const std::u16string m = machine ? vx::FromAnsi(machine) : std::u16string();
  return OpenSCManagerW(machine ? m.c_str() : nullptr, nullptr, access);
}

extern "C" SC_HANDLE WINAPI OpenServiceW(SC_HANDLE scm, LPCWSTR name, DWORD) {
  if (!vx::svc::Get(scm, false)) return nullptr;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  vx::svc::Row r;
  const std::string fold = vx::svc::FoldOf(vx::WView(name));
  // The row is read only to prove that the service exists; the state found is not kept in the
  // handle.
  if (!vx::svc::Read(fold, &r)) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return reinterpret_cast<SC_HANDLE>(vx::NewHandle(std::make_shared<vx::svc::Handle>(fold)));
}

extern "C" SC_HANDLE WINAPI OpenServiceA(SC_HANDLE scm, LPCSTR name, DWORD access) {
  const std::u16string n = name ? vx::FromAnsi(name) : std::u16string();
  return OpenServiceW(scm, name ? n.c_str() : nullptr, access);
}

extern "C" BOOL WINAPI CloseServiceHandle(SC_HANDLE h) {
  // Both kinds of handle are closed here, so the type is checked directly and not through Get,
  // which accepts one kind at a time.
  if (!vx::ObjectAs<vx::svc::Handle>(reinterpret_cast<HANDLE>(h))) return Fail(ERROR_INVALID_HANDLE);
  return vx::CloseKHandle(reinterpret_cast<HANDLE>(h));
}

extern "C" BOOL WINAPI StartServiceW(SC_HANDLE h, DWORD, LPCWSTR*) {
  auto s = vx::svc::Get(h, true);
  if (!s) return FALSE;
  // The read and the update share a transaction, so that the state tested is the one replaced. The
  // early returns leave without a commit.
  vx::SysDbTxn txn;
  vx::svc::Row r;
  if (!txn.ok() || !vx::svc::Read(s->fold, &r)) return Fail(ERROR_SERVICE_DOES_NOT_EXIST);
  // Pending states end here too, so a service that is still stopping cannot be started yet.
  if (r.state != SERVICE_STOPPED) return Fail(ERROR_SERVICE_ALREADY_RUNNING);
  if (r.start_error) return Fail(r.start_error);
  if (!vx::svc::SetState(s->fold, SERVICE_START_PENDING, r.start_delay) || !txn.Commit())
    return Fail(ERROR_GEN_FAILURE);
  return TRUE;
}

extern "C" BOOL WINAPI StartServiceA(SC_HANDLE h, DWORD, LPCSTR*) { return StartServiceW(h, 0, nullptr); }

extern "C" BOOL WINAPI ControlService(SC_HANDLE h, DWORD control, LPSERVICE_STATUS st) {
  auto s = vx::svc::Get(h, true);
  if (!s) return FALSE;
  if (!st) return Fail(ERROR_INVALID_PARAMETER);
  vx::SysDbTxn txn;
  vx::svc::Row r;
  if (!txn.ok() || !vx::svc::Read(s->fold, &r)) return Fail(ERROR_SERVICE_DOES_NOT_EXIST);
  if (control == SERVICE_CONTROL_INTERROGATE) {
    vx::svc::Fill(r.state, st);
    return TRUE;
  }
  if (control != SERVICE_CONTROL_STOP) return Fail(ERROR_INVALID_PARAMETER);
  if (r.state == SERVICE_STOPPED) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  // A configured error is returned before anything is written, so the service stays in its state.
  if (r.stop_error) return Fail(r.stop_error);
  if (!vx::svc::SetState(s->fold, SERVICE_STOP_PENDING, r.stop_delay) || !txn.Commit())
    return Fail(ERROR_GEN_FAILURE);
  // Reading again lets a stop without delay report SERVICE_STOPPED at once, where the value just
  // written would say it is pending.
  vx::svc::Row now;
  vx::svc::Read(s->fold, &now);
  vx::svc::Fill(now.state, st);
  return TRUE;
}

extern "C" BOOL WINAPI QueryServiceStatus(SC_HANDLE h, LPSERVICE_STATUS st) {
  auto s = vx::svc::Get(h, true);
  if (!s) return FALSE;
  if (!st) return Fail(ERROR_INVALID_PARAMETER);
  vx::svc::Row r;
  if (!vx::svc::Read(s->fold, &r)) return Fail(ERROR_SERVICE_DOES_NOT_EXIST);
  vx::svc::Fill(r.state, st);
  return TRUE;
}
