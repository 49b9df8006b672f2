// The ANSI forms of the registry calls: names convert from the ANSI code
// page, and string data converts both ways (the sizes are those of the ANSI
// bytes); the wide calls do the work.
#include <cstring>
#include <string>
#include <vector>

#include "vx/text.h"
#include "winerror.h"
#include "winreg.h"

namespace {

struct W {
  std::u16string s;
  bool null;
  explicit W(LPCSTR a) : s(a ? vx::FromAnsi(a) : std::u16string()), null(!a) {}
  LPCWSTR get() const { return null ? nullptr : s.c_str(); }
};

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

extern "C" LSTATUS WINAPI RegCreateKeyExA(HKEY h, LPCSTR sub, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                                          const LPSECURITY_ATTRIBUTES sa, PHKEY out, LPDWORD disposition) {
  // This is a named object because the class parameter is a mutable string: the call gets
  // s.data(), which stays valid until the function returns. The temporary W(sub) lives until the
  // end of the full expression, so it outlasts the wide call.
  W wcls(cls);
  return RegCreateKeyExW(h, W(sub).get(), reserved, cls ? wcls.s.data() : nullptr, options, sam, sa, out,
                         disposition);
}

extern "C" LSTATUS WINAPI RegOpenKeyExA(HKEY h, LPCSTR sub, DWORD options, REGSAM sam, PHKEY out) {
  return RegOpenKeyExW(h, W(sub).get(), options, sam, out);
}

extern "C" LSTATUS WINAPI RegSetValueExA(HKEY h, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                         DWORD cb) {
  // Binary data, numbers and a null pointer go on untouched, since converting them would change
  // their bytes.
  if (!IsText(type) || !data) return RegSetValueExW(h, W(name).get(), reserved, type, data, cb);
  // The bytes as given (terminators included) in UTF-16.
  std::u16string wide = vx::FromAnsi(std::string_view(reinterpret_cast<const char*>(data), cb));
  // The size handed on is that of the UTF-16 text in bytes: "abc" with its terminator arrives as 4
  // bytes and is stored as 8.
  return RegSetValueExW(h, W(name).get(), reserved, type, reinterpret_cast<const BYTE*>(wide.data()),
                        static_cast<DWORD>(wide.size() * sizeof(char16_t)));
}

extern "C" LSTATUS WINAPI RegQueryValueExA(HKEY h, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                           LPDWORD cb) {
  W wname(name);
  DWORD t = 0, size = 0;
  // With no data pointer this asks just for type and size. The type decides whether the caller's
  // buffer can be filled directly or needs a conversion.
  LSTATUS rc = RegQueryValueExW(h, wname.get(), reserved, &t, nullptr, &size);
  if (rc != ERROR_SUCCESS) return rc;
  if (type) *type = t;
  if (!IsText(t)) return RegQueryValueExW(h, wname.get(), reserved, nullptr, data, cb);
  if (data && !cb) return ERROR_INVALID_PARAMETER;
  // The extra character keeps the vector from being empty, so a zero-length value still has a real
  // buffer; size itself stays that of the stored data.
  std::vector<BYTE> wide(size + sizeof(char16_t));
  rc = RegQueryValueExW(h, wname.get(), reserved, nullptr, wide.data(), &size);
  if (rc != ERROR_SUCCESS) return rc;
  // The division drops an odd last byte, which can't form a UTF-16 unit.
  std::u16string text(size / sizeof(char16_t), u'\0');
  memcpy(text.data(), wide.data(), text.size() * sizeof(char16_t));
  const std::string ansi = vx::ToAnsi(text);
  // Without a size pointer data is null too, as checked above, so the caller wanted no more than
  // the type or the value's existence.
  if (!cb) return ERROR_SUCCESS;
  const DWORD need = static_cast<DWORD>(ansi.size());
  // Nothing is copied on this path; the caller learns the ANSI byte count to retry with.
  if (data && *cb < need) {
    *cb = need;
    return ERROR_MORE_DATA;
  }
  if (data) memcpy(data, ansi.data(), need);
  *cb = need;
  return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegDeleteValueA(HKEY h, LPCSTR name) { return RegDeleteValueW(h, W(name).get()); }
