// Accessors of the sheet object, the N-up helpers over a private section and
// the sheet-level helpers that fill the page work area.
#include "sheet/sheet.h"

#include <cstring>

#include "context/model_context.h"
#include "context/ui_type.h"
#include "per_page/per_page_lists.h"
#include "records/bounds.h"
#include "user_helpers/user_helpers.h"

namespace {

// Zero-initialised, so the port slot is null until Sheet_SetServices runs; Sheet_CopyDeviceAddress
// tests it before the call for that reason.
SheetServices g_services;

// Which layout a sheet object has.
enum class Layout { None, Core, Host, PrinterHost };

// The outcome of Resolve. At most one of the three pointers is set, the one that matches layout,
// so an accessor must choose by layout before it dereferences any of them.
struct Sheet {
  Layout layout = Layout::None;
  SheetState *core = nullptr;
  OptionHostContext *host = nullptr;
  OptionHostPrinterContext *printer = nullptr;

  // The host record that holds what a printer host takes from its host.
  OptionHostContext *SharedHost() const {
    if (layout == Layout::Host) return host;
    // May be null, as a printer record can lack its document record. Callers have to check the
    // result even for a page whose layout was recognised.
    if (layout == Layout::PrinterHost) return printer->pHost;
    return nullptr;
  }
};

// Reads the two marker bytes before it picks a cast, so a non-null lParam must point to a real
// sheet object. A null object or an unknown kind leaves layout at None, which each accessor turns
// into its own "nothing" answer.
Sheet Resolve(const PageContext *page) {
  Sheet s;
  auto *bytes = static_cast<BYTE *>(Sheet_Object(page));
  if (!bytes) return s;
  // Byte 0 has to be tested before byte 1: a core printer sheet also has 1 in byte 1 and would
  // otherwise be taken for a host document record.
  if (bytes[0] == 0) {
    s.layout = Layout::Core;
    s.core = reinterpret_cast<SheetState *>(bytes);
  } else if (bytes[1] == kHostKindDocument) {
    s.layout = Layout::Host;
    s.host = reinterpret_cast<OptionHostContext *>(bytes);
  } else if (bytes[1] == kHostKindPrinter) {
    s.layout = Layout::PrinterHost;
    s.printer = reinterpret_cast<OptionHostPrinterContext *>(bytes);
  }
  return s;
}

// The public DEVMODE of a host record, through its property-sheet parameters.
DEVMODEW *HostPublic(const OptionHostContext *h) { return h && h->pCuiParam ? h->pCuiParam->pPublicDM : nullptr; }
// Missing parameters read as no flags at all, which the permission tests take as permission
// granted and Sheet_IsDocumentSheet takes as a document sheet.
DWORD HostFlags(const OptionHostContext *h) { return h && h->pPsParam ? h->pPsParam->dwFlags : 0; }

// Bits of the host's flags (DEVMODE and property-sheet modes).
constexpr DWORD kDmNoPermission = 0x20;   // DM_NOPERMISSION
constexpr DWORD kDpsNoPermission = 0x01;  // DPS_NOPERMISSION
constexpr DWORD kDmAdvanced = 0x10;       // DM_ADVANCED
constexpr DWORD kDmUserDefault = 0x40;    // DM_USER_DEFAULT

// n of the N-up tests: the pages-per-sheet code while N-up is on and no
// poster is chosen, else 0.
int NupCode(const OEMDEV *o) {
  // Codes 7, 8 and 9 are posters and count as N-up off: bNup 1 with nNup 8 gives 0. Other codes
  // pass through unchecked, 6 included, so callers limit the range themselves.
  if (!o->bNup || o->nNup == 7 || o->nNup == 8 || o->nNup == 9) return 0;
  return o->nNup;
}

}  // namespace

// Replaces the whole table by value; passing an empty one puts the slot back to null.
void Sheet_SetServices(const SheetServices &services) { g_services = services; }
const SheetServices &Sheet_Services() { return g_services; }

