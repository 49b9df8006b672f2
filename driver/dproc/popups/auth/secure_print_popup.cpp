// The secure-print User Setting popup (template 199): the id and password a
// secure-print job carries, typed when the job starts.  Everything the popup
// keeps (the caller's pointers, the backup of the private part, the borrowed
// texts) belongs to its own window, so two jobs of one model on two threads
// never share it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_popups.h"
#include "auth/auth_target.h"
#include "auth/interim_dialog.h"
#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "lookup_misses/lookup_misses.h"
#include "model_texts/model_texts.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "popup_launcher/popup_launcher.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

constexpr int kTemplateId = 199;
constexpr int kIdEdit = 1424, kPasswordEdit = 2027, kStopIcon = 2588;
constexpr int kIdChars = 16, kPasswordChars = 64;
constexpr DWORD kPasswordField = 162;
constexpr DWORD kMissingEntryTip = 50;  // the model's tooltip text of the stop icon
// The model's texts that a password is needed and that it cannot be stored.
constexpr int kMsgPasswordRequired = 636, kMsgPassNotStored = 626;

const DWORD kHelp[] = {1576, 1340, 1394, 1350, 1424, 1350, 1395, 1350, 1340, 1360, 2027, 1360, 1422, 1360,
                       1015, static_cast<DWORD>(-1), 1016, static_cast<DWORD>(-1), 1069, static_cast<DWORD>(-1),
                       1032, 9510, 0, 0};

// What one open popup keeps (in the window's user data; the dialog data
// stays empty, as the popup belongs to no property sheet).
struct PopupState {
  PopupSecurityParam param{};
  bool exported = false;  // opened by the export: Cancel restores the caller's part
  std::unique_ptr<OEMDEV> backup;
  RECT iconPlace{};  // where the stop icon stands, in dialog coordinates
  bool drawing = false;  // moving the icon redraws it: no second round
};

// The parameter the export hands to the dialog.
struct OpenRequest {
  PopupSecurityParam param;
  bool exported;
};

PopupState *State(HWND dialog) { return reinterpret_cast<PopupState *>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

const DeviceOptionEntry *OptionTable() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable) : nullptr;
}

bool SecurePrintInForce(HANDLE printer, const DevOption *devOption, const OEMDEV *dev) {
  const CmnDevCap *cap = Cap();
  return dev->nOutputMethod == 3 || (cap && Opt_IsFixSecurePrintFor(cap, devOption, OptionTable(), printer) != 0);
}

bool PasswordLocked(const DevOption *devOption) {
  const CmnDevCap *cap = Cap();
  return cap && cap->bCapHardSecurityMode && devOption->HardSecurityMode;
}

std::u16string ItemText(HWND dialog, int id, int maxChars) {
  std::vector<WCHAR> text(static_cast<size_t>(maxChars) + 1, 0);
  GetDlgItemTextW(dialog, id, text.data(), maxChars + 1);
  return text.data();
}

void ApplyPasswordRule(HWND dialog, const DevOption *devOption) {
  const CmnDevCap *cap = Cap();
  if (!cap || !cap->bCapHardSecurityMode) return;
  for (int id : {kPasswordEdit, 1340, 1422}) Cmn_EnableWindowIfVisible(GetDlgItem(dialog, id), !devOption->HardSecurityMode);
}

// The common button texts, then the borrowed texts of the User Setting
// dialog, applied from a copy whose dialog id is this template's (the
// model's table stays as it is); the controls this template lacks are
// skipped.
void ApplyTexts(HWND dialog, HANDLE printer) {
  ModelContext *ctx = Ctx_Current();
  if (ControlTextRecord *shared = ctx ? Ctx_ControlTexts(ctx, CT_Property_0) : nullptr)
    Dlg_SetControlTexts(dialog, shared);
  const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_UserSetting_132) : nullptr;
  std::u16string caption;
  if (table) {
    size_t n = 0;
    while (n < 400 && table[n].key[0] && table[n].controls[0]) ++n;
    std::vector<ControlTextRecord> copy(table, table + n);
    copy.push_back(ControlTextRecord{});
    if (!copy.empty() && n) {
      copy[0].controls[0] = kTemplateId;
      caption.assign(copy[0].text, std::find(copy[0].text, copy[0].text + 64, u'\0'));
    }
    // The copy answers for the model's node, so a text it lacks is a miss
    // of that node.
    Lookup_NameTable(copy.data(), Lookup_TableNode(table));
    Dlg_SetDialogTexts(dialog, copy.data());
    Lookup_NameTable(copy.data(), nullptr);
  }
  WCHAR driver[260] = {};
  Cmn_GetDriverName(printer, driver, 260);
  const std::u16string title = std::u16string(driver) + u" " + caption;
  SetWindowTextW(dialog, title.c_str());
}

