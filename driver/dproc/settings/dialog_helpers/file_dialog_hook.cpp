/*
 * Helps file dialog hooks bring their dialog to the front, find out which existing file is
 * selected, and place controls. The hook window is a child of the real dialog, so the dialog is
 * reached through GetParent.
 */
#include "dialog_helpers/file_dialog_hook.h"

#include <commdlg.h>

#include <algorithm>

INT_PTR FileDlgHook_OnShowWindow(HWND hook, WPARAM show, LPARAM) {
  const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(GetWindowLongPtrW(hook, DWLP_USER));
  HWND dialog = GetParent(hook);
  // A dialog with an owner is left as it is, since its owner already governs its place in the
  // window order.
  if (!show || !ofn || ofn->hwndOwner || !dialog) return 0;
  SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(dialog);
  return 0;
}

namespace {
bool IsPlainFile(const WCHAR* path) {
  const DWORD a = GetFileAttributesW(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
size_t Length(const WCHAR* s, size_t limit) {
  size_t n = 0;
  while (s && n < limit && s[n]) ++n;
  return n;
}
}  // namespace

bool FileDlgHook_GetSelectedPath(HWND hook, const OPENFILENAMEW* ofn, WCHAR* buffer, size_t length) {
  if (!buffer || !length) return false;
  std::fill(buffer, buffer + length, WCHAR{0});
  if (SendMessageW(GetParent(hook), CDM_GETFILEPATH, length, reinterpret_cast<LPARAM>(buffer)) <= 0) return false;
  // With a short buffer the message answers the size needed, which is positive too, so the end is
  // forced here.
  buffer[length - 1] = 0;
  if (!buffer[0]) return false;
  if (IsPlainFile(buffer)) return true;
  const WCHAR* ext = ofn ? ofn->lpstrDefExt : nullptr;
  const size_t have = Length(buffer, length), extra = Length(ext, 16);
  // Room for the path, the dot, the extension and the terminator: "C:\a" with "txt" needs 4 + 1 +
  // 3 + 1 = 9. The buffer can hold a path even when the answer is false.
  if (!extra || have + 1 + extra + 1 > length) return false;
  buffer[have] = u'.';
  std::copy(ext, ext + extra, buffer + have + 1);
  buffer[have + 1 + extra] = 0;
  return IsPlainFile(buffer);
}

RECT FileDlgHook_RectIn(HWND of, HWND in) {
  RECT r{};
  GetWindowRect(of, &r);
  // The rectangle is mapped as two points, from screen coordinates (null).
  MapWindowPoints(nullptr, in, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
