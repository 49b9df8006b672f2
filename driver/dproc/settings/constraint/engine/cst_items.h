// The constraint item table: every setting the constraint engine can test,
// change, enable or disable, built once per model from the context's copy of
// the built-in item rows, widened by the model's installable device options and
// thinned by its capability switches.
#pragma once
#include <cstddef>
#include <cstdint>

#include "context/model_context.h"
#include "model_defaults/model_defaults.h"

struct CmnDevCap;

// Kinds of control (ConstraintItemSource::kind).
enum : int32_t {
  kCstCtrlCombo = 1,
  kCstCtrlList = 2,
  kCstCtrlRadio = 3,
  kCstCtrlEdit = 4,
  kCstCtrlCheck = 5,
  kCstCtrlButton = 6,
  kCstCtrlPerPageColumn = 7,
  kCstCtrlListView = 8,
};

struct ConstraintItem {
  uint32_t nCtrlId;
  int32_t anSubCtrlId[10];
  int32_t nHintId;
  uint32_t anDlgId[10];
  int32_t nCtrlKind;
  WCHAR szKeyword[32];
  WCHAR szOption[32];  // empty for device-option items
  int32_t bDevOption;
  int32_t bDevDepend;
  void* pValue;         // where the current value lives during a run
  int32_t nValueType;   // how it is read and written
  int32_t nPendingValue;  // value a run decided to write, -1 none
  int32_t bDisabled;
  int32_t bPrinterSide;  // the value lives outside the private DEVMODE section
  OptionRecord* pOptions;
};

// Builds the item table of the current context (null when memory runs out),
// filling the context's item positions and its "PaperSizeTwice" flag.
ConstraintItem* Cst_BuildItemTable(const ConstraintItemSource* rows, const DeviceOptionEntry* deviceOptions);
// Items before the terminator; 0 for null.
size_t Cst_ItemCount(const ConstraintItem* items);

// The two per-row decisions of the build.
int32_t Cst_GetItemHintId(const ConstraintItemSource* row);
int Cst_IsItemExcluded(const ConstraintItemSource* row);

// Index of the first item (table order) of a control, -1 when none.
int Cst_FindItemByControlId(const ConstraintItem* items, uint16_t controlId);
int Cst_FindItemIndexByControlId(const ConstraintItem* items, uint32_t controlId);
// Index of the first row of the current context's built-in rows with that
// control id, -1 when none.
int Cst_FindSourceRowByControlId(uint32_t controlId);

// The binding-edge switch: control 1046 shows "BindingEdge_MFP", or on
// models with four binding edges "BindingEdge_PRN_Portrait" or
// "BindingEdge_PRN_Landscape" by the sheet's orientation.
int Cst_SetBindingEdgeKeyword(ConstraintItem* items, const char* name);
int Cst_SelectBindingEdgeList(const CmnDevCap* cap, const OEMDEV* dm);
// The item of control 1046, looked up on first use; -1 when none.
int Cst_BindingEdgeItem();

// Position of a tray among the ten per-tray paper records of the private
// DEVMODE section; -1 for the automatic tray, a value not in the model's tray
// list, or a position past the ten records.
int Cst_GetTraySlot(uint16_t trayValue);

// Dm_GetBindingOrientation (sheet/sheet.h): 1 when the landscape
// binding-edge list applies to a section, 0 for the portrait list, -1 for a
// page layout that has none.
// Convert between the ANSI keywords of the tables and the UTF-16 keywords of
// items (at most count - 1 units / bytes, always terminated).
void Cst_AnsiToWide(const char* text, WCHAR* out, size_t count);
void Cst_WideToAnsi(const WCHAR* text, char* out, size_t count);
// Whole-keyword compares of UTF-16 texts over at most n units.
bool Cst_WideEquals(const WCHAR* a, const WCHAR* b, size_t n = 32);
bool Cst_WideEqualsNoCase(const WCHAR* a, const char* ansi, size_t n = 32);
