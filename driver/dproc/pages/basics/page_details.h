// The OHP interleave question, the state update for My Tab and the help
// pairs of the Basics page.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The OHP interleave question, asked when the copies, the collation or
// the paper type change on a sheet of another host: 1 when the change may
// stand (the interleave is cleared when the user agrees), 0 when refused.
int Basics_CheckOhpInterleave(HWND page, const PageContext *context, int control);
// Clears the interleave without asking where uncollated copies rule it out.
void Basics_ClearOhpInterleave(HWND page, const PageContext *context);
// The same state update as Basics_UpdateControlStates, for My Tab.
void Basics_UpdateControlStatesForMyTab(HWND page, const PageContext *context);


// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Basics_HelpPairs();
