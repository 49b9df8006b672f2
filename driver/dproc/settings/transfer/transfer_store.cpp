/*
 * Moves lists and single values of a settings image between memory and two stores: the user's
 * registry key, reached through Key, and the printer's data, reached through the spooler calls.
 * List items lie under numbered value names built by Num, and both watermark stores share one
 * reader that takes the store's getter as an argument. Loaders treat an absent or zero count as
 * success and leave the image's list alone, while an unusable count or a failed allocation is an
 * error. Savers of counted lists fetch the old count before they overwrite it, because it tells
 * them which surplus values to delete afterwards. WMark_ReadOrder matches its entries against the
 * image, so both watermark lists have to be in place before it runs.
 */
#include "transfer/transfer_store.h"

#include <fileapi.h>
#include <winerror.h>
#include <winreg.h>
#include <winspool.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "context/model_context.h"
#include "overlay_forms/overlay_forms.h"
#include "paper/index_paper.h"
#include "profile_list/profile_list.h"
#include "records/packed_field.h"

#include "devmode_rules/host_rules.h"

namespace {

// Bounds what a stored count can make the code do: a larger count is refused before anything is
// allocated, and the clean-up loops stop here even when the old count is garbage.
constexpr DWORD kMaxWatermarks = 1000;

// Widens char by char with no code page, so it suits ASCII text only, which the value names here
// are.
std::u16string W(const char* a) { return std::u16string(a, a + strlen(a)); }

// The result has no padding unless the format asks for it: "WMOrder%02u" gives "WMOrder07" for 7
// and "WMOrder100" for 100.
std::u16string Num(const char* fmt, unsigned n) {
  char b[48];
  snprintf(b, sizeof b, fmt, n);
  return W(b);
}

// Owns one open key under HKEY_CURRENT_USER and closes it on destruction. The result of opening is
// kept only as a null or set handle, so test the object before calling Get, Set or Delete.
struct Key {
  HKEY h = nullptr;
  Key(const WCHAR* path, const WCHAR* sub, bool create) {
    std::u16string p = path;
    // A null or empty subkey means the path itself, which is how the forms and private watermarks
    // reach values directly in the user's key.
    if (sub && *sub) p += u"\\", p += sub;
    // Only the creating form asks for write access. A key opened with create false is for Get
    // alone, and it does not bring a missing key into being.
    if (create)
      RegCreateKeyExW(HKEY_CURRENT_USER, p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                      &h, nullptr);
    else
      RegOpenKeyExW(HKEY_CURRENT_USER, p.c_str(), 0, KEY_READ, &h);
  }
  ~Key() {
    if (h) RegCloseKey(h);
  }
  explicit operator bool() const { return h != nullptr; }
  // Returns the number of bytes stored, or -1 on failure, which includes a value larger than
  // `cap`. The value's type is not reported, so callers that expect a DWORD compare the result
  // with 4.
  long Get(const std::u16string& name, void* buf, DWORD cap) const {
    DWORD type = 0, size = cap;
    if (RegQueryValueExW(h, name.c_str(), nullptr, &type, static_cast<BYTE*>(buf), &size) != ERROR_SUCCESS) return -1;
    return static_cast<long>(size);
  }
  bool Set(const std::u16string& name, DWORD type, const void* data, DWORD size) const {
    return RegSetValueExW(h, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }
  void Delete(const std::u16string& name) const { RegDeleteValueW(h, name.c_str()); }
};

template <size_t N>
void Terminate(WCHAR (&s)[N]) { s[N - 1] = 0; }
template <size_t N>
void Terminate(CHAR (&s)[N]) { s[N - 1] = 0; }

// Records of 449 bytes lie at any alignment: terminate their texts bytewise.
void Terminate(WatermarkRecord& r) {
  // Works on byte offsets so that no WCHAR is stored at an odd address. Offset 62 is the 32nd
  // character of a text, and both of its bytes are cleared.
  BYTE* b = reinterpret_cast<BYTE*>(&r);
  b[offsetof(WatermarkRecord, szKey) + 31] = 0;
  memset(b + offsetof(WatermarkRecord, szWmkTitle) + 62, 0, 2);
  memset(b + offsetof(WatermarkRecord, szWmkStr) + 256, 0, 2);
  memset(b + offsetof(WatermarkRecord, szFontName) + 62, 0, 2);
}

// A list of fixed records under "<prefix>1".."<prefix>n" with a count value.
template <typename Get>
WatermarkRecord* ReadWatermarks(Get get, DWORD count, bool exact, DWORD* got) {
  *got = 0;
  if (count > kMaxWatermarks) return nullptr;
  // Ownership passes to the caller on success. The list is all or nothing: one unreadable record
  // frees the whole array and leaves `*got` at 0, so a count never goes with a null list.
  auto* list = static_cast<WatermarkRecord*>(SetImage_AllocArray(count, sizeof(WatermarkRecord)));
  if (!list) return nullptr;
  for (DWORD i = 0; i < count; ++i) {
    long n = get(Num("WaterMark%u", i + 1), &list[i], sizeof(WatermarkRecord));
    // With `exact` a record of any other length is refused, which the public list asks for; the
    // private list also accepts shorter values.
    if (n < 0 || (exact && n != sizeof(WatermarkRecord))) {
      SetImage_Free(list);
      return nullptr;
    }
    Terminate(list[i]);
  }
  *got = count;
  return list;
}

}  // namespace

bool Store_PrinterUserKey(const WCHAR* /*driver*/, const WCHAR* printer, WCHAR* out, DWORD cch) {
  const std::u16string p = Ctx_PrinterUserKey(printer);
  // The terminator needs room too: a key of 10 characters fits `cch` 11 but not 10. Nothing is
  // written to `out` on failure.
  if (p.empty() || p.size() + 1 > cch) return false;
  memcpy(out, p.c_str(), (p.size() + 1) * 2);
  return true;
}

DWORD Store_ReadUserDword(const WCHAR* userKey, const WCHAR* subkey, const WCHAR* value, DWORD dflt) {
  Key k(userKey, subkey, false);
  DWORD v = 0;
  // A value that is not four bytes long counts as absent, so a half-filled `v` is never returned.
  if (!k || k.Get(value, &v, 4) != 4) return dflt;
  return v;
}

bool Store_WriteUserDword(const WCHAR* userKey, const WCHAR* subkey, const WCHAR* value, DWORD data) {
  Key k(userKey, subkey, true);
  return k && k.Set(value, REG_DWORD, &data, 4);
}

void Store_LoadPerPageLists(const WCHAR* userKey, SettingsImage* image) {
  for (unsigned n = 1; n <= kImagePerPageLists; ++n) {
    // A list never stored is an empty one; a list that cannot be read is
    // left out alone.
    Key k(userKey, Num("InterSheetList%u", n).c_str(), false);
    // A key that does not open is passed on as null rather than skipped, so that an unstored list
    // still gets a record and its default name below.
    PerPageList* list = PerPageList_ReadKey(k ? k.h : nullptr, kImageMaxListEntries);
    if (!list) continue;
    // A list without a name carries its number's default record: the
    // model's name for it and the model's default paper.
    if (!list->name[0]) Paper_GetDefaultRecord(list, static_cast<int>(n));
    image->perPage[n - 1] = list;
  }
}

bool Store_SavePerPageLists(const WCHAR* userKey, const SettingsImage* image) {
  bool ok = true;
  for (unsigned n = 1; n <= kImagePerPageLists; ++n) {
    const PerPageList* list = image->perPage[n - 1];
    // An empty slot leaves the stored list of that number as it is; saving does not delete it.
    if (!list) continue;
    Key k(userKey, Num("InterSheetList%u", n).c_str(), true);
    // A failure is remembered but does not stop the loop, so the remaining lists are still
    // written.
    ok &= k && PerPageList_WriteKey(k.h, list);
  }
  return ok;
}

bool Store_LoadForms(const WCHAR* userKey, int overlayMode, SettingsImage* image) {
  Key k(userKey, nullptr, false);
  DWORD count = 0;
  if (!k || k.Get(u"FormCount", &count, 4) != 4 || !count) return true;
  // The count comes from the registry and sizes the allocation, so it is checked first.
  if (count > kImageMaxListEntries) return false;
  image->forms = static_cast<FormListEntry*>(SetImage_AllocArray(count, sizeof(FormListEntry)));
  if (!image->forms) return false;
  DWORD used = 0;
  for (DWORD i = 0; i < count; ++i) {
    WCHAR text[600] = {};
    // Two bytes are held back so the last zeroed character stays as terminator even if the stored
    // string has none. An unreadable form is skipped and does not fail the load.
    if (k.Get(Num("Form%u", i + 1), text, sizeof text - 2) < 0) continue;
    FormListEntry& f = image->forms[used];
    // Modes 1 and 2 hold a host file path in the entry; any other mode holds a device overlay,
    // parsed from its registration text.
    if (overlayMode == 1 || overlayMode == 2) {
      size_t n = 0;
      for (; n < 519 && text[n]; ++n) f.path[n] = text[n];
    } else {
      char name[41], comment[64];
      int32_t location = 0;
      DevOvl_ParseRegistration(text, name, comment, &location);
      // `used` has not moved yet, so the next form takes over this entry.
      if (!name[0]) continue;
      std::memcpy(f.device.name, name, sizeof name);
      std::memcpy(f.device.comment, comment, sizeof comment);
      f.device.resolution = location;
    }
    ++used;
  }
  // Counts the entries filled, not those promised: a FormCount of 3 with Form2 missing gives 2
  // entries without a gap.
  image->formCount = used;
  return true;
}

bool Store_SaveForms(const WCHAR* userKey, int overlayMode, const SettingsImage* image, DWORD* added) {
  *added = 0;
  Key k(userKey, nullptr, true);
  if (!k) return false;
  DWORD old = 0;
  // Has to be read before the new count replaces it. When there is none, `old` stays 0 and nothing
  // is deleted at the end.
  k.Get(u"FormCount", &old, 4);
  bool ok = true;
  DWORD n = 0;
  // A device overlay is added once per name (ASCII case ignored) and place.
  std::vector<std::pair<std::string, int32_t>> devices;
  for (DWORD i = 0; image->forms && i < image->formCount; ++i) {
    const FormListEntry& f = image->forms[i];
    std::u16string text;
    if (overlayMode == 1 || overlayMode == 2) {
      WCHAR path[520] = {};
      memcpy(path, f.path, sizeof path - 2);
      if (!path[0] || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) continue;
      text = path;
    } else {
      char name[41] = {}, comment[64] = {};
      memcpy(name, f.device.name, 40);
      memcpy(comment, f.device.comment, 63);
      if (!name[0]) continue;
      std::string folded(name);
      // Folding serves the comparison only; the name is stored in its own case. "Logo" and "LOGO"
      // at the same place become one form, at two places they stay two.
      for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      const int32_t resolution = PackedGet<int32_t>(&f.device.resolution);  // an odd offset in the entry
      const std::pair<std::string, int32_t> key{folded, resolution};
      bool seen = false;
      for (const auto& d : devices) seen = seen || d == key;
      if (seen) continue;
      devices.push_back(key);
      WCHAR stored[261];
      DevOvl_FormatRegistration(name, comment, resolution, stored);
      text = stored;
    }
    // Advances only for forms that passed the checks above, so the stored numbers run from 1
    // without gaps whatever was left out.
    ++n;
    ok &= k.Set(Num("Form%u", n), REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
  }
  // Imported host forms are all the user's own: the shared folder's forms
  // are found again by the next scan.
  if (overlayMode == 1 || overlayMode == 2) {
    const DWORD none = 0;
    ok &= k.Set(u"SharedFormCount", REG_DWORD, &none, 4);
  }
  ok &= k.Set(u"FormCount", REG_DWORD, &n, 4);
  // With 5 forms stored before and 3 now, Form4 and Form5 go. This comes after the new count is
  // written, so the count does not cover values being deleted.
  for (DWORD i = n + 1; i <= old; ++i) k.Delete(Num("Form%u", i));
  *added = n;
  return ok;
}

bool WMark_ReadPublic(HANDLE printer, SettingsImage* image) {
  DWORD type = 0, need = 0, count = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"WMInfoCnt"), &type, reinterpret_cast<BYTE*>(&count), 4, &need) !=
          ERROR_SUCCESS ||
      !count)
    return true;
  // Gives printer data the same contract as Key::Get, the byte count or -1, so ReadWatermarks can
  // serve both stores.
  auto get = [&](const std::u16string& name, void* buf, DWORD cap) -> long {
    DWORD t = 0, n = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &t, static_cast<BYTE*>(buf), cap, &n) !=
        ERROR_SUCCESS)
      return -1;
    return static_cast<long>(n);
  };
  DWORD got = 0;
  image->publicWmk = ReadWatermarks(get, count, true, &got);
  image->publicCount = got;
  return image->publicWmk != nullptr;
}