// The password field starts as the enciphered empty text: the popup never
// shows a stored password.
void ResetPassword(HANDLE printer, OEMDEV *dev) {
  BYTE empty[kPasswordField] = {};
  const int32_t n = Cipher_EncryptPasswordBinary(printer, empty, sizeof empty, 0);
  std::memset(dev->bySecurePrintPass, 0, sizeof dev->bySecurePrintPass);
  if (n > 0) std::memcpy(dev->bySecurePrintPass, empty, static_cast<size_t>(n));
  dev->wSecurePrintPassLen = static_cast<WORD>(n > 0 ? n : 0);
}

BOOL OnInit(HWND dialog, LPARAM parameter) {
  const auto *request = reinterpret_cast<const OpenRequest *>(parameter);
  auto state = std::make_unique<PopupState>();
  if (request) {
    state->param = request->param;
    state->exported = request->exported;
  }
  PopupState *s = state.release();
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  OEMDEV *dev = s->param.dev;
  DevOption *devOption = s->param.devOption;
  HANDLE printer = s->param.printer ? *s->param.printer : nullptr;
  if (!dev || !devOption) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  if (printer) Inst_SelectByPrinterHandle(printer);
  ApplyTexts(dialog, printer);
  TBLimit_SetEditLimit(dialog, nullptr, kIdEdit, kIdChars);
  TBLimit_SetEditLimit(dialog, nullptr, kPasswordEdit, kPasswordChars);
  // Cancel gives the caller back exactly what it handed in.
  s->backup = std::make_unique<OEMDEV>(*dev);
  ResetPassword(printer, dev);
  Hint_ShowPageHint(dialog, nullptr, kTemplateId, 0);
  HWND tooltip = StopIcon_CreateToolWnd(dialog);
  if (HWND icon = GetDlgItem(dialog, kStopIcon)) {
    GetWindowRect(icon, &s->iconPlace);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&s->iconPlace), 2);
  }
  // The stop icon beside the ID says what the job lacks.
  if (SecurePrint_IsUserSettingMissing(printer, devOption, dev)) {
    std::u16string tip = Ctx_ToolTipText(Ctx_Current(), kMissingEntryTip);
    if (!tip.empty()) Tip_AddRectTool(dialog, tooltip, tip.data(), &s->iconPlace);
  }
  WCHAR id[kIdChars + 1] = {};
  std::memcpy(id, dev->szSecurePrintID, sizeof id - sizeof(WCHAR));
  SetDlgItemTextW(dialog, kIdEdit, id);
  SetDlgItemTextW(dialog, kPasswordEdit, u"");
  ApplyPasswordRule(dialog, devOption);
  Cmn_CenterWindowOnDesktop(dialog);
  // The job waits on this answer: keep the popup above other windows until
  // the application loses activation.
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

// The password's limit check.  In id-and-password mode the password is
// required: its record counts lengths from 1 for this check, and an empty
// password that no record refuses gets the model's text.
bool PasswordAccepted(HWND dialog, const DevOption *devOption) {
  if (devOption->SecurePrintModeChoice != 1)
    return TBLimit_CheckCtrl(dialog, nullptr, kPasswordEdit, 0, 0, 0, kPasswordChars) != 0;
  return TBLimit_CheckCtrlRequiredOrSay(dialog, nullptr, kPasswordEdit, kPasswordChars, kMsgPasswordRequired) != 0;
}

