/*
 * Gives spooler tests a printer driver made of functions inside the test process. SetUp builds a
 * temporary root, registers those functions as TESTUI.DLL and writes four small source files; a
 * test then installs the driver before adding a printer that names it. Each driver callback logs
 * one line to the single Recorder behind Rec(), which tests drain to see what the spooler called.
 * RunHelper and JoinOtherRoot let a second process work on the same root.
 */
#include "spl_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "winddiui.h"

namespace spltest {

// Lives as long as the process, so lines outlast a test; SetUp drains it for that reason.
Recorder& Rec() {
  static Recorder r;
  return r;
}

std::u16string U(const std::string& s) { return vx::FromUtf8(s); }
std::string A(const WCHAR* s) { return s ? vx::ToUtf8(vx::WView(s)) : std::string("(null)"); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

namespace {

// The public structure plus 16 private driver bytes; it must agree with dmDriverExtra in
// FillDefault, and each buffer filled or copied here needs this much room.
constexpr LONG kDevModeBytes = sizeof(DEVMODEW) + 16;

// Overlays the block the spooler passes through lparam, so field order and types must match the
// caller's layout exactly.
struct DocHeader {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
};

void FillDefault(PDEVMODEW dm, const WCHAR* name) {
  std::memset(dm, 0, kDevModeBytes);
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 16;
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmFields = DM_PAPERSIZE;
  dm->dmPaperSize = DMPAPER_A4;
  // Stops one short of CCHDEVICENAME (32), so the zeroed last element ends the string: a
  // 40-character name keeps 31. A null name leaves the field empty.
  for (int i = 0; name && name[i] && i < CCHDEVICENAME - 1; i++) dm->dmDeviceName[i] = name[i];
  // Nonzero private bytes reveal a copy that stops at dmSize and drops the driver's tail.
  std::memset(reinterpret_cast<BYTE*>(dm) + sizeof(DEVMODEW), 0xAB, 16);
}

BOOL WINAPI PrinterEvent(LPWSTR name, int event, DWORD flags, LPARAM) {
  Rec().Add("printer-event " + std::to_string(event) + " " + A(name) + " flags=" + std::to_string(flags));
  if (event == PRINTER_EVENT_INITIALIZE) {
    // As a real driver does: open the new printer with full access and keep
    // a first-time value in its data.
    PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    // Calls back into the spooler from within its own callback, so the caller must not hold a lock
    // these calls need. If the open fails, the value is not written but the event still succeeds.
    if (OpenPrinterW(name, &h, &d)) {
      DWORD one = 1;
      SetPrinterDataW(h, const_cast<LPWSTR>(u"InitializeData"), REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
      ClosePrinter(h);
    }
  }
  // Deletion alone answers FALSE, letting tests see how the spooler treats a refusing driver.
  return event != PRINTER_EVENT_DELETE;
}

BOOL WINAPI DriverEvent(DWORD event, DWORD level, LPBYTE info, LPARAM) {
  std::string name = "?";
  // Only level 3 has the layout cast to here; any other level, or null info, is logged with the
  // name "?".
  if (level == 3 && info) name = A(reinterpret_cast<DRIVER_INFO_3W*>(info)->pName);
  Rec().Add("driver-event " + std::to_string(event) + " level=" + std::to_string(level) + " " + name);
  return TRUE;
}

BOOL WINAPI UpgradePrinter(DWORD level, LPBYTE info) {
  auto** names = reinterpret_cast<LPWSTR*>(info);
  Rec().Add("upgrade " + std::to_string(level) + " " + A(names[0]));
  return TRUE;
}

BOOL WINAPI ConvertDevMode(LPWSTR name, PDEVMODEW, PDEVMODEW out, PLONG needed, DWORD mode) {
  Rec().Add("convert " + std::to_string(mode) + " " + A(name));
  if (mode != 4 || !needed) return FALSE;
  // Sizing protocol: a short or absent buffer gets the required size in *needed and
  // ERROR_INSUFFICIENT_BUFFER, so the caller can allocate and repeat. Modes other than 4 fail
  // earlier and leave *needed alone.
  if (*needed < kDevModeBytes || !out) {
    *needed = kDevModeBytes;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  FillDefault(out, name);
  *needed = kDevModeBytes;
  return TRUE;
}

LONG_PTR WINAPI DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lparam) {
  auto* h = reinterpret_cast<DocHeader*>(lparam);
  Rec().Add(std::string("sheets info=") + (info ? "set" : "null") + " cbSize=" + std::to_string(h->cbSize) +
            " fMode=" + std::to_string(h->fMode) + " in=" + (h->pdmIn ? "1" : "0") +
            " out=" + (h->pdmOut ? "1" : "0") + " cbOut=" + std::to_string(h->cbOut) + " name=" +
            A(h->pszPrinterName));
  // No mode or no output buffer makes this a size query, answered both in cbOut and as the return
  // value.
  if (!h->fMode || !h->pdmOut) {
    h->cbOut = kDevModeBytes;
    return kDevModeBytes;
  }
  // Without DM_COPY the output stays untouched though the call still returns IDOK. An input
  // devmode must span kDevModeBytes, since the private tail is copied too.
  if (h->fMode & DM_COPY) {
    if (h->pdmIn)
      std::memcpy(h->pdmOut, h->pdmIn, kDevModeBytes);
    else
      FillDefault(h->pdmOut, h->pszPrinterName);
  }
  return 1;  // IDOK
}
// The export table casts to void*, which hides a wrong signature; this compares it with the
// declaration in winddiui.h at compile time.
static_assert(std::is_same_v<decltype(&DocumentPropertySheets), decltype(&DrvDocumentPropertySheets)>);

DWORD WINAPI DeviceCapabilities(HANDLE printer, LPWSTR name, WORD cap, void* out, PDEVMODEW dm) {
  DWORD need = 0;
  // Probes the handle with no buffer: being told the buffer is too small proves the handle valid
  // as much as success does.
  bool valid = GetPrinterW(printer, 1, nullptr, 0, &need) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  Rec().Add("caps " + std::to_string(cap) + " " + A(name) + " handle=" + (valid ? "ok" : "bad") +
            " dm=" + (dm ? std::to_string(dm->dmPaperSize) : "null"));
  if (cap == DC_PAPERS && out) static_cast<WORD*>(out)[0] = DMPAPER_A4;
  return cap == DC_PAPERS ? 1 : 0;
}

// Refuses jobs set for Letter paper.
BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO q) {
  // Without a devmode the paper is 0, which is not Letter, so the job is accepted.
  short paper = q->pDevMode ? q->pDevMode->dmPaperSize : 0;
  Rec().Add("devquery level=" + std::to_string(q->Level) + " cb=" + std::to_string(q->cbSize) +
            " paper=" + std::to_string(paper));
  return paper != DMPAPER_LETTER;
}

}  // namespace

vx::ModuleExports ConfigModuleExports() {
  return {{"DrvPrinterEvent", reinterpret_cast<void*>(&PrinterEvent)},
          {"DrvDriverEvent", reinterpret_cast<void*>(&DriverEvent)},
          {"DrvUpgradePrinter", reinterpret_cast<void*>(&UpgradePrinter)},
          {"DrvConvertDevMode", reinterpret_cast<void*>(&ConvertDevMode)},
          {"DrvDocumentPropertySheets", reinterpret_cast<void*>(&DocumentPropertySheets)},
          {"DrvDeviceCapabilities", reinterpret_cast<void*>(&DeviceCapabilities)},
          {"DevQueryPrintEx", reinterpret_cast<void*>(&DevQueryPrintEx)}};
}

void SpoolerTest::SetUp() {
  root_ = std::make_unique<vx::test::TempSysRoot>();
  config_ = std::make_unique<vx::ScopedStandInModule>(u"TESTUI.DLL", ConfigModuleExports());
  // Discards calls recorded during earlier tests.
  Rec().Take();
  src_dir_ = root_->path() + "/src";
  std::filesystem::create_directories(src_dir_);
  WriteFile(src_dir_ + "/TESTDRV.DLL", "render module");
  WriteFile(src_dir_ + "/TESTUI.DLL", "config module");
  WriteFile(src_dir_ + "/TEST.QMD", "model data");
  WriteFile(src_dir_ + "/TESTRES.DLL", "resources");
}

// Undoes SetUp in reverse. In a helper that joined another root, root_ is already empty and its
// reset does nothing.
void SpoolerTest::TearDown() {
  config_.reset();
  root_.reset();
}

void SpoolerTest::InstallDriver(DWORD flags) {
  std::u16string drv = vx::WindowsPath(src_dir_ + "/TESTDRV.DLL");
  std::u16string ui = vx::WindowsPath(src_dir_ + "/TESTUI.DLL");
  // The list needs a null after each name and another to end it. They are appended as characters
  // because building from a literal stops at its first null.
  std::u16string deps = std::u16string(u"TESTRES.DLL") + u'\0' + u'\0';
  DRIVER_INFO_6W di{};
  di.cVersion = 3;
  di.pName = const_cast<LPWSTR>(u"Test Driver");
  di.pDriverPath = drv.data();
  di.pDataFile = const_cast<LPWSTR>(u"TEST.QMD");
  di.pConfigFile = ui.data();
  di.pDependentFiles = deps.data();
  di.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
  di.pszHardwareID = const_cast<LPWSTR>(u"vordex_test_hwid");
  di.pszMfgName = const_cast<LPWSTR>(u"Vordex");
  // Four 16-bit parts, highest first: version 1.2.3.4.
  di.dwlDriverVersion = 0x0001000200030004ULL;
  // A fatal failure leaves only this function; the calling test runs on unless it checks for it.
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di), flags)) << GetLastError();
}