void *Sheet_Object(const PageContext *page) { return page ? reinterpret_cast<void *>(page->lParam) : nullptr; }

int32_t Sheet_IsUICoreSheet(const PageContext *page) { return Resolve(page).layout == Layout::Core ? 1 : 0; }

int32_t Sheet_GetHostKind(const PageContext *page) {
  Sheet s = Resolve(page);
  switch (s.layout) {
    // The raw byte of the core record, so a core printer sheet answers 1, the same number as a
    // host document sheet. Sheet_IsUICoreSheet is needed to tell the two apart.
    case Layout::Core: return static_cast<BYTE *>(Sheet_Object(page))[1];
    case Layout::Host: return kHostKindDocument;
    case Layout::PrinterHost: return kHostKindPrinter;
    default: return 0;
  }
}

int32_t Sheet_GetKindByte(const PageContext *page) { return Sheet_GetHostKind(page); }

OEMDEV *Sheet_GetPrivateDevMode(const PageContext *page) {
  Sheet s = Resolve(page);
  switch (s.layout) {
    // The private section lies inside the working DEVMODE, so without one there is nothing to
    // point at. The pointer goes into the sheet's live settings: what a caller writes through it
    // changes them.
    case Layout::Core: return s.core->pWorkDevMode ? &s.core->pWorkDevMode->docDMode.oemDev : nullptr;
    case Layout::Host: return s.host->pPsParam ? static_cast<OEMDEV *>(s.host->pPsParam->pOEMDM) : nullptr;
    case Layout::PrinterHost: return &s.printer->privateDevMode;
    default: return nullptr;
  }
}

DEVMODEW *Sheet_GetPublicDevMode(const PageContext *page) {
  Sheet s = Resolve(page);
  if (s.layout == Layout::Core) return s.core->pWorkDevMode ? &s.core->pWorkDevMode->docDMode.dmPublic : nullptr;
  // Covers both host layouts and the unknown one: a printer record has no public DEVMODE of its
  // own and uses that of its document record, and a null record gives null.
  return HostPublic(s.SharedHost());
}

HANDLE Sheet_GetPrinterHandle(const PageContext *page) {
  Sheet s = Resolve(page);
  switch (s.layout) {
    case Layout::Core: return s.core->hPrinter;
    // A missing parameter block gives INVALID_HANDLE_VALUE, not null, so callers must compare with
    // that value.
    case Layout::Host: return s.host->pPsParam ? s.host->pPsParam->hPrinter : INVALID_HANDLE_VALUE;
    case Layout::PrinterHost: return s.printer->hPrinter;
    default: return INVALID_HANDLE_VALUE;
  }
}

DevOption *Sheet_GetDeviceOptions(const PageContext *page) {
  Sheet s = Resolve(page);
  switch (s.layout) {
    case Layout::Core: return s.core->pWorkDevMode ? &s.core->pWorkDevMode->devDMode.devOption : nullptr;
    case Layout::Host: return &s.host->devOption;
    case Layout::PrinterHost: return &s.printer->devOption;
    default: return nullptr;
  }
}

PageWorkArea *Sheet_GetWorkArea(const PageContext *page) {
  Sheet s = Resolve(page);
  switch (s.layout) {
    case Layout::Core: return &s.core->sheetArea.workArea;
    case Layout::Host: return &s.host->workArea;
    case Layout::PrinterHost: return &s.printer->workArea;
    default: return nullptr;
  }
}

OEMDEV *Sheet_GetPrivateDevModeCopy(const PageContext *page) {
  Sheet s = Resolve(page);
  if (s.layout == Layout::Core) return &s.core->sheetArea.privateDevModeCopy;
  // A printer page and the document record it points to share this one copy, so a write through
  // either page is seen by both. The default areas and the tray area work the same way.
  OptionHostContext *h = s.SharedHost();
  return h ? &h->privateDevModeCopy : nullptr;
}

