// Printer facts from the spooler, the per-user printer key and the two
// per-user switches kept under it, the device-option cache value, the
// Windows version code and a few user-interface one-liners.  Each frees what
// it takes before it returns.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

// ---- Printer facts (the caller opened the printer).
// The printer's name (at most length - 1 characters, terminated); 0 on
// failure, leaving only a terminator.  A length of 0 writes nothing.
int Cmn_GetPrinterName(HANDLE printer, WCHAR *buffer, DWORD length);
// The printer's driver name (at most count - 1 characters); the buffer is
// cleared first.  1 on success.
int Cmn_GetDriverName(HANDLE printer, WCHAR *buffer, DWORD count);
// 1 when the machine has no local queue key of the printer's name (a
// connection to a shared printer).
int Cmn_IsPrinterKeyMissing(HANDLE printer);
int Cmn_IsRawOnlyPrinter(HANDLE printer);

// A printer name (leading backslashes already removed) as the per-user
// stores name it, into `out` (`capacity` characters): a client-side-rendering
// name "CSR|<server>\<printer id>" becomes "<server>\<printer name>", with the
// name the client-side-rendering provider records for that id; any other name
// stays as it is.  0 on success, else a Windows error (the entry cannot be
// read, the name is malformed or does not fit).
DWORD Prn_NormalizePrinterName(const WCHAR *name, void *reserved, WCHAR *out, DWORD capacity);

// ---- The per-user printer key: HKEY_CURRENT_USER "Software\<vendor>\<driver
// name>\<printer name>".  The leading backslashes of the printer name are
// skipped, so a connection "\\server\queue" gives the two levels server and
// queue.  A backslash inside the vendor or driver name, or inside the queue
// name, becomes a comma: no component adds levels of its own.
constexpr size_t kPrinterUserKeyChars = 520;
// The path into `out` (`capacity` characters); false, with an empty text,
// when a name can't be read or is empty or the path doesn't fit.
bool Cmn_BuildPrinterUserKey(HANDLE printer, const WCHAR *vendor, WCHAR *out, size_t capacity);

// The per-user switches; the model defaults come from the current model's
// capability record (ExcelJobCtrl 1, AuthUseEngine 0 without one).
int Ctx_ReadExcelJobCtrl(HANDLE printer, int *value, const WCHAR *vendor);
int Ctx_GetExcelJobCtrl(HANDLE printer, const WCHAR *vendor);
int Ctx_WriteExcelJobCtrl(HANDLE printer, int value, const WCHAR *vendor);
int Ctx_ReadAuthUseEngine(HANDLE printer, int *value, const WCHAR *vendor);
int Ctx_GetAuthUseEngine(HANDLE printer, const WCHAR *vendor);
int Ctx_WriteAuthUseEngine(HANDLE printer, int value, const WCHAR *vendor);
// Creates the per-user key when it is missing; 1 when it already holds a
// readable "AuthUseEngine".
int Ctx_ProbeAuthUseEngine(HANDLE printer, int value, const WCHAR *vendor);
int Ctx_ExcelJobCtrlDefault();
int Ctx_AuthUseEngineDefault();

// "QA521149_HKCU" (REG_BINARY) under a key the caller opened.
int Usr_WriteDeviceOptionCache(HANDLE printer, const void *data, HKEY key, DWORD size);

// ---- Windows version: 0 NT 4, 1 5.0, 2 5.1, 3 5.2, 4 5.3 and later, -1 other.
int Cmn_GetOSVersionCode();
int Cmn_IsVistaOrLater();

// ---- User-interface one-liners.
// A palette from the colour table after a BITMAPINFOHEADER (2, 16 or 256
// entries for 1, 4 or 8 bits per pixel, none for other depths).
HPALETTE Cmn_CreatePaletteFromDib(const BITMAPINFOHEADER *header);
// 1 when `text` names a device the driver may open a web page of: a host
// name, an IPv4 address or an IPv6 address in brackets, with an optional
// port, and nothing a shell or URL parser reads as more.
int Cmn_IsValidHostAddress(const WCHAR *text, size_t length);
// Opens a document or web address with the shell's "open" verb in the
// current directory.  An address with a scheme is opened only when it is an
// http or https address whose host passes Cmn_IsValidHostAddress.  1 when the
// shell took it.
int Cmn_OpenUrl(HWND window, const WCHAR *file);
// The item's text (at most 63 characters) as the format of the two numbers;
// only %d/%u-style conversions are filled (text_format).
void Cmn_FormatItemText(HWND dialog, int itemId, UINT a, UINT b);
// A message box with caption and text from the current model's "MessageStr"
// texts at the given character positions; 1 when both were non-empty and it
// was shown.
int Ctx_ShowMessage(HWND window, DWORD captionPos, DWORD textPos, UINT type);
