// Page 147: the colour-matching type and the brightness, contrast and
// saturation of the current set, each with a slider, an edit with a spin
// button and a sample picture.
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "color_adjust/color_adjust_pages.h"
#include "color_adjust/page_common.h"
#include "color_adjust/sample_adjust.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "locale_defaults/locale_defaults.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "ranges/ranges.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

using namespace coladj;

namespace {

// The type row has no place in kRows: it is a combo without a range, and it is handled by kType
// and by the field number -1 of StoreField.
enum : int { kTypeLabel = 1742, kType = 1744, kTypeHint = 2281, kDefault = 1032 };

// One value row: brightness, contrast or saturation.
struct Row {
  int edit, spin, slider, minLabel, maxLabel, label, sample, hint;
  int32_t (*minimum)();
  int32_t (*maximum)();
  int message;  // the range message of the row
  int picture;  // the sample picture; its mask at the next id
};
// The position in this table is the value's number throughout the page: 0 brightness, 1 contrast,
// 2 saturation. Field, the test for saturation in StoreField and the percent array of the sample
// drawing rely on this order, so a row cannot be moved here alone.
const Row kRows[3] = {
    {1453, 1454, 1733, 1456, 1457, 1452, 2024, 2231, Cap_GetBrightnessMin, Cap_GetBrightnessMax, 80, 485},
    {1459, 1460, 1734, 1462, 1463, 1458, 2025, 2232, Cap_GetContrastMin, Cap_GetContrastMax, 81, 489},
    {1478, 1479, 1472, 1474, 1476, 1470, 2026, 2233, Cap_GetSaturationMin, Cap_GetSaturationMax, 82, 487},
};

// The reference lets callers read and write the set in place. The fields are 8 bits wide, so a
// value has to be checked against its range before it is cast and stored; any row other than 0 and
// 1 lands on saturation.
INT8 &Field(OemColorMatch &m, int row) {
  return row == 0 ? m.nBrightness : row == 1 ? m.nContrast : m.nSaturation;
}

// Pairs of control id and help id, closed by a pair of zeros. The controls of one row share one
// help id, for example 6190 for all of brightness.
const DWORD kHelp[] = {1742, 6180, 1744, 6180, 2281, 6180, 1452, 6190, 1733, 6190, 1456, 6190, 1457, 6190,
                       1453, 6190, 1454, 6190, 1458, 6310, 1734, 6310, 1462, 6310, 1463, 6310, 1459, 6310,
                       1460, 6310, 1470, 6320, 1472, 6320, 1474, 6320, 1476, 6320, 1478, 6320, 1479, 6320,
                       1032, 9510, 0,    0};
// The hint icons (2281, 2231 to 2233) and the sample pictures (2024 to 2026) are left out, so
// locking the page disables its settings and the Default button but not these.
const int kLocked[] = {1742, 1744, 1452, 1733, 1456, 1457, 1453, 1454, 1458, 1734, 1462,
                       1463, 1459, 1460, 1470, 1472, 1474, 1476, 1478, 1479, 1032};
const int kSaturationRow[] = {2026, 2233, 1470, 1472, 1474, 1476, 1478, 1479};
// Eight controls for each of the three rows, sample and hint icon included. The list serves both
// to hide all values and to move them up when the type row is closed, so a control added to a row
// belongs here too.
const int kValueRows[] = {2024, 2231, 1452, 1733, 1456, 1457, 1453, 1454, 2025, 2232, 1458, 1734,
                          1462, 1463, 1459, 1460, 2026, 2233, 1470, 1472, 1474, 1476, 1478, 1479};
// The type row and the saturation row together.
const int kMonoHidden[] = {1742, 1744, 2281, 1470, 1472, 1474, 1476, 1478, 1479, 2233, 2026};

// The set the page edits (see the file comment of the header).
OemColorMatch *CurrentSet(OEMDEV *oem) {
  // -1 stands for the one set shared by all objects; otherwise the object's own set is looked up
  // for this kind of model. That lookup can give null, so every caller tests the result before
  // using it.
  const int object = CurrentObject(oem);
  if (object == -1) return &oem->ColorAdjustMFP.MatchAll;
  OemColorAdjustSet *set = ObjectSet(oem, object, ModelKind());
  return set ? &set->Match : nullptr;
}

// Writes a value of the current set; with type 3 a text-object type,
// brightness or contrast goes into the photo and figure sets as well.
void StoreField(OEMDEV *oem, int field, int value) {
  OemColorMatch *set = CurrentSet(oem);
  if (!set) return;
  OemColorAdjustMFP &m = oem->ColorAdjustMFP;
  // A type change comes in as field -1 and so passes the test against 2: it is copied like
  // brightness and contrast, and saturation alone stays with the text set.
  const bool copies = ModelKind().type3 && CurrentObject(oem) == 0 && field != 2;
  // Without copies the last two entries are null and are skipped, so the current set is the one
  // written.
  for (OemColorMatch *s : {set, copies ? &m.EachPhoto.Match : nullptr, copies ? &m.EachEtcType2.Match : nullptr}) {
    if (!s) continue;
    if (field < 0)
      s->nType = static_cast<BYTE>(value);
    else
      Field(*s, field) = static_cast<INT8>(value);
  }
}

// A value row's edit checked against its range and stored; false when the
// edit holds no number in range.
bool StoreRow(HWND page, int row) {
  OEMDEV *oem = Settings(Context(page));
  // Having no settings or no set counts as valid, otherwise ValidateRows would report a range
  // error that the user could not correct.
  if (!oem || !CurrentSet(oem)) return true;  // nothing to store
  int value = 0;
  if (!ReadSignedEdit(page, kRows[row].edit, &value)) return false;
  // The check is made on the full int, before StoreField narrows the value to 8 bits; an entry of
  // 300 would otherwise wrap to 44.
  if (value < kRows[row].minimum() || value > kRows[row].maximum()) return false;
  StoreField(Settings(Context(page)), row, value);
  return true;
}

// All three rows in order; the first one out of range is reported with its
// range and gets the focus.
bool ValidateRows(HWND page) {
  for (int row = 0; row < 3; ++row) {
    HWND edit = GetDlgItem(page, kRows[row].edit);
    // Rows the page has hidden are passed over, since the user could not correct them.
    // IsWindowVisible also looks at the parents, so while the whole page is hidden no row is
    // checked or stored here.
    if (!edit || !IsWindowVisible(edit)) continue;
    // Rows are stored as they pass. If contrast is out of range, a valid brightness above it is
    // already in the settings when false is returned.
    if (StoreRow(page, row)) continue;
    Msg_BoxInt(page, 1, 2, kRows[row].message, MB_OK | MB_ICONEXCLAMATION, kRows[row].minimum(),
               kRows[row].maximum());
    FocusItem(page, kRows[row].edit);
    return false;
  }
  return true;
}

// Ranges, labels and the type list come first and need no set; the values follow only if there is
// one. The order matters for the values: a position set before its range would be held to the old
// limits.
void LoadControls(HWND page) {
  OEMDEV *oem = Settings(Context(page));
  for (const Row &r : kRows) {
    const int lo = r.minimum(), hi = r.maximum();
    WCHAR text[16];
    char narrow[16];
    const int loLen = std::snprintf(narrow, sizeof narrow, "%d", lo);
    const int hiLen = std::snprintf(narrow, sizeof narrow, "%d", hi);
    // The edit takes as many characters as the longer of the two limits: for -100 to 100 that is
    // 4, because the minus sign counts.
    Dlg_LimitEditText(page, r.edit, loLen > hiLen ? loLen : hiLen);
    Dlg_SetUpDownRange32(page, r.spin, hi, lo);
    // The first call leaves the slider undrawn and the second redraws it, so it is not painted
    // with half of the new range.
    SendDlgItemMessageW(page, r.slider, TBM_SETRANGEMIN, FALSE, lo);
    SendDlgItemMessageW(page, r.slider, TBM_SETRANGEMAX, TRUE, hi);
    SendDlgItemMessageW(page, r.slider, TBM_SETTICFREQ, 1, 0);
    SendDlgItemMessageW(page, r.slider, TBM_SETPAGESIZE, 0, 1);
    SendDlgItemMessageW(page, r.slider, TBM_SETLINESIZE, 0, 1);
    std::snprintf(narrow, sizeof narrow, "%d", lo);
    for (int i = 0; i < 16; ++i) text[i] = static_cast<unsigned char>(narrow[i]);
    SetDlgItemTextW(page, r.minLabel, text);
    std::snprintf(narrow, sizeof narrow, "+%d", hi);
    for (int i = 0; i < 16; ++i) text[i] = static_cast<unsigned char>(narrow[i]);
    SetDlgItemTextW(page, r.maxLabel, text);
  }
  // A single entry with no delay and a step of 1 keeps the spin button at single steps however
  // long it is held down.
  UDACCEL accel{0, 1};
  for (const Row &r : kRows) SendDlgItemMessageW(page, r.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  FillCombo(page, kType, List(BL_ColAdj_ColorMatchType));
  OemColorMatch *set = oem ? CurrentSet(oem) : nullptr;
  SelectValue(page, kType, set ? set->nType : -1);
  if (!set) return;
  for (int row = 0; row < 3; ++row) {
    const int value = Field(*set, row);
    Dlg_SetUpDownPos(page, kRows[row].spin, static_cast<int16_t>(value));
    // TRUE writes the number as signed, so negative values keep their minus sign. The new text
    // also raises EN_CHANGE, and OnEditChange then moves the slider and repaints the sample;
    // nothing in this routine sets the slider position itself.
    SetDlgItemInt(page, kRows[row].edit, static_cast<UINT>(value), TRUE);
  }
}

void Refresh(HWND page) {
  PageContext *context = Context(page);
  const PageWorkArea *work = Work(context);
  // The window recorded in the work area is preferred, so the controls of the real page are
  // loaded; the window passed in serves while none is recorded.
  HWND target = work && work->colorAdjust.hColAdjPage147 ? work->colorAdjust.hColAdjPage147 : page;
  SetTexts(target, context, 147, CT_Dlg_ColorAdjust_147);
  ShowHints(target, 147);
  LoadControls(target);
}

void OnEditChange(HWND page, int row) {
  WCHAR text[64] = {};
  GetDlgItemTextW(page, kRows[row].edit, text, 64);
  Dlg_FilterNumericEdit(page, kRows[row].edit, text, 1, 0);
  // An unfinished or out-of-range entry is no error while typing: settings, slider and sample stay
  // at the last valid value, and the message is left to ValidateRows.
  if (!StoreRow(page, row)) return;
  OemColorMatch *set = CurrentSet(Settings(Context(page)));
  // TBM_SETPOS sends no WM_HSCROLL, so this does not come back through OnSlider.
  if (set) SendDlgItemMessageW(page, kRows[row].slider, TBM_SETPOS, TRUE, Field(*set, row));
  InvalidateRect(GetDlgItem(page, kRows[row].sample), nullptr, FALSE);
}

void OnSlider(HWND page, HWND slider) {
  for (int row = 0; row < 3; ++row) {
    if (GetDlgItem(page, kRows[row].slider) != slider) continue;
    const int pos = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    Dlg_SetUpDownPos(page, kRows[row].spin, static_cast<int16_t>(pos));
    // StoreRow reads the edit and not the slider, so the spin position has to be set first for its
    // new number to be in the edit.
    StoreRow(page, row);
  }
}

// The type (and, for type 3, its copies) as they were, put back after a
// refusal.
struct SavedTypes {
  BYTE text[3];
};

// The old types are saved, the value rows checked, the new type stored and the constraint rules
// run on it. A refusal puts the saved types back, and the frame is told of a change only if the
// type really ended up different.
void OnTypeChange(HWND page) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  OemColorMatch *set = oem ? CurrentSet(oem) : nullptr;
  if (set) {
    OemColorAdjustMFP &m = oem->ColorAdjustMFP;
    // When the current set is the photo or figure set it appears twice here. Both entries were
    // saved with the same type, so putting them back in turn does no harm.
    OemColorMatch *all[3] = {set, &m.EachPhoto.Match, &m.EachEtcType2.Match};
    BYTE before[3] = {set->nType, m.EachPhoto.Match.nType, m.EachEtcType2.Match.nType};
    // ValidateRows has already shown its message and moved the focus; the combo goes back to the
    // stored type, and neither the rules nor the frame update run.
    if (!ValidateRows(page)) {
      SelectValue(page, kType, before[0]);
      return;
    }
    LONG value = 0;
    if (SelectedValue(page, kType, &value)) StoreField(oem, -1, value);
    // The constraint rules test the all-objects type: in per-object mode it
    // holds the object's type for the run.
    const BYTE allType = m.MatchAll.nType;
    const bool perObject = CurrentObject(oem) >= 0;
    if (perObject) m.MatchAll.nType = set->nType;
    const unsigned answer = RunConstraints(page, kType);
    // The borrowed type is taken out again before the answer is looked at, so it does not stay in
    // the all-objects set whether the change is accepted or refused.
    if (perObject) m.MatchAll.nType = allType;
    if (Refused(answer)) {
      // Every field the change wrote goes back, the type-3 copies too.
      for (int i = 0; i < 3; ++i) all[i]->nType = before[i];
      SelectValue(page, kType, before[0]);
    }
    ShowHints(page, 147);
    if (set->nType != before[0]) NotifyChanged(page, context);
  }
  ColorAdj_UpdateControls(GetParent(page), context);
}

void OnDefault(HWND page) {
  PageContext *context = Context(page);
  OEMDEV *oem = Settings(context);
  FocusItem(page, kDefault);
  const OEMDEV *defaults = context ? Sheet_InitDefaultPrivateDevMode(context) : nullptr;
  bool changed = false;
  // Writes only what differs and notes that something did, so pressing Default on settings already
  // at their defaults is passed on as no change.
  auto copy = [&](auto &to, const auto &from) {
    if (to != from) to = from, changed = true;
  };
  if (oem && defaults) {
    OemColorAdjustMFP &m = oem->ColorAdjustMFP;
    const OemColorAdjustMFP &d = defaults->ColorAdjustMFP;
    const Kind kind = ModelKind();
    // Mode 0 resets the common set and mode 1 the set of the object chosen in the frame; with any
    // other mode nothing is reset.
    if (m.nMatchSettings == 0) {
      copy(m.MatchAll.nType, d.MatchAll.nType);
      copy(m.MatchAll.nBrightness, d.MatchAll.nBrightness);
      copy(m.MatchAll.nContrast, d.MatchAll.nContrast);
      copy(m.MatchAll.nSaturation, d.MatchAll.nSaturation);
    } else if (m.nMatchSettings == 1) {
      const int object = FrameObject(page, context);
      if (object == 0) {
        // With type 3 the photo and figure sets follow the text object, so they get the text
        // defaults and not their own, just as StoreField copies an edited value. Saturation is
        // again left to the text set.
        OemColorMatch *copies[3] = {&m.EachText.Match, kind.type3 ? &m.EachPhoto.Match : nullptr,
                                    kind.type3 ? &m.EachEtcType2.Match : nullptr};
        for (OemColorMatch *s : copies) {
          if (!s) continue;
          copy(s->nType, d.EachText.Match.nType);
          copy(s->nBrightness, d.EachText.Match.nBrightness);
          copy(s->nContrast, d.EachText.Match.nContrast);
        }
        copy(m.EachText.Match.nSaturation, d.EachText.Match.nSaturation);
      } else if (object == 1 || (object == 2 && kind.type2)) {
        OemColorMatch &s = object == 1 ? m.EachPhoto.Match : m.EachEtcType2.Match;
        const OemColorMatch &f = object == 1 ? d.EachPhoto.Match : d.EachEtcType2.Match;
        copy(s.nType, f.nType);
        copy(s.nBrightness, f.nBrightness);
        copy(s.nContrast, f.nContrast);
        copy(s.nSaturation, f.nSaturation);
      }
    }
  }
  FinishDefault(page, context, 147, changed, LoadControls);
}

BOOL Validate(HWND page) {
  OEMDEV *oem = Settings(Context(page));
  const BOOL valid = ValidateRows(page);
  LONG value = 0;
  // The type is stored again without running the rules, which OnTypeChange does at the moment of
  // choice. After a failed row it is left as it was.
  if (valid && oem && CurrentSet(oem) && SelectedValue(page, kType, &value)) StoreField(oem, -1, value);
  return valid;
}

// A monochrome model has no matching type (nor saturation): the rows
// below the type move up into its place.
void HideTypeRow(HWND page) {
  ShowItems(page, kMonoHidden, std::size(kMonoHidden), false);
  const int typeRow[] = {kTypeLabel, kType, kTypeHint};
  // The saturation controls move with the rest although they are hidden on these models.
  CloseRow(page, typeRow, std::size(typeRow), kValueRows, std::size(kValueRows));
}

void Init(HWND page, PageContext *context) {
  // The offset names the slot of the work area for this page's window, the one Refresh and
  // ColorAdjPage147_SetState read to find the page.
  Bind(page, reinterpret_cast<LPARAM>(context), offsetof(ColorAdjustSlots, hColAdjPage147));
  PrepareHintIcons(page);
  const Kind kind = ModelKind();
  if (kind.type3) ShowItems(page, kSaturationRow, std::size(kSaturationRow), false);
  RunConstraints(page, 0);
  // On another host's sheet all three value rows are hidden, which also takes them out of
  // ValidateRows.
  if (!Sheet_IsUICoreSheet(context))
    ShowItems(page, kValueRows, std::size(kValueRows), false);
  else if (kind.mono)
    HideTypeRow(page);
}

}  // namespace