OEMDEV *Sheet_GetPrivateDevModeBackup(const PageContext *page) {
  Sheet s = Resolve(page);
  switch (s.layout) {
    case Layout::Core: return &s.core->privateDevModeBackup;
    case Layout::Host: return &s.host->privateDevModeBackup;
    // Unlike the copy area, the backup belongs to the printer record itself, as does the private
    // section it is taken from.
    case Layout::PrinterHost: return &s.printer->privateDevModeBackup;
    default: return nullptr;
  }
}

OEMDEV *Sheet_DefaultPrivateDevModeArea(const PageContext *page) {
  Sheet s = Resolve(page);
  if (s.layout == Layout::Core) return &s.core->sheetArea.defaultPrivateDevMode;
  OptionHostContext *h = s.SharedHost();
  return h ? &h->defaultPrivateDevMode : nullptr;
}

DevOption *Sheet_DefaultDevOptionArea(const PageContext *page) {
  Sheet s = Resolve(page);
  if (s.layout == Layout::Core) return &s.core->sheetArea.defaultDevOption;
  OptionHostContext *h = s.SharedHost();
  return h ? &h->defaultDevOption : nullptr;
}

DeviceTrayRecord *Sheet_GetTraySettingsArea(const PageContext *page) {
  Sheet s = Resolve(page);
  if (s.layout == Layout::Core) return &s.core->sheetArea.trayArea;
  OptionHostContext *h = s.SharedHost();
  return h ? &h->trayArea : nullptr;
}

BYTE *Sheet_GetUserNameArea(const PageContext *page) {
  Sheet s = Resolve(page);
  if (s.layout == Layout::Core) return s.core->pWorkDevMode ? s.core->pWorkDevMode->devDMode.abRest : nullptr;
  if (s.layout == Layout::PrinterHost) return reinterpret_cast<BYTE *>(s.printer->szUserName);
  return nullptr;
}

int32_t Sheet_GetStateWord(const PageContext *page) {
  Sheet s = Resolve(page);
  switch (s.layout) {
    case Layout::Core: return static_cast<int32_t>(s.core->sheetArea.dwHostMode);
    case Layout::Host: return static_cast<int32_t>(s.host->dwHostMode);
    case Layout::PrinterHost: return static_cast<int32_t>(s.printer->dwHostMode);
    default: return 0;
  }
}

namespace {
// The getter and the setter both find the popup flag here, so they can't disagree about its place
// in a layout.
LONG *StatusField(const Sheet &s) {
  switch (s.layout) {
    case Layout::Core: return &s.core->nStatusValue;
    case Layout::Host: return &s.host->nStatusValue;
    case Layout::PrinterHost: return &s.printer->nStatusValue;
    default: return nullptr;
  }
}
}  // namespace

int32_t Sheet_GetStatusValue(const PageContext *page) {
  LONG *f = StatusField(Resolve(page));
  return f ? *f : 0;
}

DWORD Sheet_GetHostFlags(const PageContext *page) {
  Sheet s = Resolve(page);
  if (s.layout == Layout::Core || s.layout == Layout::None) return 0;
  return HostFlags(s.SharedHost());
}

int32_t Sheet_CanChange(const PageContext *page) {
  Sheet s = Resolve(page);
  // No page counts as changeable. A page with an unknown layout ends the same way, as its host
  // flags read as 0.
  if (!page) return 1;
  if (s.layout == Layout::Core) return static_cast<int32_t>(s.core->bPermission);
  return (Sheet_GetHostFlags(page) & kDmNoPermission) ? 0 : 1;
}

int32_t Sheet_CanChangeAlt(const PageContext *page) {
  Sheet s = Resolve(page);
  if (!page) return 1;
  if (s.layout == Layout::Core) return static_cast<int32_t>(s.core->bPermission);
  // Differs from Sheet_CanChange only in the bit tested for host sheets: flags 0x20 block that one
  // and 0x01 blocks this one. For core sheets both return the same permission field.
  return (Sheet_GetHostFlags(page) & kDpsNoPermission) ? 0 : 1;
}

