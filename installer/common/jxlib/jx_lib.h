// The installation library's platform routines: the OS code and class that
// every platform branch is decided by, the library's process-wide context,
// the restart of Windows, driver and printer removal, reading one INI value
// with a reliable answer for an absent key, and the "Spooler" service.
#pragma once
#include <string>

#include "windows.h"

namespace inst {

// OS code bits: 0x1 9x family, 0x100 NT family, 0x800000 64-bit Windows.
int JXgetOSCode();
// Forgets the kept OS code, for a tool or test that changes the machine.
void JXforgetOSCode();
// OS class 0-9 of an OS code.
int GetOSClass(int osCode);
// Spooler environment and driver version of an OS class.
const char* ClassEnvironment(int osClass);
int ClassDriverVersion(int osClass);

// The library context.
void JXsetLastError(DWORD error);
DWORD JXgetLastError();
void JXsetOwnerWindow(HWND window);
// The stored window while it is a window, else the desktop window.
HWND JXgetOwnerWindow();
// Start-up: loads the colour-management module and sets the owner window to
// the desktop; exit frees the module.
void JXLibraryStartup();
void JXLibraryShutdown();
HMODULE JXcolorModule();
// The colour folder through the colour-management module's call; false when
// the module or the call is missing or fails.
bool JXgetColorDirectory(std::string& folder);

// Enables the shutdown privilege (NT family) and asks for a restart.
bool JXrebootSystem();

// 0, -1 when "winspool.drv" cannot be loaded, else the Windows error.
DWORD JXDeletePrinterDriverEx(const char* driverName, int osClass);
DWORD JXDeletePrinter(const char* printerName);

// Reads [section] key of `iniPath`, trimmed of blanks and tabs.  Answers 1
// with the value (or the given default, trimmed), 0 with an empty text when
// no path is given or the key is absent and no default is given.  `size`
// is the buffer size in, the length of the text out.
int JXgetProfileString(const char* section, const char* key, const char* dflt, char* buffer, DWORD* size,
                       const char* iniPath);

// The "Spooler" service: 1 when it runs (stopped), 0 otherwise.
int ServiceStart();
int ServiceStop();

}  // namespace inst
