// The four picture combos of the Layout page: which options each offers, in
// which order and with which texts, and the picture each item draws in front
// of its text.  Items carry the option entry they were made from.
#include <algorithm>
#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "features/option_records.h"
#include "layout/layout_lists.h"
#include "stop_icons/stop_icons.h"

namespace {

// Fills the four owner-drawn combos and paints their items. A fill method empties its combo
// through Reset and adds items through Add, which stores a pointer to the option entry as item
// data. At paint time ItemEntry fetches that pointer back, and the draw methods turn the entry's
// value, the private devmode and the marks into a picture number and a strip cell. The entries are
// shared with the model context and not copied, so they must outlive the items, and a changed mark
// shows at the next paint without a refill.
enum : int { kNup = 1025, kCombination = 1031, kBindingEdge = 1046, kDuplex = 1286 };
constexpr int kItemHeight = 32;

// Null while no model context is current, so callers test the result before reading a capability.
CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
OptionRecord *List(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, list) : nullptr;
}

// Walks a list of option entries by their own size, up to the entry with an
// empty keyword.
template <typename Entry, typename Fn>
void ForEach(Entry *list, Fn fn) {
  // A null list runs no step, so callers may pass a missing list straight in.
  for (BYTE *p = reinterpret_cast<BYTE *>(list); p;) {
    auto *head = reinterpret_cast<OptionRecord *>(p);
    if (!head->keyword[0]) break;
    if (!fn(reinterpret_cast<Entry *>(p))) break;
    // The step comes from the entry's own size, since lists hold records of different lengths. A
    // size smaller than the common head cannot be real and would stall the walk at 0, so the
    // length of Entry is used instead.
    p += head->size >= sizeof(OptionRecord) ? head->size : sizeof(Entry);
  }
}

// Gives the effective orientation, 1 for portrait, and falls back to 1 without a private devmode.
int Orientation(const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  return oem ? Paper_GetEffectiveOrientation(Cap(), oem->nOrientation, oem) : 1;
}

// Resets the combo for a refill; false when the page lacks it.
bool Reset(HWND page, int id) {
  if (!Dlg_HasItem(page, id)) return false;
  Dlg_ResetCombo(page, id);
  // Index -1 addresses the selection field of the closed combo; Add sets the height of the list
  // items one by one.
  SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kItemHeight);
  return true;
}

// With insert set, the text goes in at the current count, so it lands last even in a sorted combo.
// CB_ADDSTRING lets a sorted combo choose the place, so the entry is attached at the index
// returned, not at the end.
void Add(HWND page, int id, const WCHAR *text, const void *entry, bool insert = false) {
  const int index = insert ? static_cast<int>(Dlg_GetComboCount(page, id)) : -1;
  const int at = static_cast<int>(insert ? Dlg_InsertComboString(page, id, index, text)
                                         : SendDlgItemMessageW(page, id, CB_ADDSTRING, 0,
                                                               reinterpret_cast<LPARAM>(text)));
  // CB_ERR and CB_ERRSPACE are both negative; there is no item to attach an entry to.
  if (at < 0) return;
  Dlg_SetComboItemData(page, id, at, reinterpret_cast<LPARAM>(entry));
  SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), kItemHeight);
}

// Keywords compared with ASCII letters folded.
bool SameKeyword(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
    if (x != y) return false;
    // Both strings end here together, so what follows the terminator is not compared.
    if (!x) return true;
  }
  // Keywords that fill the whole field without a terminator still match.
  return true;
}

bool IsPoster(int value) { return value == 7 || value == 8 || value == 9; }

// The first entry with exactly this keyword decides, and letter case counts here. A missing
// keyword or a null list reads as unmarked.
bool Marked(OptionRecord *list, const char *keyword) {
  bool marked = false;
  ForEach(list, [&](OptionRecord *e) {
    if (std::strncmp(e->keyword, keyword, sizeof e->keyword) != 0) return true;
    marked = e->mark != 0;
    return false;
  });
  return marked;
}

const OptionRecord *ItemEntry(const DRAWITEMSTRUCT *item) {
  if (static_cast<int>(item->itemID) < 0) return nullptr;
  return static_cast<const OptionRecord *>(Dlg_GetComboEntry(GetParent(item->hwndItem), item->CtlID, item->itemID));
}

// The frame every picture item shares: the background by the item state,
// the picture and text through `draw`, and the focus rectangle.
template <typename Draw>
void DrawItem(const DRAWITEMSTRUCT *item, Draw draw) {
  // An empty combo asks for item -1: there is no text or entry to draw, only the focus.
  if (static_cast<int>(item->itemID) == -1) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    if (const OptionRecord *entry = ItemEntry(item)) {
      WCHAR text[64] = {};
      SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
      draw(entry, text);
    }
  }
  // Filling the background covers an earlier focus rectangle, so a focused item gets it again
  // after a repaint. A pure focus change comes here without redrawing the picture.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
    Dlg_DrawFocusRect(item, 0);
}

}  // namespace

