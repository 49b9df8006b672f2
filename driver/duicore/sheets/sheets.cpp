// The document and printer property sheets: the sheet functions the common
// property sheet host calls, the sheet state the pages of VORDEX_U read, the
// device's current options asked at opening, and the wake-on-call check of
// an application that prepares to print.
#include <crt16.h>
#include <cstring>
#include <memory>
#include <new>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "constraint_data/constraint_data.h"
#include "context/instances.h"
#include "context/ui_type.h"
#include "file_damage/file_damage.h"
#include "model_texts/model_texts.h"
#include "qmd/module_path.h"
#include "qmd/qmd_whole.h"
#include "records/prndev.h"
#include "text_blocks/text_block.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/port_address.h"
#include "module/module.h"
#include "sheets/sheets.h"
#include "user_helpers/user_helpers.h"
#include "events/printer_events.h"
#include "envelope/envelope.h"

namespace {

// The device calls are fetched as untyped addresses and cast to these types, so the compiler
// cannot check a call: each parameter list must match its export. The printer sheet's init differs
// from the document sheet's by three trailing outputs that report changes.
typedef void*(WINAPI* CreateComFn)();
typedef int(WINAPI* DeleteComFn)(void*);
typedef int(WINAPI* DocSheetInitFn)(HANDLE, const WCHAR*, void*, DevOption*, void*, OEMDEV*);
typedef int(WINAPI* DevSheetInitFn)(HANDLE, const WCHAR*, void*, DevOption*, void*, OEMDEV*, DWORD*, DWORD*, DWORD*);
typedef int(WINAPI* WakeOnCallFn)(HANDLE, const WCHAR*, DevOption*);
typedef int(WINAPI* SizeFn)();

constexpr WORD kSheetIconId = 64062;
constexpr WORD kPrinterSheetTitleId = 64717;
constexpr WORD kMyTabIconId = 920;
constexpr DWORD kMyTabDialog = 800;

// An empty name counts as no name, so callees get either null or at least one character.
const char16_t* NameOrNull(const char16_t* name) { return name && name[0] ? name : nullptr; }

// Each caller stores the new settings first and broadcasts afterwards, so a window that re-reads
// them on the message finds the new values. A hung window is given up on, and any other may hold
// the sheet for at most five seconds.
void BroadcastDevModeChange(const char16_t* printerName) {
  SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printerName), SMTO_ABORTIFHUNG,
                      5000, nullptr);
}

PageWorkArea& WorkArea(SheetState* s) { return s->sheetArea.workArea; }

// Cuts the name to the room there is and ends it with a zero: with a capacity of 260, a name of
// 300 characters keeps its first 259. The capacity must be at least 1.
void CopyName(char16_t* to, size_t capacity, const char16_t* from) {
  const size_t n = wcsnlen(from, capacity - 1);
  memcpy(to, from, n * sizeof(char16_t));
  to[n] = 0;
}

// Makes sure the user's printer key exists, so the pages can store the
// user's own choices under it.
void EnsureUserKey(HANDLE printer, const char16_t* vendor) {
  WCHAR path[512];
  if (!Cmn_BuildPrinterUserKey(printer, vendor, path, 512)) return;
  HKEY key = nullptr;
  // An existing key is opened with its values intact, so this can be repeated. The handle is
  // closed at once because only the key's existence matters here.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS)
    RegCloseKey(key);
}

// The sheet's per-user job-control values for the Other page.
void ReadUserJobValues(SheetState* s) {
  ModelContext* ctx = Ctx_Current();
  CmnDevCap* cap = ctx->devCap;
  const char16_t* vendor = ctx->vendorKeyName;
  PageWorkArea& work = WorkArea(s);
  int value = 0;
  // A stored choice wins. Without one the sheet shows the model's default, or 1 when no capability
  // record is loaded; that default is not written here, only the key is created.
  if (!Ctx_ReadExcelJobCtrl(s->hPrinter, &value, vendor)) {
    value = cap ? cap->nExcelJobCtrlDefault : 1;
    EnsureUserKey(s->hPrinter, vendor);
  }
  work.nExcelJobCtrl = value;
  // The engine setting is read only for a model that has the capability with type 2; any other
  // combination takes the branch that forces it to 0.
  if (cap && cap->bCapUserAuthentic_UseEngine && cap->nCapUserAuthentic_UseEngineType == 2) {
    if (!Ctx_ReadAuthUseEngine(s->hPrinter, &value, vendor)) {
      value = cap->nAuthUseEngineDefault;
      Ctx_ProbeAuthUseEngine(s->hPrinter, value, vendor);
    }
    work.nAuthUseEngine = value;
  } else {
    // This changes the current model's capability record itself, not a copy, so later readers of
    // that record see a default of 0 as well.
    if (cap) cap->nAuthUseEngineDefault = 0;
    work.nAuthUseEngine = 0;
    int stored = 0;
    // Only a value that is already stored is reset to 0; a printer that has none does not get one.
    if (Ctx_ReadAuthUseEngine(s->hPrinter, &stored, vendor)) Ctx_WriteAuthUseEngine(s->hPrinter, 0, vendor);
  }
}

