// Every step is wired where the system runs it.  Each driver module is
// loaded from an installed driver as its host loads it, and every slot its
// code can call (every slot whose holder it links) must be filled by its
// own start-up; each installer program is run as its host starts it, and
// every slot its code can call must be filled when its run ends; and no
// context field that production reads is written only by tests.  Each
// check is first shown to catch a fixture left empty on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "sample_printer.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "wiring_check.h"

namespace {

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += "\n  " + item;
  return out;
}

// What may stay empty, with its reason, for a failure's message.
std::string WhyNot(const std::string& module) {
  std::string out;
  for (const wiring::Exception& e : wiring::Exceptions())
    if (e.module == module) out += "\n  (may stay empty: " + e.name + ": " + e.reason + ")";
  return out;
}

TEST(SlotCheck, NamesTheSlotAStartUpLeftEmpty) {
  const std::string path = vx::test::ModuleDir() + "/WIREFIX.DLL";
  HMODULE module = LoadLibraryW(vx::WindowsPath(path).c_str());
  ASSERT_NE(module, nullptr) << path;
  const std::string holder = "(anonymous namespace)::g_services";
  const std::vector<wiring::Slot> slots = {{"FixtureServices.filled", "fixture_module.cpp", holder, 0},
                                           {"FixtureServices.leftEmpty", "fixture_module.cpp", holder, 8},
                                           {"Elsewhere.notLinked", "elsewhere.cpp", holder, 0}};
  wiring::SlotReport report = wiring::CheckSlots(module, "WIREFIX.DLL", slots, {});
  EXPECT_TRUE(report.problems.empty()) << Join(report.problems);
  EXPECT_EQ(report.linked, (std::vector<std::string>{"FixtureServices.filled", "FixtureServices.leftEmpty"}));
  EXPECT_EQ(report.empty, std::vector<std::string>{"FixtureServices.leftEmpty"});
  // A reasoned exception lets it stay empty, in that module only.
  report = wiring::CheckSlots(module, "WIREFIX.DLL", slots, {{"WIREFIX.DLL", "FixtureServices.leftEmpty", "why"}});
  EXPECT_TRUE(report.empty.empty());
  report = wiring::CheckSlots(module, "WIREFIX.DLL", slots, {{"OTHER.DLL", "FixtureServices.leftEmpty", "why"}});
  EXPECT_EQ(report.empty, std::vector<std::string>{"FixtureServices.leftEmpty"});
  FreeLibrary(module);
}

TEST(ProgramSlotCheck, NamesTheSlotAStartUpLeftEmpty) {
  vx::test::TempSysRoot root;
  const std::string holder = "(anonymous namespace)::g_services";
  const std::vector<wiring::Slot> slots = {{"FixtureServices.filled", "fixture_program.cpp", holder, 0},
                                           {"FixtureServices.leftEmpty", "fixture_program.cpp", holder, 8},
                                           {"Elsewhere.notLinked", "elsewhere.cpp", holder, 0}};
  const std::string folder = vx::ToUtf8(vx::WindowsPath(root.path()));
  wiring::SlotReport report =
      wiring::CheckProgramSlots(WIREFIX_PROGRAM, "", folder, VX_SLOT_READER, "WireFixProgram", slots, {});
  EXPECT_TRUE(report.problems.empty()) << Join(report.problems);
  EXPECT_EQ(report.linked, (std::vector<std::string>{"FixtureServices.filled", "FixtureServices.leftEmpty"}));
  EXPECT_EQ(report.empty, std::vector<std::string>{"FixtureServices.leftEmpty"});
  report = wiring::CheckProgramSlots(WIREFIX_PROGRAM, "", folder, VX_SLOT_READER, "WireFixProgram", slots,
                                     {{"WireFixProgram", "FixtureServices.leftEmpty", "why"}});
  EXPECT_TRUE(report.empty.empty());
}

TEST(FieldCheck, NamesTheFieldOnlyATestWrites) {
  const std::string root = std::string(VX_TESTS_DIR) + "/fixture/fields";
  wiring::FieldReport report = wiring::CheckFields(root, {{"fixture_context.h", "FixtureContext"}}, {});
  EXPECT_EQ(report.checked, (std::vector<std::string>{"FixtureContext.filled", "FixtureContext.name",
                                                      "FixtureContext.onlyTests"}));
  EXPECT_EQ(report.onlyTests, std::vector<std::string>{"FixtureContext.onlyTests"});
  report = wiring::CheckFields(root, {{"fixture_context.h", "FixtureContext"}},
                               {{"*", "FixtureContext.onlyTests", "why"}});
  EXPECT_TRUE(report.onlyTests.empty());
}

// The driver's context fields: the model context and a sheet's work area.
TEST(FieldCheck, NoContextFieldIsWrittenOnlyByTests) {
  const wiring::FieldReport report =
      wiring::CheckFields(VX_SOURCE_DIR, {{"driver/dproc/settings/context/model_context.h", "ModelContext"},
                                          {"driver/dproc/settings/records/sheet_state.h", "PageWorkArea"}},
                          wiring::Exceptions());
  EXPECT_GT(report.checked.size(), 100u);
  std::cout << report.checked.size() << " context fields checked\n";
  EXPECT_TRUE(report.onlyTests.empty()) << "read by the driver, written only by tests:" << Join(report.onlyTests)
                                        << WhyNot("*");
}

