// The binding of VORDEX_B.DLL and its query wrappers.  The library is
// loaded only by its full path in the driver's folder, and the system's
// libraries only from the system folder, so no copy that a search order
// finds elsewhere is ever run.
#include "bdc_link.h"

#include <cstring>
#include <iterator>

#include "../system_library.h"
#include "file_damage/file_damage.h"

namespace {

// BdcLink_Bind stores the address of name i in slot i, so this order must match the order of the
// function pointers in BdcBinding. A name added, moved or removed here needs the same change there
// and in kBdcEntryPoints.
const char* const kNames[kBdcEntryPoints] = {
    "BdcGetLibVersion",         "BdcGetDevIpAddress",         "BdcGetDevCommInfo",
    "BdcGetDevName",            "BdcGetDevNameEx",            "BdcGetDevMemoryCapacity",
    "BdcGetDevFirmwareVersion", "BdcGetDevOptionInfo",        "BdcGetDevInputTrayInfo",
    "BdcGetDevInputTrayInfoEx", "BdcGetDevOutputTrayInfo",    "BdcGetDevMediaPathInfo",
    "BdcGetDevFinisherInfo",    "BdcGetDevStatus",            "BdcBeginDevEventNotify",
    "BdcEndDevEventNotify",     "BdcBeginNotifyPrint",        "BdcGetDevJobHistoryList",
    "BdcEndNotifyPrint",        "BdcBeginNotifyJobCompletion", "BdcGetReceiveAddress",
    "BdcEndNotifyJobCompletion", "BdcGetDevCommInfoEx",       "BdcGetDevNameEx2",
    "BdcGetDevMemoryCapacity2", "BdcGetDevOptionInfo2",       "BdcGetDevInputTrayInfoEx2",
    "BdcGetDevMediaPathInfo2",  "BdcGetDevFinisherInfo2",     "BdcGetDevRenewalInfo",
    "BdcGetDevRelvaneConf",     "BdcGetDevAuthCapability",    "BdcGetDevAuthCapabilityEx",
    "BdcGetDevEncryptionSetting", "BdcGetDevEntryPaperName2", "BdcGetDevNetGeneralInfo",
    "BdcSendWOL",               "BdcGetDevOptionalFunction",  "BdcGetDevNetWakeup",
    "BdcGetAuthCapSimpleLoginEnable",
};

// Treats the function pointers from GetLibVersion on as one array. They must stay adjacent in
// BdcBinding, with no other field between them.
void** Slots(BdcBinding* t) { return reinterpret_cast<void**>(&t->GetLibVersion); }

// Refuses a text that does not fit with its terminator instead of cutting it: a field of 16 bytes
// takes up to 15 characters. On refusal `dst` is left as it was.
template <size_t N>
bool CopyFits(char (&dst)[N], const char* src) {
  const size_t n = strnlen(src, N);
  if (n >= N) return false;
  std::memcpy(dst, src, n);
  dst[n] = 0;
  return true;
}

// Loads a system library from the system folder and frees it at once.
bool SystemLibraryPresent(const char16_t* file) {
  HMODULE m = DD_LoadSystemLibrary(file);
  if (!m) return false;
  FreeLibrary(m);
  return true;
}

// Clearing the whole table drops the pointers into the freed library and makes a second call
// harmless.
void Unbind(BdcBinding* t) {
  if (t->module) FreeLibrary(t->module);
  std::memset(t, 0, sizeof *t);
}

// kMore counts as a failure although it is not negative, so an incomplete answer is not stored as
// a whole one. Other results of zero or more pass.
bool Failed(int r) { return r < 0 || r == vx::bdc::kMore; }

// The common sizing-then-fetch form of the list queries.  `call` runs the
// query with a count, a version and a buffer (null for sizing).
enum class ListRule { Plain, ZeroCountFails, VersionAtLeastRequest, RenewalEmptyFails, OnlyNegativeFails };

// The first call gets a null buffer and reports the count, the second fills a buffer of that many
// entries. The answer is built in `fresh` and moved to `out` only once the fetch has succeeded, so
// a failed query keeps the earlier answer.
template <class Call>
int FetchList(BdcDevice* d, BdcAnswer& out, size_t entrySize, ListRule rule, Call call, bool storeVersion = true,
              uint32_t firstVersion = 0) {
  // The library may change `version` during a call. It starts as the device's request version
  // unless the caller names one.
  uint32_t version = firstVersion ? firstVersion : d->requestVersion;
  uint32_t count = 0;
  int r = call(&count, &version, nullptr);
  // A clean zero count is a valid, empty answer: it is marked held and replaces the old list.
  // Under ZeroCountFails it falls through to the next test and returns 0.
  if (r == 0 && count == 0 && rule != ListRule::ZeroCountFails) {
    out.Clear();
    out.held = true;
    if (storeVersion) d->answerVersion = version;
    return 1;
  }
  // Only a negative result fails here; a positive one, kMore included, is accepted while sizing as
  // long as there is a count.
  if (r < 0 || count == 0) return 0;
  if (rule == ListRule::VersionAtLeastRequest && version < d->requestVersion) return 0;
  // The count comes from the library and decides the allocation, so it is capped before use.
  if (count > kBdcMaxEntries) return 0;
  BdcAnswer fresh;
  fresh.bytes.assign(count * entrySize, 0);
  uint32_t asked = count;
  r = call(&count, &version, fresh.bytes.data());
  // OnlyNegativeFails lets kMore through and keeps the entries that did arrive.
  const bool failed = rule == ListRule::OnlyNegativeFails ? r < 0 : Failed(r);
  if (failed) return 0;
  // The second call may report another count. With room for 5, a reported 7 is cut to 5, and a
  // reported 3 shrinks the buffer to 3 entries.
  if (count > asked) count = asked;  // never more than the buffer held
  fresh.bytes.resize(count * entrySize);
  fresh.count = count;
  fresh.held = true;
  if (rule == ListRule::RenewalEmptyFails) {
    for (uint32_t i = 0; i < count; ++i) {
      // Names and stamps end zero-padded and always terminated.
      auto* e = reinterpret_cast<vx::bdc::RenewalEntry*>(fresh.bytes.data() + i * entrySize);
      // Only these three fields are carried over; any other byte of the entry, padding included,
      // becomes zero.
      vx::bdc::RenewalEntry scratch{};
      scratch.first = e->first;
      std::memcpy(scratch.group, e->group, strnlen(e->group, sizeof e->group - 1));
      std::memcpy(scratch.stamp, e->stamp, strnlen(e->stamp, sizeof e->stamp - 1));
      *e = scratch;
    }
    out = std::move(fresh);
    if (count == 0) return 0;
  } else {
    out = std::move(fresh);
  }
  if (storeVersion) d->answerVersion = version;
  return 1;
}

// Serves the entry points that share the BdcListFn signature; those with an extra argument call
// FetchList themselves. The two member pointers choose the library function and the field of the
// device that takes its answer.
int ListQuery(BdcDevice* d, BdcListFn BdcBinding::*fn, BdcAnswer BdcDevice::*out, size_t entrySize,
              ListRule rule = ListRule::Plain) {
  if (!d) return 0;
  const BdcListFn call = d->binding->*fn;
  return FetchList(d, d->*out, entrySize, rule, [&](uint32_t* count, uint32_t* version, void* buffer) {
    return call(&d->record, count, version, buffer);
  });
}

// For queries that answer with one structure. `out`, `has` and the answer version change only on
// success, so after a failure `has` may still be true for an earlier answer.
template <class Fn, class T>
int FixedQuery(BdcDevice* d, Fn call, T& out, bool& has) {
  if (!d) return 0;
  uint32_t version = d->requestVersion;
  T fresh{};
  const int r = call(&version, &fresh);
  if (Failed(r)) return 0;
  out = fresh;
  has = true;
  d->answerVersion = version;
  return 1;
}

}  // namespace