// What the device reported: its installed option values and tray records.
void FillTrayRecord(DeviceTrayRecord& tray, const DevOption& dev) {
  memset(&tray, 0, sizeof tray);
  // The record was cleared just before, so this flag tells a device that answered from one that
  // was not asked or whose call failed.
  tray.bAnswered = 1;
  // The device's own count is not used as the loop limit beyond 64: a reported 70 copies the first
  // 64 values and stores 64 as the count, while a reported 10 copies 10.
  const DWORD count = dev.OptionCount < 64 ? dev.OptionCount : 64;
  tray.nCount = count;
  for (DWORD i = 0; i < count; ++i) tray.adwValues[i] = static_cast<DWORD>(dev.nOptionChoice[i]);
  memcpy(tray.trays, dev.TrayMedia, sizeof tray.trays);
}

// Asks the device for its current options at sheet opening.
void QueryDevice(SheetState* s, bool printerSheet, HANDLE printer, const char16_t* printerName) {
  DeviceTrayRecord& tray = s->sheetArea.trayArea;
  WorkDevMode* live = s->pWorkDevMode;
  if (printerSheet) memset(&tray, 0, sizeof tray);
  // With automatic acquisition off the device is not asked. The printer sheet has by then cleared
  // the earlier answer, while the document sheet leaves the tray record as it was.
  if (!live->devDMode.devOption.nAutoAcquisition) return;
  if (!printerSheet) memset(&tray, 0, sizeof tray);
  const BidiProcs procs = Udc_BindBidiProcs();
  void* proc = printerSheet ? procs.Bidi_DevicePropertySheets_Init : procs.Bidi_DocumentPropertySheets_Init;
  if (!proc) return;
  // The device call works on a copy of the options, so a call that fails halfway leaves the live
  // settings untouched.
  auto local = std::make_unique<DevOption>();
  memcpy(local.get(), &live->devDMode.devOption, sizeof(DevOption));
  void* com = WorkArea(s).pRlvaCom;
  int answer;
  DWORD changed[3] = {0, 0, 0};
  if (!printerSheet) {
    std::lock_guard<std::mutex> g(Udc_DeviceCallLock());
    answer = reinterpret_cast<DocSheetInitFn>(proc)(printer, printerName, com, local.get(), &WorkArea(s),
                                                   &live->docDMode.oemDev);
  } else {
    answer = reinterpret_cast<DevSheetInitFn>(proc)(printer, printerName, com, local.get(), &WorkArea(s),
                                                   &live->docDMode.oemDev, &changed[0], &changed[1], &changed[2]);
  }
  // Only 0 counts as an answer. After anything else the live options stay, and the tray record
  // stays cleared with its answered flag at 0.
  if (answer != 0) return;
  FillTrayRecord(tray, *local);
  // The document sheet takes the device's options into its working settings only. The printer
  // sheet takes them when at least one change output is set, and then also stores and announces
  // them at opening, before the user has confirmed anything.
  if (!printerSheet) {
    memcpy(&live->devDMode.devOption, local.get(), sizeof(DevOption));
  } else if (changed[0] || changed[1] || changed[2]) {
    memcpy(&live->devDMode.devOption, local.get(), sizeof(DevOption));
    // The common area is brought up to date before the write, the same order as when the printer
    // sheet is confirmed with OK.
    Udc_UpdateCommonArea(live, s->hPrinter, printerName);
    Udc_WritePrivateDevModeData(live, printer, printerName);
    BroadcastDevModeChange(printerName);
  }
}

