// The Watermark Setting dialog's fields: preparing and loading the
// controls, each control's change handler, the owner-drawn items and the
// validation of a commit; and the size fit that OK checks.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <commctrl.h>
#include <commdlg.h>

#include "combo_tips/combo_tips.h"
#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/option_painters.h"
#include "dialog_helpers/owner_draw.h"
#include "edit_limits/edit_limits.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "font_faces/font_faces.h"
#include "font_faces/font_list.h"
#include "page_framework/msg_box.h"
#include "popup_draw/popup_draw.h"
#include "ranges/ranges.h"
#include "rotated_text/rotated_text.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "watermark/watermark_internal.h"
#include "watermark/watermark_popup.h"

using namespace wmkdlg;

namespace {

constexpr int kNameChars = 31;  // what a record keeps of a name
// These limits serve twice: as the ranges of the spins and sliders, and as the bounds that a typed
// number must keep.
constexpr int kMinSize = kWmkSizeMin, kMaxSize = kWmkSizeMax;
constexpr int kAngleLimit = kWmkAngleLimit, kPosLimit = kWmkPositionLimit;

OptionRecord *List(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, list) : nullptr;
}

// Each option of a built-in list with its display text.
template <typename Fn>
void ForEachOption(BuiltinList list, Fn fn) {
  // Walks a packed list of records of varying length; a null list makes no pass. An empty keyword
  // marks the end.
  for (BYTE *p = reinterpret_cast<BYTE *>(List(list)); p;) {
    auto *o = reinterpret_cast<OptionTextRecord *>(p);
    if (!o->head.keyword[0]) break;
    fn(o);
    // The record's own size is the step where it is plausible, at least sizeof(OptionRecord). A
    // smaller value, zero included, falls back to the fixed record size, so the walk moves on.
    p += o->head.size >= sizeof(OptionRecord) ? o->head.size : sizeof *o;
  }
}

void FillOptionCombo(HWND dialog, int id, BuiltinList list) {
  Dlg_ResetCombo(dialog, id);
  ForEachOption(list, [&](OptionTextRecord *o) {
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->text));
    // The item data is a pointer into the model's list, not a copy, so the list must outlive the
    // combo's contents. The index comes from CB_ADDSTRING, since a sorted combo may not append.
    if (at >= 0) Dlg_SetComboItemData(dialog, id, static_cast<int>(at), reinterpret_cast<LPARAM>(o));
  });
}

// The edit's text read as a signed number; false for none or a bad one.
bool ReadNumber(HWND dialog, int id, int *value) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
  // GetDlgItemInt returns 0 both for the text 0 and for a failure; the flag tells them apart. On
  // failure the caller's value is left alone.
  if (!ok) return false;
  *value = v;
  return true;
}

// The edit cut at its first character that is neither a digit nor '-',
// then read as a signed number.
bool ReadFiltered(HWND dialog, int id, int *value) {
  WCHAR text[16] = {};
  GetDlgItemTextW(dialog, id, text, 16);
  // While the user has typed just a minus sign, the filter lets it stand and the read below fails,
  // so a half-typed number changes nothing.
  Dlg_FilterNumericEdit(dialog, id, text, 1, 0);
  return ReadNumber(dialog, id, value);
}

void SetNumber(HWND dialog, int id, int value) { SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE); }

// The colour combo: item data is the option's value; the choose-a-colour
// item carries the chosen colour.
void SelectColour(HWND dialog, DWORD colour) {
  const int n = static_cast<int>(Dlg_GetComboCount(dialog, kColor));
  int lastChosen = -1;
  for (int i = 0; i < n; ++i) {
    const DWORD data = static_cast<DWORD>(Dlg_GetComboItemData(dialog, kColor, i));
    // An exact match wins, whether it is a stock colour or a colour the choose item already
    // carries.
    if (data == colour) {
      Dlg_SetComboCurSel(dialog, kColor, i);
      return;
    }
    if (data >= kChosenColour) lastChosen = i;
  }
  // A colour no item has is handed to the last choose-a-colour item, which then stands for it.
  // Without such an item the selection stays as it was.
  if (lastChosen >= 0) {
    Dlg_SetComboItemData(dialog, kColor, lastChosen, static_cast<LPARAM>(colour));
    Dlg_SetComboCurSel(dialog, kColor, lastChosen);
  }
}

void FillFontCombo(HWND dialog) {
  State *st = StateOf(dialog);
  Dlg_ResetCombo(dialog, kFont);
  const FontList *fonts = st ? FontList_OfSheet(st->page, dialog) : nullptr;
  if (!fonts) return;
  for (const FontListNode *node = fonts->head; node; node = node->next)
    SendDlgItemMessageW(dialog, kFont, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->logFont.lfFaceName));
}

