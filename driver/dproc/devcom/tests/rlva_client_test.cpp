// The web-service client binding and its wrappers against the scripted
// device: what the binding takes, what every call carries, and what the
// client refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/rlva_client.h"
#include "records/devoption.h"
#include "relvane_device.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "windows.h"

namespace {

using vx::test::RelvaneDevice;
using vx::test::RelvaneScript;

int Entry() { return 0; }

vx::ModuleExports AllBut(size_t missing) {
  vx::ModuleExports e;
  for (size_t i = 0; i < kRlvaClientExports; ++i)
    if (i != missing) e.emplace_back(kRlvaClientExportNames[i], reinterpret_cast<void*>(&Entry));
  return e;
}

// Gives the path of the entry file that stands for the device, so a test can put something other
// than a plain file in its place.
std::string EntryPath(const RelvaneDevice& d) { return vx::SysRootDir() + "/devices/" + d.Address() + ".relvane"; }

// Takes an explicit length, so zero bytes inside a record survive the copy into the string.
std::string Record(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// Base fixture for a process with no client bound yet. Tests take their own holds, and TearDown
// gives back whatever is left.
class Client : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layer runs as if it were VORDEX_U in the build's module folder.
    Module_SetInstance(nullptr);
    // The binding tests rely on this path: the client is looked for beside the module the process
    // claims to be.
    vx::SetExecutableWindowsPath(vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_U.DLL"));
  }
  void TearDown() override {
    while (RLVA_ClientHolds() > 0) RLVA_FreeClient();
    // The path is process-wide state, so it is cleared for the tests that follow.
    vx::SetExecutableWindowsPath(u"");
  }
  // Built with the fixture object, before SetUp runs, so a test gets its own system root.
  vx::test::TempSysRoot root_;
};

TEST_F(Client, BindsFromItsOwnFolderAndKeepsTheBindingWhileHeld) {
  ASSERT_NE(RLVA_LoadClient(), nullptr);
  ASSERT_NE(RLVA_LoadClient(), nullptr);  // a second model
  // Two loads made two holds, so one release leaves one and the binding stays.
  RLVA_FreeClient();                       // one model released
  EXPECT_TRUE(RLVA_IsClientBound());
  // A session outlives the last model's release.
  ASSERT_TRUE(RLVA_BeginSession());
  // The hold count is now zero, and the open session alone keeps the module bound.
  RLVA_FreeClient();
  EXPECT_TRUE(RLVA_IsClientBound());
  RLVA_EndSession();
  // Ending the session removed the last user, which is the moment the client is unbound.
  EXPECT_FALSE(RLVA_IsClientBound());
  // A session does not bind by itself: with no hold left it is refused.
  EXPECT_FALSE(RLVA_BeginSession());
}

// A model's hold loads nothing until the client is used: a model that never
// speaks to a device leaves the client (and its TLS libraries) unloaded.
TEST_F(Client, ModelHoldBindsAtFirstUseOnly) {
  auto a = std::make_unique<ModelContext>();
  auto b = std::make_unique<ModelContext>();
  DevCom_HoldClient(a.get());
  // The hold is counted at once although nothing has been loaded, so the count and the bound state
  // must be checked apart.
  EXPECT_EQ(RLVA_ClientHolds(), 1);
  EXPECT_FALSE(RLVA_IsClientBound());
  DevCom_DropClient(a.get());
  EXPECT_EQ(RLVA_ClientHolds(), 0);
  EXPECT_FALSE(RLVA_BeginSession());  // no hold: nothing to bind

  DevCom_HoldClient(a.get());
  DevCom_HoldClient(b.get());
  ASSERT_TRUE(RLVA_BeginSession());  // the first use binds
  EXPECT_TRUE(RLVA_IsClientBound());
  // The module is named, not compared by handle: once unloaded, a module
  // loaded again may land elsewhere.
  WCHAR bound[MAX_PATH] = {};
  // The name has to be read while the session is open, since the handle means nothing after the
  // unload.
  ASSERT_GT(GetModuleFileNameW(RLVA_ClientModule(), bound, MAX_PATH), 0u);
  DevCom_DropClient(a.get());
  DevCom_DropClient(b.get());
  // Both models dropped their holds first, so this call, not a drop, is what unbinds.
  RLVA_EndSession();  // the last user lets go
  EXPECT_FALSE(RLVA_IsClientBound());

  // A call outside a session binds too, with the same module.
  DevCom_HoldClient(a.get());
  RLVA_AccessWarmUp();
  WCHAR again[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(RLVA_ClientModule(), again, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(again), std::u16string(bound));
  DevCom_DropClient(a.get());
  // No session was open here, so dropping the one hold is enough to unbind.
  EXPECT_FALSE(RLVA_IsClientBound());

  // A client that cannot be bound is tried once per hold, not at every call.
  {
    vx::ScopedStandInModule client(u"VORDEX_O.DLL", AllBut(0));
    DevCom_HoldClient(a.get());
    RLVA_AccessWarmUp();
    EXPECT_FALSE(RLVA_IsClientBound());
  }
  EXPECT_FALSE(RLVA_BeginSession());
  DevCom_DropClient(a.get());
}

// The bind is all or nothing. One absent export, at whichever index, must leave the client
// unbound, so a caller does not meet a half-filled table.
TEST_F(Client, AnyMissingNameLeavesTheClientUnbound) {
  for (size_t missing = 0; missing < kRlvaClientExports; ++missing) {
    SCOPED_TRACE(kRlvaClientExportNames[missing]);
    vx::ScopedStandInModule client(u"VORDEX_O.DLL", AllBut(missing));
    EXPECT_EQ(RLVA_LoadClient(), nullptr);
    EXPECT_FALSE(RLVA_IsClientBound());
    EXPECT_FALSE(RLVA_BeginSession());  // sessions fail at once
    // The calls that run unbound do nothing.
    RLVA_AccessWarmUp();
    RLVA_WakeUpDevice("192.0.2.10");
    RLVA_FreeClient();
  }
}

TEST_F(Client, MissingClientFileLeavesItUnbound) {
  // Marks the file as absent for the loader without touching the disk; the second call, with
  // false, lifts the mark.
  vx::MarkModuleAbsent(u"VORDEX_O.DLL");
  EXPECT_EQ(RLVA_LoadClient(), nullptr);
  vx::MarkModuleAbsent(u"VORDEX_O.DLL", false);
  // The next load tries again.
  EXPECT_NE(RLVA_LoadClient(), nullptr);
}

// Fixture for calls to a device. It enters each test with one hold, taken after the base SetUp
// because the binding depends on the path set there.
class Device : public Client {
 protected:
  void SetUp() override {
    Client::SetUp();
    ASSERT_NE(RLVA_LoadClient(), nullptr);
  }
  // Opens an access on port 443 with connection flag 1. The result is null when the device is
  // refused, and otherwise the test must close it with RLVA_AccessEnd. The proxy flag is passed by
  // address, so the parameter serves as its storage.
  RLVA_HANDLE Open(RelvaneDevice& d, uint32_t proxy = 1) {
    return RLVA_AccessInit(4.2, d.Address().c_str(), 443, 1, &proxy);
  }
};

TEST_F(Device, ConfigurationCheckAndAccessCarryTheirConstants) {
  RelvaneDevice d;
  RlvaConfiguration answer{};
  answer.port = 8443;
  answer.connectionFlag = 1;
  answer.driverLoginFlag = 1;
  std::strcpy(answer.ssoService, "HTTP");
  // A script holds the return code, the error detail, the answer bytes and a delay in
  // milliseconds. It stays in force for later calls of the same operation until replaced.
  d.Script("ConfigurationCheck", {0, "", Record(&answer, sizeof answer), 0});
  RlvaConfiguration cfg{};
  uint32_t proxy = 0;
  ASSERT_EQ(RLVA_ConfigurationCheck(5.1, d.Address().c_str(), &cfg, &proxy), 0u);
  // Both records start zeroed, so whole-record comparison works and also covers the fields this
  // test leaves unset.
  EXPECT_EQ(std::memcmp(&cfg, &answer, sizeof cfg), 0);

  // Port and connection flag come from the answer just read, which is why the device later sees
  // 8443 and 1 instead of values chosen here.
  RLVA_HANDLE h = RLVA_AccessInit(5.1, d.Address().c_str(), cfg.port, cfg.connectionFlag, &proxy);
  ASSERT_NE(h, nullptr);
  RLVA_AccessEnd(h);

  const auto check = d.Requests("ConfigurationCheck");
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0].Number<double>("version"), 5.1);
  // The caller gave neither 60.11 nor the constant 2: the wrapper adds them, while the version 5.1
  // is the caller's own.
  EXPECT_EQ(check[0].Number<double>("fixed"), 60.11);
  EXPECT_EQ(check[0].Text("address"), "192.0.2.10");
  EXPECT_EQ(check[0].Number<int32_t>("constant"), 2);
  // The caller passes an address, but the device must receive the value behind it.
  EXPECT_EQ(check[0].Number<uint32_t>("proxy"), 0u);
  const auto init = d.Requests("AccessInit");
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].Number<uint16_t>("port"), 8443);
  EXPECT_EQ(init[0].Number<uint8_t>("connection"), 1);
  EXPECT_EQ(init[0].Number<int32_t>("constant"), 2);
  // The access's later calls name the session the device gave it.
  const auto end = d.Requests("AccessEnd");
  ASSERT_EQ(end.size(), 1u);
  // RLVA_AccessEnd got just the handle, so a session number other than 0 shows that the handle
  // carries it.
  EXPECT_NE(end[0].session, 0u);
}