// The opening of both sheets: templates, the device login, the device's
// options, then one page per entry of the page list.
LONG_PTR OpenSheet(SheetState* s, PROPSHEETUI_INFO* info, bool printerSheet, HANDLE printer,
                   const char16_t* printerName) {
  Udc_ThemeWindows();
  HMODULE templates = Udc_LoadTemplateModule();
  s->hTemplateModule = templates;
  // When the template module loads, it replaces whatever module the page list had set for a page.
  // When it does not, the entries keep their own flags and modules.
  if (templates)
    for (int i = 0; i < s->nPageCount; ++i) {
      Udc_PageEntries(s)[i].dwFlags |= kPageOwnModule;
      Udc_PageEntries(s)[i].hModule = templates;
    }

  // The driver's own device login: the record stays as stored, its clear
  // text is what the pages show and edit; the clear text is wiped when the
  // sheet closes.
  PageWorkArea& work = WorkArea(s);
  // Wiped first, so that a failed read, missing model data or an encryption type of 0 leaves no
  // earlier clear text for the pages to show.
  Cipher_Wipe(work.szDrvPassword, sizeof work.szDrvPassword);
  if (!Udc_ReadRlvaUserPass(printer, work.abDrvUserPass)) {
    // A failed read may have left part of a record in the buffer, so it is wiped rather than kept.
    Cipher_Wipe(work.abDrvUserPass, sizeof work.abDrvUserPass);
  } else if (QmdFile* file = Udc_OpenModelDataForPrinter(printer)) {
    // Deciphered with the model's cipher, as the pages encipher it.
    int32_t type = 0, keyId = 0, modelId = 0;
    if (Cipher_ReadEncryptionSetting(file, &type, &keyId, &modelId) && type)
      DevCom_DecipherDriverLogin(printer, work.abDrvUserPass, work.szDrvPassword, 73, type, keyId, modelId);
    Qmd_Close(file);
  }

  // Must come after the login is read, since the work area is handed to the device call, and
  // before the pages are added, so that they start from the device's values.
  QueryDevice(s, printerSheet, printer, printerName);

  s->pfnComPropSheet = reinterpret_cast<void*>(info->pfnComPropSheet);
  s->hComPropSheet = info->hComPropSheet;
  for (int i = 0; i < s->nPageCount; ++i) {
    SheetPageEntry& e = Udc_PageEntries(s)[i];
    PROPSHEETPAGEW p{};
    p.dwSize = sizeof p;
    if (e.dwFlags & kPageHasHelp) p.dwFlags |= PSP_HASHELP;
    if (e.dwFlags & kPageUseIconId) p.dwFlags |= PSP_USEICONID;
    // Without this flag the host takes the caption from the dialog template, so the title pointer
    // set below is ignored for an empty caption.
    if (e.szCaption[0]) p.dwFlags |= PSP_USETITLE;
    p.hInstance = (e.dwFlags & kPageOwnModule) ? e.hModule : templates;
    p.pszTemplate = MAKEINTRESOURCEW(e.dwDialogId);
    p.pszIcon = MAKEINTRESOURCEW(e.wIconId);
    if (e.dwDialogId == kMyTabDialog) {
      // The icon handle and the icon resource name share one field of the page structure, so the
      // handle must be assigned after pszIcon; the other way round the name would overwrite it.
      p.dwFlags |= PSP_USEHICON;
      p.hIcon = LoadIconW(templates, MAKEINTRESOURCEW(kMyTabIconId));
    }
    p.pszTitle = e.szCaption;
    p.pfnDlgProc = e.pfnDlgProc;
    // The page's dialog procedure finds the sheet state through this value when its dialog is
    // initialised, so the state must outlive the pages.
    p.lParam = reinterpret_cast<LPARAM>(s);
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&p);
    const LONG_PTR added =
        page ? info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(page), 0)
             : 0;
    if (!added) {
      // A page the host did not accept still belongs to this function and is destroyed here; an
      // accepted one belongs to the host.
      if (page) DestroyPropertySheetPage(page);
      if (s->hTemplateModule) FreeLibrary(s->hTemplateModule);
      Udc_DestroySheetState(s);
      return -1;
    }
    *Udc_PageHandle(s, i) = reinterpret_cast<HPROPSHEETPAGE>(added);
  }
  // Set only once every page has been added. The later calls of the sheet get the state back from
  // here, so a failed opening leaves no pointer to a destroyed state.
  info->UserData = reinterpret_cast<ULONG_PTR>(s);
  info->Result = 0;
  return 1;
}

