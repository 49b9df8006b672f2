// VORDEX_C's entry points called as the spooler and GDI call them: printer
// and driver events, the pre-print queries and the small exports.
#include <filesystem>
#include <fstream>

#include "spooler_fixture.h"
#include "test_ports.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "winsplp.h"

namespace uctest {
namespace {

class EntryPoints : public SpoolerDevMode {
 protected:
  void SetUp() override {
    SpoolerDevMode::SetUp();
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_C.DLL").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    SpoolerDevMode::TearDown();
  }
  template <class F>
  F Proc(const char* name) {
    auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  HMODULE module_ = nullptr;
};

TEST_F(EntryPoints, PrinterEvents) {
  auto event = Proc<BOOL(WINAPI*)(LPWSTR, int, DWORD, LPARAM)>("DrvPrinterEvent");
  // A bridge file beside the driver of a model without the settings
  // interface is not installed into the system.
  const std::string bridge = vx::LinuxPath(env_->DriverDir() + u"\\VXBDrvAPIIF.DLL");
  std::ofstream(bridge) << "bridge";
  struct Case {
    int event;
    BOOL answer;
    DWORD error;  // the last error afterwards (set to 1234 before)
  };
  for (const Case& c : {Case{0, FALSE, ERROR_INVALID_PARAMETER}, Case{PRINTER_EVENT_ADD_CONNECTION, TRUE, 1234},
                        Case{PRINTER_EVENT_DELETE_CONNECTION, TRUE, 1234}, Case{PRINTER_EVENT_INITIALIZE, TRUE, 1234},
                        Case{PRINTER_EVENT_DELETE, FALSE, 1234}, Case{PRINTER_EVENT_CACHE_REFRESH, TRUE, 1234},
                        Case{PRINTER_EVENT_CACHE_DELETE, TRUE, 1234}, Case{7, FALSE, ERROR_INVALID_PARAMETER},
                        Case{-1, FALSE, ERROR_INVALID_PARAMETER}}) {
    SetLastError(1234);
    EXPECT_EQ(event(name_.data(), c.event, 0, 0), c.answer) << c.event;
    if (!c.answer) {
      EXPECT_EQ(GetLastError(), c.error) << c.event;
    }
  }
  WCHAR sys[MAX_PATH] = {};
  GetSystemDirectoryW(sys, MAX_PATH);
  EXPECT_FALSE(std::filesystem::exists(vx::LinuxPath(std::u16string(sys) + u"\\VXBDrvAPIIF.DLL")));

  // Initialising again rebuilds the stored device part from the model.
  BYTE junk[1024] = {};
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode01"), REG_BINARY, junk, sizeof junk);
  DWORD zero = 0;
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"InitializeData"), REG_DWORD, reinterpret_cast<LPBYTE>(&zero), 4);
  EXPECT_TRUE(event(name_.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(Data(u"Private DevMode01")[0], 2);
  EXPECT_EQ(Data(u"InitializeData")[0], 1);
}

// A printer added on a network port keeps its device's address as the
// port gives it (the spooler's initialise event stores it); one on a local
// port stores none.
TEST_F(EntryPoints, AddedPrinterKeepsTheDeviceAddressOfItsPort) {
  auto stored = [](HANDLE printer) {
    char16_t text[260] = {};
    DWORD type = 0, need = 0;
    const DWORD e = GetPrinterDataW(printer, const_cast<LPWSTR>(u"IPAddress"), &type, reinterpret_cast<LPBYTE>(text),
                                    sizeof text - 2, &need);
    return e == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : std::u16string(u"<none>");
  };
  vx::test::AddTcpPort(u"IP_192.0.2.44", u"192.0.2.44");
  HANDLE net = env_->Add(u"Net", u"IP_192.0.2.44");
  ASSERT_NE(net, nullptr) << GetLastError();
  EXPECT_EQ(stored(net), u"192.0.2.44");
  EXPECT_EQ(stored(printer_), u"<none>");
}

TEST_F(EntryPoints, DriverEventsAndUpgrade) {
  auto driver = Proc<BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM)>("DrvDriverEvent");
  DRIVER_INFO_1W d1{const_cast<LPWSTR>(u"VX-C4030")};
  EXPECT_TRUE(driver(DRIVER_EVENT_INITIALIZE, 1, reinterpret_cast<LPBYTE>(&d1), 0));
  EXPECT_TRUE(driver(DRIVER_EVENT_DELETE, 99, nullptr, 0));

  auto upgrade = Proc<BOOL(WINAPI*)(DWORD, LPBYTE)>("DrvUpgradePrinter");
  DRIVER_UPGRADE_INFO_1 info{name_.data(), nullptr};
  EXPECT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
  SetLastError(0);
  EXPECT_FALSE(upgrade(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(upgrade(1, nullptr));
}

TEST_F(EntryPoints, QueriesAndSmallExports) {
  DWORD resource = 77;
  EXPECT_TRUE(Proc<BOOL(WINAPI*)(HANDLE, PDEVMODEW, DWORD*)>("DevQueryPrint")(printer_, nullptr, &resource));
  EXPECT_EQ(resource, 0u);
  EXPECT_TRUE(Proc<BOOL(WINAPI*)(HANDLE, PDEVMODEW, DWORD*)>("DevQueryPrint")(printer_, nullptr, nullptr));
  DEVQUERYPRINT_INFO q{sizeof q, 1, printer_, nullptr, nullptr, 0, 0};
  EXPECT_TRUE(Proc<BOOL(WINAPI*)(PDEVQUERYPRINT_INFO)>("DevQueryPrintEx")(&q));
  SetLastError(0);
  EXPECT_FALSE(Proc<BOOL(WINAPI*)(HANDLE, PDEVMODEW, ULONG, PVOID, ULONG*, ULONG*)>("DrvQueryColorProfile")(
      printer_, nullptr, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

  // Every document event succeeds; the DC is made from the application's
  // DEVMODE as it stands.
  auto doc_event = Proc<int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID)>("DrvDocumentEvent");
  DEVMODEW dm{};
  PDEVMODEW replacement = &dm;
  EXPECT_EQ(doc_event(printer_, nullptr, DOCUMENTEVENT_CREATEDCPRE, 0, nullptr, sizeof replacement, &replacement), 1);
  EXPECT_EQ(replacement, nullptr);
  for (int e = DOCUMENTEVENT_FIRST; e < DOCUMENTEVENT_LAST; ++e)
    EXPECT_EQ(doc_event(printer_, nullptr, e, 0, nullptr, 0, nullptr), 1) << e;

  EXPECT_EQ(Proc<int(WINAPI*)(void*)>("SetChildInfo")(&dm), 0);
  Proc<void(WINAPI*)(void*, void*, void*)>("ReadRegDMode")(nullptr, nullptr, nullptr);

  // The model name is copied terminated, however small the buffer.
  auto copy = Proc<LPWSTR(WINAPI*)(LPWSTR, size_t)>("CopyDriverName");
  Properties();  // makes the printer's model current on this thread
  char16_t name[100];
  std::fill(std::begin(name), std::end(name), u'#');
  copy(name, 100);
  EXPECT_EQ(std::u16string(name), u"VX-C4030");
  EXPECT_EQ(name[63], 0);
  std::fill(std::begin(name), std::end(name), u'#');
  copy(name, 5);
  EXPECT_EQ(std::u16string(name), u"VX-C");
  EXPECT_EQ(name[5], u'#');
}

TEST_F(EntryPoints, ResetSelfDModeRebuildsTheModelDefaults) {
  auto reset = Proc<int(WINAPI*)(WorkDevMode*, HANDLE, LPWSTR)>("_UdcResetSelfDMode");
  auto w = std::make_unique<WorkDevMode>();
  memset(w.get(), 0x3C, sizeof *w);
  // The printer's name is found from its handle when none is given.
  EXPECT_EQ(reset(w.get(), printer_, nullptr), 1);
  EXPECT_EQ(w->docDMode.dmPublic.dmPaperSize, 9);
  EXPECT_EQ(w->docDMode.dmPublic.dmFields, DWORD(0x02003F0F | DM_COLLATE));
  EXPECT_STREQ(w->docDMode.oemDev.szModelName, "VX-C SERIES");
  EXPECT_EQ(+w->docDMode.oemDev.hPrinter, nullptr);
  EXPECT_EQ(w->devDMode.adwHead[0], 2u);
}

TEST_F(EntryPoints, PrinterPropertiesProbesThePermission) {
  // Without the property sheet host no sheet opens, but the probe has run.
  EXPECT_FALSE(Proc<BOOL(WINAPI*)(HWND, HANDLE)>("PrinterProperties")(nullptr, printer_));
  std::vector<BYTE> v = Data(u"Permission");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], 1);
}

bool Impersonating() {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return false;
  CloseHandle(token);
  return true;
}

// What the spooler's router was asked, with whether the first bridge target
// was there yet.
std::vector<std::string> g_router;
std::string g_watched;

HANDLE WINAPI RecordRevert() {
  g_router.push_back(std::string("revert") + (std::filesystem::exists(g_watched) ? " after" : " before"));
  return RevertToPrinterSelf();
}
BOOL WINAPI RecordImpersonate(HANDLE token) {
  g_router.push_back(std::string("impersonate") + (std::filesystem::exists(g_watched) ? " after" : " before"));
  return ImpersonatePrinterClient(token);
}

// A client's refreshed driver cache brings the bridge files of a model with
// the settings interface into the system folders as the spooler itself: the
// client is left before the first file is copied and impersonated again
// after the last; without the router's calls the files are copied all the
// same.
TEST(CacheRefresh, BridgeFilesAreCopiedAsTheSpooler) {
  vx::test::SamplePrinters env(u"VX-C3020");
  ASSERT_TRUE(env.installed());
  ASSERT_NE(env.Add(u"Api"), nullptr);
  HMODULE c = LoadLibraryW((env.DriverDir() + u"\\VORDEX_C.DLL").c_str());
  ASSERT_NE(c, nullptr);
  auto event = reinterpret_cast<BOOL(WINAPI*)(LPWSTR, int, DWORD, LPARAM)>(
      reinterpret_cast<void*>(GetProcAddress(c, "DrvPrinterEvent")));
  ASSERT_NE(event, nullptr);
  for (const char16_t* f : {u"VXBDrvAPIIF.DLL", u"VXBDrvAPIW64.EXE", u"VXBDrvAPIIF32.DLL"})
    std::ofstream(vx::LinuxPath(env.DriverDir() + u"\\" + f)) << vx::ToUtf8(f);
  WCHAR sys[MAX_PATH] = {}, win[MAX_PATH] = {};
  GetSystemDirectoryW(sys, MAX_PATH);
  GetWindowsDirectoryW(win, MAX_PATH);
  const std::string targets[] = {vx::LinuxPath(std::u16string(sys) + u"\\VXBDrvAPIIF.DLL"),
                                 vx::LinuxPath(std::u16string(win) + u"\\VXBDrvAPIW64.EXE"),
                                 vx::LinuxPath(std::u16string(win) + u"\\SysWOW64\\VXBDrvAPIIF.DLL")};
  const std::string sources[] = {"VXBDrvAPIIF.DLL", "VXBDrvAPIW64.EXE", "VXBDrvAPIIF32.DLL"};
  for (const std::string& t : targets) std::filesystem::create_directories(std::filesystem::path(t).parent_path());
  g_watched = targets[0];

  struct Case {
    const char* name;
    bool router;
    std::vector<std::string> calls;
  } cases[] = {{"with the router", true, {"revert before", "impersonate after"}}, {"without it", false, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const std::string& t : targets) std::filesystem::remove(t);
    g_router.clear();
    vx::RegisterStandInModule(u"SPOOLSS.DLL", {{"RevertToPrinterSelf", reinterpret_cast<void*>(&RecordRevert)},
                                                {"ImpersonatePrinterClient", reinterpret_cast<void*>(&RecordImpersonate)}});
    if (!k.router) vx::MarkModuleAbsent(u"SPOOLSS.DLL");
    HANDLE client = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_IMPERSONATE, &client));
    ASSERT_TRUE(ImpersonateLoggedOnUser(client));
    CloseHandle(client);
    EXPECT_TRUE(event(const_cast<LPWSTR>(u"Api"), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
    EXPECT_TRUE(Impersonating()) << "the client again";
    RevertToSelf();
    vx::MarkModuleAbsent(u"SPOOLSS.DLL", false);
    EXPECT_EQ(g_router, k.calls);
    for (size_t i = 0; i < std::size(targets); ++i) {
      std::ifstream in(targets[i]);
      std::string text;
      std::getline(in, text);
      EXPECT_EQ(text, sources[i]) << targets[i];
    }
  }
  // The platform's own router again.
  vx::RegisterStandInModule(u"SPOOLSS.DLL",
                            {{"RevertToPrinterSelf", reinterpret_cast<void*>(&RevertToPrinterSelf)},
                             {"ImpersonatePrinterClient", reinterpret_cast<void*>(&ImpersonatePrinterClient)}});
  FreeLibrary(c);
}

}  // namespace
}  // namespace uctest
