// The ANSI forms of the spooler calls the installer makes: texts in and out
// pass through the ANSI code page, records keep their layout, and answers
// are packed into the caller's buffer like the wide ones.
#include <deque>
#include <initializer_list>

#include "store/spooler_internal.h"
#include "stringapiset.h"

namespace vx::spl {
namespace {

// Converts in two calls, one to count and one to fill. A negative len means the text ends at its
// NUL, searched for at most 1 << 20 bytes; an explicit len also converts embedded NULs, which
// lists and registry data rely on. Null, empty and unconvertible input give an empty string.
std::u16string AtoW(const char* s, int len = -1) {
  if (!s) return {};
  if (len < 0) len = static_cast<int>(strnlen(s, 1 << 20));
  if (len == 0) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, s, len, nullptr, 0);
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), 0);
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s, len, out.data(), n);
  return out;
}

// The reverse of AtoW, with the same rules for len. The byte count comes from the first call
// because a character may need more than one byte in the ANSI code page, so it can't be taken from
// the WCHAR count.
std::string WtoA(const WCHAR* s, int len = -1) {
  if (!s) return {};
  if (len < 0) len = static_cast<int>(WLen(s));
  if (len == 0) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, s, len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), 0);
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, s, len, out.data(), n, nullptr, nullptr);
  return out;
}

// Length of an ANSI list of strings with its final empty string, bounded.
int MultiSzLenA(const char* s) {
  if (!s) return 0;
  int i = 0;
  while (i < (1 << 20)) {
    // A NUL at the very start or right after another NUL ends the list, and the count includes it.
    // For "a\0b\0\0" the match is at index 4, so the result is 5; an empty list gives 1.
    if (s[i] == 0 && (i == 0 || s[i - 1] == 0)) return i + 1;
    i++;
  }
  return i;
}

// Keeps converted texts alive for the length of one call.
class Texts {
 public:
  // Null stays null, so the wide call can still tell a missing text from an empty one. The pointer
  // is valid until the Texts object goes, so that object must outlive the wide call.
  LPWSTR Get(const char* s) {
    if (!s) return nullptr;
    store_.push_back(AtoW(s));
    return store_.back().data();
  }
  LPWSTR Multi(const char* s) {
    if (!s) return nullptr;
    // The explicit length carries the inner and final NULs through the conversion. An empty list
    // yields a single NUL and is then padded to two, so that a reader looking for a double NUL
    // stops inside the buffer.
    std::u16string w = AtoW(s, MultiSzLenA(s));
    while (w.size() < 2) w.push_back(0);
    store_.push_back(std::move(w));
    return store_.back().data();
  }

 private:
  // A deque keeps its elements in place on push_back. Pointers handed out earlier would break in a
  // vector, since short strings hold their characters inside the string object and would move with
  // it.
  std::deque<std::u16string> store_;
};

// DEVMODE conversions: the two names are 32 characters wide in one and
// 32 bytes in the other; the rest is the same.
constexpr size_t kNameW = 64, kNameA = 32;
// The middle block from dmSpecVersion up to dmFormName has the same bytes in both forms and is
// copied whole. It contains dmSize and dmDriverExtra, 4 and 6 bytes in.
constexpr size_t kMidW = offsetof(DEVMODEW, dmFormName) - offsetof(DEVMODEW, dmSpecVersion);  // 38
constexpr size_t kTailStartW = offsetof(DEVMODEW, dmLogPixels);                                // 166

