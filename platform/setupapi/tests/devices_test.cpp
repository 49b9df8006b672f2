// The device list over the registry's device tree: enumeration, the
// enumerator property with its size protocol, and the hardware key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setupapi.h"
#include "temp_sysroot.h"
#include "windows.h"
#include "winreg.h"

namespace {

// Builds device instances under the registry's Enum key and reads them back through the SetupDi
// calls. MakeDevice writes the keys, ListDevices walks a device set by index and turns each
// element into a Seen, and the first test compares those with what it wrote. Both tests create a
// TempSysRoot ahead of any registry or device call, so they start from an empty device tree.
void MakeDevice(const std::u16string& path, const char16_t* portName) {
  HKEY key = nullptr;
  const std::u16string full = u"SYSTEM\\CurrentControlSet\\Enum\\" + path + u"\\Device Parameters";
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, full.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // A null portName still leaves the "Device Parameters" key behind, so the key opens but the
  // value is not found.
  if (portName) {
    const std::u16string v = portName;
    // The byte count takes in the terminating null: "USB001" is stored as 7 * 2 = 14 bytes.
    RegSetValueExW(key, u"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                   DWORD((v.size() + 1) * sizeof(WCHAR)));
  }
  RegCloseKey(key);
}

struct Seen {
  std::u16string enumerator;
  std::u16string port;  // "" without a readable "PortName"
};

std::vector<Seen> ListDevices() {
  std::vector<Seen> out;
  HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  EXPECT_NE(set, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    // Size protocol: the call without a buffer must fail and leave the byte count in need, and the
    // second call gets a buffer of exactly that size.
    DWORD type = 0, need = 0;
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_ENUMERATOR_NAME, &type, nullptr, 0, &need));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(need);
    EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_ENUMERATOR_NAME, &type, buf.data(), need, &need));
    EXPECT_EQ(type, DWORD(REG_SZ));
    Seen s{reinterpret_cast<const char16_t*>(buf.data()), u""};
    HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key != INVALID_HANDLE_VALUE) {
      WCHAR port[64] = {};
      // One WCHAR is held back, so the zeroed last element ends the string even when the stored
      // data has no null: 126 of the 128 bytes are offered.
      DWORD size = sizeof port - sizeof(WCHAR);
      if (RegQueryValueExW(key, u"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size) == ERROR_SUCCESS)
        s.port = port;
      RegCloseKey(key);
    }
    out.push_back(s);
  }
  // Checked before the set is destroyed, because it is the failed enumeration call that has to
  // leave this error.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_ITEMS));
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  return out;
}

TEST(SetupDevices, ListsEveryInstanceOfTheDeviceTree) {
  vx::test::TempSysRoot root;
  EXPECT_TRUE(ListDevices().empty());
  MakeDevice(u"USBPRINT\\Model_A\\7&1", u"USB001");
  MakeDevice(u"USBPRINT\\Model_A\\7&2", u"USB002");
  MakeDevice(u"ROOT\\Other\\0000", nullptr);
  std::vector<Seen> seen = ListDevices();
  ASSERT_EQ(seen.size(), 3u);
  int usb = 0;
  // The order of the devices is left open, so the loop counts by enumerator instead of comparing
  // positions.
  for (const Seen& s : seen) {
    if (s.enumerator == u"USBPRINT") {
      ++usb;
      EXPECT_TRUE(s.port == u"USB001" || s.port == u"USB002");
    } else {
      EXPECT_EQ(s.enumerator, u"ROOT");
      EXPECT_EQ(s.port, u"");
    }
  }
  EXPECT_EQ(usb, 2);
}

TEST(SetupDevices, RefusesWhatItDoesNotOffer) {
  vx::test::TempSysRoot root;
  // Neither a class GUID nor DIGCF_ALLCLASSES is given, so nothing says which devices are wanted.
  EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(nullptr));
  HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  data.DevInst = 5;  // no such device
  DWORD need = 0;
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_ENUMERATOR_NAME, nullptr, nullptr, 0, &need));
  EXPECT_EQ(SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
}

}  // namespace
