/*
 * Shared helpers for the installer: ANSI path and text handling, folder tree copying and deletion,
 * path checks, Windows version codes, group membership tests, and message and folder dialogs. Path
 * functions step through text with AnsiCharWidth so that the second byte of a double-byte
 * character is not taken for a backslash. Both tree functions recurse through ForEachEntry, which
 * stops at the first failure. The OS code is shared state: SetOSCodeBuild has to come before
 * GetOSCode to have an effect, and SharedOSCode returns what GetOSCode stored.
 */
#include "inst_utils.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "combaseapi.h"
#include "log/install_log.h"
#include "shlobj.h"

namespace inst {

// ---- path and text helpers ----

std::u16string TextAfterProgramName(const std::u16string& line) {
  // Example: for "C:\a b\x.exe" in quotes followed by /s, the result is /s. A quote that is never
  // closed swallows the whole line and leaves an empty text.
  size_t i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  if (i < line.size() && line[i] == u'"') {
    const size_t end = line.find(u'"', i + 1);
    i = end == std::u16string::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
  }
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  return line.substr(i);
}

// The first call measures and the second converts. The length is passed explicitly, so no
// terminating null is counted into the result. A failed conversion gives an empty text, just like
// empty input.
std::string ToAnsiText(const std::u16string& wide) {
  if (wide.empty()) return std::string();
  const int need = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  if (need <= 0) return std::string();
  std::string out(static_cast<size_t>(need), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), need, nullptr, nullptr);
  return out;
}

