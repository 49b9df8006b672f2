#include "version/version.h"

#include <cstring>
#include <string_view>

#include "builtin_tables/control_text_ids.h"
#include "commctrl.h"
#include "context/model_context.h"
#include "model_load/model_load.h"
#include "model_texts/model_texts.h"
#include "text_format/text_format.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr int kIcon = 1224, kDriverName = 1225, kProduct = 1170, kBlock = 2227;
constexpr int kNotices[3] = {1171, 1172, 1174};
constexpr size_t kDrawLogoVersionTab = 11;  // index among the device module's bound entries
typedef int(WINAPI *DrawLogoVersionTabFn)(HDC, HWND, int, int);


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

size_t Length(const char16_t *text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

// Appends `text` (up to `max` characters) to out[0..*n), within capacity.
void Append(WCHAR *out, size_t capacity, size_t *n, std::u16string_view text) {
  for (char16_t c : text) {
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
  const int x = client.left + (client.right - client.left) / 2, y = top.y / 2;
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  auto draw = reinterpret_cast<DrawLogoVersionTabFn>(ModelLoad_DeviceModule().entry[kDrawLogoVersionTab]);
  if (dc && draw) draw(dc, window, x, y);
  EndPaint(window, &ps);
  for (int id : {kDriverName, kProduct, kBlock, kNotices[0], kNotices[1], kNotices[2]}) {
    HWND item = GetDlgItem(window, id);
    if (!item) continue;
    RECT r{};
    GetWindowRect(item, &r);
    POINT p{r.left, r.top};
    ScreenToClient(window, &p);
    const int width = r.right - r.left, height = r.bottom - r.top;
    MoveWindow(item, client.left + (client.right - client.left - width) / 2, p.y, width, height, FALSE);
  }
}

void Version_BuildBlock(const ControlTextRecord *table, WCHAR *out, size_t capacity, int *tabStop) {
  if (!out || !capacity) return;
  out[0] = 0;
  static const char *const kKeys[3] = {"Version_Core", "Version_Sub", "Version_QMD"};
  const ControlTextRecord *found[3] = {};
  size_t widest = 0;
  for (const ControlTextRecord *r = table; r && r->key[0]; ++r)
    for (int k = 0; k < 3; ++k)
      if (KeyIs(r->key, kKeys[k])) {
        found[k] = r;
        const size_t len = Length(r->text, std::size(r->text));
        if (len > widest) widest = len;
      }
  if (tabStop) *tabStop = static_cast<int>(widest) * 4 + 4;
  WCHAR qmd[260];
  Fmt_Text(qmd, u"%s.%s.%s.%s.%s",
           {Qmd_VersionText(kVerBasic), Qmd_VersionText(kVerUISetup), Qmd_VersionText(kVerLocalize),
            Qmd_VersionText(kVerCommand), Qmd_VersionText(kVerConstraint)});
  const WCHAR *values[3] = {kVersionCore, kVersionSub, qmd};
  size_t n = 0;
  for (int k = 0; k < 3; ++k) {
    if (!found[k]) continue;
    if (n) Append(out, capacity, &n, u"\r\n");
    Append(out, capacity, &n, std::u16string_view(found[k]->text, Length(found[k]->text, std::size(found[k]->text))));
    Append(out, capacity, &n, u"\t: ");
    Append(out, capacity, &n, values[k]);
  }
}

void Version_FillTexts(HWND window, const ControlTextRecord *table, HANDLE printer) {
  WCHAR name[261] = {};
  if (printer) Cmn_GetDriverName(printer, name, 261);
  SetDlgItemTextW(window, kDriverName, name);

  ModelContext *ctx = Ctx_Current();
  WCHAR product[260];
  Fmt_Text(product, u"%s %s", {ctx ? ctx->versionCaption : u"Version", Qmd_VersionText(kVerDriver)});
  SetDlgItemTextW(window, kProduct, product);

  WCHAR block[290];
  int tabStop = 4;
  Version_BuildBlock(table, block, 290, &tabStop);
  SendDlgItemMessageW(window, kBlock, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
  SetDlgItemTextW(window, kBlock, block);

  for (int i = 0; i < 3; ++i) SetDlgItemTextW(window, kNotices[i], ctx ? ctx->versionTexts[i] : u"");
}

