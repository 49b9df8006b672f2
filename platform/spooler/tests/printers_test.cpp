// Drivers and printers: installation into the driver folder, the records
// at each level, buffer sizing, rights, connections and defaults, and the
// store shared between processes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "spl_fixture.h"

using namespace spltest;

namespace {

// Reads one record of a Get call through the size protocol.
template <class Call>
std::vector<BYTE> Fetch(Call call) {
  // The callable takes a buffer, its size in bytes and a pointer for the needed size. It is asked
  // with no buffer, then with one byte too few, then with the exact size, so each test that reads
  // a record also checks the sizing of its level.
  DWORD need = 0;
  EXPECT_FALSE(call(nullptr, 0, &need));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(need);
  // One byte short is still too small.
  if (need > 0) {
    DWORD again = 0;
    // The needed size must not depend on what was offered: if 100 bytes are needed, offering 99
    // fails and answers 100 again.
    EXPECT_FALSE(call(buf.data(), need - 1, &again));
    EXPECT_EQ(again, need);
  }
  EXPECT_TRUE(call(buf.data(), need, &need)) << GetLastError();
  // The strings of a record point into this same buffer. Returning the vector keeps its storage in
  // place, so those pointers stay valid as long as the caller holds the result.
  return buf;
}

}  // namespace

TEST_F(SpoolerTest, DriverFilesAreCopiedAndReportedAtEachLevel) {
  InstallDriver();
  DWORD need = 0;
  // The null server and null environment stand for this machine and its own environment.
  ASSERT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &need));
  std::vector<BYTE> dirbuf(need);
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, dirbuf.data(), need, &need));
  std::u16string dir = reinterpret_cast<WCHAR*>(dirbuf.data());
  // The folder ends at the environment; the driver files lie one level deeper, in the subfolder
  // named after driver version 3.
  EXPECT_EQ(dir, u"C:\\Windows\\System32\\spool\\drivers\\x64");

  HANDLE h = AddTestPrinter(u"P1", u"NUL:");
  auto b3 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterDriverW(h, nullptr, 3, p, cb, n); });
  auto* d3 = reinterpret_cast<DRIVER_INFO_3W*>(b3.data());
  EXPECT_EQ(d3->cVersion, 3u);
  EXPECT_EQ(A(d3->pName), "Test Driver");
  EXPECT_EQ(A(d3->pEnvironment), "Windows x64");
  EXPECT_EQ(std::u16string(d3->pDriverPath), dir + u"\\3\\TESTDRV.DLL");
  EXPECT_EQ(std::u16string(d3->pDataFile), dir + u"\\3\\TEST.QMD");
  EXPECT_EQ(std::u16string(d3->pConfigFile), dir + u"\\3\\TESTUI.DLL");
  // Dependent files: full paths, each terminated, then an empty string.
  std::u16string deps(d3->pDependentFiles, (dir + u"\\3\\TESTRES.DLL").size() + 2);
  // deps was read two characters longer than the path, so the comparison covers the path's own
  // terminator and the empty string that closes the list.
  EXPECT_EQ(deps, dir + u"\\3\\TESTRES.DLL" + u'\0' + u'\0');
  // The copies are real files in the driver folder.
  for (const WCHAR* f : {d3->pDriverPath, d3->pDataFile, d3->pConfigFile})
    EXPECT_EQ(ReadAll(vx::LinuxPath(f)).empty(), false) << A(f);
  // Comparing the content shows that the copy carries the source's data and is not just a file of
  // the right name.
  EXPECT_EQ(ReadAll(vx::LinuxPath(d3->pDataFile)), "model data");

  auto b6 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterDriverW(h, nullptr, 6, p, cb, n); });
  auto* d6 = reinterpret_cast<DRIVER_INFO_6W*>(b6.data());
  EXPECT_EQ(A(d6->pszHardwareID), "vordex_test_hwid");
  EXPECT_EQ(A(d6->pszMfgName), "Vordex");
  // The version packs four 16-bit parts, highest first, so this value reads as 1.2.3.4.
  EXPECT_EQ(d6->dwlDriverVersion, 0x0001000200030004ULL);
  auto b1 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterDriverW(h, nullptr, 1, p, cb, n); });
  EXPECT_EQ(A(reinterpret_cast<DRIVER_INFO_1W*>(b1.data())->pName), "Test Driver");

  // Every string lies inside the caller's buffer, after the fixed record.
  for (LPWSTR s : {d6->pName, d6->pDriverPath, d6->pszHardwareID, d6->pszProvider}) {
    // The lower bound is the end of the fixed record, the upper one the end of the buffer. A
    // string outside them would overlap the record or belong to memory the caller does not own.
    auto* p = reinterpret_cast<BYTE*>(s);
    EXPECT_GE(p, b6.data() + sizeof(DRIVER_INFO_6W));
    EXPECT_LT(p, b6.data() + b6.size());
  }

  // Captured by reference and written by each of the calls Fetch makes, so what is checked is the
  // count from the last, successful one.
  DWORD count = 0;
  auto e8 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return EnumPrinterDriversW(nullptr, nullptr, 8, p, cb, n, &count); });
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(A(reinterpret_cast<DRIVER_INFO_8W*>(e8.data())->pName), "Test Driver");
  EXPECT_EQ(A(reinterpret_cast<DRIVER_INFO_8W*>(e8.data())->pszHardwareID), "vordex_test_hwid");
  // The first level reads the names alone, and packs them as every level does.
  auto e1 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return EnumPrinterDriversW(nullptr, nullptr, 1, p, cb, n, &count); });
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(A(reinterpret_cast<DRIVER_INFO_1W*>(e1.data())->pName), "Test Driver");
  // The size is exact, with no padding or spare room: with 8-byte pointers the record takes 8
  // bytes and the name 24, 12 characters with the terminator, which makes 32.
  EXPECT_EQ(e1.size(), sizeof(DRIVER_INFO_1W) + sizeof(u"Test Driver"));
  ClosePrinter(h);
}

