// The built-in rule sets a constraint run adds to the model's rules: notices
// with the changes they announce, automatic changes, and the application of
// the change lists they make.
#pragma once
#include <cstdint>

#include "constraint/rules/cst_finishing.h"
#include "constraint/engine/cst_page.h"
#include "model_defaults/model_defaults.h"

struct ChangeRecord {
  uint32_t nCtrlId;  // 0 ends the list
  void* pField;
  int32_t nType;
  int32_t nValue;
  int32_t nItem;  // -1: no item
};

// Writes `value` through the item's bound field; a run of the settings API
// first records the change (keyword, type, old and new value).
void Cst_WriteItemValue(const CstPage* page, int32_t item, void* field, int32_t value);

// 1 when a text was appended that the user must confirm (0 when `show` is 0
// and a rule was counted).  *list receives the list of announced changes.
int Cst_NoticeRules(const CstPage* page, uint16_t controlId, ChangeRecord** list, WCHAR* text, size_t capacity,
                    int show, int* hasChanges);
int Cst_AutoChangeRules(const CstPage* page, uint16_t controlId, ChangeRecord** list, int* hasChanges);
// 1 when a combo-box record was applied.  A record that cannot be applied
// is skipped; the records after it are still applied.
int Cst_ApplyChangeList(const CstPage* page, uint16_t controlId, const ChangeRecord* list);
void Cst_FreeChangeList(ChangeRecord** list);

// Hole punching is on for the job, or for a page range of its per-page list.
int Cst_IsPunchInUse(const CstPage* page);

// The interface version of the device's installed machine type and phase,
// from the model's per-machine version lists (0: no interface).  A test may
// put another source in place; null restores the model's lists.
typedef double (*CstRelvaneVersionFn)(const CmnDevCap* cap, const DevOption* options,
                                      const DeviceOptionEntry* table);
void Cst_SetRelvaneVersionSource(CstRelvaneVersionFn source);
double Cst_RelvaneVersion(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table);
// Appends the finishing or overlay warning of the changed control ("CstMessageStr"
// entries, heading first); 1 when one was appended.
int Cst_AppendFinishingWarning(const CstPage* page, uint16_t controlId, LPCWSTR block, WCHAR* text,
                               size_t capacity);
