// The middle-server sign-in dialog: opening, filling the values from the
// working record, the checks of OK and Verify, collecting the answers back
// into the record, Cancel, the hint panel and the stop icon of a device that
// refuses public users.  Verify hands the entered values to the login check
// in memory: "InterimUITmp" is written only at OK.
#include "auth/interim_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "auth/auth_popups.h"
#include "auth/auth_target.h"
#include "auth/interim_template.h"
#include "cipher/cipher_keys.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/auth/user_login.h"
#include "devcom/caches/control_info.h"
#include "dialog_helpers/dialog_helpers.h"
#include "hint_panel/hint_panel.h"
#include "middle_server/middle_server.h"
#include "page_framework/msg_box.h"
#include "sheet/sheet.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

constexpr int kMsgCaption = 1, kMsgWarnCaption = 7, kMsgInvalidEntry = 432, kMsgPublicOnly = 439, kMsgNoForm = 444;
constexpr int kMsgTooManyItems = 622, kMsgNoAnswers = 623;
constexpr int kTextLimit = 64;
constexpr int kZoneDroppedHeight = 240;       // pixels
constexpr int kSelectionRowDropped = 100;     // pixels for each listed choice
constexpr int kSelectionMostDroppedRows = 5;

// The height of a drop-down list's box and its dropped list together; the
// box keeps its place, width and own height.
void SetDroppedHeight(HWND list, int height) {
  // Only the width is taken from this rectangle, so its screen coordinates need no conversion;
  // SWP_NOMOVE makes the zero position meaningless.
  RECT r{};
  GetWindowRect(list, &r);
  SetWindowPos(list, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int DeviceListReader(HANDLE printer, MidSrvItemList* list) {
  return CtrlInfo_Read(printer, reinterpret_cast<uint8_t*>(list));
}
// Every read of the item list goes through this pointer. InterimDialog_SetItemListReader replaces
// it, and a null reader there brings this default back.
InterimItemListReader g_readList = DeviceListReader;

// Null without a current context or without capabilities in it, so each user of the result tests
// it first.
const CmnDevCap* Cap() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
const DeviceOptionEntry* Table() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
}
const WCHAR* Vendor() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->vendorKeyName : u"";
}
bool Option(const DevOption* d, const char* feature, const char* value) {
  return d && IsDeviceOptionValue(d, feature, value) != 0;
}

std::u16string MessageText(int id) {
  WCHAR text[300] = {};
  MsgText_Load(id, text, 300);
  return text;
}

void ShowMessage(HWND owner, int caption, int text, UINT type) {
  MessageBoxW(owner, MessageText(text).c_str(), MessageText(caption).c_str(), type);
}

std::u16string FromUtf8(const char* text) { return MidSrv_FromUtf8(text, 401); }
std::string ToUtf8(const std::u16string& text) {
  if (text.empty()) return {};
  // With -1 as the length, n includes the terminator, so 1 means no text, and the last resize
  // drops the terminator the second call wrote. Example: a single u-umlaut gives n = 3 and a
  // result of 2 bytes.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}
// The text's bytes in the ANSI code page; false when it cannot be had.
bool ToAnsi(const std::u16string& text, std::string* out) {
  out->clear();
  if (text.empty()) return true;
  // `lost` is set when a character has no counterpart in the code page and a default character
  // would replace it. Such text is refused, so the length and character checks never run on
  // altered text.
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, &lost);
  if (n <= 0 || lost) return false;
  out->assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out->data(), n, nullptr, nullptr);
  out->resize(static_cast<size_t>(n - 1));
  return true;
}

std::u16string ItemText(HWND dialog, int id) {
  WCHAR text[261] = {};
  GetDlgItemTextW(dialog, id, text, 261);
  return text;
}

