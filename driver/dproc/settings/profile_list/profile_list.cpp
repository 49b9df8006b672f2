// The user's colour-profile lists in the registry and in the sheet's work area.
#include "profile_list/profile_list.h"

#include <winerror.h>
#include <winreg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "user_helpers/user_helpers.h"

namespace {

// The registry names of one list: its subkey, the value with the number of entries, and the
// pattern of the entries' value names.
struct ListNames {
  const char16_t *subkey;
  const char16_t *countValue;
  const char *entryFormat;
};
// Indexed by kind, so the rows must stay in the order of the kProf constants. Kind 0 with index 3
// names the value "RGBSc3".
constexpr ListNames kLists[kProfKinds] = {
    {u"RGB Source Profiles", u"RGBScNum", "RGBSc%u"},
    {u"Simulation Profiles", u"ICCSmNum", "ICCSm%u"},
    {u"Destination Profiles", u"DESTiNum", "DESTi%u"},
};

// Only value writes go through this pointer; reads and deletions call the registry directly.
ProfListSetValueFn g_setValue = RegSetValueExW;

LSTATUS SetValue(HKEY key, const WCHAR *name, DWORD type, const void *data, DWORD size) {
  ProfListSetValueFn fn = g_setValue;
  return fn(key, name, 0, type, static_cast<const BYTE *>(data), size);
}

std::u16string EntryName(int kind, DWORD index) {
  // The longest name, a five-letter prefix with a ten-digit index, takes 15 characters and a
  // terminator.
  char b[24];
  snprintf(b, sizeof b, kLists[kind].entryFormat, static_cast<unsigned>(index));
  return std::u16string(b, b + strlen(b));
}

bool ValidKind(int kind) { return kind >= 0 && kind < kProfKinds; }

// Holds the list's key for one read or write and closes it on leaving the scope. Callers test `h`;
// `status` says why it is null, and stays ERROR_INVALID_PARAMETER when no path could be built.
// Only opening for writing creates the key.
struct OpenKey {
  HKEY h = nullptr;
  LSTATUS status = ERROR_INVALID_PARAMETER;
  OpenKey(int kind, HANDLE printer, bool write) {
    // The longest tail, "\Printer Resident\Destination Profiles\", is 39 characters, so 64 beyond
    // the printer's key is enough.
    WCHAR path[kPrinterUserKeyChars + 64];
    if (!ProfList_KeyPath(kind, printer, path, sizeof path / sizeof path[0])) return;
    if (write)
      status = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                               nullptr, &h, nullptr);
    else
      status = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &h);
    if (status != ERROR_SUCCESS) h = nullptr;
  }
  ~OpenKey() {
    if (h) RegCloseKey(h);
  }
};

void TerminateNames(ColorProfileEntry &e) {
  // Stored records are raw bytes and may lack terminators; unit 40 is the last of each name.
  e.szProfileName[40] = 0;
  e.szDownloadName[40] = 0;
}

}  // namespace

bool ProfList_KeyPath(int kind, HANDLE printer, WCHAR *out, size_t capacity) {
  if (!out || !capacity) return false;
  // Emptied before the checks, so after a failure the caller holds an empty path.
  out[0] = 0;
  const ModelContext *ctx = Ctx_Current();
  if (!ValidKind(kind) || !ctx) return false;
  WCHAR base[kPrinterUserKeyChars];
  if (!Cmn_BuildPrinterUserKey(printer, ctx->vendorKeyName, base, kPrinterUserKeyChars)) return false;
  std::u16string path = std::u16string(base) + u"\\Printer Resident\\" + kLists[kind].subkey + u"\\";
  if (path.size() + 1 > capacity) return false;
  memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return true;
}

void ProfList_SetValueWriter(ProfListSetValueFn fn) { g_setValue = fn ? fn : RegSetValueExW; }

// A missing key or count value is an empty list, not an error: the answer is ERROR_SUCCESS with a
// zeroed block. `count` is not written in that case, so the caller must set it to 0 beforehand.
// The block belongs to the caller, who releases it with LocalFree.
LONG ProfList_Read(int kind, HANDLE printer, ColorProfileEntry **list, DWORD *count) {
  if (!list || !count || !ValidKind(kind)) return ERROR_INVALID_PARAMETER;
  *list = static_cast<ColorProfileEntry *>(LocalAlloc(LPTR, kProfileBlockBytes));
  if (!*list) return ERROR_NOT_ENOUGH_MEMORY;
  OpenKey key(kind, printer, false);
  if (!key.h) return ERROR_SUCCESS;
  DWORD stored = 0, type = 0, size = sizeof stored;
  if (RegQueryValueExW(key.h, kLists[kind].countValue, nullptr, &type, reinterpret_cast<BYTE *>(&stored), &size) !=
          ERROR_SUCCESS ||
      size != sizeof stored)
    return ERROR_SUCCESS;
  // The block holds twelve records whatever the stored count says.
  *count = stored < kProfileBlockEntries ? stored : kProfileBlockEntries;
  for (DWORD i = 0; i < *count; ++i) {
    ColorProfileEntry &e = (*list)[i];
    // RegQueryValueExW overwrites the size with the bytes it returned, so it is set again for each
    // entry. A record that cannot be read is zeroed and keeps its place, so later entries do not
    // move.
    size = sizeof e;
    if (RegQueryValueExW(key.h, EntryName(kind, i).c_str(), nullptr, &type, reinterpret_cast<BYTE *>(&e), &size) !=
        ERROR_SUCCESS)
      memset(&e, 0, sizeof e);
    TerminateNames(e);
  }
  return ERROR_SUCCESS;
}

