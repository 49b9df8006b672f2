/*
 * Turns a printer handle into the registry path of the user's settings for that printer, reads and
 * writes two switches there, and offers smaller helpers for account keys, version codes, host
 * checks and dialogs. The switch functions pass through ReadUserValue or WriteUserValue to
 * OpenUserKey, which has Cmn_BuildPrinterUserKey fetch the names and
 * Cmn_BuildPrinterUserKeyFromNames join them. A Cmn_PrinterNamesScope, found through a thread
 * slot, spares repeated spooler calls on that way. Reg_OpenUserKey and Reg_OpenAccountKey take
 * another route, through the SID text of a user. Host checks serve both the address dialog and
 * Cmn_OpenUrl.
 */
#include "user_helpers/user_helpers.h"

#include <shellapi.h>
#include <winreg.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "text_blocks/text_block.h"
#include "text_format/text_format.h"
#include "vx/thread_slot.h"

// ---- Printer facts.

int Cmn_GetPrinterName(HANDLE printer, WCHAR *buffer, DWORD length) {
  if (!buffer || !length) return 0;
  // When a later step fails, only this last character has been written and older content before it
  // stays, so callers must go by the return value.
  buffer[length - 1] = 0;
  DWORD need = 0;
  // This size query is expected to fail; what counts is the byte count it leaves in need. Zero
  // means the printer could not be asked at all.
  GetPrinterW(printer, 1, nullptr, 0, &need);
  if (!need) return 0;
  std::vector<BYTE> info(need);
  if (!GetPrinterW(printer, 1, info.data(), need, &need)) return 0;
  const WCHAR *name = reinterpret_cast<PRINTER_INFO_1W *>(info.data())->pName;
  // Cuts the name to leave room for the terminator: with length 4, "Office" stops at n = 3 and
  // gives "Off".
  size_t n = 0;
  if (name)
    while (name[n] && n < length - 1) ++n;
  if (name) memcpy(buffer, name, n * sizeof(WCHAR));
  buffer[n] = 0;
  return 1;
}

int Cmn_GetDriverName(HANDLE printer, WCHAR *buffer, DWORD count) {
  if (!buffer || !count) return 0;
  memset(buffer, 0, count * sizeof(WCHAR));
  DWORD need = 0;
  // The size query must fail with ERROR_INSUFFICIENT_BUFFER and a non-zero size; every other
  // outcome is treated as a failure.
  if (GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &need) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      !need)
    return 0;
  std::vector<BYTE> info(need);
  if (!GetPrinterDriverW(printer, nullptr, 1, info.data(), need, &need)) return 0;
  const WCHAR *name = reinterpret_cast<DRIVER_INFO_1W *>(info.data())->pName;
  if (!name) return 0;
  // No terminator is written after the copy: the buffer was cleared, and n stays at or below count
  // - 1.
  size_t n = 0;
  while (name[n] && n < count - 1) ++n;
  memcpy(buffer, name, n * sizeof(WCHAR));
  return 1;
}

namespace {

// PRINTER_INFO_2 of a printer, or empty.
std::vector<BYTE> PrinterInfo2(HANDLE printer) {
  // The strings of a PRINTER_INFO_2 lie in the same block as the structure, so a caller must keep
  // the vector alive while it uses a pointer such as pPrinterName.
  DWORD need = 0;
  GetPrinterW(printer, 2, nullptr, 0, &need);
  if (!need) return {};
  std::vector<BYTE> info(need);
  if (!GetPrinterW(printer, 2, info.data(), need, &need)) return {};
  return info;
}

}  // namespace

