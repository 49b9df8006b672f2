// The page-number start dialog (template 2551): the number format, the
// chapter number of the chapter format and the start number, with the
// formatted start number and the chapter pages as previews.
#include <cstddef>
#include <cstring>

#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "constraint/run/cst_apply.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "quality/device_hook.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "stamp/stamp_common.h"
#include "stamp/stamp_popups.h"
#include "stop_icons/stop_icons.h"

namespace {

// The two hint ids are owner-drawn and reach WM_DRAWITEM. They are left out of kLocked and of the
// help table.
enum Control : int {
  kFormatLabel = 2552, kFormat = 2553, kChapterLabel = 2554, kChapter = 2555, kChapterSpin = 2556,
  kChapterRange = 2557, kChapterHint = 2558, kStartLabel = 1606, kStart = 2241, kStartSpin = 1378,
  kStartRange = 1392, kPreviewLabel = 2559, kPreview = 2560, kPagesLabel = 2561, kPages = 2562, kPagesHint = 2563,
  kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 4560;
// The chapter range has a text of its own: 447 is the device's refused driver
// password.
constexpr int kChapterMessage = 624, kStartMessage = 98;
constexpr int kChapterMin = 1, kChapterMax = 100;
// Pairs of control id and help id, closed by a pair of zeros. The parts of one number share an id,
// so 2554 to 2557 all lead to 4564.
const DWORD kHelpTable[] = {2551, 4560, 2552, 4562, 2553, 4562, 2554, 4564, 2555, 4564, 2556, 4564, 2557, 4564,
                            1606, 4566, 2241, 4566, 1378, 4566, 1392, 4566, 2559, 4568, 2560, 4568, 2561, 4569,
                            2562, 4569, 1032, 9510, 0, 0};
// Disabled when the sheet cannot be changed. OK, Cancel and Help are not in the list, so a locked
// dialog can still be closed.
const int kLocked[] = {kFormatLabel, kFormat, kChapterLabel, kChapter, kChapterSpin, kChapterRange, kStartLabel,
                       kStart, kStartSpin, kStartRange, kPreviewLabel, kPreview, kPagesLabel, kPages, kDefault};

// The start-number range the dialog holds to: what its opener left with the
// sheet, else the model's page-number range.
void TakeRange(stamp::State *s) {
  const PageWorkArea *work = Sheet_GetWorkArea(s->page);
  // A maximum of 0 or a minimum above the maximum counts as no range: 1 and 9999 are taken as they
  // are, while 5 and 0 fall back to the model's range.
  if (work && work->nPageNumStartNumMax > 0 && work->nPageNumStartNumMin <= work->nPageNumStartNumMax) {
    s->rangeMin = work->nPageNumStartNumMin;
    s->rangeMax = work->nPageNumStartNumMax;
  } else {
    s->rangeMin = Cap_GetPageNumNumberMin();
    s->rangeMax = Cap_GetPageNumNumberMax();
  }
}

// Points into the live private section, so a write through it changes the sheet at once. Null when
// the dialog has no settings; ShowNumbers relies on its callers having checked that.
OemDateTimePageNo *Fields(HWND dialog) {
  OEMDEV *oem = stamp::Settings(dialog);
  return oem ? &oem->DateTimePageNo : nullptr;
}

// Works from the sheet and not from the edits, so a changed value has to be stored before this is
// called.
void ShowPreviews(HWND dialog) {
  stamp::State *s = stamp::StateOf(dialog);
  Dlg_SetPageNumberText(dialog, s->page, kPreview);
  // The chapter pages follow the chapter number: when the constraints disable the chapter edit,
  // the pages are greyed and their text is emptied.
  const bool locked = Cst_IsItemDisabled(kPageNumStartDialogId, kChapter, Cst_Items()) != 0;
  Dlg_EnableItem(dialog, kPagesLabel, !locked);
  Dlg_EnableItem(dialog, kPages, !locked);
  WCHAR pages[512] = {};
  if (!locked)
    if (const OEMDEV *oem = stamp::Settings(dialog)) {
      // Copies a fixed 512 characters and ends the last one with zero, so a text that fills the
      // whole field still stops inside the buffer.
      std::memcpy(pages, oem->szChapterPage, sizeof pages);
      pages[511] = 0;
    }
  SetDlgItemTextW(dialog, kPages, pages);
}

// A whole signed number within [lo, hi] typed in `id`.
bool ReadNumber(HWND dialog, int id, int lo, int hi, int *value) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
  // An empty or non-numeric edit leaves `ok` FALSE. On failure `*value` is not written: 101
  // against 1..100 returns false and the caller's number stays as it was.
  if (!ok || v < lo || v > hi) return false;
  *value = v;
  return true;
}

// Setting the text of an edit sends EN_CHANGE, so OnEdit runs inside this call for each number.
// The fields must therefore hold their new values, and the state its range, beforehand.
void ShowNumbers(HWND dialog) {
  OemDateTimePageNo *f = Fields(dialog);
  Dlg_SelectComboByValue(dialog, kFormat, f->bPN_PageNumFormat);
  SetDlgItemInt(dialog, kChapter, static_cast<UINT>(f->nPN_ChapterNum), TRUE);
  SetDlgItemInt(dialog, kStart, static_cast<UINT>(f->nPN_StartNum), TRUE);
}

// The start-number label and range read as in the Date / Time / Page Edit
// dialog that opens this one: its texts of those keys replace this
// dialog's own.
void BorrowStartNumberTexts() {
  ModelContext *ctx = Ctx_Current();
  const ControlTextRecord *from = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_DateTimePageEdit_2055) : nullptr;
  ControlTextRecord *own = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_PageNumStartNum) : nullptr;
  // Without a context or one of the two tables the dialog keeps its own texts.
  if (!from || !own) return;
  for (const char *key : {"DPE_PageNumStartNum", "DPE_PageNumStartNumRange"})
    for (const ControlTextRecord *f = from; f->key[0]; ++f) {
      // The compare is bounded by the key field, so a key that fills it without a closing zero
      // still matches. An empty key ends either table.
      if (std::strncmp(f->key, key, sizeof f->key) != 0) continue;
      for (ControlTextRecord *o = own; o->key[0]; ++o)
        if (std::strncmp(o->key, key, sizeof o->key) == 0) std::memcpy(o->text, f->text, sizeof o->text);
    }
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  // Comes first: it takes the copy that Cancel puts back, before anything below can change the
  // settings, and makes the state the later steps use.
  stamp::State *s = stamp::Attach(dialog, lParam);
  // Has to come before SetTexts, which puts the texts on the controls. It writes into the
  // context's own table, so doing it again at the next opening gives the same result.
  BorrowStartNumberTexts();
  stamp::SetTexts(dialog, kPageNumStartDialogId, CT_Dlg_PageNumStartNum);
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  // A run for the whole dialog. Its answer is dropped because no single change has been made that
  // could be taken back.
  stamp::Refused(dialog, 0, nullptr);
  DispHintControl_Impl(dialog, s->page, kPageNumStartDialogId);
  // Without settings the controls stay unfilled, and OnOk later just closes the dialog.
  if (!Fields(dialog)) return;
  Dlg_LimitEditText(dialog, kChapter, 3);
  Dlg_SetUpDownBase(dialog, kChapterSpin, 10);
  Dlg_SetUpDownRange32(dialog, kChapterSpin, kChapterMax, kChapterMin);
  Dlg_LimitEditText(dialog, kStart, 5);
  Dlg_SetUpDownBase(dialog, kStartSpin, 10);
  // Must precede ShowNumbers: the state starts with the range 0..0, and OnEdit, entered from
  // there, would turn down a start number such as 1.
  TakeRange(s);
  Dlg_SetUpDownRange32(dialog, kStartSpin, s->rangeMax, s->rangeMin);
  stamp::FillCombo(dialog, kFormat, BL_DPE_PN_PageNumFormat, Fields(dialog)->bPN_PageNumFormat);
  ShowNumbers(dialog);
  ShowPreviews(dialog);
  // Done last, because ShowPreviews enables the chapter pages again when the chapter edit is not
  // disabled.
  if (!Sheet_CanChange(s->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
}

void OnFormat(HWND dialog) {
  OemDateTimePageNo *f = Fields(dialog);
  int32_t value = 0;
  if (!f || !Dlg_GetComboSelValue(dialog, kFormat, &value)) return;
  const BYTE old = f->bPN_PageNumFormat;
  // Stored before the constraint run, so that the run meets the new format in the settings; a
  // refusal puts back both the field and the selection.
  f->bPN_PageNumFormat = static_cast<BYTE>(value);
  if (stamp::Refused(dialog, kFormat, nullptr)) {
    f->bPN_PageNumFormat = old;
    Dlg_SelectComboByValue(dialog, kFormat, old);
  }
  ShowPreviews(dialog);
}

// A typed number is stored when valid; a refused one comes back.
BOOL OnEdit(HWND dialog, int id) {
  OemDateTimePageNo *f = Fields(dialog);
  if (!f) return FALSE;
  // The fields sit unaligned in the packed settings: read and written by copy.
  BYTE *field = reinterpret_cast<BYTE *>(f) +
                (id == kChapter ? offsetof(OemDateTimePageNo, nPN_ChapterNum) : offsetof(OemDateTimePageNo, nPN_StartNum));
  int32_t old = 0;
  std::memcpy(&old, field, sizeof old);
  int value = 0;
  // The filter works on the edit before ReadNumber reads it, so the number checked below is the
  // one the filter leaves there.
  if (id == kStart) {
    WCHAR text[65] = {};
    GetDlgItemTextW(dialog, kStart, text, 65);
    Dlg_FilterNumericEdit(dialog, kStart, text, 0, 0);
  }
  const bool ok = id == kChapter ? ReadNumber(dialog, id, kChapterMin, kChapterMax, &value)
                                 : ReadNumber(dialog, id, stamp::StateOf(dialog)->rangeMin,
                                              stamp::StateOf(dialog)->rangeMax, &value);
  // A bad chapter number ends here with the field untouched. A bad start number goes on to the
  // constraint run with the old value still stored, so typing 0 over 7 in 1..9999 keeps 7.
  if (!ok && id == kChapter) return FALSE;
  if (ok) std::memcpy(field, &value, sizeof(int32_t));
  PageWorkArea *work = Sheet_GetWorkArea(stamp::StateOf(dialog)->page);
  // Bit 0x80 skips the constraint run for one start-number change. It is cleared here, so the next
  // change is checked again.
  if (id == kStart && work && (work->refreshFlags & 0x80)) {
    work->refreshFlags &= ~0x80u;
  } else {
    const int r = Cst_Run(0, dialog, nullptr, static_cast<uint16_t>(id), -1, nullptr,
                          static_cast<uint16_t>(id == kChapter ? kChapterSpin : kStartSpin));
    if (r == kCstDeclined || r == kCstRefused) {
      // The field goes back before the text, because setting the text sends EN_CHANGE and enters
      // OnEdit again, which should then find the old number in both places.
      std::memcpy(field, &old, sizeof old);
      SetDlgItemInt(dialog, id, static_cast<UINT>(old), TRUE);
    }
  }
  ShowPreviews(dialog);
  return TRUE;
}

// Checks format, chapter and start in that order and stores each as it passes. A failure keeps the
// dialog open with the earlier ones already stored; Cancel still takes them back from the copy.
void OnOk(HWND dialog) {
  OemDateTimePageNo *f = Fields(dialog);
  if (!f) return (void)EndDialog(dialog, 1);
  int32_t format = 0;
  if (!Dlg_GetComboSelValue(dialog, kFormat, &format)) return (void)Dlg_SetFocusItem(dialog, kFormat);
  f->bPN_PageNumFormat = static_cast<BYTE>(format);
  int chapter = 0, start = 0;
  if (!ReadNumber(dialog, kChapter, kChapterMin, kChapterMax, &chapter)) {
    Msg_BoxInt(dialog, 1, 2, kChapterMessage, MB_OK | MB_ICONEXCLAMATION, kChapterMin, kChapterMax);
    return (void)Dlg_SetFocusItem(dialog, kChapter);
  }
  f->nPN_ChapterNum = chapter;
  const stamp::State *s = stamp::StateOf(dialog);
  if (!ReadNumber(dialog, kStart, s->rangeMin, s->rangeMax, &start)) {
    // The range the dialog holds to, which its opener took from the model.
    Msg_BoxInt(dialog, 1, 2, kStartMessage, MB_OK | MB_ICONEXCLAMATION, s->rangeMin, s->rangeMax);
    return (void)Dlg_SetFocusItem(dialog, kStart);
  }
  f->nPN_StartNum = start;
  EndDialog(dialog, 1);
}

void OnDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  OemDateTimePageNo *f = Fields(dialog);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(stamp::StateOf(dialog)->page);
  if (!f || !def) return;
  // Takes just the three fields edited here; the chapter pages stay. All three are stored before
  // ShowNumbers, whose edits send EN_CHANGE into OnEdit.
  f->bPN_PageNumFormat = def->DateTimePageNo.bPN_PageNumFormat;
  f->nPN_ChapterNum = def->DateTimePageNo.nPN_ChapterNum;
  f->nPN_StartNum = def->DateTimePageNo.nPN_StartNum;
  ShowNumbers(dialog);
  // The defaults are checked as a whole, as every other Default does.
  stamp::Refused(dialog, 0, nullptr);
  // Comes after the constraint run, which may have changed whether the chapter edit is disabled.
  ShowPreviews(dialog);
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: stamp::CancelDialog(dialog); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(dialog); return TRUE;
    case kFormat:
      // CBN_SELENDOK comes from a choice by the user. A selection set with CB_SETCURSEL does not
      // send it, so showing a value does not look like a change.
      if (code != CBN_SELENDOK) return FALSE;
      OnFormat(dialog);
      return TRUE;
    case kChapter:
    case kStart: return code == EN_CHANGE ? OnEdit(dialog, id) : FALSE;
    default: return FALSE;
  }
}

}  // namespace

// Keeps the pair unchecked; TakeRange judges it when the dialog opens, so a call made while it is
// open has no effect on it. Without a work area the pair is dropped.
void PageNumStartNumDlg_SetRange(const PageContext *page, int minimum, int maximum) {
  if (PageWorkArea *work = Sheet_GetWorkArea(page)) {
    work->nPageNumStartNumMin = minimum;
    work->nPageNumStartNumMax = maximum;
  }
}

INT_PTR CALLBACK PageNumStartNumDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook is asked before all else and can end any message here, WM_INITDIALOG included,
  // in which case OnInitDialog does not run.
  if (quality::OfferToDeviceHook(kPageNumStartDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  if (stamp::OnHelp(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    // FALSE tells Windows not to set the default focus itself.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || (item->CtlID != kChapterHint && item->CtlID != kPagesHint)) return FALSE;
      return Popup_PlaceHintIcon(dialog, item);
    }
    // The state has to last until here: OK, Cancel and the edits all read it, and EndDialog
    // destroys the window only after the procedure has returned.
    case WM_DESTROY: stamp::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}
