/*
 * Prepares a small progress dialog and runs its bar through in one blocking call. Both halves take
 * the bar's end from RangeEnd, so the range set at WM_INITDIALOG fits the positions sent later;
 * the dialog must therefore be initialised before the bar is advanced.
 */
#include "mytab/clones/waiting_dialog.h"

#include <algorithm>

#include "builtin_tables/control_text_ids.h"
#include "commctrl.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "sheet/sheet.h"
#include "user_helpers/user_helpers.h"

namespace {
constexpr int kTemplate = 840;
constexpr int kProgress = 842;
// Newer systems animate the bar themselves: a range of 100 run at its end;
// older ones step through 1,000.
int RangeEnd() { return Cmn_IsVistaOrLater() ? 100 : 1000; }
}  // namespace

INT_PTR Prc_DocMyTabWaitingProc_Impl(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  SendDlgItemMessageW(dialog, kProgress, PBM_SETRANGE, 0, MAKELPARAM(0, RangeEnd()));
  SendDlgItemMessageW(dialog, kProgress, PBM_SETSTEP, 10, 0);
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  if (ModelContext *ctx = Ctx_Current()) {
    const ControlTextRecord *texts = Ctx_ControlTexts(ctx, CT_PgBar_MyTab_Waiting);
    Dlg_SetControlTextsForPage(dialog, texts, kTemplate, reinterpret_cast<const PageContext *>(lParam));
    Dlg_SetDialogTexts(dialog, texts);
  }
  return 1;
}

void MyTab_AdvanceWaitProgress(HWND dialog, int controls) {
  if (!dialog || controls <= 0) return;
  const int end = RangeEnd();
  if (end == 100) {
    for (int i = 0; i < 100; ++i) {
      SendDlgItemMessageW(dialog, kProgress, PBM_SETPOS, 100, 0);
      Sleep(1);
    }
    return;
  }
  // 30 controls give step 33 and positions 0 to 990. Above 1,000 controls the division gives 0,
  // and without the minimum of 1 the loop would never end.
  const int step = std::max(1, 1000 / controls);
  for (int position = 0; position < 1000; position += step) {
    SendDlgItemMessageW(dialog, kProgress, PBM_SETPOS, position, 0);
    Sleep(1);
  }
}
