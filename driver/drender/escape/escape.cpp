// DrvEscape: GDI's two standard escapes, and the private protocol through
// which the driver's interface module steers the job.  Private escapes are
// taken only from the DC's own interface module: each carries the seal of
// the channel it opened while creating the DC, before any application held
// the DC.

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "../ddi_entries.h"
#include "../job_sink.h"
#include "cipher/cipher_keys.h"
#include "output/out_buffer.h"
#include "page/recorded/overlay_form.h"
#include "../page/tab_text.h"
#include "../pdev_internal.h"
#include "../pdev_settings.h"
#include "text/download/text_state.h"
#include "escape.h"
#include "escape_layout.h"
#include "escape_user.h"
#include "records/by_feature/job_auth.h"
#include "records/private_escapes.h"
#include "text_blocks/text_block.h"
#include "model_data/model_data.h"
#include "windows.h"
#include "winerror.h"
#include "file_damage/file_damage.h"

namespace vx::render {

namespace {

constexpr size_t kOemDevAt = 8 + 224;
constexpr size_t kOemDevBytes = 8256;
constexpr size_t kDevOptionAt = 8 + 8496 + 132;
constexpr size_t kDevOptionBytes = 6680;
constexpr size_t kCopyProtectAt = 3390;  // in the private section
constexpr size_t kWmkListPosAt = 2904, kWmkRecordAt = 2906, kWmkRecordBytes = 449;
constexpr uint32_t kPpsHeaderBytes = 82, kPpsEntryBytes = 578, kPpsMaxEntries = 1000;
constexpr uint32_t kDisableRecordBytes = 7644;
constexpr uint32_t kSpooledPageBytes = 544;

uint8_t* Raw(PDEV* p) { return reinterpret_cast<uint8_t*>(p); }

bool In(ULONG cjIn, const void* in, ULONG n) { return in && cjIn >= n; }
bool Out(ULONG cjOut, const void* out, ULONG n) { return out && cjOut >= n; }

uint32_t U32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A NUL within the first `cap` bytes.
bool Terminated(const char* s, size_t cap) { return std::memchr(s, 0, cap) != nullptr; }

// ---- The private channel.  It is opened once, by the interface module
// while the DC is made; an opening that fails shuts it for the DC's life, so
// no one can claim it later.
constexpr uint32_t kChannelUnasked = 0, kChannelOpen = 1, kChannelShut = 2;

ULONG OpenChannel(PDEV* p, ULONG cjIn, const void* in) {
  if (p->escapeChannelOpen != kChannelUnasked) return 0;
  EscapeSeal seal{};
  if (In(cjIn, in, sizeof seal)) std::memcpy(&seal, in, sizeof seal);
  if (seal.magic != kEscapeSealMagic) {
    p->escapeChannelOpen = kChannelShut;
    Cipher_Wipe(&seal, sizeof seal);
    return 0;
  }
  std::memcpy(p->escapeToken, seal.token, sizeof seal.token);
  p->escapeChannelOpen = kChannelOpen;
  Cipher_Wipe(&seal, sizeof seal);
  return 1;
}

bool SealMatches(const PDEV* p, ULONG cjIn, const void* in) {
  if (p->escapeChannelOpen != kChannelOpen || !In(cjIn, in, sizeof(EscapeSeal))) return false;
  EscapeSeal seal;
  std::memcpy(&seal, in, sizeof seal);
  const bool ok = seal.magic == kEscapeSealMagic && Cipher_SameBytes(seal.token, p->escapeToken, 16);
  Cipher_Wipe(&seal, sizeof seal);
  return ok;
}

// ---- Settings-module escapes: VORDEX_U beside this module, loaded per call.

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A path component that names a device wherever it stands ("NUL",
// "COM1.txt", "CONOUT$"), compared without regard to case.
bool IsDeviceName(std::string_view part) {
  const size_t dot = part.find('.');
  std::string base(part.substr(0, dot));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (base == d) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
         base[3] <= '9';
}

}  // namespace

bool Esc_IsSettingsFileName(const char* name) {
  const std::string_view path(name);
  if (path.empty()) return false;
  // No device namespace ("\\.\", "\\?\").
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '.' || path[2] == '?') &&
      IsSeparator(path[3]))
    return false;
  // A colon only as the drive of a full path: no drive-relative names, data
  // streams or "NUL:"-style devices.
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     IsSeparator(path[2]);
  if (path.find(':', drive ? 2 : 0) != std::string_view::npos) return false;
  // No step that names a device.  "." and ".." steps stay: they still end
  // in a file the user chose.
  size_t at = drive ? 3 : 0;
  while (at <= path.size()) {
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (IsDeviceName(path.substr(at, end - at))) return false;
    at = end + 1;
  }
  return true;
}

