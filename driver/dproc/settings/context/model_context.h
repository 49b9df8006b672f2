// The per-model context: one block of fixed layout per model instance that
// holds the model's load state, built-in default records, vocabulary copies,
// tables, texts and the working state of pages and dialogs.  Heap contexts are
// zero-filled blocks that are never constructed; the context is therefore a
// plain record (trivially copyable), and everything it owns is reached through
// pointer members that the release gives back one by one.
//
// Areas that other parts of the driver own are kept as reserved byte areas of
// a fixed size until their owners give them members.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "builtin_tables/builtin_tables.h"
#include "constraint_data/constraint_data.h"
#include "context/ptr_list.h"
#include "features/option_records.h"
#include "features/vocabulary.h"
#include "records/devoption.h"
#include "records/by_feature/header_footer.h"
#include "records/oemdev.h"

struct CmnDevCap;
struct ModelContext;
struct ConstraintItem;
struct ResolvedConstraint;
struct FixSettingRecord;

// One printer font of the font module: its face name and typeface number.
struct PrinterFontSlot {
  char16_t name[32];
  uint8_t typeface;
};
constexpr int kPrinterFontSlots = 50;

// The unload routine a loaded context runs when it is released.
typedef int32_t (*ModelTeardownFn)();

struct ModelRange {
  int32_t min;
  int32_t max;
};

// Constraint state of one row of one per-page list.
struct PerPageCstState {
  int32_t marked;
  HGLOBAL rowCopy;  // one 578-byte per-page entry
  HGLOBAL values;   // one i32 per constraint record
  int32_t count;
};
static_assert(sizeof(PerPageCstState) == 32);

struct DefaultPaperRecord {
  uint16_t paperId;
  int32_t values[9];  // paper id, width, length (0.1 mm), then layout values
};

inline constexpr size_t kPerPageEntryBytes = 578;
inline constexpr size_t kContextPrefixBytes = 62312;
inline constexpr size_t kCachedItemPositions = 15;

// Items whose table positions the constraint engine keeps in the context.
enum CstItemSlot : int {
  CstItem_PaperSize,
  CstItem_OutPaperSize,
  CstItem_UserPaperWidth,
  CstItem_UserPaperLength,
  CstItem_OutUserPaperWidth,
  CstItem_OutUserPaperLength,
  CstItem_Resolution,
  CstItem_StapleOp,
  CstItem_HolePunchOp,
  CstItem_PerPageListStaple,
  CstItem_PerPageListHolePunch,
  CstItem_ColAdjSmoothing,
  CstItem_HeaderFooter,
  CstItem_BindingEdge,   // looked up on first use
  CstItem_OhpInterleave,  // looked up on first use
};
static_assert(CstItem_OhpInterleave + 1 == kCachedItemPositions);

// What a constraint run publishes in the context for the rules it drives.
struct CstRunState {
  void* workArea;  // the run's option-name cache, null outside a run
  ConstraintRecord* records;
  int32_t recordCount;
  ConstraintItem* items;
  HintRecord* hints;
  int32_t canOpen;       // the user may administer the printer
  int32_t rawOnly;       // the printer takes RAW data only
  int32_t facts;         // the facts of this run are recorded
  int32_t vistaOrLater;
  int32_t connection;    // the printer is a connection
  int32_t uiCoreSheet;   // the page belongs to a sheet of the UI core
  int32_t mono;
  int32_t customLists;   // the sheet's custom paper and server form lists are built
  FixSettingRecord* fixSetting;
};

// What the Per Page Setting dialog edits, as the constraint run reads it:
// its ten working lists, the list and entry being edited and that entry as
// edited, with the flags of a correction waiting for the user.
struct PerPageWorkList {
  uint8_t* entries;  // `count` entries of kPerPageEntryBytes
  int32_t count;
};
struct PerPageEditState {
  PerPageWorkList lists[10];
  int32_t listIndex;  // 0-based list being edited
  int32_t entryNo;    // 1-based entry being edited, 0 none
  uint8_t entry[kPerPageEntryBytes];
  uint16_t pending;   // the edited entry has a correction to confirm
  uint16_t declined;  // the user declined it
};

