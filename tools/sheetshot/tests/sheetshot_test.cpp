// sheetshot on a printer of the sample model: a picture of every page of
// both sheets, and a clear error for a printer that does not exist.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "sample_printer.h"
#include "temp_sysroot.h"

namespace {

int RunShot(const std::string& args, const std::string& dir, std::string* output, const std::string& env = "") {
  const std::string out = dir + "/out.txt";
  const int rc = std::system((env + std::string(SHEETSHOT_PROGRAM) + " " + args + " > " + out + " 2>&1").c_str());
  std::ifstream in(out);
  *output = std::string(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool IsPng(const std::string& path) {
  const auto bytes = vx::test::ReadFileBytes(path);
  return bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

TEST(SheetShot, PicturesEveryPageOfBothSheets) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  const std::string dir = env.root().path();
  std::string output;
  ASSERT_EQ(RunShot("--printer Office -o " + dir + "/shot", dir, &output), 0) << output;
  for (const char* line : {"document 1 My Tab ", "document 2 Basics ", "document 8 Other ", "printer 1 Configure ",
                           "printer 2 Settings "})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(IsPng(dir + "/shot-document-" + std::to_string(i) + ".png")) << i;
  for (int i = 1; i <= 2; ++i) EXPECT_TRUE(IsPng(dir + "/shot-printer-" + std::to_string(i) + ".png")) << i;
}

// --open presses a page's button and pictures the popup; a button that
// opens nothing is an error.
TEST(SheetShot, OpensPopupsOfPages) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  const std::string dir = env.root().path();
  std::string output;
  ASSERT_EQ(RunShot("--printer Office -o " + dir + "/shot --open 187:1865 --open 100:1285", dir, &output), 0)
      << output;
  EXPECT_NE(output.find("open 187:1865 " + dir + "/shot-open-187-1865.png"), std::string::npos) << output;
  EXPECT_NE(output.find("open 100:1285 "), std::string::npos) << output;
  EXPECT_TRUE(IsPng(dir + "/shot-open-187-1865.png"));
  EXPECT_TRUE(IsPng(dir + "/shot-open-100-1285.png"));
  if (const char* keep = std::getenv("VX_SHOT_DIR"))
    for (const char* f : {"open-187-1865", "open-100-1285", "document-8", "printer-2", "document-2", "document-3",
                          "document-4", "document-5"})
      if (std::system(("cp " + dir + "/shot-" + f + ".png " + keep).c_str()) != 0) ADD_FAILURE() << f;
  EXPECT_EQ(RunShot("--printer Office -o " + dir + "/shot --open 187:1032", dir, &output), 1);
  EXPECT_NE(output.find("187:1032 opens no popup"), std::string::npos) << output;
  EXPECT_EQ(RunShot("--printer Office -o " + dir + "/shot --open 187", dir, &output), 2);
}

// With --combos every owner-drawn list a page offers is pictured dropped
// down, the list laid over the sheet; lists the page disables are not.
TEST(SheetShot, PicturesTheOpenListsOfEveryPage) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  const std::string dir = env.root().path();
  std::string output;
  ASSERT_EQ(RunShot("--printer Office -o " + dir + "/shot --combos", dir, &output), 0) << output;
  // The Layout page's print type and binding edge; its N-up list waits for
  // its check box.
  for (const char* line : {"document 3 combo 1286 ", "document 3 combo 1046 ", "document 2 combo 1006 "}) {
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  }
  EXPECT_EQ(output.find("document 3 combo 1025 "), std::string::npos) << output;
  EXPECT_TRUE(IsPng(dir + "/shot-document-3-combo-1046.png"));
}

// --click sets up a page before its picture, as a person does, and says
// what each message box told; --open follows a path into the popups a popup
// opens, choosing a tab on the way.  Stapling needs the finisher, which
// --equip installs as an administrator; the printer keeps it.
TEST(SheetShot, SetsUpPagesAndFollowsPathsIntoPopups) {
  vx::test::SamplePrinters env(u"VX-C3020");
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  const std::string dir = env.root().path();
  std::string output;
  ASSERT_EQ(RunShot("--printer Office -o " + dir + "/a --click 110:1026", dir, &output), 0) << output;
  EXPECT_NE(output.find("message \"VX-C Series\": This setting cannot be used: Stapling needs the staple finisher. = "),
            std::string::npos)
      << output;
  // Copy protect on, its mode "Copy Protect"; the Copy Security dialog's
  // Detail tab, and the pattern colour dialog it opens; its password typed
  // in the mode that takes one.
  ASSERT_EQ(RunShot("--printer Office -o " + dir + "/b --equip --click 110:1026 --click 104:1164 --click 104:3175=2 "
                    "--open '104:1166>3177=1' --open '104:1166>3177=1>3201' --open '104:1166>3175=1>3174:a b'",
                    dir, &output),
            0)
      << output;
  EXPECT_NE(output.find("equipped with Finisher"), std::string::npos) << output;
  EXPECT_EQ(output.find("Stapling needs"), std::string::npos) << output;
  for (const char* f : {"b-open-104-1166.png", "b-open-104-1166-3177=1.png", "b-open-104-1166-3201.png",
                        "b-open-104-1166-3174.png"}) {
    EXPECT_NE(output.find("/" + std::string(f)), std::string::npos) << f << "\n" << output;
    EXPECT_TRUE(IsPng(dir + "/" + f)) << f;
  }
  // A path that ends on the page without a popup, or names a control the
  // popup lacks, is an error; so is a model that is not a sample's.
  EXPECT_EQ(RunShot("--printer Office -o " + dir + "/c --open 104:1164", dir, &output), 1);
  EXPECT_NE(output.find("104:1164 opens no popup"), std::string::npos) << output;
  EXPECT_EQ(RunShot("--printer Office -o " + dir + "/c --click 104:1164 --open '104:1166>4242'", dir, &output), 1);
  EXPECT_NE(output.find("104:1166>4242: no control 4242 to use"), std::string::npos) << output;
  for (const char* bad : {"104:1166>", "104:1166=x", "104:0", "104:1166=-1"})
    EXPECT_EQ(RunShot("--printer Office -o " + dir + "/c --open '" + std::string(bad) + "'", dir, &output), 2) << bad;
  EXPECT_EQ(RunShot("--walk --model VX-C9999 -o " + dir + "/c", dir, &output), 2);
  EXPECT_NE(output.find("VX-C9999 is no sample model"), std::string::npos) << output;
}

// --model makes printer "Office" of a sample model in a root that has none
// and keeps using it: what a run set up (here the options --equip
// installed) is there for the next run on that root.
TEST(SheetShot, MakesAPrinterOfASampleModelOnce) {
  vx::test::TempSysRoot root;
  const std::string dir = root.path();
  std::string output;
  ASSERT_EQ(RunShot("--model VX-C5040 -o " + dir + "/a --equip", dir, &output), 0) << output;
  EXPECT_NE(output.find("equipped with Finisher"), std::string::npos) << output;
  EXPECT_TRUE(IsPng(dir + "/a-printer-1.png"));
  ASSERT_EQ(RunShot("--model VX-C5040 -o " + dir + "/b --equip", dir, &output), 0) << output;
  EXPECT_NE(output.find("equipped with \n"), std::string::npos) << output;
  for (const char* both : {"--model VX-C5040 --printer Office", "--model VX-C5040 --model VX-C4030"})
    EXPECT_EQ(RunShot(std::string(both) + " -o " + dir + "/c", dir, &output), 2) << both;
  // The printer made for one model gives no pictures said to be another's.
  EXPECT_EQ(RunShot("--model VX-M3020 -o " + dir + "/d", dir, &output), 1) << output;
  EXPECT_NE(output.find("is a VX-C5040, not a VX-M3020"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(dir + "/d-document-1.png"));
}

// A setting stored as the printing preferences meets the printer as an
// administrator left it later: the stapling stored while the finisher was
// there is given up with a word when the document sheet opens again, the
// portrait sheet from the preferences and the landscape one from what they
// give an application.  An option the Configure page does not have is an
// error.
TEST(SheetShot, StoresPreferencesAndTakesAnOptionAway) {
  vx::test::TempSysRoot root;
  const std::string dir = root.path();
  std::string output;
  ASSERT_EQ(RunShot("--model VX-C4030 -o " + dir + "/a --equip --store --click 110:1026", dir, &output), 0) << output;
  EXPECT_NE(output.find("stored the document sheet's settings"), std::string::npos) << output;
  ASSERT_EQ(RunShot("--model VX-C4030 -o " + dir + "/b", dir, &output), 0) << output;
  EXPECT_EQ(output.find("message "), std::string::npos) << output;
  const std::string told = "message \"VX-C Series\": This setting cannot be used: Stapling needs the staple finisher.";
  ASSERT_EQ(RunShot("--model VX-C4030 -o " + dir + "/c --without Finisher", dir, &output), 0) << output;
  EXPECT_NE(output.find("without Finisher\n"), std::string::npos) << output;
  EXPECT_NE(output.find(told), std::string::npos) << output;
  ASSERT_EQ(RunShot("--model VX-C4030 -o " + dir + "/d --landscape", dir, &output), 0) << output;
  EXPECT_NE(output.find(told), std::string::npos) << output;
  // Left with OK, the sheet stores the stapling given up: said no more.
  ASSERT_EQ(RunShot("--model VX-C4030 -o " + dir + "/e --store", dir, &output), 0) << output;
  ASSERT_EQ(RunShot("--model VX-C4030 -o " + dir + "/f", dir, &output), 0) << output;
  EXPECT_EQ(output.find("message "), std::string::npos) << output;
  EXPECT_EQ(RunShot("--model VX-C4030 -o " + dir + "/g --without Sidecar", dir, &output), 1);
  EXPECT_NE(output.find("the Configure page cannot take away Sidecar"), std::string::npos) << output;
}

TEST(SheetShot, NamesAMissingPrinter) {
  vx::test::TempSysRoot root;
  std::string output;
  EXPECT_EQ(RunShot("--printer Nowhere -o " + root.path() + "/shot", root.path(), &output), 1);
  EXPECT_NE(output.find("no printer Nowhere"), std::string::npos) << output;
  EXPECT_EQ(RunShot("--printer Nowhere", root.path(), &output), 2);
}

// Processes whose command line holds `word` (as one of its arguments).
std::vector<pid_t> ProcessesWith(const std::string& word) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "cmdline", std::ios::binary);
    const std::string line(std::istreambuf_iterator<char>(in), {});
    if (line.find(std::string(1, '\0') + word + '\0') != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

// The walk of every sample model runs no shell: a prefix is a name, and
// whatever quotes it holds run nothing.  However it is stopped (SIGTERM,
// SIGHUP as a closed terminal sends, or killed outright), no walker
// outlives it and the system root it made in TMPDIR goes; a TMPDIR that is
// no folder is an error, not a crash.
TEST(SheetShot, WalkOfTheSampleModelsRunsNoShellAndLeavesNoRoot) {
  vx::test::TempSysRoot dir;
  const std::string temp = dir.path() + "/tmp", log = dir.path() + "/walk.log";
  // Named under the test's own folder, so that its walker is told from any other.
  const std::string prefix = dir.path() + "/shot' --bogus; touch PWNED; echo '";
  std::filesystem::create_directories(temp);
  for (const int sig : {SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("TMPDIR", temp.c_str(), 1);
      execl(SHEETSHOT_PROGRAM, SHEETSHOT_PROGRAM, "--walk", "-o", prefix.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    auto logText = [&] {
      std::ifstream in(log);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    bool walking = false;
    for (int i = 0; i < 1200 && !walking; ++i) {
      walking = logText().find("walk VX-C3020 as an ordinary user") != std::string::npos;
      if (!walking) usleep(50000);
    }
    EXPECT_TRUE(walking) << logText();
    sleep(2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/PWNED"));
    const std::string walkerPrefix = prefix + "-VX-C3020-user";
    EXPECT_EQ(ProcessesWith(walkerPrefix).size(), 1u) << "the walker runs";
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (sig == SIGKILL)
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    else
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << status << "\n" << logText();
    // Killed, the program leaves the root to its helper, which removes it
    // once the walker has gone with the program.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = std::filesystem::is_empty(temp) && ProcessesWith(walkerPrefix).empty();
      if (!gone) usleep(50000);
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << logText();
    EXPECT_TRUE(ProcessesWith(walkerPrefix).empty()) << "no walker outlives the program";
  }

  std::string output;
  for (const std::string& bad : {dir.path() + "/missing", log}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RunShot("--walk -o " + dir.path() + "/shot", dir.path(), &output, "TMPDIR=" + bad + " "), 1);
    EXPECT_NE(output.find("sheetshot: cannot make a system root in " + bad + ": "), std::string::npos) << output;
  }
}

}  // namespace
