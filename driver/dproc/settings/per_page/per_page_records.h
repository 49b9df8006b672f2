// The records of a per-page setting list as the property sheet, the stores,
// the settings documents and the rendering core all see them: the 82-byte
// list header, its 578-byte entries with the 482-byte tab caption, and the
// 36-byte tab paper description.  All little-endian and packed; lengths in
// tenths of a millimetre.  The value codes and limits every reader shares
// stand beside them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

struct CmnDevCap;

// ---- Limits.
inline constexpr int kPerPageListCount = 10;      // lists per user and printer, numbered 1 to 10
inline constexpr DWORD kPerPageMaxEntries = 256;  // entries any list may hold
inline constexpr DWORD kPerPageMinEditLines = 20;  // the model's edit-line count is held to 20..256
inline constexpr DWORD kTabMaxNumber = 15;         // tab positions of one tab sheet set
inline constexpr size_t kPerPageNameChars = 16;
inline constexpr size_t kPageNumberChars = 32;
inline constexpr size_t kTabTextChars = 192;
inline constexpr size_t kTabFontChars = 31;
inline constexpr uint32_t kPerPageMaxPage = 9999;  // highest page and highest total of one list

// ---- Value codes of an entry.
enum PerPagePrintType : DWORD {
  kPpsTypeBlank = 0,        // a blank sheet is inserted
  kPpsTypeOneSided = 1,
  kPpsTypeTwoSided = 2,
  kPpsTypeAsJob = 3,        // one- or two-sided as the job prints
  kPpsTypeBlankFront = 4,   // a blank sheet before the first page (page text "1" only)
};
inline constexpr DWORD kPpsPaperSourceAsJob = 32767;
inline constexpr SHORT kPpsAsJob = 255;  // staple and hole punch: as the job

// The setting kinds of the per-page list view (the list's column codes).
enum PerPageSettingKind : int {
  kPpsKindPrintType = 1,
  kPpsKindPaperSource = 2,
  kPpsKindStaple = 3,
  kPpsKindStapleEnd = 4,
  kPpsKindHolePunch = 5,
  kPpsKindTabPaper = 6,
  kPpsKindCaptionText = 7,
  kPpsKindCaption = 8,
  kPpsKindInsertPage = 9,
};

#pragma pack(push, 1)

struct TabPaper {
  DWORD nPaperSize;
  struct {
    LONG cx;
    LONG cy;
  } sizPaper;
  DWORD ofsHorzTab;
  DWORD nNumberOfTab;  // 1 to kTabMaxNumber
  DWORD nSpaceAbove;
  DWORD nSpaceBelow;
  DWORD nGap;
  DWORD nTextPosition;
};
static_assert(sizeof(TabPaper) == 36);
static_assert(offsetof(TabPaper, ofsHorzTab) == 12 && offsetof(TabPaper, nNumberOfTab) == 16 &&
              offsetof(TabPaper, nTextPosition) == 32);

// The caption printed on a tab sheet (at offset 86 of its entry).
struct TabText {
  WCHAR szText[kTabTextChars + 1];
  DWORD nTabPos;  // 0: after the previous tab sheet; 1..nNumberOfTab: that position
  DWORD nOrient;
  DWORD nPositionV;
  DWORD nPositionH;
  WCHAR szFontName[kTabFontChars + 1];
  DWORD nStyle;
  DWORD dwSize;  // points
  DWORD nRealTabPos;
  COLORREF TextColor;
};
static_assert(sizeof(TabText) == 482);
static_assert(offsetof(TabText, nTabPos) == 386 && offsetof(TabText, szFontName) == 402 &&
              offsetof(TabText, TextColor) == 478);

