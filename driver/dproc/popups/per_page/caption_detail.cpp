// Caption Detail: the format of the caption printed on the tab of the entry
// the Per Page Setting dialog has selected: direction, position inside the
// tab, font face, style, colour and size.  Changes go into the entry of the
// dialog's working list at once; Cancel gives the caption format back as it
// was when this dialog opened.
#include <commctrl.h>

#include <cstring>

#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/option_painters.h"
#include "features/builtin_list_ids.h"
#include "font_faces/font_list.h"
#include "help_files/help_files.h"
#include "layout/layout_dialog.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "text_blocks/text_block.h"
#include "per_page/per_page_checks.h"
#include "per_page/per_page_rows.h"
#include "per_page/per_page_state.h"
#include "per_page/sub_dialogs.h"
#include "per_page/tab_preview.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "vx/thread_slot.h"
#include "quality/device_hook.h"

namespace {

enum : int {
  kSummary = 1661, kOrient = 1664, kPosV = 1665, kPosH = 1004, kFont = 1669, kStyle = 1671, kColorLabel = 3427,
  kColor = 3428, kSize = 1672, kSizeSpin = 1673, kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 3600;
constexpr int kSizeMin = kCaptionSizeMin, kSizeMax = kCaptionSizeMax;
const DWORD kHelpTable[] = {1661, DWORD(-1), 1662, 3610, 1663, 3620, 1664, 3620, 1666, 3630, 1665, 3630, 1641, 3640,
                            1004, 3640, 1667, 3650, 1668, 3660, 1669, 3660, 1670, 3670, 1671, 3670, 3427, 3670,
                            3428, 3670, 1644, 3680, 1672, 3680, 1673, 3680, 1069, DWORD(-1), 1032, 9510, 0, 0};
// Handed to layoutdlg::LockReadOnly when the dialog opens. OK, Cancel and Help are left out;
// Default is in.
const int kLocked[] = {1662, 1663, 1664, 1666, 1665, 1641, 1004, 1667, 1668, 1669,
                       1670, 1671, 3427, 3428, 1644, 1672, 1673, 1032};
const WCHAR kStateProp[] = u"VxCaptionDetail";

// Shared by all instances of the dialog; while it is null, DrawSummary uses TabPaper_DrawPreview.
TabPreviewDrawFn g_preview = nullptr;

// State of one open dialog, created in OnInitDialog and deleted on WM_DESTROY. list and entry
// point into the parent's working list and are not owned. entry is null until OnInitDialog has
// found one, so handlers test it before use.
struct Caption {
  PerPageList *list = nullptr;
  PerPageEntry *entry = nullptr;
  TabText backup{};
  // Raised by OnSpin just before it writes the size edit and lowered by OnSizeChange, so that the
  // spin's own text is not sent back to it as a new position.
  bool spinWrites = false;
};

// The number a filtered size text begins with (never past six digits).
long Digits(const WCHAR *text) {
  // Six digits keep the result at 999999 or less, so the narrowing to int in OnSizeChange loses
  // nothing. "12a" gives 12, and a text that starts with no digit gives 0.
  long v = 0;
  for (int i = 0; i < 6 && text[i] >= u'0' && text[i] <= u'9'; ++i) v = v * 10 + (text[i] - u'0');
  return v;
}

// Null before OnInitDialog has set the property and after WM_DESTROY has removed it.
Caption *Of(HWND dialog) { return static_cast<Caption *>(GetPropW(dialog, kStateProp)); }

// The option lists and the caption field each edits.
using Choice = CaptionChoice;
constexpr const CaptionChoice (&kChoices)[std::size(kCaptionChoices)] = kCaptionChoices;
// Ties the shared table to this dialog's control ids: reordering the table or renumbering a
// control on one side only stops the build.
static_assert(kChoices[0].control == kOrient && kChoices[1].control == kPosV && kChoices[2].control == kPosH &&
              kChoices[3].control == kStyle && kChoices[4].control == kColor);

// Null without a current model context, which the loop in FillChoices takes as an empty list.
const OptionRecord *Options(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, list) : nullptr;
}

FontList *Fonts(HWND dialog) { return FontList_OfSheet(layoutdlg::Page(dialog), dialog); }

// Both OnOk and Cancel call this before EndDialog. The early EndDialog in OnInitDialog does
// without it, because Fonts is called only later there.
void DropFonts(HWND dialog) { FontList_DropSheet(layoutdlg::Page(dialog)); }

void FillChoices(HWND dialog) {
  for (const Choice &c : kChoices) {
    Dlg_ResetCombo(dialog, c.control);
    int index = 0;
    for (const OptionRecord *o = Options(c.list); o && o->keyword[0] && o->size; o = perpage::NextOption(o)) {
      // index rises only for offered options, so a skipped value leaves no gap in the insert
      // positions.
      if (!PerPage_CaptionOffers(c, o->value)) continue;
      const LRESULT at = Dlg_InsertComboString(dialog, c.control, index++, perpage::OptionText(o));
      if (at >= 0) Dlg_SetComboItemData(dialog, c.control, int(at), reinterpret_cast<LPARAM>(o));
    }
  }
}

// When nothing matches, the combo is left without a selection and the entry keeps its face name.
void SelectFont(HWND dialog, const TabText &t) {
  const LRESULT at = SendDlgItemMessageW(dialog, kFont, CB_FINDSTRING, WPARAM(-1), LPARAM(t.szFontName));
  Dlg_SetComboCurSel(dialog, kFont, at == CB_ERR ? -1 : int(at));
}

// Shows the stored size pulled into range. Setting the text raises EN_CHANGE, so OnSizeChange then
// stores the number shown: a size below kSizeMin ends up as kSizeMin in the entry too.
void ShowSize(HWND dialog, Caption &c) {
  DWORD size = c.entry->tabText.dwSize;
  if (size < DWORD(kSizeMin)) size = kSizeMin;
  if (size > DWORD(kSizeMax)) size = kSizeMax;
  WCHAR text[8] = {};
  vx::FormatChecked(text, 8, u"%d", {int(size)});
  SendDlgItemMessageW(dialog, kSizeSpin, UDM_SETPOS32, 0, LPARAM(size));
  SetDlgItemTextW(dialog, kSize, text);
}

// A position past the list's tab count becomes "after the previous tab
// sheet", as in the list's own dialog.
void ClampTabPosition(Caption &c) {
  if (!PerPage_TabPositionFits(c.list, c.entry->tabText.nTabPos)) c.entry->tabText.nTabPos = 0;
}

void ShowAll(HWND dialog, Caption &c) {
  for (const Choice &ch : kChoices) Dlg_SelectComboByValue(dialog, ch.control, int32_t(c.entry->tabText.*ch.field));
  SelectFont(dialog, c.entry->tabText);
  ShowSize(dialog, c);
}

// Finds the entry to edit, brings it into range, fills the controls and only then takes the
// backup. The property and entry are set before the controls are filled, because writing the size
// edit raises EN_CHANGE and OnCommand handles it through them.
void OnInitDialog(HWND dialog, LPARAM lParam) {
  layoutdlg::Open(dialog, lParam, kCaptionDetailDialogId, CT_Dlg_TabTextDetails);
  auto *c = new Caption;
  SetPropW(dialog, kStateProp, c);
  PerPageOpenLists open;
  if (PerPage_OpenLists(GetParent(dialog), &open)) c->list = open.lists[open.listIndex];
  if (c->list && c->list->entries && c->list->count) {
    auto *entries = reinterpret_cast<PerPageEntry *>(c->list->entries);
    // The first entry is the fallback when the parent reports no row above 0 or when no nIndex
    // equals the row.
    c->entry = &entries[0];
    for (DWORD i = 0; i < c->list->count; ++i)
      if (open.row > 0 && entries[i].nIndex == DWORD(open.row)) c->entry = &entries[i];
  }
  // A list without entries leaves nothing to format.
  if (!c->entry) {
    EndDialog(dialog, IDCANCEL);
    return;
  }
  TabText &t = c->entry->tabText;
  // Ends both strings at their last slot before anything reads them as text; the font search in
  // SelectFont relies on a terminator.
  t.szText[kTabTextChars] = 0;
  t.szFontName[kTabFontChars] = 0;
  ClampTabPosition(*c);
  FillChoices(dialog);
  if (FontList *fonts = Fonts(dialog))
    for (const FontListNode *node = fonts->head; node; node = node->next)
      SendDlgItemMessageW(dialog, kFont, CB_ADDSTRING, 0, LPARAM(node->logFont.lfFaceName));
  Dlg_SetUpDownBuddy(dialog, kSizeSpin, kSize);
  Dlg_SetUpDownBase(dialog, kSizeSpin, 10);
  Dlg_LimitEditText(dialog, kSize, 2);
  // Set before ShowAll, because UDM_SETPOS32 pulls a position into the range in force at that
  // moment.
  Dlg_SetUpDownRange(dialog, kSizeSpin, kSizeMax, kSizeMin);
  ShowAll(dialog, *c);
  const CmnDevCap *cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  // The label and the combo are disabled as well as hidden, since an access key can still reach a
  // control that is only hidden. Without a capability record both stay.
  if (cap && !cap->bCapPPS_TabTextColor)
    for (int id : {kColorLabel, kColor}) {
      Dlg_ShowItem(dialog, id, 0);
      Dlg_EnableItem(dialog, id, 0);
    }
  layoutdlg::LockReadOnly(dialog, kLocked, std::size(kLocked));
  // Taken last, so Cancel returns to the terminated and clamped values and not to the raw ones.
  c->backup = t;
}

// The parent's picture is redrawn too, because it is drawn from the list these edits go into.
void Changed(HWND dialog) {
  layoutdlg::Hints(dialog);
  Page_InvalidatePicture(GetParent(dialog));
  InvalidateRect(GetDlgItem(dialog, kSummary), nullptr, FALSE);
}

// Stores the new value first and asks for a refusal afterwards, so the check sees the value in
// place. On a refusal both the entry and the combo go back to the value before. A combo without a
// selection leaves the field unchanged.
void OnChoice(HWND dialog, Caption &c, const Choice &ch) {
  DWORD &field = c.entry->tabText.*ch.field;
  const DWORD before = field;
  int32_t value = 0;
  if (Dlg_GetComboSelValue(dialog, ch.control, &value)) field = DWORD(value);
  if (layoutdlg::Refused(dialog, ch.control)) {
    field = before;
    Dlg_SelectComboByValue(dialog, ch.control, int32_t(before));
  }
  Changed(dialog);
}

// Follows the pattern of OnChoice with a string: keep the old name, store the new one, ask, and
// put the old one back on a refusal.
void OnFont(HWND dialog, Caption &c) {
  TabText &t = c.entry->tabText;
  WCHAR before[kTabFontChars + 1] = {};
  std::memcpy(before, t.szFontName, sizeof before);
  const LRESULT at = SendDlgItemMessageW(dialog, kFont, CB_GETCURSEL, 0, 0);
  const LRESULT length = at == CB_ERR ? CB_ERR : SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXTLEN, at, 0);
  // The buffer holds 259 characters and a terminator, so a name of 260 or more is passed over and
  // the old face stays.
  if (length != CB_ERR && length < 260) {
    WCHAR face[260] = {};
    SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXT, at, LPARAM(face));
    // Cleared in full so that no tail of a longer earlier name remains; the entry editor's
    // OnValueChange compares whole entries byte by byte. A long name is cut at kTabFontChars,
    // which leaves the last slot zero.
    std::memset(t.szFontName, 0, sizeof t.szFontName);
    for (size_t i = 0; i < kTabFontChars && face[i]; ++i) t.szFontName[i] = face[i];
  }
  if (layoutdlg::Refused(dialog, kFont)) {
    std::memcpy(t.szFontName, before, sizeof before);
    SelectFont(dialog, t);
  }
  Changed(dialog);
}

