/*
 * Places, paints and hides the stop icons of the dialogs and fills the tooltips of icons, areas
 * and sheet tabs. The icons are described by a table of HintRecords ended by control id 0: state
 * holds an icon's place in the dialog, shown decides between ShowAt and Collapse, and reserved
 * bytes carry the tooltip handle. StopIcon_StoreRects has to run before an icon is first
 * collapsed, since the place cannot be read from the window afterwards. Tab texts take their own
 * path: TabTip_LoadTexts fills the model's records, and PageHook_TabTooltips attaches them to the
 * sheet's tab control.
 */
#include "stop_icons/stop_icons.h"

#include <cstring>
#include <string>
#include <vector>

#include "commctrl.h"
#include "prsht.h"
#include "strformat.h"

#include "constraint/rules/cst_confirm.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "features/vocabulary.h"
#include "page_framework/page_framework.h"
#include "records/oemdev.h"
#include "text_blocks/text_block.h"

namespace {

// The handle lies four bytes into the record's reserved area, and the assertion keeps it from
// reaching text. Nothing here aligns that offset for a pointer, so the get and set functions copy
// it bytewise.
constexpr size_t kTooltipAt = offsetof(HintRecord, reserved) + sizeof(int32_t);
static_assert(kTooltipAt + sizeof(HWND) <= offsetof(HintRecord, text));
constexpr size_t kTextEntryUnits = kTextBlockEntryUnits;
constexpr size_t kTabTipUnits = 512;
constexpr int kIconPanel = 1123;

int (*g_myTabPlace)(HWND, int, MyTabItemPlace *) = nullptr;

HintRecord *CurrentTable() {
  ModelContext *model = Ctx_Current();
  return Ctx_HintRecords(model);
}

// A backslash-"n" in a tooltip text shows as a line break.
void BreakLines(WCHAR *text) {
  // The change is made in place and keeps the length: a, backslash, n, b becomes a, space, line
  // feed, b. A second run finds no pair left, so a text that stays in the model's block can pass
  // here again.
  for (WCHAR *p = text; p && p[0]; ++p)
    if (p[0] == u'\\' && p[1] == u'n') {
      p[0] = u' ';
      p[1] = u'\n';
      ++p;
    }
}

void SetToolLimits(HWND tooltip) {
  // A tooltip breaks lines only once a maximum width is set. Tips appear at once and stay for up
  // to 30,000 ms.
  SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
  SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
}

// The window is a popup owned by owner and is destroyed together with it. TTS_NOPREFIX keeps
// ampersands in the texts, and TTS_ALWAYSTIP shows tips while the owner is inactive too.
HWND NewTooltip(HWND owner, HINSTANCE instance) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  return CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr);
}

void Collapse(HWND icon) {
  MoveWindow(icon, 0, 0, 0, 0, TRUE);
  Cmn_EnableWindowIfVisible(icon, 0);
}

void Paint(HWND icon, WORD imageId, WORD maskId) {
  HDC dc = GetDC(icon);
  if (!dc) return;
  HMODULE images = Module_GetImageResModule();
  HBITMAP image = LoadBitmapW(images, MAKEINTRESOURCEW(imageId));
  HBITMAP mask = LoadBitmapW(images, MAKEINTRESOURCEW(maskId));
  if (image && mask) {
    RECT client{};
    GetClientRect(icon, &client);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, mask);
    // The mask comes first: AND keeps the background where the mask is white and blackens it where
    // it is black, and XOR then sets the image into the black part. In the other order the mask
    // would cut the image away.
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCAND);
    SelectObject(memory, image);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCINVERT);
    // A bitmap cannot be deleted while selected, so the old one goes back before the DeleteObject
    // calls below.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
  ReleaseDC(icon, dc);
}

