// The favourite file dialog: the system's open (import) or save (export)
// dialog with the favourite's name and comment below it.
#include <commdlg.h>

#include <algorithm>
#include <cstring>

#include "builtin_tables/builtin_tables.h"
#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/file_dialog_hook.h"
#include "easyset/easyset_file.h"
#include "easyset/easyset_popups.h"
#include "easyset/easyset_store.h"
#include "help_files/help_files.h"
#include "text_blocks/text_block.h"
#include "transfer/document/settings_header.h"

namespace {

// The id of the dialog template that carries the name and comment fields; the same number goes to
// the text helpers for the hook's page.
constexpr int kTemplate = 169;
constexpr int kNameLabel = 1900, kName = 1901, kCommentLabel = 1905, kComment = 1906;
constexpr int kTypeLabel = 1089, kTypeList = 1136;
// Both limits stay below the buffers of EasySetFileParam: 30 characters in name[32], and 255 plus
// the NUL exactly fill comment[256].
constexpr int kNameChars = 30, kCommentChars = 255;
// Pairs of control id and help number, ended by a pair of zeros; a label shares the number of its
// field.
constexpr DWORD kImportHelp[] = {kNameLabel, 9930, kName, 9930, kCommentLabel, 9935, kComment, 9935, 0, 0};
constexpr DWORD kExportHelp[] = {kNameLabel, 9940, kName, 9940, kCommentLabel, 9945, kComment, 9945, 0, 0};

// Null without a current model context, so callers must cope with having no texts.
const ControlTextRecord* TextsOf(bool import) {
  ModelContext* ctx = Ctx_Current();
  return ctx ? Ctx_ControlTexts(ctx, import ? CT_Dlg_ImportEasySet : CT_Dlg_ExportEasySet) : nullptr;
}

// The text of `key` in `table` (the first row when `key` is null), bounded
// by the row's size.
std::u16string TextOf(const ControlTextRecord* table, const char* key, const CodePlace& where = CodePlace::current()) {
  // A table whose first key is empty counts as having no rows, so even the null-key case, which
  // takes the first row, yields an empty text.
  const ControlTextRecord* r = !table || !table->key[0] ? nullptr
                               : key                    ? CtlText_ReadByKey(const_cast<ControlTextRecord*>(table), key, where)
                                                        : table;
  if (!r) return {};
  // A text may fill its row without a NUL, so the scan also stops at the row's size.
  size_t n = 0;
  while (n < std::size(r->text) && r->text[n]) ++n;
  return std::u16string(r->text, n);
}

// Null until OnInitDialog has stored the pointer; messages that reach the hook earlier must be
// ignored on that account.
const OPENFILENAMEW* OfnOf(HWND hook) {
  return reinterpret_cast<const OPENFILENAMEW*>(GetWindowLongPtrW(hook, DWLP_USER));
}
EasySetFileParam* ParamOf(HWND hook) {
  const OPENFILENAMEW* ofn = OfnOf(hook);
  return ofn ? reinterpret_cast<EasySetFileParam*>(ofn->lCustData) : nullptr;
}

// Moves sideways only and keeps the size. The rectangle is taken in the hook's coordinates because
// MoveWindow places a child relative to its parent's client area.
void Shift(HWND control, HWND hook, int dx) {
  if (!control || !dx) return;
  const RECT r = FileDlgHook_RectIn(control, hook);
  MoveWindow(control, r.left + dx, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

// The labels start where the file-type label starts; the fields end where
// the file-type list ends.
void AlignToTypeList(HWND hook) {
  // The hook window is a child of the system's file dialog, so the file-type controls are looked
  // up in the parent and our own in the hook.
  HWND dialog = GetParent(hook);
  HWND typeLabel = GetDlgItem(dialog, kTypeLabel), typeList = GetDlgItem(dialog, kTypeList);
  HWND label = GetDlgItem(hook, kNameLabel), edit = GetDlgItem(hook, kName);
  if (!typeLabel || !typeList || !label || !edit) return;
  // The file dialog's controls measured in the hook's own coordinates.
  const int labelShift = FileDlgHook_RectIn(typeLabel, hook).left - FileDlgHook_RectIn(label, hook).left;
  // The distance is measured on the name field and applied to the comment field too: with the list
  // ending at 400 and the name field at 380, both move right by 20 and keep their widths.
  const int editShift = FileDlgHook_RectIn(typeList, hook).right - FileDlgHook_RectIn(edit, hook).right;
  Shift(label, hook, labelShift);
  Shift(GetDlgItem(hook, kCommentLabel), hook, labelShift);
  Shift(edit, hook, editShift);
  Shift(GetDlgItem(hook, kComment), hook, editShift);
}

void OnInitDialog(HWND hook, const OPENFILENAMEW* ofn) {
  // Stored before anything else, since OfnOf and ParamOf find the dialog's data only through this
  // slot.
  SetWindowLongPtrW(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(ofn));
  const auto* p = reinterpret_cast<const EasySetFileParam*>(ofn->lCustData);
  const bool import = !p || p->mode == 1;
  if (ModelContext* ctx = Ctx_Current()) {
    if (ControlTextRecord* common = Ctx_ControlTexts(ctx, CT_Property_0)) Dlg_SetControlTexts(hook, common);
  }
  // Set after the shared texts, so that this dialog's own text stands where both tables name a
  // control.
  if (const ControlTextRecord* own = TextsOf(import)) {
    Dlg_SetControlTextsForPage(hook, own, kTemplate, nullptr);
    Dlg_SetDialogTexts(hook, own);
  }
  AlignToTypeList(hook);
  if (!import && p) {
    // Exporting only shows the favourite. The read-only style set here is also what the help
    // branch of the hook reads to tell export from import.
    SendDlgItemMessageW(hook, kName, EM_SETREADONLY, TRUE, 0);
    SendDlgItemMessageW(hook, kComment, EM_SETREADONLY, TRUE, 0);
    WCHAR name[32] = {}, comment[256] = {};
    // One character less than the buffer is copied, so the zeroed last one ends the text even if
    // the source has no NUL.
    std::copy(p->name, p->name + 31, name);
    std::copy(p->comment, p->comment + 255, comment);
    SetDlgItemTextW(hook, kName, name);
    SetDlgItemTextW(hook, kComment, comment);
  }
  Dlg_LimitEditText(hook, kName, kNameChars);
  Dlg_LimitEditText(hook, kComment, kCommentChars);
}

// The name and comment kept in the selected file, or empty fields.
void ShowSelectedFile(HWND hook) {
  WCHAR path[MAX_PATH] = {};
  SettingsHeader header{};
  // Any failure, such as a selected folder or a file without a readable header, leaves the texts
  // below empty, which clears what the previously selected file had shown.
  const bool read = FileDlgHook_GetSelectedPath(hook, OfnOf(hook), path, MAX_PATH) &&
                    EasySet_ReadFileHeader(path, &header) == 1;
  // One character longer than the header's fields, which may be full and carry no NUL.
  WCHAR name[std::size(header.name) + 1] = {}, comment[std::size(header.comment) + 1] = {};
  if (read) {
    std::copy(std::begin(header.name), std::end(header.name), name);
    std::copy(std::begin(header.comment), std::end(header.comment), comment);
  }
  SetDlgItemTextW(hook, kName, name);
  SetDlgItemTextW(hook, kComment, comment);
}

// OK on the open dialog: the chosen file is taken (0) or refused (1), with
// the name and comment the user gave it kept in the parameter.
int CheckChosenFile(HWND hook, EasySetFileParam* p) {
  // The messages of the check are owned by the file dialog and carry its title as their caption.
  HWND dialog = GetParent(hook);
  const OPENFILENAMEW* ofn = OfnOf(hook);
  WCHAR caption[260] = {};
  GetWindowTextW(dialog, caption, 260);
  // The check can run several times in one dialog, as a refusal keeps it open, so the remains of
  // an earlier try are wiped first.
  std::fill(std::begin(p->name), std::end(p->name), WCHAR{0});
  std::fill(std::begin(p->comment), std::end(p->comment), WCHAR{0});
  GetDlgItemTextW(hook, kName, p->name, 32);
  GetDlgItemTextW(hook, kComment, p->comment, 256);
  WCHAR path[MAX_PATH] = {};
  if (ofn && ofn->lpstrFile && ofn->lpstrFile[0]) {
    // Stops at the NUL, at the size the dialog was given, or after 259 characters, which leaves
    // the last zero of path in place.
    for (size_t i = 0; i + 1 < MAX_PATH && i < ofn->nMaxFile && ofn->lpstrFile[i]; ++i) path[i] = ofn->lpstrFile[i];
  } else {
    FileDlgHook_GetSelectedPath(hook, ofn, path, MAX_PATH);
  }
  return EasySetFile_CheckImport(dialog, caption, path, p->name, p->listWindow, p->printer);
}

}  // namespace

INT_PTR CALLBACK EasySetFileHook_Proc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // For an Explorer-style hook the system passes the OPENFILENAMEW in lParam.
      if (lParam) OnInitDialog(hook, reinterpret_cast<const OPENFILENAMEW*>(lParam));
      return TRUE;
    case WM_SHOWWINDOW:
      return FileDlgHook_OnShowWindow(hook, wParam, lParam);
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_UPDATE && OfnOf(hook)) {
        if (LOWORD(wParam) == kName) EasySetDlg_CheckNameInput(hook, 0);
        if (LOWORD(wParam) == kComment) EasySetDlg_CheckCommentInput(hook, 0);
      }
      return 0;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
      EasySetFileParam* p = ParamOf(hook);
      // Only import follows the selection and checks the chosen file; export leaves both to the
      // system's dialog.
      if (!n || !p || p->mode != 1) return 0;
      if (n->hdr.code == CDN_SELCHANGE) {
        ShowSelectedFile(hook);
      } else if (n->hdr.code == CDN_FILEOK && CheckChosenFile(hook, p)) {
        // The file dialog stays open only if the message result is non-zero and the hook returns
        // non-zero too. An accepted file falls through to the 0 below, and the dialog closes.
        SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
        return TRUE;
      }
      return 0;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: {
      // The name field is read-only only when exporting.
      const bool exporting = GetWindowLongW(GetDlgItem(hook, kName), GWL_STYLE) & ES_READONLY;
      const DWORD* table = exporting ? kExportHelp : kImportHelp;
      Help_OnMessage(message, wParam, lParam, table);
      return 0;
    }
  }
  return 0;
}

