/*
 * Obtains a Kerberos ticket for the device's service, exchanges it with the device and signs the
 * message that comes back. Sso_RunExchange drives the sequence: check the host, load the security
 * interface, get the ticket, query the device, complete the context, and store the context id and
 * signature for the printer. The steps share one SsoWorkArea, which holds the library, its
 * function table, the credential and context handles and the token buffers, so they must run in
 * that order. SsoWorkAreaHolder ends the handles, wipes the area and frees it.
 */
#include "devcom/auth/single_sign_on.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "cipher/cipher.h"
#include "devcom/devcom_context.h"
#include "secext.h"
#include "stringapiset.h"
#include "user_store/user_store.h"
#include "wincrypt.h"
#include "winspool.h"

namespace {

// The request flags of both context steps: mutual authentication, replay
// and sequence detection, confidentiality, integrity, memory the package
// allocates.
constexpr ULONG kContextFlags = ISC_REQ_MUTUAL_AUTH | ISC_REQ_REPLAY_DETECT | ISC_REQ_SEQUENCE_DETECT |
                                ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_INTEGRITY;
// Pins the combined value: 0x2 + 0x4 + 0x8 + 0x10 + 0x100 + 0x10000 = 0x1011E. A changed flag
// alters what both context steps ask for, so it should not happen unnoticed.
static_assert(kContextFlags == 0x1011E);

// A handle of two zeros stands for "none" throughout; the End functions restore that state, which
// makes calling them twice harmless.
bool Held(const SecHandle& h) { return h.dwLower != 0 || h.dwUpper != 0; }

void EndContext(SsoWorkArea* w) {
  if (w->table && Held(w->context) && w->table->DeleteSecurityContext) w->table->DeleteSecurityContext(&w->context);
  w->context = {};
}

void EndCredentials(SsoWorkArea* w) {
  if (w->table && Held(w->credentials) && w->table->FreeCredentialsHandle)
    w->table->FreeCredentialsHandle(&w->credentials);
  w->credentials = {};
}

// The text library, loaded by name for one conversion.
struct Crypt32 {
  // Constructing the object loads the library and its destructor releases it, so a pointer from
  // Entry may be called only while the object lives.
  HMODULE module = LoadLibraryW(u"crypt32.dll");
  ~Crypt32() {
    if (module) FreeLibrary(module);
  }
  template <class F>
  F Entry(const char* name) const {
    // Null both when the library did not load and when it lacks the name, so callers need to test
    // just the pointer.
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  }
};
using ToTextFn = BOOL(WINAPI*)(const BYTE*, DWORD, DWORD, char*, DWORD*);
using ToBinaryFn = BOOL(WINAPI*)(const char*, DWORD, DWORD, BYTE*, DWORD*, DWORD*, DWORD*);

// Folds only A to Z and so does not depend on the locale. The loop stops at the end of the shorter
// text; the final comparison is true only if both ended together, so "mfp" does not match "mfp1".
bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

// The administrator's list of sign-on hosts in the printer's data: names
// separated by zeros, semicolons or commas, blanks around them ignored.
bool Listed(HANDLE printer, const char* host) {
  if (!printer) return false;
  DWORD type = 0, needed = 0;
  WCHAR name[] = u"SignOnHosts";
  BYTE data[4096] = {};
  // Two bytes are held back, so the zeroed end of `data` is never overwritten. A list longer than
  // 4094 bytes makes the read fail, and then no host counts as listed.
  if (GetPrinterDataW(printer, name, &type, data, sizeof data - 2, &needed) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_MULTI_SZ) return false;
  const size_t chars = std::min<size_t>(needed, sizeof data - 2) / 2;
  const std::u16string text(reinterpret_cast<const char16_t*>(data), chars);
  size_t at = 0;
  while (at <= text.size()) {
    // The explicit length 3 makes the leading zero part of the separator set; without it the
    // literal would appear empty. One loop thus handles both REG_SZ and REG_MULTI_SZ: "mfp1; mfp2"
    // yields "mfp1" and, after trimming, "mfp2".
    size_t end = text.find_first_of(std::u16string_view(u"\0;,", 3), at);
    if (end == std::u16string::npos) end = text.size();
    size_t first = at, last = end;
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    std::string entry;
    bool ascii = true;
    for (size_t i = first; i < last; ++i) {
      // Narrowing keeps just the low byte, so U+0161 would turn into 'a'. An entry with such a
      // character is therefore dropped as a whole instead of matching a different host.
      ascii = ascii && text[i] < 0x80;
      entry += static_cast<char>(text[i]);
    }
    if (ascii && !entry.empty() && EqualNoCase(entry.c_str(), host)) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

// The allocation may fail without throwing, so `work` can be null and users of the holder must
// test it.
SsoWorkAreaHolder::SsoWorkAreaHolder() : work(new (std::nothrow) SsoWorkArea()) {}
SsoWorkAreaHolder::~SsoWorkAreaHolder() {
  if (!work) return;
  // The interface goes first, because the handles and the function table it needs are inside the
  // area that is wiped next.
  Sso_FreeSecurityInterface(work);
  Cipher_Wipe(work, sizeof *work);
  delete work;
}

int Sso_LoadSecurityInterface(SsoWorkArea* w) {
  if (!w) return 0;
  // The library is kept in the work area, so a second call reuses it rather than adding another
  // reference; Sso_FreeSecurityInterface releases it once.
  if (!w->secur32) w->secur32 = LoadLibraryW(u"secur32.dll");
  if (!w->secur32) return 0;
  auto init = reinterpret_cast<INIT_SECURITY_INTERFACE_W>(
      reinterpret_cast<void*>(GetProcAddress(w->secur32, "InitSecurityInterfaceW")));
  w->getUserNameEx = reinterpret_cast<void*>(GetProcAddress(w->secur32, "GetUserNameExW"));
  if (!init || !w->getUserNameEx) return 0;
  w->table = init();
  w->micLength = kSsoMicBytes;
  return w->table ? 1 : 0;
}

void Sso_FreeSecurityInterface(SsoWorkArea* w) {
  if (!w) return;
  // Context, then credentials, then the library: the functions that end the handles live in
  // secur32.dll, so unloading it earlier would leave their pointers dangling.
  EndContext(w);
  EndCredentials(w);
  if (w->secur32) FreeLibrary(w->secur32);
  w->secur32 = nullptr;
  w->table = nullptr;
  w->getUserNameEx = nullptr;
}

void Sso_CutAtBackslash(char* text, size_t length) {
  if (!text) return;
  // Stops at `length` as well as at the terminator and cuts at the first backslash. A text without
  // one stays as it is.
  for (size_t i = 0; i < length && text[i]; ++i)
    if (text[i] == '\\') {
      text[i] = 0;
      return;
    }
}

int Sso_MakeServicePrincipalName(SsoWorkArea* w, const char* service, const char* host, WCHAR* out) {
  if (!w || !service || !host || !out) return 0;
  char name[kSsoPrincipalChars + 1] = {};
  WCHAR user[260] = {};
  ULONG size = 260;
  auto get = reinterpret_cast<BOOLEAN(WINAPI*)(EXTENDED_NAME_FORMAT, LPWSTR, PULONG)>(w->getUserNameEx);
  char domain[260] = {};
  if (get && get(NameDnsDomain, user, &size)) {
    user[259] = 0;
    WideCharToMultiByte(CP_ACP, 0, user, -1, domain, sizeof domain - 1, nullptr, nullptr);
    Sso_CutAtBackslash(domain, sizeof domain);
  }
  // Service "HTTP" on host "mfp1" gives "HTTP/mfp1@" followed by the domain, or plain "HTTP/mfp1"
  // when none is known. The service is limited to 64 characters and the host to 256.
  const int n = domain[0] ? std::snprintf(name, sizeof name, "%.64s/%.256s@%s", service, host, domain)
                          : std::snprintf(name, sizeof name, "%.64s/%.256s", service, host);
  if (n <= 0) return 0;
  std::memset(out, 0, sizeof(WCHAR) * kSsoPrincipalChars);
  // The terminator counts against kSsoPrincipalChars - 1. If the converted name does not fit, the
  // call fails and the result is 0 rather than a shortened principal name.
  return MultiByteToWideChar(CP_ACP, 0, name, -1, out, kSsoPrincipalChars - 1) > 0 ? 1 : 0;
}

int Sso_GetKerberosTicket(void* state, const char* service, const char* host) {
  if (!service || !service[0] || !host || !host[0]) return 0;
  // A caller without a work area only asks whether a ticket can be had.
  SsoWorkAreaHolder own;
  auto* w = static_cast<SsoWorkArea*>(state);
  if (!w) {
    // The private work area is released with `own` on return, so such a caller gets the yes or no
    // and no token. A work area passed in must have its interface loaded already, or the table
    // test below returns 0.
    if (!own.work || !Sso_LoadSecurityInterface(own.work)) return 0;
    w = own.work;
  }
  const PSecurityFunctionTableW t = w->table;
  if (!t || !t->AcquireCredentialsHandleW || !t->InitializeSecurityContextW) return 0;
  // A work area may be used for several tickets; handles left from an earlier one are ended here,
  // as the calls below overwrite them.
  EndContext(w);
  EndCredentials(w);
  WCHAR package[] = u"Kerberos";
  TimeStamp expiry{};
  // With no principal and no authentication data given, the credentials are those of the user the
  // code is running as.
  if (t->AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                   &w->credentials, &expiry) != SEC_E_OK) {
    // After a failed call the handle's content has no meaning; clearing it keeps EndCredentials
    // from freeing it later.
    w->credentials = {};
    return 0;
  }
  WCHAR spn[kSsoPrincipalChars] = {};
  if (!Sso_MakeServicePrincipalName(w, service, host, spn)) return 0;
  SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
  ULONG attributes = 0;
  const SECURITY_STATUS status = t->InitializeSecurityContextW(
      &w->credentials, nullptr, spn, kContextFlags, 0, SECURITY_NETWORK_DREP, nullptr, 0, &w->context, &outDesc,
      &attributes, &expiry);
  // Because mutual authentication is requested, SEC_I_CONTINUE_NEEDED is the usual success here:
  // the context waits for the device's reply, which Sso_CompleteKerberosContext feeds in.
  if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
    w->context = {};
    EndCredentials(w);
    return 0;
  }
  // A token larger than its area fails the exchange.
  const bool fits = out.pvBuffer && out.cbBuffer > 0 && out.cbBuffer <= kSsoTokenBytes;
  if (fits) {
    std::memcpy(w->token, out.pvBuffer, out.cbBuffer);
    w->tokenLength = out.cbBuffer;
  }
  // ISC_REQ_ALLOCATE_MEMORY made the package allocate the token, so it is given back through the
  // package, and only after the copy above.
  if (out.pvBuffer && t->FreeContextBuffer) t->FreeContextBuffer(out.pvBuffer);
  if (!fits) {
    EndContext(w);
    EndCredentials(w);
    return 0;
  }
  return 1;
}

int Sso_CompleteKerberosContext(SsoWorkArea* w, const char* service, const char* host) {
  // Needs the half-built context from Sso_GetKerberosTicket, and the device's reply and wrapped
  // message already copied into the work area.
  if (!w || !w->table || !Held(w->context) || !service || !host) return 0;
  const PSecurityFunctionTableW t = w->table;
  if (!t->InitializeSecurityContextW || !t->DecryptMessage || !t->MakeSignature) return 0;
  std::unique_ptr<BYTE[]> decoded(new (std::nothrow) BYTE[kSsoDecodedBytes]);
  if (!decoded) return 0;
  // Goes in as the capacity and comes back as the decoded size; it is therefore set anew before
  // the second decoding.
  uint16_t length = kSsoDecodedBytes;
  if (!Sso_Base64Decode(w->reply, kSsoTokenBytes, decoded.get(), &length) || length == 0) return 0;
  WCHAR spn[kSsoPrincipalChars] = {};
  if (!Sso_MakeServicePrincipalName(w, service, host, spn)) return 0;
  SecBuffer in{length, SECBUFFER_TOKEN, decoded.get()};
  SecBufferDesc inDesc{SECBUFFER_VERSION, 1, &in};
  SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
  // Receives the finished context separately from w->context, since the package may return either
  // the same handle or a new one.
  CtxtHandle next{};
  ULONG attributes = 0;
  TimeStamp expiry{};
  const SECURITY_STATUS status =
      t->InitializeSecurityContextW(&w->credentials, &w->context, spn, kContextFlags, 0, SECURITY_NETWORK_DREP,
                                    &inDesc, 0, &next, &outDesc, &attributes, &expiry);
  if (out.pvBuffer && t->FreeContextBuffer) t->FreeContextBuffer(out.pvBuffer);
  // The device must have proved itself: a finished context with mutual
  // authentication, nothing less.
  if (status != SEC_E_OK || !(attributes & ISC_RET_MUTUAL_AUTH)) return 0;
  // When both name the same context, the work area gives up its copy. The guard below then deletes
  // it once, and EndContext finds nothing left to delete.
  if (next.dwLower == w->context.dwLower && next.dwUpper == w->context.dwUpper) w->context = {};
  // Ends the finished context on every path from here, success included. Decryption and signing
  // must therefore both happen in this call.
  struct EndNext {
    PSecurityFunctionTableW t;
    CtxtHandle* h;
    ~EndNext() {
      if (Held(*h) && t->DeleteSecurityContext) t->DeleteSecurityContext(h);
    }
  } endNext{t, &next};

  length = kSsoDecodedBytes;
  // Reuses the decoded buffer, which is possible because the reply token was consumed by the
  // context step above.
  if (!Sso_Base64Decode(w->wrapped, kSsoTokenBytes, decoded.get(), &length) || length == 0) return 0;
  // The stream form decrypts in place: the first buffer holds the whole wrapped message, and the
  // package points the second at the clear data inside it. That data must be copied out while
  // `decoded` still exists.
  SecBuffer parts[2] = {{length, SECBUFFER_STREAM, decoded.get()}, {0, SECBUFFER_DATA, nullptr}};
  SecBufferDesc message{SECBUFFER_VERSION, 2, parts};
  ULONG qop = 0;
  if (t->DecryptMessage(&next, &message, 0, &qop) != SEC_E_OK) return 0;
  // Checked before copying, as the length comes from the device's message and the target is
  // limited to kSsoTokenBytes.
  if (!parts[1].pvBuffer || parts[1].cbBuffer > kSsoTokenBytes) return 0;
  std::memcpy(w->message, parts[1].pvBuffer, parts[1].cbBuffer);
  w->messageLength = parts[1].cbBuffer;

  // The signature is made over the decrypted message and written straight into w->mic. The area is
  // zeroed first and micLength is the fixed kSsoMicBytes, so a shorter signature is followed by
  // zeros.
  std::memset(w->mic, 0, sizeof w->mic);
  SecBuffer sign[2] = {{kSsoMicBytes, SECBUFFER_TOKEN, w->mic}, {w->messageLength, SECBUFFER_DATA, w->message}};
  SecBufferDesc signDesc{SECBUFFER_VERSION, 2, sign};
  if (t->MakeSignature(&next, 0, &signDesc, 0) != SEC_E_OK) return 0;
  w->micLength = kSsoMicBytes;
  return 1;
}

int Sso_Base64Encode(const BYTE* bytes, DWORD size, char* out, uint16_t* length) {
  // *length is the capacity of `out` on entry, terminator included, and the text length on
  // success. After the argument checks it is set to 0, so a failure reports no text.
  if (!out || !length || *length == 0) return 0;
  const uint16_t capacity = *length;
  out[0] = 0;
  *length = 0;
  Crypt32 lib;
  auto toText = lib.Entry<ToTextFn>("CryptBinaryToStringA");
  DWORD need = 0;
  // The first call asks for the size, which includes the terminator; the second fills a buffer of
  // that size.
  if (!toText || !toText(bytes, size, CRYPT_STRING_BASE64, nullptr, &need) || need == 0) return 0;
  std::unique_ptr<char[]> text(new (std::nothrow) char[need]);
  if (!text || !toText(bytes, size, CRYPT_STRING_BASE64, text.get(), &need)) return 0;
  // Every CR and the line end after it go.
  size_t n = 0;
  for (DWORD i = 0; i < need && text[i]; ++i) {
    // The library breaks the text into lines with CR LF. Skipping the CR here and the LF through
    // the loop's own step joins them into one line, which Sso_Base64Decode splits again.
    if (text[i] == '\r') {
      ++i;
      continue;
    }
    // One place is kept for the terminator: with capacity 5 four characters fit, and a fifth
    // clears the buffer and fails rather than leaving part of a token.
    if (n + 1 >= capacity) {  // no room for the whole text and its terminator
      std::memset(out, 0, capacity);
      return 0;
    }
    out[n++] = text[i];
  }
  out[n] = 0;
  *length = static_cast<uint16_t>(n);
  return 1;
}

int Sso_Base64Decode(const char* text, uint16_t textCapacity, BYTE* out, uint16_t* length) {
  if (!text || !out || !length) return 0;
  const uint16_t capacity = *length;
  *length = 0;
  // The field may be filled to its end without a terminator, so the search stops at the capacity.
  const size_t n = strnlen(text, textCapacity);
  // The library's form: CR LF after every 64 characters.
  std::string lines;
  // Room for two extra characters per 64 and for the break after the last, partial line: 100
  // characters reserve 100 + 3 + 2 = 105 and need 104.
  lines.reserve(n + n / 32 + 2);
  for (size_t at = 0; at < n; at += 64) lines.append(text + at, std::min<size_t>(64, n - at)).append("\r\n");
  Crypt32 lib;
  auto toBinary = lib.Entry<ToBinaryFn>("CryptStringToBinaryA");
  DWORD need = 0;
  if (!toBinary || !toBinary(lines.c_str(), static_cast<DWORD>(lines.size()), CRYPT_STRING_BASE64, nullptr, &need,
                             nullptr, nullptr))
    return 0;
  if (need > capacity) return 0;  // more than the area holds
  DWORD got = capacity;
  if (!toBinary(lines.c_str(), static_cast<DWORD>(lines.size()), CRYPT_STRING_BASE64, out, &got, nullptr, nullptr))
    return 0;
  *length = static_cast<uint16_t>(got);
  return 1;
}

bool Sso_IsHostAllowed(HANDLE printer, const char* deviceAddress, const char* host) {
  if (!host || !host[0]) return false;
  // The device's own address is accepted without a list entry; for another host the
  // administrator's list for the printer has to name it. An empty host is refused before either
  // test.
  if (deviceAddress && deviceAddress[0] && EqualNoCase(deviceAddress, host)) return true;
  return Listed(printer, host);
}

bool Sso_SignOnHost(HANDLE printer, const DevOption* opt, const RlvaSession* session,
                    char (&host)[kSsoHostChars + 1]) {
  std::memset(host, 0, sizeof host);
  if (!opt || !session) return false;
  static_assert(sizeof session->ssoHost == kSsoHostChars);
  // With automatic acquisition the host comes from the session, otherwise from the printer's
  // stored setting. The session field may lack a terminator, and the extra zeroed element of
  // `host` provides it. This branch returns true even for an empty field; Sso_RunExchange rejects
  // an empty host itself.
  if (opt->nAutoAcquisition) {
    std::memcpy(host, session->ssoHost, sizeof session->ssoHost);
    return true;
  }
  return MidSrv_ReadSSOHostName(printer, DevCom_Vendor(), host, kSsoHostChars) != 0;
}

int Sso_RunExchange(SsoExchange& x) {
  RlvaSession* s = x.session;
  SsoWorkArea* w = x.work;
  // The mode tells the caller how far the exchange came: 1 for a failure up to and including the
  // ticket, 2 for a failure after it. On success *x.mode keeps the value it came in with.
  auto fail = [&](int mode) {
    if (x.mode) *x.mode = mode;
    return 0;
  };
  if (!s || !w || !x.host || !x.host[0] || !s->ssoService[0]) return fail(1);
  char service[sizeof s->ssoService + 1] = {};
  // The session field may fill all its bytes, so it is copied into a zeroed array that is one
  // longer.
  std::memcpy(service, s->ssoService, sizeof s->ssoService);
  // No ticket for a service the device names on a host it may not speak for.
  if (!Sso_IsHostAllowed(x.printer, x.deviceAddress, x.host)) return fail(1);
  if (!Sso_LoadSecurityInterface(w) || !Sso_GetKerberosTicket(w, service, x.host)) return fail(1);
  // Mode 3 on entry asks for the ticket alone: the call ends with the token in the work area, and
  // the device is not contacted.
  if (x.mode && *x.mode == 3) return 1;

  std::unique_ptr<SsoTokenRequest> request(new (std::nothrow) SsoTokenRequest());
  std::unique_ptr<SsoDeviceAnswer> answer(new (std::nothrow) SsoDeviceAnswer());
  if (!request || !answer) return fail(2);
  uint16_t length = kSsoTokenBytes;  // the record is packed: its fields are copied, never pointed at
  // Base64 turns 3 bytes into 4 characters, so a token that fits its own area can still be too
  // long for the request text; the exchange then fails with mode 2.
  if (!Sso_Base64Encode(w->token, w->tokenLength, request->text, &length)) return fail(2);
  request->length = length;
  if (!RLVA_QuerySsoInfo(s, service, request.get(), answer.get())) return fail(2);
  w->contextId = answer->contextId;
  std::memcpy(w->reply, answer->reply, kSsoTokenBytes);
  // The lengths are those of the whole fields, not of the texts in them; the decoder finds the
  // actual end itself.
  w->replyLength = kSsoTokenBytes;
  std::memcpy(w->wrapped, answer->wrapped, kSsoTokenBytes);
  w->wrappedLength = kSsoTokenBytes;
  if (!Sso_CompleteKerberosContext(w, service, x.host)) return fail(2);
  // The context id and the signature belong together and are written only after the device has
  // been verified and the message signed, so a failed exchange leaves the printer's earlier values
  // untouched.
  MidSrv_WriteSecurityContextId(x.printer, DevCom_Vendor(), static_cast<DWORD>(w->contextId));
  MidSrv_WriteMICToken(x.printer, DevCom_Vendor(), w->mic, kSsoMicBytes);
  return 1;
}
