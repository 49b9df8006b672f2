// What a job must hold: the sides (the PCL XL pages) the driver makes of the
// document pages printed, by the layout of the settings it printed with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/oemdev.h"

namespace vx::tools {

struct JobSides {
  int least = 0, most = 0;  // the job holds from `least` to `most` sides
  std::string layout;       // how the pages were laid out, for a message; empty for one page a side
  int tabSheets = 0;        // of `most`, the tab sheets the driver prints as sheets of their own
};

// The per-page setting list a job is printed with, as the interface module
// hands it to the graphics module (the 82-byte header, then the entries the
// job keeps), and the model's tab paper mode.
struct PerPageUse {
  std::vector<uint8_t> list;  // empty: the job uses none
  int32_t tabMode = 0;
};

// The sides `printed` document pages make under settings `s`: a booklet
// folds four pages onto the two sides of each sheet (padded with blank
// pages to whole sheets), and the covers the driver prints itself take one
// more sheet of two sides, with the pages they print; other jobs' covers
// are the device's and take no side of the job; N-up puts its number of pages on each side, a
// poster spreads each page over n x n sides; blank-page removal may leave
// any of them out.  With a per-page list, the tab sheets the driver prints
// as sheets of their own come on top: an inserted tab sheet before the
// sheets its entry names, a blank one after them (the other inserted and
// blank sheets are the device's, from its inserter, and take no side).
// A booklet the printer makes itself (`driverBooklet` false) takes the pages
// in order, one a side.
JobSides SidesOfJob(const OEMDEV& s, int printed, const PerPageUse& perPage = {}, bool driverBooklet = true);

// Whether the driver lays out the booklets of `model` (model database
// `database`, a Windows path) itself; true when the file cannot be read.
bool DriverMakesBooklet(const std::u16string& database, const std::string& model);

// The private settings a job of `printer` is printed with when the program
// names none; false when they cannot be read.
bool PrintedSettings(const std::u16string& printer, OEMDEV* out);

// The per-page list a job of `printer` (a printer of the sample driver, of
// model `model`, whose model database is `database`, a Windows path) with
// settings `s` is printed with: the printing user's list that `s` names.
PerPageUse PrintedPerPageList(const std::u16string& printer, const OEMDEV& s, const std::u16string& database,
                              const std::string& model);

}  // namespace vx::tools