std::u16string FromAnsiText(const std::string& ansi) {
  if (ansi.empty()) return std::u16string();
  const int need = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  if (need <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(need), u'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), need);
  return out;
}

std::string OwnProgramFolder() {
  WCHAR wide[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameW(nullptr, wide, MAX_PATH * 2);
  // A result equal to the buffer size means the path was cut, so it is rejected.
  if (n == 0 || n >= MAX_PATH * 2) return std::string();
  std::string path = ToAnsiText(std::u16string(wide, n));
  const size_t slash = path.find_last_of('\\');
  // The folder comes without its closing backslash: "C:\Tools\x.exe" gives "C:\Tools".
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string CurrentFolder() {
  WCHAR wide[MAX_PATH * 2];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH * 2, wide);
  // A larger result is the size needed, with no usable text in the buffer.
  if (n == 0 || n >= MAX_PATH * 2) return std::string();
  std::string path = ToAnsiText(std::u16string(wide, n));
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

// A lead byte with nothing after it counts as one byte, so a loop that advances by this width
// cannot step past the end of the text.
size_t AnsiCharWidth(const std::string& text, size_t i) {
  return i + 1 < text.size() && IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
}

// An empty `name` changes nothing and answers false. An empty `path` takes the name without a
// separator in front.
bool AppendPathComponent(std::string& path, const std::string& name) {
  if (name.empty()) return false;
  if (path.empty()) {
    path = name;
    return true;
  }
  // The last character is a backslash only when it is no trail byte.
  bool endsWithSeparator = false;
  // Whether a byte is a trail byte can only be told by walking from the start; the flag ends up
  // describing the last character.
  for (size_t i = 0, w = 1; i < path.size(); i += w) {
    w = AnsiCharWidth(path, i);
    endsWithSeparator = w == 1 && path[i] == '\\';
  }
  if (!endsWithSeparator) path += '\\';
  path += name;
  return true;
}

// A path that ends in a backslash gives an empty name, and one without any backslash is returned
// whole.
void GetFileName(const std::string& path, std::string& name) {
  size_t after = 0;
  for (size_t i = 0, w = 1; i < path.size(); i += w) {
    w = AnsiCharWidth(path, i);
    if (w == 1 && path[i] == '\\') after = i + 1;
  }
  name = path.substr(after);
}

size_t FindText(const std::string& text, const std::string& part) {
  // Candidates start only at character boundaries, so a match cannot begin in the middle of a
  // double-byte character. Adding the sizes avoids an unsigned underflow when `part` is longer
  // than `text`. An empty `part` is found at 0.
  for (size_t i = 0; i + part.size() <= text.size(); i += AnsiCharWidth(text, i))
    if (text.compare(i, part.size(), part) == 0) return i;
  return std::string::npos;
}

// ---- folder trees ----

namespace {

bool IsDots(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// Walks the entries of `folder` ("*.*"); false from `each` ends the walk
// with false.  A listing that cannot start answers true.
template <class F>
bool ForEachEntry(const std::string& folder, F each) {
  WIN32_FIND_DATAA data;
  std::string pattern = folder;
  AppendPathComponent(pattern, "*.*");
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    // In a do-while loop, `continue` goes on to the condition, so the next entry is still fetched.
    // Without this test the recursion would enter the folder itself and its parent.
    if (IsDots(data.cFileName)) continue;
    if (!each(data)) {
      ok = false;
      break;
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return ok;
}

}  // namespace

bool DeleteFolderTree(const std::string& folder) {
  // An empty name would turn the search pattern into "*.*", which means the current folder.
  if (folder.empty()) return false;
  // Empties the folder but does not remove it; only subfolders are removed, each after its own
  // content. The first failure ends the work, and what was deleted until then stays deleted.
  return ForEachEntry(folder, [&](const WIN32_FIND_DATAA& e) {
    std::string path = folder;
    AppendPathComponent(path, e.cFileName);
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return DeleteFolderTree(path) && RemoveDirectoryA(path.c_str());
    const DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return false;
    // DeleteFileA refuses read-only files, so the attribute has to be cleared first.
    if ((attrs & FILE_ATTRIBUTE_READONLY) && !SetFileAttributesA(path.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY))
      return false;
    return DeleteFileA(path.c_str()) != FALSE;
  });
}

bool CopyFolderTree(const std::string& source, const std::string& destination, bool makeSubFolder) {
  std::string target = destination;
  // Example: the source "C:\a\b" and the destination "D:\x" give the target "D:\x\b". That folder
  // must not exist yet, or the copy fails. Without the flag nothing is created here, so
  // `destination` must already exist.
  if (makeSubFolder) {
    std::string last;
    GetFileName(source, last);
    AppendPathComponent(target, last);
    if (!CreateDirectoryA(target.c_str(), nullptr)) return false;
  }
  return ForEachEntry(source, [&](const WIN32_FIND_DATAA& e) {
    std::string from = source;
    AppendPathComponent(from, e.cFileName);
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return CopyFolderTree(from, target, true);
    std::string to = target;
    AppendPathComponent(to, e.cFileName);
    // FALSE lets the copy replace an existing file.
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
  });
}

// ---- path checks ----

int CheckFilePath(const std::string& path, const char* extension, bool create, int* created) {
  // Results: 0 the file exists or was created, 1 it is missing or cannot be queried, 2 the path is
  // a folder, 3 the extension differs, 4 access was denied on opening. `extension` is given
  // without its dot and is checked only for a file that already exists.
  if (created) *created = 0;
  const DWORD attrs = GetFileAttributesA(path.c_str());
  bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) return 1;
  if (exists) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return 2;
    if (extension) {
      const size_t dot = path.rfind('.');
      if (dot == std::string::npos || lstrcmpiA(path.c_str() + dot + 1, extension) != 0) return 3;
    }
  }
  if (create) {
    // OPEN_ALWAYS creates a missing file but leaves the content of an existing one alone, so for
    // the latter this is a test of write access. An existing file that fails to open for a reason
    // other than denied access still gives 0.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_ACCESS_DENIED) return 4;
    } else {
      CloseHandle(h);
      if (!exists && created) *created = 1;
      exists = true;
    }
  }
  return exists ? 0 : 1;
}

int CheckFolderPath(const std::string& path) {
  const DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) return (attrs & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 2;
  // Saved at once, because later calls may replace the thread's last error.
  const DWORD error = GetLastError();
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // Bare drives and share roots count as folders by their form alone, even when they cannot be
  // reached at the moment.
  if (path.size() == 2 && isLetter(path[0]) && path[1] == ':') return 0;
  if (path.size() == 3 && isLetter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return 0;
  if (IsNetworkPathSyntax(path.c_str())) return 0;
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 1 : -1;
}

// Accepts a server and a share with at most one backslash after them. "\\srv\pub" and "\\srv\pub\"
// pass; "\\srv" has no share, and "\\srv\pub\x" goes on too far.
bool IsNetworkPathSyntax(const char* text) {
  if (!text || text[0] != '\\' || text[1] != '\\') return false;
  auto nameChar = [](const unsigned char* p, size_t* width) {
    // These lead byte ranges are fixed and do not follow the system code page, unlike
    // AnsiCharWidth. The second byte may have any value but null.
    if (((*p >= 0x80 && *p <= 0x9F) || *p >= 0xE0) && p[1]) {
      *width = 2;
      return true;
    }
    *width = 1;
    return (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
           (*p && strchr(".-_/~?=#,()@$", *p) != nullptr);
  };
  // 0 server, 1 share, 2 after the share's backslash.
  int part = 0;
  size_t length[2] = {0, 0};
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text) + 2; *p;) {
    size_t width = 1;
    // Tested before `length` is indexed, since that array has entries for parts 0 and 1 only.
    if (part == 2) return false;
    if (*p == '\\') {
      if (length[part] == 0) return false;
      ++part;
      ++p;
      continue;
    }
    if (!nameChar(p, &width)) return false;
    ++length[part];
    p += width;
  }
  return part >= 1 && length[0] > 0 && length[1] > 0;
}

bool IsFirstInstance(const char* mutexName) {
  if (!mutexName) return false;
  HANDLE m = CreateMutexA(nullptr, FALSE, mutexName);
  // An existing mutex is also opened successfully, so only the last error tells the two cases
  // apart. A failed creation answers false too.
  if (m && GetLastError() != ERROR_ALREADY_EXISTS) return true;  // kept for the process's life
  if (m) CloseHandle(m);
  return false;
}

// ---- the shared OS code ----

namespace {
// Stays 0 until GetOSCode recognises a system.
int g_osCode = 0;
OSCodeBuild g_build = OSCodeBuild::kSetwright;

// The function is looked up at run time because it may be absent. In that case 0xFFFF is returned,
// which matches no architecture, and the callers choose their 32-bit codes.
WORD NativeArchitecture() {
  HMODULE kernel = LoadLibraryA("Kernel32.dll");
  typedef void(WINAPI * NativeInfoFn)(LPSYSTEM_INFO);
  auto fn = kernel ? reinterpret_cast<NativeInfoFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")))
                   : nullptr;
  WORD arch = 0xFFFF;
  if (fn) {
    SYSTEM_INFO si{};
    fn(&si);
    arch = si.wProcessorArchitecture;
  }
  if (kernel) FreeLibrary(kernel);
  return arch;
}
}  // namespace

void SetOSCodeBuild(OSCodeBuild build) { g_build = build; }
int SharedOSCode() { return g_osCode; }

// The product type matters only on AMD64: 0x1010 for a workstation and 0x1020 for the rest.
// Everything else gets 0x820.
int GetOSCodeWin52() {
  if (NativeArchitecture() != PROCESSOR_ARCHITECTURE_AMD64) return 0x820;
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex));
  return ex.wProductType == VER_NT_WORKSTATION ? 0x1010 : 0x1020;
}
int GetOSCodeWin60() { return NativeArchitecture() == PROCESSOR_ARCHITECTURE_AMD64 ? 0x1030 : 0x830; }
int GetOSCodeWin61() { return NativeArchitecture() == PROCESSOR_ARCHITECTURE_AMD64 ? 0x1040 : 0x840; }

