// Adding a printer whose model takes its configuration from the device: the
// spooler's printer-initialise event runs through the UI core module into
// the device module's conversation with the test device (its two-way
// answers and its web service), and the printer's stored settings keep what
// the device answered.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcom/rlva_client.h"
#include "limit_nodes.h"
#include "model_defaults/model_defaults.h"
#include "model_variant.h"
#include "records/prndev.h"
#include "relvane_answers.h"
#include "sample_model.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"
#include "vx/paths.h"
#include "vx/security.h"
#include "winspool.h"

namespace {

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The sample series with the printer's automatic acquisition on from the
// start, as an administrator's model would ship it.  `edit`, when given,
// changes the model's text further.
void InstallAutoAcquiringModel(const std::u16string& driverDir,
                               const std::function<void(std::string&)>& edit = nullptr) {
  ASSERT_TRUE(vx::test::PlaceModelVariant(
      std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds",
      [&edit](std::string& text) {
        const std::string group = "group model-defaults\n";
        const size_t at = text.find(group);
        if (at == std::string::npos) return false;
        text.insert(at + group.size(),
                    "  node \"AutoAcquisition\" default=\"AutoAcquisitionOn\"\n"
                    "    option keyword=\"AutoAcquisitionOff\" text=\"Off\" value=0\n"
                    "    option keyword=\"AutoAcquisitionOn\" text=\"On\" value=1\n"
                    "  end\n");
        if (edit) edit(text);
        return true;
      },
      driverDir));
}

class PrinterAddAcquisition : public ::testing::Test {
 protected:
  void SetUp() override {
    // A first printer on no device selects the model in this process.
    ASSERT_TRUE(model_.Select(u"VX-C5040", u"Setup", u"NUL:",
                              [](const std::u16string& dir) { InstallAutoAcquiringModel(dir); }));
    ctx_ = Ctx_Current();
    ASSERT_NE(ctx_, nullptr);
    ASSERT_EQ(+ctx_->defaultDevOption.nAutoAcquisition, 1) << "the variant's default";
    keys_ = model_.env->DriverDir() + u"\\VORDEX_K.DAT";
    CipherKeys_SetFile(keys_.c_str());
    ASSERT_TRUE(vx::test::SetInstallationCommunity(ctx_->vendorKeyName));
    devices_ = model_.env->root().path() + "/devices";
    std::filesystem::create_directories(devices_);
    // A reachable device with A4 in its first tray and Letter of its first
    // custom media, long edge first, in the second, a hard disk and the
    // finisher; it answers for itself as a standard machine of the first
    // phase.
    std::ofstream(devices_ + "/192.0.2.10.bdc")
        << "communication 7\noid .1.3.6.1.4.1.52709.1.1.1.2.1.1.4.1\nmemory 100 3\nfinisher 0x50\nmedia-path 1\n"
           "input-tray 1 260 1 3 2 -1 15 -1 1\ninput-tray 2 1551 135 3 3 -1 0 -1 0\nfirmware FW-7\n"
           "net 00005E0053AF 1 3 0\noptional-function 1\n";
    device_ = std::make_unique<vx::test::RelvaneDevice>();
    vx::test::ScriptAuthCapability(*device_, "Device", 1);
    // 26 characters: 20 are kept.
    vx::test::ScriptEncryptionKey(*device_, "UserDefined", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  }
  void TearDown() override { CipherKeys_SetFile(nullptr); }

  // The stored settings block of `printer`, read chunk by chunk.
  std::unique_ptr<DevDMode> Stored(HANDLE printer) {
    auto block = std::make_unique<DevDMode>();
    DWORD error = 0;
    EXPECT_EQ(PrnDev_ReadBlock(printer, block.get(), &error), kPrnDevOk) << error;
    return block;
  }
  // The keyword a device-option record selects for the model's option.
  std::string Selected(const DevOption& o, const char* option) const {
    const auto* table = static_cast<const DeviceOptionEntry*>(ctx_->deviceOptionTable);
    for (int i = 0; table && i < kMaxDeviceOptions && table[i].head.keyword[0]; ++i) {
      if (std::strncmp(table[i].head.keyword, option, 32) != 0) continue;
      const LONG choice = o.nOptionChoice[i];
      LONG j = 0;
      for (const OptionRecord* v = table[i].list; v && v->size && v->keyword[0];
           v = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(v) + v->size), ++j)
        if (j == choice) return std::string(v->keyword, strnlen(v->keyword, 32));
      return "<out of range>";
    }
    return "<no option>";
  }
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const auto& r : device_->Requests()) ops.push_back(r.op);
    return ops;
  }
  std::string CallLog() const {
    std::ifstream in(model_.env->root().path() + "/bdc-calls.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  vx::test::SampleModel model_;
  ModelContext* ctx_ = nullptr;
  std::u16string keys_;
  std::string devices_;
  std::unique_ptr<vx::test::RelvaneDevice> device_;
};

// The device's options, trays and print-encryption key reach the seven
// stored chunks; the key is kept enciphered and cut to 20 characters; the
// web service is asked in the conversation's order and left closed.
TEST_F(PrinterAddAcquisition, StoresTheDevicesOptionsTraysAndEncipheredKey) {
  HANDLE printer = model_.env->Add(u"Office", u"192.0.2.10:9100");
  ASSERT_NE(printer, nullptr) << GetLastError();
  EXPECT_EQ(Ops(), (std::vector<std::string>{"ConfigurationCheck", "AccessInit", "GetAuthCapability", "Login",
                                             "GetPrinterEncryptionSetting", "Logout", "AccessEnd"}))
      << CallLog();
  for (int n = 1; n <= kDevDModeChunkCount; ++n) {
    WCHAR name[20] = {};
    PrnDev_ChunkValueName(n, name);
    DWORD type = 0, size = 0;
    EXPECT_EQ(GetPrinterDataW(printer, name, &type, nullptr, 0, &size), DWORD(ERROR_MORE_DATA)) << n;
    EXPECT_EQ(size, PrnDev_ChunkSize(n)) << n;
  }
  const std::unique_ptr<DevDMode> block = Stored(printer);
  const DevOption& o = block->devOption;
  const DevOption& defaults = ctx_->defaultDevOption;
  EXPECT_EQ(+o.nAutoAcquisition, 1);
  // The device's trays: the sizes and the custom media it reports are the
  // model's own.
  EXPECT_STREQ(o.TrayMedia[0].szKeyword, "InTray1");
  EXPECT_STREQ(o.TrayMedia[1].szKeyword, "InTray2");
  EXPECT_EQ(o.TrayMedia[0].nMediaSize, 9) << "A4";
  EXPECT_EQ(o.TrayMedia[1].nMediaSize, 1) << "Letter";
  EXPECT_EQ(o.TrayMedia[1].nMediaOrient, 2) << "landscape";
  EXPECT_EQ(o.TrayMedia[1].nMediaType, 1001) << "the first custom media";
  EXPECT_NE(std::memcmp(o.TrayMedia, defaults.TrayMedia, sizeof o.TrayMedia), 0);
  // The device's options, and its authentication mapped in.
  EXPECT_EQ(Selected(o, "DevUserAuthentication"), "DevUserAuthentic_Engin");
  EXPECT_NE(std::memcmp(o.nOptionChoice, defaults.nOptionChoice, sizeof o.nOptionChoice), 0);

  // The key: user-defined, its first 20 characters enciphered.
  EXPECT_EQ(+o.nUseEncryptionKey, 1);
  const int length = o.nEncryptionKeyLen;
  ASSERT_GT(length, 0);
  ASSERT_LE(length, 73);
  BYTE key[73] = {};
  std::memcpy(key, o.szEncryptionKey, sizeof key);
  EXPECT_EQ(Bytes(key, sizeof key).find("ABCDEF"), std::string::npos) << "never stored in clear";
  ASSERT_GT(Cipher_DecryptPassword(printer, key, DWORD(length), sizeof key), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(key), "ABCDEFGHIJKLMNOPQRST");
}

// What the device could not give is not stored: a web service that refuses
// the conversation leaves the key as the model has it (the device's own
// answers stay), and a USB printer is not asked at all.
TEST_F(PrinterAddAcquisition, FailedOrSkippedStepsKeepTheModelsValues) {
  struct Case {
    const char* name;
    std::u16string printer, port;
    uint32_t configurationCode;
    std::vector<std::string> ops;
    bool deviceOptions;
  } cases[] = {
      {"web service refuses", u"Refused", u"192.0.2.10:9100", 1, {"ConfigurationCheck"}, true},
      {"USB printer", u"Desk", u"USB001", 0, {}, false},
  };
  const DevOption& defaults = ctx_->defaultDevOption;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->Script("ConfigurationCheck", {c.configurationCode, "", "", 0});
    const size_t before = device_->Requests().size();
    HANDLE printer = model_.env->Add(c.printer, c.port);
    ASSERT_NE(printer, nullptr) << GetLastError();
    std::vector<std::string> ops = Ops();
    ops.erase(ops.begin(), ops.begin() + long(before));
    EXPECT_EQ(ops, c.ops) << CallLog();
    const std::unique_ptr<DevDMode> block = Stored(printer);
    const DevOption& o = block->devOption;
    EXPECT_EQ(+o.nEncryptionKeyLen, +defaults.nEncryptionKeyLen);
    EXPECT_EQ(std::memcmp(o.szEncryptionKey, defaults.szEncryptionKey, sizeof o.szEncryptionKey), 0);
    EXPECT_EQ(std::memcmp(o.TrayMedia, defaults.TrayMedia, sizeof o.TrayMedia) != 0, c.deviceOptions);
  }
}