TEST_F(SpoolerTest, DriverErrors) {
  // Starts zeroed, so the first attempt has a null environment and means the machine's own.
  DRIVER_INFO_3W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(u"Broken");
  di.pDriverPath = const_cast<LPWSTR>(u"Z:\\nonexistent\\X.DLL");
  di.pDataFile = const_cast<LPWSTR>(u"X.QMD");
  di.pConfigFile = const_cast<LPWSTR>(u"XUI.DLL");
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_NEW_FILES));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The driver file is still absent, yet the answer changes to the environment error, so the
  // environment is checked before the files.
  di.pEnvironment = const_cast<LPWSTR>(u"Windows 3.1");
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_NEW_FILES));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  DWORD need = 0, count = 0;
  // Succeeds without a buffer because there is nothing to list, which also shows that neither
  // refused call left a driver record behind.
  EXPECT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &need, &count));
  EXPECT_EQ(count, 0u);

  InstallDriver();
  HANDLE h = AddTestPrinter(u"P1", u"NUL:");
  // A local printer has its key in the machine's printer list while it exists.
  const char16_t* key = u"System\\CurrentControlSet\\Control\\Print\\Printers\\P1";
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  // The printer P1 still uses the driver, so it cannot be deleted until that printer is gone.
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, const_cast<LPWSTR>(u"Test Driver"), DPD_DELETE_UNUSED_FILES, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
  // Deleting the printer does not close the handle, which still has to be closed separately.
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  // The flag asks for the files to go with the record; the next check looks for the config module
  // in the driver folder.
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, const_cast<LPWSTR>(u"Test Driver"), DPD_DELETE_UNUSED_FILES, 0));
  EXPECT_FALSE(std::filesystem::exists(vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TESTUI.DLL")));
  // With the record gone the same name is an unknown driver, not a silent success.
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, const_cast<LPWSTR>(u"Test Driver"), 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(SpoolerTest, AddPrinterChecksNamesDriversAndPorts) {
  InstallDriver();
  // Each row spoils one field and leaves the other two good, so the error can be traced to it. A
  // backslash or a comma may not occur in a printer name, and an empty one is refused with the
  // same code.
  struct Case {
    const char16_t* name;
    const char16_t* driver;
    const char16_t* port;
    DWORD error;
  } cases[] = {
      {u"", u"Test Driver", u"NUL:", ERROR_INVALID_PRINTER_NAME},
      {u"a\\b", u"Test Driver", u"NUL:", ERROR_INVALID_PRINTER_NAME},
      {u"a,b", u"Test Driver", u"NUL:", ERROR_INVALID_PRINTER_NAME},
      {u"P", u"No Such Driver", u"NUL:", ERROR_UNKNOWN_PRINTER_DRIVER},
      {u"P", u"Test Driver", u"NOPORT", ERROR_UNKNOWN_PORT},
  };
  for (auto& c : cases) {
    // Fields other than the three under test stay zero.
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(c.name);
    pi.pDriverName = const_cast<LPWSTR>(c.driver);
    pi.pPortName = const_cast<LPWSTR>(c.port);
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi)), nullptr) << A(c.name);
    EXPECT_EQ(GetLastError(), c.error) << A(c.name);
  }
  // A port given as a host and port number is accepted without this test adding it first, unlike
  // the unknown name in the table.
  HANDLE h = AddTestPrinter(u"Office", u"127.0.0.1:9100");
  PRINTER_INFO_2W dup{};
  // Differs from the existing printer in case and port, so it is the name alone, compared without
  // case, that makes it a duplicate.
  dup.pPrinterName = const_cast<LPWSTR>(u"OFFICE");
  dup.pDriverName = const_cast<LPWSTR>(u"Test Driver");
  dup.pPortName = const_cast<LPWSTR>(u"NUL:");
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&dup)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  HANDLE missing = nullptr;
  // An unknown printer is reported as an invalid name, the same code a malformed name gets.
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Nope"), &missing, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // Names are found without regard to case.
  HANDLE again = Open(u"office");
  ClosePrinter(again);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, PrinterLevelsAndDefaultDevModes) {
  InstallDriver();
  HANDLE h = AddTestPrinter(u"Office", u"NUL:");
  auto b2 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(b2.data());
  // A local printer has no server name; connections do report one.
  EXPECT_EQ(p2->pServerName, nullptr);
  EXPECT_EQ(A(p2->pPrinterName), "Office");
  EXPECT_EQ(A(p2->pDriverName), "Test Driver");
  EXPECT_EQ(A(p2->pPortName), "NUL:");
  EXPECT_EQ(A(p2->pPrintProcessor), "winprint");
  EXPECT_TRUE(p2->Attributes & PRINTER_ATTRIBUTE_LOCAL);
  // Without a DEVMODE from the installer the driver's default is stored.
  ASSERT_NE(p2->pDevMode, nullptr);
  EXPECT_EQ(p2->pDevMode->dmPaperSize, DMPAPER_A4);
  // The driver's private data follows the public DEVMODEW, here 16 bytes of it. Looking at the
  // last of them, at offset sizeof(DEVMODEW) + 15, shows that the tail was stored whole and not
  // cut at the public part.
  EXPECT_EQ(p2->pDevMode->dmDriverExtra, 16);
  EXPECT_EQ(reinterpret_cast<BYTE*>(p2->pDevMode)[sizeof(DEVMODEW) + 15], 0xAB);

  auto b5 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 5, p, cb, n); });
  EXPECT_EQ(A(reinterpret_cast<PRINTER_INFO_5W*>(b5.data())->pPortName), "NUL:");
  auto b1 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 1, p, cb, n); });
  EXPECT_EQ(A(reinterpret_cast<PRINTER_INFO_1W*>(b1.data())->pName), "Office");

  // Level 9 is the user's own default and wins in level 2; level 8 is the
  // printer's.
  DEVMODEW mine{};
  // The size field has to be set even in an otherwise empty DEVMODE, because the size is checked
  // before the record is accepted.
  mine.dmSize = sizeof mine;
  mine.dmPaperSize = DMPAPER_LETTER;
  PRINTER_INFO_9W p9{&mine};
  HANDLE user = Open(u"Office");
  ASSERT_TRUE(SetPrinterW(user, 9, reinterpret_cast<LPBYTE>(&p9), 0)) << GetLastError();
  auto c2 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(user, 2, p, cb, n); });
  // Level 2 now gives the user's Letter while level 8 still gives A4, so setting the user's
  // default has left the printer's own untouched.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(c2.data())->pDevMode->dmPaperSize, DMPAPER_LETTER);
  auto c8 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(user, 8, p, cb, n); });
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_8W*>(c8.data())->pDevMode->dmPaperSize, DMPAPER_A4);
  // A null DEVMODE at level 9 removes the user's default. Reading level 9 afterwards gives null
  // and does not fall back to the printer's.
  PRINTER_INFO_9W clear{nullptr};
  ASSERT_TRUE(SetPrinterW(user, 9, reinterpret_cast<LPBYTE>(&clear), 0));
  auto c9 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(user, 9, p, cb, n); });
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W*>(c9.data())->pDevMode, nullptr);

  // A DEVMODE whose size fields make no sense is refused.
  DEVMODEW bad{};
  // Ten bytes would not even hold the device name at the start of the structure, so this size
  // cannot be real.
  bad.dmSize = 10;
  PRINTER_INFO_8W p8{&bad};
  EXPECT_FALSE(SetPrinterW(h, 8, reinterpret_cast<LPBYTE>(&p8), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // With neither a buffer nor a place for the needed size the call has to fail, not write through
  // the null pointer.
  EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, nullptr));
  ClosePrinter(user);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, OrdinaryUserCannotAdminister) {
  InstallDriver();
  // Driver and printer are made before the user changes, since adding a printer is one of the
  // things refused to the ordinary user below.
  HANDLE admin = AddTestPrinter(u"Office", u"NUL:");
  // The list is separated by commas. The space after the comma and the capital letter both matter
  // later, when "alice" has to match.
  ASSERT_TRUE(vx::SetSysSetting("spooler.admins", "root, Alice"));
  ASSERT_TRUE(vx::SetSysSetting("user.name", "bob"));

  HANDLE h = nullptr;
  // GENERIC_ALL names no printer right itself but includes administering, so it must be refused
  // like the two explicit masks.
  for (ACCESS_MASK a : {static_cast<ACCESS_MASK>(PRINTER_ACCESS_ADMINISTER), static_cast<ACCESS_MASK>(PRINTER_ALL_ACCESS),
                        static_cast<ACCESS_MASK>(GENERIC_ALL)}) {
    PRINTER_DEFAULTSW d{nullptr, nullptr, a};
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &d)) << a;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  // This handle is granted, so the refusals that follow come from the individual calls and not
  // from the opening.
  HANDLE use = Open(u"Office", PRINTER_ACCESS_USE);
  DWORD v = 1;
  EXPECT_EQ(SetPrinterDataW(use, const_cast<LPWSTR>(u"X"), REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(DeletePrinterDataW(use, const_cast<LPWSTR>(u"InitializeData")), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The record can stay empty, because the call has to be refused for the caller's rights.
  PRINTER_INFO_5W p5{};
  EXPECT_FALSE(SetPrinterW(use, 5, reinterpret_cast<LPBYTE>(&p5), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeletePrinter(use));
  FORM_INFO_1W f{FORM_USER, const_cast<LPWSTR>(u"Mine"), {1000, 1000}, {0, 0, 1000, 1000}};
  EXPECT_FALSE(AddFormW(use, 1, reinterpret_cast<LPBYTE>(&f)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  PRINTER_INFO_2W pi{};
  // Name, driver and port would pass for an administrator, which leaves the rights as the reason
  // for the refusal.
  pi.pPrinterName = const_cast<LPWSTR>(u"Another");
  pi.pDriverName = const_cast<LPWSTR>(u"Test Driver");
  pi.pPortName = const_cast<LPWSTR>(u"NUL:");
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Reading works, and so does the user's own default DEVMODE.
  EXPECT_EQ(GetPrinterDataW(use, const_cast<LPWSTR>(u"InitializeData"), nullptr, reinterpret_cast<BYTE*>(&v), 4,
                            reinterpret_cast<DWORD*>(&v)),
            static_cast<DWORD>(ERROR_SUCCESS));
  // Level 9 changes the user's own default and not the printer, so a handle with use access is
  // enough, whereas level 5 was refused on it above.
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  PRINTER_INFO_9W p9{&dm};
  EXPECT_TRUE(SetPrinterW(use, 9, reinterpret_cast<LPBYTE>(&p9), 0));

  // A listed administrator may (names compare without regard to case).
  ASSERT_TRUE(vx::SetSysSetting("user.name", "alice"));
  // The same process opens the printer under another user name, so the rights are worked out from
  // the current setting at each open.
  HANDLE adm = Open(u"Office", PRINTER_ACCESS_ADMINISTER);
  EXPECT_NE(adm, nullptr);
  ClosePrinter(adm);
  ClosePrinter(use);
  ClosePrinter(admin);
}

// A client-side-rendering name opens the server's printer its entry names
// and is what the handle reports; a malformed name or a missing entry is
// an unknown printer.
TEST_F(SpoolerTest, ClientSideRenderingNamesOpenTheServersPrinter) {
  InstallDriver();
  // The printer is a local one. The registry entry written next ties the server and identifier to
  // it by name.
  ClosePrinter(AddTestPrinter(u"Floor 3", u"NUL:"));
  // The path holds the two parts of the name opened below: the server "srv" under Servers and the
  // identifier "{0042}" under Printers.
  const std::u16string key =
      u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print "
      u"Provider\\Servers\\srv\\Printers\\{0042}\\DsSpooler";
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminator: 7 characters and a zero, two bytes each,
  // make 16.
  ASSERT_EQ(RegSetValueExW(k, u"printerName", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"Floor 3"), 16),
            ERROR_SUCCESS);
  RegCloseKey(k);

  HANDLE h = Open(u"CSR|srv\\{0042}");
  ASSERT_NE(h, nullptr);
  auto b = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  const auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(b.data());
  // The handle reports the name it was opened by, not "Floor 3", and the server gains its leading
  // backslashes. The driver is that of the printer behind it.
  EXPECT_EQ(A(pi->pPrinterName), "CSR|srv\\{0042}");
  EXPECT_EQ(A(pi->pServerName), "\\\\srv");
  EXPECT_EQ(A(pi->pDriverName), "Test Driver");
  ClosePrinter(h);
  // In turn: an identifier with no entry, no identifier, an empty server name, and one part too
  // many.
  for (const char16_t* bad : {u"CSR|srv\\{0043}", u"CSR|srv", u"CSR|\\{0042}", u"CSR|srv\\{0042}\\x"}) {
    HANDLE none = nullptr;
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(bad), &none, nullptr)) << A(bad);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME)) << A(bad);
  }
}

