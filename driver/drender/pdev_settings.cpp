// The job's settings at enable.
#include "pdev_settings.h"

#include <cstddef>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "devmode_rules/binding_rules.h"
#include "devmode_rules/host_rules.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "file_damage/file_damage.h"
#include "features/vocabulary.h"
#include "model_defaults/model_defaults.h"
#include "qmd/qmd_file.h"
#include "ranges/ranges.h"
#include "model_data/model_data.h"
#include "jobcmd/params/param_support.h"
#include "jobinfo/geometry.h"
#include "records/prndev.h"
#include "jobcmd/templates.h"
#include "text_blocks/text_block.h"
#include "transfer/import_fit.h"
#include "winspool.h"

namespace vx::render {

namespace {

// Builds the settings a job runs with. Pdev_BuildSettings starts from the printer's stored block,
// lays the application's DEVMODE over it, applies the secure-print and option rules, repairs
// values out of range and only then copies the result to its caller. The steps work on one heap
// copy and read the model's tables through the current model context, so that context must be set
// before they run. Paper lookup and resolution fitting are shared by the merge and the validation.
// Two sibling modules are loaded just for the length of a call, one to answer paper questions and
// one to rebuild missing settings.
static_assert(offsetof(DevOption, FixSecurePrint) == 972 && offsetof(DevOption, PopupUserSettingDlg) == 974);
// The largest signed 16-bit value; PaperFits holds both sides of the page, in pixels, to it.
constexpr int32_t kMaxDevicePixels = 32767;

ModelContext* Ctx() { return Ctx_Current(); }
const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx();
  return ctx ? ctx->devCap : nullptr;
}

// dmSize counts only the public part and dmDriverExtra the private bytes behind it, so a block of
// 220 and 1000 is 1220 bytes long.
size_t DevModeBytes(const DEVMODEW* dm) { return static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra; }

bool IsOwnDevMode(const DEVMODEW* dm) {
  ModelContext* ctx = Ctx();
  return dm && ctx && Udc_CheckDevMode(dm, DevModeBytes(dm), &ctx->defaultOEMDEV);
}

// The printer's PRINTER_INFO_2 in a buffer of its own.
std::vector<uint8_t> PrinterInfo2(HANDLE printer) {
  // The first call has no buffer and serves only to learn the size. On failure the vector comes
  // back empty, which is what callers test. The structure's pointers, its DEVMODE among them, lead
  // into this same buffer, so the vector must outlive every use of them.
  DWORD need = 0;
  GetPrinterW(printer, 2, nullptr, 0, &need);
  std::vector<uint8_t> buf(need);
  if (!need || !GetPrinterW(printer, 2, buf.data(), need, &need)) buf.clear();
  return buf;
}

// The host's module folder holds the sibling module; answers it loaded or
// null (a sibling that is there but no module is noted as damaged).
HMODULE LoadSibling(const char16_t* file) {
  char16_t path[MAX_PATH];
  HMODULE self = Module_GetInstance();
  // The path is built beside this module instead of leaving the choice to the loader's search
  // order. The caller owns the handle and gives it back with FreeLibrary.
  if (!self || !Qmd_PathBesideModule(self, file, path, MAX_PATH)) return nullptr;
  return Damage_LoadModule(path);
}

const DevCapResolution* Resolutions() {
  const CmnDevCap* cap = Cap();
  return cap ? cap->pResolution : nullptr;
}

// Walks a list of entries of `stride` bytes that ends at an empty keyword.
template <typename T, typename F>
void ForEach(const T* list, F f) {
  if (!list) return;
  // The callback answers true to go on and false to stop, so a search returns false at its hit.
  for (const T* e = list; e->h.szKeyword[0]; ++e)
    if (!f(*e)) return;
}

// Paper sizes are in tenths of a millimetre, 254 to the inch, and adding 127 rounds to the nearest
// pixel. A4 at 600 dpi gives (2100 * 600 + 127) / 254 = 4961 by 7016 and fits; a length of 7000 at
// 1200 dpi gives 33071 and does not.
bool PaperFits(const OEMDEV& s, int32_t resoH, int32_t resoV) {
  const int64_t w = (static_cast<int64_t>(s.sizPaper.cx) * resoH + 127) / 254;
  const int64_t h = (static_cast<int64_t>(s.sizPaper.cy) * resoV + 127) / 254;
  return w <= kMaxDevicePixels && h <= kMaxDevicePixels;
}

void TakeResolution(OEMDEV& s, const DevCapResolution& r) {
  s.byResolution = static_cast<BYTE>(r.h.nValue);
  s.nResoH = static_cast<SHORT>(r.wResolutionX);
  s.nResoV = static_cast<SHORT>(r.wResolutionY);
  s.nResoHV = static_cast<SHORT>(r.wResolution3);
  // An entry without a colour depth leaves the job's bits per pixel as they were.
  if (r.wColorDepth) s.nBitsPixel = static_cast<SHORT>(r.wColorDepth);
}

// A paper that does not fit the device's 16-bit coordinates at the chosen
// resolution takes the model's default resolution, else the first that fits.
void FitResolution(OEMDEV& s) {
  // Both the merge and the validation call this. A paper that fits is left alone, so a second run
  // does not move a fitted job to another resolution.
  if (PaperFits(s, s.nResoH, s.nResoV)) return;
  ModelContext* ctx = Ctx();
  const OEMDEV* def = ctx ? &ctx->defaultOEMDEV : nullptr;
  const DevCapResolution* chosen = nullptr;
  const DevCapResolution* fallback = nullptr;
  ForEach(Resolutions(), [&](const DevCapResolution& r) {
    if (def && r.wResolutionX == def->nResoH && r.wResolutionY == def->nResoV) fallback = &r;
    return true;
  });
  if (fallback && PaperFits(s, fallback->wResolutionX, fallback->wResolutionY)) {
    chosen = fallback;
  } else {
    ForEach(Resolutions(), [&](const DevCapResolution& r) {
      if (PaperFits(s, r.wResolutionX, r.wResolutionY)) {
        chosen = &r;
        return false;
      }
      return true;
    });
  }
  // With no entry that fits, the default resolution is taken although the paper exceeds the limit
  // there; if the list lacks that one too, the settings stay unchanged.
  if (!chosen) chosen = fallback;
  if (chosen) TakeResolution(s, *chosen);
}

// Sets size and margins but not the paper code. Custom and form papers use it to borrow an entry's
// margins, so their own code and extent must be written after this call, or the entry's size would
// replace them.
void SetPaperFromEntry(OEMDEV& s, const DevCapPaperSize& e) {
  s.sizPaper.cx = static_cast<SHORT>(e.nPaperWidth);
  s.sizPaper.cy = static_cast<SHORT>(e.nPaperLength);
  s.rcMargin.left = static_cast<SHORT>(e.rcMargin[0]);
  s.rcMargin.top = static_cast<SHORT>(e.rcMargin[1]);
  s.rcMargin.right = static_cast<SHORT>(e.rcMargin[2]);
  s.rcMargin.bottom = static_cast<SHORT>(e.rcMargin[3]);
}

// Writes the whole array: text up to `stop`, the terminator or capacity - 1, then zeros, so the
// result is terminated and keeps no old characters. With a comma as `stop`, "Office,Tray" becomes
// "Office"; a null source gives an empty name.
void CopyName(char16_t* dst, size_t capacity, const char16_t* src, char16_t stop) {
  size_t n = 0;
  for (; src && n + 1 < capacity && src[n] && src[n] != stop; ++n) dst[n] = src[n];
  for (; n < capacity; ++n) dst[n] = u'\0';
}

// Custom means the user size, any code with the form bit whatever its other bits, or the custom
// range with both ends included. Pdev_GetPaperGeometry gives these the model's user margins
// instead of a table entry's.
bool IsCustomCode(int32_t code) {
  return code == kPaperUserSize || (code & kPaperFormBit) || (code >= kPaperCustomFirst && code <= kPaperCustomLast);
}

// Whether the device can print the job's paper as an output paper: a paper
// of the model's output list, or a custom size the model does not class as
// one it only takes on its large-paper path.
bool OutputPaperPrintable(const OEMDEV& s) {
  const CmnDevCap* cap = Cap();
  // With no model to ask, nothing is refused, and the merge then leaves the output paper alone.
  if (!cap) return true;
  if (IsCustomCode(s.nPaperSize)) return Job_ClassifyCustomSize(cap, s.sizPaper.cx, s.sizPaper.cy) != 3;
  // A missing or empty output list leaves this false, so a standard paper then counts as not
  // printable.
  bool found = false;
  ForEach(cap->pOutPaperSize, [&](const DevCapOutPaperSize& e) {
    found = e.h.nValue == s.nPaperSize;
    return !found;
  });
  return found;
}

// The twofold duplex rules of an application's request (see the merge).
bool BookletCase(const OEMDEV& s, const CmnDevCap* cap) {
  if (!cap) return false;
  // Values 3 and 4 of nDuplex count here only while bCapBookletPrint is off. With it on they fall
  // outside this case, and the merge's own test for 3 and 4 keeps a duplex request from
  // overwriting them.
  return (!cap->bCapBookletPrint && (s.nDuplex == 3 || s.nDuplex == 4)) || (cap->bCapAdhesiveBind && s.bMusenToji);
}

}  // namespace

