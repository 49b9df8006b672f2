// VORDEX_D loaded from the driver folder as the other modules load it: its
// export table, the bodies of the thin exports, and the DEVMODE rules of
// its reset, update and merge on a printer of the sample model.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devcom/link/device_exports.h"
#include "records/devmode.h"
#include "sample_printer.h"
#include "sample_variant.h"
#include "vx/sysroot.h"
#include "windows.h"
#include "winspool.h"

struct QmdFile;

namespace {

typedef int(WINAPI* ResetDocFn)(DEVMODEW*, OEMDEV*, void*, const WCHAR*);
typedef int(WINAPI* ResetDevFn)(DevDMode*, void*, const WCHAR*);
typedef int(WINAPI* UpdateFn)(DEVMODEW*, OEMDEV*, DevDMode*, void*, const WCHAR*);
typedef int(WINAPI* MergeFn)(DEVMODEW*, OEMDEV*, void*, const DEVMODEW*, const WCHAR*, const DevOption*);
typedef int(WINAPI* IntFn)();

const char* const kExports[] = {
    "DrawPrinterView", "CopyDriverName", "DDProc_BdcGroupTableCnt", "DDProc_CheckPPSSettingChangeCBTray",
    "DDProc_CheckStopEntryPaper", "DDProc_CheckStopPBCoverTray", "DDProc_Chk_AvailablePunch",
    "DDProc_Chk_AvailableStaple", "DDProc_Chk_ChangeMessage_Punch", "DDProc_Chk_ChangeMessage_Staple",
    "MIB_ModelCheckInfo", "MIB_OptionReqInfo", "MIB_MrkSupReqInfo", "MIB_OvlReqInfo", "MIB_CMProfReqInfo",
    "DDProc_DeletePrinterStatus_USB", "DDProc_GetDevAuthCapability", "DDProc_GetDevEncryptionSetting",
    "DDProc_GetDevNetWakeup", "DDProc_GetDevRelvaneConf", "MIB_IsAccessOK", "MIB_IsModelOK", "MIB_OptionRequest",
    "MIB_MrkSupRequest", "MIB_OverlayRequest", "MIB_FreeOverlayInfo", "MIB_ProfileRequest", "MIB_FreeProfileInfo",
    "GET_MrkSupItemList", "DrawLogoImage", "DrawLogoVersionTab", "DDProc_DeviceCapabilities", "DDProc_DlgProc",
    "DDProc_FeatureNameItemTable", "DDProc_FeatureNameValuePtr", "DDProc_GetPrinterIPAddress",
    "DDProc_GetPrinterInfo_MIB2", "DDProc_GetPrinterStatus_USB", "DDProc_InfinitePaperStatus",
    "DDProc_EntryPaperNameStatus", "DDProc_InputTrayStatus_USB", "DDProc_IsEnableBdcLib", "DDProc_IsSupportModel_USB",
    "DDProc_OptionRequest_USB", "DDProc_SendWOL", "DDProc_lGetMaxCheckValue", "Prc_DeviceCapabilities",
    "Prc_MergeDMode", "Prc_ResetDevDMode", "Bidi_DevicePropertySheets_Init", "Bidi_DocumentPropertySheets_Init",
    "Bidi_PrintStart_GetAuthCapability", "Bidi_PrintStart_GetEncryptionKey", "Bidi_PrintStart_IsCommunicate",
    "Bidi_PrintStart_SSO", "Bidi_PrintStart_VerifyAndEncryptKey", "Bidi_PrnterEvent_Initialize", "Bidi_WakeOnCall",
    "RLVACom_Create", "RLVACom_Delete", "Prc_GetDefaultInPaperKey", "Prc_ResetDocDMode", "Prc_UpdateCmnDModeArea",
    "SetChildInfo"};
static_assert(std::size(kExports) == 64);

class DeviceModule : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(name_);
    ASSERT_NE(printer_, nullptr);
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_D.DLL").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    doc_ = std::make_unique<DocDMode>();
    ASSERT_EQ(Proc<ResetDocFn>("Prc_ResetDocDMode")(&doc_->dmPublic, &doc_->oemDev, nullptr, name_.c_str()), 1);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    env_.reset();
  }
  template <class F>
  F Proc(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  int Merge(const DEVMODEW& src) {
    return Proc<MergeFn>("Prc_MergeDMode")(&doc_->dmPublic, &doc_->oemDev, nullptr, &src, name_.c_str(), nullptr);
  }
  int Update() {
    return Proc<UpdateFn>("Prc_UpdateCmnDModeArea")(&doc_->dmPublic, &doc_->oemDev, nullptr, nullptr, name_.c_str());
  }

  std::unique_ptr<vx::test::SamplePrinters> env_;
  std::u16string name_ = u"Office";
  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  std::unique_ptr<DocDMode> doc_;
};