// Builds the ANSI record piece by piece: device name, middle block, form name, tail, then the
// driver's private bytes. The two names shrink by 32 bytes each, so a dmSize of 220 becomes 156.
// The result is empty when DevModeSize gives zero or the fixed part stops before dmLogPixels.
std::vector<BYTE> DevModeWtoA(const DEVMODEW* w) {
  size_t total = DevModeSize(w);
  if (!total || w->dmSize < kTailStartW) return {};
  size_t fixed_a = w->dmSize - 2 * (kNameW - kNameA);
  std::vector<BYTE> a(fixed_a + w->dmDriverExtra, 0);
  auto* src = reinterpret_cast<const BYTE*>(w);
  // A name that fills its field may have no NUL, so the count stops at 32 characters instead of
  // running into the next member.
  auto bounded = [](const WCHAR* f) {
    int n = 0;
    while (n < 32 && f[n]) n++;
    return n;
  };
  std::string dev = WtoA(w->dmDeviceName, bounded(w->dmDeviceName));
  // At most 31 bytes are copied, so the last byte keeps the zero from the vector's fill and the
  // name stays terminated, even where the code page needs several bytes per character.
  std::memcpy(a.data(), dev.data(), std::min<size_t>(dev.size(), kNameA - 1));
  std::memcpy(a.data() + kNameA, src + kNameW, kMidW);
  std::string form = WtoA(w->dmFormName, bounded(w->dmFormName));
  std::memcpy(a.data() + kNameA + kMidW, form.data(), std::min<size_t>(form.size(), kNameA - 1));
  std::memcpy(a.data() + 2 * kNameA + kMidW, src + kTailStartW, w->dmSize - kTailStartW);
  std::memcpy(a.data() + fixed_a, src + w->dmSize, w->dmDriverExtra);
  // The middle block brought the wide dmSize along, so it is overwritten with the ANSI size. This
  // has to follow that copy. dmDriverExtra needs no change because the private bytes keep their
  // length.
  WORD size_a = static_cast<WORD>(fixed_a);
  std::memcpy(a.data() + kNameA + 4, &size_a, 2);  // dmSize
  return a;
}

