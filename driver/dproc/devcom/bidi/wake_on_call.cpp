// Device wake-up.
#include "devcom/bidi/wake_on_call.h"

#include <map>
#include <mutex>
#include <string>

#include "context/instances.h"
#include "devcap/devcap.h"
#include "devcom/auth/auth_settings.h"
#include "devcom/auth/device_values.h"
#include "devcom/bidi/bidi_events.h"
#include "devcom/devcom_context.h"
#include "devcom/link/device_link.h"
#include "devcom/rlva_client.h"
#include "dialog_helpers/dialog_helpers.h"
#include "timeapi.h"
#include "user_helpers/user_helpers.h"

namespace {

// Decides whether and how to wake a sleeping network device before a job. Bidi_WakeOnCall_Impl
// throttles the calls per printer, then Bidi_WakeDevice finds the address, checks that waking is
// possible and combines the device's wake mode with a table of wireless settings. A table row is
// picked by three option selections, the wake-up check and whether a MAC address is stored; its
// last two columns say which wake methods apply. DevCom_CheckNetWakeupForOutput is a separate path
// that depends on the output method and skips both table and throttle.
struct WlanRow {
  const char* wlan;
  const char* mode;
  const char* erp;
  int16_t check;
  int macStored;
  int wakeOnLan;
  int wakeUp;
};

constexpr const char* kDis = "DisOpWLAN";
constexpr const char* kEna = "EnaOpWLAN";
constexpr const char* kModeNo = "OpWLAN_Mode_NotUse";
constexpr const char* kErp = "OpWLAN_Mode_ErPOnly";
constexpr const char* kRetNo = "OpWLAN_ErpRet_NotUse";
constexpr const char* kMp = "OpWLAN_ErpRet_MP";
constexpr const char* kUni = "OpWLAN_ErpRet_Uni";

// Only row 13 (counted from 0: kEna, kErp, kMp, check 1, MAC stored) asks for wake-on-LAN. In
// every row wakeUp equals check.
constexpr WlanRow kWlanTable[] = {
    {kDis, kModeNo, kRetNo, 0, 0, 0, 0}, {kDis, kModeNo, kRetNo, 0, 1, 0, 0}, {kDis, kModeNo, kRetNo, 1, 0, 0, 1},
    {kDis, kModeNo, kRetNo, 1, 1, 0, 1}, {kEna, kModeNo, kRetNo, 1, 0, 0, 1}, {kEna, kModeNo, kRetNo, 1, 1, 0, 1},
    {kEna, kErp, kRetNo, 0, 0, 0, 0},    {kEna, kErp, kRetNo, 0, 1, 0, 0},    {kEna, kErp, kRetNo, 1, 0, 0, 1},
    {kEna, kErp, kRetNo, 1, 1, 0, 1},    {kEna, kErp, kMp, 0, 0, 0, 0},       {kEna, kErp, kMp, 0, 1, 0, 0},
    {kEna, kErp, kMp, 1, 0, 0, 1},       {kEna, kErp, kMp, 1, 1, 1, 1},       {kEna, kErp, kUni, 0, 0, 0, 0},
    {kEna, kErp, kUni, 0, 1, 0, 0},      {kEna, kErp, kUni, 1, 0, 0, 1},      {kEna, kErp, kUni, 1, 1, 0, 1},
};
constexpr int kWlanRows = static_cast<int>(sizeof kWlanTable / sizeof kWlanTable[0]);
constexpr DWORD kWakeInterval = 3000;
constexpr int kNotWoken = 16;

bool Is(const DevOption* opt, const char* feature, const char* value) {
  return Opt_IsSelected(opt, DevCom_Table(), feature, value) != 0;
}

// The wake times of this process by printer name.  The printer's own data
// needs rights a printing user may not have, so the throttle stays here.
std::mutex g_lock;
// Callers must hold g_lock for as long as they use the returned map.
std::map<std::u16string, DWORD>& WakeTimes() {
  static std::map<std::u16string, DWORD> times;
  return times;
}

}  // namespace

// All five conditions must hold. macStored is reduced to 0 or 1 first, so any nonzero value
// matches a row with 1.
int DevCom_MatchWlanRow(const DevOption* opt, int row, int macStored) {
  if (!opt || row < 0 || row >= kWlanRows) return 0;
  const WlanRow& r = kWlanTable[row];
  return Is(opt, "OpWLAN", r.wlan) && Is(opt, "OpWLAN_Mode", r.mode) && Is(opt, "OpWLAN_ErpRet", r.erp) &&
                 opt->ChkWakeUpDevice == r.check && (macStored ? 1 : 0) == r.macStored
             ? 1
             : 0;
}

