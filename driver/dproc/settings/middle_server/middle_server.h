// The per-user "Middle Server Setting" store of a printer: the key
// Software\<vendor>\<driver>\<printer>\Middle Server Setting in the calling
// thread's hive, and one reader and writer (and deleter where needed) per
// value.  Writers of counters and kinds try the key twice; the flags are
// deleted before they are written.  Readers answer 1 only when the value
// exists with exactly its size; the out value is then set (when given) and
// is left alone otherwise.
#pragma once
#include <cstdint>

#include "windows.h"

inline constexpr DWORD kInterimUISize = 4472;

// Opens the key, creating it when missing; 1 with the key in `out` (the
// caller closes it).  It lies below the printer's user key, the same as the
// rest of the user's store of the printer (Cmn_BuildPrinterUserKey).
int MidSrv_OpenKey(HANDLE printer, const WCHAR* vendor, HKEY* out);

int MidSrv_ReadUserType(HANDLE printer, const WCHAR* vendor, DWORD* value);
int MidSrv_WriteUserType(HANDLE printer, const WCHAR* vendor, DWORD value);
int MidSrv_ReadUpdateFlag(HANDLE printer, const WCHAR* vendor, DWORD* value);
int MidSrv_WriteUpdateFlag(HANDLE printer, const WCHAR* vendor, DWORD value);
int MidSrv_ReadUpdateCount(HANDLE printer, const WCHAR* vendor, DWORD* value);
// Holds the store's lock of the user and printer while it writes.
int MidSrv_WriteUpdateCount(HANDLE printer, const WCHAR* vendor, DWORD value);
int MidSrv_ReadLastUpdateCount(HANDLE printer, const WCHAR* vendor, DWORD* value);
int MidSrv_WriteLastUpdateCount(HANDLE printer, const WCHAR* vendor, DWORD value);
int MidSrv_ReadResetFlag(HANDLE printer, const WCHAR* vendor, int32_t* value);
// Deletes the value and writes it anew (REG_DWORD).
int MidSrv_WriteResetFlag(HANDLE printer, const WCHAR* vendor, int32_t value);
// "RenewalFlag": four bytes of REG_BINARY.
int MidSrv_ReadRenewalFlag(HANDLE printer, const WCHAR* vendor, int32_t* value);
int MidSrv_WriteRenewalFlag(HANDLE printer, const WCHAR* vendor, int32_t value);
int MidSrv_DeleteRenewalFlag(HANDLE printer, const WCHAR* vendor);
// The interim authentication record and its working copy (kInterimUISize
// bytes each).
int MidSrv_ReadInterimUI(HANDLE printer, const WCHAR* vendor, BYTE* buffer);
int MidSrv_WriteInterimUI(HANDLE printer, const WCHAR* vendor, const BYTE* buffer);
int MidSrv_DeleteInterimUI(HANDLE printer, const WCHAR* vendor);
int MidSrv_ReadInterimUITmp(HANDLE printer, const WCHAR* vendor, BYTE* buffer);
int MidSrv_WriteInterimUITmp(HANDLE printer, const WCHAR* vendor, const BYTE* buffer);
int MidSrv_DeleteInterimUITmp(HANDLE printer, const WCHAR* vendor);

// Writes `record` as "InterimUI" and "InterimUITmp" only while "UpdateCount"
// still holds `expected` (a missing count is 0), reading, comparing and
// writing under the lock every write of the count takes.  1 when written,
// 0 when the count changed (or no record was given).
int MidSrv_WriteRecordsIfCount(HANDLE printer, const WCHAR* vendor, DWORD expected, const BYTE* record);
