// The security support interface of SECUR32.DLL as far as the platform
// offers it: one package, "Kerberos", over the system's GSSAPI library.
// `InitSecurityInterfaceW` answers the function table; the entries the
// package does not offer are null.
//
// Credentials are the calling user's Kerberos credentials (the default
// credentials cache); a principal name given to InitializeSecurityContextW is
// a Kerberos principal ("service/host@REALM", or "service/host" in the
// default realm).
#pragma once
#include "winnt.h"

// Declares the types, codes and call signatures through which a client sets up an authenticated
// session and then protects its messages. A caller gets the function table, acquires a credential
// handle, and exchanges tokens through InitializeSecurityContextW until the status is no longer
// SEC_I_CONTINUE_NEEDED. The resulting context handle then goes to the attribute, signature and
// encryption calls, which describe their data as arrays of typed buffers. Contexts and credentials
// are released by separate calls.
typedef LONG SECURITY_STATUS;

typedef struct _SecHandle {
  ULONG_PTR dwLower;
  ULONG_PTR dwUpper;
} SecHandle, *PSecHandle;
// Credential and context handles are the same C type, so the compiler accepts one in place of the
// other; the caller has to keep them apart.
typedef SecHandle CredHandle, *PCredHandle;
typedef SecHandle CtxtHandle, *PCtxtHandle;

// A signed 64-bit value in two halves: HighPart * 2^32 + LowPart, so HighPart 1 and LowPart 2 mean
// 4294967298. Only the high half carries the sign.
typedef struct _SECURITY_INTEGER {
  ULONG LowPart;
  LONG HighPart;
} SECURITY_INTEGER, TimeStamp, *PTimeStamp;

typedef struct _SecBuffer {
  // For a buffer the call fills, this is the room available going in and the number of bytes used
  // coming out, so reset it before the buffer is used again.
  ULONG cbBuffer;
  ULONG BufferType;
  void *pvBuffer;
} SecBuffer, *PSecBuffer;

typedef struct _SecBufferDesc {
  ULONG ulVersion;
  // The number of elements at pBuffers; the array carries no end marker.
  ULONG cBuffers;
  PSecBuffer pBuffers;
} SecBufferDesc, *PSecBufferDesc;

// Query these sizes before allocating message buffers: signatures need up to cbMaxSignature bytes,
// encryption up to cbSecurityTrailer for the token and cbBlockSize for padding.
typedef struct _SecPkgContext_Sizes {
  ULONG cbMaxToken;
  ULONG cbMaxSignature;
  ULONG cbBlockSize;
  ULONG cbSecurityTrailer;
} SecPkgContext_Sizes;

typedef struct _SecPkgContext_NamesW {
  // Allocated by the package; the caller releases it with FreeContextBuffer.
  WCHAR *sUserName;
} SecPkgContext_NamesW;

#define SECBUFFER_VERSION 0
#define SECBUFFER_EMPTY 0
#define SECBUFFER_DATA 1
#define SECBUFFER_TOKEN 2
#define SECBUFFER_PADDING 9
#define SECBUFFER_STREAM 10

#define SECPKG_CRED_INBOUND 0x00000001
#define SECPKG_CRED_OUTBOUND 0x00000002

#define SECURITY_NATIVE_DREP 0x00000010
#define SECURITY_NETWORK_DREP 0x00000000

#define ISC_REQ_DELEGATE 0x00000001
#define ISC_REQ_MUTUAL_AUTH 0x00000002
#define ISC_REQ_REPLAY_DETECT 0x00000004
#define ISC_REQ_SEQUENCE_DETECT 0x00000008
#define ISC_REQ_CONFIDENTIALITY 0x00000010
#define ISC_REQ_ALLOCATE_MEMORY 0x00000100
#define ISC_REQ_INTEGRITY 0x00010000
// Each ISC_RET bit has the value of its ISC_REQ counterpart, so the attributes returned can be
// masked with the request: asking for 0x12 (mutual authentication and confidentiality) and getting
// 0x02 means confidentiality was not granted.
#define ISC_RET_MUTUAL_AUTH 0x00000002
#define ISC_RET_REPLAY_DETECT 0x00000004
#define ISC_RET_SEQUENCE_DETECT 0x00000008
#define ISC_RET_CONFIDENTIALITY 0x00000010
#define ISC_RET_ALLOCATED_MEMORY 0x00000100
#define ISC_RET_INTEGRITY 0x00010000

// The attribute selects the structure behind the untyped buffer of QueryContextAttributesW:
// SecPkgContext_Sizes here, SecPkgContext_NamesW for SECPKG_ATTR_NAMES. The compiler cannot check
// the pairing.
#define SECPKG_ATTR_SIZES 0
#define SECPKG_ATTR_NAMES 1

#define SEC_E_OK ((SECURITY_STATUS)0x00000000)
// Positive, unlike the SEC_E failures, which turn negative when cast to a 32-bit LONG. A test for
// SEC_E_OK alone would take this unfinished handshake for an error, and a test for a negative
// status would take it for completion.
#define SEC_I_CONTINUE_NEEDED ((SECURITY_STATUS)0x00090312)
#define SEC_E_INSUFFICIENT_MEMORY ((SECURITY_STATUS)0x80090300)
#define SEC_E_INVALID_HANDLE ((SECURITY_STATUS)0x80090301)
#define SEC_E_UNSUPPORTED_FUNCTION ((SECURITY_STATUS)0x80090302)
#define SEC_E_TARGET_UNKNOWN ((SECURITY_STATUS)0x80090303)
#define SEC_E_INTERNAL_ERROR ((SECURITY_STATUS)0x80090304)
#define SEC_E_SECPKG_NOT_FOUND ((SECURITY_STATUS)0x80090305)
#define SEC_E_INVALID_TOKEN ((SECURITY_STATUS)0x80090308)
#define SEC_E_MESSAGE_ALTERED ((SECURITY_STATUS)0x8009030F)
#define SEC_E_NO_CREDENTIALS ((SECURITY_STATUS)0x8009030E)
#define SEC_E_MUTUAL_AUTH_FAILED ((SECURITY_STATUS)0x80090363)
#define SEC_E_BUFFER_TOO_SMALL ((SECURITY_STATUS)0x80090321)
#define SEC_E_LOGON_DENIED ((SECURITY_STATUS)0x8009030C)
#define SEC_E_OUT_OF_SEQUENCE ((SECURITY_STATUS)0x80090310)