// The caller owns the returned handle and must free it. The length test also catches a system
// folder too long for the buffer, because GetSystemDirectoryW then returns the size it needs.
HMODULE DD_LoadSystemLibrary(const char16_t* file) {
  WCHAR path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  const size_t len = std::char_traits<char16_t>::length(file);
  if (n == 0 || n + 1 + len >= MAX_PATH) return nullptr;
  path[n] = u'\\';
  std::memcpy(path + n + 1, file, (len + 1) * sizeof(WCHAR));
  return LoadLibraryW(path);
}

// Accepts a folder with or without a closing slash: a folder of 6 characters without one gives 6 +
// 1 + 12 = 19, and so does the same folder with it, 7 + 12. An empty or overlong folder fails
// before `path` is written.
bool BdcLink_LibraryPath(const WCHAR* folder, WCHAR (&path)[MAX_PATH]) {
  static const char16_t kFile[] = u"VORDEX_B.DLL";
  if (!folder) return false;
  size_t n = 0;
  while (n < MAX_PATH && folder[n]) ++n;
  const bool slash = n > 0 && (folder[n - 1] == u'\\' || folder[n - 1] == u'/');
  const size_t total = n + (slash ? 0 : 1) + std::size(kFile) - 1;
  if (n == 0 || total >= MAX_PATH) return false;
  std::memcpy(path, folder, n * sizeof(WCHAR));
  if (!slash) path[n++] = u'\\';
  std::memcpy(path + n, kFile, sizeof kFile);
  return true;
}

