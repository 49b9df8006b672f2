// The device part of a PDEV: banding parameters, the three default fonts,
// the built-in colour information, and the GDIINFO and DEVINFO GDI gets.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "pdev_internal.h"
#include "page/features/per_page_job.h"
#include "pdev_settings.h"
#include "user_helpers/user_helpers.h"
#include "user_values.h"
#include "windows.h"

namespace vx::render {

namespace {
// Stores the band layout, fonts, resolution and colour data in the PDEV, then turns them into the
// two blocks GDI reads when a device is enabled. Pdev_SetupDevice has to run first, because
// Pdev_FillGdiInfo and Pdev_FillDevInfo build their answers from the fields it writes, along with
// the page geometry and palette set by the enabling code. The two helpers that look at the running
// process and at the user's tab texts serve one decision in Pdev_FillDevInfo: whether GDI may
// journal the job.
struct ColorInformation {
  uint32_t kind;            // 2
  uint32_t htPatternSize;
  uint32_t devicePelsDpi;
  COLORINFO colorInfo;
};
// The block goes into the PDEV and comes back out as raw bytes, so its layout has to stay at 12
// bytes of header plus the 120 of COLORINFO.
static_assert(sizeof(ColorInformation) == 132);
static_assert(sizeof(COLORADJUSTMENT) == 24);
static_assert(sizeof(GDIINFO) == 320 && sizeof(DEVINFO) == 312);

// Copies at most 31 characters into the 32-character field; the clearing beforehand supplies the
// terminator and removes the name left by a copied font.
void SetFace(LOGFONTW& lf, const char16_t* face) {
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  for (size_t i = 0; face[i] && i < 31; ++i) lf.lfFaceName[i] = face[i];
}

// The offset counts bytes from the start of devOption, not 16-bit words, and memcpy lets it be
// read at any alignment.
uint16_t DevOptionU16(const PDEV* pdev, size_t offset) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&pdev->settings.devDMode.devOption) + offset, sizeof v);
  return v;
}
}  // namespace