void SelectFont(HWND dialog, const WatermarkRecord &w) {
  WCHAR face[32] = {};
  std::memcpy(face, w.szFontName, sizeof face);
  face[31] = 0;
  // The search starts at the top (-1) and needs the whole name, though not its case.
  const LRESULT at = SendDlgItemMessageW(dialog, kFont, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(face));
  // A font that is not in the list leaves the combo without a selection. ReadFields then keeps the
  // stored face name, so a watermark from another machine does not lose its font.
  Dlg_SetComboCurSel(dialog, kFont, at == CB_ERR ? -1 : static_cast<int>(at));
}

void ShowDescription(HWND dialog) {
  // Builds the whole drawing description again from WmkInfo. Where a single value changes often,
  // as in OnPosition and OnScroll, the handlers set just that value instead.
  WMark_ToDrawInfo(Drawing(dialog), &Settings(dialog)->WmkInfo);
  RepaintPreview(dialog);
}

// A change of a combo setting that the constraint engine judges: stored,
// checked, and taken back with its control when refused.
template <typename Store>
void ComboChange(HWND dialog, int id, Store store, void (*reselect)(HWND, const WatermarkRecord &)) {
  OEMDEV *oem = Settings(dialog);
  WatermarkRecord before;
  // The whole record is saved and not just the field, so one function serves font, style, frame
  // and colour, whatever the store function writes.
  std::memcpy(&before, &oem->WmkInfo, sizeof before);
  store(oem->WmkInfo);
  // The preview follows the trial value before the engine is asked, so it must be built again when
  // the value is taken back.
  ShowDescription(dialog);
  if (Refused(Constraints(dialog, id))) {
    std::memcpy(&oem->WmkInfo, &before, sizeof before);
    // The reselect function gets the saved record and puts the control back to it, so control,
    // record and preview agree again.
    reselect(dialog, before);
    ShowDescription(dialog);
  }
  Hints(dialog);
}

void ReselectStyle(HWND dialog, const WatermarkRecord &w) { Dlg_SelectComboByValue(dialog, kStyle, w.nStyle); }
void ReselectFrame(HWND dialog, const WatermarkRecord &w) { Dlg_SelectComboByValue(dialog, kFrame, w.wFrame); }
void ReselectColour(HWND dialog, const WatermarkRecord &w) { SelectColour(dialog, w.crColor); }

void OnColour(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  const int sel = static_cast<int>(Dlg_GetComboCurSel(dialog, kColor));
  if (sel < 0) return;
  DWORD data = static_cast<DWORD>(Dlg_GetComboItemData(dialog, kColor, sel));
  // The choose item opens the colour dialog even when it already carries a colour. Stock colours
  // lie below kChosenColour and are stored directly.
  if (data >= kChosenColour) {
    PageWorkArea *work = Work(dialog);
    // ChooseColorW needs an array of 16 custom colours and writes to it, so it works on a copy of
    // the sheet's palette.
    COLORREF custom[16] = {};
    if (work) std::memcpy(custom, work->watermarks.acrCustomColors, sizeof custom);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = dialog;
    cc.rgbResult = oem->WmkInfo.crColor & 0xFFFFFF;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    const BOOL chosen = ChooseColorW(&cc);
    // Copied back before the result is looked at: colours the user added to the palette are kept
    // even when the dialog is cancelled.
    if (work) std::memcpy(work->watermarks.acrCustomColors, custom, sizeof custom);
    if (!chosen) {
      // The combo already shows the choose item, so a cancel has to select the stored colour
      // again.
      SelectColour(dialog, oem->WmkInfo.crColor);
      return;
    }
    // The top byte marks a chosen colour, so it cannot be mistaken for a stock one. Pure red,
    // RGB(255, 0, 0), is 0x000000FF and is stored as 0xFF0000FF.
    data = 0xFF000000u | (cc.rgbResult & 0xFFFFFF);
    // The item takes the new colour before the check. If the engine refuses, ReselectColour finds
    // the old colour or writes it back into this item.
    Dlg_SetComboItemData(dialog, kColor, sel, static_cast<LPARAM>(data));
  }
  ComboChange(dialog, kColor, [&](WatermarkRecord &w) { w.crColor = data; }, ReselectColour);
}

void OnCheck(HWND dialog, int id, BYTE *field) {
  OEMDEV *oem = Settings(dialog);
  // The field points into WmkInfo, so the engine sees the new value at once, and writing the old
  // byte back undoes it.
  const BYTE before = *field;
  *field = Dlg_GetCheck(dialog, id) == BST_CHECKED ? 1 : 0;
  if (Refused(Constraints(dialog, id))) {
    *field = before;
    Dlg_SetCheck(dialog, id, before ? BST_CHECKED : BST_UNCHECKED);
  }
  Hints(dialog);
  // Nothing changed, or the change was refused, so there is nothing to report or redraw.
  if (*field == before) return;
  NotifyChanged(dialog);
  // The first-page choice does not show in the preview.
  if (id != kFirstPage) ShowDescription(dialog);
  (void)oem;
}

