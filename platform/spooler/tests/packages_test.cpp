// Driver packages (upload into the store, install from it, delete), print
// processors, and the spooler while its service is stopped.
#include <functional>

#include "spl_fixture.h"
#include "setupapi.h"
#include "vx/services.h"
#include "winsvc.h"

using namespace spltest;

namespace {

// Drives a small printer driver package through its life in the store: upload, install by model
// name, refused deletion while a driver from it is installed, then deletion. The fixture writes
// the source files and keeps their INF path; Upload turns that into the store path which install
// and delete take, so an upload comes first. Other tests cover print processors and the error
// spooler calls give while the service is stopped. Package calls return an HRESULT, so expected
// codes are wrapped to match, while the other spooler calls return a BOOL and leave their code in
// GetLastError.
constexpr HRESULT Win32(DWORD e) { return HRESULT_FROM_WIN32(e); }

class PackageTest : public SpoolerTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because the package folder is made below src_dir_.
    SpoolerTest::SetUp();
    pkg_ = src_dir_ + "/pkg";
    std::filesystem::create_directories(pkg_);
    // CopyFiles names a section, PKG_FILES, and with the @ form a single file, PKG.QMD. Driver and
    // config file come in through DataSection, the data file directly. PKGRES.DLL is copied but
    // given no role, which is why it must later appear as the dependent file. %Maker% resolves
    // through [Strings], and models are listed for NTamd64 alone.
    WriteFile(pkg_ + "/pkg.inf",
              "[Version]\r\n"
              "Signature=\"$Windows NT$\"\r\n"
              "Class=Printer\r\n"
              "Provider=%Maker%\r\n"
              "\r\n"
              "[Manufacturer]\r\n"
              "%Maker%=Models,NTamd64\r\n"
              "\r\n"
              "[Models.NTamd64]\r\n"
              "\"Pkg Printer\" = PKG_INSTALL, PKGHWID_1\r\n"
              "\r\n"
              "[PKG_INSTALL]\r\n"
              "CopyFiles=PKG_FILES,@PKG.QMD\r\n"
              "DataSection=PKG_DATA\r\n"
              "DataFile=PKG.QMD\r\n"
              "\r\n"
              "[PKG_DATA]\r\n"
              "DriverFile=PKGDRV.DLL\r\n"
              "ConfigFile=TESTUI.DLL\r\n"
              "\r\n"
              "[PKG_FILES]\r\n"
              "PKGDRV.DLL\r\n"
              "TESTUI.DLL\r\n"
              "PKGRES.DLL\r\n"
              "\r\n"
              "[Strings]\r\n"
              "Maker=\"Pkg Maker\"\r\n");
    // The modules are plain text and could not be loaded, so upload and install have to work
    // without running driver code. Each content is different, so a copy can be told from its
    // neighbours.
    WriteFile(pkg_ + "/PKGDRV.DLL", "package render module");
    WriteFile(pkg_ + "/TESTUI.DLL", "package config module");
    WriteFile(pkg_ + "/PKG.QMD", "package model data");
    WriteFile(pkg_ + "/PKGRES.DLL", "package resources");
    inf_ = vx::ToAnsi(vx::WindowsPath(pkg_ + "/pkg.inf"));
  }

  // Uploads the package; answers its store INF.
  std::string Upload() {
    // cch goes in as the capacity of dest in characters, not bytes.
    char dest[MAX_PATH];
    ULONG cch = MAX_PATH;
    EXPECT_EQ(UploadPrinterDriverPackageA(nullptr, inf_.c_str(), "Windows x64", UPDP_UPLOAD_ALWAYS, nullptr, dest,
                                          &cch),
              S_OK);
    return dest;
  }

  // pkg_ is a Linux path for the file helpers; inf_ is the same folder's INF as a Windows path in
  // ANSI, as the package calls take it.
  std::string pkg_, inf_;
};

}  // namespace