void Pdev_SetupDevice(PDEV* pdev) {
  const uint8_t* oem = reinterpret_cast<const uint8_t*>(&pdev->settings.docDMode.oemDev);
  // Pdev_ComputeBands tests the low bit: 17 is odd and gives horizontal strips, while 18 and 34
  // are even and give vertical ones, with 34 listing them in reverse.
  const uint32_t order = pdev->devInfo.orientationCode == 1 ? 17 : (oem[8126] == 1 ? 18 : 34);
  // In order: the lowest and highest strip count to try, the stride granule in bytes, the height
  // granule in rows, the strip order, and a switch that forces banding. With both counts at 1 and
  // the switch at 0, the page is drawn as one unbanded surface.
  const uint32_t params[6] = {1, 1, 4, 1, order, 0};
  std::memcpy(pdev->bandParams, params, sizeof params);

  LOGFONTW& def = pdev->devInfoFonts[0];
  std::memset(&def, 0, sizeof def);
  // Twelve points in pixels, rounded up: at 600 dpi (7200 + 71) / 72 gives 100, stored as -100.
  // The minus sign makes GDI match the character height instead of the cell height.
  def.lfHeight = -static_cast<LONG>((12 * pdev->devInfo.resoH + 71) / 72);
  def.lfWeight = 400;
  def.lfCharSet = 128;
  def.lfOutPrecision = 2;
  def.lfClipPrecision = 1;
  def.lfPitchAndFamily = 0x11;
  SetFace(def, u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
  // The other two fonts start as copies, so they keep the height, weight and precisions, and only
  // the character set, pitch and face are replaced.
  pdev->devInfoFonts[1] = def;
  pdev->devInfoFonts[1].lfCharSet = 0;
  pdev->devInfoFonts[1].lfPitchAndFamily = 0x22;
  SetFace(pdev->devInfoFonts[1], u"Helvetica");
  pdev->devInfoFonts[2] = def;
  pdev->devInfoFonts[2].lfCharSet = 0;
  pdev->devInfoFonts[2].lfPitchAndFamily = 0x31;
  SetFace(pdev->devInfoFonts[2], u"Courier");

  pdev->gdiOrientation = pdev->devInfo.orientationCode;
  pdev->resolution[0] = pdev->devInfo.resoH;
  pdev->resolution[1] = pdev->devInfo.resoV;
  pdev->resolution[2] = pdev->devInfo.aspect;
  pdev->copies = pdev->devInfo.copies;

  if (pdev->devInfo.colorInfoSwitch == 0) {
    ColorInformation ci{};
    ci.kind = 2;
    ci.htPatternSize = 7;
    ci.devicePelsDpi = 0;
    // COLORINFO holds decimals scaled by 10000, so 6810 and 3050 mean x = 0.6810 and y = 0.3050,
    // and a gamma of 10000 means 1.0.
    ci.colorInfo.Red = {6810, 3050, 0};
    ci.colorInfo.Green = {2260, 6550, 0};
    ci.colorInfo.Blue = {1810, 500, 0};
    ci.colorInfo.Cyan = {2000, 2450, 0};
    ci.colorInfo.Magenta = {5210, 2100, 0};
    ci.colorInfo.Yellow = {4750, 5100, 0};
    ci.colorInfo.AlignmentWhite = {3324, 3474, 10000};
    ci.colorInfo.RedGamma = ci.colorInfo.GreenGamma = ci.colorInfo.BlueGamma = 10000;
    ci.colorInfo.MagentaInCyanDye = 1422;
    ci.colorInfo.YellowInCyanDye = 952;
    ci.colorInfo.CyanInMagentaDye = 787;
    ci.colorInfo.YellowInMagentaDye = 495;
    ci.colorInfo.CyanInYellowDye = 324;
    ci.colorInfo.MagentaInYellowDye = 248;
    std::memcpy(pdev->colorInfo, &ci, sizeof ci);
    COLORADJUSTMENT ca{};
    ca.caSize = sizeof ca;
    ca.caRedGamma = ca.caGreenGamma = ca.caBlueGamma = 10000;
    ca.caReferenceWhite = 10000;
    std::memcpy(pdev->colorAdjustment, &ca, sizeof ca);
  } else {
    // The model brings its own colour block here. Pdev_FillGdiInfo reads it back as a
    // ColorInformation, so it must have that same layout.
    std::memcpy(pdev->colorInfo, pdev->devInfo.colorInfo, sizeof pdev->colorInfo);
    std::memcpy(pdev->colorAdjustment, pdev->devInfo.colorAdjustment, sizeof pdev->colorAdjustment);
  }
}

void Pdev_FillGdiInfo(PDEV* pdev, void* buffer, uint32_t size) {
  if (!buffer) return;
  const bool portrait = pdev->gdiOrientation == 1;
  // The stored resolutions belong to the portrait axes, so any other orientation swaps them before
  // they are reported.
  const uint32_t X = portrait ? pdev->resolution[0] : pdev->resolution[1];
  const uint32_t Y = portrait ? pdev->resolution[1] : pdev->resolution[0];
  const PageGeometry& g = pdev->gdiGeometry;
  GDIINFO gi{};
  gi.ulVersion = 0x400;
  gi.ulTechnology = DT_RASPRINTER;
  gi.ulHorzSize = static_cast<ULONG>(g.printableWidthTenthMm / 10);
  gi.ulVertSize = static_cast<ULONG>(g.printableHeightTenthMm / 10);
  gi.ulHorzRes = static_cast<ULONG>(g.printableWidthPx);
  gi.ulVertRes = static_cast<ULONG>(g.printableHeightPx);
  // Models whose custom papers run through a narrower engine report that
  // machine's printable width across the paper.
  const auto* ctx = static_cast<const ModelContext*>(pdev->modelContext);
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (cap && (cap->nCapCustomPaperType == 2 || cap->nCapCustomPaperType == 3)) {
    // The limit is in tenths of a millimetre, like the geometry it is compared with; zero, a
    // negative value or one wider than the printable extent leaves the normal size in place.
    const int64_t limit = Pdev_ReadPrintableWidth(&pdev->settings.devDMode.devOption);
    const int64_t extent = portrait ? g.printableWidthTenthMm : g.printableHeightTenthMm;
    if (limit > 0 && limit <= extent) {
      // Converts to thousandths of an inch, rounded to nearest, and then to pixels: in portrait at
      // 600 dpi a limit of 2970 gives 11693 and then 7015 pixels.
      const auto pixels = static_cast<ULONG>(X * ((limit * 1000 + 127) / 254) / 1000);
      (portrait ? gi.ulHorzSize : gi.ulVertSize) = static_cast<ULONG>(limit / 10);
      (portrait ? gi.ulHorzRes : gi.ulVertRes) = pixels;
    }
  }
  pdev->reportedResolution[0] = X;
  pdev->reportedResolution[1] = Y;
  const bool mono = pdev->settings.docDMode.oemDev.nBitsPixel == 1;
  // Only the reported depth follows the job's setting; the surface itself is created with 24 bits
  // per pixel either way.
  gi.cBitsPixel = mono ? 1 : 24;
  gi.ulNumColors = mono ? 256 : 0xFFFFFF;
  gi.ulHTOutputFormat = mono ? 0 : 6;
  gi.cPlanes = 1;
  gi.ulLogPixelsX = X;
  gi.ulLogPixelsY = Y;
  gi.flTextCaps = 0x419;
  gi.ulAspectX = X;
  gi.ulAspectY = Y;
  gi.ulAspectXY = pdev->resolution[2];
  gi.xStyleStep = gi.yStyleStep = 1;
  // Sets the length of a style unit for cosmetic lines to a fiftieth of an inch, which is 12
  // pixels at 600 dpi.
  gi.denStyleStep = static_cast<LONG>(X / 50);
  gi.ptlPhysOffset = POINTL{g.originXPx, g.originYPx};
  gi.szlPhysSize = SIZEL{g.paperWidthPx, g.paperHeightPx};
  ColorInformation ci;
  std::memcpy(&ci, pdev->colorInfo, sizeof ci);
  gi.ciDevice = ci.colorInfo;
  gi.ulDevicePelsDPI = ci.devicePelsDpi;
  gi.ulHTPatternSize = ci.htPatternSize;
  gi.flHTFlags = 2;
  // A caller with a shorter buffer gets the leading part of the structure, and one with a longer
  // buffer finds zeros after it.
  std::memset(buffer, 0, size);
  std::memcpy(buffer, &gi, std::min<size_t>(size, sizeof gi));
}

// Compares the file name of the running process, without its folder and ignoring ASCII case, with
// the bridge's name. A failed path query counts as no.
int32_t Pdev_IsSplWow64() {
  char16_t path[MAX_PATH] = {};
  if (!GetModuleFileNameW(nullptr, path, MAX_PATH)) return 0;
  const char16_t* name = path;
  for (const char16_t* p = path; *p; ++p)
    if (*p == u'\\' || *p == u'/') name = p + 1;
  constexpr char16_t kBridge[] = u"SPLWOW64.EXE";
  size_t i = 0;
  for (; name[i] && i < 255; ++i) {
    char16_t c = name[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    // The length test comes first, so a longer name is refused before the index can pass the end
    // of kBridge.
    if (i >= std::size(kBridge) - 1 || c != kBridge[i]) return 0;
  }
  // A shorter name such as "splwow64" matches as far as it goes but stops at 8 of 12 characters,
  // so it is refused here.
  return i == std::size(kBridge) - 1 ? 1 : 0;
}

// Any missing piece (setting off, no model, no printer, no driver name, no list) answers 0. The
// lookup may create the user's registry key, so this test is not purely a read.
int32_t Pdev_HasUserTabText(const PDEV* pdev) {
  const OEMDEV& s = pdev->settings.docDMode.oemDev;
  ModelContext* ctx = Ctx_Current();
  if (!s.CoverMFP.bUsePerPageSet || !ctx || !pdev->printer) return 0;
  char16_t driver[260] = {};
  if (!Cmn_GetDriverName(pdev->printer, driver, 260)) return 0;
  const char16_t* name = pdev->printerName;
  while (*name == u'\\') ++name;
  // The list belongs to this function once returned; it may be null, which std::free accepts.
  void* list = Job_ReadUserPerPageList(pdev->printer, pdev->startDocJobId, ctx->vendorKeyName, name, driver,
                                       s.CoverMFP.nPerPageList);
  const int32_t has = list && Job_HasPerPageText(list) ? 1 : 0;
  std::free(list);
  return has;
}

// Needs the palette and the three fonts already in the PDEV, so it can run only after the device
// setup has succeeded.
void Pdev_FillDevInfo(PDEV* pdev, void* buffer, uint32_t size) {
  if (!buffer) return;
  DEVINFO di{};
  di.flGraphicsCaps = 0x11D;
  if (DevOptionU16(pdev, 956) == 0) di.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  // A 32-bit application prints through the bridge process: a job with a
  // watermark, tab texts or the device's copy protect is journalled, so the
  // printing side sees its decorations.
  if ((di.flGraphicsCaps & GCAPS_DONTJOURNAL) && Pdev_IsSplWow64() &&
      (Cmn_IsVistaOrLater() || !Cmn_IsPrinterKeyMissing(pdev->printer))) {
    const OEMDEV& s = pdev->settings.docDMode.oemDev;
    const ModelContext* ctx = Ctx_Current();
    const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
    const bool copyProtect =
        s.bCopyProtect && cap && cap->nCapCopyProtect == 0x100 && cap->nCapCopyProtect_DlgType == 1;
    // The tab text test reads the registry, so it stands last and runs only when neither the
    // watermark nor copy protect has settled the matter.
    if (s.bWmk || copyProtect || Pdev_HasUserTabText(pdev)) di.flGraphicsCaps &= ~static_cast<FLONG>(GCAPS_DONTJOURNAL);
  }
  di.lfDefaultFont = pdev->devInfoFonts[0];
  di.lfAnsiVarFont = pdev->devInfoFonts[1];
  di.lfAnsiFixFont = pdev->devInfoFonts[2];
  di.cFonts = 0;
  di.iDitherFormat = BMF_24BPP;
  di.hpalDefault = pdev->palette;
  std::memset(buffer, 0, size);
  std::memcpy(buffer, &di, std::min<size_t>(size, sizeof di));
}

}  // namespace vx::render
