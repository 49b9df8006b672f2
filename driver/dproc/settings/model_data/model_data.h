// The start-up loader of a model's block of VORDEX_D.QMD: it fills the
// calling thread's current model context with the model's capability record,
// device options, media lists, default settings, and overlays the built-in
// texts and option lists of the context with the model's own.  Also the small
// node readers it is made of, the lists it builds or derives, and the release
// of what it made.
//
// Every text read from the model database is cut to its destination's
// capacity (always terminated); an empty text never replaces a built-in one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "features/option_records.h"
#include "qmd/qmd_file.h"

struct CmnDevCap;
struct ModelContext;

// ---------------------------------------------------------------------------
// Node text and message readers.

// Item keys match when equal without regard to ASCII case over their whole
// length (a prefix never matches).
bool Qmd_KeyEquals(const char* a, const char* b);

// Texts of a page or dialog into a control-text table, matched by record name
// (the first matching record takes the text).  1 when the node exists.
int32_t Qmd_LoadDialogTexts(QmdFile* file, const char* node, ControlTextRecord* table);
// Message texts into a text block of `slotUnits`-unit slots, placed by the
// first number in each key; numbers of 1000 or more are ignored.  0 when the
// table is absent or the node is missing.
int32_t Qmd_LoadNumberedStrings(QmdFile* file, const char* node, char16_t* firstSlot, size_t slotUnits);
// Item i's text into slot i (`slotBytes` apart, each `slotUnits` long); a
// slot size of 0 writes every item into the same field.  1 when the node
// exists.
int32_t Qmd_LoadWideStrings(QmdFile* file, const char* node, char16_t* firstSlot, size_t slotBytes,
                            size_t slotUnits);
// The text of the first item keyed `key` into `out` (capacity in units).  1
// when an item with that key exists (also when its text is empty).
int32_t Qmd_GetItemText(QmdFile* file, const char* node, const char* key, char16_t* out, size_t capacity);
// The minimum and maximum of a range node; 1 when the node exists.
int32_t Qmd_GetRange(QmdFile* file, const char* node, int32_t* minimum, int32_t* maximum);

// ---------------------------------------------------------------------------
// Option texts and node-ordered option lists.  A list is an array of records
// of `recordSize` bytes ending at an empty keyword; the display text of a
// record follows its 48-byte head and holds (recordSize == 242 ? 96 : 48)
// units, or less when the record is smaller.

// 1 when records of list kind `kind` carry a display text.
bool Qmd_KindHasText(int32_t kind);
int32_t Qmd_SetOptionText(QmdFile* file, const QmdItem& item, OptionRecord* record, size_t recordSize, int32_t kind);
int32_t Qmd_LoadOptionTexts(QmdFile* file, const char* node, OptionRecord* list, size_t recordSize, int32_t kind);
int32_t Qmd_LoadOptionTextsByTable(QmdFile* file, const char* node, OptionRecord* list, size_t recordSize,
                                   int32_t kind, int32_t gate);
// Units of the display-text field of a record of `recordSize` bytes (0 for
// records without one).
size_t Option_TextUnits(size_t recordSize);
char16_t* Option_Text(OptionRecord* record);

// ---------------------------------------------------------------------------
// Derived option lists.
int32_t Qmd_LoadDestinations(QmdFile* file, uint16_t kind);
void Qmd_LoadBindingEdgeLists(QmdFile* file);
void Qmd_LoadPureBlackList(QmdFile* file);
void Qmd_LoadSimulationProfiles(QmdFile* file);
int32_t CmnDevCap_ApplyStaplePunchPositions(CmnDevCap* cap);

// A view over a list of option records of one size, ending at (and counting)
// the first record with an empty keyword.
struct RecordListView {
  OptionRecord* records;
  int32_t count;
};
RecordListView* RecList_Init(RecordListView* view, OptionRecord* first);
int32_t RecList_CountRecords(const OptionRecord* first);
int32_t RecList_Find(const RecordListView* view, const char* keyword);
bool RecList_IsValidIndex(const RecordListView* view, int32_t position);
OptionRecord* RecList_At(const RecordListView* view, int32_t position);
bool RecList_RemoveAt(RecordListView* view, int32_t position);
bool RecList_InsertAt(RecordListView* view, int32_t position, const OptionRecord* record);
int32_t RecList_LastIndex(const RecordListView* view);

// ---------------------------------------------------------------------------
// Version texts and the single display-string reader.
void Qmd_LoadVersionInfoTexts(QmdFile* file);
// One display text of the model of `printer` from VORDEX_D.QMD beside
// `module`; `out` holds 291 units.  1 when found.
int32_t SetDispStringSingle_Impl(HMODULE module, const char* node, const char* key, char16_t* out, int32_t unused,
                                 HANDLE printer);

// ---------------------------------------------------------------------------
// The loader and its release.

// Services of other parts of the settings library that the loader calls at
// fixed points of its order.  Each is optional: a null entry is skipped (the
// context keeps what it holds), so the order stays as it is while those parts
// are still missing.
struct ModelDataServices {
  // The default paper keyword of the user's country (32 bytes).
  void (*countryPaperName)(CmnDevCap* cap, QmdFile* file, char* keyword, size_t size);
  void (*selectBindingEdgeList)(CmnDevCap* cap, void* defaultOEMDEV);
  void (*loadTabTips)(QmdFile* file);
  void (*loadErrorMessages)(QmdFile* file);
  void (*loadEncryptionSetting)(QmdFile* file);
  void (*reloadCapabilityDefaults)();
  void (*initUiDefaults)();
};
void Qmd_SetModelDataServices(const ModelDataServices& services);
const ModelDataServices& Qmd_ModelDataServices();

// The path of a file beside a module: its folder (drive and directory of the
// module's file name) followed by `fileName`; false when it does not fit.
bool Qmd_PathBesideModule(HMODULE module, const char16_t* fileName, char16_t* path, size_t capacity);
// VORDEX_D.QMD beside `module` opened for the model of `ctx`; null when there
// is no context or the file cannot be opened.
QmdFile* Qmd_OpenModelFileFor(HMODULE module, const ModelContext* ctx);

// Loads the current context's model from VORDEX_D.QMD beside `module`.  The
// caller judges success by the context's devCap, deviceOptionTable and
// mediaWork.
void Qmd_LoadModelData(HMODULE module);
// The same from an open database (not closed by the call); for tests.
void Qmd_LoadModelDataFrom(QmdFile* file, HMODULE module);
// Releases what the loader made for the current context; harmless for a
// context loaded in part or not at all.
void Qmd_FreeModelData();