TEST_F(DeviceModule, ExportsAndThinBodies) {
  for (const char* e : kExports) EXPECT_NE(GetProcAddress(module_, e), nullptr) << e;
  struct Body {
    const char* name;
    int answer;
  };
  for (const Body& b : {Body{"DDProc_CheckPPSSettingChangeCBTray", 0}, Body{"DDProc_CheckStopEntryPaper", 0},
                        Body{"DDProc_CheckStopPBCoverTray", 0}, Body{"DDProc_InfinitePaperStatus", 0},
                        Body{"DDProc_lGetMaxCheckValue", 0}, Body{"DDProc_Chk_AvailablePunch", 1},
                        Body{"DDProc_Chk_AvailableStaple", 1}, Body{"DDProc_Chk_ChangeMessage_Punch", 1},
                        Body{"DDProc_Chk_ChangeMessage_Staple", 1}, Body{"DDProc_BdcGroupTableCnt", 6},
                        Body{"SetChildInfo", 0}, Body{"DDProc_IsEnableBdcLib", 1}})
    EXPECT_EQ(Proc<IntFn>(b.name)(), b.answer) << b.name;
  EXPECT_EQ(Proc<decltype(&MIB_IsAccessOK)>("MIB_IsAccessOK")("192.0.2.10", "public"), 1);
  // The communication object: its size and the addresses of its areas.
  auto* com = static_cast<uint8_t*>(Proc<void* (*)()>("RLVACom_Create")());
  ASSERT_NE(com, nullptr);
  uint64_t size = 0;
  uint8_t* areas[4] = {};
  memcpy(&size, com, 8);
  memcpy(areas, com + 8, sizeof areas);
  EXPECT_EQ(size, 2984u);
  EXPECT_EQ(areas[0], com + 48);
  EXPECT_EQ(areas[2], com + 392);
  EXPECT_EQ(areas[3], com + 1200);
  EXPECT_EQ(Proc<int (*)(void*)>("RLVACom_Delete")(com), 1);
  EXPECT_EQ(Proc<int (*)(void*)>("RLVACom_Delete")(nullptr), 0);

  // The dialog hook handles nothing of the pages' dialogs yet.
  int handled = 7;
  auto hook = Proc<INT_PTR(WINAPI*)(int, HWND, UINT, WPARAM, LPARAM, int*)>("DDProc_DlgProc");
  EXPECT_EQ(hook(156, nullptr, WM_COMMAND, 1847, 0, &handled), 0);
  EXPECT_EQ(hook(4711, nullptr, WM_INITDIALOG, 0, 0, &handled), 0);
  EXPECT_EQ(handled, 7);

  // The model name comes back terminated within the count.
  auto copy = Proc<LPWSTR(WINAPI*)(LPWSTR, size_t)>("CopyDriverName");
  char16_t name[16];
  std::fill(std::begin(name), std::end(name), u'#');
  copy(name, 5);
  EXPECT_EQ(std::u16string(name), u"VX-C");
  EXPECT_EQ(name[5], u'#');

  auto paper_key = Proc<unsigned(WINAPI*)(char*, unsigned, QmdFile*, HANDLE)>("Prc_GetDefaultInPaperKey");
  EXPECT_EQ(paper_key(nullptr, 0, nullptr, printer_), 3u);
  char key[2] = {'x', 'x'};
  EXPECT_EQ(paper_key(key, sizeof key, nullptr, printer_), 3u);
  EXPECT_STREQ(key, "A");

  auto caps = Proc<int(WINAPI*)(DEVMODEW*, OEMDEV*, DevDMode*, void*, WORD, void*, HANDLE)>("Prc_DeviceCapabilities");
  EXPECT_EQ(caps(nullptr, &doc_->oemDev, nullptr, nullptr, DC_PAPERS, nullptr, printer_), -1);
  EXPECT_EQ(caps(&doc_->dmPublic, &doc_->oemDev, nullptr, nullptr, DC_PAPERS, nullptr, printer_), 5);
}

