// Printer data: typed values under keys of a printer ("PrinterDriverData"
// for GetPrinterData/SetPrinterData, "PnPData", ...), answered with the
// sizes and error codes applications rely on.
#include <algorithm>
#include <map>
#include <tuple>

#include "../store/spooler_internal.h"

namespace vx::spl {
namespace {

// Keys are compared without regard to ASCII case and stored without
// leading or trailing backslashes.
std::u16string NormKey(std::u16string_view k) {
  while (!k.empty() && k.front() == u'\\') k.remove_prefix(1);
  while (!k.empty() && k.back() == u'\\') k.remove_suffix(1);
  // The copy gives the caller a string of its own, since the view points into the caller's key
  // text. A key of nothing but backslashes comes out empty, and the functions that need a named
  // key reject that.
  return std::u16string(k);
}

// One value as the read functions hand it on: its name as stored, the registry type and the raw
// bytes. ServerValue leaves the name empty, because GetValue uses just the type and the data.
struct Value {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Reads one value through a cache private to the calling thread, so it needs no lock. The cache is
// looked up by the key and name exactly as passed, so two spellings that differ in case take two
// entries. A value that does not exist is remembered too, as an empty optional, which spares the
// query when a driver keeps asking for it.
std::optional<Value> ReadValue(long long printer, const std::u16string& key, std::u16string_view name) {
  EnsureSchema();
  // A driver asks for the same few values many times over a job: values
  // read (up to a size) are kept while the database is unchanged.
  constexpr size_t kKeptBytes = size_t(64) << 10;
  thread_local struct {
    SysDbKept kept;
    std::map<std::tuple<long long, std::u16string, std::u16string>, std::optional<Value>, std::less<>> values;
  } t_read;
  bool keep = false;
  // This check must come before the lookup: when the kept state no longer holds, the whole map is
  // dropped, so an old answer is not returned after a change. The keep flag then decides whether
  // the map may be used for this call at all.
  if (!t_read.kept.Holds(&keep)) t_read.values.clear();
  auto id = std::make_tuple(printer, key, std::u16string(name));
  if (keep)
    if (auto it = t_read.values.find(id); it != t_read.values.end()) return it->second;
  static const char* kSql = "SELECT name, type, data FROM spl_printer_data WHERE printer_id=? AND key=? AND name=?";
  HotStmt q(kSql);
  q.Bind(1, printer).Bind(2, U8(key)).Bind(3, U8(name));
  const int rc = q.Step();
  std::optional<Value> v;
  if (rc == SQLITE_ROW)
    v = Value{ColW(q.get(), 0), static_cast<DWORD>(sqlite3_column_int64(q.get(), 1)), ColBlob(q.get(), 2)};
  // A missing value (SQLITE_DONE) and a value of up to 65536 bytes are kept; a larger one is
  // queried again each time, so the map does not fill with big blobs. Other result codes are
  // errors and must not be remembered as a missing value. The row test stands before v->data
  // because v is empty without a row.
  if (keep && (rc == SQLITE_DONE || (rc == SQLITE_ROW && v->data.size() <= kKeptBytes)))
    t_read.values.emplace(std::move(id), v);
  return v;
}

std::vector<Value> ReadValues(long long printer, const std::u16string& key) {
  EnsureSchema();
  // Sorting by rowid gives the order in which ValueAt counts its indexes, so a full listing and a
  // walk by index agree.
  SysStmt q("SELECT name, type, data FROM spl_printer_data WHERE printer_id=? AND key=? ORDER BY rowid");
  q.Bind(1, printer).Bind(2, U8(key));
  std::vector<Value> out;
  while (q.Step() == SQLITE_ROW) out.push_back({ColW(q, 0), static_cast<DWORD>(ColI(q, 1)), ColBlob(q, 2)});
  return out;
}

// Where the calling thread's last walk of a printer's values stopped:
// callers walk indexes 0, 1, 2, ..., and each step continues from the row of
// the step before, so a step costs the same whatever its index.  The position
// is trusted only while the database is unchanged.
struct ValueCursor {
  // The state of the database when the row was read; ValueAt uses the position only while the
  // current stamp equals this one.
  SysDbStamp stamp;
  long long printer = 0;
  std::u16string key;
  // The index and the rowid describe the same row, the one returned last, and must be replaced
  // together.
  DWORD index = 0;
  long long rowid = 0;
};
// A thread has one cursor, so a walk over another printer or key replaces it. The earlier walk
// still gets the right row afterwards, but its next step has to count from the start.
thread_local ValueCursor t_cursor;

// Value `index` of a key, in the order the values were first set.
std::optional<Value> ValueAt(long long printer, const std::u16string& key, DWORD index) {
  EnsureSchema();
  // Takes the first row of this key after the remembered one, so gaps in the rowids left by other
  // keys or deleted values do not matter.
  static const char* kNext =
      "SELECT name, type, data, rowid FROM spl_printer_data WHERE printer_id=? AND key=? AND rowid>? "
      "ORDER BY rowid LIMIT 1";
  // Reads the remembered row again, for a caller that got ERROR_MORE_DATA and repeats the index
  // with larger buffers.
  static const char* kSame =
      "SELECT name, type, data, rowid FROM spl_printer_data WHERE printer_id=? AND key=? AND rowid>=? "
      "ORDER BY rowid LIMIT 1";
  // Needs no remembered position, but has to step over as many rows as the index says.
  static const char* kCount =
      "SELECT name, type, data, rowid FROM spl_printer_data WHERE printer_id=? AND key=? "
      "ORDER BY rowid LIMIT 1 OFFSET ?";
  const SysDbStamp now = CurrentSysDbStamp();
  const ValueCursor& c = t_cursor;
  const bool known = now.connection && c.stamp == now && c.printer == printer && c.key == key;
  const char* sql = kCount;
  // Say index 4 was returned from rowid 17: asking for 4 again starts at 17, asking for 5 starts
  // after 17, and asking for 9 counts from the beginning. The 0xFFFFFFFF test keeps index + 1 from
  // wrapping to 0, which would make a restart at 0 look like the next step.
  if (known && index == c.index) sql = kSame;
  else if (known && c.index != 0xFFFFFFFF && index == c.index + 1) sql = kNext;
  HotStmt q(sql);
  // The third parameter is a number of rows to skip for kCount and a rowid for the other two. The
  // reference c is t_cursor itself, so it has to be read here, before the cursor is replaced
  // below.
  q.Bind(1, printer).Bind(2, U8(key)).Bind(3, sql == kCount ? static_cast<long long>(index) : c.rowid);
  if (q.Step() != SQLITE_ROW) {
    t_cursor = ValueCursor{};
    return std::nullopt;
  }
  Value v{ColW(q.get(), 0), static_cast<DWORD>(sqlite3_column_int64(q.get(), 1)), ColBlob(q.get(), 2)};
  t_cursor = ValueCursor{now, printer, key, index, sqlite3_column_int64(q.get(), 3)};
  return v;
}

// Keys have no table of their own: a key is here as long as a value row carries it. They come in
// the order of their oldest value. A nested key is one string, so with values under "A\B" alone
// the list holds "A\B" but not "A".
std::vector<std::u16string> AllKeys(long long printer) {
  EnsureSchema();
  SysStmt q("SELECT key FROM spl_printer_data WHERE printer_id=? GROUP BY key ORDER BY MIN(rowid)");
  q.Bind(1, printer);
  std::vector<std::u16string> out;
  while (q.Step() == SQLITE_ROW) out.push_back(ColW(q, 0));
  return out;
}

// True for a key below the prefix, not for the prefix itself. With the prefix "PnPData",
// "PnPData\Dev" matches because character 7 is a backslash, while "PnPDataX" does not.
bool StartsWithKey(std::u16string_view full, std::u16string_view prefix) {
  return full.size() > prefix.size() && full[prefix.size()] == u'\\' &&
         EqualsNoCaseAscii(full.substr(0, prefix.size()), prefix);
}

// A key also exists when something lies below it, so "A" is found when only "A\B" holds values.
bool KeyExists(long long printer, const std::u16string& key) {
  for (auto& k : AllKeys(printer))
    if (EqualsNoCaseAscii(k, key) || StartsWithKey(k, key)) return true;
  return false;
}

// Values a server handle answers.
std::optional<Value> ServerValue(std::u16string_view name) {
  auto dword = [](DWORD v) {
    Value x;
    x.type = REG_DWORD;
    x.data.resize(4);
    std::memcpy(x.data.data(), &v, 4);
    return x;
  };
  auto text = [](const std::u16string& s) {
    Value x;
    x.type = REG_SZ;
    // The size counts the terminating null: "x64" becomes (3 + 1) * 2 = 8 bytes.
    x.data.resize((s.size() + 1) * 2);
    std::memcpy(x.data.data(), s.c_str(), x.data.size());
    return x;
  };
  if (EqualsNoCaseAscii(name, u"MajorVersion")) return dword(3);
  if (EqualsNoCaseAscii(name, u"MinorVersion")) return dword(0);
  if (EqualsNoCaseAscii(name, u"Architecture")) return text(u"x64");
  if (EqualsNoCaseAscii(name, u"DefaultSpoolDirectory")) return text(u"C:\\Windows\\System32\\spool\\PRINTERS");
  return std::nullopt;
}

// Returns the error code itself and does not report through the last error. The size and type are
// written before the buffer is checked, so a caller that gets ERROR_MORE_DATA knows what to
// allocate; when the value is missing both are left untouched.
DWORD GetValue(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName, LPDWORD pType, LPBYTE pData,
               DWORD nSize, LPDWORD pcbNeeded) {
  auto h = GetHandle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!pcbNeeded || !pValueName) return ERROR_INVALID_PARAMETER;
  std::optional<Value> v;
  // For a server handle the key name is ignored, and the value name is looked up in the fixed list
  // of ServerValue.
  if (h->kind == PrinterHandle::kServer) {
    v = ServerValue(WView(pValueName));
  } else if (h->kind == PrinterHandle::kPrinter) {
    std::u16string key = NormKey(WView(pKeyName));
    if (key.empty()) return ERROR_INVALID_PARAMETER;
    v = ReadValue(h->printer_id, key, WView(pValueName));
  } else {
    return ERROR_INVALID_HANDLE;
  }
  if (!v) return ERROR_FILE_NOT_FOUND;
  DWORD size = static_cast<DWORD>(v->data.size());
  *pcbNeeded = size;
  if (pType) *pType = v->type;
  // Asking with nSize 0 is the way to learn the size: an 8-byte value answers ERROR_MORE_DATA with
  // 8 in pcbNeeded. An empty value succeeds even with nSize 0 and no buffer.
  if (nSize < size) return ERROR_MORE_DATA;
  if (size && !pData) return ERROR_INVALID_PARAMETER;
  if (size) std::memcpy(pData, v->data.data(), size);
  return ERROR_SUCCESS;
}

// Printer-data changes need the right to administer the printer.
DWORD WritableHandle(HANDLE hPrinter, std::shared_ptr<PrinterHandle>& h) {
  h = GetHandle(hPrinter);
  if (!h || h->kind != PrinterHandle::kPrinter) return ERROR_INVALID_HANDLE;
  // The access granted when the handle was opened decides, so the user's rights are not looked up
  // again here.
  if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

DWORD SetValue(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName, DWORD Type, const BYTE* pData,
               DWORD cbData) {
  std::shared_ptr<PrinterHandle> h;
  if (DWORD e = WritableHandle(hPrinter, h)) return e;
  std::u16string key = NormKey(WView(pKeyName));
  if (key.empty() || !pValueName || (!pData && cbData)) return ERROR_INVALID_PARAMETER;
  // The length is passed to BindBlob as an int, and a larger count would not fit in it.
  if (cbData > 0x7FFFFFFF) return ERROR_INVALID_PARAMETER;
  // Setting an existing value updates its row in place and keeps its rowid, so the value keeps its
  // index in an enumeration. Deleting and inserting it again could move it.
  SysStmt q(
      "INSERT INTO spl_printer_data(printer_id, key, name, type, data) VALUES(?,?,?,?,?) "
      "ON CONFLICT(printer_id, key, name) DO UPDATE SET type=excluded.type, data=excluded.data");
  q.Bind(1, h->printer_id).Bind(2, U8(key)).Bind(3, U8(pValueName)).Bind(4, Type);
  q.BindBlob(5, pData, static_cast<int>(cbData));
  int rc = q.Step();
  if (rc == SQLITE_CONSTRAINT) return ERROR_INVALID_HANDLE;  // the printer is gone
  return rc == SQLITE_DONE ? ERROR_SUCCESS : StoreError();
}

DWORD DeleteValue(HANDLE hPrinter, const WCHAR* pKeyName, const WCHAR* pValueName) {
  std::shared_ptr<PrinterHandle> h;
  if (DWORD e = WritableHandle(hPrinter, h)) return e;
  std::u16string key = NormKey(WView(pKeyName));
  if (key.empty() || !pValueName) return ERROR_INVALID_PARAMETER;
  SysStmt q("DELETE FROM spl_printer_data WHERE printer_id=? AND key=? AND name=?");
  q.Bind(1, h->printer_id).Bind(2, U8(key)).Bind(3, U8(pValueName));
  if (q.Step() != SQLITE_DONE) return StoreError();
  // sqlite3_changes speaks of the connection's latest write, so it must be read before another
  // statement changes rows. Zero means there was no such value.
  return sqlite3_changes(SysDb()) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace
}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  return GetValue(hPrinter, SPLREG_PRINTER_DRIVER_DATA_KEY, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded) {
  return GetValue(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return SetValue(hPrinter, SPLREG_PRINTER_DRIVER_DATA_KEY, pValueName, Type, pData, cbData);
}

DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData) {
  return SetValue(hPrinter, pKeyName, pValueName, Type, pData, cbData);
}

DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  return DeleteValue(hPrinter, SPLREG_PRINTER_DRIVER_DATA_KEY, pValueName);
}

DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  return DeleteValue(hPrinter, pKeyName, pValueName);
}

DWORD WINAPI DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName) {
  std::shared_ptr<PrinterHandle> h;
  if (DWORD e = WritableHandle(hPrinter, h)) return e;
  std::u16string key = NormKey(vx::WView(pKeyName));
  if (key.empty()) return ERROR_INVALID_PARAMETER;
  vx::SysDbTxn txn;
  bool any = false;
  // AllKeys returns a finished list, so the deletes do not disturb a running query. Deleting "A"
  // takes "A" and "A\B" with it but leaves "AB".
  for (auto& k : AllKeys(h->printer_id)) {
    if (!EqualsNoCaseAscii(k, key) && !StartsWithKey(k, key)) continue;
    vx::SysStmt q("DELETE FROM spl_printer_data WHERE printer_id=? AND key=?");
    q.Bind(1, h->printer_id).Bind(2, U8(k));
    q.Step();
    any = true;
  }
  if (!any) return ERROR_FILE_NOT_FOUND;
  return txn.Commit() ? ERROR_SUCCESS : StoreError();
}

DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
  // The index plays no part in a sizing call, and pType is not written.
  if (cbValueName == 0 && cbData == 0) {
    // Sizing call: the largest name and the largest data of all values.
    auto values = ReadValues(h->printer_id, SPLREG_PRINTER_DRIVER_DATA_KEY);
    if (values.empty()) return ERROR_NO_MORE_ITEMS;
    DWORD name_max = 0, data_max = 0;
    // The two maxima may come from different values: names of 3 and 5 characters with 40 and 4
    // bytes of data give 12 and 40, enough for either value.
    for (auto& v : values) {
      name_max = std::max<DWORD>(name_max, static_cast<DWORD>((v.name.size() + 1) * sizeof(WCHAR)));
      data_max = std::max<DWORD>(data_max, static_cast<DWORD>(v.data.size()));
    }
    *pcbValueName = name_max;
    *pcbData = data_max;
    return ERROR_SUCCESS;
  }
  auto v = ValueAt(h->printer_id, SPLREG_PRINTER_DRIVER_DATA_KEY, dwIndex);
  if (!v) return ERROR_NO_MORE_ITEMS;
  DWORD name_bytes = static_cast<DWORD>((v->name.size() + 1) * sizeof(WCHAR));
  DWORD data_bytes = static_cast<DWORD>(v->data.size());
  *pcbValueName = name_bytes;
  *pcbData = data_bytes;
  if (pType) *pType = v->type;
  // Both buffers must be large enough before either is written, so a short one leaves neither half
  // filled. The sizes are already set for the next try.
  if (cbValueName < name_bytes || cbData < data_bytes) return ERROR_MORE_DATA;
  if (!pValueName || (data_bytes && !pData)) return ERROR_INVALID_PARAMETER;
  std::memcpy(pValueName, v->name.c_str(), name_bytes);
  if (data_bytes) std::memcpy(pData, v->data.data(), data_bytes);
  return ERROR_SUCCESS;
}

DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
  *pnEnumValues = 0;
  std::u16string key = NormKey(vx::WView(pKeyName));
  if (key.empty()) return ERROR_INVALID_PARAMETER;
  // Tells a missing key from one that has subkeys but no values of its own; the second goes on
  // with an empty list.
  if (!KeyExists(h->printer_id, key)) return ERROR_FILE_NOT_FOUND;
  auto values = ReadValues(h->printer_id, key);
  BOOL ok = PackArray<PRINTER_ENUM_VALUESW>(values, pEnumValues, cbEnumValues, pcbEnumValues, pnEnumValues,
                                            [](Packer& p, PRINTER_ENUM_VALUESW* o, const Value& v) {
                                              o->pValueName = p.Str(v.name);
                                              o->cbValueName =
                                                  static_cast<DWORD>((v.name.size() + 1) * sizeof(WCHAR));
                                              o->dwType = v.type;
                                              o->pData = p.Blob(v.data);
                                              o->cbData = static_cast<DWORD>(v.data.size());
                                            });
  if (ok) return ERROR_SUCCESS;
  // PackArray leaves its reason in the last error, which must be read before another call can
  // change it. A short buffer is answered here as ERROR_MORE_DATA, like in the other printer data
  // calls.
  DWORD e = GetLastError();
  return e == ERROR_INSUFFICIENT_BUFFER ? ERROR_MORE_DATA : e;
}

