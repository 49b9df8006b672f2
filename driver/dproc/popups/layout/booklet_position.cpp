// Booklet Setting (the opening direction of the booklet, fitted to the
// orientation, and its border line) and PrintPositionSetting (where the
// page image lies on the sheet, with its picture).  Both edit the sheet's
// private section in place; Cancel restores the section as it was when the
// dialog opened.
#include <cstring>

#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devmode_rules/layout_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "features/builtin_list_ids.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "layout/layout_dialog.h"
#include "layout/layout_popups.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "quality/quality_popups.h"
#include "text_blocks/text_block.h"

namespace {

using layoutdlg::Page;
using layoutdlg::Refused;
using layoutdlg::Settings;
using layoutdlg::StateOf;

// The ids kTop, kCenter and kBack must stay consecutive and in this order: ShowRadios and
// ReadRadios reach the radios as kTop + i, and i is the value kept in nPrintPosition.
enum : int {
  kSummary = 1235, kBindingLabel = 1586, kBindingGroup = 1608, kOrder = 1590, kBorder = 1406, kDefault = 1032,
  kHelp = 9, kPosGroup = 1891, kTop = 1892, kCenter = 1893, kBack = 1894, kDirection = 1895, kPicture = 1896,
  kPaper = 1897, kHintIcon = 1015,
};
// The same height goes to the combo through CB_SETITEMHEIGHT in FillOrders and to Windows through
// WM_MEASUREITEM; the two must agree, or the rows change size once the list is filled.
constexpr int kItemHeight = 32;
constexpr int kComboMargin = 32;  // the item pictures' room in the text-fit check
// Pairs of control id and help context, closed by 0, 0. A context of -1 marks a control that has
// no help of its own.
const DWORD kBookletHelp[] = {1235, DWORD(-1), 1608, 2810, 1586, 2810, 1590, 2810, 1406, 2820,
                              1069, DWORD(-1), 1032, 9510, 0,    0};
const DWORD kPositionHelp[] = {1891, 9310,      1892, 9310,      1893, 9310,      1894, 9310,      1895,
                               DWORD(-1), 1897, DWORD(-1), 1896, DWORD(-1), 1015, DWORD(-1), 1016, DWORD(-1),
                               1069, DWORD(-1), 1032, 9510,      0,    0};
// The ids handed to LockReadOnly at the end of the dialog's set-up. OK, Cancel and Help are left
// out on purpose of the list: it holds what shows or changes a setting.
const int kBookletLocked[] = {kSummary, kBindingLabel, kOrder, kBorder, kDefault};
const int kPositionLocked[] = {kTop, kCenter, kBack, kDirection, kDefault};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// ---- Booklet Setting.
void FillOrders(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  ModelContext *ctx = Ctx_Current();
  Dlg_ResetCombo(dialog, kOrder);
  // Index -1 addresses the selection field, which keeps a height of its own apart from the list
  // rows.
  SendDlgItemMessageW(dialog, kOrder, CB_SETITEMHEIGHT, WPARAM(-1), kItemHeight);
  if (!ctx || !oem) return;
  const auto *o = static_cast<const OptionRecord *>(
      Ctx_List(ctx, Layout_BookletOrderList(oem)));
  // The records vary in length, so the walk advances by each record's own size in bytes. It ends
  // at a null list, a zero size or an empty keyword; the test of size must stay, as a record of
  // size 0 would never move the pointer on.
  for (; o && o->size && o->keyword[0]; o = reinterpret_cast<const OptionRecord *>(
                                             reinterpret_cast<const uint8_t *>(o) + o->size)) {
    const auto *text = reinterpret_cast<const OptionTextRecord *>(o)->text;
    const LRESULT at = SendDlgItemMessageW(dialog, kOrder, CB_ADDSTRING, 0, LPARAM(text));
    // A negative result is CB_ERR or CB_ERRSPACE: the entry was not added, so there is no index to
    // attach data to. For an added entry the returned index is used rather than a counter, which
    // would drift after a skipped one.
    if (at < 0) continue;
    Dlg_SetComboItemData(dialog, kOrder, int(at), reinterpret_cast<LPARAM>(o));
    SendDlgItemMessageW(dialog, kOrder, CB_SETITEMHEIGHT, WPARAM(at), kItemHeight);
  }
}

void ShowBooklet(HWND dialog) {
  const OEMDEV *oem = Settings(dialog);
  Dlg_SelectComboByValue(dialog, kOrder, oem->nBookletOrder);
  CheckDlgButton(dialog, kBorder, oem->bBookletBorder ? BST_CHECKED : BST_UNCHECKED);
}

// Settings come first, then the list, then the fit of the order, and the controls are filled last,
// so that the combo shows the fitted order and not the one the dialog was opened with. If Open
// leaves no settings, nothing more is set up, and the command handler ignores clicks by the same
// test.
void OnBookletInit(HWND dialog, LPARAM lParam) {
  layoutdlg::Open(dialog, lParam, kBookletDialogId, CT_Dlg_SetBookletStyle);
  if (!Settings(dialog)) return;
  FillOrders(dialog);
  Fix_BookletOrder(Page(dialog));
  ShowBooklet(dialog);
  // After the fit, so that Cancel keeps the fitted order.
  layoutdlg::KeepBackup(dialog);
  layoutdlg::LockReadOnly(dialog, kBookletLocked, std::size(kBookletLocked));
}

// Writes the chosen order into the section first, because both the fit and the constraint check
// work on the section and not on the combo. The old value is held back so that a refused choice
// can be undone in the section and in the combo alike.
void OnOrder(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const BYTE before = oem->nBookletOrder;
  int32_t value = 0;
  if (Dlg_GetComboSelValue(dialog, kOrder, &value)) oem->nBookletOrder = BYTE(value);
  Fix_BookletOrder(Page(dialog));
  if (Refused(dialog, kOrder)) {
    oem->nBookletOrder = before;
    Dlg_SelectComboByValue(dialog, kOrder, before);
  }
  layoutdlg::Hints(dialog);
  // After a refusal the order equals the old one again and this second fit is skipped: with 1
  // before and 2 chosen and refused, the section is back at 1 here.
  if (oem->nBookletOrder != before) Fix_BookletOrder(Page(dialog));
  Page_InvalidatePicture(dialog);
}

void OnBorder(HWND dialog) {
  layoutdlg::OnCheckClick(dialog, kBorder, &Settings(dialog)->bBookletBorder);
  Page_InvalidatePicture(dialog);
}

// Copies just this dialog's two settings from a default section, leaving the rest of the sheet
// alone. The order is fitted again only if it really changes, and the controls are refreshed after
// the fit. Without a default section the settings stay as they are.
void OnBookletDefault(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  Dlg_FocusItem(dialog, kDefault);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(Page(dialog));
  if (!def) return;
  if (oem->nBookletOrder != def->nBookletOrder) {
    oem->nBookletOrder = def->nBookletOrder;
    Fix_BookletOrder(Page(dialog));
  }
  oem->bBookletBorder = def->bBookletBorder;
  ShowBooklet(dialog);
  Refused(dialog, 0);
  layoutdlg::Hints(dialog);
}

// Reads both controls once more before closing. If the combo yields no value, for instance with
// nothing selected, the function returns before EndDialog: the dialog stays open and the border is
// not stored either.
void OnBookletOk(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  int32_t value = 0;
  if (!Dlg_GetComboSelValue(dialog, kOrder, &value)) return;
  oem->nBookletOrder = BYTE(value);
  oem->bBookletBorder = Checked(dialog, kBorder) ? 1 : 0;
  EndDialog(dialog, IDOK);
}

void DrawOrderItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  // Item -1 is what Windows passes for an empty combo or one without a selection; there is no text
  // or picture to fetch, so just the focus frame is drawn.
  if (int(item->itemID) == -1) return Dlg_DrawFocusRect(item, 0);
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    WCHAR text[64] = {};
    // CB_GETLBTEXTLEN does not count the terminating null, so 63 characters are the most that fit
    // in the buffer. A text of 64 or more is not fetched, and the item is drawn with an empty text
    // instead of overrunning the array.
    if (SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0) < 64)
      SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, LPARAM(text));
    if (Dlg_GetComboEntry(dialog, item->CtlID, int(item->itemID))) Cmn_DrawBitmapItem(item, 6050, 6051, 0, text);
  }
  // The frame is drawn when the focus itself moves, and also on a redraw while the combo holds the
  // focus, since filling the background above has just painted over it.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
    Dlg_DrawFocusRect(item, 0);
}

