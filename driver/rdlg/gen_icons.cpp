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
              kGreen = art::Cube(0, 3, 1), kYellow = art::Cube(5, 4, 1);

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
// The edit dialog's buttons: up (a block arrow pointing up), move (an
// arrow head each way: the one picture of the add-left, add-right and down
// buttons) and to the other column (two arrows, one each way).
Icon Up() {
  Icon i(16, 16);
  i.Tri(8, 1.5, 1.5, 8.5, 14.5, 8.5, kGreen);
  i.Rect(5, 8, 11, 15, kGreen);
  return i;
}
Icon Move() {
  Icon i(16, 16);
  i.Rect(7, 4, 9, 12, kGreen);
  i.Rect(4, 7, 12, 9, kGreen);
  i.Tri(8, 0.5, 5, 4, 11, 4, kGreen);
  i.Tri(8, 15.5, 5, 12, 11, 12, kGreen);
  i.Tri(0.5, 8, 4, 5, 4, 11, kGreen);
  i.Tri(15.5, 8, 12, 5, 12, 11, kGreen);
  return i;
}
Icon OtherColumn() {
  Icon i(16, 16);
  i.Arrow(1, 5, 15, 5, 2, 5, kBlue);
  i.Arrow(15, 11, 1, 11, 2, 5, kBlue);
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
// 14 x 11 marks of the edit dialog's column lists: two columns, the one the
// list stands for filled.
Icon Column(bool left) {
  Icon i(14, 11);
  i.Framed(0, 0, 7, 11, left ? kBlue : kWhite, kBlack);
  i.Framed(7, 0, 14, 11, left ? kWhite : kBlue, kBlack);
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
  } icons[] = {{"mytab", MyTab()},           {"up", Up()},
               {"move", Move()},             {"other_column", OtherColumn()},
               {"settings", Settings()},     {"left_column", Column(true)},
               {"right_column", Column(false)}};
  for (const auto& i : icons)
    if (!WriteIco(dir + "/" + i.name + ".ico", i.icon)) {
      std::fprintf(stderr, "vordex_s_icons: cannot write %s in %s\n", i.name, dir.c_str());
      return 1;
    }
  return 0;
}
