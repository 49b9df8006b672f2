// List Name Edit: renames the per-page list the Per Page Setting dialog
// shows.  The name is written into the dialog's working list; Cancel gives
// the list record back as it was when this dialog opened.
#include <cstring>

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "edit_limits/edit_limits.h"
#include "edit_limits/text_fields.h"
#include "features/builtin_list_ids.h"
#include "help_files/help_files.h"
#include "layout/layout_dialog.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "per_page/per_page_rows.h"
#include "per_page/per_page_state.h"
#include "per_page/sub_dialogs.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "strformat.h"

namespace {

// Works directly on the owner's data. On opening, PerPage_OpenLists supplies pointers to the
// working lists, and a byte copy of the shown list goes into a NameEdit that hangs on the window
// as a property until WM_DESTROY. OK checks the text before storing it, while Default stores a
// name at once, so after Default it takes Cancel to bring the old one back. ListName_Default needs
// no dialog: it takes the name from the current model's options or builds one from the list's
// index.
enum : int { kName = kPerPageNameField.controlId, kDefault = 1032, kHelp = 9 };
constexpr int kHelpContext = 3410;
constexpr int kNameChars = kPerPageNameField.chars;
constexpr UINT kExclaim = MB_ICONEXCLAMATION | MB_OK;
const DWORD kHelpTable[] = {1623, 3400, 1626, 3400, 1069, DWORD(-1), 1032, 9510, 0, 0};
const WCHAR kStateProp[] = u"VxListNameEdit";

struct NameEdit {
  // Borrowed from the owner dialog, which keeps ownership; nothing reached through it is freed
  // here.
  PerPageOpenLists open;
  PerPageList backup{};
};

NameEdit *Of(HWND dialog) { return static_cast<NameEdit *>(GetPropW(dialog, kStateProp)); }
// Needs open.lists to be set, so call it only after PerPage_OpenLists has succeeded.
PerPageList *Edited(const NameEdit &n) { return n.open.lists[n.open.listIndex]; }

// The list's name, never read past its 16 characters.
void ShowName(HWND dialog, const PerPageList &list) {
  // A name of 16 characters fills its field without a terminator; the extra zeroed element ends
  // the string.
  WCHAR name[kPerPageNameChars + 1] = {};
  std::memcpy(name, list.name, kPerPageNameChars * sizeof(WCHAR));
  SetDlgItemTextW(dialog, kName, name);
}

void StoreName(PerPageList &list, const WCHAR *name) {
  // Clearing the whole field first leaves no tail of a longer old name. A full 16-character name
  // is stored without a terminator.
  std::memset(list.name, 0, sizeof list.name);
  for (size_t i = 0; i < kPerPageNameChars && name[i]; ++i) list.name[i] = name[i];
}

// The comparison is case-sensitive, so "Draft" and "draft" count as two names. A null list matches
// nothing.
bool SameName(const PerPageList *other, const WCHAR *name) {
  if (!other) return false;
  WCHAR theirs[kPerPageNameChars + 1] = {};
  std::memcpy(theirs, other->name, kPerPageNameChars * sizeof(WCHAR));
  return lstrcmpW(theirs, name) == 0;
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  layoutdlg::Open(dialog, lParam, kListNameDialogId, CT_Dlg_PerPageEditListName);
  auto *n = new NameEdit;
  // Set before the check below, so that WM_DESTROY finds and deletes the state even when opening
  // fails.
  SetPropW(dialog, kStateProp, n);
  // Only the Per Page Setting dialog has a list to rename.
  if (!PerPage_OpenLists(GetParent(dialog), &n->open) || !Edited(*n)) {
    EndDialog(dialog, IDCANCEL);
    return;
  }
  // Copies the record's bytes only, so the backup shares its entries pointer with the working
  // list. That suffices because this dialog changes nothing but the name.
  std::memcpy(&n->backup, Edited(*n), sizeof n->backup);
  TBLimit_SetEditLimit(dialog, nullptr, kName, kNameChars);
  ShowName(dialog, *Edited(*n));
}

void OnOk(HWND dialog, NameEdit &n) {
  if (!TBLimit_CheckCtrl(dialog, nullptr, kName, 0, 0, 0, kNameChars)) return;
  WCHAR name[kPerPageNameChars + 1] = {};
  GetDlgItemTextW(dialog, kName, name, int(kPerPageNameChars + 1));
  if (!name[0]) {
    Msg_BoxStr(dialog, 1, 3, 130, kExclaim, nullptr, nullptr);
    Dlg_SetFocusItem(dialog, kName);
    return;
  }
  // The list's own index is skipped, so pressing OK on an unchanged name is accepted.
  for (int k = 0; k < kPerPageListCount; ++k)
    if (k != n.open.listIndex && SameName(n.open.lists[k], name)) {
      Msg_BoxStr(dialog, 1, 4, 170, kExclaim, name, nullptr);
      Dlg_SetFocusItem(dialog, kName);
      return;
    }
  StoreName(*Edited(n), name);
  EndDialog(dialog, IDOK);
}

void OnDefault(HWND dialog, NameEdit &n) {
  const OEMDEV *oem = layoutdlg::Settings(dialog);
  WCHAR name[kPerPageNameChars + 1] = {};
  // The settings' list number selects the option, while the index of the shown list feeds the
  // "List %d" fallback.
  ListName_Default(oem ? oem->CoverMFP.nPerPageList : 0, n.open.listIndex, name, kPerPageNameChars + 1);
  StoreName(*Edited(n), name);
  layoutdlg::Refused(dialog, 0);
  layoutdlg::Hints(dialog);
  ShowName(dialog, *Edited(n));
  Dlg_SetFocusItem(dialog, kDefault);
}

bool OnCommand(HWND dialog, WPARAM wParam) {
  NameEdit *n = Of(dialog);
  // Commands can arrive before WM_INITDIALOG or after a failed opening; without lists there is
  // nothing to edit.
  if (!n || !n->open.lists) return false;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kName && code == EN_UPDATE) {
    TBLimit_CheckNumberCtrl(dialog, nullptr, kName, 0, 0, 0, kNameChars);
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: OnOk(dialog, *n); return true;
    case IDCANCEL:
      // Restores the record as a whole, which also takes back a name stored by Default.
      std::memcpy(Edited(*n), &n->backup, sizeof n->backup);
      EndDialog(dialog, IDCANCEL);
      return true;
    case kDefault: OnDefault(dialog, *n); return true;
    case kHelp:
      layoutdlg::HelpOrClipTest(dialog, kHelpContext, u"List Name Edit Dialog",
                                {{1623, 2}, {IDOK, 1}, {IDCANCEL, 1}, {kDefault, 1}, {kHelp, 1}});
      return true;
    default: return false;
  }
}

}  // namespace

