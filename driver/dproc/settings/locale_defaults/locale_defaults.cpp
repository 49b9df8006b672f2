/*
 * Fills a sheet's default records from values stored with the printer, or from the current model
 * context when no usable value is stored. For the private section the fallback first writes the
 * locale's paper, margins and units into the context's own defaults, then copies these to the
 * sheet and applies the monochrome rule to the copy. The paper is sought in the country lists
 * first and in the model database's default record second. The context is changed in place, so
 * later readers of its defaults see the adjusted values.
 */
#include "locale_defaults/locale_defaults.h"

#include <cstring>

#include "context/model_context.h"
#include "devmode_rules/public_update.h"
#include "qmd/module_path.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "records/devmode.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

// A decimal number from a locale text, or `fallback`.
int LocaleNumber(LCTYPE type, int fallback) {
  WCHAR text[33] = {};
  if (GetLocaleInfoW(GetUserDefaultLCID(), type, text, 32) <= 0) return fallback;
  text[32] = 0;
  int v = 0;
  bool any = false;
  // The limit is tested before each digit is added, so v ends at 999,999,999 at most and cannot
  // overflow an int.
  for (const WCHAR *p = text; *p >= u'0' && *p <= u'9' && v < 100000000; ++p) {
    v = v * 10 + (*p - u'0');
    any = true;
  }
  // Tells a text that starts with no digit from a real 0.
  return any ? v : fallback;
}

// Entries of the paper list before its end entry.
template <typename Fn>
void ForEachPaper(const CmnDevCap *cap, Fn fn) {
  if (!cap || !cap->pPaperSize) return;
  for (const DevCapPaperSize *p = cap->pPaperSize; p->h.szKeyword[0]; ++p)
    if (!fn(*p)) return;
}

// A keyword may fill all 32 bytes without a terminator. For a shorter text the byte after the
// match must be 0, so "A4" does not match a keyword that merely begins with it.
bool KeywordEquals(const CHAR (&kw)[32], const char *text) {
  return strncmp(kw, text, 32) == 0 && strnlen(text, 33) <= 32 && (strnlen(text, 33) == 32 || kw[strlen(text)] == 0);
}

}  // namespace

int Cmn_GetUserCountryCode() { return LocaleNumber(LOCALE_ICOUNTRY, 0); }

// The fallback of -1 makes an unreadable setting count as metric.
BYTE Cmn_IsUSMeasureLocale() { return LocaleNumber(LOCALE_IMEASURE, -1) == 1 ? 1 : 0; }

LONG Ctx_FindCountryPaperCode(const CmnDevCap *cap, int country) {
  LONG code = -1;
  // 0 marks the end of a country list, so it can't be searched for as a country.
  if (!country) return -1;
  ForEachPaper(cap, [&](const DevCapPaperSize &p) {
    // A list with all 47 places taken has no end mark; the index bound stops it.
    for (int i = 0; i < 47 && p.table[i]; ++i) {
      if (p.table[i] == country) {
        code = p.h.nValue;
        // Stops the walk, so the earlier paper wins: with 44 listed under both A4 and A5, A4 is
        // taken.
        return false;
      }
    }
    return true;
  });
  return code;
}

LONG Qmd_GetDefaultPaperCode(QmdFile *file) {
  if (!file) return -1;
  const DWORD node = Qmd_FindNode(file, "PaperSize");
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  // Node 0 means not found. The descriptor lies at a fixed distance from the node and names the
  // default record by its position, where 0 again means none.
  if (!node || !Qmd_ReadNodeHeader(file, node, &h) || !Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &d))
    return -1;
  QmdPaperSizeRecord r{};
  if (!d.defaultRecord || !Qmd_ReadPaperSizeRecord(file, d.defaultRecord, &r)) return -1;
  return r.paperId > 0 ? r.paperId : -1;
}

const char *Ctx_GetCountryPaperName(const CmnDevCap *cap, QmdFile *file) {
  LONG code = Ctx_FindCountryPaperCode(cap, Cmn_GetUserCountryCode());
  // Also reached when the country could not be read, since country 0 gives -1 above.
  if (code == -1) code = Qmd_GetDefaultPaperCode(file);
  if (code == -1) return "";
  const char *name = "";
  // The code may come from the database, so it still has to be found in the paper list; if it is
  // not there the name stays empty.
  ForEachPaper(cap, [&](const DevCapPaperSize &p) {
    if (p.h.nValue != code) return true;
    name = p.h.szKeyword;
    return false;
  });
  return name;
}

