/*
 * Offers the favourite icons in a combo box and draws them there. Each item carries its icon's
 * number as three digits of text, which the drawing code reads back to pick the picture. A model
 * may bring its own icon list, whose order then rules; otherwise the numbers count up from 0.
 * Filling the box and finding an icon's position must skip the same icons, or the wrong item would
 * be selected.
 */
#include "easyset/easyset_icons.h"

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"
#include "transfer/easyset_record.h"
#include "easyset_area/easyset_area.h"
#include "text_blocks/text_block.h"

namespace {

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// The model's own icon list: each entry the icon's number + 1.
int ListedCount(const CmnDevCap* cap) {
  // A non-zero answer also guarantees that cap and its list are not null; the callers rely on this
  // and don't test them again.
  return cap && cap->pEasySetIcon && cap->nEasySetIconCount > 0 ? cap->nEasySetIconCount : 0;
}

// A listed number of 0 arrives here as -1 and is turned down, as is one past the end of the strip.
bool ListedOffered(int listed, int strip) { return listed >= 0 && listed < strip && EasySet_IsIconOffered(listed); }

}  // namespace

// Needs room for four characters: 42 gives "042", and a number outside 0 to 999 gives "000".
void EasySet_IconText(int icon, WCHAR* out) {
  if (icon < 0 || icon > 999) icon = 0;
  out[0] = static_cast<WCHAR>(u'0' + icon / 100);
  out[1] = static_cast<WCHAR>(u'0' + icon / 10 % 10);
  out[2] = static_cast<WCHAR>(u'0' + icon % 10);
  out[3] = 0;
}

// Reads at most four leading digits, so "042" gives 42; a null text or one without digits gives 0.
int EasySet_IconFromText(const WCHAR* text) {
  int icon = 0;
  for (int i = 0; text && i < 4 && text[i] >= u'0' && text[i] <= u'9'; ++i) icon = icon * 10 + (text[i] - u'0');
  return icon;
}

// Staple and punch icons need the matching device capability and are refused when no capabilities
// are at hand. The number's range is not tested here, so callers bound it themselves.
int EasySet_IsIconOffered(int icon) {
  const CmnDevCap* cap = Cap();
  const bool staple = (icon == 6 || icon == 7 || (icon >= 32 && icon <= 43));
  const bool punch = ((icon >= 3 && icon <= 5) || (icon >= 44 && icon <= 55));
  if (staple && !(cap && cap->bCapStaple)) return 0;
  if (punch && !(cap && cap->bCapHolePunch)) return 0;
  return 1;
}

// Items are added to whatever the box already holds; 0 means there are no icons and nothing was
// added.
int EasySet_FillIconCombo(HWND dialog, int comboId) {
  const int n = EasySet_GetIconCount();
  if (n <= 0) return 0;
  const CmnDevCap* cap = Cap();
  const int listed = ListedCount(cap);
  auto add = [&](int icon) {
    WCHAR text[8] = {};
    EasySet_IconText(icon, text);
    SendDlgItemMessageW(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  };
  if (listed) {
    for (int i = 0; i < listed; ++i) {
      const int icon = static_cast<int>(cap->pEasySetIcon[i].wIconNumber) - 1;
      if (ListedOffered(icon, n)) add(icon);
    }
  } else {
    for (int icon = 0; icon < n; ++icon)
      if (EasySet_IsIconOffered(icon)) add(icon);
  }
  return 1;
}

int EasySet_IconToComboPos(int icon) {
  const int n = EasySet_GetIconCount();
  const CmnDevCap* cap = Cap();
  const int listed = ListedCount(cap);
  int pos = 0;
  if (listed) {
    for (int i = 0; i < listed; ++i) {
      const int own = static_cast<int>(cap->pEasySetIcon[i].wIconNumber) - 1;
      if (own == icon) return pos;
      // With listed numbers 1, 7, 57 and no stapler, icon 6 is not counted, so icon 56 is at
      // position 1.
      if (ListedOffered(own, n)) ++pos;
    }
    return pos;
  }
  if (icon < 0 || icon >= n || !EasySet_IsIconOffered(icon)) return n - 1;
  // Without stapler and punch, icons 3 to 7 are missing, so icon 8 is at position 3.
  for (int i = 0; i < icon; ++i)
    if (EasySet_IsIconOffered(i)) ++pos;
  return pos;
}

// The model's default counts from 1, so 57 means icon 56; -1 means the strip has no such icon.
int EasySet_DefaultIcon() {
  const int n = EasySet_GetIconCount();
  const CmnDevCap* cap = Cap();
  if (ListedCount(cap)) {
    const int number = cap->nEasySetIconDefault;
    return number >= 1 && n >= number ? number - 1 : -1;
  }
  return n >= 57 ? 56 : -1;
}

void EasySet_DrawComboItem(const DRAWITEMSTRUCT* item) {
  if (!item) return;
  // The system sends this id for an empty box, where there is only a focus to show.
  if (item->itemID == static_cast<UINT>(-1)) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    // The item's text is the icon's number: the icon alone shows, centred.
    Dlg_FillItemBackground(item, 0);
    WCHAR text[16] = {};
    const LRESULT length = SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0);
    // CB_GETLBTEXT takes no buffer size, so the length is tested first.
    if (length >= 0 && length < 16)
      SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    const int icon = EasySet_IconFromText(text);
    const int left = item->rcItem.left + (item->rcItem.right - item->rcItem.left - 16) / 2;
    const int top = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - 16) / 2;
    EasySet_DrawStripIcon(item->hDC, 480, icon, left, top);
  }
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && item->hwndItem == GetFocus()))
    Dlg_DrawFocusRect(item, 0);
}
