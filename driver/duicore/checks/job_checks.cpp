// Checks made while a job starts and ends.
#include "checks/job_checks.h"

#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "records/devmode.h"
#include "records/private_escapes.h"
#include "module/module.h"
#include "winreg.h"
#include "winspool.h"
#include "snapshot/pdev_snapshot.h"

namespace {

using namespace pdevsnap;

// Decides at the start and end of a job whether it came from elsewhere, needs settings dropped, or
// has blank pages to ask about. The facts come from the spooler, the registry and a snapshot of
// the DC's record, while changes go back to the graphics module through escapes.
// Udc_IsRemotePrinter and Udc_IsJobFromAnotherHost together guard both functions for older
// systems. Udc_CheckBlankPages collects page records, lets Udc_BlankPageList pick the blank ones,
// and on a No ends with Udc_CancelJob.
constexpr size_t kSpooledPageBytes = 544;


// Empty on failure. The strings of the PRINTER_INFO_2W point into this same buffer, so a caller
// must keep the vector for as long as it uses them.
std::vector<uint8_t> PrinterInfo2(HANDLE printer) {
  DWORD need = 0;
  GetPrinterW(printer, 2, nullptr, 0, &need);
  if (!need) return {};
  std::vector<uint8_t> buf(need);
  if (!GetPrinterW(printer, 2, buf.data(), need, &need)) return {};
  return buf;
}

// Folds only the letters a to z; accented letters must match exactly.
char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Turns \\PC1 into PC1, and null into an empty view. The view points into the caller's string.
std::u16string_view WithoutLeadingBackslashes(const char16_t* s) {
  if (!s) return {};
  while (*s == u'\\') ++s;
  return s;
}

using PFN_Popup = int(WINAPI*)(void*);

}  // namespace

void Udc_CancelJob(HANDLE printer, DWORD jobId) {
  std::vector<uint8_t> info = PrinterInfo2(printer);
  if (info.empty()) return;
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  HANDLE h = nullptr;
  // Works on a second handle, opened by the printer's name, and closes just that one; the caller's
  // handle stays open.
  if (!pi->pPrinterName || !OpenPrinterW(pi->pPrinterName, &h, nullptr)) return;
  SetJobW(h, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
  ClosePrinter(h);
}

BOOL Udc_IsRemotePrinter(HANDLE printer) {
  std::vector<uint8_t> info = PrinterInfo2(printer);
  if (info.empty()) return FALSE;
  const char16_t* name = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName;
  if (!name) return FALSE;
  // Leading backslashes stay; later ones become commas, as the printer's
  // registry entry is named.
  std::u16string key = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
  size_t i = 0;
  // The printer \\SRV\Laser gives the key name \\SRV,Laser, since a backslash inside would be read
  // as a further key level.
  for (; name[i] == u'\\'; ++i) key.push_back(u'\\');
  for (; name[i]; ++i) key.push_back(name[i] == u'\\' ? u',' : name[i]);
  HKEY h = nullptr;
  const LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h);
  if (h) RegCloseKey(h);
  // A printer with no entry among this computer's own is taken as a connection. Other errors, such
  // as denied access, do not count as remote.
  return r == ERROR_FILE_NOT_FOUND;
}

BOOL Udc_IsOtherHost(const char16_t* jobMachine, const char16_t* serverName, const char16_t* thisComputer) {
  const std::u16string_view job = WithoutLeadingBackslashes(jobMachine);
  if (job.empty()) return FALSE;
  const std::u16string_view server = WithoutLeadingBackslashes(serverName);
  // An empty server name means a local printer, so this computer's name is compared instead. Job
  // machine \\PC1 with no server on computer pc1 is the same host and gives FALSE.
  return SameName(job, server.empty() ? WithoutLeadingBackslashes(thisComputer) : server) ? FALSE : TRUE;
}

BOOL Udc_IsJobFromAnotherHost(HANDLE printer, HDC dc) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  std::vector<uint8_t> info = PrinterInfo2(printer);
  if (!pdev || info.empty()) return FALSE;
  DWORD need = 0;
  const DWORD jobId = At<uint32_t>(pdev.get(), kJobIdAt);
  GetJobW(printer, jobId, 1, nullptr, 0, &need);
  if (!need) return FALSE;
  std::vector<uint8_t> job(need);
  if (!GetJobW(printer, jobId, 1, job.data(), need, &need)) return FALSE;
  // Room for the 15 characters of a NetBIOS computer name and the terminating zero.
  char16_t computer[16] = {};
  DWORD n = 16;
  if (!GetComputerNameW(computer, &n)) computer[0] = 0;
  return Udc_IsOtherHost(reinterpret_cast<JOB_INFO_1W*>(job.data())->pMachineName,
                         reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pServerName, computer);
}