void Layout_FillNupCombo(HWND page, const PageContext *) {
  if (!Reset(page, kNup)) return;
  const CmnDevCap *cap = Cap();
  ForEach(reinterpret_cast<OptionTextExRecord *>(List(BL_Nup_op)), [&](OptionTextExRecord *e) {
    // Posters need the model's capability; without a capability record they are left out too.
    if (!IsPoster(e->head.value) || (cap && cap->bCapPoster)) Add(page, kNup, e->text, e);
    return true;
  });
}

void Layout_FillCombinationCombo(HWND page, const PageContext *context) {
  if (!Reset(page, kCombination)) return;
  Layout_ForEachCombination(Sheet_GetPrivateDevMode(context), [&](const DevCapOption240 *e) {
    Add(page, kCombination, e->szDisplay, e, true);
    return true;
  });
}

void Layout_FillDuplexCombo(HWND page, const PageContext *) {
  if (!Reset(page, kDuplex)) return;
  const CmnDevCap *cap = Cap();
  if (!cap) return;
  ForEach(cap->pDoubleSides, [&](DevCapOption144 *e) {
    Add(page, kDuplex, e->szDisplay, e);
    return true;
  });
}

void Layout_FillBindingEdgeCombo(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kBindingEdge)) return;
  const CmnDevCap *cap = Cap();
  OptionRecord *list = nullptr;
  const bool fourEdges = cap && cap->bCapBindingEdge;
  if (fourEdges) {
    const int o = Sheet_GetBindingOrientation(context);
    // Orientation 0 takes the left list and 1 the top list; another value leaves no list, and the
    // combo ends up empty and disabled.
    list = o == 0 ? List(BL_LeftBindingEdgeList) : o == 1 ? List(BL_TopBindingEdgeList) : nullptr;
  } else {
    list = List(BL_MFPBindingEdgeList);
  }
  Reset(page, kBindingEdge);
  if (!list) {
    // This method only disables the combo. Enabling it again is left to its callers.
    Dlg_EnableItem(page, kBindingEdge, 0);
    return;
  }
  auto *edges = reinterpret_cast<OptionTextRecord *>(list);
  if (fourEdges) {
    ForEach(edges, [&](OptionTextRecord *e) {
      Add(page, kBindingEdge, e->text, e);
      return true;
    });
    return;
  }
  // The model names the edges it offers, in its order and with its texts.
  ForEach(cap ? cap->pBindingEdge_MFP : nullptr, [&](DevCapOption144 *m) {
    ForEach(edges, [&](OptionTextRecord *e) {
      if (!SameKeyword(e->head.keyword, m->h.szKeyword, sizeof e->head.keyword)) return true;
      // At most 47 characters are copied, which leaves room for the terminator. The text is
      // written into the shared option entry itself, so it stays changed after the fill.
      const size_t n = std::min<size_t>(std::char_traits<char16_t>::length(m->szDisplay), 47);
      std::memcpy(e->text, m->szDisplay, n * sizeof(char16_t));
      e->text[n] = 0;
      Add(page, kBindingEdge, e->text, e);
      // Stops at the first matching edge; a model edge with no match in the list is skipped.
      return false;
    });
    return true;
  });
}

void Layout_SelectBindingEdge(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem || !Dlg_HasItem(page, kBindingEdge)) return;
  // Read before the search by value, which may move the selection. Straight after a refill nothing
  // is selected, so the first item becomes the fallback.
  const int before = static_cast<int>(Dlg_GetComboCurSel(page, kBindingEdge));
  if (Dlg_SelectComboByValue(page, kBindingEdge, oem->nBinding) >= 0) return;
  int take = -1;
  if (before >= 0 && Dlg_GetComboEntry(page, kBindingEdge, before)) take = before;
  else if (Dlg_GetComboCount(page, kBindingEdge) > 0) take = 0;
  if (take < 0) return;
  const auto *e = static_cast<const OptionRecord *>(Dlg_GetComboEntry(page, kBindingEdge, take));
  if (!e) return;
  // The devmode follows the combo: if 16 is stored but not offered and the item taken has value
  // 15, nBinding becomes 15.
  oem->nBinding = static_cast<BYTE>(e->value);
  Dlg_SetComboCurSel(page, kBindingEdge, take);
}

BOOL Layout_OnMeasureItem(MEASUREITEMSTRUCT *item) {
  if (item->CtlType != ODT_COMBOBOX) return FALSE;
  switch (item->CtlID) {
    case kNup:
    case kBindingEdge:
    case kCombination:
    case kDuplex:
      item->itemHeight = kItemHeight;
      return TRUE;
    default:
      return FALSE;
  }
}

