// What stands for the shell's document opener and the help viewer: a program
// (or a test) installs a handler that decides what an "open" or a help
// request does.  Nothing is started by the platform itself.
#pragma once
#include <functional>
#include <string>

#include "../windef.h"

namespace vx {

struct ShellRequest {
  HWND window;
  std::u16string verb;  // empty when none was given
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  int show;
};
// Answers what ShellExecuteW answers (above 32 for success).  An empty
// function removes the handler.
using ShellExecuteHandler = std::function<INT_PTR(const ShellRequest&)>;
void SetShellExecuteHandler(ShellExecuteHandler handler);

struct HelpRequest {
  HWND window;
  std::u16string file;
  UINT command;
  ULONG_PTR data;
};
using WinHelpHandler = std::function<BOOL(const HelpRequest&)>;
void SetWinHelpHandler(WinHelpHandler handler);

// The consent a user gives to start a program elevated (ShellExecuteEx with
// "runas"): true lets it start.  Without a handler the system root's setting
// "shell.elevation" decides: "deny" refuses, anything else consents.  When
// the settings "shell.elevation.user" and "shell.elevation.sid" name an
// administrator's account, that account consents for the user and the
// program runs as it (its own user name, SID, HKEY_CURRENT_USER, profile).
using ElevationHandler = std::function<bool(const ShellRequest&)>;
void SetElevationHandler(ElevationHandler handler);

}  // namespace vx
