// The device-information queries through the bidirectional library.
#include "bdc_query.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "bdc_map.h"
#include "bdc_renewal.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/caches/devinfo_cache.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"
#include "winspool.h"

using namespace vx::bdc;

namespace {

// Runs the device queries from the argument check to the mapped keywords. A query with a printer
// and a status array goes through the stored answers; any other asks the device directly. Both
// ways fetch library version, communication data and name first, classify the model from the name,
// and go on to the remaining answers only for a supported model. The version must precede the
// options because it tells their entry format, and the renewal step must precede the cached kinds
// because its status decides which of them bypass the cache. Mapping comes last, when the device
// object holds everything.
struct DeviceDeleter {
  void operator()(BdcDevice* d) const { BdcLink_ReleaseDevice(d); }
};
using DevicePtr = std::unique_ptr<BdcDevice, DeviceDeleter>;

DevicePtr MakeDevice(const char* address, const char* community) {
  // No community is built in: without one the device is not asked.
  if (!community || !community[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  WCHAR folder[MAX_PATH];
  // The folder of this module is where the library is loaded from; without it no device object is
  // made.
  if (!BdcQuery_ModuleFolder(folder)) return nullptr;
  return DevicePtr(BdcLink_CreateDevice(address, community, folder));
}

// Without a model context or its capabilities the plain tables are used.
bool MergedTables() {
  const ModelContext* ctx = Ctx_Current();
  return ctx && ctx->devCap && ctx->devCap->bCapDDPROC_MIBMerge != 0;
}

// The printer's cache: its vendor, printer and driver names.
struct CacheKey {
  WCHAR vendor[256] = {};
  WCHAR printer[260] = {};
  WCHAR driver[260] = {};
  // The driver name decides the result; without a model context the vendor part stays empty. The
  // vendor name is copied as a whole field and therefore terminated by hand.
  bool Read(HANDLE h) {
    if (const ModelContext* ctx = Ctx_Current()) std::memcpy(vendor, ctx->vendorKeyName, sizeof vendor);
    vendor[255] = 0;
    Cmn_GetPrinterName(h, printer, 260);
    return Cmn_GetDriverName(h, driver, 260) != 0 && driver[0];
  }
};

// Merges the device's renewal records with the stored ones, tells each
// group's status and stores the merged records.  False when the device gave
// no records.
bool RenewalStep(const CacheKey& key, BdcDevice* d, bool variantA, int32_t status[kRenewalGroups]) {
  // An empty answer counts as none. The status array is then left as the caller filled it, and the
  // stored records are not touched.
  if (!BdcLink_GetRenewalInfo(d) || d->renewals.count == 0) return false;
  RenewalRecord stored[kRenewalGroups];
  const bool haveStored = DevInfo_GetRenewalRecords(key.vendor, key.printer, key.driver, stored);
  RenewalRecord merged[kRenewalGroups];
  BdcRenewal_Merge(d->renewals.As<RenewalEntry>(), d->renewals.count, haveStored ? stored : nullptr, variantA,
                   status, merged);
  // The merged records become the stored side of the next call's comparison.
  DevInfo_WriteRenewalInfo(key.vendor, key.printer, key.driver, merged);
  return true;
}

// ---- The per-kind cache rule.
enum class Step { Ok, FailedDirect, FailedCached };

// Keeps a reference and pointers, so the key, the device object and the status array must outlive
// it. The status is read anew for each kind, so it has to be final before the first one is asked.
struct Cached {
  const CacheKey& key;
  BdcDevice* d;
  const int32_t* status;

  bool Direct(uint32_t kind) const { return DevInfo_IsGroupToQuery(status, kind); }

  // Gets one answer array by the rule for its kind. A kind to be asked directly goes to the device
  // and is neither read from nor written to the cache here. Any other kind is taken from the
  // cache, or else from the device and then stored. The two failure values tell the caller which
  // way was tried.
  template <class Wrapper>
  Step List(uint32_t kind, BdcAnswer& slot, size_t entrySize, const WCHAR* value, Wrapper wrapper) {
    if (Direct(kind)) return wrapper(d) ? Step::Ok : Step::FailedDirect;
    if (DevInfoList* list = DevInfo_ReadList(key.vendor, key.printer, key.driver, value, kind, entrySize)) {
      // A stored list is taken only into an empty slot and up to the limit for device answers;
      // otherwise the device is asked as if nothing were stored.
      const bool take = !slot.held && list->count <= kBdcMaxEntries;
      if (take) {
        slot.Clear();
        slot.count = static_cast<uint32_t>(list->count);
        // Marked as held even with no entries, so that a stored empty list counts as an answer.
        slot.held = true;
        if (list->count)
          slot.bytes.assign(static_cast<uint8_t*>(list->entries),
                            static_cast<uint8_t*>(list->entries) + list->count * entrySize);
      }
      // The entries were copied above, so the list can go whether or not it was taken.
      DevInfo_FreeList(list);
      if (take) return Step::Ok;
    }
    if (!wrapper(d)) return Step::FailedCached;
    // An empty answer is a success but is not stored, so the next call asks the device again.
    if (slot.count) DevInfo_WriteList(key.vendor, key.printer, key.driver, value, slot.count, slot.bytes.data(), entrySize);
    return Step::Ok;
  }

  // The same rule for an answer of fixed size. The cache keeps the bytes of the structure itself,
  // so a change to its layout changes what is stored.
  template <class T, class Wrapper>
  Step Fixed(uint32_t kind, T& slot, bool& has, const WCHAR* value, Wrapper wrapper) {
    if (Direct(kind)) return wrapper(d) ? Step::Ok : Step::FailedDirect;
    if (void* block = DevInfo_ReadFixed(key.vendor, key.printer, key.driver, value, kind, sizeof(T))) {
      std::memcpy(&slot, block, sizeof(T));
      has = true;
      DevInfo_Free(block);
      return Step::Ok;
    }
    if (!wrapper(d)) return Step::FailedCached;
    DevInfo_WriteFixed(key.vendor, key.printer, key.driver, value, &slot, sizeof(T));
    return Step::Ok;
  }

  // The media path has cache functions of its own, with a block of 8 bytes and no count. It is
  // kept as an array of one entry so that the mapping can read it like the others.
  Step MediaPath() {
    if (Direct(kKindMediaPathInfo)) return BdcLink_GetMediaPath(d) ? Step::Ok : Step::FailedDirect;
    if (void* block = DevInfo_ReadMediaPathInfo(key.vendor, key.printer, key.driver)) {
      const bool take = !d->mediaPath.held;
      if (take) {
        d->mediaPath.bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + 8);
        d->mediaPath.count = 1;
        d->mediaPath.held = true;
      }
      DevInfo_Free(block);
      if (take) return Step::Ok;
    }
    if (!BdcLink_GetMediaPath(d)) return Step::FailedCached;
    DevInfo_WriteMediaPathInfo(key.vendor, key.printer, key.driver, d->mediaPath.bytes.data());
    return Step::Ok;
  }
};

// Gives 0 until the library version has been fetched, so options cannot be had without it.
int OptionFormat(const BdcDevice* d) { return d->hasLibVersion ? static_cast<int>(d->libVersion.optionFormat) : 0; }

int FetchOptions(BdcDevice* d) {
  const int format = OptionFormat(d);
  return format == 2 ? BdcLink_GetOptionInfo2(d) : format == 1 ? BdcLink_GetOptionInfo1(d) : 0;
}

// Class 0 means the identifier matched no row. The merged tables also need the printer's hardware
// id to agree with the device's group, so without a printer handle they never count a model as
// supported.
bool ModelSupported(const BdcMapContext& ctx, HANDLE printer) {
  if (ctx.modelClass == 0) return false;
  if (!ctx.merged) return true;
  const ModelContext* model = Ctx_Current();
  return printer && BdcMap_HardwareIdMatches(printer, model ? model->devCap : nullptr, ctx.modelMask);
}

void MapItems(const BdcQueryArgs& a, const BdcMapContext& ctx, const BdcDevice* d) {
  if (a.options && a.optionCount > 0) {
    const unsigned n = static_cast<unsigned>(a.optionCount);
    // Must run first: it empties every item, and the three mappings below then fill in their own.
    BdcMap_OptionItems(ctx, d, n, a.options);
    // Also stores the wireless address in the printer's data, hence the handle. The held test
    // skips a kind that was asked for but could not be fetched.
    if ((a.bits & kBdcNet) && d->net.held) BdcMap_WlanItems(a.printer, d, n, a.options);
    if ((a.bits & kBdcOptionalFunctions) && d->optionalFunctions.held) BdcMap_MemoryResourceItems(d, n, a.options);
    if ((a.bits & kBdcSimpleLogin) && d->simpleLogin.held) BdcMap_SimpleAuthItems(d, n, a.options);
  }
  if (a.trays && a.trayCount > 0) BdcMap_TrayItems(ctx, d, static_cast<unsigned>(a.trayCount), a.trays);
}

void SetStatus(const BdcQueryArgs& a, int v) {
  if (a.status) *a.status = v;
}

BOOL Uncached(const BdcQueryArgs& a) {
  DevicePtr d = MakeDevice(a.address, a.community);
  if (!d) return FALSE;
  if ((a.bits & kBdcLibVersion) && !BdcLink_GetLibVersion(d.get())) return FALSE;
  if ((a.bits & kBdcComm) && !BdcLink_GetCommInfo(d.get(), d->address, d->community, a.commResult)) return FALSE;
  if ((a.bits & kBdcName) && !BdcLink_GetName(d.get())) return FALSE;
  // Without the name the class stays 0, and the query ends as unsupported unless the caller skips
  // the model check.
  const BdcMapContext ctx = BdcMap_Classify(d.get(), MergedTables());
  const bool supported = a.skipModelCheck || ModelSupported(ctx, a.printer);
  SetStatus(a, supported ? 1 : 0);
  // An unsupported model is not a failure: the call succeeds and only the status value tells.
  if (!supported) return TRUE;
  BdcDevice* dev = d.get();
  // From here on a failed fetch is passed over and merely leaves its items unfilled; the simple
  // login answer below is the exception.
  if (a.bits & kBdcFirmware) BdcLink_GetFirmware(dev);
  if (a.bits & kBdcMemory) BdcLink_GetMemory(dev);
  if (a.bits & kBdcOptions) FetchOptions(dev);
  if (a.bits & kBdcNet) BdcLink_GetNetGeneralInfo(dev);
  if (a.bits & kBdcOptionalFunctions) BdcLink_GetOptionalFunctions(dev);
  if (a.bits & kBdcInputTrays) BdcLink_GetInputTrays(dev);
  if (a.bits & kBdcOutputTrays) BdcLink_GetOutputTrays(dev);
  if (a.bits & kBdcMediaPath) BdcLink_GetMediaPath(dev);
  if (a.bits & kBdcFinisher) BdcLink_GetFinisher(dev);
  if ((a.bits & kBdcSimpleLogin) && !BdcLink_GetSimpleLoginEnable(dev)) return FALSE;
  MapItems(a, ctx, dev);
  return TRUE;
}

BOOL CachedQuery(const BdcQueryArgs& a) {
  const bool variantA = a.variant == 1;
  CacheKey key;
  if (!key.Read(a.printer)) return FALSE;
  DevicePtr owner = MakeDevice(a.address, a.community);
  if (!owner) return FALSE;
  BdcDevice* d = owner.get();
  if ((a.bits & kBdcLibVersion) && !BdcLink_GetLibVersion(d)) return FALSE;
  // These values stay when renewal was not asked for or brought no records; the caller's array is
  // then not written.
  int32_t status[kRenewalGroups] = {2, 2, 2, 2, 2, 2};
  if ((a.bits & kBdcComm) && !BdcLink_GetCommInfo(d, d->address, d->community, a.commResult)) return FALSE;
  if ((a.bits & kBdcRenewal) && RenewalStep(key, d, variantA, status))
    std::memcpy(a.groupStatus, status, sizeof status);
  Cached c{key, d, status};
  // A failure ends the call: always in variant A; in variant B for the
  // strict kinds and for any kind asked of the device directly.
  auto fails = [&](Step s, bool strict) {
    // For example, memory that was missing in the cache and could not be fetched ends variant A,
    // while variant B goes on without it.
    return s != Step::Ok && (variantA || strict || s == Step::FailedDirect);
  };
  // Any failure here ends the call in both variants, as the model cannot be told without the name.
  if ((a.bits & kBdcName) && c.Fixed(kKindName, d->name, d->hasName, u"Name", BdcLink_GetName) != Step::Ok)
    return FALSE;
  const BdcMapContext ctx = BdcMap_Classify(d, MergedTables());
  const bool supported = a.skipModelCheck || ModelSupported(ctx, a.printer);
  SetStatus(a, supported ? 1 : 0);
  if (!supported) return TRUE;

  if (!variantA && (a.bits & kBdcFirmware) && !BdcLink_GetFirmware(d)) {
    // Held for the call only; its failure does not matter.
  }
  if ((a.bits & kBdcMemory) &&
      fails(c.List(kKindMemoryCapacity, d->memory, sizeof(MemoryEntry), u"MemoryCapacity", BdcLink_GetMemory), false))
    return FALSE;
  if (a.bits & kBdcOptions) {
    const size_t size = OptionFormat(d) == 2 ? kBdcOptionEntry2 : kBdcOptionEntry1;
    // With no known format there is no entry size to read the cache with, so the step counts as
    // failed. The way the kind would have been asked still decides how severe that is.
    const Step s = OptionFormat(d) == 0 ? (c.Direct(kKindOptionInfo) ? Step::FailedDirect : Step::FailedCached)
                                        : c.List(kKindOptionInfo, d->options, size, u"OptionInfo", FetchOptions);
    if (fails(s, false)) return FALSE;
  }
  if ((a.bits & kBdcNet) && fails(c.List(kKindNetGeneralInfo, d->net, sizeof(NetGeneralEntry), u"NetGeneralInfo",
                                         BdcLink_GetNetGeneralInfo),
                                  false))
    return FALSE;
  if ((a.bits & kBdcOptionalFunctions) &&
      fails(c.List(kKindOptionalFunction, d->optionalFunctions, sizeof(OptionalFunctionEntry), u"OptionalFunction",
                   BdcLink_GetOptionalFunctions),
            false))
    return FALSE;
  if ((a.bits & kBdcInputTrays) && fails(c.List(kKindInputTrayInfo, d->inputTrays, sizeof(InputTrayEntry),
                                                u"InputTrayInfo", BdcLink_GetInputTrays),
                                         false))
    return FALSE;
  if (variantA && (a.bits & kBdcEntryPapers)) {
    if (fails(c.List(kKindEntryPaperName, d->entryPapers, sizeof(EntryPaperEntry), u"EntryPaperName",
                     BdcLink_GetEntryPaperNames),
              false))
      return FALSE;
    if (a.entryPapersOut && a.entryPaperCount && d->entryPapers.count) {
      // The caller's array receives at most the fixed number of copies, while the object keeps all
      // entries. With no entries the caller's count is not changed.
      const uint32_t n = d->entryPapers.count < kBdcEntryPaperCopies ? d->entryPapers.count : kBdcEntryPaperCopies;
      std::memcpy(a.entryPapersOut, d->entryPapers.bytes.data(), n * sizeof(EntryPaperEntry));
      *a.entryPaperCount = n;
    }
  }
  // Not cached, fetched in variant B alone, and a failure is ignored.
  if (!variantA && (a.bits & kBdcOutputTrays)) BdcLink_GetOutputTrays(d);
  if ((a.bits & kBdcMediaPath) && fails(c.MediaPath(), false)) return FALSE;
  if ((a.bits & kBdcFinisher) && fails(c.List(kKindFinisherInfo, d->finishers, sizeof(FinisherEntry),
                                              u"FinisherInfo", BdcLink_GetFinisher),
                                       false))
    return FALSE;
  if (a.bits & kBdcAuth) {
    // The first of the strict kinds, whose failure ends the call in variant B as well. The answer
    // is handed out in variant A only.
    if (fails(c.Fixed(kKindAuthCapability, d->auth, d->hasAuth, u"AuthCapability", BdcLink_GetAuthCapability), true))
      return FALSE;
    if (variantA && a.authOut) std::memcpy(a.authOut, &d->auth, sizeof d->auth);
  }
  if ((a.bits & kBdcSimpleLogin) && fails(c.List(kKindSimpleLogin, d->simpleLogin, sizeof(SimpleLoginEntry),
                                                 u"SimpleLogin", BdcLink_GetSimpleLoginEnable),
                                          true))
    return FALSE;
  if (a.bits & kBdcRelvane) {
    const int kind = a.relvaneKind;
    // Carries the kind along, because the cache rule calls its wrapper with the device alone.
    auto wrapper = [kind](BdcDevice* dev) { return BdcLink_GetRelvaneConf(dev, kind); };
    if (fails(c.Fixed(kKindRelvaneConf, d->relvane, d->hasRelvane, u"RelvaneConf", wrapper), true)) return FALSE;
    if (variantA && a.relvaneOut) std::memcpy(a.relvaneOut, &d->relvane, sizeof d->relvane);
  }
  if (a.bits & kBdcEncryption) {
    if (fails(c.Fixed(kKindEncryptionSetting, d->encryption, d->hasEncryption, u"EncryptionSetting",
                      BdcLink_GetEncryptionSetting),
              true))
      return FALSE;
    if (variantA && a.encryptionOut) std::memcpy(a.encryptionOut, &d->encryption, sizeof d->encryption);
  }
  MapItems(a, ctx, d);
  return TRUE;
}

// Fetches one fixed answer and returns it in a block that outlives the device object and belongs
// to the caller. T must be named in the call, since it cannot be deduced from the lambda that
// picks the member.
template <class T, class Wrapper>
HGLOBAL CopyAnswer(const char* address, const char* community, Wrapper wrapper, const T& (*pick)(const BdcDevice&)) {
  if (!address) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DevicePtr d = MakeDevice(address, community);
  if (!d || !wrapper(d.get())) return nullptr;
  // Fixed memory makes the handle usable as a pointer, so it is filled without locking.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(T));
  if (block) std::memcpy(block, &pick(*d), sizeof(T));
  return block;
}

void Convert(const BdcMapContext& ctx, const EntryPaperEntry& e, EntryPaperItem& out) {
  std::snprintf(out.number, sizeof out.number, "%u", e.number);
  std::memcpy(out.name, e.name, sizeof out.name);
  // The name is copied as a whole field and may come without a terminator.
  out.name[127] = 0;
  BdcMap_EntryPaperMedia(ctx, e.mediaType, out.media);
}

int ConvertAll(const BdcMapContext& ctx, const EntryPaperEntry* entries, uint32_t n, int* count,
               EntryPaperItem* out) {
  // The count goes in as the capacity of `out` and comes back as the number written: with 3
  // entries, 10 becomes 3 and 2 stays 2. A negative count is taken as 0.
  const uint32_t capacity = *count > 0 ? static_cast<uint32_t>(*count) : 0;
  const uint32_t written = n < capacity ? n : capacity;
  for (uint32_t i = 0; i < written; ++i) Convert(ctx, entries[i], out[i]);
  *count = static_cast<int>(written);
  return 1;
}

}  // namespace

bool BdcQuery_ModuleFolder(WCHAR (&folder)[MAX_PATH]) {
  const DWORD n = GetModuleFileNameW(Module_GetInstance(), folder, MAX_PATH);
  // A path that does not fit is cut and reported with the full buffer size, so that value is a
  // failure too.
  if (n == 0 || n >= MAX_PATH) return false;
  for (DWORD i = n; i > 0; --i)
    if (folder[i - 1] == u'\\' || folder[i - 1] == u'/') {
      folder[i - 1] = 0;
      // False when the separator is the first character, as the folder would be empty.
      return i > 1;
    }
  return false;
}

int BdcQuery_IsEnable() {
  WCHAR folder[MAX_PATH];
  return BdcQuery_ModuleFolder(folder) ? BdcLink_IsAvailable(folder) : 0;
}

BOOL BdcQuery_GetPrinterInfo(const BdcQueryArgs& a) {
  // Set before any check, so an early return leaves the status at 0.
  SetStatus(a, 0);
  if (!a.address) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((a.options && a.optionCount < 0) || (a.trays && a.trayCount < 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The cached way needs both: the printer for the cache key and the array for the renewal status.
  return a.printer && a.groupStatus ? CachedQuery(a) : Uncached(a);
}

HGLOBAL BdcQuery_CopyRelvaneConf(const char* address, const char* community, int kind) {
  return CopyAnswer<RelvaneConfAnswer>(
      address, community, [kind](BdcDevice* d) { return BdcLink_GetRelvaneConf(d, kind); },
      [](const BdcDevice& d) -> const RelvaneConfAnswer& { return d.relvane; });
}
HGLOBAL BdcQuery_CopyAuthCapability(const char* address, const char* community) {
  return CopyAnswer<AuthCapabilityAnswer>(address, community, BdcLink_GetAuthCapability,
                                          [](const BdcDevice& d) -> const AuthCapabilityAnswer& { return d.auth; });
}
HGLOBAL BdcQuery_CopyEncryptionSetting(const char* address, const char* community) {
  return CopyAnswer<EncryptionSettingAnswer>(
      address, community, BdcLink_GetEncryptionSetting,
      [](const BdcDevice& d) -> const EncryptionSettingAnswer& { return d.encryption; });
}

void BdcQuery_SendWOL(const char* address, const char* community, const char* mac) {
  if (!address) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  DevicePtr d = MakeDevice(address, community);
  // The device object serves to load the library here; the call itself takes just the hardware
  // address.
  if (d && mac) d->binding->SendWOL(mac);
}

void BdcQuery_NetWakeup(const char* address, const char* community) {
  if (!address) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  DevicePtr d = MakeDevice(address, community);
  if (!d || !community) return;
  // A copy is passed by address, so the object's own version stays as it is whatever the library
  // writes there.
  uint32_t version = d->requestVersion;
  uint32_t record[2] = {1, 1};
  d->binding->GetDevNetWakeup(d->address, d->community, &version, record);
}

// Fills the caller's paper list in one of three ways: straight from the device without a printer,
// from entries the caller already has, or by the cache rule. Each ends in the same conversion,
// with a context that selects the media keywords.
int BdcQuery_EntryPaperNameStatus(const char* address, int* count, EntryPaperItem* out, const char* community,
                                  HANDLE printer, int32_t* groupStatus, const EntryPaperEntry* prefetched,
                                  int prefetchedCount) {
  if (!address || !count || !out) return 0;
  // The merged tables name media by the device's group of models: each call
  // finds it from the device's own identifier.
  const bool merged = MergedTables();
  if (!printer) {
    DevicePtr d = MakeDevice(address, community);
    if (!d) return 0;
    // If this fails the context has no group, and just the rows with mask 0 can name the media.
    if (merged) BdcLink_GetName(d.get());
    BdcLink_GetEntryPaperNames(d.get());
    return ConvertAll(BdcMap_Classify(d.get(), merged), d->entryPapers.As<EntryPaperEntry>(), d->entryPapers.count,
                      count, out);
  }
  if (prefetched) {
    // The device is not asked again: its identifier comes from the cache.
    BdcMapContext ctx{merged, 0, 0};
    CacheKey key;
    if (merged && key.Read(printer))
      if (void* block = DevInfo_ReadFixed(key.vendor, key.printer, key.driver, u"Name", kKindName,
                                          sizeof(NameAnswer))) {
        // A device object without a binding, used only to hand the stored name to the
        // classification.
        auto known = std::make_unique<BdcDevice>();
        std::memcpy(&known->name, block, sizeof known->name);
        known->hasName = true;
        DevInfo_Free(block);
        ctx = BdcMap_Classify(known.get(), merged);
      }
    const uint32_t n = prefetchedCount > 0 ? static_cast<uint32_t>(prefetchedCount) : 0;
    return ConvertAll(ctx, prefetched, n, count, out);
  }
  CacheKey key;
  if (!key.Read(printer)) return 0;
  DevicePtr owner = MakeDevice(address, community);
  if (!owner) return 0;
  BdcDevice* d = owner.get();
  int32_t status[kRenewalGroups] = {2, 2, 2, 2, 2, 2};
  // A status from an earlier query spares another renewal request; otherwise that step is done
  // here.
  if (groupStatus)
    std::memcpy(status, groupStatus, sizeof status);
  else
    RenewalStep(key, d, true, status);
  Cached c{key, d, status};
  if (merged) c.Fixed(kKindName, d->name, d->hasName, u"Name", BdcLink_GetName);
  // Only a failure of the direct way returns here. After a failed fetch on the cached way the list
  // is empty, and the conversion sets the count to 0.
  if (c.List(kKindEntryPaperName, d->entryPapers, sizeof(EntryPaperEntry), u"EntryPaperName",
             BdcLink_GetEntryPaperNames) == Step::FailedDirect)
    return 1;  // the count stays as it was
  return ConvertAll(BdcMap_Classify(d, merged), d->entryPapers.As<EntryPaperEntry>(), d->entryPapers.count, count,
                    out);
}
