// The ANSI calls as the installer binds them from "winspool.drv": texts are
// converted both ways and answers are packed like the wide ones.
#include <cstring>

#include "spl_fixture.h"

using namespace spltest;

namespace {

// The cast goes through void* because GetProcAddress returns a generic function type. An export
// that is not found gives null, so the caller must test the result before calling it.
template <class F>
F Bind(HMODULE m, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

}  // namespace

// The ANSI calls go through pointers looked up in the loaded module, while GetPrinterDataExW and
// ClosePrinter are called directly on the same handle. Driver, printer and printer data build on
// each other, so the steps cannot be reordered.
TEST_F(SpoolerTest, AnsiCallsThroughTheClientModule) {
  HMODULE ws = LoadLibraryW(u"C:\\Windows\\System32\\WINSPOOL.DRV");
  ASSERT_NE(ws, nullptr);
  auto add_driver = Bind<BOOL(WINAPI*)(LPSTR, DWORD, LPBYTE, DWORD)>(ws, "AddPrinterDriverExA");
  auto driver_dir = Bind<BOOL(WINAPI*)(LPSTR, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD)>(ws, "GetPrinterDriverDirectoryA");
  auto add_printer = Bind<HANDLE(WINAPI*)(LPSTR, DWORD, LPBYTE)>(ws, "AddPrinterA");
  auto enum_printers = Bind<BOOL(WINAPI*)(DWORD, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD)>(ws, "EnumPrintersA");
  auto set_data = Bind<DWORD(WINAPI*)(HANDLE, LPCSTR, LPCSTR, DWORD, LPBYTE, DWORD)>(ws, "SetPrinterDataExA");
  auto enum_drivers =
      Bind<BOOL(WINAPI*)(LPSTR, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD)>(ws, "EnumPrinterDriversA");
  // Only the presence of this export is tested. It is not called here, so a plain void* is enough.
  auto xcv = Bind<void*>(ws, "XcvDataW");
  ASSERT_TRUE(add_driver && driver_dir && add_printer && enum_printers && set_data && enum_drivers && xcv);

  DWORD need = 0;
  EXPECT_FALSE(driver_dir(nullptr, nullptr, 1, nullptr, 0, &need));
  std::vector<BYTE> dir(need);
  ASSERT_TRUE(driver_dir(nullptr, nullptr, 1, dir.data(), need, &need));
  EXPECT_STREQ(reinterpret_cast<char*>(dir.data()), "C:\\Windows\\System32\\spool\\drivers\\x64");
  // The size counts ANSI bytes, one per character plus the NUL, not the bytes of the wide text.
  EXPECT_EQ(need, strlen("C:\\Windows\\System32\\spool\\drivers\\x64") + 1);

  // Both strings must outlive the AddPrinterDriverExA call, because the record holds pointers into
  // them.
  std::string drv = vx::ToUtf8(vx::WindowsPath(src_dir_ + "/TESTDRV.DLL"));
  std::string ui = vx::ToUtf8(vx::WindowsPath(src_dir_ + "/TESTUI.DLL"));
  // The written NUL and the literal's own make two in a row, which ends a list of one name.
  char deps[] = "TESTRES.DLL\0";
  DRIVER_INFO_6A di{};
  di.cVersion = 3;
  di.pName = const_cast<LPSTR>("Ansi Driver");
  di.pDriverPath = drv.data();
  di.pDataFile = const_cast<LPSTR>("TEST.QMD");
  di.pConfigFile = ui.data();
  di.pDependentFiles = deps;
  di.pszHardwareID = const_cast<LPSTR>("ansi_hwid");
  ASSERT_TRUE(add_driver(nullptr, 6, reinterpret_cast<LPBYTE>(&di), APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY))
      << GetLastError();
  DWORD count = 0;
  EXPECT_FALSE(enum_drivers(nullptr, nullptr, 6, nullptr, 0, &need, &count));
  std::vector<BYTE> drivers(need);
  ASSERT_TRUE(enum_drivers(nullptr, nullptr, 6, drivers.data(), need, &need, &count));
  ASSERT_EQ(count, 1u);
  auto* d6 = reinterpret_cast<DRIVER_INFO_6A*>(drivers.data());
  EXPECT_STREQ(d6->pszHardwareID, "ansi_hwid");
  // The file name with its leading backslash is 12 characters, so the comparison starts at that
  // backslash and covers 14 bytes: those 12 and the two NULs that end the list. The backslash
  // shows that the bare name came back with a folder in front.
  EXPECT_EQ(std::memcmp(d6->pDependentFiles + strlen(d6->pDependentFiles) - 12, "\\TESTRES.DLL\0\0", 14), 0);

  PRINTER_INFO_2A pi{};
  pi.pPrinterName = const_cast<LPSTR>("Ansi Printer");
  pi.pPortName = const_cast<LPSTR>("NUL:");
  pi.pDriverName = const_cast<LPSTR>("Ansi Driver");
  pi.pPrintProcessor = const_cast<LPSTR>("winprint");
  pi.pDatatype = const_cast<LPSTR>("RAW");
  pi.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;
  HANDLE h = add_printer(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  ASSERT_NE(h, nullptr) << GetLastError();
  // The 4 bytes are "hw1" and its NUL. Read back through the wide call they become four WCHARs,
  // hence the 8 expected below.
  EXPECT_EQ(set_data(h, "PnPData", "HardwareID", REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char*>("hw1")), 4), 0u);
  WCHAR wide[8];
  DWORD type = 0;
  ASSERT_EQ(GetPrinterDataExW(h, u"PnPData", u"HardwareID", &type, reinterpret_cast<BYTE*>(wide), sizeof wide, &need),
            0u);
  EXPECT_EQ(need, 8u);
  EXPECT_EQ(A(wide), "hw1");

  EXPECT_FALSE(enum_printers(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &need, &count));
  std::vector<BYTE> printers(need);
  ASSERT_TRUE(enum_printers(PRINTER_ENUM_LOCAL, nullptr, 2, printers.data(), need, &need, &count));
  ASSERT_EQ(count, 1u);
  auto* p2 = reinterpret_cast<PRINTER_INFO_2A*>(printers.data());
  EXPECT_STREQ(p2->pPrinterName, "Ansi Printer");
  EXPECT_STREQ(p2->pDriverName, "Ansi Driver");
  // The driver's default DEVMODE comes back in its ANSI shape: 156 fixed
  // bytes, the names narrowed, the private part kept.
  ASSERT_NE(p2->pDevMode, nullptr);
  auto* a = reinterpret_cast<BYTE*>(p2->pDevMode);
  WORD size_a, extra;
  std::memcpy(&size_a, a + 36, 2);
  std::memcpy(&extra, a + 38, 2);
  EXPECT_EQ(size_a, 156);
  EXPECT_EQ(extra, 16);
  EXPECT_STREQ(reinterpret_cast<char*>(a), "Ansi Printer");
  short paper;
  // The device name takes 64 bytes in the wide record and 32 in the ANSI one, so a field between
  // the two names moves down by 32: dmPaperSize goes from offset 78 to 46.
  std::memcpy(&paper, a + 32 + (offsetof(DEVMODEW, dmPaperSize) - 64), 2);
  EXPECT_EQ(paper, DMPAPER_A4);
  // This is the last of the 16 private bytes, so a private part cut short would show here.
  EXPECT_EQ(a[156 + 15], 0xAB);
  ClosePrinter(h);
  FreeLibrary(ws);
}
