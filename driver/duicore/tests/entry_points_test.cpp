// VORDEX_C's entry points called as the spooler and GDI call them: printer
// and driver events, the pre-print queries and the small exports.
#include <filesystem>
#include <fstream>

#include "spooler_fixture.h"
#include "test_ports.h"
#include "vx/paths.h"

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
  // A bridge file beside the driver is not installed into the system by a
  // client's cache refresh.
  const std::string bridge = vx::LinuxPath(env_->DriverDir() + u"\\VXBDrvAPIIF.DLL");
  std::ofstream(bridge) << "bridge";
  struct Case {
    int event;
    BOOL answer;
    DWORD error;  // of a failure
  };
  for (const Case& c : {Case{0, FALSE, ERROR_INVALID_PARAMETER}, Case{PRINTER_EVENT_ADD_CONNECTION, TRUE, 0},
                        Case{PRINTER_EVENT_DELETE_CONNECTION, TRUE, 0}, Case{PRINTER_EVENT_INITIALIZE, TRUE, 0},
                        Case{PRINTER_EVENT_DELETE, TRUE, 0}, Case{PRINTER_EVENT_CACHE_REFRESH, TRUE, 0},
                        Case{PRINTER_EVENT_CACHE_DELETE, TRUE, 0}, Case{7, FALSE, ERROR_INVALID_PARAMETER},
                        Case{-1, FALSE, ERROR_INVALID_PARAMETER}}) {
    SetLastError(0);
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

}  // namespace
}  // namespace uctest