LONG ProfList_Write(int kind, HANDLE printer, const ColorProfileEntry *list, DWORD count) {
  if (!ValidKind(kind) || (count && !list)) return ERROR_INVALID_PARAMETER;
  // Matches what ProfList_Read can take back.
  if (count > kProfileBlockEntries) count = kProfileBlockEntries;
  OpenKey key(kind, printer, true);
  if (!key.h) return key.status;
  for (DWORD i = 0; i < count; ++i)
    if (LSTATUS r = SetValue(key.h, EntryName(kind, i).c_str(), REG_BINARY, &list[i], sizeof list[i])) return r;
  // The count follows the entries, so a failed entry write leaves the old count in place.
  // Leftovers go last: writing 2 entries over 5 deletes numbers 2, 3 and 4 and stops at 5, the
  // first that does not exist.
  if (LSTATUS r = SetValue(key.h, kLists[kind].countValue, REG_DWORD, &count, sizeof count)) return r;
  // Entries past the new end, however many an earlier list left behind.
  for (DWORD i = count;; ++i)
    if (RegDeleteValueW(key.h, EntryName(kind, i).c_str()) != ERROR_SUCCESS) break;
  return ERROR_SUCCESS;
}

LONG ProfList_ReadRgbSource(HANDLE p, ColorProfileEntry **l, DWORD *c) { return ProfList_Read(kProfRgbSource, p, l, c); }
LONG ProfList_ReadSimulation(HANDLE p, ColorProfileEntry **l, DWORD *c) { return ProfList_Read(kProfSimulation, p, l, c); }
LONG ProfList_ReadDestination(HANDLE p, ColorProfileEntry **l, DWORD *c) {
  return ProfList_Read(kProfDestination, p, l, c);
}
LONG ProfList_WriteRgbSource(HANDLE p, const ColorProfileEntry *l, DWORD c) {
  return ProfList_Write(kProfRgbSource, p, l, c);
}
LONG ProfList_WriteSimulation(HANDLE p, const ColorProfileEntry *l, DWORD c) {
  return ProfList_Write(kProfSimulation, p, l, c);
}
LONG ProfList_WriteDestination(HANDLE p, const ColorProfileEntry *l, DWORD c) {
  return ProfList_Write(kProfDestination, p, l, c);
}

ProfileListSlots *ProfList_Slots(PageWorkArea *work) { return work ? &work->profileLists : nullptr; }

void ProfList_LoadSheetLists(HANDLE printer, PageWorkArea *work) {
  if (!work) return;
  ProfileListSlots &s = work->profileLists;
  for (int k = 0; k < kProfKinds; ++k) {
    // A list already in the sheet is kept, with whatever was changed in it. Since ProfList_Read
    // hands back a block even for an empty list, the registry is read again only after
    // ProfList_FreeSheetLists or a failed allocation.
    if (s.pSheet[k]) continue;
    // The slots sit unaligned in the packed work area: the list comes back
    // through a pointer of its own.
    DWORD n = 0;
    ColorProfileEntry *list = nullptr;
    ProfList_Read(k, printer, &list, &n);
    s.pSheet[k] = list;
    s.nSheet[k] = list ? static_cast<LONG>(n) : 0;
  }
}

void ProfList_StoreSheetLists(HANDLE printer, PageWorkArea *work) {
  if (!work) return;
  const ProfileListSlots &s = work->profileLists;
  // A slot that was never loaded leaves its registry list alone, while a loaded list with no
  // entries is written and so removes the stored ones. A negative count is taken as 0.
  for (int k = 0; k < kProfKinds; ++k)
    if (s.pSheet[k]) ProfList_Write(k, printer, s.pSheet[k], s.nSheet[k] > 0 ? static_cast<DWORD>(s.nSheet[k]) : 0);
}

void ProfList_FreeSheetLists(PageWorkArea *work) {
  if (!work) return;
  ProfileListSlots &s = work->profileLists;
  for (int k = 0; k < kProfKinds; ++k) {
    if (s.pSheet[k]) LocalFree(s.pSheet[k]);
    // The null pointer is what makes ProfList_LoadSheetLists read this list again.
    s.pSheet[k] = nullptr;
    s.nSheet[k] = 0;
  }
}

namespace {

// A text field of `units` units, up to its terminator or its end.
template <size_t N>
std::u16string Field(const WCHAR (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::u16string(field, n);
}

// The reverse of ProfList_FindLocationValue, from the stored number to the display text. A number
// the model does not list gives an empty text, and the item then ends in a space.
std::u16string LocationText(DWORD value) {
  const ModelContext *ctx = Ctx_Current();
  for (const DevCapOption *o = ctx && ctx->devCap ? ctx->devCap->pProf_Location : nullptr; o && o->h.szKeyword[0]; ++o)
    if (static_cast<DWORD>(o->h.nValue) == value) return Field(o->szDisplay);
  return std::u16string();
}

}  // namespace

int ProfList_FormatItem(const ColorProfileEntry *record, WCHAR *text, size_t capacity) {
  if (!record || !text || !capacity) return 0;
  // Works on a copy, so the names can be terminated without changing the caller's record.
  ColorProfileEntry r;
  memcpy(&r, record, sizeof r);
  TerminateNames(r);
  const std::u16string name = Field(r.szProfileName), download = Field(r.szDownloadName);
  const std::u16string location = LocationText(r.dwSrcType);
  // Download name "a", profile name "b" and location "HDD" give "a (b) HDD"; without a profile
  // name it is "a HDD".
  const std::u16string out =
      name.empty() ? download + u" " + location : download + u" (" + name + u") " + location;
  // A text that is too long is cut to leave room for the terminator, and the answer is still 1.
  const size_t n = out.size() < capacity - 1 ? out.size() : capacity - 1;
  memcpy(text, out.data(), n * sizeof(WCHAR));
  text[n] = 0;
  return 1;
}
