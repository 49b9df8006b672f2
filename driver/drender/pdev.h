// The per-device record of the graphics module: one zeroed 42,480-byte
// block per enabled device.  The printer interface module reads a copy of it
// through a private escape, so the offsets pinned below are an interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "gfx/state/gfx_state.h"
#include "jobinfo/page_record.h"
#include "records/devmode.h"
#include "winddi.h"

namespace vx::render {

constexpr uint16_t kPdevSignature = 0x8940;
constexpr uint32_t kPdevSize = 42480;
constexpr size_t kMaxBands = 128;

// Job flags (PDEV::jobFlags).
enum : uint32_t {
  kJobStarted = 1u << 0,
  kJobPageOpen = 1u << 1,
  kJobBytesSent = 1u << 2,
  kJobOutputStopped = 1u << 3,
  kJobPageEnded = 1u << 4,
};

// Page geometry of one orientation (40 bytes): sizes in 0.1 mm and pixels.
struct PageGeometry {
  int32_t paperWidthTenthMm, paperHeightTenthMm;
  int32_t printableWidthTenthMm, printableHeightTenthMm;
  int32_t paperWidthPx, paperHeightPx;
  int32_t printableWidthPx, printableHeightPx;  // bytes 24 and 28
  int32_t originXPx, originYPx;
};
static_assert(sizeof(PageGeometry) == 40);
static_assert(offsetof(PageGeometry, printableWidthPx) == 24);

struct BandEntry {
  int32_t x, y, width, height;
  uint8_t reserved16[12];
  uint32_t flags;  // bit 0 the last stripe, bit 1 the whole page
  uint8_t reserved32[16];
};
static_assert(sizeof(BandEntry) == 48);
static_assert(offsetof(BandEntry, flags) == 28);

// The device-information block (3,156 bytes at 15472).
struct DeviceInfo {
  uint32_t orientationCode;  // 1: portrait handling
  uint32_t resoH, resoV, aspect;
  uint8_t reserved15488[1028];
  uint32_t colorInfoSwitch;  // 16516: 0 uses the built-in colour information
  uint8_t reserved16520[1024];
  uint8_t colorInfo[132];        // 17544
  uint8_t colorAdjustment[24];   // 17676
  uint8_t reserved17700[772];
  uint32_t copies;               // 18472
  uint32_t outputCapacity;       // 18476 (512)
  uint32_t surfaceKind;          // 18480: 1 banded bitmap, 2 device surface
  uint32_t paletteMode;          // 18484
  uint32_t capWord1, capWord2, capWord3;  // 18488
  uint32_t value1;                        // 18500
  uint32_t extraBufferSizes[5];           // 18504
  uint8_t reserved18524[104];
};
static_assert(sizeof(DeviceInfo) == 3156);

// Job and page state of the PCL XL job (placed in a range of the record that
// no other module reads; see PDEV::job).
struct JobState {
  uint16_t lastSource;         // paper source code of the last BeginPage
  uint16_t lastMediaType;      // media type code of the last BeginPage
  uint8_t seenDuplex;          // duplex code of the page being written
  uint8_t writtenDuplex;       // duplex code last written to the stream
  uint16_t orientRemembered;   // not 0 once a layout orientation is remembered
  uint8_t orientCode;          // the remembered orientation code
  uint8_t sheetOpen;           // a BeginPage is open on the device
  uint8_t docOrientation;      // the settings' orientation noted at the first page
  uint8_t forceSheetEnd;       // the next two-sided page must end its sheet
  uint32_t printedSides;       // sides times copies
  uint16_t lastCopies;         // copies of the last page
  uint16_t copiesOverride;     // PageCopies set by the job header (0: none)
  int32_t compression;         // compression choice of the job
  uint32_t jpegSampling, jpegRatio;
  uint32_t pageCopies;         // copies of the page being written
  uint8_t reserved[60];
};
static_assert(sizeof(JobState) == 96);

// Where the logical pages of a layout sheet go (N-up, booklet).
struct LayoutState {
  uint8_t order[16];         // cell of the k-th page of a sheet
  uint32_t pagesPerSheet;
  int32_t cellWidth, cellHeight;
  int32_t scale;             // millionths
  int32_t scaledWidth, scaledHeight;  // printable size of a logical page in the cell
  int32_t centreX, centreY;
  int32_t columns, rows;
  int32_t cells[16][2];      // cell origins on the sheet (dots)
  int32_t rotation;          // degrees, 0-359
  uint8_t sheetOrientation;  // noted at the first cell of a sheet
  uint8_t sheetRotate180;
  // The sheet's binding fields, noted at its first page: the later pages of
  // the sheet are shifted as it is.
  uint8_t sheetBinding;      // nBinding
  uint8_t sheetBindingOn;    // bBinding
  uint8_t sheetBindingMode;
  uint8_t sheetImgShift;
  int16_t sheetBindingUp, sheetBindingDown;
};
static_assert(sizeof(LayoutState) == 200);

// spool: a recorded job's own state besides the fields with fixed places
// (spool flag, memory buffer, page records).
struct SpoolState {
  void* fileBuffer;          // SpoolBuffer* of kind 2: every finished record
  void* jobRecords;          // SpooledPageRecord[]: the prologue and the epilogue
  void* tabAside;            // SpoolBuffer*: a tab page recorded apart by tab capture
  uint32_t jobRecordCount;
  uint8_t recording;         // the job is recorded and written at its end
  uint8_t pageIsolation;     // every recorded page removes its fonts at its end
  uint8_t prologueRecorded;
  uint8_t reserved15;
  uint8_t blankPage;         // a page without content is being written
  uint8_t tabPage;           // BeginPage uses the tab paper
  uint8_t setupChanged;      // the page set-up changed in the middle of a sheet
  uint8_t sheetDuplex;       // duplex value of the sheet being recorded
  uint8_t replayFailed;      // a read or an allocation stopped the replay
  uint8_t capture;           // output is diverted: 1 stream capture, 2 tab capture
  uint8_t reserved[2];
  uint32_t savedSide;        // side counter kept by tab capture
};
static_assert(sizeof(SpoolState) == 48);

// The overlay form streams a replay defined: the first form (nFormListPos)
// and the second form of the later pages (nFormListPos2p).
constexpr uint8_t kFirstFormDefined = 1, kSecondFormDefined = 2;

// The page decorations of a job: the rectangles drawn on the page for the
// blank-page coverage, the copy-protect tile and the job's watermark lists.
struct DecorState {
  uint32_t coverageCount;     // rectangles recorded on the page
  uint32_t coverageCapacity;  // rectangles the array has room for
  RECTL* coverageRects;       // device pixels
  int32_t tileWidth, tileHeight;  // copy-protect tile step; 0 until the stream "CP0" exists
  uint8_t insertedPage;       // the job pipeline writes a sheet of its own (no tiles on it)
  uint8_t overlayStreams;     // which overlay form streams "O<n>" the replay defined (below)
  uint8_t reserved26[2];
  uint32_t publicCount;       // watermark definitions of the printer
  void* publicWatermarks;     // WatermarkRecord[30]
  uint32_t privateCount;      // the user's own definitions
  uint8_t reserved44[4];
  void* privateWatermarks;    // WatermarkRecord[20]
  uint32_t orderCount;        // the user's watermark order
  uint8_t watermarksLoaded;   // the three lists were built for this PDEV
  uint8_t reserved61[3];
  void* watermarkOrder;       // WatermarkOrderEntry[50]
};
static_assert(sizeof(DecorState) == 72);

struct PDEV {
  uint16_t signature;  // 0
  uint8_t reserved2[2];
  uint32_t size;        // 4
  WorkDevMode settings;  // 8
  WorkDevMode* settingsPtr;  // 15464
  DeviceInfo devInfo;        // 15472
  uint8_t reserved18628[4];
  char16_t printerName[260];     // 18632
  char16_t logicalAddress[260];  // 19152
  char16_t documentName[260];    // 19672
  uint8_t reserved20192[520];
  uint32_t jobId;                 // 20712
  PageGeometry geometry;          // 20716
  PageGeometry bandGeometry;      // 20756
  PageGeometry gdiGeometry;       // 20796
  RECTL clearedRect;              // 20836
  uint32_t bandParams[6];         // 20852
  uint8_t reserved20876[16];
  LOGFONTW devInfoFonts[3];       // 20892
  uint8_t reserved21168[40];
  HANDLE printer;                 // 21208
  HDEV hdev;                      // 21216
  HPALETTE palette;               // 21224
  HSURF surface;                  // 21232
  HANDLE fontModule;              // 21240
  uint8_t reserved21248[8];
  void* ownAllocation;            // 21256: the block from std::calloc, freed by DrvDisablePDEV
  // The printer's registered custom papers (printer data "CustomPaperData",
  // read at enable; zero when the printer has none).  No fixed place is
  // given for it; it takes the start of this unnamed range.
  uint8_t userPaper[1002];         // 21264
  uint8_t reserved22266[14];
  void* jobCommands;              // 22280: the job-command lists and header state (no fixed place is
                                  // given for it; taken from the end of this unnamed range)
  uint8_t reserved22288[4];
  uint32_t gdiOrientation;        // 22292
  uint32_t pagesInJob;            // 22296
  uint32_t pagesSinceEnable;      // 22300
  uint32_t secondPageCounter;     // 22304
  uint8_t bandGeometryCurrent[60];  // 22308
  uint8_t reserved22368[16];
  BandEntry bands[kMaxBands + 1];   // 22384
  uint32_t bandCount;               // 28576
  uint32_t currentBand;             // 28580
  int32_t bandOrigin[2];            // 28584
  uint8_t reserved28592[8];
  uint32_t banded;                  // 28600
  uint32_t resolution[3];           // 28604
  uint32_t copies;                  // 28616
  uint8_t reserved28620[4];
  uint8_t* workArea;                // 28624
  uint8_t reserved28632[80];
  uint8_t* outBuffer;               // 28712
  uint8_t reserved28720[44];
  uint32_t outCapacity;             // 28764
  uint32_t outWaiting;              // 28768
  uint32_t jobFlags;                // 28772
  uint8_t reserved28776[16];
  void* extraBuffers[5];            // 28792
  uint32_t extraSizes[5];           // 28832
  uint8_t reserved28852[4];
  uint32_t paletteMode;             // 28856
  uint8_t reserved28860[4];
  uint8_t* bandBits;                // 28864
  uint32_t bandWidth, bandHeight, bandStride, bandHeight2;  // 28872
  uint8_t reserved28888[1552];
  // The drawing state (graphics-state cache, clip memory, mark flags): no
  // other module reads it, so it takes the end of this unnamed range.
  GfxState gfx;                     // 30440
  uint8_t reservedGfx[512 - sizeof(GfxState)];
  uint8_t colorInfo[132];           // 30952
  uint8_t colorAdjustment[24];      // 31084
  uint8_t reserved31108[1848];
  // Page-layout counters that DRVESC_RESET_PAGE_COUNTERS resets (the first
  // cell mark to 1, the rest to 0); nothing else in this driver keeps them.
  uint16_t resetCellMark;           // 32956
  uint16_t resetCellValues[2];      // 32958
  uint8_t reserved32962[26];
  uint32_t resetLayoutCounterA;     // 32988
  uint8_t reserved32992[8];
  uint32_t resetLayoutCounterB;     // 33000
  uint8_t reserved33004[252];
  // spool: the page settings of the page being recorded.
  PageSettingRecord currentPage;    // 33256
  // decor-a: the per-page emission state of the job header and the tab
  // texts the driver prints (no fixed place is given for them; taken from
  // the end of this unnamed range).
  void* pPpsCurrentList;            // 33776: the per-page list header in use
  char** ppPpsRangeText;            // 33784: one output range text per entry while emitting
  uint32_t* pPpsKind;               // 33792: one output kind per entry while emitting
  uint16_t nPpsCurrentEntry;        // 33800
  uint8_t reserved33802[2];
  int32_t tabTextEntry;             // 33804: list entry whose tab is being drawn
  int32_t tabTextLastNumber;        // 33808: last tab number used in the job
  uint8_t reserved33812[4];
  uint32_t uiDrawing;               // 33816
  uint32_t tabMode;                 // 33820
  uint32_t pageDrawn;               // 33824
  uint8_t reserved33828[28];
  uint32_t reportedResolution[2];   // 33856
  uint32_t textOutput;              // 33864
  uint8_t reserved33868[4];
  uint16_t logicalPage;             // 33872
  uint8_t reserved33874[190];
  HMODULE jpegModule;               // 34064
  uint32_t spoolFlag;               // 34072
  uint8_t reserved34076[4];
  void* spoolBuffer;                // 34080
  uint8_t reserved34088[24];
  void* spooledPages;               // 34112
  uint32_t spooledPageCount;        // 34120
  uint8_t reserved34124[16];
  uint32_t pageSide;                // 34140
  int16_t pageOrigin[2];            // 34144
  uint8_t reserved34148[2];
  uint8_t jobPrologue;              // 34150
  uint8_t reserved34151[25];
  uint32_t startDocJobId;           // 34176
  uint8_t reserved34180[8];
  uint32_t tabPosition;             // 34188
  uint8_t reserved34192[8];
  void* perPageList;                // 34200
  // The tab flags.  The sheet flag says the sheet being begun carries a tab
  // text: the driver's own tab drawing sets it, and so does the UI core
  // (DRVESC_SET_JOB_INFO_VALUE) ahead of a sheet whose tab text it captures.
  uint32_t tabSheetPending;         // 34208
  uint32_t tabStreamPending;        // 34212: "TABPROC" waits for the sheet's end
  uint32_t tabPostPagePending;      // 34216: "TABPROCPOST" waits for its page
  uint32_t tabCaptureMode;          // 34220
  uint8_t reserved34224[4];
  uint32_t savedSpoolFlag;          // 34228
  void* savedSpoolBuffer;           // 34232
  uint8_t reserved34240[6];
  char driverJobId[27];             // 34246
  uint8_t reserved34273[7];
  uint32_t noOutput;                // 34280
  uint8_t reserved34284[4];
  HANDLE formFile;                  // 34288
  char jobDate[9];                  // 34296
  uint8_t reserved34305[959 - sizeof(LayoutState)];
  // The page layout's state (cell grid, order, scale, rotation, the sheet's
  // noted fields): no other module reads it, so it takes the end of this
  // unnamed range.
  LayoutState layout;
  JobState job;                     // 35264: end of a range no other module reads
  uint32_t noReplay;                // 35360
  uint8_t reserved35364[292];
  SpoolState spool;                 // 35656 (spool:)
  uint8_t reserved35704[4];
  uint32_t escapeChannelOpen;       // 35708: the sender's token below is set
  uint8_t escapeToken[16];          // 35712: what every private escape must carry
  char16_t idText[8];               // 35728
  void* disableRecord;              // 35744
  void* modelContext;               // 35752
  uint8_t deviceFontScratch[56];    // 35760: zeroed with the table pointer before the fonts load
  void* deviceFonts;                // 35816: 128 entries of 74 bytes
  uint8_t reserved_fonts[944];
  // Not an interface offset: the text output's state (downloaded fonts, font
  // selection), taken from the end of this unnamed range.
  void* textState;                  // 36768
  uint16_t signature2;              // 36776
  uint8_t reserved36778[1230 - sizeof(DecorState)];
  // decor-b: the page decorations' state (coverage rectangles, copy-protect
  // tile, watermark lists): no other module reads it, so it takes the end of
  // this unnamed range.
  DecorState decor;
  uint8_t middleServerAuth[4472];   // 38008
};

// The offsets other modules read, and the record's size, stay fixed.
static_assert(sizeof(PDEV) == kPdevSize);
static_assert(std::is_standard_layout_v<PDEV>);
static_assert(offsetof(PDEV, signature) == 0);
static_assert(offsetof(PDEV, size) == 4);
static_assert(offsetof(PDEV, settings) == 8);
static_assert(offsetof(PDEV, settingsPtr) == 15464);
static_assert(offsetof(PDEV, devInfo) == 15472);
static_assert(offsetof(PDEV, printerName) == 18632);
static_assert(offsetof(PDEV, logicalAddress) == 19152);
static_assert(offsetof(PDEV, documentName) == 19672);
static_assert(offsetof(PDEV, jobId) == 20712);
static_assert(offsetof(PDEV, geometry) == 20716);
static_assert(offsetof(PDEV, bandGeometry) == 20756);
static_assert(offsetof(PDEV, gdiGeometry) == 20796);
static_assert(offsetof(PDEV, clearedRect) == 20836);
static_assert(offsetof(PDEV, bandParams) == 20852);
static_assert(offsetof(PDEV, devInfoFonts) == 20892);
static_assert(offsetof(PDEV, printer) == 21208);
static_assert(offsetof(PDEV, hdev) == 21216);
static_assert(offsetof(PDEV, palette) == 21224);
static_assert(offsetof(PDEV, surface) == 21232);
static_assert(offsetof(PDEV, fontModule) == 21240);
static_assert(offsetof(PDEV, ownAllocation) == 21256);
static_assert(offsetof(PDEV, jobCommands) == 22280);
static_assert(offsetof(PDEV, userPaper) == 21264);
static_assert(offsetof(PDEV, gdiOrientation) == 22292);
static_assert(offsetof(PDEV, pagesInJob) == 22296);
static_assert(offsetof(PDEV, pagesSinceEnable) == 22300);
static_assert(offsetof(PDEV, secondPageCounter) == 22304);
static_assert(offsetof(PDEV, bandGeometryCurrent) == 22308);
static_assert(offsetof(PDEV, bands) == 22384);
static_assert(offsetof(PDEV, bandCount) == 28576);
static_assert(offsetof(PDEV, currentBand) == 28580);
static_assert(offsetof(PDEV, bandOrigin) == 28584);
static_assert(offsetof(PDEV, banded) == 28600);
static_assert(offsetof(PDEV, resolution) == 28604);
static_assert(offsetof(PDEV, copies) == 28616);
static_assert(offsetof(PDEV, workArea) == 28624);
static_assert(offsetof(PDEV, outBuffer) == 28712);
static_assert(offsetof(PDEV, outCapacity) == 28764);
static_assert(offsetof(PDEV, outWaiting) == 28768);
static_assert(offsetof(PDEV, jobFlags) == 28772);
static_assert(offsetof(PDEV, extraBuffers) == 28792);
static_assert(offsetof(PDEV, extraSizes) == 28832);
static_assert(offsetof(PDEV, paletteMode) == 28856);
static_assert(offsetof(PDEV, bandBits) == 28864);
static_assert(offsetof(PDEV, bandWidth) == 28872);
static_assert(offsetof(PDEV, gfx) == 30440);
static_assert(offsetof(PDEV, colorInfo) == 30952);
static_assert(offsetof(PDEV, colorAdjustment) == 31084);
static_assert(offsetof(PDEV, pPpsCurrentList) == 33776);
static_assert(offsetof(PDEV, tabTextEntry) == 33804);
static_assert(offsetof(PDEV, uiDrawing) == 33816);
static_assert(offsetof(PDEV, tabMode) == 33820);
static_assert(offsetof(PDEV, pageDrawn) == 33824);
static_assert(offsetof(PDEV, reportedResolution) == 33856);
static_assert(offsetof(PDEV, textOutput) == 33864);
static_assert(offsetof(PDEV, logicalPage) == 33872);
static_assert(offsetof(PDEV, jpegModule) == 34064);
static_assert(offsetof(PDEV, spoolFlag) == 34072);
static_assert(offsetof(PDEV, spoolBuffer) == 34080);
static_assert(offsetof(PDEV, spooledPages) == 34112);
static_assert(offsetof(PDEV, spooledPageCount) == 34120);
static_assert(offsetof(PDEV, pageSide) == 34140);
static_assert(offsetof(PDEV, pageOrigin) == 34144);
static_assert(offsetof(PDEV, jobPrologue) == 34150);
static_assert(offsetof(PDEV, startDocJobId) == 34176);
static_assert(offsetof(PDEV, tabPosition) == 34188);
static_assert(offsetof(PDEV, perPageList) == 34200);
static_assert(offsetof(PDEV, tabSheetPending) == 34208);
static_assert(offsetof(PDEV, resetCellMark) == 32956 && offsetof(PDEV, resetLayoutCounterB) == 33000);
static_assert(offsetof(PDEV, tabCaptureMode) == 34220);
static_assert(offsetof(PDEV, savedSpoolFlag) == 34228);
static_assert(offsetof(PDEV, savedSpoolBuffer) == 34232);
static_assert(offsetof(PDEV, driverJobId) == 34246);
static_assert(offsetof(PDEV, noOutput) == 34280);
static_assert(offsetof(PDEV, formFile) == 34288);
static_assert(offsetof(PDEV, jobDate) == 34296);
static_assert(offsetof(PDEV, job) == 35264);
static_assert(offsetof(PDEV, noReplay) == 35360);
static_assert(offsetof(PDEV, currentPage) == 33256);
static_assert(offsetof(PDEV, spool) == 35656);
static_assert(offsetof(PDEV, escapeToken) == 35712);
static_assert(offsetof(PDEV, idText) == 35728);
static_assert(offsetof(PDEV, disableRecord) == 35744);
static_assert(offsetof(PDEV, modelContext) == 35752);
static_assert(offsetof(PDEV, deviceFontScratch) == 35760);
static_assert(offsetof(PDEV, deviceFonts) == 35816);
static_assert(offsetof(PDEV, textState) == 36768);
static_assert(offsetof(PDEV, signature2) == 36776);
static_assert(offsetof(PDEV, middleServerAuth) == 38008);
static_assert(offsetof(PDEV, decor) + sizeof(DecorState) == 38008);
static_assert(offsetof(DeviceInfo, orientationCode) == 0);
static_assert(offsetof(DeviceInfo, resoH) == 4);
static_assert(offsetof(DeviceInfo, colorInfoSwitch) == 1044);
static_assert(offsetof(DeviceInfo, colorInfo) == 2072);
static_assert(offsetof(DeviceInfo, colorAdjustment) == 2204);
static_assert(offsetof(DeviceInfo, copies) == 3000);
static_assert(offsetof(DeviceInfo, outputCapacity) == 3004);
static_assert(offsetof(DeviceInfo, surfaceKind) == 3008);
static_assert(offsetof(DeviceInfo, paletteMode) == 3012);
static_assert(offsetof(DeviceInfo, capWord1) == 3016);
static_assert(offsetof(DeviceInfo, value1) == 3028);
static_assert(offsetof(DeviceInfo, extraBufferSizes) == 3032);
static_assert(offsetof(PDEV, settings) + offsetof(WorkDevMode, docDMode) + offsetof(DocDMode, oemDev) == 232);
static_assert(offsetof(PDEV, settings) + offsetof(WorkDevMode, devDMode) == 8504);
static_assert(offsetof(PDEV, settings) + offsetof(WorkDevMode, devDMode) + offsetof(DevDMode, devOption) == 8636);
static_assert(offsetof(PDEV, gdiGeometry) + offsetof(PageGeometry, printableWidthPx) == 20820);

// 1 when the record is a live PDEV: not null, both signatures and the size intact.
int32_t Pdev_IsValid(const PDEV* pdev);

}  // namespace vx::render