void OnPosition(HWND dialog, bool horizontal) {
  OEMDEV *oem = Settings(dialog);
  int v = 0;
  // Called for each change of the edit, so incomplete or out-of-range numbers are passed over in
  // silence. The message comes at the commit, from ReadFields.
  if (!ReadFiltered(dialog, horizontal ? kPosX : kPosY, &v) || v < -kPosLimit || v > kPosLimit) return;
  if (horizontal) {
    oem->WmkInfo.ptWmkPos.x = v;
    WMark_SetPosX(Drawing(dialog), v);
    Cmn_SetTrackbarPos(dialog, kSliderX, v);
  } else {
    oem->WmkInfo.ptWmkPos.y = v;
    WMark_SetPosY(Drawing(dialog), v);
    // A vertical slider has its smallest value at the top, while a positive y means up, so the
    // sign is turned: y = 30 puts the slider at -30. OnScroll, OnSpin and LoadFields turn it the
    // same way.
    Cmn_SetTrackbarPos(dialog, kSliderY, -v);
  }
  RepaintPreview(dialog);
}

void ShowValidationMessage(HWND dialog, int text2, int low, int high, int focus) {
  // The two limits are given to the message so that it can name the allowed range; then the faulty
  // field gets the focus.
  Msg_BoxInt(dialog, 1, 2, text2, MB_OK | MB_ICONEXCLAMATION, low, high);
  Dlg_FocusItem(dialog, focus);
}

// The caller owns the bitmap and must delete it. Null when there is no image module or the picture
// cannot be loaded.
HBITMAP ImageBitmap(int id) {
  HMODULE images = Module_GetImageResModule();
  return images ? LoadBitmapW(images, MAKEINTRESOURCEW(id)) : nullptr;
}

// A balloon beside a position slider: its picture centred on the button.
void DrawBalloon(const DRAWITEMSTRUCT *item, int imageId, int maskId) {
  HBITMAP image = ImageBitmap(imageId), mask = ImageBitmap(maskId);
  const BitmapSize size = Bmp_GetSize(image);
  const RECT &r = item->rcItem;
  // Half of the space left over on each side: a picture 16 wide on a button 24 wide starts 4
  // pixels in.
  const int x = r.left + (r.right - r.left - size.width) / 2, y = r.top + (r.bottom - r.top - size.height) / 2;
  if (HDC source = image ? CreateCompatibleDC(item->hDC) : nullptr) {
    HGDIOBJ old = SelectObject(source, mask ? mask : image);
    if (mask) BitBlt(item->hDC, x, y, size.width, size.height, source, 0, 0, SRCAND);
    SelectObject(source, image);
    // With a mask, the AND pass has cleared the shape and the image is combined with XOR. Without
    // one the image is copied as it stands.
    BitBlt(item->hDC, x, y, size.width, size.height, source, 0, 0, mask ? SRCINVERT : SRCCOPY);
    // A bitmap cannot be deleted while it is selected in a context, so the original one goes back
    // first.
    SelectObject(source, old);
    DeleteDC(source);
  }
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
}

// A colour item: the option whose value is the item's data (a chosen
// colour shows as the choose-a-colour option).
void DrawColourItem(const DRAWITEMSTRUCT *item) {
  if (item->itemID == static_cast<UINT>(-1)) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    const DWORD data = static_cast<DWORD>(item->itemData);
    const OptionTextRecord *match = nullptr;
    // The item data is a colour, not a record, so the option has to be looked up for its text and
    // icon. A chosen colour matches the choose option although their values differ.
    ForEachOption(BL_WM_Color, [&](OptionTextRecord *o) {
      const DWORD value = static_cast<DWORD>(o->head.value);
      if (value == data || (data >= kChosenColour && value >= kChosenColour)) match = o;
    });
    if (match) {
      WCHAR text[48];
      std::memcpy(text, match->text, sizeof text);
      text[47] = 0;
      const auto *head = reinterpret_cast<const OptionEntryHead *>(match);
      Cmn_DrawIconText(item, head->dwMark ? LOWORD(head->dwIcon) : 0, text);
    }
  }
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && item->hwndItem == GetFocus()))
    Dlg_DrawFocusRect(item, 0);
}

}  // namespace

bool WMark_IsColorUi() {
  // The density slider is possible with this UI type alone; the others show the colour combo
  // whatever the device says.
  if (!IsUITypeEnabled("_PRP_QUALTY_MFP_C")) return true;
  const ModelContext *ctx = Ctx_Current();
  // "TypeMono" turns the colour combo into the density slider.
  return !(ctx && ctx->devCap && ctx->devCap->nCapWatermarkColor == 2);
}