// Frees the template module while its handle can still be read, because the state's memory goes
// with the second step. The state pointer is dead afterwards, and callers clear UserData at once.
void CloseSheet(SheetState* s) {
  if (s->hTemplateModule) FreeLibrary(s->hTemplateModule);
  s->hTemplateModule = nullptr;
  Udc_DestroySheetState(s);
}

// The title is either a string or a resource id packed into the pointer, which is looked up in the
// module given as hInst. The flags remove the Apply button and have the host add its word for
// properties to the title.
void FillInfoHeader(LPARAM lParam, LPWSTR title) {
  auto* h = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
  if (!h) return;
  h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
  h->pTitle = title;
  h->hInst = Module_GetInstance();
  h->IconID = kSheetIconId;
}

// The model's choice of whether users give a password with their login,
// written once per printer when the printer sheet closes.
void StoreNoPassWordChoice(const char16_t* printerName) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  HANDLE printer = nullptr;
  if (!cap || !cap->bCapUserAuthentic_NoPassWord || !Udc_OpenPrinter(printerName, 1, &printer)) return;
  DWORD type = 0, value = 0, got = 0;
  // A value counts as set only if it has exactly four bytes and is 0 or 1. A stored 0 is therefore
  // kept as a real choice, while a stored 5 is replaced by the model's default.
  const bool set = GetPrinterDataW(printer, const_cast<LPWSTR>(u"NoPassWord"), &type, reinterpret_cast<LPBYTE>(&value),
                                   sizeof value, &got) == ERROR_SUCCESS &&
                   got == sizeof value && value <= 1;
  if (!set) {
    // Any default other than 1 is written as 0, so what is stored always passes the check above
    // the next time.
    DWORD choice = cap->nUserAuthentic_NoPassWordDefault == 1 ? 1 : 0;
    SetPrinterDataW(printer, const_cast<LPWSTR>(u"NoPassWord"), REG_DWORD, reinterpret_cast<LPBYTE>(&choice),
                    sizeof choice);
  }
  Udc_ClosePrinter(printer);
}

}  // namespace

// The buffer must hold at least 76 bytes. A longer stored value makes the call fail rather than
// overrun it, and the caller must then treat the contents as undefined.
BOOL Udc_ReadRlvaUserPass(HANDLE printer, void* buffer) {
  if (!printer || !buffer) return FALSE;
  DWORD type = 0, got = 0;
  return GetPrinterDataW(printer, const_cast<LPWSTR>(u"RelvaneDrvUserPass"), &type, static_cast<LPBYTE>(buffer), 76,
                         &got) == ERROR_SUCCESS
             ? TRUE
             : FALSE;
}