bool WMark_WritePublic(HANDLE printer, const WatermarkRecord* records, DWORD count) {
  DWORD type = 0, need = 0, old = 0;
  // The result is not checked: if the count cannot be read, `old` stays 0 and no surplus records
  // are removed.
  GetPrinterDataW(printer, const_cast<LPWSTR>(u"WMInfoCnt"), &type, reinterpret_cast<BYTE*>(&old), 4, &need);
  for (DWORD i = 0; i < count; ++i)
    if (SetPrinterDataW(printer, const_cast<LPWSTR>(Num("WaterMark%u", i + 1).c_str()), REG_BINARY,
                        reinterpret_cast<BYTE*>(const_cast<WatermarkRecord*>(&records[i])),
                        sizeof(WatermarkRecord)) != ERROR_SUCCESS)
      return false;
  // Reached only when each record was written. An earlier failure returns with the old count still
  // in force.
  if (SetPrinterDataW(printer, const_cast<LPWSTR>(u"WMInfoCnt"), REG_DWORD, reinterpret_cast<BYTE*>(&count), 4) !=
      ERROR_SUCCESS)
    return false;
  for (DWORD i = count + 1; i <= old && i <= kMaxWatermarks; ++i)
    DeletePrinterDataW(printer, const_cast<LPWSTR>(Num("WaterMark%u", i).c_str()));
  return true;
}