TEST_F(Device, RequestsCarryTheirRecordsAndAnswersLandAsBytes) {
  RelvaneDevice d;
  // The zero fill ends the name copied below: "Letterhead" is ten letters, and ten bytes are
  // copied without a terminator.
  std::string overlays(kRlvaOverlayListSize, '\0');
  overlays[0] = 2;
  overlays[4] = 1;
  std::memcpy(&overlays[9], "Letterhead", 10);
  d.Script("GetFileInfoForDriver", {0, "", overlays, 0});
  RLVA_HANDLE h = Open(d);
  ASSERT_NE(h, nullptr);
  const RlvaListRequest request{0, 1, RLVA_FileListMaximum(kRlvaFileOverlays)};
  // The buffer size comes from the client's own function. The comparison after the call then also
  // proves that this size equals kRlvaOverlayListSize, because strings of different length are not
  // equal.
  std::vector<char> answer(RLVA_FileListAnswerSize(kRlvaFileOverlays));
  ASSERT_EQ(RLVA_GetFileInfoForDriver(h, "drv-secret", kRlvaFileOverlays, &request, answer.data()), 0u);
  EXPECT_EQ(std::string(answer.begin(), answer.end()), overlays);

  RlvaLoginRecord login{0, "alice", "pw", "dept", "dpw", 3, ""};
  // Starts at 7 so that the 1 read back can only have come from the answer.
  uint32_t simple = 7;
  // Four bytes, lowest first, make the 32-bit value 1. The length is given because the text would
  // otherwise end at its first zero.
  d.Script("Login", {0, "", Record("\x01\0\0\0", 4), 0});
  ASSERT_EQ(RLVA_Login(h, &login, nullptr, nullptr, &simple, nullptr), 0u);
  EXPECT_EQ(simple, 1u);
  RLVA_Logout(h);
  RLVA_AccessEnd(h);

  const auto files = d.Requests("GetFileInfoForDriver");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Number<int32_t>("kind"), 9);
  // The request record travels as its raw bytes, so a change in its layout changes what the device
  // receives.
  EXPECT_EQ(files[0].Text("request"), Record(&request, sizeof request));
  EXPECT_EQ(files[0].Text("password"), "drv-secret");
  const auto logins = d.Requests("Login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].Text("user"), "alice");
  EXPECT_EQ(logins[0].Text("accountPassword"), "dpw");
  EXPECT_EQ(logins[0].Number<uint16_t>("server"), 3);
  EXPECT_EQ(d.Requests("Logout").size(), 1u);
}