// Leaves the stored code as it was when the version query fails or a listed major version comes
// with an unlisted minor one.
void GetOSCode() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(&v)) return;
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    if (v.dwMinorVersion == 0) g_osCode = 0x200;
    if (v.dwMinorVersion == 10) g_osCode = 0x208;
    if (v.dwMinorVersion == 90) g_osCode = 0x210;
    return;
  }
  switch (v.dwMajorVersion) {
    case 4:
      g_osCode = 0x800;
      return;
    case 5:
      if (v.dwMinorVersion == 0) g_osCode = 0x808;
      if (v.dwMinorVersion == 1) g_osCode = 0x810;
      if (v.dwMinorVersion == 2) g_osCode = GetOSCodeWin52();
      return;
    case 6:
      // Example: version 6.1 on AMD64 gives 0x1040 by default, but 0x1030 when the build is
      // kPackagePrograms. That build gets the 6.0 codes for every 6.x system.
      g_osCode = v.dwMinorVersion == 0 || g_build == OSCodeBuild::kPackagePrograms ? GetOSCodeWin60() : GetOSCodeWin61();
      return;
    default:
      g_osCode = 0x100;
  }
}

// ---- rights ----

bool IsTokenInBuiltinGroup(DWORD rid) {
  HANDLE token = nullptr;
  // A thread that impersonates someone is judged by its own token. The process token is used only
  // when the thread has none; any other error answers false.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
      return false;
  }
  DWORD need = 0;
  bool found = false;
  if (!GetTokenInformation(token, TokenGroups, nullptr, 0, &need) && GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
      need) {
    std::vector<BYTE> buf(need);
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID group = nullptr;
    if (GetTokenInformation(token, TokenGroups, buf.data(), need, &need) &&
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, rid, 0, 0, 0, 0, 0, 0, &group)) {
      // The group SIDs point into `buf`, which must stay alive during the comparison.
      const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(buf.data());
      for (DWORD i = 0; i < groups->GroupCount && !found; ++i) {
        const DWORD attrs = groups->Groups[i].Attributes;
        // Only a group that is enabled grants its rights; one kept for
        // deny entries only (a filtered token) grants none.
        found = EqualSid(groups->Groups[i].Sid, group) && (attrs & SE_GROUP_ENABLED) &&
                !(attrs & SE_GROUP_USE_FOR_DENY_ONLY);
      }
      FreeSid(group);
    }
  }
  CloseHandle(token);
  return found;
}