// Binding is all or nothing. One missing entry point unloads the library and leaves the table
// zeroed, so after a result of 1 no slot needs a null test. The caller then holds the library
// until Unbind.
int BdcLink_Bind(const WCHAR* path, BdcBinding* table) {
  if (!table) return 0;
  std::memset(table, 0, sizeof *table);
  if (!path) return 0;
  // One that is there but no module is noted; the device goes unasked, as
  // without the library.
  table->module = Damage_LoadModule(path, DamageKind::kWithout);
  if (!table->module) return 0;
  void** slots = Slots(table);
  bool all = true;
  for (int i = 0; i < kBdcEntryPoints; ++i) {
    slots[i] = reinterpret_cast<void*>(GetProcAddress(table->module, kNames[i]));
    all = all && slots[i];
  }
  if (all) return 1;
  Unbind(table);
  return 0;
}

// Makes a trial binding and gives it back, so nothing stays loaded from this check. The test stops
// at the first system library that is absent.
int BdcLink_IsAvailable(const WCHAR* folder) {
  WCHAR path[MAX_PATH];
  if (!BdcLink_LibraryPath(folder, path)) return 0;
  BdcBinding table;
  if (!BdcLink_Bind(path, &table)) return 0;
  bool ok = true;
  for (const char16_t* lib : {u"KERNEL32.DLL", u"WS2_32.DLL", u"WSOCK32.DLL"}) ok = ok && SystemLibraryPresent(lib);
  Unbind(&table);
  return ok ? 1 : 0;
}

// Binding comes last in the condition, so no library is loaded for an address or community that
// does not fit. Deleting is enough on failure, since BdcLink_Bind has already released what it
// loaded. The result goes back through BdcLink_ReleaseDevice.
BdcDevice* BdcLink_CreateDevice(const char* address, const char* community, const WCHAR* folder) {
  if (!address || !folder) return nullptr;
  WCHAR path[MAX_PATH];
  if (!BdcLink_LibraryPath(folder, path)) return nullptr;
  auto* d = new BdcDevice();
  d->binding = new BdcBinding();
  if (!CopyFits(d->address, address) || !CopyFits(d->community, community ? community : "") ||
      !BdcLink_Bind(path, d->binding)) {
    delete d->binding;
    delete d;
    return nullptr;
  }
  // The queries hand this record to the library, so it must be filled before the first of them.
  d->record.constant1 = d->recordConstants[0];
  d->record.constant2 = d->recordConstants[1];
  std::memcpy(d->record.address, d->address, sizeof d->address);
  std::memcpy(d->record.community, d->community, sizeof d->community);
  return d;
}

// Unloads this device's hold on the library and frees its stored answers, so no pointer into
// either may be used afterwards.
int BdcLink_ReleaseDevice(BdcDevice* d) {
  if (!d) return 0;
  if (d->binding) {
    Unbind(d->binding);
    delete d->binding;
  }
  delete d;
  return 1;
}

// Fails only on a negative result; unlike the queries that use Failed, it accepts kMore.
int BdcLink_GetLibVersion(BdcDevice* d) {
  if (!d) return 0;
  uint32_t version = d->requestVersion;
  vx::bdc::LibVersionAnswer fresh{};
  if (d->binding->GetLibVersion(&version, &fresh) < 0) return 0;
  d->libVersion = fresh;
  d->hasLibVersion = true;
  d->answerVersion = version;
  return 1;
}

// Asks with the address and community passed in, not those in the record. `rawResult` is set even
// when the query fails, but not when an argument is null.
int BdcLink_GetCommInfo(BdcDevice* d, const char* address, const char* community, int* rawResult) {
  if (!d || !address || !community) return 0;
  uint32_t version = d->requestVersion;
  vx::bdc::CommAnswer fresh{};
  const int r = d->binding->GetDevCommInfoEx(address, community, &version, &fresh);
  if (rawResult) *rawResult = r;
  if (Failed(r)) return 0;
  d->comm = fresh;
  d->hasComm = true;
  // Later queries pass the record on with this value, so this call affects them when made first.
  d->record.communication = fresh.communication;
  d->answerVersion = version;
  return 1;
}

// The null test is needed here although FixedQuery has one: d->name and d->hasName are taken from
// the device before FixedQuery runs.
int BdcLink_GetName(BdcDevice* d) {
  if (!d) return 0;
  return FixedQuery(
      d, [&](uint32_t* v, auto* b) { return d->binding->GetDevNameEx2(&d->record, 2, v, b); }, d->name, d->hasName);
}

