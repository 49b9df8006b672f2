// The overlay form file of a form-creating job.
#include "checks/form_file.h"

#include <crt16.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "records/by_feature/form_file_request.h"
#include "records/private_escapes.h"
#include "module/module.h"
#include "checks/job_checks.h"
#include "overlay_forms/form_store.h"
#include "overlay_forms/overlay_forms.h"
#include "job/job_data.h"
#include "job/print_services.h"
#include "winreg.h"
#include "winspool.h"
#include "snapshot/pdev_snapshot.h"

namespace {

using namespace pdevsnap;

// Carries a form-creating job's file from the user's choice to the graphics module.
// Udc_NameFormFile asks for the name, creates the file, and lets Udc_RegisterFormFile store its
// entry number in the registry as "FormLastAccessed". Udc_HandOverFormFile later reads that
// number, opens the file again and passes the handle on, so the registry value is the link between
// the two calls. The settings come from a fresh snapshot of the DC's record each time, and without
// one the functions do nothing or give a neutral answer.
struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

std::u16string EntryName(DWORD n) { return FormStore_Name("Form%u", n); }

bool ReadDword(HKEY key, const char16_t* name, DWORD* out) { return FormStore_ReadDword(key, name, out); }

LONG WriteDword(HKEY key, const char16_t* name, DWORD v) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

LONG WriteText(HKEY key, const std::u16string& name, const std::u16string& text) {
  return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() * 2));
}

// Entry n of the list (a value of `bytes` bytes at most); empty when missing.
std::u16string ReadEntry(HKEY key, DWORD n, DWORD bytes) {
  // Sized in 16-bit units with one to spare: 520 bytes give 261 units. The buffer starts zeroed,
  // and the returned string ends at the first zero.
  std::vector<char16_t> text(bytes / 2 + 1, 0);
  FormStore_ReadText(key, EntryName(n), text.data(), text.size());
  return text.data();
}

// File paths are compared without case, so a form picked again with other capitals is found as the
// same entry.
bool SameText(const std::u16string& a, const std::u16string& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// Moves entries `last` down to shared + 1 one place up and writes `path` as
// entry shared + 1.
LONG AddFormEntry(HKEY key, DWORD last, DWORD shared, const std::u16string& path) {
  // Runs from the top down so that no entry is overwritten before it was copied. With last 5 and
  // shared 2, Form5 goes to Form6, Form4 to Form5 and Form3 to Form4, which leaves Form3 for
  // `path`.
  for (DWORD i = last; i > shared; --i) {
    const std::u16string moved = ReadEntry(key, i, 1040);
    const LONG r = WriteText(key, EntryName(i + 1), moved);
    if (r != ERROR_SUCCESS) return r;
  }
  return WriteText(key, EntryName(shared + 1), path);
}

// A query that fails counts as not cancelled; only an answered, nonzero value is a cancel.
bool CancelFlag(HDC dc) {
  uint32_t v = 0;
  return Udc_Escape(dc, DRVESC_QUERY_CANCEL_OUTPUT4, nullptr, 0, &v, sizeof v) > 0 && v != 0;
}

}  // namespace

// The overlay dialog kind decides which field counts: kind 1 looks at bCreateForm, kind 2 at
// switch values 1 and 4. With another kind no job creates a form, whatever the record holds.
bool Udc_JobCreatesForm(const OEMDEV& dev) {
  const int32_t kind = Udc_AuthCaps().overlayKind;
  return (kind == 1 && dev.bCreateForm) || (kind == 2 && (dev.nOverlay_Switch_op == 1 || dev.nOverlay_Switch_op == 4));
}

bool Udc_RegisterFormFile(const std::u16string& userKey, const DevOption& d, bool writeShared,
                          const std::u16string& path) {
  Key key;
  if (userKey.empty() || Udc_OpenUserKeyForJob(nullptr, 0, true, userKey, &key.h) != ERROR_SUCCESS) return false;
  DWORD shared = 0, count = 0;
  if (!ReadDword(key.h, u"SharedFormCount", &shared)) shared = 0;
  // A missing shared count is taken as 0, but a missing "FormCount" means there is no list to add
  // to, so nothing is written.
  if (!ReadDword(key.h, u"FormCount", &count)) return false;
  DWORD n = 0;
  // Entries count from 1, so n == 0 means not found. A path already listed keeps its number and
  // the counts stay as they are, which avoids duplicates.
  for (DWORD i = 1; i <= count && !n; ++i)
    if (SameText(ReadEntry(key.h, i, 520), path)) n = i;
  LONG r = ERROR_SUCCESS;
  if (!n) {
    ++count;
    // Shared forms fill the entries 1 to `shared` and the others follow. With 5 forms, 2 of them
    // shared, a new shared form becomes Form3 and moves the old 3 to 5 up, while another new form
    // simply becomes Form6.
    if (Form_IsInSharedFolder(&d, path.c_str())) {
      r = AddFormEntry(key.h, count - 1, shared, path);
      n = ++shared;
    } else {
      r = WriteText(key.h, EntryName(count), path);
      n = count;
    }
  }
  // The numbers are written only after the entry itself, so a failed entry leaves the stored
  // counts unchanged.
  if (r != ERROR_SUCCESS) return false;
  if (WriteDword(key.h, u"FormLastAccessed", n) != ERROR_SUCCESS) return false;
  if (WriteDword(key.h, u"FormCount", count) != ERROR_SUCCESS) return false;
  return !writeShared || WriteDword(key.h, u"SharedFormCount", shared) == ERROR_SUCCESS;
}