bool WMark_ReadPrivate(const WCHAR* userKey, SettingsImage* image) {
  Key k(userKey, nullptr, false);
  DWORD count = 0;
  if (!k || k.Get(u"WMInfoCnt", &count, 4) != 4 || !count) return true;
  DWORD got = 0;
  // The getter borrows `k`, which outlives the call. `exact` is false here, unlike for the public
  // list.
  image->privateWmk = ReadWatermarks([&](const std::u16string& n, void* b, DWORD c) { return k.Get(n, b, c); }, count,
                                     false, &got);
  image->privateCount = got;
  return image->privateWmk != nullptr;
}

bool WMark_WritePrivate(const WCHAR* userKey, const WatermarkRecord* records, DWORD count) {
  Key k(userKey, nullptr, true);
  if (!k) return false;
  DWORD old = 0;
  k.Get(u"WMInfoCnt", &old, 4);
  for (DWORD i = 0; i < count; ++i)
    if (!k.Set(Num("WaterMark%u", i + 1), REG_BINARY, &records[i], sizeof(WatermarkRecord))) return false;
  if (!k.Set(u"WMInfoCnt", REG_DWORD, &count, 4)) return false;
  // Going from 4 records to 2 deletes WaterMark3 and WaterMark4; a longer new list deletes
  // nothing.
  for (DWORD i = count + 1; i <= old && i <= kMaxWatermarks; ++i) k.Delete(Num("WaterMark%u", i));
  return true;
}

