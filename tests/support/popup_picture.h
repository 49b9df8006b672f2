// A dialog painted into "pictures/<name>.png" beside the test binary, for
// looking at what a test showed.  Header only.
#pragma once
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

}  // namespace vx::test