TEST_F(SpoolerTest, EnumPrintersConnectionsAndDefault) {
  InstallDriver();
  // Fixes the machine's own name, so that \\HOSTA means this machine and \\SRV another one.
  vx::SetSysSetting("computer.name", "HOSTA");
  ClosePrinter(AddTestPrinter(u"Local One", u"NUL:"));
  ClosePrinter(AddTestPrinter(u"Shared Two", u"NUL:"));
  DWORD need = 0, count = 0;
  // Having printers does not give a default: until one is set the call reports that none is found.
  EXPECT_FALSE(GetDefaultPrinterW(nullptr, &need));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // The printer part matches one made above; "Nothing" matches none, and that connection is
  // refused.
  ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\SRV\\Shared Two")));
  EXPECT_FALSE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\SRV\\Nothing")));
  auto local = Fetch([&](BYTE* p, DWORD cb, DWORD* n) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, p, cb, n, &count);
  });
  // The connection must not be counted among the local printers, even though it shares its printer
  // part with one of them.
  ASSERT_EQ(count, 2u);
  auto* l = reinterpret_cast<PRINTER_INFO_2W*>(local.data());
  EXPECT_EQ(A(l[0].pPrinterName), "Local One");
  EXPECT_EQ(A(l[1].pPrinterName), "Shared Two");
  auto conns = Fetch([&](BYTE* p, DWORD cb, DWORD* n) {
    return EnumPrintersW(PRINTER_ENUM_CONNECTIONS, nullptr, 4, p, cb, n, &count);
  });
  // The reverse also holds: the two local printers stay out of the list of connections.
  ASSERT_EQ(count, 1u);
  auto* c = reinterpret_cast<PRINTER_INFO_4W*>(conns.data());
  EXPECT_EQ(A(c->pPrinterName), "\\\\SRV\\Shared Two");
  EXPECT_EQ(A(c->pServerName), "\\\\SRV");
  EXPECT_TRUE(c->Attributes & PRINTER_ATTRIBUTE_NETWORK);

  // A connection opens and reports its own name; the local machine's UNC
  // name reaches the local printer.
  HANDLE hc = Open(u"\\\\SRV\\Shared Two");
  auto b1 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(hc, 1, p, cb, n); });
  EXPECT_EQ(A(reinterpret_cast<PRINTER_INFO_1W*>(b1.data())->pName), "\\\\SRV\\Shared Two");
  // What the connection reports is its own: the printer read right after
  // through its local name is still local.
  HANDLE hl = Open(u"Shared Two");
  auto c4 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(hc, 4, p, cb, n); });
  EXPECT_TRUE(reinterpret_cast<PRINTER_INFO_4W*>(c4.data())->Attributes & PRINTER_ATTRIBUTE_NETWORK);
  auto l4 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(hl, 4, p, cb, n); });
  // Both bits are masked in, so this fails if NETWORK is set as well, not just if LOCAL is absent.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_4W*>(l4.data())->Attributes & (PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_NETWORK),
            static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL));
  ClosePrinter(hl);
  ClosePrinter(hc);
  ClosePrinter(Open(u"\\\\HOSTA\\Local One"));

  ASSERT_TRUE(SetDefaultPrinterW(u"\\\\SRV\\Shared Two"));
  WCHAR name[64];
  // Counts characters, not bytes. Three are too few, and the failed call answers 17: 16 characters
  // of the name and the terminator.
  DWORD cch = 3;
  EXPECT_FALSE(GetDefaultPrinterW(name, &cch));
  EXPECT_EQ(cch, 17u);
  // Set again because the failed call overwrote the capacity with the needed length.
  cch = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &cch));
  EXPECT_EQ(A(name), "\\\\SRV\\Shared Two");
  // A name that matches no printer cannot become the default.
  EXPECT_FALSE(SetDefaultPrinterW(u"Nope"));
  ASSERT_TRUE(DeletePrinterConnectionW(const_cast<LPWSTR>(u"\\\\SRV\\Shared Two")));
  // The default was the connection just deleted, so there is none again; neither of the two local
  // printers takes its place.
  EXPECT_FALSE(GetDefaultPrinterW(name, &cch));
  // An empty list succeeds without a buffer, where a list with entries would have failed with the
  // needed size.
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_CONNECTIONS, nullptr, 1, nullptr, 0, &need, &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(SpoolerTest, NetworkEnumerationListsTheSharedQueues) {
  InstallDriver();
  // Left unshared as the counterpart: it has to stay out of the network list.
  ClosePrinter(AddTestPrinter(u"Private", u"NUL:"));
  HANDLE h = AddTestPrinter(u"Offered", u"NUL:");
  // The current record is read, changed in two places and written back, so the other fields keep
  // their values. The new share name points to a literal outside the buffer, which does not matter
  // when setting.
  auto info = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  pi->Attributes |= PRINTER_ATTRIBUTE_SHARED;
  pi->pShareName = const_cast<LPWSTR>(u"offered");
  ASSERT_TRUE(SetPrinterW(h, 2, info.data(), 0)) << GetLastError();
  ClosePrinter(h);
  DWORD need = 0, count = 0;
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_NETWORK, nullptr, 1, nullptr, 0, &need, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_NETWORK, nullptr, 1, buf.data(), need, &need, &count));
  // One entry means that the unshared printer was left out.
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_1A*>(buf.data())->pName, "Offered");
}