int WatermarkDlg_FitSize(HDC screen, const WatermarkRecord &wmk, const OEMDEV &settings, int dpi) {
  WCHAR face[32] = {}, text[129] = {};
  std::memcpy(face, wmk.szFontName, sizeof face);
  std::memcpy(text, wmk.szWmkStr, sizeof text);
  face[31] = 0, text[128] = 0;
  const int style = wmk.nStyle;
  // Style 2 is italic, 3 bold and 4 both; other values are plain.
  const bool italic = style == 2 || style == 4, bold = style == 3 || style == 4;
  LOGFONTW lf{};
  // If nothing can be measured, the wanted size comes back unchanged, which OnOK reads as a fit.
  if (!screen || dpi <= 0 || !Font_FindFace(screen, nullptr, face, italic ? 1 : 0, &lf)) return wmk.wSize;
  const int angle = wmk.nAngle;
  // The area to fit is the paper less its margins.
  const int width = settings.sizPaper.cx - settings.rcMargin.left - settings.rcMargin.right;
  const int height = settings.sizPaper.cy - settings.rcMargin.top - settings.rcMargin.bottom;
  const int length = static_cast<int>(std::u16string_view(text).size());
  int size = std::clamp<int>(wmk.wSize, kMinSize, kMaxSize);
  // Tries smaller sizes one point at a time until one fits. The smallest size is not measured: the
  // loop ends there and it is returned as it is.
  for (; size > kMinSize; --size) {
    // Points to pixels: size 72 at 600 dpi is 600 pixels. The negative sign asks for character
    // height, without the internal leading.
    lf.lfHeight = -MulDiv(size, dpi, 72);
    // LOGFONT counts in tenths of a degree, so 45 degrees becomes 450.
    lf.lfEscapement = lf.lfOrientation = angle * 10;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) break;
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW tm{};
    SIZE extent{};
    GetTextMetricsW(screen, &tm);
    GetTextExtentPoint32W(screen, text, length, &extent);
    int fits;
    if (wmk.bMultiStamp) {
      // The frame allowance comes from the wanted size, not from the size being tried. At 600 dpi
      // and size 72, 0.00167 * 600 * 72 is 72.1, which rounds to 72 pixels.
      const int frame = static_cast<int>(0.00167 * settings.nResoH * wmk.wSize + 0.5);
      fits = Cmn_MeasureRotatedText(screen, settings.nResoH, settings.nResoV, &tm, extent.cx, text, angle, wmk.wFrame,
                                    frame, wmk.ptWmkPos.x, wmk.ptWmkPos.y, width, height);
    } else {
      const int h = width / 2, v = height / 2;
      // The position is a percentage of half the area, measured from its centre. In a width of
      // 4800, x = 50 gives 2400 + 2400 * 50 / 100 = 3600. The y is negated because device rows
      // count downwards.
      fits = Cmn_MeasureRotatedTextLine(screen, h + h * wmk.ptWmkPos.x / 100, v + v * -wmk.ptWmkPos.y / 100, &tm,
                                        extent.cx, text, angle);
    }
    // The font must be out of the context before it is deleted. This happens on each pass, so a
    // long search holds one font at a time.
    SelectObject(screen, old);
    DeleteObject(font);
    if (fits) break;
  }
  // The smallest size counts as fitted.
  return size;
}

namespace wmkdlg {

void PrepareFields(HWND dialog) {
  State *s = StateOf(dialog);
  // Settled once per opening. Loading, reading, scrolling and the swatch rely on this flag to know
  // whether the slider or the combo holds the colour.
  s->density = !WMark_IsColorUi();
  // The density controls and the colour combo exclude each other: showing one set hides the other.
  for (int id : {1385, 1451, 1694, 1695, 1675}) Dlg_ShowItem(dialog, id, s->density);
  for (int id : {kColorLabel, kColor}) Dlg_ShowItem(dialog, id, !s->density);
  const int chars = Sheet_GetStateWord(s->page) ? 60 : 30;
  Dlg_LimitEditText(dialog, kName, kNameChars);
  TBLimit_SetEditLimit(dialog, nullptr, kString, chars);
  FillFontCombo(dialog);
  Dlg_LimitEditText(dialog, kSize, 3);
  Dlg_SetUpDownBase(dialog, kSizeSpin, 10);
  Dlg_SetUpDownRange(dialog, kSizeSpin, kMaxSize, kMinSize);
  FillOptionCombo(dialog, kStyle, BL_WM_Style);
  Dlg_LimitEditText(dialog, kAngle, 4);
  Dlg_SetUpDownBase(dialog, kAngleSpin, 10);
  Dlg_SetUpDownRange(dialog, kAngleSpin, kAngleLimit, -kAngleLimit);
  if (s->density) {
    // The slider counts darkness, and the stored grey is 255 less its position: the left end is
    // white and the right end black.
    Dlg_SetTrackbarRange(dialog, kDensity, 0, 255);
    Dlg_SetTrackbarPageSize(dialog, kDensity, 32);
    SendDlgItemMessageW(dialog, kDensity, TBM_SETTICFREQ, 32, 0);
  } else {
    Dlg_ResetCombo(dialog, kColor);
    ForEachOption(BL_WM_Color, [&](OptionTextRecord *o) {
      const LRESULT at = SendDlgItemMessageW(dialog, kColor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->text));
      // Here the item data is the colour itself, unlike in FillOptionCombo, so that SelectColour
      // can compare it and put a chosen colour in its place.
      if (at >= 0) Dlg_SetComboItemData(dialog, kColor, static_cast<int>(at), static_cast<LPARAM>(DWORD(o->head.value)));
    });
  }
  FillOptionCombo(dialog, kFrame, BL_WM_Box);
  for (int id : {kPosX, kPosY}) Dlg_LimitEditText(dialog, id, 4);
  for (int id : {kPosXSpin, kPosYSpin}) {
    Dlg_SetUpDownBase(dialog, id, 10);
    Dlg_SetUpDownRange(dialog, id, kPosLimit, -kPosLimit);
  }
  for (int id : {kSliderX, kSliderY}) {
    Dlg_SetTrackbarRange(dialog, id, -kPosLimit, kPosLimit);
    Dlg_SetTrackbarPageSize(dialog, id, 10);
    Dlg_SetTrackbarLineSize(dialog, id, 1);
  }
}

