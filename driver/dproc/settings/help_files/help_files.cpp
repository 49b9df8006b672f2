/*
 * Opens the driver's help and answers questions about folders and paths. A help message goes
 * through Help_Show, which lets Help_GetFileName choose between WinHelp and HTML help; the HTML
 * help function is bound on first use and kept in globals under a mutex until Help_Release. The
 * shared form folder is probed by Cmn_CheckSharedFolder, which stores the result in the options;
 * the readable and writable queries only look at that stored value, so the check has to run before
 * them.
 */
#include "help_files/help_files.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr UINT kHHHelpContext = 15;  // HH_HELP_CONTEXT
// Counts the terminator, so a path has at most 259 characters.
constexpr size_t kPathChars = 260;

typedef HWND(WINAPI *HtmlHelpFn)(HWND, LPCWSTR, UINT, DWORD_PTR);

// The HTML help function, bound at the first request; a failed bind stays
// failed for the process.
std::mutex g_helpMu;
HMODULE g_helpModule = nullptr;
HtmlHelpFn g_htmlHelp = nullptr;
// Tells "not tried yet" from "tried and failed", which both leave the function null.
bool g_helpTried = false;

HtmlHelpFn HtmlHelp() {
  std::lock_guard lk(g_helpMu);
  if (!g_helpTried) {
    g_helpTried = true;
    g_helpModule = LoadLibraryW(u"hhctrl.ocx");
    if (g_helpModule) {
      // A number in place of the name pointer makes GetProcAddress look up ordinal 15.
      FARPROC proc = GetProcAddress(g_helpModule, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(15)));
      g_htmlHelp = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void *>(proc));
      if (!g_htmlHelp) {
        // Released at once, so a module handle that is kept implies a bound function.
        FreeLibrary(g_helpModule);
        g_helpModule = nullptr;
      }
    }
  }
  return g_htmlHelp;
}

size_t Len(const WCHAR *s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

bool HasTilde(const WCHAR *s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (s[i] == u'~') return true;
  return false;
}

std::atomic<unsigned> g_probeCounter{0};

}  // namespace

// Answers 0 with the WinHelp file when that exists on a system before Vista, and 1 with the HTML
// help file otherwise. The HTML file is not checked for existence.
int Help_GetFileName(WCHAR *buffer, DWORD length) {
  if (!buffer || !length) return 1;
  DWORD n = GetModuleFileNameW(Module_GetInstance(), buffer, length);
  // A truncated path reports the full length; a failed call reports 0, which leaves an empty
  // folder and the bare file name.
  if (n >= length) n = length - 1;
  buffer[n] = 0;
  buffer[length - 1] = 0;
  // Index just after the last separator: 7 for "C:\drv\x.dll". Each `put` writes from there, so
  // the second name replaces the first.
  size_t name = 0;
  for (size_t i = 0; buffer[i]; ++i)
    if (buffer[i] == u'\\' || buffer[i] == u'/') name = i + 1;
  auto put = [&](const WCHAR *file) {
    size_t room = length - name;  // characters left including the terminator
    size_t k = 0;
    for (; file[k] && k + 1 < room; ++k) buffer[name + k] = file[k];
    buffer[name + k] = 0;
  };
  if (!Cmn_IsVistaOrLater()) {
    put(u"VORDEX__.HLP");
    if (Cmn_FileExists(buffer)) return 0;
  }
  put(u"VORDEX__.CHM");
  return 1;
}

LRESULT Help_Show(HWND window, UINT command, ULONG_PTR data) {
  WCHAR file[kPathChars];
  if (Help_GetFileName(file, kPathChars) == 1) {
    if (command != HELP_CONTEXT) return 0;
    HtmlHelpFn fn = HtmlHelp();
    return fn ? reinterpret_cast<LRESULT>(fn(window, file, kHHHelpContext, data)) : 0;
  }
  DWORD pos = GetMessagePos();
  LPARAM at = MAKELPARAM(LOWORD(pos), HIWORD(pos));
  // A request from the title bar opens no help.
  if (DefDlgProcW(window, WM_NCHITTEST, 0, at) == HTCAPTION) return 0;
  return WinHelpW(window, file, command, data);
}