// Adjusts a private copy of the row's picture by the stored value and draws it through its mask,
// centred in the control. Missing or unusable resources leave the control unpainted.
void ColorAdjSample_Draw(HWND page, const DRAWITEMSTRUCT *item) {
  OEMDEV *oem = Settings(Context(page));
  OemColorMatch *set = oem ? CurrentSet(oem) : nullptr;
  if (!set || !item) return;
  int row = -1;
  for (int r = 0; r < 3; ++r)
    if (kRows[r].sample == static_cast<int>(item->CtlID)) row = r;
  if (row < 0) return;
  HMODULE images = Module_GetImageResModule();
  HRSRC pictureRes = images ? FindResourceW(images, MAKEINTRESOURCEW(kRows[row].picture), RT_BITMAP) : nullptr;
  HRSRC maskRes = images ? FindResourceW(images, MAKEINTRESOURCEW(kRows[row].picture + 1), RT_BITMAP) : nullptr;
  if (!pictureRes || !maskRes) return;
  const auto *picture = static_cast<const BITMAPINFOHEADER *>(LockResource(LoadResource(images, pictureRes)));
  const auto *mask = static_cast<const BITMAPINFOHEADER *>(LockResource(LoadResource(images, maskRes)));
  const DWORD pictureSize = SizeofResource(images, pictureRes), maskSize = SizeofResource(images, maskRes);
  if (!picture || !mask) return;
  if (maskSize < sizeof(BITMAPINFOHEADER) || mask->biSize > maskSize || mask->biBitCount != 1) return;
  const size_t maskColours = mask->biClrUsed ? mask->biClrUsed : 2;
  // Bitmap rows are padded to 4 bytes: a mask 50 pixels wide takes (50 + 31) / 32 = 2 units, so 8
  // bytes a row.
  const size_t maskStride = ((static_cast<size_t>(mask->biWidth) * 1 + 31) / 32) * 4;
  // The header, colour table and all rows must fit within the resource, as the mask bits are later
  // read straight from it. The absolute height allows for top-down bitmaps, whose height is
  // negative.
  if (maskColours > 2 || mask->biWidth <= 0 ||
      mask->biSize + maskColours * sizeof(RGBQUAD) + maskStride * static_cast<size_t>(std::abs(mask->biHeight)) >
          maskSize)
    return;
  // Saved after the last early return, so every path from here reaches the RestoreDC at the end.
  const int saved = SaveDC(item->hDC);

  // The value of this row only; the other two count as 0.
  int percent[3] = {0, 0, 0};
  percent[row] = ColorAdj_ScalePercent(Field(*set, row), kRows[row].minimum(), kRows[row].maximum());

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, pictureSize);
  auto *copy = block ? static_cast<BITMAPINFOHEADER *>(GlobalLock(block)) : nullptr;
  DibLayout dib{};
  if (copy) {
    // Resource memory must not be written, and the tone curve and saturation work on the pixels in
    // place, hence the copy.
    memcpy(copy, picture, pictureSize);
    if (ColorAdj_DibLayout(copy, pictureSize, &dib)) {
      if (percent[0] || percent[1]) {
        BYTE curve[256];
        // The median level of the picture matters to contrast alone; for brightness the fixed
        // middle 128 is passed and the picture is not measured.
        const int median = percent[1] ? ColorAdj_MedianLevel(dib) : 128;
        ColorAdj_BuildToneCurve(percent[0], percent[1], median, curve);
        ColorAdj_ApplyToneCurve(dib, curve);
      }
      if (percent[2]) {
        HlsConversions hls{};
        const bool system = ColorAdj_FindSystemHls(&hls);
        // Without the system's conversions null is passed, and the saturation is still applied.
        ColorAdj_ApplySaturation(dib, percent[2], system ? &hls : nullptr);
        if (system) ColorAdj_ReleaseSystemHls(&hls);
      }
      const RECT &rc = item->rcItem;
      // Picture and mask are centred on the same point, so they line up even if their sizes
      // differ. A picture 60 wide around x = 50 starts at 20.
      const int cx = rc.left + (rc.right - rc.left) / 2, cy = rc.top + (rc.bottom - rc.top) / 2;
      const int px = cx - dib.width / 2, py = cy - dib.height / 2;
      const int mw = mask->biWidth, mh = std::abs(mask->biHeight);
      const int mx = cx - mw / 2, my = cy - mh / 2;
      HPALETTE palette = dib.colourCount ? Cmn_CreatePaletteFromDib(copy) : nullptr;
      HPALETTE previous = palette ? SelectPalette(item->hDC, palette, TRUE) : nullptr;
      if (palette) RealizePalette(item->hDC);
      SetStretchBltMode(item->hDC, COLORONCOLOR);
      const auto *info = reinterpret_cast<const BITMAPINFO *>(copy);
      const auto *maskInfo = reinterpret_cast<const BITMAPINFO *>(mask);
      const BYTE *maskBits = reinterpret_cast<const BYTE *>(mask) + mask->biSize + maskColours * sizeof(RGBQUAD);
      // Three passes make the masked picture: XOR the picture, AND the mask, XOR the picture
      // again. Where the mask is black the AND clears the pixel and the last pass leaves the
      // picture; where it is white the two XORs cancel and the background returns. The passes must
      // keep this order and the picture the same position.
      StretchDIBits(item->hDC, px, py, dib.width, dib.height, 0, 0, dib.width, dib.height, dib.bits, info,
                    DIB_RGB_COLORS, SRCINVERT);
      StretchDIBits(item->hDC, mx, my, mw, mh, 0, 0, mw, mh, maskBits, maskInfo, DIB_RGB_COLORS, SRCAND);
      StretchDIBits(item->hDC, px, py, dib.width, dib.height, 0, 0, dib.width, dib.height, dib.bits, info,
                    DIB_RGB_COLORS, SRCINVERT);
      if (palette) {
        // The palette has to be out of the device context before it can be deleted.
        SelectPalette(item->hDC, previous, TRUE);
        RealizePalette(item->hDC);
        DeleteObject(palette);
      }
    }
    GlobalUnlock(block);
  }
  if (block) GlobalFree(block);
  RestoreDC(item->hDC, saved);
}

