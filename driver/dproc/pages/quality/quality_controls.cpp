// Fill, show and read of the Quality page's setting controls.  Every list is
// an array of option records (size, keyword, value, mark, icon, display
// text) ended by an empty keyword; an item's data is its record.
#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "dialog_helpers/dialog_items.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "option_host/option_host.h"
#include "page_kit/page_kit.h"
#include "popup_draw/popup_draw.h"
#include "quality/quality_controls.h"
#include "stop_icons/stop_icons.h"

namespace {

// Looks the capabilities up through the current model context on each call instead of keeping a
// pointer. Null when there is no context or the context has none, and SourceOf then hands back a
// null list, which ForEach treats as empty.
CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
const void *List(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, list) : nullptr;
}

// The list of a control; null for a control without one.
const void *SourceOf(int id) {
  // Lists come from two places: three hang directly off the device capabilities, the others are
  // fetched by built-in list id from the model context. Either way the result is untyped, because
  // ForEach steps by the size stored in the records.
  const CmnDevCap *cap = Cap();
  switch (id) {
    case 1833: return cap ? cap->pSelectColor : nullptr;
    case 1835: return cap ? cap->pTwoColors : nullptr;
    case 1013: return cap ? cap->pResolution : nullptr;
    case 1028: return List(BL_ColorSetting);
    case 1307: return List(BL_Pattern);
    case 1300: return List(BL_ImageCompression);
    case 2356: return List(BL_PrintWithBlack_op);
    case 3158: return List(BL_BlackOverPrint_op);
    case 2348: return List(BL_EdgeTypeList);
    default: return nullptr;
  }
}

// Walks the records of a list; `fn(record, text)` answers false to stop.
template <typename Fn>
void ForEach(const void *list, Fn fn) {
  // The display text starts right behind the common header, so one offset serves the different
  // record types.
  constexpr size_t kTextAt = sizeof(OptionRecord);
  for (const BYTE *p = static_cast<const BYTE *>(list); p;) {
    const auto *e = reinterpret_cast<const OptionRecord *>(p);
    if (!e->keyword[0]) break;
    // A stored size that leaves no room for text behind the header falls back to the plain text
    // record. This also keeps the walk moving: a size of 0 would otherwise revisit the same record
    // forever.
    const size_t size = e->size > kTextAt ? e->size : sizeof(OptionTextRecord);
    // The display text fills the rest of the record's first part: 48
    // characters in the option and Select Color records, 32 in resolutions.
    const size_t chars = size == sizeof(DevCapResolution) ? 32 : 48;
    // One element more than the longest text, so a name that fills all 48 characters still gets
    // its terminator.
    WCHAR text[49] = {};
    memcpy(text, p + kTextAt, chars * sizeof(WCHAR));
    text[chars] = 0;
    if (!fn(e, text)) break;
    p += size;
  }
}

// The item data is a pointer into the model's list, not a copy, so that list must outlive the
// combo's contents. Nothing is selected here; Quality_ShowControl has to follow for the stored
// value to appear.
void FillCombo(HWND page, int id) {
  if (!Dlg_HasItem(page, id)) return;
  Dlg_ResetCombo(page, id);
  int i = 0;
  ForEach(SourceOf(id), [&](const OptionRecord *e, const WCHAR *text) {
    const LRESULT at = Dlg_InsertComboString(page, id, i++, text);
    if (at >= 0) Dlg_SetComboItemData(page, id, static_cast<int>(at), reinterpret_cast<LPARAM>(e));
    return true;
  });
}

