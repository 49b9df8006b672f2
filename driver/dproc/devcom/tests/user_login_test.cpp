// The test login without a device, its scripted answers, and the device's server list
// read from the communication object within its bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "devcom/acquire/acquisitions.h"
#include "devcom/auth/user_login.h"

namespace {

TEST(UserLogin, WithoutTheDeviceNothingCountsAsVerified) {
  auto com = std::make_unique<RlvaComObject>();
  DevOption options{};
  OEMDEV dev{};
  char detail[260];
  std::memset(detail, 'x', sizeof detail);
  // No device module, no object: nothing was checked, never 0 (success),
  // and the caller's detail is left as it was.
  EXPECT_EQ(DevCom_VerifyUserLogin(nullptr, nullptr, com.get(), &options, &dev, detail, sizeof detail, 0, 0),
            kVerifyNotChecked);
  EXPECT_EQ(detail[0], 'x');
  EXPECT_EQ(DevCom_VerifyUserLogin(nullptr, nullptr, nullptr, &options, &dev, detail, sizeof detail, 0, 0),
            kVerifyNotChecked);
  EXPECT_EQ(Sso_GetKerberosTicket(nullptr, "HTTP", "host.example"), 0);

  // A device's answer passes through, its detail kept within the buffer.
  DevCom_SetVerifyUserLoginHook([](HWND, HANDLE, RlvaComObject*, const DevOption*, const OEMDEV*, char* d,
                                   DWORD size, int, int engine, const MiddleServerAuthRecord*) {
    std::memset(d, 'A', size);
    return engine ? 0 : 7;
  });
  EXPECT_EQ(DevCom_VerifyUserLogin(nullptr, nullptr, com.get(), &options, &dev, detail, sizeof detail, 0, 1), 0);
  EXPECT_EQ(std::strlen(detail), sizeof detail - 1);
  EXPECT_EQ(DevCom_VerifyUserLogin(nullptr, nullptr, com.get(), &options, &dev, detail, sizeof detail, 0, 0), 7);
  DevCom_SetVerifyUserLoginHook(nullptr);

  EXPECT_EQ(Sso_GetKerberosTicket(nullptr, "", "host"), 0) << "no service, no ticket asked";
  EXPECT_EQ(Sso_GetKerberosTicket(nullptr, "HTTP", ""), 0) << "no host, no ticket asked";
}

TEST(UserLogin, ServerListIsBoundedByItsSlotsAndNamesAreTerminated) {
  RlvaComObject* com = RLVACom_Create_Impl();
  RlvaAuthCapability& cap = *com->capability;
  for (int i = 0; i < kRlvaServerSlots; ++i) {
    cap.servers[i].number = uint16_t(i % 21 + 1);
    std::memset(cap.servers[i].name, 'a' + i, sizeof cap.servers[i].name);  // never terminated
  }
  cap.servers[3].number = 0;  // out of range: left out
  struct Case {
    uint16_t count;
    int capacity, expected;
  } cases[] = {{0, 30, 0}, {2, 30, 2}, {5, 30, 4}, {20, 30, 19}, {0xFFFF, 30, 19}, {0xFFFF, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    cap.serverCount = c.count;
    RlvaServerName out[30];
    std::memset(out, 0x7F, sizeof out);
    ASSERT_EQ(RlvaCom_ServerNames(com, out, c.capacity), c.expected);
    for (int i = 0; i < c.expected; ++i) EXPECT_EQ(std::strlen(out[i].name), 32u);
    if (c.expected) {
      EXPECT_EQ(out[0].name[0], 'a');
    }
  }
  EXPECT_EQ(RlvaCom_ServerNames(nullptr, nullptr, 3), 0);
  RLVACom_Delete_Impl(com);
}

}  // namespace
