// The Overlay Shared Folder dialog (template 221): the network folder from
// which every user of the printer takes shared overlay forms.  Only a
// network (\\server\share) path of a folder the user can list and write is
// taken.
#include <algorithm>
#include <cstring>

#include <combaseapi.h>
#include <drawtextex.h>
#include <shlobj.h>

#include "builtin_tables/builtin_tables.h"
#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "edit_limits/edit_limits.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "lookup_misses/lookup_misses.h"
#include "overlay/overlay_common.h"
#include "overlay/overlay_popups.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "popup_draw/popup_draw.h"
#include "quality/device_hook.h"
#include "records/devoption.h"
#include "stop_icons/stop_icons.h"

namespace {

// The dialog's own controls; OK and Cancel use the system's IDOK and IDCANCEL.
enum Control : int { kLabel = 3290, kPath = 3291, kBrowse = 3292, kHelp = 9 };
constexpr int kHelpContext = 8092;
constexpr int kBrowseCaptionId = 222, kBrowseTextId = 3293;
// Counts the closing null, so the edit field and the stored path hold at most 259 characters.
constexpr int kPathChars = 260;
constexpr int kMsgNotNetwork = 297, kMsgNotListable = 271, kMsgNotWritable = 298;
// Pairs of control id and help context, closed by the 0, 0 pair. The label and the path field
// share one context.
const DWORD kHelpTable[] = {3290, 8093, 3291, 8093, 3292, 8094, 1015, DWORD(-1), 1016, DWORD(-1), 1069, DWORD(-1),
                            0,    0};
// Written into the browser's status line for a moment, so that FindMarker can tell that static
// child from the browser's others.
const WCHAR kStatusMarker[] = u"p!$.m";

// Null when the dialog has no state or the sheet gives no options; the callers check for it before
// they touch the folder.
DevOption *Options(HWND dialog) {
  ovl::State *s = ovl::StateOf(dialog);
  return s ? Sheet_GetDeviceOptions(s->page) : nullptr;
}

// Clearing the whole field first leaves nothing of a longer earlier path behind and supplies the
// closing null, which the copy itself does not carry.
void SetFolder(DevOption *d, const WCHAR *path) {
  std::memset(d->szSharedFormFolder, 0, sizeof d->szSharedFormFolder);
  const size_t n = std::min<size_t>(std::char_traits<char16_t>::length(path), kPathChars - 1);
  std::memcpy(d->szSharedFormFolder, path, n * sizeof(WCHAR));
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  ovl::State *s = ovl::Attach(dialog, lParam, kOverlaySharedFolderDialogId);
  DevOption *d = Options(dialog);
  // OnBrowse and OnOk write the device options while the dialog is still open, so this copy of the
  // folder at opening is what OnCancel puts back.
  if (d) std::memcpy(s->folder, d->szSharedFormFolder, sizeof d->szSharedFormFolder);
  ovl::SetTexts(dialog, kOverlaySharedFolderDialogId, CT_Dlg_Overlay_SharedFolder);
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  ovl::Refused(dialog, 0);
  DispHintControl_Impl(dialog, s->page, kOverlaySharedFolderDialogId);
  TBLimit_SetEditLimit(dialog, nullptr, kPath, kPathChars - 1);
  SetDlgItemTextW(dialog, kPath, s->folder);
}

// The browser's status line: the static child that shows the marker.
struct Hunt {
  HWND found;
};
// Called for each child until it answers FALSE, which stops the search at the first match. The
// class comparison ignores case, as the system's class is named "Static".
BOOL CALLBACK FindMarker(HWND child, LPARAM param) {
  WCHAR cls[32] = {}, text[16] = {};
  GetClassNameW(child, cls, 32);
  GetWindowTextW(child, text, 16);
  if (lstrcmpiW(cls, u"static") == 0 && lstrcmpW(text, kStatusMarker) == 0) {
    reinterpret_cast<Hunt *>(param)->found = child;
    return FALSE;
  }
  return TRUE;
}

void ShowStatusPath(HWND browser, ovl::State *s, const WCHAR *path) {
  // The spare characters are needed because DT_MODIFYSTRING can make the text up to four
  // characters longer when it puts in the ellipsis.
  WCHAR shown[kPathChars + 8] = {};
  const size_t n = std::min<size_t>(std::char_traits<char16_t>::length(path), kPathChars - 1);
  std::memcpy(shown, path, n * sizeof(WCHAR));
  if (s->statusLine) {
    HDC dc = GetDC(s->statusLine);
    // The status line's own font has to be selected, or the width would be measured for another
    // font and the cut would not match what is shown.
    HGDIOBJ old = SelectObject(dc, s->statusFont);
    RECT r{0, 0, s->statusWidth, 0};
    // DT_CALCRECT draws nothing; with DT_MODIFYSTRING the shortened path comes back in `shown`.
    // DT_PATH_ELLIPSIS cuts in the middle and keeps what it can of the last folder, as in
    // "\\srv\...\more".
    DrawTextExW(dc, shown, static_cast<int>(n), &r, DT_CALCRECT | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE,
                nullptr);
    SelectObject(dc, old);
    ReleaseDC(s->statusLine, dc);
  }
  SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(shown));
}