// Also clears the tried flag, so a later request loads the module again. No HTML help call may
// still be running, because the module is unloaded here.
void Help_Release() {
  std::lock_guard lk(g_helpMu);
  if (g_helpModule) FreeLibrary(g_helpModule);
  g_helpModule = nullptr;
  g_htmlHelp = nullptr;
  g_helpTried = false;
}

// Exists means it can be opened for reading: a folder, or a file that another process holds
// without sharing, answers 0.
int Cmn_FileExists(const WCHAR *path) {
  if (!path) return 0;
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(h);
  return 1;
}

// `out` needs room for 260 characters and may be `folder` itself, since the parts are moved with
// memmove. A result that does not fit becomes an empty string, which the callers test for: 250
// characters, a separator, a name of 8 and the terminator just fit.
void Cmn_BuildPath(WCHAR *out, const WCHAR *folder, const WCHAR *name) {
  if (!out || !folder || !name) return;
  size_t f = Len(folder), n = Len(name);
  bool sep = f > 1 && folder[f - 1] != u'\\';
  if (f + (sep ? 1 : 0) + n + 1 > kPathChars) {
    out[0] = 0;
    return;
  }
  memmove(out, folder, f * sizeof(WCHAR));
  size_t k = f;
  if (sep) out[k++] = u'\\';
  memmove(out + k, name, n * sizeof(WCHAR));
  out[k + n] = 0;
}

int Cmn_IsFolderListable(const WCHAR *folder) {
  if (!folder || !folder[0]) return 0;
  WCHAR pattern[kPathChars];
  Cmn_BuildPath(pattern, folder, u"*.*");
  if (!pattern[0]) return 0;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(pattern, &found);
  if (h != INVALID_HANDLE_VALUE) {
    FindClose(h);
    return 1;
  }
  // A refused listing still counts as listable; other errors, such as a path that does not exist,
  // answer 0.
  return GetLastError() == ERROR_ACCESS_DENIED ? 1 : 0;
}

int Cmn_CanCreateProbeFile(const WCHAR *folder) {
  if (!folder || !folder[0]) return 0;
  // A name of this process's own, created only when no file has it: a file
  // someone else keeps in the folder is never opened, overwritten or removed.
  for (int attempt = 0; attempt < 8; ++attempt) {
    char name[64];
    // Process, counter and tick keep names apart between processes and between calls; at most 38
    // characters result, well within the 64.
    snprintf(name, sizeof name, "~wr@tst~%lx-%x-%lx.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
             g_probeCounter.fetch_add(1), static_cast<unsigned long>(GetTickCount()));
    WCHAR wname[64];
    size_t i = 0;
    for (; name[i]; ++i) wname[i] = static_cast<WCHAR>(name[i]);
    wname[i] = 0;
    WCHAR path[kPathChars];
    Cmn_BuildPath(path, folder, wname);
    if (!path[0]) return 0;
    // CREATE_NEW fails on an existing name, and closing the handle deletes the file.
    HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return 1;
    }
    // Only a name clash is worth another attempt; a refusal would repeat itself.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return 0;
  }
  return 0;
}

int Ctx_UsesSharedFolder(const DevOption *d) {
  ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  return d && cap && cap->bCapOverlay_Shared == 1 && d->Overlay_Shared ? 1 : 0;
}

void Cmn_CheckSharedFolder(DevOption *d) {
  if (!d) return;
  // Set first, so each early return leaves a definite answer.
  d->nSharedFormFolderAccess = kFolderNotUsable;
  if (!Ctx_UsesSharedFolder(d)) return;
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  WCHAR folder[kPathChars + 1] = {};
  memcpy(folder, d->szSharedFormFolder, sizeof d->szSharedFormFolder);
  if (folder[0]) {
    // The write probe comes first because it gives the stronger answer; listing is tried only when
    // it fails.
    if (Cmn_CanCreateProbeFile(folder)) d->nSharedFormFolderAccess = kFolderWritable;
    else if (Cmn_IsFolderListable(folder)) d->nSharedFormFolderAccess = kFolderListable;
  }
  SetCursor(previous);
}