class ModuleSlots : public ::testing::TestWithParam<const char*> {};

TEST_P(ModuleSlots, StartUpFillsEverySlotItsCodeCanCall) {
  vx::test::SamplePrinters driver;
  ASSERT_TRUE(driver.installed());
  const std::string name = GetParam();
  HMODULE module = LoadLibraryW((driver.DriverDir() + u"\\" + std::u16string(name.begin(), name.end())).c_str());
  ASSERT_NE(module, nullptr) << name;
  const wiring::SlotReport report = wiring::CheckSlots(module, name, wiring::DriverSlots(), wiring::Exceptions());
  EXPECT_TRUE(report.problems.empty()) << Join(report.problems);
  EXPECT_FALSE(report.linked.empty());
  std::cout << name << ": " << report.linked.size() << " slots its code can call\n";
  EXPECT_TRUE(report.empty.empty()) << name << " leaves empty:" << Join(report.empty) << WhyNot(name);
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(DriverModules, ModuleSlots,
                         ::testing::Values("VORDEX_U.DLL", "VORDEX_C.DLL", "VORDEX_D.DLL", "VORDEX_X.DLL",
                                           "VORDEX_E.DLL"),
                         [](const auto& info) { return std::string(info.param).substr(0, 8); });

// Every slot of the table is linked by some module: a slot the table names
// wrongly would otherwise never be looked at.
TEST(SlotTable, EverySlotIsFoundInSomeModule) {
  vx::test::SamplePrinters driver;
  ASSERT_TRUE(driver.installed());
  std::set<std::string> found;
  for (const char16_t* name : {u"VORDEX_U.DLL", u"VORDEX_C.DLL", u"VORDEX_D.DLL", u"VORDEX_X.DLL", u"VORDEX_E.DLL"}) {
    HMODULE module = LoadLibraryW((driver.DriverDir() + u"\\" + name).c_str());
    ASSERT_NE(module, nullptr);
    for (const std::string& slot : wiring::CheckSlots(module, "", wiring::DriverSlots(), {}).linked) found.insert(slot);
    FreeLibrary(module);
  }
  std::vector<std::string> missing;
  for (const wiring::Slot& slot : wiring::DriverSlots())
    if (!found.count(slot.name)) missing.push_back(slot.name + " (" + slot.file + ": " + slot.symbol + ")");
  EXPECT_TRUE(missing.empty()) << Join(missing);
}

// The installer programs, each started with a command line its host could
// give it: a delete of a driver that is not installed, a package that is
// not there, and the elevation helper's run.
struct ProgramRun {
  const char* name;
  const char* path;
  const char* arguments;  // "%s" is the temporary root's folder
};
const ProgramRun kPrograms[] = {
    {"setwright64", SETWRIGHT_PROGRAM, "/D \"No Such Driver\" \"/log=%s\\setwright.log\""},
    {"Parcelor2", PARCELOR2_PROGRAM, "\"%s\\none.pck\" /skipconf"},
    {"Parcelrun", PARCELRUN_PROGRAM, "\"%s\\none.pck\" /skipconf"},
    {"Parcelhop", PARCELHOP_PROGRAM, ""},
};

class InstallerSlots : public ::testing::TestWithParam<ProgramRun> {};

TEST_P(InstallerSlots, RunFillsEverySlotItsCodeCanCall) {
  vx::test::TempSysRoot root;
  const ProgramRun& run = GetParam();
  const std::string folder = vx::ToUtf8(vx::WindowsPath(root.path()));
  std::string arguments = run.arguments;
  if (const size_t at = arguments.find("%s"); at != std::string::npos) arguments.replace(at, 2, folder);
  const wiring::SlotReport report = wiring::CheckProgramSlots(run.path, arguments, folder, VX_SLOT_READER, run.name,
                                                              wiring::InstallerSlots(), wiring::Exceptions());
  EXPECT_TRUE(report.problems.empty()) << Join(report.problems);
  std::cout << run.name << ": " << report.linked.size() << " slots its code can call\n";
  EXPECT_TRUE(report.empty.empty()) << run.name << " leaves empty:" << Join(report.empty) << WhyNot(run.name);
}

INSTANTIATE_TEST_SUITE_P(Programs, InstallerSlots, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// Every slot of the installer table is linked by some program.
TEST(InstallerSlotTable, EverySlotIsFoundInSomeProgram) {
  std::set<std::string> found;
  for (const ProgramRun& run : kPrograms) {
    wiring::ModuleSymbols symbols(run.path);
    ASSERT_TRUE(symbols.error().empty()) << symbols.error();
    wiring::SlotReport report;
    for (const wiring::Slot& slot : wiring::InstallerSlots())
      if (wiring::LinkedHolder(symbols, slot, report)) found.insert(slot.name);
    EXPECT_TRUE(report.problems.empty()) << Join(report.problems);
  }
  std::vector<std::string> missing;
  for (const wiring::Slot& slot : wiring::InstallerSlots())
    if (!found.count(slot.name)) missing.push_back(slot.name + " (" + slot.file + ": " + slot.symbol + ")");
  EXPECT_TRUE(missing.empty()) << Join(missing);
}

}  // namespace
