// The device link over the device-dependent module's exports.
#include "devcom/link/device_link.h"

#include <atomic>

#include <algorithm>
#include <cstring>
#include <memory>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/device_exports.h"
#include "features/vocabulary.h"
#include "model_load/model_load.h"
#include "setupapi.h"
#include "stringapiset.h"
#include "winreg.h"
#include "winspool.h"

namespace {

// Each entry has the type the module declares for it.
using GetIpAddressFn = decltype(&DDProc_GetPrinterIPAddress);
using UsbStatusFn = decltype(&DDProc_GetPrinterStatus_USB);
using UsbDeleteFn = decltype(&DDProc_DeletePrinterStatus_USB);
using UsbModelFn = decltype(&DDProc_IsSupportModel_USB);
using IsEnableFn = decltype(&DDProc_IsEnableBdcLib);
using UsbOptionsFn = decltype(&DDProc_OptionRequest_USB);
using UsbTraysFn = decltype(&DDProc_InputTrayStatus_USB);
using Mib2Fn = decltype(&DDProc_GetPrinterInfo_MIB2);
using AccessFn = decltype(&MIB_IsAccessOK);
using EntryPaperFn = decltype(&DDProc_EntryPaperNameStatus);
using GroupCountFn = decltype(&DDProc_BdcGroupTableCnt);
using SendWolFn = decltype(&DDProc_SendWOL);
using NetWakeupFn = decltype(&DDProc_GetDevNetWakeup);

// Null when the module does not export the name, so each caller tests the result before calling. F
// must be the type declared for that same name, since the casts hide a mismatch from the compiler.
template <class F>
F Bind(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Owns one printer handle and closes it at the end of the scope. Open it once per object, because
// a second success would overwrite the first handle, and do not copy it, because both copies would
// close the same handle.
struct Printer {
  HANDLE h = nullptr;
  ~Printer() {
    if (h) ClosePrinter(h);
  }
  bool Open(const WCHAR* name, bool allAccess) {
    if (allAccess) {
      PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
      // When full access is refused, the open is tried again with default access, so success does
      // not prove that the caller may write.
      if (OpenPrinterW(const_cast<LPWSTR>(name), &h, &d)) return true;
    }
    return OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr) != FALSE;
  }
};

// Owns a registry key. It starts as INVALID_HANDLE_VALUE because SetupDiOpenDevRegKey reports
// failure with that value and not with null.
struct Key {
  HKEY h = static_cast<HKEY>(INVALID_HANDLE_VALUE);
  ~Key() {
    if (h && h != INVALID_HANDLE_VALUE) RegCloseKey(h);
  }
};

// The printer's record of a level, or null.
std::unique_ptr<BYTE[]> PrinterInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  if (!printer) return nullptr;
  // The first call has no buffer and is expected to fail; it only delivers the size. The strings
  // of the record point into the same block, so they live only as long as the returned pointer.
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (!needed) return nullptr;
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[needed]());
  if (!info || !GetPrinterW(printer, level, info.get(), needed, &needed)) return nullptr;
  return info;
}

// Cuts the text to N - 1 characters and zero-fills the rest, so the field is always terminated. A
// null text empties it.
template <size_t N>
void PutText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  if (text) std::memcpy(field, text, strnlen(text, N - 1));
}

// Records differ in length, so the step is the record's own dwSize. Callers test dwSize for zero
// first, since a zero step would never advance.
template <class T>
const T* NextRecord(const T* r) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(r) + r->h.dwSize);
}

// The physical trays of the capability record, in order: every tray but the
// automatic selection.
template <class Visit>
void ForEachPhysicalTray(const CmnDevCap* cap, Visit visit) {
  if (!cap || !cap->pInTray) return;
  bool haveAuto = false;
  LONG autoValue = 0;
  // The first pass only learns the value of the automatic tray. The second can then skip each
  // record with that value, wherever it stands and whatever its keyword.
  for (const DevCapInTray* t = cap->pInTray; t->h.dwSize && t->h.szKeyword[0]; t = NextRecord(t))
    if (strncmp(t->h.szKeyword, "InTrayAuto", sizeof t->h.szKeyword) == 0) {
      haveAuto = true;
      autoValue = t->h.nValue;
      break;
    }
  int j = 0;
  for (const DevCapInTray* t = cap->pInTray; t->h.dwSize && t->h.szKeyword[0]; t = NextRecord(t)) {
    if (haveAuto && t->h.nValue == autoValue) continue;
    // Skipped records use up no index. With InTrayAuto at value 7 and trays of values 7, 1 and 2,
    // the visitor gets index 0 for value 1 and index 1 for value 2.
    visit(j++, *t);
  }
}