// Only ERROR_FILE_NOT_FOUND counts as missing. An unreadable printer or a refused registry access
// gives 0, the same answer as a key that exists.
int Cmn_IsPrinterKeyMissing(HANDLE printer) {
  std::vector<BYTE> info = PrinterInfo2(printer);
  if (info.empty()) return 0;
  const WCHAR *name = reinterpret_cast<PRINTER_INFO_2W *>(info.data())->pPrinterName;
  WCHAR path[64 + 260] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
  size_t n = 0;
  while (path[n]) ++n;
  // A backslash would start a new key level, so "\\srv\q" is looked up as ",,srv,q". The prefix
  // has 48 characters and at most 259 follow, which fits the 324 of path with its terminator.
  for (size_t i = 0; name && name[i] && i < 259; ++i) path[n++] = name[i] == u'\\' ? u',' : name[i];
  path[n] = 0;
  HKEY key = nullptr;
  LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
  if (r == ERROR_SUCCESS) {
    RegCloseKey(key);
    return 0;
  }
  return r == ERROR_FILE_NOT_FOUND ? 1 : 0;
}

int Cmn_IsRawOnlyPrinter(HANDLE printer) {
  std::vector<BYTE> info = PrinterInfo2(printer);
  if (info.empty()) return 0;
  return (reinterpret_cast<PRINTER_INFO_2W *>(info.data())->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) ? 1 : 0;
}

int Prn_CanAdminister(const WCHAR *name) {
  if (!name || !name[0]) return 0;
  // The open itself is the test: the spooler refuses the handle when the calling user lacks the
  // access asked for here.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<WCHAR *>(name), &printer, &admin) || !printer) return 0;
  ClosePrinter(printer);
  return 1;
}

// ---- Per-user key.

namespace {

// Appends characters to a fixed buffer. Once ok is false it stays false, so a caller may append
// everything and check once at the end. The terminator is left to the caller; Put holds one place
// back for it, so a cap of 4 takes three characters.
struct PathBuilder {
  WCHAR *out;
  size_t cap;
  size_t n = 0;
  bool ok = true;
  void Put(WCHAR c) {
    if (n + 1 >= cap) {
      ok = false;
      return;
    }
    out[n++] = c;
  }
  // A key component: backslashes inside it become commas; `keepFirst` lets
  // the first one stand (the server/queue split of a connection's name).
  void Component(const WCHAR *s, bool keepFirst) {
    // An empty component would leave an empty key level in the path, so it spoils the whole path.
    if (!s || !*s) ok = false;
    for (; s && *s; ++s) {
      if (*s == u'\\' && keepFirst) {
        keepFirst = false;
        Put(u'\\');
      } else {
        Put(*s == u'\\' ? u',' : *s);
      }
    }
  }
};

// Opens (or creates) the per-user printer key.
HKEY OpenUserKey(HANDLE printer, const WCHAR *vendor, bool create, REGSAM access) {
  // Null covers a path that can't be built as well as a registry error. The caller closes a key it
  // gets.
  WCHAR path[kPrinterUserKeyChars];
  if (!Cmn_BuildPrinterUserKey(printer, vendor, path, kPrinterUserKeyChars)) return nullptr;
  HKEY key = nullptr;
  LONG r = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                    &key, nullptr)
                  : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key);
  return r == ERROR_SUCCESS ? key : nullptr;
}

// Accepts only a value of exactly four bytes; the query itself fails on a longer one. *value is
// set on success only.
bool ReadDword(HKEY key, const WCHAR *name, int *value) {
  DWORD v = 0, type = REG_DWORD, size = sizeof v;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&v), &size) != ERROR_SUCCESS ||
      size != sizeof v)
    return false;
  *value = static_cast<int>(v);
  return true;
}

// The default is stored first, so *value is usable even when the result is 0. The result tells
// whether a stored value was found, and value may be null to ask just that.
int ReadUserValue(HANDLE printer, int *value, const WCHAR *vendor, const WCHAR *name, int dflt) {
  if (value) *value = dflt;
  HKEY key = OpenUserKey(printer, vendor, false, KEY_READ);
  if (!key) return 0;
  int v = 0;
  bool ok = ReadDword(key, name, &v);
  RegCloseKey(key);
  if (ok && value) *value = v;
  return ok ? 1 : 0;
}

// Opens the key without creating it, so a write returns 0 while the user has no key for this
// printer. Ctx_ProbeAuthUseEngine creates that key.
int WriteUserValue(HANDLE printer, int value, const WCHAR *vendor, const WCHAR *name) {
  HKEY key = OpenUserKey(printer, vendor, false, KEY_READ | KEY_WRITE);
  if (!key) return 0;
  DWORD v = static_cast<DWORD>(value);
  LONG r = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), sizeof v);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? 1 : 0;
}

