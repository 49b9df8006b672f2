// The MIB exports of VORDEX_D against a real SNMP agent on the loopback that
// serves the sample device's data, asked through the system's SNMP libraries
// and through the module's own client (the libraries absent).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "devquery/mib.h"
#include "records/devoption.h"
#include "sample_printer.h"
#include "snmp_agent.h"
#include "vx/module.h"
#include "windows.h"

namespace {

// The exports are fetched by name at run time, so nothing checks these signatures against the
// module. A change to an export's parameters has to be repeated here by hand.
typedef BOOL(WINAPI* OptionFn)(const char*, UINT, MibOptionItem*, const char*);
typedef BOOL(WINAPI* SupplyFn)(const char*, UINT, ConsumableItem*, const char*);
typedef void*(WINAPI* OverlayFn)(const char*, int, const char*);
typedef void*(WINAPI* ProfileFn)(const char*, const char*);
typedef HLOCAL(WINAPI* FreeFn)(HLOCAL);
typedef const void*(WINAPI* InfoFn)();

// The parameter says whether MGMTAPI.DLL is marked absent: false asks through the system
// libraries, true through the module's own client. Every TEST_P below therefore runs twice and has
// to expect the same results from both.
class MibQueries : public ::testing::TestWithParam<bool> {
 protected:
  // A fatal assertion here ends SetUp and makes gtest skip the test body, but TearDown still runs.
  // That is why module_ starts as null and is tested before it is freed.
  void SetUp() override {
    // The module binds its SNMP calls at the first request.
    if (GetParam()) vx::MarkModuleAbsent(u"MGMTAPI.DLL");
    // A fresh agent for each test, and its address is taken once it is known to be ready, so no
    // request can race its start.
    agent_ = std::make_unique<vx::test::SnmpAgent>(VX_SAMPLE_DEVICE_CONF);
    ASSERT_TRUE(agent_->ready()) << agent_->log();
    // Every line of the device data must have been taken.
    ASSERT_EQ(agent_->log().find("Error"), std::string::npos) << agent_->log();
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    // FixedDeviceAddress asks for this printer by name.
    ASSERT_NE(env_->Add(u"Office"), nullptr);
    // Loaded for each test and not once for the suite, because the binding is made at the first
    // request and the two parameters need different ones.
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_D.DLL").c_str());
    ASSERT_NE(module_, nullptr);
    address_ = agent_->Address();
  }
  // The module goes before env_, whose driver folder it was loaded from. The absence mark is taken
  // back for either parameter, since MibBinding below loads the real MGMTAPI.DLL in the same
  // process.
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    env_.reset();
    vx::MarkModuleAbsent(u"MGMTAPI.DLL", false);
  }
  template <class F>
  F Proc(const char* name) {
    // The step through void* avoids the compiler warning about casts between unrelated function
    // types.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  std::unique_ptr<vx::test::SnmpAgent> agent_;
  std::unique_ptr<vx::test::SamplePrinters> env_;
  HMODULE module_ = nullptr;
  std::string address_;
};

TEST_P(MibQueries, InstalledOptionsFromTheDevice) {
  struct Case { const char* name; const char* want; } cases[] = {
      {"OpMachine", "OpMachine2"},           {"OpMemory", "640MB"},
      {"OpMemoryCard1", "EnaOpMemoryCard1COK"}, {"ophdd", "EnaOpHDD"},  // group names ignore case
      {"OpInTray2", "EnaOpInTray2"},         {"OpInTray3", "DisOpInTray3"},
      {"OpDuplex", "EnaOpDuplex"},           {"OpOutTray1", "EnaOpOutTray1"},
      {"OpOutTray2", "DisOpOutTray2"},       {"OpStapler", ""},  // no such group
  };
  MibOptionItem items[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Filling the item with 'x' makes an untouched value visible: the empty string expected for
    // OpStapler can only come from the export writing it.
    std::memset(&items[i], 'x', sizeof items[i]);
    std::strcpy(items[i].name, cases[i].name);
  }
  // One unknown group does not fail the request. The call still answers TRUE and the unknown item
  // comes back with an empty value.
  ASSERT_EQ(Proc<OptionFn>("MIB_OptionRequest")(address_.c_str(), UINT(std::size(items)), items, "public"), TRUE);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_STREQ(items[i].value, cases[i].want) << cases[i].name;
}

TEST_P(MibQueries, ConsumableLevels) {
  // For kind 1 the value is a percentage: level 250 of 500 gives 250 * 100 / 500 = 50. The colour
  // is a COLORREF, laid out as 0x00BBGGRR, so 0x00FFFF00 is cyan and 0x00FF00FF magenta.
  struct Case { const char* name; uint32_t kind; int32_t value; COLORREF colour; } cases[] = {
      {"Consumable1", 0, 0, 0},                 // a heading: nothing asked
      {"Consumable2", 1, 50, 0x00FFFF00},       // 250 of 500
      {"Consumable3", 1, 100, 0x00FF00FF},      // no maximum, some toner
      {"Consumable4", 0, 0, 0},                 // level beyond the maximum: cleared
      {"Consumable5", 1, 100, 0},               // full
      {"Consumable7", 3, 0, 0},                 // not shown, not asked
      {"Consumable11", 2, 4, 0},                // waste toner container at level 0: full
  };
  ConsumableItem items[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The 0x55 fill proves that the zeros expected for headings and cleared rows are written and
    // not just left over.
    std::memset(&items[i], 0x55, sizeof items[i]);
    std::strcpy(items[i].name, cases[i].name);
  }
  ASSERT_EQ(Proc<SupplyFn>("MIB_MrkSupRequest")(address_.c_str(), UINT(std::size(items)), items, "public"), TRUE);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(items[i].kind, cases[i].kind) << cases[i].name;
    EXPECT_EQ(items[i].value, cases[i].value) << cases[i].name;
    EXPECT_EQ(items[i].colour, cases[i].colour) << cases[i].name;
  }
  // Here one unknown name and one empty name make the whole call FALSE, unlike MIB_OptionRequest,
  // which answers TRUE for a list with an unknown group.
  ConsumableItem unknown[2] = {};
  std::strcpy(unknown[0].name, "Toner9");
  EXPECT_EQ(Proc<SupplyFn>("MIB_MrkSupRequest")(address_.c_str(), 2, unknown, "public"), FALSE);
}