int EasySetFile_RunDialog(EasySetFileParam* param) {
  if (!param) return 0;
  const bool import = param->mode == 1;
  const ControlTextRecord* texts = TextsOf(import);
  WCHAR filter[262] = {};
  TextOf(texts, import ? "ImportEasyFile_Filter" : "ExportEasyFile_Filter").substr(0, 261).copy(filter, 261);
  // The system wants NUL-separated pairs closed by an extra NUL: "A|*.x|" becomes "A", NUL, "*.x",
  // NUL, and the zero-filled rest of the buffer supplies the closing one.
  FileFilter_SplitBars(filter, 260);
  const std::u16string title = TextOf(texts, nullptr);

  // The dialog reads this buffer as its initial file name, so it must end within its size.
  param->filePath[259] = 0;
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = param->owner;
  ofn.hInstance = Module_GetDialogResModule();
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = param->filePath;
  ofn.nMaxFile = 260;
  // A null title makes the system show its own default title.
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT |
              (import ? OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
  // The default extension of favourite files.
  WCHAR extension[9] = u"QZE";
  if (const ModelContext* ctx = Ctx_Current(); ctx && ctx->easySetFileExtension[0])
    std::copy(std::begin(ctx->easySetFileExtension), std::end(ctx->easySetFileExtension), extension);
  ofn.lpstrDefExt = extension;
  // This is how the hook reaches the parameter: OnInitDialog keeps the OPENFILENAMEW, and ParamOf
  // reads this member from it.
  ofn.lCustData = reinterpret_cast<LPARAM>(param);
  ofn.lpfnHook = reinterpret_cast<LPOFNHOOKPROC>(EasySetFileHook_Proc);
  ofn.lpTemplateName = MAKEINTRESOURCEW(kTemplate);
  // The call returns only once the dialog has closed, so the local filter, title and extension
  // outlive their use.
  return import ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
}
