// Logging a session in to the device: as the printing user, as a public
// user or with an account only, by how the device authenticates and what
// the user chose; through an external middle server the login carries the
// answers of that server's own form.
#pragma once
#include <cstdint>

#include "devcom/session/rlva_session.h"
#include "records/by_feature/middle_server_auth.h"
#include "records/oemdev.h"
#include "windows.h"

int RLVA_SessionLogin(RlvaSession* session, int publicFlag, uint8_t loginKind, const char* user,
                      const char* password, const char* account, const char* accountPassword, uint16_t serverNumber,
                      const char* formName, const RlvaAttributeList* attributes, uint32_t* simpleLogin,
                      const void* ticket);
int RLVA_SessionLoginPublic(RlvaSession* session, const char* account, const char* accountPassword,
                            uint16_t serverNumber, uint32_t* simpleLogin, const void* ticket);

// 1 when logged in.  `forced` is set by callers that verify entered
// credentials; acquisitions and the event conversations pass 0.  The
// middle server's answers are the stored working copy "InterimUITmp",
// unless `answers` gives the ones just entered (not stored).
int DevCom_LoginByAuthMode(int forced, RlvaSession* session, HANDLE printer, const OEMDEV* dev,
                           const DevOption* devOption, int externalServer, int engineOverride,
                           uint32_t* simpleLogin, const MiddleServerAuthRecord* answers = nullptr);

// The print-start verification: the job's credentials, forced or not; on a
// simple-login model at interface version 6.3 the simple-login value goes
// with the login.
int DevCom_LoginByAuthModeForJob(int forced, RlvaSession* session, HANDLE printer, const OEMDEV* dev,
                                 const DevOption* devOption, int externalServer, int cipherType, int keyId,
                                 int modelId, int engineOverride);
// The login of the single-sign-on conversations: the ticket (or null) and
// the caller's simple-login value go with it; the password only when that
// value is 1.  With account track alone the user's flag in `dev` is set.
// Without a user login a public login is made.
int DevCom_LoginByAuthModeWithTicket(int forced, RlvaSession* session, HANDLE printer, OEMDEV* dev,
                                     const DevOption* devOption, int externalServer, int engineOverride,
                                     uint32_t* simpleLogin, const void* ticket);

// The middle server's answers: a list built from the stored form (values
// deciphered), freed with RLVA_FreeAttributeList.  Null when memory is short.
RlvaAttributeList* RLVA_BuildAttributeList(HANDLE printer, const MiddleServerAuthRecord* block,
                                           const DevOption* devOption);
void RLVA_FreeAttributeList(RlvaAttributeList* list);
// The seven comma-separated slots of a date-and-time item (year, month,
// day, hour, minute, zone hours, zone minutes) by its form 1 to 4; any other
// form writes nothing.  `out` holds at least 64 bytes.
void DevCom_FormatDateTimeList(const MiddleServerAuthItem& item, char* out, size_t outSize);

// Empties what the login must not carry.  Null pointers are skipped.
void DevCom_ClearUnusedCredentials(int noUser, int userAuthActive, int accountTrackActive, int serverSelectable,
                                   char* user, char* password, char* account, char* accountPassword,
                                   uint16_t* serverNumber);
// A copy of `text` in a new zero-filled global block; null for null text.
char* Str_DupGlobal(const char* text);