// Runs in a second process (see below): installs a driver and a printer
// into the root it is given.
TEST_F(SpoolerTest, HelperForOtherProcess) {
  // In an ordinary run there is no other root to join and the test is skipped. It does its work
  // only when started by the test below.
  if (!JoinOtherRoot()) GTEST_SKIP() << "runs only as the other process";
  // The driver's source files are to lie under the joined root, so the folder is changed before
  // the driver is installed.
  src_dir_ = vx::SysRootDir() + "/src";
  InstallDriver();
  HANDLE h = AddTestPrinter(u"Made Elsewhere", u"NUL:");
  // The parent process looks for this same number, which ties what it reads to what was written
  // here.
  DWORD v = 0x1234;
  EXPECT_EQ(SetPrinterDataExW(h, u"PnPData", u"HardwareID", REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), 0u);
  ClosePrinter(h);
}

TEST_F(SpoolerTest, DriverAndPrinterAddedInAnotherProcessAreFound) {
  // The result is a wait status and not an exit code, so it has to be taken apart with the wait
  // macros.
  const int status = RunHelper("HelperForOtherProcess");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // This process has added neither driver nor printer itself, so finding them means that the
  // spooler reads the shared store and not just what this process knows.
  HANDLE h = Open(u"Made Elsewhere");
  ASSERT_NE(h, nullptr);
  DWORD type = 0, v = 0, need = 0;
  EXPECT_EQ(GetPrinterDataExW(h, u"PnPData", u"HardwareID", &type, reinterpret_cast<BYTE*>(&v), 4, &need), 0u);
  EXPECT_EQ(v, 0x1234u);
  auto b6 = Fetch([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterDriverW(h, nullptr, 6, p, cb, n); });
  EXPECT_EQ(A(reinterpret_cast<DRIVER_INFO_6W*>(b6.data())->pszHardwareID), "vordex_test_hwid");
  ClosePrinter(h);
}