// Destroying releases what the area owns, and both phases then clear the whole area, pointers
// included. The create phase must therefore run on a state that owns nothing yet, or its buffers
// and device object would be lost.
void Udc_InitSheetWorkArea(SheetState* s, const char16_t* printerName, int kind, int phase) {
  (void)printerName;
  if (!s) return;
  PageWorkArea& work = WorkArea(s);
  if (phase == kSheetAreaDestroy) {
    if (work.pHeaderFooterBuffer) GlobalFree(work.pHeaderFooterBuffer);
    if (work.pOverlayListBuffer) GlobalFree(work.pOverlayListBuffer);
    if (work.pRlvaCom) {
      if (auto del = reinterpret_cast<DeleteComFn>(Udc_BindBidiProcs().RLVACom_Delete)) del(work.pRlvaCom);
    }
    // The login record is a secret, even enciphered.
    Cipher_Wipe(work.abDrvUserPass, sizeof work.abDrvUserPass);
    Cipher_Wipe(work.szDrvPassword, sizeof work.szDrvPassword);
  }
  memset(&s->sheetArea, 0, sizeof s->sheetArea);
  // The document sheet opened for the user's defaults counts as a printer sheet here, although its
  // state carries the document marker.
  s->sheetArea.bPrinterSheet = (kind == kSheetKindUserDefault || kind == kSheetKindPrinter) ? 1 : 0;
  const UdcInstanceFields* inst = Udc_Instance();
  work.bMyTabShown = static_cast<DWORD>(inst->myTabShown);
  work.bOtherPagesHidden = static_cast<DWORD>(inst->otherPagesHidden);
  if (phase != kSheetAreaCreate) return;
  if (HMODULE u = Udc_LoadProcModule()) {
    auto hf = reinterpret_cast<SizeFn>(reinterpret_cast<void*>(GetProcAddress(u, "RLVA_Sizeof_HeaderFooter")));
    auto ovl = reinterpret_cast<SizeFn>(reinterpret_cast<void*>(GetProcAddress(u, "RLVA_Sizeof_OverlayList")));
    // Both size functions are needed: if one export is missing, neither buffer is allocated.
    if (hf && ovl) {
      const int hfSize = hf(), ovlSize = ovl();
      // The size is recorded only when the allocation succeeds, so a size of 0 goes with a null
      // pointer. GPTR gives zeroed, fixed memory, which is why the handle can be used as a
      // pointer.
      if (hfSize > 0 && (work.pHeaderFooterBuffer = GlobalAlloc(GPTR, static_cast<SIZE_T>(hfSize))))
        work.cbHeaderFooterBuffer = static_cast<DWORD>(hfSize);
      if (ovlSize > 0 && (work.pOverlayListBuffer = GlobalAlloc(GPTR, static_cast<SIZE_T>(ovlSize))))
        work.cbOverlayListBuffer = static_cast<DWORD>(ovlSize);
    }
  }
  // The object is made by the device library and must go back to that library's own delete
  // function, which the destroy phase calls.
  if (auto create = reinterpret_cast<CreateComFn>(Udc_BindBidiProcs().RLVACom_Create)) work.pRlvaCom = create();
}

// Takes the header of one of the two sheets; if both are given, the document header decides. The
// result is null when there is no header or no memory, and is otherwise released with
// Udc_DestroySheetState.
SheetState* Udc_CreateSheetState(DOCUMENTPROPERTYHEADER* doc, DEVICEPROPERTYHEADER* dev) {
  if (!doc && !dev) return nullptr;
  // Each state lives in a heap of its own, so destroying that heap releases it in one step.
  HANDLE heap = HeapCreate(0, kSheetStateSize, 0);
  if (!heap) return nullptr;
  auto* s = static_cast<SheetState*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, kSheetStateSize));
  if (!s) {
    HeapDestroy(heap);
    return nullptr;
  }
  // Udc_IsSheetState compares both pointers and the size with these values, so a state without
  // them would be refused by every sheet call and never be destroyed.
  s->pSelf = s->pSelfEnd = s;
  s->dwSize = kSheetStateSize;
  s->hHeap = heap;

  const char16_t* headerName = doc ? doc->pszPrinterName : dev->pszPrinterName;
  s->hPrinter = doc ? doc->hPrinter : dev->hPrinter;
  if (headerName)
    CopyName(s->szPrinterName, 260, headerName);
  else if (s->hPrinter)
    Cmn_GetPrinterName(s->hPrinter, s->szPrinterName, 260);
  if (doc) {
    // The advanced bit is tested first: a mode with both DM_ADVANCED and DM_USER_DEFAULT gives the
    // advanced kind.
    s->nKind = (doc->fMode & DM_ADVANCED) ? kSheetKindAdvanced
               : (doc->fMode & DM_USER_DEFAULT) ? kSheetKindUserDefault
                                                : kSheetKindDocument;
    s->bPermission = (doc->fMode & DM_NOPERMISSION) ? 0 : 1;
    s->fMode = doc->fMode;
  } else {
    s->nKind = kSheetKindPrinter;
    s->bPermission = (dev->Flags & DPS_NOPERMISSION) ? 0 : 1;
    s->fMode = 0;
  }
  s->wMarker = s->nKind == kSheetKindPrinter ? kSheetMarkerPrinter : kSheetMarkerDocument;

  const DEVMODEW* in = doc ? doc->pdmIn : nullptr;
  Udc_MergeDevMode(&s->liveWorkDevMode, kWorkDevModeBytes, kWorkDevModeBytes, in, s->hPrinter, headerName,
                   kMergeCopyWork | (in ? kMergeInput : 0u), doc ? 11 : 12);
  // The saved copy is taken before the device's answer or a page can change the live settings, so
  // it keeps the state at opening.
  memcpy(&s->savedWorkDevMode, &s->liveWorkDevMode, sizeof(WorkDevMode));
  s->pWorkDevMode = &s->liveWorkDevMode;
  s->pSavedWorkDevMode = &s->savedWorkDevMode;

  Udc_BuildPageList(s, NameOrNull(s->szPrinterName), s->nKind);
  // The entry array holds 20 pages, and OpenSheet walks it by this count, so a larger count would
  // run past its end.
  if (s->nPageCount > kMaxSheetPages) s->nPageCount = kMaxSheetPages;
  Udc_InitSheetWorkArea(s, s->szPrinterName, s->nKind, kSheetAreaCreate);
  // Must follow the work area's set-up, which clears the fields that this fills.
  if (IsUITypeEnabled("OTHERTAB_ENABLE")) ReadUserJobValues(s);
  s->dwComplete = 256;
  return s;
}