// Uses the same walk as ListTrayNames, so an array of this size has one item for each index that
// function visits.
int PhysicalTrayCount(const CmnDevCap* cap) {
  int n = 0;
  ForEachPhysicalTray(cap, [&](int, const DevCapInTray&) { ++n; });
  return n;
}

// Counts up to the entry with an empty keyword; a null table gives 0. Entries here have a fixed
// size, unlike the option records they point to.
int OptionEntryCount(const DeviceOptionEntry* table) {
  int n = 0;
  while (table && table[n].head.keyword[0]) ++n;
  return n;
}

// The trays' keywords into the items and, for the first 10, keyword and
// value into the tray records.
void ListTrayNames(const CmnDevCap* cap, DevOption* options, TrayStatusItem* items, int count) {
  ForEachPhysicalTray(cap, [&](int j, const DevCapInTray& t) {
    char keyword[32] = {};
    // At most 31 bytes are taken into the zeroed 32-byte buffer, so the keyword is terminated even
    // if the record's field is full.
    std::memcpy(keyword, t.h.szKeyword, strnlen(t.h.szKeyword, 31));
    if (j < count) PutText(items[j].tray, keyword);
    if (j < kDevTrayMediaSlots) {
      PutText(options->TrayMedia[j].szKeyword, keyword);
      options->TrayMedia[j].nValue = t.h.nValue;
    }
  });
}

// `count` must come from OptionEntryCount for the same table, as the end mark is not looked for
// here. Item i belongs to table entry i, which MapOptions relies on.
void ListOptionNames(const DeviceOptionEntry* table, MibOptionItem* items, int count) {
  for (int i = 0; i < count; ++i) {
    char keyword[32] = {};
    std::memcpy(keyword, table[i].head.keyword, strnlen(table[i].head.keyword, 31));
    PutText(items[i].name, keyword);
  }
}

// Null means either that nothing was asked for or that memory ran out, so callers check the count
// as well. The items start zeroed, which makes an unanswered field read as empty. Free them with
// GlobalFree.
template <class T>
T* NewItems(int count) {
  if (count <= 0) return nullptr;
  return static_cast<T*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, SIZE_T(count) * sizeof(T)));
}

// The answers of the option items into the value indices.
bool MapOptions(const DeviceOptionEntry* table, const MibOptionItem* items, int count, DevOption* work) {
  bool changed = false;
  for (int i = 0; i < count && i < kDevOptionChoices; ++i) {
    // One byte longer than the field, because an answer may fill all 32 bytes without a
    // terminator.
    char answer[33] = {};
    std::memcpy(answer, items[i].value, strnlen(items[i].value, 32));
    if (!answer[0]) continue;
    const OptionRecord* v = table[i].list;
    // The choice is the position in the list, not a value held in the record. If the answer equals
    // the third keyword, regardless of case, the choice becomes 2. An empty or unknown answer
    // keeps the old choice.
    for (LONG j = 0; v && v->keyword[0]; ++j, v = reinterpret_cast<const OptionRecord*>(
                                                   reinterpret_cast<const uint8_t*>(v) + v->size)) {
      if (!Keyword_EqualsNoCaseN(v->keyword, answer, 32)) continue;
      if (work->nOptionChoice[i] != j) {
        work->nOptionChoice[i] = j;
        changed = true;
      }
      break;
    }
  }
  return changed;
}

// The answers of the tray items into the tray records.
bool MapTrays(const MediaTypeLists* lists, const TrayStatusItem* items, int count, DevOption* work) {
  // True as soon as one answer is recognized, even if the record already held that value.
  // MapOptions, in contrast, reports only real changes.
  bool mapped = false;
  for (int i = 0; i < count && i < kDevTrayMediaSlots; ++i) {
    DevTrayMedia& r = work->TrayMedia[i];
    const TrayStatusItem& t = items[i];
    LONG v = 0;
    struct Field {
      const MediaTypeListItem* list;
      const char* answer;
      SHORT* out;
    } fields[] = {{lists->sizes, t.size, &r.nMediaSize},       {lists->orientations, t.orientation, &r.nMediaOrient},
                  {lists->types, t.type, &r.nMediaType},        {lists->weights, t.weight, &r.nMediaWeight},
                  {lists->colors, t.colour, &r.nMediaColor}};
    // Fields are looked up independently: an empty or unknown answer leaves that one field as it
    // was, while the others are still taken.
    for (const Field& f : fields) {
      char answer[33] = {};
      std::memcpy(answer, f.answer, strnlen(f.answer, 32));
      if (DevCom_FindMediaValue(f.list, answer, &v)) {
        *f.out = static_cast<SHORT>(v);
        mapped = true;
      }
    }
    char hole[33] = {};
    std::memcpy(hole, t.hole, strnlen(t.hole, 32));
    if (DevCom_FindMediaValue(lists->prePunched, hole, &v)) {
      r.byMediaHole = static_cast<BYTE>(v);
      mapped = true;
    }
  }
  return mapped;
}

