#include "user_store/user_store.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <string>

#include "user_helpers/user_helpers.h"
#include "winreg.h"

namespace {

// One subkey of the printer's user key, created when missing.
class Subkey {
 public:
  Subkey(HANDLE printer, const WCHAR* vendor, const WCHAR* name) {
    WCHAR base[kPrinterUserKeyChars];
    if (!printer || !Cmn_BuildPrinterUserKey(printer, vendor, base, kPrinterUserKeyChars)) return;
    const std::u16string path = std::u16string(base) + u"\\" + name;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr) !=
        ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~Subkey() {
    if (key_) RegCloseKey(key_);
  }
  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

  bool Dword(const WCHAR* value, DWORD data) { return Set(value, REG_DWORD, &data, 4); }
  // A text of at most `capacity` - 1 characters, stored with its terminator.
  // The field may lie unaligned in the packed private part.
  bool Text(const WCHAR* value, const void* field, size_t capacity) {
    std::u16string t;
    for (size_t i = 0; i + 1 < capacity; ++i) {
      char16_t c;
      memcpy(&c, static_cast<const BYTE*>(field) + i * 2, 2);
      if (!c) break;
      t.push_back(c);
    }
    return Set(value, REG_SZ, t.c_str(), DWORD((t.size() + 1) * 2));
  }
  // A password field with exactly its stored length, kept inside the field.
  bool Binary(const WCHAR* value, const BYTE* data, size_t capacity, long length) {
    const DWORD n = DWORD(std::clamp<long>(length, 0, long(capacity)));
    return Set(value, REG_BINARY, data, n);
  }
  bool Bytes(const WCHAR* value, const BYTE* data, DWORD size) { return Set(value, REG_BINARY, data, size); }

 private:
  bool Set(const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return RegSetValueExW(key_, value, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }
  HKEY key_ = nullptr;
};

const BYTE* Field(const OEMDEV* d, size_t offset) { return reinterpret_cast<const BYTE*>(d) + offset; }

bool WriteMiddleServerUserType(HANDLE printer, const WCHAR* vendor, BYTE userType) {
  // The key is tried twice before the write counts as failed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Subkey k(printer, vendor, u"Middle Server Setting");
    if (k) return k.Dword(u"UserType", userType);
  }
  return false;
}

bool SaveAuthentication(HANDLE printer, const WCHAR* vendor, const OEMDEV* d, int sso) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k) return false;
  bool ok = k.Dword(u"UserType", d->nUserType);
  ok = k.Text(u"UserName", Field(d, offsetof(OEMDEV, szUserNameW)), 81) && ok;
  ok = k.Binary(u"UserPass", d->byUserPass, sizeof d->byUserPass, d->wUserPassLen) && ok;
  ok = k.Dword(u"UserServerSetting", static_cast<DWORD>(static_cast<LONG>(d->nUserServerSetting))) && ok;
  if (sso) {
    ok = k.Dword(u"SSOSetting", d->nSingleSignOn) && ok;
    // The identifier keeps its low 16 bits; these two fail only with their key.
    k.Dword(u"SecurityContexId", d->dwSecurityContextId & 0xFFFF);
    k.Bytes(u"MICToken", d->byMICToken, sizeof d->byMICToken);
  }
  return WriteMiddleServerUserType(printer, vendor, d->nMidSrvUserType) && ok;
}

bool SaveAccountTrack(HANDLE printer, const WCHAR* vendor, const OEMDEV* d) {
  Subkey k(printer, vendor, u"AccountTrack");
  if (!k) return false;
  bool ok = k.Text(u"DepartmentName", Field(d, offsetof(OEMDEV, szDepartmentNameW)), 13);
  return k.Binary(u"DepartmentPass", d->byDepartmentPass, sizeof d->byDepartmentPass, d->wDepartmentPassLen) && ok;
}

bool SaveSecurePrint(HANDLE printer, const WCHAR* vendor, const OEMDEV* d) {
  Subkey k(printer, vendor, u"SecurePrint");
  if (!k) return false;
  bool ok = k.Text(u"ID", Field(d, offsetof(OEMDEV, szSecurePrintID)), 17);
  return k.Binary(u"Pass", d->bySecurePrintPass, sizeof d->bySecurePrintPass, d->wSecurePrintPassLen) && ok;
}

