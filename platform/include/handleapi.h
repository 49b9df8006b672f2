// Handles of kernel objects.
#pragma once
#include "winnt.h"

#define DUPLICATE_CLOSE_SOURCE 0x00000001
// With this bit in dwOptions, DuplicateHandle ignores dwDesiredAccess.
#define DUPLICATE_SAME_ACCESS 0x00000002

#ifdef __cplusplus
extern "C" {
#endif
BOOL WINAPI CloseHandle(HANDLE hObject);
// Without DUPLICATE_CLOSE_SOURCE the source handle stays open, so both handles need their own
// close.
BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                            LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);
#ifdef __cplusplus
}
#endif
