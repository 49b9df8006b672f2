// The Kerberos libraries, loaded when a caller first needs them rather than
// with the platform: most processes never authenticate, and loading them
// (and what they bring) costs every start-up.  Each call below has the
// library function's name and shape; when the libraries cannot be loaded it
// fails as the library does when it has no mechanism (GSS_S_FAILURE, or a
// nonzero Kerberos error) and frees nothing.
#pragma once
#include <gssapi/gssapi.h>
#include <gssapi/gssapi_krb5.h>
#include <krb5.h>

#include <type_traits>

namespace vx::security::krb {

// The address of `name` in the GSS-API library (`gss`) or the Kerberos
// library, loaded on the first call; null when either is missing.
void* Symbol(bool gss, const char* name);

// Only the types of the library functions are named here (decltype does
// not refer to them), so nothing binds to the libraries at load time.
#define VX_GSS(name)                                                      \
  template <class... A>                                                   \
  OM_uint32 name(A... a) {                                                \
    static auto* f = reinterpret_cast<decltype(&::name)>(Symbol(true, #name)); \
    return f ? f(a...) : OM_uint32(GSS_S_FAILURE);                        \
  }
#define VX_KRB5(name)                                                     \
  template <class... A>                                                   \
  auto name(A... a) {                                                     \
    static auto* f = reinterpret_cast<decltype(&::name)>(Symbol(false, #name)); \
    using R = decltype(f(a...));                                          \
    if (f) return f(a...);                                                \
    if constexpr (!std::is_void_v<R>) return R(KRB5_PLUGIN_NO_HANDLE);    \
  }

VX_GSS(gss_acquire_cred)
VX_GSS(gss_delete_sec_context)
VX_GSS(gss_display_name)
VX_GSS(gss_get_mic)
VX_GSS(gss_import_name)
VX_GSS(gss_init_sec_context)
VX_GSS(gss_inquire_context)
VX_GSS(gss_inquire_cred)
VX_GSS(gss_release_buffer)
VX_GSS(gss_release_cred)
VX_GSS(gss_release_name)
VX_GSS(gss_unwrap)
VX_GSS(gss_verify_mic)
VX_GSS(gss_wrap_size_limit)
VX_KRB5(krb5_init_context)
VX_KRB5(krb5_cc_default)
VX_KRB5(krb5_cc_get_principal)
VX_KRB5(krb5_unparse_name_flags)
VX_KRB5(krb5_cc_close)
VX_KRB5(krb5_free_unparsed_name)
VX_KRB5(krb5_free_principal)
VX_KRB5(krb5_free_context)
#undef VX_GSS
#undef VX_KRB5

// The library's Kerberos mechanism and principal name type; null when it
// cannot be loaded.
gss_OID MechKrb5();
gss_OID NtPrincipalName();

}  // namespace vx::security::krb
