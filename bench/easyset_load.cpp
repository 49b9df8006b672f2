// Loading a sheet's favourite list over a printer of the sample model: from
// a full store (29 shared favourites besides the default entry, 20 personal
// ones, in the user's order) with the settings naming the last shared one,
// so that loading reads every record, orders them and verifies the match;
// beside it the same load with empty stores (the default entry only).  The
// full load should stay under 50 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "context/model_context.h"
#include "easyset/easyset_apply.h"
#include "easyset/easyset_store.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "transfer/easyset_record.h"
#include "user_helpers/user_helpers.h"
#include "windows.h"
#include "winspool.h"

namespace {

struct Fixture {
  vx::test::SampleModel sample;
  vx::test::SampleSheet sheet;
  std::u16string printer, driver;

  bool Open() {
    if (!sample.Select() || !sheet.Init(sample.printer, false)) return false;
    WCHAR p[260] = {}, d[260] = {};
    Cmn_GetPrinterName(sample.printer, p, 260);
    Cmn_GetDriverName(sample.printer, d, 260);
    printer = p;
    driver = d;
    return true;
  }
  const WCHAR* vendor() { return Ctx_Current()->vendorKeyName; }
  // Stores `shared` and `personal` favourites of the sheet's settings, each
  // with another copy count, and the order naming all of them.
  bool Fill(int shared, int personal) {
    EasySetList* list = EasySet_CreateList();
    OEMDEV dev = *Sheet_GetPrivateDevMode(&sheet.context);
    for (int i = 0; i < shared + personal; ++i) {
      const bool own = i >= shared;
      std::u16string name = (own ? u"Mine " : u"Shared ") + std::u16string(1, char16_t(u'A' + i % 26)) +
                            std::u16string(1, char16_t(u'a' + i / 26));
      dev.nCopies = static_cast<SHORT>(1 + i);
      EasySetRecord* r = EasySet_BuildBlob(name.c_str(), u"A favourite of the benchmark", RestoreItems{}, 0, 0, 0,
                                           sample.printer, &dev);
      if (!r || !EasySet_Append(list, r, own)) return false;
    }
    const bool ok = EasySet_WriteSharedList(list, sample.printer) &&
                    EasySet_SavePersonalList(list, vendor(), printer.c_str(), driver.c_str()) &&
                    EasySet_SaveOrder(list, vendor(), printer.c_str(), driver.c_str());
    EasySet_FreeList(list);
    OEMDEV& s = *Sheet_GetPrivateDevMode(&sheet.context);
    s.byEasySetKind = shared ? kEasySetKindShared : kEasySetKindDefault;
    std::u16string last = u"Shared " + std::u16string(1, char16_t(u'A' + (shared - 1) % 26)) +
                          std::u16string(1, char16_t(u'a' + (shared - 1) / 26));
    memset(s.szEasySetName, 0, sizeof s.szEasySetName);
    if (shared) memcpy(s.szEasySetName, last.c_str(), last.size() * sizeof(WCHAR));
    return ok;
  }
};

void Load(benchmark::State& state, int shared, int personal) {
  Fixture f;
  if (!f.Open() || !f.Fill(shared, personal)) {
    state.SkipWithError("the sample printer or its stores could not be set up");
    return;
  }
  int entries = 0;
  bool selected = false;
  for (auto _ : state) {
    EasySetList* list = EasySet_LoadList(&f.sheet.context, f.vendor());
    entries = EasySet_CountAll(list);
    selected = EasySet_GetFirst(list) != nullptr;
    EasySet_FreeList(list);
  }
  state.counters["entries"] = entries;
  state.counters["selected"] = selected ? 1 : 0;
}

void BM_EasySetLoad_DefaultEntryOnly(benchmark::State& state) { Load(state, 0, 0); }
void BM_EasySetLoad_FullStore(benchmark::State& state) { Load(state, 29, 20); }

BENCHMARK(BM_EasySetLoad_DefaultEntryOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EasySetLoad_FullStore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
