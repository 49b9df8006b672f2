/*
 * Keeps a user's print identity for one printer in the registry, as groups of values in subkeys of
 * the printer's key, and moves it to and from the device mode. Saving copies the device mode into
 * a work record and writes the groups from it. Loading starts the record from defaults or from the
 * job's own values, reads the groups over it and copies the result back. A failed value lowers the
 * result while later groups are still handled, so a 0 can come with new data. Further down are
 * single values and the enciphered sign-on data.
 */
#include "user_store/user_store.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "middle_server/middle_server.h"
#include "user_helpers/user_helpers.h"
#include "winreg.h"

namespace {

// One subkey of the printer's user key in the calling user's hive, created
// when missing.
class Subkey {
 public:
  // key_ stays null without a printer, without a path or when the key does not open, so callers
  // test the object before using it. With the base "Software\VxVendor\STORE Driver\STORE Printer"
  // and the name "PassCopy" the path ends in "\STORE Printer\PassCopy".
  Subkey(HANDLE printer, const WCHAR* vendor, const WCHAR* name) {
    WCHAR base[kPrinterUserKeyChars];
    if (!printer || !Cmn_BuildPrinterUserKey(printer, vendor, base, kPrinterUserKeyChars)) return;
    const std::u16string path = std::u16string(base) + u"\\" + name;
    if (Reg_OpenUserKey(nullptr, TRUE, path.c_str(), &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Subkey() {
    if (key_) RegCloseKey(key_);
  }
  // A copy would close the same key a second time.
  Subkey(const Subkey&) = delete;
  Subkey& operator=(const Subkey&) = delete;
  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

  bool Dword(const WCHAR* value, DWORD data) { return Set(value, REG_DWORD, &data, 4); }
  // A text of at most `capacity` - 1 characters, stored with its terminator.
  // The field may lie unaligned in a packed record.
  bool Text(const WCHAR* value, const void* field, size_t capacity) {
    std::u16string t;
    // `i + 1` leaves room for the terminator: a capacity of 17 stores at most 16 characters, which
    // makes 34 bytes and fits the field again when read.
    for (size_t i = 0; i + 1 < capacity; ++i) {
      char16_t c;
      memcpy(&c, static_cast<const BYTE*>(field) + i * 2, 2);
      if (!c) break;
      t.push_back(c);
    }
    return Set(value, REG_SZ, t.c_str(), DWORD((t.size() + 1) * 2));
  }
  // A password field with exactly its stored length, kept inside the field.
  bool Binary(const WCHAR* value, const BYTE* data, size_t capacity, const BYTE* lengthField) {
    uint16_t length;
    memcpy(&length, lengthField, 2);
    // A length field larger than the capacity is cut to it, so no bytes behind the password field
    // reach the registry. A length of 0 stores an empty value, which later reads as present.
    return Set(value, REG_BINARY, data, DWORD(std::min<size_t>(length, capacity)));
  }
  bool Bytes(const WCHAR* value, const BYTE* data, DWORD size) { return Set(value, REG_BINARY, data, size); }

  // What a reader found.
  enum Read { kOk, kMissing, kBad };
  // A DWORD value; the field keeps its low `width` bytes.
  Read Dword(const WCHAR* value, BYTE* field, size_t width) {
    DWORD v = 0, type = 0, size = sizeof v;
    const LONG r = RegQueryValueExW(key_, value, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    // Missing and unreadable are kept apart because UserStore_ReadAuthentication accepts a missing
    // user name but not one it cannot read.
    if (r == ERROR_FILE_NOT_FOUND) return kMissing;
    // The size decides here and not the type: whatever is not four bytes long is refused, and the
    // field keeps its content.
    if (r != ERROR_SUCCESS || size != sizeof v) return kBad;
    // The low bytes come first in memory, so 0xFFFFFFF9 read with a width of 2 gives 0xFFF9, which
    // is -7 in a signed 16-bit field. `width` may be 4 at most.
    memcpy(field, &v, width);
    return kOk;
  }
  // Up to `capacity` bytes into `field`; *got gets the size.  A larger value
  // is refused and leaves the field.
  Read Bytes(const WCHAR* value, BYTE* field, size_t capacity, DWORD* got) {
    DWORD type = 0, size = 0;
    // This call asks for the size alone, so a value that is too large is turned away before its
    // data is fetched.
    LONG r = RegQueryValueExW(key_, value, nullptr, &type, nullptr, &size);
    if (r == ERROR_FILE_NOT_FOUND) return kMissing;
    if (r != ERROR_SUCCESS || size > capacity) return kBad;
    auto data = std::make_unique<BYTE[]>(size + 1);
    r = RegQueryValueExW(key_, value, nullptr, &type, data.get(), &size);
    if (r != ERROR_SUCCESS || size > capacity) {
      Cipher_Wipe(data.get(), size + 1);
      return kBad;
    }
    // The field is written after both checks have passed. Load relies on this: a missing or
    // refused value leaves the default, or the job's own value, in the record.
    memcpy(field, data.get(), size);
    Cipher_Wipe(data.get(), size + 1);
    *got = size;
    return kOk;
  }
  // A text of at most `capacity` characters with its terminator; the field
  // is cleared first, so it ends terminated whatever the value holds.
  Read Text(const WCHAR* value, BYTE* field, size_t capacity) {
    // The last copy takes (capacity - 1) * 2 bytes from this buffer, so the capacity must stay
    // within it; the largest used here is the 260 characters of a box list entry.
    BYTE work[520 + 2] = {};
    DWORD got = 0;
    // The limit includes the terminator: for 81 characters it is 162 bytes, so 80 characters with
    // their terminator just fit, and a longer text is refused and not cut.
    const Read r = Bytes(value, work, std::min<size_t>(capacity * 2, sizeof work - 2), &got);
    if (r != kOk) return r;
    memset(work + got, 0, sizeof work - got);
    memset(field, 0, capacity * 2);
    // Leaves out the last character, which stays zero. A stored text that fills the field without
    // a terminator loses its last character here.
    memcpy(field, work, (capacity - 1) * 2);
    return kOk;
  }
  // A password with its length beside it.
  Read Password(const WCHAR* value, BYTE* field, size_t capacity, BYTE* lengthField) {
    DWORD got = 0;
    // The bytes are taken as they were stored, still enciphered. The length follows only after a
    // successful read, so on failure the old password and its length stay together.
    const Read r = Bytes(value, field, capacity, &got);
    if (r != kOk) return r;
    const uint16_t length = static_cast<uint16_t>(got);
    memcpy(lengthField, &length, 2);
    return kOk;
  }

 private:
  bool Set(const WCHAR* value, DWORD type, const void* data, DWORD size) {
    return RegSetValueExW(key_, value, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }
  HKEY key_ = nullptr;
};

// Loading and saving one user's store of one printer exclude each other,
// in this process and in every other on the machine.
class StoreLock {
 public:
  StoreLock(HANDLE printer, const WCHAR* vendor) {
    WCHAR path[kPrinterUserKeyChars];
    std::u16string sid;
    Sec_CurrentUserSidText(&sid);
    std::u16string name = u"Local\\VxUserStore ";
    if (printer && Cmn_BuildPrinterUserKey(printer, vendor, path, kPrinterUserKeyChars)) name += sid + u" " + path;
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex_) return;
    const DWORD r = WaitForSingleObject(mutex_, 10000);
    // After WAIT_ABANDONED this thread owns the mutex too, since the former owner ended without
    // releasing it; it has to be released like one gained normally.
    owned_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~StoreLock() {
    // Releasing is left to the owner; when the wait ran out, the handle is closed and nothing
    // more.
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

// A work record cleared again when it goes.
struct WorkRecord {
  uint8_t bytes[kUserSettingRecordBytes];
  // Starting from the defaults gives a field a defined content even when the store has no value
  // for it.
  WorkRecord() { UserStore_InitRecord(bytes); }
  // The record can hold the sign-on token in clear, so it is wiped on whichever path the function
  // using it returns.
  ~WorkRecord() { Cipher_Wipe(bytes, sizeof bytes); }
};

bool WriteMiddleServerUserType(HANDLE printer, const WCHAR* vendor, BYTE userType) {
  return MidSrv_WriteUserType(printer, vendor, userType) != 0;
}

// The middle-server user kind: 1 when the value was there (4 bytes).
bool ReadMiddleServerUserType(HANDLE printer, const WCHAR* vendor, BYTE* userType) {
  // The value is read as a DWORD and its low byte kept. When the read fails, the caller's byte is
  // left alone and a default or the job's own kind survives.
  DWORD v = 0;
  if (!MidSrv_ReadUserType(printer, vendor, &v)) return false;
  *userType = static_cast<BYTE>(v);
  return true;
}

// The Windows logon name of the calling thread, when it fits 80 characters.
bool LogonName(BYTE* field) {
  WCHAR name[kUserSettingNameChars] = {};
  // The count includes the terminator. A name that needs more makes GetUserNameW fail, and the
  // field then stays as it was.
  DWORD n = kUserSettingNameChars;
  if (!GetUserNameW(name, &n)) return false;
  name[kUserSettingNameChars - 1] = 0;
  // Copies the whole zeroed buffer, so nothing of an earlier text remains behind the name.
  memcpy(field, name, sizeof name);
  return true;
}

// Looks at the two bytes of the first character separately, because the field may be unaligned in
// the record.
bool Empty(const BYTE* text) { return text[0] == 0 && text[1] == 0; }

// Asks whether the value exists without fetching it. This tells a sign-on value that was not
// stored from one that is there but cannot be deciphered.
bool Stored(Subkey& k, const WCHAR* value) {
  return RegQueryValueExW(k.get(), value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool IsFixSecurePrint(HANDLE printer, const CmnDevCap* cap, const DevOption* devOption,
                      const DeviceOptionEntry* table) {
  return cap && Opt_IsFixSecurePrintFor(cap, devOption, table, printer) != 0;
}

}  // namespace

void UserStore_InitRecord(uint8_t* record) {
  if (!record) return;
  memset(record, 0, kUserSettingRecordBytes);
  // Sets the low byte of a 16-bit field whose high byte is already zero, so the number is 1.
  record[kUserSettingServerAt] = 1;
  const ModelContext* ctx = Ctx_Current();
  // Without a current context the method starts at 0. A load that finds no stored method hands on
  // this default.
  record[kUserSettingOutputMethodAt] = ctx ? ctx->defaultOEMDEV.nOutputMethod : 0;
}

// ---- The groups.

int UserStore_ReadAuthentication(HANDLE printer, const WCHAR* vendor, uint8_t* r, int external, int loginName,
                                 int* loginUsed, int singleSignOn) {
  if (loginUsed) *loginUsed = 0;
  Subkey k(printer, vendor, u"Authentication");
  if (!k || !r) return 0;
  bool ok = k.Dword(u"UserType", r + kUserSettingUserTypeAt, 1) == Subkey::kOk;
  const Subkey::Read name = k.Text(u"UserName", r + kUserSettingNameAt, kUserSettingNameChars);
  // A name that cannot be read fails the group, and no logon name takes its place. A missing or
  // empty one is accepted: the logon name fills in if the caller wants it and the record has no
  // name yet. A job's own name, put there by UserStore_LoadOver, is therefore kept.
  if (name == Subkey::kBad) {
    ok = false;
  } else if (!external && loginName && Empty(r + kUserSettingNameAt)) {
    if (LogonName(r + kUserSettingNameAt) && loginUsed) *loginUsed = 1;
  }
  // The read stands before `&& ok`, here and in the lines that follow, so it runs even after an
  // earlier failure. With the operands swapped, one bad value would keep the later ones from being
  // read.
  ok = k.Password(u"UserPass", r + kUserSettingUserPassAt, kUserSettingPassBytes, r + kUserSettingUserPassLenAt) ==
           Subkey::kOk &&
       ok;
  ok = k.Dword(u"UserServerSetting", r + kUserSettingServerAt, 2) == Subkey::kOk && ok;
  if (singleSignOn) {
    ok = k.Dword(u"SSOSetting", r + kUserSettingSsoAt, 1) == Subkey::kOk && ok;
    // The sign-on id and token live from an exchange to the job that takes
    // them: none stored reads as zeros, a stored one must read back whole.
    DWORD id = 0;
    if (MidSrv_ReadSecurityContextId(printer, vendor, &id))
      memcpy(r + kUserSettingContextIdAt, &id, 4);
    else if (Stored(k, u"SecurityContexId"))
      ok = false;
    if (!MidSrv_ReadMICToken(printer, vendor, r + kUserSettingMicTokenAt, kUserSettingMicTokenBytes) &&
        Stored(k, u"MICToken"))
      ok = false;
    // A missing host name fails the group, unlike a missing id or token.
    // UserStore_WriteAuthentication does not write it; it comes from MidSrv_WriteSSOHostName.
    ok = MidSrv_ReadSSOHostName(printer, vendor, reinterpret_cast<char*>(r + kUserSettingSsoHostAt),
                                kUserSettingSsoHostBytes) &&
         ok;
  }
  // This value belongs to the middle-server store, which both sides read, so it goes through that
  // store's functions and not through the subkey opened above.
  return ReadMiddleServerUserType(printer, vendor, r + kUserSettingSimpleAuthAt) && ok ? 1 : 0;
}

int UserStore_WriteAuthentication(HANDLE printer, const WCHAR* vendor, const uint8_t* r, int singleSignOn) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k || !r) return 0;
  bool ok = k.Dword(u"UserType", r[kUserSettingUserTypeAt]);
  ok = k.Text(u"UserName", r + kUserSettingNameAt, kUserSettingNameChars) && ok;
  ok = k.Binary(u"UserPass", r + kUserSettingUserPassAt, kUserSettingPassBytes, r + kUserSettingUserPassLenAt) && ok;
  int16_t server;
  memcpy(&server, r + kUserSettingServerAt, 2);
  // Widened through LONG to keep the sign: -7 becomes 0xFFFFFFF9, and the low two bytes read back
  // later are -7 again.
  ok = k.Dword(u"UserServerSetting", static_cast<DWORD>(static_cast<LONG>(server))) && ok;
  if (singleSignOn) {
    ok = k.Dword(u"SSOSetting", r[kUserSettingSsoAt]) && ok;
    DWORD id;
    memcpy(&id, r + kUserSettingContextIdAt, 4);
    // These two fail only when their key cannot be opened.  A record without
    // a token (the job took it) brings none back.
    static const uint8_t kNone[kUserSettingMicTokenBytes] = {};
    // If either one is set, both are written, so that the stored id and token belong together. If
    // both are zero, the stored pair is left as it is.
    if (id != 0 || memcmp(r + kUserSettingMicTokenAt, kNone, sizeof kNone) != 0) {
      MidSrv_WriteSecurityContextId(printer, vendor, id);
      MidSrv_WriteMICToken(printer, vendor, r + kUserSettingMicTokenAt, kUserSettingMicTokenBytes);
    }
  }
  return WriteMiddleServerUserType(printer, vendor, r[kUserSettingSimpleAuthAt]) && ok ? 1 : 0;
}

// The department name has no fallback like the logon name, so a missing one makes this group fail.
int UserStore_ReadAccountTrack(HANDLE printer, const WCHAR* vendor, uint8_t* r) {
  Subkey k(printer, vendor, u"AccountTrack");
  if (!k || !r) return 0;
  bool ok = k.Text(u"DepartmentName", r + kUserSettingDeptNameAt, kUserSettingDeptNameChars) == Subkey::kOk;
  ok = k.Password(u"DepartmentPass", r + kUserSettingDeptPassAt, kUserSettingPassBytes,
                  r + kUserSettingDeptPassLenAt) == Subkey::kOk &&
       ok;
  return ok ? 1 : 0;
}

// An empty name or password is written as an empty value and not skipped. A later read finds both
// values and succeeds, and an older entry does not linger.
int UserStore_WriteAccountTrack(HANDLE printer, const WCHAR* vendor, const uint8_t* r) {
  Subkey k(printer, vendor, u"AccountTrack");
  if (!k || !r) return 0;
  bool ok = k.Text(u"DepartmentName", r + kUserSettingDeptNameAt, kUserSettingDeptNameChars);
  ok = k.Binary(u"DepartmentPass", r + kUserSettingDeptPassAt, kUserSettingPassBytes, r + kUserSettingDeptPassLenAt) &&
       ok;
  return ok ? 1 : 0;
}

int UserStore_ReadSecurePrint(HANDLE printer, const WCHAR* vendor, uint8_t* r) {
  Subkey k(printer, vendor, u"SecurePrint");
  if (!k || !r) return 0;
  bool ok = k.Text(u"ID", r + kUserSettingSecureIdAt, kUserSettingSecureIdChars) == Subkey::kOk;
  ok = k.Password(u"Pass", r + kUserSettingSecurePassAt, kUserSettingPassBytes, r + kUserSettingSecurePassLenAt) ==
           Subkey::kOk &&
       ok;
  return ok ? 1 : 0;
}

int UserStore_WriteSecurePrint(HANDLE printer, const WCHAR* vendor, const uint8_t* r) {
  Subkey k(printer, vendor, u"SecurePrint");
  if (!k || !r) return 0;
  bool ok = k.Text(u"ID", r + kUserSettingSecureIdAt, kUserSettingSecureIdChars);
  ok = k.Binary(u"Pass", r + kUserSettingSecurePassAt, kUserSettingPassBytes, r + kUserSettingSecurePassLenAt) && ok;
  return ok ? 1 : 0;
}

// The group spans three subkeys, opened one after the other. A subkey that cannot be opened ends
// the read, and fields filled up to then keep their new values.
int UserStore_ReadOutputMethodBox(HANDLE printer, const WCHAR* vendor, uint8_t* r) {
  if (!r) return 0;
  Subkey file(printer, vendor, u"BoxFileName");
  if (!file) return 0;
  bool ok = file.Text(u"BoxFileNameValue", r + kUserSettingBoxNameAt, kUserSettingBoxNameBytes / 2) == Subkey::kOk;
  Subkey number(printer, vendor, u"BoxNumber");
  if (!number) return 0;
  ok = number.Text(u"BoxNumberValue", r + kUserSettingBoxNumberAt, kUserSettingBoxNumberBytes / 2) ==
           Subkey::kOk &&
       ok;
  Subkey method(printer, vendor, u"OutputMethod");
  if (!method) return 0;
  DWORD got = 0;
  // An empty value reads as kOk with a size of 0 and leaves the method byte alone, hence the
  // separate test for 1. Two or more bytes exceed the capacity and are refused.
  ok = method.Bytes(u"OutputMethodValue", r + kUserSettingOutputMethodAt, 1, &got) == Subkey::kOk && got == 1 && ok;
  return ok ? 1 : 0;
}

int UserStore_WriteOutputMethodBox(HANDLE printer, const WCHAR* vendor, const uint8_t* r) {
  if (!r) return 0;
  Subkey file(printer, vendor, u"BoxFileName");
  if (!file) return 0;
  bool ok = file.Text(u"BoxFileNameValue", r + kUserSettingBoxNameAt, kUserSettingBoxNameBytes / 2);
  Subkey number(printer, vendor, u"BoxNumber");
  if (!number) return 0;
  ok = number.Text(u"BoxNumberValue", r + kUserSettingBoxNumberAt, kUserSettingBoxNumberBytes / 2) && ok;
  Subkey method(printer, vendor, u"OutputMethod");
  if (!method) return 0;
  return method.Bytes(u"OutputMethodValue", r + kUserSettingOutputMethodAt, 1) && ok ? 1 : 0;
}

int UserStore_ReadOutputMethodFixed(HANDLE printer, const WCHAR* vendor, uint8_t* r, const CmnDevCap* cap,
                                    const DevOption* devOption, const DeviceOptionEntry* table) {
  const int ok = UserStore_ReadOutputMethodBox(printer, vendor, r);
  // Set after the read and in the record alone: the stored method is not changed and applies again
  // once the option is no longer fixed. The result still tells how the read went.
  if (r && IsFixSecurePrint(printer, cap, devOption, table)) r[kUserSettingOutputMethodAt] = 3;
  return ok;
}

int UserStore_ReadPassCopy(HANDLE printer, const WCHAR* vendor, uint8_t* r) {
  Subkey k(printer, vendor, u"PassCopy");
  if (!k || !r) return 0;
  return k.Password(u"Pass", r + kUserSettingPassCopyAt, kUserSettingPassCopyBytes, r + kUserSettingPassCopyLenAt) ==
                 Subkey::kOk
             ? 1
             : 0;
}

// The length comes from the record and counts enciphered bytes; UserStore_ReadPassCopy restores it
// from the size of the stored value.
int UserStore_WritePassCopy(HANDLE printer, const WCHAR* vendor, const uint8_t* r) {
  Subkey k(printer, vendor, u"PassCopy");
  if (!k || !r) return 0;
  return k.Binary(u"Pass", r + kUserSettingPassCopyAt, kUserSettingPassCopyBytes, r + kUserSettingPassCopyLenAt) ? 1
                                                                                                               : 0;
}

// ---- Load and save.

namespace {

int Load(HANDLE printer, const WCHAR* vendor, OEMDEV* dev, int external, int loginName, int* loginUsed,
         const CmnDevCap* cap, const DevOption* devOption, const DeviceOptionEntry* table, bool keepOwn) {
  if (loginUsed) *loginUsed = 0;
  if (!dev) return 0;
  StoreLock lock(printer, vendor);
  // Declared after the lock and so destroyed before it: the record is wiped while the lock is
  // still held.
  WorkRecord work;
  uint8_t* r = work.bytes;
  // Puts the job's own values into the record before the groups are read, so those without a
  // stored counterpart come out again unchanged.
  if (keepOwn) {
    const auto* own = reinterpret_cast<const uint8_t*>(dev);
    UserSetting_CopyFromDevMode(r, own);
    UserSetting_CopyMethodAndBox(r, own, dev->nOutputMethod);
  }
  const bool publicAllowed = Opt_IsPublicUserAllowed(nullptr, devOption, table) != 0;
  if (publicAllowed) {
    // The kinds in the device mode serve as the fallback; the read below replaces them where the
    // store has a value.
    r[kUserSettingUserTypeAt] = dev->nUserType;
    r[kUserSettingSimpleAuthAt] = dev->nMidSrvUserType;
  } else {
    dev->nUserType = dev->nMidSrvUserType = 1;
    r[kUserSettingUserTypeAt] = r[kUserSettingSimpleAuthAt] = 1;
  }
  // On a device without single sign-on the sign-on values are not read, so their absence does not
  // lower the result.
  const int sso = cap && cap->bCapSingleSignOn == 1;
  bool ok = UserStore_ReadAuthentication(printer, vendor, r, external, loginName, loginUsed, sso) != 0;
  // A public user stored while the device still admitted one does not
  // come back to a device that refuses public users.
  if (!publicAllowed) r[kUserSettingUserTypeAt] = r[kUserSettingSimpleAuthAt] = 1;
  ok = UserStore_ReadAccountTrack(printer, vendor, r) && ok;
  ok = UserStore_ReadSecurePrint(printer, vendor, r) && ok;
  ok = UserStore_ReadOutputMethodFixed(printer, vendor, r, cap, devOption, table) && ok;
  ok = UserStore_ReadPassCopy(printer, vendor, r) && ok;

  auto* d = reinterpret_cast<uint8_t*>(dev);
  // Runs whatever `ok` says: a caller that gets 0 still has the values that could be read in its
  // device mode, with defaults or its own values for the rest.
  UserSetting_CopyToDevMode(d, r);
  // The record's method is assigned under this option alone. The tests expect a method of 9 in the
  // device mode to survive a load without it.
  if (devOption && devOption->OutputMethodPreserve) dev->nOutputMethod = r[kUserSettingOutputMethodAt];
  // Pins the layout the two copies below depend on: 31 characters of 2 bytes from offset 968 end
  // at 1030, where the box number starts. A changed structure stops the build here.
  static_assert(offsetof(OEMDEV, szBoxFileName) == 968 && sizeof(OEMDEV{}.szBoxFileName) == kUserSettingBoxNameBytes);
  static_assert(offsetof(OEMDEV, szBoxNumber) == 1030 && sizeof(OEMDEV{}.szBoxNumber) == kUserSettingBoxNumberBytes);
  memcpy(d + offsetof(OEMDEV, szBoxFileName), r + kUserSettingBoxNameAt, kUserSettingBoxNameBytes);
  memcpy(d + offsetof(OEMDEV, szBoxNumber), r + kUserSettingBoxNumberAt, kUserSettingBoxNumberBytes);
  return ok ? 1 : 0;
}

}  // namespace

int UserStore_Load(HANDLE printer, const WCHAR* vendor, OEMDEV* dev, int external, int loginName, int* loginUsed,
                   const CmnDevCap* cap, const DevOption* devOption, const DeviceOptionEntry* table) {
  // Starting from the cleared record, a missing text or password comes out empty even if `dev`
  // held one; UserStore_LoadOver keeps the job's.
  return Load(printer, vendor, dev, external, loginName, loginUsed, cap, devOption, table, false);
}

int UserStore_LoadOver(HANDLE printer, const WCHAR* vendor, OEMDEV* dev, int external, int loginName,
                       int* loginUsed, const CmnDevCap* cap, const DevOption* devOption,
                       const DeviceOptionEntry* table) {
  return Load(printer, vendor, dev, external, loginName, loginUsed, cap, devOption, table, true);
}

// Writes the groups one by one without undoing earlier ones, so a result of 0 may leave a partly
// updated store. The caller decides about the sign-on values through `singleSignOn`, whereas a
// load goes by the device capability.
int UserStore_Save(HANDLE printer, const WCHAR* vendor, const OEMDEV* dev, const DevOption*, int singleSignOn) {
  if (!dev) return 0;
  StoreLock lock(printer, vendor);
  WorkRecord work;
  uint8_t* r = work.bytes;
  const auto* d = reinterpret_cast<const uint8_t*>(dev);
  UserSetting_CopyFromDevMode(r, d);
  UserSetting_CopyMethodAndBox(r, d, dev->nOutputMethod);
  bool ok = UserStore_WriteAuthentication(printer, vendor, r, singleSignOn) != 0;
  ok = UserStore_WriteAccountTrack(printer, vendor, r) && ok;
  ok = UserStore_WriteSecurePrint(printer, vendor, r) && ok;
  ok = UserStore_WriteOutputMethodBox(printer, vendor, r) && ok;
  ok = UserStore_WritePassCopy(printer, vendor, r) && ok;
  return ok ? 1 : 0;
}

// ---- Single values.

int UserStore_WriteUserType(HANDLE printer, const WCHAR* vendor, BYTE userType) {
  Subkey k(printer, vendor, u"Authentication");
  return k && k.Dword(u"UserType", userType) ? 1 : 0;
}

// `*code` is left as it was when the value is missing or not four bytes long.
int UserStore_ReadAuthType(HANDLE printer, const WCHAR* vendor, BYTE* code) {
  Subkey k(printer, vendor, u"Authentication");
  return k && code && k.Dword(u"AuthType", code, 1) == Subkey::kOk ? 1 : 0;
}

int UserStore_WriteAuthType(HANDLE printer, const WCHAR* vendor, BYTE code) {
  Subkey k(printer, vendor, u"Authentication");
  return k && k.Dword(u"AuthType", code) ? 1 : 0;
}

int UserStore_ReadBoxListNum(HANDLE printer, const WCHAR* vendor, int16_t* count) {
  Subkey k(printer, vendor, u"BoxList");
  int16_t n = 0;
  // The low 16 bits are taken as a signed number and checked before the caller's count is touched:
  // a stored 0xFFFFFFFF reads as -1 and is reported as a failure.
  if (!k || !count || k.Dword(u"BoxListNum", reinterpret_cast<BYTE*>(&n), 2) != Subkey::kOk || n < 0) return 0;
  *count = n;
  return 1;
}

int UserStore_WriteBoxListNum(HANDLE printer, const WCHAR* vendor, int16_t count) {
  Subkey k(printer, vendor, u"BoxList");
  return k && k.Dword(u"BoxListNum", static_cast<DWORD>(static_cast<LONG>(count))) ? 1 : 0;
}

namespace {
// Appends the decimal index, so 1 gives "BoxListData1". The callers turn negative indexes away
// first.
std::u16string BoxListName(int index) {
  std::u16string name = u"BoxListData";
  for (char c : std::to_string(index)) name.push_back(static_cast<char16_t>(c));
  return name;
}
}  // namespace

int UserStore_ReadBoxListData(HANDLE printer, const WCHAR* vendor, int index, WCHAR* text, DWORD capacity) {
  if (!text || capacity == 0 || index < 0) return 0;
  Subkey k(printer, vendor, u"BoxList");
  BYTE field[520] = {};
  // Reads into a buffer of 260 characters first, so a stored text is judged by that limit and not
  // by the caller's capacity.
  if (!k || k.Text(BoxListName(index).c_str(), field, 260) != Subkey::kOk) return 0;
  // A smaller caller buffer gets the beginning of the text: with a capacity of 10 that is 9
  // characters and the terminator. When the read fails, `text` is not touched.
  const size_t n = std::min<size_t>(capacity, 260);
  memcpy(text, field, (n - 1) * 2);
  text[n - 1] = 0;
  return 1;
}

int UserStore_WriteBoxListData(HANDLE printer, const WCHAR* vendor, int index, const WCHAR* text) {
  if (!text || index < 0) return 0;
  Subkey k(printer, vendor, u"BoxList");
  // Stores up to 259 characters; a longer text is cut there without an error.
  return k && k.Text(BoxListName(index).c_str(), text, 260) ? 1 : 0;
}

// The id and the token are kept enciphered under the printer's own key (the
// device module writes them, the interface module reads them); an id stored
// in the clear by an earlier version still reads.
namespace {

// A sign-on value of exactly `size` bytes, deciphered.
bool ReadSignOnValue(Subkey& k, HANDLE printer, const WCHAR* name, BYTE* out, DWORD size) {
  // Must hold the enciphered form, which is longer than the value itself; the tests expect 48
  // bytes for the token.
  BYTE cipher[64] = {};
  DWORD got = 0;
  if (k.Bytes(name, cipher, sizeof cipher, &got) != Subkey::kOk) return false;
  // Deciphering works in place and returns the length of the plain data. A length other than the
  // expected one counts as a failure, so `out` gets a whole value or stays untouched.
  const bool ok = Cipher_DecryptPrinterBinary(printer, cipher, got, sizeof cipher) == static_cast<int32_t>(size);
  if (ok) memcpy(out, cipher, size);
  Cipher_Wipe(cipher, sizeof cipher);
  return ok;
}

// A value that cannot be enciphered is not kept at all.
void WriteSignOnValue(Subkey& k, HANDLE printer, const WCHAR* name, const BYTE* data, DWORD size) {
  BYTE cipher[64] = {};
  memcpy(cipher, data, size);
  // `size` is what the value takes, and the whole buffer is the room the cipher may use, so `size`
  // must stay below 64 with space for the growth.
  const int32_t n = Cipher_EncryptPrinterBinary(printer, cipher, sizeof cipher, size);
  // When enciphering fails, the value stored before is deleted too; an old token could otherwise
  // end up beside a newer id.
  if (n > 0)
    k.Bytes(name, cipher, static_cast<DWORD>(n));
  else
    RegDeleteValueW(k.get(), name);
  Cipher_Wipe(cipher, sizeof cipher);
}

}  // namespace

int MidSrv_ReadSecurityContextId(HANDLE printer, const WCHAR* vendor, DWORD* id) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k || !id) return 0;
  DWORD type = 0, got = 0;
  if (RegQueryValueExW(k.get(), u"SecurityContexId", nullptr, &type, nullptr, &got) != ERROR_SUCCESS) return 0;
  // The type shows the form: a REG_DWORD is an id in clear and is read directly, another type is
  // deciphered. The spelling of the value name is part of the stored format, so reader, writer,
  // deletion and the check in UserStore_ReadAuthentication have to agree on it.
  if (type == REG_DWORD) return k.Dword(u"SecurityContexId", reinterpret_cast<BYTE*>(id), 4) == Subkey::kOk ? 1 : 0;
  return ReadSignOnValue(k, printer, u"SecurityContexId", reinterpret_cast<BYTE*>(id), 4) ? 1 : 0;
}

int MidSrv_WriteSecurityContextId(HANDLE printer, const WCHAR* vendor, DWORD id) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k) return 0;
  WriteSignOnValue(k, printer, u"SecurityContexId", reinterpret_cast<const BYTE*>(&id), 4);
  // Returns 1 once the key is open, even if the id could not be enciphered and was deleted
  // instead.
  return 1;
}

int MidSrv_DeleteSignOnTokens(HANDLE printer, const WCHAR* vendor) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k) return 0;
  // A value that does not exist is no error here, so deleting twice gives 1 both times.
  RegDeleteValueW(k.get(), u"SecurityContexId");
  RegDeleteValueW(k.get(), u"MICToken");
  return 1;
}

int MidSrv_ReadMICToken(HANDLE printer, const WCHAR* vendor, BYTE* token, DWORD size) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k || !token || size == 0) return 0;
  // Deciphers into a buffer of the full token size, because ReadSignOnValue insists on the exact
  // length whatever the caller asked for.
  BYTE plain[kMicTokenBytes];
  if (!ReadSignOnValue(k, printer, u"MICToken", plain, kMicTokenBytes)) return 0;
  // A caller with a smaller buffer gets the beginning of the token; in a larger one the bytes
  // behind the token keep their content.
  memcpy(token, plain, std::min(size, kMicTokenBytes));
  Cipher_Wipe(plain, sizeof plain);
  return 1;
}