const CmnDevCap *CurrentCap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

}  // namespace

namespace {
// The innermost scope of the calling thread.
vx::ThreadSlot &NamesSlot() {
  static vx::ThreadSlot slot;
  return slot;
}
}  // namespace

// Scopes form a stack through outer: the constructor puts itself on top and the destructor
// restores the one below. They must therefore end in reverse order and on the thread that made
// them, as local variables do.
Cmn_PrinterNamesScope::Cmn_PrinterNamesScope(HANDLE p)
    : printer(p), outer(static_cast<Cmn_PrinterNamesScope *>(NamesSlot().Get())) {
  NamesSlot().Set(this);
}
Cmn_PrinterNamesScope::~Cmn_PrinterNamesScope() { NamesSlot().Set(outer); }

bool Cmn_BuildPrinterUserKey(HANDLE printer, const WCHAR *vendor, WCHAR *out, size_t capacity, bool resolvedOnly) {
  if (!out || !capacity) return false;
  out[0] = 0;
  // Only the innermost scope is asked. A scope for another printer hides an outer one for this
  // printer, and the names are then read afresh.
  if (auto *scope = static_cast<Cmn_PrinterNamesScope *>(NamesSlot().Get()); scope && scope->printer == printer && printer) {
    if (!scope->read) {
      // Set before the names are read, so that a failure is remembered too: later paths in this
      // scope fail at once without asking the spooler again.
      scope->read = true;
      scope->ok = Cmn_GetPrinterName(printer, scope->printerName, 260) && Cmn_GetDriverName(printer, scope->driverName, 260);
    }
    return scope->ok &&
           Cmn_BuildPrinterUserKeyFromNames(vendor, scope->printerName, scope->driverName, out, capacity, resolvedOnly);
  }
  WCHAR printerName[260], driverName[260];
  if (!Cmn_GetPrinterName(printer, printerName, 260) || !Cmn_GetDriverName(printer, driverName, 260)) return false;
  return Cmn_BuildPrinterUserKeyFromNames(vendor, printerName, driverName, out, capacity, resolvedOnly);
}

// With vendor "V", driver "D\1" and printer "\\srv\q\a" the path becomes "Software\V\D,1\srv\q,a".
bool Cmn_BuildPrinterUserKeyFromNames(const WCHAR *vendor, const WCHAR *printerName, const WCHAR *driverName,
                                      WCHAR *out, size_t capacity, bool resolvedOnly) {
  if (!out || !capacity) return false;
  out[0] = 0;
  if (!printerName || !driverName) return false;
  const WCHAR *name = printerName;
  while (*name == u'\\') ++name;
  // A client-side-rendering name stands for the server's printer it shows.
  WCHAR resolved[260];
  const bool csr = name[0] == u'C' && name[1] == u'S' && name[2] == u'R' && name[3] == u'|';
  if (csr) {
    // When the lookup fails and resolvedOnly is false, name still points at the raw text, so
    // "CSR|srv\id" gives the levels "CSR|srv" and "id".
    if (Prn_NormalizePrinterName(name, nullptr, resolved, 260) == ERROR_SUCCESS)
      name = resolved;
    else if (resolvedOnly)
      return false;
  }
  PathBuilder b{out, capacity};
  for (const WCHAR *s = u"Software\\"; *s; ++s) b.Put(*s);
  b.Component(vendor, false);
  b.Put(u'\\');
  b.Component(driverName, false);
  b.Put(u'\\');
  b.Component(name, true);
  // A single check covers an empty component and a lack of space anywhere above. The text is
  // emptied so that no partial path can be opened.
  if (!b.ok) {
    out[0] = 0;
    return false;
  }
  out[b.n] = 0;
  return true;
}

int Ctx_ExcelJobCtrlDefault() {
  const CmnDevCap *cap = CurrentCap();
  return cap ? cap->nExcelJobCtrlDefault : 1;
}

int Ctx_AuthUseEngineDefault() {
  const CmnDevCap *cap = CurrentCap();
  return cap ? cap->nAuthUseEngineDefault : 0;
}

