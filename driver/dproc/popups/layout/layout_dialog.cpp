// The steps the Layout page's popups share.
#include "layout/layout_dialog.h"

#include <cstring>

#include <commctrl.h>

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "dialog_helpers/dialog_items.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"

namespace layoutdlg {
namespace {
// Gives the popups one set of helpers around a heap-allocated State that hangs on the dialog
// window as a property. Open creates it and has to run first. The other helpers find it again
// through StateOf, and reach the sheet's page and its private settings from there. Settings are
// edited in place, so the backup helpers copy them aside and Refused reports whether a stored
// change may stay. Close ends the State's life, and after that the lookups give null.
const WCHAR kStateProp[] = u"VxLayoutPopup";
}

State *Open(HWND dialog, LPARAM parameter, int dialogId, ControlTextTable texts) {
  auto *s = new State;
  s->page = reinterpret_cast<const PageContext *>(parameter);
  s->dialogId = dialogId;
  SetPropW(dialog, kStateProp, s);
  SetWindowLongPtrW(dialog, DWLP_USER, parameter);
  if (ModelContext *ctx = Ctx_Current()) {
    // The shared property texts go in first and the dialog's own follow. Without a current model
    // the State is still created, but with no texts and a null tooltip window.
    if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0))
      Dlg_SetControlTextsForPage(dialog, shared, dialogId, s->page);
    if (ControlTextRecord *own = Ctx_ControlTexts(ctx, texts)) {
      Dlg_SetControlTexts(dialog, own);
      Dlg_SetDialogTexts(dialog, own);
    }
    s->tip = StopIcon_CreateToolWnd(dialog);
    StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  }
  return s;
}

State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }

void Close(HWND dialog) {
  State *s = StateOf(dialog);
  // The size test is true only after KeepNestedBackup has run, so a plain popup leaves the backup
  // alone. This must come before the delete because the bytes and the page pointer live in the
  // State.
  if (s && s->outerBackup.size() == sizeof(OEMDEV))
    if (OEMDEV *backup = Sheet_GetPrivateDevModeCopy(s->page))
      std::memcpy(backup, s->outerBackup.data(), sizeof(OEMDEV));
  // Taken off before the delete, so that a message arriving later finds null instead of a freed
  // State.
  RemovePropW(dialog, kStateProp);
  delete s;
}

const PageContext *Page(HWND dialog) {
  State *s = StateOf(dialog);
  return s ? s->page : nullptr;
}

OEMDEV *Settings(HWND dialog) { return Page(dialog) ? Sheet_GetPrivateDevMode(Page(dialog)) : nullptr; }

void KeepBackup(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  OEMDEV *backup = oem ? Sheet_GetPrivateDevModeCopy(Page(dialog)) : nullptr;
  // Both getters may return the same record; there is then nothing to copy, and memcpy must not be
  // given overlapping memory.
  if (backup && backup != oem) std::memcpy(backup, oem, sizeof *oem);
}

void KeepNestedBackup(HWND dialog) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(dialog);
  const OEMDEV *backup = oem ? Sheet_GetPrivateDevModeCopy(Page(dialog)) : nullptr;
  if (!s || !backup || backup == oem) return;
  const auto *bytes = reinterpret_cast<const uint8_t *>(backup);
  // The outer popup's bytes must be taken before KeepBackup, which writes over that same buffer
  // with the current settings.
  s->outerBackup.assign(bytes, bytes + sizeof(OEMDEV));
  KeepBackup(dialog);
}

// Callers store the new value first and ask afterwards. This function puts nothing back, so on
// true the caller has to restore both the field and the control.
bool Refused(HWND dialog, int control) {
  State *s = StateOf(dialog);
  const unsigned answer = Page_DoConstraints(0, dialog, s ? s->tip : nullptr, static_cast<WORD>(control), -1, nullptr);
  return answer == kCstDeclined || answer == kCstRefused;
}

void Hints(HWND dialog) {
  if (State *s = StateOf(dialog)) DispHintControl_Impl(dialog, s->page, s->dialogId);
}

void OnCheckClick(HWND dialog, int id, BYTE *field) {
  const BYTE before = *field;
  *field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
  if (Refused(dialog, id)) {
    *field = before;
    // The box follows the old byte, where any non-zero value counts as checked, while the field
    // gets back exactly the byte it had.
    CheckDlgButton(dialog, id, before ? BST_CHECKED : BST_UNCHECKED);
  }
  Hints(dialog);
}

