// The device's own colour profiles, as the device module or the web
// service's profile table give them, turned into list entries of the sheet's
// work area.  (Asking the device is the device-communication layer's:
// devcom/lists/device_profiles.h.)
#include <stringapiset.h>
#include <winreg.h>

#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "profile_list/acquisition_hooks.h"
#include "profile_list/profile_list.h"
#include "user_helpers/user_helpers.h"

namespace {

// Copies a NUL-terminated text of a field of `fieldSize` bytes into `out`
// (`outSize` bytes), cut and always terminated.
void CopyField(char *out, size_t outSize, const char *field, size_t fieldSize) {
  // The field may fill its bytes without a terminator, so the length is bounded by fieldSize.
  // outSize must be at least 1, as outSize - 1 would wrap at 0.
  const size_t n = strnlen(field, fieldSize);
  const size_t k = n < outSize - 1 ? n : outSize - 1;
  memcpy(out, field, k);
  out[k] = 0;
}

// An ANSI name of the device into a 41-character field, cut to 40.
void ToWide(WCHAR (&out)[41], const char *text, size_t fieldSize) {
  // Clearing the whole field leaves unit 40 as the terminator, since the loop below writes no
  // further than unit 39.
  memset(out, 0, sizeof out);
  const int n = static_cast<int>(strnlen(text, fieldSize));
  if (!n) return;
  // The name is converted whole and cut afterwards. Converting straight into the 41 units would
  // fail for a longer name instead of shortening it. A failed conversion gives 0 and leaves the
  // name empty.
  std::vector<WCHAR> wide(static_cast<size_t>(n) + 1);
  const int got = MultiByteToWideChar(CP_ACP, 0, text, n, wide.data(), n);
  for (int i = 0; i < got && i < 40; ++i) out[i] = wide[static_cast<size_t>(i)];
}

bool Is(const char *field, size_t size, const char *text) {
  // An exact, case-sensitive match: comparing the lengths first keeps "RGB" from matching "RGBA",
  // and a field without a terminator is not read past its end.
  const size_t n = strlen(text);
  return strnlen(field, size) == n && memcmp(field, text, n) == 0;
}

template <size_t N>
bool Is(const CHAR (&field)[N], const char *text) {
  return Is(field, N, text);
}

// The RGB source list gets one record more than the device reported. It stays zeroed and is not
// counted in nDevice, so an empty RGB part still allocates a block where the other kinds allocate
// none.
int SizeOfPart(int kind, DWORD count) { return static_cast<int>(kind == kProfRgbSource ? count + 1 : count); }

}  // namespace

bool ProfList_FindLocationValue(const char *keyword, LONG *value) {
  // The location table ends at an entry with an empty keyword. When nothing matches, `value` keeps
  // what the caller put there.
  if (!keyword || !*keyword || !value) return false;
  const ModelContext *ctx = Ctx_Current();
  const DevCapOption *o = ctx && ctx->devCap ? ctx->devCap->pProf_Location : nullptr;
  for (; o && o->h.szKeyword[0]; ++o)
    if (Is(o->h.szKeyword, keyword)) {
      *value = o->h.nValue;
      return true;
    }
  return false;
}

// Unknown or null storage gives an empty keyword, never null. ProfList_FindLocationValue refuses
// an empty keyword, so ProfList_BuildDevice later drops such a profile.
const char *ProfList_MapStorageKeyword(const char *storage) {
  static const struct {
    const char *word, *keyword;
  } kStorage[] = {{"DownloadHdd", "Prof_HDD"}, {"DownloadFlashRom", "Prof_Flash"}, {"DownloadRam", "Prof_Memory"}};
  if (storage)
    for (const auto &s : kStorage)
      if (strcmp(storage, s.word) == 0) return s.keyword;
  return "";
}

void ProfList_FreeDevice(int kind, PageWorkArea *work) {
  if (!work || kind < 0 || kind >= kProfKinds) return;
  ProfileListSlots &s = work->profileLists;
  if (s.pDevice[kind]) LocalFree(s.pDevice[kind]);
  // Clearing pointer and count together lets the function be called again and keeps readers off
  // the freed block.
  s.pDevice[kind] = nullptr;
  s.nDevice[kind] = 0;
}

void ProfList_BuildDevice(int kind, const DeviceProfileList *device, PageWorkArea *work) {
  if (!work || kind < 0 || kind >= kProfKinds) return;
  // The old list goes first, so a null `device`, an empty part or a failed allocation leaves the
  // slot empty and not stale.
  ProfList_FreeDevice(kind, work);
  if (!device) return;
  const DeviceProfilePart &part = device->parts[kind];
  if (part.count && !part.entries) return;
  const int records = SizeOfPart(kind, part.count);
  if (records <= 0) return;
  auto *out = static_cast<ColorProfileEntry *>(LocalAlloc(LPTR, static_cast<size_t>(records) * sizeof(ColorProfileEntry)));
  if (!out) return;
  ProfileListSlots &s = work->profileLists;
  s.pDevice[kind] = out;
  LONG n = 0;
  for (DWORD i = 0; i < part.count; ++i) {
    const DeviceProfileEntry &e = part.entries[i];
    // One byte more than the field, so a location that fills it completely is still copied uncut.
    char location[sizeof e.szLocation + 1];
    CopyField(location, sizeof location, e.szLocation, sizeof e.szLocation);
    LONG value = 0;
    // Profiles in a location the model does not list are left out, and the kept ones close up. Of
    // three entries with the second unknown, two records are filled, nDevice is 2 and the rest of
    // the block stays zero.
    if (!ProfList_FindLocationValue(location, &value)) continue;
    ColorProfileEntry &r = out[n++];
    ToWide(r.szProfileName, e.szProfileName, sizeof e.szProfileName);
    ToWide(r.szDownloadName, e.szDownloadName, sizeof e.szDownloadName);
    r.dwSrcType = static_cast<DWORD>(value);
    r.dwColorSpace = e.dwColorSpace;
  }
  s.nDevice[kind] = n;
}

