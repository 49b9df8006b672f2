// The user's device overlay registrations merged with the forms a printer of
// the sample series reports over SNMP from the sample device's agent.
#include <gtest/gtest.h>

#include <winreg.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcom/lists/device_overlay_list.h"
#include "overlay_forms/overlay_forms.h"
#include "sample_model.h"
#include "snmp_agent.h"
#include "vx/text.h"
#include "winspool.h"

namespace {

class DeviceRegistrations : public ::testing::Test {
 protected:
  void SetUp() override { Start(VX_SAMPLE_DEVICE_CONF); }
  void Start(const std::string &config) {
    agent_ = std::make_unique<vx::test::SnmpAgent>(config);
    ASSERT_TRUE(agent_->ready()) << agent_->log();
    const std::u16string port = u"http://" + vx::FromUtf8(agent_->Address()) + u"/ipp";
    ASSERT_TRUE(sample_.Select(u"VX-C4030", kPrinter, port));
    // The installation's read community for the driver's vendor.
    const std::u16string path = std::u16string(u"Software\\") + Ctx_Current()->vendorKeyName;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    RegSetValueExW(key, u"SNMPReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"public"), 14);
    RegCloseKey(key);
  }
  DevOvlList* Open() {
    return DevOvl_OpenList(Ctx_Current()->vendorKeyName, kPrinter, vx::test::SamplePrinters::kDriver);
  }
  static std::vector<std::string> Rows(const DevOvlList* list) {
    std::vector<std::string> rows;
    for (const DevOvlEntry* e = DevOvl_FirstEntry(list); e; e = e->next)
      rows.push_back(std::string(e->name) + "/" + e->comment + "/" + (e->onDevice ? "D" : "-") +
                     (e->registered ? "R" : "-"));
    return rows;
  }

  static constexpr const char16_t* kPrinter = u"Office";
  std::unique_ptr<vx::test::SnmpAgent> agent_;
  vx::test::SampleModel sample_;
};

// The device's forms that registrations serve (the agent's forms of the
// kind the driver asks for) join the list, marked as on the device; a
// registration of one of them is marked, not doubled; the user's own
// registrations stay; saving keeps only the registrations.
TEST_F(DeviceRegistrations, MergeWithTheDevicesForms) {
  DevOvlList* list = Open();
  ASSERT_NE(list, nullptr);
  DevOvl_MergeDeviceList(list, kPrinter, sample_.printer);
  ASSERT_EQ(Rows(list), (std::vector<std::string>{"FormB/Memo/D-"}));
  const int32_t location = DevOvl_FirstEntry(list)->location;
  DevOvl_CloseList(list);

  list = Open();
  for (const char* name : {"Mine", "formb", "FormA"}) {
    DevOvlEntry* e = DevOvl_AddEntry(list, name, location);
    ASSERT_NE(e, nullptr);
    e->registered = 1;
  }
  ASSERT_EQ(DevOvl_SaveList(list), 1);
  DevOvl_CloseList(list);

  list = Open();
  DevOvl_MergeDeviceList(list, kPrinter, sample_.printer);
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"Mine//-R", "formb//DR", "FormA//-R"}));
  ASSERT_EQ(DevOvl_SaveList(list), 1);
  DevOvl_CloseList(list);
  list = Open();
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"Mine//-R", "formb//-R", "FormA//-R"}));
  DevOvl_CloseList(list);
}

// A device whose form name and description are longer than any field on
// the way: the merged entry holds them cut to the list's fields.
class LongDeviceTexts : public DeviceRegistrations {
 protected:
  void SetUp() override {
    std::ifstream in(VX_SAMPLE_DEVICE_CONF);
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"FormB\"", "\"" + std::string(300, 'N') + "\""},
                            {"\"Memo\"", "\"" + std::string(300, 'd') + "\""}}) {
      const size_t at = config.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      config.replace(at, from.size(), to);
    }
    path_ = (std::filesystem::temp_directory_path() / ("vx-long-forms-" + std::to_string(getpid()) + ".conf"))
                .string();
    std::ofstream(path_) << config;
    Start(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_;
};

TEST_F(LongDeviceTexts, AreCutToTheListsFields) {
  DevOvlList *list = Open();
  ASSERT_NE(list, nullptr);
  DevOvl_MergeDeviceList(list, kPrinter, sample_.printer);
  const DevOvlEntry *e = DevOvl_FirstEntry(list);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::string(e->name), std::string(kDevOvlNameChars, 'N'));
  EXPECT_EQ(std::string(e->comment), std::string(sizeof e->comment - 1, 'd'));
  EXPECT_EQ(+e->onDevice, 1);
  DevOvl_CloseList(list);
}

// Without the device's community the device is not asked: the list stays as
// the user registered it.
TEST_F(DeviceRegistrations, NoCommunityNoDeviceForms) {
  const std::u16string path = std::u16string(u"Software\\") + Ctx_Current()->vendorKeyName;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_WRITE, &key), 0);
  RegDeleteValueW(key, u"SNMPReadCommunity");
  RegCloseKey(key);
  DevOvlList* list = Open();
  ASSERT_NE(list, nullptr);
  DevOvl_MergeDeviceList(list, kPrinter, sample_.printer);
  EXPECT_TRUE(Rows(list).empty());
  DevOvl_CloseList(list);
}

}  // namespace
