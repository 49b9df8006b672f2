// Per-page setting lists in the constraint run: the column fields of an
// entry, the entry the Per Page Setting dialog edits, and the confirmation
// of a correction the rules made to it.
#pragma once
#include <cstdint>

#include "constraint/cst_items.h"
#include "constraint/cst_page.h"

// Byte offsets of the conflict flags within a per-page entry.
inline constexpr size_t kPerPageConflictOffset = 574;
inline constexpr size_t kPerPageDeclinedOffset = 576;

// The field of `entry` that the per-page column item names, with its type
// code; null (and *found 0) for another item.
void* PerPage_GetEntryField(const CstPage* page, uint16_t controlId, int32_t item, uint8_t* entry, int32_t* type,
                            int* found);
void PerPage_BindEntryItems(const CstPage* page, uint16_t controlId, ConstraintItem* items, uint8_t* entry);
// The entry being edited in a working list, null when the list or entry
// number is out of range.
uint8_t* PerPage_EditedListEntry();
// 1 when the Per Page Setting dialog's list view (1539) changed to an entry
// the constraints corrected and the correction waits for confirmation.
int PerPage_IsEditedEntryChanged(const CstPage* page, uint16_t controlId);
// Asks whether the correction may replace the entry: 1 Yes, 0 No.
int PerPage_ConfirmEntryChange(const CstPage* page);
