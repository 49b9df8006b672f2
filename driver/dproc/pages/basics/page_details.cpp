// The Basics page's smaller duties: the OHP interleave question, the
// host's option items of sheets of another host, help, and the page's
// share of My Tab.
#include <cstring>
#include <string>

#include "basics/basics_states.h"
#include "basics/page_details.h"
#include "basics/basics_shared.h"
#include "constraint/rules/cst_confirm.h"
#include "context/model_context.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "mytab/mytab_menu.h"
#include "option_host/option_host.h"
#include "page_header/page_header.h"
#include "text_blocks/text_block.h"

namespace basics {

namespace {

// Control ids and their help ids (-1: none), ended by 0, 0.
const DWORD kHelpTable[] = {
    1199, DWORD(-1), 1235, DWORD(-1), 1123, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590,
    1069, DWORD(-1), 1140, 1110, 1136, 1110, 1138, 1110, 1285, 1130, 1063, 1010, 1211, 1010, 1020, 1020,
    1023, 1030, 1001, 1040, 1000, 1040, 1141, 1050, 1036, 1050, 1040, 1050, 2500, 1055, 1178, 1060,
    1115, 1060, 1227, 1060, 1228, 1060, 1033, 1060, 1206, 1060, 1067, 1060, 1135, DWORD(-1), 1064, 1090,
    1011, 1090, 1012, 1090, 1126, 1090, 1111, 1100, 1203, 1100, 1014, 1100, 1145, 1140, 1018, 1140,
    2242, 1140, 1005, 1080, 1003, 1080, 1108, 1080, 1110, 1070, 1008, 1070, 1006, 1070, 1898, 1160,
    1287, 1150, 1195, 1135, 1193, 1135, 1196, 1136, 1194, 1136, 2170, 1132, 2504, 1132, 1074, DWORD(-1),
    1015, DWORD(-1), 1016, DWORD(-1), 1201, 9520, 1032, 9510, 1130, 11000, 0, 0};

// The field is cleared before the report and the state update, so both already see the interleave
// off. Both ways of clearing it, asked and unasked, come through here.
void OhpCleared(HWND page, const PageContext *context, OEMDEV *oem) {
  oem->bOHP = 0;
  Changed(page, oem);
  Basics_UpdateControlStates(page, context);
}

}  // namespace

int AskChange(int textId) {
  ModelContext *ctx = Ctx_Current();
  // Without a context or a text block the entries are looked up with a null block, and the unlock
  // below is skipped to match.
  auto *block = ctx && ctx->chgMessageStrBlock ? static_cast<LPCWSTR>(GlobalLock(ctx->chgMessageStrBlock)) : nullptr;
  std::u16string text = Ctx_TextEntry(block, 1);
  text += Ctx_TextEntry(block, static_cast<DWORD>(textId));
  // Entry 0 is the caption. All three texts are copied into strings here, so the block can be
  // unlocked before the message box waits for the user.
  const std::u16string caption = Ctx_TextEntry(block, 0);
  if (block) GlobalUnlock(ctx->chgMessageStrBlock);
  text.push_back(0);
  Cmn_ExpandNewlineEscapes(text.data());
  // Anything but IDYES has to count as a no: MessageBoxW returns 0 when it cannot open.
  return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION);
}

void ShowHelp(UINT message, WPARAM wParam, LPARAM lParam, HWND page) {
  const auto table = reinterpret_cast<ULONG_PTR>(kHelpTable);
  if (message == WM_HELP) {
    if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
      Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, table);
    return;
  }
  // Any message other than WM_HELP is treated as a context menu request, so callers should pass
  // just those two.
  MyTab_OnPageContextMenu(page, kPageId, wParam, lParam, kHelpTable);
}

void RegisterWithMyTab(HWND page, const PageContext *context) { MyTab_RegisterPageControls(page, context, kPageId); }
void UnregisterFromMyTab(HWND page, const PageContext *context) {
  MyTab_UnregisterPageControls(page, context, kPageId);
}
void MarkMyTabModified(HWND page, const PageContext *context) { MyTab_SetModified(page, context, 1); }

// Host option items of a sheet of another host; the setters do nothing for
// a sheet of this driver's own UI.
void HostOrientation(const PageContext *context, BYTE orientation) {
  // The number travels in the pointer by MAKEINTRESOURCEW and must not be read as text.
  // Orientation 1 gives 64753, any other value 64754.
  Sheet_SetHostItemSelByValue(context, 1, MAKEINTRESOURCEW(orientation == 1 ? 64753 : 64754));
}
void HostCopies(const PageContext *context, const OEMDEV *oem) {
  // Host item 3 takes both the copy count as its selection and the collation as its check mark.
  Sheet_SetHostItemSel(context, 3, oem->nCopies);
  Sheet_SetHostItemChecked(context, 3, oem->bCollate);
}
void HostItemByName(const PageContext *context, int item, const WCHAR *name) {
  if (name) Sheet_SetHostItemSelByValue(context, item, name);
}

}  // namespace basics

using namespace basics;

int Basics_CheckOhpInterleave(HWND page, const PageContext *context, int /*control*/) {
  if (Sheet_IsUICoreSheet(context)) return 1;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const CmnDevCap *cap = Cap();
  // The question arises only with the interleave on and several uncollated copies: 3 uncollated
  // copies go on to the paper test, while 1 copy or collated output passes at once.
  if (!oem || !cap || !cap->bCapOHP_Interleave || !cap->bCapOHPPrint || !oem->bOHP || oem->bCollate ||
      oem->nCopies <= 1)
    return 1;
  // The paper type is that of the current paper source, so this reads the DEVMODE as the pending
  // change has left it.
  if (!Media_IsTransparency(cap, Tray_GetMediaType(cap, oem->nDefaultSource, oem))) return 1;
  // On a no the interleave stays on and the change is not undone here; the caller has to do that
  // on 0.
  if (AskChange(132) != IDYES) return 0;
  OhpCleared(page, context, oem);
  return 1;
}

void Basics_ClearOhpInterleave(HWND page, const PageContext *context) {
  if (Sheet_IsUICoreSheet(context)) return;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  // Unlike the question above, this looks at neither the model's capabilities nor the paper type.
  // With 2 uncollated copies the interleave goes, with 1 it stays.
  if (!oem || oem->nCopies < 2 || oem->bCollate || !oem->bOHP) return;
  OhpCleared(page, context, oem);
  Page_InvalidatePicture(page);
}

void Basics_UpdateControlStatesForMyTab(HWND page, const PageContext *context) {
  Basics_UpdateControlStates(page, context);
}

const DWORD *Basics_HelpPairs() { return basics::kHelpTable; }
