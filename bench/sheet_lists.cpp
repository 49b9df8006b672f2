// The sheet's shared lists on the sample printer: loading and storing them
// for a sheet (ten per-page lists of 256 entries, 30 public and 20 private
// watermarks with their order) against reading and writing the same values
// straight through the stores.  The target: at most twice the direct cost;
// BM_SheetAgainstDirect reports the ratio itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "per_page/per_page_lists.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "sheet_lists/sheet_lists.h"
#include "temp_sysroot.h"
#include "transfer/transfer_store.h"
#include "user_helpers/user_helpers.h"

namespace {

// Compares the sheet's way of loading and storing its lists with direct calls to the stores behind
// them. Printer fills those stores once with per-page lists, watermarks and their order.
// SheetRound and DirectRound then each read everything, write it back unchanged and free it, so
// rounds can be repeated or alternated on the same data. Two benchmarks time one round each, and
// the third times both on one printer.
struct Printer {
  vx::test::TempSysRoot root;
  vx::test::SampleModel model;
  vx::test::SampleSheet sheet;
  std::u16string driver, user;
  bool ready = false;

  Printer() {
    // ready stays false on this path, and the benchmarks test it before using the printer.
    if (!model.Select() || !sheet.Init(model.printer, false)) return;
    Ctx_Current()->devCap->nCapPPS_LVEditLines = 256;
    WCHAR name[MAX_PATH] = {}, key[kPrinterUserKeyChars] = {};
    Cmn_GetDriverName(model.printer, name, MAX_PATH);
    driver = name;
    Cmn_BuildPrinterUserKey(model.printer, Vendor(), key, kPrinterUserKeyChars);
    user = key;
    std::vector<BYTE> entries(256 * kPerPageEntrySize, 0);
    for (int i = 0; i < 256; ++i) {
      // The entry starts as zeros, so the copied digits are followed by a terminator: "1" for the
      // first entry, "256" for the last.
      PerPageEntry e{};
      const std::string pages = std::to_string(i + 1);
      for (size_t c = 0; c < pages.size(); ++c) e.szPageNumber[c] = pages[c];
      e.nListInsertPage = 1;
      std::memcpy(entries.data() + size_t(i) * kPerPageEntrySize, &e, sizeof e);
    }
    for (int n = 1; n <= 10; ++n) {
      PerPageList list{};
      list.name[0] = u'L';
      list.count = 256;
      // All ten lists borrow the same buffer, which must live until the last save; the vector
      // frees it, not PerPageList_Free.
      list.entries = entries.data();
      list.tab.nNumberOfTab = 5;
      PerPageList_SaveCurrentUser(Vendor(), u"Office", driver.c_str(), n, &list);
    }
    std::vector<WatermarkRecord> marks(30);
    for (size_t i = 0; i < marks.size(); ++i) {
      std::memset(&marks[i], 0, sizeof marks[i]);
      const std::string key = "WM_" + std::to_string(i);
      std::memcpy(marks[i].szKey, key.data(), key.size());
      marks[i].szWmkTitle[0] = u'W';
    }
    WMark_WritePublic(model.printer, marks.data(), 30);
    // The private marks are the first 20 of the same records, so the keys WM_0 to WM_19 exist in
    // both stores.
    WMark_WritePrivate(user.c_str(), marks.data(), 20);
    // All fifty in the display order.
    std::vector<WatermarkOrderEntry> order(50);
    for (size_t i = 0; i < order.size(); ++i) {
      std::memset(&order[i], 0, sizeof order[i]);
      order[i].bPublic = i < 30;
      // Entries 30 to 49 are the private ones, and i % 30 leads them back to WM_0 to WM_19. Only
      // bPublic tells them from the public marks with the same keys.
      std::memcpy(order[i].szKey, marks[i % 30].szKey, sizeof order[i].szKey);
      order[i].szName[0] = u'W';
    }
    WMark_WriteOrder(user.c_str(), order.data(), 50);
    // Set last, so it is true only when the whole setup has run.
    ready = true;
  }
  const WCHAR* Vendor() const { return Ctx_Current()->vendorKeyName; }
};

void SheetRound(Printer& p) {
  Page_LoadSheetLists(&p.sheet.context);
  Page_SaveSheetLists(&p.sheet.context);
  Page_FreeSheetLists(&p.sheet.context);
}

void DirectRound(Printer& p) {
  PerPageList* lists[10];
  // List numbers start at 1 and array places at 0, here and in the save below.
  for (int n = 1; n <= 10; ++n) lists[n - 1] = PerPageList_LoadCurrentUser(p.Vendor(), u"Office", p.driver.c_str(), n, 0);
  SettingsImage image{};
  WMark_ReadPublic(p.model.printer, &image);
  WMark_ReadPrivate(p.user.c_str(), &image);
  WMark_ReadOrder(p.user.c_str(), &image);
  for (int n = 1; n <= 10; ++n) PerPageList_SaveCurrentUser(p.Vendor(), u"Office", p.driver.c_str(), n, lists[n - 1]);
  WMark_WritePublic(p.model.printer, image.publicWmk, image.publicCount);
  WMark_WritePrivate(p.user.c_str(), image.privateWmk, image.privateCount);
  WMark_WriteOrder(p.user.c_str(), image.order, image.orderCount);
  // The loaded lists and the image are both sources for the writes above, so they are freed only
  // after the last one.
  for (PerPageList* l : lists) PerPageList_Free(l);
  SetImage_Clear(&image);
}

void BM_SheetLoadAndStore(benchmark::State& state) {
  Printer p;
  if (!p.ready) return state.SkipWithError("the sample printer could not be installed");
  for (auto _ : state) SheetRound(p);
}

void BM_DirectReadAndWrite(benchmark::State& state) {
  Printer p;
  if (!p.ready) return state.SkipWithError("the sample printer could not be installed");
  for (auto _ : state) DirectRound(p);
}

// Both rounds on one printer, alternating, and the ratio of their times
// (the target: at most 2).
void BM_SheetAgainstDirect(benchmark::State& state) {
  Printer p;
  if (!p.ready) return state.SkipWithError("the sample printer could not be installed");
  using Clock = std::chrono::steady_clock;
  Clock::duration sheet{}, direct{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    SheetRound(p);
    // One clock reading ends the sheet round and starts the direct one, so no time falls between
    // them.
    const auto t1 = Clock::now();
    // Running the rounds in turn spreads a slow spell of the machine over both sums.
    DirectRound(p);
    sheet += t1 - t0;
    direct += Clock::now() - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["sheet_ms"] = std::chrono::duration<double, std::milli>(sheet).count() / n;
  state.counters["direct_ms"] = std::chrono::duration<double, std::milli>(direct).count() / n;
  // The ratio is taken from the sums, so 6 ms against 4 ms gives 1.5; a direct time of zero gives
  // 0 instead of a division by zero.
  state.counters["ratio"] = direct.count() ? static_cast<double>(sheet.count()) / static_cast<double>(direct.count()) : 0;
}

BENCHMARK(BM_SheetLoadAndStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetAgainstDirect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
