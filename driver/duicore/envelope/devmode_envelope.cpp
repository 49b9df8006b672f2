// The DEVMODE envelope: the test that tells this driver's own DEVMODE from
// any other, the printer's stored settings (its DEVMODE and its device part
// in printer data), and the one routine through which every entry point
// builds a DEVMODE for a request.
#include <crt16.h>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "context/instances.h"
#include "devmode_rules/host_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "records/prndev.h"
#include "module/module.h"
#include "envelope/envelope.h"
#include "winver.h"

namespace {

typedef int(WINAPI* ResetDocFn)(DEVMODEW*, OEMDEV*, void*, const WCHAR*);
typedef int(WINAPI* ResetDevFn)(DevDMode*, void*, const WCHAR*);
typedef int(WINAPI* UpdateFn)(DEVMODEW*, OEMDEV*, DevDMode*, void*, const WCHAR*);
typedef int(WINAPI* MergeFn)(DEVMODEW*, OEMDEV*, void*, const DEVMODEW*, const WCHAR*, const DevOption*);

template <class F>
F DevProc(const char* name) {
  return reinterpret_cast<F>(Udc_DevProc(name));
}

// Puts the caller's printer handle into the handle slot for the duration of
// one call into the device module.
class SlotGuard {
 public:
  SlotGuard(OEMDEV& oem, HANDLE printer) : oem_(oem) { oem_.hPrinter = printer; }
  ~SlotGuard() { oem_.hPrinter = nullptr; }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  OEMDEV& oem_;
};

// Readable size of a caller's DEVMODE by its own header (0 for none).
size_t DevModeBytes(const DEVMODEW* dm) {
  return dm ? size_t(dm->dmSize) + dm->dmDriverExtra : 0;
}

// The printer is a connection to another machine's printer: this machine's
// printer key does not exist.
BYTE IsConnection(HANDLE printer) {
  char16_t name[MAX_PATH] = {};
  if (!Udc_PrinterNameOf(printer, name, MAX_PATH)) return 0;
  std::u16string key = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
  for (const char16_t* p = name; *p; ++p) key.push_back(*p == u'\\' ? u',' : *p);
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return 1;
  RegCloseKey(h);
  return 0;
}

// The product major version of the host program from its version resource;
// 0 when it has none.
DWORD HostMajorVersion() {
  WCHAR path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return 0;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return 0;
  std::vector<BYTE> info(size);
  if (!GetFileVersionInfoW(path, handle, size, info.data())) return 0;
  void* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), u"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) return 0;
  DWORD productMS = 0;
  std::memcpy(&productMS, static_cast<const BYTE*>(fixed) + offsetof(VS_FIXEDFILEINFO, dwProductVersionMS), 4);
  return HIWORD(productMS);
}

void StampHost(OEMDEV& oem, HANDLE printer, bool withOs) {
  char16_t host[16];
  Host_GetExeName(host);
  memcpy(oem.szHostExeName, host, sizeof oem.szHostExeName);
  oem.dwHostMajorVersion = HostMajorVersion();
  oem.byHostInfoZero = 0;
  if (!withOs || !printer || printer == INVALID_HANDLE_VALUE) return;
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return;
  oem.bPrinterConnection = IsConnection(printer);
  oem.dwOSMajorVersion = v.dwMajorVersion;
  oem.dwOSMinorVersion = v.dwMinorVersion;
  oem.dwOSPlatformId = v.dwPlatformId;
}

}  // namespace

BOOL Udc_IsValidDevMode(const DEVMODEW* dm) {
  if (!dm) return FALSE;
  return Udc_CheckDevMode(dm, DevModeBytes(dm), &Ctx_Current()->defaultOEMDEV) ? TRUE : FALSE;
}

int32_t Udc_ResetSelfDMode(WorkDevMode* w, HANDLE printer, const char16_t* printerName) {
  Inst_SelectByPrinterHandle(printer);
  if (!w) return 0;
  char16_t nameBuf[MAX_PATH] = {};
  if (!printerName && Udc_PrinterNameOf(printer, nameBuf, MAX_PATH)) printerName = nameBuf;
  DEVMODEW& dm = w->docDMode.dmPublic;
  memset(&dm, 0, sizeof dm);
  DMode_InitPublicHeader(&dm);
  DMode_ApplyPublicRules(&dm, printer, printerName);
  auto resetDoc = DevProc<ResetDocFn>("Prc_ResetDocDMode");
  if (!resetDoc) return 0;
  SlotGuard slot(w->docDMode.oemDev, printer);
  int32_t result = resetDoc(&dm, &w->docDMode.oemDev, nullptr, printerName);
  if (result) {
    if (auto resetDev = DevProc<ResetDevFn>("Prc_ResetDevDMode")) result = resetDev(&w->devDMode, nullptr, printerName);
  }
  return result;
}