std::string Udc_BlankPageList(const uint8_t* records, size_t count, int ratio) {
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = records + i * kSpooledPageBytes;
    const float drawn = At<float>(r, 540);
    // A drawn share of 0.03 leaves about 97 percent blank: with ratio 95 the page is listed. At
    // 0.10 it is about 90 percent blank and is skipped.
    if ((1.0 - drawn) * 100.0 < ratio) continue;
    if (!list.empty()) list.push_back(',');
    list += std::to_string(At<uint32_t>(r, 4));
  }
  return list;
}

int Udc_CheckBlankPages(HANDLE printer, HDC dc) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return -1;
  OEMDEV dev;
  DevOption devOption;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);
  // EMF-spooled jobs and those that create a form are left out, as are jobs without the blank-page
  // setting.
  if (devOption.EMFSpool || dev.bCreateForm || dev.nOverlay_Switch_op == 1 || dev.nOverlay_Switch_op == 4 ||
      !dev.bChkBlankRatio)
    return 5;
  const uint16_t count = At<uint16_t>(pdev.get(), kSpooledCountAt);
  std::vector<uint8_t> pages(size_t{count} * kSpooledPageBytes);
  // The index goes in and the record comes back into its own slot. One unreadable page drops the
  // whole check, so the user is never asked about a partial list.
  for (uint16_t i = 0; i < count; ++i)
    if (Udc_Escape(dc, DRVESC_GET_SPOOLED_PAGE, &i, sizeof i, pages.data() + size_t{i} * kSpooledPageBytes,
                   kSpooledPageBytes) <= 0)
      return -1;
  const std::string list = Udc_BlankPageList(pages.data(), count, dev.nChkBlankRatio);
  if (list.empty()) return 5;
  // The list holds only digits and commas, so widening it one character at a time loses nothing.
  std::u16string wide(list.begin(), list.end());
  HMODULE u = Udc_LoadProcModule();
  auto popup = u ? reinterpret_cast<PFN_Popup>(reinterpret_cast<void*>(GetProcAddress(u, "Popup_ChkBlankRatioDlg")))
                 : nullptr;
  if (!popup) return 2;
  // The block passes addresses: the second item points to the handle and is not the handle itself.
  // All three refer to locals, valid only during the call.
  void* block[3] = {&dev, &printer, wide.data()};
  const int answer = popup(block);
  // Only No acts here: the graphics module is told first, then the spooled job is cancelled. Other
  // answers just go back to the caller.
  if (answer == IDNO) {
    Udc_Escape(dc, DRVESC_NO_REPLAY, nullptr, 0, nullptr, 0);
    Udc_CancelJob(printer, At<uint32_t>(pdev.get(), kLastJobIdAt));
  }
  return answer;
}

namespace {

bool IsOldOs() {
  OSVERSIONINFOW v{};
  // GetVersionExW fails unless the structure's size is set beforehand; a failure counts as not
  // old.
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExW(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion < 6;
}

int32_t CapValue(size_t offset) {
  ModelContext* ctx = Ctx_Current();
  // Without a model, or with an offset whose four bytes would pass the end of the structure, the
  // answer is 0, the same as a capability that is not set.
  if (!ctx || !ctx->devCap || offset + 4 > sizeof(CmnDevCap)) return 0;
  return At<int32_t>(reinterpret_cast<const uint8_t*>(ctx->devCap), offset);
}

}  // namespace

int Udc_ClearDisabledAuthOnOldOs(HANDLE printer, HDC dc) {
  if (!IsOldOs()) return 1;
  if (!Udc_IsRemotePrinter(printer) && !Udc_IsJobFromAnotherHost(printer, dc)) return 1;
  return Udc_Escape(dc, DRVESC_CLEAR_DISABLED_AUTH, nullptr, 0, nullptr, 0);
}

int Udc_ResetCopyProtectOnOldOs(HANDLE printer, HDC dc) {
  if (!IsOldOs()) return 1;
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return 0;
  const int32_t kind = CapValue(404);
  if ((kind != 2 && kind != 3) || !CapValue(484)) return 1;
  if (!Udc_IsRemotePrinter(printer) && !Udc_IsJobFromAnotherHost(printer, dc)) return 1;
  OEMDEV dev;
  DevOption devOption;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);
  if (devOption.EMFSpool && dev.bCopyProtect && dev.nCSE_CopyProtectOp == 2) {
    // `dev` is a local copy, so clearing the flag has no effect on the job until the escape sends
    // the whole record back.
    dev.bCopyProtect = 0;
    Udc_Escape(dc, DRVESC_SET_CP_PLACEMENT, &dev, sizeof dev, nullptr, 0);
  }
  return 1;
}
