// The records of the outside option-item host, which shows the pages of this
// module inside a core printer driver's property sheet as that driver's
// user-interface plug-in.  This system never builds them; it reads them at
// the host's byte positions, so the layouts are fixed to the byte.
#pragma once
#include <stddef.h>

#include <printoem.h>
#include <winnt.h>

#include "records/devoption.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"

constexpr BYTE kHostKindDocument = 1;  // OptionHostContext
constexpr BYTE kHostKindPrinter = 2;   // OptionHostPrinterContext

#pragma pack(push, 1)

// The host's record of a document sheet (at least 114,108 bytes).
struct OptionHostContext {
  BYTE byMarker;  // non-zero
  BYTE byKind;    // kHostKindDocument
  BYTE abReserved2[6];
  ULONG_PTR hostValue1;  // passed back in the apply block
  BYTE abReserved16[8];
  ULONG_PTR hostValue2;  // passed back in the apply block
  OEMCUIPPARAM *pCuiParam;
  IPrintOemDriverUI *pDriverUI;
  OEMUIPSPARAM *pPsParam;
  OEMDEV defaultPrivateDevMode;
  OEMDEV privateDevModeCopy;
  BYTE abReserved16568[184];
  DWORD dwHostMode;
  DWORD bChanged;
  BYTE abReserved16760[12];
  DevOption devOption;
  PageWorkArea workArea;
  DeviceTrayRecord trayArea;
  DevOption defaultDevOption;
  OEMDEV privateDevModeBackup;
  LONG nStatusValue;  // popup flag
};

// The host's record of a printer sheet (at least 105,748 bytes); what the
// two sheets share it takes from the document record it points to.
struct OptionHostPrinterContext {
  BYTE byMarker;  // non-zero
  BYTE byKind;    // kHostKindPrinter
  BYTE abReserved2[6];
  HANDLE hPrinter;
  DevOption devOption;
  BYTE abReserved6696[6680];
  DWORD dwHostMode;
  DWORD bChanged;
  BYTE abReserved13384[4];
  CHAR szUserName[81];
  BYTE abReserved13469[39];
  PageWorkArea workArea;
  BYTE abReserved88480[744];
  OptionHostContext *pHost;
  OEMDEV privateDevMode;
  OEMDEV privateDevModeBackup;
  LONG nStatusValue;  // popup flag
};

#pragma pack(pop)

static_assert(offsetof(OptionHostContext, hostValue1) == 8 && offsetof(OptionHostContext, hostValue2) == 24);
static_assert(offsetof(OptionHostContext, pCuiParam) == 32 && offsetof(OptionHostContext, pDriverUI) == 40);
static_assert(offsetof(OptionHostContext, pPsParam) == 48);
static_assert(offsetof(OptionHostContext, defaultPrivateDevMode) == 56);
static_assert(offsetof(OptionHostContext, privateDevModeCopy) == 8312);
static_assert(offsetof(OptionHostContext, dwHostMode) == 16752 && offsetof(OptionHostContext, bChanged) == 16756);
static_assert(offsetof(OptionHostContext, devOption) == 16772 && offsetof(OptionHostContext, workArea) == 23452);
static_assert(offsetof(OptionHostContext, trayArea) == 98424);
static_assert(offsetof(OptionHostContext, defaultDevOption) == 99168);
static_assert(offsetof(OptionHostContext, privateDevModeBackup) == 105848);
static_assert(offsetof(OptionHostContext, nStatusValue) == 114104 && sizeof(OptionHostContext) == 114108);
static_assert(offsetof(OptionHostPrinterContext, hPrinter) == 8 && offsetof(OptionHostPrinterContext, devOption) == 16);
static_assert(offsetof(OptionHostPrinterContext, dwHostMode) == 13376);
static_assert(offsetof(OptionHostPrinterContext, bChanged) == 13380);
static_assert(offsetof(OptionHostPrinterContext, szUserName) == 13388);
static_assert(offsetof(OptionHostPrinterContext, workArea) == 13508);
static_assert(offsetof(OptionHostPrinterContext, pHost) == 89224);
static_assert(offsetof(OptionHostPrinterContext, privateDevMode) == 89232);
static_assert(offsetof(OptionHostPrinterContext, privateDevModeBackup) == 97488);
static_assert(offsetof(OptionHostPrinterContext, nStatusValue) == 105744 && sizeof(OptionHostPrinterContext) == 105748);
