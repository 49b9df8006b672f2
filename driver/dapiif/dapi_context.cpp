/*
 * Creates, tracks and destroys the handles of the settings API. Opening runs in a fixed order:
 * open the printer, check its driver and select the model, locate the private settings, fill a
 * zeroed context, and put it on the list last. The list, guarded by one mutex, decides what may be
 * closed: a context is taken off it under the lock and destroyed afterwards. A context points into
 * itself, so it stays at its heap address for its whole life.
 */
#include "dapi_context.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "context/instances.h"
#include "file_damage/file_damage.h"
#include "model_defaults/model_defaults.h"
#include "records/prndev.h"
#include "winspool.h"

namespace {

std::mutex g_listLock;
std::vector<DAPI_CONTEXT*> g_open;

// Whether the printer's driver is this driver system: its interface module
// is ours.
bool IsOurDriver(HANDLE printer) {
  DWORD needed = 0;
  // The first call has no buffer and serves only to learn the size; needed stays 0 when the
  // spooler gives none.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (!needed) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!info->pConfigFile) return false;
  std::u16string_view path(info->pConfigFile);
  // A colon ends the folder part too, so C:VORDEX_C.DLL yields the bare file name just as a full
  // path does.
  const size_t slash = path.find_last_of(u"\\/:");
  const std::u16string_view file = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  static constexpr std::u16string_view kInterface = u"VORDEX_C.DLL";
  return file.size() == kInterface.size() &&
         std::equal(file.begin(), file.end(), kInterface.begin(), [](char16_t a, char16_t b) {
           // Folds only a to z, so the comparison does not depend on the locale.
           auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
           return up(a) == up(b);
         });
}

// The printer's default DEVMODE (level 2), or none.
std::vector<BYTE> PrinterDevMode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const DEVMODEW* dm = info->pDevMode;
  if (!dm) return {};
  // The DEVMODE lies inside the answer; take no byte beyond it.
  const BYTE* from = reinterpret_cast<const BYTE*>(dm);
  // The pointer comes from the spooler's answer and is checked against the buffer before anything
  // is read through it.
  if (from < buffer.data() || from >= buffer.data() + buffer.size()) return {};
  const size_t avail = size_t(buffer.data() + buffer.size() - from);
  // dmSize and dmDriverExtra lie before dmFields, so this much must be there before the next line
  // reads them.
  if (avail < offsetof(DEVMODEW, dmFields)) return {};
  // With 300 bytes available, dmSize 220 and 100 extra bytes, 300 are taken, not 320.
  const size_t size = std::min(avail, size_t(dm->dmSize) + dm->dmDriverExtra);
  return std::vector<BYTE>(from, from + size);
}

void Fail(DWORD* error, DWORD code) {
  if (error) *error = code;
}

}  // namespace

const OEMDEV* Dapi_FindOEMDev(const DEVMODEW* dm, size_t cbAvail) {
  // The scan may change the thread's last error, so it is put back whether or not a part was
  // found.
  const DWORD saved = GetLastError();
  const OEMDEV* oem = OEMDev_FindInDevMode(dm, cbAvail);
  SetLastError(saved);
  return oem;
}

int Dapi_ReadPrinterBlock(HANDLE printer, DevDMode* block) {
  DWORD error = 0;
  return PrnDev_ReadBlock(printer, block, &error) == kPrnDevOk ? 1 : 0;
}