// The capacity counts the terminator, and with any capacity above 0 the result is terminated.
void ListName_Default(int listNumber, int listIndex, WCHAR *out, size_t capacity) {
  if (!out || !capacity) return;
  out[0] = 0;
  ModelContext *ctx = Ctx_Current();
  const OptionRecord *o = ctx ? Ctx_OptionList(ctx, BL_PerPageListNames) : nullptr;
  for (; o && o->keyword[0] && o->size; o = perpage::NextOption(o))
    if (o->value == listNumber) {
      const WCHAR *text = perpage::OptionText(o);
      size_t i = 0;
      // Stops at 16 characters or one short of the capacity: a buffer of 5 takes 4 characters and
      // the terminator.
      for (; i + 1 < capacity && i < kPerPageNameChars && text[i]; ++i) out[i] = text[i];
      out[i] = 0;
      return;
    }
  // Reached when no option has this number. The index counts from 0, so index 2 gives "List 3".
  vx::FormatChecked(out, capacity < kPerPageNameChars + 1 ? capacity : kPerPageNameChars + 1, u"List %d",
                    {listIndex + 1});
}

INT_PTR CALLBACK ListNameEditDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (quality::OfferToDeviceHook(kListNameDialogId, dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam) ? TRUE : FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, kHelpTable); return TRUE;
    case WM_DESTROY:
      // Deleting a null state does nothing, so this also holds when WM_INITDIALOG never ran.
      delete Of(dialog);
      RemovePropW(dialog, kStateProp);
      layoutdlg::Close(dialog);
      return FALSE;
    default: return FALSE;
  }
}