// `data` is the state OnBrowse passed in lParam. BFFM_INITIALIZED finds and measures the status
// line once; BFFM_SELCHANGED then uses those values for every new selection.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM value, LPARAM data) {
  auto *s = reinterpret_cast<ovl::State *>(data);
  if (!s) return 0;
  switch (message) {
    case BFFM_INITIALIZED: {
      ModelContext *ctx = Ctx_Current();
      const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_Overlay_SharedFolderEdit) : nullptr;
      const std::u16string caption = CtlText_FindById(table, kBrowseCaptionId);
      if (!caption.empty()) SetWindowTextW(browser, caption.c_str());
      // The order matters: the marker goes in, the children are searched for it, and the line is
      // emptied again before the user reads it. If none is found, statusLine stays null and paths
      // are sent unshortened.
      SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(kStatusMarker));
      Hunt hunt{nullptr};
      EnumChildWindows(browser, FindMarker, reinterpret_cast<LPARAM>(&hunt));
      s->statusLine = hunt.found;
      if (hunt.found) {
        RECT r{};
        GetClientRect(hunt.found, &r);
        s->statusWidth = r.right - r.left;
        s->statusFont = reinterpret_cast<HFONT>(SendMessageW(hunt.found, WM_GETFONT, 0, 0));
      }
      SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(u""));
      ShowStatusPath(browser, s, u"");
      return 0;
    }
    case BFFM_SELCHANGED: {
      WCHAR path[MAX_PATH] = {};
      // A selection without a file system path, such as a virtual folder, empties the status line.
      if (!value || !SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(value), path)) path[0] = 0;
      ShowStatusPath(browser, s, path);
      return 0;
    }
    default: return 0;
  }
}

// The chosen folder goes straight into the device options and the edit field. Its checks come with
// OnOk, so a local folder can be picked here and is refused there.
void OnBrowse(HWND dialog) {
  ovl::State *s = ovl::StateOf(dialog);
  DevOption *d = Options(dialog);
  if (!s || !d) return;
  ModelContext *ctx = Ctx_Current();
  const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_Overlay_SharedFolderEdit) : nullptr;
  WCHAR instruction[291] = {};
  const std::u16string text = CtlText_FindById(table, kBrowseTextId);
  std::memcpy(instruction, text.data(), std::min<size_t>(text.size(), 290) * sizeof(WCHAR));
  WCHAR display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = dialog;
  info.pszDisplayName = display;
  info.lpszTitle = instruction;
  // BIF_STATUSTEXT gives the browser the status line that BrowseCallback writes to;
  // BIF_RETURNONLYFSDIRS limits the choice to file system folders.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(s);
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  // The browser's window is gone by now, after a cancel too, so its handle must not stay in the
  // state.
  s->statusLine = nullptr;
  if (!list) return;
  WCHAR path[MAX_PATH] = {};
  if (SHGetPathFromIDListW(list, path)) {
    WCHAR expanded[MAX_PATH] = {};
    // When the expansion answers zero, the path is taken as the browser gave it; both buffers have
    // the same size.
    if (!Cmn_ExpandShortPath(path, expanded, sizeof expanded)) std::memcpy(expanded, path, sizeof path);
    expanded[MAX_PATH - 1] = 0;
    SetFolder(d, expanded);
    SetDlgItemTextW(dialog, kPath, expanded);
  }
  // The item list belongs to the caller and is freed even when it gave no path.
  CoTaskMemFree(list);
}

void OnOk(HWND dialog) {
  DevOption *d = Options(dialog);
  if (!d) return (void)EndDialog(dialog, 1);
  WCHAR path[kPathChars] = {};
  GetDlgItemTextW(dialog, kPath, path, kPathChars);
  // Stored before the checks because the folder helpers take the options record, not a path. A
  // refused path therefore stays there until the next OK or until OnCancel restores the old one.
  SetFolder(d, path);
  auto refuse = [&](int message) {
    Msg_BoxInt(dialog, 1, message, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
  };
  // "C:\forms" fails on its first character and "\\" on its length of 2; "\\srv\forms" goes on to
  // the folder checks.
  if (std::char_traits<char16_t>::length(path) <= 2 || path[0] != u'\\' || path[1] != u'\\') return refuse(kMsgNotNetwork);
  Cmn_CheckSharedFolder(d);
  if (!Cmn_IsFolderReadable(d)) return refuse(kMsgNotListable);
  if (!Cmn_IsFolderWritable(d)) return refuse(kMsgNotWritable);
  EndDialog(dialog, 1);
}

// Undoes both places a user's edits can reach, the settings record and the shared folder, and ends
// with 2 where OK ends with 1.
void OnCancel(HWND dialog) {
  ovl::State *s = ovl::StateOf(dialog);
  if (OEMDEV *oem = ovl::Settings(dialog)) std::memcpy(oem, &s->backup, sizeof *oem);
  if (DevOption *d = Options(dialog)) std::memcpy(d->szSharedFormFolder, s->folder, sizeof d->szSharedFormFolder);
  EndDialog(dialog, 2);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  // Without a state, before OnInitDialog attaches it or after WM_DESTROY detaches it, commands are
  // left unhandled.
  if (!ovl::StateOf(dialog)) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: OnCancel(dialog); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kBrowse: OnBrowse(dialog); return TRUE;
    case kPath:
      if (HIWORD(wParam) == EN_UPDATE) TBLimit_CheckNumberCtrl(dialog, nullptr, kPath, 0, 0, 0, kPathChars - 1);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

std::u16string CtlText_FindById(const ControlTextRecord *table, int id, const CodePlace &where) {
  const ControlTextRecord *r = CtlText_ReadById(table, id, where);
  // The search for the null stops at 64 characters, so a text that fills its field without one is
  // still read within bounds.
  return r ? std::u16string(r->text, std::find(r->text, r->text + 64, u'\0')) : std::u16string();
}

INT_PTR CALLBACK OverlaySharedFolderDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook comes first and can answer any message in the dialog's place; help messages
  // are next, and what is left reaches the switch.
  if (quality::OfferToDeviceHook(kOverlaySharedFolderDialogId, dialog, message, wParam, lParam, &result))
    return result;
  if (Help_OnMessage(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    case WM_DRAWITEM: return Popup_DrawHintIcon(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_DESTROY: ovl::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}