void OnOk(HWND dialog, PopupState *s) {
  OEMDEV *dev = s->param.dev;
  const DevOption *devOption = s->param.devOption;
  HANDLE printer = s->param.printer ? *s->param.printer : nullptr;
  const bool locked = PasswordLocked(devOption);
  if (!TBLimit_CheckCtrl(dialog, nullptr, kIdEdit, 0, 0, 0, kIdChars)) return;
  if (!locked && !PasswordAccepted(dialog, devOption)) return;
  // The password is enciphered before anything is stored: a password that
  // cannot be enciphered keeps the dialog open rather than going out empty.
  BYTE cipher[kPasswordField] = {};
  int32_t cipherLength = 0;
  std::u16string password = locked ? std::u16string() : ItemText(dialog, kPasswordEdit, kPasswordChars);
  // No password typed is no password, as the User Setting of the sheet keeps
  // it: the job then holds under the id alone.
  if (!locked && !password.empty()) {
    const DWORD bytes = static_cast<DWORD>(std::min<size_t>(password.size() * 2, kPasswordField));
    std::memcpy(cipher, password.data(), bytes);
    Cipher_Wipe(password.data(), password.size() * 2);
    cipherLength = Cipher_EncryptPasswordBinary(printer, cipher, sizeof cipher, bytes);
    if (cipherLength <= 0) {
      Cipher_Wipe(cipher, sizeof cipher);
      Msg_BoxInt(dialog, 1, kMsgPassNotStored, 0, MB_ICONEXCLAMATION | MB_OK, 0, 0);
      return;
    }
  }
  const std::u16string id = ItemText(dialog, kIdEdit, kIdChars);
  std::memset(dev->szSecurePrintID, 0, sizeof dev->szSecurePrintID);
  std::memcpy(dev->szSecurePrintID, id.data(), id.size() * 2);
  if (!locked) {
    std::memset(dev->bySecurePrintPass, 0, sizeof dev->bySecurePrintPass);
    std::memcpy(dev->bySecurePrintPass, cipher, static_cast<size_t>(cipherLength));
    dev->wSecurePrintPassLen = static_cast<WORD>(cipherLength);
  }
  Cipher_Wipe(cipher, sizeof cipher);
  EndDialog(dialog, IDOK);
}

void OnDefault(HWND dialog, PopupState *s) {
  SetFocus(GetDlgItem(dialog, 1032));
  OEMDEV *dev = s->param.dev;
  if (std::memcmp(dev->szSecurePrintID, s->backup->szSecurePrintID, sizeof dev->szSecurePrintID) != 0)
    std::memcpy(dev->szSecurePrintID, s->backup->szSecurePrintID, sizeof dev->szSecurePrintID);
  WCHAR id[kIdChars + 1] = {};
  std::memcpy(id, dev->szSecurePrintID, sizeof id - sizeof(WCHAR));
  SetDlgItemTextW(dialog, kIdEdit, id);
  std::memset(dev->bySecurePrintPass, 0, sizeof dev->bySecurePrintPass);
  dev->wSecurePrintPassLen = 0;
  SetDlgItemTextW(dialog, kPasswordEdit, u"");
}

void OnHelp(HWND dialog, PopupState *s) {
  HANDLE printer = s->param.printer ? *s->param.printer : nullptr;
  if (printer && ClipTest_IsEnabled(printer)) return;
  Help_Show(dialog, HELP_CONTEXT, 1291);
}

}  // namespace

int SecurePrint_IsUserSettingMissing(HANDLE printer, const DevOption *devOption, const OEMDEV *dev) {
  const CmnDevCap *cap = Cap();
  if (!devOption || !dev || !cap || !cap->bCapPopupUserSettingDlg || devOption->PopupUserSettingDlg != 0) return 0;
  if (!SecurePrintInForce(printer, devOption, dev)) return 0;
  return SecurePrint_EntryIncomplete(printer, devOption, dev);
}