// A tool of the tooltip window over `rect` of `window`; the text's escaped
// line breaks become real ones.
void AddTool(HWND tooltip, HWND window, const RECT &rect, WCHAR *text) {
  BreakLines(text);
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = window;
  ti.uId = 0;
  ti.rect = rect;
  ti.lpszText = text;
  SetToolLimits(tooltip);
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

RECT ClientOf(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

bool InActiveMyTab(HWND dialog) {
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER));
  return context && !Popup_IsPopupWindow(dialog) && Page_IsInActiveMyTab(context);
}

void ShowAt(HWND dialog, int controlId, HWND icon, const RECT &stored, WORD imageId, WORD maskId) {
  RECT place = stored;
  MyTabItemPlace mine{};
  if (InActiveMyTab(dialog) && MyTab_GetItemPlace(dialog, controlId, &mine)) {
    place = mine.place;
    // The hook's place is that of the unscrolled tab: a top of 200 with scrollY 50 puts the icon
    // at 150.
    OffsetRect(&place, 0, -mine.scrollY);
  }
  // A collapsed icon has an empty client area and Paint covers just that area, so the move comes
  // before the painting.
  MoveWindow(icon, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  Cmn_EnableWindowIfVisible(icon, 1);
  Paint(icon, imageId, maskId);
}

}  // namespace

void StopIcons_SetMyTabPlaceHook(int (*hook)(HWND, int, MyTabItemPlace *)) { g_myTabPlace = hook; }

int MyTab_GetItemPlace(HWND dialog, int controlId, MyTabItemPlace *out) {
  return g_myTabPlace && out ? g_myTabPlace(dialog, controlId, out) : 0;
}

HWND StopIcon_GetTooltip(const HintRecord *record) {
  HWND tooltip = nullptr;
  if (record) std::memcpy(&tooltip, reinterpret_cast<const BYTE *>(record) + kTooltipAt, sizeof tooltip);
  return tooltip;
}

void StopIcon_SetTooltip(HintRecord *record, HWND tooltip) {
  if (record) std::memcpy(reinterpret_cast<BYTE *>(record) + kTooltipAt, &tooltip, sizeof tooltip);
}

int Dlg_HasItem(HWND dialog, int controlId) {
  HWND item = dialog ? GetDlgItem(dialog, controlId) : nullptr;
  return item && IsWindow(item) ? 1 : 0;
}

// Answers in the dialog's client coordinates. out stays untouched when the control is missing, so
// the callers here pass a zeroed rectangle.
void Dlg_GetItemClientRect(HWND dialog, int controlId, RECT *out) {
  if (!out || !Dlg_HasItem(dialog, controlId)) return;
  GetWindowRect(GetDlgItem(dialog, controlId), out);
  Cmn_RectScreenToClient(dialog, out);
}

RECT Dlg_ItemPlace(HWND dialog, int controlId) {
  RECT r{};
  if (!Dlg_HasItem(dialog, controlId)) return r;
  // The table wins over the window, as a collapsed icon has no size of its own left; controls
  // without a record are measured.
  for (const HintRecord *h = CurrentTable(); h && h->controlId; ++h)
    if (h->controlId == controlId) return RECT{h->state[0], h->state[1], h->state[2], h->state[3]};
  Dlg_GetItemClientRect(dialog, controlId, &r);
  return r;
}

