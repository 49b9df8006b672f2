// The cost of activating the document sheet's pages (PSN_SETACTIVE): the
// constraint runs, fix-ups, list fills and shows of the Layout, Finish and
// Cover Page pages in the sample printer's sheet.
#include <benchmark/benchmark.h>

#include <memory>

#include "doc_sheet_session.h"

namespace {

using vx::test::DocSheetSession;

void Activate(benchmark::State& state, DocSheetSession::Tab tab, const char16_t* model) {
  DocSheetSession session(model);
  if (!session.ready()) {
    state.SkipWithError("the sample printer could not be installed");
    return;
  }
  auto out = std::make_unique<DocDMode>();
  session.Run(tab, out.get(), [&](HWND sheet, HWND page) {
    NMHDR active{sheet, 0, static_cast<UINT>(PSN_SETACTIVE)};
    for (auto _ : state) {
      SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
      vx::ui::PumpMessages();
    }
  });
  vx::ui::ResetScript();
}

void BM_LayoutActivation(benchmark::State& state) { Activate(state, DocSheetSession::kLayout, u"VX-C4030"); }
void BM_LayoutActivationFourEdges(benchmark::State& state) { Activate(state, DocSheetSession::kLayout, u"VX-C3020"); }
void BM_FinishActivation(benchmark::State& state) { Activate(state, DocSheetSession::kFinish, u"VX-C4030"); }
void BM_CoverActivation(benchmark::State& state) { Activate(state, DocSheetSession::kCover, u"VX-C4030"); }

BENCHMARK(BM_LayoutActivation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutActivationFourEdges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FinishActivation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoverActivation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
