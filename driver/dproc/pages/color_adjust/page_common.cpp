/*
 * Carries the shared work of the tab pages between their controls, the private settings and the
 * surrounding frame. Bind puts the page context into the window, and Context, Settings and Work
 * lead from there to the data, so it has to run before them. FillCombo attaches option records to
 * the items, which SelectValue and SelectedValue later read. After a setting is stored,
 * RunConstraints gives the verdict and NotifyChanged reports the change. Calls to the frame go
 * through two function pointers and do nothing until ColorAdj_SetFrameServices has set them.
 */
#include "color_adjust/page_common.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "color_adjust/color_adjust_pages.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "page_framework/page_framework.h"
#include "stop_icons/stop_icons.h"

namespace {
ColorAdjFrameFn g_updateControls = nullptr;
ColorAdjFrameFn g_showObjectSelection = nullptr;
}  // namespace

void ColorAdj_UpdateControls(HWND window, const PageContext *page) {
  if (g_updateControls) g_updateControls(window, page);
}
void ColorAdj_ShowObjectSelection(HWND frame, const PageContext *page) {
  if (g_showObjectSelection) g_showObjectSelection(frame, page);
}
// Replaces both pointers together; a null turns the matching service off.
void ColorAdj_SetFrameServices(ColorAdjFrameFn updateControls, ColorAdjFrameFn showObjectSelection) {
  g_updateControls = updateControls;
  g_showObjectSelection = showObjectSelection;
}

namespace coladj {

// All flags are false without a current model or when it lacks the dialog. type2 and type3 come
// from one number and so are never both true, while `mono` is independent of them.
Kind ModelKind() {
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  Kind k{false, false, false};
  if (!cap || !cap->bCapDlg_ColorAdjust) return k;
  k.type2 = cap->nCapDlg_ColorAdjustType == 2;
  k.type3 = cap->nCapDlg_ColorAdjustType == 3;
  k.mono = cap->bCapDlg_ColorAdjustMono != 0;
  return k;
}

void Bind(HWND page, LPARAM context, size_t slotOffset) {
  SetWindowLongPtrW(page, DWLP_USER, context);
  // Refuses an offset whose handle would reach past the end of the record; the context is kept all
  // the same.
  if (slotOffset + sizeof page > sizeof(ColorAdjustSlots)) return;
  if (PageWorkArea *work = Work(Context(page)))
    std::memcpy(reinterpret_cast<BYTE *>(&work->colorAdjust) + slotOffset, &page, sizeof page);
}

PageContext *Context(HWND page) { return reinterpret_cast<PageContext *>(GetWindowLongPtrW(page, DWLP_USER)); }
OEMDEV *Settings(const PageContext *page) { return page ? Sheet_GetPrivateDevMode(page) : nullptr; }
PageWorkArea *Work(const PageContext *page) { return page ? Sheet_GetWorkArea(page) : nullptr; }

HWND Frame(HWND page, const PageContext *context) {
  const PageWorkArea *work = Work(context);
  // The stored handle may outlive its window, so IsWindow is asked before it is used.
  if (work && work->colorAdjust.hColAdjFrame && IsWindow(work->colorAdjust.hColAdjFrame))
    return work->colorAdjust.hColAdjFrame;
  return GetParent(page);
}

int CurrentObject(const OEMDEV *oem) {
  if (!oem) return -2;
  const OemColorAdjustMFP &m = oem->ColorAdjustMFP;
  if (m.nMatchSettings == 0) return -1;
  if (m.nMatchSettings != 1) return -2;
  return m.nMatchType <= 2 ? m.nMatchType : -2;
}

// Reads the list selection itself, whereas CurrentObject reads the stored settings.
int FrameObject(HWND page, const PageContext *context) {
  HWND list = GetDlgItem(Frame(page, context), 1739);
  if (!list) return -1;
  const LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (sel < 0) return -1;
  const auto *entry = reinterpret_cast<const OptionRecord *>(SendMessageW(list, LB_GETITEMDATA, sel, 0));
  // A failed LB_GETITEMDATA returns LB_ERR (-1), which as a pointer is not null and needs its own
  // test.
  if (!entry || reinterpret_cast<LRESULT>(entry) == LB_ERR) return -1;
  return entry->value;
}

OemColorAdjustSet *ObjectSet(OEMDEV *oem, int object, Kind kind) {
  if (!oem) return nullptr;
  OemColorAdjustMFP &m = oem->ColorAdjustMFP;
  switch (object) {
    case 0: return &m.EachText;
    case 1: return &m.EachPhoto;
    // Only a type 2 model keeps a separate figure set, so callers must be ready for null.
    case 2: return kind.type2 ? &m.EachEtcType2 : nullptr;
    default: return nullptr;
  }
}

const OptionRecord *List(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, list) : nullptr;
}

