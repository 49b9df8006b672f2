// The device link on printers of the sample series, through the installed
// device module: the USB device's status answer and the test device's
// answers through the bidirectional library, mapped into the device options
// of the model.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/link/device_link.h"
#include "model_load/model_load.h"
#include "sample_model.h"
#include "vx/module.h"
#include "winspool.h"

namespace {

// Holds the selected sample printer and a private copy of its device options, which the queries
// update in place. Open must come first, since the other helpers rely on the printer, the current
// context and the options it sets.
class SampleLink : public ::testing::Test {
 protected:
  // The port decides how the device is reached: USB001 leads to the USB path, a host with a port
  // number to the network path. Returns false if the model can't be selected or the device module
  // isn't loaded.
  bool Open(const std::u16string& port) {
    if (!sample_.Select(u"VX-C4030", u"Office", port)) return false;
    printer_ = sample_.printer;
    devices_ = sample_.env->root().path() + "/devices";
    std::filesystem::create_directories(devices_);
    options_ = Ctx_Current()->defaultDevOption;
    return Get_DDProcModule() != nullptr;
  }
  void EnableBidi() {
    DWORD need = 0;
    // The first call has no buffer and just yields the needed size. The structure filled by the
    // second call points to strings inside buf, so buf must live until SetPrinterW returns.
    GetPrinterW(printer_, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetPrinterW(printer_, 2, buf.data(), need, &need));
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    pi->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
    // A null descriptor makes SetPrinterW leave the printer's security as it is.
    pi->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(SetPrinterW(printer_, 2, buf.data(), 0)) << GetLastError();
  }
  int Query(int isUsb, const char* address, uint32_t bits, int* changed, int* mapped) {
    ModelContext* ctx = Ctx_Current();
    return DevCom_QueryDeviceOptions(bits, 0, isUsb, address, Get_DDProcModule(), u"Office", 1, 1, ctx->devCap,
                                     static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable),
                                     static_cast<const MediaTypeLists*>(ctx->mediaWork), &options_, changed, mapped,
                                     "public", nullptr);
  }
  // The keyword the device options select for an option of the model.
  std::string Selected(const char* option) {
    // The choices in nOptionChoice run parallel to the option table, and a choice is a position in
    // that option's list. A choice of 2, for example, selects the third record.
    const auto* table = static_cast<const DeviceOptionEntry*>(Ctx_Current()->deviceOptionTable);
    for (int i = 0; table[i].head.keyword[0]; ++i) {
      if (std::strcmp(table[i].head.keyword, option) != 0) continue;
      const OptionRecord* v = table[i].list;
      // The records vary in length, so the next one is found by adding the record's own size in
      // bytes; plain pointer arithmetic would land in the wrong place. An empty keyword ends the
      // list.
      for (LONG j = 0; v->keyword[0]; ++j, v = reinterpret_cast<const OptionRecord*>(
                                                reinterpret_cast<const uint8_t*>(v) + v->size))
        if (j == options_.nOptionChoice[i]) return v->keyword;
      // Reached when the list ends before the chosen position, which keeps a bad choice apart from
      // an unknown option.
      return "<out of range>";
    }
    return "<no option>";
  }

  vx::test::SampleModel sample_;
  HANDLE printer_ = nullptr;
  std::string devices_;
  DevOption options_{};
};

TEST_F(SampleLink, UsbDeviceStatusIsMappedIntoTheOptions) {
  ASSERT_TRUE(Open(u"USB001"));
  // The status file is named after the port. The stream is a temporary, so it is closed and its
  // text written out at the end of this statement, before the device is asked.
  std::ofstream(devices_ + "/USB001.status") << "[PrinterStatus]\n"
                                                "MODEL=VX-C4030\n"
                                                "INTRAY5=ENABLE\n"
                                                "TRAY1PAPERSIZE=A4\n"
                                                "TRAY1PAPERDIRECTION=SEF\n";
  int isUsb = 0;
  char address[64];
  EXPECT_EQ(DevCom_GetDeviceAddress(1, Get_DDProcModule(), u"Office", &options_, &isUsb, address, 64), 5)
      << "a USB printer without two-way support";
  EnableBidi();
  // The same call that just gave 5 succeeds once two-way support is on. A USB device has no
  // network address, so the address comes back empty.
  ASSERT_EQ(DevCom_GetDeviceAddress(1, Get_DDProcModule(), u"Office", &options_, &isUsb, address, 64), 0);
  EXPECT_EQ(isUsb, 1);
  EXPECT_STREQ(address, "");

  int changed = 0, mapped = 0;
  // Cleared so that the 2 and the 9 checked below must come from the query and not from the
  // model's defaults.
  options_.TrayMedia[0].nMediaOrient = 0;
  options_.TrayMedia[0].nMediaSize = 0;
  ASSERT_EQ(Query(1, address, 0x7, &changed, &mapped), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(mapped, 1);
  EXPECT_EQ(Selected("OpInTray5"), "EnaOpInTray5");
  EXPECT_EQ(Selected("OpOutTrayUnit"), "DisOpOutTrayUnit");
  EXPECT_STREQ(options_.TrayMedia[0].szKeyword, "InTray1");
  EXPECT_EQ(options_.TrayMedia[0].nMediaOrient, 2) << "the long edge first";
  EXPECT_EQ(options_.TrayMedia[0].nMediaSize, 9) << "the model's A4";
}

TEST_F(SampleLink, TestDeviceAnswersAreMappedIntoTheOptions) {
  ASSERT_TRUE(Open(u"192.0.2.10:9100"));
  std::ofstream(devices_ + "/192.0.2.10.bdc") << "communication 7\n"
                                                 "oid .1.3.6.1.4.1.52709.1.1.1.2.1.1.4.1\n"
                                                 "memory 100 3\n"
                                                 "input-tray 1 260 1 3 2 -1 15 -1 1\n";
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int isUsb = -1;
  char address[64];
  ASSERT_EQ(DevCom_GetDeviceAddress(1, Get_DDProcModule(), u"Office", &options_, &isUsb, address, 64), 0);
  EXPECT_EQ(isUsb, 0);
  EXPECT_STREQ(address, "192.0.2.10");

  const DevOption before = options_;
  int changed = 0, mapped = 0;
  ASSERT_EQ(Query(0, address, 0x7 | 0x10 | 0x20 | 0x40 | 0x200, &changed, &mapped), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Selected("OpOutTrayUnit"), "DisOpOutTrayUnit");
  EXPECT_EQ(mapped, 1);

  // A device of another series answers 10 and changes nothing.
  std::ofstream(devices_ + "/192.0.2.10.bdc") << "communication 1\noid .1.3.6.1.4.1.52709.1.1.1.2.1.1.99.1\n";
  // Taken after the successful query, so the comparison shows that the refused one left those
  // results alone byte for byte.
  DevOption after = options_;
  EXPECT_EQ(Query(0, address, 0x7 | 0x20, &changed, &mapped), 10);
  EXPECT_EQ(std::memcmp(&after, &options_, sizeof after), 0);
  // Confirms that the first query really altered the options, without which the unchanged result
  // above would prove little.
  EXPECT_NE(std::memcmp(&before, &options_, sizeof before), 0);
}

}  // namespace