DAPI_CONTEXT* Dapi_OpenContext(int32_t wide, const void* printerName, const DEVMODEW* devmode, DWORD* error) {
  // The null test comes first, then wide decides whether the first character is read as 16 bits or
  // 8.
  if (!printerName || (wide ? !static_cast<const char16_t*>(printerName)[0] : !static_cast<const char*>(printerName)[0])) {
    Fail(error, ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE printer = nullptr;
  const BOOL opened = wide ? OpenPrinterW(static_cast<LPWSTR>(const_cast<void*>(printerName)), &printer, nullptr)
                           : OpenPrinterA(static_cast<LPSTR>(const_cast<void*>(printerName)), &printer, nullptr);
  if (!opened || !printer) {
    // Read at once, before another call can replace it; a zero code still yields an error for the
    // caller.
    const DWORD code = GetLastError();
    Fail(error, code ? code : ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  // Until the context is on the list, each failure after the printer was opened must leave through
  // here, or the printer handle leaks.
  auto fail = [&](DWORD code) -> DAPI_CONTEXT* {
    ClosePrinter(printer);
    Fail(error, code);
    return nullptr;
  };
  // A file of the driver found damaged while the model loads stops the
  // call, and the user is told which file it is.
  Damage_Clear();
  // The model is selected only once the driver is known to be ours. Damage is tested before the
  // result, so a damaged file is not reported as an unknown driver.
  const bool selected = IsOurDriver(printer) && Inst_SelectByPrinterHandle(printer);
  if (Damage_Stops()) {
    Damage_Tell(nullptr);
    return fail(ERROR_FILE_CORRUPT);
  }
  if (!selected) return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  ModelContext* model = Ctx_Current();

  // The settings: the caller's DEVMODE, the printer's, or the model's.
  std::vector<BYTE> own;
  const DEVMODEW* dm = devmode;
  // The caller's DEVMODE must be readable for this whole length, as the scan may go through the
  // driver-extra bytes.
  size_t avail = devmode ? size_t(devmode->dmSize) + devmode->dmDriverExtra : 0;
  if (!dm) {
    // dm, and later oem, point into this buffer, so it must stay unchanged until both are copied
    // into the context.
    own = PrinterDevMode(printer);
    dm = own.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(own.data());
    avail = own.size();
  }
  // The model's default stands in only when there is no DEVMODE at all; one without a private part
  // is an error, even if it is the printer's own.
  const OEMDEV* oem = dm ? Dapi_FindOEMDev(dm, avail) : &model->defaultOEMDEV;
  if (!oem) return fail(ERROR_INVALID_DATA);

  auto* c = new (std::nothrow) DAPI_CONTEXT;
  if (!c) return fail(ERROR_NOT_ENOUGH_MEMORY);
  // Fields not set below rely on being zero, among them the end of a wide printer name and the
  // tail of a short DEVMODE.
  memset(static_cast<void*>(c), 0, sizeof *c);
  SheetState& s = c->sheet;
  s.pSelf = s.pSelfEnd = &s;
  s.dwSize = kSheetStateSize;
  s.hPrinter = printer;
  s.nKind = kSheetKindDocument;
  s.wMarker = kSheetMarkerDocument;
  s.bPermission = 1;
  s.pWorkDevMode = &s.liveWorkDevMode;
  if (wide) {
    const auto* name = static_cast<const char16_t*>(printerName);
    for (size_t i = 0; i < 259 && name[i]; ++i) s.szPrinterName[i] = name[i];
  } else {
    MultiByteToWideChar(CP_ACP, 0, static_cast<const char*>(printerName), -1, s.szPrinterName, 259);
    s.szPrinterName[259] = 0;
  }
  DocDMode& doc = s.liveWorkDevMode.docDMode;
  // Copies the smallest of the three sizes: a dmSize of 100 with enough bytes available brings 100
  // and leaves the rest zero.
  if (dm) memcpy(&doc.dmPublic, dm, std::min<size_t>(sizeof(DEVMODEW), std::min<size_t>(dm->dmSize, avail)));
  // The source's sizes were just copied in; they are replaced by those of this record's own
  // layout.
  doc.dmPublic.dmSize = sizeof(DEVMODEW);
  doc.dmPublic.dmDriverExtra = kDocDModeDriverExtra;
  memcpy(&doc.oemDev, oem, sizeof(OEMDEV));
  doc.dwMagic = kDocDModeMagic;
  DevDMode& block = s.liveWorkDevMode.devDMode;
  // The device options come from the printer's block if it can be read, fitted against the model's
  // defaults, and otherwise are those defaults.
  if (!Dapi_ReadPrinterBlock(printer, &block)) memcpy(&block.devOption, &model->defaultDevOption, sizeof(DevOption));
  else PrnDev_FitOptionChoices(&block.devOption, &model->defaultDevOption);
  FixSetting_Read(printer, &s.sheetArea.workArea.fixSetting);
  c->page.dwSize = sizeof c->page;
  // Ties the page to the sheet, which is how the sheet accessors reach this context's settings.
  c->page.lParam = reinterpret_cast<LPARAM>(&s);
  c->model = model;
  try {
    std::lock_guard<std::mutex> g(g_listLock);
    g_open.push_back(c);
  } catch (const std::bad_alloc&) {
    // A plain delete, since fail closes the printer and Free would close it a second time.
    delete c;
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  return c;
}

namespace {

void Free(DAPI_CONTEXT* c) {
  if (c->sheet.hPrinter) ClosePrinter(c->sheet.hPrinter);
  delete c;
}

}  // namespace

void Dapi_CloseContext(DAPI_CONTEXT* context) {
  if (!context) return;
  {
    std::lock_guard<std::mutex> g(g_listLock);
    // Only the pointer's value is compared, so a context already closed is not read. Of two
    // threads closing the same one, just one finds it here.
    auto it = std::find(g_open.begin(), g_open.end(), context);
    if (it == g_open.end()) return;
    g_open.erase(it);
  }
  Free(context);
}

void Dapi_CloseAllContexts() {
  std::vector<DAPI_CONTEXT*> open;
  {
    std::lock_guard<std::mutex> g(g_listLock);
    // Emptying the list under the lock leaves each context with one owner, and the printers are
    // closed after the lock is released.
    open.swap(g_open);
  }
  for (DAPI_CONTEXT* c : open) Free(c);
}

size_t Dapi_OpenContextCount() {
  std::lock_guard<std::mutex> g(g_listLock);
  return g_open.size();
}

// Loads nothing itself: it only makes an already loaded model current for the thread.
bool Dapi_SelectContext(DAPI_CONTEXT* context) {
  // A model once loaded stays loaded, and its context block never moves,
  // until the module goes.
  if (!context || !context->model || !context->model->modelLoaded) return false;
  Ctx_SetCurrent(context->model);
  return true;
}

// Gives a pointer into the context, not a copy: writes through it change the held settings, and it
// ends with the context.
OEMDEV* Dapi_PrivateDevMode(DAPI_CONTEXT* context) {
  return context ? &context->sheet.liveWorkDevMode.docDMode.oemDev : nullptr;
}

DevOption* Dapi_DeviceOptions(DAPI_CONTEXT* context) {
  return context ? &context->sheet.liveWorkDevMode.devDMode.devOption : nullptr;
}
