// SECUR32.DLL's security support interface with one package, "Kerberos",
// over the system's GSSAPI: outbound credentials from the user's default
// credentials cache, context initialisation (with mutual authentication when
// asked), signatures and the decryption of a peer's wrapped message.
//
// Handles are checked against the live ones, so a deleted or made-up handle
// answers SEC_E_INVALID_HANDLE instead of reaching the library.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "kerberos_internal.h"
#include "kerberos_lib.h"
#include "sspi.h"
#include "vx/text.h"

namespace vx::security {
namespace {

// Implements a Kerberos security package on top of GSSAPI and hands it out as a table of
// functions. A caller acquires a credential, passes it to InitializeContext once per token
// exchanged until the context is established, and can then sign, verify, decrypt or query. A
// handle carries an object's address in dwLower and its kind in dwUpper, and Live turns it back
// into a pointer only while the address is in g_live. Library results pass through FromGss to
// become SSPI status codes. KerberosUser is separate and reads the default cache directly through
// the Kerberos library.
constexpr ULONG_PTR kCredMark = 0x4B524243;  // tells credential handles from context handles
constexpr ULONG_PTR kCtxtMark = 0x4B524258;

struct Cred {
  gss_cred_id_t cred = GSS_C_NO_CREDENTIAL;
};
// State carried between the rounds of one handshake. The target and the requested flags are fixed
// by the first call and reused in later ones; established opens the message functions and closes
// InitializeContext for this context.
struct Ctxt {
  gss_ctx_id_t ctx = GSS_C_NO_CONTEXT;
  gss_name_t target = GSS_C_NO_NAME;
  ULONG asked = 0;
  bool established = false;
};

// Guards g_live only, not the objects in it, so a handle must not be freed while another call is
// still using it.
std::mutex g_lock;
std::set<void*> g_live;

void Keep(void* p) {
  std::lock_guard<std::mutex> g(g_lock);
  g_live.insert(p);
}
// The result tells whether this call removed the entry. When two threads free the same handle,
// just one gets true and goes on to delete the object.
bool Drop(void* p) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_live.erase(p) != 0;
}
template <class T>
T* Live(const SecHandle* h, ULONG_PTR mark) {
  // Credentials and contexts share one set, so the mark is what keeps a credential from being read
  // as a context. The address is only looked up, not dereferenced, which lets stale handles be
  // refused.
  if (!h || h->dwUpper != mark) return nullptr;
  auto* p = reinterpret_cast<T*>(h->dwLower);
  std::lock_guard<std::mutex> g(g_lock);
  return g_live.count(p) ? p : nullptr;
}

gss_OID Krb5Mech() { return krb::MechKrb5(); }

// Picks the status from the major code first and consults the minor code only when the major one
// is too general. Without the library the major code is GSS_S_FAILURE and minor stays 0, which
// ends as SEC_E_INTERNAL_ERROR.
SECURITY_STATUS FromGss(OM_uint32 major, OM_uint32 minor) {
  const OM_uint32 routine = GSS_ROUTINE_ERROR(major);
  if (routine == 0) {
    // These bits accompany a call that otherwise succeeded. Reporting them as an error makes a
    // replayed or reordered message fail in VerifySignature and DecryptMessage.
    if (major & (GSS_S_DUPLICATE_TOKEN | GSS_S_OLD_TOKEN | GSS_S_UNSEQ_TOKEN | GSS_S_GAP_TOKEN))
      return SEC_E_OUT_OF_SEQUENCE;
    return SEC_E_OK;
  }
  switch (routine) {
    case GSS_S_NO_CRED:
    case GSS_S_CREDENTIALS_EXPIRED:
    case GSS_S_DEFECTIVE_CREDENTIAL:
      return SEC_E_NO_CREDENTIALS;
    case GSS_S_BAD_NAME:
    case GSS_S_BAD_NAMETYPE:
      return SEC_E_TARGET_UNKNOWN;
    case GSS_S_DEFECTIVE_TOKEN:
      return SEC_E_INVALID_TOKEN;
    case GSS_S_BAD_SIG:
      return SEC_E_MESSAGE_ALTERED;
    case GSS_S_NO_CONTEXT:
    case GSS_S_CONTEXT_EXPIRED:
      return SEC_E_INVALID_HANDLE;
    case GSS_S_BAD_MECH:
      return SEC_E_SECPKG_NOT_FOUND;
    default:
      break;
  }
  // Kerberos error codes are negative while minor is unsigned; without the cast the comparison
  // would not match.
  if (minor == static_cast<OM_uint32>(KRB5KDC_ERR_S_PRINCIPAL_UNKNOWN)) return SEC_E_TARGET_UNKNOWN;
  if (minor == static_cast<OM_uint32>(KRB5_FCC_NOFILE) || minor == static_cast<OM_uint32>(KRB5_CC_NOTFOUND))
    return SEC_E_NO_CREDENTIALS;
  return SEC_E_INTERNAL_ERROR;
}

// Request bits without a counterpart here are dropped. ISC_REQ_ALLOCATE_MEMORY concerns only the
// output buffer and is handled in InitializeContext.
OM_uint32 GssFlags(ULONG req) {
  OM_uint32 f = 0;
  if (req & ISC_REQ_DELEGATE) f |= GSS_C_DELEG_FLAG;
  if (req & ISC_REQ_MUTUAL_AUTH) f |= GSS_C_MUTUAL_FLAG;
  if (req & ISC_REQ_REPLAY_DETECT) f |= GSS_C_REPLAY_FLAG;
  if (req & ISC_REQ_SEQUENCE_DETECT) f |= GSS_C_SEQUENCE_FLAG;
  if (req & ISC_REQ_CONFIDENTIALITY) f |= GSS_C_CONF_FLAG;
  if (req & ISC_REQ_INTEGRITY) f |= GSS_C_INTEG_FLAG;
  return f;
}

// Reports what the library granted, which can be less than was asked. Only the allocation bit is
// taken from the request.
ULONG RetFlags(OM_uint32 f, ULONG req) {
  ULONG r = 0;
  if (f & GSS_C_MUTUAL_FLAG) r |= ISC_RET_MUTUAL_AUTH;
  if (f & GSS_C_REPLAY_FLAG) r |= ISC_RET_REPLAY_DETECT;
  if (f & GSS_C_SEQUENCE_FLAG) r |= ISC_RET_SEQUENCE_DETECT;
  if (f & GSS_C_CONF_FLAG) r |= ISC_RET_CONFIDENTIALITY;
  if (f & GSS_C_INTEG_FLAG) r |= ISC_RET_INTEGRITY;
  if (req & ISC_REQ_ALLOCATE_MEMORY) r |= ISC_RET_ALLOCATED_MEMORY;
  return r;
}

// Returns the first buffer of the type. The top four bits of BufferType hold attributes such as
// read-only and are masked off, so 0x80000002 still matches SECBUFFER_TOKEN, which is 2.
PSecBuffer Find(PSecBufferDesc desc, ULONG type) {
  if (!desc || !desc->pBuffers) return nullptr;
  for (ULONG i = 0; i < desc->cBuffers; ++i)
    if ((desc->pBuffers[i].BufferType & 0x0FFFFFFF) == type) return &desc->pBuffers[i];
  return nullptr;
}

bool SamePackage(const WCHAR* name) {
  static const char kName[] = "kerberos";
  if (!name) return false;
  size_t i = 0;
  for (; name[i] && i < sizeof kName - 1; ++i) {
    WCHAR c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
    if (c != static_cast<WCHAR>(kName[i])) return false;
  }
  // Both strings must end together: Kerb stops at 4 and a longer name still has a character at
  // index 8, so both are refused.
  return i == sizeof kName - 1 && !name[i];
}

// The caller owns the result and gives it back with gss_release_name. GSS_C_NO_NAME stands for
// failure, including a library that could not be loaded.
gss_name_t PrincipalName(const WCHAR* text) {
  const std::string utf8 = ToUtf8(std::u16string(text));
  gss_buffer_desc b{utf8.size(), const_cast<char*>(utf8.data())};
  gss_name_t name = GSS_C_NO_NAME;
  OM_uint32 minor = 0;
  if (krb::gss_import_name(&minor, &b, krb::NtPrincipalName(), &name) != GSS_S_COMPLETE) return GSS_C_NO_NAME;
  return name;
}

// Copes with a half-built context, so InitializeContext can use it on its error paths. A
// registered context must be taken out of g_live with Drop first.
void FreeCtxt(Ctxt* c) {
  OM_uint32 minor = 0;
  if (c->ctx != GSS_C_NO_CONTEXT) krb::gss_delete_sec_context(&minor, &c->ctx, GSS_C_NO_BUFFER);
  if (c->target != GSS_C_NO_NAME) krb::gss_release_name(&minor, &c->target);
  delete c;
}

SECURITY_STATUS WINAPI AcquireCredentials(WCHAR* principal, WCHAR* package, ULONG use, void*, void*, SEC_GET_KEY_FN,
                                          void*, PCredHandle credential, PTimeStamp expiry) {
  if (!credential) return SEC_E_INVALID_HANDLE;
  if (!SamePackage(package)) return SEC_E_SECPKG_NOT_FOUND;
  if (use != SECPKG_CRED_OUTBOUND) return SEC_E_UNSUPPORTED_FUNCTION;
  gss_name_t name = GSS_C_NO_NAME;
  // A null or empty principal leaves name at GSS_C_NO_NAME, which asks the library for the default
  // identity.
  if (principal && principal[0] && (name = PrincipalName(principal)) == GSS_C_NO_NAME) return SEC_E_TARGET_UNKNOWN;
  // Restricts the credential to Kerberos, so that no other mechanism the library offers is picked.
  gss_OID_set_desc mechs{1, Krb5Mech()};
  auto* c = new Cred;
  OM_uint32 minor = 0, lifetime = 0;
  const OM_uint32 major =
      krb::gss_acquire_cred(&minor, name, GSS_C_INDEFINITE, &mechs, GSS_C_INITIATE, &c->cred, nullptr, &lifetime);
  if (name != GSS_C_NO_NAME) krb::gss_release_name(&minor, &name);
  if (GSS_ERROR(major)) {
    delete c;
    return FromGss(major, minor);
  }
  // Make sure there is something to initiate with: a cache without a
  // ticket-granting ticket fails here rather than at the first context.
  OM_uint32 m2 = 0, left = 0;
  if (GSS_ERROR(krb::gss_inquire_cred(&m2, c->cred, nullptr, &left, nullptr, nullptr)) || left == 0) {
    krb::gss_release_cred(&m2, &c->cred);
    delete c;
    return SEC_E_NO_CREDENTIALS;
  }
  // Registered only after the last check that can fail; the error paths above can therefore delete
  // the object without touching g_live.
  Keep(c);
  credential->dwLower = reinterpret_cast<ULONG_PTR>(c);
  credential->dwUpper = kCredMark;
  if (expiry) expiry->LowPart = left, expiry->HighPart = 0;
  return SEC_E_OK;
}

// Contexts keep no reference to the credential. It must stay live for each InitializeContext call,
// but an established context works on without it.
SECURITY_STATUS WINAPI FreeCredentials(PCredHandle credential) {
  Cred* c = Live<Cred>(credential, kCredMark);
  if (!c || !Drop(c)) return SEC_E_INVALID_HANDLE;
  OM_uint32 minor = 0;
  krb::gss_release_cred(&minor, &c->cred);
  delete c;
  return SEC_E_OK;
}

SECURITY_STATUS WINAPI InitializeContext(PCredHandle credential, PCtxtHandle context, WCHAR* target, ULONG req,
                                         ULONG, ULONG, PSecBufferDesc input, ULONG, PCtxtHandle newContext,
                                         PSecBufferDesc output, ULONG* attributes, PTimeStamp expiry) {
  Cred* cred = Live<Cred>(credential, kCredMark);
  if (!cred || !newContext) return SEC_E_INVALID_HANDLE;
  Ctxt* c = nullptr;
  // Both a null pointer and an all-zero handle count as the first call.
  const bool first = !context || (context->dwLower == 0 && context->dwUpper == 0);
  if (first) {
    if (!target || !target[0]) return SEC_E_TARGET_UNKNOWN;
    c = new Ctxt;
    // Later rounds use these flags and ignore the req passed to them.
    c->asked = req;
    if ((c->target = PrincipalName(target)) == GSS_C_NO_NAME) {
      FreeCtxt(c);
      return SEC_E_TARGET_UNKNOWN;
    }
  } else if (!(c = Live<Ctxt>(context, kCtxtMark)) || c->established) {
    // Refuses unknown handles, and also a context whose handshake is already finished.
    return SEC_E_INVALID_HANDLE;
  }
  PSecBuffer in = Find(input, SECBUFFER_TOKEN);
  // From the second round on there has to be a reply from the peer to process.
  if (!first && (!in || !in->pvBuffer)) return SEC_E_INVALID_TOKEN;
  PSecBuffer out = Find(output, SECBUFFER_TOKEN);
  gss_buffer_desc inToken{in && in->pvBuffer ? in->cbBuffer : 0, in ? in->pvBuffer : nullptr};
  gss_buffer_desc outToken{0, nullptr};
  OM_uint32 minor = 0, ret = 0, left = 0;
  // With mutual authentication the first call yields a token and asks to continue, and the second
  // consumes the peer's reply and completes. Without it, Kerberos normally completes in the first
  // call. The library creates c->ctx in the first round and updates it afterwards.
  const OM_uint32 major =
      krb::gss_init_sec_context(&minor, cred->cred, &c->ctx, c->target, Krb5Mech(), GssFlags(c->asked), 0,
                           GSS_C_NO_CHANNEL_BINDINGS, inToken.length ? &inToken : GSS_C_NO_BUFFER, nullptr,
                           &outToken, &ret, &left);
  SECURITY_STATUS status = GSS_ERROR(major) ? FromGss(major, minor)
                           : (major & GSS_S_CONTINUE_NEEDED) ? SEC_I_CONTINUE_NEEDED
                                                             : SEC_E_OK;
  // A context asked for mutual authentication is complete only when the
  // peer proved itself.
  if (status == SEC_E_OK && (c->asked & ISC_REQ_MUTUAL_AUTH) && !(ret & GSS_C_MUTUAL_FLAG))
    status = SEC_E_MUTUAL_AUTH_FAILED;
  if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED) {
    if (out) {
      // Nothing to send, as in the last round of mutual authentication. The size is set to 0 so
      // that the caller does not send its old buffer contents.
      if (outToken.length == 0) {
        out->cbBuffer = 0;
        if (c->asked & ISC_REQ_ALLOCATE_MEMORY) out->pvBuffer = nullptr;
      } else if (c->asked & ISC_REQ_ALLOCATE_MEMORY) {
        // Allocated with malloc because the caller returns it through FreeBuffer, which calls
        // free; the library's own buffer is released below.
        out->pvBuffer = std::malloc(outToken.length);
        if (!out->pvBuffer) status = SEC_E_INSUFFICIENT_MEMORY;
        else std::memcpy(out->pvBuffer, outToken.value, outToken.length), out->cbBuffer = outToken.length;
      } else if (!out->pvBuffer || out->cbBuffer < outToken.length) {
        status = SEC_E_BUFFER_TOO_SMALL;
      } else {
        std::memcpy(out->pvBuffer, outToken.value, outToken.length);
        out->cbBuffer = static_cast<ULONG>(outToken.length);
      }
    } else if (outToken.length) {
      // A token that must reach the peer but has no buffer to go into is an error, since the
      // handshake could not go on.
      status = SEC_E_BUFFER_TOO_SMALL;
    }
  }
  krb::gss_release_buffer(&minor, &outToken);
  // A context from a failed first call was never registered and is freed here. One from an earlier
  // round stays live, and its owner still has to delete it.
  if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
    if (first) FreeCtxt(c);
    return status;
  }
  c->established = status == SEC_E_OK;
  if (first) Keep(c);
  // Later rounds write the same address again, so the handle keeps its value throughout the
  // handshake.
  newContext->dwLower = reinterpret_cast<ULONG_PTR>(c);
  newContext->dwUpper = kCtxtMark;
  if (attributes) *attributes = RetFlags(ret, c->asked);
  if (expiry) expiry->LowPart = left, expiry->HighPart = 0;
  return status;
}

