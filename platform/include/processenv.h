// The process environment: environment variables and the current folder.
//
// Variables are looked up without regard to case.  A variable set with
// SetEnvironmentVariableW wins; then the Windows variables that stand for the
// system root (SystemRoot, windir, SystemDrive, TEMP, TMP, USERPROFILE,
// USERNAME, COMPUTERNAME, ProgramFiles, ProgramFiles(x86), ProgramData,
// ALLUSERSPROFILE, APPDATA, LOCALAPPDATA, CommonProgramFiles, PUBLIC,
// HOMEDRIVE, HOMEPATH, OS); then the real environment of the process.
#pragma once
#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
// Replaces each %NAME% of a set variable by its value; others stay as written.
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
// The current folder is the process's own Windows path (initially the Linux
// working folder, as a Z: path); relative paths are taken from it.
DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName);
#ifdef __cplusplus
}
#endif