// The one-byte field of each setting control.
struct Field {
  int id;
  BYTE OEMDEV::*field;
  bool combo;
};
// The last column chooses between selection and check box handling. 1028 counts as a combo here
// although it is a list box, so showing and reading it branch on its id. The colour radios 1060
// and 1061 have no row; they share nColorMode with 1833 through their own pair of functions.
constexpr Field kFields[] = {
    {1833, &OEMDEV::nColorMode, true},        {1835, &OEMDEV::nSelectTwoColors, true},
    {1028, &OEMDEV::nColorMatch, true},       {1013, &OEMDEV::byResolution, true},
    {1307, &OEMDEV::nColorPattern, true},     {1300, &OEMDEV::nCompressMode, true},
    {2356, &OEMDEV::nPrintBlack, true},       {3158, &OEMDEV::nBlackOverPrint, true},
    {2348, &OEMDEV::nEdgeType, true},         {1298, &OEMDEV::bGlossyMode, false},
    {1009, &OEMDEV::bTonerSave, false},       {2256, &OEMDEV::bPoint4Char, false},
    {2258, &OEMDEV::bDiminBarcode, false},    {1310, &OEMDEV::bColorSeparation, false},
    {2347, &OEMDEV::bEdgeType, false},        {2355, &OEMDEV::bPrintBlack, false},
    {3156, &OEMDEV::bAutoTrapping, false},    {3157, &OEMDEV::bBlackOverPrint, false},
};
const Field *FieldOf(int id) {
  for (const Field &f : kFields)
    if (f.id == id) return &f;
  return nullptr;
}

// The value of the selected item of a combo or of list box 1028; false
// without a selection.
bool SelectedValue(HWND page, int id, int32_t *value) {
  if (id != 1028) return Dlg_GetComboSelValue(page, id, value);
  const LRESULT at = SendDlgItemMessageW(page, id, LB_GETCURSEL, 0, 0);
  if (at == LB_ERR) return false;
  const LRESULT data = Dlg_GetListItemData(page, id, static_cast<int>(at));
  // Zero data means no record was attached to the item, and the next line would dereference it.
  if (data == LB_ERR || !data) return false;
  *value = reinterpret_cast<const OptionRecord *>(data)->value;
  return true;
}

// Carries the private colour setting over to the public DEVMODE, so it must run after nColorMode
// has been written.
void SetPublicColor(const PageContext *context) {
  DEVMODEW *pub = Sheet_GetPublicDevMode(context);
  const OEMDEV *s = Sheet_GetPrivateDevMode(context);
  if (pub && s) DevMode_SetPublicColor(Cap(), pub, s);
}

}  // namespace

void Quality_FillSelectColor(HWND page) { FillCombo(page, 1833); }
void Quality_FillTwoColors(HWND page) { FillCombo(page, 1835); }
void Quality_FillResolution(HWND page) { FillCombo(page, 1013); }
void Quality_FillPattern(HWND page) { FillCombo(page, 1307); }
void Quality_FillCompression(HWND page) { FillCombo(page, 1300); }
void Quality_FillPrintBlackMode(HWND page) { FillCombo(page, 2356); }
void Quality_FillBlackOverPrintMode(HWND page) { FillCombo(page, 3158); }
void Quality_FillEdgeType(HWND page) { FillCombo(page, 2348); }

