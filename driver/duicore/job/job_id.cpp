// The driver's own job id and the job date, handed to the graphics module by
// private escape, and the print-start notification of the outside listener.
#include "job/job_id.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "combaseapi.h"
#include "nb30.h"
#include "model_data/model_data.h"
#include "records/private_escapes.h"
#include "text_blocks/text_block.h"
#include "module/module.h"
#include "vx/text.h"
#include "windows.h"
#include "file_damage/file_damage.h"

namespace {

// The id of every DC's current job, and the last one made in the process.
std::mutex g_idLock;
// The map is a function-local static, so it is built on first use. Callers hold g_idLock for as
// long as they use the reference, because the map has no locking of its own.
std::map<HDC, std::string>& JobIds() {
  static std::map<HDC, std::string> ids;
  return ids;
}
// Room for 26 characters and the terminator. It is guarded by g_idLock and stays all zero, so an
// empty text, until the first id is made.
char g_lastId[27];

using PFN_Netbios = UCHAR(WINAPI*)(PNCB);

// Six random bytes' worth from the system's random source.
uint32_t Random24() {
  // Takes four bytes from the GUID's tail, past the byte that carries the fixed variant bits, and
  // masks them to 24 bits so that "%06X" gives exactly six digits. A failed call yields 0, which
  // still formats as "000000".
  GUID g{};
  if (CoCreateGuid(&g) != S_OK) return 0;
  uint32_t v = 0;
  std::memcpy(&v, g.Data4 + 2, sizeof v);
  return v & 0xFFFFFF;
}

// Widens byte by byte without a code page, which suits the ASCII hex digits passed here. At most
// cap - 1 characters are copied, and the result is terminated unless `cap` is 0.
void ToWide(const char* s, WCHAR* out, size_t cap) {
  size_t i = 0;
  for (; i + 1 < cap && s[i]; ++i) out[i] = static_cast<unsigned char>(s[i]);
  if (cap) out[i] = 0;
}

}  // namespace

// `out` must hold 13 units and is written only when the answer is 1.
int Udc_GetAdapterAddressText(WCHAR* out) {
  // From the system folder only: a module of that name beside the
  // application is never taken.
  HMODULE netapi = Udc_LoadSystemLibrary(u"netapi32.dll");
  if (!netapi) return 0;
  auto netbios = reinterpret_cast<PFN_Netbios>(reinterpret_cast<void*>(GetProcAddress(netapi, "Netbios")));
  int found = 0;
  if (netbios) {
    NCB ncb{};
    LANA_ENUM lanas{};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
    ncb.ncb_length = sizeof lanas;
    if (netbios(&ncb) == NRC_GOODRET) {
      // The cap keeps the copy inside `order`, whatever length the enumeration reports.
      const int count = lanas.length < MAX_LANA ? lanas.length : MAX_LANA;
      UCHAR order[MAX_LANA + 1];
      std::memcpy(order, lanas.lana, static_cast<size_t>(count));
      // An insertion sort, so adapters are tried by ascending number whatever order they were
      // listed in: 3, 0, 1 becomes 0, 1, 3.
      for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && order[j - 1] > order[j]; --j) std::swap(order[j - 1], order[j]);
      for (int i = 0; i < count && !found; ++i) {
        // NetBIOS wants an adapter reset before other commands are issued on it. A failed reset
        // ends the whole search, while a failed status query below only moves on to the next
        // adapter.
        NCB reset{};
        reset.ncb_command = NCBRESET;
        reset.ncb_lana_num = order[i];
        if (netbios(&reset) != NRC_GOODRET) break;
        struct {
          ADAPTER_STATUS status;
          NAME_BUFFER names[30];
        } adapter{};
        NCB stat{};
        stat.ncb_command = NCBASTAT;
        stat.ncb_lana_num = order[i];
        // The call name is a fixed 16-byte field, padded with blanks and not terminated; "*" asks
        // for the local adapter's own status.
        std::memcpy(stat.ncb_callname, "*               ", NCBNAMSZ);
        stat.ncb_buffer = reinterpret_cast<PUCHAR>(&adapter);
        stat.ncb_length = sizeof adapter;
        if (netbios(&stat) != NRC_GOODRET) continue;
        const UCHAR* a = adapter.status.adapter_address;
        char text[13];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        ToWide(text, out, 13);
        found = 1;
      }
    }
  }
  FreeLibrary(netapi);
  return found;
}

// The fields are written in hex, not decimal: 25 December 13:45:30.500 gives "0C190D2D1E01F4". The
// masks hold each field to its width, so the text is always 14 characters and `out` needs 15
// units. The year is not part of it.
int Udc_TimeStampText(const SYSTEMTIME& t, WCHAR* out) {
  char text[15];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%04X", t.wMonth & 0xFF, t.wDay & 0xFF, t.wHour & 0xFF,
                t.wMinute & 0xFF, t.wSecond & 0xFF, t.wMilliseconds & 0xFFFF);
  ToWide(text, out, 15);
  return 1;
}

int Udc_GetTimeStampText(WCHAR* out) {
  SYSTEMTIME t{};
  GetSystemTime(&t);
  return Udc_TimeStampText(t, out);
}