// OnInitDialog stores this pointer, so it is null for messages that arrive before WM_INITDIALOG;
// MidSrvAuthDlg_Proc leaves those unhandled.
MidSrvAuthParam* Param(HWND dialog) { return reinterpret_cast<MidSrvAuthParam*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Entry state 3 demands an answer. State 1 is optional, 2 is hidden and 4 is shown greyed, as
// ApplyItemStates and the checks below treat them.
bool Required(const MidSrvItemDesc* d) { return d->item->byEntryState == 3; }
bool Simple(const MidSrvAuthParam* p) { return Auth_IsSimpleAuthEnabled(p->devOption) != 0; }
bool NoPassword(const MidSrvAuthParam* p) { return Auth_IsNoPasswordMode(p->printer) != 0; }
bool PublicChecked(HWND dialog) { return IsDlgButtonChecked(dialog, kInterimPublicUser) == BST_CHECKED; }
bool ListEmpty(const MidSrvAuthParam* p) { return !p->descs; }

// Looks label texts up by key in the current context, for the layout code and for the "not set"
// entry of the time zone list. A missing context or an unknown key gives an empty text.
struct Labels : InterimLabelSource {
  std::u16string Label(int key) const override {
    const ModelContext* ctx = Ctx_Current();
    ControlTextRecord* table = ctx ? Ctx_ControlTexts(const_cast<ModelContext*>(ctx), CT_Dlg_InterimAuthenticSetting_Datc)
                                   : nullptr;
    const ControlTextRecord* r = CtlText_ReadById(table, key);
    if (!r) return {};
    char16_t text[65] = {};
    std::memcpy(text, r->text, sizeof r->text);
    return text;
  }
};

// ---- Values of the working record.
const InterimField& TextField(int kind) {
  // Yes/no choices share the number field: Collect stores "1" for the first button and "0" for the
  // second.
  return kind == kMidSrvNumber || kind == kMidSrvChoice ? kInterimNumber
         : kind == kMidSrvSelection                    ? kInterimSelection
                                                       : kInterimText;
}

// Returns one value of a slot as text. The stack copy is wiped before the return because it may
// hold a password.
std::string SlotText(const MidSrvAuthParam* p, const MiddleServerAuthItem* slot, const InterimField& f) {
  char text[402] = {};
  MidSrv_GetValue(p->printer, slot, f, text, sizeof text);
  std::string out(text);
  Cipher_Wipe(text, sizeof text);
  return out;
}

// True when a stored value must not be put back into its box: a dialog without a sheet, input
// style 2, entry state 1 or 3 and display mode 1 or 3. Example: style 2, state 3, mode 1 is held
// back in a dialog without a sheet, but filled in when the dialog opens from a page.
bool MaskedRule(const MidSrvAuthParam* p, const MidSrvItemDesc* d, uint8_t style) {
  const MidSrvItem& i = *d->item;
  return p->noSheet && style == 2 && (i.byEntryState == 1 || i.byEntryState == 3) &&
         (i.byDisplayMode == 1 || i.byDisplayMode == 3);
}

// Kinds without an input style of their own count as style 1, which MaskedRule never holds back.
uint8_t InputStyle(const MidSrvItemDesc* d) {
  return d->kind == kMidSrvNumber ? d->item->number.byInputStyle
         : d->kind == kMidSrvText ? d->item->text.byInputStyle
                                  : 1;
}

// Kinds 9 and 10 keep their limits in structures of their own; null sends the three readers below
// to item->text. Call those readers for text kinds only, since any other kind also ends up at
// item->text.
const MidSrvTextValue2* Text2(const MidSrvItemDesc* d) {
  return d->kind == kMidSrvText9 ? &d->item->text9 : d->kind == kMidSrvText10 ? &d->item->text10 : nullptr;
}
uint8_t MinLength(const MidSrvItemDesc* d) { return Text2(d) ? Text2(d)->byMinLength : d->item->text.byMinLength; }
uint8_t MaxLength(const MidSrvItemDesc* d) { return Text2(d) ? Text2(d)->byMaxLength : d->item->text.byMaxLength; }
uint8_t CharClass(const MidSrvItemDesc* d) { return Text2(d) ? Text2(d)->byCharClass : d->item->text.byCharClass; }

// Accepts 0x20 to 0x7E, so a space passes. An empty string fails, which is why CheckText deals
// with empty answers before it gets here.
bool PrintableAscii(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}
bool Alphanumeric(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// The logon name when it fits the item's own limits and character class.
bool LoginNameFits(const MidSrvItemDesc* d, const std::u16string& name) {
  std::string ansi;
  if (!ToAnsi(name, &ansi)) return false;
  // Lengths are counted in ANSI bytes, so a double-byte character counts as two. A maximum of 0
  // means no upper limit. Example: with limits 4 and 8, "user" fits and "abc" does not.
  const size_t minimum = MinLength(d), maximum = MaxLength(d);
  if (ansi.size() < minimum || (maximum && ansi.size() > maximum)) return false;
  if (CharClass(d) == 2) return PrintableAscii(ansi);
  if (CharClass(d) == 3) return Alphanumeric(ansi);
  return true;
}

std::u16string LogonName() {
  WCHAR name[261] = {};
  DWORD size = 261;
  if (!GetUserNameW(name, &size)) return {};
  name[260] = 0;
  return name;
}

// The text a text item shows, by the logon-name rules.
std::u16string TextShown(MidSrvAuthParam* p, MidSrvItemDesc* d, const std::u16string& stored) {
  // Tries the Windows logon name first, for a login name item, then an empty password for a
  // password item in simple or no-password mode, and last the stored value. The first two also set
  // autoFilled, which ApplyItemStates reads to lock the box.
  const CmnDevCap* cap = Cap();
  const bool useLogin = cap && cap->bCapUseDefaultLoginUserName;
  const bool disregard = cap && cap->bCapUseDefaultLoginDisregardValue;
  const bool simple = Simple(p), noPass = NoPassword(p);
  const bool oneOne = cap && cap->bCapUserAuthentic_NoPassWord && cap->nCapUserAuthentic_NoPassWordType == 1;
  const bool login = MidSrv_IsLoginNameItem(d);
  // A logon name shown merely because nothing was stored gets 0 here when both modes are off, so
  // the user can still change it.
  auto mark = [&] { d->autoFilled = simple || noPass ? 1 : 0; };
  if (useLogin && login) {
    const std::u16string name = LogonName();
    // Example: with a stored "anna", no disregard flag and both modes off, the stored name stays;
    // with simple mode on, the logon name takes its place.
    const bool rule = stored.empty() || disregard || (oneOne && noPass) || simple;
    // A logon name that breaks the item's limits is not shortened to fit; the code goes on as if
    // no rule had applied.
    if (rule && !name.empty() && LoginNameFits(d, name)) {
      mark();
      return name;
    }
  }
  if (MidSrv_IsPasswordItem(d) && (simple || noPass)) {
    mark();
    return {};
  }
  return stored;
}

void FillValues(HWND dialog, MidSrvAuthParam* p) {
  // Runs once, after the layout has placed the controls. Slots are looked up by item and not by
  // position, so the stored answers need not follow the order of the form. Without a slot a
  // control gets its default.
  ModelContext* ctx = Ctx_Current();
  if (ControlTextRecord* own = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_InterimAuthenticSetting_188) : nullptr) {
    Dlg_SetControlTexts(dialog, own);
    Dlg_SetDialogTexts(dialog, own);
  }
  // User type 0 is the public user and 1 a user who signs in; Collect writes the same two values
  // back.
  CheckDlgButton(dialog, kInterimPublicUser, p->dev->nMidSrvUserType == 0 ? BST_CHECKED : BST_UNCHECKED);
  const Labels labels;
  const auto* zones = ctx ? static_cast<const OptionTextRecord*>(Ctx_List(ctx, BL_TimeZoneList)) : nullptr;
  const auto* none = ctx ? static_cast<const OptionTextRecord*>(Ctx_List(ctx, BL_InterimSSCList)) : nullptr;
  for (MidSrvItemDesc* d = p->descs; d; d = d->next) {
    MiddleServerAuthItem* slot = MidSrv_FindStoredItem(d->item, p->record);
    switch (d->kind) {
      case kMidSrvText:
      case kMidSrvText9:
      case kMidSrvText10: {
        SendDlgItemMessageW(dialog, d->inputId, EM_LIMITTEXT, kTextLimit, 0);
        // A password item in simple or no-password mode is not held back although the rule fits:
        // it has to reach TextShown, which empties it and marks it as auto-filled.
        const bool masked = d->kind == kMidSrvText && MaskedRule(p, d, InputStyle(d)) &&
                            !(MidSrv_IsPasswordItem(d) && (Simple(p) || NoPassword(p)));
        if (masked) break;
        const std::u16string stored = slot ? FromUtf8(SlotText(p, slot, kInterimText).c_str()) : u"";
        SetDlgItemTextW(dialog, d->inputId, TextShown(p, d, stored).c_str());
        break;
      }
      case kMidSrvNumber:
        // 11 characters hold the longest 32-bit number, -2147483648.
        SendDlgItemMessageW(dialog, d->inputId, EM_LIMITTEXT, 11, 0);
        if (slot && !MaskedRule(p, d, InputStyle(d)))
          SetDlgItemTextW(dialog, d->inputId, FromUtf8(SlotText(p, slot, kInterimNumber).c_str()).c_str());
        break;
      case kMidSrvChoice: {
        // The two buttons have neighbouring ids. Everything but a stored "0", a missing slot
        // included, selects the first.
        const bool first = !slot || SlotText(p, slot, kInterimNumber) != "0";
        CheckDlgButton(dialog, d->inputId, first ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, d->inputId + 1, first ? BST_UNCHECKED : BST_CHECKED);
        break;
      }
      case kMidSrvDate: {
        // Parts 0 to 4 are year, month, day, hour and minute, in the edit boxes from inputId on;
        // part 5 is the time zone list. `present` tells which of them this date type has.
        bool present[6];
        MidSrv_DateParts(static_cast<const MidSrvDateValue*>(d->value)->byDateType, present);
        for (int part = 0; part < 5; ++part) {
          if (!present[part]) continue;
          SendDlgItemMessageW(dialog, d->inputId + part, EM_LIMITTEXT, part == 0 ? 4 : 2, 0);
          if (slot) SetDlgItemTextW(dialog, d->inputId + part, FromUtf8(SlotText(p, slot, kInterimDate[part]).c_str()).c_str());
        }
        HWND zone = GetDlgItem(dialog, d->inputId + 5);
        // -1 means that no zone is set and is also the value of the list's "not set" entry, so a
        // date without an answer selects that entry where the list has one.
        const int32_t packed =
            slot ? MidSrv_PackedZone(SlotText(p, slot, kInterimDate[5]).c_str(), SlotText(p, slot, kInterimDate[6]).c_str())
                 : -1;
        // The records lie one behind the other, each giving its own size in bytes. A size of 0 or
        // an empty keyword ends the list; the size test also keeps the loop from standing still.
        for (const OptionTextRecord* z = zones; z && z->head.size && z->head.keyword[0];
             z = reinterpret_cast<const OptionTextRecord*>(reinterpret_cast<const BYTE*>(z) + z->head.size)) {
          const std::u16string text = z->head.value == -1 ? labels.Label(9) : std::u16string(z->text);
          const LRESULT at = SendMessageW(zone, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
          // The packed zone travels as item data: Selected hands it back, and Collect splits it
          // into hours and minutes.
          SendMessageW(zone, CB_SETITEMDATA, at, static_cast<LPARAM>(static_cast<int32_t>(z->head.value)));
          if (z->head.value == packed) SendMessageW(zone, CB_SETCURSEL, at, 0);
        }
        SetDroppedHeight(zone, kZoneDroppedHeight);
        break;
      }
      case kMidSrvFixedText:
        if (slot) SetDlgItemTextW(dialog, d->inputId, FromUtf8(SlotText(p, slot, kInterimText).c_str()).c_str());
        break;
      case kMidSrvSelection: {
        HWND list = GetDlgItem(dialog, d->inputId);
        const std::string key = slot ? SlotText(p, slot, kInterimSelection) : "";
        int32_t found = 1;
        // The offset counts from the start of the slot, and memcpy reads the number without
        // relying on alignment. Without a slot `found` stays 1, so no "none" entry is offered.
        if (slot) std::memcpy(&found, reinterpret_cast<const BYTE*>(slot) + kInterimDefaultFound, 4);
        int noneAt = -1, chosen = -1;
        if (slot && !found && none && none->head.size) {
          noneAt = static_cast<int>(SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none->text)));
          // Item data 0 marks the "none" entry, because real entries carry a pointer.
          // CheckSelections therefore refuses it for a required item, and Collect stores no key
          // for it.
          SendMessageW(list, CB_SETITEMDATA, noneAt, 0);
        }
        const auto& s = *static_cast<const MidSrvSelectionValue*>(d->value);
        // The count comes from the form, so it is capped before it indexes the entries.
        const int count = std::min<int>(s.byCount, kMidSrvMaxChoices);
        for (int i = 0; i < count; ++i) {
          const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0,
                                          reinterpret_cast<LPARAM>(FromUtf8(s.entries[i].szLabel).c_str()));
          // The item data points at the entry itself, so the descriptors and the list they are
          // built from must outlive the dialog. Run frees the descriptors only after the dialog
          // has closed.
          SendMessageW(list, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(&s.entries[i]));
          if (slot && std::strncmp(s.entries[i].szKey, key.c_str(), 32) == 0 && chosen < 0) chosen = static_cast<int>(at);
        }
        // A key the form no longer offers falls back to the "none" entry; if that was not added
        // either, the list starts without a selection.
        if (chosen < 0) chosen = noneAt;
        if (chosen >= 0) SendMessageW(list, CB_SETCURSEL, chosen, 0);
        const int added = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        // Example: two entries give 200 pixels; eight are capped at five rows and give 500.
        SetDroppedHeight(list, std::min(added, kSelectionMostDroppedRows) * kSelectionRowDropped);
        break;
      }
      default: break;
    }
  }
}