// A lookup in two levels: the keyword selected for "OpMachine" picks a machine entry, then `key`
// picks one of its values. The text belongs to the model's data and is not the caller's to free;
// null means no such value, and the caller keeps its own default.
const char* Pdev_MachineValue(const DevOption* devOption, const char* key, size_t keyChars) {
  const CmnDevCap* cap = Cap();
  const char* selected = devOption ? Opt_SelectedKeyword(devOption, "OpMachine") : nullptr;
  if (!cap || !cap->pMachineInfo || !selected || !key) return nullptr;
  const size_t selectedLength = strnlen(selected, 32);
  for (int32_t i = 0; i < cap->nMachineInfoCount; ++i) {
    const MachineInfoEntry& m = cap->pMachineInfo[i];
    if (!m.values || !m.name[0]) continue;
    // Only the shorter of the two lengths is compared, so a name matches when one begins with the
    // other: a selected "AB12X" meets an entry "AB12". Between similar names the table's order
    // decides.
    if (!Keyword_EqualsNoCaseN(m.name, selected, std::min(strnlen(m.name, sizeof m.name), selectedLength))) continue;
    for (LONG j = 0; j < m.valueCount; ++j) {
      const MachineInfoValue& v = m.values[j];
      if (!v.key[0]) break;
      // Just the first keyChars characters count, so a table key may go on after them; the length
      // test keeps a shorter key from matching.
      if (strnlen(v.key, sizeof v.key) >= keyChars && Keyword_EqualsNoCaseN(v.key, key, keyChars)) return v.text;
    }
    // The first machine that matches ends the search; a key it lacks is not looked for in later
    // entries.
    return nullptr;
  }
  return nullptr;
}

