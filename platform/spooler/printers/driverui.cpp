// The calls a program makes through a printer's driver: document
// properties, device capabilities, DEVMODE conversion and the printer sheet,
// each answered by the driver's configuration module.
#include <type_traits>
#include <vector>

#include "../drivers/config_module.h"
#include "../store/spooler_internal.h"
#include "winddiui.h"
#include "winuser.h"

namespace vx::spl {
namespace {

// The header the spooler hands to the document-property entry point.
struct DocPropHeader {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
// Four bytes of WORDs, four of padding, four 8-byte pointers or handles and two DWORDs make 48.
// The driver reads this struct through an LPARAM, so a changed layout would go unnoticed by the
// type system.
static_assert(sizeof(DocPropHeader) == 48);

struct DevPropHeader {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
// Same layout rule as above: 4 bytes of WORDs, 4 of padding and two 8-byte members make 24.
static_assert(sizeof(DevPropHeader) == 24);

using SheetsFn = decltype(&DrvDocumentPropertySheets);
// One alias serves both sheet entry points, and a pointer of that type can go to
// CommonPropertySheetUIW without a cast.
static_assert(std::is_same_v<SheetsFn, decltype(&DrvDevicePropertySheets)> && std::is_same_v<SheetsFn, PFNPROPSHEETUI>);
using DocPropsFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using AdvDocPropsFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW);
using DevCapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, PDEVMODEW);
using PrinterPropsFn = BOOL(WINAPI*)(HWND, HANDLE);
using CommonSheetFn = decltype(&CommonPropertySheetUIW);

}  // namespace
}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

namespace {

// A printer handle for a call that may name the printer instead.
struct CallPrinter {
  HANDLE h = nullptr;
  // True when Open opened h itself by name; a handle passed in by the caller stays the caller's to
  // close.
  bool owned = false;
  ~CallPrinter() {
    if (owned) ClosePrinter(h);
  }
  // A given handle wins over the name and is merely checked. Without one, the printer is opened by
  // name and closed again by the destructor.
  bool Open(HANDLE given, const WCHAR* name) {
    if (given) {
      h = given;
      return GetPrinterHandle(given) != nullptr;
    }
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    owned = OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr);
    return owned;
  }
};

// The null first argument tells the driver that no property sheet is being built; the request is
// in the header behind the LPARAM. Serves both the size query and calls without a dialog.
LONG CallSheetsNoUI(SheetsFn sheets, DocPropHeader& h) { return static_cast<LONG>(sheets(nullptr, reinterpret_cast<LPARAM>(&h))); }

}  // namespace

extern "C" {

// Prefers the driver's sheet function and falls back on its older DrvDocumentProperties. Failures
// before the driver is reached return -1.
LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                PDEVMODEW pDevModeInput, DWORD fMode) {
  CallPrinter p;
  if (!p.Open(hPrinter, pDeviceName)) return -1;
  std::u16string name = pDeviceName ? std::u16string(vx::WView(pDeviceName)) : std::u16string();
  if (name.empty())
    if (auto h = GetPrinterHandle(p.h)) name = h->name;
  // Declared after p, so it is destroyed first, before p closes a printer it opened.
  Module m(LoadConfigOfPrinter(p.h));
  if (!m) return -1;
  auto sheets = m.Get<SheetsFn>("DrvDocumentPropertySheets");
  auto legacy = m.Get<DocPropsFn>("DrvDocumentProperties");
  if (!sheets) {
    if (!legacy) return Fail(ERROR_PROC_NOT_FOUND), -1;
    return legacy(hWnd, p.h, name.data(), pDevModeOutput, pDevModeInput, fMode);
  }
  // With fMode 0 and no DEVMODEs the header asks for a size. It points into name, which must
  // therefore live until the last driver call.
  DocPropHeader h{sizeof(DocPropHeader), 0, p.h, name.data(), nullptr, nullptr, 0, 0};
  // First the size of the driver's DEVMODE, which also fills cbOut.
  LONG size = CallSheetsNoUI(sheets, h);
  // A caller passing fMode 0 wanted just the size; zero or a negative value is the driver's
  // refusal and is passed on.
  if (fMode == 0 || size <= 0) return size;
  // A cbOut written by the driver is kept; if it stayed 0, a returned size of, say, 220 is used
  // instead.
  h.cbOut = h.cbOut ? h.cbOut : static_cast<DWORD>(size);
  h.pdmIn = pDevModeInput;
  h.pdmOut = pDevModeOutput;
  h.fMode = fMode;
  if (fMode & DM_PROMPT) {
    Module ui(LoadLibraryW(u"compstui.dll"));
    if (auto common = ui.Get<CommonSheetFn>("CommonPropertySheetUIW")) {
      // The driver's sheet function leaves the sheet's result (CPSUI_OK or
      // CPSUI_CANCEL); the caller learns which button closed it.
      DWORD result = 0;
      LONG rc = common(hWnd, sheets, reinterpret_cast<LPARAM>(&h), &result);
      if (rc < 0) return -1;
      return result == 1 ? IDOK : IDCANCEL;
    }
    if (legacy) return legacy(hWnd, p.h, name.data(), pDevModeOutput, pDevModeInput, fMode);
    return Fail(ERROR_PROC_NOT_FOUND), -1;
  }
  return CallSheetsNoUI(sheets, h);
}

LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                        PDEVMODEW pDevModeInput) {
  CallPrinter p;
  if (!p.Open(hPrinter, pDeviceName)) return 0;
  {
    // The block ends the module's life before DocumentPropertiesW loads the configuration module
    // for itself.
    Module m(LoadConfigOfPrinter(p.h));
    if (auto adv = m.Get<AdvDocPropsFn>("DrvAdvancedDocumentProperties"))
      return adv(hWnd, p.h, pDeviceName, pDevModeOutput, pDevModeInput);
  }
  // Passing p.h rather than the caller's handle spares a second open by name.
  return DocumentPropertiesW(hWnd, p.h, pDeviceName, pDevModeOutput, pDevModeInput,
                             DM_COPY | DM_PROMPT | DM_ADVANCED);
}

// The port plays no part in finding the driver; the device name alone does. Failures return -1.
int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                               const DEVMODEW* pDevMode) {
  (void)pPort;
  CallPrinter p;
  if (!p.Open(nullptr, pDevice)) return -1;
  Module m(LoadConfigOfPrinter(p.h));
  auto caps = m.Get<DevCapsFn>("DrvDeviceCapabilities");
  if (!caps) return -1;
  std::u16string name(vx::WView(pDevice));
  // The entry point's type takes a writable name and DEVMODE, hence the copy and the cast. A
  // driver's DWORD of 0xFFFFFFFF becomes -1 here.
  return static_cast<int>(caps(p.h, name.data(), fwCapability, pOutput, const_cast<PDEVMODEW>(pDevMode)));
}

BOOL WINAPI ConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  CallPrinter p;
  if (!p.Open(nullptr, pPrinterName)) return FALSE;
  Module m(LoadConfigOfPrinter(p.h));
  auto convert = m.Get<ConvertFn>("DrvConvertDevMode");
  if (!convert) return Fail(ERROR_PROC_NOT_FOUND);
  std::u16string name(vx::WView(pPrinterName));
  return convert(name.data(), pdmIn, pdmOut, pcbNeeded, fMode);
}

// Tries the driver's own PrinterProperties first, then shows its device sheets through
// compstui.dll. The handle is the caller's and stays open.
BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  if (!GetPrinterHandle(hPrinter)) return FALSE;
  Module m(LoadConfigOfPrinter(hPrinter));
  if (!m) return FALSE;
  if (auto fn = m.Get<PrinterPropsFn>("PrinterProperties")) return fn(hWnd, hPrinter);
  auto sheets = m.Get<SheetsFn>("DrvDevicePropertySheets");
  Module ui(LoadLibraryW(u"compstui.dll"));
  auto common = ui.Get<CommonSheetFn>("CommonPropertySheetUIW");
  if (!sheets || !common) return Fail(ERROR_PROC_NOT_FOUND);
  DevPropHeader h{sizeof(DevPropHeader), 0, hPrinter, nullptr};
  DWORD result = 0;
  // TRUE needs both a non-negative return and a nonzero result, so a sheet closed with Cancel
  // (CPSUI_CANCEL is 0) gives FALSE.
  return common(hWnd, sheets, reinterpret_cast<LPARAM>(&h), &result) >= 0 && result ? TRUE : FALSE;
}

}  // extern "C"