void Udc_NameFormFile(HANDLE printer, HDC dc, DWORD jobId) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return;
  OEMDEV dev;
  DevOption devOption;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);
  if (!Udc_JobCreatesForm(dev)) return;
  const std::u16string userKey = Udc_UserKeyPath(printer, false);
  {
    // Forgets the number of an earlier job first. If naming then stops before registration,
    // Udc_HandOverFormFile finds no value and does not open the older form. The block closes the
    // key before registration opens it again.
    Key key;
    if (!userKey.empty() && Udc_OpenUserKeyForJob(printer, jobId, true, userKey, &key.h) == ERROR_SUCCESS)
      RegDeleteValueW(key.h, u"FormLastAccessed");
  }
  ModelContext* ctx = Ctx_Current();
  char16_t printerName[MAX_PATH] = {};
  Udc_PrinterNameOf(printer, printerName, MAX_PATH);
  std::vector<char16_t> driver(260, 0);
  {
    DWORD need = 0;
    // The first call only reports the size needed, the second fills the buffer. The name points
    // into `info`, so it is copied out before that buffer goes, cut to 259 characters.
    GetPrinterW(printer, 2, nullptr, 0, &need);
    std::vector<uint8_t> info(need);
    if (need && GetPrinterW(printer, 2, info.data(), need, &need)) {
      const char16_t* d = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDriverName;
      for (size_t i = 0; d && d[i] && i < 259; ++i) driver[i] = d[i];
    }
  }
  FormFileRequest request{};
  // The request only borrows these pointers; the buffers behind them live until this function
  // returns.
  request.vendorKey = ctx ? ctx->vendorKeyName : nullptr;
  request.printerName = printerName;
  request.driverName = driver.data();
  request.owner = GetActiveWindow();
  const bool shared = dev.nOverlay_Switch_op == 4 && devOption.Overlay_Shared;
  request.bSharedFolder = shared ? 1 : 0;
  if (shared) {
    static_assert(sizeof devOption.szSharedFormFolder <= sizeof request.szSharedFolder);
    std::memcpy(request.szSharedFolder, devOption.szSharedFormFolder, sizeof devOption.szSharedFormFolder);
    request.szSharedFolder[259] = 0;
  }

  HMODULE u = Udc_LoadProcModule();
  auto name = u ? reinterpret_cast<int(WINAPI*)(FormFileRequest*)>(
                      reinterpret_cast<void*>(GetProcAddress(u, "GetFormFileName")))
                : nullptr;
  // Without the module or its function the job goes on with no form file.
  if (!name) return;
  if (!name(&request)) {
    Udc_Escape(dc, DRVESC_CANCEL_OUTPUT4, nullptr, 0, nullptr, 0);
    Udc_CancelJob(printer, jobId);
    return;
  }
  char16_t path[261] = {}, formName[65] = {};
  std::memcpy(path, request.szFilePath, sizeof request.szFilePath);
  std::memcpy(formName, request.szFormName, sizeof request.szFormName);
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // The shared flag is read back from the request, not from `shared`, because the popup function
  // was given the request and can change it. Creating the file came first, so a path that cannot
  // be created never enters the list.
  if (Udc_RegisterFormFile(userKey, devOption, request.bSharedFolder == 1, path)) {
    uint8_t header[kFormHeaderBytes];
    Form_BuildFileHeader(formName, dev, header);
    DWORD written = 0;
    WriteFile(file, header, sizeof header, &written, nullptr);
  }
  CloseHandle(file);
}

void Udc_HandOverFormFile(HANDLE printer, HDC dc) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return;
  OEMDEV dev;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  if (!Udc_JobCreatesForm(dev) || CancelFlag(dc)) return;
  // Zero and all ones, the value of INVALID_HANDLE_VALUE, mean that no file is held yet. With
  // another value this page start has nothing to do.
  const uint64_t held = At<uint64_t>(pdev.get(), 34288);
  if (held != 0 && held != ~uint64_t{0}) return;
  const std::u16string userKey = Udc_UserKeyPath(printer, false);
  Key key;
  if (userKey.empty() ||
      Udc_OpenUserKeyForJob(printer, At<uint32_t>(pdev.get(), kJobIdAt), true, userKey, &key.h) != ERROR_SUCCESS)
    return;
  DWORD n = 0;
  if (!ReadDword(key.h, u"FormLastAccessed", &n)) return;
  const std::u16string path = ReadEntry(key.h, n, 520);
  if (path.empty()) return;
  // OPEN_ALWAYS keeps what the file holds; CREATE_ALWAYS would wipe the header that
  // Udc_NameFormFile wrote.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, kFormHeaderBytes, nullptr, FILE_BEGIN);
  // The graphics module owns the file once it took it.
  if (Udc_Escape(dc, DRVESC_SET_FORM_FILE, &file, sizeof file, nullptr, 0) <= 0) CloseHandle(file);
}

BOOL Udc_IsFormCreationJob(HDC dc) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return FALSE;
  OEMDEV dev;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  return Udc_JobCreatesForm(dev) ? TRUE : FALSE;
}

int Udc_CheckFormFile(HANDLE printer, HDC dc) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  // A job that prints over no host form passes whatever the model says, so
  // the UI module and its model are not loaded for it.
  if (pdev) {
    OEMDEV dev;
    std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
    if (!dev.bOverlay && dev.nOverlay_Switch_op != 2) return 1;
  }
  HMODULE u = Udc_LoadProcModule();
  auto check = u ? reinterpret_cast<decltype(&CheckFormFile)>(
                       reinterpret_cast<void*>(GetProcAddress(u, "CheckFormFile")))
                 : nullptr;
  if (!pdev || !check) return 1;
  // The function gets pointers into the snapshot itself, which stay valid only until `pdev` is
  // released on return.
  return check(printer, dc, pdev.get() + kOemDevAt, pdev.get() + kDevOptionAt);
}
