// Which program the driver's user interface runs in: the 64-bit print host
// for 32-bit applications, the shell, a spreadsheet program or any other
// application; and the information box a page shows when it resets settings
// that cannot work in its host.
#pragma once
#include <cstddef>

#include "windef.h"

// The full path of the host's executable (zero-filled, at most count - 1
// units); nothing for a null buffer or a count of 0.
void Cmn_GetHostExePath(WCHAR* buffer, size_t count);
// The file name and extension of the host's executable, at most count - 1
// units, terminated; nothing for a null buffer or a count of 0.
void Cmn_GetHostExeName(WCHAR* name, size_t count);
// 1 when the host is "SPLWOW64.EXE" / "Explorer.EXE" / "EXCEL.EXE" (letter
// case ignored, directory not compared); asked anew on every call.
int Cmn_IsHostSplwow64();
int Cmn_IsHostExplorer();
int IsHostExcel();
// Shows `text` in an information box captioned by entry 0 of the change
// messages; backslash-n pairs in the text become a space and a line feed.
void Cmn_ShowChangeNotice(HWND page, WCHAR* text);