// The controls of an item, for its state.
void ItemControls(const MidSrvItemDesc* d, void (*each)(HWND, int, int, bool), HWND dialog, int state, bool disable) {
  // Hands each control id the item's kind owns to `each`. `each` is a plain function pointer whose
  // lambda cannot capture anything, so the dialog, state and flag are passed along with every id.
  switch (d->kind) {
    case 1: case 2: case 6: case 9: case 10:
      each(dialog, d->inputId, state, disable);
      each(dialog, d->labelId, state, disable);
      break;
    case 3:
      each(dialog, d->inputId, state, disable);
      each(dialog, d->inputId + 1, state, disable);
      each(dialog, d->frameId, state, disable);
      break;
    case 4: {
      bool present[6];
      MidSrv_DateParts(static_cast<const MidSrvDateValue*>(d->value)->byDateType, present);
      for (int part = 0; part < 6; ++part)
        if (present[part]) {
          each(dialog, d->inputId + part, state, disable);
          each(dialog, d->labelId + part, state, disable);
        }
      // Labels 6 to 8 are extra ones that belong to parts 1, 2 and 4, so they appear only together
      // with those parts.
      if (present[1]) each(dialog, d->labelId + 6, state, disable);
      if (present[2]) each(dialog, d->labelId + 7, state, disable);
      if (present[4]) each(dialog, d->labelId + 8, state, disable);
      each(dialog, d->frameId, state, disable);
      break;
    }
    case 5: each(dialog, d->inputId, state, disable); break;
    default: break;
  }
}

void ApplyItemStates(HWND dialog, MidSrvAuthParam* p, bool isPublic) {
  const CmnDevCap* cap = Cap();
  for (const MidSrvItemDesc* d = p->descs; d; d = d->next) {
    // Display mode 2 wins over the entry state. Example: mode 2 with entry state 3 gives state 2,
    // so the item is hidden and disabled although it asks for an answer.
    const int state = d->item->byDisplayMode == 2 ? 2 : d->item->byEntryState;
    ItemControls(
        d,
        [](HWND dlg, int id, int st, bool disable) {
          HWND c = GetDlgItem(dlg, id);
          if (!c) return;
          if (st == 2) {
            ShowWindow(c, SW_HIDE);
            EnableWindow(c, FALSE);
            return;
          }
          ShowWindow(c, SW_SHOW);
          EnableWindow(c, disable || st == 4 ? FALSE : TRUE);
        },
        dialog, state, isPublic);
    // An auto-filled sign-in item stays as the system filled it.
    const bool oneOne = cap && cap->bCapUserAuthentic_NoPassWord && cap->nCapUserAuthentic_NoPassWordType == 1;
    // Where no-password type 1 exists, that mode alone decides about the lock; elsewhere simple
    // mode does. Example: on such a device with simple mode on but no-password mode off, the
    // auto-filled name stays editable.
    const bool lock = oneOne ? NoPassword(p) : Simple(p);
    // This has to follow ItemControls, which enables the box again each time the public user mark
    // is taken off.
    if (d->autoFilled && lock) EnableWindow(GetDlgItem(dialog, d->inputId), FALSE);
  }
}

