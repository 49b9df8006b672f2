// Entering a row of a long per-page list in the Per Page Setting dialog:
// the check of the row left (every page text of the list), the constraint
// run for the entered entry with the option marks, and the refills of the
// editors, weighed against whole-page constraint runs of the same dialog
// in the same benchmark.  Entering a row of a 256-entry list may cost at
// most three such runs ("row_in_runs").
#include <benchmark/benchmark.h>

#include <commctrl.h>

#include <cstring>
#include <string>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "page_frame.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_setting.h"
#include "vx/ui_script.h"

namespace {

constexpr int kEntries = 256;

// A list of single printed pages 1..256: no overlaps, nothing to correct.
void FillList(PageWorkArea *work) {
  for (int k = 0; k < kPerPageListCount; ++k) {
    PerPageList empty{};
    work->apPerPageList[k] = PerPageList_Clone(&empty);
  }
  auto *list = static_cast<PerPageList *>(work->apPerPageList[2]);
  for (int i = 1; i <= kEntries; ++i) {
    PerPageEntry e{};
    std::memcpy(&e, Ctx_Current()->defaultPerPageEntry, sizeof e);
    const std::string digits = std::to_string(i);
    const std::u16string pages(digits.begin(), digits.end());
    std::copy(pages.begin(), pages.end(), e.szPageNumber);
    e.nPrintType = kPpsTypeOneSided;
    e.nIndex = DWORD(i);
    PerPageList_Append(list, reinterpret_cast<const BYTE *>(&e));
  }
}

void BM_PerPageRowInRuns(benchmark::State &state) {
  vx::bench::PageFrame p;
  if (!p.sample.Select(u"VX-C4030")) return state.SkipWithError("the sample printer could not be installed");
  Ctx_Current()->devCap->nCapPPS_LVEditLines = kEntries;
  Ctx_Current()->devCap->bCapPPS_InsertPage = 1;
  PerPagePopups_Install();
  vx::test::SampleSheet &sheet = p.sheet;
  Page_SetConstraintRunner(vx::bench::EngineRun);
  p.templates = LoadLibraryW((p.sample.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
  if (!p.templates || !sheet.Init(p.sample.printer, false))
    return state.SkipWithError("the sample printer's sheet could not be made");
  OEMDEV *oem = Sheet_GetPrivateDevMode(&sheet.context);
  oem->CoverMFP.bUsePerPageSet = 1;
  oem->CoverMFP.nPerPageList = 3;
  PageWorkArea *work = Sheet_GetWorkArea(&sheet.context);
  FillList(work);
  p.frame = CreateDialogParamW(p.templates, MAKEINTRESOURCEW(146), nullptr, vx::bench::PageFrameProc, 0);
  p.page = p.frame ? CreateDialogParamW(p.templates, MAKEINTRESOURCEW(kPerPageDialogId), p.frame,
                                        PerPageSettingDlg_Proc, reinterpret_cast<LPARAM>(&sheet.context))
                   : nullptr;
  if (!p.page) return state.SkipWithError("the dialog could not be opened");
  ShowWindow(p.frame, SW_SHOW);
  ShowWindow(p.page, SW_SHOW);
  HWND rows = GetDlgItem(p.page, 1539);
  if (SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0) != kEntries + 2) return state.SkipWithError("the list was not shown");
  int row = 128;
  SendMessageW(rows, LVM_ENSUREVISIBLE, 129, FALSE);
  SendMessageW(rows, LVM_ENSUREVISIBLE, 128, FALSE);
  vx::ui::ClickRow(rows, row);
  double enter = 0, run = 0;
  int rounds = 0;
  for (auto _ : state) {
    enter += vx::bench::SecondsPer(
        [&] {
          row = row == 128 ? 129 : 128;
          vx::ui::ClickRow(rows, row);
        },
        4);
    run += vx::bench::SecondsPer([&] { p.WholePageRun(); }, 4);
    ++rounds;
  }
  if (SendMessageW(rows, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED) != row)
    return state.SkipWithError(vx::ui::MessageBoxes().empty()
                                   ? "a row change was refused"
                                   : std::string(vx::ui::MessageBoxes().back().text.begin(),
                                                 vx::ui::MessageBoxes().back().text.end())
                                         .c_str());
  state.counters["row_ms"] = enter / rounds * 1e3;
  state.counters["whole_page_run_ms"] = run / rounds * 1e3;
  state.counters["row_in_runs"] = enter / run;
  DestroyWindow(p.page);
  p.page = nullptr;
  for (void *&l : work->apPerPageList) PerPageList_Free(static_cast<PerPageList *>(l)), l = nullptr;
}

BENCHMARK(BM_PerPageRowInRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
