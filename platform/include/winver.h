// The version resource of a module file: its size, a copy of it, and the
// fixed part of it (file and product version).
#pragma once
#include "windef.h"
#include "winnt.h"

#ifndef VS_FFI_SIGNATURE
#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#endif

typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
#ifdef __cplusplus
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
#endif

#ifdef __cplusplus
extern "C" {
#endif
// The size of the file's version resource; 0 when it has none (the file
// must be a module the process has loaded).  *handle is set to 0.
DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Copies at most `size` bytes of the version resource into `data`.
BOOL WINAPI GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// The block `subBlock` names inside a copied version resource.  Only the root
// ("\\", the VS_FIXEDFILEINFO) is offered.
BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
#ifdef __cplusplus
}
#endif
