/*
 * Ties a state to each stamp dialog's window and gives the dialog procedures their shared steps.
 * Attach has to run first, since Settings and CancelDialog work on the state it makes, and Detach
 * ends that state. FillCombo and ListText walk the model's option lists through ForEachEntry. The
 * combos hold pointers to the model's own records, which SelectedText reads back, so those records
 * must outlive the combo's contents.
 */
#include "stamp/stamp_common.h"

#include <cstring>

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "features/option_records.h"
#include "help_files/help_files.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_state.h"
#include "popup_launcher/popup_steps.h"

namespace stamp {
namespace {
const WCHAR kStateProp[] = u"VxStampDialog";
constexpr PopupState<State> kState{kStateProp};
}

State *Attach(HWND dialog, LPARAM page) { return kState.Attach(dialog, page); }
State *StateOf(HWND dialog) { return kState.Of(dialog); }
void Detach(HWND dialog) { kState.Detach(dialog); }
OEMDEV *Settings(HWND dialog) { return kState.Settings(dialog); }

void CancelDialog(HWND dialog) {
  // Restoring comes before EndDialog, while the state and its copy are still attached.
  kState.Restore(dialog);
  EndDialog(dialog, 2);
}

namespace {
// Calls `each` with every entry of `list` in list order until it answers
// false.
template <typename F>
void ForEachEntry(BuiltinList list, F each) {
  ModelContext *ctx = Ctx_Current();
  auto *p = reinterpret_cast<BYTE *>(ctx ? Ctx_OptionList(ctx, list) : nullptr);
  while (p) {
    auto *o = reinterpret_cast<OptionTextRecord *>(p);
    // An empty keyword marks the end of the list.
    if (!o->head.keyword[0] || !each(o)) break;
    // Records differ in length, so each gives its own step. A size below that of an OptionRecord,
    // such as 0, is replaced by a fixed step; otherwise the walk would stay on one record.
    p += o->head.size >= sizeof(OptionRecord) ? o->head.size : sizeof *o;
  }
}
}  // namespace

void FillCombo(HWND dialog, int id, BuiltinList list, int32_t value) {
  Dlg_ResetCombo(dialog, id);
  ForEachEntry(list, [&](OptionTextRecord *o) {
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->text));
    // A negative answer is a combo error, and there is then no item to attach the record to.
    if (at >= 0) Dlg_SetComboItemData(dialog, id, static_cast<int>(at), reinterpret_cast<LPARAM>(o));
    return true;
  });
  Dlg_SelectComboByValue(dialog, id, value);
}

const WCHAR *ListText(BuiltinList list, int32_t value) {
  const WCHAR *found = nullptr;
  ForEachEntry(list, [&](OptionTextRecord *o) {
    // True means go on, so the first entry with the value wins over later duplicates.
    if (o->head.value != value) return true;
    found = reinterpret_cast<const WCHAR *>(o->text);
    return false;
  });
  return found;
}

const WCHAR *SelectedText(HWND dialog, int id) {
  const auto *o = static_cast<const OptionTextRecord *>(
      Dlg_GetComboEntry(dialog, id, static_cast<int>(Dlg_GetComboCurSel(dialog, id))));
  return o ? reinterpret_cast<const WCHAR *>(o->text) : nullptr;
}

bool Refused(HWND dialog, int control, HWND tip) {
  const unsigned r = Page_DoConstraints(0, dialog, tip, static_cast<WORD>(control), -1, nullptr);
  return r == kCstDeclined || r == kCstRefused;
}

void SetTexts(HWND dialog, int dialogId, int ownTable) {
  State *s = StateOf(dialog);
  Popup_SetTexts(dialog, dialogId, static_cast<ControlTextTable>(ownTable), s ? s->page : nullptr);
}

bool OnHelp(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table) {
  return Help_OnMessage(message, wParam, lParam, table);
}

}  // namespace stamp