// The typed size: stored only inside 8..32; the summary follows the text.
void OnSizeChange(HWND dialog, Caption &c) {
  WCHAR text[16] = {};
  GetDlgItemTextW(dialog, kSize, text, 16);
  Dlg_FilterNumericEdit(dialog, kSize, text, 0, 0);
  // An emptied edit is tolerated while typing; OnOk turns it down.
  if (!text[0]) return;
  const int v = int(Digits(text));
  if (c.spinWrites) c.spinWrites = false;
  else SendDlgItemMessageW(dialog, kSizeSpin, UDM_SETPOS32, 0, v);
  // While 12 is typed, the first digit gives 1, which is out of range and leaves dwSize alone; the
  // second gives 12, which is stored.
  if (v >= kSizeMin && v <= kSizeMax) c.entry->tabText.dwSize = DWORD(v);
  InvalidateRect(GetDlgItem(dialog, kSummary), nullptr, FALSE);
}

// Tests the text and not the entry, because OnSizeChange leaves the entry at its last valid size
// while the edit may show 5 or nothing. On success nothing needs copying, as the entry is already
// up to date.
void OnOk(HWND dialog) {
  WCHAR text[16] = {};
  GetDlgItemTextW(dialog, kSize, text, 16);
  const long v = text[0] ? Digits(text) : 0;
  if (!text[0] || v < kSizeMin || v > kSizeMax) {
    Msg_BoxInt(dialog, 1, 2, 64, MB_ICONEXCLAMATION | MB_OK, kSizeMin, kSizeMax);
    Dlg_SetFocusItem(dialog, kSize);
    return;
  }
  DropFonts(dialog);
  EndDialog(dialog, IDOK);
}