// Widens an ANSI DEVMODE by the same pieces as DevModeWtoA. The result owns the bytes, so callers
// must keep the vector alive while a DEVMODEW pointer into it is in use. Null input and a rejected
// size both give an empty vector; a caller that treats them differently has to look at its own
// pointer.
std::vector<BYTE> DevModeAtoW(const BYTE* a) {
  if (!a) return {};
  WORD size_a, extra;
  // The sizes sit behind a 32-byte name here, at offsets 36 and 38. They are copied out as bytes,
  // so the caller's pointer needs no alignment.
  std::memcpy(&size_a, a + kNameA + 4, 2);
  std::memcpy(&extra, a + kNameA + 6, 2);
  size_t tail_a = 2 * kNameA + kMidW;  // 102
  // Below 102 bytes the subtraction for the tail copy would wrap around to a huge length; the
  // upper limit bounds how much is read on the strength of dmSize.
  if (size_a < tail_a || size_a > 4096) return {};
  // Both names grow by 32 bytes, so an ANSI size of 156 becomes 220.
  size_t fixed_w = size_a + 2 * (kNameW - kNameA);
  std::vector<BYTE> w(fixed_w + extra, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(w.data());
  std::u16string dev = AtoW(reinterpret_cast<const char*>(a), static_cast<int>(strnlen(reinterpret_cast<const char*>(a), kNameA)));
  std::memcpy(dm->dmDeviceName, dev.data(), std::min<size_t>(dev.size(), 31) * 2);
  std::memcpy(w.data() + kNameW, a + kNameA, kMidW);
  auto* fa = reinterpret_cast<const char*>(a + kNameA + kMidW);
  std::u16string form = AtoW(fa, static_cast<int>(strnlen(fa, kNameA)));
  std::memcpy(dm->dmFormName, form.data(), std::min<size_t>(form.size(), 31) * 2);
  std::memcpy(w.data() + kTailStartW, a + tail_a, size_a - tail_a);
  std::memcpy(w.data() + fixed_w, a + size_a, extra);
  // Replaces the ANSI size that arrived with the middle block; readers find the driver's private
  // bytes by adding dmSize to the start of the record.
  dm->dmSize = static_cast<WORD>(fixed_w);
  return w;
}

// Selects how RepackA converts what a record's pointer refers to: one string, a double-NUL list,
// or a DEVMODE.
enum Kind { kStr, kMulti, kDevMode };
// Names one pointer member of a record by its byte offset. A single table entry serves both forms,
// since the A and W records differ in what they point to and not in their layout.
struct Field {
  size_t off;
  Kind kind;
};

// Re-packs wide records as ANSI ones: the fixed parts are the same, the
// texts are converted into the caller's buffer.
BOOL RepackA(const std::vector<BYTE>& wbuf, DWORD count, size_t rec, std::initializer_list<Field> fields, LPBYTE out,
             DWORD cb, LPDWORD need, LPDWORD returned) {
  // Runs twice over the same records: with a null base to measure, then with the output buffer to
  // write. Source pointers come from wbuf in both runs, so patching the output can't disturb the
  // second one. Null pointers stay null.
  auto pass = [&](Packer& p, BYTE* base) {
    for (DWORD i = 0; i < count; i++) {
      const BYTE* wr = wbuf.data() + i * rec;
      for (auto& f : fields) {
        void* wp;
        std::memcpy(&wp, wr + f.off, sizeof wp);
        void* ap = nullptr;
        if (wp) {
          if (f.kind == kStr) {
            ap = p.AStr(WtoA(static_cast<const WCHAR*>(wp)));
          } else if (f.kind == kMulti) {
            std::u16string m = MultiSzOf(static_cast<const WCHAR*>(wp));
            // The length is passed explicitly because a conversion that stopped at the first NUL
            // would keep just the first string of the list.
            std::string conv = WtoA(m.data(), static_cast<int>(m.size()));
            auto* d = static_cast<char*>(p.Alloc(conv.size(), 1));
            if (d) std::memcpy(d, conv.data(), conv.size());
            ap = d;
          } else {
            ap = p.Blob(DevModeWtoA(static_cast<const DEVMODEW*>(wp)));
          }
        }
        if (base) std::memcpy(base + i * rec + f.off, &ap, sizeof ap);
      }
    }
  };
  // Packing starts behind the fixed records, so the measured size covers the records and their
  // texts together. It is reported before the buffer check, which lets a caller with a short
  // buffer retry with the right size.
  Packer m(nullptr, rec * count);
  pass(m, nullptr);
  *need = static_cast<DWORD>(m.size());
  if (returned) *returned = 0;
  if (!out || cb < m.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  // Copies numbers and flags along with the wide pointers, so it must come before the second pass,
  // which replaces the pointers. A non-null pointer member missing from the field list would keep
  // pointing into wbuf, which is gone once the caller returns.
  if (count) std::memcpy(out, wbuf.data(), rec * count);
  Packer w(out, rec * count);
  pass(w, out);
  if (returned) *returned = count;
  return TRUE;
}

// Runs a wide Enum/Get call through its size protocol into a buffer.
template <class Call>
bool FetchW(Call call, std::vector<BYTE>& buf, DWORD& count) {
  DWORD need = 0;
  count = 0;
  // Success without a buffer means there is nothing to fetch, so the records are left empty.
  if (call(nullptr, 0, &need, &count)) {
    buf.clear();
    return true;
  }
  // Another error is a real failure. It stays as the last error, and the A functions return FALSE
  // without replacing it.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  buf.assign(need, 0);
  // The size is asked for once. If the data has grown since, this call fails and the failure goes
  // to the caller.
  return call(buf.data(), need, &need, &count);
}

// Lists the pointers RepackA must convert at each level. The lists are static, which also keeps
// their backing arrays alive for the returned reference. An unlisted level falls through to the
// level 5 table, so callers first reject levels for which PrinterRecSize gives 0; a new level has
// to be added to both functions.
const std::initializer_list<Field>& PrinterFields(DWORD level) {
  static const std::initializer_list<Field> k1 = {{offsetof(PRINTER_INFO_1W, pDescription), kStr},
                                                  {offsetof(PRINTER_INFO_1W, pName), kStr},
                                                  {offsetof(PRINTER_INFO_1W, pComment), kStr}};
  static const std::initializer_list<Field> k2 = {
      {offsetof(PRINTER_INFO_2W, pServerName), kStr},   {offsetof(PRINTER_INFO_2W, pPrinterName), kStr},
      {offsetof(PRINTER_INFO_2W, pShareName), kStr},    {offsetof(PRINTER_INFO_2W, pPortName), kStr},
      {offsetof(PRINTER_INFO_2W, pDriverName), kStr},   {offsetof(PRINTER_INFO_2W, pComment), kStr},
      {offsetof(PRINTER_INFO_2W, pLocation), kStr},     {offsetof(PRINTER_INFO_2W, pDevMode), kDevMode},
      {offsetof(PRINTER_INFO_2W, pSepFile), kStr},      {offsetof(PRINTER_INFO_2W, pPrintProcessor), kStr},
      {offsetof(PRINTER_INFO_2W, pDatatype), kStr},     {offsetof(PRINTER_INFO_2W, pParameters), kStr}};
  static const std::initializer_list<Field> k4 = {{offsetof(PRINTER_INFO_4W, pPrinterName), kStr},
                                                  {offsetof(PRINTER_INFO_4W, pServerName), kStr}};
  static const std::initializer_list<Field> k5 = {{offsetof(PRINTER_INFO_5W, pPrinterName), kStr},
                                                  {offsetof(PRINTER_INFO_5W, pPortName), kStr}};
  return level == 1 ? k1 : level == 2 ? k2 : level == 4 ? k4 : k5;
}

size_t PrinterRecSize(DWORD level) {
  switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    default: return 0;
  }
}

// Pairs with DriverRecSize as PrinterFields does with PrinterRecSize, here with level 6 as the
// fallback. Dependent files and previous names are marked kMulti; as kStr they would lose
// everything after their first string.
const std::initializer_list<Field>& DriverFields(DWORD level) {
  static const std::initializer_list<Field> k1 = {{offsetof(DRIVER_INFO_1W, pName), kStr}};
  static const std::initializer_list<Field> k2 = {
      {offsetof(DRIVER_INFO_2W, pName), kStr},       {offsetof(DRIVER_INFO_2W, pEnvironment), kStr},
      {offsetof(DRIVER_INFO_2W, pDriverPath), kStr}, {offsetof(DRIVER_INFO_2W, pDataFile), kStr},
      {offsetof(DRIVER_INFO_2W, pConfigFile), kStr}};
  static const std::initializer_list<Field> k3 = {
      {offsetof(DRIVER_INFO_3W, pName), kStr},           {offsetof(DRIVER_INFO_3W, pEnvironment), kStr},
      {offsetof(DRIVER_INFO_3W, pDriverPath), kStr},     {offsetof(DRIVER_INFO_3W, pDataFile), kStr},
      {offsetof(DRIVER_INFO_3W, pConfigFile), kStr},     {offsetof(DRIVER_INFO_3W, pHelpFile), kStr},
      {offsetof(DRIVER_INFO_3W, pDependentFiles), kMulti}, {offsetof(DRIVER_INFO_3W, pMonitorName), kStr},
      {offsetof(DRIVER_INFO_3W, pDefaultDataType), kStr}};
  static const std::initializer_list<Field> k6 = {
      {offsetof(DRIVER_INFO_6W, pName), kStr},             {offsetof(DRIVER_INFO_6W, pEnvironment), kStr},
      {offsetof(DRIVER_INFO_6W, pDriverPath), kStr},       {offsetof(DRIVER_INFO_6W, pDataFile), kStr},
      {offsetof(DRIVER_INFO_6W, pConfigFile), kStr},       {offsetof(DRIVER_INFO_6W, pHelpFile), kStr},
      {offsetof(DRIVER_INFO_6W, pDependentFiles), kMulti}, {offsetof(DRIVER_INFO_6W, pMonitorName), kStr},
      {offsetof(DRIVER_INFO_6W, pDefaultDataType), kStr},  {offsetof(DRIVER_INFO_6W, pszzPreviousNames), kMulti},
      {offsetof(DRIVER_INFO_6W, pszMfgName), kStr},        {offsetof(DRIVER_INFO_6W, pszOEMUrl), kStr},
      {offsetof(DRIVER_INFO_6W, pszHardwareID), kStr},     {offsetof(DRIVER_INFO_6W, pszProvider), kStr}};
  return level == 1 ? k1 : level == 2 ? k2 : level == 3 ? k3 : k6;
}

size_t DriverRecSize(DWORD level) {
  switch (level) {
    case 1: return sizeof(DRIVER_INFO_1W);
    case 2: return sizeof(DRIVER_INFO_2W);
    case 3: return sizeof(DRIVER_INFO_3W);
    case 6: return sizeof(DRIVER_INFO_6W);
    default: return 0;
  }
}

// These types hold characters that need converting; other registry data passes through byte for
// byte.
bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A caller's PRINTER_INFO_2A as a wide record whose texts live in `t`.
PRINTER_INFO_2W Printer2W(const PRINTER_INFO_2A* a, Texts& t, std::vector<BYTE>& dm) {
  PRINTER_INFO_2W w{};
  w.pServerName = t.Get(a->pServerName);
  w.pPrinterName = t.Get(a->pPrinterName);
  w.pShareName = t.Get(a->pShareName);
  w.pPortName = t.Get(a->pPortName);
  w.pDriverName = t.Get(a->pDriverName);
  w.pComment = t.Get(a->pComment);
  w.pLocation = t.Get(a->pLocation);
  // The converted DEVMODE lives in the caller's dm, which must stay alive as long as the returned
  // record. One that can't be converted becomes a null pDevMode, as if none had been given.
  dm = DevModeAtoW(reinterpret_cast<const BYTE*>(a->pDevMode));
  w.pDevMode = dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data());
  w.pSepFile = t.Get(a->pSepFile);
  w.pPrintProcessor = t.Get(a->pPrintProcessor);
  w.pDatatype = t.Get(a->pDatatype);
  w.pParameters = t.Get(a->pParameters);
  w.Attributes = a->Attributes;
  w.Priority = a->Priority;
  w.DefaultPriority = a->DefaultPriority;
  w.StartTime = a->StartTime;
  w.UntilTime = a->UntilTime;
  w.Status = a->Status;
  return w;
}