void Udc_DestroySheetState(SheetState* s) {
  if (!Udc_IsSheetState(s)) return;
  Udc_InitSheetWorkArea(s, s->szPrinterName, s->nKind, kSheetAreaDestroy);
  // The handle is stored inside the very heap it names, so it is copied out first. Null or an
  // already invalid state was turned away above.
  HANDLE heap = s->hHeap;
  s->pSelf = s->pSelfEnd = nullptr;
  HeapDestroy(heap);
}

BOOL Udc_EnsurePrinterDevMode(HANDLE printer, WorkDevMode* w) {
  if (!printer || !w) return FALSE;
  DWORD need = 0;
  // The first call only asks for the size. It leaves the size at 0 when it fails for another
  // reason, which the next check catches.
  GetPrinterW(printer, 8, nullptr, 0, &need);
  if (need < sizeof(PRINTER_INFO_8W)) return FALSE;
  auto buf = std::make_unique<BYTE[]>(need);
  if (!GetPrinterW(printer, 8, buf.get(), need, &need)) return FALSE;
  auto* info = reinterpret_cast<PRINTER_INFO_8W*>(buf.get());
  // Existing defaults are left alone; only a printer that has none is given the sheet's settings.
  if (info->pDevMode) return TRUE;
  info->pDevMode = &w->docDMode.dmPublic;
  return SetPrinterW(printer, 8, buf.get(), 0);
}

// Watches for two calls in a row from an application: DM_COPY alone (2) arms the check, and
// DM_MODIFY with DM_COPY (10) then fires it once. The modes are compared whole, so a call that
// also prompts (14) neither fires nor disarms it.
void Udc_WakeOnCallCheck(DOCUMENTPROPERTYHEADER* h) {
  if (!h) return;
  UdcInstanceFields* inst = Udc_Instance();
  if (h->fMode == DM_COPY) {
    inst->wakeOnCallArmed = 1;
    return;
  }
  if (h->fMode != (DM_MODIFY | DM_COPY) || !inst->wakeOnCallArmed) return;
  // Disarmed before the input is looked at, so a matching call without settings uses up the check
  // too.
  inst->wakeOnCallArmed = 0;
  if (!h->pdmIn) return;
  char16_t name[260] = {};
  Cmn_GetPrinterName(h->hPrinter, name, 260);
  Udc_GetDevModule();
  std::unique_ptr<WorkDevMode> w(new (std::nothrow) WorkDevMode{});
  if (!w) return;
  Udc_MergeDevModeWithExtension(w.get(), h->pdmIn, h->hPrinter, NameOrNull(name), kMergeCopyDoc | kMergeInput, 14);
  if (auto wake = reinterpret_cast<WakeOnCallFn>(Udc_BindBidiProcs().Bidi_WakeOnCall)) {
    std::lock_guard<std::mutex> g(Udc_DeviceCallLock());
    wake(h->hPrinter, name, &w->devDMode.devOption);
  }
}

