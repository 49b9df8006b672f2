// The Authentication Server Setting dialog (template 2178), opened from the
// User Authentication dialog with that dialog's parameter: the server a job's
// identity is checked against, and the tree or domain name, expense code and
// expense-code password of external-server authentication.  The stored
// expense-code password is never shown; an untouched edit keeps it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_popups.h"
#include "auth/auth_target.h"
#include "cipher/cipher.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/user_login.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"
#include "edit_limits/edit_limits.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "features/vocabulary.h"
#include "help_files/help_files.h"
#include "model_texts/model_texts.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_launcher/popup_launcher.h"
#include "sheet/sheet.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "combo_tips/combo_tips.h"

namespace {

constexpr int kTemplateId = 2178;
constexpr int kList = 2180, kTree = 2182, kCode = 2184, kCodePass = 2186;
// Limits in characters, not bytes. The text fields store two bytes per character, so a full tree
// name takes 160.
constexpr int kTreeChars = 80, kCodeChars = 8, kCodePassChars = 8;
constexpr DWORD kCodePassField = 146;
// A typed password is read whole up to 145 characters and enciphered in a
// buffer of twice the field; a cipher that does not fit the field is refused.
constexpr int kCodePassReadChars = 145;
// Large enough for the longest read: 145 characters are 290 bytes, which leaves 2 of the 292 free.
constexpr DWORD kCodePassBuffer = 292;
// The model's text that a password cannot be stored.
constexpr int kMsgPassNotStored = 626;

// A label and the edit beside it share one topic, so help is the same for either half of a row.
const DWORD kHelp[] = {2178, 13200, 2179, 13210, 2180, 13210, 2181, 13220, 2182, 13220, 2183, 13230,
                       2184, 13230, 2185, 13240, 2186, 13240, 1069, static_cast<DWORD>(-1), 0, 0};

// One server of the list: its value, the text shown and the icon drawn
// beside it (0: none; the constraint engine's icon of a forbidden option).
struct ServerEntry {
  int value;
  std::u16string text;
  uint32_t icon = 0;
};

// Adds to the target (private part, device options, page or work area) what this dialog alone
// needs. `backup` is the private part that Cancel puts back, and `servers` must outlive the list,
// whose items look up their icons in it. `passTyped` tells a touched password edit from the blank
// one shown at the start.
struct DialogState : AuthTarget {
  std::unique_ptr<OEMDEV> backup;
  std::vector<ServerEntry> servers;
  bool passTyped = false;
};

// The state hangs on a window property, since DWLP_USER already holds the page or the work area.
// Null until OnInit sets the property.
DialogState *State(HWND dialog) { return reinterpret_cast<DialogState *>(GetPropW(dialog, u"VxAuthServerDlg")); }

const CmnDevCap *Cap() {
  const ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// Null device options match no value, so callers need no test of their own.
bool Option(const DevOption *d, const char *value) {
  return d && IsDeviceOptionValue(d, "DevUserAuthentication", value) != 0;
}

// Without a work area the user's engine choice counts as 0, not using the engine.
int UseEngineValue(const DialogState *s) { return s->work ? s->work->nAuthUseEngine : 0; }

std::u16string Utf8ToWide(const char *text, size_t bytes) {
  std::u16string out;
  WCHAR wide[49] = {};
  // strnlen keeps the read inside a field that has no terminator. A name that does not fit 48
  // units makes the conversion return 0, so it comes back empty and ServerList keeps the model's
  // text.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(strnlen(text, bytes)), wide, 48);
  if (n > 0) out.assign(wide, wide + n);
  return out;
}

// The model's 21 servers with the device's own names merged in: a device
// record names the entry of its number; one that matches no later entry is
// passed over.
std::vector<ServerEntry> ServerList(const RlvaComObject *com) {
  std::vector<ServerEntry> list;
  ModelContext *ctx = Ctx_Current();
  OptionRecord *options = ctx ? Ctx_OptionList(ctx, BL_ServerSetting) : nullptr;
  for (int i = 0; i < 21; ++i) {
    const int value = i + 1;
    const char16_t *text = nullptr;
    // Only a record large enough to be an OptionTextRecord is read as one; a shorter one has no
    // text to read.
    if (OptionRecord *r = options ? Option_FindByValue(options, value) : nullptr)
      if (r->size >= sizeof(OptionTextRecord)) text = reinterpret_cast<OptionTextRecord *>(r)->text;
    uint32_t icon = 0;
    if (OptionRecord *r = options ? Option_FindByValue(options, value) : nullptr) icon = r->mark ? r->icon : 0;
    std::u16string shown;
    if (text) shown.assign(text, std::find(text, text + 48, u'\0'));
    // A server without a text of the model shows its keyword: value 3 gives "Server03", and value
    // 21 gives "Server101".
    if (shown.empty()) {
      char keyword[16];
      std::snprintf(keyword, sizeof keyword, value == 21 ? "Server101" : "Server%02d", value);
      shown.assign(keyword, keyword + std::strlen(keyword));
    }
    list.push_back({value, shown, icon});
  }
  // Without a configuration of the device the model's list stands as it is.
  if (!RlvaCom_HasConfiguration(com)) return list;
  RlvaServerName named[kRlvaServerSlots];
  const int n = RlvaCom_ServerNames(com, named, kRlvaServerSlots);
  int next = 0;
  // Both lists are walked once side by side, which relies on the device's names coming in
  // ascending order of number: names for 2 and 5 wait until the loop reaches those entries.
  for (ServerEntry &e : list) {
    if (next >= n) break;
    if (named[next].number != e.value) continue;
    const std::u16string name = Utf8ToWide(named[next].name, sizeof named[next].name);
    ++next;
    // The asterisk marks a name that came from the device. An empty one leaves the model's text in
    // place, though its record is used up.
    if (!name.empty()) e.text = u"*" + name;
  }
  return list;
}

bool Server21Offered() {
  const CmnDevCap *cap = Cap();
  return cap && cap->bCapUserAuthentic_UseEngine && cap->nCapUserAuthentic_UseEngineType != 2;
}

// The external-server rows apply in two modes: the external server alone, or engine and external
// server together when the user has not chosen the engine. The model has to support the setting in
// either case.
bool ExternalRowsOn(const DialogState *s) {
  const CmnDevCap *cap = Cap();
  if (!cap || !cap->bCapInterimAuthenticSetting) return false;
  return Option(s->devOption, "DevUserAuthentic_InterSV") ||
         (Option(s->devOption, "DevUserAuthentic_EngineandISV") && UseEngineValue(s) == 0);
}

void UpdateStates(HWND dialog, const DialogState *s) {
  const bool on = ExternalRowsOn(s);
  for (int id = 2181; id <= 2186; ++id) Cmn_EnableWindowIfVisible(GetDlgItem(dialog, id), on);
  // Runs last so that it overrides the line above, and starts at 2179 to lock the server list as
  // well. A popup has no page, so this lock does not concern it.
  if (s->page && !Sheet_CanChange(s->page))
    for (int id = 2179; id <= 2186; ++id) Cmn_EnableWindowIfVisible(GetDlgItem(dialog, id), false);
}

// Searches by item data because positions need not match values. A value that is not in the list
// clears the selection, and SelectedValue then returns its fallback.
void SelectValue(HWND dialog, int value) {
  const LRESULT count = SendDlgItemMessageW(dialog, kList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (SendDlgItemMessageW(dialog, kList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
      SendDlgItemMessageW(dialog, kList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  SendDlgItemMessageW(dialog, kList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

int SelectedValue(HWND dialog, int fallback) {
  const LRESULT sel = SendDlgItemMessageW(dialog, kList, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return fallback;
  return static_cast<int>(SendDlgItemMessageW(dialog, kList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

std::u16string ItemText(HWND dialog, int id, int maxChars) {
  // One unit more than the limit for the terminator; GetDlgItemTextW cuts a longer text to fit.
  std::vector<WCHAR> text(static_cast<size_t>(maxChars) + 1, 0);
  GetDlgItemTextW(dialog, id, text.data(), maxChars + 1);
  return text.data();
}

// The full text of a server name the list is too narrow for, beside the
// dropped list: the page's combo tooltip table in sheet mode, the work
// area's in popup mode.
ComboTipTable *ItemTipTable(const DialogState *s) {
  if (s->page) {
    PageWorkArea *work = Sheet_GetWorkArea(s->page);
    return work ? &work->services.comboTips : nullptr;
  }
  return s->work ? &s->work->services.comboTips : nullptr;
}

// The list is subclassed only when its tooltip table could be created; otherwise it works without
// the tips.
void SetUpItemTips(HWND dialog, const DialogState *s) {
  if (s->page) {
    if (ComboTip_CreateTable(s->page, dialog, 1)) ComboTip_Subclass(s->page, dialog, kList);
  } else if (s->work && ComboTip_CreateTableDlg(&s->work->services.comboTips, 1)) {
    ComboTip_SubclassWork(s->work, dialog, kList);
  }
}

void CloseItemTip(const DialogState *s) {
  ComboTipTable *table = ItemTipTable(s);
  if (table && table->hTooltip) {
    DestroyWindow(table->hTooltip);
    // Clearing the handle keeps a second call from destroying the same window again.
    table->hTooltip = nullptr;
  }
}

// Builds the dialog for either a page or a popup. The order matters: the server entries are read
// before the list is filled from them, the backup is taken before the stored choice is corrected,
// and `passTyped` is reset after the password edit has been set.
BOOL OnInit(HWND dialog, LPARAM parameter) {
  auto state = std::make_unique<DialogState>();
  DialogState *s = state.get();
  static_cast<AuthTarget &>(*s) = AuthTarget_FromParameter(dialog, parameter);
  // A popup keeps its work area as its parameter.
  SetWindowLongPtrW(dialog, DWLP_USER, s->popup ? reinterpret_cast<LONG_PTR>(s->work) : parameter);
  // From here on the property owns the state, and WM_NCDESTROY frees it even when the next test
  // ends the dialog at once.
  SetPropW(dialog, u"VxAuthServerDlg", state.release());
  if (!s->dev || !s->devOption) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  s->servers = ServerList(s->com);
  if (ModelContext *ctx = Ctx_Current()) {
    if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0)) Dlg_SetControlTexts(dialog, shared);
    if (ControlTextRecord *own = Ctx_ControlTexts(ctx, CT_Dlg_AuthenticationSVSetting)) {
      Dlg_SetControlTextsForPage(dialog, own, kTemplateId, s->page);
      Dlg_SetDialogTexts(dialog, own);
    }
  }
  HWND tooltip = StopIcon_CreateToolWnd(dialog);
  if (s->page) Page_DoConstraints(0, dialog, tooltip, 0, -1, nullptr);
  TBLimit_SetEditLimit(dialog, nullptr, kTree, kTreeChars);
  TBLimit_SetEditLimit(dialog, nullptr, kCode, kCodeChars);
  TBLimit_SetEditLimit(dialog, nullptr, kCodePass, kCodePassChars);
  // Copied before the server choice is corrected below, so Cancel brings back the value as it was
  // stored.
  s->backup = std::make_unique<OEMDEV>(*s->dev);
  SendDlgItemMessageW(dialog, kList, CB_RESETCONTENT, 0, 0);
  for (const ServerEntry &e : s->servers) {
    if (e.value == 21 && !Server21Offered()) continue;
    // A device name can reach 49 units with its asterisk; cut to 47 it fits the 49-unit buffer of
    // DrawServerItem.
    const std::u16string text = e.text.substr(0, 47);
    const LRESULT at = SendDlgItemMessageW(dialog, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The value travels as item data, because the item's position says nothing certain about it. A
    // negative result means that nothing was added.
    if (at >= 0) SendDlgItemMessageW(dialog, kList, CB_SETITEMDATA, static_cast<WPARAM>(at), e.value);
  }
  s->dev->nUserServerSetting = static_cast<SHORT>(
      AuthServerDlg_ValidServerSetting(s->devOption, s->dev->nUserType, UseEngineValue(s), s->dev->nUserServerSetting));
  SelectValue(dialog, s->dev->nUserServerSetting);
  // One zeroed unit more than is copied ends the text, since a field filled to its last character
  // has no terminator of its own.
  WCHAR tree[81] = {}, code[9] = {};
  std::memcpy(tree, s->dev->szTreeDomainNameW, sizeof tree - sizeof(WCHAR));
  std::memcpy(code, s->dev->szExpenseCodeW, sizeof code - sizeof(WCHAR));
  SetDlgItemTextW(dialog, kTree, tree);
  SetDlgItemTextW(dialog, kCode, code);
  SetDlgItemTextW(dialog, kCodePass, u"");
  // Setting the edit's text sends the same notifications as typing and so raises the flag. Without
  // this reset, OK would treat the blank edit as a new password.
  s->passTyped = false;
  UpdateStates(dialog, s);
  const CmnDevCap *cap = Cap();
  // Each row is a label and its edit, whose id is one higher, so the label's id is enough to hide
  // both.
  const std::pair<int32_t, int> rows[] = {{cap ? cap->bCapTreeDomainName : 0, 2181},
                                          {cap ? cap->bCapExpenseCode : 0, 2183},
                                          {cap ? cap->bCapExpenseCodePassword : 0, 2185}};
  for (auto [shown, label] : rows)
    if (!shown) {
      Dlg_ShowItem(dialog, label, 0);
      Dlg_ShowItem(dialog, label + 1, 0);
    }
  SetUpItemTips(dialog, s);
  return FALSE;
}

// Checks the limits, then enciphers, and only then writes. A failure on the way returns with the
// dialog open and the private part untouched by this call.
void OnOk(HWND dialog, DialogState *s) {
  if (!TBLimit_CheckCtrl(dialog, nullptr, kTree, 0, 0, 0, kTreeChars) ||
      !TBLimit_CheckCtrl(dialog, nullptr, kCode, 0, 0, 0, kCodeChars) ||
      !TBLimit_CheckCtrl(dialog, nullptr, kCodePass, 0, 0, 0, kCodePassChars))
    return;
  OEMDEV *dev = s->dev;
  std::u16string pass = ItemText(dialog, kCodePass, kCodePassReadChars);
  BYTE cipher[kCodePassBuffer] = {};
  int32_t n = 0;
  // A touched edit counts even when it was left empty; only an untouched blank one keeps the
  // stored password.
  const bool writePass = s->passTyped || !pass.empty();
  if (writePass) {
    // The enciphered password must fit its field: one that does not keeps
    // the dialog open instead of being stored empty.
    const DWORD bytes = static_cast<DWORD>(std::min<size_t>(pass.size() * 2, kCodePassBuffer));
    std::memcpy(cipher, pass.data(), bytes);
    // Enciphers in place: the buffer goes in with `bytes` of plain text and comes back with n
    // bytes of cipher. Eight typed characters go in as 16 bytes.
    n = Cipher_EncryptPasswordBinary(s->printer, cipher, sizeof cipher, bytes);
    Cipher_Wipe(pass.data(), pass.size() * 2);
    // Accepts 1 to 146 bytes, so the cipher has to fit the field whole.
    if (n <= 0 || n > static_cast<int32_t>(kCodePassField)) {
      Cipher_Wipe(cipher, sizeof cipher);
      ModelContext *ctx = Ctx_Current();
      const WCHAR *caption = ctx ? Rlva_MessageTextByNumber(ctx, 8) : nullptr;
      WCHAR text[kTextBlockEntryUnits];
      MsgText_Load(kMsgPassNotStored, text, kTextBlockEntryUnits);
      MessageBoxW(dialog, text, caption ? caption : u"", MB_ICONEXCLAMATION | MB_OK);
      return;
    }
  }
  dev->nUserServerSetting = static_cast<SHORT>(SelectedValue(dialog, dev->nUserServerSetting));
  const std::u16string tree = ItemText(dialog, kTree, kTreeChars), code = ItemText(dialog, kCode, kCodeChars);
  // Cleared first so that a shorter text leaves no tail of the old one. A text of full length
  // fills the field and is stored without a terminator, which OnInit allows for.
  std::memset(dev->szTreeDomainNameW, 0, sizeof dev->szTreeDomainNameW);
  std::memcpy(dev->szTreeDomainNameW, tree.data(), tree.size() * 2);
  std::memset(dev->szExpenseCodeW, 0, sizeof dev->szExpenseCodeW);
  std::memcpy(dev->szExpenseCodeW, code.data(), code.size() * 2);
  if (writePass) {
    std::memcpy(dev->byExpenseCodePass, cipher, sizeof dev->byExpenseCodePass);
    // The length is kept beside the bytes because a cipher may contain zeros and cannot be
    // measured by looking for its end.
    dev->wExpenseCodePassLen = static_cast<WORD>(n);
  }
  Cipher_Wipe(cipher, sizeof cipher);
  EndDialog(dialog, IDOK);
}

// On a page the choice is written at once, so that the constraint engine judges the new value; a
// refusal puts back both the field and the list.
void OnServerChange(HWND dialog, DialogState *s) {
  if (!s->page) return;  // the popup reads the choice at OK
  const SHORT old = s->dev->nUserServerSetting;
  s->dev->nUserServerSetting = static_cast<SHORT>(SelectedValue(dialog, old));
  const unsigned r = Page_DoConstraints(0, dialog, nullptr, kList, -1, nullptr);
  if (r == kCstDeclined || r == kCstRefused) {
    s->dev->nUserServerSetting = old;
    SelectValue(dialog, old);
  }
}

}  // namespace

// A choice survives only for user kind 1 in a mode where a general server checks the identity;
// anything else becomes 1. OnInit applies it to the stored value before selecting it.
int AuthServerDlg_ValidServerSetting(const DevOption *d, int userType, int authUseEngine, int value) {
  const CmnDevCap *cap = Cap();
  if (!cap || userType != 1) return 1;
  // This engine type accepts 1 to 21 in either general-server mode, without looking at the user's
  // engine choice.
  if (cap->bCapUserAuthentic_UseEngine && cap->nCapUserAuthentic_UseEngineType == 0) {
    const bool server = Option(d, "DevUserAuthentic_GeneralSV") || Option(d, "DevUserAuthentic_EngineandGSV");
    return server && value >= 1 && value <= 21 ? value : 1;
  }
  // Here 1 stands for the engine, 2 for a general server and 3 for an external one; 0 means that
  // no mode matched.
  int kind = 0;
  if (cap->bCapUserAuthentic_UseEngine && cap->nCapUserAuthentic_UseEngineType == 2) {
    // In the combined modes the user's choice decides. With engine and general server, a value of
    // 5 stays 5 when authUseEngine is 0 and becomes 1 when it is set.
    if (Option(d, "DevUserAuthentic_EngineandGSV")) kind = authUseEngine ? 1 : 2;
    if (Option(d, "DevUserAuthentic_EngineandISV")) kind = authUseEngine ? 1 : 3;
  }
  if (Option(d, "DevUserAuthentic_Engin")) kind = 1;
  if (Option(d, "DevUserAuthentic_GeneralSV")) kind = 2;
  if (Option(d, "DevUserAuthentic_InterSV")) kind = 3;
  // Only kind 2 keeps the value, and the range ends at 20 here, so 21 becomes 1.
  return kind == 2 && value >= 1 && value <= 20 ? value : 1;
}

// An item of the server list: the background by its state, the entry's
// icon and its text; the focus rectangle when the item holds the focus.
void DrawServerItem(const DialogState *s, const DRAWITEMSTRUCT *item) {
  // An item id of -1 means that there is no item to draw, so only the focus is shown.
  if (item->itemID == static_cast<UINT>(-1)) {
    DrawFocusRect(item->hDC, &item->rcItem);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    WCHAR text[49] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is checked first: up to 48 units fit with
    // the terminator, and a longer text is drawn blank.
    if (SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0) < 49)
      SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    uint32_t icon = 0;
    // The state may still be missing when the list is drawn; the item then gets no icon.
    if (s)
      for (const ServerEntry &e : s->servers)
        if (static_cast<ULONG_PTR>(e.value) == item->itemData) icon = e.icon;
    Cmn_DrawIconText(item, static_cast<int>(icon), text);
  }
  // DrawFocusRect inverts pixels, so a second call on the same rectangle removes it. A focus
  // change therefore toggles it, and a full redraw, which has painted over it, needs it drawn
  // again.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
    DrawFocusRect(item->hDC, &item->rcItem);
}

INT_PTR CALLBACK AuthServerSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR early = FALSE;
  // Common handling of the sign-in dialogs comes first; a message it settles ends here with the
  // result in `early`.
  if (AuthDialog_PreDispatch(kTemplateId, dialog, message, wParam, lParam, kHelp, &early)) return early;
  DialogState *s = State(dialog);
  switch (message) {
    case WM_INITDIALOG: return OnInit(dialog, lParam);
    case WM_COMMAND: {
      if (!s || !s->dev) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // Has to stand before the EN_UPDATE branch, which returns and would otherwise leave a typed
      // password unnoticed.
      if (id == kCodePass && (code == EN_CHANGE || code == EN_UPDATE)) s->passTyped = true;
      if (code == EN_UPDATE && (id == kTree || id == kCode || id == kCodePass)) {
        TBLimit_CheckNumberCtrl(dialog, nullptr, id, 0, 0, 0, id == kTree ? kTreeChars : kCodeChars);
        return TRUE;
      }
      switch (id) {
        case kList:
          if (code == CBN_SELENDOK) OnServerChange(dialog, s);
          // The tip belongs to the dropped list, so it goes when the list closes, whether or not a
          // choice was made.
          if (code == CBN_CLOSEUP) CloseItemTip(s);
          return TRUE;
        case IDOK: OnOk(dialog, s); return TRUE;
        case IDCANCEL:
          // The backup is missing when OnInit gave up early; otherwise the whole private part is
          // put back, not just the fields shown.
          if (s->backup) *s->dev = *s->backup;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case 9:
          if (!(s->printer && ClipTest_IsEnabled(s->printer))) Help_Show(dialog, HELP_CONTEXT, 13200);
          return TRUE;
      }
      return FALSE;
    }
    case WM_MEASUREITEM: {
      auto *measure = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!measure || measure->CtlID != static_cast<UINT>(kList)) return FALSE;
      // Heights below 21 are set to 16 and larger ones stay. The state is not used, since an
      // owner-drawn combo box can ask for its height before WM_INITDIALOG.
      if (measure->itemHeight < 21) measure->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item || item->CtlID != static_cast<UINT>(kList)) return FALSE;
      DrawServerItem(s, item);
      return TRUE;
    }
    // Child windows still exist at WM_DESTROY but are gone by WM_NCDESTROY, so the list is
    // released here and the state freed there.
    case WM_DESTROY:
      // The list gets its own procedure back before it goes.
      if (s) ComboTip_ReleaseTableDlg(ItemTipTable(s), dialog);
      return FALSE;
    case WM_NCDESTROY:
      if (s) {
        RemovePropW(dialog, u"VxAuthServerDlg");
        // The backup is a full copy of the private part, the enciphered password included, so it
        // is wiped before its memory is given back.
        if (s->backup) Cipher_Wipe(s->backup.get(), sizeof(OEMDEV));
        delete s;
      }
      return FALSE;
  }
  return FALSE;
}