SECURITY_STATUS WINAPI DeleteContext(PCtxtHandle context) {
  Ctxt* c = Live<Ctxt>(context, kCtxtMark);
  if (!c || !Drop(c)) return SEC_E_INVALID_HANDLE;
  FreeCtxt(c);
  return SEC_E_OK;
}

// Releases what this package allocated with malloc: output tokens and the name from
// QueryContextAttributes.
SECURITY_STATUS WINAPI FreeBuffer(void* buffer) {
  std::free(buffer);
  return SEC_E_OK;
}

// The data buffers of a message, one after the other.
std::string DataOf(PSecBufferDesc message) {
  // Joining the pieces makes a signature independent of how the message is split: "ab" and "c"
  // sign the same as "abc". The token buffer is left out, being where the signature itself goes.
  std::string data;
  for (ULONG i = 0; i < message->cBuffers; ++i) {
    const SecBuffer& b = message->pBuffers[i];
    if ((b.BufferType & 0x0FFFFFFF) == SECBUFFER_DATA && b.pvBuffer)
      data.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
  }
  return data;
}

// Message functions go through here, so a context still in its handshake is answered like an
// invalid handle.
Ctxt* Established(PCtxtHandle context) {
  Ctxt* c = Live<Ctxt>(context, kCtxtMark);
  return c && c->established ? c : nullptr;
}

