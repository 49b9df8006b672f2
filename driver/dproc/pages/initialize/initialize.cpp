// The Initialize page.  The access number is judged from the text just read
// from its edit (empty, or four characters with a value of 2 to 9999), and
// only when the page is left; typing marks the sheet changed.
#include "initialize/initialize.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "availability/availability.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "option_host/option_host.h"
#include "hint_panel/hint_panel.h"
#include "mytab/mytab_menu.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "quality_controls/quality_controls.h"
#include "stop_icons/stop_icons.h"

namespace {

constexpr int kPageId = 161;

enum : int {
  kHeader = 1235,
  kIconPanel = 1123,
  kHintIcon = 1015,
  kUserAuth = 1866,
  kUserAuthSetting = 1867,
  kAccountTrack = 1229,
  kAccountSetting = 1220,
  kAccessLabel = 1868,
  kAccessNumber = 1875,
  kAccessRange = 1869,
  kEmail = 1218,
  kEmailSetting = 1233,
  kVersion = 1865,
  kDefault = 1032,
};

// Controls greyed when the sheet may not be changed. The texts 1868 and 1869 are not listed, so
// this list leaves them as they are; a new control that can alter a setting needs its id here.
constexpr int kReadOnlyIds[] = {1235, 1123, 1130, 1201, 1132, 1133, 1134, 1866, 1867,
                                1229, 1220, 1875, 1218, 1233, 1865, 1032};
// Pairs of control id and help topic, closed by 0, 0. DWORD(-1) marks a control without help, and
// the label, edit and range of the access number share topic 13050.
constexpr DWORD kHelpTable[] = {
    1199, DWORD(-1), 1235, DWORD(-1), 1123, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590,
    1069, DWORD(-1), 1866, 13010, 1867, 13020, 1229, 13030, 1220, 13040, 1868, 13050, 1875, 13050,
    1869, 13050, 1218, 13060, 1233, 13070, 1135, DWORD(-1), 1865, 13080, 1074, DWORD(-1), 1015, DWORD(-1),
    1016, DWORD(-1), 1201, 9520, 1130, 11000, 1032, 9510, 0, 0};
constexpr DWORD kPageHelp = 13000;

// Check boxes that map straight to one settings field. Showing, clicking and leaving the page loop
// over this table, but OnDefault and Initialize_UpdateEnables name the fields themselves, so a new
// switch must be added there too.
const PageSetting kSwitches[] = {
    {kUserAuth, false, VX_PAGE_FIELD(bUserAuthOn), -1},
    {kAccountTrack, false, VX_PAGE_FIELD(bAccountTrackOn), -1},
    {kEmail, false, VX_PAGE_FIELD(bEmailNotify), -1},
};

// The access number's place in the settings: 5 bytes of ANSI text at 8070.
static_assert(offsetof(OEMDEV, abReserved8070) == 8070 && sizeof(OEMDEV::abReserved8070) == 5);
char *AccessNumber(OEMDEV *oem) { return reinterpret_cast<char *>(oem->abReserved8070); }
const char *AccessNumber(const OEMDEV *oem) { return reinterpret_cast<const char *>(oem->abReserved8070); }

HWND Tip(HWND page) { return StopIcon_CreateToolWnd(page); }
void Hints(HWND page, const PageContext *context) { DispHintControl_Impl(page, context, kPageId); }
unsigned Run(HWND page, int control) {
  return Page_DoConstraints(0, page, Tip(page), static_cast<WORD>(control), -1, nullptr);
}
void Changed(HWND page, OEMDEV *oem) {
  Page_NotifyChanged(page);
  EasySet_MarkModified(page, oem);
}
// Only ever disables, so it has to run after any code that enables controls from the settings.
void DisableWhenReadOnly(HWND page, const PageContext *context) {
  if (!Sheet_CanChange(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

// Copies four bytes into a zeroed five-byte buffer, so the text ends even if the stored bytes lack
// a terminator. Setting the edit raises EN_CHANGE, which comes back through OnCommand and reads
// the edit into the settings again.
void ShowAccessNumber(HWND page, const OEMDEV *oem) {
  if (!Dlg_HasItem(page, kAccessNumber)) return;
  char text[5] = {};
  std::memcpy(text, AccessNumber(oem), 4);
  WCHAR wide[5] = {};
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 5);
  wide[4] = 0;
  SetDlgItemTextW(page, kAccessNumber, wide);
}

void ShowAll(HWND page, const OEMDEV *oem) {
  ShowAccessNumber(page, oem);
  for (const PageSetting &s : kSwitches) Dlg_ShowCheck(page, s.id, PageSetting_Get(oem, s));
}

void ShowRefusal(HWND page) {
  WCHAR caption[290] = {}, first[290] = {}, second[290] = {};
  MsgText_Load(1, caption, 290);
  MsgText_Load(2, first, 290);
  MsgText_Load(246, second, 290);
  std::u16string text = first;
  text += u"\n\n";
  text += second;
  MessageBoxW(page, text.c_str(), caption, MB_ICONEXCLAMATION);
}

// Stores the new state before running the constraints, and on a declined or refused answer puts
// the old value back in both the settings and the box. For example, ticking a box stores 1 over 0;
// a refusal restores 0, so the comparison below finds no difference and the sheet is not marked.
// Relies on OnCommand having checked that the settings exist.
int OnSwitch(HWND page, const PageContext *context, const PageSetting &s) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const int32_t old = PageSetting_Get(oem, s);
  PageSetting_Put(oem, s, Dlg_ReadCheck(page, s.id, 0));
  const unsigned answer = Run(page, s.id);
  if (answer == kCstDeclined || answer == kCstRefused) {
    PageSetting_Put(oem, s, old);
    Dlg_ShowCheck(page, s.id, old);
  }
  Hints(page, context);
  if (PageSetting_Get(oem, s) != old) Changed(page, oem);
  Initialize_UpdateEnables(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

// The old bytes are saved first because the check overwrites the settings whatever its verdict.
// Passing false keeps it silent: typing "1" on the way to "1234" is stored and marks the sheet,
// but brings up no message.
int OnAccessNumberChange(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  char before[5];
  std::memcpy(before, AccessNumber(oem), sizeof before);
  Initialize_CheckAccessNumber(page, context, false);
  if (std::memcmp(before, AccessNumber(oem), sizeof before) != 0) Changed(page, oem);
  return 1;
}

// Holds the sheet's status value at 1 while the popup is open and resets it before anything else.
// Only an answer of 1 marks the sheet changed; the popups receive the page context as their
// parameter.
int OnPopup(HWND page, const PageContext *context, int (*open)(HWND, LPARAM)) {
  Sheet_SetStatusValue(context, 1);
  const int answer = open(page, reinterpret_cast<LPARAM>(context));
  Sheet_SetStatusValue(context, 0);
  if (answer == 1) Changed(page, Sheet_GetPrivateDevMode(context));
  return 1;
}

// Resets just this page's four settings. They are copied before ShowAll because filling the edit
// triggers a read back into the same settings.
int OnDefault(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  if (!oem || !def) return 0;
  Dlg_FocusItem(page, kDefault);
  std::memcpy(AccessNumber(oem), AccessNumber(def), 5);
  oem->bUserAuthOn = def->bUserAuthOn;
  oem->bAccountTrackOn = def->bAccountTrackOn;
  oem->bEmailNotify = def->bEmailNotify;
  ShowAll(page, oem);
  Initialize_UpdateEnables(page, context);
  Page_InvalidatePicture(page);
  return 1;
}

void OnInitDialog(HWND page, LPARAM lParam) {
  // Stored first, since each later message finds its context here.
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  ModelContext *ctx = Ctx_Current();
  if (ctx) {
    Dlg_SetControlTextsForPage(page, Ctx_ControlTexts(ctx, CT_Property_0), kPageId, context);
    Dlg_SetDialogTexts(page, Ctx_ControlTexts(ctx, CT_Property_13));
  }
  MyTab_RegisterPageControls(page, context, kPageId);
  if (!Page_IsInActiveMyTab(context)) {
    StopIcon_CreateToolWnd(page);
    if (ctx) StopIcon_StoreRects(page, Ctx_HintRecords(ctx));
  }
  // Four characters plus the terminator fill the five-byte field.
  Dlg_LimitEditText(page, kAccessNumber, 4);
  // No values are filled in during set-up; OnSetActive shows them each time the page comes up.
  Hints(page, context);
  for (int id : {kUserAuth, kUserAuthSetting, kAccountTrack, kAccountSetting, kAccessLabel, kAccessNumber,
                 kAccessRange, kEmail, kEmailSetting})
    if (!Page_IsControlAvailable(context, id)) Dlg_ShowItem(page, id, 0);
  DisableWhenReadOnly(page, context);
  Initialize_UpdateEnables(page, context);
}

int OnSetActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  if (HWND sheet = GetParent(page)) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // Posted rather than sent, so focus moves to the tabs after this notification has been
    // handled. TRUE says that wParam is a window handle, not a direction.
    PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
  }
  // Runs before ShowAll, so that any setting the constraints alter is what the controls then show.
  Run(page, 0);
  Hints(page, context);
  ShowAll(page, oem);
  Initialize_UpdateEnables(page, context);
  return 0;
}

// Also reached on OK and Apply, as the property sheet sends PSN_KILLACTIVE to the active page
// before applying. That is why PSN_APPLY does not check the number again.
int OnKillActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  if (!Initialize_CheckAccessNumber(page, context, true)) {
    if (GetDlgItem(page, kAccessNumber))
      SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(page, kAccessNumber)), TRUE);
    // The sheet takes its answer from DWLP_MSGRESULT, where 1 keeps this page active; the 1
    // returned below only says that the message was handled.
    Page_SetMsgResult(page, context, DWLP_MSGRESULT, 1);
    return 1;
  }
  // A box absent from the page is skipped, so its setting keeps its value.
  for (const PageSetting &s : kSwitches)
    if (Dlg_HasItem(page, s.id)) PageSetting_Put(oem, s, Dlg_ReadCheck(page, s.id, 0));
  return 0;
}

