// What stands for starting programs: a program (or a test) installs a
// handler that sees each start and answers it: run the program for real,
// fail the start with an error, or stand in for the child without running
// anything.  Without a handler every start runs the program.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../processthreadsapi.h"
#include "../winnt.h"

namespace vx {

struct ProcessStart {
  std::u16string application;   // as given; empty when none was
  std::u16string command_line;  // the exact text the child would see
  std::u16string directory;     // as given; empty: the caller's
  DWORD creation_flags = 0;
  bool show_given = false;      // STARTF_USESHOWWINDOW was set
  WORD show = 0;
  std::u16string user;          // CreateProcessWithLogonW: the account; empty: the caller's
  std::u16string user_sid;      // with `user`: the account's SID; the child then runs as that account
  bool elevated = false;        // started elevated ("runas"): its token holds Administrators enabled
};

struct StartAnswer {
  enum class Kind { kRun, kFail, kStandIn };
  Kind kind = Kind::kRun;
  DWORD error = 0;                 // kFail: the start's error
  DWORD exit_code = 0;             // kStandIn without a body: its exit code
  std::function<DWORD()> body;     // kStandIn: the child's life, run on a thread

  static StartAnswer Run() { return {}; }
  static StartAnswer Fail(DWORD error) { return {Kind::kFail, error, 0, {}}; }
  // A child that ends at once with `exit_code`, or runs `body` on a thread of
  // this process and ends with its answer (TerminateProcess ends it sooner).
  static StartAnswer StandIn(DWORD exit_code, std::function<DWORD()> body = {}) {
    return {Kind::kStandIn, 0, exit_code, std::move(body)};
  }
};

using ProcessStartHandler = std::function<StartAnswer(const ProcessStart&)>;
// An empty function removes the handler.
void SetProcessStartHandler(ProcessStartHandler handler);

// Starts a program as CreateProcessW does (the start handler sees it
// first), with the account and elevation the start names; the child's
// process and thread handles come back in `info`.
BOOL StartProcess(const ProcessStart& start, LPPROCESS_INFORMATION info);

// What stands for the machine's logon.  CreateProcessWithLogonW asks the
// handler whether the account may log on with the password, which the
// handler must neither keep nor write anywhere; it answers 0 to go on, or
// the error the start fails with (ERROR_LOGON_FAILURE, ERROR_ACCESS_DENIED,
// ...).  Without a handler an account logs on only when it was added with
// AddLogonAccount and the password matches (else ERROR_LOGON_FAILURE).  A
// program started under an added account runs as it (its user name, SID,
// HKEY_CURRENT_USER and profile), and so do its children.
struct LogonRequest {
  std::u16string user;
  std::u16string domain;
  std::u16string_view password;
  DWORD logon_flags = 0;
};
using LogonHandler = std::function<DWORD(const LogonRequest&)>;
void SetLogonHandler(LogonHandler handler);

// An account of the system root that programs can be started under: its
// name (compared without case), SID text and password.  The root keeps the
// SID, a random salt and a key derived from the password, never the
// password.  Adding a known name again replaces it.
bool AddLogonAccount(const std::u16string& name, const std::string& sid, std::u16string_view password);
// The SID text of an added account; empty when there is none of that name.
std::string LogonAccountSid(const std::u16string& name);
// 0 when the added account `name` logs on with `password`, else
// ERROR_LOGON_FAILURE.
DWORD CheckLogonAccount(const std::u16string& name, std::u16string_view password);

// Splits a command line into arguments by the rules Windows programs use
// (the first word ends at white space or its closing quote; later words take
// 2n backslashes before a quote as n and the quote as a delimiter, 2n+1 as
// n and a literal quote, and "" inside quotes as a quote).
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

}  // namespace vx