struct ModelContext {
  // ---- 1. Identity and load state.
  int32_t modelLoaded;
  char16_t instanceName[64];
  uint32_t sharedHeld;  // process-wide bindings this context holds (one bit each)
  ModelTeardownFn teardown;
  CmnDevCap* devCap;
  void* deviceOptionTable;
  void* mediaWork;
  // ---- 2, 3. Built-in default records.
  DevOption defaultDevOption;
  OEMDEV defaultOEMDEV;
  // ---- 4.
  TrayRecord* trayRecords;
  // ---- 5. Password-cipher and print-data cipher selection.
  int32_t encryptionType;
  int32_t encKeyId;
  int32_t encModelId;
  int32_t renderEncKeyId;
  int32_t renderEncModelId;
  // ---- 6. Per-instance fields of the UI core and rendering modules.
  uint8_t moduleInstanceArea[17362];
  // ---- 7.
  int16_t renderDefaultPaperId;
  // ---- 8. Option lists, first run (BuiltinList 0 .. 129).
  void* firstRunLists[kFirstRunListCount];
  // ---- 9.
  char16_t deviceOverlayNames[100][100];
  // ---- 10. Option lists, second run (BuiltinList 130 .. 310), and one text.
  void* secondRunLists[kSecondRunListCount];
  char16_t fontNotUsedText[48];
  // ---- 11. UI text defaults.
  char16_t versionCaption[48];
  char16_t versionTexts[4][91];
  char consumablesText[256];
  char profileToolName[256];
  char16_t vendorKeyName[256];
  char16_t easySetUntitledName[32];
  char16_t easySetDefaultName[32];
  char16_t easySetFileExtension[8];
  // ---- 12.
  int32_t mediaDialogState;
  // ---- 13. Model value ranges.
  ModelRange bindShiftFront;
  ModelRange bindShiftBack;
  ModelRange imgShiftPrn[4];  // FrontH, FrontV, BackH, BackV (tenths)
  int32_t imgShiftMFPFrontMin[4];  // H, V, I, O (tenths)
  int32_t imgShiftMFPFrontMax[4];
  int32_t imgShiftMFPBackMin[4];
  int32_t imgShiftMFPBackMax[4];
  ModelRange divideFinish;
  ModelRange tabImageShift;
  ModelRange spineWidth;
  ModelRange pifInsertPage;
  ModelRange pibInsertPage;
  ModelRange perPageInsertPage;
  // ---- 14. Per-page dialog texts.
  char16_t perPageText17[17];
  char16_t perPageTexts[6][64];
  // ---- 15.
  DefaultPaperRecord defaultPaper;
  // ---- 16. Overlay dialog texts.
  char16_t overlayNoneText[32];
  char16_t overlayFileFilter[32];
  char16_t overlayFileExtension[8];
  char16_t overlayImportTitle[48];
  char16_t overlayCreateTitle[48];
  char16_t overlayLabels[7][64];
  char16_t overlayFirstPageText[64];
  char16_t overlayOtherPagesText[64];
  char16_t overlayPortraitText[16];
  char16_t overlayLandscapeText[16];
  char16_t overlayGrayscaleText[16];
  char16_t overlayColorText[16];
  char16_t overlayAllPageText[64];
  char16_t overlayLabels2[7][64];
  // ---- 17. Device-overlay density ranges (percent).
  ModelRange devOvlDensityFront;
  ModelRange devOvlDensityBack;
  // ---- 18.
  char16_t watermarkNoneText[32];
  char16_t watermarkExtraText[48];
  // ---- 19. Colour-adjust ranges.
  ModelRange brightness;
  ModelRange contrast;
  ModelRange saturation;
  // ---- 20.
  uint8_t consumablesShopButton;
  // ---- 21.
  char16_t secondNameSuffix[128];
  // ---- 22.
  FeatureTableEntry* featureTable;
  // ---- 23.
  WatermarkRecord defaultWatermark;
  // ---- 24. Display font, filled by the model data loader; the face is also
  // the selected watermark font text, which the default builder clears.
  char16_t displayFontFace[32];
  int32_t displayFontValue;
  uint8_t displayFontBytes[3];
  uint8_t reservedAfterFont[3];
  // Model defaults the private DEVMODE has no field for, set by the default
  // builder: those of a new per-page list entry (staple, paper source as a
  // tray value, print type, insert-page count) and the sign-in defaults
  // (public user, interim public user).  Zero unless the model names them.
  int16_t perPageDefaultStaple;
  int32_t perPageDefaultPaperSource;
  int32_t perPageDefaultPrintType;
  int16_t perPageDefaultInsertPages;
  uint8_t defaultPublicUser;
  uint8_t defaultInterimPublicUser;
  uint8_t reservedAfterDefaults[2];
  // ---- 25. Template of a new per-page list entry; the last field of the
  // prefix that modules without dialogs allocate.
  uint8_t defaultPerPageEntry[kPerPageEntryBytes];

