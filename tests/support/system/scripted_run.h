// Runs a program as a process with a user-interface script (VX_UI_SCRIPT)
// and reads back the message boxes and dialogs it showed (VX_UI_RECORD).
#pragma once
#include <string>
#include <vector>

#include "windows.h"

namespace vx::test {

struct ShownBox {
  std::string caption, text;  // UTF-8, unescaped
  unsigned type = 0;
  int answer = 0;
};

struct ScriptedRun {
  bool started = false;
  DWORD exitCode = 0;
  std::string record;  // the record file as written
  std::vector<ShownBox> boxes;
};

// Starts `commandLine` (its first word the program), with the script's
// lines in `folder`/ui-script.txt and the record in `folder`/ui-record.txt,
// and waits for it to end.
ScriptedRun RunScripted(const std::u16string& commandLine, const std::string& script, const std::string& folder);

}  // namespace vx::test