// The authentication capability at the start of a job: a printer with no
// address to ask answers "nothing asked" without its model being loaded; one
// with an address is answered through its model.
TEST_F(DeviceModule, AuthCapabilityLoadsTheModelOnlyForAPrinterWithAnAddress) {
  // A fresh copy of the module: nothing selected or loaded yet.
  FreeLibrary(module_);
  module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_D.DLL").c_str());
  ASSERT_NE(module_, nullptr);
  auto copy = Proc<LPWSTR(WINAPI*)(LPWSTR, size_t)>("CopyDriverName");
  auto current = [&] {
    char16_t name[64] = {};
    copy(name, 64);
    return std::u16string(name);
  };
  ASSERT_EQ(current(), u"");
  auto auth = Proc<int(WINAPI*)(HANDLE, const WCHAR*, void*, DevOption*, void*, int, OEMDEV*)>(
      "Bidi_PrintStart_GetAuthCapability");
  auto opt = std::make_unique<DevOption>();
  char address[32];
  std::memset(address, 'x', sizeof address);
  EXPECT_EQ(auth(printer_, name_.c_str(), nullptr, opt.get(), address, sizeof address, &doc_->oemDev), 0);
  EXPECT_EQ(std::string(address, sizeof address), std::string(sizeof address, '\0'));
  EXPECT_EQ(current(), u"");  // no model selected, none loaded

  opt->byAcquisitionTarget = 1;
  const std::u16string fixed = u"192.0.2.10";
  std::memcpy(opt->szAcquisitionAddress, fixed.c_str(), (fixed.size() + 1) * sizeof(char16_t));
  auth(printer_, name_.c_str(), nullptr, opt.get(), address, sizeof address, &doc_->oemDev);
  EXPECT_EQ(current(), u"VX-C4030");
}