  // ---- 26. Fallback page context of the property-page framework.
  uint8_t fallbackPageContext[1024];
  // ---- 27. Combo tracking.
  int32_t comboSelection;
  int16_t comboControlId;
  // ---- 28. Resolved constraint records; single sign-on state.
  ResolvedConstraint* cstResolved;
  int32_t cstResolvedCount;
  HMODULE ssoLibrary;
  void* ssoFunctionTable;
  // ---- 29. Page and dialog state.
  int32_t pageRangeMaxPage;
  int32_t pageRangeMaxTotal;
  DialogTabEntry* colorAdjustTabs;
  CopyProtectTabEntry* copyProtectTabs;
  ModelRange copyProtectSpinRanges[3];
  int32_t listSelection;
  int32_t easySetListSelection;
  void* iconPanelBlock;  // 11,800 bytes
  int32_t paperSettingSelection;
  UserSettingControlId* userSettingControlIds;
  char16_t pageNumberPreviewText[48];  // the page-number sample's text ("DPE_PN_Preview_PageNum")
  uint8_t pageStateArea[4096 - 96];
  // ---- 30. Text blocks.
  HGLOBAL messageStrBlock;
  HGLOBAL chgMessageStrBlock;
  HGLOBAL cstMessageStrBlock;
  HGLOBAL toolTipStrBlock;
  HGLOBAL viewTipsStrBlock;
  HGLOBAL hintStrBlock;
  // ---- 31.
  TBLimitEntry* tbLimitTable;
  ConstraintItemSource* constraintItemSources;
  HintRecord* hintRecords;
  PageHintEntry* pageHintEntries;
  // ---- 32. Constraint data and per-page constraint states.
  ConstraintData constraintData;  // header as read and the rule arrays
  PerPageCstState perPageCstStates[10][256];
  // ---- 33. Constraint engine items and finishing tables.
  ConstraintItem* constraintItemTable;
  int32_t constraintItemCount;  // items the last build made
  int32_t paperSizeTwice;  // the output paper list offers "PaperSizeTwice"
  FinishPositionRecord* staplePositions;
  FinishPositionRecord* punchPositions;
  ConstraintGroupEntry* constraintGroupTable;
  // ---- 34. Constraint engine run state.
  int32_t cstListIndex;        // -1: none
  int32_t cstPerPageColumn;    // -2: none
  int32_t cachedItemPositions[kCachedItemPositions];  // by CstItemSlot; -1: none or not yet known
  CstRunState cstRun;
  // ---- 35.
  PtrList markedOptions;
  // ---- 36.
  PageProcEntry* pageProcTable;
  void* currentPages[16];
  // ---- 37.
  ControlTextRecord* controlTextTables[kControlTextTableCount];
  // ---- 38.
  TabTipRecord* tabTipRecords;
  // ---- 39.
  PerPageEditState perPageEdit;
  // ---- 40. The Paper Setting dialog edits one tray through the job's paper
  // source and media type; these are the job's own, kept while it is open.
  int16_t paperSettingJobSource;
  int16_t paperSettingJobMedia;
  // ---- 41. Whether the Cover Page may offer the OHP interleave (written by
  // the hint rules: not with uncollated copies on transparencies).
  int32_t ohpInterleaveAllowed;
  // ---- 42. Hint flags of the copy protect, date/time, page number and
  // header/footer icons; the hint rules read them, no page sets them yet.
  int32_t copyProtectHint;
  int32_t dateTimeHint;
  int32_t pageNumberHint;
  int32_t headerFooterHint;
  // ---- 43. The device's user box list, as the device module answers it:
  // the list and its count (kUserBoxNotLoaded until asked).
  void* userBoxList;
  int32_t userBoxCount;
  // ---- 44. The font module's printer fonts, refilled each time Font Setting
  // opens; the table ends at the first empty name.
  PrinterFontSlot printerFonts[kPrinterFontSlots];
  // ---- 45. The device's header/footer settings as last taken from an
  // answer (entry n - 1 for setting n).
  HeaderFooterDevSetting headerFooterDevSettings[kHeaderFooterDevSettings];
  // ---- 46. The per-page constraint states are made row by row on first
  // use (Ctx_PerPageCstState): rows per list that may have them (0: none)
  // and the length of their value lists, set by the model load of the
  // module that keeps them.
  int32_t perPageStateRows;
  int32_t perPageStateRecords;
  // ---- 47. Dialog texts no print shows are read from the model file on
  // first use (Ctx_ControlTexts): which of them are still to be read (0:
  // none) and the file and model they come from, set by the model load.
  int32_t controlTextsPending;
  char16_t controlTextFile[260];
  char16_t controlTextModel[64];
  // ---- 48. The control-text tables (37) are made from their built-in
  // images on first use (Ctx_ControlTextsAsLoaded); set once the context's
  // defaults are built, so that a context without them has no tables.
  int32_t controlTextsOnDemand;
  // ---- 49. The constraint item sources (31) are made from their built-in
  // image on first use (Ctx_ConstraintItemSources), set once the defaults
  // are built; a keyword given to a row before then waits here (row -1:
  // none) and is written into the row when the table is made.
  int32_t constraintSourcesOnDemand;
  int32_t pendingSourceRow;
  char pendingSourceKeyword[32];
};
constexpr int32_t kUserBoxNotLoaded = -3;