// `answer` names the column to read: "OpWLAN_ErpRet" gives wakeOnLan, "ChkWakeUpDevice" gives
// wakeUp, and anything else 0. The first matching row decides; settings that match no row, such as
// kEna with kModeNo and check 0, also give 0.
int DevCom_GetWlanDecision(const DevOption* opt, const char* answer, int macStored) {
  if (!answer) return 0;
  const bool wol = std::string(answer) == "OpWLAN_ErpRet";
  if (!wol && std::string(answer) != "ChkWakeUpDevice") return 0;
  for (int row = 0; row < kWlanRows; ++row)
    if (DevCom_MatchWlanRow(opt, row, macStored)) return wol ? kWlanTable[row].wakeOnLan : kWlanTable[row].wakeUp;
  return 0;
}

int DevCom_WlanWantsWakeOnLan(const DevOption* opt, int macStored) {
  return DevCom_GetWlanDecision(opt, "OpWLAN_ErpRet", macStored);
}
int DevCom_WlanWantsWakeUp(const DevOption* opt, int macStored) {
  return DevCom_GetWlanDecision(opt, "ChkWakeUpDevice", macStored);
}

int Bidi_IsWakeOnCallDue(const WCHAR* printerName) {
  const std::u16string name = printerName ? printerName : u"";
  const DWORD now = timeGetTime();
  std::lock_guard<std::mutex> hold(g_lock);
  auto& times = WakeTimes();
  auto it = times.find(name);
  // The unsigned difference stays right when timeGetTime wraps: from 0xFFFFFF00 to 0x00000100 it
  // is 512 ms, so not due.
  const bool due = it == times.end() || static_cast<DWORD>(now - it->second) >= kWakeInterval;
  // Stored after `due` is worked out, and on every call, so a call that is not due restarts the
  // interval too. With calls at 0, 2000 and 4000 ms only the first is due.
  times[name] = now;
  return due ? 1 : 0;
}

// Returns kNotWoken when the address, the library or the version rules waking out. It returns 0
// for USB and once the checks are passed, even if no wake method applied or a request had no
// effect.
int Bidi_WakeDevice(HANDLE printer, const DevOption* opt) {
  HMODULE dd = Get_DDProcModule();
  WCHAR name[260] = {};
  Cmn_GetPrinterName(printer, name, 260);
  char address[64] = {};
  int isUsb = 0;
  const int found = DevCom_GetDeviceAddress(1, dd, name, opt, &isUsb, address, sizeof address);
  // A USB printer is not woken.
  if (isUsb || (found != kAddrOk && DevCom_IsUsbPrinter(printer))) return 0;
  if (found != kAddrOk) return kNotWoken;
  // Looked up at run time, so a module that lacks this export counts as not enabled.
  auto enabled = dd ? reinterpret_cast<int(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(dd, "DDProc_IsEnableBdcLib")))
                    : nullptr;
  if (!enabled || !enabled()) return kNotWoken;
  if (!DevCom_IsWakeUpVersion(Bidi_RelvaneVersion(opt))) return kNotWoken;
  char mac[33] = {};
  // An empty address counts as not stored, even when the read reports success.
  const int macStored = Bidi_GetStoredMacAddress(printer, mac, sizeof mac, "<BDC>") && mac[0] ? 1 : 0;
  const CmnDevCap* cap = DevCom_Cap();
  // Without capability data the mode is 0, which rules out both methods below.
  const int32_t mode = cap ? cap->nCapWakeOnCall : 0;
  // Wake-on-LAN needs mode 3, the other method any nonzero mode. Row 13 with mode 3 therefore uses
  // both, wake-on-LAN first.
  if (DevCom_WlanWantsWakeOnLan(opt, macStored) && mode == 3) {
    char community[65] = {};
    Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
    DevCom_SendWakeOnLan(dd, address, community, mac);
  }
  if (DevCom_WlanWantsWakeUp(opt, macStored) && mode != 0) DevCom_WakeUpByRelvane(address);
  return 0;
}

int Bidi_WakeOnCall_Impl(HANDLE printer, const WCHAR* printerName, const DevOption* opt) {
  // Asked before the module check, so the time is recorded even when the call then ends without
  // waking.
  const int due = Bidi_IsWakeOnCallDue(printerName);
  Inst_SelectByPrinterHandle(printer);
  if (!Get_DDProcModule() || !due) return 0;
  return Bidi_WakeDevice(printer, opt);
}

int DevCom_IsNetWakeupOutputMethod(int outputMethod) {
  // Only the low byte counts: 0x010A gives 10 and is accepted, 0x0109 gives 9 and is not.
  const int low = outputMethod & 0xFF;
  return low == 0 || low == 8 || low == 10 ? 1 : 0;
}

void DevCom_CheckNetWakeupForOutput(HANDLE printer, const char* address, int outputMethod) {
  const CmnDevCap* cap = DevCom_Cap();
  if (!cap || !cap->bCapWakeOnCall_MIB || !DevCom_IsNetWakeupOutputMethod(outputMethod)) return;
  // Zeroed first, so it is an empty string if the read writes nothing.
  char community[65] = {};
  Bidi_GetSnmpReadCommunity(printer, community, sizeof community);
  DevCom_GetNetWakeup(Get_DDProcModule(), address, community);
}
