// What a core printer driver hands to the user-interface plug-in it hosts:
// the property-sheet parameters with the core driver's option items, the
// document-property parameters with the plug-in's private DEVMODE, and the
// core driver's helper interface.  64-bit Windows layouts.
#pragma once
#include <stddef.h>

#include "compstui.h"
#include "windef.h"
#include "wingdi.h"
#include "winnt.h"

// dwMode of DrvUpdateUISetting and the plug-in callbacks.
#define OEMCUIP_DOCPROP 1
#define OEMCUIP_PRNPROP 2

typedef struct _OEMUIOBJ *POEMUIOBJ;
typedef struct _OEMCUIPPARAM OEMCUIPPARAM, *POEMCUIPPARAM;

typedef LONG(APIENTRY *OEMCUIPCALLBACK)(PCPSUICBPARAM pCallbackParam, POEMCUIPPARAM pOEMUIParam);

struct _OEMCUIPPARAM {
  DWORD cbSize;
  POEMUIOBJ poemuiobj;
  HANDLE hPrinter;
  LPWSTR pPrinterName;
  HANDLE hModule;
  HANDLE hOEMHeap;
  PDEVMODEW pPublicDM;
  PVOID pOEMDM;
  DWORD dwFlags;
  POPTITEM pDrvOptItems;
  DWORD cDrvOptItems;
  POPTITEM pOEMOptItems;
  DWORD cOEMOptItems;
  PVOID pOEMUserData;
  OEMCUIPCALLBACK OEMCUIPCallback;
};

typedef struct _OEMUIPSPARAM {
  DWORD cbSize;
  POEMUIOBJ poemuiobj;
  HANDLE hPrinter;
  LPWSTR pPrinterName;
  HANDLE hModule;
  HANDLE hOEMHeap;
  PDEVMODEW pPublicDM;
  PVOID pOEMDM;
  PVOID pOEMUserData;
  DWORD dwFlags;
  PVOID pOemEntry;
} OEMUIPSPARAM, *POEMUIPSPARAM;

static_assert(offsetof(OEMCUIPPARAM, poemuiobj) == 8 && offsetof(OEMCUIPPARAM, pPublicDM) == 48);
static_assert(offsetof(OEMCUIPPARAM, pDrvOptItems) == 72 && offsetof(OEMCUIPPARAM, cDrvOptItems) == 80);
static_assert(offsetof(OEMCUIPPARAM, OEMCUIPCallback) == 112 && sizeof(OEMCUIPPARAM) == 120);
static_assert(offsetof(OEMUIPSPARAM, hPrinter) == 16 && offsetof(OEMUIPSPARAM, pOEMDM) == 56);
static_assert(offsetof(OEMUIPSPARAM, dwFlags) == 72 && sizeof(OEMUIPSPARAM) == 88);

#ifdef __cplusplus
// The core driver's helper interface, in its vtable order.
struct IPrintOemDriverUI {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(const void *riid, void **ppv) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
  virtual HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID pci, LPCSTR Feature, PVOID pOutput, DWORD cbSize,
                                                        PDWORD pcbNeeded, PDWORD pdwOptionsReturned) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE hPrinter, LPCSTR pFeature, LPCSTR pOption) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID pci, PVOID pOptItem, DWORD dwPreviousSelection,
                                                       DWORD dwMode) = 0;
};
#endif
