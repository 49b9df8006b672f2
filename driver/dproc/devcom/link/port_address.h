// The network address of the device behind a printer, found from the
// printer's port: the port monitor's own answer, the monitors' registry
// keys, or the port name itself (an IPP address or a UNC name), and, where
// allowed, the address stored for the printer as printer data "IPAddress".
//
// Size protocol of every operation that hands out an address: the text in
// the ANSI code page, NUL-terminated, with its length in bytes (the NUL
// counted; the port-name rules count the characters only) in `*length`.
// When the buffer is null or too small the answer is kPortAddressTooSmall:
// nothing is written, `*length` holds the size needed and the last error is
// ERROR_INSUFFICIENT_BUFFER.  0 when no address was found.
#pragma once
#include "windows.h"

inline constexpr int kPortAddressTooSmall = 2;

int Port_ResolveAddress(HANDLE printer, int allowStored, const WCHAR* printerName, char* buffer, DWORD size,
                        DWORD* length);
// Opens the printer (default access) and resolves with the stored address
// allowed; 0 when the printer cannot be opened.
int Port_GetDeviceAddress(const WCHAR* printerName, char* buffer, DWORD size, DWORD* length);
// Stores the address the port gives as the printer's "IPAddress"; 1 when one
// was found and written.  A stored address stays when the port gives none.
int Port_StoreDeviceAddress(const WCHAR* printerName);

// Whether a port is local to its server: not a "\\server\queue" name and not
// a network-attached port of the server's port list.
int Port_IsLocalPort(const WCHAR* portName, const WCHAR* serverName);

// ---- Steps of the derivation, open for their tests.
// The host of a URL (UTF-16, at most `chars` - 1 characters): the system's
// URL cracker where it is present, else the text between "//" and the next
// "/", cut at a ":" outside square brackets, brackets dropped.  1 when found.
int Port_HostFromUrl(const WCHAR* url, WCHAR* out, DWORD chars);
// Whether a port monitor's device id may name a registry key: not empty, at
// most 200 characters, no "\", "/" or "..".
int Port_IsUsableDeviceId(const WCHAR* deviceId);
// The WSD device's host: its device id from the port monitor, then its
// location under the enumerated devices of the registry (the provider's key
// on Windows 6.2 and later, the device's UMB keys before).
int Port_WsdAddress(HANDLE xcv, WCHAR* out, DWORD chars);
int Port_WsdAddressLegacy(HANDLE xcv, WCHAR* out, DWORD chars);
// Whether the calling thread (else the process) runs in an app container.
int Port_IsAppContainer();
