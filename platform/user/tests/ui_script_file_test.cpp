// A program started as a process takes its message-box answers from the
// script file its starter names and records what it showed in the record
// file, escaped one box a line.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ui_fixture.h"
#include "vx/paths.h"
#include "vx/text.h"

namespace {

using vx::test::UiTest;

std::string ProgramDir() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string p(self, n > 0 ? static_cast<size_t>(n) : 0);
  return p.substr(0, p.rfind('/')) + "/programs";
}

DWORD RunPeer(const std::string& script, const std::string& folder, std::string* record) {
  std::ofstream(folder + "/script.txt") << script;
  setenv("VX_UI_SCRIPT", (folder + "/script.txt").c_str(), 1);
  setenv("VX_UI_RECORD", (folder + "/record.txt").c_str(), 1);
  std::u16string line = u"\"" + vx::WindowsPath(ProgramDir() + "/vx_box_peer") + u"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  unsetenv("VX_UI_SCRIPT");
  unsetenv("VX_UI_RECORD");
  if (!ok) return 0xFFFFFFFF;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::ifstream in(folder + "/record.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  *record = s.str();
  return code;
}

TEST_F(UiTest, ProcessTakesItsAnswersFromTheScriptFile) {
  const std::string folder = root_.path();
  std::string record;
  EXPECT_EQ(RunPeer("box 6\nbox 1\n", folder, &record), 601u);
  EXPECT_EQ(record,
            "box\tPeer\t36\t6\tGo on?\\nReally\n"
            "box\tPeer\t1\t1\tDone\\tnow\n");
  // Without answers the boxes take No and Cancel, as in this process.
  EXPECT_EQ(RunPeer("", folder, &record), 702u);
  // This process keeps its own script.
  EXPECT_EQ(getenv("VX_UI_SCRIPT"), nullptr);
}

}  // namespace