// Answers a call whose result is one bare string and not a record. The needed size counts ANSI
// bytes with the terminator, so a result of "C:\" needs 4 bytes where the wide call asked for 8.
BOOL StringAnswerA(const std::vector<BYTE>& wbuf, LPBYTE out, DWORD cb, LPDWORD need) {
  std::string a = WtoA(reinterpret_cast<const WCHAR*>(wbuf.data()));
  *need = static_cast<DWORD>(a.size() + 1);
  if (!out || cb < *need) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, a.c_str(), a.size() + 1);
  return TRUE;
}

}  // namespace
}  // namespace vx::spl

using namespace vx;
using namespace vx::spl;

extern "C" {

// The converted defaults point into t and dm, both of which last until OpenPrinterW has returned.
// A null pDefault is passed on as null and not as a zeroed record.
BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  Texts t;
  std::vector<BYTE> dm;
  PRINTER_DEFAULTSW d{};
  if (pDefault) {
    d.pDatatype = t.Get(pDefault->pDatatype);
    dm = DevModeAtoW(reinterpret_cast<const BYTE*>(pDefault->pDevMode));
    d.pDevMode = dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data());
    d.DesiredAccess = pDefault->DesiredAccess;
  }
  return OpenPrinterW(t.Get(pPrinterName), phPrinter, pDefault ? &d : nullptr);
}