int MidSrv_WriteMICToken(HANDLE printer, const WCHAR* vendor, const BYTE* token, DWORD size) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k || !token) return 0;
  // Zeroed first, so a shorter token is filled up with zeros to the fixed size that the reader
  // demands; a longer one is cut.
  BYTE plain[kMicTokenBytes] = {};
  memcpy(plain, token, std::min(size, kMicTokenBytes));
  WriteSignOnValue(k, printer, u"MICToken", plain, kMicTokenBytes);
  Cipher_Wipe(plain, sizeof plain);
  return 1;
}

int MidSrv_ReadSSOHostName(HANDLE printer, const WCHAR* vendor, char* host, DWORD size) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k || !host || size == 0) return 0;
  BYTE text[kUserSettingSsoHostBytes] = {};
  DWORD got = 0;
  // A value longer than the caller's buffer is refused and `host` keeps its content; it is not
  // shortened to fit.
  if (k.Bytes(u"SSOHostName", text, std::min<DWORD>(size, sizeof text), &got) != Subkey::kOk) return 0;
  memset(host, 0, size);
  // The name is stored without a terminator, so one byte stays free for it. "kdc-a.example" is
  // stored as 13 bytes and needs a buffer of 14 to come back whole.
  memcpy(host, text, std::min<DWORD>(got, size - 1));
  return 1;
}

