/*
 * Reads a device's user boxes into the caller's list over one session and tells the user when that
 * fails. DevCom_UserBoxAcquisition supplies a communication object and calls
 * DevCom_AcquireUserBoxList, which finds the address, takes or opens a session, refreshes the
 * middle server, logs in and then queries page after page. DevCom_AppendUserBoxPage copies each
 * answer within the list's bounds. The request's start index and the caller's count advance
 * together, and the login has to succeed before the first query.
 */
#include "devcom/acquire/user_box_list.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "cipher/cipher.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/single_sign_on.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/bidi/wait_dialog.h"
#include "devcom/devcom_context.h"
#include "devcom/link/device_link.h"
#include "devcom/session/rlva_login.h"
#include "machine_types/machine_types.h"
#include "page_framework/msg_box.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

constexpr size_t kAnswerEntriesAt = 4;

bool SsoSelected(const DevOption* opt, const OEMDEV* dev) {
  const CmnDevCap* cap = DevCom_Cap();
  return cap && cap->bCapSingleSignOn && dev && dev->nSingleSignOn == 1 && DevCom_IsSsoEnabled(opt);
}

// The simple-login value of the list's login; version 6.2 sends none at
// first and 1 on the second try.
uint32_t SimpleLogin(double version, const DevOption* opt, bool retry) {
  // For other versions both tries start from the same value.
  if (version == 6.2) return retry ? 1 : 0;
  return static_cast<uint32_t>(DevCom_GetSimpleLoginFlag(version, opt));
}

}  // namespace

// Copies the smallest of three numbers: the entries claimed, the room left and what the answer's
// bytes can hold. With 950 of 1,000 entries used and 100 claimed, 50 are copied and 100 is
// returned. Bad arguments return 0, which the caller takes as the last page.
int DevCom_AppendUserBoxPage(const uint8_t* answer, size_t answerSize, UserBoxRecord* list, LONG* count,
                             LONG capacity) {
  if (!answer || answerSize < kAnswerEntriesAt || !list || !count) return 0;
  int16_t claimed = 0;
  std::memcpy(&claimed, answer, sizeof claimed);
  const size_t fit = (answerSize - kAnswerEntriesAt) / sizeof(UserBoxRecord);
  const int page = std::clamp<int>(claimed, 0, kUserBoxPage);
  const LONG room = std::max<LONG>(0, capacity - std::max<LONG>(0, *count));
  const LONG take = std::min<LONG>({static_cast<LONG>(page), room, static_cast<LONG>(fit)});
  // A negative count is raised to 0 before it serves as an index into the list.
  if (*count < 0) *count = 0;
  if (take > 0)
    std::memcpy(reinterpret_cast<uint8_t*>(list + *count), answer + kAnswerEntriesAt, sizeof(UserBoxRecord) * take);
  *count += take;
  return page;
}