void LoadFields(HWND dialog) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(dialog);
  if (!s || !oem) return;
  // Setting an edit's text sends EN_CHANGE at once. OnFieldCommand swallows it while this is set;
  // otherwise a half-loaded dialog would write old control values back into the settings.
  s->loading = true;
  WatermarkRecord w;
  // Loads from a copy, so the values shown come from one unchanged record.
  std::memcpy(&w, &oem->WmkInfo, sizeof w);
  WCHAR title[32] = {}, text[129] = {};
  std::memcpy(title, w.szWmkTitle, sizeof title);
  std::memcpy(text, w.szWmkStr, sizeof text);
  title[31] = 0, text[128] = 0;
  SetDlgItemTextW(dialog, kName, title);
  SetDlgItemTextW(dialog, kString, text);
  SelectFont(dialog, w);
  Dlg_SelectComboByValue(dialog, kStyle, w.nStyle);
  if (s->density)
    Cmn_SetTrackbarPos(dialog, kDensity, 255 - static_cast<int>(w.crColor & 0xFF));
  else
    SelectColour(dialog, w.crColor);
  Dlg_SelectComboByValue(dialog, kFrame, w.wFrame);
  SetNumber(dialog, kSize, w.wSize);
  SetNumber(dialog, kAngle, w.nAngle);
  SetNumber(dialog, kPosX, w.ptWmkPos.x);
  Cmn_SetTrackbarPos(dialog, kSliderX, w.ptWmkPos.x);
  SetNumber(dialog, kPosY, w.ptWmkPos.y);
  Cmn_SetTrackbarPos(dialog, kSliderY, -w.ptWmkPos.y);
  Dlg_SetCheck(dialog, kSharing, CurrentIsPublic(dialog) ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SetCheck(dialog, kTransparent, w.bBkGrnd ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SetCheck(dialog, kFirstPage, w.bFstPg ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SetCheck(dialog, kRepeat, w.bMultiStamp ? BST_CHECKED : BST_UNCHECKED);
  s->loading = false;
}

bool ValidateName(HWND dialog) {
  OEMDEV *oem = Settings(dialog);
  WCHAR name[kNameChars + 1] = {};
  // The stored form is what must be unique: at most 31 characters.
  GetDlgItemTextW(dialog, kName, name, kNameChars + 1);
  // The length is checked before the rows are searched, so an empty name gets its own message.
  if (!name[0]) {
    Msg_BoxInt(dialog, 1, 3, 140, MB_OK | MB_ICONEXCLAMATION, 0, 0);
    return false;
  }
  // The kind of the edited row decides which rows compete. The current flag stands in when the row
  // has no entry.
  const WatermarkListEntry *current = WMark_ListEntry(dialog, oem->wWmkListPos);
  const int32_t kind = current ? current->shared : (CurrentIsPublic(dialog) ? 1 : 0);
  const int rows = static_cast<int>(Dlg_GetListCount(dialog, kList));
  for (int i = 0; i < rows; ++i) {
    const WatermarkListEntry *e = WMark_ListEntry(dialog, i);
    // The edited row is skipped so that it does not clash with itself, and so are rows of the
    // other kind: a public and a private watermark may bear the same name.
    if (!e || i == oem->wWmkListPos || (e->shared != 0) != (kind != 0)) continue;
    WCHAR other[32];
    std::memcpy(other, e->record.szWmkTitle, sizeof other);
    other[31] = 0;
    // The comparison is exact, so Draft and draft count as different names.
    if (std::u16string_view(other) == name) {
      Msg_BoxStr(dialog, 1, 4, 180, MB_OK | MB_ICONEXCLAMATION, name, nullptr);
      return false;
    }
  }
  // Cleared first, because the copy below brings no terminator and a shorter name would otherwise
  // keep the tail of the old one. Reached when the name has passed, so a rejected name is not
  // stored.
  std::memset(oem->WmkInfo.szWmkTitle, 0, sizeof oem->WmkInfo.szWmkTitle);
  std::memcpy(oem->WmkInfo.szWmkTitle, name, std::u16string_view(name).size() * sizeof(WCHAR));
  return true;
}

bool ReadFields(HWND dialog) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(dialog);
  // The fields are written into WmkInfo one after another as they pass. When a later one fails,
  // the earlier ones have already been stored, and the caller restores the row's record through
  // SyncSelection.
  WatermarkRecord &w = oem->WmkInfo;
  if (!ValidateName(dialog)) {
    Dlg_FocusItem(dialog, kName);
    return false;
  }
  WCHAR text[129] = {};
  GetDlgItemTextW(dialog, kString, text, 129);
  std::memcpy(w.szWmkStr, text, sizeof text);
  if (!text[0]) {
    Msg_BoxInt(dialog, 1, 3, 141, MB_OK | MB_ICONEXCLAMATION, 0, 0);
    Dlg_FocusItem(dialog, kString);
    return false;
  }
  const int font = static_cast<int>(Dlg_GetComboCurSel(dialog, kFont));
  // With no font selected, the stored face name is kept and the commit goes on; the other combos
  // make it fail.
  if (font >= 0) {
    WCHAR face[LF_FACESIZE + 1] = {};
    // A face name may have 31 characters, since its field has 32 with the terminator. A longer one
    // is not read, and the stored name stays.
    if (SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXTLEN, font, 0) <= LF_FACESIZE - 1) {
      SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXT, font, reinterpret_cast<LPARAM>(face));
      face[31] = 0;
      std::memcpy(w.szFontName, face, sizeof w.szFontName);
    }
  }
  int size = 0;
  // Unlike the change handler, which passes over such a number, the commit stops here and names
  // the range.
  if (!ReadNumber(dialog, kSize, &size) || size < kMinSize || size > kMaxSize) {
    ShowValidationMessage(dialog, 70, kMinSize, kMaxSize, kSize);
    return false;
  }
  w.wSize = static_cast<WORD>(size);
  int32_t style = 0;
  if (!Dlg_GetComboSelValue(dialog, kStyle, &style)) {
    Dlg_FocusItem(dialog, kStyle);
    return false;
  }
  w.nStyle = static_cast<SHORT>(style);
  int angle = 0;
  if (!ReadNumber(dialog, kAngle, &angle) || angle < -kAngleLimit || angle > kAngleLimit) {
    ShowValidationMessage(dialog, 71, -kAngleLimit, kAngleLimit, kAngle);
    return false;
  }
  w.nAngle = static_cast<SHORT>(angle);
  if (s->density) {
    // A slider at 55 gives grey 200 (0xC8); multiplying by 0x010101 repeats it in the three
    // channels as 0xC8C8C8.
    const int g = 255 - static_cast<int>(Dlg_GetTrackbarPos(dialog, kDensity));
    w.crColor = static_cast<DWORD>(g) * 0x010101u;
  } else {
    const int sel = static_cast<int>(Dlg_GetComboCurSel(dialog, kColor));
    if (sel < 0) {
      Dlg_FocusItem(dialog, kColor);
      return false;
    }
    w.crColor = static_cast<DWORD>(Dlg_GetComboItemData(dialog, kColor, sel));
  }
  int32_t frame = 0;
  if (!Dlg_GetComboSelValue(dialog, kFrame, &frame)) {
    Dlg_FocusItem(dialog, kFrame);
    return false;
  }
  w.wFrame = static_cast<WORD>(frame);
  int x = 0, y = 0;
  if (!ReadNumber(dialog, kPosX, &x) || x < -kPosLimit || x > kPosLimit) {
    ShowValidationMessage(dialog, 72, -kPosLimit, kPosLimit, kPosX);
    return false;
  }
  if (!ReadNumber(dialog, kPosY, &y) || y < -kPosLimit || y > kPosLimit) {
    ShowValidationMessage(dialog, 72, -kPosLimit, kPosLimit, kPosY);
    return false;
  }
  // Stored when both numbers have passed, so a bad y does not leave a new x behind.
  w.ptWmkPos.x = x;
  w.ptWmkPos.y = y;
  const WatermarkListEntry *item = WMark_ListEntry(dialog, oem->wWmkListPos);
  // Where the dialog has no Sharing box, its state would read as unchecked. The row's own flag is
  // used then, so that a public watermark does not turn private on a commit.
  SetCurrentPublic(dialog, Dlg_GetCheck(dialog, kSharing) == BST_CHECKED || (item && item->shared && !Dlg_HasItem(dialog, kSharing)));
  w.bBkGrnd = Dlg_GetCheck(dialog, kTransparent) == BST_CHECKED;
  w.bFstPg = Dlg_GetCheck(dialog, kFirstPage) == BST_CHECKED;
  w.bMultiStamp = Dlg_GetCheck(dialog, kRepeat) == BST_CHECKED;
  return true;
}

