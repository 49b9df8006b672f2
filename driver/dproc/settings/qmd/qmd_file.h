// The model database files (VORDEX_D.QMD, VORDEX_C.QMD, VORDEX_M.QMD,
// VORDEX__.QMD): their on-disk records and the reader every driver module
// uses to reach one model's block of them.
//
// A file holds one block or a leading block followed by a directory of model
// blocks; the block of one model is selected at open and every later offset is
// relative to it.  Every read is bounded by that block: a read that starts
// outside it fails, and the fixed-size record readers fail unless the whole
// record lies inside it.
#pragma once
#include <functional>

#include "winnt.h"

#pragma pack(push, 1)

// First 8 bytes of a file, and of every node block.
struct QmdFileHeader {
  DWORD firstWord;  // not read
  DWORD size;       // h1: size of the leading block / end of the node chain
};
static_assert(sizeof(QmdFileHeader) == 8);

// One directory entry of a multi-model file.
struct QmdContainerEntry {
  DWORD entryWord;    // 1 in the first entry
  DWORD blockOffset;  // file offset of the model block
  BYTE reserved[64];
  WCHAR modelName[64];  // may carry a path-like prefix ending in a backslash
};
static_assert(sizeof(QmdContainerEntry) == 200);
static_assert(offsetof(QmdContainerEntry, modelName) == 72);

// Header of a model block inside a container.
struct QmdBlockHeader {
  DWORD tag;   // QMD_TAG_WRAPPED: data follows the header
  DWORD size;  // whole block, header included
};
static_assert(sizeof(QmdBlockHeader) == 8);

constexpr DWORD QMD_TAG_WRAPPED = 0x4353;
constexpr DWORD QMD_ENTRY_SIZE = 200;

struct QmdNodeHeader {
  CHAR name[32];
  DWORD firstItem;
  DWORD reserved1;
  DWORD reserved2;
  DWORD flags;  // QMD_NODE_OWN_LIST is the only bit read
  DWORD next;   // 0 or >= end closes the chain
};
static_assert(sizeof(QmdNodeHeader) == 52);
static_assert(offsetof(QmdNodeHeader, firstItem) == 32);
static_assert(offsetof(QmdNodeHeader, flags) == 44);
static_assert(offsetof(QmdNodeHeader, next) == 48);

constexpr DWORD QMD_NODE_OWN_LIST = 0x100;

struct QmdNodeDescriptor {
  DWORD count;          // entries of the node
  DWORD defaultRecord;  // offset of the default record
  DWORD entryTable;     // offset of count u32 entry offsets
};
static_assert(sizeof(QmdNodeDescriptor) == 12);

constexpr DWORD QMD_DESCRIPTOR_AT = 52;  // node offset + 52
constexpr DWORD QMD_INLINE_AT = 64;      // node offset + 64

struct QmdItem {
  DWORD key;    // ANSI key
  DWORD textA;  // ANSI text
  DWORD textW;  // UTF-16 text
  DWORD next;   // next item of the list
};
static_assert(sizeof(QmdItem) == 16);

struct QmdRangeRecord {
  BYTE groups[3][12];
  LONG minimum;
  LONG maximum;
  LONG defaultValue;
};
static_assert(sizeof(QmdRangeRecord) == 48);
static_assert(offsetof(QmdRangeRecord, minimum) == 36);

// Older node layout of the command-list file.
struct QmdOldNodeHeader {
  CHAR name[32];
  DWORD firstItem;
  DWORD next;
};
static_assert(sizeof(QmdOldNodeHeader) == 40);

struct QmdOldNodeDescriptor {
  DWORD count;
  DWORD entryTable;
};
static_assert(sizeof(QmdOldNodeDescriptor) == 8);

// Typed records.  Each begins with the offset of its ANSI keyword; the other
// fields are named as the loaders that read them use them.
struct QmdOptionRecord {
  DWORD keyword;
  DWORD reserved1;
  DWORD display;  // UTF-16 text
  LONG value;
  CHAR extra[128];
  DWORD reserved2;
};
static_assert(sizeof(QmdOptionRecord) == 148);

