// The settings API module as the bridge finds it, its handle contexts and the
// name it tells sibling modules, over a printer of the sample model that
// serves the settings API.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dapi_context.h"
#include "dapi_fixture.h"
#include "dapi_module.h"
#include "driver_api.h"
#include "rec_printer.h"
#include "qmd/qmd_file.h"
#include "records/prndev.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace {

using dapitest::ApiPrinter;
using dapitest::kPrinter;

TEST_F(ApiPrinter, InstallNamesTheModuleAndTheBridgeLoadsItFromTheDriverFolder) {
  char16_t name[32] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"DriverAPI_DDAProc"), &type,
                            reinterpret_cast<LPBYTE>(name), sizeof name, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(std::u16string(name), u"VORDEX_E.DLL");

  HMODULE module = vx::test::LoadDriverApiModule(printer_);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "CopyDriverName"), nullptr);
  // Nothing else of its own: neither the API's internals nor the settings
  // library it carries.
  for (const char* hidden : {"DAPI_Constraints", "Dapi_OpenContext", "Cst_RunWithoutDialogs", "FindOEMDevPtr",
                             "DoConstraints", "Inst_SelectByPrinterHandle"})
    EXPECT_EQ(GetProcAddress(module, hidden), nullptr) << hidden;
  FreeLibrary(module);
}

TEST_F(ApiPrinter, TheBridgeTakesOnlyAPlainFileNameInTheDriverFolder) {
  struct Case {
    const char16_t* value;
    bool loads;
  };
  for (const Case& c : {Case{u"VORDEX_E.DLL", true}, Case{u"vordex_e.dll", true}, Case{u"..\\VORDEX_E.DLL", false},
                        Case{u"C:\\Windows\\VORDEX_E.DLL", false}, Case{u"Z:/tmp/VORDEX_E.DLL", false},
                        Case{u"sub/VORDEX_E.DLL", false}, Case{u"..", false}, Case{u"", false}}) {
    const std::u16string value(c.value);
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"DriverAPI_DDAProc"), REG_SZ,
                    reinterpret_cast<LPBYTE>(const_cast<char16_t*>(value.c_str())),
                    DWORD((value.size() + 1) * sizeof(char16_t)));
    const std::u16string path = vx::test::DriverApiModulePath(printer_);
    EXPECT_EQ(!path.empty(), c.loads) << vx::test::Narrow(value);
    if (c.loads) {
      EXPECT_EQ(path.rfind(printers_->DriverDir(), 0), 0u);
      HMODULE m = vx::test::LoadDriverApiModule(printer_);
      EXPECT_NE(m, nullptr);
      if (m) FreeLibrary(m);
    }
  }
  // A value of another type is no module name.
  DWORD number = 1;
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"DriverAPI_DDAProc"), REG_DWORD, reinterpret_cast<LPBYTE>(&number),
                  sizeof number);
  EXPECT_TRUE(vx::test::DriverApiModulePath(printer_).empty());
}

TEST_F(ApiPrinter, CopyDriverNameAnswersOnTheThreadWithAnOpenContextOnly) {
  DWORD error = 0;
  DAPI_CONTEXT* context = Dapi_OpenContext(1, kPrinter, nullptr, &error);
  ASSERT_NE(context, nullptr) << error;
  char16_t name[64];
  memset(name, 0x55, sizeof name);
  Dapi_CopyDriverName(name, 64);
  EXPECT_EQ(std::u16string(name), u"VX-C3020");
  EXPECT_EQ(name[63], 0);  // zero-filled after the name
  // A short buffer gets what fits and a terminator.
  char16_t shortName[4] = {u'x', u'x', u'x', u'x'};
  Dapi_CopyDriverName(shortName, 4);
  EXPECT_EQ(std::u16string(shortName), u"VX-");

  std::u16string elsewhere = u"unset";
  std::thread([&] {
    char16_t other[64];
    memset(other, 0x55, sizeof other);
    elsewhere = Dapi_CopyDriverName(other, 64);
  }).join();
  EXPECT_EQ(elsewhere, u"");
  Dapi_CloseContext(context);
}

