// VORDEX_B.DLL: the bidirectional device library the device module asks
// about network printers.  This stand-in answers from a readable description
// of each device, devices/<address>.bdc in the system root, read afresh by
// every call, and writes each call as one line "<function>\t<address>" to
// bdc-calls.log in the system root.
//
// A description holds one fact per line ('#' starts a comment):
//   delay-ms <n>                 pause of every call for this device (at most a minute)
//   answer-version <n>           version the queries hand back (default 2)
//   communication <n>            communication value of the device
//   oid <dotted identifier>      the device's object identifier
//   firmware <text>              one firmware entry
//   memory <capacity> <kind>
//   option <kind> <name> [state] state defaults to 2
//   finisher <capability flags>
//   media-path <code>
//   input-tray <tray> <size> <media> <flag> <orientation> <weight> <colour> <hole> <second side>
//   output-tray <n>
//   renewal <group> <stamp>
//   net <mac> <interface kind> <mode> <erp return>
//   optional-function <memory resource>
//   simple-login <state>
//   entry-paper <number> <media type> <name, rest of the line>
//   relvane <text> / auth <text> / encryption <first> <second>
//   relvane-conf <connection> <port>      the configuration summary as laid out
//   auth-capability <kind bit> <track bit> <public> <number> [<n>:<name> ...]
//   result <function> <sizing|fetch|call> <code>   forces a result code
// The library itself is described by devices/library.bdc: "option-format
// <1|2>" sets the option-information format its version answer reports (2
// when unset), and with it the entry form of its option answers.
// Numbers take C notation (0x.. for hexadecimal); the device is missing when
// its file is: every query then fails.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tool_io.h"
#include "vx/bdc_exports.h"
#include "vx/bdc_records.h"
#include "vx/sysroot.h"
#include "windows.h"

using namespace vx::bdc;

namespace {

std::mutex g_logLock;

struct Device {
  bool present = false;
  int delayMs = 0;
  uint32_t answerVersion = 2;
  uint32_t optionFormat = 2;
  uint32_t communication = 0;
  std::vector<uint16_t> oid;
  std::vector<FirmwareEntry> firmware;
  std::vector<MemoryEntry> memory;
  std::vector<OptionEntry2> options;
  std::vector<FinisherEntry> finishers;
  bool hasMediaPath = false;
  MediaPathAnswer mediaPath{};
  std::vector<InputTrayEntry> inputTrays;
  std::vector<OutputTrayEntry> outputTrays;
  std::vector<RenewalEntry> renewals;
  std::vector<NetGeneralEntry> net;
  std::vector<OptionalFunctionEntry> optionalFunctions;
  std::vector<SimpleLoginEntry> simpleLogin;
  std::vector<EntryPaperEntry> entryPapers;
  std::string relvane, auth;
  // The structured forms of the two answers (the layout the driver reads).
  bool hasRelvaneConf = false, hasAuthCapability = false;
  RelvaneConfSummary relvaneConf{};
  CachedAuthCapability authCapability{};
  bool hasEncryption = false;
  EncryptionSettingAnswer encryption{};
  std::map<std::string, int> results;  // "<function> <phase>" -> code
};

// An address names a file of the devices folder: no folders, no hidden names.
bool UsableAddress(const std::string& a) {
  if (a.empty() || a.size() > 63 || a[0] == '.') return false;
  for (char c : a)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':')) return false;
  return true;
}

uint32_t Number(const std::string& s) { return static_cast<uint32_t>(std::strtoll(s.c_str(), nullptr, 0)); }