// A printer without address, under automatic acquisition on or off, with
// the model's group-cached path off (its switch off, or no machine with a
// "Cache" list) or possibly on.  Only the last with acquisition on takes the
// full path through the model (it may keep the device options for the
// renderer); every case answers "nothing asked" as that path does, and the
// encryption key asked without capability needs no model either.
TEST(DeviceModuleAuth, PrinterWithoutAddressLoadsTheModelOnlyWhenItsCachedPathMayBeOn) {
  const std::string sample = vx::test::ReadSource(VX_SAMPLE_MODEL_SOURCE);
  const std::string version = "- machine-value key=\"RLVAVersion\" text=\"VERSION_3_3\"";
  const std::string cacheSwitch = "pair key=\"DeviceInfoCache\" value=\"Disable\"";
  struct Case {
    const char* label;
    bool switchOn, cacheList;
  };
  for (const Case c : {Case{"sample: switch off, no list", false, false}, Case{"switch on, no list", true, false},
                       Case{"switch off, list", false, true}, Case{"switch on, list", true, true}}) {
    std::string source = sample;
    if (c.cacheList) {
      ASSERT_TRUE(vx::test::ReplaceAfter(source, "machine name=\"VX-C4030\"", version,
                                         version + "\n      - machine-value key=\"Cache\" text=\"Enable\""));
    }
    if (c.switchOn) {
      ASSERT_TRUE(vx::test::ReplaceAfter(source, "group switches\n", cacheSwitch,
                                         "pair key=\"DeviceInfoCache\" value=\"Enable\""));
    }
    const qmdc::Bytes model = qmdc::CompileText(source);
    ASSERT_FALSE(model.empty()) << c.label;
    auto env = vx::test::InstallVariant(u"VX-C4030", model);
    ASSERT_TRUE(env->installed());
    const std::u16string name = u"Office";
    HANDLE printer = env->Add(name);
    ASSERT_NE(printer, nullptr);
    for (int automatic : {0, 1}) {
      HMODULE module = LoadLibraryW((env->DriverDir() + u"\\VORDEX_D.DLL").c_str());
      ASSERT_NE(module, nullptr);
      const auto proc = [&](const char* export_name) { return reinterpret_cast<void*>(GetProcAddress(module, export_name)); };
      auto copy = reinterpret_cast<LPWSTR(WINAPI*)(LPWSTR, size_t)>(proc("CopyDriverName"));
      auto auth = reinterpret_cast<int(WINAPI*)(HANDLE, const WCHAR*, void*, DevOption*, void*, int, OEMDEV*)>(
          proc("Bidi_PrintStart_GetAuthCapability"));
      auto key = reinterpret_cast<int(WINAPI*)(HANDLE, const char*, void*, OEMDEV*, DevOption*, int)>(
          proc("Bidi_PrintStart_GetEncryptionKey"));
      const auto current = [&] {
        char16_t model_name[64] = {};
        copy(model_name, 64);
        return std::u16string(model_name);
      };
      auto opt = std::make_unique<DevOption>();
      opt->nAutoAcquisition = automatic;
      OEMDEV dev{};
      char address[32];
      std::memset(address, 'x', sizeof address);
      EXPECT_EQ(key(printer, "", nullptr, &dev, opt.get(), 0), 0);
      EXPECT_EQ(current(), u"") << c.label << " " << automatic;
      EXPECT_EQ(auth(printer, name.c_str(), nullptr, opt.get(), address, sizeof address, &dev), 0);
      EXPECT_EQ(std::string(address, sizeof address), std::string(sizeof address, '\0')) << c.label << " " << automatic;
      const bool full = automatic && c.switchOn && c.cacheList;
      EXPECT_EQ(current(), full ? u"VX-C4030" : u"") << c.label << " " << automatic;
      FreeLibrary(module);
    }
    ClosePrinter(printer);
  }
}

TEST_F(DeviceModule, ResetGivesTheModelDefaults) {
  auto dev = std::make_unique<DevDMode>();
  memset(dev.get(), 0x77, sizeof *dev);
  EXPECT_EQ(Proc<ResetDevFn>("Prc_ResetDevDMode")(dev.get(), nullptr, name_.c_str()), 1);
  const DWORD head[] = {2, 7, 0, 6810, 3050, 0, 2260, 6550, 0, 1810, 500, 0, 2000, 2450, 0xFFFE, 5210, 2100,
                        0, 4750, 5100, 0, 3324, 3474, 10000, 10000, 10000, 10000, 1422, 952, 787, 495, 324, 248};
  EXPECT_EQ(memcmp(dev->adwHead, head, sizeof head), 0);
  EXPECT_EQ(dev->abRest[143], 0);
  EXPECT_EQ(dev->devOption.OptionCount, 21u);  // eleven settings, six installable units and four trays
  EXPECT_EQ(+doc_->oemDev.nPaperSize, 9);
  EXPECT_STREQ(doc_->oemDev.szModelName, "VX-C SERIES");
}

