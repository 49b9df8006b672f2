// The cost of activating the document sheet's pages (PSN_SETACTIVE): the
// constraint runs, fix-ups, list fills and shows of the Layout, Finish and
// Cover Page pages in the sample printer's sheet, and each activation
// weighed against whole-page constraint runs of the same page shown in a
// frame of this process: an activation may cost at most three such runs
// ("activation_in_runs").
#include <benchmark/benchmark.h>

#include <memory>

#include "cover/cover.h"
#include "doc_sheet_session.h"
#include "finish/finish.h"
#include "layout/layout.h"
#include "page_frame.h"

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

void Weigh(benchmark::State& state, int templateId, DLGPROC proc, const char16_t* model) {
  vx::bench::PageFrame p;
  if (!p.Open(templateId, proc, model)) {
    state.SkipWithError("the sample printer's page could not be opened");
    return;
  }
  vx::bench::WeighActivation(state, p);
}

void BM_LayoutActivationInRuns(benchmark::State& state) { Weigh(state, 101, Prc_DocPaper2Proc_Impl, u"VX-C4030"); }
void BM_LayoutActivationInRunsFourEdges(benchmark::State& state) {
  Weigh(state, 101, Prc_DocPaper2Proc_Impl, u"VX-C3020");
}
void BM_FinishActivationInRuns(benchmark::State& state) {
  Weigh(state, 110, Prc_DocFinishingProc_T2_Impl, u"VX-C4030");
}
void BM_CoverActivationInRuns(benchmark::State& state) {
  Weigh(state, 113, Prc_DocCoverPageProc_T2_Impl, u"VX-C4030");
}

BENCHMARK(BM_LayoutActivationInRuns)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LayoutActivationInRunsFourEdges)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FinishActivationInRuns)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CoverActivationInRuns)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