// A failed call's detail is fetched by a request of its own, which has to name the session of the
// call that failed.
TEST_F(Device, DetailComesFromTheFailedCallsHandle) {
  RelvaneDevice d;
  d.Script("ConfigurationCheck", {4, "AuthServerBusy", "", 0});
  RlvaConfiguration cfg{};
  uint32_t proxy = 1;
  ASSERT_EQ(RLVA_ConfigurationCheck(5.1, d.Address().c_str(), &cfg, &proxy), 4u);
  // The configuration check has no handle, so its detail is asked for with null.
  EXPECT_STREQ(RLVA_GetErrorDetail(nullptr), "AuthServerBusy");

  d.Script("GetPrinterEncryptionSetting", {4, "GeneralPasswordMismatch", "", 0});
  RLVA_HANDLE h = Open(d);
  ASSERT_NE(h, nullptr);
  RlvaEncryptionSetting s{};
  ASSERT_EQ(RLVA_GetPrinterEncryptionSetting(h, &s), 4u);
  EXPECT_STREQ(RLVA_GetErrorDetail(h), "GeneralPasswordMismatch");
  const auto details = d.Requests("GetErrorDetail");
  ASSERT_EQ(details.size(), 2u);
  // Index 1 is the second detail request, the one made through the handle; the first belongs to
  // the check without one.
  EXPECT_EQ(details[1].session, d.Requests("GetPrinterEncryptionSetting")[0].session);
  RLVA_AccessEnd(h);
}

