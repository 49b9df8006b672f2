// The setting controls of the colour Quality page.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// ---- Fill, show and read of each setting control.  Each routine does
// nothing for a control the window lacks; a read answers 0 (the field kept)
// for a combo without selection, and also refuses a value that does not fit
// its one-byte field.
void Quality_FillSelectColor(HWND page);
void Quality_FillTwoColors(HWND page);
void Quality_FillColorMatchList(HWND page);
void Quality_FillResolution(HWND page);
void Quality_FillPattern(HWND page);
void Quality_FillCompression(HWND page);
void Quality_FillPrintBlackMode(HWND page);
void Quality_FillBlackOverPrintMode(HWND page);
void Quality_FillEdgeType(HWND page);
// Shows the field of control `id` (a combo, list box or check box).
void Quality_ShowControl(HWND page, const PageContext *context, int id);
// Reads control `id` into its field; 0 when the combo has no selection or
// the selected value does not fit the field.
int Quality_ReadControl(HWND page, const PageContext *context, int id);
// `nColorMode` from the radios: written only while one of them is checked.
void Quality_ShowColorRadios(HWND page, const PageContext *context);
int Quality_ReadColorRadios(HWND page, const PageContext *context);
// The resolution with its three companions (and, on another host, its
// public fields and print-quality item).
int Quality_ReadResolution(HWND page, const PageContext *context);

// PSN_APPLY of the pages that only tell another host (reason 6); 0.
int Page_NotifyHostUpdate(HWND page, const PageContext *context);
