// The fixed tables every model context copies from the module: trays, tabbed
// dialogs, pages, edit-field limits, hint panels, constraint items, finishing
// positions, tab tips, built-in watermarks and the control-text tables.  The
// sources here are compact data; builtin_tables.cpp expands each into the
// heap image a context owns.
#pragma once
#include <cstddef>
#include <cstdint>

#include "winnt.h"
#include "windef.h"

#pragma pack(push, 1)
// One input tray and its keyword in each tray-choosing feature.
struct TrayRecord {
  char name[32];  // empty name ends the table
  int16_t value;
  char alias[128];
  char coverFront[32];
  char coverBack[32];
  char separatePage[32];
  char ohpInterleave[32];
  char insertFront[32];
  char insertBack[32];
  char perPageSource[32];
};

// One hint-panel control: run state, control id, icon pair and hint text.
struct HintRecord {
  int32_t state[4];
  int32_t controlId;  // 0 ends the table
  uint16_t icon[2];
  int32_t shown;
  int32_t reserved[3];
  char16_t text[4096];
};

// A control that takes part in the constraint engine.
// Kinds of control: 1 combo box, 2 list box, 3 radio button (one row per
// option), 4 edit field, 5 check box, 6 push button, 7 column of the per-page
// setting list, 8 list view.
struct ConstraintItemSource {
  int32_t pages[10];  // pages and dialogs that hold the control; ends at the first 0
  int32_t control;
  int32_t kind;
  char keyword[32];  // empty keyword ends the table
  char option[32];   // the option a radio button stands for, else empty
  int32_t hintId;    // information icon of the setting, 0 when none
  int32_t linked[10];  // labels, units and spin buttons enabled with the control; ends at 0
  uint32_t deviceDependent;  // the device-dependent module supplies options and value
};

// Staple or punch position and its value groups for binding codes 15, 16, 17.
struct FinishPositionRecord {
  char keyword[32];  // empty keyword ends the table
  int32_t groups[3][4];
};

struct ConstraintGroupEntry {
  int32_t group;  // 1019 ends the table
  int32_t runState[2];
};

struct TabTipRecord {
  char captionSection[32];
  char captionKey[32];  // empty key ends the table
  char16_t caption[48];
  char tipSection[32];
  char16_t tip[512];
};

// One record of a page's or dialog's control-text table.
struct ControlTextRecord {
  int32_t controls[15];  // ends at the first 0; -1: read by the page itself
  char16_t text[64];
  char key[32];  // empty key ends the table
};
#pragma pack(pop)

struct TBLimitInfo;

// Edit-field limit entry; the limit record is made by the model loader.
struct TBLimitEntry {
  char name[64];  // empty name ends the table
  int32_t controlId;
  int32_t reserved;
  TBLimitInfo* limit;
};

struct PageHintEntry {
  int32_t id;  // 0 ends the table
  int32_t flag;
  HGLOBAL hintList;
  int32_t count;
  HGLOBAL layout;
};

typedef INT_PTR(CALLBACK* BuiltinDlgProc)(HWND, UINT, WPARAM, LPARAM);

struct DialogTabEntry {
  int32_t templateId;
  BuiltinDlgProc proc;
  HWND child;
};

struct CopyProtectTabEntry {
  int32_t templateId;
  BuiltinDlgProc proc;
  const char16_t* text;
  HWND child;
};

struct PageProcEntry {
  int32_t pageId;  // 0 ends the table
  BuiltinDlgProc proc;
  ControlTextRecord* controlTexts;
};

struct UserSettingControlId {
  int32_t controlId;  // 0 ends the list
  int32_t zero;
};

static_assert(sizeof(TrayRecord) == 386);
static_assert(sizeof(HintRecord) == 8232);
static_assert(sizeof(ConstraintItemSource) == 160);
static_assert(sizeof(FinishPositionRecord) == 80);
static_assert(sizeof(ConstraintGroupEntry) == 12);
static_assert(sizeof(TabTipRecord) == 1216);
static_assert(sizeof(ControlTextRecord) == 220);
static_assert(offsetof(ControlTextRecord, text) == 60 && offsetof(ControlTextRecord, key) == 188);
static_assert(sizeof(TBLimitEntry) == 80);
static_assert(sizeof(PageHintEntry) == 32);
static_assert(sizeof(DialogTabEntry) == 24);
static_assert(sizeof(CopyProtectTabEntry) == 32);
static_assert(sizeof(PageProcEntry) == 24);

// Identifiers of the control-text tables, in context field order, and their
// number.
#include "builtin_tables/control_text_ids.h"
#include "lookup_misses/code_place.h"

// ---- Heap images.  Each answers the byte size of the image (terminator
// included) and writes it into `out` when `out` is not null (the caller gives
// that many zeroed bytes).
size_t Builtin_TrayRecords(void* out);
size_t Builtin_ColorAdjustTabs(void* out);
size_t Builtin_CopyProtectTabs(void* out);
size_t Builtin_UserSettingControlIds(void* out);
size_t Builtin_TBLimitTable(void* out);
size_t Builtin_ConstraintItemSources(void* out);
// The row of the built-in constraint item sources that holds `control`
// (rows end at the first without a keyword); -1 when none does.
int Builtin_ConstraintItemSourceRow(uint32_t control);
size_t Builtin_HintRecords(void* out);
size_t Builtin_PageHintEntries(void* out);
size_t Builtin_StaplePositions(void* out);
size_t Builtin_PunchPositions(void* out);
size_t Builtin_ConstraintGroupTable(void* out);
size_t Builtin_TabTipRecords(void* out);
size_t Builtin_PageProcTable(void* out);
size_t Builtin_ControlTextTable(size_t index, void* out);
// The 20 built-in watermark records (449 bytes each).
size_t Builtin_Watermarks(void* out);

// Name of a control-text table (its model data node), and the table whose
// texts a page takes: the page ids 100, 101, 104, 105, 110, 113 and 187 have
// one; others answer -1.
const char* Builtin_ControlTextTableName(size_t index);
int Builtin_ControlTextTableForPage(int32_t pageId);

// ---- Walking control-text tables.
// Records before the terminator (the first record with an empty key).
size_t CtlText_Count(const ControlTextRecord* table);
// Records the control helpers may set on controls: they stop at whichever
// comes first, a record with an empty key or one whose first control id is 0.
size_t CtlText_ControlRecordCount(const ControlTextRecord* table);
// The first record whose key equals `key` (ASCII case-insensitive, whole key).
ControlTextRecord* CtlText_FindByKey(ControlTextRecord* table, const char* key);
// The same for a reader that shows the record's text: a record the table
// lacks, or one the model left empty, is a lookup miss of the node the table
// was filled from.
ControlTextRecord* CtlText_ReadByKey(ControlTextRecord* table, const char* key,
                                     const CodePlace& where = CodePlace::current());
// The first record that names control `id` among its controls, for a reader
// that shows its text: no such record, or one the model left empty, is a
// lookup miss of the node the table was filled from (the id, or the
// record's key).
const ControlTextRecord* CtlText_ReadById(const ControlTextRecord* table, int id,
                                          const CodePlace& where = CodePlace::current());