int32_t Udc_ResetDevModeToDefaults(WorkDevMode* w, HANDLE printer, const char16_t* printerName) {
  int32_t result = Udc_ResetSelfDMode(w, printer, printerName);
  if (w) w->docDMode.dwMagic = kDocDModeMagic;
  return result;
}

void Udc_UpdateCommonArea(WorkDevMode* w, HANDLE printer, const char16_t* printerName) {
  if (!w) return;
  DEVMODEW& dm = w->docDMode.dmPublic;
  DMode_InitPublicHeader(&dm);
  DMode_ApplyPublicRules(&dm, printer, printerName);
  if (auto update = DevProc<UpdateFn>("Prc_UpdateCmnDModeArea")) {
    SlotGuard slot(w->docDMode.oemDev, printer);
    update(&dm, &w->docDMode.oemDev, &w->devDMode, nullptr, printerName);
  }
}

void Udc_MergeViaDevModule(WorkDevMode* w, const DEVMODEW* in, HANDLE printer, const char16_t* printerName) {
  if (!w || !in) return;
  auto merge = DevProc<MergeFn>("Prc_MergeDMode");
  if (!merge) return;
  SlotGuard slot(w->docDMode.oemDev, printer);
  merge(&w->docDMode.dmPublic, &w->docDMode.oemDev, nullptr, in, printerName, &w->devDMode.devOption);
}

namespace {

// The whole of `w` from the model's defaults.
int32_t ReadDefaults(WorkDevMode* w, HANDLE printer, const char16_t* printerName) {
  memset(w, 0, sizeof *w);
  Udc_ResetDevModeToDefaults(w, printer, printerName);
  OEMDev_SetChecksum(&w->docDMode.oemDev);
  return 1;
}

}  // namespace

int32_t Udc_ReadPrinterDevMode(WorkDevMode* w, HANDLE printer, const char16_t* printerName) {
  if (!w) return 0;
  bool ok = false;
  DWORD need = 0;
  GetPrinterW(printer, 2, nullptr, 0, &need);
  if (need >= sizeof(PRINTER_INFO_2W)) {
    auto buf = std::make_unique<BYTE[]>(need);
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.get());
    if (GetPrinterW(printer, 2, buf.get(), need, &need) && pi->pDevMode) {
      const size_t n = DevModeBytes(pi->pDevMode);
      memset(&w->docDMode, 0, sizeof w->docDMode);
      memcpy(&w->docDMode, pi->pDevMode, n < sizeof(DocDMode) ? n : sizeof(DocDMode));
      ok = n >= sizeof(DocDMode) && Udc_IsValidDevMode(&w->docDMode.dmPublic);
    }
  }
  // The device part must be there whole: every chunk present and exactly
  // its size.
  if (ok) ok = PrnDev_ReadBlock(printer, &w->devDMode, nullptr) == kPrnDevOk;
  if (ok) {
    if (const ModelContext* ctx = Ctx_Current()) PrnDev_FitOptionChoices(&w->devDMode.devOption, &ctx->defaultDevOption);
    return 1;
  }
  return ReadDefaults(w, printer, printerName);
}

