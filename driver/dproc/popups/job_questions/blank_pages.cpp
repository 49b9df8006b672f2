// The blank-page question.  It can only be answered "Yes" or "No": Escape,
// the close box and the system menu's Close do nothing.
#include <cstring>

#include "builtin_tables/control_text_ids.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "features/option_records.h"
#include "job_questions/job_questions.h"
#include "model_texts/system_texts.h"
#include "page_framework/msg_box.h"
#include "popup_launcher/popup_launcher.h"
#include "text_format/text_format.h"
#include "user_helpers/user_helpers.h"

namespace {

// Asks a modal question about blank pages and returns the id of the chosen button.
// Popup_ChkBlankRatioDlg_Impl selects the instance for the printer, then passes the caller's block
// as the dialog parameter. WM_INITDIALOG keeps that pointer in DWLP_USER, fills the texts and sets
// the focus; WM_COMMAND later checks the pointer before it accepts an answer. The block is held by
// address, so it must outlive the dialog.
constexpr int kIcon = 1201, kStatement = 3230, kPages = 3231, kQuestion = 3232;

// The display text of the threshold option whose value is `ratio`; empty
// when no option of the model carries it.
void ThresholdText(ModelContext *ctx, BYTE ratio, WCHAR *out, size_t capacity) {
  // Terminated first, so that an early return leaves an empty string. The capacity must be at
  // least 1.
  out[0] = 0;
  const auto *p = reinterpret_cast<const unsigned char *>(ctx ? Ctx_OptionList(ctx, BL_ChkBlankRatio_op) : nullptr);
  for (int guard = 0; p && guard < 64; ++guard) {
    const auto *r = reinterpret_cast<const OptionTextRecord *>(p);
    // Records vary in length, and head.size is the step to the next one. An empty keyword ends the
    // list, and so does a size below the fixed part: a size of 0 would keep p on the same record.
    if (!r->head.keyword[0] || r->head.size < sizeof(OptionRecord)) return;
    if (static_cast<BYTE>(r->head.value) == ratio) {
      // A matching record too short to hold a text ends the search with the output still empty.
      if (r->head.size >= sizeof(OptionTextRecord)) {
        size_t i = 0;
        for (; i + 1 < capacity && i < std::size(r->text) && r->text[i]; ++i) out[i] = r->text[i];
        out[i] = 0;
      }
      return;
    }
    p += r->head.size;
  }
}

void FillTexts(HWND dialog, const BlankPageQuestion *q) {
  ModelContext *ctx = Ctx_Current();
  WCHAR printer[260] = {};
  Cmn_GetPrinterName(*q->printer, printer, 260);
  WCHAR check[290] = {};
  if (ctx) FindItemTextByName(Ctx_ControlTexts(ctx, CT_Property_Other), "ChkBlankRatio", check, 290);
  WCHAR title[264];
  Fmt_Text(title, u"%s [%s]", {printer, check});
  SetWindowTextW(dialog, title);

  WCHAR format[290] = {}, option[49] = {}, statement[296] = {};
  MsgText_Load(600, format, 290);
  ThresholdText(ctx, q->oem->nChkBlankRatio, option, 49);
  // Without an option text the statement stays empty instead of showing a sentence with a gap for
  // the threshold.
  if (option[0]) Fmt_Text(statement, format, {option});
  SetDlgItemTextW(dialog, kStatement, statement);

  WCHAR question[290] = {};
  MsgText_Load(601, question, 290);
  SetDlgItemTextW(dialog, kQuestion, question);
  SetDlgItemTextW(dialog, kPages, q->pages ? q->pages : u"");
}

INT_PTR OnInit(HWND dialog, LPARAM parameter) {
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  if (ModelContext *ctx = Ctx_Current()) Dlg_SetDialogTexts(dialog, Ctx_ControlTexts(ctx, CT_Pop_ChkBlankRatio));
  EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  const auto *q = reinterpret_cast<const BlankPageQuestion *>(parameter);
  // FillTexts dereferences these without checks of its own. If one is absent, the title keeps the
  // text from the model's table and the page list is not filled.
  if (q && q->oem && q->printer && *q->printer) FillTexts(dialog, q);
  Cmn_CenterWindowOnDesktop(dialog);
  Dlg_FocusItem(dialog, IDYES);
  // FALSE keeps the focus just set on Yes; TRUE would let the dialog manager choose the control.
  return FALSE;
}

INT_PTR OnDrawItem(const DRAWITEMSTRUCT *item) {
  if (!item || item->CtlID != kIcon) return FALSE;
  HICON icon = LoadIconW(nullptr, IDI_ASTERISK);
  if (icon) {
    DrawIconEx(item->hDC, item->rcItem.left, item->rcItem.top, icon, 32, 32, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
  }
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK ChkBlankRatioDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInit(dialog, lParam);
    case WM_DRAWITEM:
      return OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_COMMAND: {
      const int command = LOWORD(wParam);
      // Escape and the close command reach a dialog as IDCANCEL, which fails this test.
      if (GetWindowLongPtrW(dialog, DWLP_USER) && (command == IDYES || command == IDNO)) EndDialog(dialog, command);
      return FALSE;
    }
    default:
      return FALSE;
  }
}

int Popup_ChkBlankRatioDlg_Impl(const BlankPageQuestion *question) {
  // Without its block the dialog could never be answered.
  if (!question) return -1;
  // Done before the dialog opens, because WM_INITDIALOG already asks for the current model
  // context.
  if (question->printer) Inst_SelectByPrinterHandle(*question->printer);
  return ChkBlankRatioDlg_Open(GetActiveWindow(), reinterpret_cast<LPARAM>(question));
}

void JobQuestions_Install() { Popup_SetSlot(kSlotChkBlankRatio, ChkBlankRatioDlg_Proc); }