bool WMark_IsSame(const WatermarkOrderEntry& e, const WatermarkRecord& r) {
  // One element more than is copied, so a text that fills all 32 characters still ends in a zero.
  char key[33] = {}, rkey[33] = {};
  memcpy(key, e.szKey, 32);
  memcpy(rkey, r.szKey, 32);
  // Once either side has a key, the names no longer matter: a keyed entry does not match a keyless
  // record even under the same title.
  if (key[0] || rkey[0]) return key[0] && rkey[0] && strcmp(key, rkey) == 0;
  WCHAR name[33] = {}, title[33] = {};
  memcpy(name, e.szName, 64);
  memcpy(title, r.szWmkTitle, 64);
  return std::u16string(name) == std::u16string(title);
}

bool WMark_ReadOrder(const WCHAR* userKey, SettingsImage* image) {
  const DWORD pub = image->publicWmk ? image->publicCount : 0;
  const DWORD priv = image->privateWmk ? image->privateCount : 0;
  const DWORD total = pub + priv;
  if (!total) return true;
  // Sized for one entry per watermark. The `taken` flags keep each watermark to a single place, so
  // `n` cannot pass `total`.
  auto* list = static_cast<WatermarkOrderEntry*>(SetImage_AllocArray(total, sizeof(WatermarkOrderEntry)));
  if (!list) return false;
  std::vector<bool> pubTaken(pub), privTaken(priv);
  DWORD n = 0;
  Key k(userKey, u"WMOrder", false);
  // Stored entries are numbered from 0 and have no count, so the first missing number ends them.
  // With public A and B, private C and stored entries C, X, A, the result is C, A, B: X names
  // nothing and B is appended.
  for (DWORD i = 0; k && n < total && i < kMaxWatermarks; ++i) {
    WatermarkOrderEntry e{};
    if (k.Get(Num("WMOrder%02u", i), &e, sizeof e) < 0) break;
    Terminate(e.szKey);
    Terminate(e.szName);
    // Taken when it names a watermark of its kind not taken yet.
    const WatermarkRecord* records = e.bPublic ? image->publicWmk : image->privateWmk;
    // A reference, so that marking a watermark here also hides it from `append` below.
    std::vector<bool>& taken = e.bPublic ? pubTaken : privTaken;
    for (DWORD r = 0; r < taken.size(); ++r)
      if (!taken[r] && WMark_IsSame(e, records[r])) {
        taken[r] = true;
        list[n++] = e;
        break;
      }
  }
  auto append = [&](const WatermarkRecord* records, std::vector<bool>& taken, DWORD isPublic) {
    for (DWORD r = 0; r < taken.size() && n < total; ++r) {
      if (taken[r]) continue;
      WatermarkOrderEntry& e = list[n++];
      e.bPublic = isPublic;
      memcpy(e.szKey, records[r].szKey, sizeof e.szKey);
      memcpy(e.szName, records[r].szWmkTitle, sizeof e.szName);
    }
  };
  append(image->publicWmk, pubTaken, 1);
  append(image->privateWmk, privTaken, 0);
  image->order = list;
  image->orderCount = n;
  return true;
}

