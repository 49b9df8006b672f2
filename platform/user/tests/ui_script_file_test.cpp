// A program started as a process takes its message-box answers from the
// script file its starter names and records what it showed in the record
// file, escaped one box a line.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "scripted_run.h"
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

TEST_F(UiTest, ProcessTakesItsAnswersFromTheScriptFile) {
  const std::u16string peer = u"\"" + vx::WindowsPath(ProgramDir() + "/vx_box_peer") + u"\"";
  vx::test::ScriptedRun run = vx::test::RunScripted(peer, "box 6\nbox 1\n", root_.path());
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 601u);
  EXPECT_EQ(run.record,
            "box\tPeer\t36\t6\tGo on?\\nReally\n"
            "box\tPeer\t1\t1\tDone\\tnow\n");
  ASSERT_EQ(run.boxes.size(), 2u);
  EXPECT_EQ(run.boxes[0].text, "Go on?\nReally");
  EXPECT_EQ(run.boxes[1].answer, IDOK);
  // Without answers the boxes take No and Cancel, as in this process.
  EXPECT_EQ(vx::test::RunScripted(peer, "", root_.path()).exitCode, 702u);
  // This process keeps its own script.
  EXPECT_EQ(getenv("VX_UI_SCRIPT"), nullptr);
}

}  // namespace
