#include "job_sides.h"

#include <cstring>
#include <vector>

#include "records/devmode.h"
#include "records/nup_pages.h"
#include "sample_driver.h"

namespace vx::tools {

JobSides SidesOfJob(const OEMDEV& s, int printed) {
  JobSides sides;
  const int pages = printed > 0 ? printed : 0;
  const uint8_t duplex = s.nDuplex, nup = s.bNup ? s.nNup : 0;
  if (duplex == 3 || duplex == 4) {
    sides.most = (pages + 3) / 4 * 2;
    sides.layout = "a booklet";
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