bool OnBookletCommand(HWND dialog, WPARAM wParam) {
  if (!Settings(dialog)) return false;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kOrder && code == CBN_SELENDOK) return OnOrder(dialog), true;
  // BN_CLICKED is 0, the same code the dialog manager uses when it turns Esc into IDCANCEL, so the
  // keyboard reaches the cases below as well as the mouse.
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: OnBookletOk(dialog); return true;
    case IDCANCEL: Popup_OnCancel(dialog, Page(dialog)); return true;
    case kDefault: OnBookletDefault(dialog); return true;
    case kBorder: OnBorder(dialog); return true;
    case kHelp:
      layoutdlg::HelpOrClipTest(dialog, 2800, u"Combination Details Dialog",
                                {{kBindingLabel, 2}, {kOrder, 0, u"BookletBinding Combo", kComboMargin}, {kBorder, 3},
                                 {IDOK, 1}, {IDCANCEL, 1}, {kDefault, 1}, {kHelp, 1}});
      return true;
    default: return false;
  }
}

// ---- PrintPositionSetting.
void ShowRadios(HWND dialog) {
  const BYTE p = Settings(dialog)->nPrintPosition;
  if (p > 2) return;  // a value the radios do not offer leaves them as they are
  for (int i = 0; i < 3; ++i) CheckDlgButton(dialog, kTop + i, i == p ? BST_CHECKED : BST_UNCHECKED);
}