TEST_F(ApiPrinter, AContextCarriesThePrintersSettings) {
  // The printer's stored device options and fixed settings are what the
  // context holds.
  DevDMode block{};
  ASSERT_EQ(PrnDev_ReadBlock(printer_, &block, nullptr), kPrnDevOk);
  block.devOption.anOptionValue[0] = 1;
  ASSERT_EQ(PrnDev_WriteBlock(printer_, &block), kPrnDevOk);
  FixSettingRecord fixed{};
  fixed.count = 1;
  strcpy(fixed.entries[0].key, "Collate");
  strcpy(fixed.entries[0].value, "Collate_On");
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY, reinterpret_cast<LPBYTE>(&fixed),
                  sizeof fixed);

  DAPI_CONTEXT* context = Dapi_OpenContext(0, "API Printer", nullptr, nullptr);
  ASSERT_NE(context, nullptr);
  // Packed records: their fields are read by value.
  const LONG firstOption = Dapi_DeviceOptions(context)->anOptionValue[0];
  const auto fixedCount = context->sheet.sheetArea.workArea.fixSetting.count;
  EXPECT_EQ(firstOption, 1);
  EXPECT_EQ(fixedCount, 1u);
  EXPECT_STREQ(context->sheet.sheetArea.workArea.fixSetting.entries[0].key, "Collate");
  // The sheet accessors answer for the context as for a property sheet.
  EXPECT_EQ(Sheet_GetPrivateDevMode(&context->page), Dapi_PrivateDevMode(context));
  EXPECT_EQ(Sheet_GetDeviceOptions(&context->page), Dapi_DeviceOptions(context));
  EXPECT_EQ(Sheet_GetPrinterHandle(&context->page), context->sheet.hPrinter);
  EXPECT_EQ(Sheet_GetWorkArea(&context->page), &context->sheet.sheetArea.workArea);
  EXPECT_TRUE(OEMDev_ChecksumValid(Dapi_PrivateDevMode(context)));
  Dapi_CloseContext(context);
}

TEST_F(ApiPrinter, OpeningFailsClearlyAndKeepsNothing) {
  ASSERT_TRUE(vx::test::AddRecordingPrinter(printers_->root().path(), u"Other Driver",
                                            printers_->root().path() + "/other.prn"));
  // DEVMODEs: none with driver-extra bytes, foreign driver-extra bytes, and a
  // private part header whose part runs past the DEVMODE.
  std::vector<uint8_t> bare(sizeof(DEVMODEW), 0), foreign(sizeof(DEVMODEW) + 200, 0x11),
      torn(sizeof(DEVMODEW) + 4000, 0);
  for (auto* dm : {&bare, &foreign, &torn}) {
    auto* p = reinterpret_cast<DEVMODEW*>(dm->data());
    p->dmSize = sizeof(DEVMODEW);
    p->dmDriverExtra = WORD(dm->size() - sizeof(DEVMODEW));
  }
  const uint32_t header[3] = {8256, 0x584C5053, 1};
  memcpy(torn.data() + sizeof(DEVMODEW) + 16, header, sizeof header);
  struct Case {
    const char16_t* printer;
    const std::vector<uint8_t>* devmode;
    DWORD error;
  };
  for (const Case& c : {Case{u"No Such Printer", nullptr, ERROR_INVALID_PRINTER_NAME},
                        Case{u"", nullptr, ERROR_INVALID_PARAMETER},
                        Case{u"Other Driver", nullptr, ERROR_UNKNOWN_PRINTER_DRIVER},
                        Case{kPrinter, &bare, ERROR_INVALID_DATA}, Case{kPrinter, &foreign, ERROR_INVALID_DATA},
                        Case{kPrinter, &torn, ERROR_INVALID_DATA}}) {
    DWORD error = 0;
    SetLastError(1234);
    const auto* dm = c.devmode ? reinterpret_cast<const DEVMODEW*>(c.devmode->data()) : nullptr;
    EXPECT_EQ(Dapi_OpenContext(1, c.printer, dm, &error), nullptr) << vx::test::Narrow(c.printer);
    EXPECT_EQ(error, c.error) << vx::test::Narrow(c.printer);
    EXPECT_EQ(Dapi_OpenContextCount(), 0u);
  }
  // The module's scan leaves the last error alone.
  SetLastError(1234);
  EXPECT_EQ(Dapi_FindOEMDev(reinterpret_cast<const DEVMODEW*>(foreign.data()), foreign.size()), nullptr);
  EXPECT_EQ(GetLastError(), 1234u);
}

