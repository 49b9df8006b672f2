// The device part's defaults and the correspondence between the public
// DEVMODE fields and the private settings: reset, update (private to public)
// and merge (an application's public fields into the private settings).
#include <cstring>
#include <memory>

#include "context/instances.h"
#include "dd_internal.h"
#include "devmode_rules/binding_rules.h"
#include "devmode_rules/host_rules.h"
#include "devmode_rules/paper_rules.h"
#include "devmode_rules/public_update.h"
#include "locale_defaults/locale_defaults.h"

namespace {

// The colour-information head of every device part.
constexpr DWORD kDevDModeHead[33] = {2,    7,    0,     6810,  3050,  0,     2260,  6550, 0,   1810, 500,
                                     0,    2000, 2450,  0xFFFE, 5210, 2100,  0,     4750, 5100, 0,   3324,
                                     3474, 10000, 10000, 10000, 10000, 1422, 952,   787,  495,  324,  248};
// 33 entries of 4 bytes make 132. DD_ResetDevDMode copies this many bytes into adwHead, so a lost
// or added entry has to stop the build.
static_assert(sizeof(kDevDModeHead) == 132);

// Reads whichever model is selected at the moment, so a selection has to come first. The result
// can be null, and callers test it before using it.
const CmnDevCap* Cap() { return Ctx_Current()->devCap; }

// The printer's model: by name, else by the handle in the slot.
void SelectFor(const OEMDEV* priv, const char16_t* printerName) {
  // A given name wins over the handle. With neither, the selection still runs by name, with a null
  // name.
  if (printerName || !priv || !priv->hPrinter) Inst_SelectByPrinterName(1, printerName);
  else Inst_SelectByPrinterHandle(priv->hPrinter);
}

// The printer for a per-user setting: the handle slot, else the name.
int32_t ExcelJobCtrlOf(const OEMDEV* priv, const char16_t* printerName) {
  // Here the handle wins and the name counts only when the slot is empty, the reverse of
  // SelectFor.
  return Dm_GetUserExcelJobCtrl(priv->hPrinter, priv->hPrinter ? nullptr : printerName);
}

// True when the host is a spreadsheet and the user's setting is 1. The update and the merge then
// keep the application's duplex out of the private settings. The setting is looked up only for a
// spreadsheet host.
bool SpreadsheetRule(const OEMDEV* priv, const char16_t* printerName) {
  return Host_IsSpreadsheet(priv->szHostExeName, 15) && ExcelJobCtrlOf(priv, printerName) == 1;
}

// A public part that holds only what the caller's DEVMODE really has: fields
// past its dmSize are absent.
DEVMODEW PublicPartOf(const DEVMODEW* src) {
  // Zeroed first, so what the caller's block does not reach reads as 0.
  DEVMODEW d{};
  size_t n = src->dmSize;
  if (n > sizeof d) n = sizeof d;
  // A block that ends before the end of dmFields has no usable flags. The all-zero result makes
  // the merge take no field from it.
  if (n < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return d;
  memcpy(&d, src, n);
  struct FieldEnd {
    DWORD bit;
    size_t end;
  };
  // Each end is the offset just past the field's last byte: 2 bytes for the short fields, 4 for
  // dmMediaType. A field that the merge reads under its flag needs a row here.
  static const FieldEnd kEnds[] = {
      {DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation) + 2}, {DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize) + 2},
      {DM_PAPERLENGTH, offsetof(DEVMODEW, dmPaperLength) + 2}, {DM_PAPERWIDTH, offsetof(DEVMODEW, dmPaperWidth) + 2},
      {DM_COPIES, offsetof(DEVMODEW, dmCopies) + 2},           {DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource) + 2},
      {DM_PRINTQUALITY, offsetof(DEVMODEW, dmPrintQuality) + 2}, {DM_COLOR, offsetof(DEVMODEW, dmColor) + 2},
      {DM_DUPLEX, offsetof(DEVMODEW, dmDuplex) + 2},           {DM_YRESOLUTION, offsetof(DEVMODEW, dmYResolution) + 2},
      {DM_COLLATE, offsetof(DEVMODEW, dmCollate) + 2},         {DM_MEDIATYPE, offsetof(DEVMODEW, dmMediaType) + 4},
  };
  // A block that ends right before dmCollate loses DM_COLLATE, and DM_MEDIATYPE too because that
  // field lies further on. A field cut in the middle also counts as absent.
  for (const FieldEnd& f : kEnds)
    if (n < f.end) d.dmFields &= ~f.bit;
  return d;
}