// The number of custom slots. It also bounds the media values in SetCustomMediaTexts: 1001 to 1020
// for the names and 1021 to 1040 for the second side.
constexpr int kEntryPapers = 20;

// Writes at most units - 1 units into the zeroed field, so the text stays terminated. The name
// goes first and the suffix takes what room is left, so a long name can cut the suffix short.
void PutDisplay(WCHAR* display, size_t units, const char16_t* name, size_t nameChars, const char16_t* suffix) {
  std::memset(display, 0, units * sizeof(WCHAR));
  size_t n = 0;
  for (; n < nameChars && n + 1 < units && name[n]; ++n) display[n] = name[n];
  for (size_t i = 0; suffix && suffix[i] && n + 1 < units; ++i) display[n++] = suffix[i];
}

// The media texts of custom slot k: its name, and its name with the
// second-side suffix; empty for an empty name.
void SetCustomMediaTexts(CmnDevCap* cap, int k, const char16_t* name) {
  const ModelContext* ctx = Ctx_Current();
  const char16_t* suffix = ctx && ctx->secondNameSuffix[0] ? ctx->secondNameSuffix : u"(Side2)";
  constexpr size_t kUnits = sizeof(DevCapMediaType::szDisplay) / sizeof(WCHAR);
  for (DevCapMediaType* m = cap->pMediaType2; m && m->h.dwSize && m->h.szKeyword[0];
       m = reinterpret_cast<DevCapMediaType*>(reinterpret_cast<uint8_t*>(m) + m->h.dwSize)) {
    // Slot 0 is shown by the media types 1001 and 1021, slot 19 by 1020 and 1040. The texts are
    // written straight into the capability record, not into a working copy.
    if (m->h.nValue == 1001 + k) PutDisplay(m->szDisplay, kUnits, name, name[0] ? 32 : 0, nullptr);
    else if (m->h.nValue == 1021 + k) PutDisplay(m->szDisplay, kUnits, name, 32, name[0] ? suffix : nullptr);
  }
}