int Ctx_ReadExcelJobCtrl(HANDLE printer, int *value, const WCHAR *vendor) {
  return ReadUserValue(printer, value, vendor, u"ExcelJobCtrl", Ctx_ExcelJobCtrlDefault());
}

// Gives the stored switch, or the model's default when none can be read; a caller who must tell
// these apart uses Ctx_ReadExcelJobCtrl.
int Ctx_GetExcelJobCtrl(HANDLE printer, const WCHAR *vendor) {
  int v = Ctx_ExcelJobCtrlDefault();
  Ctx_ReadExcelJobCtrl(printer, &v, vendor);
  return v;
}

int Ctx_WriteExcelJobCtrl(HANDLE printer, int value, const WCHAR *vendor) {
  return WriteUserValue(printer, value, vendor, u"ExcelJobCtrl");
}

int Ctx_ReadAuthUseEngine(HANDLE printer, int *value, const WCHAR *vendor) {
  return ReadUserValue(printer, value, vendor, u"AuthUseEngine", Ctx_AuthUseEngineDefault());
}

int Ctx_GetAuthUseEngine(HANDLE printer, const WCHAR *vendor) {
  int v = Ctx_AuthUseEngineDefault();
  Ctx_ReadAuthUseEngine(printer, &v, vendor);
  return v;
}

int Ctx_WriteAuthUseEngine(HANDLE printer, int value, const WCHAR *vendor) {
  return WriteUserValue(printer, value, vendor, u"AuthUseEngine");
}

// The key stays behind even when the result is 0, so a later Ctx_WriteAuthUseEngine finds it. The
// second parameter is ignored.
int Ctx_ProbeAuthUseEngine(HANDLE printer, int, const WCHAR *vendor) {
  HKEY key = OpenUserKey(printer, vendor, true, KEY_READ | KEY_WRITE);
  if (!key) return 0;
  int v = 0;
  bool ok = ReadDword(key, u"AuthUseEngine", &v);
  RegCloseKey(key);
  return ok ? 1 : 0;
}

// Null data is accepted with size 0 and stores an empty value. The key must be open for setting
// values, and it stays open for the caller.
int Usr_WriteDeviceOptionCache(HANDLE, const void *data, HKEY key, DWORD size) {
  if (!key || (!data && size)) return 0;
  return RegSetValueExW(key, u"QA521149_HKCU", 0, REG_BINARY, static_cast<const BYTE *>(data), size) ==
                 ERROR_SUCCESS
             ? 1
             : 0;
}

// ---- Windows version.

int Cmn_GetOSVersionCode() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return -1;
  // Major version 4 is shared by NT 4 and the Windows 9x line, so the platform id has to separate
  // them.
  if (v.dwMajorVersion == 4) return v.dwPlatformId == VER_PLATFORM_WIN32_NT ? 0 : -1;
  if (v.dwMajorVersion == 5) {
    // Version 5.1 gives 2 and 5.2 gives 3. Every major version above 5 gives 4 below, whatever its
    // minor number.
    if (v.dwMinorVersion <= 2) return static_cast<int>(v.dwMinorVersion) + 1;
    return 4;
  }
  return v.dwMajorVersion > 5 ? 4 : -1;
}

int Cmn_IsVistaOrLater() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return 0;
  return (v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion > 5) ? 1 : 0;
}

// ---- User-interface one-liners.

HPALETTE Cmn_CreatePaletteFromDib(const BITMAPINFOHEADER *header) {
  if (!header) return nullptr;
  // The count follows from the depth alone; biClrUsed isn't consulted, so a full table for that
  // depth must follow the header.
  WORD entries = header->biBitCount == 1 ? 2 : header->biBitCount == 4 ? 16 : header->biBitCount == 8 ? 256 : 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  if (!block) return nullptr;
  auto *pal = static_cast<LOGPALETTE *>(GlobalLock(block));
  if (!pal) {
    GlobalFree(block);
    return nullptr;
  }
  pal->palVersion = 0x300;
  pal->palNumEntries = entries;
  // The table begins biSize bytes after the start of the header, which also holds for the longer
  // header versions.
  auto *colours = reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const BYTE *>(header) + header->biSize);
  for (WORD i = 0; i < entries; ++i)
    pal->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  // GDI makes its own copy of the colours, so the block can go right away. The caller frees the
  // palette with DeleteObject.
  HPALETTE palette = CreatePalette(pal);
  GlobalUnlock(block);
  GlobalFree(block);
  return palette;
}

