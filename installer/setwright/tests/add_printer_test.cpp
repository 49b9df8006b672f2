// /A on the sample package: the driver comes in from the package's INF
// through the driver store, a TCP/IP port is made and configured, the
// printer is created with its Plug and Play values and colour profile, and
// a page printed there reaches a loopback listener.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <memory>
#include <sstream>
#include <chrono>
#include <mutex>
#include <thread>

#include "app.h"
#include "devcom/auth/device_values.h"
#include "context/instances.h"
#include "model_load/model_load.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "inf/driver_install.h"
#include "install_ops.h"
#include "port/port_create.h"
#include "printer/printer_add.h"
#include "qmdc/qmdc.h"
#include "reinst/reinst_info.h"
#include "jxlib/jx_lib.h"
#include "lists/spool_lists.h"
#include "log/install_log.h"
#include "reports.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/timescale.h"
#include "windows.h"
#include "winspool.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A raw printer on the loopback: takes one connection and keeps what comes.
class RawListener {
 public:
  RawListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 1);
    thread_ = std::thread([this] {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      for (ssize_t n; (n = read(c, buf, sizeof buf)) > 0;) data_.append(buf, static_cast<size_t>(n));
      close(c);
    });
  }
  ~RawListener() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  // Waits for the connection to end; the bytes received.
  std::string Wait() {
    thread_.join();
    return data_;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string data_;
};

// The two ways a driver is installed: through the driver store (Windows 6.0
// and later) and through a file queue (the older 64-bit systems), by the
// Windows version that takes each.
const struct {
  const char* route;
  const char* major;
  const char* minor;
} kInstallRoutes[] = {{"driver store", "10", "0"}, {"file queue", "5", "2"}};

struct Record {
  HWND window;
  ULONG_PTR id;
  std::string data;
};

class SampleAdd : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    // As the program's manifest declares: Windows 8 the newest system.
    vx::DeclareSupportedWindows(6, 2);
    SetWindows("10", "0");
    // The package as the build assembles it, in a folder of the test.
    package_ = root_->path() + "/package";
    fs::copy(VX_SAMPLE_PACKAGE, package_, fs::copy_options::recursive);
    // The caller's window the reports go to.
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      auto* records = reinterpret_cast<std::vector<Record>*>(GetWindowLongPtrW(h, GWLP_USERDATA));
      if (m != WM_COPYDATA || !records) return DefWindowProcW(h, m, wp, lp);
      const auto* r = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      records->push_back({h, r->dwData, std::string(static_cast<const char*>(r->lpData), r->cbData)});
      return TRUE;
    };
    wc.lpszClassName = u"SetwrightReports";
    RegisterClassW(&wc);
    window_ = CreateWindowW(u"SetwrightReports", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&records_));
  }
  void TearDown() override {
    DestroyWindow(window_);
    inst::Log().SetFile("");
    root_.reset();
    inst::JXforgetOSCode();
    vx::DeclareSupportedWindows(0, 0);
  }
  static void SetWindows(const char* major, const char* minor) {
    vx::SetSysSetting("os.major", major);
    vx::SetSysSetting("os.minor", minor);
    vx::SetSysSetting("os.arch", "x64");
    vx::SetSysSetting("os.product", "1");
    inst::JXforgetOSCode();
  }
  std::string OperationFile() const { return package_ + "/AVX-C Series/QVoprCnf.ini"; }
  void SetRecordValue(const std::string& key, const std::string& value) {
    std::string text = Bytes(OperationFile());
    const size_t at = text.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, key + "=" + value);
    std::ofstream(OperationFile(), std::ios::binary) << text;
  }
  // Runs /A in the package folder; answers the exit code.
  int RunAdd(const std::string& printer) {
    SetCurrentDirectoryW(vx::WindowsPath(package_).c_str());
    const std::string log = vx::ToAnsi(vx::WindowsPath(root_->path() + "/log.txt"));
    return setwright::SetwrightMain({"/A", printer, ParentWindowSwitch(), "/log=" + log});
  }
  std::string Log() const { return Bytes(root_->path() + "/log.txt"); }
  // The SNMP read community the driver asks the printer's device with, its
  // model selected as its UI module selects it ("<none>" without one).
  static std::string CommunityTheDriverReads(std::string name) {
    HANDLE printer = nullptr;
    if (!OpenPrinterA(name.data(), &printer, nullptr)) return "<no printer>";
    char dir[MAX_PATH] = {};
    DWORD need = 0;
    char env[] = "Windows x64";
    GetPrinterDriverDirectoryA(nullptr, env, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need);
    vx::SetExecutableWindowsPath(vx::FromAnsi(std::string(dir) + "\\3\\VORDEX_U.EXE"));
    Module_SetInstance(nullptr);
    ModelLoad_Install();
    char community[65] = {};
    const bool read = Inst_CreateTable() == 1 && Inst_SelectByPrinterHandle(printer) == 1 &&
                      Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
    Inst_DestroyTable();
    Ctx_SetCurrent(nullptr);
    vx::SetExecutableWindowsPath(u"");
    ClosePrinter(printer);
    return read ? std::string(community) : std::string("<none>");
  }
  // The switch naming the caller's window.
  std::string ParentWindowSwitch() const {
    char parwnd[16];
    snprintf(parwnd, sizeof parwnd, "%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(window_)));
    return std::string("/parwnd=") + parwnd;
  }
  // The Linux folder of the x64 printer drivers.
  static std::string DriverDir() {
    char dir[MAX_PATH] = {};
    DWORD need = 0;
    char env[] = "Windows x64";
    if (!GetPrinterDriverDirectoryA(nullptr, env, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need)) return {};
    return vx::LinuxPath(vx::FromAnsi(dir));
  }
  // An update operation of the sample driver beside the add operation.
  std::string MakeUpdateOperation() {
    const std::string folder = package_ + "/UVX-C Series";
    fs::create_directories(folder + "/Reinst");
    fs::copy(package_ + "/AVX-C Series/Win_x64", folder + "/Win_x64", fs::copy_options::recursive);
    std::ofstream(folder + "/QVoprCnf.ini") << "[Operation]\nKind=1\n[Driver]\nName=VX-C Series\n"
                                               "[DriverFiles]\nWindowsXPx64=Win_x64\n";
    return folder;
  }
  // The log switch of a run in the package folder, with the log emptied.
  std::string FreshLogSwitch() {
    std::ofstream(root_->path() + "/log.txt", std::ios::trunc);
    SetCurrentDirectoryW(vx::WindowsPath(package_).c_str());
    return "/log=" + vx::ToAnsi(vx::WindowsPath(root_->path() + "/log.txt"));
  }
  static std::string PortOf(const std::string& printer) {
    std::string name = printer;
    HANDLE h = nullptr;
    if (!OpenPrinterA(name.data(), &h, nullptr)) return "<no printer>";
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    std::string port = "<unreadable>";
    if (need && GetPrinterA(h, 2, buf.data(), need, &need)) {
      const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
      port = info->pPortName ? info->pPortName : "";
    }
    ClosePrinter(h);
    return port;
  }
  std::string PrinterData(const std::string& printer, const char* key, const char* value) {
    std::string name = printer;
    HANDLE h = nullptr;
    if (!OpenPrinterA(name.data(), &h, nullptr)) return "<no printer>";
    char buf[512] = {};
    DWORD type = 0, need = 0;
    const DWORD e = GetPrinterDataExA(h, key, value, &type, reinterpret_cast<LPBYTE>(buf), sizeof buf - 1, &need);
    ClosePrinter(h);
    return e == ERROR_SUCCESS ? std::string(buf) : "<none>";
  }
  // Adds printer "VX-C Series" on a file port, pauses it and queues one job
  // there, so the job stays until something purges it.
  void AddPrinterHoldingAJob() {
    SetRecordValue("PortType", "2");
    SetRecordValue("PortName", "C:\\out\\held.prn");
    ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
    std::string name = "VX-C Series";
    HANDLE h = nullptr;
    PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterA(name.data(), &h, &all));
    ASSERT_TRUE(SetPrinterA(h, 0, nullptr, PRINTER_CONTROL_PAUSE));  // the job stays queued
    char16_t docName[] = u"held", dataType[] = u"RAW";
    DOC_INFO_1W doc{docName, nullptr, dataType};
    ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    DWORD written = 0;
    char data[] = "page";
    ASSERT_TRUE(WritePrinter(h, data, 4, &written));
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::string package_;
  std::vector<Record> records_;
  HWND window_ = nullptr;
};