TEST_F(Device, OnlyCode4AsksForTheDetailOnceOnTheSameHandle) {
  RelvaneDevice d;
  RLVA_HANDLE h = Open(d);
  ASSERT_NE(h, nullptr);
  for (uint32_t code : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(code);
    // The script offers the same detail with every code, so an empty text below means that it was
    // not asked for.
    d.Script("GetAuthCapability", {code, "AuthServerError", "", 0});
    RlvaAuthCapability cap{};
    const uint32_t got = RLVA_GetAuthCapability(h, &cap);
    ASSERT_EQ(got, code);
    EXPECT_STREQ(RLVA_DetailAfter(h, got), code == 4 ? "AuthServerError" : "");
  }
  const auto details = d.Requests("GetErrorDetail");
  // Six failed calls lead to one detail request, the one for code 4.
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].session, d.Requests("GetAuthCapability")[0].session);
  RLVA_AccessEnd(h);
}

// The table covers the four combinations: model 1 with printer 1 gives 0, and the other three give
// 1.
TEST(ProxyFlag, ZeroOnlyWhenModelAndPrinterBothUseTheSystemProxy) {
  CmnDevCap cap{};
  DevOption options{};
  struct Case {
    int32_t model;
    SHORT printer;
    uint32_t flag;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
  for (const Case& c : cases) {
    cap.bCapUseOSProxySetting = c.model;
    options.UseOSProxySetting = c.printer;
    EXPECT_EQ(DevCom_ProxyFlag(&cap, &options), c.flag) << c.model << c.printer;
  }
  // Without a capability record the model counts as not using the system proxy, so the flag is 1.
  EXPECT_EQ(DevCom_ProxyFlag(nullptr, &options), 1u);
}

TEST_F(Device, TwoThreadsNeverRunInTheClientAtOnce) {
  RelvaneDevice d;
  // The 60 ms delay holds each answer open long enough for the two threads to overlap if nothing
  // kept them apart.
  d.Script("GetAuthCapability", {0, "", "", 60});
  RLVA_HANDLE h = Open(d);
  ASSERT_NE(h, nullptr);
  auto ask = [h] {
    for (int i = 0; i < 3; ++i) {
      RlvaAuthCapability cap{};
      EXPECT_EQ(RLVA_GetAuthCapability(h, &cap), 0u);
    }
  };
  // Both threads use the same handle, three calls each, which makes the six requests counted
  // below.
  std::thread a(ask), b(ask);
  a.join();
  b.join();
  EXPECT_EQ(d.Requests("GetAuthCapability").size(), 6u);
  // The device's own highest count of requests in progress is the proof; the return codes alone
  // would not show an overlap.
  EXPECT_EQ(d.MostAtOnce(), 1);
  RLVA_AccessEnd(h);
}

TEST_F(Device, SilenceFailsWithinTheTimeOut) {
  // The second argument is the time-out of 300 ms, a tenth of the scripted delay.
  RelvaneDevice d("192.0.2.10", 300);
  d.Script("GetAuthCapability", {0, "", "", 3000});
  RLVA_HANDLE h = Open(d);
  ASSERT_NE(h, nullptr);
  RlvaAuthCapability cap{};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(RLVA_GetAuthCapability(h, &cap), 0u);
  // The 2000 ms limit lies between the time-out of 300 and the answer at 3000, so it holds only if
  // the client gave up by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  RLVA_AccessEnd(h);
}

// A device that drops the connection with a reset fails that call as a
// silent device does, and the program goes on; a reset after the whole
// answer costs nothing.  The device, too, outlives a client that gave up.
TEST_F(Device, ResetConnectionFailsTheCallAsSilenceDoes) {
  using vx::test::RelvaneReset;
  // Keeps the code of a timed-out call, so the reset cases are compared with it and not with a
  // fixed number.
  uint32_t silent = 0;
  {
    RelvaneDevice d("192.0.2.10", 300);
    RLVA_HANDLE h = Open(d);
    ASSERT_NE(h, nullptr);
    // The answer comes after 600 ms, twice the time-out, so the client has left by the time the
    // device writes it.
    d.Script("GetAuthCapability", {0, "", "", 600});
    RlvaAuthCapability cap{};
    silent = RLVA_GetAuthCapability(h, &cap);
    ASSERT_NE(silent, 0u);
    // The device answers the client that gave up.
    EXPECT_TRUE(d.WaitHandled(static_cast<int>(d.Requests().size()), 5000));
    // Puts back a default script without delay before the access is closed.
    d.Script("GetAuthCapability", {});
    RLVA_AccessEnd(h);
  }
  const struct {
    RelvaneReset when;
    bool answered;
  } cases[] = {
      {RelvaneReset::kAfterHandshake, false},
      {RelvaneReset::kAfterRequest, false},
      {RelvaneReset::kAfterAnswer, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.when));
    RelvaneDevice d;
    d.Script("GetAuthCapability", {0, "", std::string(808, 'c'), 0});
    RLVA_HANDLE h = Open(d);
    ASSERT_NE(h, nullptr);
    // Resets start after the access is open, so they strike the scripted call and not the opening.
    d.ResetConnections(c.when);
    // Three rounds show that neither the client nor the device is left unusable by a reset.
    for (int round = 0; round < 3; ++round) {
      RlvaAuthCapability cap{};
      EXPECT_EQ(RLVA_GetAuthCapability(h, &cap), c.answered ? 0u : silent);
      // The answer is 808 letters c, so the first byte tells whether the record was filled. After
      // a failure it is still zero.
      EXPECT_EQ(cap.reserved0[0], c.answered ? 'c' : 0);
    }
    RLVA_AccessEnd(h);
  }
}

