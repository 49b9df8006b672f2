// A network device's answers through the bidirectional library, as the
// device module turns them into option and tray keywords, and its renewal
// records as they are merged with the stored ones.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "devquery/bdc/bdc_map.h"
#include "devquery/bdc/bdc_renewal.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  // Up to `max` entries of `entry` bytes, as many as the input holds.
  void Fill(BdcAnswer& a, size_t entry, unsigned max) {
    unsigned n = Byte() % (max + 1);
    a.held = Byte() & 1;
    if (n * entry > size) n = static_cast<unsigned>(size / entry);
    a.bytes.assign(data, data + n * entry);
    a.count = n;
    data += n * entry;
    size -= n * entry;
  }
  template <class T>
  bool Take(T& out) {
    if (size < sizeof out) return false;
    std::memcpy(&out, data, sizeof out);
    data += sizeof out;
    size -= sizeof out;
    return true;
  }
};

}  // namespace

// No model data here: the MAC address stays plain, and without a printer it
// is not stored.
QmdFile* DD_OpenModelDataForCaller() { return nullptr; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint8_t flags = in.Byte();
  BdcDevice d;
  d.hasName = in.Take(d.name);
  in.Fill(d.memory, sizeof(vx::bdc::MemoryEntry), 8);
  in.Fill(d.options, (flags & 2) ? sizeof(vx::bdc::OptionEntry2) : sizeof(vx::bdc::OptionEntry1), 8);
  in.Fill(d.finishers, sizeof(vx::bdc::FinisherEntry), 4);
  in.Fill(d.mediaPath, sizeof(vx::bdc::MediaPathAnswer), 1);
  in.Fill(d.inputTrays, sizeof(vx::bdc::InputTrayEntry), 8);
  in.Fill(d.net, sizeof(vx::bdc::NetGeneralEntry), 4);
  in.Fill(d.optionalFunctions, sizeof(vx::bdc::OptionalFunctionEntry), 4);
  in.Fill(d.simpleLogin, sizeof(vx::bdc::SimpleLoginEntry), 4);
  in.Fill(d.renewals, sizeof(vx::bdc::RenewalEntry), 8);

  const BdcMapContext ctx = BdcMap_Classify(&d, flags & 1);
  static const char* const kNames[] = {"OpMachine", "OpMachinePhase", "OpPunchKit", "OpHDD",       "DevTPMStatus",
                                       "OpWLAN",    "OpWLAN_Mode",    "OpWLAN_ErpRet", "OpSimpleAuth",
                                       "OpMemoryResource", "OpInTrayDBUnit", "OpOutTrayUnit"};
  MibOptionItem items[std::size(kNames)] = {};
  for (size_t i = 0; i < std::size(kNames); ++i) std::strcpy(items[i].name, kNames[i]);
  BdcMap_OptionItems(ctx, &d, std::size(items), items);
  BdcMap_WlanItems(nullptr, &d, std::size(items), items);
  BdcMap_MemoryResourceItems(&d, std::size(items), items);
  BdcMap_SimpleAuthItems(&d, std::size(items), items);
  TrayStatusItem trays[3] = {};
  std::strcpy(trays[0].tray, "InTray1");
  std::strcpy(trays[1].tray, "InTrayLCT");
  std::strcpy(trays[2].tray, "InTrayManual");
  BdcMap_TrayItems(ctx, &d, 3, trays);
  char media[128];
  uint32_t code = 0;
  in.Take(code);
  BdcMap_EntryPaperMedia(ctx, code, media);

  RenewalRecord stored[kRenewalGroups];
  const bool haveStored = in.Take(stored);
  int32_t status[kRenewalGroups];
  RenewalRecord merged[kRenewalGroups];
  BdcRenewal_Merge(d.renewals.As<vx::bdc::RenewalEntry>(), d.renewals.count, haveStored ? stored : nullptr,
                   flags & 4, status, merged);
  return 0;
}