// ---- Layout rules of the merge.
void BindingNormalize(OEMDEV* priv, const DModeSwitches& sw) {
  // Brings nBinding into the set of values that fits the current orientation and page arrangement.
  // Without binding by position, only 14 to 17 survive and the rest becomes automatic.
  const int b = priv->nBinding;
  if (!sw.bindingByPosition) {
    if (b < 14 || b > 17) priv->nBinding = kBindingAuto;
    return;
  }
  const int cls = CmnDevCap_NupClass(priv);
  // From class 6 on, the binding stays as it is.
  if (cls >= 6) return;
  // Classes 1 and 3 swap the roles of the two orientations: orientation 1 with class 1 uses the
  // same map as orientation 2 with class 0.
  const bool turned = cls == 1 || cls == 3;
  const bool s1 = (priv->nOrientation == 1 && turned) || (priv->nOrientation == 2 && !turned);
  if (s1) {
    // Keeps the low bit and moves the value into 2..5: 1 becomes 3 and 6 becomes 4. Values from 8
    // up fall back to 2.
    static const BYTE kMap[8] = {2, 3, 2, 3, 4, 5, 4, 5};
    priv->nBinding = b < 8 ? kMap[b] : 2;
  } else {
    // The counterpart map leads into 0, 1, 6 and 7: 3 becomes 1 and 5 becomes 7. Values from 8 up
    // fall back to 0.
    static const BYTE kMap[8] = {0, 1, 0, 1, 6, 7, 6, 7};
    priv->nBinding = b < 8 ? kMap[b] : 0;
  }
}

// For class 1, layouts 0 and 1 belong to orientation 1, and 2 and 3 to the other. A turn maps 3 to
// 1 and 1 to 3, and unknown values take the first of the pair. Classes 2 to 5 accept 4..7, else 4.
// Other classes are left alone.
void PageLayoutNormalize(OEMDEV* priv) {
  const int cls = CmnDevCap_NupClass(priv);
  BYTE& l = priv->nPageLayout;
  if (cls == 1) {
    if (priv->nOrientation == 1) l = (l == 0 || l == 1) ? l : (l == 3 ? 1 : 0);
    else l = (l == 2 || l == 3) ? l : (l == 1 ? 3 : 2);
  } else if (cls >= 2 && cls <= 5) {
    if (l < 4 || l > 7) l = 4;
  }
}

// Orders 1 and 2 are the portrait pair, 3 and 4 the landscape pair. A turn shifts by two, so 2
// becomes 4 and back again. Other values take the first of the pair.
void BookletOrderNormalize(OEMDEV* priv) {
  BYTE& b = priv->nBookletOrder;
  const bool portrait = priv->nOrientation == 1;
  if (b == 1 || b == 2) b = portrait ? b : BYTE(b + 2);
  else if (b == 3 || b == 4) b = portrait ? BYTE(b - 2) : b;
  else b = portrait ? 1 : 3;
}

// Goes by the effective orientation, not by the stored one as the steps above do. Modes 2 and 3
// pair with 4 and 5, and other modes stay unchanged.
void LayoutModeNormalize(OEMDEV* priv) {
  BYTE& m = priv->nLayoutMode;
  if (CmnDevCap_GetEffectiveOrientation(priv->nOrientation, priv) == 1) {
    if (m == 2) m = 4;
    else if (m == 3) m = 5;
  } else {
    if (m == 4) m = 2;
    else if (m == 5) m = 3;
  }
}