// The items point into `list` itself, so it must stay valid as long as the combo holds them. A
// null list leaves the combo empty.
int FillCombo(HWND page, int id, const OptionRecord *list) {
  Dlg_ResetCombo(page, id);
  int n = 0;
  // Stops at an empty keyword or a size below the common header; the latter also prevents standing
  // still on size 0.
  for (const OptionRecord *r = list; r && r->keyword[0] && r->size >= sizeof(OptionRecord); r = Next(r), ++n) {
    const auto *text = reinterpret_cast<const OptionTextRecord *>(r)->text;
    WCHAR display[48];
    for (int i = 0; i < 48; ++i) display[i] = text[i];
    display[47] = 0;
    Dlg_InsertComboString(page, id, n, display);
    Dlg_SetComboItemData(page, id, n, reinterpret_cast<LPARAM>(r));
  }
  return n;
}

// Only for combos whose item data are all record pointers. The profile combos of page 189 also
// hold plain numbers such as 256, which would be dereferenced here.
void SelectValue(HWND page, int id, LONG value) {
  const LRESULT count = Dlg_GetComboCount(page, id);
  for (LRESULT i = 0; i < count; ++i) {
    const auto *r = reinterpret_cast<const OptionRecord *>(Dlg_GetComboItemData(page, id, static_cast<int>(i)));
    if (r && reinterpret_cast<LRESULT>(r) != CB_ERR && r->value == value) {
      Dlg_SetComboCurSel(page, id, static_cast<int>(i));
      return;
    }
  }
  Dlg_SetComboCurSel(page, id, -1);
}

// On false `*value` is untouched, so callers can skip the store and keep the old setting.
bool SelectedValue(HWND page, int id, LONG *value) {
  const LRESULT sel = Dlg_GetComboCurSel(page, id);
  if (sel < 0) return false;
  const auto *r = reinterpret_cast<const OptionRecord *>(Dlg_GetComboItemData(page, id, static_cast<int>(sel)));
  if (!r || reinterpret_cast<LRESULT>(r) == CB_ERR) return false;
  *value = r->value;
  return true;
}

// The answer is meant for Refused, which decides whether the caller must roll back.
unsigned RunConstraints(HWND page, WORD control) {
  return Page_DoConstraints(0, page, Page_ConstraintToolWnd(page), control, -1, nullptr);
}

void NotifyChanged(HWND page, const PageContext *context) {
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  // The service is optional, so it is tested before the call.
  if (Page_Services().easySetMarkModified) Page_Services().easySetMarkModified(page, Settings(context));
}

void InvalidatePicture(HWND page) {
  // The picture lives on the sheet's page that opened the dialog: the
  // frame's owner.
  HWND frame = GetParent(page);
  HWND owner = frame ? GetWindow(frame, GW_OWNER) : nullptr;
  if (owner) InvalidateRect(owner, nullptr, FALSE);
}

void ShowHints(HWND page, int pageId) {
  if (Page_Services().dispHintControl) Page_Services().dispHintControl(page, pageId);
}

void PrepareHintIcons(HWND page) {
  // A hint shown later moves its icon to the rectangle stored here.
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(page, Ctx_HintRecords(ctx));
  if (Page_Services().recreateStopIconTooltips) Page_Services().recreateStopIconTooltips(page);
}

void SetTexts(HWND page, const PageContext *context, int pageId, ControlTextTable table) {
  ModelContext *ctx = Ctx_Current();
  ControlTextRecord *texts = ctx ? Ctx_ControlTexts(ctx, table) : nullptr;
  // Without a text table the controls keep the texts they have.
  if (!texts) return;
  Dlg_SetControlTextsForPage(page, texts, pageId, context);
  Dlg_SetDialogTexts(page, texts);
}

BOOL MeasureItem(LPARAM lParam) {
  auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
  if (m && m->itemHeight <= 20) m->itemHeight = 16;
  return TRUE;
}