// Each reset takes the user's locale again, as the UI module's defaults do:
// user sizes, binding margin and image shift count in the locale's unit.
TEST_F(DeviceModule, ResetFollowsTheUsersMeasuringSystem) {
  for (const auto& [locale, unit] : {std::pair<const char*, int>{"en-US", 1}, {"de-DE", 0}, {"en-US", 1}}) {
    ASSERT_TRUE(vx::SetSysSetting("locale.user", locale));
    auto doc = std::make_unique<DocDMode>();
    ASSERT_EQ(Proc<ResetDocFn>("Prc_ResetDocDMode")(&doc->dmPublic, &doc->oemDev, nullptr, name_.c_str()), 1);
    EXPECT_EQ(+doc->oemDev.byUnitInUserDefPaper, unit) << locale;
    EXPECT_EQ(+doc->oemDev.byBindingUnit, unit) << locale;
    EXPECT_EQ(+doc->oemDev.byImageShiftUnit, unit) << locale;
    EXPECT_EQ(+doc->oemDev.nPaperSize, 9) << locale;  // the sample model names no country paper
  }
}

// A printer of the monochrome driver (its name ends in "Mono") gets
// monochrome defaults from the reset, and an application asking for colour
// leaves it monochrome: the rule the UI module keeps.
TEST_F(DeviceModule, MonochromeDriverStaysMonochrome) {
  ASSERT_NE(+doc_->oemDev.nColorMode, 1) << "the colour driver's default is colour";
  DWORD need = 0;
  GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &need);
  std::vector<BYTE> buffer(need);
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 3, buffer.data(), need, &need));
  DRIVER_INFO_3W info = *reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
  std::u16string driver = std::u16string(vx::test::SamplePrinters::kDriver) + u" Mono";
  info.pName = driver.data();
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  std::u16string name = u"Grey", port = u"NUL:";
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = name.data();
  printer.pPortName = port.data();
  printer.pDriverName = driver.data();
  printer.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  printer.pDatatype = const_cast<LPWSTR>(u"RAW");
  HANDLE grey = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  ASSERT_NE(grey, nullptr) << GetLastError();

  auto doc = std::make_unique<DocDMode>();
  ASSERT_EQ(Proc<ResetDocFn>("Prc_ResetDocDMode")(&doc->dmPublic, &doc->oemDev, nullptr, name.c_str()), 1);
  EXPECT_EQ(+doc->oemDev.nColorMode, 1);
  EXPECT_EQ(doc->dmPublic.dmColor, DMCOLOR_MONOCHROME);
  DEVMODEW src{};
  src.dmSize = sizeof src;
  src.dmFields = DM_COLOR;
  src.dmColor = DMCOLOR_COLOR;
  Proc<MergeFn>("Prc_MergeDMode")(&doc->dmPublic, &doc->oemDev, nullptr, &src, name.c_str(), nullptr);
  EXPECT_EQ(+doc->oemDev.nColorMode, 1);
  // The colour driver's printer takes colour.
  doc_->oemDev.nColorMode = 1;
  Merge(src);
  EXPECT_NE(+doc_->oemDev.nColorMode, 1);
  ClosePrinter(grey);
}

TEST_F(DeviceModule, UpdateDerivesThePublicFields) {
  OEMDEV& o = doc_->oemDev;
  DEVMODEW& d = doc_->dmPublic;
  d.dmFields = DM_FORMNAME;
  o.nTTFont = 2;
  d.dmTTOption = 4;
  o.nPaperSize = 77;  // a paper the model does not know
  Update();
  EXPECT_EQ(d.dmFields, DWORD(DM_COLLATE));
  EXPECT_EQ(d.dmTTOption, 4);
  EXPECT_EQ(d.dmFormName[0], 0);
  o.nTTFont = 0;
  o.nPaperSize = 8;
  Update();
  EXPECT_EQ(d.dmTTOption, DMTT_SUBDEV);
  EXPECT_EQ(std::u16string(d.dmFormName), u"A3 (297 x 420 mm)");
  // A4: a paper whose automatic binding stays on its long edge.
  o.nPaperSize = 9;

  // In the spreadsheet program with its job control on (the model's
  // default), a host of version 14 or later prints simplex.
  memcpy(o.szHostExeName, u"excel.exe", 20);
  o.nDuplex = 2;
  for (DWORD version : {12u, 14u}) {
    o.dwHostMajorVersion = version;
    d.dmDuplex = DMDUP_HORIZONTAL;
    Update();
    EXPECT_EQ(d.dmDuplex, version >= 14 ? DMDUP_SIMPLEX : DMDUP_HORIZONTAL) << version;
  }
  memcpy(o.szHostExeName, u"WRITER.EXE", 22);
  Update();
  EXPECT_EQ(d.dmDuplex, DMDUP_VERTICAL);
}