struct QmdPaperSizeRecord {
  DWORD keyword;
  DWORD reserved1;
  DWORD display;
  DWORD reserved2;
  LONG paperId;
  DWORD reserved3;
  LONG width;
  LONG length;
  LONG maxWidth;
  LONG maxLength;
  DWORD flagA;
  BYTE groupsA[6][12];
  BYTE reserved4[8];
  DWORD flagB;
  LONG valuesB[2];
  LONG margin[4];
  BYTE groupsD[6][20];
  LONG valuesE[4];
  DWORD flagC;
  DWORD flagD;
  DWORD flagE;
  BYTE reserved5[8];
  DWORD display2;
  CHAR paperText[128];
  LONG valueG;
  DWORD reserved6;
  LONG valueH;
  CHAR formName[32];
  LONG formValues[3];
  CHAR formText[128];
  DWORD flagF;
  BYTE groupsF[6][12];
  LONG table[47];
  BYTE reserved7[248];
};
static_assert(sizeof(QmdPaperSizeRecord) == 1136);
static_assert(offsetof(QmdPaperSizeRecord, flagB) == 124);
static_assert(offsetof(QmdPaperSizeRecord, margin) == 136);
static_assert(offsetof(QmdPaperSizeRecord, valuesE) == 272);
static_assert(offsetof(QmdPaperSizeRecord, display2) == 308);
static_assert(offsetof(QmdPaperSizeRecord, valueG) == 440);
static_assert(offsetof(QmdPaperSizeRecord, formName) == 452);
static_assert(offsetof(QmdPaperSizeRecord, formText) == 496);
static_assert(offsetof(QmdPaperSizeRecord, flagF) == 624);
static_assert(offsetof(QmdPaperSizeRecord, table) == 700);

struct QmdOutPaperSizeRecord {
  DWORD keyword;
  DWORD reserved1;
  DWORD display;
  DWORD reserved2;
  LONG value;
  DWORD reserved3;
  LONG width;
  LONG length;
  BYTE reserved4[276];
  DWORD display2;
  LONG valueJ;
  DWORD reserved5;
  LONG valueK;
};
static_assert(sizeof(QmdOutPaperSizeRecord) == 324);
static_assert(offsetof(QmdOutPaperSizeRecord, display2) == 308);
static_assert(offsetof(QmdOutPaperSizeRecord, valueK) == 320);

// The 156-byte record of "InTray", "ALL_InTray", "Collate" and "MediaType2";
// the tray layout is given here, the collate layout overlays it.
struct QmdRecord156 {
  DWORD keyword;
  DWORD reserved1;
  DWORD display;
  LONG value;
  BYTE reserved2[8];
  DWORD present;  // trays; the collate record's value M
  CHAR extra[128];
};
static_assert(sizeof(QmdRecord156) == 156);
static_assert(offsetof(QmdRecord156, extra) == 28);

struct QmdResolutionRecord {
  DWORD keyword;
  DWORD reserved1;
  DWORD display;
  DWORD reserved2[2];
  DWORD values[5];
};
static_assert(sizeof(QmdResolutionRecord) == 40);
static_assert(offsetof(QmdResolutionRecord, values) == 20);

struct QmdTabPaperSizeRecord {
  DWORD keyword;
  DWORD reserved1;
  DWORD display;
  LONG value;
  LONG sizes[3];
};
static_assert(sizeof(QmdTabPaperSizeRecord) == 28);

#pragma pack(pop)

// Where each node of a block's chain lies, made at the first search.
struct QmdNodeIndex;