namespace {
bool IsHostChar(WCHAR c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}
// The prefix must be in lower case, as only s is folded. A shorter s stops the loop at its
// terminator, which matches no prefix character.
bool StartsWithNoCase(const WCHAR *s, const char *prefix) {
  for (; *prefix; ++s, ++prefix) {
    WCHAR c = *s;
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
    if (c != static_cast<WCHAR>(*prefix)) return false;
  }
  return true;
}
}  // namespace

int Cmn_IsValidHostAddress(const WCHAR *text, size_t length) {
  if (!text || !length || length > 255) return 0;
  size_t i = 0;
  if (text[0] == u'[') {
    // An IPv6 address: hex digits, colons and dots (an embedded IPv4 part).
    for (i = 1; i < length && text[i] != u']'; ++i) {
      WCHAR c = text[i];
      bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
      if (!hex && c != u':' && c != u'.') return 0;
    }
    // Here i is the place of the closing bracket. At least two characters must stand before it:
    // "[::]" has i = 3 and passes, "[:]" has i = 2 and fails.
    if (i >= length || i < 3) return 0;
    ++i;
  } else {
    for (; i < length && text[i] != u':'; ++i)
      if (!IsHostChar(text[i])) return 0;
    // The host part may not be empty, begin with a dot or hyphen, or end with a hyphen. One dot at
    // its end is let through.
    if (i == 0 || text[0] == u'-' || text[0] == u'.' || text[i - 1] == u'-') return 0;
    for (size_t k = 1; k < i; ++k)
      if (text[k] == u'.' && text[k - 1] == u'.') return 0;
  }
  // With "prn:9100" i is 3 and length 8, which leaves 5 characters; a colon with 1 to 5 digits
  // takes 2 to 6.
  if (i == length) return 1;
  // A port: a colon and 1 to 5 digits.
  if (text[i] != u':' || length - i < 2 || length - i > 6) return 0;
  for (++i; i < length; ++i)
    if (text[i] < u'0' || text[i] > u'9') return 0;
  return 1;
}

int Acq_DestinationFault(BYTE custom, const WCHAR *address) {
  constexpr int kMsgNotAHost = 635;
  if (custom != 2) return 0;
  // Reading stops at 64 characters, so a length of 64 means the text is too long and gives 635. A
  // null address counts as empty and gives 150.
  size_t length = 0;
  while (address && length < 64 && address[length]) ++length;
  if (!length) return kMsgNoAcquisitionAddress;
  return length < 64 && Cmn_IsValidHostAddress(address, length) ? 0 : kMsgNotAHost;
}

namespace {
// Whether a text given to the shell is a plain document (no scheme), or a
// web address of a valid host.
bool MayOpen(const WCHAR *file) {
  // In "C:\a.txt" the colon stands at 1, so it passes as a path; "file:" has it at 4 and must pass
  // the scheme test, which it fails.
  size_t colon = 0;
  while (file[colon] && file[colon] != u':') ++colon;
  // No scheme: a document path (a drive letter is a single-letter "scheme").
  if (!file[colon] || colon == 1) return true;
  const WCHAR *rest;
  if (StartsWithNoCase(file, "http://")) rest = file + 7;
  else if (StartsWithNoCase(file, "https://")) rest = file + 8;
  else return false;
  size_t host = 0;
  while (rest[host] && rest[host] != u'/' && rest[host] != u'?' && rest[host] != u'#') ++host;
  if (!Cmn_IsValidHostAddress(rest, host)) return false;
  // The rest of the address: printable ASCII without quotes or blanks.
  for (const WCHAR *p = rest + host; *p; ++p)
    if (*p <= u' ' || *p >= 0x7F || *p == u'"' || *p == u'<' || *p == u'>' || *p == u'\\' || *p == u'`')
      return false;
  return true;
}
}  // namespace

