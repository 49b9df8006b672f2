// The UI module's exports that the device module's dialogs bind by name,
// declared once for the module that defines them and the dialogs that call
// them, so that both agree on every type.
#pragma once
#include "sheet/sheet.h"
#include "windows.h"

extern "C" {
int WINAPI DoConstraints(int mode, HWND page, HWND tooltip, WORD controlId, int listIndex, void* host);
int WINAPI DispHintControl(HWND dialog, PageContext* page, int id);
HWND WINAPI CreateToolWnd2(HWND dialog, HANDLE printer);
int WINAPI StoreStopIconRectExp(HWND dialog, HANDLE printer);
int WINAPI ReqDrawStopInfoIconExp(HWND dialog, int controlId, const DRAWITEMSTRUCT* item, HANDLE printer);
int WINAPI IsInstalledDLManager(HANDLE printer);
int WINAPI MyDialogBox(HINSTANCE module, HWND owner, int templateId, DLGPROC procedure, LPARAM parameter);
}