// InstallDriver must have run first, as the printer names its driver. The caller closes the
// handle.
HANDLE SpoolerTest::AddTestPrinter(const std::u16string& name, const std::u16string& port) {
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = const_cast<LPWSTR>(name.c_str());
  pi.pPortName = const_cast<LPWSTR>(port.c_str());
  pi.pDriverName = const_cast<LPWSTR>(u"Test Driver");
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  pi.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  EXPECT_NE(h, nullptr) << GetLastError();
  return h;
}

HANDLE SpoolerTest::Open(const std::u16string& name, ACCESS_MASK access) {
  PRINTER_DEFAULTSW d{nullptr, nullptr, access};
  HANDLE h = nullptr;
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, &d)) << GetLastError();
  return h;
}

bool SpoolerTest::WaitQueueEmpty(HANDLE h, int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    DWORD need = 0, count = 0;
    // The result is ignored because a non-empty queue makes this bufferless call fail; need tells
    // the two cases apart, staying 0 when there are no jobs to describe.
    EnumJobsW(h, 0, 100, 1, nullptr, 0, &need, &count);
    if (need == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

DWORD SpoolerTest::PrintRaw(HANDLE h, const std::string& bytes, const WCHAR* output_file) {
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), const_cast<LPWSTR>(output_file), const_cast<LPWSTR>(u"RAW")};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  EXPECT_NE(job, 0u) << GetLastError();
  EXPECT_TRUE(StartPagePrinter(h));
  // Written in uneven pieces, as a driver's output buffer does.
  size_t off = 0, piece = 1;
  while (off < bytes.size()) {
    size_t n = std::min(piece, bytes.size() - off);
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(h, const_cast<char*>(bytes.data() + off), static_cast<DWORD>(n), &written));
    EXPECT_EQ(written, n);
    off += n;
    // Pieces grow 1, 4, 13, 40 and so on, so 20 bytes go out as 1, 4, 13 and 2. Empty input writes
    // nothing but still yields a one-page document.
    piece = piece * 3 + 1;
  }
  EXPECT_TRUE(EndPagePrinter(h));
  EXPECT_TRUE(EndDocPrinter(h));
  return job;
}

