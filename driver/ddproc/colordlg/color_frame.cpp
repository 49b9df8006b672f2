// The frame every colour dialog runs on: it binds the UI module for texts,
// tooltips, hints and constraint checks, edits the sheet's private section in
// place (with a backup for Cancel), fills, shows and stores the controls,
// undoes a change the constraint engine refuses, and paints the owner-drawn
// lists.
#include <cstring>

#include "color_dialog.h"
#include "context/model_context.h"
#include "../dd_internal.h"
#include "dialog_helpers/dialog_helpers.h"
#include "records/ui_exports.h"
#include "dialog_helpers/owner_draw.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "winuser.h"
#include "file_damage/file_damage.h"

namespace {

constexpr int kResultDeclined = 100;  // the user declined the change
constexpr int kResultRefused = 101;   // the change is forbidden
constexpr UINT kDefaultButton = 1032;
constexpr UINT kDownloadButton = 1393;  // starts the colour-profile download tool
constexpr DWORD kHelpButtonContext = 6632;
constexpr size_t kMaxListEntries = 64;

using DoConstraintsFn = decltype(&DoConstraints);
using DispHintControlFn = decltype(&DispHintControl);
using CreateToolWnd2Fn = decltype(&CreateToolWnd2);
using StoreStopIconRectExpFn = decltype(&StoreStopIconRectExp);
using ReqDrawStopInfoIconExpFn = decltype(&ReqDrawStopInfoIconExp);
using IsInstalledDLManagerFn = decltype(&IsInstalledDLManager);

// The binding of the UI module, shared by all colour dialogs: they are modal,
// so one is open at a time.  The entry points outlive the module handle, as
// the module stays loaded while one of its dialogs runs.
HMODULE g_ui = nullptr;
DoConstraintsFn g_doConstraints = nullptr;
DispHintControlFn g_dispHint = nullptr;
// The open dialog's tooltip window and the page id its hints and constraint
// checks use; they stay set after the dialog ends until the next one opens.
HWND g_tooltip = nullptr;
uint16_t g_hintId = 0;

template <typename Fn>
Fn Entry(const char* name) {
  return g_ui ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(g_ui, name))) : nullptr;
}

bool InList(const uint16_t* ids, UINT id) {
  for (; ids && *ids; ++ids)
    if (*ids == id) return true;
  return false;
}

