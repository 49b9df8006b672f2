/*
 * Finds the network address behind a printer's port and either hands it out as ANSI text or saves
 * it in the printer's data. Port_GetDeviceAddress and Port_StoreDeviceAddress open the printer and
 * pass it to Port_ResolveAddress, which takes server and port name from one PRINTER_INFO_2W.
 * AddressFromPort then asks the port monitor (or the WSD device entries), the registry keys of
 * known monitors and finally the port name itself, read as a URL or UNC path. The stored
 * "IPAddress" value is the last resort, and not for local ports. No state is kept between calls;
 * what callers share is the size protocol of Answer.
 */
#include "devcom/link/port_address.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "libloaderapi.h"
#include "securitybaseapi.h"
#include "sysinfoapi.h"
#include "winreg.h"
#include "winspool.h"

namespace {

// Turns a null pointer into an empty view, because building a string_view from null is undefined.
std::u16string_view View(const WCHAR* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// Folds only A to Z, so the result does not depend on the locale. A text shorter than the prefix
// never matches.
bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
    if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Hands out `text` under the size protocol.  `charsOnly`: the buffer is
// zero-filled first and the length counts the characters without the NUL.
int Answer(std::u16string_view text, char* buffer, DWORD size, DWORD* length, bool charsOnly = false) {
  const std::u16string t(text);
  const int need = WideCharToMultiByte(CP_ACP, 0, t.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return 0;
  if (charsOnly && buffer && size) memset(buffer, 0, size);
  // A missing or short buffer gets no part of the text, only the length and the last error.
  // Port_StoreDeviceAddress relies on this: its zeroed buffer stays empty.
  if (!buffer || size < DWORD(need)) {
    if (length) *length = DWORD(need) - (charsOnly ? 1 : 0);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return kPortAddressTooSmall;
  }
  WideCharToMultiByte(CP_ACP, 0, t.c_str(), -1, buffer, int(size), nullptr, nullptr);
  if (length) *length = DWORD(need) - (charsOnly ? 1 : 0);
  return 1;
}

// Asks for the size first, then for the data; an empty vector means failure. The strings of the
// structure lie in the same block, so pointers taken from it are valid only while the vector
// lives.
template <typename Info>
std::vector<BYTE> PrinterInfo(HANDLE printer, DWORD level) {
  DWORD need = 0;
  GetPrinterW(printer, level, nullptr, 0, &need);
  std::vector<BYTE> buf(need);
  if (need < sizeof(Info) || !GetPrinterW(printer, level, buf.data(), need, &need)) buf.clear();
  return buf;
}

// 1 only when the spooler lists the port, by name without case, with PORT_TYPE_NET_ATTACHED. A
// failed enumeration or an unlisted port gives 0, which Port_IsLocalPort turns into "local".
int NetAttached(const WCHAR* portName, const WCHAR* serverName) {
  DWORD need = 0, count = 0;
  LPWSTR server = const_cast<LPWSTR>(serverName);
  EnumPortsW(server, 2, nullptr, 0, &need, &count);
  if (!need) return 0;
  std::vector<BYTE> buf(need);
  if (!EnumPortsW(server, 2, buf.data(), need, &need, &count)) return 0;
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (ports[i].pPortName && lstrcmpiW(ports[i].pPortName, portName) == 0)
      return (ports[i].fPortType & PORT_TYPE_NET_ATTACHED) ? 1 : 0;
  return 0;
}

// A text of XcvData (`name`), at most `chars` characters; empty when the
// monitor has none.
std::u16string XcvText(HANDLE xcv, const WCHAR* name, size_t chars) {
  // `need` counts bytes, hence the comparison with chars * sizeof(WCHAR). The two spare zero bytes
  // end the text even if the monitor sends no NUL. The return value covers the call itself and
  // `status` the monitor's own result, so both must be good.
  DWORD need = 0, status = 0;
  XcvDataW(xcv, name, nullptr, 0, nullptr, 0, &need, &status);
  if (!need || need > chars * sizeof(WCHAR)) return {};
  std::vector<BYTE> text(need + 2, 0);
  if (!XcvDataW(xcv, name, nullptr, 0, text.data(), need, &need, &status) || status != ERROR_SUCCESS) return {};
  const auto* w = reinterpret_cast<const WCHAR*>(text.data());
  size_t n = 0;
  while (n < need / sizeof(WCHAR) && w[n]) ++n;
  return std::u16string(w, n);
}

// A REG_SZ value of at most `chars` characters, terminated within the
// buffer; empty for any other type.
std::u16string RegText(HKEY key, const WCHAR* name, size_t chars) {
  // Registry texts need not be stored with a NUL, so one character more than the query may fill is
  // kept at zero. A longer value makes the query fail and reads as empty rather than cut.
  std::vector<WCHAR> text(chars + 1, 0);
  DWORD type = 0, got = DWORD(chars * sizeof(WCHAR));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  size_t n = 0;
  while (n < got / sizeof(WCHAR) && text[n]) ++n;
  return std::u16string(text.data(), n);
}

// 6.2 is Windows 8. Windows reports 6.2 to programs whose manifest does not name a later system,
// so this threshold still holds there. When the version cannot be read, the newer system is
// assumed.
bool Windows62OrLater() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return true;
  return v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 2);
}

// An empty part counts as contained in any text; callers that need a real match must rule it out
// first, as Port_WsdAddressLegacy does with its id.
bool ContainsNoCase(std::u16string_view text, std::u16string_view part) {
  if (part.empty() || part.size() > text.size()) return part.empty();
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (StartsNoCase(text.substr(i), part)) return true;
  return false;
}

// The host of a location text into `out`.
int HostInto(const std::u16string& location, WCHAR* out, DWORD chars) {
  return !location.empty() && Port_HostFromUrl(location.c_str(), out, chars);
}

// The port monitor's own answer to "IPAddress", else the WSD lookups.
int XcvAddress(const WCHAR* serverName, const WCHAR* portName, char* buffer, DWORD size, DWORD* length) {
  // Builds the spooler's name for a port monitor channel: ",XcvPort " and the port name, with the
  // server name and a backslash in front for a remote port.
  std::u16string name;
  if (serverName && *serverName) name = std::u16string(serverName) + u"\\";
  name += u",XcvPort ";
  name += portName;
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  // Administrative access is tried first, then the default access, so a user without server rights
  // can still get a handle if the spooler allows it.
  if (!OpenPrinterW(name.data(), &xcv, &admin) && !OpenPrinterW(name.data(), &xcv, nullptr)) return 0;
  int result = 0;
  DWORD need = 0, status = 0;
  if (!Port_IsAppContainer()) XcvDataW(xcv, u"IPAddress", nullptr, 0, nullptr, 0, &need, &status);
  // A reported size means the monitor knows "IPAddress"; the WSD lookup is then skipped even if
  // the second read fails. In an app container the question is not asked, so `need` stays 0, and
  // Port_WsdAddress refuses there too: the result is 0.
  if (need) {
    std::vector<BYTE> text(need + 2, 0);
    if (XcvDataW(xcv, u"IPAddress", nullptr, 0, text.data(), need, &need, &status) && status == ERROR_SUCCESS) {
      const auto* w = reinterpret_cast<const WCHAR*>(text.data());
      std::u16string address(w, std::char_traits<char16_t>::length(w));
      if (!address.empty()) result = Answer(address, buffer, size, length);
    }
  } else {
    WCHAR host[261] = {};
    const int found = Windows62OrLater() ? Port_WsdAddress(xcv, host, 260) : Port_WsdAddressLegacy(xcv, host, 260);
    if (found && host[0]) result = Answer(host, buffer, size, length);
  }
  ClosePrinter(xcv);
  return result;
}

// The port's key of the port monitors that keep the device's address.
int MonitorRegistryAddress(const WCHAR* portName, char* buffer, DWORD size, DWORD* length) {
  static const struct {
    const char16_t* monitor;
    const char16_t* value;
  } kMonitors[] = {{u"Standard TCP/IP Port\\Ports\\", u"IPAddress"},
                   {u"TRX Port\\Ports\\", u"IPAddress"},
                   {u"Brivel Port\\Ports\\", u"IPAddress"},
                   {u"LPR Port\\Ports\\", u"Server Name"},
                   {u"Brivel Port+\\Ports\\", u"IPAddress"},
                   {u"Digital Network Port\\Ports\\", u"TCP/IP Address"},
                   {u"HP Standard TCP/IP Port\\Ports\\", u"IPAddress"}};
  // Table order decides: the first monitor with a non-empty text for this port answers, while a
  // missing key or value moves on to the next. The value name differs between monitors, so it is
  // kept beside each path.
  for (const auto& m : kMonitors) {
    std::u16string path = std::u16string(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\") + m.monitor + portName;
    if (path.size() > 1023) path.resize(1023);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) continue;
    // Only a text is an address; anything else is no value of the monitor's.
    const std::u16string text = RegText(key, m.value, 256);
    RegCloseKey(key);
    if (text.empty()) continue;
    return Answer(text, buffer, size, length);
  }
  return 0;
}

// "http(s)://host[:port]/ipp..." gives the host (with its port number).
int IppUrlHost(std::u16string_view port, char* buffer, DWORD size, DWORD* length) {
  size_t start;
  if (StartsNoCase(port, u"http://")) start = 7;
  else if (StartsNoCase(port, u"https://")) start = 8;
  else return 0;
  std::u16string_view rest = port.substr(start);
  const size_t slash = rest.find(u'/');
  if (slash != std::u16string_view::npos) {
    if (!StartsNoCase(rest.substr(slash), u"/ipp")) return 0;
    rest = rest.substr(0, slash);
  }
  if (rest.empty()) return 0;
  return Answer(rest, buffer, size, length, true);
}

// "\\host\queue" gives the host.
int UncHost(std::u16string_view port, char* buffer, DWORD size, DWORD* length) {
  // At least one character must follow the two backslashes. Without a further backslash, find
  // gives npos and the whole rest is the host.
  if (port.size() < 3 || port[0] != u'\\' || port[1] != u'\\') return 0;
  std::u16string_view host = port.substr(2);
  host = host.substr(0, host.find(u'\\'));
  if (host.empty()) return 0;
  return Answer(host, buffer, size, length, true);
}

// The WSD device id, when the monitor gives a usable one.
std::u16string DeviceId(HANDLE xcv) {
  std::u16string id = XcvText(xcv, u"DeviceID", 512);
  return Port_IsUsableDeviceId(id.c_str()) ? id : std::u16string();
}

// The first nonzero answer ends the search, so the order is the precedence. The reported length
// depends on the source: monitor and registry answers count the NUL, the URL and UNC answers do
// not.
int AddressFromPort(const WCHAR* serverName, const WCHAR* portName, char* buffer, DWORD size, DWORD* length) {
  if (int r = XcvAddress(serverName, portName, buffer, size, length)) return r;
  if (int r = MonitorRegistryAddress(portName, buffer, size, length)) return r;
  if (int r = IppUrlHost(View(portName), buffer, size, length)) return r;
  return UncHost(View(portName), buffer, size, length);
}

}  // namespace