void Dlg_MoveItemBy(HWND dialog, int controlId, int dy) {
  HWND item = Dlg_HasItem(dialog, controlId) ? GetDlgItem(dialog, controlId) : nullptr;
  if (!item || !dy) return;
  RECT r{};
  Dlg_GetItemClientRect(dialog, controlId, &r);
  // SWP_NOSIZE makes the two zero sizes irrelevant, and SWP_NOREDRAW leaves repainting to the
  // caller. With dy 12, a stored top and bottom of 40 and 56 become 52 and 68 below.
  SetWindowPos(item, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  // An icon is shown again at its stored place, which moves with it.
  for (HintRecord *h = CurrentTable(); h && h->controlId; ++h)
    if (h->controlId == controlId) h->state[1] += dy, h->state[3] += dy;
}

void StopIcon_StoreRects(HWND dialog, HintRecord *table) {
  for (HintRecord *r = table; r && r->controlId; ++r) {
    // A record whose control is not on this dialog keeps its place, so several dialogs can share
    // one table.
    if (!Dlg_HasItem(dialog, r->controlId)) continue;
    RECT rect{};
    Dlg_GetItemClientRect(dialog, r->controlId, &rect);
    r->state[0] = rect.left;
    r->state[1] = rect.top;
    r->state[2] = rect.right;
    r->state[3] = rect.bottom;
  }
}

void StopIcon_RecreateTooltips(HWND dialog) {
  HWND tooltip = Page_ConstraintToolWnd(dialog);
  for (HintRecord *r = CurrentTable(); r && r->controlId; ++r)
    if (Dlg_HasItem(dialog, r->controlId)) StopIcon_SetTooltip(r, tooltip);
}

HWND StopIcon_RecreateTooltip(HWND dialog, int controlId, HintRecord *table) {
  for (HintRecord *r = table; r && r->controlId; ++r) {
    if (r->controlId != controlId) continue;
    if (!Dlg_HasItem(dialog, controlId)) return nullptr;
    HWND tooltip = Page_ConstraintToolWnd(dialog);
    StopIcon_SetTooltip(r, tooltip);
    return tooltip;
  }
  return nullptr;
}

HWND StopIcon_CreateToolWnd(HWND dialog) {
  StopIcon_RecreateTooltips(dialog);
  return Page_ConstraintToolWnd(dialog);
}

// Forgets the handles; the tooltip window itself is not destroyed here.
void StopIcon_DestroyTooltips(HintRecord *table) {
  for (HintRecord *r = table; r && r->controlId; ++r) StopIcon_SetTooltip(r, nullptr);
}

void StopIcon_Blit(const HintRecord *record, const DRAWITEMSTRUCT *item) {
  if (record && item && item->hwndItem) Paint(item->hwndItem, record->icon[0], record->icon[1]);
}

void StopIcon_BlitBalloon(const DRAWITEMSTRUCT *item) {
  if (item && item->hwndItem) Paint(item->hwndItem, 202, 203);
}

void StopIcon_Draw(HWND dialog, int controlId, const DRAWITEMSTRUCT *item, HintRecord *table) {
  const int id = item ? static_cast<int>(item->CtlID) : controlId;
  for (HintRecord *r = table; r && r->controlId; ++r) {
    if (r->controlId != id || !Dlg_HasItem(dialog, id)) continue;
    HWND icon = GetDlgItem(dialog, id);
    // The loop does not stop at a match, so of two records with one id the later decides.
    if (r->shown) {
      const RECT stored = {r->state[0], r->state[1], r->state[2], r->state[3]};
      ShowAt(dialog, id, icon, stored, r->icon[0], r->icon[1]);
    } else {
      Collapse(icon);
    }
  }
}

void StopIcon_DrawAt(HWND dialog, int controlId, const DRAWITEMSTRUCT *item, const RECT *place, int show,
                     WORD imageId, WORD maskId) {
  const int id = item ? static_cast<int>(item->CtlID) : controlId;
  if (!Dlg_HasItem(dialog, id)) return;
  HWND icon = GetDlgItem(dialog, id);
  if (show && place)
    ShowAt(dialog, id, icon, *place, imageId, maskId);
  else
    Collapse(icon);
}

int StopIcon_IsHidden(int controlId) {
  for (const HintRecord *r = CurrentTable(); r && r->controlId; ++r)
    if (r->controlId == controlId) return r->shown ? 0 : 1;
  return 1;
}

HWND Tip_CreateWindow(HWND owner) { return NewTooltip(owner, Module_GetImageResModule()); }

void Tip_AddControlTool(HWND dialog, HWND tooltip, WCHAR *text, HintRecord *table, int index) {
  // The caller keeps index inside the table. The tool covers the icon's client area as it is at
  // this moment, so a collapsed icon gets an empty one.
  if (!tooltip || !table || index < 0) return;
  const HintRecord &r = table[index];
  HWND icon = dialog ? GetDlgItem(dialog, r.controlId) : nullptr;
  if (icon) AddTool(tooltip, icon, ClientOf(icon), text);
}

void Tip_AddRectTool(HWND window, HWND tooltip, WCHAR *text, const RECT *rect) {
  if (tooltip && rect) AddTool(tooltip, window, *rect, text);
}

void Tip_AddTextTool(HWND control, HWND tooltip, int n) {
  ModelContext *model = Ctx_Current();
  if (!tooltip || !control || n < 0 || !model || !model->toolTipStrBlock) return;
  auto *block = static_cast<WCHAR *>(GlobalLock(model->toolTipStrBlock));
  if (!block) return;
  // AddTool rewrites the line breaks in the locked block itself, so the model's own text changes
  // on the first use.
  if (WCHAR *text = Ctx_TextEntrySlot(block, static_cast<DWORD>(n))) AddTool(tooltip, control, ClientOf(control), text);
  GlobalUnlock(model->toolTipStrBlock);
}

void Tip_AddViewTips(HWND dialog, HWND tooltip, const RECT *cell, const int *entries, int count) {
  ModelContext *model = Ctx_Current();
  if (!dialog || !cell || !entries || count <= 0 || !model) return;
  RECT tool = *cell;
  RECT panel{};
  if (Dlg_HasItem(dialog, kIconPanel)) {
    Dlg_GetItemClientRect(dialog, kIconPanel, &panel);
    // The cell is relative to the icon panel, while the tool belongs to the dialog: with the panel
    // at 20, 30 a cell at 5, 5 moves to 25, 35.
    OffsetRect(&tool, panel.left, panel.top);
  }
  // Room for count full entries in one tip; a watermark line later adds 32 units for the title put
  // into it.
  size_t capacity = static_cast<size_t>(count) * kTextEntryUnits;
  std::vector<WCHAR> text(capacity, 0);
  const auto *block = model->viewTipsStrBlock ? static_cast<LPCWSTR>(GlobalLock(model->viewTipsStrBlock)) : nullptr;
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(dialog, DWLP_USER));
  const OEMDEV *o = Popup_IsPopupWindow(dialog) ? nullptr : Sheet_GetPrivateDevMode(context);
  for (int i = 0; i < count; ++i) {
    const int e = entries[i];
    const LPCWSTR entry = Ctx_TextEntry(block, static_cast<DWORD>(e));
    if (e != 151 && e != 152) {
      Text_AppendLine(text.data(), capacity, entry);
      continue;
    }
    // A watermark line: the model's text names the watermark with its one
    // %s; a text that asks for anything else adds no line.
    capacity += 32;
    // Resizing can move the buffer, which is why text.data() is asked for again at each append.
    text.resize(capacity, 0);
    if (!o) continue;
    WCHAR format[kTextEntryUnits + 1] = {};
    for (size_t k = 0; k < kTextEntryUnits && entry[k]; ++k) format[k] = entry[k];
    WCHAR title[33] = {};
    std::memcpy(title, o->WmkInfo.szWmkTitle, sizeof o->WmkInfo.szWmkTitle);
    WCHAR line[322] = {};
    if (vx::FormatChecked(line, 322, format, {vx::FmtArg(static_cast<const WCHAR *>(title))}) >= 0)
      Text_AppendLine(text.data(), capacity, line);
  }
  if (block) GlobalUnlock(model->viewTipsStrBlock);
  Tip_AddRectTool(dialog, tooltip, text.data(), &tool);
}

