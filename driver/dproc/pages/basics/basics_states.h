// The enabled and shown states of the Basics page's controls and the
// change report the page sends.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// Enable and show rules of the page's controls.
void Basics_UpdateControlStates(HWND page, const PageContext *context);
// Tells the sheet that a setting changed: by default through My Tab while
// the page's controls are hosted there; a hook may take the report instead.
void Basics_SetNotifyChangedHook(void (*hook)(HWND page));
