/*
 * Fills a window with the driver name, the product caption and an aligned block of version lines,
 * and draws a logo from the device module above them. Prc_DocVersionProc_Impl handles the page: at
 * WM_INITDIALOG it picks the control-text table of the current model and passes it to
 * Version_FillTexts, which gets the block from Version_BuildBlock. Centring is left to
 * Version_OnPaint, so the controls take their final place with the first WM_PAINT. Without a model
 * context the fallback caption and empty texts are shown.
 */
#include "version/version.h"

#include <cstring>
#include <string_view>

#include "builtin_tables/control_text_ids.h"
#include "commctrl.h"
#include "context/model_context.h"
#include "lookup_misses/lookup_misses.h"
#include "model_load/model_load.h"
#include "model_texts/model_texts.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "page_framework/page_framework.h"
#include "page_hooks/page_hooks.h"
#include "prsht.h"
#include "sheet/sheet.h"
#include "text_format/text_format.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr int kIcon = 1224, kDriverName = 1225, kProduct = 1170, kBlock = 2227;
// The ids have a gap at 1173, so they are listed instead of counted up.
constexpr int kNotices[3] = {1171, 1172, 1174};
constexpr size_t kDrawLogoVersionTab = 11;  // index among the device module's bound entries
// The module's entry is cast to this type without a check, so the signature and calling convention
// must match the function bound at that index.
typedef int(WINAPI *DrawLogoVersionTabFn)(HDC, HWND, int, int);