void UpdateButtons(HWND dialog, MidSrvAuthParam* p) {
  const bool refused = Option(p->devOption, "DevPublicUser", "DevPublicUserAccess_NG");
  // When the form could not be read there is nothing to sign in with, so the public user mark must
  // not be taken off. A device that refuses public users locks the check box as well.
  if ((ListEmpty(p) && p->fallback) || refused) Dlg_EnableItem(dialog, kInterimPublicUser, 0);
  const CmnDevCap* cap = Cap();
  if (cap && cap->bCapAuthenticationVerify) {
    const auto* com = static_cast<const RlvaComObject*>(p->work ? p->work->pRlvaCom : nullptr);
    // Verify needs a configuration already fetched from the device, user authentication or account
    // track switched on, and no-password mode off. A model without the verify capability does not
    // show the button at all.
    const bool cached = RlvaCom_HasConfiguration(com);
    const bool device = Auth_GetUserAuthMode(p->devOption, Table()) != 0 || UserAuthDlg_IsAccountTrackOn(p->devOption);
    Dlg_EnableItem(dialog, kInterimVerify, cached && device && !NoPassword(p));
  } else {
    Dlg_ShowItem(dialog, kInterimVerify, 0);
  }
  // OK is enabled whatever has been typed; the values are checked when it is pressed.
  Dlg_EnableItem(dialog, IDOK, 1);
}

