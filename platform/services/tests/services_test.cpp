// The "Spooler" service stopped and started as the installer does it, with
// delays and failures a test sets.
#include <gtest/gtest.h>

#include "temp_sysroot.h"
#include "vx/services.h"
#include "windows.h"
#include "winsvc.h"

namespace {

// Drives the service calls through real handles against a temporary system root made for each
// test, so changed states and behaviours stay out of the next one. The root is declared before the
// manager handle, so it exists when the manager is opened and outlasts its closing. One test runs
// with the default behaviour, the other sets delays and errors in turn.
class Services : public ::testing::Test {
 protected:
  vx::test::TempSysRoot root_;
  SC_HANDLE scm_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ~Services() override { CloseServiceHandle(scm_); }

  DWORD State(SC_HANDLE s) {
    SERVICE_STATUS st{};
    EXPECT_TRUE(QueryServiceStatus(s, &st));
    return st.dwCurrentState;
  }
};

TEST_F(Services, SpoolerStopsAndStartsAgain) {
  ASSERT_NE(scm_, nullptr);
  SC_HANDLE s = OpenServiceA(scm_, "Spooler", SERVICE_ALL_ACCESS);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(State(s), DWORD(SERVICE_RUNNING));
  EXPECT_FALSE(StartServiceA(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_ALREADY_RUNNING));

  SERVICE_STATUS st{};
  ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  // The seeded row has no stop delay, so the stop is already complete in the status returned.
  EXPECT_EQ(st.dwCurrentState, DWORD(SERVICE_STOPPED));
  EXPECT_EQ(vx::ServiceState(u"spooler"), DWORD(SERVICE_STOPPED));  // one state for every process
  EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_NOT_ACTIVE));

  ASSERT_TRUE(StartServiceA(s, 0, nullptr));
  EXPECT_EQ(State(s), DWORD(SERVICE_RUNNING));
  CloseServiceHandle(s);

  EXPECT_EQ(OpenServiceA(scm_, "NoSuchService", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_EQ(OpenSCManagerA("\\\\ELSEWHERE", nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_COMPUTERNAME));
}

TEST_F(Services, DelaysAndFailures) {
  // Only the stop delay, 150 ms, is set here; the later calls set the start error and then the
  // start delay.
  ASSERT_TRUE(vx::SetServiceBehaviour(u"Spooler", {0, 150, 0, 0}));
  SC_HANDLE s = OpenServiceW(scm_, u"Spooler", SERVICE_ALL_ACCESS);
  SERVICE_STATUS st{};
  ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(st.dwCurrentState, DWORD(SERVICE_STOP_PENDING));
  EXPECT_FALSE(StartServiceW(s, 0, nullptr));  // still stopping
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_ALREADY_RUNNING));
  // Twice the delay, to leave room for a slow machine.
  Sleep(300);
  EXPECT_EQ(State(s), DWORD(SERVICE_STOPPED));

  // Replacing the behaviour leaves the service stopped, so the start gets as far as the configured
  // error.
  ASSERT_TRUE(vx::SetServiceBehaviour(u"Spooler", {0, 0, ERROR_ACCESS_DENIED, 0}));
  EXPECT_FALSE(StartServiceW(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(State(s), DWORD(SERVICE_STOPPED));

  ASSERT_TRUE(vx::SetServiceBehaviour(u"Spooler", {150, 0, 0, 0}));
  ASSERT_TRUE(StartServiceW(s, 0, nullptr));
  EXPECT_EQ(State(s), DWORD(SERVICE_START_PENDING));
  Sleep(300);
  EXPECT_EQ(State(s), DWORD(SERVICE_RUNNING));
  CloseServiceHandle(s);
  // The same handle value is used after closing and must no longer reach the service.
  EXPECT_FALSE(QueryServiceStatus(s, &st));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