SECURITY_STATUS WINAPI MakeSignature(PCtxtHandle context, ULONG qop, PSecBufferDesc message, ULONG) {
  Ctxt* c = Established(context);
  if (!c) return SEC_E_INVALID_HANDLE;
  PSecBuffer token = Find(message, SECBUFFER_TOKEN);
  if (!token || !token->pvBuffer) return SEC_E_INVALID_TOKEN;
  std::string data = DataOf(message);
  gss_buffer_desc in{data.size(), data.data()}, mic{0, nullptr};
  OM_uint32 minor = 0;
  const OM_uint32 major = krb::gss_get_mic(&minor, c->ctx, qop, &in, &mic);
  if (GSS_ERROR(major)) return FromGss(major, minor);
  SECURITY_STATUS status = SEC_E_OK;
  // cbBuffer is the capacity on entry and becomes the signature's real length on success. When it
  // is too small, the token is left unchanged.
  if (mic.length > token->cbBuffer) {
    status = SEC_E_BUFFER_TOO_SMALL;
  } else {
    std::memcpy(token->pvBuffer, mic.value, mic.length);
    token->cbBuffer = static_cast<ULONG>(mic.length);
  }
  krb::gss_release_buffer(&minor, &mic);
  return status;
}

SECURITY_STATUS WINAPI VerifySignature(PCtxtHandle context, PSecBufferDesc message, ULONG, ULONG* qop) {
  Ctxt* c = Established(context);
  if (!c) return SEC_E_INVALID_HANDLE;
  PSecBuffer token = Find(message, SECBUFFER_TOKEN);
  if (!token || !token->pvBuffer) return SEC_E_INVALID_TOKEN;
  std::string data = DataOf(message);
  gss_buffer_desc in{data.size(), data.data()}, mic{token->cbBuffer, token->pvBuffer};
  OM_uint32 minor = 0;
  gss_qop_t q = 0;
  const OM_uint32 major = krb::gss_verify_mic(&minor, c->ctx, &in, &mic, &q);
  if (qop) *qop = q;
  // A correct signature that arrives as a duplicate or out of order still gives
  // SEC_E_OUT_OF_SEQUENCE.
  return FromGss(major, minor);
}