// Takes the format from the model's default entry but not szText, so the wording of the caption
// survives; nTabPos changes only if it no longer fits the list. The backup is not touched, so
// Cancel undoes this as well.
void OnDefault(HWND dialog, Caption &c) {
  Dlg_FocusItem(dialog, kDefault);
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return;
  PerPageEntry def{};
  std::memcpy(&def, ctx->defaultPerPageEntry, sizeof def);
  TabText &t = c.entry->tabText;
  const TabText &d = def.tabText;
  t.nOrient = d.nOrient;
  t.nPositionV = d.nPositionV;
  t.nPositionH = d.nPositionH;
  std::memset(t.szFontName, 0, sizeof t.szFontName);
  for (size_t i = 0; i < kTabFontChars && d.szFontName[i]; ++i) t.szFontName[i] = d.szFontName[i];
  t.nStyle = d.nStyle;
  t.dwSize = d.dwSize;
  t.TextColor = d.TextColor;
  t.nRealTabPos = d.nRealTabPos;
  // The answer is dropped, so unlike in OnChoice nothing is put back here. Clamping and ShowAll
  // come after it, so the controls show the final values.
  layoutdlg::Refused(dialog, 0);
  layoutdlg::Hints(dialog);
  ClampTabPosition(c);
  ShowAll(dialog, c);
  InvalidateRect(GetDlgItem(dialog, kSummary), nullptr, FALSE);
}