// Asks the device's registered papers and names the custom slots after
// them.  Slots beyond the papers the device now registers are emptied, so
// no name of an earlier query stays.
void TakeCustomPapers(EntryPaperFn entryPapers, uint32_t bits, const char* address, const char* community,
                      HANDLE printer, const DeviceQueryCache* cache, int customPaperArg, CmnDevCap* cap,
                      DevOption* work) {
  int32_t* groupStatus = cache ? cache->groupStatus : nullptr;
  const bool asked = bits & kReqCustomPapers;
  // Without group states the papers are fetched only on request. With them they are fetched on
  // request or whenever the cache is not in use.
  if (!groupStatus && !asked) return;
  if (groupStatus && cache->useCache && !asked) return;
  std::unique_ptr<EntryPaperItem[]> answer(new (std::nothrow) EntryPaperItem[kEntryPapers]());
  if (!answer) return;
  int count = kEntryPapers;
  int ok;
  // Three ways to ask: plainly, without printer or group states; with both; or, when the cache is
  // in use, also with the papers and the count that the main query already delivered.
  if (!groupStatus) ok = entryPapers(address, &count, answer.get(), community, nullptr, nullptr, nullptr, 0);
  else if (!cache->useCache)
    ok = entryPapers(address, &count, answer.get(), community, printer, groupStatus, nullptr, 0);
  else
    ok = entryPapers(address, &count, answer.get(), community, printer, groupStatus,
                     static_cast<const vx::bdc::EntryPaperEntry*>(cache->customPapers), customPaperArg);
  // A failed paper query is not reported; slots and texts keep what they had.
  if (!ok) return;
  if (count < 0) count = 0;
  if (count > kEntryPapers) count = kEntryPapers;
  if (cap->pMediaType2) {
    for (int k = 0; k < kEntryPapers; ++k) {
      const EntryPaperItem& e = answer[k];
      char keyword[129] = {};
      std::memcpy(keyword, e.media, strnlen(e.media, 128));
      CustomMediaSlot& slot = work->CustomMedia[k];
      if (k >= count) {
        std::memset(&slot, 0, sizeof slot);
        continue;
      }
      // A paper without a media keyword leaves its slot unchanged, unlike a slot beyond the count,
      // which is cleared above.
      if (!keyword[0]) continue;
      for (const DevCapMediaType* m = cap->pMediaType2; m->h.dwSize && m->h.szKeyword[0]; m = NextRecord(m)) {
        // The comparison stops at the width of the field, so the length test refuses a keyword of
        // more than 32 characters that agrees only in its leading part.
        if (strncmp(m->h.szKeyword, keyword, sizeof m->h.szKeyword) != 0 || strlen(keyword) > 32) continue;
        slot.wMediaValue = static_cast<SHORT>(m->h.nValue);
        std::memset(slot.szName, 0, sizeof slot.szName);
        for (size_t n = 0; n < 127 && e.name[n]; ++n) slot.szName[n] = e.name[n];
        break;
      }
    }
  }
  // Runs after all slots are settled. Emptied slots are included so that their old texts are
  // cleared; a slot within the count but without a name keeps its text.
  for (int k = 0; k < kEntryPapers; ++k)
    if (k >= count || work->CustomMedia[k].szName[0]) SetCustomMediaTexts(cap, k, work->CustomMedia[k].szName);
}

}  // namespace

namespace {
// A module set here takes precedence over the one the model loader supplies. It is atomic so that
// one thread can set it while another reads it.
std::atomic<HMODULE> g_ownDeviceModule{nullptr};
}  // namespace

HMODULE Get_DDProcModule() {
  if (HMODULE own = g_ownDeviceModule.load()) return own;
  return ModelLoad_DeviceModule().module;
}

// Passing null restores the model loader's module. Only the handle is stored: no reference is
// taken, so the module must stay loaded while it is set.
void DevCom_SetOwnDeviceModule(HMODULE module) { g_ownDeviceModule.store(module); }

// ---------------------------------------------------------------------------
// USB printing ports.