template <size_t N>
void CopyText(char (&dst)[N], const std::string& s) {
  const size_t n = s.size() < N - 1 ? s.size() : N - 1;
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

constexpr size_t kMaxDescription = 1 << 20;
constexpr long long kMaxDelayMs = 60000;

Device Load(const char* address, size_t cap) {
  Device d;
  std::string a(address ? address : "", address ? strnlen(address, cap) : 0);
  if (!UsableAddress(a)) return d;
  // A description is a regular file of bounded size: a pipe, a device or a
  // huge file is no device.
  std::string text, why;
  if (!vx::tool::ReadInputFile(vx::SysRootDir() + "/devices/" + a + ".bdc", kMaxDescription, &text, &why)) return d;
  std::istringstream in(text);
  d.present = true;
  std::string line;
  while (std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::string key;
    if (!(ls >> key)) continue;
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    auto at = [&](size_t i) { return i < w.size() ? Number(w[i]) : 0u; };
    if (key == "delay-ms") {
      // A pause beyond a minute (or below zero) is no device's: none.
      const long long ms = w.empty() ? 0 : std::strtoll(w[0].c_str(), nullptr, 0);
      d.delayMs = ms >= 0 && ms <= kMaxDelayMs ? static_cast<int>(ms) : 0;
    }
    else if (key == "answer-version") d.answerVersion = at(0);
    else if (key == "option-format") d.optionFormat = at(0);
    else if (key == "communication") d.communication = at(0);
    else if (key == "oid" && !w.empty()) {
      std::string s = w[0];
      for (char& c : s)
        if (c == '.') c = ' ';
      std::istringstream parts(s);
      for (std::string p; parts >> p && d.oid.size() < 255;) d.oid.push_back(static_cast<uint16_t>(Number(p)));
    } else if (key == "firmware") {
      FirmwareEntry e{};
      if (!w.empty()) std::memcpy(e.bytes, w[0].data(), std::min(w[0].size(), sizeof e.bytes - 1));
      d.firmware.push_back(e);
    } else if (key == "memory") {
      d.memory.push_back({1, at(0), at(1)});
    } else if (key == "option" && w.size() >= 2) {
      OptionEntry2 e{};
      e.kind = at(0);
      CopyText(e.name, w[1]);
      e.state = w.size() >= 3 ? at(2) : 2;
      d.options.push_back(e);
    } else if (key == "finisher") {
      FinisherEntry e{};
      e.capability = at(0);
      d.finishers.push_back(e);
    } else if (key == "media-path") {
      d.hasMediaPath = true;
      d.mediaPath = {1, at(0)};
    } else if (key == "input-tray") {
      InputTrayEntry e{};
      e.tray = at(0);
      e.paperSize = static_cast<uint16_t>(at(1));
      e.mediaType = at(2);
      e.flag = static_cast<uint16_t>(at(3));
      e.orientation = at(4);
      e.weight = at(5);
      e.colour = at(6);
      e.punchHole = at(7);
      e.secondSide = at(8);
      d.inputTrays.push_back(e);
    } else if (key == "output-tray") {
      d.outputTrays.push_back({});
    } else if (key == "renewal" && w.size() >= 2) {
      RenewalEntry e{};
      CopyText(e.group, w[0]);
      CopyText(e.stamp, w[1]);
      d.renewals.push_back(e);
    } else if (key == "net" && !w.empty()) {
      NetGeneralEntry e{};
      CopyText(e.mac, w[0]);
      e.interfaceKind = at(1);
      e.mode = at(2);
      e.erpReturn = at(3);
      d.net.push_back(e);
    } else if (key == "optional-function") {
      d.optionalFunctions.push_back({1, 0, at(0)});
    } else if (key == "simple-login") {
      d.simpleLogin.push_back({1, at(0)});
    } else if (key == "entry-paper" && w.size() >= 2) {
      EntryPaperEntry e{};
      e.number = at(0);
      e.mediaType = at(1);
      std::string name;
      for (size_t i = 2; i < w.size(); ++i) name += (i > 2 ? " " : "") + w[i];
      for (size_t i = 0; i < name.size() && i < 127; ++i) e.name[i] = static_cast<unsigned char>(name[i]);
      d.entryPapers.push_back(e);
    } else if (key == "relvane") {
      d.relvane = w.empty() ? "" : w[0];
    } else if (key == "auth") {
      d.auth = w.empty() ? "" : w[0];
    } else if (key == "relvane-conf" && w.size() >= 2) {
      d.hasRelvaneConf = true;
      d.relvaneConf.connection = at(0);
      d.relvaneConf.port = static_cast<uint16_t>(at(1));
    } else if (key == "auth-capability" && w.size() >= 4) {
      // <kind bit> <account-track bit> <public user> <settings number> [<number>:<name> ...]
      d.hasAuthCapability = true;
      CachedAuthCapability& c = d.authCapability;
      c.kindBit = at(0);
      c.trackBit = at(1);
      c.publicUser = at(2);
      c.middleServerNumber = at(3);
      uint16_t n = 0;
      for (size_t i = 4; i < w.size() && n < 20; ++i, ++n) {
        const size_t colon = w[i].find(':');
        c.servers[n].number = static_cast<uint16_t>(std::strtoul(w[i].substr(0, colon).c_str(), nullptr, 0));
        const std::string name = colon == std::string::npos ? "" : w[i].substr(colon + 1);
        std::memcpy(c.servers[n].name, name.data(), std::min(name.size(), sizeof c.servers[n].name));
      }
      c.servers[0].count = n;
    } else if (key == "encryption") {
      d.hasEncryption = true;
      uint32_t v[2] = {at(0), at(1)};
      std::memcpy(d.encryption.bytes, v, sizeof v);
    } else if (key == "result" && w.size() >= 3) {
      d.results[w[0] + " " + w[1]] = static_cast<int>(std::strtol(w[2].c_str(), nullptr, 0));
    }
  }
  return d;
}

void Log(const char* function, const char* address, size_t cap) {
  std::string line = function;
  line += '\t';
  for (size_t i = 0; address && i < cap && address[i]; ++i)
    line += (address[i] == '\n' || address[i] == '\t') ? ' ' : address[i];
  line += '\n';
  std::lock_guard<std::mutex> hold(g_logLock);
  const std::string path = vx::SysRootDir() + "/bdc-calls.log";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  if (write(fd, line.data(), line.size()) < 0) {
    // The log is for tests only; a failed line is not the caller's concern.
  }
  close(fd);
}

// Logs the call, reads the device and waits its delay.
Device Begin(const char* function, const char* address, size_t cap = 64) {
  Log(function, address, cap);
  Device d = Load(address, cap);
  if (d.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(d.delayMs));
  return d;
}
Device Begin(const char* function, const DeviceRecord* record) {
  return Begin(function, record ? record->address : nullptr, sizeof record->address);
}

uint32_t OptionFormat() {
  const Device lib = Load("library", 8);
  return lib.present && lib.optionFormat ? lib.optionFormat : 2;
}

// A forced result for the phase, else `dflt`.
int Result(const Device& d, const char* function, const char* phase, int dflt) {
  auto it = d.results.find(std::string(function) + " " + phase);
  return it == d.results.end() ? dflt : it->second;
}

// The common form of the list queries: a call without a buffer answers the
// count; a call with one fills at most *count entries.
template <class Entry>
int AnswerList(const Device& d, const char* function, const std::vector<Entry>& entries, uint32_t* count,
               uint32_t* version, void* buffer, size_t entrySize = sizeof(Entry)) {
  if (!d.present || !count || !version) return kFailed;
  *version = d.answerVersion;
  if (!buffer) {
    *count = static_cast<uint32_t>(entries.size());
    return Result(d, function, "sizing", kOk);
  }
  const int forced = Result(d, function, "fetch", kOk);
  const size_t n = entries.size() < *count ? entries.size() : *count;
  for (size_t i = 0; i < n; ++i) std::memcpy(static_cast<uint8_t*>(buffer) + i * entrySize, &entries[i], entrySize);
  *count = static_cast<uint32_t>(n);
  return forced;
}

int AnswerFixed(const Device& d, const char* function, uint32_t* version, void* buffer, const void* data,
                size_t size) {
  if (!d.present || !version || !buffer) return kFailed;
  *version = d.answerVersion;
  std::memcpy(buffer, data, size);
  return Result(d, function, "call", kOk);
}

}  // namespace