bool IsUserAdmin() { return IsTokenInBuiltinGroup(DOMAIN_ALIAS_RID_ADMINS); }

// ---- texts and boxes ----

std::string GetErrorText(DWORD code) {
  char buffer[1024];
  // Inserts are ignored because no arguments are supplied for messages that contain placeholders.
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                 GetSystemDefaultLangID(), buffer, sizeof buffer, nullptr);
  // A failed lookup returns 0 and so gives an empty text.
  std::string text(buffer, n < sizeof buffer ? n : 0);
  if (text.size() > 1 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.replace(text.size() - 2, 2, "\n");
  return text;
}

// Returns the button pressed, IDYES or IDNO, or 0 if the box could not be shown.
int ShowWarningBox(HWND owner, const std::string& text) {
  const std::string body = "WARNING: " + text;
  return MessageBoxA(owner, body.c_str(), "Bundlewright", MB_ICONWARNING | MB_YESNO);
}

// The format comes from a string resource, so the arguments must fit the placeholders of that
// text. Results beyond 511 bytes are cut.
int ShowWarningBoxId(HWND owner, UINT id, ...) {
  // The chosen language module's text first, then the program's own.
  const std::string format = LoadStringAnsi(nullptr, id);
  char text[512];
  va_list args;
  va_start(args, id);
  vsnprintf(text, sizeof text, format.c_str(), args);
  va_end(args);
  return ShowWarningBox(owner, text);
}

namespace {

// Selects the starting folder once the browser is up.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM start) {
  // `start` is the pointer placed in lParam by BrowseForFolder; TRUE says that the selection is
  // given as a path text and not as an item list.
  if (message == BFFM_INITIALIZED && start)
    SendMessageA(window, BFFM_SETSELECTIONA, TRUE, start);
  return 0;
}

}  // namespace

// `folder` is both the starting selection and the result. It keeps its value when the user cancels
// or the choice has no file system path.
bool BrowseForFolder(HWND owner, UINT titleId, std::string& folder) {
  const std::string title = LoadStringAnsi(nullptr, titleId);
  // The dialog reads this copy through a raw pointer, so it must live until the call returns.
  const std::string start = folder;
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;  // the desktop
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
  if (!list) return false;
  char* path = static_cast<char*>(CoTaskMemAlloc(MAX_PATH));
  const bool picked = path && SHGetPathFromIDListA(list, path);
  if (picked) folder = path;
  // CoTaskMemFree accepts null, so a failed allocation needs no separate branch.
  CoTaskMemFree(path);
  CoTaskMemFree(list);
  return picked;
}

}  // namespace inst