int DevCom_IsUsbPrinterPort(const WCHAR* portName) {
  if (!portName || !portName[0]) return 0;
  // Lists the devices of all setup classes. Without DIGCF_PRESENT this includes devices that are
  // installed but not connected, so a match does not mean the printer is plugged in.
  HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) return 0;
  int found = 0;
  SP_DEVINFO_DATA data{};
  // SetupDiEnumDeviceInfo fails unless the structure size is set beforehand.
  data.cbSize = sizeof data;
  for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(set, i, &data); ++i) {
    DWORD size = 64, type = 0;
    std::unique_ptr<BYTE[]> name;
    BOOL ok = FALSE;
    for (int tries = 0; tries < 8; ++tries) {
      // The buffer is zeroed and one character longer than the size passed on, so the name is
      // terminated even if the property was stored without a terminator.
      name.reset(new BYTE[size + sizeof(WCHAR)]());
      DWORD need = 0;
      ok = SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_ENUMERATOR_NAME, &type, name.get(), size, &need);
      // Retries only when the buffer was too small and a larger size is known. Success, another
      // error or a size that does not grow ends the attempts.
      if (ok || GetLastError() != ERROR_INSUFFICIENT_BUFFER || need <= size) break;
      size = need;
    }
    if (!ok || lstrcmpiW(reinterpret_cast<LPCWSTR>(name.get()), u"USBPRINT") != 0) continue;
    // Declared inside the loop so that each device's key is closed before the next device, also on
    // `continue`.
    Key key;
    key.h = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key.h == INVALID_HANDLE_VALUE) continue;
    for (DWORD v = 0; !found; ++v) {
      WCHAR valueName[64];
      DWORD nameChars = 64, valueType = 0;
      WCHAR port[261] = {};
      // 520 bytes are 260 characters, while the array has 261. The last one stays zero and
      // terminates a string stored without an end mark.
      DWORD bytes = 520;
      const LSTATUS r = RegEnumValueW(key.h, v, valueName, &nameChars, nullptr, &valueType,
                                      reinterpret_cast<BYTE*>(port), &bytes);
      if (r == ERROR_NO_MORE_ITEMS) break;
      if (r != ERROR_SUCCESS) continue;
      if (lstrcmpiW(valueName, u"PortName") != 0 || valueType != REG_SZ) continue;
      // The whole port name must match, ignoring case. A hit ends both loops, and the device list
      // is still released below.
      found = lstrcmpiW(port, portName) == 0;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

int DevCom_IsUsbPrinter(HANDLE printer) {
  std::unique_ptr<BYTE[]> info = PrinterInfo(printer, 5);
  return info ? DevCom_IsUsbPrinterPort(reinterpret_cast<const PRINTER_INFO_5W*>(info.get())->pPortName) : 0;
}

int DevCom_GetPrinterState(HANDLE printer, DWORD* status, DWORD* attributes, int* jobsQueued) {
  std::unique_ptr<BYTE[]> info = PrinterInfo(printer, 2);
  if (!info) return 0;
  // Each output may be null. `jobsQueued` receives 1 or 0, not the number of jobs. If the record
  // cannot be read, the function returns 0 and leaves the outputs alone.
  const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
  if (status) *status = p2->Status;
  if (attributes) *attributes = p2->Attributes;
  if (jobsQueued) *jobsQueued = p2->cJobs > 0 ? 1 : 0;
  return 1;
}

// ---------------------------------------------------------------------------
// The device's address.

int DevCom_GetDeviceAddress(int usbCheck, HMODULE ddModule, const WCHAR* printerName, const DevOption* devOption,
                            int* isUsb, char* address, DWORD addressSize) {
  if (!ddModule || !printerName || !devOption) return kAddrMissingArgument;
  auto getAddress = Bind<GetIpAddressFn>(ddModule, "DDProc_GetPrinterIPAddress");
  if (!getAddress) return kAddrNoExport;
  Printer printer;
  if (!printer.Open(printerName, false)) return kAddrCannotOpen;
  char found[64] = {};
  DWORD needed = 0;
  // Success with an empty text counts as no address.
  const bool haveAddress = getAddress(printerName, devOption, found, sizeof found, &needed) && found[0];
  if (!haveAddress) found[0] = 0;
  int usb = 0;
  // USB is considered only when the module has no address and the caller allows it. A network
  // address therefore always wins, and the port state below is then not examined.
  if (!haveAddress && usbCheck) usb = DevCom_IsUsbPrinter(printer.h);
  if (!haveAddress && !usb) return kAddrNone;
  int result = kAddrOk;
  DWORD status = 0, attributes = 0;
  int jobs = 0;
  // A state that cannot be read does not stop the query; the result stays kAddrOk. Otherwise the
  // first obstacle found decides the code, and these returns leave `isUsb` and `address`
  // unwritten.
  if (usb && DevCom_GetPrinterState(printer.h, &status, &attributes, &jobs)) {
    if (!(attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)) return kAddrUsbNoBidi;
    if (attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) return kAddrUsbOffline;
    if (status & PRINTER_STATUS_OFFLINE) return kAddrUsbOffline;
    if (status & PRINTER_STATUS_PAUSED) return kAddrUsbPaused;
    if (jobs) {
      // With printed jobs kept in the queue, a nonzero count does not show that the printer is
      // busy. The call then goes on, fills the outputs and answers kAddrUsbJobsKept.
      if (!(attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS)) return kAddrUsbJobs;
      result = kAddrUsbJobsKept;
    }
  }
  if (isUsb) *isUsb = usb;
  if (address && addressSize) {
    std::memset(address, 0, addressSize);
    // Cuts to the caller's buffer and keeps the terminator: a 13-character text in an 8-byte
    // buffer becomes 7 characters. For a USB printer the result is the empty string.
    std::memcpy(address, found, std::min<size_t>(strnlen(found, sizeof found - 1), addressSize - 1));
  }
  return result;
}

// ---------------------------------------------------------------------------
// One device query.

int DevCom_FindMediaValue(const MediaTypeListItem* list, const char* keyword, LONG* value) {
  // Answers the record's own value, not its position as MapOptions does. `value` is written only
  // on a match, and the first matching keyword wins.
  if (!list || !keyword || !keyword[0]) return 0;
  for (const MediaTypeListItem* m = list; m->size && m->keyword[0];
       m = reinterpret_cast<const MediaTypeListItem*>(reinterpret_cast<const uint8_t*>(m) + m->size)) {
    if (!Keyword_EqualsNoCaseN(m->keyword, keyword, sizeof m->keyword)) continue;
    if (value) *value = m->value;
    return 1;
  }
  return 0;
}

int DevCom_QueryDeviceOptions(uint32_t requestBits, int skipModelCheck, int isUsb, const char* address,
                              HMODULE ddModule, const WCHAR* printerName, int askOptions, int askTrays,
                              CmnDevCap* capability, const DeviceOptionEntry* deviceOptionTable,
                              const MediaTypeLists* trayMediaLists, DevOption* devOption, int* changed,
                              int* trayMapped, const char* community, const DeviceQueryCache* cache) {
  if (!ddModule || !printerName || !capability || !devOption || (askOptions && !deviceOptionTable) ||
      (askTrays && !trayMediaLists))
    return kQueryMissingArgument;
  // All ten exports are bound before anything is asked, whichever connection is used. A module
  // lacking just one is refused as a whole.
  const auto usbStatus = Bind<UsbStatusFn>(ddModule, "DDProc_GetPrinterStatus_USB");
  const auto usbDelete = Bind<UsbDeleteFn>(ddModule, "DDProc_DeletePrinterStatus_USB");
  const auto usbModel = Bind<UsbModelFn>(ddModule, "DDProc_IsSupportModel_USB");
  const auto isEnable = Bind<IsEnableFn>(ddModule, "DDProc_IsEnableBdcLib");
  const auto usbOptions = Bind<UsbOptionsFn>(ddModule, "DDProc_OptionRequest_USB");
  const auto usbTrays = Bind<UsbTraysFn>(ddModule, "DDProc_InputTrayStatus_USB");
  const auto mib2 = Bind<Mib2Fn>(ddModule, "DDProc_GetPrinterInfo_MIB2");
  const auto accessOk = Bind<AccessFn>(ddModule, "MIB_IsAccessOK");
  const auto entryPapers = Bind<EntryPaperFn>(ddModule, "DDProc_EntryPaperNameStatus");
  const auto groupCount = Bind<GroupCountFn>(ddModule, "DDProc_BdcGroupTableCnt");
  if (!usbStatus || !usbDelete || !usbModel || !isEnable || !usbOptions || !usbTrays || !mib2 || !accessOk ||
      !entryPapers || !groupCount)
    return kQueryNoExport;
  Printer printer;
  if (!printer.Open(printerName, true)) return kQueryCannotOpen;

  // The answers go into a copy that is written back only at the end, so a query that fails on the
  // way leaves the caller's DevOption as it was.
  std::unique_ptr<DevOption> work(new (std::nothrow) DevOption);
  if (!work) return kQueryNoMemory;
  std::memcpy(work.get(), devOption, sizeof(DevOption));
  if (!isUsb && !accessOk(address, community)) return kQueryRefused;

  // Releases both item arrays on every return below.
  struct Items {
    MibOptionItem* options = nullptr;
    TrayStatusItem* trays = nullptr;
    ~Items() {
      if (options) GlobalFree(options);
      if (trays) GlobalFree(trays);
    }
  } items;
  int optionCount = 0, trayCount = 0;
  if (askOptions) {
    optionCount = OptionEntryCount(deviceOptionTable);
    items.options = NewItems<MibOptionItem>(optionCount);
    // A null array is an error only if there was something to ask; an empty table simply asks
    // nothing.
    if (optionCount && !items.options) return kQueryNoMemory;
    ListOptionNames(deviceOptionTable, items.options, optionCount);
  }
  if (askTrays) {
    trayCount = PhysicalTrayCount(capability);
    items.trays = NewItems<TrayStatusItem>(trayCount);
    if (trayCount && !items.trays) return kQueryNoMemory;
    // Puts the tray keywords and values into the working copy as well, so they reach the caller
    // after a successful query even if no tray answer is recognized.
    ListTrayNames(capability, work.get(), items.trays, trayCount);
  }

  int customPaperArg = 0;
  if (isUsb) {
    // Hands the status block back to the module that made it, on success and on failure, while the
    // printer handle is still open.
    struct Block {
      void* p = nullptr;
      UsbDeleteFn del = nullptr;
      ~Block() {
        if (p) del(p);
      }
    } block;
    block.del = usbDelete;
    block.p = usbStatus(printer.h);
    if (!block.p) return kQueryRefused;
    if (!usbModel(printer.h, block.p)) return kQueryNotThisModel;
    // Zero items are not sent: the module is called only for the lists that hold something.
    if (optionCount && !usbOptions(printer.h, block.p, UINT(optionCount), items.options))
      return kQueryUsbOptionsFailed;
    if (trayCount && !usbTrays(printer.h, block.p, UINT(trayCount), items.trays)) return kQueryUsbTraysFailed;
  } else {
    if (!isEnable()) return kQueryNoLibrary;
    int found = 0, libraryError = 0;
    unsigned paperCount = 0;
    const BOOL ok =
        mib2(int(requestBits), skipModelCheck, address, &found, optionCount, items.options, trayCount, items.trays,
             community, &libraryError, printer.h, cache ? cache->groupStatus : nullptr,
             cache ? cache->interfaceVersionCode : 0, cache ? cache->useCache : 0, cache ? cache->config : nullptr,
             cache ? cache->auth : nullptr, cache ? cache->encryption : nullptr,
             cache ? cache->customPapers : nullptr, &paperCount);
    // A negative library error means that communication failed; any other failure counts as
    // refused. A successful call must also have found a matching model, which the next line
    // checks.
    if (!ok) return libraryError < 0 ? kQueryCommunicationFailed : kQueryRefused;
    if (!found) return kQueryNotThisModel;
    customPaperArg = int(paperCount);
  }

  const bool optionChanged = optionCount && MapOptions(deviceOptionTable, items.options, optionCount, work.get());
  const bool mapped = trayCount && MapTrays(trayMediaLists, items.trays, trayCount, work.get());
  // Custom papers belong to the tray query and only to models that support custom media. Their
  // failure does not fail the query, but their texts go directly into `capability`.
  if (askTrays && capability->bCapCustomMediaType)
    TakeCustomPapers(entryPapers, requestBits, address, community, printer.h, cache, customPaperArg, capability,
                     work.get());
  // Covers the option choices only; tray answers are reported through `trayMapped`.
  if (changed) *changed = optionChanged ? 1 : 0;
  if (trayMapped) *trayMapped = mapped ? 1 : 0;
  std::memcpy(devOption, work.get(), sizeof(DevOption));
  return kQueryOk;
}

// ---------------------------------------------------------------------------
// Wake-up.

void DevCom_SendWakeOnLan(HMODULE ddModule, const char* address, const char* community, const char* macText) {
  // Nothing is reported back: a missing argument, export or access simply means that no request is
  // sent. The MAC text is not checked here but handed on as it is, even when null.
  if (!ddModule || !address || !community) return;
  const auto isEnable = Bind<IsEnableFn>(ddModule, "DDProc_IsEnableBdcLib");
  const auto send = Bind<SendWolFn>(ddModule, "DDProc_SendWOL");
  const auto accessOk = Bind<AccessFn>(ddModule, "MIB_IsAccessOK");
  if (!isEnable || !send || !accessOk) return;
  // Access is tested before the library, and the wake-up is sent only if both agree.
  if (accessOk(address, community) && isEnable()) send(address, community, macText);
}

void DevCom_GetNetWakeup(HMODULE ddModule, const char* address, const char* community) {
  if (!ddModule || !address || !community) return;
  const auto isEnable = Bind<IsEnableFn>(ddModule, "DDProc_IsEnableBdcLib");
  const auto wakeup = Bind<NetWakeupFn>(ddModule, "DDProc_GetDevNetWakeup");
  const auto accessOk = Bind<AccessFn>(ddModule, "MIB_IsAccessOK");
  if (!isEnable || !wakeup || !accessOk) return;
  // The same two conditions as in DevCom_SendWakeOnLan guard this call.
  if (accessOk(address, community) && isEnable()) wakeup(address, community);
}

// ---------------------------------------------------------------------------
// Printer data by printer name.

int DevCom_SetPrinterDWordByName(const WCHAR* printerName, const WCHAR* valueName, DWORD value) {
  Printer p;
  if (!printerName || !valueName) return 0;
  // Opens with full access and without the fallback of Printer::Open, because a handle with
  // default access would not do for writing. The handle goes into `p`, which closes it.
  PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &p.h, &d)) return 0;
  return DevCom_SetPrinterDWord(p.h, valueName, value);
}

