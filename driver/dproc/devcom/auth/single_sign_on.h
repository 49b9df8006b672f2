// Single sign-on: a Kerberos ticket for the device's sign-on service from
// the platform's security interface, the device's reply and wrapped message
// completing the context, and the message-integrity token that stands for the
// user at the device.  Base64 in the device's form (no line breaks) through
// the platform's text conversions.
//
// Every exchange works in a work area of its own; nothing of one call is
// kept for the next but what it stores for the job.
#pragma once
#include <cstddef>
#include <cstdint>

#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "sspi.h"
#include "windows.h"

inline constexpr size_t kSsoTokenBytes = 24000;     // client token, reply, message, texts
inline constexpr size_t kSsoDecodedBytes = 20000;   // a decoded reply or message
inline constexpr uint32_t kSsoMicBytes = 37;
inline constexpr int kSsoPrincipalChars = 780;

struct SsoWorkArea {
  HMODULE secur32;
  PSecurityFunctionTableW table;
  void* getUserNameEx;
  CredHandle credentials;
  CtxtHandle context;
  int32_t contextId;
  alignas(8) BYTE token[kSsoTokenBytes];
  uint32_t tokenLength;
  char reply[kSsoTokenBytes];
  uint32_t replyLength;
  char wrapped[kSsoTokenBytes];
  uint32_t wrappedLength;
  BYTE message[kSsoTokenBytes];
  uint32_t messageLength;
  BYTE mic[40];
  uint32_t micLength;
};
static_assert(sizeof(SsoWorkArea) == 96128);

#pragma pack(push, 1)
struct SsoTokenRequest {
  uint16_t length;  // capacity in, text length out
  char text[kSsoTokenBytes];
};
struct SsoDeviceAnswer {
  int32_t contextId;
  char reply[kSsoTokenBytes];
  char wrapped[kSsoTokenBytes];
};
struct SsoLoginTicket {
  int32_t contextId;
  uint16_t length;  // capacity in, text length out
  char text[kSsoTokenBytes];
};
#pragma pack(pop)
static_assert(sizeof(SsoTokenRequest) == 24002);
static_assert(sizeof(SsoDeviceAnswer) == 48004);
static_assert(offsetof(SsoLoginTicket, length) == 4 && offsetof(SsoLoginTicket, text) == 6);

// True when the security library and both of its entries were found (the
// function table taken, the MIC length set to 37).
int Sso_LoadSecurityInterface(SsoWorkArea* work);
// Ends the work area's context and credentials and frees the library.
void Sso_FreeSecurityInterface(SsoWorkArea* work);
// 1 when a first client token for service/host was obtained.  `state` is a
// work area with its interface loaded, or null: then a work area of this
// call answers whether a ticket can be had and is released at once.
int Sso_GetKerberosTicket(void* state, const char* service, const char* host);
// 1 when the device proved itself with its reply (mutual authentication),
// its wrapped message was deciphered and the MIC token made.
int Sso_CompleteKerberosContext(SsoWorkArea* work, const char* service, const char* host);
// "service/host@DOMAIN", or "service/host" when the user's domain cannot be
// told; 1 when made.
int Sso_MakeServicePrincipalName(SsoWorkArea* work, const char* service, const char* host, WCHAR* out);
// Base64 without line breaks into `out` (capacity in `*length`, the text
// length out).  0 when the text library is missing or the text would not
// fit, with an empty text.
int Sso_Base64Encode(const BYTE* bytes, DWORD size, char* out, uint16_t* length);
// Decodes at most `textCapacity` characters of base64 into `out` (capacity
// in `*length`, the decoded length out).  0 when the library is missing,
// the text is no base64 or its bytes would not fit.
int Sso_Base64Decode(const char* text, uint16_t textCapacity, BYTE* out, uint16_t* length);
// Cuts the text at its first backslash (within `length` characters).
void Sso_CutAtBackslash(char* text, size_t length);

// Whether the device may have a ticket for the sign-on host it names: the
// host is the device's own address, or one the administrator listed in the
// printer's data ("SignOnHosts": names separated by zeros, semicolons or
// commas).  Compared without regard to ASCII case.
bool Sso_IsHostAllowed(HANDLE printer, const char* deviceAddress, const char* host);

// The sign-on host of an exchange: under automatic acquisition the one the
// device answered in `session`, else the one an earlier conversation stored
// for the printer.  False when none is stored.
inline constexpr size_t kSsoHostChars = 256;
bool Sso_SignOnHost(HANDLE printer, const DevOption* opt, const RlvaSession* session, char (&host)[kSsoHostChars + 1]);

// The whole exchange in `session`: a ticket (with `mode` 3 only that), the
// device's answer, the completed context, and the id and MIC token stored
// for the job.  The mode becomes 1 when no ticket could be had, 2 when the
// device's part failed; the finished work area keeps the id and token for a
// login that follows.
struct SsoExchange {
  HANDLE printer = nullptr;
  RlvaSession* session = nullptr;
  const char* deviceAddress = nullptr;
  const char* host = nullptr;
  int* mode = nullptr;
  SsoWorkArea* work = nullptr;  // owned by the caller, zero-filled
};
int Sso_RunExchange(SsoExchange& x);

// RAII for a zero-filled work area of one call.
struct SsoWorkAreaHolder {
  SsoWorkArea* work = nullptr;
  SsoWorkAreaHolder();
  ~SsoWorkAreaHolder();
  SsoWorkAreaHolder(const SsoWorkAreaHolder&) = delete;
  SsoWorkAreaHolder& operator=(const SsoWorkAreaHolder&) = delete;
};
