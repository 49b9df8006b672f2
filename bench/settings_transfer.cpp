// Settings transfer: the private part written into a settings document's
// "OEMDEV" section, turned into text, parsed again and read back into a
// second private part; and the document parser and writer alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "records/oemdev_keys.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/document/settings_doc.h"

namespace {

// Times the private part's trip through a settings document, as a whole and in stages. Model
// installs a context with its own device capabilities as the current one for as long as a
// benchmark runs, and SampleDev supplies the data. SetIO_OEMDEV moves that data into a document or
// out of it, and the SetDoc functions turn the document into text and back. Each document and text
// is freed by the benchmark that obtained it.
struct Model {
  ModelInstanceSlot slot{};
  CmnDevCap cap{};
  // Taken before the constructor body replaces the current context, so the destructor can put it
  // back.
  ModelContext* previous = Ctx_Current();
  Model() {
    slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Ctx_InitDefaults(&slot);
    cap.bCapDlg_ColorAdjust = 1;
    cap.nCapDlg_ColorAdjustType = 2;
    slot.context->devCap = &cap;
    Ctx_SetCurrent(slot.context);
  }
  ~Model() {
    // The old context is made current first, so the current pointer never refers to the block
    // freed below.
    Ctx_SetCurrent(previous);
    // devCap points at a member of this object, not at heap memory, so it is cleared before the
    // context is released.
    slot.context->devCap = nullptr;
    Ctx_Release(&slot);
    CtxHeap_Free(slot.context);
  }
};

// A private part with short texts in every text field and arbitrary numbers.
std::unique_ptr<OEMDEV> SampleDev() {
  auto d = std::make_unique<OEMDEV>();
  // The fixed seed gives the same bytes on every run, which keeps timings comparable.
  std::mt19937 rng(7);
  auto* p = reinterpret_cast<uint8_t*>(d.get());
  for (size_t i = 0; i < sizeof(OEMDEV); ++i) p[i] = uint8_t(rng());
  for (const OemDevKey& k : OemDev_KeyTable())
    for (size_t n = 0; n < k.count; ++n) {
      uint8_t* f = p + OemDevKey_Offset(k, n);
      if (k.type == OemKeyType::Char) {
        // The random fill comes first, so each text field is cleared whole before its text goes
        // in; the zeros left over end the string.
        memset(f, 0, k.length);
        memcpy(f, "Plain", 5);
      } else if (k.type == OemKeyType::WChar) {
        memset(f, 0, k.length * 2u);
        // Eight characters of two bytes each make 16; the quotes put quote characters through the
        // writer and the parser.
        memcpy(f, u"Text \"x\"", 16);
      }
    }
  d->SubFontEntryNum = 3;
  return d;
}

void BM_OemDevRoundTrip(benchmark::State& state) {
  Model model;
  auto src = SampleDev();
  auto dst = std::make_unique<OEMDEV>();
  RestoreItems all;
  // Sets every item's flag, so the read back leaves no item unselected.
  memset(all.item, 1, sizeof all.item);
  for (auto _ : state) {
    SettingsDoc* doc = SetDoc_Create();
    SetIO_OEMDEV(1, doc, 1, src.get(), nullptr, nullptr);
    DWORD cb = 0;
    WCHAR* text = SetDoc_ToText(doc, &cb);
    SetDoc_Free(doc);
    // cb is in bytes and the parser takes characters, hence the halving. The text is freed
    // straight afterwards, so the parsed document must not depend on it.
    SettingsDoc* back = SetDoc_ParseText(text, cb / 2);
    SetDoc_FreeText(text);
    SetIO_OEMDEV(0, back, 1, dst.get(), &all, nullptr);
    SetDoc_Free(back);
    benchmark::DoNotOptimize(dst->nCopies);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["round_trips/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OemDevRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_OemDevWrite(benchmark::State& state) {
  Model model;
  auto src = SampleDev();
  for (auto _ : state) {
    SettingsDoc* doc = SetDoc_Create();
    SetIO_OEMDEV(1, doc, 1, src.get(), nullptr, nullptr);
    SetDoc_Free(doc);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OemDevWrite)->Unit(benchmark::kMicrosecond);

void BM_DocumentParseAndWrite(benchmark::State& state) {
  Model model;
  auto src = SampleDev();
  SettingsDoc* doc = SetDoc_Create();
  SetIO_OEMDEV(1, doc, 1, src.get(), nullptr, nullptr);
  DWORD cb = 0;
  // The text is made once outside the loop, so building the document from the private part is not
  // timed.
  WCHAR* text = SetDoc_ToText(doc, &cb);
  SetDoc_Free(doc);
  for (auto _ : state) {
    SettingsDoc* d = SetDoc_ParseText(text, cb / 2);
    DWORD out = 0;
    WCHAR* t = SetDoc_ToText(d, &out);
    SetDoc_FreeText(t);
    SetDoc_Free(d);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cb);
  SetDoc_FreeText(text);
}
BENCHMARK(BM_DocumentParseAndWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
