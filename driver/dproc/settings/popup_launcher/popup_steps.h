// Steps many popups of the sheets share.
#pragma once
#include "builtin_tables/control_text_ids.h"
#include "sheet/sheet.h"
#include "windows.h"

// Cancel of a popup that edits the sheet's private section in place: the
// section comes back from the sheet's copy taken when the popup opened, and
// the popup ends with 2.
void Popup_OnCancelNoResult(HWND dialog, const PageContext *page);

// The shared control texts for `templateId`, then the popup's own text table
// (its caption and controls).
void Popup_SetTexts(HWND dialog, int templateId, ControlTextTable texts, const PageContext *page);
// The texts as above, then the popup's stop-icon tooltip window (returned; null without a model) and
// the icon rectangles.
HWND Popup_ApplyTexts(HWND dialog, int templateId, ControlTextTable texts, const PageContext *page);

// WM_HELP and WM_CONTEXTMENU answered through a control-to-help table;
// false for any other message.
bool Popup_OnHelpMessage(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table);
