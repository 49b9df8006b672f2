// Naming an overlay form file through the system's file dialogs.
#include "form_file/form_naming.h"

#include <commdlg.h>
#include <crt16.h>
#include <winuser_params.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "context/instances.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/file_dialog_hook.h"
#include "help_files/help_files.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/msg_box.h"
#include "text_blocks/text_block.h"

namespace {

constexpr int kTemplate = 108, kPlaceholder = 1119, kLabel = 1282, kEdit = 1281;
// These two belong to the system's own dialog, the parent of the hook window. The other ids are
// looked up in the hook window itself.
constexpr int kTypeLabel = 1089, kTypeList = 1136;
// Pairs of control id and help id, ended by a zero. The label and its field share one topic.
constexpr DWORD kCreateHelp[] = {kLabel, 4180, kEdit, 4180, 0};
constexpr DWORD kImportHelp[] = {kLabel, 4170, kEdit, 4170, 0};

// A path in the parts a path splitter gives: drive ("C:"), folder (with its
// trailing separator), name and extension (with its dot).
struct PathParts {
  std::u16string drive, folder, name, ext;
  std::u16string DriveFolder() const { return drive + folder; }
};

// Purely textual, with no disk access. "C:\Forms\a.VFM" gives "C:", "\Forms\", "a" and ".VFM". The
// folder is cut off before the dot is looked for, so "C:\Forms.d\a" has no extension.
PathParts Split(std::u16string_view p) {
  PathParts s;
  if (p.size() >= 2 && p[1] == u':') {
    s.drive = p.substr(0, 2);
    p.remove_prefix(2);
  }
  const size_t slash = p.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) {
    s.folder = p.substr(0, slash + 1);
    p.remove_prefix(slash + 1);
  }
  const size_t dot = p.rfind(u'.');
  s.name = p.substr(0, dot);
  if (dot != std::u16string_view::npos) s.ext = p.substr(dot);
  return s;
}

// Reads a fixed-size field that may lack its NUL. The count stops at the first NUL or at the
// capacity, and a null pointer gives an empty string.
std::u16string Bounded(const WCHAR* text, size_t capacity) {
  size_t n = 0;
  while (text && n < capacity && text[n]) ++n;
  return std::u16string(text ? text : u"", n);
}

std::u16string WithSeparator(std::u16string folder) {
  // An empty folder stays empty. Adding a separator to it would turn "unknown" into the root
  // folder.
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  return folder;
}

// Short names expanded; empty when the expanded folder does not fit.
std::u16string Expanded(const std::u16string& folder) {
  WCHAR out[520] = {};
  return Cmn_ExpandShortPath(folder.c_str(), out, sizeof out) ? std::u16string(out) : std::u16string();
}

FormFileRequest* RequestOf(HWND hook) {
  // The pointer is stored by OnInitDialog, so this gives null for a notification that comes
  // earlier, and the hook then ignores it.
  const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(GetWindowLongPtrW(hook, DWLP_USER));
  return ofn ? reinterpret_cast<FormFileRequest*>(ofn->lCustData) : nullptr;
}

// "Form Name:" beside the system dialog's file-type label and list.
void AlignToTypeList(HWND hook) {
  HWND dialog = GetParent(hook);
  HWND typeLabel = GetDlgItem(dialog, kTypeLabel), typeList = GetDlgItem(dialog, kTypeList);
  HWND label = GetDlgItem(hook, kLabel), edit = GetDlgItem(hook, kEdit);
  if (!typeLabel || !typeList || !label || !edit) return;
  HWND placeholder = GetDlgItem(hook, kPlaceholder);
  // The placeholder's left edge in hook coordinates is added to every horizontal position below.
  // Without a placeholder nothing is shifted.
  const int shift = placeholder ? FileDlgHook_RectIn(placeholder, hook).left : 0;
  const RECT tl = FileDlgHook_RectIn(typeLabel, hook), list = FileDlgHook_RectIn(typeList, hook);
  const RECT own = FileDlgHook_RectIn(label, hook), ownEdit = FileDlgHook_RectIn(edit, hook);
  // With a list from 100 to 400 and no shift, the width is 300. The edit then runs from 140 to
  // 400, and the label ends at min(199, 136) = 136, four units before the edit.
  const int width = list.right - list.left;
  // The label ends where the edit begins, so the two never cover each other.
  const int editLeft = list.left + width / 10 + 10 + shift, editRight = list.right + shift;
  const int labelLeft = tl.left + shift, labelRight = std::min(list.left - 1 + width / 3 + shift, editLeft - 4);
  MoveWindow(label, labelLeft, own.top, labelRight - labelLeft, own.bottom - own.top, FALSE);
  MoveWindow(edit, editLeft, ownEdit.top, editRight - editLeft, ownEdit.bottom - ownEdit.top, FALSE);
}