// The paper step of the merge.
void MergePaper(OEMDEV* priv, const DEVMODEW& src, const PaperList& papers, const DModeSwitches& sw) {
  // The row in the paper list. A paper size of 0 means that width and length name the paper, and a
  // size that matches no row falls to the user-defined paper.
  long index;
  if (src.dmPaperSize == 0) {
    index = papers.IndexBySize(src.dmPaperWidth, src.dmPaperLength);
    if (index < 0) index = papers.IndexOf(kPaperUserSize);
  } else {
    index = papers.IndexOf(src.dmPaperSize);
  }
  // A paper this printer does not list leaves all paper settings as they were.
  if (index < 0) return;
  if (src.dmPaperSize != priv->nPaperSize || (src.dmPaperSize == kPaperUserSize && priv->nPaperSize == kPaperUserSize)) {
    priv->nPaperSize = src.dmPaperSize;
    // An id of 0 is not kept: the id of the matching size replaces it, or the user-defined id.
    if (priv->nPaperSize == 0) {
      const long by_size = papers.IndexBySize(src.dmPaperWidth, src.dmPaperLength);
      priv->nPaperSize = static_cast<SHORT>(by_size >= 0 ? papers.At(size_t(by_size)).id : kPaperUserSize);
    }
  }
  const DDPaperEntry& e = papers.At(size_t(index));
  int width = e.width, length = e.length;
  // The user-defined paper takes the caller's size, held within the model's limits. Other papers
  // keep the size of their list row.
  if (priv->nPaperSize == kPaperUserSize) {
    const CustomSizeRange r = Paper_GetCustomSizeRange(Cap());
    width = std::max<int>(r.minWidth, std::min<int>(r.maxWidth, src.dmPaperWidth));
    length = std::max<int>(r.minLength, std::min<int>(r.maxLength, src.dmPaperLength));
    // The inch pair is derived anew only when the millimetre pair changes, so an unchanged size
    // keeps the inches already stored.
    if (width != priv->sizInUserDefPaperMM.cx || length != priv->sizInUserDefPaperMM.cy) {
      priv->sizInUserDefPaperMM.cx = static_cast<SHORT>(width);
      priv->sizInUserDefPaperMM.cy = static_cast<SHORT>(length);
      // Sizes are tenths of a millimetre, 254 to the inch, and adding 127 rounds to nearest. A
      // width of 2100 gives 8268 at scale 1000 and 827 at scale 100.
      const int scale = sw.inchUnit ? 1000 : 100;
      priv->sizInUserDefPaperIN.cx = (width * scale + 127) / 254;
      priv->sizInUserDefPaperIN.cy = (length * scale + 127) / 254;
    }
  }
  priv->rcMargin.left = static_cast<SHORT>(e.margins[0]);
  priv->sizPaper.cx = static_cast<SHORT>(width);
  priv->rcMargin.top = static_cast<SHORT>(e.margins[1]);
  priv->sizPaper.cy = static_cast<SHORT>(length);
  priv->rcMargin.right = static_cast<SHORT>(e.margins[2]);
  priv->rcMargin.bottom = static_cast<SHORT>(e.margins[3]);
  // Ids with the form bit also record their size in the server paper.
  if (priv->nPaperSize & kPaperFormBit) {
    priv->sizServerPaper.cx = static_cast<SHORT>(width);
    priv->sizServerPaper.cy = static_cast<SHORT>(length);
  }
  // The fit zoom is worked out from priv, so the new paper size and margins have to be stored by
  // now.
  if (priv->bScaleAuto) priv->nScale = static_cast<SHORT>(CmnDevCap_GetFitZoom(priv));
  // An output paper that follows the input takes over the new size, while a separately chosen one
  // keeps its own.
  if (priv->nOutPaperSize == kOutPaperSameAsIn || priv->nOutPaperSize == kOutPaperSameAsIn2)
    priv->sizOutPaper = priv->sizPaper;
}

}  // namespace

// The model is selected first because the default options come from its context. A null dev still
// answers 1, with only the selection done.
int32_t DD_ResetDevDMode(DevDMode* dev, const char16_t* printerName) {
  Inst_SelectByPrinterName(1, printerName);
  if (!dev) return 1;
  memset(dev, 0, sizeof *dev);
  memcpy(dev->adwHead, kDevDModeHead, sizeof kDevDModeHead);
  memcpy(&dev->devOption, &Ctx_Current()->defaultDevOption, sizeof dev->devOption);
  return 1;
}