// Lists the direct children of a key, worked out from the full key strings. An empty key name
// means the root, which exists even for a printer without values.
DWORD WINAPI EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey, LPDWORD pcbSubkey) {
  auto h = GetPrinterHandle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!pKeyName || !pcbSubkey) return ERROR_INVALID_PARAMETER;
  std::u16string key = NormKey(vx::WView(pKeyName));
  std::vector<std::u16string> subs;
  bool exists = key.empty();
  for (auto& k : AllKeys(h->printer_id)) {
    std::u16string_view rest;
    if (key.empty()) {
      rest = k;
    } else if (EqualsNoCaseAscii(k, key)) {
      exists = true;
      continue;
    } else if (StartsWithKey(k, key)) {
      exists = true;
      rest = std::u16string_view(k).substr(key.size() + 1);
    } else {
      continue;
    }
    // Keeps the first part of what follows the parent: under "A", the key "A\B\C" gives "B".
    // Without a further backslash find returns npos and the whole rest is the child.
    std::u16string child(rest.substr(0, rest.find(u'\\')));
    bool dup = false;
    // "A\B" and "A\b\C" both lead to the same child, so names are compared without case and the
    // first spelling stays.
    for (auto& s : subs) dup = dup || EqualsNoCaseAscii(s, child);
    if (!dup && !child.empty()) subs.push_back(child);
  }
  if (!exists) return ERROR_FILE_NOT_FOUND;
  std::u16string multi;
  for (auto& s : subs) {
    multi += s;
    multi.push_back(0);
  }
  // A second null ends the list: "A" and "BC" take 6 characters, or 12 bytes. With no children the
  // list is this single null, 2 bytes.
  multi.push_back(0);
  DWORD need = static_cast<DWORD>(multi.size() * sizeof(WCHAR));
  *pcbSubkey = need;
  if (cbSubkey < need) return ERROR_MORE_DATA;
  if (!pSubkey) return ERROR_INVALID_PARAMETER;
  std::memcpy(pSubkey, multi.data(), need);
  return ERROR_SUCCESS;
}

}  // extern "C"
