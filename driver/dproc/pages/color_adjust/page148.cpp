// Page 148: the colour balance of cyan, magenta, yellow and black, each a
// swatch, a slider from -9 to +9 and an edit with a spin button.  Shown on
// sheets of the UI core only.
#include <commctrl.h>

#include <iterator>

#include "color_adjust/color_adjust_pages.h"
#include "color_adjust/page_common.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "popup_draw/popup_draw.h"
#include "text_blocks/text_block.h"

using namespace coladj;

namespace {

// Runs the colour balance page from a table of four rows, with the edit text as the point that
// changes to a value pass through. Typing raises EN_CHANGE, which stores the number and moves the
// slider; a slider move sets the spin button and then stores what the edit holds. The values live
// in the balance group of the settings, which CurrentGroup looks up anew on each use. Refresh sets
// the ranges before ShowRows sets the positions, and Validate checks the four rows again and stops
// at the first bad one.
constexpr int kMin = -9, kMax = 9;
enum : int { kHint = 2226, kDefault = 1032 };

// picture is a bitmap resource drawn on the swatch, and message is the text Validate shows for a
// bad value; the other members are control IDs. A row's index also picks the field in Field, so
// the table and that method must keep the same order.
struct Row {
  int swatch, picture, label, slider, minLabel, maxLabel, edit, spin, message;
};
// In the order the page validates them: cyan, magenta, yellow, black.
const Row kRows[4] = {
    {1778, 457, 1754, 1755, 1774, 1775, 1756, 1757, 85},
    {1593, 459, 1759, 1760, 1764, 1765, 1761, 1762, 84},
    {1596, 461, 1766, 1767, 1768, 1770, 1771, 1772, 83},
    {1598, 455, 1481, 1483, 1484, 1485, 1487, 1488, 86},
};

// Pairs of control ID and help topic, closed by a zero pair. The controls of one row share one
// topic, so 1754 and 1755 both lead to 6220.
const DWORD kHelp[] = {1778, 6220, 1754, 6220, 1755, 6220, 1774, 6220, 1775, 6220, 1756, 6220, 1757, 6220, 1758, 6220,
                       1593, 6230, 1759, 6230, 1760, 6230, 1764, 6230, 1765, 6230, 1761, 6230, 1762, 6230, 1763, 6230,
                       1596, 6240, 1766, 6240, 1767, 6240, 1768, 6240, 1770, 6240, 1771, 6240, 1772, 6240, 1773, 6240,
                       1598, 6250, 1481, 6250, 1483, 6250, 1484, 6250, 1485, 6250, 1487, 6250, 1488, 6250, 1489, 6250,
                       1032, 9510, 0,    0};
// SetState disables these when the sheet may not be changed; the hint icon is left out and stays
// usable.
const int kLocked[] = {1778, 1754, 1755, 1774, 1775, 1756, 1757, 1593, 1759, 1760, 1764, 1765, 1761, 1762, 1596,
                       1766, 1767, 1768, 1770, 1771, 1772, 1598, 1481, 1483, 1484, 1485, 1487, 1488, 1032};

// The balance group the frame's mode and object choose; null when there is
// none.
OemColorBalance *CurrentGroup(OEMDEV *oem) {
  const int object = CurrentObject(oem);
  // Object -1 means that all objects share one group, so no per-object set is looked up.
  if (object == -1) return &oem->ColorAdjustMFP.BalanceAll;
  OemColorAdjustSet *set = ObjectSet(oem, object, ModelKind());
  return set ? &set->Balance : nullptr;
}

// Returns a reference, so callers both read and write the setting through it. Any row other than
// 0, 1 or 2 gives black.
INT8 &Field(OemColorBalance &b, int row) {
  return row == 0 ? b.nCyan : row == 1 ? b.nMagenta : row == 2 ? b.nYellow : b.nBlack;
}

// Returns false only for text that is not a number from -9 to +9, and then leaves the setting as
// it was. A true result does not prove that a group exists.
bool StoreRow(HWND page, int row) {
  OEMDEV *oem = Settings(Context(page));
  if (!oem || !CurrentGroup(oem)) return true;  // nothing to store
  int value = 0;
  // The edit takes two characters, so "12" can be typed; 12 is above kMax and is refused here.
  if (!ReadSignedEdit(page, kRows[row].edit, &value) || value < kMin || value > kMax) return false;
  if (OemColorBalance *g = CurrentGroup(Settings(Context(page)))) Field(*g, row) = static_cast<INT8>(value);
  return true;
}

void ShowRows(HWND page) {
  OemColorBalance *g = CurrentGroup(Settings(Context(page)));
  if (!g) return;
  for (int row = 0; row < 4; ++row) {
    Dlg_SetUpDownPos(page, kRows[row].spin, Field(*g, row));
    // The value is widened with its sign and printed as signed: -3 passes through UINT and still
    // appears as "-3". The slider is not set here; it follows in the EN_CHANGE branch of the page
    // procedure.
    SetDlgItemInt(page, kRows[row].edit, static_cast<UINT>(static_cast<int>(Field(*g, row))), TRUE);
  }
}

void Refresh(HWND page) {
  PageContext *context = Context(page);
  if (!Sheet_IsUICoreSheet(context)) return;
  SetTexts(page, context, 148, CT_Dlg_ColorAdjust_148);
  ShowHints(page, 148);
  // A single step of 1 from second 0 on, so holding the arrow down does not speed up over this
  // short range.
  UDACCEL accel{0, 1};
  for (const Row &r : kRows) {
    // Two characters are just enough for a sign and one digit, as in "-9".
    Dlg_LimitEditText(page, r.edit, 2);
    Dlg_SetUpDownRange32(page, r.spin, kMax, kMin);
    SendDlgItemMessageW(page, r.slider, TBM_SETRANGEMIN, FALSE, kMin);
    SendDlgItemMessageW(page, r.slider, TBM_SETRANGEMAX, TRUE, kMax);
    SendDlgItemMessageW(page, r.slider, TBM_SETTICFREQ, 1, 0);
    SendDlgItemMessageW(page, r.slider, TBM_SETPAGESIZE, 0, 1);
    SendDlgItemMessageW(page, r.slider, TBM_SETLINESIZE, 0, 1);
    SetDlgItemTextW(page, r.minLabel, u"-9");
    SetDlgItemTextW(page, r.maxLabel, u"+9");
    SendDlgItemMessageW(page, r.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  }
  // Comes after the ranges are set, because a spin button holds its position within its current
  // range.
  ShowRows(page);
}

BOOL Validate(HWND page) {
  // StoreRow writes as it checks: if yellow is bad, cyan and magenta are already stored when the
  // message appears.
  for (int row = 0; row < 4; ++row) {
    if (StoreRow(page, row)) continue;
    Msg_BoxInt(page, 1, 2, kRows[row].message, MB_ICONEXCLAMATION, kMin, kMax);
    FocusItem(page, kRows[row].edit);
    return FALSE;
  }
  for (int row = 0; row < 4; ++row) StoreRow(page, row);
  return TRUE;
}

void OnDefault(HWND page) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  FocusItem(page, kDefault);
  const OEMDEV *defaults = context ? Sheet_InitDefaultPrivateDevMode(context) : nullptr;
  bool changed = false;
  if (oem && defaults) {
    // The group of the object selected in the frame's list, not of the
    // stored object.
    const int mode = oem->ColorAdjustMFP.nMatchSettings;
    // The cast is only there because ObjectSet takes a pointer it could write through; the
    // defaults are read and not altered.
    OEMDEV *d = const_cast<OEMDEV *>(defaults);
    OemColorBalance *to = nullptr, *from = nullptr;
    if (mode == 0) {
      to = &oem->ColorAdjustMFP.BalanceAll;
      from = &d->ColorAdjustMFP.BalanceAll;
    } else if (mode == 1) {
      const int object = FrameObject(page, context);
      OemColorAdjustSet *set = ObjectSet(oem, object, ModelKind());
      OemColorAdjustSet *defaultSet = ObjectSet(d, object, ModelKind());
      if (set && defaultSet) to = &set->Balance, from = &defaultSet->Balance;
    }
    // Both pointers stay null in any other mode, or when either side has no set for the object,
    // and then nothing is reset.
    if (to && from)
      for (int row = 0; row < 4; ++row)
        if (Field(*to, row) != Field(*from, row)) {
          // Only a differing value is written, so changed stays false when the page already shows
          // the defaults.
          Field(*to, row) = Field(*from, row);
          changed = true;
        }
  }
  FinishDefault(page, context, 148, changed, ShowRows);
}

void DrawSwatch(const DRAWITEMSTRUCT *item, int picture) {
  HMODULE images = Module_GetImageResModule();
  HBITMAP bitmap = images ? LoadBitmapW(images, MAKEINTRESOURCEW(picture)) : nullptr;
  if (!bitmap) return;
  const BitmapSize size = Bmp_GetSize(bitmap);
  HDC memory = CreateCompatibleDC(item->hDC);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT &rc = item->rcItem;
  // Centres the picture across the control and keeps it at the top: with left 10, right 110 and a
  // width of 60, it starts at 10 + 50 - 30 = 30.
  BitBlt(item->hDC, rc.left + (rc.right - rc.left) / 2 - size.width / 2, rc.top, size.width, size.height, memory, 0,
         0, SRCCOPY);
  // The bitmap must be out of the memory DC before DeleteObject, which fails on a bitmap that is
  // still selected.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

}  // namespace

INT_PTR CALLBACK ColorAdjPage148_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  if (CommonMessage(page, message, wParam, lParam, kHelp, Refresh, Validate, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      Bind(page, lParam, offsetof(ColorAdjustSlots, hColAdjPage148));
      PrepareHintIcons(page);
      return TRUE;
    case WM_COMMAND: {
      if (!Context(page)) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (IsDefaultCommand(wParam)) {
        OnDefault(page);
        return TRUE;
      }
      if (code != EN_CHANGE) return FALSE;
      for (int row = 0; row < 4; ++row) {
        if (kRows[row].edit != id) continue;
        WCHAR text[65] = {};
        GetDlgItemTextW(page, id, text, 65);
        Dlg_FilterNumericEdit(page, id, text, 1, 0);
        OemColorBalance *g = CurrentGroup(Settings(Context(page)));
        // StoreRow also returns true without a group, so g is tested before Field uses it. With
        // text out of range, the slider keeps its last good position.
        if (StoreRow(page, row) && g) SendDlgItemMessageW(page, kRows[row].slider, TBM_SETPOS, TRUE, Field(*g, row));
        return TRUE;
      }
      return FALSE;
    }
    case WM_HSCROLL:
      if (!Context(page)) return FALSE;
      for (int row = 0; row < 4; ++row) {
        if (GetDlgItem(page, kRows[row].slider) != reinterpret_cast<HWND>(lParam)) continue;
        // The position is asked from the slider because WM_HSCROLL carries it in wParam only for
        // thumb movements, not for arrow or page keys.
        const int pos = static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
        // StoreRow reads the edit, so the new position has to reach it through the spin button
        // first.
        Dlg_SetUpDownPos(page, kRows[row].spin, static_cast<int16_t>(pos));
        StoreRow(page, row);
      }
      return FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == kHint) {
        Popup_PlaceHintIcon(page, item);
        return TRUE;
      }
      for (const Row &r : kRows)
        if (static_cast<int>(item->CtlID) == r.swatch) {
          DrawSwatch(item, r.picture);
          return TRUE;
        }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

void ColorAdjPage148_SetState(HWND window, const PageContext *page, int showCommand) {
  Dlg_ShowItem(window, kHint, showCommand == SW_SHOW ? SW_SHOW : SW_HIDE);
  const PageWorkArea *work = Work(page);
  // Controls are only disabled here; nothing in this method enables them again.
  if (page && !Sheet_CanChange(page) && work && work->colorAdjust.hColAdjPage148)
    DisableItems(work->colorAdjust.hColAdjPage148, kLocked, std::size(kLocked));
}