// With no radio checked the stored position is left untouched. A value above 2, which ShowRadios
// cannot show, therefore survives OK as long as the user picks nothing.
void ReadRadios(HWND dialog) {
  for (int i = 0; i < 3; ++i)
    if (Checked(dialog, kTop + i)) {
      Settings(dialog)->nPrintPosition = BYTE(i);
      return;
    }
}

void OnPositionInit(HWND dialog, LPARAM lParam) {
  layoutdlg::Open(dialog, lParam, kPrintPositionDialogId, CT_Dlg_PrintPosition);
  if (!Settings(dialog)) return;
  Refused(dialog, 0);
  layoutdlg::Hints(dialog);
  layoutdlg::KeepBackup(dialog);
  ShowRadios(dialog);
  layoutdlg::LockReadOnly(dialog, kPositionLocked, std::size(kPositionLocked));
}

// The click is stored, checked and, if refused, taken back before anything is shown. The redraw
// has to come last, because the picture is chosen from nPrintPosition when WM_DRAWITEM arrives,
// not from the radios.
void OnPositionClick(HWND dialog, int id) {
  OEMDEV *oem = Settings(dialog);
  const BYTE before = oem->nPrintPosition;
  ReadRadios(dialog);
  if (Refused(dialog, id)) oem->nPrintPosition = before;
  layoutdlg::Hints(dialog);
  ShowRadios(dialog);
  InvalidateRect(GetDlgItem(dialog, kPicture), nullptr, TRUE);
  Page_InvalidatePicture(dialog);
}

void OnPositionDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(Page(dialog));
  if (!def) return;
  Settings(dialog)->nPrintPosition = def->nPrintPosition;
  Refused(dialog, 0);
  layoutdlg::Hints(dialog);
  ShowRadios(dialog);
  InvalidateRect(GetDlgItem(dialog, kPicture), nullptr, TRUE);
}

bool OnPositionCommand(HWND dialog, WPARAM wParam) {
  if (!Settings(dialog)) return false;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK:
      ReadRadios(dialog);
      EndDialog(dialog, IDOK);
      return true;
    case IDCANCEL: Popup_OnCancel(dialog, Page(dialog)); return true;
    case kDefault: OnPositionDefault(dialog); return true;
    case kHelp:
      // The paper direction's label is laid out on two lines, which the
      // one-line measure would always report; it is left out.
      layoutdlg::HelpOrClipTest(dialog, 9300, u"Print Position Settings Dialog",
                                {{kPosGroup, 5}, {kTop, 4}, {kCenter, 4}, {kBack, 4}, {IDOK, 1}, {IDCANCEL, 1},
                                 {kDefault, 1}, {kHelp, 1}});
      return true;
    case kTop:
    case kCenter:
    case kBack: OnPositionClick(dialog, id); return true;
    default: return false;
  }
}

}  // namespace

