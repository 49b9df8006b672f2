// File mappings: a file's bytes seen as memory, read only.  A mapping is made
// of an open file (the whole of it) and its views are mapped from offset 0
// or a multiple of the allocation granularity (64 KiB).
#pragma once
#include "winnt.h"
#include "minwinbase.h"

#define PAGE_READONLY 0x02
#define FILE_MAP_READ 0x0004

#ifdef __cplusplus
extern "C" {
#endif

HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName);
LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);

#ifdef __cplusplus
}
#endif
