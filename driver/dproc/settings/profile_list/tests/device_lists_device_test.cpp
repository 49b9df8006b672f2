// The device lists of a sheet filled from a printer of the sample series:
// over SNMP from the sample device's agent on the loopback (the model that
// asks the device module), and from the web service's profile table (the
// model whose profiles come from the web service).
#include <gtest/gtest.h>

#include <winreg.h>

#include <cstring>
#include <memory>
#include <string>

#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "model_load/model_load.h"
#include "profile_list/acquisition_hooks.h"
#include "devcom/lists/device_profiles.h"
#include "profile_list/profile_list.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "snmp_agent.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/text.h"

namespace {

class DeviceLists : public ::testing::Test {
 protected:
  // A sheet of the UI core for a printer of `model` on `port`.
  bool Open(const std::u16string& model, const std::u16string& port) {
    if (!sample_.Select(model, u"Office", port)) return false;
    printer_ = sample_.printer;
    state_ = std::make_unique<SheetState>();
    state_->wMarker = kSheetMarkerDocument;
    state_->hPrinter = printer_;
    context_.lParam = reinterpret_cast<LPARAM>(state_.get());
    return true;
  }
  void TearDown() override {
    if (state_)
      for (int k = 0; k < kProfKinds; ++k) ProfList_FreeDevice(k, &Work());
    DevCom_SetIccProfileAcquirer(nullptr);
  }
  // The installation's read community for the driver's vendor.
  void SetInstalledCommunity(const char16_t* community) {
    const std::u16string path = std::u16string(u"Software\\") + Ctx_Current()->vendorKeyName;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    RegSetValueExW(key, u"SNMPReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE*>(community),
                   static_cast<DWORD>((std::char_traits<char16_t>::length(community) + 1) * 2));
    RegCloseKey(key);
  }
  PageWorkArea& Work() { return state_->sheetArea.workArea; }
  std::u16string Name(int kind, int i) { return Work().profileLists.pDevice[kind][i].szProfileName; }
  std::u16string File(int kind, int i) { return Work().profileLists.pDevice[kind][i].szDownloadName; }

  vx::test::SampleModel sample_;
  HANDLE printer_ = nullptr;
  std::unique_ptr<SheetState> state_;
  PageContext context_{};
};

TEST_F(DeviceLists, FromTheSampleDevicesAgentWithTheInstalledCommunity) {
  vx::test::SnmpAgent agent(VX_SAMPLE_DEVICE_CONF);
  ASSERT_TRUE(agent.ready()) << agent.log();
  const std::u16string port = u"http://" + vx::FromUtf8(agent.Address()) + u"/ipp";
  ASSERT_TRUE(Open(u"VX-C4030", port));
  ASSERT_FALSE(Ctx_Current()->devCap->bCapColorProfileSource);
  SetInstalledCommunity(u"public");

  ProfList_LoadDeviceLists(nullptr, &context_);
  const ProfileListSlots& s = Work().profileLists;
  // Packed record fields are compared by value (+), never bound to a reference.
  ASSERT_EQ(+s.nDevice[kProfRgbSource], 1);
  EXPECT_EQ(Name(kProfRgbSource, 0), u"ProfA");
  EXPECT_EQ(File(kProfRgbSource, 0), u"Office RGB");
  EXPECT_EQ(s.pDevice[kProfRgbSource][0].dwSrcType, 2u);  // "Prof_HDD" of the model's locations
  EXPECT_EQ(s.pDevice[kProfRgbSource][0].dwColorSpace, 6u);
  ASSERT_EQ(+s.nDevice[kProfSimulation], 1);
  EXPECT_EQ(Name(kProfSimulation, 0), u"ProfB");
  EXPECT_EQ(s.pDevice[kProfSimulation][0].dwSrcType, 3u);  // "Prof_Memory"
  ASSERT_EQ(+s.nDevice[kProfDestination], 1);
  EXPECT_EQ(Name(kProfDestination, 0), u"ProfB");
}

TEST_F(DeviceLists, NoCommunityIsBuiltIn) {
  vx::test::SnmpAgent agent(VX_SAMPLE_DEVICE_CONF);
  ASSERT_TRUE(agent.ready()) << agent.log();
  const std::u16string port = u"http://" + vx::FromUtf8(agent.Address()) + u"/ipp";
  ASSERT_TRUE(Open(u"VX-C4030", port));
  char community[65] = "x";
  EXPECT_FALSE(Bidi_GetSnmpReadCommunity(printer_, community, sizeof community));
  EXPECT_STREQ(community, "");
  // The agent answers only its own community: without the installation's
  // setting the device is not asked with a guessed one, and the lists stay
  // empty.
  ProfList_LoadDeviceLists(nullptr, &context_);
  for (int k = 0; k < kProfKinds; ++k) EXPECT_EQ(+Work().profileLists.nDevice[k], 0) << k;
}

// What the web service hands over for the sample device.
int WINAPI CannedTable(HWND, HANDLE, void*, DevOption*, OEMDEV*, PageWorkArea*, IccProfileTable* table) {
  std::memset(table, 0, sizeof *table);
  table->wCount = 3;
  auto row = [&](int i, const char* state, const char* name, const char* file, const char* storage, const char* cls,
                 const char* space) {
    IccProfileRow& r = table->rows[i];
    std::strcpy(r.szState, state);
    std::strcpy(r.szProfileName, name);
    std::strcpy(r.szDownloadName, file);
    std::strcpy(r.szStorage, storage);
    std::strcpy(r.szClass, cls);
    std::strcpy(r.szColorSpace, space);
  };
  row(0, "On", "Scanner RGB", "SCN", "DownloadHdd", "Scnr", "RGB");
  row(1, "On", "Press CMYK", "PRS", "DownloadFlashRom", "Prtr", "CMYK");
  row(2, "Off", "Old", "OLD", "DownloadHdd", "Mntr", "RGB");
  return 1;
}

TEST_F(DeviceLists, TheWebServiceModelTakesTheProfileTable) {
  ASSERT_TRUE(Open(u"VX-C3020", u"NUL:"));
  ASSERT_TRUE(Ctx_Current()->devCap->bCapColorProfileSource);
  ASSERT_TRUE(Ctx_Current()->devCap->bCapColorAdjustIccProf);
  DevCom_SetIccProfileAcquirer(CannedTable);
  ProfList_LoadDeviceLists(nullptr, &context_);
  const ProfileListSlots& s = Work().profileLists;
  ASSERT_EQ(+s.nDevice[kProfRgbSource], 1);
  EXPECT_EQ(File(kProfRgbSource, 0), u"SCN");
  EXPECT_EQ(Name(kProfRgbSource, 0), u"Scanner RGB");
  EXPECT_EQ(s.pDevice[kProfRgbSource][0].dwSrcType, 2u);
  ASSERT_EQ(+s.nDevice[kProfDestination], 1);
  EXPECT_EQ(File(kProfDestination, 0), u"PRS");
  EXPECT_EQ(s.pDevice[kProfDestination][0].dwSrcType, 4u);  // "Prof_Flash"
}

}  // namespace
