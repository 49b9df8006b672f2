// The Basics page shown in a frame of this process over a printer of the
// sample model: what its activation (PSN_SETACTIVE: the constraint run,
// hints, every combo refilled and every value shown) costs, beside one
// whole-page constraint run of the same page.  The activation may cost at
// most three such runs; the counter "activation_in_runs" is the figure to
// watch.
#include <benchmark/benchmark.h>

#include <memory>

#include "basics/basics.h"
#include "basics/basics_shared.h"
#include "fixups/fixups.h"
#include "hint_panel/hint_panel.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "model_load/model_load.h"
#include "page_frame.h"
#include "page_framework/page_framework.h"
#include "prsht.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "vx/paths.h"
#include "windows.h"

namespace {

using vx::bench::PageFrame;
using vx::bench::SecondsPer;

struct BasicsPage : PageFrame {
  bool Open() { return PageFrame::Open(100, Prc_DocPaper1Proc_Impl); }
};

void BM_BasicsActivation(benchmark::State &state) {
  BasicsPage p;
  if (!p.Open()) {
    state.SkipWithError("the sample printer's Basics page could not be opened");
    return;
  }
  vx::bench::WeighActivation(state, p);
}
BENCHMARK(BM_BasicsActivation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The activation alone, for its own time per iteration.
void BM_BasicsActivationAlone(benchmark::State &state) {
  BasicsPage p;
  if (!p.Open()) {
    state.SkipWithError("the sample printer's Basics page could not be opened");
    return;
  }
  for (auto _ : state) p.Activate();
}
BENCHMARK(BM_BasicsActivationAlone)->Unit(benchmark::kMillisecond);

// The parts of the activation, for finding where its time goes.
void BM_BasicsActivationParts(benchmark::State &state) {
  BasicsPage p;
  if (!p.Open()) {
    state.SkipWithError("the sample printer's Basics page could not be opened");
    return;
  }
  p.Activate();
  double hints = 0, sizes = 0, methods = 0, states = 0, select = 0, fixes = 0, run = 0;
  int rounds = 0;
  for (auto _ : state) {
    hints += SecondsPer([&] { DispHintControl_Impl(p.page, &p.sheet.context, 100); }, 4);
    fixes += SecondsPer(
        [&] {
          for (int (*fix)(const PageContext *) :
               {Fix_NupForHost, Fix_BookletForHost, Fix_Binding, Fix_PageLayout, Fix_BookletOrder, Fix_LayoutMode})
            fix(&p.sheet.context);
        },
        4);
    run += SecondsPer([&] { p.WholePageRun(); }, 4);
    select += SecondsPer([&] { Inst_SelectByPrinterHandle(p.sample.printer); }, 4);
    sizes += SecondsPer([&] { basics::FillSizes(p.page, &p.sheet.context); }, 4);
    methods += SecondsPer([&] { basics::FillOutputMethods(p.page); }, 4);
    states += SecondsPer([&] { Basics_UpdateControlStates(p.page, &p.sheet.context); }, 4);
    ++rounds;
  }
  state.counters["hints_ms"] = hints / rounds * 1e3;
  state.counters["fixes_ms"] = fixes / rounds * 1e3;
  state.counters["run_ms"] = run / rounds * 1e3;
  state.counters["select_ms"] = select / rounds * 1e3;
  state.counters["sizes_ms"] = sizes / rounds * 1e3;
  state.counters["methods_ms"] = methods / rounds * 1e3;
  state.counters["states_ms"] = states / rounds * 1e3;
}
BENCHMARK(BM_BasicsActivationParts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
