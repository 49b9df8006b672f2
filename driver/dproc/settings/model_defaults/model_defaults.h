// What a model brings besides its capability record: the table of its
// installable device options, the default private DEVMODE section and the
// default device-option record built from its model data, the administrator's
// fixed settings of a printer, and the display lists of the paper-source
// media columns.
#pragma once
#include "lookup_misses/code_place.h"
#include <cstddef>
#include <cstdint>

#include "devcap/devcap.h"
#include "features/option_records.h"
#include "qmd/qmd_file.h"
#include "records/devoption.h"
#include "records/oemdev.h"

struct ModelContext;

// ---------------------------------------------------------------------------
// Device options.  The table is an array of option entries (SubFeatureRecord:
// size 152, keyword, its position, display text, its value list) ended by an
// entry with an empty keyword whose size is still set.  Each value list is an
// array of OptionTextRecord (size 144, keyword, position, icon 0x7F03,
// display text) ended the same way.
typedef SubFeatureRecord DeviceOptionEntry;
typedef OptionTextRecord DeviceOptionValue;
static_assert(sizeof(DeviceOptionEntry) == 152 && sizeof(DeviceOptionValue) == 144);

// The device-option record keeps one selected value per option for the first
// 64 options only; the table never holds more.
constexpr int kMaxDeviceOptions = kDevOptionChoices;

// The "DeviceOption" node's 28-byte record: option keyword and display text.
#pragma pack(push, 1)
struct QmdDeviceOptionRecord {
  DWORD keyword;  // ANSI
  DWORD reserved;
  DWORD display;  // UTF-16
  BYTE rest[16];
};
#pragma pack(pop)
static_assert(sizeof(QmdDeviceOptionRecord) == 28);

// Builds the table of the current context's model and sets the context's
// option count and default value indices (in its default DevOption).  Null
// when the node is missing, an option has no node of its own, or memory runs
// out; nothing partial is kept.
DeviceOptionEntry* Load_DeviceOption(QmdFile* file, const CmnDevCap* cap);
DeviceOptionEntry* Load_DeviceOptionFor(ModelContext* ctx, QmdFile* file, const CmnDevCap* cap);
// The value list of one option; *defaultIndex (when given) receives the
// position of the node's default value.
DeviceOptionValue* DeviceOption_LoadValues(QmdFile* file, const CmnDevCap* cap, const char* keyword,
                                           int32_t* defaultIndex);
void DeviceOption_FreeTable(DeviceOptionEntry* table);
size_t DeviceOption_Count(const DeviceOptionEntry* table);

// ---------------------------------------------------------------------------
// Reading one value of a node (a missing node changes nothing; each answers
// whether it found a value).  A node the model lacks, a node without a
// default, and a default keyword the list or tray table does not know are
// lookup misses of the caller's place.  A read whose node or default a model
// may leave out passes `required` false: then only a default keyword the
// list or tray table does not know is a miss.
// The keyword of the node's default record (at most 127 characters).
bool Qmd_GetDefaultKeyword(QmdFile* file, const char* node, CHAR (&keyword)[128],
                           const CodePlace& where = CodePlace::current(), bool required = true);
// The 32-bit value at offset 12 of the node's default record.
bool Qmd_GetDefaultValue(QmdFile* file, const char* node, LONG* value,
                         const CodePlace& where = CodePlace::current(), bool required = true);
// The default of the node's range record.
BOOL Qmd_GetRangeDefault(QmdFile* file, const char* node, LONG* value,
                         const CodePlace& where = CodePlace::current(), bool required = true);
// The node's default keyword looked up in an option list (ASCII case
// ignored, whole keyword); with `profileName` also the option's display
// text (at most 40 characters; the list must carry texts).  Without a list
// (a feature the model leaves out) nothing is read.
bool Qmd_GetListDefault(QmdFile* file, const char* node, const OptionRecord* list, LONG* value,
                        const CodePlace& where = CodePlace::current(), bool required = true);
BOOL Qmd_GetListDefaultByte(QmdFile* file, const char* node, const OptionRecord* list, BYTE* value,
                            const CodePlace& where = CodePlace::current(), bool required = true);
BOOL Qmd_GetListDefaultShort(QmdFile* file, const char* node, const OptionRecord* list, SHORT* value,
                             WCHAR* profileName, const CodePlace& where = CodePlace::current(), bool required = true);
// The node's default keyword looked up in the tray table column of that node.
BOOL Qmd_GetTrayDefault(QmdFile* file, const char* node, const TrayRecord* trays, LONG* value,
                        const CodePlace& where = CodePlace::current(), bool required = true);
// 1 for null or printable-ASCII-only texts, 0 for an empty text or any other byte.
int Qmd_IsPrintableText(const char* text);

// ---------------------------------------------------------------------------
// The default private DEVMODE section.
//
// Builds the current context's default OEMDEV from the model data.  `flag`
// is 1 for every caller.  Without a font-module file name the built-in font
// substitution rows stay.
void Qmd_BuildDefaultDevMode(QmdFile* file, CmnDevCap* cap, int flag, const char* countryPaper, HMODULE module,
                             LPCWSTR fontModule);
void Qmd_BuildDefaultDevModeFor(ModelContext* ctx, QmdFile* file, CmnDevCap* cap, int flag, const char* countryPaper,
                                HMODULE module, LPCWSTR fontModule);

// The settings only some colour-setting dialogs of the device module show:
// the per-object destinations (the dialog of type 3) and the edge
// enhancement boxes (type 4).  A model whose dialog shows them gives their
// defaults, and its dialog sets them; another may leave their nodes out.
bool ColourSetting_ShowsDestinations(const CmnDevCap* cap);
bool ColourSetting_ShowsEdgeEnhancement(const CmnDevCap* cap);