// Runs in a second process (see below): starts one change of printer
// "Victim" and is killed between its steps (VX_SYSDB_KILL_AT).
TEST_F(SpoolerTest, HelperKilledMidChange) {
  // Chooses the change to start: "add", "delete", or a rename for another value.
  const char* action = getenv("VX_SPL_ACTION");
  if (!action || !JoinOtherRoot()) GTEST_SKIP() << "runs only as the other process";
  std::string a = action;
  if (a == "add") {
    AddTestPrinter(u"Newcomer", u"NUL:");
  } else {
    HANDLE h = Open(u"Victim", PRINTER_ALL_ACCESS);
    if (a == "delete") {
      // Results are not looked at here or in the other branches, because a process killed at the
      // chosen point does not return from the call.
      DeletePrinter(h);
    } else {
      // A level 2 record with just the name filled in acts as a rename; the null fields are not
      // taken as changes.
      PRINTER_INFO_2W pi{};
      pi.pPrinterName = const_cast<LPWSTR>(u"Renamed");
      SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&pi), 0);
    }
  }
  // Exiting with a code gives a status that is not a signal, so the parent's check for SIGKILL
  // fails instead of passing on a change that ran to its end.
  _exit(3);  // not killed: the point was never reached
}

// A process killed half-way through adding, renaming or deleting a printer
// leaves each printer with its key under the machine's printer list, and no
// key without a printer.
TEST_F(SpoolerTest, ProcessKilledMidChangeLeavesPrintersAndKeysTogether) {
  InstallDriver();
  // The same printer serves the three rounds. That works because each killed change has to leave
  // it in place under its old name.
  ClosePrinter(AddTestPrinter(u"Victim", u"NUL:"));
  // Asks the registry, while has_printer asks the spooler, so together they show whether the two
  // views agree.
  auto has_key = [](const char16_t* name) {
    HKEY k = nullptr;
    std::u16string path = std::u16string(u"System\\CurrentControlSet\\Control\\Print\\Printers\\") + name;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k)) return false;
    RegCloseKey(k);
    return true;
  };
  auto has_printer = [&](const char16_t* name) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
  };
  struct Case {
    const char* action;
    const char* point;
  };
  // Each action goes with the kill point its call passes through; renaming runs through SetPrinter
  // and so uses "printer-set".
  for (Case c : {Case{"add", "printer-add"}, Case{"rename", "printer-set"}, Case{"delete", "printer-delete"}}) {
    SCOPED_TRACE(c.action);
    setenv("VX_SPL_ACTION", c.action, 1);
    // The helper inherits both variables. They are removed again right after it ends, so the full
    // changes made later in this process do not run with a kill point set.
    setenv("VX_SYSDB_KILL_AT", c.point, 1);
    const int status = RunHelper("HelperKilledMidChange");
    unsetenv("VX_SPL_ACTION");
    unsetenv("VX_SYSDB_KILL_AT");
    // Must be a kill by signal. A helper that was skipped or ran to its end would leave the checks
    // below proving nothing about an interrupted change.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // Nothing of the killed change is left: the store is as before it.
    EXPECT_TRUE(has_printer(u"Victim"));
    EXPECT_TRUE(has_key(u"Victim"));
    // Both new names are looked for in each round, so a leftover of an earlier round would show as
    // well.
    EXPECT_FALSE(has_printer(u"Newcomer"));
    EXPECT_FALSE(has_key(u"Newcomer"));
    EXPECT_FALSE(has_printer(u"Renamed"));
    EXPECT_FALSE(has_key(u"Renamed"));
  }
  // Done in full, each change keeps printer and key together.
  HANDLE h = Open(u"Victim", PRINTER_ALL_ACCESS);
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = const_cast<LPWSTR>(u"Renamed");
  ASSERT_TRUE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&pi), 0));
  // The key moves with the name: it exists under the new one and no longer under the old.
  EXPECT_TRUE(has_key(u"Renamed"));
  EXPECT_FALSE(has_key(u"Victim"));
  // The handle was opened as "Victim" and still reaches the printer after the rename.
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_FALSE(has_printer(u"Renamed"));
  EXPECT_FALSE(has_key(u"Renamed"));
}

// A damaged system database is reported as the corruption it is, not as an
// unknown printer or driver or a store that is not ready.
TEST(SpoolerStore, DamagedDatabaseIsCorruption) {
  // One way leaves a file that is not a database, the other a database with damaged pages; both
  // have to end in the same error.
  for (auto how : {vx::test::TempSysRoot::Damage::kNotADatabase, vx::test::TempSysRoot::Damage::kDamagedPages}) {
    SCOPED_TRACE(static_cast<int>(how));
    // Each round gets a root of its own, damaged before the first spooler call. The shared fixture
    // is not used here, since its set-up comes before the test body.
    vx::test::TempSysRoot root;
    root.DamageDatabase(how);
    HANDLE h = nullptr;
    // Cleared so that the code checked next must come from this call.
    SetLastError(0);
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(u"Office");
    pi.pPortName = const_cast<LPWSTR>(u"NUL:");
    // This driver was never installed in the root, yet the answer must be the corruption and not
    // an unknown driver, since a damaged store cannot tell whether it exists.
    pi.pDriverName = const_cast<LPWSTR>(u"Test Driver");
    SetLastError(0);
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_CORRUPT));
  }
}
