// DEVMODE services without a property sheet: conversion and driver
// defaults, document properties, device capabilities and the permission
// probe of the printer sheet.
#include <cstring>
#include <memory>
#include <new>

#include "compstui.h"
#include "context/instances.h"
#include "module/module.h"
#include "envelope/envelope.h"

namespace {

typedef int(WINAPI* DevCapsFn)(DEVMODEW*, OEMDEV*, DevDMode*, void*, WORD, void*, HANDLE);
using CommonSheetFn = decltype(&CommonPropertySheetUIW);
typedef BOOL(WINAPI* SetEasySetPresetFn)(const WCHAR*);

// The printer data value "SetEasySetPreset" holds a non-zero DWORD once the
// presets of the printer are in place.
bool PresetsInPlace(HANDLE printer) {
  DWORD type = 0, value = 0, got = 0;
  // A missing value, another type, a size other than four bytes and a stored zero all count as
  // "not in place", so the caller runs the preset step again.
  return GetPrinterDataW(printer, const_cast<LPWSTR>(u"SetEasySetPreset"), &type, reinterpret_cast<LPBYTE>(&value),
                         sizeof value, &got) == ERROR_SUCCESS &&
         type == REG_DWORD && got == sizeof value && value != 0;
}

}  // namespace

// Both modes need a buffer of at least 8,488 bytes and work on a printer handle opened here and
// closed before returning. They differ in the source: conversion merges the caller's DEVMODE,
// driver default takes none.
BOOL Udc_ConvertDevMode(const char16_t* printerName, const DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode) {
  Inst_SelectByPrinterName(1, printerName);
  HANDLE printer = nullptr;
  switch (mode) {
    case CDM_CONVERT: {
      if (!in || !out || !needed) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
      if (*needed < static_cast<LONG>(kDocDModeBytes)) return SetLastError(ERROR_INSUFFICIENT_BUFFER), FALSE;
      if (!Udc_OpenPrinter(printerName, 2, &printer)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
      // The output's header names the version the caller wants; the buffer
      // itself holds *needed bytes.
      size_t target = size_t(out->dmSize) + out->dmDriverExtra;
      // The header can claim more than the buffer holds, so the smaller figure counts. With dmSize
      // 220, dmDriverExtra 0 and *needed 8,488 the target is 220; if the input is also a short
      // foreign DEVMODE, the merge then refreshes only the public part.
      if (target > size_t(*needed)) target = size_t(*needed);
      Udc_MergeDevMode(out, size_t(*needed), target, in, printer, printerName, kMergeCopyDoc | kMergeInput, 15);
      Udc_ClosePrinter(printer);
      *needed = static_cast<LONG>(kDocDModeBytes);
      return TRUE;
    }
    case CDM_DRIVER_DEFAULT: {
      if (!needed) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
      // This doubles as the size query: a null or short buffer gets 8,488 back in *needed, and the
      // caller can allocate and call again.
      if (*needed < static_cast<LONG>(kDocDModeBytes) || !out) {
        *needed = static_cast<LONG>(kDocDModeBytes);
        return SetLastError(ERROR_INSUFFICIENT_BUFFER), FALSE;
      }
      if (!Udc_OpenPrinter(printerName, 2, &printer)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
      // This runs before the merge because the merge starts from the printer's stored settings.
      // Without the module or its export the step is skipped and the defaults are still built.
      if (!PresetsInPlace(printer))
        if (HMODULE u = Udc_LoadProcModule())
          if (auto set = reinterpret_cast<SetEasySetPresetFn>(
                  reinterpret_cast<void*>(GetProcAddress(u, "SetEasySetPreset"))))
            set(printerName);
      // Without kMergeFromDefaults the result is the printer's stored DEVMODE; the model's
      // defaults step in only when that or the device part does not read back whole.
      Udc_MergeDevMode(out, kDocDModeBytes, kDocDModeBytes, nullptr, printer, printerName, kMergeCopyDoc, 16);
      // Replaces a full-size first-settings value with a single zero byte, so its size no longer
      // matches next time. It opens its own handle with administer access, and a refusal does not
      // fail the request.
      Udc_ConsumeFirstOemDevByName(printerName);
      Udc_ClosePrinter(printer);
      *needed = static_cast<LONG>(kDocDModeBytes);
      return TRUE;
    }
    default:
      return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  }
}

LONG Udc_DocumentPropertiesNoUI(DOCUMENTPROPERTYHEADER* h) {
  if (!h) return SetLastError(ERROR_INVALID_PARAMETER), -1;
  h->cbOut = kDocDModeBytes;
  if (h->fMode == 0 || !h->pdmOut) return static_cast<LONG>(kDocDModeBytes);
  // Update is served like copy: kMergeStore is not passed, so only the caller's buffer changes,
  // never the printer. pdmOut must hold 8,488 bytes, since its real size is not known here.
  if (h->fMode & (DM_UPDATE | DM_COPY))
    Udc_MergeDevMode(h->pdmOut, kDocDModeBytes, kDocDModeBytes, h->pdmIn, h->hPrinter, h->pszPrinterName, kMergeCopyDoc | kMergeInput,
                     14);
  return IDOK;
}

LONG Udc_CallCommonPropertySheetUI(HWND parent, void* callback, void* header, LONG* result) {
  HMODULE ui = Udc_LoadSystemLibrary(u"compstui.dll");
  if (!ui) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return -1;
  }
  auto fn = reinterpret_cast<CommonSheetFn>(reinterpret_cast<void*>(GetProcAddress(ui, "CommonPropertySheetUIW")));
  LONG rc = -1;
  if (fn) {
    rc = fn(parent, reinterpret_cast<PFNPROPSHEETUI>(callback), reinterpret_cast<LPARAM>(header),
            reinterpret_cast<LPDWORD>(result));
  } else {
    SetLastError(ERROR_PROC_NOT_FOUND);
  }
  FreeLibrary(ui);
  return rc;
}

DWORD Udc_DeviceCapabilities(HANDLE printer, const char16_t* deviceName, WORD capability, void* output,
                             const DEVMODEW* dm) {
  Inst_SelectByPrinterHandle(printer);
  std::unique_ptr<WorkDevMode> w(new (std::nothrow) WorkDevMode{});
  if (!w) return GDI_ERROR;
  // The whole working DEVMODE is requested because the device module also needs the device part.
  if (!Udc_MergeDevMode(w.get(), kWorkDevModeBytes, kWorkDevModeBytes, dm, printer, deviceName, kMergeCopyWork | kMergeInput, 13))
    return GDI_ERROR;
  auto caps = reinterpret_cast<DevCapsFn>(Udc_DevProc("Prc_DeviceCapabilities"));
  if (!caps) return GDI_ERROR;
  // The merge hands the record back with a null handle, so the slot is filled just for this call.
  w->docDMode.oemDev.hPrinter = printer;
  const int answer = caps(&w->docDMode.dmPublic, &w->docDMode.oemDev, &w->devDMode, nullptr, capability, output, printer);
  w->docDMode.oemDev.hPrinter = nullptr;
  return static_cast<DWORD>(answer);
}

BOOL Udc_PrinterProperties(HWND parent, HANDLE printer, void* sheets) {
  Inst_SelectByPrinterHandle(printer);
  DEVICEPROPERTYHEADER h{sizeof(DEVICEPROPERTYHEADER), 0, printer, nullptr};
  DWORD one = 1;
  // The write is a probe: if it is refused, the sheet opens flagged as lacking permission.
  if (SetPrinterDataW(printer, const_cast<LPWSTR>(u"Permission"), REG_DWORD, reinterpret_cast<LPBYTE>(&one),
                      sizeof one) != ERROR_SUCCESS)
    h.Flags |= DPS_NOPERMISSION;
  LONG result = 0;
  Udc_CallCommonPropertySheetUI(parent, sheets, &h, &result);
  return result ? TRUE : FALSE;
}
