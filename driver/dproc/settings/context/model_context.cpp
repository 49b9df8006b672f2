// Built-in defaults of a model context, its release, the thread's current
// context and the process-wide bindings held per loaded model.
#include "context/model_context.h"

#include <atomic>
#include <iterator>
#include <string>
#include <cstring>
#include <mutex>

#include "builtin_tables/builtin_tables.h"
#include "context/ctx_heap.h"
#include "context/instance_slot.h"
#include "lookup_misses/lookup_misses.h"
#include "text_blocks/text_block.h"
#include "vx/text.h"
#include "vx/thread_slot.h"

namespace {

// The static context: the fallback slot's context and the current context of
// every thread that has not selected a model.  A plain record, so static
// zero-initialisation is its constructed, empty state.
ModelContext g_staticContext;
// The calling thread's current context (null: the static context).
vx::ThreadSlot& CurrentSlot() {
  static vx::ThreadSlot slot;
  return slot;
}
// Code that switches the context for a while saves this value and not Ctx_Current(), so that a
// thread without a selection gets its null back.
ModelContext* CurrentOrNull() { return static_cast<ModelContext*>(CurrentSlot().Get()); }
void SetCurrent(ModelContext* ctx) { CurrentSlot().Set(ctx); }
// Decides how large a context block is and which of its fields exist. It has to be set before the
// instance table allocates blocks and stay the same until they are freed, because a Prefix block
// is too short for the code of the other variants.
ContextVariant g_variant = ContextVariant::Full;

// Destroys the static context when the module unloads.
struct StaticContextGuard {
  StaticContextGuard() { ModelContext_Construct(&g_staticContext); }
  ~StaticContextGuard() { ModelContext_Destroy(&g_staticContext); }
} g_staticGuard;

// holders[b] is the number of contexts whose sharedHeld has bit b set, and release[b] is run when
// that number falls back to 0. The lock guards both arrays.
struct SharedState {
  std::mutex lock;
  int32_t holders[kSharedBindingCount] = {};
  SharedReleaseFn release[kSharedBindingCount] = {};
};
SharedState& Shared() {
  static SharedState s;
  return s;
}

// Copies a wide text into a fixed field, cut to the field and terminated.
template <size_t N>
void SetText(char16_t (&dst)[N], const char16_t* src) {
  size_t n = 0;
  while (n + 1 < N && src[n]) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = u'\0';
}

// Writes bytes into a record at a byte offset (records are packed and their
// multi-byte fields may be unaligned).
void PutBytes(void* record, size_t offset, std::initializer_list<uint8_t> bytes) {
  auto* p = static_cast<uint8_t*>(record) + offset;
  for (uint8_t b : bytes) *p++ = b;
}
// Writes no terminator and checks no bound, so the field must be zeroed already and long enough.
// Characters are copied bytewise because the target may be unaligned.
void PutWide(void* record, size_t offset, const char16_t* text) {
  auto* p = static_cast<uint8_t*>(record) + offset;
  for (size_t i = 0; text[i]; ++i) memcpy(p + i * 2, &text[i], 2);
}
void PutInt32(void* record, size_t offset, int32_t v) { memcpy(static_cast<uint8_t*>(record) + offset, &v, 4); }
void PutInt16(void* record, size_t offset, int16_t v) { memcpy(static_cast<uint8_t*>(record) + offset, &v, 2); }

// Allocates a table's heap image through its builder.
template <typename T>
T* BuildTable(size_t (*builder)(void*)) {
  // A builder called with null only reports the size it needs; the second call fills the block.
  // Without memory the result is null, so users of a table must expect that.
  size_t bytes = builder(nullptr);
  void* block = CtxHeap_Alloc(bytes);
  if (block) builder(block);
  return static_cast<T*>(block);
}

// Takes the field by reference and clears it, so releasing the same context again finds null and
// frees nothing twice.
template <typename T>
void FreeTable(T*& field) {
  if (field) {
    CtxHeap_Free(field);
    field = nullptr;
  }
}

// Two arrays in the context share one index range: index kFirstRunListCount is element 0 of the
// second one. The index is not checked here and must be below kBuiltinListCount.
void** ListSlot(ModelContext* ctx, size_t list) {
  return list < kFirstRunListCount ? &ctx->firstRunLists[list] : &ctx->secondRunLists[list - kFirstRunListCount];
}

// Writes only the bytes that differ from zero, so the record must be zeroed before. The offsets
// are fixed positions and have to follow a change of the record's layout.
void BuildDevOption(DevOption& d) {
  // Ten places 0x30 apart: 0x24 + 9 * 0x30 = 0x1D4.
  static constexpr size_t kTrayRuns[] = {0x24, 0x54, 0x84, 0xB4, 0xE4, 0x114, 0x144, 0x174, 0x1A4, 0x1D4};
  for (size_t at : kTrayRuns) PutBytes(&d, at, {0x09, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01});
  PutBytes(&d, 0x230, {0x01});
  PutBytes(&d, 0x3BE, {0x01});
  PutBytes(&d, 0x3D6, {0x01, 0x00, 0x01, 0x00, 0x01, 0x01});
  // Twenty places 0x102 apart. The last is 0x6EE + 19 * 0x102 = 0x1A14, which is why the test
  // includes the limit.
  for (size_t at = 0x6EE; at <= 0x1A14; at += 0x102) PutBytes(&d, at, {0x01, 0x01});
}

// Sets the fields whose default is not zero and relies on a zeroed record for the others.
void BuildOemDev(OEMDEV& o) {
  o.dwSize = sizeof(OEMDEV);
  o.dwSignature = kOemDevSignature;
  o.dwVersion = kOemDevVersion;
  o.dwSize2 = sizeof(OEMDEV);
  // Copies five characters without a terminator; the zeros already in the field end the text.
  memcpy(o.szPDLName, "PCLXL", 5);
  o.nOrientation = 1;
  o.nPaperSize = 9;
  o.sizPaper.cx = 2100;
  o.sizPaper.cy = 2970;
  o.rcMargin.left = o.rcMargin.top = o.rcMargin.right = o.rcMargin.bottom = 43;
  o.sizInUserDefPaperMM.cx = 2100;
  o.sizInUserDefPaperMM.cy = 2970;
  // These are the same lengths as above divided by 2.54: 2100 gives 826.8 and 2970 gives 1169.3.
  // Both pairs have to change together.
  o.sizInUserDefPaperIN.cx = 827;
  o.sizInUserDefPaperIN.cy = 1169;
  o.nOutPaperSize = 357;
  o.sizOutPaper.cx = 2100;
  o.sizOutPaper.cy = 2970;
  o.sizOutUserDefPaperMM.cx = 2100;
  o.sizOutUserDefPaperMM.cy = 2970;
  o.sizOutUserDefPaperIN.cx = 827;
  o.sizOutUserDefPaperIN.cy = 1169;
  o.bScaleAuto = 1;
  o.nScale = 100;
  o.nDefaultSource = 7;
  o.nMediaType = 257;
  o.nCopies = 1;
  o.nNup = 1;
  o.bPageBorder = 1;
  o.nDuplex = 1;
  o.nBookletOrder = 1;
  o.bPrintOrder = 1;
  o.byNupPages = 1;
  o.byNupOrder = 1;
  o.byPosterPages = 1;
  o.byBookletOrder = 1;
  o.wBookletMargin = 1;
  o.bBindingSame = 1;
  o.ImgShiftFronSide.byHShift = 1;
  o.ImgShiftFronSide.byVShift = 1;
  o.ImgShiftBackSide.byVShift = 1;
  o.nStapleMode = 1;
  o.nPunchNum = 1;
  o.nOutBin = 257;
  o.nFoldingMode = 3;
  o.nPageLoopNum = 1;
  o.nFoldPageNum = 1;
  o.nCoverMode = 1;
  o.nCoverTray = 1;
  o.nSpinWidth_mm = 100;
  o.nTABWidth_mm = 125;
  o.nFrontCoverMode = 1;
  o.nFrontCoverTray = 32767;
  o.nBackCoverMode = 1;
  o.nBackCoverTray = 32767;
  o.nOHPMode = 1;
  o.nOHPTray = 257;
  o.CoverPrinter.nSeparatorMode = 1;
  o.CoverPrinter.nSeparatorTray = 32767;
  o.CoverMFP.nPIFCoverTray = 1001;
  o.CoverMFP.nPIFCoverNum = 1;
  o.CoverMFP.nPIBCoverTray = 1001;
  o.CoverMFP.nPIBCoverNum = 1;
  o.CoverMFP.nPerPageList = 1;
  o.WmkInfo.nStyle = 1;
  o.WmkInfo.wSize = 72;
  o.WmkInfo.crColor = 255;
  o.WmkInfo.wFrame = 1;
  o.WmkInfo.bBkGrnd = 1;
  o.nNumberingDensity = 1;
  o.nNumberingStartNum = 1;
  o.nDateStampMode = 1;
  o.nPageStampStartPage = 1;
  o.nPageStampStartNum = 1;
  o.nHFE_DevSetting = 1;
  o.bHFE_PrintHeader = 1;
  o.bHFE_PrintFooter = 1;
  o.dwHFE_StartNumber = 1;
  o.bHFE_Digit = 1;
  o.nHFE_TextColor = 1;
  o.nHFE_HeaderPos = 2;
  o.nHFE_FooterPos = 2;
  o.nCSE_CopyProtectOp = 1;
  o.bStamp = 1;
  o.nFixedStamp = 1;
  o.nRecordStamp = 1;
  o.nPatternSize = 1;
  o.nAngle = 1;
  o.bCompositeMethod = 1;
  o.nBackPattern = 1;
  o.nCPE_CP_Color = 1;
  o.nCPE_SS_Color = 1;
  o.DateTimePageNo.nDT_PagetoPrint = 1;
  o.DateTimePageNo.nDT_Color = 1;
  o.DateTimePageNo.nDT_Position = 1;
  o.DateTimePageNo.nPN_StartPage = 1;
  o.DateTimePageNo.nPN_StartNum = 1;
  o.DateTimePageNo.nPN_ChapterNum = 1;
  o.DateTimePageNo.bPN_PrintCoverCK = 1;
  o.DateTimePageNo.nPN_PrintCover = 1;
  o.DateTimePageNo.nPN_PrintNumColor = 1;
  o.DateTimePageNo.nPN_PrintNumPos = 1;
  o.CP_DateTime.wTimeFormat = 1;
  o.DPE_DateTime.wTimeFormat = 1;
  o.dwStartNumber = 1;
  o.bDigit = 1;
  o.nFormListPos = -1;
  o.nOverlay = 2;
  o.DevOvlInfo.bDevOvlSurfacePrint = 1;
  o.DevOvlInfo.DevOvlSurface.nDevOvlNo = 1;
  o.DevOvlInfo.DevOvlSurface.nDevOvlDensity = 100;
  o.DevOvlInfo.bDevOvlBackPrint = 1;
  o.DevOvlInfo.DevOvlBack.nDevOvlNo = 1;
  o.DevOvlInfo.DevOvlBack.nDevOvlDensity = 100;
  o.DevOvlInfo.bDevOvlSameSurface = 1;
  o.nFormListPos2p = -1;
  o.ColorAdjustMFP.EachEtc.nMatchBalance = 1;
  o.ColorAdjustMFP.EachEtc.nScreenSmooth = 1;
  o.ColorICM.nMethod = 1;
  o.ColorICM.nIntent = 2;
  o.nResoH = 600;
  o.nResoV = 600;
  o.nResoHV = 848;
  o.nBitsPixel = 24;
  o.nColorPattern = 1;
  o.nCompressMode = 4;
  o.nSmoothing = 1;
  o.nThinning = 1;
  o.ColorImage.nColorChg = 1;
  o.ColorImage.nScreen = 1;
  o.ColorChar.nMkBlack = 1;
  o.ColorGraphics.nColorChg = 1;
  o.ColorGraphics.nScreen = 2;
  o.nColorGraphics = 1;
  o.nCommonRGBColor = 1;
  o.nImageRGBColor = 1;
  o.nCharRGBColor = 1;
  o.nGraphicsRGBColor = 1;
  // The entry's name is written through its byte offset, because it may not be aligned for wide
  // characters.
  constexpr size_t kProfileName = offsetof(ColorProfileEntry, szProfileName);
  PutWide(&o, offsetof(OEMDEV, CharRGBSc) + kProfileName, u"sRGB");
  PutWide(&o, offsetof(OEMDEV, ImageRGBSc) + kProfileName, u"sRGB");
  PutWide(&o, offsetof(OEMDEV, GraphRGBSc) + kProfileName, u"sRGB");
  o.nJpegCompressRatio = 95;
  o.nJpegSamplingRate = 2;
  o.nFontDownLoad = 1;
  o.bPPTRmvWhiteBkg = 1;
  o.bRectOutMode = 1;
  o.b2ColorGradation = 1;
  o.nChkBlankRatio = 75;
  o.nRoundOffCol_ThresholdVal = 5;
  o.sizServerPaper.cx = 2100;
  o.sizServerPaper.cy = 2970;

  // Tray paper records: the automatic one and the nine after it.
  for (size_t i = 0; i < 10; ++i) {
    // Index 0 is PTInfoAuto itself. Indexes 1 to 9 step past it, so the nine other records must
    // follow directly in OEMDEV.
    size_t at = offsetof(OEMDEV, PTInfoAuto) + i * sizeof(PaperTypeInfo);
    PutInt16(&o, at + offsetof(PaperTypeInfo, nPaperType2), 256);
    PutInt16(&o, at + offsetof(PaperTypeInfo, nPaperWeight), 257);
    PutInt16(&o, at + offsetof(PaperTypeInfo, nPaperColor), 257);
  }

  // Font substitution: TrueType faces (the last four in code page 932),
  // printer-font indexes, printer fonts and their numbers.
  static const char* const kTrueType[9] = {
      "Arial", "Courier New", "Times New Roman", "Symbol", "Wingdings",
      "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
      "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
      "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9",
      "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9"};
  static const char* const kPrinterFonts[9] = {"Arial",         "Courier",        "Times New Roman",
                                               "Symbol",        "Wingdings",      "HGGothic-Bold",
                                               "HGPGothic-Bold", "HGMincho-Light", "HGPMincho-Light"};
  static constexpr uint8_t kIndexes[9] = {5, 11, 23, 20, 26, 29, 30, 31, 32};
  static constexpr int32_t kNumbers[9] = {489, 726, 1405, 630, 938, 1383, 1624, 1169, 1410};
  // The four arrays run in parallel and this count must match their length. Row 0, for instance,
  // joins Arial with printer font index 5 and number 489.
  o.SubFontEntryNum = 9;
  for (size_t i = 0; i < 9; ++i) {
    // Only the characters are copied, so the face name too is ended by the zeroed field.
    memcpy(o.SubTTFontName[i], kTrueType[i], strlen(kTrueType[i]));
    o.bySubPrnFontIndex[i] = kIndexes[i];
    memcpy(o.SubPrnFontName[i], kPrinterFonts[i], strlen(kPrinterFonts[i]));
    PutInt32(&o, offsetof(OEMDEV, SubTTFontNameNumber) + i * 4, kNumbers[i]);
  }

  // Further bytes of the image.
  PutBytes(&o, 768, {0x01});
  PutBytes(&o, 1362, {0x01});
  PutBytes(&o, 2824, {0x01});
  PutBytes(&o, 3577, {0x01, 0x01});
  PutBytes(&o, 3601, {0x01, 0x01, 0x00, 0x00, 0x01});
  PutBytes(&o, 3611, {0x01, 0x00, 0x01, 0x05});
  PutBytes(&o, 3880, {0x01, 0x00, 0x01});
  PutBytes(&o, 3890, {0x01, 0x00, 0x01});
  PutBytes(&o, 7278, {0x01});
  PutBytes(&o, 8127, {0x80});
}

// Room of a built-in list in the block of all lists: its bytes, at least
// one, rounded up to the alignment of a heap block.
size_t ListRoom(const BuiltinListDef& def) {
  // An empty list counts as 1 byte and takes 16, which gives it an address of its own. 16 bytes
  // stay 16, and 20 become (20 + 15) / 16 * 16 = 32.
  constexpr size_t kAlign = 16;
  const size_t bytes = BuiltinList_Bytes(def);
  return ((bytes ? bytes : 1) + kAlign - 1) / kAlign * kAlign;
}

// Copies every built-in list into one block, linking each to its feature
// (and the four per-page lists to the per-page column table).  The lists
// live as long as the context and are never given back one by one, so one
// block serves them all; the first list starts it.
void BuildLists(ModelContext* ctx) {
  // The first pass adds up the room of the lists and the second places them. Both use ListRoom, so
  // the running offset cannot pass the end of the block.
  size_t total = 0;
  for (size_t i = 0; i < kBuiltinListCount; ++i) total += ListRoom(kBuiltinLists[i]);
  auto* lists = static_cast<uint8_t*>(CtxHeap_Alloc(total));
  size_t at = 0;
  SubFeatureRecord* columns = nullptr;
  for (size_t i = 0; i < kBuiltinListCount; ++i) {
    const BuiltinListDef& def = kBuiltinLists[i];
    // When the block could not be allocated, each list pointer is set to null and nothing is
    // filled.
    void* block = lists ? lists + at : nullptr;
    at += ListRoom(def);
    if (block) {
      if (def.kind == ListKind::Watermarks)
        Builtin_Watermarks(block);
      else
        BuiltinList_Fill(def, block);
    }
    *ListSlot(ctx, i) = block;
    // The column table must come before the per-page lists in kBuiltinLists: while columns is
    // null, the link below is skipped.
    if (i == BL_PerPageColumnFeatureTable) columns = static_cast<SubFeatureRecord*>(block);
    // Every context's feature table is a copy of the keywords in order.
    if (kBuiltinListFeature[i] >= 0 && ctx->featureTable)
      ctx->featureTable[kBuiltinListFeature[i]].list = static_cast<OptionRecord*>(block);
    // The sub-feature's record is looked up by keyword in the copied column table, so the link is
    // made in this context and not in the built-in data.
    if (def.subFeature && columns) {
      OptionRecord* sub = Option_FindByKeyword(&columns->head, def.subFeature);
      if (sub) reinterpret_cast<SubFeatureRecord*>(sub)->list = static_cast<OptionRecord*>(block);
    }
  }
}

// Fills texts, ranges and records that lie inside the context itself, so it allocates nothing and
// cannot fail. It runs for every variant, so what it writes has to lie within the bytes of a
// Prefix block.
void BuildInlineDefaults(ModelContext* ctx) {
  // Group 11.
  SetText(ctx->versionCaption, u"Version");
  SetText(ctx->vendorKeyName, Ctx_DefaultVendorKeyName());
  SetText(ctx->easySetUntitledName, u"Untitled");
  SetText(ctx->easySetDefaultName, u"Default");
  SetText(ctx->easySetFileExtension, u"QZE");
  // Group 12.
  ctx->mediaDialogState = 0;
  // Group 13.
  ctx->bindShiftFront = {0, 50};
  ctx->bindShiftBack = {0, 50};
  for (ModelRange& r : ctx->imgShiftPrn) r = {-1000, 1000};
  for (int i = 0; i < 4; ++i) {
    ctx->imgShiftMFPFrontMin[i] = 0;
    ctx->imgShiftMFPFrontMax[i] = 2500;
    ctx->imgShiftMFPBackMin[i] = 0;
    ctx->imgShiftMFPBackMax[i] = 2500;
  }
  // Replaces the 2500 the loop has just stored for the last entry, so it must come after the loop.
  ctx->imgShiftMFPBackMax[3] = 500;
  ctx->divideFinish = {1, 9999};
  ctx->tabImageShift = {100, 150};
  ctx->spineWidth = {10, 300};
  ctx->pifInsertPage = {1, 20};
  ctx->pibInsertPage = {1, 20};
  ctx->perPageInsertPage = {1, 20};
  // Group 15.
  ctx->defaultPaper = {9, {9, 2100, 2970, 1860, 5, 34, 34, 10, 0}};
  // Group 16.
  SetText(ctx->overlayNoneText, u"<None>");
  SetText(ctx->overlayFileFilter, u"Form file(*.VFM)|*.VFM||");
  SetText(ctx->overlayFileExtension, u"VFM");
  SetText(ctx->overlayImportTitle, u"Import Overlay Form File");
  SetText(ctx->overlayCreateTitle, u"Create New Overlay Form File");
  static const char16_t* const kLabels[7] = {u"Overlay Name:", u"File Name:", u"Folder:",     u"Paper Size:",
                                             u"Orientation:",  u"Color:",     u"Resolution:"};
  // Both label sets start with the same seven texts but are stored separately.
  for (int i = 0; i < 7; ++i) {
    SetText(ctx->overlayLabels[i], kLabels[i]);
    SetText(ctx->overlayLabels2[i], kLabels[i]);
  }
  SetText(ctx->overlayFirstPageText, u"FirstPage");
  SetText(ctx->overlayOtherPagesText, u"OtherPages");
  SetText(ctx->overlayPortraitText, u"Portrait");
  SetText(ctx->overlayLandscapeText, u"Landscape");
  SetText(ctx->overlayGrayscaleText, u"Grayscale");
  SetText(ctx->overlayColorText, u"Color");
  SetText(ctx->overlayAllPageText, u"all Page");
  // Groups 17 to 21.
  ctx->devOvlDensityFront = {20, 100};
  ctx->devOvlDensityBack = {20, 100};
  SetText(ctx->watermarkNoneText, u"<None>");
  ctx->brightness = {-9, 9};
  ctx->contrast = {-9, 9};
  ctx->saturation = {-9, 9};
  ctx->consumablesShopButton = 1;
  SetText(ctx->secondNameSuffix, u"(Side2)");
  // Group 23: the template of a new watermark.
  WatermarkRecord& w = ctx->defaultWatermark;
  PutWide(&w, offsetof(WatermarkRecord, szFontName), u"Arial");
  w.nStyle = 1;
  w.wSize = 72;
  w.crColor = 0x000000FF;
  w.wFrame = 1;
  w.bBkGrnd = 1;
  // Group 10's text and group 25.
  SetText(ctx->fontNotUsedText, u"<Not use>");
  // The entry is a plain byte array, so its values go to fixed offsets; bytes not written here
  // keep the zeros of the new block.
  uint8_t* e = ctx->defaultPerPageEntry;
  PutInt16(e, 70, 32767);
  PutInt16(e, 74, 255);
  PutInt16(e, 76, 255);
  PutInt32(e, 480, 1);
  PutInt32(e, 484, 1);
  PutWide(e, 488, u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  PutInt32(e, 556, 12);  // caption size in points
  PutInt32(e, 560, 1);
  PutInt32(e, 572, 1);
}

// Builds the part of the context that a Prefix block does not have, so it must not be called for
// that variant. The Full variant also gets the tables of the dialogs. A table that finds no memory
// stays null.
void BuildTables(ModelContext* ctx, ContextVariant variant) {
  const bool dialogs = variant == ContextVariant::Full;
  if (dialogs) {
    ctx->colorAdjustTabs = BuildTable<DialogTabEntry>(Builtin_ColorAdjustTabs);
    ctx->copyProtectTabs = BuildTable<CopyProtectTabEntry>(Builtin_CopyProtectTabs);
    for (ModelRange& r : ctx->copyProtectSpinRanges) r = {-1, 1};
    ctx->listSelection = -1;
    ctx->easySetListSelection = -1;
    ctx->iconPanelBlock = CtxHeap_Alloc(11800);
    ctx->paperSettingSelection = -1;
    ctx->userSettingControlIds = BuildTable<UserSettingControlId>(Builtin_UserSettingControlIds);
  }
  ctx->tbLimitTable = BuildTable<TBLimitEntry>(Builtin_TBLimitTable);
  ctx->comboSelection = -1;
  // Only sheets, dialogs and constraint runs read the item sources.
  ctx->constraintSourcesOnDemand = 1;
  // A negative row means that no keyword is waiting; Ctx_ConstraintItemSources tests for that when
  // it makes the table.
  ctx->pendingSourceRow = -1;
  ctx->pageHintEntries = BuildTable<PageHintEntry>(Builtin_PageHintEntries);
  ctx->staplePositions = BuildTable<FinishPositionRecord>(Builtin_StaplePositions);
  ctx->punchPositions = BuildTable<FinishPositionRecord>(Builtin_PunchPositions);
  ctx->constraintGroupTable = BuildTable<ConstraintGroupEntry>(Builtin_ConstraintGroupTable);
  ctx->cstListIndex = -1;
  ctx->cstPerPageColumn = -2;
  Ctx_ResetItemPositions(ctx);
  ctx->pageRangeMaxPage = 9999;
  ctx->pageRangeMaxTotal = 9999;
  // Most dialogs' control texts are never shown in a process (a print shows
  // none): each table is made on its first use.
  ctx->controlTextsOnDemand = 1;
  ctx->tabTipRecords = BuildTable<TabTipRecord>(Builtin_TabTipRecords);
  // Without dialogs this table stays null, and BuildControlTexts then has no pages to link.
  if (dialogs) ctx->pageProcTable = BuildTable<PageProcEntry>(Builtin_PageProcTable);
}

// Makes control-text table `table` of `ctx` from its built-in image; a page
// of the page table takes it by page id.  Called with the instance lock.
ControlTextRecord* BuildControlTexts(ModelContext* ctx, size_t table) {
  void* block = CtxHeap_Alloc(Builtin_ControlTextTable(table, nullptr));
  if (!block) return nullptr;
  Builtin_ControlTextTable(table, block);
  auto* texts = static_cast<ControlTextRecord*>(block);
  // The table ends at the entry with page id 0. Pages are linked before the pointer is stored
  // below, so a thread that finds the texts also finds them linked.
  for (PageProcEntry* p = ctx->pageProcTable; p && p->pageId; ++p)
    if (Builtin_ControlTextTableForPage(p->pageId) == static_cast<int>(table)) p->controlTexts = texts;
  // The release store pairs with the acquire load in Ctx_ControlTextsAsLoaded: a reader that sees
  // the pointer without the lock also sees the filled table.
  std::atomic_ref<ControlTextRecord*>(ctx->controlTextTables[table]).store(texts, std::memory_order_release);
  return texts;
}

// Gives back every hold of the context, running the release of bindings whose
// last holder this was.
void DropAllShared(ModelContext* ctx) {
  for (uint32_t b = 0; b < kSharedBindingCount; ++b) Ctx_DropShared(ctx, static_cast<SharedBinding>(b));
}

}  // namespace

const char16_t* Ctx_DefaultVendorKeyName() { return u"QUENTAR VELISSO"; }

namespace {

// The model in use, as the record of lookup misses names it.
std::string CurrentModelName() {
  ModelContext* ctx = Ctx_Current();
  if (!ctx) return {};
  std::u16string name;
  // The size is tested first, so a name that fills the whole field is read without running past
  // it.
  for (size_t i = 0; i < std::size(ctx->instanceName) && ctx->instanceName[i]; ++i) name += ctx->instanceName[i];
  return vx::ToUtf8(name);
}

// The constant exists for its initialiser, which registers the function while the module's statics
// are set up and then yields true.
[[maybe_unused]] const bool kMissesNameTheModel = (Lookup_SetModelNamer(&CurrentModelName), true);

}  // namespace

// Never null: a thread that has selected nothing gets the static context.
ModelContext* Ctx_Current() {
  ModelContext* ctx = CurrentOrNull();
  return ctx ? ctx : &g_staticContext;
}
// Sets the context for the calling thread only; null puts it back on the static context.
void Ctx_SetCurrent(ModelContext* ctx) { SetCurrent(ctx); }
ModelContext* Ctx_Static() { return &g_staticContext; }
bool Ctx_IsStatic(const ModelContext* ctx) { return ctx == &g_staticContext; }

void Ctx_SetVariant(ContextVariant variant) { g_variant = variant; }
ContextVariant Ctx_Variant() { return g_variant; }
// A Prefix block holds just the first kContextPrefixBytes of ModelContext. Code that touches later
// fields must therefore rule out that variant first, as the functions below do.
size_t Ctx_BlockBytes() { return g_variant == ContextVariant::Prefix ? kContextPrefixBytes : sizeof(ModelContext); }

// Null can also mean that the context is not initialised or that its block of lists could not be
// allocated.
void* Ctx_List(ModelContext* ctx, BuiltinList list) {
  if (!ctx || list >= kBuiltinListCount) return nullptr;
  return *ListSlot(ctx, list);
}

namespace {
void (*g_controlTextLoader)(ModelContext*) = nullptr;
}  // namespace

void Ctx_SetControlTextLoader(void (*loader)(ModelContext*)) { g_controlTextLoader = loader; }

// Gives the built-in texts without running the control-text loader. Once a table exists it is
// found without the lock, which is taken only to make a missing one.
ControlTextRecord* Ctx_ControlTextsAsLoaded(ModelContext* ctx, ControlTextTable table) {
  if (!ctx || table >= kControlTextTableCount || g_variant == ContextVariant::Prefix) return nullptr;
  ControlTextRecord* texts =
      std::atomic_ref<ControlTextRecord*>(ctx->controlTextTables[table]).load(std::memory_order_acquire);
  if (texts || !ctx->controlTextsOnDemand) return texts;
  Inst_Lock();
  // Looked up again because another thread may have made the table while this one waited for the
  // lock; building twice would lose the first block.
  texts = ctx->controlTextTables[table];
  if (!texts && ctx->controlTextsOnDemand) texts = BuildControlTexts(ctx, table);
  Inst_Unlock();
  return texts;
}

// Gives the same table, but lets the registered loader run first when texts are still pending for
// this context.
ControlTextRecord* Ctx_ControlTexts(ModelContext* ctx, ControlTextTable table) {
  ControlTextRecord* texts = Ctx_ControlTextsAsLoaded(ctx, table);
  if (texts && std::atomic_ref<int32_t>(ctx->controlTextsPending).load(std::memory_order_acquire) &&
      g_controlTextLoader) {
    Inst_Lock();
    // The flag may have changed while waiting for the lock, so it is read again. The lock is
    // reentrant, so the loader can call functions here that take it.
    if (ctx->controlTextsPending) g_controlTextLoader(ctx);
    Inst_Unlock();
  }
  return texts;
}

// Indexes outside the fixed limits give null. Within them the state is returned, and its two
// buffers are made on the first request, but only for rows below perPageStateRows; other rows come
// back as they are.
PerPageCstState* Ctx_PerPageCstState(ModelContext* ctx, int list, int row) {
  if (!ctx || list < 0 || list >= kPerPageLists || row < 0 || row >= kPerPageRows) return nullptr;
  PerPageCstState& s = ctx->perPageCstStates[list][row];
  if (row < ctx->perPageStateRows && !s.rowCopy && !s.values) {
    s.rowCopy = PerPage_AllocRowCopy();
    s.values = PerPage_AllocValues(ctx->perPageStateRecords);
  }
  return &s;
}

HintRecord* Ctx_HintRecords(const ModelContext* model) {
  if (!model || g_variant == ContextVariant::Prefix) return nullptr;
  // Building the table on first use changes no setting the context holds.
  auto* ctx = const_cast<ModelContext*>(model);
  // Each call takes the lock, so the pointer needs no atomic access here, unlike the control
  // texts.
  Inst_Lock();
  if (!ctx->hintRecords) ctx->hintRecords = BuildTable<HintRecord>(Builtin_HintRecords);
  HintRecord* table = ctx->hintRecords;
  Inst_Unlock();
  return table;
}

namespace {
// Copies a keyword into a 32-character field, cut to 31 and the rest zeroed.
void PutKeyword(char (&field)[32], const char* keyword) {
  memset(field, 0, sizeof field);
  memcpy(field, keyword, strnlen(keyword, sizeof field - 1));
}
}  // namespace

// Makes the table on first use in the same way as the control texts: a load without the lock, then
// a second look under it. If memory runs out, null is stored and the next call tries again.
ConstraintItemSource* Ctx_ConstraintItemSources(ModelContext* ctx) {
  if (!ctx || g_variant == ContextVariant::Prefix) return nullptr;
  ConstraintItemSource* rows =
      std::atomic_ref<ConstraintItemSource*>(ctx->constraintItemSources).load(std::memory_order_acquire);
  if (rows || !ctx->constraintSourcesOnDemand) return rows;
  Inst_Lock();
  rows = ctx->constraintItemSources;
  if (!rows && ctx->constraintSourcesOnDemand) {
    rows = BuildTable<ConstraintItemSource>(Builtin_ConstraintItemSources);
    // The waiting keyword is put in before the table is published, so no reader sees the row with
    // its built-in keyword.
    if (rows && ctx->pendingSourceRow >= 0) PutKeyword(rows[ctx->pendingSourceRow].keyword, ctx->pendingSourceKeyword);
    std::atomic_ref<ConstraintItemSource*>(ctx->constraintItemSources).store(rows, std::memory_order_release);
  }
  Inst_Unlock();
  return rows;
}

// Writes into the table when it exists and otherwise keeps the keyword until the table is made.
// The row must be one the table has.
void Ctx_SetConstraintSourceKeyword(ModelContext* ctx, int row, const char* keyword) {
  if (!ctx || !keyword || row < 0 || g_variant == ContextVariant::Prefix) return;
  Inst_Lock();
  if (ConstraintItemSource* rows = ctx->constraintItemSources) {
    PutKeyword(rows[row].keyword, keyword);
  } else if (ctx->constraintSourcesOnDemand) {
    // There is room for one waiting row, so a second call before the table exists replaces the
    // first.
    ctx->pendingSourceRow = row;
    PutKeyword(ctx->pendingSourceKeyword, keyword);
  }
  Inst_Unlock();
}

void Ctx_ResetItemPositions(ModelContext* ctx) {
  if (!ctx || g_variant == ContextVariant::Prefix) return;
  for (int32_t& p : ctx->cachedItemPositions) p = -1;
}

// Sets up the list of marked options and nothing else; a Prefix block has no such field and is
// left alone.
ModelContext* ModelContext_Construct(ModelContext* ctx) {
  if (ctx && g_variant != ContextVariant::Prefix) ctx->markedOptions = PtrList{};
  return ctx;
}

// Clears only the marked options. The tables a context owns are given back by Ctx_Release.
ModelContext* ModelContext_Destroy(ModelContext* ctx) {
  if (ctx && g_variant != ContextVariant::Prefix) PtrList_Clear(&ctx->markedOptions);
  return ctx;
}

// Fills a zeroed context with its built-in defaults. The block must be new or released, since
// pointers are set without freeing old ones. A slot without a context is accepted, and the answer
// is 1 in each case, so a table that found no memory shows only as a null pointer.
int32_t Ctx_InitDefaults(ModelInstanceSlot* slot) {
  if (!slot || !slot->context) return 1;
  Inst_Lock();
  ModelContext* previous = CurrentOrNull();
  ModelContext* ctx = slot->context;
  // Made current while the defaults are built, so that code asking for the current context meets
  // this one; the thread's earlier choice is put back at the end.
  SetCurrent(ctx);
  const ContextVariant variant = g_variant;

  ctx->trayRecords = BuildTable<TrayRecord>(Builtin_TrayRecords);
  ctx->encryptionType = 0;
  ctx->encKeyId = 1;
  ctx->encModelId = 0;
  ctx->renderEncKeyId = 1;
  ctx->renderEncModelId = 0;
  ctx->renderDefaultPaperId = -1;
  BuildDevOption(ctx->defaultDevOption);
  BuildOemDev(ctx->defaultOEMDEV);

  // The feature table copy keeps pointing at the module's keyword texts.
  ctx->featureTable = static_cast<FeatureTableEntry*>(CtxHeap_Alloc((kFeatureCount + 1) * sizeof(FeatureTableEntry)));
  if (ctx->featureTable) {
    for (size_t i = 0; i < kFeatureCount; ++i) ctx->featureTable[i].keyword = kFeatureKeywords[i];
    // The table has one entry more than there are features, and this empty keyword marks its end.
    ctx->featureTable[kFeatureCount].keyword = "";
  }
  // Must follow the feature table, because BuildLists stores each list's address in the entry of
  // its feature.
  BuildLists(ctx);
  BuildInlineDefaults(ctx);
  if (variant != ContextVariant::Prefix) BuildTables(ctx, variant);

  SetCurrent(previous);
  Inst_Unlock();
  return 1;
}

namespace {

// Gives back what the context owns and empties the slot, in a fixed order: the model's teardown,
// the shared holds, the tables, then the block's contents. The context block itself is kept.
int32_t Release(ModelInstanceSlot* slot, bool reset) {
  if (!slot) return 1;
  Inst_Lock();
  ModelContext* previous = CurrentOrNull();
  ModelContext* ctx = slot->context;
  if (ctx) {
    // The teardown takes no argument, so the context to work on must be the current one.
    SetCurrent(ctx);
    // The teardown gives back what the model load took; the static context
    // never loads a model, so it never runs one.
    ModelTeardownFn teardown = ctx->teardown;
    // Cleared before the call, so a release of the same context from inside the teardown does not
    // run it again.
    ctx->teardown = nullptr;
    if (teardown && !Ctx_IsStatic(ctx)) teardown();
    // Must come before the block is zeroed: that wipes sharedHeld, and the holder counts could
    // then never fall back to 0.
    DropAllShared(ctx);

    // The first list is the start of the block of all of them.
    void* lists = *ListSlot(ctx, 0);
    // The other list pointers lead into the middle of the same block, so they are cleared and
    // never freed themselves.
    for (size_t i = 0; i < kBuiltinListCount; ++i) *ListSlot(ctx, i) = nullptr;
    FreeTable(lists);
    FreeTable(ctx->featureTable);
    // These fields lie behind the end of a Prefix block.
    if (g_variant != ContextVariant::Prefix) {
      FreeTable(ctx->colorAdjustTabs);
      FreeTable(ctx->copyProtectTabs);
      FreeTable(ctx->iconPanelBlock);
      FreeTable(ctx->userSettingControlIds);
      FreeTable(ctx->tbLimitTable);
      FreeTable(ctx->constraintItemSources);
      FreeTable(ctx->hintRecords);
      FreeTable(ctx->pageHintEntries);
      FreeTable(ctx->staplePositions);
      FreeTable(ctx->punchPositions);
      FreeTable(ctx->constraintGroupTable);
      // Lookup_NameTable needs the table's address, so it is called before FreeTable clears it.
      for (ControlTextRecord*& t : ctx->controlTextTables) Lookup_NameTable(t, nullptr), FreeTable(t);
      FreeTable(ctx->tabTipRecords);
      FreeTable(ctx->pageProcTable);
      PtrList_Clear(&ctx->markedOptions);
    }
    FreeTable(ctx->trayRecords);
    // Nothing left in the block owns memory: every pointer member is clear
    // and the context is a plain record, so it returns to the state of a new
    // block by zeroing.  A block about to be freed is left as it is: zeroing
    // would only touch its pages once more.
    if (reset)
      memset(static_cast<void*>(ctx), 0, Ctx_Variant() == ContextVariant::Prefix ? kContextPrefixBytes : sizeof *ctx);
  }
  *slot = ModelInstanceSlot{};
  // The slot keeps its block, so it can be initialised again without allocating a new one.
  slot->context = ctx;
  // If this context was the thread's current one before, it stays current in its released state.
  SetCurrent(previous);
  Inst_Unlock();
  return 1;
}

}  // namespace

int32_t Ctx_Release(ModelInstanceSlot* slot) { return Release(slot, true); }
// Table pointers are cleared but plain values stay, so the block must be freed next and not
// initialised again.
int32_t Ctx_ReleaseBeforeFree(ModelInstanceSlot* slot) { return Release(slot, false); }

// Replaces any earlier function for the binding; with null nothing is run when the last holder
// goes.
void Ctx_SetSharedRelease(SharedBinding binding, SharedReleaseFn release) {
  if (binding >= kSharedBindingCount) return;
  std::lock_guard<std::mutex> g(Shared().lock);
  Shared().release[binding] = release;
}

// True only for the hold that takes the count from 0 to 1. If two contexts hold a binding, the
// first gets true and the second false. A repeated hold by the same context, or one by the static
// context, is not counted and gives false.
bool Ctx_HoldShared(ModelContext* ctx, SharedBinding binding) {
  if (!ctx || Ctx_IsStatic(ctx) || binding >= kSharedBindingCount) return false;
  // Each binding has its own bit in sharedHeld, which keeps a context from being counted twice.
  const uint32_t bit = 1u << binding;
  if (ctx->sharedHeld & bit) return false;
  std::lock_guard<std::mutex> g(Shared().lock);
  ctx->sharedHeld |= bit;
  return Shared().holders[binding]++ == 0;
}

// Does nothing for a binding the context does not hold, so the count cannot fall below the number
// of real holders. With two holders the first drop leaves 1, and the second reaches 0 and picks up
// the release function.
void Ctx_DropShared(ModelContext* ctx, SharedBinding binding) {
  if (!ctx || binding >= kSharedBindingCount) return;
  const uint32_t bit = 1u << binding;
  if (!(ctx->sharedHeld & bit)) return;
  SharedReleaseFn release = nullptr;
  {
    std::lock_guard<std::mutex> g(Shared().lock);
    ctx->sharedHeld &= ~bit;
    if (--Shared().holders[binding] == 0) release = Shared().release[binding];
  }
  // Called after the lock is given back: the mutex is not reentrant, so a release function that
  // used the shared bindings again would otherwise block.
  if (release) release();
}

int32_t Ctx_SharedHolders(SharedBinding binding) {
  if (binding >= kSharedBindingCount) return 0;
  std::lock_guard<std::mutex> g(Shared().lock);
  return Shared().holders[binding];
}