void WMark_RegisterDefaults(HANDLE printer) {
  ModelContext* ctx = Ctx_Current();
  const auto* builtins = ctx ? static_cast<const WatermarkRecord*>(Ctx_List(ctx, BL_BuiltInWatermarks)) : nullptr;
  if (!builtins) return;
  DWORD n = 0;
  while (n < 20 && builtins[n].szWmkTitle[0]) ++n;
  DWORD type = 0, need = 0, count = 0;
  const bool stored = GetPrinterDataW(printer, const_cast<LPWSTR>(u"WMInfoCnt"), &type, reinterpret_cast<BYTE*>(&count),
                                      4, &need) == ERROR_SUCCESS;
  // Compares counts only: a printer holding at least as many watermarks as there are built-ins is
  // left alone, whatever they are.
  if (stored && count >= n) return;
  // The printer's own list stays: built-ins it lacks (by key) are added
  // after it.
  SettingsImage current{};
  // If the printer's list exists but cannot be read, stop here; writing now would replace it with
  // the built-ins alone.
  if (stored && count && !WMark_ReadPublic(printer, &current)) return;
  // Copied into a vector that can grow, after which the image's own array can be released. With no
  // stored list this is an empty range.
  std::vector<WatermarkRecord> list(current.publicWmk, current.publicWmk + current.publicCount);
  SetImage_Clear(&current);
  for (DWORD i = 0; i < n; ++i) {
    bool present = false;
    for (const WatermarkRecord& r : list)
      if (strncmp(r.szKey, builtins[i].szKey, sizeof r.szKey) == 0 && r.szKey[0]) present = true;
    if (!present) list.push_back(builtins[i]);
  }
  WMark_WritePublic(printer, list.data(), static_cast<DWORD>(list.size()));
}