int MidSrv_WriteSSOHostName(HANDLE printer, const WCHAR* vendor, const char* host, DWORD size) {
  Subkey k(printer, vendor, u"Authentication");
  if (!k || !host) return 0;
  // strnlen stops at `size`, so a name that fills its buffer without a terminator is stored up to
  // there and nothing behind it is read.
  k.Bytes(u"SSOHostName", reinterpret_cast<const BYTE*>(host), static_cast<DWORD>(strnlen(host, size)));
  return 1;
}

int UserStore_ReadOutputMethod(HANDLE printer, const WCHAR* vendor, BYTE* out, DWORD size) {
  if (!out || !size) return 0;
  Subkey k(printer, vendor, u"OutputMethod");
  if (!k) return 0;
  BYTE value[16] = {};
  DWORD type = 0, got = sizeof value;
  // Accepts 1 to 16 bytes, whereas the group reader wants exactly one. A longer value makes the
  // query fail, and an empty one counts as missing.
  if (RegQueryValueExW(k.get(), u"OutputMethodValue", nullptr, &type, value, &got) != ERROR_SUCCESS || !got) return 0;
  // Copies no more than was stored; the caller clears its buffer beforehand if it looks at the
  // rest.
  memcpy(out, value, std::min(size, got));
  return 1;
}

