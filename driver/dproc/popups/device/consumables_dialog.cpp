// Consumables.  The rows are asked of the device at the address of the
// sheet's last acquisition; a device that cannot be asked leaves the
// display as it was.  The shop button opens only the model's own web
// address; nothing else is handed to the shell.
#include "device/consumables_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "builtin_tables/builtin_tables.h"
#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "devcom/auth/device_values.h"
#include "devcom/link/device_exports.h"
#include "dialog_helpers/dialog_helpers.h"
#include "hint_panel/hint_panel.h"
#include "lookup_misses/lookup_misses.h"
#include "model_load/model_load.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "popup_launcher/popup_steps.h"
#include "quality/device_hook.h"
#include "records/sheet_state.h"
#include "user_helpers/user_helpers.h"

namespace {

// Fills its rows from two exports of the loaded device module: GET_MrkSupItemList tells which
// labels are sub-items and get indented, MIB_MrkSupRequest delivers the state that ShowRow puts on
// screen. OnInit writes the texts first and then runs the same Refresh as the button, so opening
// the dialog already asks the device. The PageContext handed over at creation is kept in DWLP_USER
// and read back by PageOf; the dialog holds no other state between messages. The shop link is
// rebuilt and checked both when the button is set up and when it is pressed.
constexpr int kTemplateId = 152;
constexpr int kRows = 12;
// The model's text that the device is no model of this driver.
constexpr int kMsgNotSupported = 634;
// Row r owns the four ids from 1784 + 4 * r on: row 0 has 1784 to 1787, row 11 has 1828 to 1831.
constexpr int kFirstRow = 1784;  // label, status, bar and percentage of each row follow
enum : int { kRefresh = 1782, kShop = 1783 };
// Pairs of control id and help context, closed by 0, 0. The four controls of a row share one
// context, so a new row needs four pairs.
const DWORD kHelpTable[] = {1784, 7150, 1785, 7150, 1786, 7150, 1787, 7150, 1788, 7160, 1789, 7160, 1790, 7160,
                            1791, 7160, 1792, 7170, 1793, 7170, 1794, 7170, 1795, 7170, 1796, 7180, 1797, 7180,
                            1798, 7180, 1799, 7180, 1800, 7190, 1801, 7190, 1802, 7190, 1803, 7190, 1804, 7191,
                            1805, 7191, 1806, 7191, 1807, 7191, 1808, 7192, 1809, 7192, 1810, 7192, 1811, 7192,
                            1812, 7193, 1813, 7193, 1814, 7193, 1815, 7193, 1816, 7194, 1817, 7194, 1818, 7194,
                            1819, 7194, 1820, 7195, 1821, 7195, 1822, 7195, 1823, 7195, 1824, 7200, 1825, 7200,
                            1826, 7200, 1827, 7200, 1828, 7196, 1829, 7196, 1830, 7196, 1831, 7196, 1782, 7250,
                            1783, 7240, 0, 0};


// One entry of the device module's consumable list.
struct ListEntry {
  char name[32];
  int32_t kind;
  int32_t subItem;
  int32_t container;
  char suffix[32];
  uint32_t colour;
};
// The list is read straight from memory the device module returns, so the layout has to match the
// module's: 32 + 3 * 4 + 32 + 4 = 80 bytes, with no padding.
static_assert(sizeof(ListEntry) == 80);

using ModelOkFn = decltype(&MIB_IsModelOK);
using RequestFn = decltype(&MIB_MrkSupRequest);
using ListFn = const void *(WINAPI *)();

// Indexed by the status code. Code 0 has no key, and StatusText turns it away before the table is
// read.
const char *const kStatusKeys[] = {nullptr, "ConsumEmpty", "ConsumNearEmpty", "ConsumNearFull", "ConsumFull",
                                   "ConsumReady"};

const PageContext *PageOf(HWND d) { return reinterpret_cast<const PageContext *>(GetWindowLongPtrW(d, DWLP_USER)); }
ControlTextRecord *Texts() { return Ctx_Current() ? Ctx_ControlTexts(Ctx_Current(), CT_Dlg_Consumables) : nullptr; }

// The list carries no count: the walk ends at the first entry whose kind lies outside 0 to 3, or
// after 64 entries. Comparing at most 32 bytes keeps a name that fills its field from being read
// past its end. A null list makes no label a sub-item.
bool IsSubItem(const ListEntry *list, const char *key) {
  for (int i = 0; list && i < 64 && list[i].kind >= 0 && list[i].kind <= 3; ++i)
    if (strncmp(list[i].name, key, sizeof list[i].name) == 0) return list[i].subItem != 0;
  return false;
}

void SetTexts(HWND d) {
  ControlTextRecord *table = Texts();
  if (!table) return;
  auto list = reinterpret_cast<ListFn>(ModelLoad_DeviceEntry("GET_MrkSupItemList"));
  const auto *entries = list ? static_cast<const ListEntry *>(list()) : nullptr;
  const size_t count = CtlText_Count(table);
  for (size_t r = 0; r < count; ++r) {
    ControlTextRecord &row = table[r];
    WCHAR text[65];
    // The copy has one unit more than the record's field, so a text that fills all 64 units still
    // ends in a zero.
    std::memcpy(text, row.text, sizeof row.text);
    text[64] = 0;
    char key[33];
    std::memcpy(key, row.key, sizeof row.key);
    key[32] = 0;
    if (!text[0]) {
      // A label the model left out keeps the template's wording; the
      // status words (no control of their own) are read when shown.
      if (row.controls[0] > 0)
        if (const char *node = Lookup_TableNode(table)) Lookup_Miss(node, key);
      continue;
    }
    // A sub-item is set off from its parent by four leading blanks in the text itself, not by
    // moving the control.
    std::u16string shown = IsSubItem(entries, key) ? u"    " + std::u16string(text) : std::u16string(text);
    for (int c = 0; c < 15; ++c) {
      const int32_t id = row.controls[c];
      // 0 ends the id list and -1 is a slot to pass over: ids 1784, -1, 1788, 0 set the text of
      // 1784 and 1788.
      if (id == 0) break;
      if (id == -1) continue;
      // Record 0 names the window itself. Its id is not used as a control, but it must be neither
      // 0 nor -1 or the caption is not set.
      if (r == 0) SetWindowTextW(d, shown.c_str());
      else SetDlgItemTextW(d, id, shown.c_str());
    }
  }
}

// Gives an empty text for a code outside 1 to 5, without a current model, or when the table lacks
// the key. Code 2, for example, reads the record "ConsumNearEmpty".
std::u16string StatusText(int code) {
  if (code < 1 || code > 5) return u"";
  ControlTextRecord *table = Texts();
  ControlTextRecord *row = table ? CtlText_ReadByKey(table, kStatusKeys[code]) : nullptr;
  if (!row) return u"";
  WCHAR text[65];
  std::memcpy(text, row->text, sizeof row->text);
  text[64] = 0;
  return text;
}

// Hiding a control does not disable it, so both are switched together and a hidden control takes
// no input.
void Show(HWND d, int id, bool shown) {
  Dlg_ShowItem(d, id, shown);
  Dlg_EnableItem(d, id, shown);
}

// The kind picks the controls: 0 leaves no more than the label, 1 shows bar and percentage, 2 a
// status word, 3 hides the whole row. An unknown kind leaves the row as it was.
void ShowRow(HWND d, int row, const ConsumableItem &item) {
  const int label = kFirstRow + 4 * row, status = label + 1, bar = label + 2, percent = label + 3;
  switch (item.kind) {
    case 0:
      for (int id : {status, bar, percent}) Show(d, id, false);
      break;
    case 1: {
      Show(d, status, false);
      Show(d, bar, true);
      Show(d, percent, true);
      // The range goes first because a progress bar clamps its position to the range in force.
      // With 0 to 100 the value is the percentage itself: 37 fills 37 of 100 and is written as
      // "37%".
      SendDlgItemMessageW(d, bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
      SendDlgItemMessageW(d, bar, PBM_SETBARCOLOR, 0, LPARAM(item.colour));
      SendDlgItemMessageW(d, bar, PBM_SETPOS, WPARAM(item.value), 0);
      char narrow[16] = {};
      std::snprintf(narrow, sizeof narrow, "%d%%", item.value);
      // Digits, sign and percent are plain ASCII, so widening byte by byte gives the right UTF-16
      // text.
      const std::u16string text(narrow, narrow + std::strlen(narrow));
      SetDlgItemTextW(d, percent, text.c_str());
      break;
    }
    case 2:
      Show(d, status, true);
      Show(d, bar, false);
      Show(d, percent, false);
      SetDlgItemTextW(d, status, StatusText(item.value).c_str());
      break;
    case 3:
      for (int id : {label, status, bar, percent}) Show(d, id, false);
      break;
    default: break;
  }
}

// Each condition is tested before any row is touched: work area, address, printer handle, both
// module entries, the model check and the answer. ShowRow runs only once all of them hold.
void Refresh(HWND d) {
  const PageContext *page = PageOf(d);
  const PageWorkArea *work = page ? Sheet_GetWorkArea(page) : nullptr;
  if (!work) return;
  char address[64];
  std::memcpy(address, work->szDeviceAddress, sizeof address);
  address[63] = 0;
  if (!address[0]) return;
  char community[65] = {};
  HANDLE printer = Sheet_GetPrinterHandle(page);
  if (!printer || printer == INVALID_HANDLE_VALUE) return;
  // Without the printer's or the installation's community the device module
  // asks the device nothing.
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  // Both entries are looked up before either is called, so a module that lacks one of them is not
  // asked halfway.
  auto modelOk = reinterpret_cast<ModelOkFn>(ModelLoad_DeviceEntry("MIB_IsModelOK"));
  auto request = reinterpret_cast<RequestFn>(ModelLoad_DeviceEntry("MIB_MrkSupRequest"));
  if (!modelOk || !request) return;
  if (!modelOk(address)) {
    // The printer's name serves as the message caption; the buffer starts empty for the case that
    // no name is filled in.
    WCHAR name[261] = {};
    if (printer && printer != INVALID_HANDLE_VALUE) Cmn_GetPrinterName(printer, name, 261);
    WCHAR text[290] = {};
    MsgText_Load(kMsgNotSupported, text, 290);
    MessageBoxW(d, text, name, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  auto items = std::make_unique<ConsumableItem[]>(kRows);
  // The request finds its items by name, "Consumable1" to "Consumable12". The array index is the
  // number less one and also the row on screen, so the order must not change.
  for (int i = 0; i < kRows; ++i) std::snprintf(items[i].name, sizeof items[i].name, "Consumable%d", i + 1);
  const int answered = request(address, kRows, items.get(), community);
  std::memset(community, 0, sizeof community);
  if (!answered) return;
  for (int i = 0; i < kRows; ++i) ShowRow(d, i, items[i]);
}

// Turns the model's text from the ANSI code page into UTF-16. No model, an empty text or a failed
// conversion all give an empty link, which Consum_IsShopLink refuses.
std::u16string ShopLink() {
  const ModelContext *ctx = Ctx_Current();
  if (!ctx) return u"";
  char text[256];
  std::memcpy(text, ctx->consumablesText, sizeof text);
  text[255] = 0;
  WCHAR wide[256] = {};
  if (text[0] && !MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256)) return u"";
  wide[255] = 0;
  return wide;
}

// The link is checked again here and the button's enabled state is not relied on: ShellExecuteW
// with "open" starts whatever its string names, a program or document as well as a web page.
void OrderOnline(HWND d) {
  const std::u16string link = ShopLink();
  if (!Consum_IsShopLink(link.c_str())) return;
  WCHAR directory[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, directory);
  ShellExecuteW(d, u"open", link.c_str(), nullptr, directory, SW_SHOWNORMAL);
}

INT_PTR OnInit(HWND d, LPARAM parameter) {
  // Has to come before Refresh, which gets its page through PageOf.
  SetWindowLongPtrW(d, DWLP_USER, parameter);
  const PageContext *page = reinterpret_cast<const PageContext *>(parameter);
  // The dialog's only way out keeps its template's caption over the common
  // texts; the model's text may rename it.
  WCHAR close[65] = {};
  GetDlgItemTextW(d, IDCANCEL, close, 65);
  Popup_SetTexts(d, kTemplateId, CT_Dlg_Consumables, page);
  SetDlgItemTextW(d, IDCANCEL, close);
  SetTexts(d);
  Refresh(d);
  Page_DoConstraints(0, d, nullptr, 0, -1, nullptr);
  Hint_ShowPageHint(d, page, kTemplateId, 0);
  const ModelContext *ctx = Ctx_Current();
  // A model without a shop gets the button shrunk to nothing at the corner. It is disabled too,
  // since a button of size 0 would still take the focus.
  if (ctx && ctx->consumablesShopButton == 0) {
    SetWindowPos(GetDlgItem(d, kShop), nullptr, 0, 0, 0, 0, SWP_NOZORDER);
    Dlg_EnableItem(d, kShop, 0);
  } else if (!Consum_IsShopLink(ShopLink().c_str())) {
    Dlg_EnableItem(d, kShop, 0);  // no shop of the model's own to open
  }
  return TRUE;
}

}  // namespace

// Accepts a link that starts with one of the two schemes in either letter case, has a host after
// it and holds no blank, control character or quote anywhere. A null or empty link gives 0.
int Consum_IsShopLink(const WCHAR *link) {
  if (!link) return 0;
  const std::u16string text(link);
  for (const std::u16string scheme : {u"http://", u"https://"}) {
    if (text.size() <= scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      char16_t c = text[i];
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
      same = c == scheme[i];
    }
    if (!same) continue;
    const char16_t host = text[scheme.size()];
    if (host == u'/' || host == u'\\') return 0;
    // The whole text is scanned, not just the host, because a blank or quote further on could
    // split the argument when the shell builds a command line from it.
    for (char16_t c : text)
      if (c <= 0x20 || c == u'"' || c == 0x7F) return 0;
    return 1;
  }
  return 0;
}

INT_PTR CALLBACK ConsumablesDlg_Proc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR hooked = 0;
  // The hook sees each message first, WM_INITDIALOG included; one it takes gets none of the
  // handling below.
  if (quality::OfferToDeviceHook(kTemplateId, d, message, wParam, lParam, &hooked)) return hooked;
  switch (message) {
    case WM_INITDIALOG: return OnInit(d, lParam);
    case WM_COMMAND:
      // BN_CLICKED is 0, so the IDCANCEL that Esc or the close box sends, with a zero high word,
      // passes this test as well.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
        case kRefresh: Refresh(d); return TRUE;
        case kShop: OrderOnline(d); return TRUE;
        default: return FALSE;
      }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      return item && Popup_DrawHintIcon(d, item) ? TRUE : FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return Popup_OnHelpMessage(message, wParam, lParam, kHelpTable) ? TRUE : FALSE;
    default: return FALSE;
  }
}

void ConsumablesDialog_Install() { Popup_SetSlot(kSlotConsumables, ConsumablesDlg_Proc); }
