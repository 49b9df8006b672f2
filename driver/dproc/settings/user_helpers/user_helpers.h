// Printer facts from the spooler, the per-user printer key and the two
// per-user switches kept under it, the device-option cache value, the
// Windows version code and a few user-interface one-liners.  Each frees what
// it takes before it returns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <securitybaseapi.h>
#include <windows.h>

#include "user_helpers/user_sid.h"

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
// 1 when the calling user can open the printer `name` with administrator
// access (the handle is closed again); 0 otherwise or without a name.
int Prn_CanAdminister(const WCHAR *name);

// A printer name as the per-user stores name it, into `out` (`capacity`
// characters): leading backslashes are skipped; a client-side-rendering name
// "CSR|<server>\<printer id>" becomes "<server>\<printer name>", with the
// name the client-side-rendering provider records for that id (server and id
// must be non-empty and hold no further backslash); any other name is
// prefixed with "<prefix>\" unless it already begins so.  0 on success, else
// a Windows error (87 a malformed name, 122 too small a buffer, or the
// registry's error); the buffer is untouched on failure.
DWORD Prn_NormalizePrinterName(const WCHAR *name, const WCHAR *prefix, WCHAR *out, DWORD capacity);
// The same for a job of a user at computer `client`: a client other than
// this computer (compared with case) files the name under this computer's
// name; a local user's job under the bare name.
DWORD Prn_NormalizePrinterNameLocal(const WCHAR *name, const WCHAR *client, WCHAR *out, DWORD capacity);

// ---- The user's registry place.
// Opens `subkey` (may be empty) of the calling thread's user: under
// HKEY_USERS\<SID text> of the thread's token (else the process token), or
// under HKEY_CURRENT_USER when no SID text can be had.  With `create` the key
// is created when absent and opened for reading and writing; without it, it
// is only opened, for reading.  A Windows error code (0 success).
DWORD Reg_OpenUserKey(void *reserved, BOOL create, const WCHAR *subkey, HKEY *out);
// The same for a named account of a system (looked up by its plain name,
// then as "<system>\<account>"), under HKEY_USERS\<its SID text>.
DWORD Reg_OpenAccountKey(const WCHAR *account, const WCHAR *system, BOOL create, const WCHAR *subkey, HKEY *out);

// ---- The per-user printer key: HKEY_CURRENT_USER "Software\<vendor>\<driver
// name>\<printer name>", the one path every per-user store of a printer
// stands on.  The leading backslashes of the printer name are skipped, so a
// connection "\\server\queue" gives the two levels server and queue; a
// client-side-rendering name "CSR|<server>\<id>" gives the server and the
// printer name the provider records for the id (the raw name when it cannot
// be resolved, or no path with `resolvedOnly`).  A backslash inside the
// vendor or driver name, or inside the queue name, becomes a comma: no
// component adds levels of its own.
constexpr size_t kPrinterUserKeyChars = 520;
// The path into `out` (`capacity` characters); false, with an empty text,
// when a name can't be read or is empty or the path doesn't fit.
bool Cmn_BuildPrinterUserKey(HANDLE printer, const WCHAR *vendor, WCHAR *out, size_t capacity,
                             bool resolvedOnly = false);
// While a scope lives on the calling thread, the key paths read the printer's
// and driver's names of one printer handle once: for steps that reach the
// user's store many times for a printer no one renames meanwhile.
class Cmn_PrinterNamesScope {
 public:
  explicit Cmn_PrinterNamesScope(HANDLE printer);
  ~Cmn_PrinterNamesScope();
  Cmn_PrinterNamesScope(const Cmn_PrinterNamesScope &) = delete;
  Cmn_PrinterNamesScope &operator=(const Cmn_PrinterNamesScope &) = delete;

  HANDLE printer;
  bool read = false, ok = false;
  WCHAR printerName[260] = {}, driverName[260] = {};
  Cmn_PrinterNamesScope *outer;
};
// The same path from the names themselves.
bool Cmn_BuildPrinterUserKeyFromNames(const WCHAR *vendor, const WCHAR *printerName, const WCHAR *driverName,
                                      WCHAR *out, size_t capacity, bool resolvedOnly = false);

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
// What the Acquisition Setting dialog says of a destination: 0 when the
// device can be reached by it (the printer's port, `custom` 0, or a valid
// host address, `custom` 2), else the model's message text that refuses it
// (150, shown after text 3: no address given; 635: the address names no
// host).  `address` holds
// at most 63 characters before its end.
constexpr int kMsgNoAcquisitionAddress = 150;
int Acq_DestinationFault(BYTE custom, const WCHAR *address);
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