int Port_HostFromUrl(const WCHAR* url, WCHAR* out, DWORD chars) {
  // Two characters are the least that hold one character and the NUL. `out` is emptied before
  // anything can fail, so callers may test its first character. Hosts too long for `out` are cut,
  // not refused.
  if (!url || !out || chars < 2) return 0;
  out[0] = 0;
  std::u16string_view text(url, std::char_traits<char16_t>::length(url));
  if (text.size() > 2048) return 0;
  // The system's URL cracker, where the system has one.
  WCHAR system[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  // On success `n` excludes the NUL; if the buffer were too small it would be the size needed,
  // which the upper bound rejects. The full path keeps the DLL search order out of the load.
  if (n > 0 && n < MAX_PATH - 16) {
    const std::u16string path = std::u16string(system, n) + u"\\wininet.dll";
    if (HMODULE wininet = LoadLibraryW(path.c_str())) {
      // Must match WinINet's URL_COMPONENTSW in member order and widths, since InternetCrackUrlW
      // reads and writes it by offset.
      struct UrlComponents {
        DWORD dwStructSize;
        LPWSTR lpszScheme;
        DWORD dwSchemeLength;
        int nScheme;
        LPWSTR lpszHostName;
        DWORD dwHostNameLength;
        WORD nPort;
        LPWSTR lpszUserName;
        DWORD dwUserNameLength;
        LPWSTR lpszPassword;
        DWORD dwPasswordLength;
        LPWSTR lpszUrlPath;
        DWORD dwUrlPathLength;
        LPWSTR lpszExtraInfo;
        DWORD dwExtraInfoLength;
      };
      using CrackFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, UrlComponents*);
      auto crack = reinterpret_cast<CrackFn>(reinterpret_cast<void*>(GetProcAddress(wininet, "InternetCrackUrlW")));
      WCHAR host[261] = {};
      UrlComponents c{};
      c.dwStructSize = sizeof c;
      // Only the host is requested: the other components keep a null pointer and zero length, so
      // they are not returned. The size given is one below the array's, leaving the last element
      // zero.
      c.lpszHostName = host;
      c.dwHostNameLength = 260;
      constexpr DWORD kIcuDecode = 0x10000000;
      const bool cracked = crack && crack(url, 0, kIcuDecode, &c) && host[0];
      // The host is already in the local array, so the library can go before the result is used,
      // whether or not cracking worked.
      FreeLibrary(wininet);
      if (cracked) {
        const size_t len = std::min<size_t>(std::char_traits<char16_t>::length(host), chars - 1);
        std::memcpy(out, host, len * sizeof(WCHAR));
        out[len] = 0;
        return 1;
      }
    }
  }
  // The own reading: after "//", up to the path, the port cut off outside
  // brackets, brackets dropped.
  const size_t slashes = text.find(u"//");
  if (slashes == std::u16string_view::npos) return 0;
  std::u16string_view host = text.substr(slashes + 2);
  host = host.substr(0, host.find(u'/'));
  bool bracket = false;
  for (size_t i = 0; i < host.size(); ++i) {
    if (host[i] == u'[') bracket = true;
    if (host[i] == u']') bracket = false;
    if (host[i] == u':' && !bracket) {
      host = host.substr(0, i);
      break;
    }
  }
  if (host.size() >= 2 && host.front() == u'[' && host.back() == u']') host = host.substr(1, host.size() - 2);
  if (host.empty()) return 0;
  const size_t len = std::min<size_t>(host.size(), chars - 1);
  std::memcpy(out, host.data(), len * sizeof(WCHAR));
  out[len] = 0;
  return 1;
}