int32_t Pdev_ReadPrintableWidth(const DevOption* devOption) {
  const CmnDevCap* cap = Cap();
  int32_t limit = cap ? cap->nDevInfo_PrintableWidth : 0;
  if (const char* text = Pdev_MachineValue(devOption, "PrintableWidth", 14)) {
    char value[129] = {};
    // At most 128 characters go into a zeroed buffer of 129, so the number is terminated for
    // Qmd_AtoI even if the table's text is not.
    std::memcpy(value, text, strnlen(text, 128));
    limit = Qmd_AtoI(value);
  }
  return limit;
}

// The size comes from the settings and only the margins from the model. The answer is 0 when a
// standard code is missing from the paper table; size is filled by then, margins are not.
int32_t Pdev_GetPaperGeometry(const OEMDEV& s, bool output, int32_t size[2], int32_t margins[4]) {
  const int32_t code = output ? s.nOutPaperSize : s.nPaperSize;
  const OemSize16& paper = output ? s.sizOutPaper : s.sizPaper;
  size[0] = paper.cx;
  size[1] = paper.cy;
  const CmnDevCap* cap = Cap();
  if (IsCustomCode(code)) {
    for (int i = 0; i < 4; ++i) margins[i] = cap ? cap->rcUserPaperMargin[i] : 0;
    return 1;
  }
  const int32_t i = Pdev_FindPaper(code);
  if (i < 0) return 0;
  for (int k = 0; k < 4; ++k) margins[k] = cap->pPaperSize[i].rcMargin[k];
  return 1;
}

// The percentage that brings the input paper's printable area into the output paper's. 0 means
// there is no answer, and the caller keeps the scale it has.
int32_t Pdev_CalcFitScale(const OEMDEV& s) {
  int32_t inSize[2], inMargin[4], outSize[2], outMargin[4];
  if (!Pdev_GetPaperGeometry(s, false, inSize, inMargin) || !Pdev_GetPaperGeometry(s, true, outSize, outMargin))
    return 0;
  const int64_t inW = int64_t{inSize[0]} - inMargin[0] - inMargin[2], inH = int64_t{inSize[1]} - inMargin[1] - inMargin[3];
  const int64_t outW = int64_t{outSize[0]} - outMargin[0] - outMargin[2],
                outH = int64_t{outSize[1]} - outMargin[1] - outMargin[3];
  // A paper without a printable area has no fit.
  if (inW <= 0 || inH <= 0 || outW <= 0 || outH <= 0) return 0;
  // Adding half the divisor rounds to the nearest percent, and the smaller ratio wins so that both
  // sides fit. With margins of 50 all round, 2100 x 2970 onto 1480 x 2100 compares 2000 x 2870
  // with 1380 x 2000: x is 69, y is 70, and the answer is 69.
  const int64_t x = (outW * 100 + inW / 2) / inW, y = (outH * 100 + inH / 2) / inH;
  return static_cast<int32_t>(x < y ? x : y);
}

int32_t Pdev_GetDevicePaperSize(WorkDevMode* w, const char16_t* printerName, int32_t code, int16_t size[2]) {
  HMODULE dd = LoadSibling(u"VORDEX_D.DLL");
  if (!dd) return 0;
  using CapsFn = int(WINAPI*)(DEVMODEW*, OEMDEV*, DevDMode*, void*, WORD, void*, HANDLE);
  auto caps = reinterpret_cast<CapsFn>(reinterpret_cast<void*>(GetProcAddress(dd, "Prc_DeviceCapabilities")));
  HANDLE printer = nullptr;
  int32_t found = 0;
  if (caps && OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) {
    // The lists are bounded: a device names at most this many papers.
    constexpr int kMaxPapers = 4096;
    const int nCodes = caps(&w->docDMode.dmPublic, &w->docDMode.oemDev, &w->devDMode, nullptr, DC_PAPERS, nullptr, printer);
    const int nSizes =
        caps(&w->docDMode.dmPublic, &w->docDMode.oemDev, &w->devDMode, nullptr, DC_PAPERSIZE, nullptr, printer);
    if (nCodes > 0 && nSizes > 0 && nCodes <= kMaxPapers && nSizes <= kMaxPapers) {
      std::vector<WORD> codes(static_cast<size_t>(nCodes));
      // Each size is a pair, width then length, so paper i stands at 2i and 2i + 1 while its code
      // stands at i in the other list.
      std::vector<LONG> sizes(2 * static_cast<size_t>(nSizes));
      const int gotCodes =
          caps(&w->docDMode.dmPublic, &w->docDMode.oemDev, &w->devDMode, nullptr, DC_PAPERS, codes.data(), printer);
      const int gotSizes =
          caps(&w->docDMode.dmPublic, &w->docDMode.oemDev, &w->devDMode, nullptr, DC_PAPERSIZE, sizes.data(), printer);
      // The buffers were sized by the first two calls, and the second two may report other counts.
      // The smallest of the four stays inside both lists, and a negative answer makes the loop run
      // zero times.
      const int n = std::min({nCodes, nSizes, gotCodes, gotSizes});
      for (int i = 0; i < n && !found; ++i) {
        // The comparison is made in 16 bits because a code with its top bit set arrives
        // sign-extended from the signed dmPaperSize: 0x8005 comes in as -32763 and would not equal
        // the list's 32773.
        if (codes[static_cast<size_t>(i)] != static_cast<WORD>(code)) continue;
        size[0] = static_cast<int16_t>(sizes[2 * static_cast<size_t>(i)]);
        size[1] = static_cast<int16_t>(sizes[2 * static_cast<size_t>(i) + 1]);
        found = 1;
      }
    }
    ClosePrinter(printer);
  }
  FreeLibrary(dd);
  return found;
}