// The picture and its mask for a print position; 0 for none.
int PrintPosition_PictureId(int position) {
  switch (position) {
    case 0: return 469;
    case 1: return 1020;
    case 2: return 1022;
    default: return 0;
  }
}

// Draws a picture with transparent parts at the top left corner of the rectangle, in the bitmap's
// own size: the rectangle's width and height are not used, and nothing is scaled. An id of 0 or a
// failed load of either bitmap draws nothing, yet the one that did load is still released.
void PrintPosition_DrawPicture(HDC dc, const RECT *rect, int imageId, int maskId) {
  HMODULE images = Module_GetImageResModule();
  HBITMAP image = imageId ? LoadBitmapW(images, MAKEINTRESOURCEW(imageId)) : nullptr;
  HBITMAP mask = maskId ? LoadBitmapW(images, MAKEINTRESOURCEW(maskId)) : nullptr;
  if (image && mask) {
    BITMAP info{};
    GetObjectW(image, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    // When a monochrome bitmap is copied to a colour device, its 0 bits take the text colour and
    // its 1 bits the background colour. Black and white make the mask act as pure zeros and ones;
    // the caller's colours are put back afterwards.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(memory, mask);
    // Two passes: where the mask is black, AND clears the target to 0 and the XOR that follows
    // leaves the picture's colour; where it is white, AND keeps the target, and XOR with a black
    // picture pixel keeps it again. The order of the passes matters.
    BitBlt(dc, rect->left, rect->top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCAND);
    SelectObject(memory, image);
    BitBlt(dc, rect->left, rect->top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCINVERT);
    // A bitmap cannot be deleted while it is selected into a device context, so the old object
    // goes back in before the clean-up below.
    SelectObject(memory, old);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    DeleteDC(memory);
  }
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
}

INT_PTR CALLBACK BookletSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees a message first; if it takes the message, its result is returned and the
  // handling below does not run, set-up and clean-up included.
  if (quality::OfferToDeviceHook(kBookletDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnBookletInit(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnBookletCommand(dialog, wParam) ? TRUE : FALSE;
    // Windows can ask for the item height while it creates the controls, before WM_INITDIALOG, so
    // this case must not rely on the dialog's state.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != UINT(kOrder)) return FALSE;
      item->itemHeight = kItemHeight;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || !StateOf(dialog)) return FALSE;
      if (item->CtlID == UINT(kOrder)) return DrawOrderItem(dialog, item), TRUE;
      if (item->CtlID == UINT(kSummary)) return layoutdlg::DrawPaperSummary(dialog, item, 101), TRUE;
      return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, kBookletHelp); return TRUE;
    case WM_DESTROY: layoutdlg::Close(dialog); return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK PrintPositionDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (quality::OfferToDeviceHook(kPrintPositionDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnPositionInit(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnPositionCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || !StateOf(dialog)) return FALSE;
      switch (item->CtlID) {
        case kPicture: {
          const int id = PrintPosition_PictureId(Settings(dialog)->nPrintPosition);
          // A mask's id is its picture's id plus one: position 1 gives 1020 and 1021. For a
          // position without a picture both ids are 0 and nothing is drawn.
          PrintPosition_DrawPicture(item->hDC, &item->rcItem, id, id ? id + 1 : 0);
          return TRUE;
        }
        case kPaper: PrintPosition_DrawPicture(item->hDC, &item->rcItem, 471, 472); return TRUE;
        case kHintIcon: Page_DrawHintIcon(item); return TRUE;
        case kPosGroup: Popup_PlaceHintIcon(dialog, item); return TRUE;
        default: return FALSE;
      }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, kPositionHelp); return TRUE;
    case WM_DESTROY: layoutdlg::Close(dialog); return FALSE;
    default: return FALSE;
  }
}