HANDLE WINAPI AddPrinterA(LPSTR pName, DWORD Level, LPBYTE pPrinter) {
  // The comma runs Fail for its error and then returns a null handle, as Fail's own result suits
  // functions returning BOOL.
  if (Level != 2) return Fail(ERROR_INVALID_LEVEL), nullptr;
  if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER), nullptr;
  Texts t;
  std::vector<BYTE> dm;
  PRINTER_INFO_2W w = Printer2W(reinterpret_cast<PRINTER_INFO_2A*>(pPrinter), t, dm);
  return AddPrinterW(t.Get(pName), 2, reinterpret_cast<LPBYTE>(&w));
}

BOOL WINAPI SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  // Level 0 carries no texts, and with a null pointer there is nothing to convert, so the wide
  // call judges both as they are.
  if (Level == 0 || !pPrinter) return SetPrinterW(hPrinter, Level, pPrinter, Command);
  Texts t;
  std::vector<BYTE> dm;
  switch (Level) {
    case 2: {
      PRINTER_INFO_2W w = Printer2W(reinterpret_cast<PRINTER_INFO_2A*>(pPrinter), t, dm);
      return SetPrinterW(hPrinter, 2, reinterpret_cast<LPBYTE>(&w), Command);
    }
    case 5: {
      auto* a = reinterpret_cast<PRINTER_INFO_5A*>(pPrinter);
      PRINTER_INFO_5W w{t.Get(a->pPrinterName), t.Get(a->pPortName), a->Attributes, a->DeviceNotSelectedTimeout,
                        a->TransmissionRetryTimeout};
      return SetPrinterW(hPrinter, 5, reinterpret_cast<LPBYTE>(&w), Command);
    }
    case 8:
    case 9: {
      // Records at levels 8 and 9 consist of one DEVMODE pointer, which is why one case serves
      // both and passes Level through.
      BYTE* a;
      std::memcpy(&a, pPrinter, sizeof a);
      dm = DevModeAtoW(a);
      PRINTER_INFO_8W w{dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data())};
      // A null DEVMODE goes on as null, while one that was given but failed to convert is an
      // error. Testing dm alone could not tell the two apart.
      if (a && dm.empty()) return Fail(ERROR_INVALID_PARAMETER);
      return SetPrinterW(hPrinter, Level, reinterpret_cast<LPBYTE>(&w), Command);
    }
    case 7:
      return SetPrinterW(hPrinter, Level, pPrinter, Command);
    default:
      return Fail(ERROR_INVALID_LEVEL);
  }
}

BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  size_t rec = PrinterRecSize(Level);
  if (!rec) return Fail(ERROR_INVALID_LEVEL);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD* c) {
        *c = 1;
        return GetPrinterW(hPrinter, Level, b, cb, n);
      }, w, count))
    return FALSE;
  return RepackA(w, 1, rec, PrinterFields(Level), pPrinter, cbBuf, pcbNeeded, nullptr);
}

BOOL WINAPI EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  size_t rec = PrinterRecSize(Level);
  if (!rec) return Fail(ERROR_INVALID_LEVEL);
  Texts t;
  // The name is converted before the fetch because FetchW may run the call twice, and one
  // conversion serves both runs.
  LPWSTR name = t.Get(Name);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD* c) { return EnumPrintersW(Flags, name, Level, b, cb, n, c); },
              w, count))
    return FALSE;
  return RepackA(w, count, rec, PrinterFields(Level), pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI AddPrinterConnectionA(LPSTR pName) {
  Texts t;
  return AddPrinterConnectionW(t.Get(pName));
}

BOOL WINAPI DeletePrinterConnectionA(LPSTR pName) {
  Texts t;
  return DeletePrinterConnectionW(t.Get(pName));
}

BOOL WINAPI AddPrinterDriverExA(LPSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
  if (Level != 2 && Level != 3 && Level != 4 && Level != 6) return Fail(ERROR_INVALID_LEVEL);
  if (!pDriverInfo) return Fail(ERROR_INVALID_PARAMETER);
  Texts t;
  // The levels accepted here all start like DRIVER_INFO_6A.
  auto* a = reinterpret_cast<DRIVER_INFO_6A*>(pDriverInfo);
  DRIVER_INFO_6W w{};
  w.cVersion = a->cVersion;
  w.pName = t.Get(a->pName);
  w.pEnvironment = t.Get(a->pEnvironment);
  w.pDriverPath = t.Get(a->pDriverPath);
  w.pDataFile = t.Get(a->pDataFile);
  w.pConfigFile = t.Get(a->pConfigFile);
  // Shorter levels end before these members, so reading them without the check would go past the
  // caller's record. Level 2 stops at pConfigFile, level 3 at pDefaultDataType and level 4 at
  // pszzPreviousNames. Members not read stay zero in w.
  if (Level >= 3) {
    w.pHelpFile = t.Get(a->pHelpFile);
    w.pDependentFiles = t.Multi(a->pDependentFiles);
    w.pMonitorName = t.Get(a->pMonitorName);
    w.pDefaultDataType = t.Get(a->pDefaultDataType);
  }
  if (Level >= 4) w.pszzPreviousNames = t.Multi(a->pszzPreviousNames);
  if (Level >= 6) {
    w.ftDriverDate = a->ftDriverDate;
    w.dwlDriverVersion = a->dwlDriverVersion;
    w.pszMfgName = t.Get(a->pszMfgName);
    w.pszOEMUrl = t.Get(a->pszOEMUrl);
    w.pszHardwareID = t.Get(a->pszHardwareID);
    w.pszProvider = t.Get(a->pszProvider);
  }
  // The local record has the level 6 size whatever the level; passing the caller's Level tells the
  // wide call how much of it counts.
  return AddPrinterDriverExW(t.Get(pName), Level, reinterpret_cast<LPBYTE>(&w), dwFileCopyFlags);
}

BOOL WINAPI AddPrinterDriverA(LPSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return AddPrinterDriverExA(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

BOOL WINAPI EnumPrinterDriversA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  size_t rec = DriverRecSize(Level);
  if (!rec) return Fail(ERROR_INVALID_LEVEL);
  Texts t;
  LPWSTR name = t.Get(pName), env = t.Get(pEnvironment);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD* c) {
        return EnumPrinterDriversW(name, env, Level, b, cb, n, c);
      }, w, count))
    return FALSE;
  return RepackA(w, count, rec, DriverFields(Level), pDriverInfo, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  size_t rec = DriverRecSize(Level);
  if (!rec) return Fail(ERROR_INVALID_LEVEL);
  Texts t;
  LPWSTR env = t.Get(pEnvironment);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD*) { return GetPrinterDriverW(hPrinter, env, Level, b, cb, n); },
              w, count))
    return FALSE;
  // One record is repacked, and the null pointer for the returned count is allowed because RepackA
  // checks it before writing.
  return RepackA(w, 1, rec, DriverFields(Level), pDriverInfo, cbBuf, pcbNeeded, nullptr);
}

