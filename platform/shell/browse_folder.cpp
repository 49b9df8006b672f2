// The shell's folder browser: a modal dialog built in memory whose folder
// edit box holds the path the user chooses; the answer is an item list of
// that path, allocated with the task allocator.
#include <cstring>
#include <string>
#include <vector>

#include "combaseapi.h"
#include "memory_template.h"
#include "fileapi.h"
#include "shlobj.h"
#include "vx/text.h"
#include "winerror.h"

namespace {

using vx::shell::Template;
using vx::shell::kButton;
using vx::shell::kEdit;
using vx::shell::kStatic;

// Shows a modal folder dialog and returns the chosen path as an item list. Both SHBrowseForFolder
// entries go through Run, which builds the template and passes the address of its local Browse to
// BrowseProc. On OK the typed text goes through FolderOf, and an accepted path lands in chosen,
// from which MakeList builds the answer. MakeList and PathOf share one layout and must change
// together: a 2-byte size, the null-terminated UTF-16 path and a 2-byte zero. The caller owns the
// returned list and frees it with ILFree.
struct Browse {
  const BROWSEINFOW* info;
  LPARAM callerData;
  std::u16string chosen;
};

// A path ending in a slash has nothing behind it, so "C:\" comes back whole instead of as an empty
// name.
std::u16string LastComponent(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  return name.empty() ? path : name;
}

// The path an item list holds; empty when it holds none.
std::u16string PathOf(PCIDLIST_ABSOLUTE list) {
  if (!list) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb = 0;
  // Copied bytewise because an item list need not be aligned for a USHORT.
  std::memcpy(&cb, bytes, 2);
  // cb counts its own 2 bytes, so 4 is the least that holds one code unit, and an odd value cannot
  // be whole units. "C:\a" has 5 units with its null, which gives cb = 12.
  if (cb < 4 || cb % 2) return {};
  std::u16string path((cb - 2) / 2, u'\0');
  std::memcpy(path.data(), bytes + 2, cb - 2);
  // The null must lie inside the item; without one the item is not taken for a path.
  const size_t nul = path.find(u'\0');
  if (nul == std::u16string::npos) return {};
  path.resize(nul);
  return path;
}

// A folder the browser may answer: an existing folder below the root.
std::u16string FolderOf(const std::u16string& typed, PCIDLIST_ABSOLUTE root) {
  // Trailing slashes are dropped while more than three characters remain: "C:\a\" becomes "C:\a",
  // but "C:\" keeps its slash.
  std::u16string path = typed;
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  if (path.empty()) return {};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  WCHAR base[MAX_PATH] = {};
  // A null root, or one whose list yields no path, sets no limit.
  if (root && SHGetPathFromIDListW(root, base)) {
    std::u16string r = base;
    if (!r.empty() && r.back() != u'\\') r += u'\\';
    // Both sides end in a backslash for the prefix test, so the root C:\data admits itself and
    // C:\data\x but not C:\database.
    std::u16string p = path + u'\\';
    if (p.size() < r.size() || !vx::EqualsNoCaseAscii(std::u16string_view(p).substr(0, r.size()), r)) return {};
  }
  return path;
}

PIDLIST_ABSOLUTE MakeList(const std::u16string& path) {
  const size_t bytes = (path.size() + 1) * sizeof(char16_t);
  // The item's size field has 16 bits, so a longer path gets no list.
  if (bytes + 2 > 0xFFFF) return nullptr;
  // 4 extra bytes: 2 for the size in front and 2 for the zero that ends the list.
  auto* list = static_cast<BYTE*>(CoTaskMemAlloc(bytes + 4));
  if (!list) return nullptr;
  const USHORT cb = static_cast<USHORT>(bytes + 2), end = 0;
  std::memcpy(list, &cb, 2);
  std::memcpy(list + 2, path.c_str(), bytes);
  std::memcpy(list + 2 + bytes, &end, 2);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(list);
}

void Notify(HWND dialog, Browse* b, UINT message, LPARAM value) {
  if (b->info->lpfn) b->info->lpfn(dialog, message, value, b->callerData);
}

INT_PTR CALLBACK BrowseProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer. Messages can arrive before that, which is why
  // the cases below test b.
  auto* b = reinterpret_cast<Browse*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Stored before the callback hears BFFM_INITIALIZED, because the callback may send
      // BFFM_SETSELECTION from there, and that message needs the pointer.
      SetWindowLongPtrW(dialog, DWLP_USER, lp);
      Notify(dialog, reinterpret_cast<Browse*>(lp), BFFM_INITIALIZED, 0);
      return TRUE;
    case BFFM_SETSELECTIONA:
    case BFFM_SETSELECTIONW: {
      // wParam TRUE: lParam is a path; otherwise an item list.
      if (!b || !lp) return 0;
      const std::u16string path = !wp                             ? PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lp))
                                  : message == BFFM_SETSELECTIONA ? vx::FromAnsi(reinterpret_cast<const char*>(lp))
                                                                  : std::u16string(reinterpret_cast<LPCWSTR>(lp));
      SetDlgItemTextW(dialog, SHBROWSE_ID_FOLDER, path.c_str());
      // The list exists only during the notification; a callback that wants to keep it has to copy
      // it.
      if (PIDLIST_ABSOLUTE list = MakeList(path)) {
        Notify(dialog, b, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
        CoTaskMemFree(list);
      }
      return 0;
    }
    case BFFM_SETSTATUSTEXTA:
    case BFFM_SETSTATUSTEXTW:
      // Run creates the status item under the same flag, so without it there is nothing to write
      // to.
      if (b && (b->info->ulFlags & BIF_STATUSTEXT)) {
        const std::u16string text = message == BFFM_SETSTATUSTEXTA
                                        ? vx::FromAnsi(lp ? reinterpret_cast<const char*>(lp) : "")
                                        : std::u16string(lp ? reinterpret_cast<LPCWSTR>(lp) : u"");
        SetDlgItemTextW(dialog, SHBROWSE_ID_STATUS, text.c_str());
      }
      return 0;
    case BFFM_ENABLEOK:
      // The new state is in lParam; wParam is not looked at.
      EnableWindow(GetDlgItem(dialog, IDOK), lp != 0);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK && b) {
        WCHAR typed[MAX_PATH] = {};
        GetDlgItemTextW(dialog, SHBROWSE_ID_FOLDER, typed, MAX_PATH);
        b->chosen = FolderOf(typed, b->info->pidlRoot);
        if (b->chosen.empty()) return TRUE;  // not a folder it may answer: the dialog stays
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

PIDLIST_ABSOLUTE Run(const BROWSEINFOW& info, std::u16string* chosen) {
  const bool status = (info.ulFlags & BIF_STATUSTEXT) != 0;
  // The count must match the Item calls below: title, label, edit box and two buttons make 5, and
  // the status line makes 6.
  Template t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, u"Browse For Folder", status ? 6 : 5);
  t.Item(kStatic, 0, 7, 7, 246, 20, SHBROWSE_ID_TITLE, info.lpszTitle ? info.lpszTitle : u"");
  if (status) t.Item(kStatic, 0, 7, 29, 246, 10, SHBROWSE_ID_STATUS, u"");
  t.Item(kStatic, 0, 7, 56, 30, 10, 0xFFFF, u"Folder:");
  t.Item(kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 54, 213, 14, SHBROWSE_ID_FOLDER, u"");
  t.Item(kButton, WS_TABSTOP | BS_DEFPUSHBUTTON, 146, 99, 50, 14, IDOK, u"OK");
  t.Item(kButton, WS_TABSTOP, 203, 99, 50, 14, IDCANCEL, u"Cancel");
  // Can live on the stack because the dialog is modal: DialogBoxIndirectParamW returns only after
  // it has ended.
  Browse b{&info, info.lParam, {}};
  const INT_PTR r = DialogBoxIndirectParamW(nullptr, t.get(), info.hwndOwner, BrowseProc, reinterpret_cast<LPARAM>(&b));
  // Covers a cancelled dialog as well as one that could not be created.
  if (r != IDOK || b.chosen.empty()) return nullptr;
  *chosen = b.chosen;
  return MakeList(b.chosen);
}

}  // namespace

