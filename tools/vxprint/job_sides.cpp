#include "job_sides.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "records/devmode.h"
#include "records/nup_pages.h"
#include "sample_driver.h"

namespace vx::tools {

namespace {

// A cover the driver prints itself (1 blank, 2 printed on one side, 3 on
// both); the other modes are the device's.
bool DriverCover(uint8_t on, uint8_t mode) { return on && mode >= 1 && mode <= 3; }

// A booklet's sides: the pages its covers take go onto one two-sided cover
// sheet, the rest fold four to a sheet.
JobSides BookletSides(const OEMDEV& s, int pages) {
  JobSides sides;
  const bool front = DriverCover(s.bFrontCover, s.nFrontCoverMode);
  const int first = front ? std::min(s.nFrontCoverMode == 2 ? 1 : s.nFrontCoverMode == 3 ? 2 : 0, pages) : 0;
  int back = DriverCover(s.bBackCover, s.nBackCoverMode) ? s.nBackCoverMode : 0;
  if (back == 3 && pages == first + 1) back = 2;
  const int end = back == 2 ? std::max(pages - 1, first) : back == 3 ? std::max(pages - 2, first) : pages;
  const bool coverSheet = pages > 0 && (front || back != 0);
  sides.most = (end - first + 3) / 4 * 2 + (coverSheet ? 2 : 0);
  sides.layout = coverSheet ? "a booklet with its cover sheet" : "a booklet";
  return sides;
}

}  // namespace

JobSides SidesOfJob(const OEMDEV& s, int printed) {
  JobSides sides;
  const int pages = printed > 0 ? printed : 0;
  const uint8_t duplex = s.nDuplex, nup = s.bNup ? s.nNup : 0;
  if (duplex == 3 || duplex == 4) {
    sides = BookletSides(s, pages);
  } else if (nup >= 7 && nup <= 9) {
    const int n = nup - 5;
    sides.most = pages * n * n;
    sides.layout = "a " + std::to_string(n) + " x " + std::to_string(n) + " poster";
  } else if (nup >= 1 && nup <= 5) {
    const int per = Nup_PagesPerSheet(nup);
    sides.most = (pages + per - 1) / per;
    sides.layout = std::to_string(per) + "-up";
  } else {
    sides.most = pages;
  }
  sides.least = s.bStopBlankPaper || s.bChkBlankRatio ? 0 : sides.most;
  return sides;
}

bool PrintedSettings(const std::u16string& printer, OEMDEV* out) {
  std::vector<uint8_t> dm = PrinterDevmode(printer);
  if (dm.empty()) return false;
  const OEMDEV* oem = OEMDev_FindInDevMode(reinterpret_cast<const DEVMODEW*>(dm.data()), dm.size());
  if (!oem) return false;
  std::memcpy(static_cast<void*>(out), oem, sizeof *out);
  return true;
}

}  // namespace vx::tools