// The model-name text every default section carries.
extern const char kDefaultModelName[16];

// The paper record of the country's paper keyword, or the node's default;
// a missing node or default is a lookup miss of the caller's place.
BOOL Qmd_GetPaperSizeDefault(QmdFile* file, const CmnDevCap* cap, const char* keyword, LONG* paperId,
                             QmdPaperSizeRecord* record, const CodePlace& where = CodePlace::current());
void DevMode_FillTrayPaperInfo(const CmnDevCap* cap, OEMDEV* dev);
// The paper-type slot (0 to 9 of PTInfoEach) that holds a tray code (4,
// 257 .. 261, 1000, ...), or -1: tray codes never index the slots directly.
int DevMode_TraySlot(const OEMDEV* dev, LONG trayCode);
// Sets the paper type of a tray's slot; false, writing nothing, when no slot
// holds the tray.
bool DevMode_SetTrayPaperType(OEMDEV* dev, LONG trayCode, SHORT paperType);

// The nine built-in substitution rows (five when the colour-setting dialog
// variant is 2 or 7), with their check numbers.
void DevMode_SetBuiltinFontRows(OEMDEV* dev, int colorSettingDlg);
// The check number of a TrueType face name: the sum of its 32 bytes.
LONG DevMode_FontNameNumber(const CHAR (&name)[32]);

// Replaces the substitution rows by the model's "XLFontSubList" rows whose
// printer font the font module offers.  Nothing changes unless the model data
// and the font module's file name are given and the module works.
void Qmd_LoadFontSubstitution(HMODULE module, QmdFile* file, LPCWSTR fontModule, OEMDEV* dev);

// Binding of the font module's four exports.
typedef BOOL(WINAPI* InitXLFontDataFn)(int kind);
typedef void(WINAPI* TermXLFontDataFn)();
typedef WORD(WINAPI* GetXLFontCountFn)();
typedef BOOL(WINAPI* GetXLFontDataFn)(WORD index, WORD* ordinal, void* name, WORD nameBytes, WORD* attribute);

// The font module `fontModule` loaded from the folder of `module`, with its
// four exports bound.  False, nothing kept loaded, when it does not load or
// lacks one of them.
struct XLFontModule {
  HMODULE module;
  InitXLFontDataFn init;
  TermXLFontDataFn term;
  GetXLFontCountFn count;
  GetXLFontDataFn data;
};
bool XLFont_Open(HMODULE module, LPCWSTR fontModule, XLFontModule* out);

// Reads the printer fonts of the font module `fontModule` beside `module`
// into the first slots (at most `capacity`): each face name and its
// typeface number.  Answers how many were read; -1, the slots untouched,
// when the module does not load or does not start.
struct PrinterFontSlot;
int XLFont_ReadPrinterFonts(HMODULE module, LPCWSTR fontModule, PrinterFontSlot* slots, int capacity);

// ---------------------------------------------------------------------------
// Printer-property defaults: the current context's default DevOption.
void Qmd_LoadPrinterDefaults(QmdFile* file, const char* countryPaper);
void Qmd_LoadPrinterDefaultsFor(ModelContext* ctx, QmdFile* file, const CmnDevCap* cap, const char* countryPaper);

// ---------------------------------------------------------------------------
// Administrator-fixed settings, stored as the printer-data value
// "DD-FixSetting".
#pragma pack(push, 1)
struct FixSettingEntry {
  CHAR key[32];
  CHAR value[32];
};
struct FixSettingRecord {
  DWORD count;  // entries in use, 0 to 7
  FixSettingEntry entries[7];
};
#pragma pack(pop)
static_assert(sizeof(FixSettingRecord) == 452);
static_assert(offsetof(FixSettingRecord, entries) == 4);
constexpr DWORD kFixSettingEntries = 7;

// 1 when exactly a whole record was stored; the record is zeroed otherwise.
// A stored count above 7 is taken as 7.
int FixSetting_Read(HANDLE printer, FixSettingRecord* record);
// 1 when the keyword is one of the used keys (ASCII case ignored).
int FixSetting_IsFixed(const FixSettingRecord* record, const char* keyword);

// ---------------------------------------------------------------------------
// Media-type display lists of the paper-source views.
#pragma pack(push, 1)
struct MediaTypeListItem {
  DWORD size;  // 176
  CHAR keyword[32];
  LONG value;
  DWORD zero;
  WORD flags;  // 0x7F03
  WCHAR text[48];
  CHAR mediaName[32];
  BYTE reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(MediaTypeListItem) == 176);

struct MediaTypeLists {
  MediaTypeListItem* sizes;
  MediaTypeListItem* orientations;
  MediaTypeListItem* types;
  MediaTypeListItem* weights;
  MediaTypeListItem* colors;
  MediaTypeListItem* prePunched;
};

MediaTypeLists* Prc_BuildMediaTypeLists(QmdFile* file, const CmnDevCap* cap);
void Prc_FreeMediaTypeLists(MediaTypeLists* lists);
// Items before the terminator.
size_t MediaTypeList_Count(const MediaTypeListItem* list);
// The UTF-16 text of the item whose key equals `key` (ASCII case ignored);
// 1 when found and not empty; otherwise a lookup miss of the caller's place.
BOOL Qmd_GetItemTextW(QmdFile* file, const char* node, const char* key, WCHAR* buffer, DWORD length,
                      const CodePlace& where = CodePlace::current());

int CmnDevCap_UseMediaWeightColumn(const CmnDevCap* cap);
int CmnDevCap_UseMediaColorColumn(const CmnDevCap* cap);
int CmnDevCap_UseMediaHoleColumn(const CmnDevCap* cap);