void ShowInputError(HWND dialog, const MidSrvItemDesc* d, int focus) {
  // The focus moves before the message box opens, so that the user is back at the refused control
  // once it closes. `focus` 0 leaves it where it is.
  if (focus) SetFocus(GetDlgItem(dialog, focus));
  std::u16string text = MessageText(kMsgInvalidEntry);
  if (d) text += u"\n[" + MidSrv_ItemLabel(d) + u"]";
  MessageBoxW(dialog, text.c_str(), MessageText(kMsgCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// A number text: optional "-" and 1 to 11 characters of digits.
bool NumberText(const std::u16string& t, long long* value) {
  if (t.empty() || t.size() > 11) return false;
  size_t i = t[0] == u'-' ? 1 : 0;
  if (i == t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return false;
    v = v * 10 + (t[i] - u'0');
  }
  if (t[0] == u'-') v = -v;
  // At most 11 characters cannot overflow a long long, so the range can be tested at the end.
  // Example: "2147483648" consists of digits but fails here, while "-2147483648" passes.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *value = v;
  return true;
}

bool DatePartValid(int part, const std::u16string& t) {
  // One column for each part: year, month, day, hour, minute. Example: for part 1, "7", "07" and
  // "12" pass, while "0", "13" and "007" fail.
  static const int kMax[5] = {9999, 12, 31, 23, 59}, kMin[5] = {0, 1, 1, 0, 0}, kChars[5] = {4, 2, 2, 2, 2};
  if (t.empty() || t.size() > static_cast<size_t>(kChars[part])) return false;
  long v = 0;
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  return v >= kMin[part] && v <= kMax[part];
}

bool CheckText(MidSrvAuthParam* p, const MidSrvItemDesc* d, const std::u16string& text) {
  std::string ansi;
  // Text that the ANSI code page cannot hold fails before any other test, even for an optional
  // item.
  if (!ToAnsi(text, &ansi)) return false;
  if (!Required(d) && ansi.empty()) return true;
  // A required text may stay empty only in simple or no-password mode, where TextShown itself may
  // have emptied the box.
  if (ansi.empty()) return Simple(p) || NoPassword(p);
  // Sizes are ANSI bytes, as in LoginNameFits. Example: with character class 3 and minimum 4,
  // "user1" passes, while "user 1" fails on its space.
  const size_t minimum = std::max<size_t>(MinLength(d), 1);
  if (ansi.size() < minimum || ansi.size() > static_cast<size_t>(kTextLimit)) return false;
  if (CharClass(d) == 2) return PrintableAscii(ansi);
  if (CharClass(d) == 3) return Alphanumeric(ansi);
  return true;
}

bool CheckNumber(const MidSrvItemDesc* d, const std::u16string& text) {
  if (!Required(d) && text.empty()) return true;
  long long v = 0;
  if (!NumberText(text, &v)) return false;
  const auto& n = d->item->number;
  // The limits count only when the minimum lies below the maximum; 0 and 0, for example, accept
  // any 32-bit number. With 1 and 99, an entry of 100 is refused.
  return !(n.nMin < n.nMax) || (v >= n.nMin && v <= n.nMax);
}

bool Skipped(const MidSrvItemDesc* d) {
  // Items that are hidden or greyed cannot be corrected by the user, so their values must not hold
  // up OK.
  return d->item->byDisplayMode == 2 || d->item->byEntryState == 2 || d->item->byEntryState == 4;
}

bool CheckEntries(HWND dialog, MidSrvAuthParam* p) {
  // Goes through the items in form order and stops at the first refused one, so the user gets one
  // message at a time. Selections and time zones are left to CheckSelections.
  for (const MidSrvItemDesc* d = p->descs; d; d = d->next) {
    if (Skipped(d)) continue;
    switch (d->kind) {
      case 1: case 9: case 10:
        // Text and number items with an input style other than 1 or 2 are passed over without a
        // check.
        if (d->kind == 1 && InputStyle(d) != 1 && InputStyle(d) != 2) break;
        if (!CheckText(p, d, ItemText(dialog, d->inputId))) return ShowInputError(dialog, d, d->inputId), false;
        break;
      case 2:
        if (InputStyle(d) != 1 && InputStyle(d) != 2) break;
        if (!CheckNumber(d, ItemText(dialog, d->inputId))) return ShowInputError(dialog, d, d->inputId), false;
        break;
      case 4: {
        bool present[6];
        MidSrv_DateParts(static_cast<const MidSrvDateValue*>(d->value)->byDateType, present);
        // One empty part decides for the whole date: a required date is refused at that part, an
        // optional one is accepted. Filled parts of an optional date get their range check in
        // Collect, called without `write`.
        bool exempt = false;
        for (int part = 0; part < 5 && !exempt; ++part)
          if (present[part] && ItemText(dialog, d->inputId + part).empty()) {
            if (Required(d)) return ShowInputError(dialog, d, d->inputId + part), false;
            exempt = true;
          }
        if (exempt || !Required(d)) break;
        for (int part = 0; part < 5; ++part)
          if (present[part] && !DatePartValid(part, ItemText(dialog, d->inputId + part)))
            return ShowInputError(dialog, d, d->inputId + part), false;
        break;
      }
      default: break;
    }
  }
  return true;
}

// The selected entry's item data; 0 for none or the "none" entry.
LRESULT Selected(HWND dialog, int id) {
  const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  // Asking for the data of index -1 would return CB_ERR, which is not 0 and would pass for a zone
  // value or an entry pointer.
  if (at == CB_ERR) return 0;
  return SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, at, 0);
}

bool CheckSelections(HWND dialog, MidSrvAuthParam* p) {
  for (const MidSrvItemDesc* d = p->descs; d; d = d->next) {
    if (d->item->byEntryState == 2 || d->item->byEntryState == 4 || !Required(d)) continue;
    if (d->kind == kMidSrvDate) {
      bool present[6];
      MidSrv_DateParts(static_cast<const MidSrvDateValue*>(d->value)->byDateType, present);
      const LRESULT at = SendDlgItemMessageW(dialog, d->inputId + 5, CB_GETCURSEL, 0, 0);
      // The missing selection needs its own test, because Selected answers 0 for it and 0 is also
      // a packed zone of 0 hours and 0 minutes. The -1 entry means "not set" and does not satisfy
      // a required date.
      if (present[5] && (at == CB_ERR || static_cast<int32_t>(Selected(dialog, d->inputId + 5)) == -1))
        return ShowInputError(dialog, d, d->inputId + 5), false;
    } else if (d->kind == kMidSrvSelection && !Selected(dialog, d->inputId)) {
      return ShowInputError(dialog, d, d->inputId), false;
    }
  }
  return true;
}

// Collects the answers; without `write` it only checks what collecting
// needs (numbers given, date parts of their range) for items in entry
// state 1.
bool Collect(HWND dialog, MidSrvAuthParam* p, bool write) {
  MiddleServerAuthRecord* r = p->record;
  if (write) {
    r->renewal = static_cast<uint32_t>(p->renewal);
    std::memset(r->szSettingName, 0, sizeof r->szSettingName);
    std::memcpy(r->szSettingName, p->list->szSettingName, 31);
    std::memcpy(r->szClosing, p->list->szClosing, sizeof r->szClosing);
    // Set before the test for an empty form, so the choice between public and signed-in user is
    // kept even when there are no items.
    p->dev->nMidSrvUserType = PublicChecked(dialog) ? 0 : 1;
    if (ListEmpty(p)) {
      // A form that was read and has no items drops the old answers. In fallback the form could
      // not be read, so the stored answers are left alone.
      if (!p->fallback) r->count = 0;
      return true;
    }
  }
  int i = 0;
  // Item and slot advance together, so slot i answers item i of the form. MidSrvAuthDlg_Open has
  // already turned away forms with more than kMidSrvMaxItems items.
  for (const MidSrvItemDesc* d = p->descs; d && i < kMidSrvMaxItems; d = d->next, ++i) {
    if (!write) {
      // Required items, state 3, are the business of CheckEntries, and items in state 2 or 4
      // cannot be filled in.
      if (d->item->byEntryState != 1) continue;
      if (d->kind == kMidSrvNumber && ItemText(dialog, d->inputId).empty())
        return ShowInputError(dialog, d, d->inputId), false;
      if (d->kind == kMidSrvDate) {
        bool present[6];
        MidSrv_DateParts(static_cast<const MidSrvDateValue*>(d->value)->byDateType, present);
        for (int part = 0; part < 5; ++part) {
          const std::u16string t = ItemText(dialog, d->inputId + part);
          if (present[part] && !t.empty() && !DatePartValid(part, t))
            return ShowInputError(dialog, d, d->inputId + part), false;
        }
      }
      continue;
    }
    MiddleServerAuthItem* slot = &r->items[i];
    // In simple mode these boxes may show the logon name and an empty password, which must not
    // replace the stored values. They are read here because the memset below clears the slot.
    const bool keep = Simple(p) && (MidSrv_IsLoginNameItem(d) || MidSrv_IsPasswordItem(d));
    std::string kept;
    if (keep) kept = SlotText(p, slot, kInterimText);
    // Clearing the whole slot removes the rest of a longer earlier answer and leaves parts that
    // are not written below, such as absent date parts, as zeros.
    std::memset(slot, 0, sizeof *slot);
    std::memcpy(slot->szName, d->item->szName, sizeof slot->szName);
    slot->kind = d->item->byKind;
    slot->role = d->item->byRole;
    switch (d->kind) {
      case 1: case 9: case 10: {
        const std::string text = keep ? kept : ToUtf8(ItemText(dialog, d->inputId));
        MidSrv_PutValue(p->printer, slot, kInterimText, text.c_str(), MidSrv_IsSecretItem(d->item));
        break;
      }
      case 5: {
        // The fixed text may fill all 256 bytes without a terminator, so the copy has one more
        // byte for it.
        char text[257];
        std::memcpy(text, d->item->szFixedText, 256);
        text[256] = 0;
        MidSrv_PutValue(p->printer, slot, kInterimText, keep ? kept.c_str() : text);
        break;
      }
      case 2:
        MidSrv_PutValue(p->printer, slot, kInterimNumber, ToUtf8(ItemText(dialog, d->inputId)).c_str(),
                        MidSrv_IsSecretItem(d->item));
        break;
      case 3:
        MidSrv_PutValue(p->printer, slot, kInterimNumber,
                        IsDlgButtonChecked(dialog, d->inputId) == BST_CHECKED ? "1" : "0");
        break;
      case 4: {
        const auto& date = *static_cast<const MidSrvDateValue*>(d->value);
        // The field offsets count from the start of the slot, and `data` begins 36 bytes in, hence
        // the subtraction.
        slot->data[kInterimDateKind - 36] = date.byDateType;
        bool present[6];
        MidSrv_DateParts(date.byDateType, present);
        for (int part = 0; part < 5; ++part)
          if (present[part])
            MidSrv_PutValue(p->printer, slot, kInterimDate[part], ToUtf8(ItemText(dialog, d->inputId + part)).c_str());
        const LRESULT at = SendDlgItemMessageW(dialog, d->inputId + 5, CB_GETCURSEL, 0, 0);
        const int32_t zone = at == CB_ERR ? -1 : static_cast<int32_t>(Selected(dialog, d->inputId + 5));
        if (present[5] && zone != -1) {
          // The zone packs two signed 16-bit numbers, hours high and minutes low. Example:
          // 0x0009001E gives 9 hours and 30 minutes, and 0xFFFDFFE2 gives -3 and -30.
          const int hours = static_cast<int16_t>(static_cast<uint32_t>(zone) >> 16);
          const int minutes = static_cast<int16_t>(zone & 0xFFFF);
          char h[8], m[8];
          // Half an hour behind has a zero hour, which "%d" would write without a sign. The minus
          // goes to the hour text as "-0", and the minutes are written as "30".
          if (hours == 0 && minutes == -30) {
            std::strcpy(h, "-0");
            std::strcpy(m, "30");
          } else {
            std::snprintf(h, sizeof h, "%d", hours);
            std::snprintf(m, sizeof m, "%d", minutes);
          }
          MidSrv_PutValue(p->printer, slot, kInterimDate[5], h);
          MidSrv_PutValue(p->printer, slot, kInterimDate[6], m);
        }
        break;
      }
      case 6: {
        // The dialog does not ask for this number, so it is carried over from the copy made before
        // the dialog opened; the slot in the working record has just been cleared.
        const MiddleServerAuthItem* before = MidSrv_FindStoredItem(d->item, p->initial);
        int32_t found = 0;
        if (before) std::memcpy(&found, reinterpret_cast<const BYTE*>(before) + kInterimDefaultFound, 4);
        std::memcpy(slot->data + (kInterimDefaultFound - 36), &found, 4);
        // Without a selection, or with the "none" entry, the pointer is null and the key stays
        // empty in the cleared slot.
        if (const auto* entry = reinterpret_cast<const MidSrvSelectionEntry*>(Selected(dialog, d->inputId))) {
          char key[33] = {};
          std::memcpy(key, entry->szKey, 32);
          MidSrv_PutValue(p->printer, slot, kInterimSelection, key);
        }
        break;
      }
      default: break;
    }
    // `kept` may hold the stored password.
    Cipher_Wipe(kept.data(), kept.size());
  }
  if (write) r->count = static_cast<int16_t>(i);
  return true;
}

bool ChecksPass(HWND dialog, MidSrvAuthParam* p) {
  // A public user gives no answers, so nothing is checked. Below, each step runs only if the one
  // before it passed, which keeps a second message from following the first.
  if (PublicChecked(dialog) || ListEmpty(p)) return true;
  const bool entries = CheckEntries(dialog, p);
  const bool selections = entries && CheckSelections(dialog, p);
  return selections && Collect(dialog, p, false);
}

void OnOK(HWND dialog, MidSrvAuthParam* p) {
  if (!ChecksPass(dialog, p)) return;
  Collect(dialog, p, true);
  MidSrv_WriteInterimUITmp(p->printer, Vendor(), reinterpret_cast<const BYTE*>(p->record));
  // The device's mode as the document start reads it: a middle-server mode
  // (4) keeps the user's choice for the next job instead of resetting it.
  UserStore_WriteAuthType(p->printer, Vendor(), static_cast<BYTE>(Auth_GetUserAuthMode(p->devOption, Table())));
  // Moving between public and signed-in user counts as a change of identity even when all answers
  // are the same.
  bool changed = p->dev->nMidSrvUserType != p->backup->nMidSrvUserType;
  // The count is a signed number held in the record, so it is brought into range before it indexes
  // the items.
  const int count = std::clamp<int>(p->record->count, 0, kMidSrvMaxItems);
  // The answers are compared as the user sees them: deciphered.
  for (int i = 0; i < count && !changed; ++i) {
    const MiddleServerAuthItem &now = p->record->items[i], &before = p->initial->items[i];
    // Slots are compared by position, so a form whose items changed their kind, name or order
    // counts as a change without a look at the values.
    if (now.kind != before.kind || std::memcmp(now.szName, before.szName, 32) != 0) {
      changed = true;
      break;
    }
    const InterimField& f = TextField(now.kind);
    if (now.kind == kMidSrvDate) {
      // A date is spread over several fields, including the hours and minutes of its zone; a
      // difference in one of them is enough.
      for (const InterimField& part : kInterimDate)
        changed = changed || SlotText(p, &now, part) != SlotText(p, &before, part);
    } else {
      changed = SlotText(p, &now, f) != SlotText(p, &before, f);
    }
  }
  Auth_NoteIdentityChange(p->work, changed);
  EndDialog(dialog, IDOK);
}

void OnCancel(HWND dialog, MidSrvAuthParam* p) {
  // OnVerify has Collect write the user type into p->dev, so Cancel must put the copy made by Run
  // back. Without a sheet the record is Run's own temporary one and needs no restoring.
  std::memcpy(p->dev, p->backup, sizeof *p->dev);
  if (!p->noSheet) std::memcpy(p->record, p->initial, sizeof *p->record);
  EndDialog(dialog, IDCANCEL);
}

void OnVerify(HWND dialog, MidSrvAuthParam* p) {
  if (!PublicChecked(dialog)) {
    const bool entries = CheckEntries(dialog, p);
    const bool selections = entries && CheckSelections(dialog, p);
    const bool collected = Collect(dialog, p, false);
    if (!entries || !selections || !collected) return;
  }
  // What was typed is collected into a copy of the working record and goes
  // to the check in memory: the working record stays as it was and nothing
  // is stored.
  auto typed = std::make_unique<MiddleServerAuthRecord>(*p->record);
  // Collect writes through p->record, so the pointer is exchanged for this one call. It must be
  // put back at once, because OnOK and OnCancel work on the real record later.
  MiddleServerAuthRecord* working = p->record;
  p->record = typed.get();
  Collect(dialog, p, true);
  p->record = working;
  char detail[260] = {};
  auto* com = static_cast<RlvaComObject*>(p->work ? p->work->pRlvaCom : nullptr);
  const int result = DevCom_VerifyUserLogin(dialog, p->printer, com, p->devOption, p->dev, detail, sizeof detail, 1,
                                            p->work ? p->work->nAuthUseEngine : 0, typed.get());
  // Wiped before the message box opens, so the entered values do not stay in memory while the user
  // reads the result.
  Cipher_Wipe(typed.get(), sizeof *typed);
  const WCHAR* text = RLVA_GetErrorMessage(result, detail);
  if (text && text[0]) {
    const WCHAR* caption = RLVA_GetMessageById(8);
    MessageBoxW(GetActiveWindow(), text, caption ? caption : u"", MB_OK | MB_ICONINFORMATION);
  }
}

bool PublicRefused(const MidSrvAuthParam* p) {
  const CmnDevCap* cap = Cap();
  return cap && cap->bCapUserAuthentication_M && Option(p->devOption, "DevPublicUser", "DevPublicUserAccess_NG");
}

// The hint panel, measured again at the controls' new places.
void ShowHint(HWND dialog, const MidSrvAuthParam* p, bool remeasure) {
  // OnInitDialog asks for the new measurement, since the layout has just placed the controls.
  // Switching the public user mark moves nothing and keeps the measured layout.
  if (remeasure)
    if (HGLOBAL layout = Hint_FindPageLayout(kInterimDialogId)) {
      if (auto* computed = static_cast<int32_t*>(GlobalLock(layout))) {
        *computed = 0;
        GlobalUnlock(layout);
      }
    }
  Hint_ShowPageHint(dialog, p->sheet, kInterimDialogId, 0);
}

// A device that refuses public users says so at the stop icon beside
// "Public user".
void AddStopIconTip(HWND dialog, const MidSrvAuthParam* p) {
  HWND tooltip = StopIcon_CreateToolWnd(dialog);
  if (!PublicRefused(p) || Ctx_ToolTipText(Ctx_Current(), 339).empty()) return;
  RECT place{};
  Dlg_GetItemClientRect(dialog, kInterimStopIcon, &place);
  std::u16string text = AuthTip_Joined(2, 339);
  Tip_AddRectTool(dialog, tooltip, text.data(), &place);
}

void DrawStopIcon(const MidSrvAuthParam* p, const DRAWITEMSTRUCT* item) {
  if (!PublicRefused(p)) return;
  StopIcon_BlitBalloon(item);
}

BOOL OnInitDialog(HWND dialog, MidSrvAuthParam* p) {
  // The capabilities, option table, vendor key and label texts used below all come from the
  // current context, so the printer is selected before anything else.
  Inst_SelectByPrinterHandle(p->printer);
  ShowWindow(dialog, SW_HIDE);
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // Stored before the boxes are filled, because setting the text of an edit box sends EN_CHANGE
  // back to MidSrvAuthDlg_Proc, which ignores messages while this pointer is null.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(p));
  MidSrvAuthDlg_Layout(dialog, p->descs, Labels{});
  FillValues(dialog, p);
  const bool publicAllowed = Opt_IsPublicUserAllowed(nullptr, p->devOption, Table()) != 0;
  // FillValues may have set the mark from a stored user type 0, which a device without public
  // access does not allow.
  if (!publicAllowed) CheckDlgButton(dialog, kInterimPublicUser, BST_UNCHECKED);
  // Has to follow FillValues, which sets the autoFilled marks that decide about locked boxes.
  ApplyItemStates(dialog, p, publicAllowed && p->dev->nMidSrvUserType == 0);
  ShowHint(dialog, p, true);
  AddStopIconTip(dialog, p);
  UpdateButtons(dialog, p);
  SetCursor(old);
  ShowWindow(dialog, SW_SHOW);
  return TRUE;
}

BOOL OnCommand(HWND dialog, MidSrvAuthParam* p, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id >= kInterimChoiceBase && id <= 6999) {
    // Each pair of buttons starts at an even id, so clearing the lowest bit finds the first one;
    // the layout must keep to this. Example: id 6999 gives first = 6998, so 6998 is cleared and
    // 6999 checked.
    const int first = id & ~1;
    CheckDlgButton(dialog, first, id == first ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, first + 1, id == first ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDOK: OnOK(dialog, p); return TRUE;
      case IDCANCEL: OnCancel(dialog, p); return TRUE;
      case kInterimPublicUser:
        ApplyItemStates(dialog, p, PublicChecked(dialog));
        UpdateButtons(dialog, p);
        ShowHint(dialog, p, false);
        return TRUE;
      case kInterimVerify: OnVerify(dialog, p); return TRUE;
      default: break;
    }
  }
  if (code == EN_CHANGE || code == CBN_SELENDOK) UpdateButtons(dialog, p);
  return FALSE;
}

// Builds the descriptors and the template and runs the dialog; 1 OK, 2 not.
int Run(const PageContext* sheet, HWND owner, MidSrvAuthParam* p) {
  std::unique_ptr<MiddleServerAuthRecord> popupRecord;
  // With a sheet the dialog works directly on the record in the sheet's work area. Without one it
  // uses a temporary record, read from the store, or left at zero in fallback, where there is no
  // form to answer.
  if (sheet) {
    p->record = reinterpret_cast<MiddleServerAuthRecord*>(p->work->abInterimUI);
  } else {
    popupRecord = std::make_unique<MiddleServerAuthRecord>();
    std::memset(popupRecord.get(), 0, sizeof *popupRecord);
    if (!p->fallback && !MidSrv_ReadInterimUITmp(p->printer, Vendor(), reinterpret_cast<BYTE*>(popupRecord.get()))) {
      // The answers of the form were never stored: say why the job stops.
      ShowMessage(owner, kMsgWarnCaption, kMsgNoAnswers, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
      return 2;
    }
    p->record = popupRecord.get();
  }
  // These copies are what OnCancel restores and OnOK compares with. They belong to this function
  // and stay valid because the dialog is modal and returns before they are released.
  auto initial = std::make_unique<MiddleServerAuthRecord>(*p->record);
  auto backup = std::make_unique<OEMDEV>(*p->dev);
  p->initial = initial.get();
  p->backup = backup.get();
  if (!MidSrv_BuildItemDescs(p->list, &p->descs)) return 2;
  std::vector<BYTE> bytes = MidSrv_BuildDialogTemplate(p->descs);
  INT_PTR result = 2;
  if (!bytes.empty()) {
    // The template lives in a global block for the time of the dialog.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (void* at = block ? GlobalLock(block) : nullptr) {
      std::memcpy(at, bytes.data(), bytes.size());
      result = DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(at), owner, MidSrvAuthDlg_Proc,
                                       reinterpret_cast<LPARAM>(p));
      GlobalUnlock(block);
    }
    if (block) GlobalFree(block);
  }
  MidSrv_FreeItemDescs(p->descs);
  p->descs = nullptr;
  // Both copies can hold passwords and are wiped before their memory is released. The record of a
  // sheet is left alone, since it lives on in the work area.
  Cipher_Wipe(initial.get(), sizeof *initial);
  if (popupRecord) Cipher_Wipe(popupRecord.get(), sizeof *popupRecord);
  // A dialog that could not be created returns -1, and an empty template or a failed allocation
  // leaves 2, so all of these count as not OK.
  return result == IDOK ? 1 : 2;
}

}  // namespace