namespace {
constexpr DWORD kMostTextBytes = 4096;

// A text value into a field of `capacity` characters (unaligned in the packed
// private part), always terminated; a missing value is created empty first.
// A value longer than the field (another program may write one) gives what
// the field holds and stays as it is stored.
bool ReloadText(HANDLE printer, const WCHAR* vendor, const WCHAR* subkey, const WCHAR* value, BYTE* field,
                size_t capacity) {
  Subkey k(printer, vendor, subkey);
  if (!k) return false;
  // Holds 64 characters, so `capacity` must not exceed that; the two callers pass 31 and 17.
  WCHAR text[64] = {};
  DWORD type = 0, size = 0;
  const LONG found = RegQueryValueExW(k.get(), value, nullptr, &type, nullptr, &size);
  if (found == ERROR_FILE_NOT_FOUND) {
    // `text` is still zero, so this stores an empty text, just the 2 bytes of its terminator.
    if (!k.Text(value, text, capacity)) return false;
  } else if (found == ERROR_SUCCESS && size > 0 && size <= kMostTextBytes) {
    // Bounded: a value larger than any text leaves the field empty.
    auto data = std::make_unique<BYTE[]>(size);
    DWORD got = size;
    // Up to (capacity - 1) characters are taken: 40 stored ones make 82 bytes, of which a field of
    // 31 gets 60, or 30 characters. A failed query leaves the text empty, and the field is still
    // written.
    if (RegQueryValueExW(k.get(), value, nullptr, &type, data.get(), &got) == ERROR_SUCCESS)
      memcpy(text, data.get(), std::min<size_t>(got, (capacity - 1) * sizeof(WCHAR)));
  }
  text[capacity - 1] = 0;
  memcpy(field, text, capacity * sizeof(WCHAR));
  return true;
}
}  // namespace