const PageContext* PageOf(HWND dialog) {
  return reinterpret_cast<const PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

OEMDEV* SectionOf(HWND dialog) {
  const PageContext* page = PageOf(dialog);
  return page ? Sheet_GetPrivateDevMode(page) : nullptr;
}

HWND Tooltip() { return g_tooltip; }
uint16_t HintId() { return g_hintId; }

INT_PTR Handled(int* handled, INT_PTR result) {
  if (handled) *handled = 1;
  return result;
}

// The constraint run for one control (0: the whole dialog) while the UI
// module is bound; 0 otherwise.
int CheckConstraints(HWND dialog, UINT control) {
  if (!g_ui || !g_doConstraints) return 0;
  return g_doConstraints(0, dialog, Tooltip(), static_cast<WORD>(control), -1, nullptr);
}

void RefreshHints(HWND dialog) {
  if (g_ui && g_dispHint) g_dispHint(dialog, const_cast<PageContext*>(PageOf(dialog)), HintId());
}

// ---- Show and store, one control at a time.

void ShowControl(HWND dialog, UINT control) {
  OEMDEV* section = SectionOf(dialog);
  const ColorField* field = ColorDlg_FieldOf(static_cast<uint16_t>(control));
  if (!section || !field) return;
  const int32_t value = ColorDlg_ReadField(section, *field);
  switch (ColorDlg_KindOf(static_cast<uint16_t>(control))) {
    case ColorControlKind::Check: CheckDlgButton(dialog, control, value ? BST_CHECKED : BST_UNCHECKED); return;
    case ColorControlKind::Radio:
      CheckDlgButton(dialog, kColorSameAsImage, value == 1 ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, kColorSameAsText, value == 1 ? BST_UNCHECKED : BST_CHECKED);
      return;
    case ColorControlKind::Combo:
    case ColorControlKind::SourceCombo: break;
    case ColorControlKind::None: return;
  }
  const LRESULT count = SendDlgItemMessageW(dialog, control, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT data = SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (data != CB_ERR && static_cast<int32_t>(data) == value) {
      SendDlgItemMessageW(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  // An RGB source outside its list becomes the list's first entry at once;
  // any other list shows no selection.
  if (ColorDlg_KindOf(static_cast<uint16_t>(control)) == ColorControlKind::SourceCombo && count > 0) {
    SendDlgItemMessageW(dialog, control, CB_SETCURSEL, 0, 0);
    const LRESULT first = SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, 0, 0);
    if (first != CB_ERR) ColorDlg_WriteField(section, *field, static_cast<int32_t>(first));
    return;
  }
  SendDlgItemMessageW(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The value a control holds: its selection's data, or the check state.
// False for a list without a selection: its setting keeps what it holds.
bool ControlValue(HWND dialog, UINT control, int32_t* value) {
  if (!GetDlgItem(dialog, control)) return false;
  if (ColorDlg_KindOf(static_cast<uint16_t>(control)) == ColorControlKind::Check) {
    *value = IsDlgButtonChecked(dialog, control) == BST_CHECKED ? 1 : 0;
    return true;
  }
  const LRESULT selection = SendDlgItemMessageW(dialog, control, CB_GETCURSEL, 0, 0);
  if (selection < 0) return false;
  const LRESULT data = SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0);
  if (data == CB_ERR) return false;
  *value = static_cast<int32_t>(data);
  return true;
}

void StoreControl(HWND dialog, UINT control) {
  OEMDEV* section = SectionOf(dialog);
  const ColorField* field = ColorDlg_FieldOf(static_cast<uint16_t>(control));
  int32_t value = 0;
  if (section && field && ControlValue(dialog, control, &value)) ColorDlg_WriteField(section, *field, value);
}

// nColorGraphics from the same-as pair, then the Graphics settings from the
// Image or the Text column.
void StoreGraphics(HWND dialog, ColorGraphicsRule rule) {
  OEMDEV* section = SectionOf(dialog);
  if (!section || rule == ColorGraphicsRule::None) return;
  const bool image = IsDlgButtonChecked(dialog, kColorSameAsImage) == BST_CHECKED;
  section->nColorGraphics = image ? 1 : 0;
  size_t n = 0;
  const ColorFollow* follows = ColorDlg_Follows(rule, &n);
  for (const ColorFollow* f = follows; f != follows + n; ++f) {
    const UINT from = image ? f->image : f->text;
    const ColorField* field = ColorDlg_FieldOf(f->graphics);
    int32_t value = 0;
    // A column without that list gives 0; a list without a selection leaves
    // the Graphics setting as it is.
    if (!GetDlgItem(dialog, from)) ColorDlg_WriteField(section, *field, 0);
    else if (ControlValue(dialog, from, &value)) ColorDlg_WriteField(section, *field, value);
  }
}

void ShowAll(HWND dialog, const ColorDialogTable& table) {
  for (const uint16_t* c = table.controls->order; *c; ++c) ShowControl(dialog, *c);
  if (table.controls->graphics != ColorGraphicsRule::None) ShowControl(dialog, kColorSameAsImage);
}

void Fill(HWND dialog, const ColorDialogTable& table) {
  const PageContext* page = PageOf(dialog);
  ColorListEntryView entries[kMaxListEntries];
  for (const uint16_t* c = table.controls->order; *c; ++c) {
    const ColorControlKind kind = ColorDlg_KindOf(*c);
    if (kind != ColorControlKind::Combo && kind != ColorControlKind::SourceCombo) continue;
    SendDlgItemMessageW(dialog, *c, CB_RESETCONTENT, 0, 0);
    const size_t n = ColorDlg_ListEntries(DD_ColorListOf(*c, page), entries, kMaxListEntries);
    for (size_t i = 0; i < n; ++i) {
      const LRESULT at = SendDlgItemMessageW(dialog, *c, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(entries[i].text));
      if (at >= 0)
        SendDlgItemMessageW(dialog, *c, CB_SETITEMDATA, static_cast<WPARAM>(at),
                            static_cast<LPARAM>(entries[i].value));
    }
  }
}

// ---- Messages.

INT_PTR OnInit(const ColorDialogTable& table, HWND dialog, LPARAM lParam, int* handled) {
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  const PageContext* page = reinterpret_cast<const PageContext*>(lParam);
  ModelContext* ctx = Ctx_Current();
  g_hintId = table.hintId;
  WCHAR path[MAX_PATH] = {};
  DD_GetUModulePath(path);
  if (g_ui) FreeLibrary(g_ui);
  g_ui = Damage_LoadModuleTelling(path, dialog);
  if (g_ui) {
    const HANDLE printer = Sheet_GetPrinterHandle(page);
    if (ctx) {
      Dlg_SetControlTexts(dialog, Ctx_ControlTexts(ctx, CT_Property_0));
      Dlg_SetDialogTexts(dialog, Ctx_ControlTexts(ctx, CT_Dlg_ColorSetting));
    }
    if (auto create = Entry<CreateToolWnd2Fn>("CreateToolWnd2")) {
      g_tooltip = create(dialog, printer);
    }
    if (auto store = Entry<StoreStopIconRectExpFn>("StoreStopIconRectExp")) store(dialog, printer);
    g_doConstraints = Entry<DoConstraintsFn>("DoConstraints");
    CheckConstraints(dialog, 0);
    g_dispHint = Entry<DispHintControlFn>("DispHintControl");
    RefreshHints(dialog);
    // A dialog with the download tool's button offers it only while the
    // tool is installed.
    if (HWND download = GetDlgItem(dialog, kDownloadButton)) {
      auto installed = Entry<IsInstalledDLManagerFn>("IsInstalledDLManager");
      if (installed && !installed(printer)) EnableWindow(download, FALSE);
    }
  }
  // The backup is taken after the opening check: Cancel comes back to what
  // the dialog first showed.
  OEMDEV* section = page ? Sheet_GetPrivateDevMode(page) : nullptr;
  OEMDEV* backup = page ? Sheet_GetPrivateDevModeCopy(page) : nullptr;
  if (section && backup) memcpy(backup, section, sizeof(OEMDEV));
  Fill(dialog, table);
  ShowAll(dialog, table);
  if (page && !Sheet_CanChange(page))
    for (const uint16_t* c = table.disable; *c; ++c)
      if (HWND item = GetDlgItem(dialog, *c)) EnableWindow(item, FALSE);
  return Handled(handled, 0);
}

INT_PTR OnValueChanged(HWND dialog, UINT control, int* handled) {
  OEMDEV* section = SectionOf(dialog);
  const ColorField* field = ColorDlg_FieldOf(static_cast<uint16_t>(control));
  if (section && field) {
    const int32_t before = ColorDlg_ReadField(section, *field);
    StoreControl(dialog, control);
    const int result = CheckConstraints(dialog, control);
    if (result == kResultDeclined || result == kResultRefused) {
      ColorDlg_WriteField(section, *field, before);
      ShowControl(dialog, control);
    }
  }
  RefreshHints(dialog);
  return Handled(handled, 1);
}

// A same-as click: the Graphics settings follow at once; a refused click
// takes back only the choice itself.
INT_PTR OnSameAs(const ColorDialogTable& table, HWND dialog, UINT control, int* handled) {
  OEMDEV* section = SectionOf(dialog);
  if (section) {
    const BYTE before = section->nColorGraphics;
    StoreGraphics(dialog, table.controls->graphics);
    const int result = CheckConstraints(dialog, control);
    if (result == kResultDeclined || result == kResultRefused) {
      section->nColorGraphics = before;
      ShowControl(dialog, kColorSameAsImage);
    }
  }
  RefreshHints(dialog);
  return Handled(handled, 1);
}

INT_PTR OnDefault(const ColorDialogTable& table, HWND dialog, int* handled) {
  Dlg_FocusItem(dialog, kDefaultButton);
  const PageContext* page = PageOf(dialog);
  OEMDEV* section = page ? Sheet_GetPrivateDevMode(page) : nullptr;
  const OEMDEV* defaults = section ? Sheet_InitDefaultPrivateDevMode(page) : nullptr;
  if (!section || !defaults) return 0;
  for (const ColorCopyRange* r = table.defaults; r->length; ++r)
    memcpy(reinterpret_cast<uint8_t*>(section) + r->offset, reinterpret_cast<const uint8_t*>(defaults) + r->offset,
           r->length);
  if (g_ui) {
    CheckConstraints(dialog, 0);
    RefreshHints(dialog);
  }
  ShowAll(dialog, table);
  return Handled(handled, 0);
}

INT_PTR OnCommand(const ColorDialogTable& table, HWND dialog, WPARAM wParam, int* handled) {
  const UINT control = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (control) {
    case IDOK:
      for (const uint16_t* c = table.controls->order; *c; ++c) StoreControl(dialog, *c);
      StoreGraphics(dialog, table.controls->graphics);
      EndDialog(dialog, IDOK);
      return Handled(handled, 1);
    case IDCANCEL: {
      const PageContext* page = PageOf(dialog);
      OEMDEV* section = page ? Sheet_GetPrivateDevMode(page) : nullptr;
      const OEMDEV* backup = page ? Sheet_GetPrivateDevModeCopy(page) : nullptr;
      if (section && backup) memcpy(section, backup, sizeof(OEMDEV));
      EndDialog(dialog, IDCANCEL);
      return Handled(handled, 1);
    }
    case IDHELP:
      Help_Show(dialog, HELP_CONTEXT, kHelpButtonContext);
      return Handled(handled, 0);
    case kDefaultButton: return OnDefault(table, dialog, handled);
    default: break;
  }
  if (!InList(table.controls->order, control)) {
    if (table.controls->graphics != ColorGraphicsRule::None && code == BN_CLICKED &&
        (control == kColorSameAsImage || control == kColorSameAsText))
      return OnSameAs(table, dialog, control, handled);
    return 0;
  }
  const ColorControlKind kind = ColorDlg_KindOf(static_cast<uint16_t>(control));
  if ((kind == ColorControlKind::Check && code == BN_CLICKED) ||
      ((kind == ColorControlKind::Combo || kind == ColorControlKind::SourceCombo) && code == CBN_SELENDOK))
    return OnValueChanged(dialog, control, handled);
  return 0;
}

// One item of an owner-drawn list: the display text of the list entry whose
// value the item holds.
void DrawListItem(HWND dialog, const DRAWITEMSTRUCT* item) {
  if (item->itemID == static_cast<UINT>(-1)) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    ColorListEntryView entries[kMaxListEntries];
    const size_t n =
        ColorDlg_ListEntries(DD_ColorListOf(static_cast<uint16_t>(item->CtlID), PageOf(dialog)), entries,
                             kMaxListEntries);
    for (size_t i = 0; i < n; ++i) {
      if (entries[i].value == static_cast<int32_t>(item->itemData)) {
        Cmn_DrawIconText(item, 0, entries[i].text);
        break;
      }
    }
  }
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && item->hwndItem == GetFocus()))
    Dlg_DrawFocusRect(item, 0);
}

INT_PTR OnDrawItem(const ColorDialogTable& table, HWND dialog, LPARAM lParam, int* handled) {
  auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
  if (!item) return 0;
  if (InList(table.ownerDrawn, item->CtlID)) {
    DrawListItem(dialog, item);
    return Handled(handled, 1);
  }
  if (InList(table.iconButtons, item->CtlID)) {
    auto draw = Entry<ReqDrawStopInfoIconExpFn>("ReqDrawStopInfoIconExp");
    if (!draw) return 0;
    draw(dialog, static_cast<int>(item->CtlID), item, Sheet_GetPrinterHandle(PageOf(dialog)));
    return Handled(handled, 1);
  }
  return 0;
}

INT_PTR OnMeasureItem(const ColorDialogTable& table, LPARAM lParam, int* handled) {
  auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  if (!item || !InList(table.ownerDrawn, item->CtlID)) return 0;
  if (item->itemHeight <= 20) item->itemHeight = 16;
  return Handled(handled, 1);
}

INT_PTR OnActivate(const ColorDialogTable& table, HWND dialog, WPARAM wParam, int* handled) {
  if (!table.activate) return 0;
  if (LOWORD(wParam) != WA_INACTIVE && PageOf(dialog)) {
    CheckConstraints(dialog, 0);
    RefreshHints(dialog);
    ShowAll(dialog, table);
  }
  return Handled(handled, 0);
}

}  // namespace

INT_PTR ColorDlg_Run(const ColorDialogTable& table, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                     int* handled) {
  switch (message) {
    case WM_INITDIALOG: return OnInit(table, dialog, lParam, handled);
    case WM_COMMAND: return OnCommand(table, dialog, wParam, handled);
    case WM_DRAWITEM: return OnDrawItem(table, dialog, lParam, handled);
    case WM_MEASUREITEM: return OnMeasureItem(table, lParam, handled);
    case WM_ACTIVATE: return OnActivate(table, dialog, wParam, handled);
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      Help_Show(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP,
                reinterpret_cast<ULONG_PTR>(table.help));
      return Handled(handled, 0);
    }
    case WM_CONTEXTMENU:
      Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table.help));
      return Handled(handled, 0);
    case WM_DESTROY:
      if (g_ui) FreeLibrary(g_ui);
      g_ui = nullptr;
      return Handled(handled, 0);
    default: return 0;
  }
}