namespace {

// Before a sheet (the document or the printer sheet) opens: the user is
// told of the driver's files that are damaged for the printer's model.  Without its model data or the modules of
// its pages the sheet would show no settings at all: it stays closed
// (false).  Rules that cannot be read are said, and the sheet opens without
// them.
bool SheetMayOpen() {
  ModelContext* ctx = Ctx_Current();
  // Cleared first, so that the decision at the end rests on the damage found in this run.
  Damage_Clear();
  // The model's data are read again, so that the damage is found now; a
  // model loaded before is checked whole again, as its pages read the file
  // once more (their defaults, texts and arrangements).
  char16_t path[MAX_PATH];
  if (ctx && !ctx->devCap && ctx->instanceName[0]) {
    Udc_LoadModelData(ctx->instanceName);
  } else if (ctx && ctx->instanceName[0] &&
             Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.QMD", path, MAX_PATH)) {
    Qmd_Close(Qmd_OpenWhole(path, ctx->instanceName, QmdShape::kNodes, nullptr));
  }
  if (ctx && ctx->instanceName[0]) {
    // The rules are loaded and freed at once: the load is wanted only for the damage it may
    // report.
    ConstraintData rules{};
    Cst_LoadConstraintData(Module_GetInstance(), ctx->instanceName, &rules);
    Cst_FreeConstraintData(&rules);
  }
  // The settings and device modules the pages call, the modules of their
  // templates and pictures, and the keys that encipher what they store.
  Udc_LoadProcModule();
  Udc_GetDevModule();
  for (const char16_t* resources : {u"VORDEX_S.DLL", u"VORDEX_R.DLL"})
    if (Qmd_PathBesideModule(Module_GetInstance(), resources, path, MAX_PATH))
      Damage_CheckModule(path, DamageKind::kModule);
  CipherKeys_FileDamaged();
  // What the sheet goes on without when it is damaged, as when it is
  // missing: the driver's version and the device-communication libraries.
  Qmd_LoadDriverVersion(Module_GetInstance());
  // Damage to these two is recorded under the other kind, since the sheet can open without them.
  for (const char16_t* library : {u"VORDEX_B.DLL", u"VORDEX_O.DLL"})
    if (Qmd_PathBesideModule(Module_GetInstance(), library, path, MAX_PATH))
      Damage_CheckModule(path, DamageKind::kWithout);
  const bool stops = Damage_Stops();
  Damage_Tell(nullptr);
  return !stops;
}

}  // namespace

// Serves two kinds of call: with info it is a step of the sheet's life, and without it lParam is
// the document header itself and the request is answered with no window. A negative result means
// failure.
LONG_PTR Udc_DocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lParam);
  if (!h) return -1;
  Inst_SelectByPrinterHandle(h->hPrinter);
  const CmnDevCap* cap = Ctx_Current()->devCap;
  // Comes before the branch without a window, because an application preparing to print may call
  // with no sheet at all.
  if (cap && cap->nCapWakeOnCall) Udc_WakeOnCallCheck(h);
  if (!info) return Udc_DocumentPropertiesNoUI(h);
  SheetState* s = info->Reason == PROPSHEETUI_REASON_INIT ? Udc_CreateSheetState(h, nullptr)
                                                           : reinterpret_cast<SheetState*>(info->UserData);
  // Also catches a state that could not be created, and any later call whose UserData no longer
  // names a valid one.
  if (!Udc_IsSheetState(s)) return -1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      if (!SheetMayOpen()) {
        Udc_DestroySheetState(s);
        return -1;
      }
      return OpenSheet(s, info, false, h->hPrinter, h->pszPrinterName);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      FillInfoHeader(lParam, const_cast<LPWSTR>(u""));
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      Udc_Instance()->wakeOnCallArmed = 0;
      CloseSheet(s);
      info->UserData = 0;
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* sr = reinterpret_cast<SETRESULT_INFO*>(lParam);
      const LRESULT result = sr ? sr->Result : CPSUI_CANCEL;
      // Settings go back only after OK, into a buffer the caller supplied, and when the mode asks
      // for an update or a copy. Cancel leaves the buffer untouched.
      if (h->pdmOut && result == CPSUI_OK && (h->fMode & (DM_UPDATE | DM_COPY))) {
        WorkDevMode* w = s->pWorkDevMode;
        Udc_UpdateCommonArea(w, s->hPrinter, h->pszPrinterName);
        // The caller's buffer holds what the size request answered (cbOut);
        // its own header is not trusted for that.
        auto* out = reinterpret_cast<DocDMode*>(h->pdmOut);
        memcpy(&out->dmPublic, &w->docDMode.dmPublic, sizeof(DEVMODEW));
        // The private part is copied only if the whole record fits. Otherwise dmDriverExtra is set
        // to 0, so that nobody looks for private data behind the public part.
        if (h->cbOut >= kDocDModeBytes) {
          memcpy(&out->oemDev, &w->docDMode.oemDev, sizeof(OEMDEV));
          memcpy(&out->dwMagic, &w->docDMode.dwMagic, 8);
          // The handle has no meaning to the caller, so it is cleared. The checksum is set last,
          // so that it matches the section as handed out.
          out->oemDev.hPrinter = nullptr;
          OEMDev_SetChecksum(&out->oemDev);
        } else {
          out->dmPublic.dmDriverExtra = 0;
        }
        // Stored as defaults only for the user-default sheet, with bit 0 of the store request set
        // and permission to change. Being inside the block above, it also needs the output buffer
        // and OK.
        if (s->nKind == kSheetKindUserDefault && (s->dwStoreRequest & 1) && s->bPermission == 1) {
          Udc_WritePrivateDevModeData(w, h->hPrinter, h->pszPrinterName);
          BroadcastDevModeChange(h->pszPrinterName);
        }
      }
      info->Result = static_cast<ULONG_PTR>(result);
      return 1;
    }
    default:
      return -1;
  }
}