int32_t Pdev_AskDefaultTrayPaper(HANDLE printer) {
  ModelContext* ctx = Ctx();
  if (!ctx) return -1;
  // Cleared before anything can fail, so an early return does not leave the paper of an earlier
  // question in the shared context.
  ctx->defaultPaper.paperId = 0;
  HMODULE dd = LoadSibling(u"VORDEX_D.DLL");
  if (!dd) return -1;
  using KeyFn = unsigned(WINAPI*)(char*, unsigned, QmdFile*, HANDLE);
  auto ask = reinterpret_cast<KeyFn>(reinterpret_cast<void*>(GetProcAddress(dd, "Prc_GetDefaultInPaperKey")));
  char key[33] = {};
  if (ask && printer) {
    QmdFile* file = Qmd_OpenModelFileWhole(Module_GetInstance(), ctx);
    // A refused question empties the key, which the test below treats like a missing module entry.
    // Only 32 of the 33 bytes are offered, so the last can hold the terminator.
    if (!ask(key, 32, file, printer)) key[0] = 0;
    if (file) Qmd_Close(file);
  }
  key[32] = 0;
  FreeLibrary(dd);
  const CmnDevCap* cap = Cap();
  if (!key[0] || !cap) return -1;
  ForEach(cap->pPaperSize, [&](const DevCapPaperSize& p) {
    if (std::strncmp(p.h.szKeyword, key, sizeof key - 1) != 0) return true;
    ctx->defaultPaper.paperId = static_cast<uint16_t>(p.h.nValue);
    return false;
  });
  return Job_DefaultPaperCode();
}

// The first entry with the code wins. An index of 0 or more also proves that the model and its
// paper table exist; callers rely on this when they index cap->pPaperSize without a test of their
// own.
int32_t Pdev_FindPaper(int32_t code) {
  const CmnDevCap* cap = Cap();
  if (!cap || !cap->pPaperSize) return -1;
  for (int32_t i = 0; cap->pPaperSize[i].h.szKeyword[0]; ++i)
    if (cap->pPaperSize[i].h.nValue == code) return i;
  return -1;
}

int32_t Pdev_ReadStoredSettings(WorkDevMode* w, HANDLE printer, const char16_t* printerName) {
  // Zeroed first, so a stored block shorter than ours leaves zeros behind it and the ownership
  // check never reads leftovers.
  std::memset(&w->docDMode, 0, sizeof w->docDMode);
  bool complete = false;
  const std::vector<uint8_t> info = PrinterInfo2(printer);
  const auto* pi = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  if (pi && pi->pDevMode) {
    // The copy takes the smaller of the stored length and our structure, since a block from
    // another driver may have any length.
    const size_t n = DevModeBytes(pi->pDevMode);
    std::memcpy(&w->docDMode, pi->pDevMode, n < sizeof w->docDMode ? n : sizeof w->docDMode);
  }
  // The device part is read only behind a document part that is ours. If either is missing, the
  // rebuild below is asked for both.
  if (IsOwnDevMode(&w->docDMode.dmPublic)) {
    // The device part, whole and from one write.
    complete = PrnDev_ReadBlock(printer, &w->devDMode, nullptr) == kPrnDevOk;
  }
  if (complete) {
    if (const ModelContext* ctx = Ctx_Current()) PrnDev_FitOptionChoices(&w->devDMode.devOption, &ctx->defaultDevOption);
    return 1;
  }
  // Missing or damaged: the printer interface module rebuilds them from the
  // model's defaults.
  if (HMODULE ui = LoadSibling(u"VORDEX_C.DLL")) {
    using ResetFn = int(WINAPI*)(WorkDevMode*, HANDLE, LPWSTR);
    if (auto reset = reinterpret_cast<ResetFn>(reinterpret_cast<void*>(GetProcAddress(ui, "_UdcResetSelfDMode"))))
      reset(w, printer, const_cast<LPWSTR>(printerName));
    FreeLibrary(ui);
  }
  // Reached even when the module or its entry could not be had. Whatever the block holds then goes
  // on, and Pdev_ValidateSettings later repairs the resolution, paper, scale and copies.
  w->docDMode.dwMagic = kDocDModeMagic;
  OEMDev_SetChecksum(&w->docDMode.oemDev);
  return 1;
}

