// Staple and punch positions that conflict with the binding edge in effect:
// marks them in the model's "Staple" and "HolePunch" option lists so the
// finishing combos draw them with a warning.
#pragma once
#include "windows.h"

#include "builtin_tables/builtin_tables.h"
#include "sheet/sheet.h"

struct DevCapFinishOption;

// The built-in position tables the model context copies (80-byte rows, an
// empty keyword ends each).
const FinishPositionRecord *StaplePositionTable();
const FinishPositionRecord *PunchPositionTable();

// ORs into each entry of `list` (up to the empty keyword) the conflict mask of
// its row of `table` for binding code 15, 16 or 17; another code marks
// nothing.  Keywords compare exactly.
void Finish_MarkPositions(DevCapFinishOption *list, const FinishPositionRecord *table, int bindingCode);

// Marks the conflicting positions for the page's settings: control id 0 both
// lists, 1026/1047 the staple list, 1029/1050 the punch list, another id
// neither.  A model that binds on all four edges marks nothing and leaves the
// picture alone; otherwise the header picture is repainted.  Always 1.
int Finish_UpdatePositionMasks(HWND page, const PageContext *context, int controlId);
