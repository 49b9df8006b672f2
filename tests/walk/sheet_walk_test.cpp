// The walk through both sheets of every sample model, as an ordinary user
// and as an administrator, and once more in landscape on a fully equipped
// printer: no crash, no change nobody made, nothing cut off, nothing that
// opens nothing, what OK stored shown again.
// A crash names the step it happened in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "lookup_miss_log.h"
#include "sample_printer.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "walk.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

char g_step[1024];

void SayStep() {
  const char head[] = "\nthe walk ended in step: ";
  [[maybe_unused]] ssize_t n = write(2, head, sizeof head - 1);
  n = write(2, g_step, std::strlen(g_step));
  n = write(2, "\n", 1);
}

void OnFatalSignal(int signal) {
  SayStep();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

struct Case {
  const char16_t* model;
  bool admin;
};

class SheetWalk : public testing::TestWithParam<Case> {};

TEST_P(SheetWalk, FindsNothing) {
  const Case& c = GetParam();
  vx::test::SamplePrinters env(c.model);
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Office"), nullptr);
  ASSERT_TRUE(vx::sheetwalk::StoreSampleUserData(u"Office"));
  vx::SetSysSetting("spooler.admins", c.admin ? "*" : "");
  vx::SetSysSetting("user.admin", c.admin ? "enabled" : "none");

  for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE}) std::signal(s, OnFatalSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SayStep);
  vx::sheetwalk::Options options;
  // VX_WALK_LOG=1 writes every step to the error output, VX_WALK_PICTURES=PREFIX
  // its pictures, for looking into a finding; VX_WALK_ONE_PASS=1 leaves out
  // the second pass, for measuring what it costs.
  const bool say = std::getenv("VX_WALK_LOG") != nullptr;
  if (const char* prefix = std::getenv("VX_WALK_PICTURES")) options.picturePrefix = prefix;
  if (std::getenv("VX_WALK_ONE_PASS")) options.secondPass = false;
  options.log = [say](const std::string& line) {
    if (say) std::cerr << line << "\n";
    if (line.rfind("  ", 0) == 0) return;  // findings and pictures
    std::strncpy(g_step, line.c_str(), sizeof g_step - 1);
  };
  const vx::test::LookupMissLog misses;
  const auto start = std::chrono::steady_clock::now();
  const vx::sheetwalk::Findings found = vx::sheetwalk::WalkPrinter(u"Office", options);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::cout << vx::ToUtf8(c.model) << (c.admin ? " administrator" : " ordinary user") << ": "
            << found.figures.pages << " pages, " << found.figures.popups << " popups, " << found.figures.steps
            << " steps in " << seconds << " s\n";
  for (const std::string& k : found.known) std::cout << "known: " << k << "\n";
  EXPECT_TRUE(found.opened);
  EXPECT_GT(found.figures.popups, 0);
  std::string faults;
  for (const std::string& f : found.faults) faults += f + "\n";
  EXPECT_TRUE(found.faults.empty()) << found.faults.size() << " findings:\n" << faults;
  // Every text, command and record a page or popup asked for was there.
  vx::test::ExpectNoLookupMisses(misses);
}

// Each button the pages give a person (Quality's Setting... of Color
// Matching, ...) can be pressed on some sample model.  Order On-line of the
// Consumables dialog hands the shell the shop page the model names, and
// nothing else, wherever a walk pressed it.
TEST(SheetWalkAcrossModels, EveryGivenButtonIsPressedOnSomeModel) {
  std::vector<vx::sheetwalk::Findings> walks;
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    vx::test::SamplePrinters env(model);
    ASSERT_TRUE(env.installed());
    ASSERT_NE(env.Add(u"Office"), nullptr);
    ASSERT_TRUE(vx::sheetwalk::StoreSampleUserData(u"Office"));
    vx::SetSysSetting("spooler.admins", "*");
    vx::SetSysSetting("user.admin", "enabled");
    vx::sheetwalk::Options options;
    options.secondPass = false;
    walks.push_back(vx::sheetwalk::WalkPrinter(u"Office", options));
  }
  std::string unpressed;
  for (const std::string& line : vx::sheetwalk::UnpressedButtons(walks)) unpressed += line + "\n";
  EXPECT_EQ(unpressed, "");
  int shopPresses = 0;
  for (const vx::sheetwalk::Findings& w : walks)
    for (const std::string& key : w.pressed) {
      if (key.size() < 5 || key.compare(key.size() - 5, 5, ">1783") != 0) continue;
      ++shopPresses;
      const auto requests = w.shellOpened.find(key);
      ASSERT_NE(requests, w.shellOpened.end()) << key << ": Order On-line handed the shell nothing";
      EXPECT_EQ(requests->second, std::vector<std::string>{"open https://supplies.example/vx-c"}) << key;
    }
  EXPECT_GT(shopPresses, 0) << "no walk reached Order On-line";
}

INSTANTIATE_TEST_SUITE_P(SampleModels, SheetWalk,
                         testing::Values(Case{u"VX-C3020", false}, Case{u"VX-C3020", true}, Case{u"VX-C4030", false},
                                         Case{u"VX-C4030", true}, Case{u"VX-C5040", false}, Case{u"VX-C5040", true},
                                         Case{u"VX-C6050", false}, Case{u"VX-C6050", true}, Case{u"VX-C7060", false},
                                         Case{u"VX-C7060", true}, Case{u"VX-M4030", false}, Case{u"VX-M4030", true},
                                         Case{u"VX-C8070", false}, Case{u"VX-C8070", true}, Case{u"VX-C9080", false},
                                         Case{u"VX-C9080", true}, Case{u"VX-M3020", false}, Case{u"VX-M3020", true}),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = vx::ToUtf8(info.param.model);
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name + (info.param.admin ? "_Administrator" : "_OrdinaryUser");
                         });

}  // namespace