// The id is pasted into registry paths by both WSD lookups, so it must stay a single path element:
// separators and ".." are refused, as are empty ids and those above 200 characters.
int Port_IsUsableDeviceId(const WCHAR* deviceId) {
  const std::u16string_view id = View(deviceId);
  if (id.empty() || id.size() > 200) return 0;
  if (id.find(u'\\') != std::u16string_view::npos || id.find(u'/') != std::u16string_view::npos) return 0;
  return id.find(u"..") == std::u16string_view::npos;
}

// Takes the monitor's "DeviceID", opens the device's entry under DAFWSDProvider and reduces its
// "LocationInformation" URL to the host. Any missing piece gives 0 with `out` empty.
int Port_WsdAddress(HANDLE xcv, WCHAR* out, DWORD chars) {
  if (!out || !chars) return 0;
  out[0] = 0;
  if (Port_IsAppContainer()) return 0;
  const std::u16string id = DeviceId(xcv);
  if (id.empty()) return 0;
  const std::u16string path = u"SYSTEM\\CurrentControlSet\\Enum\\SWD\\DAFWSDProvider\\" + id;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  const std::u16string location = RegText(key, u"LocationInformation", 1024);
  RegCloseKey(key);
  return HostInto(location, out, chars);
}

int Port_WsdAddressLegacy(HANDLE xcv, WCHAR* out, DWORD chars) {
  if (!out || !chars) return 0;
  out[0] = 0;
  const std::u16string id = DeviceId(xcv);
  if (id.empty()) return 0;
  // The subkeys of `path`, in index order, each handed to `take` until it
  // answers other than -1 (0: stop with nothing, 1: found).
  auto walk = [](const std::u16string& path, auto take) -> int {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    int result = -1;
    for (DWORD i = 0; result == -1 && i < 4096; ++i) {
      WCHAR name[256] = {};
      DWORD n = 256;
      if (RegEnumKeyExW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      if (!name[0]) continue;
      HKEY sub = nullptr;
      if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) {
        result = 0;
        break;
      }
      result = take(std::u16string_view(name, n), sub);
      RegCloseKey(sub);
    }
    RegCloseKey(key);
    return result;
  };
  const std::u16string umb = u"SYSTEM\\CurrentControlSet\\Enum\\" + id + u"\\UMB";
  int r = walk(umb, [&](std::u16string_view, HKEY sub) {
    const std::u16string cls = RegText(sub, u"Class", 256);
    // Equal length plus a matching prefix makes this a full comparison without case:
    // "WSDPrintDevice" has 14 characters. A match without a usable location continues with the
    // next subkey.
    if (cls.size() != 14 || !StartsNoCase(cls, u"WSDPrintDevice")) return -1;
    return HostInto(RegText(sub, u"LocationInformation", 1024), out, chars) ? 1 : -1;
  });
  // The first tree is keyed by the device id itself; here the id is looked for inside the subkey
  // names instead.
  if (r == -1)
    r = walk(u"SYSTEM\\CurrentControlSet\\Enum\\IPBusEnumRoot\\UMB", [&](std::u16string_view name, HKEY sub) {
      if (!ContainsNoCase(name, id)) return -1;
      return HostInto(RegText(sub, u"LocationInformation", 1024), out, chars) ? 1 : -1;
    });
  return r == 1;
}

