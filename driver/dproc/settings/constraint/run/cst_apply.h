// Applying what a constraint run decided: pending values into the settings
// and the page's controls, forbidden marks on options, disabled marks on
// items (and the controls they enable), and the information icons.
#pragma once
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_page.h"
#include "dialog_helpers/dialog_helpers.h"

// ---- Forbidden option marks.
// One slot per evaluated (target item, option) pair of a run: the result
// turns non-zero once a rule of the pair holds and stays so.
struct CstMarkSlots {
  int32_t* items;    // -1: free
  int32_t* options;
  int32_t* results;
  int32_t count;
};
int Cst_MarkOption(const CstPage* page, CstMarkSlots* slots, int32_t target, int32_t option, int32_t result);
void Cst_ResetHostOptionFlags();
void Cst_ResetLayoutOptionFlags();

// ---- Enabling controls by the items' disabled marks.
int Cst_IsItemDisabled(uint16_t dialogId, uint16_t controlId, const ConstraintItem* items);
int Cst_EnableControlForDialog(HWND dialog, uint16_t dialogId, uint16_t itemControlId, uint16_t controlId,
                               const ConstraintItem* items, int enable);
int Cst_EnableControlByItem(HWND dialog, uint16_t dialogId, uint16_t controlId, const ConstraintItem* items,
                            int enable);

// ---- Results into fields, controls and hints.
// Writes the target's pending value and, on a page that has its control
// (and no device-option list index), moves the control; for a changed
// record only.  0 for a control kind that cannot be moved.
int Cst_ApplyPendingValue(const CstPage* page, uint16_t controlId, int record, int32_t target, int32_t* changedMark);
int Cst_ApplyPerPageValue(const CstPage* page, uint16_t controlId, int32_t target, int32_t* changedMark);
int Cst_RunRecordActions(const CstPage* page, HWND tooltip, uint16_t controlId, int record, HintRecord* hints,
                         int32_t target, int32_t option, int* evaluated, int32_t* result, int32_t* firstItem);
void Cst_ForwardPanelHints(const CstPage* page, int record, int32_t firstItem, int32_t result, int evaluated);
void Cst_UpdateDisabledAndHints(const CstPage* page, uint16_t controlId, int printerSide, HintRecord* hints);
void Cst_ApplyItemEnable(const CstPage* page, int32_t item, int32_t option, uint16_t controlId);
void Cst_ClearHints(const CstPage* page, HintRecord* hints);

// ---- The administrator's fixed settings and the overlay page options.
// A whole-page run forces every fixed setting to its value; every run
// disables their controls.
void Cst_ApplyFixedSettings(const CstPage* page, uint16_t controlId);
void Cst_DisableFixedSettings(const CstPage* page, uint16_t controlId);
int Cst_UpdateOverlayPageOptions(const CstPage* page, uint16_t controlId);