void ShowHelp(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table) {
  // The two messages name the control differently: WM_HELP through the HELPINFO in lParam,
  // WM_CONTEXTMENU as a window handle in wParam.
  if (message == WM_HELP) {
    const auto *info = reinterpret_cast<const HELPINFO *>(lParam);
    if (info) Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(table));
  } else {
    Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table));
  }
}

void ShowItems(HWND page, const int *ids, size_t count, bool show) {
  for (size_t i = 0; i < count; ++i) Dlg_ShowItem(page, ids[i], show ? SW_SHOW : SW_HIDE);
}

void CloseRow(HWND page, const int *gone, size_t goneCount, const int *below, size_t belowCount) {
  // INT_MAX stands for "no such control found", since ids missing from the dialog are skipped.
  LONG goneTop = INT_MAX, belowTop = INT_MAX;
  for (size_t i = 0; i < goneCount; ++i)
    if (GetDlgItem(page, gone[i])) goneTop = std::min(goneTop, Dlg_ItemPlace(page, gone[i]).top);
  for (size_t i = 0; i < belowCount; ++i)
    if (GetDlgItem(page, below[i])) belowTop = std::min(belowTop, Dlg_ItemPlace(page, below[i]).top);
  ShowItems(page, gone, goneCount, false);
  for (size_t i = 0; i < goneCount; ++i)
    if (HWND item = GetDlgItem(page, gone[i]))
      SetWindowPos(item, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // With the gone row at 40 and the next at 60, the controls move up by 20. A second call finds
  // both at 40 and moves nothing, because the folded controls kept their position.
  if (goneTop == INT_MAX || belowTop == INT_MAX || belowTop <= goneTop) return;
  for (size_t i = 0; i < belowCount; ++i) Dlg_MoveItemBy(page, below[i], -static_cast<int>(belowTop - goneTop));
}

void DisableItems(HWND page, const int *ids, size_t count) {
  for (size_t i = 0; i < count; ++i) Dlg_EnableItem(page, ids[i], 0);
}

void FocusItem(HWND page, int id) {
  HWND item = GetDlgItem(page, id);
  if (item && GetFocus() != item) Dlg_FocusItem(page, id);
}

// `reselect` runs even without a change, so the controls show the settings again. It comes before
// the constraint run and the notices.
void FinishDefault(HWND page, const PageContext *context, int pageId, bool changed, void (*reselect)(HWND page)) {
  ColorAdj_ShowObjectSelection(GetParent(page), context);
  reselect(page);
  if (changed) {
    RunConstraints(page, 0);
    ShowHints(page, pageId);
    NotifyChanged(page, context);
  }
  ColorAdj_UpdateControls(page, context);
  InvalidatePicture(page);
}

bool CommonMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const DWORD *help, void (*refresh)(HWND),
                   BOOL (*validate)(HWND), INT_PTR *result) {
  switch (message) {
    case WM_HELP:
    case WM_CONTEXTMENU:
      ShowHelp(message, wParam, lParam, help);
      *result = FALSE;
      return true;
    case WM_COLORADJ_REFRESH:
      // A page without a context has nothing to refresh, yet the message still counts as handled.
      if (Context(page)) refresh(page);
      *result = TRUE;
      return true;
    case WM_COLORADJ_VALIDATE: {
      // A page not yet bound counts as valid, so it cannot hold up the frame's check.
      const BOOL valid = Context(page) ? validate(page) : TRUE;
      // The sender of a dialog message receives DWLP_MSGRESULT, not the procedure's own return
      // value.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, valid);
      *result = valid;
      return true;
    }
    default:
      return false;
  }
}

bool ReadSignedEdit(HWND page, int id, int *value) {
  WCHAR text[64] = {};
  GetDlgItemTextW(page, id, text, 64);
  int i = 0;
  bool negative = false;
  if (text[0] == u'-') negative = true, i = 1;
  // Rejects both an empty edit and a lone minus sign.
  if (!text[i]) return false;
  long long v = 0;
  for (; text[i]; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
    // Tested after each digit, so `v` stays far below the limit of long long. The sign is applied
    // later, so 2147483648 is refused with or without a minus; `*value` is then left unchanged.
    if (v > 0x7FFFFFFF) return false;
  }
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace coladj