namespace {

using PFN_Transfer = int(WINAPI*)(const char*, const char*);
using PFN_ErrorMsg = const char*(WINAPI*)(int);

HMODULE LoadSettingsModule() {
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_U.DLL", path, MAX_PATH)) return nullptr;
  // An application's request: a module found damaged is told at once.
  return Damage_LoadModuleTelling(path, nullptr);
}

const char* TransferExport(ULONG code) {
  switch (code) {
    case DRVESC_SETTING_EXPORT: return "ZUDEROV_SettingExport";
    case DRVESC_SETTING_IMPORT: return "ZUDEROV_SettingImport";
    case DRVESC_PERSONAL_INFO_IMPORT: return "ZUDEROV_PersonalInfoImport";
    case DRVESC_DEFAULT_SETTING: return "ZUDEROV_DefaultSetting";
    case DRVESC_GET_ERROR_MSG: return "ZUDEROV_GetErrorMsg";
    default: return nullptr;
  }
}

ULONG Pdev_EscapeToSettingsModule(ULONG code, bool query, ULONG cjIn, const void* in, ULONG cjOut, void* out) {
  HMODULE module = LoadSettingsModule();
  if (!module) return 0;
  FARPROC fn = GetProcAddress(module, TransferExport(code));
  ULONG answer = 0;
  if (query) {
    answer = fn ? 1 : 0;
  } else if (fn && code == DRVESC_GET_ERROR_MSG) {
    if (In(cjIn, in, 4) && Out(cjOut, out, 1)) {
      std::memset(out, 0, cjOut);
      const char* text = reinterpret_cast<PFN_ErrorMsg>(reinterpret_cast<void*>(fn))(static_cast<int>(U32(in)));
      if (text) std::strncpy(static_cast<char*>(out), text, cjOut - 1);
      answer = 1;
    }
  } else if (fn) {
    // A file name in the first 4,096 bytes and the printer name in the next
    // 4,096, each terminated inside its field; the file name names a file.
    const char* file = static_cast<const char*>(in);
    if (In(cjIn, in, 8192) && Out(cjOut, out, 4) && Terminated(file, 4096) && Terminated(file + 4096, 4096) &&
        Esc_IsSettingsFileName(file)) {
      const int r = reinterpret_cast<PFN_Transfer>(reinterpret_cast<void*>(fn))(file + 4096, file);
      std::memcpy(out, &r, sizeof r);
      answer = 1;
    }
  }
  FreeLibrary(module);
  return answer;
}

// ---- Records the job keeps.

ULONG SetPerPageList(PDEV* p, ULONG cjIn, const void* in) {
  if (!In(cjIn, in, kPpsHeaderBytes)) return 0;
  const uint32_t count = U32(static_cast<const uint8_t*>(in) + 34);
  if (count > kPpsMaxEntries) return 0;
  const uint64_t size = kPpsHeaderBytes + static_cast<uint64_t>(count) * kPpsEntryBytes;
  if (cjIn < size) return 0;
  auto* block = static_cast<uint8_t*>(std::calloc(1, size));
  if (!block) return 0;
  std::memcpy(block, in, size);
  uint8_t* entries = block + kPpsHeaderBytes;
  std::memcpy(block + 38, &entries, sizeof entries);
  // An entry stored before the printer's options changed gives up what they
  // no longer allow.
  Pdev_DropOptionForbidden(p->settingsPtr ? p->settingsPtr : &p->settings, block);
  if (p->pPpsCurrentList == p->perPageList) p->pPpsCurrentList = nullptr;
  std::free(p->perPageList);
  p->perPageList = block;
  return 1;
}

ULONG KeepDisableRecord(PDEV* p, ULONG cjIn, const void* in) {
  if (!In(cjIn, in, kDisableRecordBytes)) return 0;
  void* block = std::calloc(1, kDisableRecordBytes);
  if (!block) return 0;
  std::memcpy(block, in, kDisableRecordBytes);
  std::free(p->disableRecord);
  p->disableRecord = block;
  return 1;
}

// A form file is taken only as a handle of a disk file that stands right
// after a form header, where its body goes.
ULONG SetFormFile(PDEV* p, ULONG cjIn, const void* in) {
  if (!In(cjIn, in, 8)) return 0;
  HANDLE h;
  std::memcpy(&h, in, sizeof h);
  if (!Stamp_IsFormFileHandle(h)) return 0;
  if (p->formFile && p->formFile != INVALID_HANDLE_VALUE && p->formFile != h) CloseHandle(p->formFile);
  p->formFile = h;
  return 1;
}

ULONG SwapWatermark(PDEV* p, ULONG cjIn, const void* in, ULONG cjOut, void* out) {
  const ULONG n = 2 + kWmkRecordBytes;
  if (!In(cjIn, in, n) || (out && cjOut < n)) return 0;
  uint8_t* dev = Raw(p) + kOemDevAt;
  if (out) {
    std::memcpy(out, dev + kWmkListPosAt, 2);
    std::memcpy(static_cast<uint8_t*>(out) + 2, dev + kWmkRecordAt, kWmkRecordBytes);
  }
  std::memcpy(dev + kWmkListPosAt, in, 2);
  std::memcpy(dev + kWmkRecordAt, static_cast<const uint8_t*>(in) + 2, kWmkRecordBytes);
  return 1;
}

// The job's authentication record back into the settings section: bytes as
// they stand, texts cut to their length and terminated.
ULONG SetAuthInfo(PDEV* p, ULONG cjIn, const void* in) {
  if (!In(cjIn, in, kJobAuthRecordBytes)) return 0;
  static_assert(JobAuthFieldsFit(kOemDevBytes));
  const auto* rec = static_cast<const uint8_t*>(in);
  uint8_t* dev = Raw(p) + kOemDevAt;
  for (const JobAuthField& f : kJobAuthFields) {
    if (!f.textChars) {
      std::memcpy(dev + f.oemAt, rec + f.recordAt, f.bytes);
      continue;
    }
    std::memcpy(dev + f.oemAt, rec + f.recordAt, size_t{f.textChars} * 2);
    std::memset(dev + f.oemAt + size_t{f.textChars} * 2, 0, 2);
  }
  return 1;
}

ULONG SetFlag(uint32_t* field, ULONG cjIn, const void* in) {
  if (!In(cjIn, in, 4)) return 0;
  *field = U32(in);
  return 1;
}

ULONG PrivateEscape(PDEV* p, ULONG code, ULONG cjIn, const void* in, ULONG cjOut, void* out) {
  switch (code) {
    case DRVESC_GET_PDEV: {
      if (!Out(cjOut, out, kPdevSize)) return 0;
      std::memcpy(out, p, kPdevSize);
      // The copy leaves the channel's token behind.
      auto* copy = static_cast<PDEV*>(out);
      std::memset(copy->escapeToken, 0, sizeof copy->escapeToken);
      return 1;
    }
    case DRVESC_QUERY_PPS_LIST: {
      if (!Out(cjOut, out, 4)) return 0;
      const uint32_t v = p->perPageList ? 1 : 0;
      std::memcpy(out, &v, 4);
      return 1;
    }
    case DRVESC_QUERY_CANCEL_OUTPUT:
    case DRVESC_QUERY_CANCEL_OUTPUT2:
    case DRVESC_QUERY_CANCEL_OUTPUT3:
    case DRVESC_QUERY_CANCEL_OUTPUT4:
    case DRVESC_QUERY_CANCEL_OUTPUT5:
      if (!Out(cjOut, out, 4)) return 0;
      std::memcpy(out, &p->noOutput, 4);
      return 1;
    case DRVESC_GET_SPOOLED_PAGE: {
      if (!In(cjIn, in, 2) || !Out(cjOut, out, kSpooledPageBytes)) return 0;
      uint16_t index;
      std::memcpy(&index, in, 2);
      if (!p->spooledPages || index >= p->spooledPageCount) return 0;
      std::memcpy(out, static_cast<const uint8_t*>(p->spooledPages) + size_t{index} * kSpooledPageBytes,
                  kSpooledPageBytes);
      return 1;
    }
    case DRVESC_SET_UI_DRAWING: return SetFlag(&p->uiDrawing, cjIn, in);
    case DRVESC_SET_TAB_MODE: return SetFlag(&p->tabMode, cjIn, in);
    case DRVESC_SET_TAB_INDEX: return SetFlag(&p->tabPosition, cjIn, in);
    case DRVESC_SET_JOB_FLAG: return SetFlag(&p->textOutput, cjIn, in);
    case DRVESC_SET_TAB_STREAM_PENDING: return SetFlag(&p->tabStreamPending, cjIn, in);
    case DRVESC_SET_TAB_POSTPAGE_PENDING: return SetFlag(&p->tabPostPagePending, cjIn, in);
    case DRVESC_SET_TAB_CAPTURE_MODE: return SetFlag(&p->tabCaptureMode, cjIn, in);
    case DRVESC_SET_JOB_INFO_VALUE: return SetFlag(&p->tabSheetPending, cjIn, in);
    case DRVESC_SET_PAGE_ORIGIN: {
      if (!In(cjIn, in, 4)) return 0;
      std::memcpy(p->pageOrigin, in, 4);
      JobSink sink(p);
      XL_SetPageOrigin(sink, p->pageOrigin[0], p->pageOrigin[1]);
      return 1;
    }
    case DRVESC_SET_PPS_ENTRY: {
      if (!In(cjIn, in, 5)) return 0;
      const uint32_t index = U32(in);
      const uint8_t mark = static_cast<const uint8_t*>(in)[4];
      if (p->spooledPages && index < p->spooledPageCount)
        static_cast<uint8_t*>(p->spooledPages)[size_t{index} * kSpooledPageBytes + 539] = mark;
      else if (p->spool.recording)
        // The interface module marks the page still being recorded (its
        // index is the count of pages recorded so far): the mark goes into
        // the page's settings, which its record takes at the page's end.
        p->currentPage.tabMark = mark;
      return 1;
    }
    case DRVESC_CANCEL_OUTPUT:
    case DRVESC_CANCEL_OUTPUT2:
    case DRVESC_CANCEL_OUTPUT3:
    case DRVESC_CANCEL_OUTPUT4:
    case DRVESC_CANCEL_OUTPUT5: p->noOutput = 1; return 1;
    case DRVESC_NO_REPLAY: p->noReplay = 1; return 1;
    case DRVESC_SET_ID_TEXT: {
      if (!In(cjIn, in, 4)) return 0;
      // At most seven characters, and never past the input.
      const auto* src = static_cast<const char16_t*>(in);
      const size_t avail = cjIn / 2;
      for (size_t i = 0; i < 7; ++i) {
        const char16_t c = i < avail ? src[i] : 0;
        p->idText[i] = c;
        if (!c) {
          for (size_t j = i; j < 7; ++j) p->idText[j] = 0;
          break;
        }
      }
      return 1;
    }
    case DRVESC_SET_PRIVATE_DEVMODE:
    case DRVESC_SET_PRIVATE_DEVMODE2:
      if (!In(cjIn, in, kOemDevBytes)) return 0;
      std::memcpy(Raw(p) + kOemDevAt, in, kOemDevBytes);
      return 1;
    case DRVESC_SET_DEVICE_OPTIONS:
      if (!In(cjIn, in, kDevOptionBytes)) return 0;
      std::memcpy(Raw(p) + kDevOptionAt, in, kDevOptionBytes);
      return 1;
    case DRVESC_SET_MIDDLE_SERVER_AUTH:
      if (!In(cjIn, in, sizeof p->middleServerAuth)) return 0;
      std::memcpy(p->middleServerAuth, in, sizeof p->middleServerAuth);
      return 1;
    case DRVESC_SET_CP_PLACEMENT:
      if (!In(cjIn, in, kOemDevBytes)) return 0;
      Raw(p)[kOemDevAt + kCopyProtectAt] = static_cast<const uint8_t*>(in)[kCopyProtectAt];
      return 1;
    case DRVESC_SET_DRIVER_JOB_ID:
      if (!In(cjIn, in, 27)) return 0;
      {
        // At most 26 characters, the rest of the field zero.
        const size_t n = strnlen(static_cast<const char*>(in), 26);
        std::memcpy(p->driverJobId, in, n);
        std::memset(p->driverJobId + n, 0, sizeof p->driverJobId - n);
      }
      return 1;
    case DRVESC_SET_JOB_DATE:
      if (!In(cjIn, in, 9)) return 0;
      std::memcpy(p->jobDate, in, 9);
      p->jobDate[8] = 0;
      return 1;
    case DRVESC_SET_AUTH_INFO: return SetAuthInfo(p, cjIn, in);
    case DRVESC_SET_USER_SETTINGS:
    case DRVESC_SET_AUTH_OPTION:
    case DRVESC_FORCE_OUTPUT_METHOD:
    case DRVESC_CLEAR_DISABLED_AUTH: return Esc_UserEscape(p, code, cjIn, in);
    case DRVESC_SWAP_WATERMARK: return SwapWatermark(p, cjIn, in, cjOut, out);
    case DRVESC_SET_PPS_LIST: return SetPerPageList(p, cjIn, in);
    case DRVESC_FREE_PPS_LIST:
      if (p->pPpsCurrentList == p->perPageList) p->pPpsCurrentList = nullptr;
      std::free(p->perPageList);
      p->perPageList = nullptr;
      return 1;
    case DRVESC_KEEP_DISABLE_RECORD: return KeepDisableRecord(p, cjIn, in);
    case DRVESC_FREE_DISABLE_RECORD:
      std::free(p->disableRecord);
      p->disableRecord = nullptr;
      return 1;
    case DRVESC_SET_FORM_FILE: return SetFormFile(p, cjIn, in);
    case DRVESC_SET_DEFAULT_CTM: {
      JobSink sink(p);
      XL_WriteOperator(sink, xlop::SetPageDefaultCTM);
      return 1;
    }
    case DRVESC_SET_CLIP_TO_PAGE: {
      JobSink sink(p);
      XL_WriteOperator(sink, xlop::SetClipToPage);
      return 1;
    }
    case DRVESC_PUSH_GS: {
      JobSink sink(p);
      XL_WriteOperator(sink, xlop::PushGS);
      return 1;
    }
    case DRVESC_POP_GS: {
      JobSink sink(p);
      XL_PopGS(sink);
      return 1;
    }
    case DRVESC_RESET_PAGE_COUNTERS:
      p->resetLayoutCounterA = p->resetLayoutCounterB = 0;
      p->resetCellValues[0] = p->resetCellValues[1] = 0;
      p->resetCellMark = 1;
      p->pageDrawn = 0;
      return 1;
    case DRVESC_FREE_FONTS:
      // Every font sent in this job leaves the printer.
      Job_FreeDownloadedFonts(p);
      return 1;
    case DRVESC_NOP_8:
    case DRVESC_NOP_9:
    case DRVESC_NOP_A:
    case DRVESC_NOP_F:
    case DRVESC_NOP_10: return 1;
    default:
      // Escapes whose work belongs to the page layout, the spooled-job
      // replay, the tab pages and the restricted-feature records answer
      // through Esc_LayoutEscape until those parts answer them.
      return Esc_LayoutEscape(p, code, cjIn, in, cjOut, out);
  }
}

}  // namespace