bool SaveOutputMethodBox(HANDLE printer, const WCHAR* vendor, const OEMDEV* d) {
  Subkey file(printer, vendor, u"BoxFileName");
  if (!file) return false;
  bool ok = file.Text(u"BoxFileNameValue", Field(d, offsetof(OEMDEV, szBoxFileName)), 31);
  Subkey number(printer, vendor, u"BoxNumber");
  if (!number) return false;
  ok = number.Text(u"BoxNumberValue", Field(d, offsetof(OEMDEV, szBoxNumber)), 17) && ok;
  Subkey method(printer, vendor, u"OutputMethod");
  if (!method) return false;
  return method.Bytes(u"OutputMethodValue", &d->nOutputMethod, 1) && ok;
}

bool SavePassCopy(HANDLE printer, const WCHAR* vendor, const OEMDEV* d) {
  Subkey k(printer, vendor, u"PassCopy");
  return k && k.Binary(u"Pass", d->byPassCopyPass, sizeof d->byPassCopyPass, d->wPassCopyPassLen);
}

}  // namespace

int UserStore_Save(HANDLE printer, const WCHAR* vendor, const OEMDEV* dev, const DevOption*, int singleSignOn) {
  if (!dev) return 0;
  bool ok = SaveAuthentication(printer, vendor, dev, singleSignOn);
  ok = SaveAccountTrack(printer, vendor, dev) && ok;
  ok = SaveSecurePrint(printer, vendor, dev) && ok;
  ok = SaveOutputMethodBox(printer, vendor, dev) && ok;
  ok = SavePassCopy(printer, vendor, dev) && ok;
  return ok ? 1 : 0;
}

int UserStore_WriteUserType(HANDLE printer, const WCHAR* vendor, BYTE userType) {
  Subkey k(printer, vendor, u"Authentication");
  return k && k.Dword(u"UserType", userType) ? 1 : 0;
}

int UserStore_ReadOutputMethod(HANDLE printer, const WCHAR* vendor, BYTE* out, DWORD size) {
  if (!out || !size) return 0;
  Subkey k(printer, vendor, u"OutputMethod");
  if (!k) return 0;
  BYTE value[16] = {};
  DWORD type = 0, got = sizeof value;
  if (RegQueryValueExW(k.get(), u"OutputMethodValue", nullptr, &type, value, &got) != ERROR_SUCCESS || !got) return 0;
  memcpy(out, value, std::min(size, got));
  return 1;
}

namespace {
// A text value into a field of `capacity` characters (unaligned in the packed
// private part), always terminated; a missing value is created empty first.
bool ReloadText(HANDLE printer, const WCHAR* vendor, const WCHAR* subkey, const WCHAR* value, BYTE* field,
                size_t capacity) {
  Subkey k(printer, vendor, subkey);
  if (!k) return false;
  WCHAR text[64] = {};
  DWORD type = 0, got = DWORD(capacity * sizeof(WCHAR));
  if (RegQueryValueExW(k.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(text), &got) != ERROR_SUCCESS) {
    if (!k.Text(value, text, capacity)) return false;
    text[0] = 0;
  }
  text[capacity - 1] = 0;
  memcpy(field, text, capacity * sizeof(WCHAR));
  return true;
}
}  // namespace

int UserStore_ReloadOutputMethod(HANDLE printer, const WCHAR* vendor, OEMDEV* dev) {
  if (!dev) return 0;
  BYTE method[4] = {};
  bool ok = true;
  if (UserStore_ReadOutputMethod(printer, vendor, method, sizeof method)) {
    dev->nOutputMethod = method[0];
  } else {
    dev->nOutputMethod = 0;
    ok = UserStore_WriteOutputMethod(printer, vendor, 0) != 0;
  }
  static_assert(offsetof(OEMDEV, szBoxFileName) == 968 && sizeof(OEMDEV{}.szBoxFileName) == 62);
  static_assert(offsetof(OEMDEV, szBoxNumber) == 1030 && sizeof(OEMDEV{}.szBoxNumber) == 34);
  auto* d = reinterpret_cast<BYTE*>(dev);
  ok = ReloadText(printer, vendor, u"BoxFileName", u"BoxFileNameValue", d + offsetof(OEMDEV, szBoxFileName), 31) && ok;
  ok = ReloadText(printer, vendor, u"BoxNumber", u"BoxNumberValue", d + offsetof(OEMDEV, szBoxNumber), 17) && ok;
  return ok ? 1 : 0;
}

int UserStore_WriteOutputMethod(HANDLE printer, const WCHAR* vendor, BYTE method) {
  Subkey k(printer, vendor, u"OutputMethod");
  return k && k.Bytes(u"OutputMethodValue", &method, 1) ? 1 : 0;
}
