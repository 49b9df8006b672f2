// The explorer-style open and save dialogs: the folder looked in with its
// sub-folders and the files of the chosen type, a file-name edit, the
// file-type list, OK and Cancel, and the caller's hook as a child dialog
// below them.
#include <algorithm>
#include <string>
#include <vector>

#include "commdlg.h"
#include "errhandlingapi.h"
#include "fileapi.h"
#include "memory_template.h"
#include "processenv.h"
#include "resourceapi.h"

namespace {

using vx::shell::g_lastError;
using vx::shell::kButton;
using vx::shell::kComboBox;
using vx::shell::kEdit;
using vx::shell::kListBox;
using vx::shell::kStatic;
using vx::shell::Template;

// Runs the open and save dialogs from one template and one dialog procedure, with the save flag
// choosing between them. RunDialog checks the caller's structure, picks a starting folder and
// keeps a Run on its stack for as long as the modal dialog lasts; FileProc finds it through
// DWLP_USER. Clicks and typing meet in the file-name edit, and Take turns that text into a checked
// full path. The caller's hook hears of each stage through Notify and can refuse the final choice.
// Only after the dialog ends with IDOK does RunDialog write the path, offsets and title to the
// caller.
constexpr short kWidth = 280, kHeight = 158;  // the standard part, dialog units

// The state of one dialog call. The ofn pointer is the caller's and is only borrowed; hook stays
// null until MakeHook succeeds and is cleared again on WM_DESTROY, and hookShown keeps
// CDN_INITDONE to a single sending.
struct Run {
  OPENFILENAMEW* ofn;
  bool save;
  std::u16string folder;  // where a bare name lands
  std::u16string path;    // the chosen path, once OK took it
  HWND hook = nullptr;
  bool hookShown = false;
};

// A drive prefix counts as absolute even without a separator, so "C:x" is left to GetFullPathNameW
// and not joined to the folder.
bool IsAbsolute(const std::u16string& p) {
  return (p.size() >= 2 && p[1] == u':') || (!p.empty() && (p[0] == u'\\' || p[0] == u'/'));
}

bool IsDir(const std::u16string& p) {
  const DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// True for folders as well as files, which is why Take asks IsDir separately.
bool Exists(const std::u16string& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Index where the last component begins: 8 for "C:\data\a.txt", 2 for "C:a.txt", 0 for "a.txt". A
// path ending in a separator gives its length, so its name part is empty.
size_t NameStart(const std::u16string& p) {
  const size_t s = p.find_last_of(u"\\/");
  if (s != std::u16string::npos) return s + 1;
  return p.size() >= 2 && p[1] == u':' ? 2 : 0;
}

// Index of the extension's first character (after the dot), or the length.
size_t ExtensionStart(const std::u16string& p) {
  const size_t name = NameStart(p), dot = p.rfind(u'.');
  // The dot must lie in the last component and have something after it. "C:\a.b\file" has its only
  // dot at 4, before the name at 7, so the answer is the length; "file." gives the length too.
  return dot != std::u16string::npos && dot >= name && dot + 1 < p.size() ? dot + 1 : p.size();
}

// Declared ahead of its definition because EnterFolder calls it.
LRESULT Notify(Run* r, HWND dialog, UINT code);

// The patterns of filter `index` (1-based), split at semicolons; "*" when
// the caller gave no filter.
std::vector<std::u16string> Patterns(const OPENFILENAMEW* ofn, DWORD index) {
  std::vector<std::u16string> out;
  DWORD n = 1;
  // The filter is a run of NUL-terminated pairs, description then patterns, closed by an empty
  // string. With "Text", "*.txt; *.md", "All", "*", index 1 gives "*.txt" and "*.md", and index 2
  // gives "*".
  for (const WCHAR* f = ofn->lpstrFilter; f && *f; ++n) {
    f += std::u16string_view(f).size() + 1;
    // A description with no patterns after it ends the walk. FileProc stops at the same place when
    // it fills the type list, so row i there stays filter i + 1 here.
    if (!*f) break;
    const std::u16string_view spec = f;
    f += spec.size() + 1;
    if (n != (index ? index : 1)) continue;
    for (size_t from = 0; from <= spec.size();) {
      size_t to = spec.find(u';', from);
      if (to == std::u16string_view::npos) to = spec.size();
      std::u16string one(spec.substr(from, to - from));
      // Drops leading blanks; a part made only of blanks becomes empty, because erase then runs to
      // the end, and is not added.
      one.erase(0, one.find_first_not_of(u' '));
      if (!one.empty()) out.push_back(one);
      from = to + 1;
    }
  }
  if (out.empty()) out.push_back(u"*");
  return out;
}

// Folds ASCII letters only; other characters compare by their exact code unit.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// A name against a pattern of * and ?, without regard to case; "*.*" takes
// every name, as it does on the system.
bool Matches(std::u16string_view name, std::u16string_view pattern) {
  if (pattern == u"*.*") return true;
  // star remembers the last * met and mark the place in the name where its match currently ends,
  // so a mismatch can go back without recursion.
  size_t n = 0, p = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      // Lets the last * swallow one more character and tries again from there. For "a.b.txt"
      // against "*.txt", the dot at 1 matches but "b" fails against "t"; mark moves on to 3, where
      // ".txt" fits.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // The name is used up, so only stars may be left in the pattern: "abc" matches "abc*" but not
  // "abc?".
  return p == pattern.size();
}

// The row of a sub-folder in the file list: its name in brackets.
std::u16string FolderRow(std::u16string_view name) { return u"[" + std::u16string(name) + u"]"; }

// Fills the list with the folder's sub-folders (with ".." above them when
// the folder has a parent) and then its files of the chosen type, each group
// in name order, and shows the folder looked in.
void FillFiles(const Run& r, HWND dialog) {
  HWND list = GetDlgItem(dialog, lst1);
  if (!list) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextW(dialog, stc1, r.folder.c_str());
  // CB_GETCURSEL counts from 0 and answers -1 when nothing is selected, so adding 1 gives the
  // filter number, or 0 for no selection, which the next line turns into filter 1.
  const DWORD type = static_cast<DWORD>(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0) + 1);
  const std::vector<std::u16string> patterns = Patterns(r.ofn, type == 0 ? 1 : type);
  std::vector<std::u16string> folders, files;
  std::u16string all = r.folder;
  // A root such as "C:\" already ends in a separator; other folders need one before the "*".
  if (!all.empty() && all.back() != u'\\' && all.back() != u'/') all += u'\\';
  all += u"*";
  WIN32_FIND_DATAW found{};
  // The search asks for every name and the patterns are applied below, because sub-folders must be
  // listed whatever the file type. If the search fails, both groups stay empty.
  HANDLE find = FindFirstFileW(all.c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string_view name = found.cFileName;
      // The system's own ".." is skipped, since the parent row is added separately after sorting
      // and so stays on top.
      if (name == u"." || name == u"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        folders.emplace_back(name);
      else if (std::any_of(patterns.begin(), patterns.end(), [&](const std::u16string& p) { return Matches(name, p); }))
        files.emplace_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  // Sorts by the same folding that Matches uses, so "Beta" comes after "alpha".
  auto byName = [](const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  const size_t name = NameStart(r.folder.back() == u'\\' ? r.folder.substr(0, r.folder.size() - 1) : r.folder);
  if (name > 0 && name < r.folder.size()) folders.insert(folders.begin(), u"..");
  for (const std::u16string& f : folders)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FolderRow(f).c_str()));
  for (const std::u16string& f : files) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

// The list row `index`: a folder's name (without its brackets) with
// `folder` set, or a file's name.
std::u16string RowName(HWND dialog, int index, bool* folder) {
  HWND list = GetDlgItem(dialog, lst1);
  // LB_GETTEXTLEN leaves out the NUL, so the buffer gets one character more and is cut back after
  // the copy. An invalid row answers a negative length and ends as an empty name, with the folder
  // flag not written.
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (index < 0 || length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  *folder = text.size() >= 2 && text.front() == u'[' && text.back() == u']';
  return *folder ? text.substr(1, text.size() - 2) : text;
}

// Moves the dialog into a sub-folder of the one looked in, or up for "..".
void EnterFolder(Run* r, HWND dialog, const std::u16string& name) {
  // Trailing separators come off first, so that NameStart finds the last real component. The
  // length test keeps the one in "C:\", which without it would become "C:", a different path.
  std::u16string folder = r->folder;
  while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  if (name == u"..") {
    const size_t start = NameStart(folder);
    if (!start) return;
    // Cuts the last component: "C:\data\sub" becomes "C:\data\" and then "C:\data", while
    // "C:\data" becomes "C:\" and keeps its separator.
    folder.resize(start);
    if (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  } else {
    folder += (folder.back() == u'\\' ? u"" : u"\\") + name;
  }
  // The row may be out of date, so a folder that is gone by now leaves the dialog where it was.
  if (!IsDir(folder)) return;
  r->folder = folder;
  FillFiles(*r, dialog);
  Notify(r, dialog, CDN_FOLDERCHANGE);
}

std::u16string Typed(HWND dialog) {
  // A longer name is cut to the 1023 characters that fit before the NUL.
  WCHAR text[1024] = {};
  GetDlgItemTextW(dialog, edt1, text, 1024);
  return text;
}

// The full path of a typed name, without the default extension.
std::u16string FullPath(const Run& r, const std::u16string& typed) {
  if (typed.empty()) return {};
  std::u16string p = IsAbsolute(typed) ? typed : r.folder + (r.folder.empty() || r.folder.back() == u'\\' ? u"" : u"\\") + typed;
  WCHAR full[1024] = {};
  const DWORD n = GetFullPathNameW(p.c_str(), 1024, full, nullptr);
  // GetFullPathNameW answers 0 on failure and the size it needs when the buffer is too small; in
  // both cases the joined path is used unresolved.
  return n && n < 1024 ? std::u16string(full) : p;
}

std::u16string WithDefaultExtension(const Run& r, std::u16string p) {
  const size_t name = NameStart(p);
  // A dot anywhere in the name stops the extension, while dots in folder names do not count. With
  // "txt", "C:\a.b\report" becomes "C:\a.b\report.txt", and "report.old" stays as it is.
  if (p.size() > name && p.find(u'.', name) == std::u16string::npos && r.ofn->lpstrDefExt && *r.ofn->lpstrDefExt)
    p += u"." + std::u16string(r.ofn->lpstrDefExt);
  return p;
}

LRESULT Notify(Run* r, HWND dialog, UINT code) {
  // Without a hook the answer is 0, which Take reads as consent. This also covers the edits made
  // during WM_INITDIALOG, before MakeHook has run.
  if (!r->hook || !r->ofn->lpfnHook) return 0;
  OFNOTIFYW n{};
  n.hdr.hwndFrom = dialog;
  n.hdr.code = code;
  n.lpOFN = r->ofn;
  // The hook gets the caller's own buffer, which is why Take writes the chosen path there before
  // it sends CDN_FILEOK.
  n.pszFile = r->ofn->lpstrFile;
  return SendMessageW(r->hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Copies `text` into a caller's buffer of `size` characters; the answer is
// the characters needed with the NUL, as the CDM_ messages answer.
LRESULT Answer(const std::u16string& text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  // Copies all or nothing. For "abc" a size of 4 is filled, while a size of 3 or a null buffer is
  // left alone; the answer is 4 each time, so a caller can measure first.
  if (out && size > text.size()) {
    text.copy(out, text.size());
    out[text.size()] = 0;
  }
  return static_cast<LRESULT>(text.size() + 1);
}

void Refuse(HWND dialog, const std::u16string& text) {
  MessageBoxW(dialog, text.c_str(), GetWindowTextLengthW(dialog) ? nullptr : u"", MB_OK | MB_ICONWARNING);
}

// OK: the typed name checked as the flags ask; true when the dialog may end.
bool Take(Run* r, HWND dialog) {
  // The checks run from cheap to final: text, folder, file, then the user's and the hook's
  // consent. A false answer leaves the dialog open, and r->path stays set only when every step
  // agreed.
  const std::u16string typed = Typed(dialog);
  if (typed.empty()) return false;
  // The extension is added to the resolved path, so the existence checks and the overwrite
  // question concern the file the caller will be given.
  const std::u16string path = WithDefaultExtension(*r, FullPath(*r, typed));
  const std::u16string folder = path.substr(0, NameStart(path));
  const std::u16string name = path.substr(NameStart(path));
  if (name.empty()) return false;
  if (!folder.empty() && !IsDir(folder)) {
    Refuse(dialog, folder + u"\nPath does not exist.\nCheck the path and try again.");
    return false;
  }
  const bool exists = Exists(path);
  if (exists && IsDir(path)) {
    r->folder = path;  // a folder typed: the dialog moves into it
    // The text named a folder and not a file, so it is cleared and the next OK does not take it
    // again.
    SetDlgItemTextW(dialog, edt1, u"");
    FillFiles(*r, dialog);
    return false;
  }
  if (!r->save && (r->ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
    Refuse(dialog, name + u"\nFile not found.\nCheck the file name and try again.");
    return false;
  }
  if (r->save && (r->ofn->Flags & OFN_OVERWRITEPROMPT) && exists &&
      MessageBoxW(dialog, (name + u" already exists.\nDo you want to replace it?").c_str(), nullptr,
                  MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  r->path = path;
  // The hook sees the chosen path in lpstrFile, as the caller will.
  std::vector<WCHAR> before;
  // Written only if the path and its NUL fit. Otherwise the hook sees the buffer's earlier
  // contents, and RunDialog answers FNERR_BUFFERTOOSMALL once the dialog has ended.
  if (r->ofn->lpstrFile && r->ofn->nMaxFile > path.size()) {
    // The whole buffer is saved, not just its string, so that a refusal can put back exactly what
    // the caller had.
    before.assign(r->ofn->lpstrFile, r->ofn->lpstrFile + r->ofn->nMaxFile);
    path.copy(r->ofn->lpstrFile, path.size());
    r->ofn->lpstrFile[path.size()] = 0;
  }
  // Any nonzero answer from the hook refuses the file: the buffer is restored, the path forgotten
  // and the dialog stays open.
  if (Notify(r, dialog, CDN_FILEOK)) {
    if (!before.empty()) std::copy(before.begin(), before.end(), r->ofn->lpstrFile);
    r->path.clear();
    return false;
  }
  return true;
}

void MakeHook(Run* r, HWND dialog) {
  OPENFILENAMEW* o = r->ofn;
  if (!(o->Flags & OFN_ENABLEHOOK) || !o->lpfnHook) return;
  // The hook serves as the child's dialog procedure and gets the OPENFILENAMEW as the parameter of
  // its WM_INITDIALOG.
  auto* proc = reinterpret_cast<DLGPROC>(o->lpfnHook);
  if (o->Flags & OFN_ENABLETEMPLATE) {
    r->hook = CreateDialogParamW(o->hInstance, o->lpTemplateName, dialog, proc, reinterpret_cast<LPARAM>(o));
  } else {
    // A hook without its own template still needs a window to receive messages, so it gets an
    // empty child one dialog unit high.
    Template empty(WS_CHILD | DS_CONTROL | DS_SETFONT, u"", 0, kWidth, 1);
    r->hook = CreateDialogIndirectParamW(nullptr, empty.get(), dialog, proc, reinterpret_cast<LPARAM>(o));
  }
  if (!r->hook) return;
  // Below the standard part; the dialog grows to hold it.
  RECT standard{0, 0, kWidth, kHeight};
  // Turns dialog units into pixels, because the window calls below work in pixels.
  MapDialogRect(dialog, &standard);
  RECT child{}, frame{}, client{};
  GetWindowRect(r->hook, &child);
  GetWindowRect(dialog, &frame);
  GetClientRect(dialog, &client);
  // Only the position changes, so the zero size is ignored through SWP_NOSIZE.
  SetWindowPos(r->hook, nullptr, 0, standard.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int childW = child.right - child.left, childH = child.bottom - child.top;
  // The dialog widens only by what the child needs beyond the client area: a child of 460 in a
  // client width of 400 adds 60. In height it grows by the whole child, plus whatever the client
  // area lacks for the standard part.
  const int extraW = childW > client.right ? childW - client.right : 0;
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + extraW,
               frame.bottom - frame.top + childH + (standard.bottom > client.bottom ? standard.bottom - client.bottom : 0),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK FileProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG stores the pointer, and messages can arrive before that, so the other
  // cases test r before they use it.
  auto* r = reinterpret_cast<Run*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lp);
      r = reinterpret_cast<Run*>(lp);
      HWND types = GetDlgItem(dialog, cmb1);
      for (const WCHAR* f = r->ofn->lpstrFilter; f && *f;) {
        const std::u16string description = f;
        f += description.size() + 1;
        if (!*f) break;
        f += std::u16string(f).size() + 1;
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
      }
      // nFilterIndex counts from 1 and the list from 0; an index of 0 selects the first type. This
      // must come before FillFiles, which reads the selection to choose its patterns.
      SendMessageW(types, CB_SETCURSEL, r->ofn->nFilterIndex ? r->ofn->nFilterIndex - 1 : 0, 0);
      if (r->ofn->lpstrFile && *r->ofn->lpstrFile) {
        const std::u16string initial = r->ofn->lpstrFile;
        // Only the name goes into the edit; the folder was already considered when RunDialog chose
        // the starting one.
        SetDlgItemTextW(dialog, edt1, initial.substr(NameStart(initial)).c_str());
      }
      FillFiles(*r, dialog);
      MakeHook(r, dialog);
      return TRUE;
    }
    case WM_SHOWWINDOW:
      // The hook shows with the dialog, and hears of it then.
      if (wp && r && r->hook && !r->hookShown) {
        r->hookShown = true;
        ShowWindow(r->hook, SW_SHOWNA);
        Notify(r, dialog, CDN_INITDONE);
      }
      return FALSE;
    case CDM_GETFILEPATH:
      // A dialog procedure's return value only says whether the message was handled, so the real
      // answer goes through DWLP_MSGRESULT. Here wp is the size of the buffer and lp the buffer
      // itself.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, Answer(r ? WithDefaultExtension(*r, FullPath(*r, Typed(dialog))) : u"", wp, lp));
      return TRUE;
    case CDM_GETFOLDERPATH:
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, Answer(r ? r->folder : u"", wp, lp));
      return TRUE;
    case CDM_GETSPEC:
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, Answer(Typed(dialog), wp, lp));
      return TRUE;
    case WM_COMMAND:
      // Only the open dialog reports edits of the name as CDN_SELCHANGE; the save dialog does not
      // send it.
      if (LOWORD(wp) == edt1 && HIWORD(wp) == EN_CHANGE && r && !r->save) {
        Notify(r, dialog, CDN_SELCHANGE);
        return TRUE;
      }
      if (LOWORD(wp) == cmb1 && HIWORD(wp) == CBN_SELCHANGE && r) {
        FillFiles(*r, dialog);
        Notify(r, dialog, CDN_TYPECHANGE);
        return TRUE;
      }
      if (LOWORD(wp) == lst1 && r && (HIWORD(wp) == LBN_SELCHANGE || HIWORD(wp) == LBN_DBLCLK)) {
        // A file chosen in the list becomes the typed name; a double click
        // opens a folder, or takes a file as OK does.
        bool folder = false;
        const int row = static_cast<int>(SendDlgItemMessageW(dialog, lst1, LB_GETCURSEL, 0, 0));
        const std::u16string name = RowName(dialog, row, &folder);
        // No row is selected, or it has no text.
        if (name.empty()) return TRUE;
        // Take reads the edit and not the list, so a double click on a file relies on the
        // selection change of its first click having put the name there.
        if (HIWORD(wp) == LBN_SELCHANGE) {
          if (!folder) SetDlgItemTextW(dialog, edt1, name.c_str());
        } else if (folder) {
          EnterFolder(r, dialog, name);
        } else if (Take(r, dialog)) {
          EndDialog(dialog, IDOK);
        }
        return TRUE;
      }
      if (LOWORD(wp) == IDOK && r) {
        if (Take(r, dialog)) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // Clearing the handle also silences Notify for whatever messages still follow.
      if (r && r->hook) {
        DestroyWindow(r->hook);
        r->hook = nullptr;
      }
      return FALSE;
  }
  return FALSE;
}

BOOL RunDialog(LPOPENFILENAMEW ofn, bool save) {
  g_lastError = 0;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  // The buffer is both the initial name and the place for the answer, so the call cannot go on
  // without it.
  if (!ofn->lpstrFile || !ofn->nMaxFile) {
    g_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  Run r{ofn, save, {}, {}};
  // The starting folder is the caller's initial one, else the folder part of the initial file,
  // else the current directory. "C:\data\a.txt" gives "C:\data\", while a bare "a.txt" gives
  // nothing and falls through to the last.
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
    r.folder = ofn->lpstrInitialDir;
  } else if (*ofn->lpstrFile) {
    const std::u16string initial = ofn->lpstrFile;
    r.folder = initial.substr(0, NameStart(initial));
  }
  if (r.folder.empty()) {
    WCHAR current[MAX_PATH] = {};
    if (GetCurrentDirectoryW(MAX_PATH, current) < MAX_PATH) r.folder = current;
  }
  const std::u16string caption = ofn->lpstrTitle ? ofn->lpstrTitle : save ? u"Save As" : u"Open";
  // The 9 must match the number of Item calls that follow.
  Template t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, caption, 9, kWidth, kHeight);
  t.Item(kStatic, 0, 7, 9, 40, 10, stc4, save ? u"Save in:" : u"Look in:");
  t.Item(kStatic, SS_PATHELLIPSIS | SS_NOPREFIX, 50, 9, 223, 10, stc1, u"");
  // LBS_NOTIFY is needed for the LBN_ messages that FileProc handles. LBS_SORT is left out because
  // FillFiles adds its rows in the order they should be shown.
  t.Item(kListBox, WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 22, 266, 92, lst1,
         u"");
  t.Item(kStatic, 0, 7, 123, 60, 10, stc3, u"File name:");
  t.Item(kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 121, 145, 12, edt1, u"");
  t.Item(kStatic, 0, 7, 141, 60, 10, stc2, save ? u"Save as type:" : u"Files of type:");
  // A combo box's height includes its dropped list, so 139 + 80 may reach beyond the dialog's 158.
  t.Item(kComboBox, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 70, 139, 145, 80, cmb1, u"");
  t.Item(kButton, WS_TABSTOP | BS_DEFPUSHBUTTON, 223, 121, 50, 14, IDOK, save ? u"&Save" : u"&Open");
  t.Item(kButton, WS_TABSTOP, 223, 139, 50, 14, IDCANCEL, u"Cancel");
  // Checked before the dialog opens, so that a missing template gets an error code of its own.
  if ((ofn->Flags & OFN_ENABLEHOOK) && (ofn->Flags & OFN_ENABLETEMPLATE) &&
      !FindResourceW(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG)) {
    g_lastError = CDERR_FINDRESFAILURE;
    return FALSE;
  }
  const INT_PTR result =
      DialogBoxIndirectParamW(nullptr, t.get(), ofn->hwndOwner, FileProc, reinterpret_cast<LPARAM>(&r));
  if (result == -1) {
    g_lastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  // A cancel ends here with the error still 0, which lets the caller tell it from a failure.
  if (result != IDOK || r.path.empty()) return FALSE;
  // The NUL needs room too: a path of 10 characters requires an nMaxFile of at least 11.
  if (r.path.size() >= ofn->nMaxFile) {
    g_lastError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  r.path.copy(ofn->lpstrFile, r.path.size());
  ofn->lpstrFile[r.path.size()] = 0;
  // Both offsets count characters from the start of the path. "C:\data\a.txt" gives 8 for the name
  // and 10 for the extension; without an extension the second is the path's length.
  ofn->nFileOffset = static_cast<WORD>(NameStart(r.path));
  ofn->nFileExtension = static_cast<WORD>(ExtensionStart(r.path));
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    const std::u16string title = r.path.substr(ofn->nFileOffset);
    // A title that does not fit is cut and still ended with a NUL: with room for 4, "a.txt"
    // becomes "a.t". This does not fail the call.
    const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    title.copy(ofn->lpstrFileTitle, n);
    ofn->lpstrFileTitle[n] = 0;
  }
  return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) { return RunDialog(ofn, false); }
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn) { return RunDialog(ofn, true); }

}  // extern "C"