int Cmn_IsFolderReadable(const DevOption *d) { return d ? (d->nSharedFormFolderAccess & 1) : 0; }
int Cmn_IsFolderWritable(const DevOption *d) { return d && d->nSharedFormFolderAccess == kFolderWritable ? 1 : 0; }

// Moves the text with its terminator to the right before writing the prefix in front. When both do
// not fit, it answers -1 and leaves the text unchanged.
int Cmn_PrependString(WCHAR *text, size_t capacity, const WCHAR *prefix) {
  if (!text || !prefix) return -1;
  size_t t = Len(text), p = Len(prefix);
  if (t + p + 1 > capacity) return -1;
  memmove(text + p, text, (t + 1) * sizeof(WCHAR));
  memcpy(text, prefix, p * sizeof(WCHAR));
  return static_cast<int>(t + p);
}

// Replaces short names from the last component backwards and puts each long name in front of the
// output. For "C:\PROGRA~1\x.txt" the output grows from "\x.txt" to "\Program Files\x.txt"; the
// rest, "C:", has no tilde and is put in front as it is. Answers the length in characters, or 0
// with an empty output when the result does not fit.
int Cmn_ExpandShortPath(const WCHAR *input, WCHAR *output, size_t outputBytes) {
  if (!output || outputBytes < sizeof(WCHAR)) return 0;
  const size_t capacity = outputBytes / sizeof(WCHAR);
  memset(output, 0, outputBytes);
  if (!input) return 0;
  size_t n = Len(input);
  if (!HasTilde(input, n)) {
    if (n + 1 > capacity) return 0;
    memcpy(output, input, n * sizeof(WCHAR));
    return static_cast<int>(n);
  }
  constexpr size_t kWork = 1040;
  if (n + 1 > kWork) return 0;
  WCHAR work[kWork];
  memcpy(work, input, (n + 1) * sizeof(WCHAR));
  for (size_t i = n; i-- > 0;) {
    if (work[i] != u'\\') continue;
    // The long name of the path as it stands (the empty last component after
    // a final "\" gives only its separator).
    WCHAR component[MAX_PATH + 2] = {};
    if (i + 1 < Len(work)) {
      WIN32_FIND_DATAW found;
      HANDLE h = FindFirstFileW(work, &found);
      if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        size_t k = 0;
        for (; found.cFileName[k] && k < MAX_PATH; ++k) component[k] = found.cFileName[k];
        component[k] = 0;
      } else {
        // Not found: the component stays as it was written.
        size_t k = 0;
        for (const WCHAR *c = work + i + 1; *c && k < MAX_PATH; ++c) component[k++] = *c;
        component[k] = 0;
      }
    }
    size_t pl = Len(component);
    component[pl] = 0;
    WCHAR withSep[MAX_PATH + 3] = u"\\";
    memcpy(withSep + 1, component, (pl + 1) * sizeof(WCHAR));
    if (Cmn_PrependString(output, capacity, withSep) < 0) {
      memset(output, 0, outputBytes);
      return 0;
    }
    // Cutting here makes the parent the next path to look up, so it must follow the lookup of this
    // component.
    work[i] = 0;
    if (!HasTilde(work, i)) {
      if (Cmn_PrependString(output, capacity, work) < 0) {
        memset(output, 0, outputBytes);
        return 0;
      }
      break;
    }
  }
  return static_cast<int>(Len(output));
}

// WM_HELP names the control in its HELPINFO, WM_CONTEXTMENU in `wParam`; the table goes along as
// the help data. The answer is 0 whatever Help_Show returned.
INT_PTR Help_ShowForMessage(UINT message, WPARAM wParam, LPARAM lParam, const DWORD* table) {
  if (message == WM_HELP) {
    if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
      Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(table));
  } else if (message == WM_CONTEXTMENU) {
    Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table));
  }
  return 0;
}