// Edits can notify before WM_INITDIALOG has stored the context, hence the null check. The handlers
// called from here count on the settings being present.
int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  if (!context || !Sheet_GetPrivateDevMode(context)) return 0;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Has to come before the BN_CLICKED filter, which would drop EN_CHANGE.
  if (id == kAccessNumber) return code == EN_CHANGE ? OnAccessNumberChange(page, context) : 0;
  if (code != BN_CLICKED) return 0;
  for (const PageSetting &s : kSwitches)
    if (s.id == id) return OnSwitch(page, context, s);
  switch (id) {
    case kDefault: return OnDefault(page, context);
    case 1133:
    case 1134:
      Initialize_UpdateEnables(page, context);
      return 1;
    case kUserAuthSetting: return OnPopup(page, context, AttestationSettingDlg_Open);
    case kAccountSetting: return OnPopup(page, context, DepartmentSettingDlg_Open);
    case kEmailSetting: return OnPopup(page, context, EmailSettingDlg_Open);
    case kVersion: return 1;
    default: return 0;
  }
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return 0;
  switch (header->code) {
    case PSN_SETACTIVE: return OnSetActive(page, context);
    case PSN_KILLACTIVE: return OnKillActive(page, context);
    case PSN_APPLY:
      if (!Sheet_IsUICoreSheet(context)) Sheet_NotifyHostItem(context, 6);
      return 0;
    case PSN_HELP: Help_Show(page, HELP_CONTEXT, kPageHelp); return 0;
    default: return 0;
  }
}

INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  return Page_DrawFrameItem(page, context, item, kPageId, nullptr, 0);
}

}  // namespace

// Null or empty passes; otherwise exactly four characters are needed, so "12" fails. Digits are
// summed up to the first non-digit: "0002" gives 2 and passes, "0001" gives 1 and fails, and
// "12a4" counts as 12. The strnlen bound stops the scan after five bytes.
int Initialize_IsValidAccessNumber(const char *text) {
  if (!text || !text[0]) return 1;
  if (strnlen(text, 5) != 4) return 0;
  int value = 0;
  for (int i = 0; i < 4 && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value >= 2 && value <= 9999 ? 1 : 0;
}

// Copies the edit into the settings and then judges it, so a rejected text is stored as well.
// Without the control it reports success and writes nothing. The caller must have made sure that
// the settings exist; validating only decides whether the refusal is shown.
int Initialize_CheckAccessNumber(HWND page, const PageContext *context, bool validating) {
  if (!Dlg_HasItem(page, kAccessNumber)) return 1;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  WCHAR wide[5] = {};
  GetDlgItemTextW(page, kAccessNumber, wide, 5);
  // The field holds four bytes of the ANSI text and its terminator.
  char ansi[16] = {}, text[5] = {};
  // Four wide characters can need more than four ANSI bytes, so the conversion gets a larger
  // buffer and the result is cut to four.
  WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof ansi - 1, nullptr, nullptr);
  std::memcpy(text, ansi, 4);
  // All five bytes are written from a zeroed buffer, so replacing "1234" with "12" leaves no old
  // digits behind.
  std::memcpy(AccessNumber(oem), text, sizeof text);
  if (Initialize_IsValidAccessNumber(text)) return 1;
  if (validating) ShowRefusal(page);
  return 0;
}

// Each setting button follows its switch, and the access number follows account tracking. With
// bAccountTrackOn at 0, both 1220 and 1875 are greyed.
void Initialize_UpdateEnables(HWND page, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  Dlg_EnableItem(page, kUserAuthSetting, oem->bUserAuthOn);
  Dlg_EnableItem(page, kAccountSetting, oem->bAccountTrackOn);
  Dlg_EnableItem(page, kAccessNumber, oem->bAccountTrackOn);
  Dlg_EnableItem(page, kEmailSetting, oem->bEmailNotify);
  Page_UpdatePrinterInfoButton(page, context);
  // Must stay last, because the lines above may have enabled controls that a read-only sheet has
  // to keep grey.
  DisableWhenReadOnly(page, context);
}

// Hooks see each message before the page does, and one that handles it ends the processing with
// its own result. The chain is a function static, built on the first message and shared by all
// instances of the page.
INT_PTR Prc_DocInitializeProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  // Null until OnInitDialog has run, so handlers reached earlier must allow for that.
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      // FALSE tells the dialog manager not to set the default focus.
      return FALSE;
    case WM_DESTROY:
      MyTab_UnregisterPageControls(page, context, kPageId);
      return TRUE;
    case WM_PAINT:
      return Page_OnPaintLogoQuality(page, wParam, lParam);
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    case WM_HELP:
      Page_ShowControlHelp(page, message, wParam, lParam, kHelpTable);
      return 0;
    case WM_CONTEXTMENU:
      MyTab_OnPageContextMenu(page, kPageId, wParam, lParam, kHelpTable);
      return 0;
    default:
      return 0;
  }
}