// The token class exists from Windows 8 on, so older systems answer 0 at once. The thread's token
// comes first, so an impersonating thread is judged by its client; the process token serves when
// the thread has none.
int Port_IsAppContainer() {
  if (!Windows62OrLater()) return 0;
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return 0;
  DWORD value = 0, got = 0;
  const BOOL ok = GetTokenInformation(token, TokenIsAppContainer, &value, sizeof value, &got);
  CloseHandle(token);
  return ok && got == sizeof value && value ? 1 : 0;
}

// A name starting with two backslashes is a remote queue and not local, without asking the
// spooler. Other names are local unless listed as network-attached.
int Port_IsLocalPort(const WCHAR* portName, const WCHAR* serverName) {
  const std::u16string_view p = View(portName);
  if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') return 0;
  return NetAttached(portName, serverName) ? 0 : 1;
}

int Port_ResolveAddress(HANDLE printer, int allowStored, const WCHAR* /*printerName*/, char* buffer, DWORD size,
                        DWORD* length) {
  if (!printer) return 0;
  bool stored = allowStored != 0;
  // The server and the port of one reading of the printer.
  const std::vector<BYTE> i2 = PrinterInfo<PRINTER_INFO_2W>(printer, 2);
  // If the printer's information cannot be read, the port lookups are skipped but the stored
  // address stays permitted.
  if (!i2.empty()) {
    const WCHAR* server = reinterpret_cast<const PRINTER_INFO_2W*>(i2.data())->pServerName;
    const WCHAR* port = reinterpret_cast<const PRINTER_INFO_2W*>(i2.data())->pPortName;
    if (port && *port) {
      // A local port only bars the stored value, which could belong to an earlier network port;
      // the lookups below still run.
      if (Port_IsLocalPort(port, server)) stored = false;
      if (int r = AddressFromPort(server, port, buffer, size, length)) return r;
    }
  }
  if (!stored) return 0;
  // The query may fill 520 bytes, which is 260 characters, so the last of the 261 elements remains
  // the NUL.
  WCHAR address[261] = {};
  DWORD type = 0, got = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"IPAddress"), &type, reinterpret_cast<BYTE*>(address), 520, &got) !=
      ERROR_SUCCESS)
    return 0;
  // Cut to the buffer.
  if (!buffer || !size) return 0;
  const int need = WideCharToMultiByte(CP_ACP, 0, address, -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(need > 0 ? size_t(need) : 1, '\0');
  if (need > 0) WideCharToMultiByte(CP_ACP, 0, address, -1, ansi.data(), need, nullptr, nullptr);
  const size_t n = std::min<size_t>(strlen(ansi.c_str()), size - 1);
  memcpy(buffer, ansi.data(), n);
  buffer[n] = 0;
  if (length) *length = DWORD(n + 1);
  return 1;
}

