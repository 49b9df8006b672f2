// A page of the document sheet shown in a frame of this process over a
// printer of the sample model, for benchmarks that weigh its activation
// (PSN_SETACTIVE) against whole-page constraint runs of the same page.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "constraint/run/cst_run.h"
#include "page_framework/page_framework.h"
#include "prsht.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "windows.h"

namespace vx::bench {

inline INT_PTR CALLBACK PageFrameProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The constraint engine of this process: the UI module that would answer
// the pages' runs is not loaded here.
inline unsigned WINAPI EngineRun(int mode, HWND page, HWND tooltip, WORD control, int index, void *host) {
  return static_cast<unsigned>(Cst_DoConstraints(mode, page, tooltip, control, index, host));
}

struct PageFrame {
  vx::test::SampleModel sample;
  HMODULE templates = nullptr;
  vx::test::SampleSheet sheet;
  HWND frame = nullptr, page = nullptr;

  // Opens template `templateId` with `proc` on a printer of `model`.
  bool Open(int templateId, DLGPROC proc, const std::u16string &model = u"VX-C4030") {
    if (!sample.Select(model)) return false;
    Page_SetConstraintRunner(EngineRun);
    templates = LoadLibraryW((sample.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    if (!templates || !sheet.Init(sample.printer, false)) return false;
    frame = CreateDialogParamW(templates, MAKEINTRESOURCEW(146), nullptr, PageFrameProc, 0);
    page = frame ? CreateDialogParamW(templates, MAKEINTRESOURCEW(templateId), frame, proc,
                                      reinterpret_cast<LPARAM>(&sheet.context))
                 : nullptr;
    return page != nullptr;
  }
  ~PageFrame() {
    Page_SetConstraintRunner(nullptr);
    if (page) DestroyWindow(page);
    if (frame) DestroyWindow(frame);
    if (templates) FreeLibrary(templates);
  }
  void Activate() const {
    NMHDR active{frame, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  }
  void WholePageRun() const { Page_DoConstraints(0, page, Page_ConstraintToolWnd(page), 0, -1, nullptr); }
};

template <typename Fn>
double SecondsPer(Fn fn, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// The activation and a whole-page run in one benchmark, so both figures are
// taken on the same machine in the same moment; "activation_in_runs" is the
// figure to watch.
inline void WeighActivation(benchmark::State &state, const PageFrame &p) {
  p.Activate();
  double activation = 0, run = 0;
  int rounds = 0;
  for (auto _ : state) {
    activation += SecondsPer([&] { p.Activate(); }, 4);
    run += SecondsPer([&] { p.WholePageRun(); }, 4);
    ++rounds;
  }
  state.counters["activation_ms"] = activation / rounds * 1e3;
  state.counters["whole_page_run_ms"] = run / rounds * 1e3;
  state.counters["activation_in_runs"] = activation / run;
}

}  // namespace vx::bench
