// The tab pages of the Color Adjust dialog: colour matching with brightness,
// contrast and saturation (147), colour balance (148), gray compensation,
// screen and smoothing (149), the figure object's borrowed settings (162)
// and the colour profiles per object (189).  Each is a modeless child dialog
// of the frame, made from its template with the page context as parameter;
// the frame drives it with the two messages below and calls its state
// routine after every change.
#pragma once
#include <windows.h>

#include "sheet/sheet.h"

// The frame asks a page to check and store its values (answer and
// DWLP_MSGRESULT 1 when valid), and to load its controls again.
constexpr UINT WM_COLORADJ_VALIDATE = WM_APP + 1002;
constexpr UINT WM_COLORADJ_REFRESH = WM_APP + 1003;

INT_PTR CALLBACK ColorAdjPage147_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColorAdjPage148_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColorAdjPage149_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColorAdjPage162_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ColorAdjPage189_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// State after a frame update: the hint icons of `window` shown (showCommand
// SW_SHOW) or hidden, and on a sheet that may not be changed every settings
// control of the page disabled.
void ColorAdjPage147_SetState(HWND window, const PageContext *page, int showCommand);
void ColorAdjPage148_SetState(HWND window, const PageContext *page, int showCommand);
void ColorAdjPage149_SetState(HWND window, const PageContext *page, int showCommand);
void ColorAdjPage162_SetState(HWND window, const PageContext *page, int showCommand);
void ColorAdjPage189_SetState(HWND window, const PageContext *page, int showCommand);

// Paints the sample picture of brightness (2024), contrast (2025) or
// saturation (2026) of page 147, adjusted by the current set's value.
void ColorAdjSample_Draw(HWND page, const DRAWITEMSTRUCT *item);

// The frame's services the pages call: bring the frame's controls and the
// shown page up to date, and set its mode buttons and object list from the
// settings.  Until the frame is built they do nothing; a frame (or a test)
// puts its own in place (null: nothing again).
typedef void (*ColorAdjFrameFn)(HWND window, const PageContext *page);
void ColorAdj_UpdateControls(HWND window, const PageContext *page);
void ColorAdj_ShowObjectSelection(HWND frame, const PageContext *page);
void ColorAdj_SetFrameServices(ColorAdjFrameFn updateControls, ColorAdjFrameFn showObjectSelection);
