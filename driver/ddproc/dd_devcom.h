// The device-communication services behind this module's Bidi and Relvane
// exports (see dd_devcom.cpp for what answers until that layer is built).
#pragma once
#include "devcom/auth/auth_settings.h"  // whether device answers are cached
#include "devcom/bidi/bidi_events.h"  // the printer-event and sheet conversations
#include "devcom/session/rlva_session.h"  // the communication object
#include "records/devmode.h"
#include "windows.h"

// The standard and group-cached bodies the Bidi exports choose between.
int Bidi_AuthCapabilityStd(HANDLE printer, const WCHAR* name, void* com, DevOption* opt, void* answer, int length,
                           BYTE outputMethod);
int Bidi_AuthCapabilityGrp(HANDLE printer, const WCHAR* name, void* com, DevOption* opt, void* answer, int length,
                           BYTE outputMethod);
// The bodies the forwarding exports hand their arguments to.
int Bidi_WakeOnCall_Impl(HANDLE printer, const WCHAR* name, DevOption* opt);
int Bidi_PrintStart_GetEncryptionKey_Impl(HANDLE printer, const char* address, void* com, OEMDEV* priv,
                                          DevOption* opt, int capability);
int Bidi_PrintStart_IsCommunicate_Impl(HANDLE printer, DevOption* opt, void* com, const char* address, int* kind);
int Bidi_PrintStart_SSO_Impl(HANDLE printer, DevOption* opt, void* com, const char* address, int* kind, int* result);
int Bidi_PrintStart_VerifyAndEncryptKey_Impl(HANDLE printer, const char* address, void* com, OEMDEV* priv,
                                             DevOption* opt, void* text, int length, int externalServer, int popup,
                                             int cipherType, int keyId, int modelId, int capability);