LONG_PTR Udc_DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* h = info ? reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit) : nullptr;
  if (!h) return -1;
  Inst_SelectByPrinterHandle(h->hPrinter);
  SheetState* s = nullptr;
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    // At opening the order matters: the state is made, the files are checked, and only then is the
    // printer given default settings and, if need be, initialised.
    s = Udc_CreateSheetState(nullptr, h);
    // Damaged driver files keep the sheet closed before the printer is
    // initialised from them.
    if (Udc_IsSheetState(s) && !SheetMayOpen()) {
      Udc_DestroySheetState(s);
      return -1;
    }
    if (Udc_IsSheetState(s) && s->pWorkDevMode && h->hPrinter) Udc_EnsurePrinterDevMode(h->hPrinter, s->pWorkDevMode);
    if (h->hPrinter) {
      char16_t name[260] = {};
      // The name behind the handle is preferred; the header's name is used only when that cannot
      // be had.
      if (!Cmn_GetPrinterName(h->hPrinter, name, 260) && h->pszPrinterName) CopyName(name, 260, h->pszPrinterName);
      // A printer added before the driver could initialise it is
      // initialised when its sheet first opens.
      if (name[0] && !Udc_IsPrinterInitialized(name)) {
        Udc_PrinterEventInitialize(name);
        Udc_SetPrinterInitialized(name, TRUE);
      }
    }
  } else {
    s = reinterpret_cast<SheetState*>(info->UserData);
  }
  if (!Udc_IsSheetState(s)) return -1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: return OpenSheet(s, info, true, h->hPrinter, h->pszPrinterName);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      FillInfoHeader(lParam, MAKEINTRESOURCEW(kPrinterSheetTitleId));
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      // The device's network address as the printer's port gives it now.
      if (s->szPrinterName[0]) Port_StoreDeviceAddress(s->szPrinterName);
      // Both steps take the printer's name from the state, so they must run before CloseSheet
      // destroys it.
      StoreNoPassWordChoice(NameOrNull(s->szPrinterName));
      CloseSheet(s);
      info->UserData = 0;
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* sr = reinterpret_cast<SETRESULT_INFO*>(lParam);
      const LRESULT result = sr ? sr->Result : CPSUI_CANCEL;
      // Only OK stores the pages' changes. Cancel does not take back device options that were
      // already stored when the sheet opened.
      if (result == CPSUI_OK) {
        WorkDevMode* w = s->pWorkDevMode;
        Udc_UpdateCommonArea(w, s->hPrinter, h->pszPrinterName);
        Udc_WritePrivateDevModeData(w, h->hPrinter, h->pszPrinterName);
        BroadcastDevModeChange(h->pszPrinterName);
        // Level 7 with DSPRINT_UPDATE asks the spooler to refresh the printer's entry in the
        // directory service, and follows the write so that the new settings are what it finds.
        PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
        SetPrinterW(h->hPrinter, 7, reinterpret_cast<LPBYTE>(&publish), 0);
      }
      info->Result = static_cast<ULONG_PTR>(result);
      return 1;
    }
    default:
      return -1;
  }
}