int UserStore_ReloadOutputMethod(HANDLE printer, const WCHAR* vendor, OEMDEV* dev) {
  if (!dev) return 0;
  // Larger than the single byte the store writes, so a longer stored value still yields its first
  // byte. Zeroed because the reader fills in only what it found.
  BYTE method[4] = {};
  bool ok = true;
  if (UserStore_ReadOutputMethod(printer, vendor, method, sizeof method)) {
    dev->nOutputMethod = method[0];
  } else {
    // Taken when the value is missing, empty or longer than 16 bytes: the method becomes 0 in the
    // device mode and in the store, and failing to store it lowers the result.
    dev->nOutputMethod = 0;
    ok = UserStore_WriteOutputMethod(printer, vendor, 0) != 0;
  }
  auto* d = reinterpret_cast<BYTE*>(dev);
  // The capacities are those of the device mode fields, in characters with the terminator. Both
  // texts are reloaded even when an earlier step failed.
  ok = ReloadText(printer, vendor, u"BoxFileName", u"BoxFileNameValue", d + offsetof(OEMDEV, szBoxFileName), 31) && ok;
  ok = ReloadText(printer, vendor, u"BoxNumber", u"BoxNumberValue", d + offsetof(OEMDEV, szBoxNumber), 17) && ok;
  return ok ? 1 : 0;
}