// A public field counts only when its dmFields bit is set; otherwise the stored value stays. The
// order matters at the end: FitResolution needs the final paper and the final resolution, and the
// public part is written last so that it mirrors what was chosen.
void Pdev_MergePublicDevMode(WorkDevMode* w, const DEVMODEW* dm, HANDLE printer, const char16_t* printerName) {
  OEMDEV& s = w->docDMode.oemDev;
  const CmnDevCap* cap = Cap();
  const DWORD f = dm->dmFields;

  // A spreadsheet job keeps its own duplex setting when the user asked so.
  bool ignoreDuplex = false;
  if (Dm_GetUserExcelJobCtrl(printer, printerName) != 0) {
    char16_t host[16] = {};
    // The name field need not end in a zero, so it goes through a local copy whose last character
    // is forced to one.
    std::memcpy(host, s.szHostExeName, sizeof s.szHostExeName);
    host[15] = u'\0';
    ignoreDuplex = Host_IsSpreadsheet(host, 15);
  }

  if ((f & DM_ORIENTATION) && (dm->dmOrientation == 1 || dm->dmOrientation == 2))
    s.nOrientation = static_cast<BYTE>(dm->dmOrientation);

  // An unchanged standard code is skipped and keeps its stored size and margins. The user size
  // passes even when the code is the same, because its extent may differ.
  if ((f & DM_PAPERSIZE) && (dm->dmPaperSize != s.nPaperSize || dm->dmPaperSize == kPaperUserSize)) {
    const int32_t code = dm->dmPaperSize;
    const int32_t i = Pdev_FindPaper(code);
    if (i >= 0) {
      const DevCapPaperSize& e = cap->pPaperSize[i];
      if (code == kPaperUserSize) {
        // A custom size needs a real extent; one without keeps the paper.
        if ((f & DM_PAPERWIDTH) && (f & DM_PAPERLENGTH) && dm->dmPaperWidth > 0 && dm->dmPaperLength > 0) {
          int32_t width = dm->dmPaperWidth;
          if (cap->nCapCustomPaperType == 2) {
            // Only the width is held to the machine's printable width. A limit of 2970 turns 3200
            // into 2970; a limit of 0 or less means none is known.
            const int32_t limit = Pdev_ReadPrintableWidth(&w->devDMode.devOption);
            if (limit > 0 && width > limit) width = limit;
          }
          SetPaperFromEntry(s, e);
          s.nPaperSize = static_cast<SHORT>(code);
          s.sizPaper.cx = static_cast<SHORT>(width > 0x7FFF ? 0x7FFF : width);
          s.sizPaper.cy = dm->dmPaperLength;
        }
      } else {
        s.nPaperSize = static_cast<SHORT>(code);
        SetPaperFromEntry(s, e);
      }
    } else if (code & kPaperFormBit) {
      // A device paper the model's table lacks: its size comes from the
      // device module's list, its margins from the custom size's entry.
      int16_t size[2] = {};
      // If the device module does not list the code, or lists it without an extent, the job keeps
      // the paper it had.
      if (Pdev_GetDevicePaperSize(w, printerName, code, size) && size[0] > 0 && size[1] > 0) {
        const int32_t user = Pdev_FindPaper(kPaperUserSize);
        if (user >= 0) SetPaperFromEntry(s, cap->pPaperSize[user]);
        s.nPaperSize = static_cast<SHORT>(code);
        s.sizPaper.cx = size[0];
        s.sizPaper.cy = size[1];
        // The paper geometry reads a form's size from the server paper.
        s.sizServerPaper = s.sizPaper;
      }
    }
  }

  if (f & DM_MEDIATYPE) {
    // A media type the model does not list is ignored and the stored one stays.
    ForEach(cap ? cap->pMediaType2 : nullptr, [&](const DevCapMediaType& m) {
      if (m.h.nValue != static_cast<LONG>(dm->dmMediaType)) return true;
      s.nMediaType = static_cast<SHORT>(dm->dmMediaType);
      return false;
    });
  }

  if (f & DM_COPIES) {
    const int32_t max = Cap_GetCopiesLimit();
    const int32_t c = dm->dmCopies;
    // A collated job is held to the range, an uncollated one falls back to a single copy when
    // outside it. With a limit of 99, a request for 150 gives 99 collated and 1 uncollated.
    if (s.bCollate)
      s.nCopies = static_cast<WORD>(c < 1 ? 1 : c > max ? max : c);
    else
      s.nCopies = static_cast<WORD>(c >= 1 && c <= max ? c : 1);
  }

  // Duplex: a booklet (or perfect binding) keeps its two-sided layout and
  // only turns its binding to the request's orientation; other settings
  // take the request and the binding that suits it.
  const bool booklet = BookletCase(s, cap);
  if ((f & DM_DUPLEX) && !ignoreDuplex) {
    // Any value but the two duplex kinds is taken as one-sided. nDuplex only tells one side (1)
    // from two (2), so the edge travels separately in `direction`: DMDUP_HORIZONTAL gives
    // direction 3 and d 2.
    const int direction = (dm->dmDuplex == DMDUP_VERTICAL || dm->dmDuplex == DMDUP_HORIZONTAL) ? dm->dmDuplex : 1;
    const BYTE d = direction == 1 ? 1 : 2;
    if (booklet) {
      if (d == 1) s.nDuplex = 1;
      else Binding_FlipForOrientation(&s, dm->dmOrientation);
    } else if (s.nDuplex != 3 && s.nDuplex != 4) {
      s.nDuplex = d;
      // A model with bCapBindingEdge has its binding set for one-sided requests as well; on others
      // only a two-sided request touches it.
      if (cap && cap->bCapBindingEdge) Binding_FromDuplexKind(&s, direction);
      else if (d == 2) Binding_FromDuplexDirection(&s, *dm);
    }
  } else if (booklet) {
    // Also reached when a spreadsheet's duplex request is ignored. The orientation merged above is
    // used here, not the raw request.
    Binding_FlipForOrientation(&s, s.nOrientation);
  }

  if ((f & DM_PRINTQUALITY) || (f & DM_YRESOLUTION)) {
    // Either flag opens the search, but both values must match one entry. A pair the model does
    // not offer leaves the stored resolution in place.
    ForEach(Resolutions(), [&](const DevCapResolution& r) {
      if (r.wResolutionX == static_cast<WORD>(dm->dmPrintQuality) &&
          r.wResolutionY == static_cast<WORD>(dm->dmYResolution)) {
        s.nResoH = static_cast<SHORT>(r.wResolutionX);
        s.nResoV = static_cast<SHORT>(r.wResolutionY);
        s.nResoHV = static_cast<SHORT>(r.wResolution3);
      }
      return true;
    });
  }

  if ((f & DM_COLLATE) && dm->dmCollate == 1) s.bCollate = 1;

  // An output paper that follows the input paper cannot follow one the
  // device does not print: it takes the model's default paper instead.
  if ((s.nOutPaperSize == kOutPaperSameAsIn2 || s.nOutPaperSize == kOutPaperFolded) && !OutputPaperPrintable(s)) {
    const int32_t def = Job_DefaultPaperCode();
    const int32_t i = def > 0 ? Pdev_FindPaper(def) : -1;
    if (i >= 0) {
      s.nOutPaperSize = static_cast<SHORT>(def);
      s.sizOutPaper.cx = static_cast<SHORT>(cap->pPaperSize[i].nPaperWidth);
      s.sizOutPaper.cy = static_cast<SHORT>(cap->pPaperSize[i].nPaperLength);
      if (s.bScaleAuto) {
        // The new output size must already be in the settings, because the fit is computed from
        // them. Without a fit the old scale stays.
        const int32_t fit = Pdev_CalcFitScale(s);
        if (fit > 0) s.nScale = static_cast<SHORT>(fit > 0x7FFF ? 0x7FFF : fit);
      }
    }
  }

  FitResolution(s);
  Pdev_SyncPublicDevMode(w, printerName);
}