// An open model database file with one selected block.
struct QmdFile {
  WCHAR path[MAX_PATH];
  void* file;      // open file (shared read) until Qmd_Close; null for images
  BYTE* image;     // the whole file, or null when reads go to the file
  HANDLE mapping;  // the file mapping `image` is a view of, or null when it is a copy
  DWORD fileSize;
  DWORD base;       // file offset of the selected block
  DWORD blockSize;  // size of the selected block
  QmdNodeIndex* nodes[2];  // of the two node layouts
  WCHAR modelKey[64];      // the key the block was selected by (empty: none)
};

constexpr DWORD QMD_READ_FAILED = 0xFFFFFFFF;
constexpr DWORD QMD_TEXT_MAX = 291;  // 290 characters and the NUL

// Opening and closing.  `mode` is always 1 and not used.
QmdFile* Qmd_Open(LPCWSTR path, int mode, LPCWSTR modelKey);
QmdFile* Qmd_OpenFile(LPCWSTR path, LPCWSTR modelKey);
void Qmd_Close(QmdFile* file);
// Whether the block selected is the model's own: a container answers a
// model its directory lacks with its leading block.  A file of one model
// is that model's.
BOOL Qmd_SelectedModelFound(const QmdFile* file);

// Opens `path` for the model of the printer (the hardware id an installer
// marks the printer with, else its driver's; copied into keyBuffer, or a
// 64-character buffer of its own when keyBuffer is null).
// NULL without opening when the id cannot be had or does not fit the buffer.
QmdFile* Qmd_OpenForPrinter(LPCWSTR path, HANDLE printer, LPWSTR keyBuffer, DWORD keyLength);

// How a file is opened; Qmd_Open maps the whole file into memory (or, where
// it cannot, reads it) and falls back to reading from the file when neither
// is possible.
enum class QmdLoad { kWholeFile, kFromFile };
QmdFile* Qmd_OpenWith(LPCWSTR path, LPCWSTR modelKey, QmdLoad load);
// A file already in memory (copied); for tools, tests and fuzzing.
QmdFile* Qmd_OpenImage(const void* data, size_t size, LPCWSTR modelKey);

// Reads count bytes at block offset `offset`: answers the bytes copied (cut
// at the end of the block) or QMD_READ_FAILED when the start is outside the
// block or the file cannot be read.
DWORD Qmd_Read(QmdFile* file, void* destination, DWORD count, DWORD offset);

// Fixed-size readers: 1 only when the whole record lies in the block and was
// read; 0 otherwise (the destination is then left as the caller prepared it).
BOOL Qmd_ReadBytes(QmdFile* file, DWORD offset, DWORD count, void* destination);
BOOL Qmd_ReadU32(QmdFile* file, DWORD offset, DWORD* destination);
BOOL Qmd_ReadNodeHeader(QmdFile* file, DWORD nodeOffset, QmdNodeHeader* destination);
BOOL Qmd_ReadDescriptor(QmdFile* file, DWORD offset, QmdNodeDescriptor* destination);
BOOL Qmd_ReadItem(QmdFile* file, DWORD offset, QmdItem* destination);
BOOL Qmd_ReadPaperSizeRecord(QmdFile* file, DWORD offset, QmdPaperSizeRecord* destination);
BOOL Qmd_ReadOutPaperSizeRecord(QmdFile* file, DWORD offset, QmdOutPaperSizeRecord* destination);
BOOL Qmd_ReadRecord156(QmdFile* file, DWORD offset, QmdRecord156* destination);
BOOL Qmd_ReadOptionRecord(QmdFile* file, DWORD offset, QmdOptionRecord* destination);
BOOL Qmd_ReadResolutionRecord(QmdFile* file, DWORD offset, QmdResolutionRecord* destination);
BOOL Qmd_ReadTabPaperSizeRecord(QmdFile* file, DWORD offset, QmdTabPaperSizeRecord* destination);
BOOL Qmd_ReadOldNodeHeader(QmdFile* file, DWORD nodeOffset, QmdOldNodeHeader* destination);

// A range record: out receives maximum, minimum, default.
BOOL Qmd_ReadRange(QmdFile* file, DWORD offset, LONG out[3]);