TEST_F(SampleAdd, SamplePackageThroughTheDriverStoreToALoopbackPrinter) {
  RawListener listener;
  SetRecordValue("Portnum", std::to_string(listener.port()));
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();

  // The log of the steps, exactly.
  const std::string log = Log();
  EXPECT_NE(log.find("1 printer driver [VX-C Series] is installed.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("A new port [IP_127.0.0.1] is added.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("A new printer [VX-C Series] is installed.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Setting printer-info: Succeeded\r\n"), std::string::npos) << log;

  // Reports to the caller's window: the printer, then the default candidate.
  ASSERT_EQ(records_.size(), 2u);
  EXPECT_EQ(records_[0].window, window_);
  EXPECT_EQ(records_[0].id, 100u);
  EXPECT_EQ(records_[0].data, "VX-C Series");
  EXPECT_EQ(records_[1].id, 110u);
  EXPECT_EQ(records_[1].data, std::string("\x03VX-C Series", 12));

  // The driver's files in the version folder of x64, the key file owner-only.
  const std::string x64 = DriverDir();
  ASSERT_FALSE(x64.empty());
  for (const char* f : {"VORDEX_X.DLL", "VORDEX_C.DLL", "VORDEX_D.QMD", "VORDEX_K.DAT"})
    EXPECT_TRUE(fs::exists(x64 + "/3/" + f)) << f;
  struct stat st{};
  ASSERT_EQ(stat((x64 + "/3/VORDEX_K.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);

  // The printer: its port, comment, Plug and Play values and colour profile.
  std::string name = "VX-C Series";
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(name.data(), &h, nullptr));
  DWORD need = 0;
  GetPrinterA(h, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), need, &need));
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
  EXPECT_STREQ(info->pPortName, "IP_127.0.0.1");
  EXPECT_STREQ(info->pComment, "VX-C Series on the local network");
  EXPECT_EQ(info->Attributes & PRINTER_ATTRIBUTE_NETWORK, 0u);
  ClosePrinter(h);
  EXPECT_EQ(PrinterData(name, "PnPData", "HardwareID"), "usbprint\\vordexvx-c_series");
  EXPECT_EQ(PrinterData(name, "PnPData", "Manufacturer"), "VORDEX");
  EXPECT_EQ(PrinterData(name, "PnPData", "OEM URL"), "https://www.vordex.example/support");
  std::string color;
  inst::JXLibraryStartup();
  ASSERT_TRUE(inst::JXgetColorDirectory(color));
  inst::JXLibraryShutdown();
  EXPECT_TRUE(fs::exists(vx::LinuxPath(vx::FromAnsi(color)) + "/VXCSRGB.ICM"));
  HANDLE p = nullptr;
  ASSERT_TRUE(OpenPrinterA(name.data(), &p, nullptr));
  DWORD type = 0, value = 0;
  EXPECT_EQ(GetPrinterDataExA(p, "ICM", "VXCSRGB.ICM", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &need),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(p);

  // A page printed there goes to the port's address and port number.
  std::u16string printer = u"VX-C Series";
  HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"loopback";
  ASSERT_GT(StartDocW(dc, &doc), 0);
  StartPage(dc);
  Rectangle(dc, 100, 100, 600, 400);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  const std::string job = listener.Wait();
  EXPECT_NE(job.find(") HP-PCL XL"), std::string::npos) << job.size();
}

// [TcpipSetting] values a Standard TCP/IP port cannot take are refused with
// a line that names them, before anything is installed; a package without
// its colour profile still makes and reports its printer, and the run says
// what the printer lacks.  Each outcome has its own exit code.
TEST_F(SampleAdd, PortSettingsAndProfileOutcomesAreTold) {
  const std::string record = Bytes(OperationFile());
  const struct {
    const char* key;
    std::string value;
    const char* line;
  } refused[] = {
      {"SNMPcommunity", std::string(300, 'c'),
       "ERROR: The TCP/IP setting SNMPcommunity has 300 characters; a Standard TCP/IP port holds at most 32. Nothing "
       "was installed.\r\n"},
      {"LPRQUEUE", std::string(33, 'q'),
       "ERROR: The TCP/IP setting LPRQUEUE has 33 characters; a Standard TCP/IP port holds at most 32. Nothing was "
       "installed.\r\n"},
      {"Portnum", "-5", "ERROR: The TCP/IP port number -5 is not between 1 and 65535. Nothing was installed.\r\n"},
      {"Portnum", "65536", "ERROR: The TCP/IP port number 65536 is not between 1 and 65535. Nothing was installed.\r\n"},
      {"PortName", std::string(49, 'h'),
       "ERROR: The port address has 49 characters; a Standard TCP/IP port holds at most 48. Nothing was installed.\r\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.key + std::string("=") + c.value.substr(0, 8));
    std::ofstream(OperationFile(), std::ios::binary) << record;
    SetRecordValue(c.key, c.value);
    std::ofstream(root_->path() + "/log.txt", std::ios::trunc);
    EXPECT_EQ(RunAdd("VX-C Series"), 64 + 17);
    EXPECT_EQ(Log(), c.line);
    EXPECT_FALSE(fs::exists(DriverDir() + "/3/VORDEX_C.DLL"));
    EXPECT_TRUE(records_.empty());
  }

  std::ofstream(OperationFile(), std::ios::binary) << record;
  fs::remove(package_ + "/AVX-C Series/Win_x64/VXCSRGB.ICM");
  std::ofstream(root_->path() + "/log.txt", std::ios::trunc);
  EXPECT_EQ(RunAdd("VX-C Series"), 64 + 19);
  const std::string log = Log();
  EXPECT_NE(log.find("A new port [IP_127.0.0.1] is added.\r\nA new printer [VX-C Series] is installed.\r\n"
                     "ERROR: The printer [VX-C Series] is installed, but a colour profile of its driver could not be "
                     "installed for it.\r\nSetting printer-info: Succeeded\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Failed in addition"), std::string::npos) << log;
  EXPECT_EQ(PortOf("VX-C Series"), "IP_127.0.0.1");
  ASSERT_FALSE(records_.empty());
  EXPECT_EQ(records_[0].data, "VX-C Series");
}

// An IPv6 address given without a scope gets the scope of the adapter on
// its network, as the IP helper lists the machine's adapters.
TEST_F(SampleAdd, IPv6PortTakesTheScopeOfItsAdapter) {
  vx::SetSysSetting("net.adapters", "1 lo 127.0.0.1/8 ::1/128; 4 eth0 10.0.0.2/24 fe80::1c/64");
  SetRecordValue("PortName", "fe80::1");
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
  EXPECT_NE(Log().find("A new port [IP_fe80::1%4] is added.\r\n"), std::string::npos) << Log();
  EXPECT_EQ(PortOf("VX-C Series"), "IP_fe80::1%4");
}

// The SNMP read community the driver asks devices with when a printer has
// none of its own is an installation setting: the install writes the
// record's port community ("public" when it names none) where the site has
// none, and keeps the site's.  The driver's reader, on the printer the
// install made, answers it.
TEST_F(SampleAdd, InstallGivesTheDriverItsReadCommunity) {
  const std::u16string path = u"Software\\QUENTAR VELISSO";
  auto installed = [&]() {
    HKEY key = nullptr;
    WCHAR text[65] = {};
    DWORD type = 0, bytes = sizeof text - sizeof(WCHAR);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string("<none>");
    const LONG r = RegQueryValueExW(key, u"SNMPReadCommunity", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_SZ ? vx::ToUtf8(text) : std::string("<none>");
  };
  auto forget = [&]() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, u"SNMPReadCommunity");
    RegCloseKey(key);
  };
  const struct {
    const char* what;
    const char* site;       // already in the installation settings, or null
    const char* recordKey;  // the record's port community line, or null for none
    const char* expected;
  } cases[] = {
      {"the site's setting stays", "corpRO", "SNMPcommunity=siteRO", "corpRO"},
      {"the record's port community", nullptr, "SNMPcommunity=siteRO", "siteRO"},
      {"a fresh install, no community in the record", nullptr, nullptr, "public"},
  };
  const std::string pristine = Bytes(OperationFile());
  for (const auto& c : cases) {
    forget();
    std::string record = pristine;
    const size_t at = record.find("SNMPcommunity=");
    ASSERT_NE(at, std::string::npos);
    record.replace(at, record.find('\n', at) - at, c.recordKey ? c.recordKey : ";");
    std::ofstream(OperationFile(), std::ios::binary) << record;
    if (c.site) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
      const std::u16string site = vx::FromUtf8(c.site);
      RegSetValueExW(key, u"SNMPReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE*>(site.c_str()),
                     static_cast<DWORD>((site.size() + 1) * 2));
      RegCloseKey(key);
    }
    ASSERT_EQ(RunAdd("VX-C Series"), 0) << c.what << Log();
    EXPECT_EQ(installed(), c.expected) << c.what;
  }

  EXPECT_EQ(CommunityTheDriverReads("VX-C Series"), "public");
}

// A model that names its own vendor: the install writes the read community
// under that vendor's key, where the driver of a printer of the model reads
// it, and a community with letters beyond ASCII reaches the driver whole.
TEST_F(SampleAdd, TheReadCommunityGoesWhereTheModelsDriverReadsIt) {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const std::string anchor = "group identity\n";
  const size_t at = source.find(anchor);
  ASSERT_NE(at, std::string::npos);
  source.insert(at + anchor.size(),
                "  node \"RegistryKeySetting\"\n    settingtable\n"
                "      - setting key=\"VendorName\" value=\"Vordex Office Systems\"\n  end\n");
  const qmdc::Bytes model = qmdc::CompileText(source);
  ASSERT_FALSE(model.empty());
  std::ofstream(package_ + "/AVX-C Series/Win_x64/VORDEX_D.QMD", std::ios::binary)
      .write(reinterpret_cast<const char*>(model.data()), std::streamsize(model.size()));
  SetRecordValue("SNMPcommunity", "G\xe4ste");  // the record is ANSI text
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vordex Office Systems", 0, KEY_READ, &key), ERROR_SUCCESS);
  WCHAR stored[65] = {};
  DWORD type = 0, bytes = sizeof stored - sizeof(WCHAR);
  EXPECT_EQ(RegQueryValueExW(key, u"SNMPReadCommunity", nullptr, &type, reinterpret_cast<BYTE*>(stored), &bytes),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(std::u16string(stored), u"G\u00e4ste");
  EXPECT_EQ(CommunityTheDriverReads("VX-C Series"), "G\xe4ste");
}

// What reached the caller's window from the program run as a process.
std::vector<Record>& Received() {
  static std::vector<Record> received;
  return received;
}

LRESULT CALLBACK CallerWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_COPYDATA) return DefWindowProcW(h, m, wp, lp);
  const auto* r = reinterpret_cast<const COPYDATASTRUCT*>(lp);
  Received().push_back({h, r->dwData, std::string(static_cast<const char*>(r->lpData), r->cbData)});
  return TRUE;
}