// Data goes one way, from the private settings to the public part. dmFields is left as it is, and
// its DM_DUPLEX bit decides whether dmDuplex is written at all.
void Pdev_SyncPublicDevMode(WorkDevMode* w, const char16_t* printerName) {
  DEVMODEW& dm = w->docDMode.dmPublic;
  const OEMDEV& s = w->docDMode.oemDev;
  const CmnDevCap* cap = Cap();
  CopyName(dm.dmDeviceName, 32, printerName, u',');
  dm.dmOrientation = s.nOrientation;
  dm.dmPaperSize = s.nPaperSize;
  dm.dmPaperLength = s.sizPaper.cy;
  dm.dmPaperWidth = s.sizPaper.cx;
  dm.dmScale = 100;
  dm.dmCopies = static_cast<short>(s.nCopies);
  dm.dmDefaultSource = s.nDefaultSource;
  dm.dmPrintQuality = s.nResoH;
  dm.dmYResolution = s.nResoV;
  // In the public field 1 is monochrome and 2 is colour. The job's own colour mode is consulted
  // only when the model reports 3 and offers a colour setting; every remaining case reports
  // colour.
  if (cap && cap->byDevInfo_dmColor == 2)
    dm.dmColor = 1;
  else if (cap && cap->byDevInfo_dmColor == 3 && cap->nCapDlg_ColorSetting != 0)
    dm.dmColor = s.nColorMode == 1 ? 1 : 2;
  else
    dm.dmColor = 2;
  dm.dmTTOption = 1;
  dm.dmICMMethod = 1;
  dm.dmICMIntent = 2;
  dm.dmMediaType = static_cast<DWORD>(s.nMediaType);
  if (dm.dmFields & DM_DUPLEX) dm.dmDuplex = DMode_PublicDuplex(&s, cap && cap->bCapBindingEdge, dm.dmDuplex);
  const int32_t i = Pdev_FindPaper(s.nPaperSize);
  if (i >= 0) CopyName(dm.dmFormName, 32, cap->pPaperSize[i].szDisplay, u'\0');
}