// Texts of at most 290 characters.  The destination capacity is in bytes (A)
// or UTF-16 units (W); a longer text is cut to capacity - 1 and terminated.
// The ANSI reader fails when the text leaves the block or has no NUL within
// 291 bytes.  For the wide reader the end of the block ends the text as a NUL
// would; it fails for an empty text and for one without a NUL within 291
// units.
BOOL Qmd_ReadTextA(QmdFile* file, DWORD offset, CHAR* destination, DWORD capacity);
BOOL Qmd_ReadTextW(QmdFile* file, DWORD offset, WCHAR* destination, DWORD capacity);
// Texts read until a NUL, a failed read or a full buffer; always terminated.
void Qmd_ReadStringA(QmdFile* file, DWORD offset, CHAR* buffer, DWORD size);
void Qmd_ReadStringW(QmdFile* file, DWORD offset, WCHAR* buffer, DWORD length);

// Node offset of the named node (ASCII case ignored), 0 when there is none.
DWORD Qmd_FindNode(QmdFile* file, LPCSTR name);
// The same for the older 40-byte node layout of the command-list file.
DWORD Qmd_FindOldNode(QmdFile* file, LPCSTR name);
// The ANSI keyword of a node's default record.
BOOL Qmd_GetNodeString(QmdFile* file, LPCSTR nodeName, CHAR* destination, DWORD size);

// Walks a node's item list (count items from the header's first item, each
// next offset taken from the item before, in whatever order the items lie)
// and calls visit(index, item offset, item) until it answers false.  An item
// that cannot be read or a next offset of 0 ends the walk, and no walk takes
// more steps than the block holds items, so a looping chain ends too.
// Answers the number of items visited.
DWORD Qmd_WalkItems(QmdFile* file, DWORD nodeOffset,
                    const std::function<bool(DWORD index, DWORD offset, const QmdItem& item)>& visit);
// The same for the older node layout.
DWORD Qmd_WalkOldItems(QmdFile* file, DWORD nodeOffset,
                       const std::function<bool(DWORD index, DWORD offset, const QmdItem& item)>& visit);
// Walks a node's entry table: visit(index, entry offset) for each of the
// count slots that can be read, until it answers false.
DWORD Qmd_WalkEntries(QmdFile* file, DWORD nodeOffset,
                      const std::function<bool(DWORD index, DWORD entryOffset)>& visit);

// Item keys match when equal without regard to ASCII case over their whole
// length (a prefix never matches).
bool Qmd_KeyEquals(const char* a, const char* b);
// The text of the item whose key is `key` in the node at `nodeOffset`, cut
// to `capacity` characters; false when no item of the node has that key (a
// key longer than an item key can be matches none).
bool Qmd_ReadItemTextW(QmdFile* file, DWORD nodeOffset, const char* key, WCHAR* out, size_t capacity);
// Walks the 288-byte key/value records (char key[32], char value[256]) of a
// service node ("ConsumSetting", "DLManagerSetting", "RegistryKeySetting"),
// in order, with both texts terminated; nothing without the node.
void Qmd_ForEachKeyedRecord(QmdFile* file, LPCSTR node,
                            const std::function<void(const char* key, const char* value)>& visit);
// The vendor key name the model gives (node "RegistryKeySetting", key
// "VendorName", case ignored; a later record wins), converted from code page
// 1252 into at most capacity - 1 characters; FALSE, `out` untouched, when
// the model gives none.
BOOL Qmd_ReadVendorKeyName(QmdFile* file, char16_t* out, size_t capacity);

// Numbers in texts.
LONG Qmd_AtoI(LPCSTR text);
LONG Qmd_FirstNumber(LPCSTR text);
void Qmd_ParseTwoNumbers(LPCSTR text, SHORT* first, SHORT* second);

// Asks an already loaded sibling module (by file name) for its current model
// through its export "CopyDriverName"; 1 when it answered a name.
BOOL Cmn_CallCopyDriverName(LPCWSTR moduleFileName, LPWSTR buffer, DWORD length);