TEST_F(SampleAdd, ProgramRunAsAProcessReportsToItsCallersWindow) {
  Received().clear();
  WNDCLASSW wc{};
  wc.lpfnWndProc = CallerWindowProc;
  wc.lpszClassName = u"SetwrightCaller";
  RegisterClassW(&wc);
  HWND caller = CreateWindowExW(0, u"SetwrightCaller", u"Installing", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(caller, nullptr);
  char parwnd[16];
  snprintf(parwnd, sizeof parwnd, "%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(caller)));
  std::u16string cmd = u"\"" + vx::WindowsPath(SETWRIGHT_PROGRAM) + u".exe\" /A \"VX-C Series\" /parwnd=" +
                       vx::FromAnsi(parwnd) + u" /log=\"" + vx::WindowsPath(root_->path() + "/log.txt") + u"\"";
  const std::u16string dir = vx::WindowsPath(package_);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  // The caller pumps its window while it waits for the program.
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 120000, QS_ALLINPUT);
    ASSERT_NE(r, static_cast<DWORD>(WAIT_TIMEOUT));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (r == WAIT_OBJECT_0) break;
  }
  DWORD code = 1000;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  DestroyWindow(caller);
  EXPECT_EQ(code, 0u) << Log();

  // The printer, then the default candidate with the operation's priority.
  const std::vector<Record>& got = Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].window, caller);
  EXPECT_EQ(got[0].id, 100u);
  EXPECT_EQ(got[0].data, "VX-C Series");
  EXPECT_EQ(got[1].window, caller);
  EXPECT_EQ(got[1].id, 110u);
  EXPECT_EQ(got[1].data, std::string("\x03VX-C Series", 12));
  EXPECT_EQ(PrinterData("VX-C Series", "PnPData", "Manufacturer"), "VORDEX");  // installed in this root
}