// A full id is 12 + 14 = 26 characters, so `length` should be 27; a smaller buffer gets a
// shortened but terminated id.
int Udc_MakeDriverJobId(WCHAR* out, size_t length) {
  if (!out || !length) return 0;
  WCHAR first[13] = {}, time[15] = {};
  // When netapi32 is already loaded in the process, the adapter is not queried at all and the
  // random form is used, as it is when the query fails.
  if (GetModuleHandleW(u"netapi32.dll") || !Udc_GetAdapterAddressText(first)) {
    char text[13];
    std::snprintf(text, sizeof text, "ACDE48%06X", Random24());
    ToWide(text, first, 13);
  }
  if (!Udc_GetTimeStampText(time)) return 0;
  size_t n = 0;
  for (const WCHAR* part : {first, time})
    for (size_t i = 0; part[i] && n + 1 < length; ++i) out[n++] = part[i];
  out[n] = 0;
  return 1;
}

// The remainders bound each field to its digits, so the text always fits: 7 March 2024 gives
// "20240307".
void Udc_JobDateText(const SYSTEMTIME& t, char out[9]) {
  std::snprintf(out, 9, "%04d%02d%02d", t.wYear % 10000, t.wMonth % 100, t.wDay % 100);
}

// Uses local time, unlike the UTC stamp inside the job id. The nine bytes sent include the
// terminator, and the escape's result does not change the answer.
int Udc_SendJobDate(HANDLE, HDC dc) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char date[9];
  Udc_JobDateText(t, date);
  Udc_Escape(dc, DRVESC_SET_JOB_DATE, date, sizeof date, nullptr, 0);
  return 1;
}

int Udc_SendDriverJobId(HANDLE, HDC dc) {
  WCHAR wide[27] = {};
  {
    // Held across the netapi32 test and the temporary load behind it; otherwise one thread's load
    // could push another into the random form. It is released before g_idLock is taken, so the two
    // locks never nest here.
    std::lock_guard<std::mutex> hold(Udc_DeviceCallLock());
    if (!Udc_MakeDriverJobId(wide, 27)) return 1;
  }
  char id[27] = {};
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, id, sizeof id, nullptr, nullptr);
  if (n <= 0) return 1;
  id[26] = 0;
  {
    // The id stays with its own DC's job; the process keeps the latest too.
    std::lock_guard<std::mutex> hold(g_idLock);
    // A new id replaces the DC's earlier one. If making or converting the id failed above, the
    // earlier one stays.
    JobIds()[dc] = id;
    std::memcpy(g_lastId, id, sizeof g_lastId);
  }
  // Sent after g_idLock is released, so the lock is not held during the driver call.
  Udc_Escape(dc, DRVESC_SET_DRIVER_JOB_ID, id, sizeof id, nullptr, 0);
  return 1;
}

// `out` is cleared first, so it is an empty text on false, and its 27th byte is always the
// terminator.
bool Udc_JobIdOf(HDC dc, char out[27]) {
  std::lock_guard<std::mutex> hold(g_idLock);
  auto it = JobIds().find(dc);
  std::memset(out, 0, 27);
  if (it == JobIds().end()) return false;
  std::memcpy(out, it->second.c_str(), it->second.size() < 26 ? it->second.size() : 26);
  return true;
}

void Udc_LastDriverJobId(char out[27]) {
  std::lock_guard<std::mutex> hold(g_idLock);
  std::memcpy(out, g_lastId, 27);
}

// Windows can reuse a handle value, so an entry left behind would answer for an unrelated later
// DC. The process-wide last id is kept.
void Udc_ForgetJobId(HDC dc) {
  std::lock_guard<std::mutex> hold(g_idLock);
  JobIds().erase(dc);
}

// Needs Udc_SendDriverJobId to have run for this DC first; without a stored id the answer is 0.
int Udc_NotifyPrintStart(HANDLE printer, HDC dc) {
  char id[27];
  if (!Udc_JobIdOf(dc, id)) return 0;
  DWORD need = 0;
  // The first call only asks for the size; the second fills the buffer.
  GetPrinterA(printer, 1, nullptr, 0, &need);
  if (!need) return 0;
  std::string info(need, '\0');
  if (!GetPrinterA(printer, 1, reinterpret_cast<LPBYTE>(info.data()), need, &need)) return 0;
  // `name` points into `info`, so the buffer must outlive the notify call.
  const char* name = reinterpret_cast<PRINTER_INFO_1A*>(info.data())->pName;
  if (!name) return 0;
  // The listener lies beside this module.
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_N.DLL", path, MAX_PATH)) return 0;
  // The print goes on without a listener that cannot be loaded.
  HMODULE listener = Damage_LoadModule(path, DamageKind::kWithout);
  if (!listener) return 0;
  using PFN_Notify = int(WINAPI*)(const char*, const char*);
  auto notify = reinterpret_cast<PFN_Notify>(reinterpret_cast<void*>(GetProcAddress(listener, "BdcSetNotifyPrint")));
  const int r = notify ? notify(id, name) : 0;
  FreeLibrary(listener);
  return r;
}
