// The print-start and wake-up bodies behind this module's Bidi exports.
// They belong to the device-communication layer; until it builds them, the
// named hooks below answer as a printer without device communication:
// nothing cached, no device reached, nothing changed.  The printer-event and
// sheet conversations and the communication object come from that layer.
#include "dd_devcom.h"

#include <cstring>

// ---- Hooks of the device-communication layer.
int Bidi_AuthCapabilityStd(HANDLE, const WCHAR*, void*, DevOption*, void*, int, BYTE) { return 0; }
int Bidi_AuthCapabilityGrp(HANDLE, const WCHAR*, void*, DevOption*, void*, int, BYTE) { return 0; }
int Bidi_WakeOnCall_Impl(HANDLE, const WCHAR*, DevOption*) { return 0; }
int Bidi_PrintStart_GetEncryptionKey_Impl(HANDLE, const char*, void*, OEMDEV*, DevOption*, int) { return 0; }
int Bidi_PrintStart_IsCommunicate_Impl(HANDLE, DevOption*, void*, const char*, int* kind) {
  if (kind) *kind = 0;
  return 0;
}
int Bidi_PrintStart_SSO_Impl(HANDLE, DevOption*, void*, const char*, int* kind, int* result) {
  if (kind) *kind = 0;
  if (result) *result = 0;
  return 0;
}
int Bidi_PrintStart_VerifyAndEncryptKey_Impl(HANDLE, const char*, void*, OEMDEV*, DevOption*, void*, int, int, int,
                                             int, int, int, int) {
  return 0;
}