struct PerPageEntry {
  WCHAR szPageNumber[kPageNumberChars + 1];
  DWORD nPrintType;    // PerPagePrintType
  DWORD nPaperSource;  // kPpsPaperSourceAsJob: the job's own
  SHORT nStaple;       // kPpsAsJob, 0 none, else the model's codes
  SHORT nHolePunch;    // kPpsAsJob, 0 off, 1 on
  DWORD fgStapleEnd;
  DWORD fgUseTabPaper;
  TabText tabText;
  DWORD nIndex;  // 1-based position as the user ordered the list
  WORD nListInsertPage;
  WORD fgConflict;      // conflicts with the job's settings
  WORD fgConflictKept;  // the user declined the correction
};
static_assert(sizeof(PerPageEntry) == 578);
static_assert(offsetof(PerPageEntry, nPrintType) == 66 && offsetof(PerPageEntry, nPaperSource) == 70 &&
              offsetof(PerPageEntry, nStaple) == 74 && offsetof(PerPageEntry, nHolePunch) == 76 &&
              offsetof(PerPageEntry, fgStapleEnd) == 78 && offsetof(PerPageEntry, fgUseTabPaper) == 82 &&
              offsetof(PerPageEntry, tabText) == 86 && offsetof(PerPageEntry, nIndex) == 568 &&
              offsetof(PerPageEntry, nListInsertPage) == 572 && offsetof(PerPageEntry, fgConflict) == 574 &&
              offsetof(PerPageEntry, fgConflictKept) == 576);

// The list header.  `entries` means something only inside the process that
// built the header: it is never read from stored or sent data, and is sent
// and saved as zero.
struct PerPageList {
  WCHAR name[kPerPageNameChars + 1];  // empty: unnamed
  DWORD count;
  BYTE* entries;  // count entries of sizeof(PerPageEntry) bytes
  union {
    LONG tabPaper[9];
    TabPaper tab;
  };
};
static_assert(sizeof(PerPageList) == 82);
static_assert(offsetof(PerPageList, count) == 34 && offsetof(PerPageList, entries) == 38 &&
              offsetof(PerPageList, tabPaper) == 46 && offsetof(PerPageList, tab) == 46);

#pragma pack(pop)

inline constexpr DWORD kPerPageEntrySize = sizeof(PerPageEntry);
inline constexpr DWORD kPerPageHeaderSize = sizeof(PerPageList);

// The entries a list of the model may hold: its "PPS_LVEditLines" held to
// 20..256 (20 when the model gives none, or without a model).
DWORD PerPage_EntryLimit(const CmnDevCap* cap);
// The ranges the index paper dialog gives a tab paper's fields, in
// millimetres: the spaces above and below the tabs, the gap between tabs
// (the most a paper and tab count leave), and the text position (the
// model's range).
enum TabPaperRange { kTabRangeAbove, kTabRangeBelow, kTabRangeGap, kTabRangeTextPosition };
void TabPaper_GetRange(const TabPaper& paper, TabPaperRange field, int32_t* lo, int32_t* hi);
int TabPaper_MaxGap(int paperId, int tabs);

// A stored tab count held to 1..kTabMaxNumber.
DWORD PerPage_ClampTabCount(DWORD n);
// Whether a caption's tab position is one the list's tab sheets have (0,
// after the previous tab sheet, always is).  A list's dialogs set a position
// past the list's tab count back to 0.
bool PerPage_TabPositionFits(const PerPageList* list, DWORD position);
// Makes a list read from storage safe to use: at most `maxEntries` entries,
// every text ended inside its field and a tab count (when tab settings are
// there) held to 1..15.  The entry pointer is left alone.
void PerPageList_Sanitize(PerPageList* list, DWORD maxEntries);
// Entries whose insert count is 0 (a settings document does not carry it)
// insert one sheet.
void PerPageList_FillInsertPages(PerPageList* list);

struct OptionRecord;
// The model's list of a column of the per-page entries (a kPpsKind value),
// null where the model gives none; and the value an entry holds there.
const OptionRecord* PerPage_KindOptions(int kind);
int32_t PerPage_KindValue(const PerPageEntry& e, int kind);
