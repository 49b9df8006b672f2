// Opening a model database for a printer's driver, and asking sibling modules
// for their current model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "windows.h"

namespace {

void Put(const std::string& path, const qmdc::Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A printer whose driver carries `hardwareId`.
HANDLE AddPrinterWithHardwareId(const std::string& folder, const char16_t* hardwareId) {
  for (const char* f : {"/QMDDRV.DLL", "/QMDUI.DLL"}) std::ofstream(folder + f) << "module";
  // DRIVER_INFO_6W takes writable pointers, so both path strings must live until
  // AddPrinterDriverExW returns.
  std::u16string drv = vx::WindowsPath(folder + "/QMDDRV.DLL"), ui = vx::WindowsPath(folder + "/QMDUI.DLL");
  DRIVER_INFO_6W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(u"Qmd Test Driver");
  di.pDriverPath = drv.data();
  di.pDataFile = drv.data();
  di.pConfigFile = ui.data();
  di.pszHardwareID = const_cast<LPWSTR>(hardwareId);
  if (!AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di), 0)) return nullptr;
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = const_cast<LPWSTR>(u"Qmd Test Printer");
  pi.pPortName = const_cast<LPWSTR>(u"FILE:");
  pi.pDriverName = di.pName;
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
}

TEST(QmdOpenForPrinter, TheDriversHardwareIdSelectsTheModel) {
  // Without a caller's buffer this 64-character id is expected not to open, while the 80-unit
  // buffer further down must receive it whole.
  const std::u16string longId(64, u'L');
  struct Case {
    std::u16string id;
    bool opens;
  } cases[] = {{u"VX-B", true}, {longId, false}};
  for (const Case& c : cases) {
    // Each case needs its own root because both add a driver and a printer under the same names.
    vx::test::TempSysRoot root;
    vx::ScopedStandInModule ui(u"QMDUI.DLL", {});
    HANDLE printer = AddPrinterWithHardwareId(root.path(), c.id.c_str());
    ASSERT_NE(printer, nullptr) << GetLastError();
    const std::string file = root.path() + "/VORDEX_D.QMD";
    // The leading block holds a different node, so finding ModelB shows that the id chose the
    // block and not the fallback.
    Put(file, qmdc::CompileText("layout nodes\nleading\n  node \"Leading\"\n  end\nend\n"
                                "model \"VX-B\"\n  node \"ModelB\"\n  end\nend\n"));
    WCHAR key[80] = {};
    QmdFile* f = Qmd_OpenForPrinter(vx::WindowsPath(file).c_str(), printer, nullptr, 0);
    EXPECT_EQ(f != nullptr, c.opens);
    if (f) {
      EXPECT_NE(Qmd_FindNode(f, "ModelB"), 0u);
    }
    Qmd_Close(f);
    // A caller's buffer receives the id; one too small fails without opening.
    f = Qmd_OpenForPrinter(vx::WindowsPath(file).c_str(), printer, key, 80);
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(std::u16string(key), c.id);
    Qmd_Close(f);
    // Even the short id does not fit: "VX-B" is four characters and needs a fifth unit for its
    // NUL.
    EXPECT_EQ(Qmd_OpenForPrinter(vx::WindowsPath(file).c_str(), printer, key, 4), nullptr);
    ClosePrinter(printer);
  }
}

// Writes all `length` units: with 64, eight characters and then 56 zeros. The text is terminated
// only if `length` is above eight.
LPWSTR WINAPI CopyName(LPWSTR buffer, size_t length) {  // as the modules export it
  const std::u16string name = u"VX-C4030";
  for (size_t i = 0; i < length; ++i) buffer[i] = i < name.size() ? name[i] : 0;
  return buffer;
}
LPWSTR WINAPI CopyNothing(LPWSTR buffer, size_t) { return buffer; }

TEST(CallCopyDriverName, OnlyLoadedSiblingsWithTheExportAnswer) {
  vx::ScopedStandInModule named(u"SIBNAME.DLL", {{"CopyDriverName", reinterpret_cast<void*>(&CopyName)}});
  vx::ScopedStandInModule empty(u"SIBEMPTY.DLL", {{"CopyDriverName", reinterpret_cast<void*>(&CopyNothing)}});
  vx::ScopedStandInModule bare(u"SIBBARE.DLL", {});
  WCHAR buffer[64];
  // Not loaded yet: not asked, and not loaded by asking.
  EXPECT_FALSE(Cmn_CallCopyDriverName(u"SIBNAME.DLL", buffer, 64));
  EXPECT_EQ(GetModuleHandleW(u"SIBNAME.DLL"), nullptr);
  HMODULE modules[] = {LoadLibraryW(u"SIBNAME.DLL"), LoadLibraryW(u"SIBEMPTY.DLL"), LoadLibraryW(u"SIBBARE.DLL")};
  for (HMODULE m : modules) ASSERT_NE(m, nullptr);
  EXPECT_TRUE(Cmn_CallCopyDriverName(u"SIBNAME.DLL", buffer, 64));
  EXPECT_EQ(std::u16string(buffer), u"VX-C4030");
  // The stale character makes sure that a module which writes nothing is not taken to have
  // answered with old buffer content.
  buffer[0] = u'x';
  EXPECT_FALSE(Cmn_CallCopyDriverName(u"SIBEMPTY.DLL", buffer, 64));
  EXPECT_FALSE(Cmn_CallCopyDriverName(u"SIBBARE.DLL", buffer, 64));
  EXPECT_FALSE(Cmn_CallCopyDriverName(u"SIBNAME.DLL", nullptr, 64));
  for (HMODULE m : modules) FreeLibrary(m);
}

}  // namespace
