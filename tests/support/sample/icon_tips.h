// What a person sees over an information icon of a page or popup: whether
// the icon shows, and the tip its tooltip gives.  Header only.
#pragma once
#include <string>

#include "commctrl.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace vx::test {

// The icon control `id` of `dialog` is on show (visible, with a size).
inline bool IconShown(HWND dialog, int id) {
  HWND icon = GetDlgItem(dialog, id);
  RECT r{};
  if (icon) GetClientRect(icon, &r);
  return icon && IsWindowVisible(icon) && r.right > 0 && r.bottom > 0;
}

// The tip of the tool over the icon control `id` of `dialog`, whether the
// tool is the icon window itself or a part of it; empty when none.
inline std::u16string IconTip(HWND dialog, int id) {
  HWND icon = GetDlgItem(dialog, id);
  std::u16string tip;
  for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); icon && w;
       w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
    vx::ui::TooltipState state;
    if (!vx::ui::TooltipInfo(w, &state)) continue;
    for (const vx::ui::TooltipTool& tool : state.tools)
      if ((tool.hwnd == icon || ((tool.flags & TTF_IDISHWND) && tool.id == reinterpret_cast<UINT_PTR>(icon))) &&
          !tool.text.empty())
        tip = tool.text;
  }
  return tip;
}

// A picture of the tip over the icon control `id` of `dialog`, shown as
// hovering over the icon shows it (null when the icon has no tip).
inline HBITMAP IconTipPicture(HWND dialog, int id) {
  HWND icon = GetDlgItem(dialog, id);
  for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); icon && w;
       w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
    vx::ui::TooltipState state;
    if (!vx::ui::TooltipInfo(w, &state)) continue;
    for (const vx::ui::TooltipTool& tool : state.tools) {
      if (tool.text.empty() ||
          !(tool.hwnd == icon || ((tool.flags & TTF_IDISHWND) && tool.id == reinterpret_cast<UINT_PTR>(icon))))
        continue;
      TOOLINFOW ti{};
      ti.cbSize = sizeof ti;
      ti.hwnd = tool.hwnd;
      ti.uId = tool.id;
      SendMessageW(w, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
      return vx::ui::PaintWindow(w);
    }
  }
  return nullptr;
}

}  // namespace vx::test