int Prc_RegDefWMark(const WCHAR* printerName) {
  HANDLE h = nullptr;
  // Writing printer data needs administrative access to the printer, which a plain open does not
  // ask for.
  PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &h, &d)) return 0;
  WMark_RegisterDefaults(h);
  return ClosePrinter(h);
}

bool WMark_WriteOrder(const WCHAR* userKey, const WatermarkOrderEntry* entries, DWORD count) {
  Key k(userKey, u"WMOrder", true);
  if (!k) return false;
  for (DWORD i = 0; i < count; ++i)
    if (!k.Set(Num("WMOrder%02u", i), REG_BINARY, &entries[i], sizeof(WatermarkOrderEntry))) return false;
  // The list ends at the first missing value: remove what followed.
  WatermarkOrderEntry e;
  // Writing 3 entries over 5 removes WMOrder03 and WMOrder04, which would otherwise be read as
  // part of the new order.
  for (DWORD i = count; i < kMaxWatermarks && k.Get(Num("WMOrder%02u", i), &e, sizeof e) >= 0; ++i)
    k.Delete(Num("WMOrder%02u", i));
  return true;
}

bool Store_ReadCustomPaper(HANDLE printer, BYTE* block) {
  DWORD type = 0, need = 0;
  // Cleared first so that a stored value shorter than the block leaves zeros behind it.
  memset(block, 0, kCustomPaperDataSize);
  DWORD r = GetPrinterDataW(printer, const_cast<LPWSTR>(u"CustomPaperData"), &type, block, kCustomPaperDataSize, &need);
  if (r == ERROR_FILE_NOT_FOUND) return true;
  // A failed call may have left bytes in the block, so it is cleared again. The caller gets a
  // usable empty block along with the false result.
  if (r != ERROR_SUCCESS) memset(block, 0, kCustomPaperDataSize);
  CustomPaperData data;
  memcpy(&data, block, sizeof data);
  CustomPaper_Sanitize(&data);
  memcpy(block, &data, sizeof data);
  return r == ERROR_SUCCESS;
}

bool Store_WriteCustomPaper(HANDLE printer, const BYTE* block) {
  // An imported list replaces the value as a whole, its count held to the
  // slots and its names terminated.
  CustomPaperData data;
  memcpy(&data, block, sizeof data);
  CustomPaper_Sanitize(&data);
  // What is written is the local copy, so the caller's block stays as it was passed.
  return SetPrinterDataW(printer, const_cast<LPWSTR>(u"CustomPaperData"), REG_BINARY, reinterpret_cast<BYTE*>(&data),
                         sizeof data) == ERROR_SUCCESS;
}

void Store_LoadProfileLists(HANDLE printer, const PageWorkArea* work, SettingsImage* image) {
  for (int k = 0; k < kProfKinds; ++k) {
    SetImage_Free(image->profiles[k]);
    image->profiles[k] = nullptr;
    image->profileCounts[k] = 0;
    // The sheet's own list when it holds one, else the user's stored list.
    ColorProfileEntry* read = nullptr;
    const ColorProfileEntry* from = work ? work->profileLists.pSheet[k] : nullptr;
    // A sheet list that is present but has no positive count is taken as empty; the stored list is
    // consulted only when the pointer is null.
    DWORD count = from && work->profileLists.nSheet[k] > 0 ? static_cast<DWORD>(work->profileLists.nSheet[k]) : 0;
    if (!from) {
      ProfList_Read(k, printer, &read, &count);
      from = read;
    }
    if (count > kProfileBlockEntries) count = kProfileBlockEntries;
    // The block has room for kProfileBlockEntries whatever the count, so `count` has to be cut to
    // that size before the copy.
    auto* copy = static_cast<ColorProfileEntry*>(SetImage_AllocArray(kProfileBlockEntries, sizeof(ColorProfileEntry)));
    if (copy && from) {
      memcpy(copy, from, count * sizeof(ColorProfileEntry));
      image->profiles[k] = copy;
      image->profileCounts[k] = count;
    } else {
      SetImage_Free(copy);
    }
    // Only the list from ProfList_Read is released here; the sheet's own list is borrowed and
    // stays with the work area.
    if (read) LocalFree(read);
  }
}
