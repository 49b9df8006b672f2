// Per-page setting lists in the constraint run: the column fields of an
// entry, the entry the Per Page Setting dialog edits, and the confirmation
// of a correction the rules made to it.
#pragma once
#include <cstdint>

#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_page.h"

// Byte offsets of the conflict flags within a per-page entry.
inline constexpr size_t kPerPageConflictOffset = 574;
inline constexpr size_t kPerPageDeclinedOffset = 576;

// List k (0-9) of the sheet's work area, the lists of the document pages;
// an empty view for a missing list or work area.
PerPageWorkList PerPage_SheetList(const PageWorkArea* work, int32_t k);
// 1 when an entry of the list uses tab paper.
int PerPage_ListHasTabPaper(const PerPageWorkList& list);
// The edit state of the Per Page Setting dialog: each open dialog keeps its
// own with its window (under kPerPageEditProp), so two sheets of one model
// never share one; a run for a page without such a dialog reads the model
// context's.
inline constexpr WCHAR kPerPageEditProp[] = u"VxPerPageEdit";
PerPageEditState* PerPage_EditState(const CstPage* page);
// 1 when the entry the Per Page Setting dialog edits uses tab paper.
int PerPage_EditedEntryHasTabPaper(const CstPage* page);

// The field of `entry` that the per-page column item names, with its type
// code; null (and *found 0) for another item.
void* PerPage_GetEntryField(const CstPage* page, uint16_t controlId, int32_t item, uint8_t* entry, int32_t* type,
                            int* found);
void PerPage_BindEntryItems(const CstPage* page, uint16_t controlId, ConstraintItem* items, uint8_t* entry);
// The entry being edited in a working list, null when the list or entry
// number is out of range.
uint8_t* PerPage_EditedListEntry(const CstPage* page);
// 1 when the Per Page Setting dialog's list view (1539) changed to an entry
// the constraints corrected and the correction waits for confirmation.
int PerPage_IsEditedEntryChanged(const CstPage* page, uint16_t controlId);
// Asks whether the correction may replace the entry: 1 Yes, 0 No.
int PerPage_ConfirmEntryChange(const CstPage* page);

// Checks every entry of the ten per-page lists against the per-page setting
// rules and the binding edge: a corrected copy, the notices that explain it
// and the conflict flags per entry, and the marks of the lists that
// conflict.  In the Per Page Setting dialog (list view 1539 on the page) the
// dialog's working lists are checked and only the edited entry is flagged;
// elsewhere the lists of the sheet's work area.  With `report`, 1 when a
// correction follows from the changed control and should be announced.
int PerPage_ValidateLists(const CstPage* page, uint16_t controlId, int report);
// The staple correction of an entry the binding edge does not allow: notice
// 148 and the conflicting code 255.
int PerPage_GetStapleBindingFix(const CstPage* page, int kind, const uint8_t* entry, int* notice, int* value);
// Tells the user that per-page settings were adjusted (information box).
int PerPage_ShowChangedNotice(const CstPage* page);
// Clears the conflict mark of per-page list option k (0-9).
void PerPage_ClearListMark(int32_t k);
