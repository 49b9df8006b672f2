/*
 * Reads, writes and deletes a printer's sign-in values in the user's registry hive. Each operation
 * opens the key for itself and closes it when its scope ends, so no handle is kept between calls.
 * The readers share one exact-size check, and the writers go through a plain or a retrying helper.
 * The update count guards the two stored records: writing the count and the compare-and-write of
 * the records take the same named mutex, so a count cannot change between the comparison and the
 * writes while that mutex is held.
 */
#include "middle_server/middle_server.h"

#include <cstring>
#include <string>
#include <vector>

#include "user_helpers/user_helpers.h"
#include "winreg.h"

namespace {

// The key for one operation, closed at the end of its scope.
class Key {
 public:
  Key(HANDLE printer, const WCHAR* vendor) {
    // A failed open leaves the key null, which the callers test before they use it.
    if (!MidSrv_OpenKey(printer, vendor, &key_)) key_ = nullptr;
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A value of exactly `size` bytes into `out` (when given).
int ReadExact(HANDLE printer, const WCHAR* vendor, const WCHAR* name, void* out, DWORD size) {
  Key k(printer, vendor);
  if (!k) return 0;
  DWORD type = 0, got = 0;
  // The first query has no buffer and asks for the size alone. The type is fetched but not
  // compared, so REG_DWORD and REG_BINARY values of four bytes both pass.
  if (RegQueryValueExW(k.get(), name, nullptr, &type, nullptr, &got) != ERROR_SUCCESS || got != size) return 0;
  std::vector<BYTE> data(size, 0);
  // Checked again, since another process may replace the value between the two queries. `out` is
  // touched only after this, so a failed read keeps the caller's preset.
  if (RegQueryValueExW(k.get(), name, nullptr, &type, data.data(), &got) != ERROR_SUCCESS || got != size) return 0;
  if (out) std::memcpy(out, data.data(), size);
  return 1;
}

int Write(HANDLE printer, const WCHAR* vendor, const WCHAR* name, DWORD type, const void* data, DWORD size) {
  Key k(printer, vendor);
  return k && RegSetValueExW(k.get(), name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// A counter or kind: the key is tried twice before the write fails.
int WriteRetried(HANDLE printer, const WCHAR* vendor, const WCHAR* name, DWORD value) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    Key k(printer, vendor);
    // Only the opening is retried; once the key is open, the result of the write is final.
    if (k) return RegSetValueExW(k.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == 0;
  }
  return 0;
}

int Delete(HANDLE printer, const WCHAR* vendor, const WCHAR* name) {
  Key k(printer, vendor);
  return k && RegDeleteValueW(k.get(), name) == ERROR_SUCCESS;
}

// Writes of the update count and the sheet's compare-and-write of the
// records exclude each other, in every process of the user.
class CountLock {
 public:
  CountLock(HANDLE printer, const WCHAR* vendor) {
    WCHAR path[kPrinterUserKeyChars];
    std::u16string sid;
    Sec_CurrentUserSidText(&sid);
    // User and printer path are both part of the name, so work on one printer does not hold up
    // another.
    std::u16string name = u"Local\\VxMiddleServer " + sid;
    if (printer && vendor && Cmn_BuildPrinterUserKey(printer, vendor, path, kPrinterUserKeyChars))
      name += u" " + std::u16string(path);
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex_) return;
    const DWORD r = WaitForSingleObject(mutex_, 10000);
    // An abandoned mutex still passes to the waiting thread, so it counts as owned and must be
    // released like any other.
    owned_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~CountLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  CountLock(const CountLock&) = delete;
  CountLock& operator=(const CountLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

}  // namespace

int MidSrv_OpenKey(HANDLE printer, const WCHAR* vendor, HKEY* out) {
  if (!out) return 0;
  *out = nullptr;
  // The same printer key as the rest of the user's store of the printer.
  WCHAR base[kPrinterUserKeyChars];
  if (!printer || !vendor || !Cmn_BuildPrinterUserKey(printer, vendor, base, kPrinterUserKeyChars)) return 0;
  const std::u16string path = std::u16string(base) + u"\\Middle Server Setting";
  return Reg_OpenUserKey(nullptr, TRUE, path.c_str(), out) == ERROR_SUCCESS ? 1 : 0;
}

// Makes a reader and a writer for one DWORD value. "UpdateCount" is not made here because its
// writer must take the lock.
#define VX_MIDSRV_DWORD(Name, Value)                                                  \
  int MidSrv_Read##Name(HANDLE printer, const WCHAR* vendor, DWORD* value) {         \
    return ReadExact(printer, vendor, Value, value, sizeof(DWORD));                  \
  }                                                                                  \
  int MidSrv_Write##Name(HANDLE printer, const WCHAR* vendor, DWORD value) {         \
    return WriteRetried(printer, vendor, Value, value);                              \
  }
VX_MIDSRV_DWORD(UserType, u"UserType")
VX_MIDSRV_DWORD(UpdateFlag, u"UpdateFlag")
VX_MIDSRV_DWORD(LastUpdateCount, u"LastUpdateCount")
#undef VX_MIDSRV_DWORD

int MidSrv_ReadUpdateCount(HANDLE printer, const WCHAR* vendor, DWORD* value) {
  return ReadExact(printer, vendor, u"UpdateCount", value, sizeof(DWORD));
}

int MidSrv_WriteUpdateCount(HANDLE printer, const WCHAR* vendor, DWORD value) {
  CountLock lock(printer, vendor);
  return WriteRetried(printer, vendor, u"UpdateCount", value);
}

// Suppose the caller saw count 4 and another process has written 5 since: the comparison fails, 0
// is returned and both records stay as they were.
int MidSrv_WriteRecordsIfCount(HANDLE printer, const WCHAR* vendor, DWORD expected, const BYTE* record) {
  if (!record) return 0;
  CountLock lock(printer, vendor);
  DWORD now = 0;  // absent reads as 0
  // The reader takes no lock and leaves `now` alone when it fails, which is what makes a missing
  // count 0.
  MidSrv_ReadUpdateCount(printer, vendor, &now);
  if (now != expected) return 0;
  MidSrv_WriteInterimUI(printer, vendor, record);
  MidSrv_WriteInterimUITmp(printer, vendor, record);
  return 1;
}

int MidSrv_ReadResetFlag(HANDLE printer, const WCHAR* vendor, int32_t* value) {
  return ReadExact(printer, vendor, u"ResetFlag", value, sizeof(int32_t));
}

int MidSrv_WriteResetFlag(HANDLE printer, const WCHAR* vendor, int32_t value) {
  // The result is ignored, since on a first write there is nothing to delete. A reader that comes
  // between the two steps finds no value and answers 0.
  Delete(printer, vendor, u"ResetFlag");
  return Write(printer, vendor, u"ResetFlag", REG_DWORD, &value, sizeof value);
}

int MidSrv_ReadRenewalFlag(HANDLE printer, const WCHAR* vendor, int32_t* value) {
  return ReadExact(printer, vendor, u"RenewalFlag", value, sizeof(int32_t));
}

int MidSrv_WriteRenewalFlag(HANDLE printer, const WCHAR* vendor, int32_t value) {
  // Deleted first, so a value of another type written elsewhere goes.
  Delete(printer, vendor, u"RenewalFlag");
  return Write(printer, vendor, u"RenewalFlag", REG_BINARY, &value, sizeof value);
}

int MidSrv_DeleteRenewalFlag(HANDLE printer, const WCHAR* vendor) { return Delete(printer, vendor, u"RenewalFlag"); }

// The record functions carry no length, so `buffer` must have kInterimUISize bytes. A null buffer
// makes the read a test for existence, while a write refuses it.
#define VX_MIDSRV_RECORD(Name, Value)                                                    \
  int MidSrv_Read##Name(HANDLE printer, const WCHAR* vendor, BYTE* buffer) {            \
    return ReadExact(printer, vendor, Value, buffer, kInterimUISize);                   \
  }                                                                                     \
  int MidSrv_Write##Name(HANDLE printer, const WCHAR* vendor, const BYTE* buffer) {     \
    return buffer ? Write(printer, vendor, Value, REG_BINARY, buffer, kInterimUISize) : 0; \
  }                                                                                     \
  int MidSrv_Delete##Name(HANDLE printer, const WCHAR* vendor) { return Delete(printer, vendor, Value); }
VX_MIDSRV_RECORD(InterimUI, u"InterimUI")
VX_MIDSRV_RECORD(InterimUITmp, u"InterimUITmp")
#undef VX_MIDSRV_RECORD
