// The exports of VORDEX_C: the entry points the spooler, the common property
// sheet library and applications call, each making the printer's model the
// calling thread's current one first.
#include <cstring>

#include "context/instances.h"
#include "events/doc_events.h"
#include "module/module.h"
#include "events/printer_events.h"
#include "sheets/sheets.h"
#include "envelope/envelope.h"

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Udc_Attach(instance);
  else if (reason == DLL_PROCESS_DETACH) Udc_Detach();
  return TRUE;
}

// ---- Property sheets: the sheet functions of the common property sheet
// host.  Without a sheet request the document entry answers the document
// properties of the header it is given.
VX_EXPORT LONG_PTR WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  return Udc_DocumentPropertySheets(info, lParam);
}

VX_EXPORT LONG_PTR WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  return Udc_DevicePropertySheets(info, lParam);
}

VX_EXPORT LONG WINAPI DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, PDEVMODEW out,
                                            PDEVMODEW in, DWORD fMode) {
  Inst_SelectByPrinterHandle(printer);
  if (fMode == 0) return static_cast<LONG>(kDocDModeBytes);
  if (((fMode & DM_COPY) && !out) || ((fMode & DM_MODIFY) && !in)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The caller's output holds what the size request answered.
  DOCUMENTPROPERTYHEADER h{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, deviceName, in, out, kDocDModeBytes, fMode};
  if (fMode & DM_PROMPT) {
    LONG result = 0;
    // Without the property sheet host there is no sheet and no result: the
    // request fails with the reason in the last error.
    if (Udc_CallCommonPropertySheetUI(parent, reinterpret_cast<void*>(DrvDocumentPropertySheets), &h, &result) < 0)
      return -1;
    return result == CPSUI_OK ? IDOK : IDCANCEL;
  }
  return Udc_DocumentPropertiesNoUI(&h);
}

VX_EXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, PDEVMODEW out,
                                                    PDEVMODEW in) {
  return DrvDocumentProperties(parent, printer, deviceName, out, in, DM_COPY | DM_PROMPT | DM_ADVANCED);
}

VX_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, PLONG needed, DWORD mode) {
  return Udc_ConvertDevMode(printerName, in, out, needed, mode);
}

VX_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output,
                                             PDEVMODEW dm) {
  return Udc_DeviceCapabilities(printer, deviceName, capability, output, dm);
}

VX_EXPORT BOOL WINAPI DevQueryPrint(HANDLE printer, PDEVMODEW, DWORD* resourceId) {
  Inst_SelectByPrinterHandle(printer);
  if (resourceId) *resourceId = 0;
  return TRUE;
}

VX_EXPORT BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info) {
  if (info) Inst_SelectByPrinterHandle(info->hPrinter);
  return TRUE;
}

VX_EXPORT BOOL WINAPI DrvQueryColorProfile(HANDLE printer, PDEVMODEW, ULONG, PVOID, ULONG*, ULONG*) {
  Inst_SelectByPrinterHandle(printer);
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

VX_EXPORT BOOL WINAPI PrinterProperties(HWND parent, HANDLE printer) {
  return Udc_PrinterProperties(parent, printer, reinterpret_cast<void*>(DrvDevicePropertySheets));
}

VX_EXPORT int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG, PVOID in, ULONG, PVOID out) {
  // Every escape the steps send comes back here as an event with no steps:
  // it selects no model (the printer's model is asked for at each select).
  if (Udc_HasDocumentEventSteps(event & 0xFFFF)) {
    Inst_SelectByPrinterHandle(printer);
    Udc_DispatchDocumentEvent(printer, dc, event & 0xFFFF, in);
  }
  // The DC is made from the application's DEVMODE as it stands.
  if ((event & 0xFFFF) == DOCUMENTEVENT_CREATEDCPRE && out) *static_cast<PDEVMODEW*>(out) = nullptr;
  return DOCUMENTEVENT_SUCCESS;
}

// ---- Printer and driver events.
VX_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, int event, DWORD, LPARAM) {
  Inst_SelectByPrinterName(1, printerName);
  switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
    case PRINTER_EVENT_DELETE_CONNECTION:
    case PRINTER_EVENT_CACHE_DELETE:
      return TRUE;
    // The driver does nothing for a deleted printer and says so; the last
    // error stays the caller's.
    case PRINTER_EVENT_DELETE:
      return FALSE;
    case PRINTER_EVENT_INITIALIZE: {
      const BOOL r = Udc_PrinterEventInitialize(printerName);
      Udc_SetPrinterInitialized(printerName, TRUE);
      return r;
    }
    // A client's refreshed driver cache brings the settings-interface bridge
    // files into the client's system folders.
    // The model data names no fax bridge: that set is never copied.
    case PRINTER_EVENT_CACHE_REFRESH: {
      const ModelContext* ctx = Ctx_Current();
      const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
      Udc_CopyBridgeFilesAsSpooler(cap && cap->bCapDAPI_PrintSupport, false);
      return TRUE;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

VX_EXPORT BOOL WINAPI DrvDriverEvent(DWORD, DWORD level, LPBYTE info, LPARAM) {
  const WCHAR* name = nullptr;
  if (info && level == 1) name = reinterpret_cast<DRIVER_INFO_1W*>(info)->pName;
  else if (info && ((level >= 2 && level <= 6) || level == 8)) name = reinterpret_cast<DRIVER_INFO_2W*>(info)->pName;
  if (name) Inst_SelectByDriverName(1, name);
  return TRUE;
}

VX_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
  const CmnDevCap* cap = nullptr;
  if (info && level) {
    Inst_SelectByPrinterName(1, reinterpret_cast<DRIVER_UPGRADE_INFO_1*>(info)->pPrinterName);
    cap = Ctx_Current()->devCap;
  }
  if (cap) Udc_CopyBridgeFiles(cap->bCapDAPI_PrintSupport != 0, false);
  if (level == 1 && info) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ---- Module services.
VX_EXPORT int WINAPI _UdcResetSelfDMode(WorkDevMode* w, HANDLE printer, LPWSTR printerName) {
  return Udc_ResetSelfDMode(w, printer, printerName);
}

// Called from outside the spooler's event, by an installer that has given
// the printer its model after the spooler set it up: the printer is set up
// anew for that model.
VX_EXPORT BOOL WINAPI _UduPrinterEventInitialize(LPWSTR printerName) {
  return Udc_PrinterEventInitialize(printerName, true);
}

VX_EXPORT LPWSTR WINAPI CopyDriverName(LPWSTR buffer, size_t count) {
  if (!buffer || count == 0) return buffer;
  Ctx_CopyDriverName(buffer, count);
  buffer[(count < 64 ? count : 64) - 1] = 0;
  return buffer;
}

VX_EXPORT int WINAPI SetChildInfo(void*) { return 0; }

VX_EXPORT void WINAPI ReadRegDMode(void*, void*, void*) {}