// A null page becomes a null work area, which the build and free functions above turn away, so the
// wrappers below need no check.
static PageWorkArea *WorkOf(const PageContext *page) { return page ? Sheet_GetWorkArea(page) : nullptr; }

void ProfList_BuildDeviceRgbSource(const DeviceProfileList *d, const PageContext *p) {
  ProfList_BuildDevice(kProfRgbSource, d, WorkOf(p));
}
void ProfList_BuildDeviceSimulation(const DeviceProfileList *d, const PageContext *p) {
  ProfList_BuildDevice(kProfSimulation, d, WorkOf(p));
}
void ProfList_BuildDeviceDestination(const DeviceProfileList *d, const PageContext *p) {
  ProfList_BuildDevice(kProfDestination, d, WorkOf(p));
}
void ProfList_FreeDeviceRgbSource(const PageContext *p) { ProfList_FreeDevice(kProfRgbSource, WorkOf(p)); }
void ProfList_FreeDeviceSimulation(const PageContext *p) { ProfList_FreeDevice(kProfSimulation, WorkOf(p)); }
void ProfList_FreeDeviceDestination(const PageContext *p) { ProfList_FreeDevice(kProfDestination, WorkOf(p)); }

void ProfList_ConvertIccTable(const IccProfileTable *table, DeviceProfileList **out) {
  if (!out) return;
  *out = nullptr;
  if (!table) return;
  // The count is taken as signed 16-bit: 0xFFFF reads as -1. A negative count, or one of
  // kIccTableRows or more, means the whole table is scanned; the state check then skips rows that
  // are not "On".
  const int16_t stored = static_cast<int16_t>(table->wCount);
  const int n = (stored < 0 || stored >= kIccTableRows) ? kIccTableRows : stored;
  std::vector<const IccProfileRow *> rgb, cmyk;
  for (int i = 0; i < n; ++i) {
    const IccProfileRow &r = table->rows[i];
    if (!Is(r.szState, "On")) continue;
    if ((Is(r.szClass, "Scnr") || Is(r.szClass, "Mntr")) && Is(r.szColorSpace, "RGB"))
      rgb.push_back(&r);
    else if (Is(r.szClass, "Prtr") && Is(r.szColorSpace, "CMYK"))
      cmyk.push_back(&r);
  }
  // CMYK printer profiles serve as both simulation and destination and are stored twice: 2 RGB and
  // 3 CMYK rows need 2 + 2 * 3 = 8 entries. The header and all entries share one block, so a
  // single LocalFree releases the list.
  const size_t entries = rgb.size() + 2 * cmyk.size();
  auto *block = static_cast<BYTE *>(LocalAlloc(LPTR, sizeof(DeviceProfileList) + entries * sizeof(DeviceProfileEntry)));
  if (!block) return;
  auto *list = reinterpret_cast<DeviceProfileList *>(block);
  auto *next = reinterpret_cast<DeviceProfileEntry *>(block + sizeof(DeviceProfileList));
  // The order must follow the kind numbers, because ProfList_BuildDevice picks its part by kind.
  const std::vector<const IccProfileRow *> *sources[kProfKinds] = {&rgb, &cmyk, &cmyk};
  for (int k = 0; k < kProfKinds; ++k) {
    list->parts[k].count = static_cast<DWORD>(sources[k]->size());
    list->parts[k].entries = next;
    for (const IccProfileRow *r : *sources[k]) {
      // dwColorSpace is not filled from the table and keeps the zero of the allocation.
      CopyField(next->szProfileName, sizeof next->szProfileName, r->szProfileName, sizeof r->szProfileName);
      CopyField(next->szDownloadName, sizeof next->szDownloadName, r->szDownloadName, sizeof r->szDownloadName);
      char storage[sizeof r->szStorage + 1];
      CopyField(storage, sizeof storage, r->szStorage, sizeof r->szStorage);
      // The keyword is a terminated literal shorter than 32, so that bound is never reached.
      CopyField(next->szLocation, sizeof next->szLocation, ProfList_MapStorageKeyword(storage), 32);
      ++next;
    }
  }
  *out = list;
}

int ProfList_RequestRelvaneProfiles(HWND owner, const PageContext *page, DeviceProfileList **out) {
  if (out) *out = nullptr;
  auto *table = static_cast<IccProfileTable *>(LocalAlloc(LPTR, sizeof(IccProfileTable)));
  if (!table) return 0;
  PageWorkArea *work = WorkOf(page);
  const int answer = DevCom_AcquireIccProfiles(owner, page ? Sheet_GetPrinterHandle(page) : nullptr,
                                               work ? work->pRlvaCom : nullptr, page ? Sheet_GetDeviceOptions(page) : nullptr,
                                               page ? Sheet_GetPrivateDevMode(page) : nullptr, work, table);
  // The conversion runs whatever the answer was. With nothing acquired the zeroed table has a
  // count of 0, so `out` can receive a list with three empty parts beside an answer of 0. The
  // caller owns that list; the table is freed here.
  ProfList_ConvertIccTable(table, out);
  LocalFree(table);
  return answer;
}