BOOL WINAPI DeletePrinterDriverExA(LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName, DWORD dwDeleteFlag,
                                   DWORD dwVersionFlag) {
  Texts t;
  return DeletePrinterDriverExW(t.Get(pName), t.Get(pEnvironment), t.Get(pDriverName), dwDeleteFlag, dwVersionFlag);
}

BOOL WINAPI DeletePrinterDriverA(LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName) {
  return DeletePrinterDriverExA(pName, pEnvironment, pDriverName, 0, 0);
}

BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  Texts t;
  LPWSTR name = t.Get(pName), env = t.Get(pEnvironment);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD*) {
        return GetPrinterDriverDirectoryW(name, env, Level, b, cb, n);
      }, w, count))
    return FALSE;
  // The wide answer is a plain path with no record around it, so StringAnswerA converts it and no
  // field list is needed.
  return StringAnswerA(w, pDriverDirectory, cbBuf, pcbNeeded);
}

// Builds the path from the environment's folder name and answers in bytes. Checks run in the order
// name, environment, level, and a failure there leaves *pcbNeeded untouched. The fixed part is 35
// characters, so a three-letter folder name makes 38 and, with the terminator, 78 bytes.
BOOL WINAPI GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                        DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  if (pName && *pName) {
    // Leading backslashes are dropped, so both "\\PC" and "PC" match a computer called PC,
    // ignoring ASCII case. Another machine's name is refused.
    std::u16string_view s = WView(pName);
    while (!s.empty() && s.front() == u'\\') s.remove_prefix(1);
    if (!EqualsNoCaseAscii(s, ComputerName())) return Fail(ERROR_INVALID_NAME);
  }
  std::u16string env = pEnvironment && *pEnvironment ? std::u16string(WView(pEnvironment)) : DefaultEnvironment();
  if (EnvDirName(env).empty()) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  std::u16string dir = u"C:\\Windows\\System32\\spool\\prtprocs\\" + EnvDirName(env);
  // The folder is created before the buffer check, so even a call that just asks for the size
  // leaves it in place.
  MakeDirs(LinuxPathOf(dir));
  *pcbNeeded = static_cast<DWORD>((dir.size() + 1) * sizeof(WCHAR));
  if (!pPrintProcessorInfo || cbBuf < *pcbNeeded) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(pPrintProcessorInfo, dir.c_str(), *pcbNeeded);
  return TRUE;
}

BOOL WINAPI GetPrintProcessorDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                        DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  Texts t;
  LPWSTR name = t.Get(pName), env = t.Get(pEnvironment);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD*) {
        return GetPrintProcessorDirectoryW(name, env, Level, b, cb, n);
      }, w, count))
    return FALSE;
  return StringAnswerA(w, pPrintProcessorInfo, cbBuf, pcbNeeded);
}