bool OnCommand(HWND dialog, WPARAM wParam) {
  Caption *c = Of(dialog);
  if (!c || !c->entry) return false;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // CBN_SELENDOK comes once a choice is accepted, so browsing an open drop-down does not touch the
  // entry.
  if (code == CBN_SELENDOK) {
    if (id == kFont) return OnFont(dialog, *c), true;
    for (const Choice &ch : kChoices)
      if (ch.control == id) return OnChoice(dialog, *c, ch), true;
    return false;
  }
  if (id == kSize && code == EN_CHANGE) return OnSizeChange(dialog, *c), true;
  // Enter and Esc pass this test too: the dialog manager sends IDOK and IDCANCEL with a zero high
  // word, and BN_CLICKED is zero.
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: OnOk(dialog); return true;
    case IDCANCEL:
      c->entry->tabText = c->backup;
      DropFonts(dialog);
      EndDialog(dialog, IDCANCEL);
      return true;
    case kDefault: OnDefault(dialog, *c); return true;
    case kHelp:
      layoutdlg::HelpOrClipTest(
          dialog, kHelpContext, u"Caption Detail Dialog",
          {{1662, 5}, {1663, 2}, {kOrient, 0, u"TabTextOrientation Combo", 20}, {1666, 2},
           {kPosV, 0, u"TabTextPositionV Combo", 20}, {1641, 2}, {kPosH, 0, u"TabTextPositionH Combo", 20}, {1667, 5},
           {1668, 2}, {kFont, 0, u"FontName Combo", 20}, {1670, 2}, {kStyle, 0, u"TabTextFontStyle Combo", 20},
           {kColorLabel, 2}, {kColor, 0, u"TabTextColor Combo", 20}, {1644, 2}, {IDOK, 1}, {IDCANCEL, 1},
           {kDefault, 1}, {kHelp, 1}});
      return true;
    default: return false;
  }
}