INT_PTR CALLBACK ColorAdjPage147_Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  if (CommonMessage(page, message, wParam, lParam, kHelp, Refresh, Validate, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      Init(page, reinterpret_cast<PageContext *>(lParam));
      return TRUE;
    case WM_COMMAND: {
      // Controls can send notifications before WM_INITDIALOG has bound the page; without a context
      // there is nothing to store them in.
      if (!Context(page)) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (IsDefaultCommand(wParam)) {
        OnDefault(page);
        return TRUE;
      }
      // CBN_SELENDOK comes from a choice by the user. Selecting an entry from code does not send
      // it, so putting the old type back does not start OnTypeChange again.
      if (id == kType && code == CBN_SELENDOK) {
        OnTypeChange(page);
        return TRUE;
      }
      if (code == EN_CHANGE)
        for (int row = 0; row < 3; ++row)
          if (kRows[row].edit == id) {
            OnEditChange(page, row);
            return TRUE;
          }
      return FALSE;
    }
    case WM_HSCROLL:
      // For a trackbar lParam is its window; OnSlider compares it with the three sliders and
      // ignores any other.
      if (Context(page)) OnSlider(page, reinterpret_cast<HWND>(lParam));
      return FALSE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      switch (item->CtlID) {
        case kType: Popup_DrawOwnerItem(page, item); return TRUE;
        case 2024: case 2025: case 2026: ColorAdjSample_Draw(page, item); return TRUE;
        case 2231: case 2232: case 2233: case kTypeHint: Popup_PlaceHintIcon(page, item); return TRUE;
        default: return FALSE;
      }
    }
    case WM_MEASUREITEM: {
      const auto *m = reinterpret_cast<const MEASUREITEMSTRUCT *>(lParam);
      return m && m->CtlID == kType ? MeasureItem(lParam) : FALSE;
    }
    default:
      return FALSE;
  }
}

void ColorAdjPage147_SetState(HWND window, const PageContext *page, int showCommand) {
  const bool show = showCommand == SW_SHOW;
  const PageWorkArea *work = Work(page);
  // A value's hint icon shows only beside its row: the rows the page hid
  // (saturation for one colour set or a monochrome model, every value on
  // another host's sheet) keep their icons hidden.
  const HWND rows = work && work->colorAdjust.hColAdjPage147 ? work->colorAdjust.hColAdjPage147 : window;
  for (const Row &r : kRows) {
    const HWND slider = GetDlgItem(rows, r.slider);
    // The slider's own style bit is tested because IsWindowVisible would also say no while the
    // page around it is hidden, and the icons would then be lost.
    const bool shown = slider && (GetWindowLongW(slider, GWL_STYLE) & WS_VISIBLE);
    Dlg_ShowItem(window, r.hint, show && shown ? SW_SHOW : SW_HIDE);
  }
  // The lock is applied to the recorded page, whichever window the icons were shown in, and is
  // repeated at each call so that controls enabled in between are disabled again.
  if (page && !Sheet_CanChange(page) && work && work->colorAdjust.hColAdjPage147)
    DisableItems(work->colorAdjust.hColAdjPage147, kLocked, std::size(kLocked));
}