// Answers how many groups of values were replaced, 0 when all could stay. Resolution and paper are
// repaired before the closing FitResolution, which needs valid numbers for both; a change made by
// that last step is not counted.
int32_t Pdev_ValidateSettings(WorkDevMode* w) {
  OEMDEV& s = w->docDMode.oemDev;
  ModelContext* ctx = Ctx();
  const OEMDEV* def = ctx ? &ctx->defaultOEMDEV : nullptr;
  int32_t replaced = 0;

  if (s.nOrientation != 1 && s.nOrientation != 2) {
    s.nOrientation = 1;
    ++replaced;
  }
  // The resolution must be one the model offers (any positive one when the
  // model lists none).
  bool offered = false, anyListed = false;
  ForEach(Resolutions(), [&](const DevCapResolution& r) {
    anyListed = true;
    if (r.wResolutionX == static_cast<WORD>(s.nResoH) && r.wResolutionY == static_cast<WORD>(s.nResoV))
      offered = true;
    return !offered;
  });
  if (s.nResoH <= 0 || s.nResoV <= 0 || (anyListed && !offered)) {
    const DevCapResolution* pick = nullptr;
    // The first entry is held as a fallback until the one with the model's default resolution
    // turns up, so any non-empty list yields a pick. Only an empty one leads to the fixed 600.
    ForEach(Resolutions(), [&](const DevCapResolution& r) {
      if (!pick) pick = &r;
      if (def && r.wResolutionX == def->nResoH && r.wResolutionY == def->nResoV) {
        pick = &r;
        return false;
      }
      return true;
    });
    if (pick) {
      TakeResolution(s, *pick);
    } else {
      s.nResoH = s.nResoV = s.nResoHV = 600;
    }
    ++replaced;
  }
  if (s.nResoHV <= 0) s.nResoHV = s.nResoH;

  // A paper needs a real extent and margins that leave a printable area.
  const bool sizeBad = s.sizPaper.cx <= 0 || s.sizPaper.cy <= 0;
  // Margins that use up the paper are bad too: 1000 left and 1100 right on a width of 2100 leave
  // nothing to print on.
  const bool marginBad = s.rcMargin.left < 0 || s.rcMargin.top < 0 || s.rcMargin.right < 0 ||
                         s.rcMargin.bottom < 0 || s.rcMargin.left + s.rcMargin.right >= s.sizPaper.cx ||
                         s.rcMargin.top + s.rcMargin.bottom >= s.sizPaper.cy;
  if (sizeBad || marginBad) {
    const int32_t i = Pdev_FindPaper(s.nPaperSize);
    const CmnDevCap* cap = Cap();
    // A bad size is replaced from the paper's table entry, then from the model's default, then by
    // A4. A good size with bad margins keeps its paper and loses only the margins.
    if (sizeBad && i >= 0 && cap->pPaperSize[i].nPaperWidth > 0 && cap->pPaperSize[i].nPaperLength > 0) {
      SetPaperFromEntry(s, cap->pPaperSize[i]);
    } else if (sizeBad && def && def->sizPaper.cx > 0 && def->sizPaper.cy > 0) {
      s.nPaperSize = def->nPaperSize;
      s.sizPaper = def->sizPaper;
      s.rcMargin = def->rcMargin;
    } else if (sizeBad) {
      s.nPaperSize = 9;  // A4
      s.sizPaper.cx = 2100;
      s.sizPaper.cy = 2970;
      s.rcMargin = OemRect16{};
    } else {
      s.rcMargin = OemRect16{};
    }
    // Margins just taken from the table or the defaults may themselves leave no printable area, so
    // they are tested again.
    if (s.rcMargin.left + s.rcMargin.right >= s.sizPaper.cx || s.rcMargin.top + s.rcMargin.bottom >= s.sizPaper.cy)
      s.rcMargin = OemRect16{};
    ++replaced;
  }
  if (s.nScale < 1 || s.nScale > 1000) {
    s.nScale = 100;
    ++replaced;
  }
  if (s.nCopies < 1) {
    s.nCopies = 1;
    ++replaced;
  }
  if (s.nNup > 16) {
    s.bNup = 0;
    s.nNup = 0;
    ++replaced;
  }
  FitResolution(s);
  return replaced;
}

// A record that cannot be read counts as not fixed.
int32_t Pdev_IsOutputMethodFixed(HANDLE printer) {
  FixSettingRecord fixed;
  if (!FixSetting_Read(printer, &fixed)) return 0;
  return FixSetting_IsFixed(&fixed, "OutputMethod") ? 1 : 0;
}

int32_t Pdev_IsFixedSecurePrint(const CmnDevCap* cap, const DevOption* devOption, const void* optionTable,
                                HANDLE printer) {
  return Opt_IsFixSecurePrintFor(cap, devOption, static_cast<const DeviceOptionEntry*>(optionTable), printer);
}