int Layout_NupCell(int value, bool portrait, bool alternatePoster) {
  const int side = portrait ? 0 : 1;
  // Cells lie in pairs, portrait first: value 2 gives cell 4 in portrait and 5 in landscape.
  if (value >= 0 && value <= 5) return 2 * value + side;
  // Value 9 in landscape gives 16 + 4 + 1 = 21, or 27 in the alternate set. The value 6 falls
  // through to cell 0.
  if (IsPoster(value)) return (alternatePoster ? 22 : 16) + 2 * (value - 7) + side;
  return 0;
}

int Layout_BindingCell(int value, int orientation) {
  // Values 0 to 7 ignore the orientation, while 15 to 17 depend on it: 17 gives cell 2 in portrait
  // and 4 in landscape.
  static constexpr int kCells[] = {0, 1, 4, 5, 6, 7, 2, 3};
  if (value >= 0 && value <= 7) return kCells[value];
  const bool portrait = orientation == 1;
  switch (value) {
    case 15: return portrait ? 0 : 6;
    case 16: return portrait ? 1 : 7;
    case 17: return portrait ? 2 : 4;
    default: return 0;
  }
}

void Layout_DrawNupItem(const DRAWITEMSTRUCT *item, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  DrawItem(item, [&](const OptionRecord *e, const WCHAR *text) {
    OptionRecord *list = List(BL_Nup_op);
    // One marked poster option switches all three poster items to the alternate cells, but only
    // while bNup is on.
    const bool alternate =
        oem && oem->bNup && (Marked(list, "2x2") || Marked(list, "3x3") || Marked(list, "4x4"));
    const int cell = Layout_NupCell(e->value, oem && oem->nOrientation == 1, alternate);
    Cmn_DrawBitmapRowItem(item, 6050, 6051, cell, text, 0, 0);
  });
}

void Layout_DrawCombinationItem(const DRAWITEMSTRUCT *item, const PageContext *context) {
  const bool portrait = Orientation(context) == 1;
  DrawItem(item, [&](const OptionRecord *e, const WCHAR *text) {
    int image = 178, mask = 180;
    switch (e->value) {
      case 0: image = portrait ? 965 : 963; break;
      case 1: image = portrait ? 973 : 967; break;
      case 2: image = 969; break;
      case 3: image = 971; break;
      case 4: image = 978, mask = 977; break;
      case 5: image = 975; break;
      default: break;
    }
    // The mask normally follows its image, as 965 and 966. The fallback 178 with 180 and the pair
    // 978 with 977 break that rule and keep their own masks.
    if (image != 178 && image != 978) mask = image + 1;
    Cmn_DrawBitmapRowItem(item, image, mask, 0, text, 0, 0);
  });
}

void Layout_DrawDuplexItem(const DRAWITEMSTRUCT *item, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  DrawItem(item, [&](const OptionRecord *e, const WCHAR *text) {
    int o = Orientation(context);
    // Posters count as no pages per sheet here, as does bNup switched off.
    const int n = oem && oem->bNup && !IsPoster(oem->nNup) ? oem->nNup : 0;
    // A driver booklet turns the picture for these counts: portrait with n = 0 becomes 2 and uses
    // strip 449, while n = 1 stays portrait on 451.
    if (Layout_IsDriverBooklet(oem) && (n == 0 || n == 2 || n == 4 || n == 5)) o = o == 1 ? 2 : 1;
    OptionRecord *sides = List(BL_DoubleSides);
    int cell = 0;
    switch (e->value) {
      case 2: cell = 1; break;
      // Values 3 and 4 share cell 2, and each moves to cell 3 when its own booklet keyword is
      // marked.
      case 3: cell = Marked(sides, "Booklet") ? 3 : 2; break;
      case 4: cell = Marked(sides, "Booklet_Noreduction") ? 3 : 2; break;
      default: break;
    }
    const bool wide = o == 2;
    Cmn_DrawBitmapRowItem(item, wide ? 449 : 451, wide ? 450 : 452, cell, text, 0, 0);
  });
}

void Layout_DrawBindingEdgeItem(const DRAWITEMSTRUCT *item, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  DrawItem(item, [&](const OptionRecord *e, const WCHAR *text) {
    const CmnDevCap *cap = Cap();
    const int o = Orientation(context);
    int value = e->value;
    // Value 14 is the automatic edge and has no cell of its own. It is resolved for the output
    // paper and orientation first; unresolved, it would draw cell 0.
    if (value == 14 && oem)
      value = Paper_GetAutoBindingCode(cap, Paper_GetOutputPaperId(cap, oem->nPaperSize, oem->nOutPaperSize), o, oem);
    const bool simplex = oem && oem->nDuplex == 1;
    Cmn_DrawBitmapRowItem(item, simplex ? 6069 : 6071, simplex ? 6070 : 6072, Layout_BindingCell(value, o), text,
                          e->mark ? 779 : 0, e->mark ? 780 : 0);
  });
}