// A wrapped message in a stream buffer: the plain bytes replace it from its
// start and the data buffer points at them.
SECURITY_STATUS WINAPI DecryptMessage(PCtxtHandle context, PSecBufferDesc message, ULONG, ULONG* qop) {
  Ctxt* c = Established(context);
  if (!c) return SEC_E_INVALID_HANDLE;
  PSecBuffer stream = Find(message, SECBUFFER_STREAM);
  PSecBuffer data = Find(message, SECBUFFER_DATA);
  if (!stream || !data || !stream->pvBuffer) return SEC_E_INVALID_TOKEN;
  gss_buffer_desc in{stream->cbBuffer, stream->pvBuffer}, plain{0, nullptr};
  OM_uint32 minor = 0;
  int conf = 0;
  gss_qop_t q = 0;
  const OM_uint32 major = krb::gss_unwrap(&minor, c->ctx, &in, &plain, &conf, &q);
  SECURITY_STATUS status = FromGss(major, minor);
  // The caller's buffers change only on full success; a message that fails its check or its
  // sequence leaves them as they were.
  if (status == SEC_E_OK) {
    if (plain.length > stream->cbBuffer) {
      status = SEC_E_BUFFER_TOO_SMALL;
    } else {
      std::memmove(stream->pvBuffer, plain.value, plain.length);
      // The data buffer now borrows the stream's memory, so the caller must keep the stream buffer
      // until the plain bytes have been used and must not free the data pointer separately.
      data->pvBuffer = stream->pvBuffer;
      data->cbBuffer = static_cast<ULONG>(plain.length);
      if (qop) *qop = conf ? 0 : 0x80000001;  // not enciphered: integrity only
    }
  }
  krb::gss_release_buffer(&minor, &plain);
  return status;
}

