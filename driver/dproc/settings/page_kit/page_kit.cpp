/*
 * Gives the document pages their shared steps, from dialog setup to painting, help and setting
 * access. Setup stores the page context in the dialog's DWLP_USER slot, and the change notice
 * later reads it back from there to find out whether the page is the My Tab child dialog, so setup
 * has to come first. The three logo paint handlers differ only in the kind they pass down to one
 * drawing call in the device module. The check box helpers tolerate a missing control, and the
 * setting accessors reach OEMDEV fields by offset and width, so a table row is enough to describe
 * a field.
 */
#include "page_kit/page_kit.h"

#include <cstring>

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "hint_panel/hint_panel.h"
#include "page_framework/page_framework.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "model_load/model_load.h"
#include "page_header/page_header.h"
#include "popup_draw/popup_draw.h"
#include "prsht.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"

namespace {
constexpr size_t kDrawLogoImage = 10;  // index among the device module's bound entries
typedef int(WINAPI *DrawLogoImageFn)(HDC, HWND, const RECT *, int);
}  // namespace

// Without a current model context the control texts and hint rectangles are skipped, but the
// context pointer is still stored and the hints are still shown.
const PageContext *Page_InitDocumentPage(HWND page, LPARAM lParam, int pageId, int pageTexts) {
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  ModelContext *ctx = Ctx_Current();
  if (ctx) {
    Dlg_SetControlTextsForPage(page, Ctx_ControlTexts(ctx, CT_Property_0), pageId, context);
    Dlg_SetDialogTexts(page, Ctx_ControlTexts(ctx, static_cast<ControlTextTable>(pageTexts)));
  }
  if (!Page_IsInActiveMyTab(context)) {
    StopIcon_CreateToolWnd(page);
    if (ctx) StopIcon_StoreRects(page, Ctx_HintRecords(ctx));
  }
  DispHintControl_Impl(page, context, pageId);
  return context;
}

void Page_NotifyChanged(HWND page) {
  // The My Tab child dialog is not a page of the sheet: its changes are the
  // My Tab page's.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  const PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  const MyTabBlock *block = work ? work->pMyTabBlock : nullptr;
  // The sheet is the parent of the page, not of the child dialog. Moving one level up here makes
  // the GetParent below find the sheet and makes PSM_CHANGED name a real page of it.
  if (block && block->hChild == page && GetParent(page)) page = GetParent(page);
  if (HWND sheet = GetParent(page)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void Page_DrawLogo(HWND page, HDC dc, int kind) {
  // The entry is fetched as an untyped pointer, so DrawLogoImageFn must match the bound function's
  // calling convention and arguments exactly.
  auto draw = reinterpret_cast<DrawLogoImageFn>(ModelLoad_DeviceModule().entry[kDrawLogoImage]);
  if (dc && draw) {
    RECT client{};
    GetClientRect(page, &client);
    draw(dc, page, &client, kind);
  }
}

namespace {
// The device module's logo of `kind` over the page's client area.
int PaintLogo(HWND page, int kind) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(page, &ps);
  Page_DrawLogo(page, dc, kind);
  // Each BeginPaint needs its EndPaint, also when the logo was not drawn.
  EndPaint(page, &ps);
  return 1;
}
}  // namespace

int Page_OnPaintLogo(HWND page, WPARAM, LPARAM) { return PaintLogo(page, 1); }
int Page_OnPaintLogoLayout(HWND page, WPARAM, LPARAM) { return PaintLogo(page, 2); }
int Page_OnPaintLogoCover(HWND page, WPARAM, LPARAM) { return PaintLogo(page, 3); }

void Page_ShowControlHelp(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table) {
  if (message == WM_HELP) {
    if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
      Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(table));
    return;
  }
  // For WM_CONTEXTMENU wParam is the window that was clicked. It serves as the help target when
  // the hit test finds no control at the message position.
  HWND control = Dlg_HitTestHintControls(page, reinterpret_cast<HWND>(wParam), GetMessagePos());
  Help_Show(control ? control : reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table));
}

void Dlg_ShowCheck(HWND page, int id, int check) {
  if (Dlg_HasItem(page, id)) Dlg_SetCheck(page, id, check ? BST_CHECKED : BST_UNCHECKED);
}

BYTE Dlg_ReadCheck(HWND page, int id, BYTE fallback) {
  if (!Dlg_HasItem(page, id)) return fallback;
  return Dlg_GetCheck(page, id) == BST_CHECKED ? 1 : 0;
}

BOOL Page_DrawFrameItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item, int pageId,
                        const int *hintPlaces, size_t placeCount) {
  switch (item->CtlID) {
    case 1015: Page_DrawHintIcon(item); return TRUE;
    case 1123: Page_DrawIconPanel(item->hDC, &item->rcItem, page, StopIcon_CreateToolWnd(page)); return TRUE;
    case 1235:
      Page_DrawPicture(pageId, page, item->hDC, &item->rcItem, context, Sheet_GetStatusValue(context) ? 0x10000 : 0);
      return TRUE;
    default:
      // The remaining ids differ from page to page, so the caller passes them in; an id outside
      // the list answers FALSE.
      for (size_t i = 0; i < placeCount; ++i)
        if (static_cast<int>(item->CtlID) == hintPlaces[i]) {
          Popup_PlaceHintIcon(page, item);
          return TRUE;
        }
      return FALSE;
  }
}

int32_t PageSetting_Get(const OEMDEV *oem, const PageSetting &s) {
  const BYTE *at = reinterpret_cast<const BYTE *>(oem) + s.offset;
  // The copy through memcpy allows a 2-byte field at an odd offset. The bytes FF FF read as -1,
  // while a 1-byte field holding FF reads as 255.
  if (s.bytes == 2) {
    int16_t v;
    std::memcpy(&v, at, 2);
    return v;
  }
  return *at;
}

// The value is cut to the field's width without a range check: 300 put into a 1-byte field is
// stored as 44.
void PageSetting_Put(OEMDEV *oem, const PageSetting &s, int32_t value) {
  BYTE *at = reinterpret_cast<BYTE *>(oem) + s.offset;
  if (s.bytes == 2) {
    const int16_t n = static_cast<int16_t>(value);
    std::memcpy(at, &n, 2);
  } else {
    *at = static_cast<BYTE>(value);
  }
}