int UserStore_WriteOutputMethod(HANDLE printer, const WCHAR* vendor, BYTE method) {
  Subkey k(printer, vendor, u"OutputMethod");
  return k && k.Bytes(u"OutputMethodValue", &method, 1) ? 1 : 0;
}

int SecurePrint_EntryIncomplete(HANDLE printer, const DevOption* devOption, const OEMDEV* dev) {
  if (!devOption || !dev) return 0;
  if (dev->szSecurePrintID[0] == 0) return 1;
  // The password counts only for a mode choice of 1; otherwise an ID is enough for a complete
  // entry.
  if (devOption->SecurePrintModeChoice != 1) return 0;
  BYTE plain[sizeof dev->bySecurePrintPass] = {};
  // Deciphering overwrites its input, so it works on a copy and the job's enciphered password
  // stays intact.
  std::memcpy(plain, dev->bySecurePrintPass, sizeof plain);
  // Cuts a length field that claims more than the password field holds, so the call does not read
  // beyond the copy.
  const DWORD length = std::min<DWORD>(dev->wSecurePrintPassLen, sizeof plain);
  const int32_t n = length ? Cipher_DecryptPasswordBinary(printer, plain, length, sizeof plain) : 0;
  Cipher_Wipe(plain, sizeof plain);
  // No password, an empty one and one this printer cannot decipher all give 0 or less and count as
  // incomplete. Null arguments were answered with 0 above, as nothing to complain about.
  return n <= 0 ? 1 : 0;
}