// Compares without ASCII case by folding both sides to capitals, so "version_core" equals
// "Version_Core". At most 31 characters are compared; keys that agree that far count as equal.
bool KeyIs(const char *key, const char *name) {
  for (size_t i = 0; i < 31; ++i) {
    char a = key[i], b = name[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
    if (!a) return true;
  }
  return true;
}

// Stops at `max`, so a field filled to its end without a terminator is not read past.
size_t Length(const char16_t *text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

// Appends `text` (up to `max` characters) to out[0..*n), within capacity.
void Append(WCHAR *out, size_t capacity, size_t *n, std::u16string_view text) {
  for (char16_t c : text) {
    // Keeps one unit for the terminator: with capacity 8 the loop stops at *n == 7, which cuts the
    // core line to "Core\t: ".
    if (*n + 1 >= capacity) break;
    out[(*n)++] = c;
  }
  out[*n] = 0;
}

}  // namespace

void Version_OnPaint(HWND window) {
  ShowWindow(GetDlgItem(window, kIcon), SW_HIDE);
  RECT client{};
  GetClientRect(window, &client);
  RECT name{};
  GetWindowRect(GetDlgItem(window, kDriverName), &name);
  POINT top{name.left, name.top};
  ScreenToClient(window, &top);
  // The logo point is the middle of the client width and half the space above the driver name: a
  // name starting at y = 60 gives y = 30.
  const int x = client.left + (client.right - client.left) / 2, y = top.y / 2;
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  auto draw = reinterpret_cast<DrawLogoVersionTabFn>(ModelLoad_DeviceModule().entry[kDrawLogoVersionTab]);
  if (dc && draw) draw(dc, window, x, y);
  // Runs even when no logo was drawn: the BeginPaint and EndPaint pair validates the window, and
  // without it WM_PAINT would keep coming.
  EndPaint(window, &ps);
  for (int id : {kDriverName, kProduct, kBlock, kNotices[0], kNotices[1], kNotices[2]}) {
    HWND item = GetDlgItem(window, id);
    if (!item) continue;
    RECT r{};
    GetWindowRect(item, &r);
    POINT p{r.left, r.top};
    ScreenToClient(window, &p);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Only x changes: a 300 pixel item in a 400 pixel client area goes to x = 50. The result
    // depends on the widths alone, so repeated paints do not shift it. FALSE keeps the move from
    // asking for another repaint.
    MoveWindow(item, client.left + (client.right - client.left - width) / 2, p.y, width, height, FALSE);
  }
}

// Works in two passes: the first finds the records, the second writes them in the fixed order of
// kKeys, whatever their order in the table. A null table gives an empty block and a tab stop of 4.
void Version_BuildBlock(const ControlTextRecord *table, WCHAR *out, size_t capacity, int *tabStop) {
  if (!out || !capacity) return;
  out[0] = 0;
  static const char *const kKeys[3] = {"Version_Core", "Version_Sub", "Version_QMD"};
  const ControlTextRecord *found[3] = {};
  size_t widest = 0;
  // The walk ends at a record with an empty key, so a table must carry that terminator.
  for (const ControlTextRecord *r = table; r && r->key[0]; ++r)
    for (int k = 0; k < 3; ++k)
      if (KeyIs(r->key, kKeys[k])) {
        found[k] = r;
        const size_t len = Length(r->text, std::size(r->text));
        if (len > widest) widest = len;
      }
  // A label the model lacks is a miss of the table's node.
  for (int k = 0; k < 3; ++k)
    if (!found[k] || !found[k]->text[0])
      if (const char *node = Lookup_TableNode(table)) Lookup_Miss(node, kKeys[k]);
  // Four horizontal dialog units make one average character, so this is the label width plus one
  // character: 14 characters give 14 * 4 + 4 = 60.
  if (tabStop) *tabStop = static_cast<int>(widest) * 4 + 4;
  WCHAR qmd[260];
  Fmt_Text(qmd, u"%s.%s.%s.%s.%s",
           {Qmd_VersionText(kVerBasic), Qmd_VersionText(kVerUISetup), Qmd_VersionText(kVerLocalize),
            Qmd_VersionText(kVerCommand), Qmd_VersionText(kVerConstraint)});
  // Must stay in the order of kKeys, since both are indexed by k.
  const WCHAR *values[3] = {kVersionCore, kVersionSub, qmd};
  size_t n = 0;
  for (int k = 0; k < 3; ++k) {
    if (!found[k]) continue;
    // The break goes before a line, and only once something is written, so a skipped label leaves
    // no blank line and the block does not end in a break.
    if (n) Append(out, capacity, &n, u"\r\n");
    Append(out, capacity, &n, std::u16string_view(found[k]->text, Length(found[k]->text, std::size(found[k]->text))));
    Append(out, capacity, &n, u"\t: ");
    Append(out, capacity, &n, values[k]);
  }
}

void Version_FillTexts(HWND window, const ControlTextRecord *table, HANDLE printer) {
  WCHAR name[261] = {};
  // Without a printer the zeroed buffer clears the control.
  if (printer) Cmn_GetDriverName(printer, name, 261);
  SetDlgItemTextW(window, kDriverName, name);

  ModelContext *ctx = Ctx_Current();
  WCHAR product[260];
  Fmt_Text(product, u"%s %s", {ctx ? ctx->versionCaption : u"Version", Qmd_VersionText(kVerDriver)});
  SetDlgItemTextW(window, kProduct, product);

  WCHAR block[290];
  int tabStop = 4;
  Version_BuildBlock(table, block, 290, &tabStop);
  // A count of 1 repeats the one distance across the whole line.
  SendDlgItemMessageW(window, kBlock, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  SetDlgItemTextW(window, kBlock, block);

  for (int i = 0; i < 3; ++i) SetDlgItemTextW(window, kNotices[i], ctx ? ctx->versionTexts[i] : u"");
}


INT_PTR Prc_DocVersionProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  // Built at the first message and kept for later ones.
  static const PageHookChain chain = Page_ChainFor(106);
  INT_PTR result = 0;
  // The hook chain goes first; a message it takes does not reach the switch below.
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  static const DWORD kHelp[] = {1224, DWORD(-1), 1225, DWORD(-1), 1226, DWORD(-1), 1170, DWORD(-1),
                                1171, DWORD(-1), 1172, DWORD(-1), 1174, DWORD(-1), 0,    0};
  switch (message) {
    case WM_INITDIALOG: {
      // Keeps the page context in DWLP_USER, where code holding only the window can fetch it.
      SetWindowLongPtrW(page, DWLP_USER, lParam);
      ModelContext *ctx = Ctx_Current();
      const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Property_7) : nullptr;
      if (table) Dlg_SetDialogTexts(page, table);
      const auto *context = reinterpret_cast<const PageContext *>(lParam);
      Version_FillTexts(page, table, context ? Sheet_GetPrinterHandle(context) : nullptr);
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto *header = reinterpret_cast<const NMHDR *>(lParam);
      if (!header) return FALSE;
      if (header->code == static_cast<UINT>(PSN_HELP)) {
        Help_Show(page, HELP_CONTEXT, 9000);
      } else if (header->code == static_cast<UINT>(PSN_SETACTIVE)) {
        if (HWND sheet = GetParent(page)) {
          HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
          // Posted so that the focus moves after the activation is finished; TRUE says that wParam
          // is a window handle.
          PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
        }
      }
      return FALSE;
    }
    case WM_HELP:
      if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
        Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelp));
      return FALSE;
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelp));
      return FALSE;
    case WM_PAINT:
      Version_OnPaint(page);
      return TRUE;
    default:
      return FALSE;
  }
}