void InterimDialog_SetItemListReader(InterimItemListReader reader) { g_readList = reader ? reader : DeviceListReader; }

int Auth_IsNoPasswordMode(HANDLE printer) {
  const CmnDevCap* cap = Cap();
  // Models without the capability, or with another type than 1, answer 0 without a look at the
  // printer.
  if (!cap || !cap->bCapUserAuthentic_NoPassWord || cap->nCapUserAuthentic_NoPassWordType != 1) return 0;
  DWORD type = 0, value = 0, need = 0;
  // The printer's value counts only as a 4-byte REG_DWORD of 0 or 1. Example: a stored 2, a value
  // of another type or a null printer leads to the model's default below.
  if (printer &&
      GetPrinterDataW(printer, const_cast<LPWSTR>(u"NoPassWord"), &type, reinterpret_cast<BYTE*>(&value), 4, &need) ==
          ERROR_SUCCESS &&
      type == REG_DWORD && need == 4 && value <= 1)
    return value == 1;
  // Nothing is written here: the model's default stands in.
  return cap->nUserAuthentic_NoPassWordDefault == 1;
}

namespace {

bool IsRoleItem(const MidSrvItemDesc* d, uint8_t role, uint8_t otherRole, const char* controlId) {
  const CmnDevCap* cap = Cap();
  const bool text = d->kind == kMidSrvText || d->kind == kMidSrvText9 || d->kind == kMidSrvText10;
  if (!cap) return false;
  // With simple authentication the role decides for text items: a matching role is a yes and the
  // opposite role a no. An item with neither role can still match by its name under no-password
  // type 1 or 2.
  if (cap->bCapSimpleAuthentication) {
    if (text && d->item->byRole == role) return true;
    if (text && d->item->byRole == otherRole) return false;
  }
  if (cap->bCapUserAuthentic_NoPassWord &&
      (cap->nCapUserAuthentic_NoPassWordType == 1 || cap->nCapUserAuthentic_NoPassWordType == 2)) {
    char name[33] = {}, wanted[33] = {};
    std::memcpy(name, d->item->szName, 32);
    std::memcpy(wanted, controlId, 32);
    return std::strcmp(name, wanted) == 0;
  }
  return false;
}

}  // namespace