static_assert(std::is_trivially_copyable_v<ModelContext> && std::is_standard_layout_v<ModelContext>);
static_assert(offsetof(ModelContext, defaultPerPageEntry) + kPerPageEntryBytes == kContextPrefixBytes,
              "modules without dialogs hold the context up to the per-page entry template");
static_assert(sizeof(DevOption) == 6680 && sizeof(OEMDEV) == 8256 && sizeof(WatermarkRecord) == 449);

// Which module this copy of the shared code serves: the tables and the part
// of the context it builds differ.
enum class ContextVariant : uint8_t {
  Full,       // the UI module: every table
  NoDialogs,  // the API and device modules: no dialog-only tables
  Prefix,     // the UI core and rendering modules: the leading part only
};

// ---- Current context and variant.
// The calling thread's current context: the static context until the thread
// selects a model.
ModelContext* Ctx_Current();
void Ctx_SetCurrent(ModelContext* ctx);
ModelContext* Ctx_Static();
bool Ctx_IsStatic(const ModelContext* ctx);
// The vendor name of the per-user keys when the model gives none.
const char16_t* Ctx_DefaultVendorKeyName();

void Ctx_SetVariant(ContextVariant variant);
ContextVariant Ctx_Variant();
// Bytes of one context block in this module variant.
size_t Ctx_BlockBytes();