// The add operation's choices, on a root where the sample driver is
// installed already.
class AddCases : public SampleAdd {
 protected:
  void SetUp() override {
    SampleAdd::SetUp();
    inst::JXLibraryStartup();
    const std::string log = vx::ToAnsi(vx::WindowsPath(root_->path() + "/log.txt"));
    inst::Log().SetFile(log.c_str());
    op_.kind = inst::kOprAdd;
    op_.driverName = "VX-C Series";
    op_.windowsXPx64 = vx::ToAnsi(vx::WindowsPath(package_ + "/AVX-C Series/Win_x64"));
    op_.port.type = 2;
    op_.port.name = "C:\\out\\first.prn";
    op_.printerName = "First";
    ASSERT_EQ(Run(), 0) << Log();
    records_.clear();
  }
  void TearDown() override {
    inst::JXLibraryShutdown();
    SampleAdd::TearDown();
  }
  int Run() {
    std::string created;
    created_.clear();
    const int r = setwright::ExecAddPrinter(op_, "", window_, created);
    created_ = created;
    return r;
  }
  inst::OprMangC op_;
  std::string created_;
};

TEST_F(AddCases, NamesPortsAndResults) {
  struct Case {
    const char* what;
    int portType;
    const char* port;
    const char* printer;
    int result;
    const char* created;  // the printer made, with its port
    const char* createdPort;
  } cases[] = {
      {"a free name", 1, "C:\\out\\first.prn", "P", 0, "P", "C:\\out\\first.prn"},
      {"taken once", 1, "C:\\out\\first.prn", "P", 0, "P(1)", "C:\\out\\first.prn"},
      {"taken twice", 2, "C:\\out\\p2.prn", "P", 0, "P(2)", "C:\\out\\p2.prn"},
      {"https port", 1, "https://srv.example/printers/q", "Q", 0, "Q", "https://srv.example/printers/q"},
      {"upper-case scheme", 1, "HTTPS://SRV/x", "R", 0, "R", "HTTPS://SRV/x"},
      {"internet port without an address", 3, "LPT1:", "S", 81, "", ""},
      {"unknown port type", 4, "LPT1:", "T", 80, "", ""},
      {"no port type", -1, "LPT1:", "T", 80, "", ""},
  };
  for (const Case& c : cases) {
    op_.port.type = c.portType;
    op_.port.name = c.port;
    op_.printerName = c.printer;
    if (c.portType == 1 && std::string(c.port).find("://") != std::string::npos) {
      ASSERT_TRUE(inst::JXaddPort_NET(c.port));
    }
    EXPECT_EQ(Run(), c.result) << c.what << "\n" << Log();
    EXPECT_EQ(created_, c.created) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(PortOf(c.created), c.createdPort) << c.what;
    }
  }
  // The spooler keeps the network attribute to connections; what the new
  // printer is given is told by the port's spelling.
  EXPECT_EQ(inst::PrinterAttributesFor("https://srv/x"), 0x250u);
  EXPECT_EQ(inst::PrinterAttributesFor("http://srv/x"), 0x250u);
  EXPECT_EQ(inst::PrinterAttributesFor("HTTPS://SRV/x"), 0x240u);
  EXPECT_EQ(inst::PrinterAttributesFor("IP_10.0.0.5"), 0x240u);
  EXPECT_NE(Log().find("ERROR: The port [LPT1:] is no http or https address to name the printer [S] by.\r\n"),
            std::string::npos);
  for (const char* line : {"ERROR: The operation's port type [4] cannot be installed.\r\n",
                           "ERROR: The operation's port type [-1] cannot be installed.\r\n"})
    EXPECT_NE(Log().find(line), std::string::npos) << line << Log();
  // A driver folder without its INF.
  op_.port.type = 1;
  op_.windowsXPx64 = vx::ToAnsi(vx::WindowsPath(root_->path()));
  EXPECT_EQ(Run(), 64 + 10);
  EXPECT_NE(Log().find("ERROR: No printer driver INF file was found in the driver folder [" + op_.windowsXPx64 +
                       "].\r\n"),
            std::string::npos)
      << Log();
}

// A Standard TCP/IP port is made for a network address only: the name of a
// local port is refused before anything is made, and a host name that a
// port of another monitor carries is not taken for it.  Neither leaves a
// printer or reports a port as added.
TEST_F(AddCases, TcpIpPortNeedsANetworkAddress) {
  ASSERT_TRUE(inst::JXaddPort_NET("prn01"));
  const struct {
    const char* port;
    const char* line;
  } cases[] = {
      {"FILE:", "ERROR: The port [FILE:] is no network address for a Standard TCP/IP port.\r\n"},
      {"LPT1:", "ERROR: The port [LPT1:] is no network address for a Standard TCP/IP port.\r\n"},
      {"prn01", "Failed in addition of  printer [U]. ErrorCode=-1\r\n"},
  };
  op_.port.type = 0;
  op_.printerName = "U";
  for (const auto& c : cases) {
    std::ofstream(root_->path() + "/log.txt", std::ios::trunc);
    op_.port.name = c.port;
    EXPECT_EQ(Run(), 64 + 17) << c.port;
    EXPECT_EQ(created_, "") << c.port;
    EXPECT_EQ(PortOf("U"), "<no printer>") << c.port;
    const std::string log = Log();
    EXPECT_NE(log.find(c.line), std::string::npos) << c.port << "\n" << log;
    EXPECT_EQ(log.find("A new port"), std::string::npos) << c.port << "\n" << log;
    EXPECT_EQ(log.find("configuration of TCP/IP Port"), std::string::npos) << c.port << "\n" << log;
    EXPECT_TRUE(records_.empty()) << c.port;
  }
  // A host name of its own gets its port.
  op_.port.name = "prn02";
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(PortOf(created_), "prn02");
}

