// The series tables of the USB status mapping: a device is known by its
// model text together with the printer's hardware id, and rows that belong
// to one series of the product line answer only for a device of that series.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devquery/usb_status.h"
#include "sample_printer.h"
#include "winspool.h"

namespace {

// A status block as the reply reader makes it.
struct Block {
  std::vector<uint8_t> bytes;
  explicit Block(const std::vector<std::pair<std::string, std::string>>& entries)
      : bytes(16 + 512 * entries.size()) {
    auto* b = reinterpret_cast<DeviceStatusBlock*>(bytes.data());
    b->entries = reinterpret_cast<DeviceStatusEntry*>(bytes.data() + 16);
    b->count = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
      strcpy(b->entries[i].key, entries[i].first.c_str());
      strcpy(b->entries[i].value, entries[i].second.c_str());
    }
  }
  const DeviceStatusBlock* get() const { return reinterpret_cast<const DeviceStatusBlock*>(bytes.data()); }
};

class UsbSeries : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<vx::test::SamplePrinters>();  // installed for hardware id VX-C4030
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Desk");
    ASSERT_NE(printer_, nullptr);
  }
  void StoreHardwareId(const std::u16string& id) {
    ASSERT_EQ(SetPrinterDataExW(printer_, u"PnPData", u"HardwareID", REG_SZ,
                                reinterpret_cast<LPBYTE>(const_cast<char16_t*>(id.c_str())),
                                DWORD((id.size() + 1) * 2)),
              DWORD(ERROR_SUCCESS));
  }
  std::map<std::string, std::string> Options(const Block& b, std::vector<std::string> names, BOOL* ok = nullptr) {
    std::vector<MibOptionItem> items(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      memset(&items[i], 0, sizeof items[i]);
      strcpy(items[i].name, names[i].c_str());
      strcpy(items[i].value, "untouched");
    }
    BOOL r = UsbStat_MapOptions({true, printer_}, b.get(), UINT(items.size()), items.data());
    if (ok) *ok = r;
    std::map<std::string, std::string> out;
    for (auto& item : items) out[item.name] = item.value;
    return out;
  }
  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
};

TEST_F(UsbSeries, OptionsFollowTheDevicesSeries) {
  // The driver's hardware id places a VX-C4030e in the first series.
  Block first({{"MODEL", "VX-C4030e"}, {"PUNCHKIT", "PK-9"}, {"STAMP", "ENABLE"}, {"INTRAY", "DB-2"},
               {"HDD", "ENABLE"}, {"FWVERSION", "FW5"}});
  EXPECT_EQ(UsbStat_SeriesOf(printer_, first.get()), "VXC-A");
  auto a = Options(first, {"OpMachine", "OpPunchKit", "OpMemoryResource", "OpInTrayDBUnit", "OpHDD",
                           "OpMachinePhase"});
  EXPECT_EQ(a["OpMachine"], "OpMachine13");
  EXPECT_EQ(a["OpPunchKit"], "DisOpPunchKit");            // the second series' kit
  EXPECT_EQ(a["OpMemoryResource"], "DisOpMemoryResource");  // a unit of the second series
  EXPECT_EQ(a["OpInTrayDBUnit"], "OpInTrayDBUnit2");
  EXPECT_EQ(a["OpHDD"], "EnaOpHDD");                        // rows of every series
  EXPECT_EQ(a["OpMachinePhase"], "OpMPhase5");              // the default applies to every series

  // A stored hardware id wins over the driver's, compared without case.
  StoreHardwareId(u"vx-c6050");
  Block second({{"MODEL", "VX-C6050PS"}, {"PUNCHKIT", "PK-9"}, {"STAMP", "ENABLE"}, {"INTRAY", "DB-2"}});
  EXPECT_TRUE(UsbStat_IsSupportedModel({true, printer_}, second.get()));
  auto b = Options(second, {"OpMachine", "OpPunchKit", "OpMemoryResource", "OpInTrayDBUnit"});
  EXPECT_EQ(b["OpMachine"], "OpMachine21");
  EXPECT_EQ(b["OpPunchKit"], "OpPunchKit9");
  EXPECT_EQ(b["OpMemoryResource"], "EnaOpMemoryResource");
  EXPECT_EQ(b["OpInTrayDBUnit"], "DisOpInTrayDBUnit");
  // The model of the other hardware id is not this device.
  EXPECT_FALSE(UsbStat_IsSupportedModel({true, printer_}, first.get()));
}

TEST_F(UsbSeries, UnknownDevicesChangeNothing) {
  struct Case {
    const char* what;
    const char16_t* storedId;  // null: none stored
    const char* model;
    bool series;
  } cases[] = {
      {"empty stored id never matches", u"", "VX-C4030", true},
      {"model text of no row", nullptr, "VX-C4030X", true},
      {"series model in the plain tables", nullptr, "VX-C4030e", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.storedId) StoreHardwareId(c.storedId);
    Block block({{"MODEL", c.model}, {"HDD", "ENABLE"}});
    MibOptionItem item{};
    strcpy(item.name, "OpHDD");
    strcpy(item.value, "untouched");
    EXPECT_FALSE(UsbStat_IsSupportedModel({c.series, printer_}, block.get()));
    EXPECT_FALSE(UsbStat_MapOptions({c.series, printer_}, block.get(), 1, &item));
    EXPECT_STREQ(item.value, "untouched");
    if (c.storedId) DeletePrinterDataExW(printer_, u"PnPData", u"HardwareID");
  }
}

TEST_F(UsbSeries, TraySizesAndMediaOfOneSeries) {
  const std::vector<std::pair<std::string, std::string>> trays = {
      {"TRAY1PAPERSIZE", "SRA3"}, {"TRAY1PAPERTYPE", "THIN"}, {"TRAY2PAPERSIZE", "A4"}, {"TRAY2PAPERTYPE", "THICK"}};
  struct Case {
    const char* model;
    const char16_t* id;
    const char* size1;
    const char* type1;
  } cases[] = {{"VX-C4030", u"VX-C4030", "MediaTypeList_Size_Unknown", "MediaTypeList_Type_Unknown"},
               {"VX-C5040", u"VX-C5040", "OutSRA3", "Thin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    StoreHardwareId(c.id);
    auto entries = trays;
    entries.insert(entries.begin(), {"MODEL", c.model});
    Block block(entries);
    TrayStatusItem items[2] = {};
    strcpy(items[0].tray, "InTray1");
    strcpy(items[1].tray, "intray2");
    ASSERT_TRUE(UsbStat_MapTrays({true, printer_}, block.get(), 2, items));
    EXPECT_STREQ(items[0].size, c.size1);
    EXPECT_STREQ(items[0].type, c.type1);
    EXPECT_STREQ(items[1].size, "OutA4");  // rows of every series
    EXPECT_STREQ(items[1].type, "Thick1");
  }
}

}  // namespace
