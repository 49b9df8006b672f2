// The program framework: a sample program run as a process on answers left
// in the system root, and the string and text-file classes the installer
// programs read their files with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "afxwin.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"

namespace {

std::u16string SamplePath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string p(self, n > 0 ? static_cast<size_t>(n) : 0);
  return vx::WindowsPath(p.substr(0, p.rfind('/')) + "/programs/vx_afx_sample") + u".exe";
}

DWORD RunSample(const std::u16string& args) {
  std::u16string cmd = u"\"" + SamplePath() + u"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 9999;
  CloseHandle(pi.hThread);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 9999;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return code;
}

class AfxProgram : public ::testing::Test {
 protected:
  void SetUp() override { vx::SetSysSetting("nls.acp", "932"); }
  vx::test::TempSysRoot root_;
};

// Japanese text goes through the dialog both ways in the program's code
// page; the command line reaches ParseParam argument by argument; the exit
// code is the one ExitInstance answers.
TEST_F(AfxProgram, SampleRunsOnAnswersInTheRoot) {
  vx::ui::AnswerDialogInRoot({"text 1001 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "text 1002 42", "check 1003 1",
                              "press 1"});
  vx::ui::AnswerMessageBoxInRoot(IDOK);
  EXPECT_EQ(RunSample(u"/log=\"C:\\a b\\l.txt\" -x name"), 42u);
  EXPECT_EQ(vx::ui::ShownInRoot(),
            (std::vector<std::string>{
                "dialog Sample = 1",
                "box Sample: flag:log=C:\\a b\\l.txt|flag:x|text:name(last) name=93FA967B8CEA shown=8F898AFA "
                "copies=42 colour=1 = 1"}));
}

TEST_F(AfxProgram, RefusedValueKeepsTheDialogAndCancelEnds) {
  // A count that is no number: the program says so and the dialog stays; the
  // script's end then cancels it.
  vx::ui::AnswerDialogInRoot({"text 1002 many", "press 1"});
  vx::ui::AnswerMessageBoxInRoot(IDOK);
  EXPECT_EQ(RunSample(u""), 2u);
  EXPECT_EQ(vx::ui::ShownInRoot(),
            (std::vector<std::string>{"box Sample: Please enter an integer. = 1", "dialog Sample = 2"}));
}

TEST(AfxString, EditsAndFormats) {
  vx::test::TempSysRoot root;
  vx::SetSysSetting("nls.acp", "932");
  CString s = "  Vordex Printer  ";
  s.Trim();
  EXPECT_EQ(s, "Vordex Printer");
  EXPECT_EQ(s.Find("Printer"), 7);
  EXPECT_EQ(s.Find('x', 6), -1);
  EXPECT_EQ(s.ReverseFind('r'), 13);
  EXPECT_EQ(s.Left(6), "Vordex");
  EXPECT_EQ(s.Right(7), "Printer");
  EXPECT_EQ(s.Mid(7, 3), "Pri");
  EXPECT_EQ(s.Mid(40), "");
  EXPECT_EQ(s.CompareNoCase("VORDEX printer"), 0);
  EXPECT_EQ(s.Replace("r", "R"), 3);
  EXPECT_EQ(s, "VoRdex PRinteR");
  // Case changes leave a double-byte character's second byte alone.
  CString dbcs = "\x83\x61" "a";
  dbcs.MakeUpper();
  EXPECT_EQ(dbcs, "\x83\x61" "A");
  CString f;
  f.Format("%s(%d)", "P", 100);
  EXPECT_EQ(f, "P(100)");
  char* buf = f.GetBuffer(32);
  std::snprintf(buf, 32, "%s", "abc");
  f.ReleaseBuffer();
  EXPECT_EQ(f.GetLength(), 3);
}

TEST(AfxFile, TextLinesEndWithCarriageReturnAndLineFeed) {
  vx::test::TempSysRoot root;
  CStdioFile out;
  ASSERT_TRUE(out.Open("C:\\t.ini", CFile::modeCreate | CFile::modeWrite | CFile::typeText));
  out.WriteString("[A]\nk=v\n");
  out.WriteString("last");
  out.Close();
  std::ifstream raw(vx::SysRootDriveC() + "/t.ini", std::ios::binary);
  std::stringstream bytes;
  bytes << raw.rdbuf();
  EXPECT_EQ(bytes.str(), "[A]\r\nk=v\r\nlast");
  CStdioFile in;
  ASSERT_TRUE(in.Open("C:\\t.ini", CFile::modeRead | CFile::typeText));
  std::vector<std::string> lines;
  CString line;
  while (in.ReadString(line)) lines.push_back(line.str());
  EXPECT_EQ(lines, (std::vector<std::string>{"[A]", "k=v", "last"}));
  EXPECT_FALSE(in.Open("C:\\missing.ini", CFile::modeRead));
}

}  // namespace