int Cmn_OpenUrl(HWND window, const WCHAR *file) {
  if (!file || !*file || !MayOpen(file)) return 0;
  WCHAR dir[261] = {};
  DWORD n = GetCurrentDirectoryW(260, dir);
  // When the buffer is too small the call returns the size it needs, not a path, so no directory
  // is passed on.
  if (n == 0 || n >= 260) dir[0] = 0;
  HINSTANCE r = ShellExecuteW(window, u"open", file, nullptr, dir[0] ? dir : nullptr, SW_SHOW);
  // ShellExecuteW returns a number in the guise of a handle: above 32 means success, lower values
  // are error codes.
  return reinterpret_cast<INT_PTR>(r) > 32 ? 1 : 0;
}

void Cmn_FormatItemText(HWND dialog, int itemId, UINT a, UINT b) {
  // The dialog item holds its own format, which the result then replaces. To show other numbers
  // later, the format text must first be put back.
  WCHAR format[64] = {};
  GetDlgItemTextW(dialog, itemId, format, 64);
  format[63] = 0;
  WCHAR text[64];
  Fmt_Text(text, format, {static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
  SetDlgItemTextW(dialog, itemId, text);
}

int Ctx_ShowMessage(HWND window, DWORD captionPos, DWORD textPos, UINT type) {
  ModelContext *ctx = Ctx_Current();
  HGLOBAL handle = ctx ? ctx->messageStrBlock : nullptr;
  if (!handle) return 0;
  auto *block = static_cast<const WCHAR *>(GlobalLock(handle));
  if (!block) return 0;
  constexpr DWORD kUnits = kTextBlockEntries * kTextBlockEntryUnits;
  // A text runs to its terminator, at most to the end of its entry.
  auto take = [&](DWORD pos, WCHAR (&out)[kTextBlockEntryUnits + 1]) {
    out[0] = 0;
    if (pos >= kUnits) return;
    // Rounds up to the end of the entry that holds pos: with entries of 100 units, position 250
    // would stop at 300. The extra unit in out takes the terminator of a full entry.
    DWORD end = (pos / kTextBlockEntryUnits + 1) * kTextBlockEntryUnits;
    DWORD n = 0;
    while (pos + n < end && block[pos + n]) {
      out[n] = block[pos + n];
      ++n;
    }
    out[n] = 0;
  };
  WCHAR caption[kTextBlockEntryUnits + 1], text[kTextBlockEntryUnits + 1];
  take(captionPos, caption);
  take(textPos, text);
  // Both texts are copies by now, so the block isn't kept locked while the message box waits for
  // the user.
  GlobalUnlock(handle);
  if (!caption[0] || !text[0]) return 0;
  MessageBoxW(window, text, caption, type);
  return 1;
}

DWORD Prn_NormalizePrinterName(const WCHAR *name, const WCHAR *prefix, WCHAR *out, DWORD capacity) {
  if (!name || !out) return ERROR_INVALID_PARAMETER;
  while (*name == u'\\') ++name;
  const std::u16string_view n(name);
  std::u16string result;
  if (n.substr(0, 4) == u"CSR|") {
    const std::u16string_view rest = n.substr(4);
    // "CSR|srv\id" splits into "srv" and "id", while "CSR|\id", "CSR|srv\" and "CSR|srv\a\b" are
    // refused.
    const size_t slash = rest.find(u'\\');
    // One server and one id: neither may add key levels of its own.
    if (slash == 0 || slash == std::u16string_view::npos || slash + 1 == rest.size() ||
        rest.find(u'\\', slash + 1) != std::u16string_view::npos)
      return ERROR_INVALID_PARAMETER;
    const std::u16string server(rest.substr(0, slash)), id(rest.substr(slash + 1));
    // An early check for the server, a backslash and the terminator, which saves the registry
    // access; the exact check follows once the name is known.
    if (capacity < server.size() + 2) return ERROR_INSUFFICIENT_BUFFER;
    const std::u16string path =
        u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\Client Side Rendering Print Provider"
        u"\\Servers\\" + server + u"\\Printers\\" + id + u"\\DsSpooler";
    HKEY key = nullptr;
    LONG err = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (err != ERROR_SUCCESS) return DWORD(err);
    WCHAR printer[261] = {};
    // Registry strings may be stored without a terminator, so the last zeroed character is kept
    // out of the size offered.
    DWORD type = 0, size = sizeof printer - sizeof(WCHAR);
    err = RegQueryValueExW(key, u"printerName", nullptr, &type, reinterpret_cast<BYTE *>(printer), &size);
    RegCloseKey(key);
    if (err != ERROR_SUCCESS) return DWORD(err);
    result = server + u"\\" + printer;
  } else if (prefix && *prefix) {
    const std::u16string head = std::u16string(prefix) + u"\\";
    // The backslash is part of the comparison: with prefix "PC", the name "PC\q" stays as it is
    // but "PC2\q" becomes "PC\PC2\q". Case matters.
    result = n.substr(0, head.size()) == head ? std::u16string(n) : head + std::u16string(n);
  } else {
    result = n;
  }
  // Checked before anything is copied, so out is untouched on failure.
  if (result.size() + 1 > capacity) return ERROR_INSUFFICIENT_BUFFER;
  memcpy(out, result.c_str(), (result.size() + 1) * sizeof(WCHAR));
  return ERROR_SUCCESS;
}

DWORD Prn_NormalizePrinterNameLocal(const WCHAR *name, const WCHAR *client, WCHAR *out, DWORD capacity) {
  WCHAR self[16] = {};
  const WCHAR *prefix = nullptr;
  if (client) {
    DWORD size = 16;
    // If the computer's name can't be read, prefix stays null and the name is filed bare. It
    // points into self, which outlives the call below.
    if (GetComputerNameW(self, &size) && std::u16string_view(client) != std::u16string_view(self)) prefix = self;
  }
  return Prn_NormalizePrinterName(name, prefix, out, capacity);
}

namespace {

// Opens or creates `path` under `root`: created keys are read and written,
// opened ones only read.
DWORD OpenUnder(HKEY root, const std::u16string &path, BOOL create, HKEY *out) {
  if (create)
    return DWORD(RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                 nullptr, out, nullptr));
  return DWORD(RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, out));
}

// Without a subkey the result is the SID alone, the root of that user's hive.
std::u16string UnderSid(const std::u16string &sid, const WCHAR *subkey) {
  return subkey && *subkey ? sid + u"\\" + subkey : sid;
}

}  // namespace