extern "C" {

PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
  if (!lpbi) return nullptr;
  std::u16string chosen;
  PIDLIST_ABSOLUTE list = Run(*lpbi, &chosen);
  if (list && lpbi->pszDisplayName) {
    // The caller's buffer is taken to hold MAX_PATH characters, so the name is cut to leave room
    // for the null.
    const std::u16string name = LastComponent(chosen).substr(0, MAX_PATH - 1);
    std::memcpy(lpbi->pszDisplayName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  }
  return list;
}

PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi) {
  if (!lpbi) return nullptr;
  const std::u16string title = vx::FromAnsi(lpbi->lpszTitle ? lpbi->lpszTitle : "");
  // The display name stays null here because the caller's buffer is narrow and is filled below.
  // title has to outlive Run, which reads it through this pointer.
  BROWSEINFOW w{lpbi->hwndOwner, lpbi->pidlRoot, nullptr, title.c_str(), lpbi->ulFlags, lpbi->lpfn, lpbi->lParam, 0};
  std::u16string chosen;
  PIDLIST_ABSOLUTE list = Run(w, &chosen);
  if (list && lpbi->pszDisplayName) {
    // Cut after the conversion, since the limit counts bytes and a character may take more than
    // one.
    const std::string name = vx::ToAnsi(LastComponent(chosen)).substr(0, MAX_PATH - 1);
    std::memcpy(lpbi->pszDisplayName, name.c_str(), name.size() + 1);
  }
  return list;
}

BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath) {
  if (!pszPath) return FALSE;
  const std::u16string path = PathOf(pidl);
  // On failure the buffer becomes an empty string, so a caller that ignores the result does not
  // read old content. pszPath must have room for MAX_PATH characters.
  if (path.empty() || path.size() >= MAX_PATH) {
    pszPath[0] = 0;
    return FALSE;
  }
  std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

BOOL WINAPI SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath) {
  if (!pszPath) return FALSE;
  // The length is tested on the converted text, because the narrow buffer is measured in bytes.
  const std::string path = vx::ToAnsi(PathOf(pidl));
  if (path.empty() || path.size() >= MAX_PATH) {
    pszPath[0] = 0;
    return FALSE;
  }
  std::memcpy(pszPath, path.c_str(), path.size() + 1);
  return TRUE;
}

// Matches the CoTaskMemAlloc in MakeList; a null list is allowed.
void WINAPI ILFree(PIDLIST_ABSOLUTE pidl) { CoTaskMemFree(pidl); }

}  // extern "C"
