#include "job_sides.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap_record.h"
#include "devcap/feature_switches.h"
#include "page/features/per_page_job.h"
#include "page/tab_text.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_records.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "records/devmode.h"
#include "records/nup_pages.h"
#include "sample_driver.h"
#include "winreg.h"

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

// Whether an entry of the list for sheet `sheet` of print type `type` asks
// for a tab text the interface module draws (on tab paper, with a text).
bool TabTextFor(const void* list, int32_t sheet, int32_t type) {
  uint32_t cursor = 0;
  for (const uint8_t* e; (e = vx::render::TabText_NextEntry(list, sheet, &cursor, type)); ++cursor)
    if (!vx::render::Pps_ReadEntry(e).tabText.empty()) return true;
  return false;
}

// Whether the list's tab paper leaves room for a tab: without, the
// interface module draws no tab text at all.
bool TabsFit(const void* list) {
  const vx::render::PpsTabPaper t = vx::render::Pps_TabPaper(list);
  const int64_t n = static_cast<int32_t>(t.nNumberOfTab);
  if (n <= 0) return false;
  const int64_t cell = (int64_t{static_cast<int32_t>(t.cy)} - 10 * int64_t{static_cast<int32_t>(t.nSpaceAbove)} -
                        10 * int64_t{static_cast<int32_t>(t.nSpaceBelow)} -
                        10 * int64_t{static_cast<int32_t>(t.nGap)} * (n - 1)) / n;
  return cell > 0;
}

// The tab sheets of their own the driver prints around `sheets` body
// sheets.  In tab paper mode 2 the graphics module prints one for each
// inserted or blank tab entry of a sheet; in the other modes the interface
// module draws the texts of a sheet's inserted tab entries on one sheet
// before it, and those of its blank tab entries on one sheet after it.
int TabSheets(const PerPageUse& use, int sheets) {
  if (use.list.size() < kPerPageHeaderSize) return 0;
  std::vector<uint8_t> list = use.list;
  uint8_t* entries = list.data() + kPerPageHeaderSize;
  std::memcpy(list.data() + offsetof(PerPageList, entries), &entries, sizeof entries);
  int tabs = 0;
  if (use.tabMode == 2) {
    for (int sheet = 1; sheet <= sheets; ++sheet) tabs += static_cast<int>(vx::render::TabText_OwnSheetsAround(list.data(), sheet));
  } else if (use.tabMode == 0 || use.tabMode == 1) {
    if (!TabsFit(list.data())) return 0;
    for (int sheet = 1; sheet <= sheets; ++sheet)
      tabs += TabTextFor(list.data(), sheet, vx::render::kPpsInsertSheet) + TabTextFor(list.data(), sheet, vx::render::kPpsBlank);
  }
  return tabs;
}

}  // namespace

JobSides SidesOfJob(const OEMDEV& s, int printed, const PerPageUse& perPage, bool driverBooklet) {
  JobSides sides;
  const int pages = printed > 0 ? printed : 0;
  const uint8_t duplex = s.nDuplex, nup = s.bNup ? s.nNup : 0;
  if (duplex == 3 || duplex == 4) {
    // A booklet the printer makes gets the pages in order, one a side.
    if (driverBooklet) sides = BookletSides(s, pages);
    else sides.most = pages;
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
  // A booklet's imposed sheets take no tab sheets.
  if (s.CoverMFP.bUsePerPageSet && duplex != 3 && duplex != 4) {
    sides.tabSheets = TabSheets(perPage, sides.most);
    sides.most += sides.tabSheets;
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

namespace vx::tools {

namespace {

// The feature switches of `model` in the model database `database` (a
// Windows path), and its vendor key name; null when the file cannot be read.
std::unique_ptr<CmnDevCap> ModelFeatures(const std::u16string& database, const std::string& model,
                                         char16_t (*vendor)[256] = nullptr) {
  if (database.empty()) return nullptr;
  const std::u16string key(model.begin(), model.end());
  QmdFile* file = Qmd_OpenWhole(database.c_str(), key.c_str(), QmdShape::kNodes, nullptr);
  if (!file) return nullptr;
  auto cap = std::make_unique<CmnDevCap>();
  Qmd_LoadFeatureSetting(file, cap.get(), DevCapEnv{});
  if (vendor && !Qmd_ReadVendorKeyName(file, *vendor, std::size(*vendor)))
    std::char_traits<char16_t>::copy(*vendor, Ctx_DefaultVendorKeyName(),
                                     std::char_traits<char16_t>::length(Ctx_DefaultVendorKeyName()));
  Qmd_Close(file);
  return cap;
}

}  // namespace

bool DriverMakesBooklet(const std::u16string& database, const std::string& model) {
  const std::unique_ptr<CmnDevCap> cap = ModelFeatures(database, model);
  return !cap || cap->bCapBookletPrint;
}

PerPageUse PrintedPerPageList(const std::u16string& printer, const OEMDEV& s, const std::u16string& database,
                              const std::string& model) {
  PerPageUse use;
  const int number = s.CoverMFP.nPerPageList;
  if (!s.CoverMFP.bUsePerPageSet || number < 1 || number > 10) return use;
  char16_t vendor[256] = {};
  const std::unique_ptr<CmnDevCap> cap = ModelFeatures(database, model, &vendor);
  if (!cap) return use;
  use.tabMode = cap->nCapPPS_TabPaperSetting;
  // The job's list: its entries in conflict with the job's settings stay out.
  HKEY listKey = PerPageList_OpenKey(nullptr, nullptr, vendor, printer.c_str(), kSampleDriver, number, false);
  if (!listKey) return use;
  PerPageList* read = PerPageList_ReadKey(listKey, PerPage_EntryLimit(cap.get()), true);
  RegCloseKey(listKey);
  if (!read) return use;
  use.list.assign(reinterpret_cast<const uint8_t*>(read), reinterpret_cast<const uint8_t*>(read) + kPerPageHeaderSize);
  if (read->entries) use.list.insert(use.list.end(), read->entries, read->entries + size_t{read->count} * kPerPageEntrySize);
  PerPageList_Free(read);
  return use;
}

}  // namespace vx::tools
