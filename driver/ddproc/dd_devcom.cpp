// The single-sign-on body behind this module's Bidi export.  It belongs to
// the device-communication layer; until it builds it, the named hook below
// answers as a printer without single sign-on: no ticket had.  Everything
// else comes from that layer (dd_devcom.h).
#include "dd_devcom.h"

#include <cstring>

// ---- Hooks of the device-communication layer.
int Bidi_PrintStart_SSO_Impl(HANDLE, DevOption*, void*, const char*, int* kind, int* result) {
  if (kind) *kind = 0;
  if (result) *result = 0;
  return 0;
}