int32_t Sheet_IsDocumentSheet(const PageContext *page) {
  Sheet s = Resolve(page);
  if (!page) return 1;
  if (s.layout == Layout::Core)
    return (s.core->nKind == kSheetKindDocument || s.core->nKind == kSheetKindAdvanced) ? 1 : 0;
  DWORD flags = Sheet_GetHostFlags(page);
  // The advanced bit has to be tested first because it outweighs the user-default bit: flags 0x50
  // hold both and still mean a document sheet.
  if (flags & kDmAdvanced) return 1;
  return (flags & kDmUserDefault) ? 0 : 1;
}

void *Sheet_GetHostObject(const PageContext *) { return nullptr; }

OptionHostContext *Sheet_GetOptionHost(const PageContext *page) { return Resolve(page).SharedHost(); }

void Sheet_SetStatusValue(const PageContext *page, int32_t value) {
  LONG *f = StatusField(Resolve(page));
  if (!f) return;
  *f = value;
  // Clearing the flag leaves the backup alone, so the section saved when the flag was set stays
  // available.
  if (!value) return;
  OEMDEV *current = Sheet_GetPrivateDevMode(page);
  OEMDEV *backup = Sheet_GetPrivateDevModeBackup(page);
  // The flag is already stored at this point, so it stays set even when a section is missing and
  // nothing can be saved.
  if (current && backup && current != backup) memmove(backup, current, sizeof(OEMDEV));
}

void Sheet_MarkChanged(const PageContext *page) {
  Sheet s = Resolve(page);
  switch (s.layout) {
    case Layout::Core: s.core->sheetArea.bChanged = 1; break;
    case Layout::Host: s.host->bChanged = 1; break;
    case Layout::PrinterHost: s.printer->bChanged = 1; break;
    default: break;
  }
}

// ---- N-up.

int32_t Dm_GetNupSheetOrientation(const OEMDEV *o) {
  if (!o) return -1;
  int n = NupCode(o);
  // Code 6 and above have no orientation. Code 0, which also stands for posters and N-up off, goes
  // on and keeps the page's own orientation.
  if (n > 5) return -1;
  // Codes 1 and 3 turn the sheet against the page; 5 does not, although it is an odd number.
  // Portrait (orientation 1) with code 1 gives 1, landscape with code 3 gives 0. Any orientation
  // other than 1 is treated as landscape.
  bool odd = n == 1 || n == 3;
  if (o->nOrientation == 1) return odd ? 1 : 0;
  return odd ? 0 : 1;
}

int32_t Dm_GetBindingOrientation(const OEMDEV *o) { return Dm_GetNupSheetOrientation(o); }

int32_t Sheet_GetBindingOrientation(const PageContext *page) {
  return Dm_GetBindingOrientation(Sheet_GetPrivateDevMode(page));
}

int32_t Dm_GetNupOrientationClass(const OEMDEV *o) {
  if (!o) return -1;
  int n = NupCode(o);
  // Only code 1 depends on the page orientation; codes 2 to 5 share class 2, and N-up off, posters
  // and higher codes give -1.
  if (n == 1) return o->nOrientation == 1 ? 0 : 1;
  if (n >= 2 && n <= 5) return 2;
  return -1;
}

int32_t Dm_GetPosterFactor(const OEMDEV *o) {
  if (!o) return 1;
  // Reads nNup directly instead of through NupCode, so a poster code counts even while bNup is 0.
  switch (o->nNup) {
    case 7: return 2;
    case 8: return 3;
    case 9: return 4;
    default: return 1;
  }
}

int32_t Sheet_GetNupSheetOrientation(const PageContext *page) {
  return Dm_GetNupSheetOrientation(Sheet_GetPrivateDevMode(page));
}

OptionRecord *Ctx_GetNupOptionList(const PageContext *page) {
  // The page is only checked for null; the list comes from the current model context, whichever
  // sheet the page belongs to.
  if (!page) return nullptr;
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, BL_Nup_op) : nullptr;
}