typedef void(WINAPI *SEC_GET_KEY_FN)(void *arg, void *principal, ULONG keyVersion, void **key, SECURITY_STATUS *status);

typedef SECURITY_STATUS(WINAPI *ACQUIRE_CREDENTIALS_HANDLE_FN_W)(WCHAR *principal, WCHAR *package, ULONG credentialUse,
                                                                 void *logonId, void *authData, SEC_GET_KEY_FN getKey,
                                                                 void *getKeyArgument, PCredHandle credential,
                                                                 PTimeStamp expiry);
typedef SECURITY_STATUS(WINAPI *FREE_CREDENTIALS_HANDLE_FN)(PCredHandle credential);
// The first call passes a null context and receives the handle in newContext; later calls pass
// that handle with the peer's token in input. Any token left in output must be sent to the peer.
typedef SECURITY_STATUS(WINAPI *INITIALIZE_SECURITY_CONTEXT_FN_W)(PCredHandle credential, PCtxtHandle context,
                                                                  WCHAR *targetName, ULONG contextReq, ULONG reserved1,
                                                                  ULONG targetDataRep, PSecBufferDesc input,
                                                                  ULONG reserved2, PCtxtHandle newContext,
                                                                  PSecBufferDesc output, ULONG *contextAttr,
                                                                  PTimeStamp expiry);
typedef SECURITY_STATUS(WINAPI *DELETE_SECURITY_CONTEXT_FN)(PCtxtHandle context);
typedef SECURITY_STATUS(WINAPI *QUERY_CONTEXT_ATTRIBUTES_FN_W)(PCtxtHandle context, ULONG attribute, void *buffer);
typedef SECURITY_STATUS(WINAPI *MAKE_SIGNATURE_FN)(PCtxtHandle context, ULONG qop, PSecBufferDesc message,
                                                   ULONG sequence);
// The argument order differs from MAKE_SIGNATURE_FN: the message comes second, and qop is last and
// an output. The decrypt type differs from the encrypt type in the same way.
typedef SECURITY_STATUS(WINAPI *VERIFY_SIGNATURE_FN)(PCtxtHandle context, PSecBufferDesc message, ULONG sequence,
                                                     ULONG *qop);
typedef SECURITY_STATUS(WINAPI *FREE_CONTEXT_BUFFER_FN)(void *buffer);
typedef SECURITY_STATUS(WINAPI *ENCRYPT_MESSAGE_FN)(PCtxtHandle context, ULONG qop, PSecBufferDesc message,
                                                    ULONG sequence);
typedef SECURITY_STATUS(WINAPI *DECRYPT_MESSAGE_FN)(PCtxtHandle context, PSecBufferDesc message, ULONG sequence,
                                                    ULONG *qop);

// Callers reach entries by offset, so the order is a binary contract and unused slots must stay.
// With 8-byte pointers, dwVersion is padded to 8 bytes and InitializeSecurityContextW sits at
// offset 48.
typedef struct _SECURITY_FUNCTION_TABLE_W {
  ULONG dwVersion;
  void *EnumerateSecurityPackagesW;
  void *QueryCredentialsAttributesW;
  ACQUIRE_CREDENTIALS_HANDLE_FN_W AcquireCredentialsHandleW;
  FREE_CREDENTIALS_HANDLE_FN FreeCredentialsHandle;
  void *Reserved2;
  INITIALIZE_SECURITY_CONTEXT_FN_W InitializeSecurityContextW;
  void *AcceptSecurityContext;
  void *CompleteAuthToken;
  DELETE_SECURITY_CONTEXT_FN DeleteSecurityContext;
  void *ApplyControlToken;
  QUERY_CONTEXT_ATTRIBUTES_FN_W QueryContextAttributesW;
  void *ImpersonateSecurityContext;
  void *RevertSecurityContext;
  MAKE_SIGNATURE_FN MakeSignature;
  VERIFY_SIGNATURE_FN VerifySignature;
  FREE_CONTEXT_BUFFER_FN FreeContextBuffer;
  void *QuerySecurityPackageInfoW;
  void *Reserved3;
  void *Reserved4;
  void *ExportSecurityContext;
  void *ImportSecurityContextW;
  void *AddCredentialsW;
  void *Reserved8;
  void *QuerySecurityContextToken;
  ENCRYPT_MESSAGE_FN EncryptMessage;
  DECRYPT_MESSAGE_FN DecryptMessage;
} SecurityFunctionTableW, *PSecurityFunctionTableW;

// Matches the prototype of InitSecurityInterfaceW, for callers that look the function up at run
// time instead of linking to it.
typedef PSecurityFunctionTableW(WINAPI *INIT_SECURITY_INTERFACE_W)(void);

#ifdef __cplusplus
extern "C" {
#endif
PSecurityFunctionTableW WINAPI InitSecurityInterfaceW(void);
#ifdef __cplusplus
}
#endif
