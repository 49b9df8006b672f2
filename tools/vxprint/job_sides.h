// What a job must hold: the sides (the PCL XL pages) the driver makes of the
// document pages printed, by the layout of the settings it printed with.
#pragma once
#include <string>

#include "records/oemdev.h"

namespace vx::tools {

struct JobSides {
  int least = 0, most = 0;  // the job holds from `least` to `most` sides
  std::string layout;       // how the pages were laid out, for a message; empty for one page a side
};

// The sides `printed` document pages make under settings `s`: a booklet
// folds four pages onto the two sides of each sheet (padded with blank
// pages to whole sheets), and the covers the driver prints itself take one
// more sheet of two sides, with the pages they print; other jobs' covers
// are the device's and take no side of the job; N-up puts its number of pages on each side, a
// poster spreads each page over n x n sides; blank-page removal may leave
// any of them out.
JobSides SidesOfJob(const OEMDEV& s, int printed);

// The private settings a job of `printer` is printed with when the program
// names none; false when they cannot be read.
bool PrintedSettings(const std::u16string& printer, OEMDEV* out);

}  // namespace vx::tools