// An empty firmware list counts as a failure and leaves the earlier one in place.
int BdcLink_GetFirmware(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevFirmwareVersion, &BdcDevice::firmware, sizeof(vx::bdc::FirmwareEntry),
                   ListRule::ZeroCountFails);
}
int BdcLink_GetMemory(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevMemoryCapacity2, &BdcDevice::memory, sizeof(vx::bdc::MemoryEntry));
}
// Shares the library function and the `options` field with BdcLink_GetOptionInfo2, but with
// another entry size. The later call replaces the earlier answer, so a reader must step by the
// size that belongs to the last successful call.
int BdcLink_GetOptionInfo1(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevOptionInfo2, &BdcDevice::options, kBdcOptionEntry1);
}
// The larger demand is on the version: an answer older than the request version is refused before
// anything is fetched.
int BdcLink_GetOptionInfo2(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevOptionInfo2, &BdcDevice::options, kBdcOptionEntry2,
                   ListRule::VersionAtLeastRequest);
}
// This entry point takes one more argument than BdcListFn, so it cannot go through ListQuery.
int BdcLink_GetInputTrays(BdcDevice* d) {
  if (!d) return 0;
  return FetchList(d, d->inputTrays, sizeof(vx::bdc::InputTrayEntry), ListRule::Plain,
                   [&](uint32_t* count, uint32_t* version, void* buffer) {
                     return d->binding->GetDevInputTrayInfoEx2(&d->record, count, 2, version, buffer);
                   });
}
int BdcLink_GetOutputTrays(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevOutputTrayInfo, &BdcDevice::outputTrays,
                   sizeof(vx::bdc::OutputTrayEntry));
}
// A single structure kept in the list form, as one entry with a count of 1. It is fetched
// directly, with no sizing call.
int BdcLink_GetMediaPath(BdcDevice* d) {
  if (!d) return 0;
  uint32_t version = d->requestVersion;
  BdcAnswer fresh;
  fresh.bytes.assign(sizeof(vx::bdc::MediaPathAnswer), 0);
  if (Failed(d->binding->GetDevMediaPathInfo2(&d->record, &version,
                                                reinterpret_cast<vx::bdc::MediaPathAnswer*>(fresh.bytes.data())))) return 0;
  fresh.count = 1;
  fresh.held = true;
  d->mediaPath = std::move(fresh);
  d->answerVersion = version;
  return 1;
}
int BdcLink_GetFinisher(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevFinisherInfo2, &BdcDevice::finishers, sizeof(vx::bdc::FinisherEntry));
}
// If the fetch itself yields no entries, the empty list is stored but the result is 0.
int BdcLink_GetRenewalInfo(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevRenewalInfo, &BdcDevice::renewals, sizeof(vx::bdc::RenewalEntry),
                   ListRule::RenewalEmptyFails);
}
// `kind` goes to the library unchanged. One field serves every kind, so it holds the last
// successful answer, whichever kind was asked.
int BdcLink_GetRelvaneConf(BdcDevice* d, int kind) {
  if (!d) return 0;
  return FixedQuery(
      d, [&](uint32_t* v, auto* b) { return d->binding->GetDevRelvaneConf(&d->record, kind, v, b); }, d->relvane,
      d->hasRelvane);
}
int BdcLink_GetAuthCapability(BdcDevice* d) {
  if (!d) return 0;
  return FixedQuery(
      d, [&](uint32_t* v, auto* b) { return d->binding->GetDevAuthCapability(&d->record, v, b); }, d->auth,
      d->hasAuth);
}
int BdcLink_GetEncryptionSetting(BdcDevice* d) {
  if (!d) return 0;
  return FixedQuery(
      d, [&](uint32_t* v, auto* b) { return d->binding->GetDevEncryptionSetting(&d->record, v, b); },
      d->encryption, d->hasEncryption);
}
// Here kMore is no failure, so the stored list may be incomplete.
int BdcLink_GetNetGeneralInfo(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevNetGeneralInfo, &BdcDevice::net, sizeof(vx::bdc::NetGeneralEntry),
                   ListRule::OnlyNegativeFails);
}
int BdcLink_GetOptionalFunctions(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevOptionalFunction, &BdcDevice::optionalFunctions,
                   sizeof(vx::bdc::OptionalFunctionEntry), ListRule::OnlyNegativeFails);
}
// Asks with version 1 whatever the device's request version is, and leaves answerVersion alone so
// that it still tells of the other queries.
int BdcLink_GetSimpleLoginEnable(BdcDevice* d) {
  if (!d) return 0;
  return FetchList(
      d, d->simpleLogin, sizeof(vx::bdc::SimpleLoginEntry), ListRule::Plain,
      [&](uint32_t* count, uint32_t* version, void* buffer) {
        return d->binding->GetAuthCapSimpleLoginEnable(&d->record, count, 1, version, buffer);
      },
      false, 1);
}
int BdcLink_GetEntryPaperNames(BdcDevice* d) {
  return ListQuery(d, &BdcBinding::GetDevEntryPaperName2, &BdcDevice::entryPapers,
                   sizeof(vx::bdc::EntryPaperEntry));
}