int MidSrv_IsLoginNameItem(const MidSrvItemDesc* d) {
  const CmnDevCap* cap = Cap();
  // The model can name its own control for the user name; without one, "UsrName" is used. Role 2
  // stands for the login name and role 3 for the password, here and in MidSrv_IsPasswordItem.
  const char* id = cap && cap->szCapUseDefaultLoginControlID[0] ? cap->szCapUseDefaultLoginControlID : "UsrName";
  return d && IsRoleItem(d, 2, 3, id);
}

int MidSrv_IsPasswordItem(const MidSrvItemDesc* d) {
  const CmnDevCap* cap = Cap();
  const char* id = cap && cap->szCapUseDefaultPassWordControlID[0] ? cap->szCapUseDefaultPassWordControlID : "UsrPass";
  return d && IsRoleItem(d, 3, 2, id);
}

int MidSrv_IsIdentityComplete(HANDLE, const OEMDEV*, const DevOption*) { return 1; }

const DevOption* MidSrvAuthDlg_DeviceOptions(HWND dialog) {
  // Null until OnInitDialog has stored the parameter. The options belong to whoever opened the
  // dialog, so the pointer should not be kept after it closes.
  const MidSrvAuthParam* p = Param(dialog);
  return p ? p->devOption : nullptr;
}