// A file of the driver found damaged while the model loads stops the open
// and is named: the device module this module loads beside itself, and the
// model database it and this module read.  Whole again, the printer opens.
TEST_F(ApiPrinter, ADamagedDriverFileStopsTheOpenAndIsNamed) {
  for (const char16_t* name : {u"VORDEX_D.DLL", u"VORDEX_D.QMD"}) {
    const std::u16string windows = printers_->DriverDir() + u"\\" + name;
    const std::string path = vx::LinuxPath(windows);
    SCOPED_TRACE(path);
    std::vector<char> whole;
    {
      std::ifstream in(path, std::ios::binary);
      whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 1000u);
    // Cut inside the printer's model block (a module anywhere).
    size_t cut = whole.size() * 2 / 3;
    if (QmdFile* f = Qmd_OpenImage(whole.data(), whole.size(), u"VX-C3020")) {
      cut = f->base + f->blockSize / 2;
      Qmd_Close(f);
    }
    // The model loads afresh, from the file cut short.
    Dapi_Detach();
    const auto write = [&](size_t bytes) {
      std::filesystem::remove(path);
      std::ofstream(path, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(bytes));
    };
    write(cut);
    Dapi_Attach(nullptr);
    const size_t boxes = vx::ui::MessageBoxes().size();
    DWORD error = 0;
    EXPECT_EQ(Dapi_OpenContext(1, kPrinter, nullptr, &error), nullptr);
    EXPECT_EQ(error, DWORD(ERROR_FILE_CORRUPT));
    EXPECT_EQ(Dapi_OpenContextCount(), 0u);
    ASSERT_EQ(vx::ui::MessageBoxes().size(), boxes + 1);
    const std::u16string said = vx::ui::MessageBoxes().back().text;
    EXPECT_NE(said.find(windows), std::u16string::npos) << vx::test::Narrow(said);
    EXPECT_NE(said.find(u" is damaged"), std::u16string::npos) << vx::test::Narrow(said);

    Dapi_Detach();
    write(whole.size());
    Dapi_Attach(nullptr);
    DAPI_CONTEXT* context = Dapi_OpenContext(1, kPrinter, nullptr, &error);
    EXPECT_NE(context, nullptr);
    Dapi_CloseContext(context);
    EXPECT_EQ(vx::ui::MessageBoxes().size(), boxes + 1);
  }
}

TEST_F(ApiPrinter, UnloadingClosesEveryOpenContext) {
  for (int i = 0; i < 3; ++i) ASSERT_NE(Dapi_OpenContext(1, kPrinter, nullptr, nullptr), nullptr);
  EXPECT_EQ(Dapi_OpenContextCount(), 3u);
  Dapi_Detach();
  EXPECT_EQ(Dapi_OpenContextCount(), 0u);
  Dapi_Attach(nullptr);
  // Closing a context twice, or one never opened, does nothing.
  DAPI_CONTEXT* context = Dapi_OpenContext(1, kPrinter, nullptr, nullptr);
  Dapi_CloseContext(context);
  Dapi_CloseContext(context);
  Dapi_CloseContext(nullptr);
  EXPECT_EQ(Dapi_OpenContextCount(), 0u);
}

TEST(PrinterBlock, TheModulesReaderAnswersReadOrFailed) {
  vx::test::SamplePrinters printers(u"VX-C3020");
  ASSERT_TRUE(printers.installed());
  HANDLE printer = printers.Add(u"Block");
  ASSERT_NE(printer, nullptr);
  DevDMode block{};
  EXPECT_EQ(Dapi_ReadPrinterBlock(printer, &block), 1);
  // A short chunk would shift every later byte: the block is not read.
  BYTE part[512] = {};
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"Private DevMode03"), REG_BINARY, part, sizeof part);
  EXPECT_EQ(Dapi_ReadPrinterBlock(printer, &block), 0);
}

}  // namespace