// The up-down steps within 8..32 and writes the edit itself.
bool OnSpin(HWND dialog, const NMHDR *header) {
  Caption *c = Of(dialog);
  if (!c || !c->entry || !header || header->idFrom != UINT_PTR(kSizeSpin) || header->code != UDN_DELTAPOS)
    return false;
  const auto *change = reinterpret_cast<const NMUPDOWN *>(header);
  // UDN_DELTAPOS arrives before the position changes, so the new size has to be computed: position
  // 12 with a delta of 1 writes 13, and at kSizeMax a step up stays there.
  int v = change->iPos + change->iDelta;
  if (v < kSizeMin) v = kSizeMin;
  if (v > kSizeMax) v = kSizeMax;
  WCHAR text[8] = {};
  vx::FormatChecked(text, 8, u"%d", {v});
  // Must precede the write, because EN_CHANGE reaches OnSizeChange before SetDlgItemTextW returns.
  c->spinWrites = true;
  SetDlgItemTextW(dialog, kSize, text);
  return true;
}

// The records vary in length: dwSize is the distance in bytes to the next one, and a zero size or
// an empty keyword ends the list. On null, DrawSummary leaves the paper name blank and gives the
// preview size 0.
const DevCapTabPaper *TabPaperOption(DWORD size) {
  ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  for (const DevCapTabPaper *t = cap ? cap->pTabPaperPaperSize : nullptr; t && t->h.dwSize && t->h.szKeyword[0];
       t = reinterpret_cast<const DevCapTabPaper *>(reinterpret_cast<const uint8_t *>(t) + t->h.dwSize))
    if (t->h.nValue == LONG(size)) return t;
  return nullptr;
}

// The label of the tab count: the model's text, else a built-in one.
const char16_t *TabCountLabel() {
  ModelContext *ctx = Ctx_Current();
  ControlTextRecord *texts = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_TabPaperSettings) : nullptr;
  const ControlTextRecord *record = texts ? CtlText_ReadByKey(texts, "PPView_TabPositionNUM") : nullptr;
  constexpr size_t kChars = 65;
  // The label is returned by pointer, so it lives in the slot's block and not on the stack; the
  // next call refills it.
  static vx::ThreadSlot slot;
  auto *label = static_cast<char16_t *>(slot.Block(kChars * sizeof(char16_t)));
  // A missing record thus leaves an empty string, which selects the built-in label below.
  std::memset(label, 0, kChars * sizeof(char16_t));
  static_assert(sizeof record->text <= kChars * sizeof(char16_t));
  if (record) std::memcpy(label, record->text, sizeof record->text);
  return label[0] ? label : u"Tabs: ";
}