bool OnFieldCommand(HWND dialog, int id, int code) {
  State *s = StateOf(dialog);
  OEMDEV *oem = Settings(dialog);
  if (!s || !oem) return false;
  // Reported as handled, though nothing is done: the record is the source of these values while
  // LoadFields runs.
  if (s->loading && (code == EN_CHANGE || code == CBN_SELENDOK)) return true;
  WatermarkRecord &w = oem->WmkInfo;
  if (code == EN_CHANGE) {
    int v = 0;
    switch (id) {
      case kName: {
        WCHAR name[kNameChars + 1] = {}, row[64] = {};
        GetDlgItemTextW(dialog, kName, name, kNameChars + 1);
        const int sel = static_cast<int>(SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0));
        if (sel < 0) return true;
        SendDlgItemMessageW(dialog, kList, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(row));
        // Equal text needs no work, and leaving the row alone avoids flicker.
        if (std::u16string_view(name) == row) return true;
        // A list box cannot change a row's text, so the row is deleted and inserted again at the
        // same index with its item data and selection restored. The record's title changes later,
        // when ValidateName accepts the name.
        const LRESULT data = SendDlgItemMessageW(dialog, kList, LB_GETITEMDATA, sel, 0);
        SendDlgItemMessageW(dialog, kList, WM_SETREDRAW, FALSE, 0);
        SendDlgItemMessageW(dialog, kList, LB_DELETESTRING, sel, 0);
        SendDlgItemMessageW(dialog, kList, LB_INSERTSTRING, sel, reinterpret_cast<LPARAM>(name));
        SendDlgItemMessageW(dialog, kList, LB_SETITEMDATA, sel, data);
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, sel, 0);
        SendDlgItemMessageW(dialog, kList, WM_SETREDRAW, TRUE, 0);
        return true;
      }
      case kString: {
        TBLimit_CheckNumberCtrl(dialog, nullptr, kString, 0, 0, 0, Sheet_GetStateWord(s->page) ? 60 : 30);
        WCHAR text[129] = {};
        GetDlgItemTextW(dialog, kString, text, 62);
        // The buffer was zeroed at its full length, so copying all of it also clears what is left
        // of a longer old text.
        std::memcpy(w.szWmkStr, text, sizeof text);
        WMark_SetText(Drawing(dialog), text);
        RepaintPreview(dialog);
        return true;
      }
      case kSize:
        // Values out of range are ignored while typing, so the preview keeps the last good size
        // until the number is complete.
        if (ReadNumber(dialog, kSize, &v) && v >= kMinSize && v <= kMaxSize) {
          w.wSize = static_cast<WORD>(v);
          ShowDescription(dialog);
        }
        return true;
      case kAngle:
        if (ReadFiltered(dialog, kAngle, &v) && v >= -kAngleLimit && v <= kAngleLimit) {
          w.nAngle = static_cast<SHORT>(v);
          ShowDescription(dialog);
        }
        return true;
      case kPosX: OnPosition(dialog, true); return true;
      case kPosY: OnPosition(dialog, false); return true;
      default: return false;
    }
  }
  if (code == CBN_SELENDOK) {
    int32_t value = 0;
    switch (id) {
      case kFont: {
        const int sel = static_cast<int>(Dlg_GetComboCurSel(dialog, kFont));
        // Names that do not fit the record are left unstored here, by the same 31-character limit
        // as in ReadFields.
        if (sel < 0 || SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXTLEN, sel, 0) > LF_FACESIZE - 1) return true;
        WCHAR face[LF_FACESIZE] = {};
        SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(face));
        WCHAR stored[32] = {};
        std::memcpy(stored, face, sizeof stored);
        stored[31] = 0;
        // SelectFont doubles as the function that puts the combo back when the engine refuses the
        // font.
        ComboChange(dialog, kFont, [&](WatermarkRecord &r) { std::memcpy(r.szFontName, stored, sizeof stored); },
                    SelectFont);
        return true;
      }
      case kStyle:
        if (Dlg_GetComboSelValue(dialog, kStyle, &value))
          ComboChange(dialog, kStyle, [&](WatermarkRecord &r) { r.nStyle = static_cast<SHORT>(value); }, ReselectStyle);
        return true;
      case kFrame:
        if (Dlg_GetComboSelValue(dialog, kFrame, &value))
          ComboChange(dialog, kFrame, [&](WatermarkRecord &r) { r.wFrame = static_cast<WORD>(value); }, ReselectFrame);
        return true;
      case kColor: OnColour(dialog); return true;
      default: return false;
    }
  }
  if (code == CBN_CLOSEUP && id == kFont) {
    // The tip window belongs to the open drop-down, so it goes when the list closes.
    ComboTip_DestroyWindowCtx(s->page);
    return true;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kCenter:
        // Just the edits are written. Their EN_CHANGE runs OnPosition, which stores the value,
        // moves the slider and repaints.
        SetNumber(dialog, kPosX, 0);
        SetNumber(dialog, kPosY, 0);
        return true;
      case kTransparent: OnCheck(dialog, id, &w.bBkGrnd); return true;
      case kFirstPage: OnCheck(dialog, id, &w.bFstPg); return true;
      case kRepeat: OnCheck(dialog, id, &w.bMultiStamp); return true;
      default: return false;
    }
  }
  return false;
}