void Dlg_DeleteListString(HWND dialog, int controlId, int index) {
  SendDlgItemMessageW(dialog, controlId, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

INT_PTR CALLBACK UserSettingSecurityDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PopupState *s = State(dialog);
  INT_PTR common = FALSE;
  if (AuthPopup_CommonMessage(dialog, message, wParam, lParam, kHelp, &common)) return common;
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog, lParam);
    case WM_COMMAND: {
      if (!s || !s->param.dev) return FALSE;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if ((id == kIdEdit || id == kPasswordEdit) && code == EN_UPDATE) {
        ApplyPasswordRule(dialog, s->param.devOption);
        TBLimit_CheckNumberCtrl(dialog, nullptr, id, 0, 0, 0, id == kIdEdit ? kIdChars : kPasswordChars);
        return TRUE;
      }
      switch (id) {
        case IDOK: OnOk(dialog, s); return TRUE;
        case IDCANCEL:
          if (s->exported && s->backup) *s->param.dev = *s->backup;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 1032: OnDefault(dialog, s); return TRUE;
        case 9: OnHelp(dialog, s); return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || !s || !s->param.dev) return FALSE;
      if (item->CtlID == 1015) {
        Page_DrawHintIcon(item);
        return TRUE;
      }
      if (item->CtlID == kStopIcon) {
        HANDLE printer = s->param.printer ? *s->param.printer : nullptr;
        const int show = SecurePrint_IsUserSettingMissing(printer, s->param.devOption, s->param.dev);
        if (!s->drawing) {
          s->drawing = true;
          StopIcon_DrawAt(dialog, kStopIcon, item, &s->iconPlace, show, 198, 199);
          s->drawing = false;
        }
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY:
      if (s) {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
        if (s->backup) Cipher_Wipe(s->backup.get(), sizeof(OEMDEV));
        delete s;
      }
      return FALSE;
  }
  return FALSE;
}

int Popup_UserSettingSecurityDlg_Impl(void *block) {
  const auto *param = static_cast<const PopupSecurityParam *>(block);
  if (!param || !param->dev || !param->devOption || !param->printer) return IDCANCEL;
  HANDLE printer = *param->printer;
  Inst_SelectByPrinterHandle(printer);
  const CmnDevCap *cap = Cap();
  const OEMDEV *dev = param->dev;
  const DevOption *devOption = param->devOption;
  // Old client connections through the 32-bit spooler host cannot show it.
  if (!Cmn_IsVistaOrLater() && Cmn_IsPrinterKeyMissing(printer) && cap && cap->bCapEMFSpool &&
      devOption->EMFSpool && cap->bCapPopupUserSettingDlg && SecurePrintInForce(printer, devOption, dev) &&
      devOption->PopupUserSettingDlg == 0 && dev->szSecurePrintID[0] == 0) {
    WCHAR name[260] = {};
    Cmn_GetPrinterName(printer, name, 260);
    const WCHAR *last = name;
    for (const WCHAR *p = name; *p; ++p)
      if (*p == u'\\') last = p + 1;
    ModelContext *ctx = Ctx_Current();
    const WCHAR *seven = ctx ? Rlva_MessageTextByNumber(ctx, 7) : nullptr;
    const WCHAR *text = ctx ? Rlva_MessageTextByNumber(ctx, 299) : nullptr;
    const std::u16string caption = std::u16string(last) + u" " + (seven ? seven : u"");
    MessageBoxW(GetActiveWindow(), text ? text : u"", caption.c_str(), MB_ICONEXCLAMATION | MB_OK);
    return IDCANCEL;
  }
  OpenRequest request{*param, true};
  return UserSettingSecurityDlg_Open(GetActiveWindow(), reinterpret_cast<LPARAM>(&request));
}

void AuthPopups_Install() {
  Popup_SetSlot(kSlotUserSettingSecurity, UserSettingSecurityDlg_Proc);
  Popup_SetSlot(kSlotSecurePrintSetting, SecurePrintSettingDlg_Proc);
  Popup_SetSlot(kSlotUserAuthSettings, UserAuthSettingsDlg_Proc);
  Popup_SetSlot(kSlotUserAuth, UserAuthDlg_Proc);
  Popup_SetSlot(kSlotAuthServerSetting, AuthServerSettingDlg_Proc);
  HintPanelServices hints = HintPanel_GetServices();
  hints.middleServerDeviceOptions = MidSrvAuthDlg_DeviceOptions;
  HintPanel_SetServices(hints);
}