void Ctx_CopyCountryPaperName(CmnDevCap *cap, QmdFile *file, char *keyword, size_t size) {
  if (!keyword || !size) return;
  const char *name = Ctx_GetCountryPaperName(cap, file);
  // The length is bounded because a full keyword has no terminator; a small destination then cuts
  // it further.
  size_t n = strnlen(name, 32);
  if (n > size - 1) n = size - 1;
  memcpy(keyword, name, n);
  keyword[n] = 0;
}

SHORT Ctx_ApplyLocaleDefaults(const CmnDevCap *cap, QmdFile *file) {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return 0;
  OEMDEV &d = ctx->defaultOEMDEV;
  const char *paper = Ctx_GetCountryPaperName(cap, file);
  if (paper[0]) {
    ForEachPaper(cap, [&](const DevCapPaperSize &p) {
      if (!KeywordEquals(p.h.szKeyword, paper)) return true;
      d.nPaperSize = static_cast<SHORT>(p.h.nValue);
      d.sizPaper.cx = static_cast<SHORT>(p.nPaperWidth);
      d.sizPaper.cy = static_cast<SHORT>(p.nPaperLength);
      d.rcMargin.left = static_cast<SHORT>(p.rcMargin[0]);
      d.rcMargin.top = static_cast<SHORT>(p.rcMargin[1]);
      d.rcMargin.right = static_cast<SHORT>(p.rcMargin[2]);
      d.rcMargin.bottom = static_cast<SHORT>(p.rcMargin[3]);
      // The output size follows the new paper only under this output code; with another one it
      // keeps its value.
      if (d.nOutPaperSize == 357) d.sizOutPaper = d.sizPaper;
      d.sizServerPaper = d.sizPaper;
      return false;
    });
  }
  // Outside the paper branch: when no paper was found, the user-defined sizes still follow the
  // size already in the section.
  d.sizInUserDefPaperMM = d.sizPaper;
  d.sizOutUserDefPaperMM = d.sizPaper;
  // The flag chooses the inch resolution: 2100 tenths of a millimetre become 8268 thousandths or
  // 827 hundredths.
  auto toInch = cap && cap->bPaperSizeFigureMFP ? Unit_Mm10ToIn1000Round : Unit_Mm10ToIn100Round;
  d.sizInUserDefPaperIN.cx = toInch(d.sizInUserDefPaperMM.cx);
  d.sizInUserDefPaperIN.cy = toInch(d.sizInUserDefPaperMM.cy);
  d.sizOutUserDefPaperIN.cx = toInch(d.sizOutUserDefPaperMM.cx);
  d.sizOutUserDefPaperIN.cy = toInch(d.sizOutUserDefPaperMM.cy);
  BYTE unit = Cmn_IsUSMeasureLocale();
  d.byUnitInUserDefPaper = unit;
  d.byUnitOutUserDefPaper = unit;
  d.byBindingUnit = unit;
  d.byImageShiftUnit = unit;
  ctx->defaultPaper.paperId = static_cast<uint16_t>(d.nPaperSize);
  return d.nPaperSize;
}

bool Prn_IsSoundOEMDEV(const OEMDEV *o) {
  // The null and header tests come first, so the checksum is worked out only for a record that
  // claims the expected size and version.
  return o && o->dwSize == kOemDevSize && o->dwSignature == kOemDevSignature && o->dwVersion == kOemDevVersion &&
         o->dwSize2 == kOemDevSize && OEMDev_ChecksumValid(o);
}

int Prn_ReadDefaultOEMDEV(HANDLE printer, OEMDEV *destination) {
  // One byte more than the record: a longer value is told from an exact one.
  static_assert(sizeof(OEMDEV) == 8256);
  auto *buffer = static_cast<OEMDEV *>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(OEMDEV)));
  if (!buffer) return 0;
  DWORD type = 0, size = 0;
  DWORD r = GetPrinterDataW(printer, const_cast<LPWSTR>(u"DefaultOEMDEV"), &type, reinterpret_cast<BYTE *>(buffer),
                            sizeof(OEMDEV), &size);
  // A longer value makes the call fail and a shorter one shows in size, so the soundness test sees
  // only a complete record.
  int ok = r == ERROR_SUCCESS && size == sizeof(OEMDEV) && Prn_IsSoundOEMDEV(buffer);
  if (ok && destination) memcpy(destination, buffer, sizeof(OEMDEV));
  HeapFree(GetProcessHeap(), 0, buffer);
  return ok;
}

