// A dialog painted into "pictures/<name>.png" beside the test binary, for
// looking at what a test showed, and the pixels of one control.  Header
// only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "vx/gdi_surface.h"
#include "vx/ui_script.h"

namespace vx::test {

inline bool SavePicture(HWND window, const std::string &name) {
  std::filesystem::create_directories("pictures");
  HBITMAP shot = vx::ui::PaintWindow(window);
  return shot && vx::gdi::WritePng(shot, "pictures/" + name + ".png");
}

// What a control shows: its part of its top window's picture, painted
// afresh.  Empty when the window cannot be painted.
inline vx::gdi::Image ControlPicture(HWND control) {
  vx::gdi::Image whole, part;
  HWND top = GetAncestor(control, GA_ROOT);
  if (!top || !vx::gdi::Snapshot(vx::ui::PaintWindow(top), whole)) return part;
  RECT frame{}, own{};
  GetWindowRect(top, &frame);
  GetWindowRect(control, &own);
  const int left = std::max<int>(0, own.left - frame.left), right = std::min<int>(whole.width, own.right - frame.left);
  const int top_ = std::max<int>(0, own.top - frame.top), bottom = std::min<int>(whole.height, own.bottom - frame.top);
  if (right <= left || bottom <= top_) return part;
  part.width = right - left;
  part.height = bottom - top_;
  for (int y = top_; y < bottom; ++y)
    for (int x = left; x < right; ++x) part.pixels.push_back(whole.pixels[static_cast<size_t>(y) * whole.width + x]);
  return part;
}

// How many pixels of `image` have the colour `rgb` (0x00RRGGBB).
inline size_t CountColour(const vx::gdi::Image &image, uint32_t rgb) {
  return static_cast<size_t>(std::count(image.pixels.begin(), image.pixels.end(), rgb));
}

}  // namespace vx::test