void LockReadOnly(HWND dialog, const int *ids, size_t count) {
  if (Sheet_CanChange(Page(dialog))) return;
  for (size_t i = 0; i < count; ++i) Dlg_EnableItem(dialog, ids[i], 0);
}

void RangeMessage(HWND dialog, int tailText, std::initializer_list<vx::FmtArg> limits, int focusId) {
  WCHAR caption[290] = {}, head[290] = {}, tail[290] = {}, format[290] = {}, body[260] = {};
  MsgText_Load(1, caption, 290);
  MsgText_Load(2, head, 290);
  MsgText_Load(tailText, tail, 290);
  // Built in two passes: head and tail are joined into one format string, and that string then
  // takes the limits.
  vx::FormatChecked(format, 290, u"%s\n\n%s", {head, tail});
  if (vx::FormatChecked(body, 260, format, limits) < 0) {
    // A negative result means the limits did not fit the text, so the joined text is shown
    // unformatted. It is cut to 259 characters, and the 260th element ends the string.
    std::memcpy(body, format, sizeof body - sizeof(WCHAR));
    body[259] = 0;
  }
  MessageBoxW(dialog, body, caption, MB_ICONEXCLAMATION | MB_OK);
  Dlg_SetFocusItem(dialog, focusId);
}

bool SpinBuddy(HWND dialog, const NMHDR *header, int edit, void (*format)(int32_t value, WCHAR *out, size_t capacity)) {
  if (!header || header->code != static_cast<UINT>(UDN_DELTAPOS) || !format) return false;
  int lo = 0, hi = 0;
  SendDlgItemMessageW(dialog, int(header->idFrom), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo),
                      reinterpret_cast<LPARAM>(&hi));
  const auto *change = reinterpret_cast<const NMUPDOWN *>(header);
  // Added in 64 bits so that position plus step cannot overflow before it is clamped. With a range
  // of 0 to 100, position 98 and step 5 give 103, which becomes 100.
  int64_t v = int64_t(change->iPos) + change->iDelta;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  WCHAR text[32] = {};
  format(int32_t(v), text, 32);
  // Has to be set before the text is written, because the edit sends its change notice while
  // SetDlgItemTextW is still running.
  if (State *s = StateOf(dialog)) s->spinWrites = true;
  SetDlgItemTextW(dialog, edit, text);
  return true;
}

bool OnHelpMessage(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table) {
  if (message == WM_HELP) {
    if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
      Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(table));
    // Counts as handled even when the message carried no HELPINFO and no help was shown.
    return true;
  }
  if (message == WM_CONTEXTMENU) {
    Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table));
    return true;
  }
  return false;
}

void DrawPaperSummary(HWND dialog, const DRAWITEMSTRUCT *item, int pageId) {
  const PageContext *page = Page(dialog);
  PageWorkArea *work = page ? Sheet_GetWorkArea(page) : nullptr;
  const LONG view = work ? work->services.nPrinterView : 0;
  // The drawing call reads its view from the shared work area, so the view is set to 0 for this
  // one call and put back right after it. Without a work area the picture is drawn with no switch.
  if (work) work->services.nPrinterView = 0;
  Page_DrawPicture(pageId, dialog, item->hDC, &item->rcItem, page, 0);
  if (work) work->services.nPrinterView = view;
}

bool HelpOrClipTest(HWND dialog, DWORD context, const WCHAR *section, std::initializer_list<ClipItem> items) {
  const PageContext *page = Page(dialog);
  const DWORD clip = page ? ClipTest_IsEnabled(Sheet_GetPrinterHandle(page)) : 0;
  if (!clip) {
    Help_Show(dialog, HELP_CONTEXT, context);
    return false;
  }
  Dbg_PrintSection(section, 1);
  // A label marks the item as a combo box, whose entries are checked one by one; its kind is then
  // not used.
  for (const ClipItem &item : items) {
    if (item.label) ClipTest_CheckComboItems(dialog, item.id, item.label, item.extra, clip);
    else ClipTest_CheckItem(dialog, item.id, item.kind, 0, clip);
  }
  Dbg_PrintSection(section, 0);
  return true;
}

}  // namespace layoutdlg