// Null means that the page has no such area. With neither a stored default nor a current model,
// the area comes back with its former contents.
OEMDEV *Sheet_GetDefaultPrivateDevMode(const CmnDevCap *cap, const PageContext *page, QmdFile *file) {
  OEMDEV *area = Sheet_DefaultPrivateDevModeArea(page);
  if (!area) return nullptr;
  HANDLE printer = Sheet_GetPrinterHandle(page);
  if (Prn_ReadDefaultOEMDEV(printer, area)) return area;
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return area;
  Ctx_ApplyLocaleDefaults(cap, file);
  memcpy(area, &ctx->defaultOEMDEV, sizeof(OEMDEV));
  // Works on the sheet's copy, so the colour mode in the model's defaults stays as it was.
  Prn_ApplyMonoDefaults(area, printer, nullptr);
  return area;
}

namespace {
// The current model's VORDEX_D.QMD beside this module, or null.
QmdFile *OpenModelFile(const ModelContext *ctx) {
  char16_t path[MAX_PATH];
  if (!ctx || !Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.QMD", path, MAX_PATH)) return nullptr;
  char16_t model[64];
  memcpy(model, ctx->instanceName, sizeof model);
  // Forces an end, so a name that fills the array is cut to 63 characters.
  model[63] = 0;
  return Qmd_OpenWhole(path, model, QmdShape::kNodes, nullptr);
}
}  // namespace

OEMDEV *Sheet_InitDefaultPrivateDevMode(const PageContext *page) {
  // Tested here as well, so that no file is opened when there is nothing to fill.
  if (!Sheet_DefaultPrivateDevModeArea(page)) return nullptr;
  ModelContext *ctx = Ctx_Current();
  QmdFile *file = OpenModelFile(ctx);
  // A missing file is passed on as null; the country lists then decide alone.
  OEMDEV *area = Sheet_GetDefaultPrivateDevMode(ctx ? ctx->devCap : nullptr, page, file);
  if (file) Qmd_Close(file);
  return area;
}

void Qmd_ReloadCapabilityDefaults() {
  ModelContext *ctx = Ctx_Current();
  QmdFile *file = OpenModelFile(ctx);
  // Covers a missing context too, because the open answers null for it; ctx can be used below.
  if (!file) return;
  Ctx_ApplyLocaleDefaults(ctx->devCap, file);
  Qmd_Close(file);
}

DevOption *Sheet_LoadDefaultDevOption(const PageContext *page) {
  DevOption *area = Sheet_DefaultDevOptionArea(page);
  if (!area) return nullptr;
  auto *buffer = static_cast<DevOption *>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DevOption)));
  DWORD type = 0, size = 0;
  // A failed allocation takes the same way as a missing or wrongly sized value: the model default
  // is used.
  if (buffer &&
      GetPrinterDataW(Sheet_GetPrinterHandle(page), const_cast<LPWSTR>(u"DefaultDevOption"), &type,
                      reinterpret_cast<BYTE *>(buffer), sizeof(DevOption), &size) == ERROR_SUCCESS &&
      size == sizeof(DevOption)) {
    memcpy(area, buffer, sizeof(DevOption));
  } else if (ModelContext *ctx = Ctx_Current()) {
    memcpy(area, &ctx->defaultDevOption, sizeof(DevOption));
  }
  if (buffer) HeapFree(GetProcessHeap(), 0, buffer);
  return area;
}

namespace {
// Any non-zero value counts as 1; a failed read or a value that is not four bytes long gives dflt.
int PrinterSwitch(HANDLE printer, const WCHAR *name, int dflt) {
  DWORD v = 0, type = 0, size = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE *>(&v), sizeof v, &size) ==
          ERROR_SUCCESS &&
      size == sizeof v)
    return v ? 1 : 0;
  return dflt;
}
}  // namespace

int Prn_GetDefaultExcelJobCtrl(HANDLE printer) {
  // The model's value is fetched before the printer is asked, even if the printer's own then wins.
  return PrinterSwitch(printer, u"DefaultExcelJobCtrl", Ctx_ExcelJobCtrlDefault());
}

int Prn_GetDefaultAuthUseEngine(HANDLE printer) {
  return PrinterSwitch(printer, u"DefaultAuthUseEngine", Ctx_AuthUseEngineDefault());
}