void OnInitDialog(HWND hook, const OPENFILENAMEW* ofn) {
  // Stored before anything else, since RequestOf finds the request through this pointer for the
  // later notifications.
  SetWindowLongPtrW(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(ofn));
  const auto* r = reinterpret_cast<const FormFileRequest*>(ofn->lCustData);
  if (ModelContext* ctx = Ctx_Current()) {
    if (ControlTextRecord* common = Ctx_ControlTexts(ctx, CT_Property_0)) Dlg_SetControlTexts(hook, common);
    if (ControlTextRecord* own = Ctx_ControlTexts(ctx, CT_Dlg_CreateOvlForm)) {
      Dlg_SetControlTextsForPage(hook, own, kTemplate, nullptr);
      Dlg_SetDialogTexts(hook, own);
    }
  }
  AlignToTypeList(hook);
  // The limit holds for typing. An import can still show a longer name, because
  // ShowSelectedFormName sets the text itself.
  Dlg_LimitEditText(hook, kEdit, 31);
  HWND dialog = GetParent(hook);
  // In an import the field only displays the selected file's form name. Its disabled state also
  // tells the hook procedure which help table to use.
  if (r && r->kind != 0) {
    Dlg_EnableItem(hook, kLabel, 0);
    Dlg_EnableItem(hook, kEdit, 0);
  } else {
    Cmn_CenterWindowOnDesktop(dialog);
  }
  if (!ofn->hwndOwner) {
    // Nobody owns it (a job started without a window): keep it in view.
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // These values stand in if the work area cannot be read.
    RECT work{0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT own{};
    GetWindowRect(dialog, &own);
    // SWP_NOZORDER keeps the topmost place given above.
    SetWindowPos(dialog, nullptr, (work.right - work.left - (own.right - own.left)) / 2,
                 (work.bottom - work.top - (own.bottom - own.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
}

// The form name of the selected import file, shown while it can be read.
void ShowSelectedFormName(HWND hook) {
  WCHAR path[MAX_PATH] = {};
  // The message gives a negative value on failure, for instance when there is no path to report.
  // The field then keeps its text.
  if (SendMessageW(GetParent(hook), CDM_GETFILEPATH, MAX_PATH, reinterpret_cast<LPARAM>(path)) <= 0) return;
  path[MAX_PATH - 1] = 0;
  uint8_t header[kFormHeaderBytes] = {};
  // A file that is no form also leaves the field as it was, so the name of the form selected
  // before stays visible.
  if (!Form_ReadFileHeader(path, header)) return;
  WCHAR name[65] = {};
  Form_HeaderFormName(header, name, 65);
  SetDlgItemTextW(hook, kEdit, name);
}

int RunDialog(OPENFILENAMEW* ofn, bool import) {
  return import ? GetOpenFileNameW(ofn) : GetSaveFileNameW(ofn);
}

// Names the file without its folder. The callers ask again after it.
void ShowRefusal(HWND owner, const PathParts& chosen) {
  const std::u16string file = chosen.name + chosen.ext;
  Msg_BoxStr(owner, 1, 525, 0, MB_ICONEXCLAMATION, file.c_str(), nullptr);
}

}  // namespace

// Writes no terminator of its own, which is why the caller must pass a zeroed buffer with room
// beyond the limit. The built-in text has 24 characters. Its "|" signs become the NULs that
// separate label and pattern, and the last two end the list.
int Form_GetFileFilter(WCHAR* buffer, size_t limit) {
  if (!buffer) return 0;
  const ModelContext* ctx = Ctx_Current();
  const std::u16string filter = ctx ? Bounded(ctx->overlayFileFilter, std::size(ctx->overlayFileFilter))
                                    : std::u16string(u"Form file(*.VFM)|*.VFM||");
  const size_t n = std::min(filter.size(), limit);
  for (size_t i = 0; i < n; ++i) buffer[i] = filter[i] == u'|' ? u'\0' : filter[i];
  return static_cast<int>(n);
}

int Form_CanCreateFile(const WCHAR* path) {
  if (!path || !*path) return 0;
  // A failure here need not mean that the name is free. With a missing folder the code goes on to
  // the probe below, which then fails and gives 0.
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // The user's file: only asked whether it could be written, left as it is.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    // OPEN_EXISTING neither creates nor truncates. The wide sharing keeps the check from failing
    // merely because another program has the file open in a compatible way.
    HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(h);
    return 1;
  }
  // A new name: a probe that can only make a file, never open one that
  // appeared meanwhile, and that goes with its handle.
  HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(h);
  return 1;
}

bool Form_IsAcceptableName(const WCHAR* path, const WCHAR* expandedFolder) {
  if (!path) return false;
  const std::u16string chosen = Bounded(path, 260);
  const PathParts parts = Split(chosen);
  // The dot counts, so ".VFM" with 4 passes and ".ab" with 3 is refused, as is a name without an
  // extension.
  if (parts.ext.size() < 4) return false;
  // Here a path of 258 characters passes and one of 259 does not. The sum below may reach 259.
  if (!expandedFolder) return chosen.size() < 259;
  // Measured as the file will be named, with the folder's long names.
  return Bounded(expandedFolder, 520).size() + parts.name.size() + parts.ext.size() < 260;
}

INT_PTR CALLBACK FormNameHook_Proc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (lParam) OnInitDialog(hook, reinterpret_cast<const OPENFILENAMEW*>(lParam));
      return TRUE;
    case WM_SHOWWINDOW:
      return FileDlgHook_OnShowWindow(hook, wParam, lParam);
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
      FormFileRequest* r = RequestOf(hook);
      if (!n || !r) return 0;
      // The form name must be taken now, because the field is gone once the dialog has closed. The
      // path is checked only afterwards, in GetFormFileName_Impl. Returning 0 lets the dialog
      // accept the file.
      if (n->hdr.code == CDN_FILEOK && r->kind == 0) {
        WCHAR name[64] = {};
        GetDlgItemTextW(hook, kEdit, name, 64);
        // The whole zeroed buffer is copied, so nothing of a longer earlier name remains behind
        // the new one.
        std::memcpy(r->szFormName, name, sizeof name);
      } else if (n->hdr.code == CDN_SELCHANGE && r->kind != 0) {
        ShowSelectedFormName(hook);
      }
      return 0;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: {
      const DWORD* table = IsWindowEnabled(GetDlgItem(hook, kEdit)) ? kCreateHelp : kImportHelp;
      Help_OnMessage(message, wParam, lParam, table);
      return 0;
    }
  }
  return 0;
}

// Fills in one OPENFILENAMEW and runs it in one of three ways. An import takes the dialog's answer
// as it is. A create request asks again until the name passes the checks or the user cancels, and
// with a shared folder it also compares folders. The path and form name land directly in the
// request, so a cancel after a refused name can leave that name there.
int GetFormFileName_Impl(FormFileRequest* r) {
  if (!r) return 0;
  // Must come before Ctx_Current: the filter, the extension and the titles are read from the
  // current model, and so are the dialog's texts.
  if (r->printerName) Inst_SelectByPrinterName(1, r->printerName);
  const ModelContext* ctx = Ctx_Current();
  const bool import = r->kind != 0;

  // Two more characters than the limit passed below, so that even a filter cut at 260 ends in the
  // two NULs the dialog needs.
  WCHAR filter[262] = {};
  Form_GetFileFilter(filter, 260);

  // The request's arrays are read as NUL-ended strings from here on, so their last places are
  // forced to zero.
  r->szFilePath[259] = 0;
  r->szSharedFolder[259] = 0;
  WCHAR initial[260] = {};
  if (r->szFilePath[0]) {
    // Cut to 259 characters so that the zeroed buffer keeps its final NUL.
    const std::u16string folder = Split(r->szFilePath).DriveFolder().substr(0, 259);
    folder.copy(initial, folder.size());
  } else if (r->bSharedFolder == 1) {
    std::memcpy(initial, r->szSharedFolder, sizeof initial);
  } else {
    Form_GetInitialDir(r->vendorKey, r->printerName, r->driverName, initial, 260);
  }

  // This string and the title must live until the last dialog has closed, as the structure below
  // only points to their characters.
  const std::u16string extension =
      ctx ? Bounded(ctx->overlayFileExtension, std::size(ctx->overlayFileExtension)) : u"VFM";
  const std::u16string title =
      ctx ? Bounded(import ? ctx->overlayImportTitle : ctx->overlayCreateTitle, 48)
          : (import ? u"Import Overlay Form File" : u"Create New Overlay Form File");
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = r->owner;
  ofn.hInstance = Module_GetDialogResModule();
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = r->szFilePath;
  ofn.nMaxFile = 260;
  ofn.lpstrInitialDir = initial;
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT |
              (import ? OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
  ofn.lpstrDefExt = extension.c_str();
  // This is how the request reaches the hook procedure, which gets only the structure from
  // WM_INITDIALOG.
  ofn.lCustData = reinterpret_cast<LPARAM>(r);
  ofn.lpfnHook = reinterpret_cast<LPOFNHOOKPROC>(FormNameHook_Proc);
  ofn.lpTemplateName = MAKEINTRESOURCEW(kTemplate);

  int result = 0;
  if (import) {
    result = RunDialog(&ofn, true);
  } else if (r->bSharedFolder == 1) {
    for (;;) {
      if (!RunDialog(&ofn, false)) return 0;
      const PathParts chosen = Split(Bounded(r->szFilePath, 260));
      // Without both folders there is nothing to compare, so the request ends like a cancel.
      if (chosen.DriveFolder().empty() || !initial[0]) return 0;
      const std::u16string shared = Expanded(WithSeparator(initial));
      const std::u16string folder = Expanded(WithSeparator(chosen.DriveFolder()));
      // The name rules come first, so the disk is probed only for a name that could be used.
      const bool ok = !folder.empty() && Form_IsAcceptableName(r->szFilePath, folder.c_str()) &&
                      Form_CanCreateFile(r->szFilePath);
      if (!ok) {
        ShowRefusal(r->owner, chosen);
        continue;
      }
      // Both sides have had a separator added and short names expanded, so only a difference in
      // case is left to ignore. A shared folder that could not be expanded counts as different and
      // leads to the question.
      if (!shared.empty() && _wcsicmp(shared.c_str(), folder.c_str()) == 0) {
        result = 1;
        break;
      }
      // Yes keeps the outside file and clears the flag, which makes the code at the end remember
      // its folder. No changes nothing in the request's flag and opens the dialog again.
      if (Msg_BoxInt(r->owner, 8, 440, 0, MB_YESNO | MB_ICONINFORMATION, 0, 0) == IDYES) {
        r->bSharedFolder = 0;
        result = 1;
        break;
      }
    }
  } else {
    for (;;) {
      if (!RunDialog(&ofn, false)) return 0;
      if (Form_IsAcceptableName(r->szFilePath, nullptr) && Form_CanCreateFile(r->szFilePath)) {
        result = 1;
        break;
      }
      ShowRefusal(r->owner, Split(Bounded(r->szFilePath, 260)));
    }
  }
  // Holds for imports too. A file kept in the shared folder leaves the remembered folder alone.
  if (result && r->bSharedFolder == 0) {
    const std::u16string folder = Split(Bounded(r->szFilePath, 260)).DriveFolder();
    Form_SetInitialDir(r->vendorKey, r->printerName, r->driverName, folder.c_str());
  }
  return result;
}
