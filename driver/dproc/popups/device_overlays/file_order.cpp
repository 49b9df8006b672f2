/*
 * Keeps the user's order of the overlay numbers in the registry and fills combo boxes by it.
 * Reading and writing both get their path from OrderKey, so they meet at the same key, and both
 * convert between numbers and bytes by hand. A stored value counts only if DevOvl_IsValidOrder
 * accepts it; otherwise DevOvl_EffectiveOrder falls back to the identity, which lets
 * DevOvl_FillNameCombo use each number as an index without a check. An order handed to
 * DevOvl_WriteFileOrder must be a permutation too, or the next read turns it down.
 */
#include "device_overlays/file_order.h"

#include <cstring>
#include <string>

#include "context/model_context.h"
#include "features/option_records.h"
#include "sheet/sheet.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr const WCHAR *kOrderValue = u"Order";

// The "DevOvlDevFile" key of the sheet's printer for the current user.
bool OrderKey(const PageContext *sheet, std::u16string *path) {
  ModelContext *ctx = Ctx_Current();
  HANDLE printer = sheet ? Sheet_GetPrinterHandle(sheet) : nullptr;
  WCHAR base[kPrinterUserKeyChars] = {};
  // Without a model context, a printer handle or a base key there is no path, and both callers
  // return 0 before they touch the registry.
  if (!ctx || !printer || !Cmn_BuildPrinterUserKey(printer, ctx->vendorKeyName, base, kPrinterUserKeyChars))
    return false;
  *path = std::u16string(base) + u"\\DevOvlDevFile";
  return true;
}

}  // namespace

bool DevOvl_IsValidOrder(const uint32_t order[kDevOvlOrderCount]) {
  if (!order) return false;
  bool seen[kDevOvlOrderCount] = {};
  for (int i = 0; i < kDevOvlOrderCount; ++i) {
    const uint32_t n = order[i];
    // The range test comes first because n - 1 is an index. An order starting 1, 2, 2 fails at i =
    // 2, where seen[1] is already set.
    if (n < 1 || n > static_cast<uint32_t>(kDevOvlOrderCount) || seen[n - 1]) return false;
    seen[n - 1] = true;
  }
  return true;
}

void DevOvl_IdentityOrder(uint32_t order[kDevOvlOrderCount]) {
  for (int i = 0; order && i < kDevOvlOrderCount; ++i) order[i] = static_cast<uint32_t>(i + 1);
}

int DevOvl_ReadFileOrder(const PageContext *sheet, uint32_t order[kDevOvlOrderCount]) {
  if (!order) return 0;
  std::memset(order, 0, kDevOvlOrderBytes);
  std::u16string path;
  if (!OrderKey(sheet, &path)) return 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  // Read into a buffer of our own: a value of any other size or type is not
  // an order, and only a complete permutation reaches the caller.
  BYTE data[kDevOvlOrderBytes] = {};
  DWORD type = 0, size = sizeof data;
  const LSTATUS status = RegQueryValueExW(key, kOrderValue, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_BINARY || size != kDevOvlOrderBytes) return 0;
  uint32_t read[kDevOvlOrderCount];
  for (int i = 0; i < kDevOvlOrderCount; ++i) {
    // The lowest byte comes first: 64 00 00 00 in hex gives 100.
    const BYTE *p = data + 4 * i;
    read[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  if (!DevOvl_IsValidOrder(read)) return 0;
  std::memcpy(order, read, sizeof read);
  return 1;
}

int DevOvl_WriteFileOrder(const PageContext *sheet, const uint32_t order[kDevOvlOrderCount]) {
  if (!order) return 0;
  std::u16string path;
  if (!OrderKey(sheet, &path)) return 0;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 0;
  BYTE data[kDevOvlOrderBytes];
  for (int i = 0; i < kDevOvlOrderCount; ++i)
    for (int b = 0; b < 4; ++b) data[4 * i + b] = static_cast<BYTE>(order[i] >> (8 * b));
  const LSTATUS status = RegSetValueExW(key, kOrderValue, 0, REG_BINARY, data, sizeof data);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 1 : 0;
}

void DevOvl_EffectiveOrder(const PageContext *sheet, uint32_t order[kDevOvlOrderCount]) {
  if (!DevOvl_ReadFileOrder(sheet, order)) DevOvl_IdentityOrder(order);
}

void DevOvl_FillNameCombo(HWND dialog, int id, const OptionRecord *options, const PageContext *sheet) {
  HWND combo = GetDlgItem(dialog, id);
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
  // The list's options by value; a list shorter than 100 leaves gaps.
  const OptionRecord *byValue[kDevOvlOrderCount] = {};
  // Records differ in length, so each step is the record's own size. A size below the base record
  // or an empty keyword ends the walk, which also rules out a step of zero. The first record of a
  // repeated value wins.
  for (const OptionRecord *o = options; o && o->size >= sizeof(OptionRecord) && o->keyword[0];
       o = reinterpret_cast<const OptionRecord *>(reinterpret_cast<const uint8_t *>(o) + o->size))
    if (o->value >= 1 && o->value <= kDevOvlOrderCount && !byValue[o->value - 1]) byValue[o->value - 1] = o;
  uint32_t order[kDevOvlOrderCount];
  DevOvl_EffectiveOrder(sheet, order);
  for (uint32_t n : order) {
    const OptionRecord *o = byValue[n - 1];
    if (!o) continue;
    // At most 48 characters are copied, so the 49th stays zero and ends the text.
    WCHAR text[49] = {};
    if (o->size >= sizeof(OptionTextRecord))
      std::memcpy(text, reinterpret_cast<const OptionTextRecord *>(o)->text, 48 * sizeof(WCHAR));
    const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    // The combo keeps the bare pointer, so the option list must outlive the items.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(o));
  }
  SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(combo, nullptr, TRUE);
}