// ---- Built-in lists of a context.
void* Ctx_List(ModelContext* ctx, BuiltinList list);
inline OptionRecord* Ctx_OptionList(ModelContext* ctx, BuiltinList list) {
  return static_cast<OptionRecord*>(Ctx_List(ctx, list));
}
// A dialog's control-text table.  Texts the model load left to first use
// are read before the first table is given out.
ControlTextRecord* Ctx_ControlTexts(ModelContext* ctx, ControlTextTable table);
// The table as it stands, pending texts not read: for the model load, which
// fills the tables.  A table is made from its built-in image the first time
// it is asked for.
ControlTextRecord* Ctx_ControlTextsAsLoaded(ModelContext* ctx, ControlTextTable table);
// The step that reads the texts a model load left pending (the model data
// loader sets it).
void Ctx_SetControlTextLoader(void (*loader)(ModelContext* ctx));
// The context's hint-panel table, built on first use: only sheets, dialogs
// and constraint runs read it, so a print that opens none never pays for its
// 1.7 MB.  Null for a null context or one of the prefix variant.
HintRecord* Ctx_HintRecords(const ModelContext* ctx);
// The context's constraint item sources, made on first use: a print reads
// none.  Null for a null context, one of the prefix variant or one whose
// defaults were never built.
ConstraintItemSource* Ctx_ConstraintItemSources(ModelContext* ctx);
// Sets the keyword of source row `row` (cut to 31 characters); a table not
// yet made takes it when it is.
void Ctx_SetConstraintSourceKeyword(ModelContext* ctx, int row, const char* keyword);
// The constraint state of row `row` of per-page list `list`; a row within
// the context's perPageStateRows gets its row copy and value list here on
// first use.  Null for a null context or a position outside the table.
PerPageCstState* Ctx_PerPageCstState(ModelContext* ctx, int list, int row);

// ---- Defaults and release.
struct ModelInstanceSlot;
// Fills a zeroed context with the built-in defaults; always 1.
int32_t Ctx_InitDefaults(ModelInstanceSlot* slot);
// Runs the teardown, gives back every table and binding the context holds and
// resets the slot and the context to a never-used state; always 1.
int32_t Ctx_Release(ModelInstanceSlot* slot);
// The same for a context whose block is freed next: its bytes are left as
// they are.
int32_t Ctx_ReleaseBeforeFree(ModelInstanceSlot* slot);
// Marks every cached constraint-item position as not yet known.
void Ctx_ResetItemPositions(ModelContext* ctx);

ModelContext* ModelContext_Construct(ModelContext* ctx);
ModelContext* ModelContext_Destroy(ModelContext* ctx);

// ---- Process-wide bindings held per loaded model.  A binding (a sibling
// module, the web-service client, a resource module, texts shared by every
// model) is given back only when the last context that holds it lets go.
enum SharedBinding : uint32_t {
  Shared_ImageResModule,
  Shared_DialogResModule,
  Shared_WebClient,
  Shared_DeviceModule,
  Shared_VersionTexts,
  Shared_ErrorTexts,
  Shared_MessageTexts,
  kSharedBindingCount
};
typedef void (*SharedReleaseFn)();
// What to run when the last holder of a binding lets go.
void Ctx_SetSharedRelease(SharedBinding binding, SharedReleaseFn release);
// Records that `ctx` holds the binding.  True when it is the first holder in
// the process (the caller binds now).  The static context never holds one.
bool Ctx_HoldShared(ModelContext* ctx, SharedBinding binding);
// Gives back ctx's hold, when it has one.
void Ctx_DropShared(ModelContext* ctx, SharedBinding binding);
int32_t Ctx_SharedHolders(SharedBinding binding);