TEST_P(MibQueries, OverlayFormsAndProfiles) {
  auto* list = static_cast<MibListHead*>(Proc<OverlayFn>("MIB_OverlayRequest")(address_.c_str(), 0, "public"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2u);
  auto* forms = static_cast<OverlayEntry*>(list->entries);
  // The entries start 16 bytes after the list head, in the same block, so the head is the one
  // pointer handed back for release.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(forms), reinterpret_cast<uint8_t*>(list) + 16);
  EXPECT_STREQ(forms[0].name, "FormA");
  EXPECT_STREQ(forms[0].description, "Letterhead");
  EXPECT_STREQ(forms[1].name, "FormC");
  EXPECT_STREQ(forms[1].storage, "OvlForm_HDD");
  // The names are read in place from the block, so the release has to come after the last check on
  // forms.
  Proc<FreeFn>("MIB_FreeOverlayInfo")(list);

  // Clearing the last error first makes sure that the code seen below was set by this call and not
  // by an earlier one.
  SetLastError(0);
  EXPECT_EQ(Proc<OverlayFn>("MIB_OverlayRequest")(address_.c_str(), 2, "public"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  // The result is an array of three heads, each with its own count and entries. ProfB is listed
  // under both the second and the third. Passing the first head releases the whole result.
  auto* heads = static_cast<MibListHead*>(Proc<ProfileFn>("MIB_ProfileRequest")(address_.c_str(), "public"));
  ASSERT_NE(heads, nullptr);
  ASSERT_EQ(heads[0].count, 1u);
  ASSERT_EQ(heads[1].count, 1u);
  ASSERT_EQ(heads[2].count, 1u);
  auto* p0 = static_cast<ProfileEntry*>(heads[0].entries);
  auto* p1 = static_cast<ProfileEntry*>(heads[1].entries);
  EXPECT_STREQ(p0->name, "ProfA");
  EXPECT_STREQ(p0->second, "Office RGB");
  EXPECT_STREQ(p0->storage, "Prof_HDD");
  EXPECT_EQ(p0->colourSpace, 6);
  EXPECT_STREQ(p1->name, "ProfB");
  EXPECT_STREQ(p1->storage, "Prof_Memory");
  EXPECT_EQ(p1->colourSpace, 10);
  EXPECT_STREQ(static_cast<ProfileEntry*>(heads[2].entries)->name, "ProfB");
  Proc<FreeFn>("MIB_FreeProfileInfo")(heads);
}

TEST_P(MibQueries, WrongCommunityGetsNoAnswerWithinTheTimeOut) {
  MibOptionItem item{};
  std::strcpy(item.name, "OpHDD");
  // The old text must be gone afterwards: a request without an answer still returns TRUE, and the
  // empty value is the only sign that nothing came back.
  std::strcpy(item.value, "stale");
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Proc<OptionFn>("MIB_OptionRequest")(address_.c_str(), 1, &item, "private"), TRUE);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_STREQ(item.value, "");
  // Four tries of two seconds each, then the group gives up.
  EXPECT_GE(took, std::chrono::milliseconds(7500));
  // The expected time is 4 * 2 = 8 seconds. The lower limit leaves half a second for timer
  // inaccuracy, and the upper one stays below the 10 seconds a fifth try would need.
  EXPECT_LT(took, std::chrono::milliseconds(9500));
}

TEST_P(MibQueries, RequestDataAndRefusals) {
  auto* groups = static_cast<const MibGroupTable*>(Proc<InfoFn>("MIB_OptionReqInfo")());
  ASSERT_EQ(groups->count, 13u);
  EXPECT_STREQ(groups->groups[1].name, "OpMemory");
  EXPECT_EQ(static_cast<const MibGroupTable*>(Proc<InfoFn>("MIB_ModelCheckInfo")())->count, 0u);
  auto* rows = static_cast<const ConsumableRow*>(Proc<InfoFn>("GET_MrkSupItemList")());
  EXPECT_EQ(rows[12].kind, 999);
  // The strings sit at fixed 256-byte steps, so the second begins at byte 256. It is the Printer
  // MIB's column for the current supply level.
  EXPECT_STREQ(static_cast<const char*>(Proc<InfoFn>("MIB_MrkSupReqInfo")()) + 256, ".1.3.6.1.2.1.43.11.1.1.9");

  SetLastError(0);
  EXPECT_EQ(Proc<OptionFn>("MIB_OptionRequest")(nullptr, 0, nullptr, "public"), FALSE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Proc<int(WINAPI*)(const char*)>("MIB_IsModelOK")(address_.c_str()), 1);
  // An agent that cannot be reached as an address is refused at open.
  MibOptionItem item{};
  // The .invalid top-level domain is reserved and never resolves, so the refusal does not depend
  // on the network the test runs in.
  std::strcpy(item.name, "OpHDD");
  EXPECT_EQ(Proc<OptionFn>("MIB_OptionRequest")("no.such.host.invalid", 1, &item, "public"), FALSE);
  // No community is built in: without one nothing is sent, at once.
  for (const char* community : {static_cast<const char*>(nullptr), ""}) {
    // One unanswered try takes two seconds, so finishing all three calls within one second shows
    // that none of them waited for the agent.
    const auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    EXPECT_EQ(Proc<OptionFn>("MIB_OptionRequest")(address_.c_str(), 1, &item, community), FALSE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ConsumableItem supply{};
    std::strcpy(supply.name, "Consumable1");
    EXPECT_EQ(Proc<SupplyFn>("MIB_MrkSupRequest")(address_.c_str(), 1, &supply, community), FALSE);
    EXPECT_EQ(Proc<OverlayFn>("MIB_OverlayRequest")(address_.c_str(), 1, community), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

}  // namespace

namespace {

typedef int(WINAPI* AddressFn)(const WCHAR*, const DevOption*, char*, unsigned, DWORD*);

TEST_P(MibQueries, FixedDeviceAddress) {
  auto fn = Proc<AddressFn>("DDProc_GetPrinterIPAddress");
  auto opt = std::make_unique<DevOption>();
  std::memset(opt.get(), 0, sizeof *opt);
  // With 64 bytes the buffer is one short of what a full address field needs, which the last check
  // of this test relies on.
  char buf[64];
  DWORD needed = 0;
  EXPECT_EQ(fn(u"Office", nullptr, buf, sizeof buf, &needed), 0);
  opt->byAcquisitionTarget = 2;
  EXPECT_EQ(fn(u"Office", opt.get(), buf, sizeof buf, &needed), 0);  // no address set
  std::u16string addr = u"192.168.10.2";
  // The size counts 2-byte characters and includes the terminator: (12 + 1) * 2 = 26 bytes.
  std::memcpy(opt->szAcquisitionAddress, addr.c_str(), (addr.size() + 1) * 2);
  // Ten bytes cannot hold the 12 characters and the terminator. The call fails but reports the 13
  // bytes it needs, so a caller can retry with a larger buffer.
  EXPECT_EQ(fn(u"Office", opt.get(), buf, 10, &needed), 0);
  EXPECT_EQ(needed, 13u);
  ASSERT_EQ(fn(u"Office", opt.get(), buf, sizeof buf, &needed), 1);
  EXPECT_STREQ(buf, "192.168.10.2");
  // A full 64-character field without a terminator stays within the field.
  for (auto& c : opt->szAcquisitionAddress) c = u'a';
  // 64 characters and a terminator make 65, one more than buf holds, so the call fails and reports
  // 65. A larger number would mean that the search for the end ran past the field.
  ASSERT_EQ(fn(u"Office", opt.get(), buf, sizeof buf, &needed), 0);
  EXPECT_EQ(needed, 65u);
}

}  // namespace

namespace {

// The generator's text ends the test name, as in Clients/MibQueries.ConsumableLevels/OwnClient, so
// a failure shows which client was in use.
INSTANTIATE_TEST_SUITE_P(Clients, MibQueries, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "OwnClient" : "SystemLibraries"; });

// A system SNMP library that lacks one of its calls leaves the module
// without SNMP: the MIB exports refuse their work.
TEST(MibBinding, LibraryLackingAnOperationMakesTheExportsRefuse) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  WCHAR dir[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(dir, MAX_PATH), 0u);
  HMODULE real = LoadLibraryW((std::u16string(dir) + u"\\MGMTAPI.DLL").c_str());
  ASSERT_NE(real, nullptr) << "the system folder serves the SNMP manager library";
  vx::ModuleExports three;
  // SnmpMgrRequest, the call that sends a query, is among those left out. The three addresses are
  // genuine and lead into the real library.
  for (const char* name : {"SnmpMgrOpen", "SnmpMgrClose", "SnmpMgrStrToOid"})
    three.emplace_back(name, reinterpret_cast<void*>(GetProcAddress(real, name)));
  vx::ScopedStandInModule lacking(u"MGMTAPI.DLL", three);
  HMODULE module = LoadLibraryW((env.DriverDir() + u"\\VORDEX_D.DLL").c_str());
  ASSERT_NE(module, nullptr);
  // Loading the module binds nothing yet: the first request does.
  EXPECT_EQ(GetModuleHandleW(u"SNMPAPI.DLL"), nullptr);
  auto isModel = reinterpret_cast<int(WINAPI*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(module, "MIB_IsModelOK")));
  auto options = reinterpret_cast<OptionFn>(reinterpret_cast<void*>(GetProcAddress(module, "MIB_OptionRequest")));
  EXPECT_EQ(isModel("127.0.0.1"), 0);
  MibOptionItem item{};
  std::strcpy(item.name, "OpHDD");
  // The value has to survive: this refusal comes before the items are touched, while a request
  // that times out clears them.
  std::strcpy(item.value, "kept");
  EXPECT_EQ(options("127.0.0.1", 1, &item, "public"), FALSE);
  EXPECT_STREQ(item.value, "kept");
  FreeLibrary(module);
  FreeLibrary(real);
}

}  // namespace