void Pdev_DropOptionForbidden(WorkDevMode* w, void* perPageList) {
  // Settings stored before the printer's options changed meet the rules of
  // the options as they are now: the job gives up what the sheet would, in
  // its settings and in the entries of its per-page list.
  const ModelContext* ctx = Ctx_Current();
  if (!w || !ctx || !ctx->constraintItemTable) return;
  auto* area = static_cast<PageWorkArea*>(std::calloc(1, sizeof(PageWorkArea)));
  if (!area) return;
  // The work area only borrows the list, in its first slot, and is freed alone afterwards. The
  // list stays with the caller.
  area->apPerPageList[0] = perPageList;
  const CstPage job{nullptr, &w->docDMode.oemDev, &w->devDMode.devOption, area, 1, nullptr, nullptr};
  Cst_DropOptionForbiddenSettings(&job, &ctx->defaultOEMDEV, nullptr, 0);
  std::free(area);
}

// Answers 0 only when memory runs out, and then leaves dest untouched. On success the whole block
// is overwritten at once, so the caller never sees half-merged settings.
int32_t Pdev_BuildSettings(WorkDevMode* dest, const DEVMODEW* dm, HANDLE printer, const char16_t* printerName) {
  auto* work = static_cast<WorkDevMode*>(std::calloc(1, sizeof(WorkDevMode)));
  if (!work) return 0;
  Pdev_ReadStoredSettings(work, printer, printerName);
  if (dm) {
    if (IsOwnDevMode(dm)) {
      const auto* own = reinterpret_cast<const DocDMode*>(dm);
      // Only the document's private settings come from the application; the device part stays as
      // read for this printer. The public fields still go through the merge below, so values the
      // application changed there override its private ones.
      std::memcpy(&work->docDMode.oemDev, &own->oemDev, sizeof own->oemDev);
      std::memcpy(&work->docDMode.dwMagic, &own->dwMagic, 8);
      // The application's settings may come from a printer of another
      // model: what this model does not offer takes its own value, as the
      // sheet fits a favourite.
      Import_FitListValues(&work->docDMode.oemDev);
    }
    Pdev_MergePublicDevMode(work, dm, printer, printerName);
  }
  OEMDEV& s = work->docDMode.oemDev;
  // Secure print without an identity cannot be released at the device.
  const DevOption& opt = work->devDMode.devOption;
  // Offset 770 is where the user-setting identity starts, the same one DrvResetPDEV carries over.
  // Two zero bytes there mean it is empty.
  const auto* oem = reinterpret_cast<const uint8_t*>(&s);
  if (s.nOutputMethod == 3 && !opt.FixSecurePrint && !opt.PopupUserSettingDlg && oem[770] == 0 && oem[771] == 0)
    s.nOutputMethod = 0;
  // A model that forces secure printing prints every job so, unless the
  // administrator fixed the output method.
  const ModelContext* ctx = Ctx_Current();
  // Stands after the identity test, so a forced model puts 3 back even where that test has just
  // chosen 0.
  if (Pdev_IsFixedSecurePrint(Cap(), &opt, ctx ? ctx->deviceOptionTable : nullptr, printer)) s.nOutputMethod = 3;
  Pdev_DropOptionForbidden(work, nullptr);
  // Runs after every step that may change a setting, so what is copied out has passed the range
  // checks.
  Pdev_ValidateSettings(work);
  std::memcpy(dest, work, sizeof *dest);
  std::free(work);
  OEMDev_SetChecksum(&dest->docDMode.oemDev);
  return 1;
}

namespace {

// The restriction record: 13 entries of 588 bytes, each with its switch.
constexpr uint32_t kDisableEntries = 13;
constexpr size_t kDisableEntryBytes = 588;
// The switch is the last four bytes of an entry: 584 + 4 = 588. For entry 3 it lies at 3 * 588 +
// 584 = 2348.
constexpr size_t kDisableFlagAt = 584;

}  // namespace

// The record must hold all 13 entries, 7644 bytes, as no length is passed. The settings change
// without a new checksum; DrvResetPDEV sets it right after this call.
int32_t Stamp_ApplyDisableRecord(const void* record, OEMDEV* s) {
  if (!record || !s) return 0;
  const auto* bytes = static_cast<const uint8_t*>(record);
  for (uint32_t i = 0; i < kDisableEntries; ++i) {
    uint32_t flag;
    // Copied out because a plain byte block promises no alignment for a 32-bit read.
    std::memcpy(&flag, bytes + i * kDisableEntryBytes + kDisableFlagAt, sizeof flag);
    if (!flag) continue;
    // Entries 1, 2, 4, 6 and 10 to 12 change nothing here even when switched on, and 7 and 8 share
    // one overlay setting.
    switch (i) {
      case 0: s->bWmk = 0; break;
      case 3: s->bCopyProtect = 0; break;
      case 5:
        if (IsUITypeEnabled("OTHERTAB_ENABLE")) s->bPPTRmvWhiteBkg = 0;
        break;
      case 7:
      case 8: s->nOverlay_Switch_op = 0; break;
      case 9: s->CoverMFP.bUsePerPageSet = 0; break;
      default: break;
    }
  }
  return 1;
}

}  // namespace vx::render