bool OnScroll(HWND dialog, HWND control) {
  OEMDEV *oem = Settings(dialog);
  if (!oem || !control) return false;
  switch (GetDlgCtrlID(control)) {
    case kDensity: {
      const int g = 255 - static_cast<int>(Dlg_GetTrackbarPos(dialog, kDensity));
      oem->WmkInfo.crColor = static_cast<DWORD>(g) * 0x010101u;
      WMark_SetColor(Drawing(dialog), oem->WmkInfo.crColor);
      RepaintPreview(dialog);
      RepaintSwatch(dialog);
      return true;
    }
    case kSliderX:
      // The slider sets the spin, whose number OnPosition then reads from the edit. The value thus
      // passes through the same range check as a typed one.
      SendDlgItemMessageW(dialog, kPosXSpin, UDM_SETPOS, 0, MAKELPARAM(Dlg_GetTrackbarPos(dialog, kSliderX), 0));
      OnPosition(dialog, true);
      return true;
    case kSliderY:
      // The slider's sign is turned back here: dragging it up to -30 gives y = 30.
      SendDlgItemMessageW(dialog, kPosYSpin, UDM_SETPOS, 0, MAKELPARAM(-Dlg_GetTrackbarPos(dialog, kSliderY), 0));
      OnPosition(dialog, false);
      return true;
    default: return false;
  }
}