TEST_F(AddCases, AHundredAndOneClashesFail) {
  op_.port.type = 1;
  op_.port.name = "C:\\out\\first.prn";
  op_.printerName = "P";
  // A long-lived spooler keeps the driver's modules loaded between printer
  // events; holding them here spares each addition loading them afresh.
  std::vector<HMODULE> held;
  for (const char* module : {"VORDEX_C.DLL", "VORDEX_D.DLL", "VORDEX_U.DLL"}) {
    const std::string path = std::string("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\") + module;
    if (HMODULE h = LoadLibraryA(path.c_str())) held.push_back(h);
  }
  for (int i = 0; i <= 100; ++i) ASSERT_EQ(Run(), 0) << i;
  for (HMODULE h : held) FreeLibrary(h);
  EXPECT_EQ(created_, "P(100)");
  std::string name = "P";
  int suffix = -1;
  EXPECT_EQ(inst::makePrinterName(name, &suffix), 0);
  EXPECT_EQ(Run(), 64 + 17);
  EXPECT_NE(Log().find("Failed in addition of  printer [P]. ErrorCode="), std::string::npos);
}

TEST_F(AddCases, StrictNameAndDefaultPrinter) {
  op_.port.type = 1;
  op_.port.name = "C:\\out\\first.prn";
  op_.printerName = "first";
  op_.strictPrinterName = 1;
  op_.defaultPrinter = 1;
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(created_, "first");  // as asked: the existing printer "First" stands for it
  EXPECT_NE(Log().find("Printer [first] is already installed.\r\n"), std::string::npos);
  ASSERT_EQ(records_.size(), 2u);
  EXPECT_EQ(records_[0].id, 100u);
  EXPECT_EQ(records_[0].data, "first");
  EXPECT_EQ(records_[1].data, std::string("\x03" "first", 6));
  EXPECT_EQ(PortOf("first"), "C:\\out\\first.prn");  // the existing one, nothing new
}

TEST_F(AddCases, Connections) {
  op_.printerName = "\\\\nosuchserver\\q";
  EXPECT_EQ(Run(), 82);
  EXPECT_NE(Log().find("Adding connection to: \\\\nosuchserver\\q\r\nFailed in addition of  printer connection.\r\n"),
            std::string::npos)
      << Log();
  EXPECT_TRUE(records_.empty());
}

// A connection to a queue the server has: reported as the printer made,
// and the default-printer candidate when asked.
TEST_F(AddCases, ConnectionAdded) {
  op_.printerName = "\\\\server\\First";
  op_.defaultPrinter = 1;
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(created_, "\\\\server\\First");
  EXPECT_NE(Log().find("Adding connection to: \\\\server\\First\r\nSucceeded in addition of  printer connection.\r\n"),
            std::string::npos)
      << Log();
  ASSERT_EQ(records_.size(), 2u);
  EXPECT_EQ(records_[0].id, 100u);
  EXPECT_EQ(records_[0].data, "\\\\server\\First");
  EXPECT_EQ(records_[1].data, std::string("\x03\\\\server\\First", 15));
  DWORD need = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(need && EnumPrintersA(PRINTER_ENUM_CONNECTIONS, nullptr, 4, buf.data(), need, &need, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_4A*>(buf.data())->pPrinterName, "\\\\server\\First");
}

// Windows XP x64: the files come by a file queue into a folder named after
// the hardware id, the INF is copied as an OEM INF, and the driver is added
// from that folder.
TEST_F(SampleAdd, QueueRouteOnWindowsXPx64) {
  SetWindows("5", "2");
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\xp.prn");
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
  const std::string x64 = DriverDir();
  ASSERT_FALSE(x64.empty());
  for (const char* f : {"VORDEX_X.DLL", "VORDEX_D.QMD", "VORDEX_K.DAT"}) {
    EXPECT_TRUE(fs::exists(x64 + "/vordexvx_c_series/" + f)) << f;
    EXPECT_TRUE(fs::exists(x64 + "/3/" + f)) << f;
  }
  struct stat st{};
  ASSERT_EQ(stat((x64 + "/vordexvx_c_series/VORDEX_K.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  ASSERT_EQ(stat((x64 + "/3/VORDEX_K.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  // The OEM copy of the INF; no Plug and Play values before Windows 6.0.
  WCHAR windir[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryW(windir, MAX_PATH);
  bool oem = false;
  for (const auto& e : fs::directory_iterator(vx::LinuxPath(std::u16string(windir, n)) + "/inf"))
    oem = oem || e.path().filename().string().rfind("oem", 0) == 0;
  EXPECT_TRUE(oem);
  EXPECT_EQ(PrinterData("VX-C Series", "PnPData", "HardwareID"), "<none>");
  EXPECT_NE(Log().find("A new port [C:\\out\\xp.prn] is added.\r\n"), std::string::npos);
}

// Without a hardware id the files go through a temporary folder that does
// not stay.
TEST_F(SampleAdd, QueueRouteWithoutHardwareIdLeavesNoFolder) {
  SetWindows("5", "2");
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\xp.prn");
  const std::string inf = package_ + "/AVX-C Series/Win_x64/vxc.inf";
  std::string text = Bytes(inf);
  for (size_t at; (at = text.find(",USBPRINT\\VordexVX-C_Series,VordexVX-C_Series")) != std::string::npos;)
    text.erase(at, std::string(",USBPRINT\\VordexVX-C_Series,VordexVX-C_Series").size());
  std::ofstream(inf, std::ios::binary) << text;
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
  const std::string x64 = DriverDir();
  ASSERT_FALSE(x64.empty());
  EXPECT_TRUE(fs::exists(x64 + "/3/VORDEX_X.DLL"));
  for (const auto& e : fs::directory_iterator(x64))
    EXPECT_NE(e.path().filename().string().rfind("__MountelTemp_", 0), 0u) << e.path();
}

// An INF whose CopyFiles names a section it lacks would install part of the
// driver: both routes refuse it alike, and the run says so and fails.
TEST_F(SampleAdd, InfNamingAMissingCopySectionIsRefusedOnBothRoutes) {
  const std::string inf = package_ + "/AVX-C Series/Win_x64/vxc.inf";
  std::string text = Bytes(inf);
  text.replace(text.find("[VXC_FILES]"), 11, "[VXC_FILES_ELSEWHERE]");
  std::ofstream(inf, std::ios::binary) << text;
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\part.prn");
  for (const auto& c : kInstallRoutes) {
    SCOPED_TRACE(c.route);
    SetWindows(c.major, c.minor);
    std::ofstream(root_->path() + "/log.txt", std::ios::trunc);
    EXPECT_EQ(RunAdd("VX-C Series"), 64 + 12);
    // The system's error, not a code of the program's own.
    EXPECT_NE(Log().find("Failed in installation of  printer driver [VX-C Series]. ErrorCode=" +
                         std::to_string(static_cast<int>(ERROR_SECTION_NOT_FOUND)) + "\r\n"),
              std::string::npos)
        << Log();
    inst::DriverListC installed(nullptr, 0);
    EXPECT_FALSE(installed.FindByName("VX-C Series"));
    std::string printer = "VX-C Series";
    HANDLE h = nullptr;
    EXPECT_FALSE(OpenPrinterA(printer.data(), &h, nullptr));
  }
}

// A package whose module file is no module (a text file, or one cut short)
// would install a driver that prints nothing: both routes refuse it, the log
// names the file, and the run fails; the whole package installs.
TEST_F(SampleAdd, ModuleFileThatIsNoModuleIsRefusedByNameOnBothRoutes) {
  const std::string folder = package_ + "/AVX-C Series/Win_x64";
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\modules.prn");
  // The driver file, the configuration file and a dependent module.
  const char* const files[] = {"VORDEX_X.DLL", "VORDEX_C.DLL", "VORDEX_D.DLL"};
  std::map<std::string, std::string> wholes;
  for (const char* file : files) {
    const std::string path = folder + "/" + file;
    const std::string whole = Bytes(path);
    wholes[file] = whole;
    ASSERT_FALSE(whole.empty()) << path;
    for (const bool cut : {false, true}) {
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          << (cut ? whole.substr(0, whole.size() / 2) : std::string("Notes of the set-up.\n"));
      for (const auto& r : kInstallRoutes) {
        SCOPED_TRACE(std::string(file) + (cut ? " cut short, " : " a text file, ") + r.route);
        SetWindows(r.major, r.minor);
        std::ofstream(root_->path() + "/log.txt", std::ios::trunc);
        EXPECT_EQ(RunAdd("VX-C Series"), 64 + 12);
        const std::string log = Log();
        EXPECT_NE(log.find("The driver file ["), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("\\") + file + "] is damaged: it is no module the driver can load."),
                  std::string::npos)
            << log;
        inst::DriverListC installed(nullptr, 0);
        EXPECT_FALSE(installed.FindByName("VX-C Series"));
        EXPECT_FALSE(fs::exists(DriverDir() + "/3/" + file));
      }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
  }
  // Through the driver store, which installs its own copy of the package.
  SetWindows(kInstallRoutes[0].major, kInstallRoutes[0].minor);
  std::ofstream(root_->path() + "/log.txt", std::ios::trunc);
  EXPECT_EQ(RunAdd("VX-C Series"), 0) << Log();
  EXPECT_EQ(Log().find("is damaged"), std::string::npos) << Log();
  // What was installed is the whole package's, not a damaged copy an
  // earlier refused run left in the driver store.
  for (const char* file : files) EXPECT_TRUE(Bytes(DriverDir() + "/3/" + file) == wholes[file]) << file;
}

// /D after /A: the printer, the driver, its store package and its files go;
// a file another driver still uses stays.
TEST_F(SampleAdd, DeleteTakesPrintersDriverPackageAndFiles) {
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\del.prn");
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();  // a second printer, "VX-C Series(1)"
  const std::string x64 = DriverDir();
  ASSERT_FALSE(x64.empty());
  ASSERT_TRUE(fs::exists(x64 + "/3/vxc.unf"));
  // A file outside the printer folders that the .unf names is not touched.
  WCHAR windir[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryW(windir, MAX_PATH);
  const std::string outside = vx::LinuxPath(std::u16string(windir, n)) + "/keep.dll";
  std::ofstream(outside) << "x";
  std::string unf = Bytes(x64 + "/3/vxc.unf");
  unf += "\n[Uninstall.DriverName]\nDelFiles=VXC_PROFILES,OUTSIDE\n[OUTSIDE]\nkeep.dll\n";
  unf.replace(unf.find("VXC_PROFILES=66003"), 18, "VXC_PROFILES=66003\nOUTSIDE=10");
  std::ofstream(x64 + "/3/vxc.unf", std::ios::binary) << unf;

  const std::string logArg = FreshLogSwitch();
  ASSERT_EQ(setwright::SetwrightMain({"/D", "VX-C Series", logArg}), 0) << Log();
  EXPECT_EQ(Log(),
            "Deleting the printers using this printer driver...\r\n"
            "The printer [VX-C Series] is deleted.\r\n"
            "The printer [VX-C Series(1)] is deleted.\r\n"
            "The printer driver [VX-C Series] is deleted.\r\n");
  std::string name = "VX-C Series";
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterA(name.data(), &h, nullptr));
  for (const char* f : {"VORDEX_X.DLL", "VORDEX_D.QMD", "VORDEX_K.DAT", "vxc.unf"})
    EXPECT_FALSE(fs::exists(x64 + "/3/" + f)) << f;
  EXPECT_TRUE(fs::exists(outside));
  // The package is gone from the store: no OEM INF copy lists the model.
  bool oem = false;
  for (const auto& e : fs::directory_iterator(vx::LinuxPath(std::u16string(windir, n)) + "/inf"))
    oem = oem || e.path().filename().string().rfind("oem", 0) == 0;
  EXPECT_FALSE(oem);

  // Deleted already: 129.
  EXPECT_EQ(setwright::SetwrightMain({"/D", "VX-C Series", logArg}), 129);
  EXPECT_NE(Log().find("The driver [VX-C Series], to be deleted, is not installed.\r\n"), std::string::npos);
}

// A printer whose jobs stay through the purge is waited for 60 rounds of a
// second (here on a fast clock); then /D gives up with 130 and leaves the
// printer and the driver as they were.  Once the jobs can go, /D succeeds.
TEST_F(SampleAdd, DeleteGivesUpOnJobsThatNeverDrain) {
  ASSERT_NO_FATAL_FAILURE(AddPrinterHoldingAJob());
  std::string name = "VX-C Series";
  auto jobs = [&name] {
    HANDLE p = nullptr;
    if (!OpenPrinterA(name.data(), &p, nullptr)) return -1;
    DWORD need = 0;
    GetPrinterA(p, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    const int n = need && GetPrinterA(p, 2, buf.data(), need, &need)
                      ? static_cast<int>(reinterpret_cast<const PRINTER_INFO_2A*>(buf.data())->cJobs)
                      : -1;
    ClosePrinter(p);
    return n;
  };
  ASSERT_EQ(jobs(), 1);

  vx::SetSysSetting("spooler.purge_keeps_jobs", "VX-C Series");
  ASSERT_TRUE(vx::SetTimeScale(0.002));  // a second of the program's lasts 2 ms
  const std::string logArg = FreshLogSwitch();
  const auto start = std::chrono::steady_clock::now();
  const int result = setwright::SetwrightMain({"/D", "VX-C Series", logArg});
  const auto waited = std::chrono::steady_clock::now() - start;
  vx::SetTimeScale(1.0);
  EXPECT_EQ(result, 130);
  EXPECT_GE(waited, std::chrono::milliseconds(60 * 2));  // every one of the 60 rounds slept
  EXPECT_EQ(Log(),
            "Deleting the printers using this printer driver...\r\n"
            "Failed in deletion of printer [VX-C Series], using this printer driver.\r\n");
  EXPECT_EQ(jobs(), 1);
  EXPECT_TRUE(fs::exists(DriverDir() + "/3/vxc.unf"));

  // The jobs can go now: the purge takes them and /D goes through.
  vx::SetSysSetting("spooler.purge_keeps_jobs", "");
  EXPECT_EQ(setwright::SetwrightMain({"/D", "VX-C Series", logArg}), 0) << Log();
  EXPECT_EQ(jobs(), -1);
}

// Before 6.1 the printer is removed at once with its jobs purged, whatever
// stays queued: no rounds of waiting, and the printer goes when its last
// job has left.
TEST_F(SampleAdd, DeleteOnWindows60RemovesThePrinterWithoutWaiting) {
  SetWindows("6", "0");
  ASSERT_NO_FATAL_FAILURE(AddPrinterHoldingAJob());
  std::string name = "VX-C Series";
  HANDLE h = nullptr;

  vx::SetSysSetting("spooler.purge_keeps_jobs", "VX-C Series");
  ASSERT_TRUE(vx::SetTimeScale(0.002));
  const std::string logArg = FreshLogSwitch();
  setwright::SetwrightMain({"/D", "VX-C Series", logArg});
  vx::SetTimeScale(1.0);
  vx::SetSysSetting("spooler.purge_keeps_jobs", "");
  const std::string log = Log();
  EXPECT_EQ(log.rfind("Deleting the printers using this printer driver...\r\n"
                      "The printer [VX-C Series] is deleted.\r\n", 0),
            0u)
      << log;
  // The printer waits only for its job to leave.
  ASSERT_TRUE(OpenPrinterA(name.data(), &h, nullptr));
  DWORD need = 0;
  GetPrinterA(h, 2, nullptr, 0, &need);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), need, &need));
  EXPECT_NE(reinterpret_cast<const PRINTER_INFO_2A*>(buf.data())->Status & PRINTER_STATUS_PENDING_DELETION, 0u);
  ClosePrinter(h);
}

// Without a readable driver-information file /D deletes nothing, printers
// included, and says why.
TEST_F(SampleAdd, DeleteWithoutDriverInformationFileFails) {
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\del.prn");
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
  const std::string unf = DriverDir() + "/3/vxc.unf";
  const std::string good = Bytes(unf);
  const struct {
    const char* what;
    bool present;
    std::string text;
  } cases[] = {
      {"missing", false, ""},
      {"not a printer INF", true, "Class=Other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(unf);
    std::string text = good;
    text.replace(text.find("Class=Printer"), 13, c.text);
    if (c.present) std::ofstream(unf, std::ios::binary) << text;
    const std::string logArg = FreshLogSwitch();
    EXPECT_EQ(setwright::SetwrightMain({"/D", "VX-C Series", logArg}), 130);
    EXPECT_EQ(Log(), "ERROR: The driver-information file of the printer driver [VX-C Series] cannot be read; nothing was "
                     "deleted.\r\n");
    std::string printer = "VX-C Series";
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterA(printer.data(), &h, nullptr));
    if (h) ClosePrinter(h);
  }
  std::ofstream(unf, std::ios::binary) << good;
  EXPECT_EQ(setwright::SetwrightMain({"/D", "VX-C Series"}), 0);
}

// /U on a root where the driver is installed: the package's driver comes
// in again (the installed one is not newer) and the printers saved in the
// reinstall folder are added again.
TEST_F(SampleAdd, UpdateAddsTheSavedPrintersAgain) {
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\u.prn");
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
  std::string v6;
  ASSERT_TRUE(inst::JXaddPort_StdTCP("fe80::1", true, 1, 1, "", v6));
  ASSERT_TRUE(inst::JXaddPort_NET("C:\\out\\b.prn"));

  const std::string opFolder = MakeUpdateOperation();
  inst::ReinstInfoC reinst;
  reinst.SetBaseFolder(vx::ToAnsi(vx::WindowsPath(opFolder + "/Reinst")));
  struct Saved {
    const char* printer;
    int portType;
    std::string port;
    int defaultPrinter;
  } saved[] = {{"Saved A", 0, v6, 1}, {"Saved B", 1, "C:\\out\\b.prn", 0}};
  int index = 0;
  for (const Saved& s : saved) {
    inst::OprMangC r;
    r.kind = inst::kOprAdd;
    r.printerName = s.printer;
    r.driverName = "VX-C Series";
    r.port.type = s.portType;
    r.port.name = s.port;
    r.defaultPrinter = s.defaultPrinter;
    r.folderIndex = index++;
    ASSERT_TRUE(reinst.SaveOperation(r));
  }
  // A folder without a readable record is passed over.
  fs::create_directories(opFolder + "/Reinst/AVX-C Series9");

  const std::string logArg = FreshLogSwitch();
  records_.clear();
  ASSERT_EQ(setwright::SetwrightMain({"/U", "VX-C Series", ParentWindowSwitch(), logArg}), 0) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("Printer driver [VX-C Series] is already installed.\r\n"
                     "1 printer driver [VX-C Series] is installed.\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("A driver newer"), std::string::npos);
  EXPECT_NE(log.find("The printer [Saved A] is reinstalled.\r\n"), std::string::npos);
  EXPECT_NE(log.find("The printer [Saved B] is reinstalled.\r\n"), std::string::npos);
  EXPECT_EQ(PrinterData("Saved A", "PnPData", "HardwareID"), "usbprint\\vordexvx-c_series");
  ASSERT_EQ(records_.size(), 1u);
  EXPECT_EQ(records_[0].id, 110u);
  EXPECT_EQ(records_[0].data, std::string("\x02Saved A", 8));

  // A saved printer the spooler refuses fails the update with 96 + 17.
  inst::OprMangC r;
  r.kind = inst::kOprAdd;
  r.printerName = "Saved\\C";
  r.driverName = "VX-C Series";
  r.port.type = 1;
  r.port.name = "C:\\out\\b.prn";
  r.folderIndex = 5;
  ASSERT_TRUE(reinst.SaveOperation(r));
  EXPECT_EQ(setwright::SetwrightMain({"/U", "VX-C Series", logArg}), 113) << Log();
}

// /U keeps an installed driver only when it is newer than the package's,
// and says so only then.
TEST_F(SampleAdd, UpdateKeepsANewerInstalledDriver) {
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\n.prn");
  const std::string inf = package_ + "/AVX-C Series/Win_x64/vxc.inf";
  const std::string original = Bytes(inf);
  std::string newer = original;
  newer.replace(newer.find("2.7.0.0"), 7, "3.0.0.0");
  std::ofstream(inf, std::ios::binary) << newer;
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();
  std::ofstream(inf, std::ios::binary) << original;

  MakeUpdateOperation();
  const std::string logArg = FreshLogSwitch();
  ASSERT_EQ(setwright::SetwrightMain({"/U", "VX-C Series", logArg}), 0) << Log();
  EXPECT_EQ(Log(),
            "Printer driver [VX-C Series] is already installed.\r\n"
            "A driver newer than the one contained in this package has been installed. Installer processes Add "
            "Printer operation with this driver.\r\n");
}

// Progress of a store installation: 5 when the INF is read, 30 before the
// upload, then the ticker's steps while the store takes the package (never
// past 80), then 85 and 95 around the driver's addition.
std::mutex progressLock;
std::vector<int>& ProgressSeen() {
  static std::vector<int> seen;
  return seen;
}
LRESULT CALLBACK ProgressWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP + 7) {
    std::lock_guard<std::mutex> lock(progressLock);
    ProgressSeen().push_back(static_cast<int>(wp));
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

TEST_F(SampleAdd, StoreInstallationTicksWhileThePackageUploads) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ProgressWindowProc;
  wc.lpszClassName = u"SetwrightProgressTest";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(u"SetwrightProgressTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  ProgressSeen().clear();
  // The upload lasts 20 seconds of the program's; a ticker step (2 s) lasts
  // about 40 ms here.
  vx::SetSysSetting("spooler.upload_delay_ms", "20000");
  ASSERT_TRUE(vx::SetTimeScale(0.02));
  const std::string folder = vx::ToAnsi(vx::WindowsPath(package_ + "/AVX-C Series/Win_x64"));
  std::unique_ptr<inst::DriverData> driver;
  DWORD reboot = 0;
  const int result = inst::JXinstallPrinterDriver(folder, folder + "\\vxc.inf", "VX-C Series", 9, 0, &reboot, &driver,
                                                  window, WM_APP + 7);
  vx::SetTimeScale(1.0);
  vx::SetSysSetting("spooler.upload_delay_ms", "");
  // The reports are posted: they arrive as the window's thread takes them.
  MSG m;
  while (PeekMessageW(&m, window, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  DestroyWindow(window);
  ASSERT_EQ(result, 0);
  std::lock_guard<std::mutex> lock(progressLock);
  const std::vector<int>& seen = ProgressSeen();
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0], 5);
  EXPECT_EQ(seen[1], 30);
  EXPECT_EQ(seen[seen.size() - 2], 85);
  EXPECT_EQ(seen.back(), 95);
  // The ticker's own steps: from 30 up by one, at least one step taken.
  std::vector<int> ticks(seen.begin() + 2, seen.end() - 2);
  ASSERT_GE(ticks.size(), 2u);
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], 30 + static_cast<int>(i));
  EXPECT_LE(ticks.back(), 80);
  EXPECT_EQ(inst::LastInstallProgress(), 95);
}

// A language monitor and a print processor the INF names are registered
// with the spooler: the driver names the monitor and the printer uses the
// processor.
TEST_F(SampleAdd, MonitorAndPrintProcessorRegistered) {
  SetRecordValue("PortType", "2");
  SetRecordValue("PortName", "C:\\out\\mon.prn");
  const std::string inf = package_ + "/AVX-C Series/Win_x64/vxc.inf";
  std::string text = Bytes(inf);
  text.replace(text.find("DataFile=VORDEX_D.QMD"), 21,
               "DataFile=VORDEX_D.QMD\r\nLanguageMonitor=%MONITOR%,VXMON.DLL\r\nPrintProcessor=VXPROC,VXPROC.DLL");
  text += "MONITOR=\"VX Language Monitor\"\r\n";
  std::ofstream(inf, std::ios::binary) << text;
  ASSERT_EQ(RunAdd("VX-C Series"), 0) << Log();

  char env[] = "Windows x64";
  DWORD need = 0, count = 0;
  EnumMonitorsA(nullptr, 2, nullptr, 0, &need, &count);
  std::vector<BYTE> monitors(need);
  ASSERT_TRUE(need && EnumMonitorsA(nullptr, 2, monitors.data(), need, &need, &count));
  bool monitor = false;
  for (DWORD i = 0; i < count; ++i) {
    const auto& m = reinterpret_cast<const MONITOR_INFO_2A*>(monitors.data())[i];
    if (m.pName && std::string(m.pName) == "VX Language Monitor") {
      monitor = true;
      EXPECT_STREQ(m.pDLLName, "VXMON.DLL");
    }
  }
  EXPECT_TRUE(monitor);
  need = count = 0;
  EnumPrintProcessorsA(nullptr, env, 1, nullptr, 0, &need, &count);
  std::vector<BYTE> processors(need);
  ASSERT_TRUE(need && EnumPrintProcessorsA(nullptr, env, 1, processors.data(), need, &need, &count));
  bool processor = false;
  for (DWORD i = 0; i < count; ++i) {
    const char* n = reinterpret_cast<const PRINTPROCESSOR_INFO_1A*>(processors.data())[i].pName;
    processor = processor || (n && std::string(n) == "VXPROC");
  }
  EXPECT_TRUE(processor);

  std::string name = "VX-C Series";
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterA(name.data(), &h, nullptr));
  need = 0;
  GetPrinterA(h, 2, nullptr, 0, &need);
  std::vector<BYTE> info(need);
  ASSERT_TRUE(need && GetPrinterA(h, 2, info.data(), need, &need));
  EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_2A*>(info.data())->pPrintProcessor, "VXPROC");
  need = 0;
  GetPrinterDriverA(h, env, 6, nullptr, 0, &need);
  std::vector<BYTE> driver(need);
  ASSERT_TRUE(need && GetPrinterDriverA(h, env, 6, driver.data(), need, &need));
  const char* driverMonitor = reinterpret_cast<const DRIVER_INFO_6A*>(driver.data())->pMonitorName;
  EXPECT_STREQ(driverMonitor ? driverMonitor : "", "VX Language Monitor");
  ClosePrinter(h);
}

}  // namespace