TEST_F(PackageTest, PackageUploadsInstallsAndDeletes) {
  // A size query answers the length of the store path.
  ULONG cch = 0;
  // With no buffer the call fails but still fills cch. The value survives until the comparison
  // below because Upload counts in a local of its own.
  EXPECT_EQ(UploadPrinterDriverPackageA(nullptr, inf_.c_str(), "Windows x64", UPDP_UPLOAD_ALWAYS, nullptr, nullptr,
                                        &cch),
            Win32(ERROR_INSUFFICIENT_BUFFER));
  const std::string store = Upload();
  // The terminator is part of the answer: a path of 90 characters needs 91.
  EXPECT_EQ(cch, store.size() + 1);
  EXPECT_NE(store.find("\\DriverStore\\FileRepository\\"), std::string::npos) << store;
  // Cutting the store path at its last backslash gives the package folder. Finding PKGRES.DLL
  // there shows that the files the INF names were taken along with it.
  EXPECT_EQ(ReadAll(vx::LinuxPath(vx::FromAnsi(store.substr(0, store.rfind('\\')) + "\\PKGRES.DLL"))),
            "package resources");
  EXPECT_EQ(Upload(), store) << "the same package uploads to the same place";

  // The source is the INF in the store, and the driver name has to match the quoted model in
  // [Models.NTamd64].
  ASSERT_EQ(InstallPrinterDriverFromPackageA(nullptr, store.c_str(), "Pkg Printer", "Windows x64",
                                             IPDFP_COPY_ALL_FILES),
            S_OK);
  DWORD need = 0, count = 0;
  // This call only fetches the size, so its result is ignored; the second one is asserted.
  EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(u"Windows x64"), 8, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(EnumPrinterDriversW(nullptr, const_cast<LPWSTR>(u"Windows x64"), 8, buf.data(), need, &need, &count));
  // found points into buf, as do the strings of its record, so buf must stay unchanged while they
  // are read.
  const DRIVER_INFO_8W* found = nullptr;
  for (DWORD i = 0; i < count; ++i)
    if (A(reinterpret_cast<DRIVER_INFO_8W*>(buf.data())[i].pName) == "Pkg Printer")
      found = &reinterpret_cast<DRIVER_INFO_8W*>(buf.data())[i];
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->cVersion, 3u);
  EXPECT_EQ(A(found->pDriverPath), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PKGDRV.DLL");
  EXPECT_EQ(A(found->pDataFile), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PKG.QMD");
  EXPECT_EQ(A(found->pConfigFile), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\TESTUI.DLL");
  // The field is a run of terminated strings, so reading it as one string yields its first entry.
  EXPECT_EQ(A(found->pDependentFiles), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PKGRES.DLL");
  EXPECT_EQ(A(found->pszMfgName), "Pkg Maker");
  EXPECT_EQ(A(found->pszHardwareID), "PKGHWID_1");
  EXPECT_EQ(A(found->pszInfPath), store);
  // The record could name the right paths without a copy having been made, so the disk is checked
  // too.
  for (const char* f : {"PKGDRV.DLL", "PKG.QMD", "TESTUI.DLL", "PKGRES.DLL"})
    EXPECT_TRUE(
        std::filesystem::exists(vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\" + vx::FromAnsi(f))))
        << f;

  // The package stays while a driver from it is installed.
  EXPECT_EQ(DeletePrinterDriverPackageA(nullptr, store.c_str(), "Windows x64"),
            Win32(ERROR_PRINTER_DRIVER_PACKAGE_IN_USE));
  // The version matches the cVersion seen above. Removing this driver is what releases the package
  // for the deletion that follows.
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, const_cast<LPWSTR>(u"Windows x64"), const_cast<LPWSTR>(u"Pkg Printer"),
                                     DPD_DELETE_SPECIFIC_VERSION, 3));
  EXPECT_EQ(DeletePrinterDriverPackageA(nullptr, store.c_str(), "Windows x64"), S_OK);
  EXPECT_FALSE(std::filesystem::exists(vx::LinuxPath(vx::FromAnsi(store))));
  // A second delete reports the absence and does not pass as success.
  EXPECT_EQ(DeletePrinterDriverPackageA(nullptr, store.c_str(), "Windows x64"), Win32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, store.c_str(), "Pkg Printer", "Windows x64", 0),
            Win32(ERROR_FILE_NOT_FOUND));
}

TEST_F(PackageTest, PackageCallsRefuseBadRequests) {
  // The upload happens while the caller may still change the store; the last checks need a real
  // store path after that right is gone.
  const std::string store = Upload();
  // The signature is valid and the class is the thing that differs from a printer INF.
  WriteFile(src_dir_ + "/other.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Net\r\n");
  const std::string other = vx::ToAnsi(vx::WindowsPath(src_dir_ + "/other.inf"));
  char dest[MAX_PATH];
  ULONG cch = MAX_PATH;
  EXPECT_NE(UploadPrinterDriverPackageA(nullptr, other.c_str(), "Windows x64", 0, nullptr, dest, &cch), S_OK)
      << "only a printer INF makes a package";
  EXPECT_EQ(UploadPrinterDriverPackageA(nullptr, inf_.c_str(), "Windows 99", 0, nullptr, dest, &cch),
            Win32(ERROR_INVALID_ENVIRONMENT));
  // A null count pointer is an invalid argument, unlike a null buffer with a count, which is a
  // size query.
  EXPECT_EQ(UploadPrinterDriverPackageA(nullptr, inf_.c_str(), "Windows x64", 0, nullptr, dest, nullptr),
            E_INVALIDARG);
  // Each row spoils one input of an install that would otherwise work. The third passes the source
  // INF, which exists on disk but does not lie in the store, and gets the same answer as an absent
  // file.
  struct Case {
    const char* inf;
    const char* driver;
    const char* env;
    HRESULT want;
  } cases[] = {
      {store.c_str(), "No Such Printer", "Windows x64", Win32(ERROR_UNKNOWN_PRINTER_DRIVER)},
      // Only the 64-bit models are listed.
      {store.c_str(), "Pkg Printer", "Windows NT x86", Win32(ERROR_UNKNOWN_PRINTER_DRIVER)},
      {inf_.c_str(), "Pkg Printer", "Windows x64", Win32(ERROR_FILE_NOT_FOUND)},
      {store.c_str(), "", "Windows x64", E_INVALIDARG},
  };
  for (auto& c : cases)
    EXPECT_EQ(InstallPrinterDriverFromPackageA(nullptr, c.inf, c.driver, c.env, 0), c.want) << c.driver << c.env;

  // Only an administrator changes the store.
  vx::SetSysSetting("spooler.admins", "");
  EXPECT_EQ(UploadPrinterDriverPackageA(nullptr, inf_.c_str(), "Windows x64", 0, nullptr, dest, &cch), E_ACCESSDENIED);
  // The package is still in the store, so the refusal comes from the caller's rights and not from
  // an absent file.
  EXPECT_EQ(DeletePrinterDriverPackageA(nullptr, store.c_str(), "Windows x64"), E_ACCESSDENIED);
}

TEST_F(SpoolerTest, PrintProcessorsListedPerEnvironment) {
  ASSERT_TRUE(AddPrintProcessorA(nullptr, const_cast<LPSTR>("Windows x64"), const_cast<LPSTR>("pkgproc.dll"),
                                 const_cast<LPSTR>("PkgProc")));
  // Runs the size query and then the real call, and joins the names with semicolons, so one
  // comparison checks content, count and order.
  auto list = [](const char* env) {
    DWORD need = 0, count = 0;
    EXPECT_FALSE(EnumPrintProcessorsA(nullptr, const_cast<LPSTR>(env), 1, nullptr, 0, &need, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(need);
    EXPECT_TRUE(EnumPrintProcessorsA(nullptr, const_cast<LPSTR>(env), 1, buf.data(), need, &need, &count));
    std::string names;
    for (DWORD i = 0; i < count; ++i)
      names += std::string(reinterpret_cast<PRINTPROCESSOR_INFO_1A*>(buf.data())[i].pName) + ";";
    return names;
  };
  EXPECT_EQ(list("Windows x64"), "winprint;PkgProc;");
  // A null environment means the machine's own, here Windows x64, so the added processor shows up
  // again.
  EXPECT_EQ(list(nullptr), "winprint;PkgProc;");
  EXPECT_EQ(list("Windows NT x86"), "winprint;");
  DWORD need = 0, count = 0;
  // An unknown environment is an error, not an empty list.
  EXPECT_FALSE(EnumPrintProcessorsA(nullptr, const_cast<LPSTR>("Windows 99"), 1, nullptr, 0, &need, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(PackageTest, SpoolerCallsFailWhileTheServiceIsStopped) {
  InstallDriver();
  // The printer exists before the stop, so a failed open below cannot be blamed on its name.
  ClosePrinter(AddTestPrinter(u"Stopped", u"NUL:"));
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE svc = OpenServiceA(scm, "Spooler", SERVICE_ALL_ACCESS);
  ASSERT_NE(svc, nullptr) << GetLastError();
  SERVICE_STATUS st{};
  ASSERT_TRUE(ControlService(svc, SERVICE_CONTROL_STOP, &st)) << GetLastError();
  ASSERT_EQ(vx::ServiceState(u"Spooler"), static_cast<DWORD>(SERVICE_STOPPED));
  DWORD need = 0, count = 0;
  HANDLE h = nullptr;
  char dest[MAX_PATH];
  ULONG cch = MAX_PATH;
  // Each closure answers true when its call fails in its own manner, which lets BOOL and HRESULT
  // calls share one loop. They capture locals by reference and must run inside this test.
  struct Call {
    const char* name;
    std::function<bool()> fails;
  } calls[] = {
      {"OpenPrinter", [&] { return !OpenPrinterW(const_cast<LPWSTR>(u"Stopped"), &h, nullptr); }},
      {"EnumPrinters", [&] { return !EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &need, &count); }},
      {"EnumPrinterDrivers",
       [&] { return !EnumPrinterDriversA(nullptr, nullptr, 2, nullptr, 0, &need, &count); }},
      {"EnumPorts", [&] { return !EnumPortsA(nullptr, 2, nullptr, 0, &need, &count); }},
      {"EnumPrintProcessors", [&] { return !EnumPrintProcessorsA(nullptr, nullptr, 1, nullptr, 0, &need, &count); }},
      {"UploadPrinterDriverPackage",
       [&] {
         // This call reports through its HRESULT, 0x800706BA for code 1722. The last error is set
         // by hand just to satisfy the loop's common check; the comparison in the return is the
         // real test.
         SetLastError(RPC_S_SERVER_UNAVAILABLE);
         return UploadPrinterDriverPackageA(nullptr, inf_.c_str(), nullptr, 0, nullptr, dest, &cch) ==
                Win32(RPC_S_SERVER_UNAVAILABLE);
       }},
  };
  for (auto& c : calls) {
    // Cleared so that a code left by the previous call cannot pass for this one's.
    SetLastError(0);
    EXPECT_TRUE(c.fails()) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE)) << c.name;
  }
  // Started again, the spooler answers as before.
  ASSERT_TRUE(StartServiceA(svc, 0, nullptr)) << GetLastError();
  CloseServiceHandle(svc);
  CloseServiceHandle(scm);
  // The printer made before the stop is found again, so its record outlived the service.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Stopped"), &h, nullptr)) << GetLastError();
  ClosePrinter(h);
}
