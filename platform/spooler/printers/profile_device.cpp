// The user's profile strings (win.ini).  The "device" entry of [windows] is
// the default printer as "printer,winspool,port"; writing it makes the
// printer named before the first comma the default.  Every other entry is
// kept in the Windows folder's win.ini.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../store/spooler_internal.h"
#include "vx/text.h"
#include "windows.h"

namespace vx::spl {
namespace {

// Matching ignores ASCII case, so "Windows" with "DEVICE" also counts. Callers check both pointers
// for null first, since a null section or key asks for a list of names instead.
bool IsDevice(std::u16string_view section, std::u16string_view key) {
  return EqualsNoCaseAscii(section, u"windows") && EqualsNoCaseAscii(key, u"device");
}

std::u16string WinIni() {
  WCHAR w[MAX_PATH];
  UINT n = GetWindowsDirectoryW(w, MAX_PATH);
  // When the buffer is too small, the call returns the size it needs, not a copied length; using
  // that n would read past w.
  return std::u16string(w, n < MAX_PATH ? n : 0) + u"\\win.ini";
}

// "printer,winspool,port" of the default printer; empty without one.
std::u16string DeviceText() {
  WCHAR name[512];
  DWORD n = 512;
  if (!GetDefaultPrinterW(name, &n)) return {};
  std::u16string port;
  HANDLE h = nullptr;
  if (OpenPrinterW(name, &h, nullptr)) {
    DWORD need = 0;
    // This first call has no buffer and only reports in need how many bytes the level 2 data
    // takes.
    GetPrinterW(h, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need);
    if (need && GetPrinterW(h, 2, buf.data(), need, &need)) {
      const auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
      // pPortName points into buf, so the text is copied out before buf goes away. If the printer
      // can't be opened or read, port stays empty and the result ends in a comma.
      if (pi->pPortName) port = pi->pPortName;
    }
    ClosePrinter(h);
  }
  return std::u16string(name) + u",winspool," + port;
}

}  // namespace
}  // namespace vx::spl

// The device entry is rebuilt from the spooler's state at each read, so it isn't looked up in
// win.ini.
extern "C" DWORD WINAPI GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR dflt, LPWSTR buf, DWORD size) {
  if (section && key && vx::spl::IsDevice(vx::WView(section), vx::WView(key))) {
    std::u16string v = vx::spl::DeviceText();
    if (v.empty()) v = dflt ? std::u16string(dflt) : std::u16string();
    if (!buf || size == 0) return 0;
    // One place is kept for the ending zero: "Office,winspool,LPT1:" with size 7 gives "Office"
    // and returns 6.
    const size_t n = std::min<size_t>(v.size(), size - 1);
    std::copy_n(v.begin(), n, buf);
    buf[n] = 0;
    return static_cast<DWORD>(n);
  }
  return GetPrivateProfileStringW(section, key, dflt, buf, size, vx::spl::WinIni().c_str());
}

extern "C" BOOL WINAPI WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  if (section && key && vx::spl::IsDevice(vx::WView(section), vx::WView(key))) {
    const std::u16string v = value ? std::u16string(value) : std::u16string();
    // Only the name is used; the driver and port parts are dropped. Without a comma, find gives
    // npos and the whole text is the name.
    const std::u16string printer = v.substr(0, v.find(u','));
    if (printer.empty()) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    return SetDefaultPrinterW(printer.c_str());
  }
  return WritePrivateProfileStringW(section, key, value, vx::spl::WinIni().c_str());
}

extern "C" DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR dflt, LPSTR buf, DWORD size) {
  const std::u16string s = section ? vx::FromAnsi(section) : u"", k = key ? vx::FromAnsi(key) : u"",
                       d = dflt ? vx::FromAnsi(dflt) : u"";
  if (!buf || size == 0) return 0;
  std::vector<WCHAR> wide(4096);
  const DWORD n = GetProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, d.c_str(), wide.data(),
                                    static_cast<DWORD>(wide.size()));
  // The length is passed explicitly because a list of names has zeros inside it.
  const std::string a = vx::ToAnsi(std::u16string_view(wide.data(), n));
  if (section && key) {
    const size_t c = std::min<size_t>(a.size(), size - 1);
    std::memcpy(buf, a.data(), c);
    buf[c] = 0;
    return static_cast<DWORD>(c);
  }
  // A list of names, ended by two zeros.
  const size_t c = size >= 2 ? std::min<size_t>(a.size(), size - 2) : 0;
  // With size 10, at most 8 bytes are copied, leaving room for both zeros.
  std::memcpy(buf, a.data(), c);
  buf[c] = 0;
  if (size >= 2) buf[c + 1] = 0;
  return static_cast<DWORD>(c);
}

extern "C" BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  const std::u16string s = section ? vx::FromAnsi(section) : u"", k = key ? vx::FromAnsi(key) : u"",
                       v = value ? vx::FromAnsi(value) : u"";
  // Nulls are passed on as nulls, not as empty strings, because a null key or value means deletion
  // in win.ini.
  return WriteProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, value ? v.c_str() : nullptr);
}