int SpoolerTest::RunHelper(const std::string& helper) {
  const std::string filter = "--gtest_filter=SpoolerTest." + helper;
  // Set before fork so the child inherits it, and removed afterwards so this process is not taken
  // for a helper.
  setenv("VX_SPL_OTHER_ROOT", root_->path().c_str(), 1);
  pid_t pid = fork();
  if (pid == 0) {
    execl("/proc/self/exe", "self", filter.c_str(), nullptr);
    // Reached only if execl fails; _exit skips the exit handlers and stream buffers copied from
    // the parent.
    _exit(127);
  }
  unsetenv("VX_SPL_OTHER_ROOT");
  int status = 0;
  // This is the raw wait status: a helper exiting with 1 gives 256, so decode it with WEXITSTATUS.
  return pid > 0 && waitpid(pid, &status, 0) == pid ? status : -1;
}

bool SpoolerTest::JoinOtherRoot() {
  const char* target = getenv("VX_SPL_OTHER_ROOT");
  if (!target) return false;
  // Copied because later environment changes may invalidate getenv's pointer.
  const std::string root = target;
  root_.reset();
  setenv("VX_SYSROOT", root.c_str(), 1);
  // Must follow the setenv, so the root is looked up anew with the new value. src_dir_ still names
  // a folder under the dropped root.
  vx::SysRootReset();
  return true;
}

}  // namespace spltest