// The largest signature and wrap overhead, measured on the context.
SECURITY_STATUS Sizes(Ctxt* c, SecPkgContext_Sizes* s) {
  OM_uint32 minor = 0;
  gss_buffer_desc empty{0, nullptr}, mic{0, nullptr};
  // Signs an empty message just to learn the signature's length.
  if (GSS_ERROR(krb::gss_get_mic(&minor, c->ctx, 0, &empty, &mic))) return SEC_E_INTERNAL_ERROR;
  OM_uint32 limit = 0;
  // Asks for the largest plain message whose wrapped form fits in 65536 bytes; the difference is
  // the overhead. A limit of 65476 would give a trailer of 60.
  const bool ok = !GSS_ERROR(krb::gss_wrap_size_limit(&minor, c->ctx, 1, 0, 65536, &limit));
  s->cbMaxToken = 48000;
  s->cbMaxSignature = static_cast<ULONG>(mic.length);
  s->cbBlockSize = 1;
  s->cbSecurityTrailer = ok ? 65536 - limit : 0;
  krb::gss_release_buffer(&minor, &mic);
  return SEC_E_OK;
}

// The attribute decides which structure buffer must point to: SecPkgContext_Sizes or
// SecPkgContext_NamesW. For names, the result is the context's initiator.
SECURITY_STATUS WINAPI QueryContextAttributes(PCtxtHandle context, ULONG attribute, void* buffer) {
  Ctxt* c = Established(context);
  if (!c) return SEC_E_INVALID_HANDLE;
  if (!buffer) return SEC_E_INTERNAL_ERROR;
  if (attribute == SECPKG_ATTR_SIZES) return Sizes(c, static_cast<SecPkgContext_Sizes*>(buffer));
  if (attribute != SECPKG_ATTR_NAMES) return SEC_E_UNSUPPORTED_FUNCTION;
  OM_uint32 minor = 0;
  gss_name_t source = GSS_C_NO_NAME;
  if (GSS_ERROR(krb::gss_inquire_context(&minor, c->ctx, &source, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)))
    return SEC_E_INTERNAL_ERROR;
  gss_buffer_desc text{0, nullptr};
  const OM_uint32 major = krb::gss_display_name(&minor, source, &text, nullptr);
  // Released before the result is checked, so a failed conversion does not leak the name.
  krb::gss_release_name(&minor, &source);
  if (GSS_ERROR(major)) return SEC_E_INTERNAL_ERROR;
  // The library's text comes with a length, which is used instead of relying on a terminator.
  const std::u16string wide = FromUtf8(std::string(static_cast<const char*>(text.value), text.length));
  krb::gss_release_buffer(&minor, &text);
  auto* out = static_cast<WCHAR*>(std::malloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!out) return SEC_E_INSUFFICIENT_MEMORY;
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  // Ownership passes to the caller, who releases the string through FreeBuffer.
  static_cast<SecPkgContext_NamesW*>(buffer)->sUserName = out;
  return SEC_E_OK;
}