void TabTip_LoadTexts(QmdFile *file) {
  ModelContext *model = Ctx_Current();
  if (!file || !model || !model->tabTipRecords) return;
  for (TabTipRecord *r = model->tabTipRecords; r->captionSection[0]; ++r) {
    // An empty caption matches no tab in TabTip_FindText, so a record whose section or key is
    // missing stays unused instead of keeping an old caption.
    std::memset(r->caption, 0, sizeof r->caption);
    char section[33] = {};
    std::memcpy(section, r->captionSection, 32);
    const DWORD node = Qmd_FindNode(file, section);
    if (!node) continue;
    Qmd_WalkItems(file, node, [&](DWORD, DWORD, const QmdItem &item) {
      char key[128] = {};
      Qmd_ReadStringA(file, item.key, key, sizeof key);
      char own[33] = {};
      std::memcpy(own, r->captionKey, 32);
      // True goes on to the next item, while the false below ends the walk at the first matching
      // key. Up to 31 characters are compared.
      if (!Keyword_EqualsNoCaseN(key, own, 31)) return true;
      Qmd_ReadTextW(file, item.textW, r->caption, 48);
      return false;
    });
  }
  for (TabTipRecord *r = model->tabTipRecords; r->captionSection[0]; ++r) {
    char section[33] = {};
    std::memcpy(section, r->tipSection, 32);
    const DWORD node = Qmd_FindNode(file, section);
    if (!node) continue;
    // Cleared once the section is found, unlike the caption: a record without that section keeps
    // the tip it had.
    std::memset(r->tip, 0, sizeof r->tip);
    Qmd_WalkItems(file, node, [&](DWORD, DWORD, const QmdItem &item) {
      WCHAR value[256] = {};
      if (!Qmd_ReadTextW(file, item.textW, value, 256) || !value[0]) return true;
      for (WCHAR *p = value; p[0]; ++p)
        if (p[0] == u'\\' && p[1] == u'n') {
          p[0] = u'\r';
          p[1] = u'\n';
          ++p;
        }
      Text_AppendLine(reinterpret_cast<WCHAR *>(r->tip), kTabTipUnits, value);
      return true;
    });
  }
}