TEST_F(DeviceModule, MergeRules) {
  OEMDEV& o = doc_->oemDev;
  DEVMODEW src{};
  src.dmSize = sizeof src;

  // A user size is kept in 0.1 mm and in thousandths of an inch, the inch
  // unit of the sample's paper figures (100 x 150 mm is 3.937 x 5.906 in).
  src.dmFields = DM_PAPERSIZE;
  src.dmPaperSize = 256;
  src.dmPaperWidth = 1000;
  src.dmPaperLength = 1500;
  Merge(src);
  EXPECT_EQ(+o.nPaperSize, 256);
  EXPECT_EQ(+o.sizInUserDefPaperMM.cx, 1000);
  EXPECT_EQ(+o.sizInUserDefPaperMM.cy, 1500);
  EXPECT_EQ(+o.sizInUserDefPaperIN.cx, 3937);
  EXPECT_EQ(+o.sizInUserDefPaperIN.cy, 5906);
  EXPECT_EQ(doc_->dmPublic.dmPaperWidth, 1000);

  // The sample model lays booklets out in the driver ("BookletPrint"), as
  // its geometry says: a booklet asked for simplex stays a booklet.
  o.nDuplex = 3;
  src.dmFields = DM_DUPLEX;
  src.dmDuplex = DMDUP_SIMPLEX;
  Merge(src);
  EXPECT_EQ(+o.nDuplex, 3);
  o.nDuplex = 1;

  // Short-edge duplex in portrait binds at the top; the normalisers keep
  // binding, booklet order and layout mode within the orientation's codes.
  o.nBinding = 14;
  o.nBookletOrder = 9;
  o.nLayoutMode = 2;
  src.dmFields = DM_DUPLEX | DM_ORIENTATION;
  src.dmOrientation = DMORIENT_PORTRAIT;
  src.dmDuplex = DMDUP_HORIZONTAL;
  Merge(src);
  EXPECT_EQ(+o.nDuplex, 2);
  EXPECT_EQ(+o.nBinding, 17);
  EXPECT_EQ(+o.nBookletOrder, 1);
  EXPECT_EQ(+o.nLayoutMode, 4);
  EXPECT_EQ(doc_->dmPublic.dmDuplex, DMDUP_HORIZONTAL);

  // A poster counts as one page a sheet: in the device's combination a
  // portrait poster lies turned, so it keeps a landscape mode.
  o.bNup = 1;
  o.nNup = 7;
  o.bLayout = 1;
  o.nLayoutMode = 2;
  Merge(src);
  EXPECT_EQ(+o.nLayoutMode, 2);
  o.bNup = o.bLayout = 0;

  // A DEVMODE whose dmSize ends before a field never has it merged.
  DEVMODEW short_src{};
  short_src.dmSize = offsetof(DEVMODEW, dmCopies);
  short_src.dmFields = DM_COPIES | DM_ORIENTATION;
  short_src.dmOrientation = DMORIENT_LANDSCAPE;
  short_src.dmCopies = 42;
  Merge(short_src);
  EXPECT_EQ(+o.nOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(+o.nCopies, 1);
}

}  // namespace