// Opens the printer with default access and permits the stored address. The answer is passed on
// unchanged, so it can also be kPortAddressTooSmall.
int Port_GetDeviceAddress(const WCHAR* printerName, char* buffer, DWORD size, DWORD* length) {
  HANDLE printer = nullptr;
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return 0;
  const int r = Port_ResolveAddress(printer, 1, printerName, buffer, size, length);
  ClosePrinter(printer);
  return r;
}

int Port_StoreDeviceAddress(const WCHAR* printerName) {
  HANDLE printer = nullptr;
  // Writing printer data needs more than the default access, so a caller without these rights gets
  // 0 before any lookup.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!printerName || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &all)) return 0;
  char address[260] = {};
  DWORD length = 0;
  // The stored value is not permitted here, since it would only be written back over itself.
  // Testing address[0] also turns a too-small answer into 0, because the buffer is then still
  // empty. On failure the value stored before remains.
  int r = Port_ResolveAddress(printer, 0, printerName, address, sizeof address, &length) && address[0];
  if (r) {
    WCHAR wide[261] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, address, -1, wide, 260);
    r = n > 0 && SetPrinterDataW(printer, const_cast<LPWSTR>(u"IPAddress"), REG_SZ, reinterpret_cast<BYTE*>(wide),
                                 DWORD(n) * 2) == ERROR_SUCCESS;
  }
  ClosePrinter(printer);
  return r;
}