// Fills the private settings from the model's defaults, then the mono rule, then a stored preset,
// each over the last. The public fields are derived from the result at the end.
int32_t DD_ResetDocDMode(DEVMODEW* dm, OEMDEV* priv, const char16_t* printerName) {
  SelectFor(priv, printerName);
  if (priv) {
    ModelContext* ctx = Ctx_Current();
    // The copies below overwrite the whole structure, hPrinter included, so the caller's handle is
    // saved here and put back after them.
    HANDLE slot = priv->hPrinter;
    // The defaults take the user's country paper and units again, as the UI
    // module's do, so both modules hand out the same defaults.
    Qmd_ReloadCapabilityDefaults();
    memcpy(priv, &ctx->defaultOEMDEV, sizeof *priv);
    Prn_ApplyMonoDefaults(priv, slot, slot ? nullptr : printerName);
    HANDLE printer = nullptr;
    // The preset is reached by name only. Without a name, or when the printer does not open, the
    // defaults stand.
    if (printerName && OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) {
      auto preset = std::make_unique<OEMDEV>();
      DWORD type = 0, got = 0;
      // A one-time preset replaces the defaults when it is a whole section of
      // this model.
      if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), &type, reinterpret_cast<LPBYTE>(preset.get()),
                          sizeof(OEMDEV), &got) == ERROR_SUCCESS &&
          got == sizeof(OEMDEV) && preset->dwSize2 == kOemDevSize &&
          memcmp(preset->szModelName, ctx->defaultOEMDEV.szModelName, sizeof preset->szModelName) == 0)
        memcpy(priv, preset.get(), sizeof *priv);
      ClosePrinter(printer);
    }
    priv->hPrinter = slot;
  }
  // With no private part there is nothing to derive the public fields from, so dm is left
  // untouched, yet the answer is still 1.
  if (dm && priv) DD_UpdateCmnDModeArea(dm, priv, nullptr, printerName);
  return 1;
}