const WCHAR *TabTip_FindText(HWND tabControl, int index) {
  ModelContext *model = Ctx_Current();
  if (index < 0 || !tabControl || !model || !model->tabTipRecords) return nullptr;
  WCHAR caption[257] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption;
  item.cchTextMax = 256;
  if (!SendMessageW(tabControl, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
    return nullptr;
  for (const TabTipRecord *r = model->tabTipRecords; r->captionSection[0]; ++r) {
    WCHAR own[49] = {};
    std::memcpy(own, r->caption, sizeof r->caption);
    // The 49 units include the zeros behind the text, which is why both buffers start zeroed. A
    // tab caption of more than 48 units matches no record.
    if (own[0] && std::char_traits<WCHAR>::compare(own, caption, 49) == 0 &&
        std::char_traits<WCHAR>::length(own) == std::char_traits<WCHAR>::length(caption))
      return reinterpret_cast<const WCHAR *>(r->tip);
  }
  return nullptr;
}

void TabTip_AddTools(HWND tabControl) {
  HWND tooltip = reinterpret_cast<HWND>(SendMessageW(tabControl, TCM_GETTOOLTIPS, 0, 0));
  const int count = static_cast<int>(SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; tooltip && i < count; ++i) {
    RECT rect{};
    if (!SendMessageW(tabControl, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rect))) continue;
    const WCHAR *tip = TabTip_FindText(tabControl, i);
    if (!tip || !tip[0]) continue;
    // TTF_SUBCLASS is not needed, as a tab control relays its mouse messages to the tooltip set
    // for it. The tab's index serves as the tool's id.
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = tabControl;
    ti.uId = static_cast<UINT_PTR>(i);
    ti.rect = rect;
    ti.lpszText = const_cast<WCHAR *>(tip);
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void PageHook_TabTooltips(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return;
  HWND sheet = GetParent(dialog);
  HWND tab = sheet ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) : nullptr;
  if (!tab) return;
  // The hook runs for each page that starts, but the pages share the tab control, so the tooltip
  // made for the first one serves the rest.
  if (SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0)) return;
  HWND tooltip = NewTooltip(sheet, nullptr);
  if (!tooltip) return;
  SetToolLimits(tooltip);
  // The tooltip has to be set first, because TabTip_AddTools asks the tab control for it.
  SendMessageW(tab, TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tooltip), 0);
  TabTip_AddTools(tab);
}