DWORD DevCom_GetPrinterDWordByName(const WCHAR* printerName, const WCHAR* valueName) {
  Printer p;
  DWORD value = 0;
  if (!printerName || !valueName || !p.Open(printerName, true)) return 0;
  // 0 stands both for a stored 0 and for a value that could not be read, so callers cannot tell
  // the two apart here.
  return DevCom_GetPrinterDWord(p.h, valueName, &value) ? value : 0;
}

int DevCom_SetWakeOnCall(const WCHAR* printerName, DWORD tick) {
  return DevCom_SetPrinterDWordByName(printerName, u"WakeOnCall", tick);
}
DWORD DevCom_GetWakeOnCall(const WCHAR* printerName) { return DevCom_GetPrinterDWordByName(printerName, u"WakeOnCall"); }
int DevCom_SetWakeUpDevice(const WCHAR* printerName, DWORD value) {
  return DevCom_SetPrinterDWordByName(printerName, u"WakeUpDevice", value);
}

// Tells whether the value exists and is a proper flag, not whether it is set: stored 0 and 1 both
// answer 1, while 2 or a missing value answers 0.
int DevCom_HasPrinterFlag(const WCHAR* printerName, const WCHAR* valueName) {
  Printer p;
  DWORD value = 0;
  if (!printerName || !valueName || !p.Open(printerName, true)) return 0;
  return DevCom_GetPrinterDWord(p.h, valueName, &value) && value <= 1 ? 1 : 0;
}