// Rewrites the public fields from the private settings. It answers 0 when either part is missing,
// though the model has been selected by then.
int32_t DD_UpdateCmnDModeArea(DEVMODEW* dm, OEMDEV* priv, const DevDMode* dev, const char16_t* printerName) {
  SelectFor(priv, printerName);
  if (!dm || !priv) return 0;
  // The name is cut to 31 characters, and the cleared array supplies the terminator. Without a
  // name, the device name already in dm stays.
  if (printerName) {
    memset(dm->dmDeviceName, 0, sizeof dm->dmDeviceName);
    size_t n = 0;
    while (n < 31 && printerName[n]) ++n;
    memcpy(dm->dmDeviceName, printerName, n * sizeof(char16_t));
  }
  const CmnDevCap* cap = Cap();
  const DModeSwitches sw = DMode_Switches(cap);
  const PaperList papers(priv, dev, nullptr);
  const long index = papers.IndexOf(priv->nPaperSize);

  DevMode_CopyPageFields(dm, priv);

  // Only kind 3 looks at the user's colour mode, and it reports monochrome only when the colour
  // device flag is set and the mode is 1. Without a capability block the answer is colour.
  if (!cap) dm->dmColor = DMCOLOR_COLOR;
  else if (cap->byDevInfo_dmColor == 2) dm->dmColor = DMCOLOR_MONOCHROME;
  else if (cap->byDevInfo_dmColor == 3)
    dm->dmColor = !cap->bDevInfo_ColorDevice ? DMCOLOR_COLOR : (priv->nColorMode == 1 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
  else dm->dmColor = DMCOLOR_COLOR;

  if (SpreadsheetRule(priv, printerName)) {
    // For a spreadsheet host from major version 14 on, the public duplex is forced to simplex. For
    // an earlier one it keeps the value it has.
    if (priv->dwHostMajorVersion >= 14 && dm->dmDuplex != DMDUP_SIMPLEX) dm->dmDuplex = DMDUP_SIMPLEX;
  } else {
    dm->dmDuplex = DMode_PublicDuplex(priv, sw.duplexMapping != 0, dm->dmDuplex);
  }
  dm->dmYResolution = priv->nResoV;
  // Other font settings leave dmTTOption unchanged.
  if (priv->nTTFont == 0) dm->dmTTOption = DMTT_SUBDEV;
  else if (priv->nTTFont == 1) dm->dmTTOption = DMTT_DOWNLOAD;
  dm->dmMediaType = static_cast<DWORD>(static_cast<LONG>(priv->nMediaType));
  dm->dmFields |= DM_COLLATE;
  // Cleared before the copy, so a shorter name leaves no tail of the former one. At most 31
  // characters are taken.
  memset(dm->dmFormName, 0, sizeof dm->dmFormName);
  if (index >= 0) {
    const DDPaperEntry& e = papers.At(size_t(index));
    size_t n = 0;
    while (n < 31 && e.name[n]) ++n;
    memcpy(dm->dmFormName, e.name, n * sizeof(char16_t));
  } else {
    // A paper outside the list has no name to give, so the flag goes off with the emptied field.
    dm->dmFields &= ~DWORD(DM_FORMNAME);
  }
  return 1;
}

// Takes the fields the application flagged into priv, brings dependent settings back in line, then
// rebuilds dm from priv. A request the model does not offer is dropped, so dm ends up showing what
// is really in force.
int32_t DD_MergeDMode(DEVMODEW* dm, OEMDEV* priv, const DEVMODEW* srcIn, const char16_t* printerName,
                      const DevOption* opt) {
  SelectFor(priv, printerName);
  if (!dm || !priv || !srcIn) return 0;
  // This copy is taken before anything is written, so srcIn may be the same block as dm.
  const DEVMODEW src = PublicPartOf(srcIn);
  const DWORD f = src.dmFields;
  const CmnDevCap* cap = Cap();
  const DModeSwitches sw = DMode_Switches(cap);
  // Paper lookups see the printer's form permission through a device part
  // that holds the given options.
  auto local = std::make_unique<DevDMode>();
  if (opt) memcpy(&local->devOption, opt, sizeof *opt);

  // Orientation goes first because the binding and layout steps below depend on it.
  if ((f & DM_ORIENTATION) && (src.dmOrientation == 1 || src.dmOrientation == 2))
    priv->nOrientation = static_cast<BYTE>(src.dmOrientation);
  if (f & DM_PAPERSIZE) {
    const PaperList papers(priv, local.get(), nullptr);
    MergePaper(priv, src, papers, sw);
  }
  // The table ends at an empty keyword. A media type that the model does not list is ignored, and
  // so is an unknown tray further down.
  if ((f & DM_MEDIATYPE) && cap && cap->pMediaType2)
    for (const DevCapMediaType* m = cap->pMediaType2; m->h.szKeyword[0]; ++m)
      if (static_cast<DWORD>(m->h.nValue) == src.dmMediaType) {
        priv->nMediaType = static_cast<SHORT>(m->h.nValue);
        break;
      }
  if (f & DM_COPIES) {
    int copies = src.dmCopies;
    // With a limit of 999, 1500 becomes 999. A limit of 0 means no upper bound, and counts below 1
    // become 1.
    if (cap && cap->wCopiesMax && copies > cap->wCopiesMax) copies = cap->wCopiesMax;
    priv->nCopies = static_cast<WORD>(copies < 1 ? 1 : copies);
  }
  if ((f & DM_DEFAULTSOURCE) && cap && cap->pInTray)
    for (const DevCapInTray* t = cap->pInTray; t->h.szKeyword[0]; ++t)
      if (t->h.nValue == src.dmDefaultSource) {
        priv->nDefaultSource = static_cast<SHORT>(t->h.nValue);
        break;
      }
  if ((f & (DM_PRINTQUALITY | DM_YRESOLUTION)) && cap && cap->pResolution) {
    for (const DevCapResolution* r = cap->pResolution; r->h.szKeyword[0]; ++r) {
      // Either flag opens this step, but both numbers have to match the same row.
      if (r->wResolutionX != src.dmPrintQuality || r->wResolutionY != src.dmYResolution) continue;
      // Already at this resolution: the private values stay, byResolution among them.
      if (priv->nResoH == src.dmPrintQuality && priv->nResoV == src.dmYResolution) break;
      priv->nResoH = static_cast<SHORT>(r->wResolutionX);
      priv->nResoV = static_cast<SHORT>(r->wResolutionY);
      priv->nResoHV = static_cast<SHORT>(r->wResolution3);
      // Without a break, the last row with this pair decides byResolution.
      for (const DevCapResolution* q = cap->pResolution; q->h.szKeyword[0]; ++q)
        if (q->wResolutionX == r->wResolutionX && q->wResolutionY == r->wResolutionY)
          priv->byResolution = static_cast<BYTE>(q->h.nValue);
    }
  }
  if ((f & DM_COLOR) && cap && cap->byDevInfo_dmColor == 3 && cap->pSelectColor) {
    // Finds the first row whose value is 1, the monochrome mode, or the first row with another
    // value. Null means the model has no such row.
    auto first = [&](bool want_one) -> const DevCapSelectColor* {
      for (const DevCapSelectColor* c = cap->pSelectColor; c->h.szKeyword[0]; ++c)
        if ((c->h.nValue == 1) == want_one) return c;
      return nullptr;
    };
    if (src.dmColor == DMCOLOR_COLOR) {
      // On a monochrome driver a request for colour still gives mode 1. Elsewhere it only lifts
      // mode 1, so a colour mode the user picked is kept.
      if (Prn_IsMonoDriver(priv->hPrinter, priv->hPrinter ? nullptr : printerName)) priv->nColorMode = 1;
      else if (priv->nColorMode == 1)
        if (const DevCapSelectColor* c = first(false)) priv->nColorMode = static_cast<BYTE>(c->h.nValue);
    } else if (src.dmColor == DMCOLOR_MONOCHROME && priv->nColorMode != 1) {
      if (const DevCapSelectColor* c = first(true)) priv->nColorMode = static_cast<BYTE>(c->h.nValue);
    }
  }
  // Both flags are worked out before the duplex step, which may change nDuplex.
  const bool booklet = (priv->nDuplex == 3 || priv->nDuplex == 4) && !sw.bookletLayout;
  const bool perfect = sw.perfectBinding && priv->bMusenToji;
  if (SpreadsheetRule(priv, printerName)) {
    // The application's duplex is ignored under this rule, and only the binding follows the
    // orientation.
    if (booklet || perfect) Binding_FlipForOrientation(priv, priv->nOrientation);
  } else if (f & DM_DUPLEX) {
    // The public value 3 gives d = 3 and t = 2: nDuplex stores just one or two sides, and the
    // direction goes into the binding. Values other than 2 and 3 count as simplex.
    const int d = (src.dmDuplex == 2 || src.dmDuplex == 3) ? src.dmDuplex : 1;
    const int t = d == 1 ? 1 : 2;
    if (booklet || perfect) {
      // Simplex ends the booklet, while a two-sided request keeps it and turns only the binding.
      if (d == 1) priv->nDuplex = 1;
      else Binding_FlipForOrientation(priv, src.dmOrientation);
    } else if (priv->nDuplex != 3 && priv->nDuplex != 4) {
      // Reached without booklet or perfect binding. With the booklet layout switch on, duplex 3
      // and 4 do not get here and stay.
      priv->nDuplex = static_cast<BYTE>(t);
      if (sw.bindingByPosition) Binding_FromDuplexKind(priv, d);
      else if (d != 1) Binding_FromDuplexDirection(priv, src);
    }
  }
  // Collation goes straight into the public part, and values other than 0 and 1 leave dm as it
  // was.
  if ((f & DM_COLLATE) && (src.dmCollate == 0 || src.dmCollate == 1)) dm->dmCollate = src.dmCollate;
  // The four rules read the orientation and page arrangement, so they run after the fields above
  // are settled.
  BindingNormalize(priv, sw);
  PageLayoutNormalize(priv);
  BookletOrderNormalize(priv);
  LayoutModeNormalize(priv);
  // Passes the same device part as the paper step, so both lookups see the same form permission.
  return DD_UpdateCmnDModeArea(dm, priv, local.get(), printerName);
}
