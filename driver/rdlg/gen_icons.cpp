// Draws the template library's small icons as .ico files (256 colours, one
// image each) with the image module's canvas and icon writer.  Every icon is
// described here in shapes; the build runs this and compiles the files.
//
//   vordex_s_icons OUTPUT_DIR
#include <cstdio>
#include <cstring>
#include <string>

#include "art_files.h"

namespace {

using art::Canvas;
using Icon = Canvas;
// The icons' colours: 256-colour palette entries.
const uint8_t kBlack = art::kBlack, kGrey = art::kGrey, kWhite = art::kWhite, kBlue = art::Cube(0, 2, 4),
              kGreen = art::Cube(0, 3, 1), kRed = art::Cube(4, 1, 1), kYellow = art::Cube(5, 4, 1);

bool WriteIco(const std::string& path, const Icon& icon) { return art::WriteIconFile(path, {{icon, 8}}); }

// My Tab's tab: a page with a folder tab and a diamond mark.
Icon MyTab() {
  Icon i(16, 16);
  i.Rect(1, 3, 7, 5, kBlue);
  i.Rect(1, 5, 15, 15, kBlue);
  i.Rect(2, 6, 14, 14, kWhite);
  i.Tri(8, 6.5, 4.5, 10, 11.5, 10, kYellow);
  i.Tri(8, 13.5, 4.5, 10, 11.5, 10, kYellow);
  return i;
}
Icon Arrow(bool left) {
  Icon i(16, 16);
  if (left) {
    i.Tri(2, 8, 8, 2, 8, 14, kGreen);
    i.Rect(8, 5, 14, 11, kGreen);
  } else {
    i.Tri(14, 8, 8, 2, 8, 14, kGreen);
    i.Rect(2, 5, 8, 11, kGreen);
  }
  return i;
}
Icon Delete() {
  Icon i(16, 16);
  i.Line(3, 3, 13, 13, 3, kRed);
  i.Line(13, 3, 3, 13, 3, kRed);
  return i;
}
Icon Settings() {
  Icon i(16, 16);
  for (int y = 0; y < 3; ++y) {
    i.Rect(2, 3 + 4 * y, 14, 4 + 4 * y, kGrey);
    i.Rect(4 + 3 * y, 2 + 4 * y, 7 + 3 * y, 6 + 4 * y, kBlue);
  }
  return i;
}
// 14 x 11 marks of the edit dialog: up and down.
Icon Small(bool up) {
  Icon i(14, 11);
  if (up) i.Tri(7, 1.5, 1.5, 9.5, 12.5, 9.5, kBlack);
  else i.Tri(7, 9.5, 1.5, 1.5, 12.5, 1.5, kBlack);
  return i;
}

}  // namespace

constexpr char kUsage[] = "usage: vordex_s_icons OUTPUT_DIR\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    Icon icon;
  } icons[] = {{"mytab", MyTab()},         {"left", Arrow(true)},     {"right", Arrow(false)}, {"delete", Delete()},
               {"settings", Settings()},   {"up", Small(true)},       {"down", Small(false)}};
  for (const auto& i : icons)
    if (!WriteIco(dir + "/" + i.name + ".ico", i.icon)) {
      std::fprintf(stderr, "vordex_s_icons: cannot write %s in %s\n", i.name, dir.c_str());
      return 1;
    }
  return 0;
}