INT_PTR CALLBACK MidSrvAuthDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog(dialog, reinterpret_cast<MidSrvAuthParam*>(lParam));
  MidSrvAuthParam* p = Param(dialog);
  if (!p) return FALSE;
  switch (message) {
    case WM_COMMAND: return OnCommand(dialog, p, wParam);
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == kInterimHintIcon) {
        Page_DrawHintIcon(item);
        return TRUE;
      }
      if (item->CtlID == kInterimStopIcon) {
        DrawStopIcon(p, item);
        return TRUE;
      }
      return FALSE;
    }
    case WM_ACTIVATE:
      ShowWindow(dialog, SW_SHOW);
      EnableWindow(dialog, TRUE);
      return FALSE;
    case WM_ACTIVATEAPP:
      if (!wParam) SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return TRUE;
    default: return FALSE;
  }
}

int MidSrvAuthDlg_Open(const PageContext* sheet, HWND owner, OEMDEV* dev, DevOption* devOption, HANDLE printer,
                       RlvaComObject* com, PageWorkArea* substitute) {
  // With a sheet its own work area is used and `substitute` is ignored. Without one the caller
  // must pass a work area and keep it alive until this returns.
  PageWorkArea* work = sheet ? Sheet_GetWorkArea(sheet) : substitute;
  if (!dev || !devOption || !work) return 2;
  // Remembered here because fallback sets the type to 0 before Run makes its backup, so OnCancel
  // could only bring back that 0. The end of this function restores the real value.
  const BYTE userType = dev->nMidSrvUserType;
  // UpdateButtons and OnVerify fetch the communication object from the work area, so it must be
  // there before the dialog opens.
  work->pRlvaCom = com;
  auto list = std::unique_ptr<MidSrvItemList>(new (std::nothrow) MidSrvItemList);
  if (!list) return 2;
  std::memset(list.get(), 0, sizeof *list);
  MidSrvAuthParam p{};
  p.printer = printer;
  p.dev = dev;
  p.list = list.get();
  p.devOption = devOption;
  p.work = work;
  p.noSheet = sheet ? 0 : 1;
  p.sheet = sheet;
  int32_t renewal = 0;
  // The renewal flag is read only after the list was. If either read fails, the form counts as
  // unreadable.
  const bool read = g_readList(printer, list.get()) && MidSrv_ReadRenewalFlag(printer, Vendor(), &renewal);
  MidSrv_SanitizeItemList(list.get());
  if (read) {
    p.renewal = renewal;
    DWORD count = 0;
    MidSrv_ReadUpdateCount(printer, Vendor(), &count);
    // A changed count means that the stored answers are no longer those the sheet last took over,
    // so its record is refreshed. With an equal count the sheet keeps its own, perhaps not yet
    // stored, answers.
    if (sheet && count != work->dwInterimUpdateCount) {
      work->dwInterimUpdateCount = count;
      BYTE stored[kInterimUISize];
      // Reading into a local buffer first leaves the sheet's record untouched when the read fails.
      if (MidSrv_ReadInterimUI(printer, Vendor(), stored)) std::memcpy(work->abInterimUI, stored, sizeof stored);
    }
  } else {
    // A partly read list must not be shown as a form; zeroed, it offers no items, and the dialog
    // is left with the public user choice.
    std::memset(list.get(), 0, sizeof *list);
    const bool publicAllowed = Opt_IsPublicUserAllowed(nullptr, devOption, Table()) != 0;
    ShowMessage(owner, kMsgWarnCaption, publicAllowed ? kMsgPublicOnly : kMsgNoForm,
                MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    dev->nMidSrvUserType = 0;
    if (!publicAllowed) return 2;
    p.fallback = 1;
  }
  if (list->nCount > kMidSrvMaxItems) {
    // A form this dialog cannot hold: say so instead of stopping silently.
    ShowMessage(owner, kMsgWarnCaption, kMsgTooManyItems, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    return 2;
  }
  const int result = Run(sheet, owner, &p);
  if (result != 1 && p.fallback) dev->nMidSrvUserType = userType;
  return result;
}

int Popup_MiddleServerAuthenticDlg_Impl(void* record) {
  auto* items = static_cast<void**>(record);
  // The first three entries are required: device settings, device options and a pointer to the
  // printer handle. The fourth, the communication object, is passed on without a test.
  if (!items || !items[0] || !items[1] || !items[2]) return 2;
  HANDLE printer = *static_cast<HANDLE*>(items[2]);
  Inst_SelectByPrinterHandle(printer);
  // There is no page here, so a zeroed work area stands in for the sheet's and lives until the
  // dialog has closed. An identity mark set in it is dropped with it.
  auto work = std::unique_ptr<PageWorkArea>(new (std::nothrow) PageWorkArea{});
  if (!work) return 5;
  return MidSrvAuthDlg_Open(nullptr, GetActiveWindow(), static_cast<OEMDEV*>(items[0]),
                            static_cast<DevOption*>(items[1]), printer, static_cast<RlvaComObject*>(items[3]),
                            work.get());
}
