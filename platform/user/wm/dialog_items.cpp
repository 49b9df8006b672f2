// Dialog items found by their id or group, and dialog units: reads of the
// window tree, for the controls and the dialog manager alike.
#include <algorithm>

#include "errhandlingapi.h"
#include "user_internal.h"
#include "winerror.h"

using namespace vx::user;

extern "C" {

HWND WINAPI GetDlgItem(HWND dlg, int id) {
  auto w = Get(dlg);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND c : w->children)
    if (auto cw = Get(c); cw && static_cast<int>(cw->id) == id) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL prev) {
  auto c = Get(ctl);
  if (!c || !Get(dlg)) return nullptr;
  auto p = Get(c->parent);
  auto& sib = p->children;
  auto pos = std::find(sib.begin(), sib.end(), ctl);
  if (pos == sib.end()) return nullptr;
  // The group runs from the last WS_GROUP window at or before `ctl` to the
  // window before the next WS_GROUP.
  size_t start = static_cast<size_t>(pos - sib.begin());
  while (start > 0 && !(Get(sib[start])->style & WS_GROUP)) --start;
  size_t end = static_cast<size_t>(pos - sib.begin()) + 1;
  while (end < sib.size() && !(Get(sib[end])->style & WS_GROUP)) ++end;
  std::vector<HWND> group;
  for (size_t i = start; i < end; ++i) {
    auto w = Get(sib[i]);
    if (sib[i] == ctl || ((w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))) group.push_back(sib[i]);
  }
  auto it = std::find(group.begin(), group.end(), ctl);
  size_t i = static_cast<size_t>(it - group.begin());
  return prev ? group[(i + group.size() - 1) % group.size()] : group[(i + 1) % group.size()];
}

LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(8, 16); }

BOOL WINAPI MapDialogRect(HWND dlg, LPRECT r) {
  auto w = Get(dlg);
  if (!w || !r || !w->isDialog) return FALSE;
  r->left = Scale(r->left, w->baseX, 4);
  r->right = Scale(r->right, w->baseX, 4);
  r->top = Scale(r->top, w->baseY, 8);
  r->bottom = Scale(r->bottom, w->baseY, 8);
  return TRUE;
}

}  // extern "C"