bool OnSpin(HWND dialog, const NMHDR *header) {
  if (!header || header->code != static_cast<UINT>(UDN_DELTAPOS)) return false;
  const auto *ud = reinterpret_cast<const NMUPDOWN *>(header);
  // UDN_DELTAPOS comes before the spin has moved, so the target is computed here. It is clamped as
  // the spin's range would do it: one step past the limit stays at the limit.
  const int to = std::clamp(ud->iPos + ud->iDelta, -kPosLimit, kPosLimit);
  if (header->idFrom == static_cast<UINT_PTR>(kPosXSpin)) Cmn_SetTrackbarPos(dialog, kSliderX, to);
  else if (header->idFrom == static_cast<UINT_PTR>(kPosYSpin)) Cmn_SetTrackbarPos(dialog, kSliderY, -to);
  return false;  // the spin moves on
}

bool DrawFieldItem(HWND dialog, const DRAWITEMSTRUCT *item) {
  switch (item->CtlID) {
    case kColor: DrawColourItem(item); return true;
    case kStyle: Stamp_DrawOwnerItem(dialog, item); return true;
    case kFrame: Popup_DrawOwnerItem(dialog, item); return true;
    case kBalloonY: DrawBalloon(item, 405, 406); return true;
    case kBalloonX: DrawBalloon(item, 200, 201); return true;
    case kSwatch: {
      // The swatch has meaning in density mode alone; otherwise it stays empty but still counts as
      // drawn.
      if (!StateOf(dialog) || !StateOf(dialog)->density) return true;
      const int g = 255 - static_cast<int>(Dlg_GetTrackbarPos(dialog, kDensity));
      HBRUSH brush = CreateSolidBrush(RGB(g, g, g));
      HGDIOBJ oldBrush = SelectObject(item->hDC, brush);
      HGDIOBJ oldPen = SelectObject(item->hDC, GetStockObject(BLACK_PEN));
      Rectangle(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
      // Pen and brush are put back before the brush is deleted; the stock pen needs no deletion.
      SelectObject(item->hDC, oldPen);
      SelectObject(item->hDC, oldBrush);
      DeleteObject(brush);
      return true;
    }
    default: return false;
  }
}

void MeasureFieldItem(MEASUREITEMSTRUCT *item) {
  if (!item) return;
  // Applies to these three combos, and just to heights up to 20. A taller proposal is left as it
  // is.
  if ((item->CtlID == kColor || item->CtlID == kStyle || item->CtlID == kFrame) && item->itemHeight <= 20)
    item->itemHeight = 16;
}

}  // namespace wmkdlg
