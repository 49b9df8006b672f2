#include "kerberos_lib.h"

#include <dlfcn.h>

namespace vx::security::krb {
namespace {

// Loaded once for the process and kept: handles and names the libraries
// gave out stay valid as long as the process lives.
void* Library(bool gss) {
  static void* const gssLib = dlopen("libgssapi_krb5.so.2", RTLD_NOW | RTLD_LOCAL);
  static void* const krbLib = dlopen("libkrb5.so.3", RTLD_NOW | RTLD_LOCAL);
  return gss ? gssLib : krbLib;
}

gss_OID Oid(const char* name) {
  auto* p = static_cast<const gss_OID*>(Symbol(true, name));
  return p ? *p : nullptr;
}

}  // namespace

void* Symbol(bool gss, const char* name) {
  void* lib = Library(gss);
  return lib ? dlsym(lib, name) : nullptr;
}

gss_OID MechKrb5() {
  static const gss_OID oid = Oid("gss_mech_krb5");
  return oid;
}

gss_OID NtPrincipalName() {
  static const gss_OID oid = Oid("GSS_KRB5_NT_PRINCIPAL_NAME");
  return oid;
}

}  // namespace vx::security::krb