BOOL WINAPI EnumPortsA(LPSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  Texts t;
  LPWSTR name = t.Get(pName);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD* c) { return EnumPortsW(name, Level, b, cb, n, c); }, w, count))
    return FALSE;
  // The two levels have different records, so each needs its own size and offsets. The inline
  // lists last until RepackA returns.
  if (Level == 1)
    return RepackA(w, count, sizeof(PORT_INFO_1W), {{offsetof(PORT_INFO_1W, pName), kStr}}, pPort, cbBuf, pcbNeeded,
                   pcReturned);
  return RepackA(w, count, sizeof(PORT_INFO_2W),
                 {{offsetof(PORT_INFO_2W, pPortName), kStr},
                  {offsetof(PORT_INFO_2W, pMonitorName), kStr},
                  {offsetof(PORT_INFO_2W, pDescription), kStr}},
                 pPort, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI EnumPrintProcessorsA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                 DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  Texts t;
  LPWSTR name = t.Get(pName), env = t.Get(pEnvironment);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD* c) {
        return EnumPrintProcessorsW(name, env, Level, b, cb, n, c);
      }, w, count))
    return FALSE;
  return RepackA(w, count, sizeof(PRINTPROCESSOR_INFO_1W), {{offsetof(PRINTPROCESSOR_INFO_1W, pName), kStr}},
                 pPrintProcessorInfo, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI EnumMonitorsA(LPSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  Texts t;
  LPWSTR name = t.Get(pName);
  std::vector<BYTE> w;
  DWORD count = 0;
  if (!FetchW([&](BYTE* b, DWORD cb, DWORD* n, DWORD* c) { return EnumMonitorsW(name, Level, b, cb, n, c); }, w,
              count))
    return FALSE;
  if (Level == 1)
    return RepackA(w, count, sizeof(MONITOR_INFO_1W), {{offsetof(MONITOR_INFO_1W, pName), kStr}}, pMonitor, cbBuf,
                   pcbNeeded, pcReturned);
  return RepackA(w, count, sizeof(MONITOR_INFO_2W),
                 {{offsetof(MONITOR_INFO_2W, pName), kStr},
                  {offsetof(MONITOR_INFO_2W, pEnvironment), kStr},
                  {offsetof(MONITOR_INFO_2W, pDLLName), kStr}},
                 pMonitor, cbBuf, pcbNeeded, pcReturned);
}

BOOL WINAPI AddMonitorA(LPSTR pName, DWORD Level, LPBYTE pMonitors) {
  if (Level != 2) return Fail(ERROR_INVALID_LEVEL);
  if (!pMonitors) return Fail(ERROR_INVALID_PARAMETER);
  Texts t;
  auto* a = reinterpret_cast<MONITOR_INFO_2A*>(pMonitors);
  // Three conversions share one Texts, and a fourth follows in the call below; the earlier
  // pointers stay good because its store does not move them.
  MONITOR_INFO_2W w{t.Get(a->pName), t.Get(a->pEnvironment), t.Get(a->pDLLName)};
  return AddMonitorW(t.Get(pName), 2, reinterpret_cast<LPBYTE>(&w));
}

BOOL WINAPI DeletePortA(LPSTR pName, HWND hWnd, LPSTR pPortName) {
  Texts t;
  return DeletePortW(t.Get(pName), hWnd, t.Get(pPortName));
}

BOOL WINAPI AddPrintProcessorA(LPSTR pName, LPSTR pEnvironment, LPSTR pPathName, LPSTR pPrintProcessorName) {
  Texts t;
  return AddPrintProcessorW(t.Get(pName), t.Get(pEnvironment), t.Get(pPathName), t.Get(pPrintProcessorName));
}

// Returns the error code itself and does not go through Fail, as GetPrinterDataExA below also
// does.
DWORD WINAPI SetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData) {
  if (!pData && cbData) return ERROR_INVALID_PARAMETER;
  Texts t;
  if (IsTextType(Type) && pData) {
    // Texts are stored wide, as the wide call would have stored them.
    std::u16string w = AtoW(reinterpret_cast<const char*>(pData), static_cast<int>(cbData));
    // The size is given in bytes of wide text. "ab" with its NUL is 3 bytes coming in and 3
    // characters, so 6 bytes, going out; the NULs count because cbData was used as the length.
    return SetPrinterDataExW(hPrinter, t.Get(pKeyName), t.Get(pValueName), Type,
                             reinterpret_cast<LPBYTE>(w.data()), static_cast<DWORD>(w.size() * sizeof(WCHAR)));
  }
  return SetPrinterDataExW(hPrinter, t.Get(pKeyName), t.Get(pValueName), Type, pData, cbData);
}

DWORD WINAPI GetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
  Texts t;
  LPWSTR key = t.Get(pKeyName), name = t.Get(pValueName);
  DWORD type = 0, need = 0;
  // Asks for type and size first. ERROR_MORE_DATA is the expected answer when there is data, so it
  // is not treated as a failure here.
  DWORD rc = GetPrinterDataExW(hPrinter, key, name, &type, nullptr, 0, &need);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return rc;
  std::vector<BYTE> w(need);
  if (need) rc = GetPrinterDataExW(hPrinter, key, name, &type, w.data(), need, &need);
  if (rc != ERROR_SUCCESS) return rc;
  if (IsTextType(type)) {
    // Converts the whole value, NULs included, so a REG_MULTI_SZ keeps its list form. The size
    // reported below is then the ANSI one.
    std::string a = WtoA(reinterpret_cast<const WCHAR*>(w.data()), static_cast<int>(w.size() / sizeof(WCHAR)));
    w.assign(a.begin(), a.end());
  }
  if (pType) *pType = type;
  *pcbNeeded = static_cast<DWORD>(w.size());
  // Type and size are already set at this point, so a caller passing a null buffer and size 0 gets
  // ERROR_MORE_DATA together with what it needs for the second call.
  if (nSize < w.size()) return ERROR_MORE_DATA;
  if (!w.empty() && !pData) return ERROR_INVALID_PARAMETER;
  if (!w.empty()) std::memcpy(pData, w.data(), w.size());
  return ERROR_SUCCESS;
}

}  // extern "C"