#define BDC_UNUSED(name)                                \
  VX_EXPORT int WINAPI name(void*, void*, void*, void*) { \
    Log(#name, nullptr, 0);                             \
    return kFailed;                                     \
  }

extern "C" {

VX_EXPORT int WINAPI BdcGetLibVersion(uint32_t* version, LibVersionAnswer* out) {
  Log("BdcGetLibVersion", nullptr, 0);
  if (!version || !out) return kFailed;
  *out = {};
  out->optionFormat = OptionFormat();
  *version = 2;
  return kOk;
}

VX_EXPORT int WINAPI BdcGetDevCommInfoEx(const char* address, const char* community, uint32_t* version,
                                         CommAnswer* out) {
  Device d = Begin("BdcGetDevCommInfoEx", address);
  if (!community || !*community) return kFailed;
  CommAnswer a{};
  a.communication = d.communication;
  return AnswerFixed(d, "BdcGetDevCommInfoEx", version, out, &a, sizeof a);
}

VX_EXPORT int WINAPI BdcGetDevNameEx2(const DeviceRecord* record, int, uint32_t* version, NameAnswer* out) {
  Device d = Begin("BdcGetDevNameEx2", record);
  NameAnswer a{};
  for (size_t i = 0; i < d.oid.size(); ++i) a.oid[i] = d.oid[i];
  return AnswerFixed(d, "BdcGetDevNameEx2", version, out, &a, sizeof a);
}

VX_EXPORT int WINAPI BdcGetDevFirmwareVersion(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevFirmwareVersion", r);
  return AnswerList(d, "BdcGetDevFirmwareVersion", d.firmware, count, version, b);
}
VX_EXPORT int WINAPI BdcGetDevMemoryCapacity2(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevMemoryCapacity2", r);
  return AnswerList(d, "BdcGetDevMemoryCapacity2", d.memory, count, version, b);
}
// The entry form follows the library's own option format.
VX_EXPORT int WINAPI BdcGetDevOptionInfo2(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevOptionInfo2", r);
  const size_t size = OptionFormat() == 2 ? sizeof(OptionEntry2) : sizeof(OptionEntry1);
  return AnswerList(d, "BdcGetDevOptionInfo2", d.options, count, version, b, size);
}
VX_EXPORT int WINAPI BdcGetDevInputTrayInfoEx2(const DeviceRecord* r, uint32_t* count, int, uint32_t* version,
                                               void* b) {
  Device d = Begin("BdcGetDevInputTrayInfoEx2", r);
  return AnswerList(d, "BdcGetDevInputTrayInfoEx2", d.inputTrays, count, version, b);
}
VX_EXPORT int WINAPI BdcGetDevOutputTrayInfo(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevOutputTrayInfo", r);
  return AnswerList(d, "BdcGetDevOutputTrayInfo", d.outputTrays, count, version, b);
}
VX_EXPORT int WINAPI BdcGetDevMediaPathInfo2(const DeviceRecord* r, uint32_t* version, MediaPathAnswer* out) {
  Device d = Begin("BdcGetDevMediaPathInfo2", r);
  if (!d.hasMediaPath) return kFailed;
  return AnswerFixed(d, "BdcGetDevMediaPathInfo2", version, out, &d.mediaPath, sizeof d.mediaPath);
}
VX_EXPORT int WINAPI BdcGetDevFinisherInfo2(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevFinisherInfo2", r);
  return AnswerList(d, "BdcGetDevFinisherInfo2", d.finishers, count, version, b);
}
VX_EXPORT int WINAPI BdcGetDevRenewalInfo(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevRenewalInfo", r);
  return AnswerList(d, "BdcGetDevRenewalInfo", d.renewals, count, version, b);
}
VX_EXPORT int WINAPI BdcGetDevRelvaneConf(const DeviceRecord* r, int kind, uint32_t* version, RelvaneConfAnswer* out) {
  Device d = Begin("BdcGetDevRelvaneConf", r);
  if (d.hasRelvaneConf) return AnswerFixed(d, "BdcGetDevRelvaneConf", version, out, &d.relvaneConf, sizeof d.relvaneConf);
  if (d.relvane.empty()) return kFailed;
  RelvaneConfAnswer a{};
  const std::string text = d.relvane + ":" + std::to_string(kind);
  std::memcpy(a.bytes, text.data(), std::min(text.size(), sizeof a.bytes - 1));
  return AnswerFixed(d, "BdcGetDevRelvaneConf", version, out, &a, sizeof a);
}
VX_EXPORT int WINAPI BdcGetDevAuthCapability(const DeviceRecord* r, uint32_t* version, AuthCapabilityAnswer* out) {
  Device d = Begin("BdcGetDevAuthCapability", r);
  if (d.hasAuthCapability)
    return AnswerFixed(d, "BdcGetDevAuthCapability", version, out, &d.authCapability, sizeof d.authCapability);
  if (d.auth.empty()) return kFailed;
  AuthCapabilityAnswer a{};
  std::memcpy(a.bytes, d.auth.data(), std::min(d.auth.size(), sizeof a.bytes - 1));
  return AnswerFixed(d, "BdcGetDevAuthCapability", version, out, &a, sizeof a);
}
VX_EXPORT int WINAPI BdcGetDevEncryptionSetting(const DeviceRecord* r, uint32_t* version,
                                                EncryptionSettingAnswer* out) {
  Device d = Begin("BdcGetDevEncryptionSetting", r);
  if (!d.hasEncryption) return kFailed;
  return AnswerFixed(d, "BdcGetDevEncryptionSetting", version, out, &d.encryption, sizeof d.encryption);
}
VX_EXPORT int WINAPI BdcGetDevEntryPaperName2(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevEntryPaperName2", r);
  return AnswerList(d, "BdcGetDevEntryPaperName2", d.entryPapers, count, version, b);
}
VX_EXPORT int WINAPI BdcGetDevNetGeneralInfo(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevNetGeneralInfo", r);
  return AnswerList(d, "BdcGetDevNetGeneralInfo", d.net, count, version, b);
}
VX_EXPORT int WINAPI BdcGetDevOptionalFunction(const DeviceRecord* r, uint32_t* count, uint32_t* version, void* b) {
  Device d = Begin("BdcGetDevOptionalFunction", r);
  return AnswerList(d, "BdcGetDevOptionalFunction", d.optionalFunctions, count, version, b);
}
VX_EXPORT int WINAPI BdcGetAuthCapSimpleLoginEnable(const DeviceRecord* r, uint32_t* count, int, uint32_t* version,
                                                    void* b) {
  Device d = Begin("BdcGetAuthCapSimpleLoginEnable", r);
  return AnswerList(d, "BdcGetAuthCapSimpleLoginEnable", d.simpleLogin, count, version, b);
}
// Wake-on-LAN: the stand-in only logs the MAC address it was given.
VX_EXPORT int WINAPI BdcSendWOL(const char* mac) {
  Log("BdcSendWOL", mac, 32);
  return mac ? kOk : kFailed;
}
VX_EXPORT int WINAPI BdcGetDevNetWakeup(const char* address, const char* community, uint32_t* version,
                                        const uint32_t* record) {
  Device d = Begin("BdcGetDevNetWakeup", address);
  if (!d.present || !community || !version || !record) return kFailed;
  *version = d.answerVersion;
  return kOk;
}

// Queries of the library that the driver binds but does not ask.
BDC_UNUSED(BdcGetDevIpAddress)
BDC_UNUSED(BdcGetDevCommInfo)
BDC_UNUSED(BdcGetDevName)
BDC_UNUSED(BdcGetDevNameEx)
BDC_UNUSED(BdcGetDevMemoryCapacity)
BDC_UNUSED(BdcGetDevOptionInfo)
BDC_UNUSED(BdcGetDevInputTrayInfo)
BDC_UNUSED(BdcGetDevInputTrayInfoEx)
BDC_UNUSED(BdcGetDevMediaPathInfo)
BDC_UNUSED(BdcGetDevFinisherInfo)
BDC_UNUSED(BdcGetDevStatus)
BDC_UNUSED(BdcBeginDevEventNotify)
BDC_UNUSED(BdcEndDevEventNotify)
BDC_UNUSED(BdcBeginNotifyPrint)
BDC_UNUSED(BdcGetDevJobHistoryList)
BDC_UNUSED(BdcEndNotifyPrint)
BDC_UNUSED(BdcBeginNotifyJobCompletion)
BDC_UNUSED(BdcGetReceiveAddress)
BDC_UNUSED(BdcEndNotifyJobCompletion)
BDC_UNUSED(BdcGetDevAuthCapabilityEx)

}  // extern "C"