// The sample model as a site that signs its users in would set it: the
// device authenticates by device and interim server (the model itself takes
// a missing user name from the logon name), and a recipient's name holds 1
// to 8 characters without '"'.
void SignInModelEdits(std::string& text) {
  auto replaceAfter = [&text](const std::string& anchor, const std::string& from, const std::string& to) {
    const size_t a = text.find(anchor);
    ASSERT_NE(a, std::string::npos) << anchor;
    const size_t at = text.find(from, a);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replaceAfter("group device-options-c5040\n", "node \"DevUserAuthentication\" default=\"DevUserAuthentic_Dis\"",
               "node \"DevUserAuthentication\" default=\"DevUserAuthentic_EngineandISV\"");
  replaceAfter("group model-defaults\n", "  end\n",
               "  end\n  node \"RecipientUserName\" raw=" + vx::test::RecipientNameLimitHex() + "\n");
}

// The printer-initialise event asks the device as the user who set the
// printer up: the user's stored name, or the logon name where the model
// takes it for a missing one and the device signs in by itself (the user's
// "AuthUseEngine" choice), a logon name beyond the recipient name's limit
// left out; a name the user stored is never held to that limit.
TEST(PrinterInitialisation, AsksTheDeviceAsTheUser) {
  vx::test::SampleModel model;
  ASSERT_TRUE(model.Select(u"VX-C5040", u"Setup", u"NUL:", [](const std::u16string& dir) {
    InstallAutoAcquiringModel(dir, SignInModelEdits);
  }));
  ModelContext* ctx = Ctx_Current();
  ASSERT_EQ(+ctx->devCap->bCapUseDefaultLoginUserName, 1);
  const std::u16string keys = model.env->DriverDir() + u"\\VORDEX_K.DAT";
  CipherKeys_SetFile(keys.c_str());
  ASSERT_TRUE(vx::test::SetInstallationCommunity(ctx->vendorKeyName));
  std::filesystem::create_directories(model.env->root().path() + "/devices");
  std::ofstream(model.env->root().path() + "/devices/192.0.2.10.bdc")
      << "communication 7\noid .1.3.6.1.4.1.52709.1.1.1.2.1.1.4.1\nmemory 100 3\nfinisher 0x50\nmedia-path 1\n"
         "input-tray 1 260 1 3 2 -1 15 -1 1\nfirmware FW-7\nnet 00005E0053AF 1 3 0\noptional-function 1\n";
  vx::test::RelvaneDevice device;
  vx::test::ScriptAuthCapability(device, "Device", 0);
  vx::test::ScriptEncryptionKey(device, "UserDefined", "ABCDEFGH");
  HANDLE office = model.env->Add(u"Office", u"192.0.2.10:9100");
  ASSERT_NE(office, nullptr) << GetLastError();
  // The printer's first settings, the administrator's favourite, sign jobs in.
  OEMDEV first = ctx->defaultOEMDEV;
  DWORD type = 0, got = 0;
  GetPrinterDataW(office, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), &type, reinterpret_cast<LPBYTE>(&first),
                  sizeof first, &got);
  first.bUserAuthOn = 1;
  ASSERT_EQ(SetPrinterDataW(office, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), REG_BINARY,
                            reinterpret_cast<LPBYTE>(&first), sizeof first),
            DWORD(ERROR_SUCCESS));
  HMODULE c = LoadLibraryW((model.env->DriverDir() + u"\\VORDEX_C.DLL").c_str());
  ASSERT_NE(c, nullptr);
  auto event = reinterpret_cast<BOOL(WINAPI*)(LPWSTR, int, DWORD, LPARAM)>(
      reinterpret_cast<void*>(GetProcAddress(c, "DrvPrinterEvent")));
  ASSERT_NE(event, nullptr);

  struct Case {
    const char* name;
    const char* logon;
    const char16_t* stored;
    int useEngine;
    const char* login;  // the user name the device is signed in with
  } cases[] = {
      {"stored name", "bob", u"alice", 1, "alice"},
      {"logon name", "carol", u"", 1, "carol"},
      {"logon name, external server", "dave", u"", 0, ""},
      {"logon name beyond the limit", "administrator", u"", 1, ""},
      {"stored name beyond the limit", "erin", u"floor-7-printing", 1, "floor-7-printing"},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(vx::SetCurrentUser(k.logon, "S-1-5-21-77-88-99-" + std::to_string(1100 + n++)));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer, nullptr));
    OEMDEV stored{};
    stored.nUserType = 1;
    std::u16string name(k.stored);
    std::memcpy(stored.szUserNameW, name.c_str(), (name.size() + 1) * 2);
    ASSERT_EQ(UserStore_Save(printer, ctx->vendorKeyName, &stored, nullptr, 0), 1);
    ASSERT_TRUE(Ctx_WriteAuthUseEngine(printer, k.useEngine, ctx->vendorKeyName));
    ClosePrinter(printer);
    const size_t before = device.Requests().size();
    EXPECT_TRUE(event(const_cast<LPWSTR>(u"Office"), PRINTER_EVENT_INITIALIZE, 0, 0));
    std::string login = "<no sign-in>";
    std::vector<std::string> ops;
    const std::vector<vx::test::RelvaneRequest> requests = device.Requests();
    for (size_t i = before; i < requests.size(); ++i) {
      ops.push_back(requests[i].op);
      if (requests[i].op == "Login") login = requests[i].Text("user");
    }
    std::string all;
    for (const std::string& op : ops) all += op + " ";
    EXPECT_EQ(login, k.login) << all;
  }
  FreeLibrary(c);
  CipherKeys_SetFile(nullptr);
}

}  // namespace