// Redrawing is off during the refill and must be switched on again at the end. Items are appended
// in record order, and Quality_ShowControl relies on that when it uses a record's position as the
// item index.
void Quality_FillColorMatchList(HWND page) {
  if (!Dlg_HasItem(page, 1028)) return;
  HWND list = GetDlgItem(page, 1028);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  Dlg_ResetList(page, 1028);
  ForEach(SourceOf(1028), [&](const OptionRecord *e, const WCHAR *text) {
    const LRESULT at = Dlg_InsertListString(page, 1028, -1, text);
    if (at >= 0) Dlg_SetListItemData(page, 1028, static_cast<int>(at), reinterpret_cast<LPARAM>(e));
    return true;
  });
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void Quality_ShowControl(HWND page, const PageContext *context, int id) {
  const OEMDEV *s = Sheet_GetPrivateDevMode(context);
  const Field *f = FieldOf(id);
  if (!s || !f || !Dlg_HasItem(page, id)) return;
  const int32_t value = s->*(f->field);
  if (!f->combo) {
    Dlg_ShowCheck(page, id, value);
  } else if (id == 1028) {
    // Counts records until one holds the stored value: a match on the third record gives index 2.
    // Without a match found stays -1, which a list box takes as no selection.
    int found = -1, i = 0;
    ForEach(SourceOf(1028), [&](const OptionRecord *e, const WCHAR *) {
      if (e->value == value) {
        found = i;
        return false;
      }
      ++i;
      return true;
    });
    Dlg_SetListCurSel(page, 1028, found);
  } else {
    Dlg_SelectComboByValue(page, id, value);
  }
}

int Quality_ReadControl(HWND page, const PageContext *context, int id) {
  OEMDEV *s = Sheet_GetPrivateDevMode(context);
  const Field *f = FieldOf(id);
  // A missing control or an id without a field answers 1, so it is not mistaken for a refused
  // selection.
  if (!s || !f || !Dlg_HasItem(page, id)) return 1;
  // Resolution leaves before the generic path because its dpi and colour depth must change
  // together with the byte.
  if (id == 1013) return Quality_ReadResolution(page, context);
  if (!f->combo) {
    s->*(f->field) = Dlg_ReadCheck(page, id, s->*(f->field));
    return 1;
  }
  int32_t value = 0;
  if (!SelectedValue(page, id, &value)) return 0;
  // A model value the one-byte field can't hold is refused, not cut.
  if (value < 0 || value > 0xFF) return 0;
  // The value is within 0 to 255 here, so the cast loses nothing; 300 would have been stored as
  // 44.
  s->*(f->field) = static_cast<BYTE>(value);
  if (id == 1833) SetPublicColor(context);
  return 1;
}

void Quality_ShowColorRadios(HWND page, const PageContext *context) {
  const OEMDEV *s = Sheet_GetPrivateDevMode(context);
  if (!s || s->nColorMode > 1) return;
  Dlg_SetCheck(page, 1060, s->nColorMode == 0 ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SetCheck(page, 1061, s->nColorMode == 1 ? BST_CHECKED : BST_UNCHECKED);
}

int Quality_ReadColorRadios(HWND page, const PageContext *context) {
  OEMDEV *s = Sheet_GetPrivateDevMode(context);
  if (!s || !Dlg_HasItem(page, 1060)) return 1;
  // Modes 2 and 3 (from a favourite or an import) check neither radio; they
  // stay as they are until the user picks one.
  if (Dlg_GetCheck(page, 1060) == BST_CHECKED)
    s->nColorMode = 0;
  else if (Dlg_GetCheck(page, 1061) == BST_CHECKED)
    s->nColorMode = 1;
  else
    return 1;
  // Reached only when a radio was checked, so an untouched mode leaves the public colour alone
  // too.
  SetPublicColor(context);
  return 1;
}

// Both refusals come before the first write, so an answer of 0 leaves the resolution and its
// companions as they were.
int Quality_ReadResolution(HWND page, const PageContext *context) {
  OEMDEV *s = Sheet_GetPrivateDevMode(context);
  if (!s || !Dlg_HasItem(page, 1013)) return 1;
  int32_t value = 0;
  if (!Dlg_GetComboSelValue(page, 1013, &value)) return 0;
  if (value < 0 || value > 0xFF) return 0;
  s->byResolution = static_cast<BYTE>(value);
  const CmnDevCap *cap = Cap();
  // A record with size 0 is stepped over by the structure's own size, so the walk still advances.
  for (const DevCapResolution *r = cap ? cap->pResolution : nullptr; r && r->h.szKeyword[0];
       r = reinterpret_cast<const DevCapResolution *>(reinterpret_cast<const BYTE *>(r) +
                                                        (r->h.dwSize ? r->h.dwSize : sizeof *r))) {
    // The first record with the selected value supplies both dpi figures and the depth; if none
    // matches, those three fields keep their previous values.
    if (r->h.nValue != value) continue;
    s->nResoH = static_cast<SHORT>(r->wResolutionX);
    s->nResoV = static_cast<SHORT>(r->wResolutionY);
    s->nBitsPixel = static_cast<SHORT>(r->wColorDepth);
    break;
  }
  if (!Sheet_IsUICoreSheet(context)) {
    if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) {
      // In a DEVMODE a positive print quality is the horizontal dpi, with the vertical one in
      // dmYResolution, so the two are set as a pair.
      pub->dmPrintQuality = s->nResoH;
      pub->dmYResolution = s->nResoV;
    }
    Sheet_SetHostItemSel(context, 5, s->byResolution);
  }
  return 1;
}

// The window is not used, and a null context is accepted. The answer is 0 whether or not the host
// was told.
int Page_NotifyHostUpdate(HWND, const PageContext *context) {
  if (context && !Sheet_IsUICoreSheet(context)) Sheet_NotifyHostItem(context, 6);
  return 0;
}