TEST_F(Device, RefusesWhatIsNotTheDevice) {
  RelvaneDevice d;
  struct Case {
    const char* what;
    // The lambdas capture nothing and so fit a plain function pointer. Each case works on the
    // entry the previous one left behind.
    void (*arrange)(RelvaneDevice&);
  } cases[] = {
      {"no entry", [](RelvaneDevice& dev) { dev.RemoveEntry(); }},
      {"certificate not the device's", [](RelvaneDevice& dev) { dev.WriteEntry("127.0.0.1", false); }},
      {"endpoint off this machine", [](RelvaneDevice& dev) { dev.WriteEntry("192.0.2.10"); }},
      {"endpoint not an address", [](RelvaneDevice& dev) { dev.WriteEntry("device.example"); }},
      // An entry that is no file is never waited on nor read without end.
      {"entry a pipe",
       [](RelvaneDevice& dev) {
         // mkfifo fails on a path that exists, so the entry written by the case before must go
         // first.
         dev.RemoveEntry();
         ASSERT_EQ(mkfifo(EntryPath(dev).c_str(), 0644), 0);
       }},
      {"entry a link to an endless device",
       [](RelvaneDevice& dev) {
         // symlink fails on an existing path too, and here the pipe is in the way.
         dev.RemoveEntry();
         ASSERT_EQ(symlink("/dev/zero", EntryPath(dev).c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange(d);
    RlvaConfiguration cfg{};
    uint32_t proxy = 1;
    EXPECT_NE(RLVA_ConfigurationCheck(5.1, d.Address().c_str(), &cfg, &proxy), 0u);
    // The access has to refuse the entry as well: it does not rely on an earlier configuration
    // check.
    EXPECT_EQ(Open(d), nullptr);
  }
  // The refusals happened before a request went out, so the device recorded nothing over all the
  // cases.
  EXPECT_TRUE(d.Requests().empty());
  // A name that is no file of the devices folder is no device.
  RlvaConfiguration cfg{};
  uint32_t proxy = 1;
  EXPECT_NE(RLVA_ConfigurationCheck(5.1, "../devices/192.0.2.10", &cfg, &proxy), 0u);
}

TEST_F(Device, AnAnswerLongerThanTheRecordIsRefusedAndLeavesItAlone) {
  RelvaneDevice d;
  // 65 bytes are more than the record holds, so copying them would write past its end.
  d.Script("GetPrinterEncryptionSetting", {0, "", std::string(65, 'x'), 0});
  RLVA_HANDLE h = Open(d);
  ASSERT_NE(h, nullptr);
  RlvaEncryptionSetting s{};
  EXPECT_NE(RLVA_GetPrinterEncryptionSetting(h, &s), 0u);
  // The first byte is still zero, so the answer was not copied in part before the refusal.
  EXPECT_EQ(s.kind[0], 0);
  RLVA_AccessEnd(h);
}

TEST_F(Device, BoundOnlyNamesAnswerNotSupported) {
  RelvaneDevice d;
  // Adds a second hold to the one from SetUp; the loop in TearDown gives back both.
  HMODULE m = RLVA_LoadClient();
  for (const char* name : {"RLVAGetDeviceInfo", "RLVAGetDeviceInfoDetail", "RLVAGetAbbrConfiguration", "RLVAGetAbbr",
                           "RLVAGetJobList", "RLVAGetJobJournalList", "RLVAGetGammaCorrectionTableForDriver"}) {
    // The exports are fetched by name and called through one signature of four pointers. The test
    // asks just for a result other than zero, not for a certain code.
    auto fn = reinterpret_cast<uint32_t (*)(void*, void*, void*, void*)>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    ASSERT_NE(fn, nullptr) << name;
    EXPECT_NE(fn(nullptr, nullptr, nullptr, nullptr), 0u) << name;
  }
  // The answer is given inside the client, without a request to the device.
  EXPECT_TRUE(d.Requests().empty());
}

}  // namespace
