// The device conversations at the start of each document: which
// authentication the device enforces, whether its web service answers, the
// check of the job's credentials and the print-encryption key.  The first
// call may leave its session in the communication object; the verification
// and the key call reuse it and close it.
//
// The same code runs in VORDEX_U and VORDEX_D.  Every answer follows the
// print services' convention: 1/0, except the verification, which answers
// the device's login code (0 accepted).
#pragma once
#include <cstdint>

#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

// The device's authentication capability into the options (`opt` itself only
// when it asks for automatic acquisition); the device address into `address`.
int Bidi_PrintStart_GetAuthCapability_Impl(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt,
                                           char* address, int addressSize, OEMDEV* dev);
// 1 when the web service answered, with the authentication server kind.
int Bidi_PrintStart_IsCommunicate_Impl(HANDLE printer, DevOption* opt, RlvaComObject* com, const char* address,
                                       int* kind);
// The job's login: 0 accepted, the device's code when refused (its detail
// text in `detail`), 1 when nothing could be asked.
int Bidi_PrintStart_VerifyAndEncryptKey_Impl(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev,
                                             DevOption* opt, char* detail, int detailSize, int interimForm,
                                             int cipherType, int keyId, int modelId, int capability);
// 1 when a key was stored in the options.  Closes the held session.
int Bidi_PrintStart_GetEncryptionKey_Impl(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev,
                                          DevOption* opt, int capability);

// Single sign-on for the job: with `*mode` 3 only whether a ticket can be
// had, otherwise the whole exchange, its id and token stored for the job and
// the middle-server settings refreshed (the device's authentication server
// kind into `kind`).  On failure `*mode` tells why: 1 no ticket, 2 the
// device's part failed.  Closes the held session.
int Bidi_PrintStart_SSO_Impl(HANDLE printer, DevOption* opt, void* com, const char* address, int* kind, int* mode);

// The variants behind them: `cached` asks through the device module's
// group cache and the per-user device-information cache.  The cached
// capability call keeps the refreshed device options per user for the
// renderer.
int Bidi_AuthCapability(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt, char* address,
                        int addressSize, OEMDEV* dev, bool cached);
int Bidi_IsCommunicate(HANDLE printer, DevOption* opt, RlvaComObject* com, const char* address, int* kind,
                       bool cached);
int Bidi_VerifyKey(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev, DevOption* opt,
                   char* detail, int detailSize, int interimForm, int cipherType, int keyId, int modelId,
                   int capability, bool cached);
int Bidi_SingleSignOn(HANDLE printer, DevOption* opt, RlvaComObject* com, const char* address, int* kind,
                      int* mode, bool cached);
int Bidi_EncryptionKey(HANDLE printer, const char* address, RlvaComObject* com, OEMDEV* dev, DevOption* opt,
                       int capability, bool cached);

// Sets at most 20 group statuses to 1 (current).
void DevOpt_MarkGroupsCurrent(int32_t* statuses, int count);
// 1 when the authentication-capability group is current and the cached
// capability shows user authentication or account track in use.
int DevInfo_CachedAuthCapabilityActive(const int32_t* statuses, const WCHAR* printerName, const WCHAR* driverName);

// Whether the job needs the device's print-encryption key.
bool Bidi_KeyNeeded(const OEMDEV* dev, const DevOption* opt, int engineOverride);