ULONG Esc_Dispatch(PDEV* p, ULONG code, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out) {
  if (code == QUERYESCSUPPORT) {
    if (!In(cjIn, in, 2)) return 0;
    uint16_t asked;
    std::memcpy(&asked, in, 2);
    if (asked == QUERYESCSUPPORT || asked == SETCOPYCOUNT) return 1;
    if (Esc_IsSettingsTransfer(asked))
      return Pdev_EscapeToSettingsModule(asked, true, 0, nullptr, 0, nullptr);
    return 0;
  }
  if (code == SETCOPYCOUNT) {
    if (in && cjIn >= 4) p->devInfo.copies = U32(in);
    if (out && cjOut >= 4) std::memcpy(out, &p->devInfo.copies, 4);
    return 1;
  }
  if (code == DRVESC_OPEN_CHANNEL) return OpenChannel(p, cjIn, in);
  // The settings transfer is the application's own service: no seal.
  if (Esc_IsSettingsTransfer(code)) return Pdev_EscapeToSettingsModule(code, false, cjIn, in, cjOut, out);
  if (!Esc_IsPrivate(code) || !SealMatches(p, cjIn, in)) return 0;
  const auto* payload = static_cast<const uint8_t*>(in) + sizeof(EscapeSeal);
  const ULONG payloadBytes = cjIn - static_cast<ULONG>(sizeof(EscapeSeal));
  return PrivateEscape(p, code, payloadBytes, payloadBytes ? payload : nullptr, cjOut, out);
}

ULONG APIENTRY DrvEscape(SURFOBJ* so, ULONG code, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out) {
  PDEV* p = Pdev_Enter(so);
  if (!p) return 0;
  return Esc_Dispatch(p, code, cjIn, in, cjOut, out);
}

}  // namespace vx::render