// ---- Device address, per-page lists, MAC address.

void Sheet_ResolveDeviceAddress(HWND window, const PageContext *page) {
  PageWorkArea *wa = Sheet_GetWorkArea(page);
  if (!wa) return;
  Sheet_CopyDeviceAddress(window, Sheet_GetPrinterHandle(page), Sheet_GetDeviceOptions(page), wa->szDeviceAddress,
                          sizeof wa->szDeviceAddress);
}

namespace {
void CopyCut(char *dst, size_t limit, const char *src, size_t srcCapacity) {
  size_t n = strnlen(src, srcCapacity);
  if (n > limit - 1) n = limit - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
}
}  // namespace

void Sheet_CopyDeviceAddress(HWND, HANDLE printer, const DevOption *devOption, char *address, size_t limit) {
  if (!devOption || !address || !limit) return;
  char found[64] = {};
  switch (devOption->byAcquisitionTarget) {
    case 0: {
      // The order of the tests matters: the port is asked only once the printer name is known and
      // the slot is filled.
      WCHAR name[260] = {};
      int ok = Cmn_GetPrinterName(printer, name, 260) && g_services.portGetDeviceAddress &&
               g_services.portGetDeviceAddress(name, found, sizeof found);
      if (!ok) {
        // Clears the whole buffer on failure, so no part of an earlier address stays behind.
        memset(address, 0, limit);
        return;
      }
      CopyCut(address, limit, found, sizeof found);
      return;
    }
    case 2: {
      // The typed address may fill its field without a terminator.
      WCHAR typed[65] = {};
      // The buffer starts as zeros and must stay longer than the field, so that a character after
      // the copied ones ends the string for the conversion below.
      memcpy(typed, devOption->szAcquisitionAddress, sizeof devOption->szAcquisitionAddress);
      WideCharToMultiByte(CP_ACP, 0, typed, -1, found, sizeof found, nullptr, nullptr);
      // The conversion writes no terminator when the result doesn't fit, so the last byte is
      // forced to zero before the string is measured.
      found[sizeof found - 1] = 0;
      CopyCut(address, limit, found, sizeof found);
      return;
    }
    default:
      return;
  }
}

int32_t Sheet_HasPerPageEntries(const PageContext *page, int32_t withText) {
  // With this UI type on, per-page entries count as absent whatever the DEVMODE says;
  // Cmn_IsPerPageEntryValid follows the same rule.
  if (IsUITypeEnabled("_PRP_COVER_TYPE1")) return 0;
  const OEMDEV *o = Sheet_GetPrivateDevMode(page);
  PageWorkArea *wa = Sheet_GetWorkArea(page);
  if (!o || !wa) return 0;
  // The list number comes from a DEVMODE: only 1 to 10 name a list.
  int n = OEMDev_PerPageList(*o);
  if (!n) return 0;
  // List numbers start at 1 and the array at 0; the zero test above keeps the index from becoming
  // -1.
  void *list = wa->apPerPageList[n - 1];
  if (!list) return 0;
  return PerPageList_HasEntries(static_cast<const PerPageList *>(list), withText) ? 1 : 0;
}

int32_t Cmn_IsPerPageEntryValid(const void *entry, int32_t withText) {
  if (IsUITypeEnabled("_PRP_COVER_TYPE1") || !entry) return 0;
  auto *bytes = static_cast<const BYTE *>(entry);
  LONG inUse;
  // Copied out bytewise because offset 82 is not a multiple of four, so a direct LONG read could
  // be misaligned.
  memcpy(&inUse, bytes + 82, sizeof inUse);
  if (!inUse) return 0;
  if (!withText) return 1;
  WCHAR first;
  // The first character alone decides whether there is a tab text, so the rest of the text is not
  // read.
  memcpy(&first, bytes + 86, sizeof first);
  return first ? 1 : 0;
}