// Entries are appended after those *count already covers, since it is not reset here. Null opt,
// list or count returns 0 without the message.
int DevCom_AcquireUserBoxList(HWND dialog, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                              PageWorkArea* work, void* request, UserBoxRecord* list, LONG* count) {
  if (!opt || !list || !count) return 0;
  WaitDialog wait;
  WaitDlg_Construct(&wait, printer, kWaitMessage, kWaitAnimation);
  const int engine = work ? work->nAuthUseEngine : 0;
  const int external = DevCom_UsesExternalServerAuth(DevCom_Cap(), opt, DevCom_Table(), engine);
  // Zeroed, so a call without a request of its own starts at index 0.
  uint8_t ownRequest[kRlvaUserBoxRequestSize] = {};
  auto* req = static_cast<uint8_t*>(request ? request : ownRequest);
  std::unique_ptr<uint8_t[]> answer(new (std::nothrow) uint8_t[kRlvaUserBoxListSize]);
  SsoWorkAreaHolder sso;
  RlvaSession* s = nullptr;
  bool opened = false;
  int result = 0;

  // A lambda, so that each failure inside it still reaches the session and wait-window cleanup
  // below.
  auto run = [&]() -> bool {
    WCHAR name[261] = {};
    Cmn_GetPrinterName(printer, name, 261);
    char address[64] = {};
    int isUsb = 0;
    if (!answer || DevCom_GetDeviceAddress(0, Get_DDProcModule(), name, opt, &isUsb, address, sizeof address) != kAddrOk)
      return false;
    if (work) {
      std::memset(work->szDeviceAddress, 0, sizeof work->szDeviceAddress);
      // At most one byte less than the field is copied over zeros, which keeps the address
      // terminated.
      std::memcpy(work->szDeviceAddress, address, strnlen(address, sizeof work->szDeviceAddress - 1));
    }
    const double version = DevCom_GetRelvaneVersion(DevCom_Cap(), opt, DevCom_Table());
    if (version != 0) WaitDlg_Start(&wait, dialog);
    // A session already live in the communication object is reused; opened stays false for it,
    // which selects the other cleanup below.
    if (com && com->liveSession && com->sessionSlot) {
      s = static_cast<RlvaSession*>(com->sessionSlot);
    } else {
      s = RLVA_OpenSession(version, com, address, opt);
      opened = s != nullptr;
    }
    if (!s || !Bidi_StoreSsoHost(printer, opt, s)) return false;
    if (!RLVA_RefreshMiddleServer(s, com, printer, DevCom_IsDriverRequestVersion(version) == 0 ? 1 : 0, engine))
      return false;
    uint32_t simple = SimpleLogin(version, opt, false);
    // Single sign-on runs its exchange on this same session first; the login ticket then carries
    // the exchange's context id and its mic in Base64. A failed login with a ticket is not
    // retried.
    if (SsoSelected(opt, dev)) {
      char host[kSsoHostChars + 1];
      if (!Sso_SignOnHost(printer, opt, s, host) || !sso.work) return false;
      int mode = 0;
      SsoExchange x;
      x.printer = printer;
      x.session = s;
      x.deviceAddress = address;
      x.host = host;
      x.mode = &mode;
      x.work = sso.work;
      if (!Sso_RunExchange(x)) return false;
      std::unique_ptr<SsoLoginTicket> ticket(new (std::nothrow) SsoLoginTicket());
      if (!ticket) return false;
      ticket->contextId = sso.work->contextId;
      uint16_t length = kSsoTokenBytes;  // the record is packed: its fields are copied, never pointed at
      if (!Sso_Base64Encode(sso.work->mic, kSsoMicBytes, ticket->text, &length)) return false;
      ticket->length = length;
      if (!DevCom_LoginByAuthModeWithTicket(0, s, printer, dev, opt, external, engine, &simple, ticket.get()))
        return false;
    } else if (!DevCom_LoginByAuthModeWithTicket(0, s, printer, dev, opt, external, engine, &simple, nullptr)) {
      // Set afresh because the failed login had the address of this value and may have changed it.
      simple = SimpleLogin(version, opt, true);
      if (!DevCom_LoginByAuthModeWithTicket(0, s, printer, dev, opt, external, engine, &simple, nullptr))
        return false;
    }
    // Pages of at most 100 boxes until one holds fewer or the list is full.
    while (*count < kUserBoxCapacity) {
      // Cleared for each page, so a short answer can't show entries of the page before.
      std::memset(answer.get(), 0, kRlvaUserBoxListSize);
      if (!RLVA_QueryUserBoxList(s, req, answer.get())) return false;
      const LONG before = std::max<LONG>(0, *count);
      const int page = DevCom_AppendUserBoxPage(answer.get(), kRlvaUserBoxListSize, list, count, kUserBoxCapacity);
      // The start index moves by the entries really stored, not by the page size. From 0, pages of
      // 100, 100 and 37 move it to 100, 200 and 237, and the third ends the loop. Exactly 200
      // boxes take a third query that claims none.
      uint32_t start = 0;
      std::memcpy(&start, req + kUserBoxRequestStartAt, sizeof start);
      start += static_cast<uint32_t>(*count - before);
      std::memcpy(req + kUserBoxRequestStartAt, &start, sizeof start);
      if (page < kUserBoxPage) break;
    }
    return true;
  };
  result = run() ? 1 : 0;
  if (s) {
    if (opened) {
      RLVA_CloseSession(s);
    } else {
      RLVA_CloseSession(s);
      // The closed session must not be found again: the slot goes back to the object's own area
      // and the live mark is cleared, so the next call opens a new one.
      com->sessionSlot = &com->sessionArea;
      com->liveSession = 0;
    }
  }
  // Stopped before the message, so the wait window is gone when the box opens.
  WaitDlg_Stop(&wait);
  if (!result) Msg_BoxInt(dialog, 1, 441, 0, MB_ICONINFORMATION, 0, 0);
  return result;
}

// Uses the sheet's communication object if there is one; otherwise makes one for this call and
// deletes it after the list call has closed its session.
int DevCom_UserBoxAcquisition(HWND dialog, HANDLE printer, void*, DevOption* opt, OEMDEV* dev, PageWorkArea* work,
                              void* records, LONG* count) {
  RlvaComObject* com = work ? static_cast<RlvaComObject*>(work->pRlvaCom) : nullptr;
  RlvaComObject* own = nullptr;
  if (!com) com = own = RLVACom_Create_Impl();
  const int result = DevCom_AcquireUserBoxList(dialog, printer, com, opt, dev, work, nullptr,
                                               static_cast<UserBoxRecord*>(records), count);
  if (own) RLVACom_Delete_Impl(own);
  return result;
}