DWORD Reg_OpenUserKey(void *, BOOL create, const WCHAR *subkey, HKEY *out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  std::u16string sid;
  const DWORD err = Sec_CurrentUserSidText(&sid);
  if (err == ERROR_NOT_ENOUGH_MEMORY) return err;
  // HKEY_CURRENT_USER is cached for the process and may belong to another user while a thread
  // impersonates, so the SID's own hive comes first. An empty sid, not the error code, selects the
  // fallback.
  if (!sid.empty()) return OpenUnder(HKEY_USERS, UnderSid(sid, subkey), create, out);
  return OpenUnder(HKEY_CURRENT_USER, subkey ? subkey : u"", create, out);
}

DWORD Reg_OpenAccountKey(const WCHAR *account, const WCHAR *system, BOOL create, const WCHAR *subkey, HKEY *out) {
  if (!out || !account || !*account || !system || !*system) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  std::u16string sid;
  DWORD err = Sec_AccountSidText(system, account, &sid);
  // The second lookup names the system explicitly, and its error is the one the caller gets if
  // both fail.
  if (err != ERROR_SUCCESS) {
    const std::u16string qualified = std::u16string(system) + u"\\" + account;
    err = Sec_AccountSidText(system, qualified.c_str(), &sid);
  }
  if (err != ERROR_SUCCESS) return err;
  // HKEY_USERS holds only the hives that are loaded at the moment, so a valid account can still
  // fail here.
  return OpenUnder(HKEY_USERS, UnderSid(sid, subkey), create, out);
}