int DevCom_SetNoPassWord(const WCHAR* printerName, DWORD value) {
  // Only 0 and 1 are accepted; anything larger is refused before the printer is opened.
  if (!printerName || value > 1) return 0;
  return DevCom_SetPrinterDWordByName(printerName, u"NoPassWord", value);
}

DWORD DevCom_GetNoPassWord(const WCHAR* printerName) {
  const DWORD v = DevCom_GetPrinterDWordByName(printerName, u"NoPassWord");
  // A stored value above 1 reads as 0, the same as a missing one.
  return v <= 1 ? v : 0;
}

// ---------------------------------------------------------------------------
// The option-info buffer.

void DevCom_InitOptionInfo(OptionInfoBuffer* buffer) {
  // Resets the fields without freeing anything, so it is meant for a new buffer. One that already
  // holds blocks goes through DevCom_FreeOptionInfo instead.
  if (buffer) *buffer = OptionInfoBuffer{};
}

int DevCom_PrepareOptionInfo(OptionInfoBuffer* buffer, DevOption* devOption, const CmnDevCap* capability,
                             const DeviceOptionEntry* deviceOptionTable) {
  // The option and tray arrays are assigned without releasing earlier ones, so the buffer must be
  // freshly initialized or freed. After a result of 0 it may hold some blocks, which
  // DevCom_FreeOptionInfo releases.
  if (!buffer || !devOption) return 0;
  const int options = OptionEntryCount(deviceOptionTable);
  if (options) {
    buffer->options = NewItems<MibOptionItem>(options);
    if (!buffer->options) return 0;
    // The count is set only after the allocation succeeded, so it never promises items that are
    // not there.
    buffer->optionCount = options;
    ListOptionNames(deviceOptionTable, buffer->options, options);
  }
  // Limited to the 10 tray records of DevOption: a model with 12 physical trays gets 10 items
  // here.
  const int trays = std::min(PhysicalTrayCount(capability), kDevTrayMediaSlots);
  if (trays) {
    buffer->trays = NewItems<TrayStatusItem>(trays);
    if (!buffer->trays) return 0;
    buffer->trayCount = trays;
    ListTrayNames(capability, devOption, buffer->trays, trays);
  }
  // Unlike the arrays, an existing extra block is kept and reused with its contents.
  if (!buffer->extra) {
    buffer->extra = static_cast<char*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 64));
    if (!buffer->extra) return 0;
  }
  return 1;
}

void DevCom_FreeOptionInfo(OptionInfoBuffer* buffer) {
  if (!buffer) return;
  if (buffer->options) GlobalFree(buffer->options);
  if (buffer->trays) GlobalFree(buffer->trays);
  if (buffer->extra) GlobalFree(buffer->extra);
  // Clearing pointers and counts makes a second call harmless and leaves the buffer ready for
  // DevCom_PrepareOptionInfo.
  buffer->options = nullptr;
  buffer->trays = nullptr;
  buffer->extra = nullptr;
  buffer->optionCount = 0;
  buffer->trayCount = 0;
}

void DevCom_ClearOptionInfo(OptionInfoBuffer* buffer) { DevCom_FreeOptionInfo(buffer); }