// The summary: white, framed, and the tab preview of the caption.
void DrawSummary(HWND dialog, const DRAWITEMSTRUCT *item) {
  Caption *c = Of(dialog);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(item->hDC, &item->rcItem, white);
  Page_DrawPictureFrame(item->hDC, &item->rcItem);
  // Background and frame are drawn before this test, so the control is painted even without an
  // entry.
  if (!c || !c->entry) return;
  const RECT &r = item->rcItem;
  const int height = r.bottom - r.top, width = r.right - r.left;
  // A tenth of the height, used as the line pitch. A height of 200 gives 20, so the second text
  // line starts at r.top + 28 and the sheet at r.top + 48.
  const int v = (height / 5) / 2;
  // The list's tab paper and its tab count, in the UI font.
  const DevCapTabPaper *paper = TabPaperOption(c->list->tab.nPaperSize);
  HDC dc = item->hDC;
  const int mode = SetBkMode(dc, TRANSPARENT);
  HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  WCHAR line[96] = {};
  if (paper) std::memcpy(line, paper->szDisplay, sizeof paper->szDisplay);
  TextOutW(dc, r.left + 5, r.top + 8, line, lstrlenW(line));
  vx::FormatChecked(line, 96, u"%s%d", {TabCountLabel(), int(c->list->tab.nNumberOfTab)});
  TextOutW(dc, r.left + 5, r.top + 8 + v, line, lstrlenW(line));
  // An owner-draw DC has to be handed back with its former objects selected.
  SelectObject(dc, font);
  SetBkMode(dc, mode);
  // A blank or a printed sheet, 1.2 times its size.
  const DWORD type = c->entry->nPrintType;
  if (HBITMAP sheet = LoadBitmapW(Module_GetImageResModule(), MAKEINTRESOURCEW(type == 0 || type == 4 ? 1119 : 1118))) {
    BITMAP info{};
    GetObjectW(sheet, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, sheet);
    SetStretchBltMode(dc, COLORONCOLOR);
    // Multiplies before dividing: 50 pixels become 600 / 10 = 60, while 12 / 10 on its own would
    // be 1 and enlarge nothing.
    StretchBlt(dc, r.left + 23, r.top + 8 + 2 * v, info.bmWidth * 12 / 10, info.bmHeight * 12 / 10, memory, 0, 0,
               info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap has to leave the memory DC first, because DeleteObject fails on one that is still
    // selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(sheet);
  }
  // The box takes the right half less a fifth of it. With a width of 300 it runs from 150 to 150 +
  // (150 - 30) = 270. With r.top 0 and a height of 200 its top is 48 and its bottom 200 - 2 * 6 =
  // 188.
  RECT box{};
  box.left = width / 2;
  box.right = box.left + (width / 2 - (width / 2) / 5);
  box.top = 8 + 2 * v;
  box.bottom = r.bottom - 2 * int(0.04 * (r.bottom - box.top));
  const uint64_t size = paper ? TabPreview_PaperSize(int(paper->h.nValue)) : 0;
  // A preview function set from outside replaces the built-in drawing entirely. It runs without
  // the SaveDC pair below and so must leave the DC as it finds it.
  if (g_preview) return g_preview(dc, c->entry, &c->entry->tabText, &c->list->tab, size, &box);
  // The preview leaves its tab-shaped clip selected.
  const int saved = SaveDC(dc);
  TabPaper_DrawPreview(dc, layoutdlg::Page(dialog), &c->entry->tabText, &c->list->tab, c->entry, &box, size);
  RestoreDC(dc, saved);
}

}  // namespace

void CaptionDetail_SetTabPreview(TabPreviewDrawFn draw) { g_preview = draw; }

int CaptionDetail_VerticalTextAllowed() { return PerPage_VerticalTextAllowed(); }

INT_PTR CALLBACK CaptionDetailDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The hook is offered each message first, WM_INITDIALOG and WM_DESTROY included; when it takes
  // one, nothing below runs.
  if (quality::OfferToDeviceHook(kCaptionDetailDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_NOTIFY: return OnSpin(dialog, reinterpret_cast<const NMHDR *>(lParam)) ? TRUE : FALSE;
    // Can arrive while the controls are being created, before WM_INITDIALOG, so nothing here may
    // depend on the Caption state.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == UINT(kColor)) item->itemHeight = 20;
      else if (item->CtlID == UINT(kOrient) || item->CtlID == UINT(kPosV) || item->CtlID == UINT(kPosH) ||
               item->CtlID == UINT(kStyle)) {
        // Heights of 21 and more are kept and smaller ones become 16: 24 stays, 18 turns into 16.
        if (item->itemHeight < 21) item->itemHeight = 16;
      } else {
        return FALSE;
      }
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || !Of(dialog)) return FALSE;
      switch (item->CtlID) {
        case kSummary: DrawSummary(dialog, item); return TRUE;
        case kColor: Caption_DrawColorItem(dialog, item); return TRUE;
        case kOrient:
        case kPosV:
        case kPosH:
        case kStyle: Popup_DrawOwnerItem(dialog, item); return TRUE;
        default: return FALSE;
      }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, kHelpTable); return TRUE;
    case WM_DESTROY:
      if (layoutdlg::StateOf(dialog)) ComboTip_ReleaseTable(layoutdlg::Page(dialog), dialog);
      // Deleting null is harmless, so a dialog that never got its state passes too. The property
      // goes right after, so Of cannot return the freed state.
      delete Of(dialog);
      RemovePropW(dialog, kStateProp);
      layoutdlg::Close(dialog);
      return FALSE;
    default: return FALSE;
  }
}