SecurityFunctionTableW MakeTable() {
  // Value initialisation leaves the entries not set below null, so a caller can tell which
  // functions the package lacks.
  SecurityFunctionTableW t{};
  t.dwVersion = 1;
  t.AcquireCredentialsHandleW = AcquireCredentials;
  t.FreeCredentialsHandle = FreeCredentials;
  t.InitializeSecurityContextW = InitializeContext;
  t.DeleteSecurityContext = DeleteContext;
  t.QueryContextAttributesW = QueryContextAttributes;
  t.MakeSignature = MakeSignature;
  t.VerifySignature = VerifySignature;
  t.FreeContextBuffer = FreeBuffer;
  t.DecryptMessage = DecryptMessage;
  return t;
}

}  // namespace

// Works outward from a library context to the default cache and its principal, and closes them in
// reverse order. The realm is written before the name is known, so the outputs count only when the
// result is true.
bool KerberosUser(std::string* realm, std::string* user) {
  krb5_context k = nullptr;
  if (krb::krb5_init_context(&k) != 0) return false;
  krb5_ccache cache = nullptr;
  krb5_principal p = nullptr;
  bool ok = false;
  if (krb::krb5_cc_default(k, &cache) == 0) {
    if (krb::krb5_cc_get_principal(k, cache, &p) == 0 && p->realm.length > 0) {
      // Realm data is counted rather than terminated, hence the explicit length.
      realm->assign(p->realm.data, p->realm.length);
      char* name = nullptr;
      if (krb::krb5_unparse_name_flags(k, p, KRB5_PRINCIPAL_UNPARSE_NO_REALM, &name) == 0) {
        user->assign(name);
        krb::krb5_free_unparsed_name(k, name);
        ok = true;
      }
      krb::krb5_free_principal(k, p);
    }
    krb::krb5_cc_close(k, cache);
  }
  krb::krb5_free_context(k);
  return ok;
}

}  // namespace vx::security

extern "C" PSecurityFunctionTableW WINAPI InitSecurityInterfaceW(void) {
  // One table serves the whole process. It is built on the first call and remains valid, so
  // callers may keep the pointer and must not free it.
  static SecurityFunctionTableW table = vx::security::MakeTable();
  return &table;
}