namespace {

// The merge of both forms: with `extension` (the wake-on-call check) the
// output is a whole working DEVMODE that also takes the device part, the
// secure-print release is left out and only the host is stamped.
int32_t MergeDevMode(void* out, size_t outBytes, size_t outWanted, const DEVMODEW* in, HANDLE printer,
                     const char16_t* printerName, unsigned flags, bool extension) {
  if (flags == 0) return static_cast<int32_t>(kWorkDevModeBytes);
  std::unique_ptr<WorkDevMode> w(new (std::nothrow) WorkDevMode{});
  if (!w) return 0;
  // The device module finds the printer's model by its name.
  char16_t nameBuf[MAX_PATH] = {};
  if (!printerName && Udc_PrinterNameOf(printer, nameBuf, MAX_PATH)) printerName = nameBuf;
  if (!((flags & kMergeFromDefaults) ? ReadDefaults(w.get(), printer, printerName)
                                      : Udc_ReadPrinterDevMode(w.get(), printer, printerName)))
    return 0;

  DEVMODEW& pub = w->docDMode.dmPublic;
  OEMDEV& oem = w->docDMode.oemDev;
  bool inForeign = false;
  if ((flags & (kMergeInput | kMergeInput2)) && in) {
    // Only a DEVMODE whose header leaves room for the envelope is read past
    // its public part.
    if (Udc_IsValidDevMode(in)) {
      const DocDMode* doc = reinterpret_cast<const DocDMode*>(in);
      memcpy(&oem, &doc->oemDev, sizeof oem);
      memcpy(&w->docDMode.dwMagic, &doc->dwMagic, 8);
      oem.hPrinter = nullptr;
    } else {
      inForeign = true;
    }
    DMode_ApplyPublicRules(&pub, printer, printerName);
    Udc_MergeViaDevModule(w.get(), in, printer, printerName);
  } else {
    DMode_ApplyPublicRules(&pub, printer, printerName);
  }

  if (flags & kMergeStore) {
    Udc_WritePrivateDevModeData(w.get(), printer, printerName);
    SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printerName), SMTO_ABORTIFHUNG,
                        5000, nullptr);
  }
  OEMDEV* outOem = nullptr;
  if ((flags & kMergeCopyDoc) && out) {
    auto* doc = static_cast<DocDMode*>(out);
    memcpy(&doc->dmPublic, &pub, sizeof pub);
    // A caller that asks for a public DEVMODE and gave a foreign public
    // DEVMODE gets only that part refreshed.
    const bool publicOnly = inForeign && outWanted < kDocDModeBytes && DevModeBytes(in) < kDocDModeBytes;
    if (!publicOnly && outBytes >= kDocDModeBytes) {
      memcpy(&doc->oemDev, &oem, sizeof oem);
      memcpy(&doc->dwMagic, &w->docDMode.dwMagic, 8);
      outOem = &doc->oemDev;
    }
    if (extension && outBytes >= kWorkDevModeBytes)
      memcpy(&static_cast<WorkDevMode*>(out)->devDMode, &w->devDMode, sizeof w->devDMode);
  }
  if ((flags & kMergeCopyWork) && out && outBytes >= kWorkDevModeBytes) {
    memcpy(out, w.get(), kWorkDevModeBytes);
    outOem = &static_cast<WorkDevMode*>(out)->docDMode.oemDev;
  }
  if (outOem) {
    const ModelContext* ctx = Ctx_Current();
    if (IsUITypeEnabled("_PRP_CONFIG_TYPE2") &&
        Opt_IsFixSecurePrintFor(ctx->devCap, &w->devDMode.devOption,
                                static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable), printer))
      outOem->nOutputMethod = 3;
    if (!extension && !IsUITypeEnabled("_DLG_USRSET_TYPE1") && outOem->nOutputMethod == 3 &&
        !w->devDMode.devOption.FixSecurePrint &&
        !w->devDMode.devOption.PopupUserSettingDlg) {
      WORD v770 = 0;
      memcpy(&v770, reinterpret_cast<const BYTE*>(outOem) + 770, 2);
      if (v770 == 0) outOem->nOutputMethod = 0;
    }
    StampHost(*outOem, printer, !extension);
    outOem->hPrinter = nullptr;
    OEMDev_SetChecksum(outOem);
  }
  return 1;
}

}  // namespace

int32_t Udc_MergeDevMode(void* out, size_t outBytes, size_t outWanted, const DEVMODEW* in, HANDLE printer,
                         const char16_t* printerName, unsigned flags, int) {
  return MergeDevMode(out, outBytes, outWanted, in, printer, printerName, flags, false);
}

int32_t Udc_MergeDevModeWithExtension(WorkDevMode* out, const DEVMODEW* in, HANDLE printer,
                                      const char16_t* printerName, unsigned flags, int) {
  return MergeDevMode(out, kWorkDevModeBytes, kWorkDevModeBytes, in, printer, printerName, flags, true);
}

int32_t Udc_ConsumeFirstOemDev(HANDLE printer) {
  DWORD type = 0, got = 0;
  auto buf = std::make_unique<BYTE[]>(sizeof(OEMDEV));
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), &type, buf.get(), sizeof(OEMDEV), &got) !=
          ERROR_SUCCESS ||
      got != sizeof(OEMDEV))
    return 1;
  BYTE zero = 0;
  return SetPrinterDataW(printer, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), REG_BINARY, &zero, 1) == ERROR_SUCCESS;
}

int32_t Udc_ConsumeFirstOemDevByName(const char16_t* printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &d)) return 0;
  int32_t r = Udc_ConsumeFirstOemDev(printer);
  ClosePrinter(printer);
  return r;
}
