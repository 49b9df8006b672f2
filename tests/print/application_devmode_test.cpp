// An application's DEVMODE of this driver may have been made on a printer of
// another model of the series: what this printer's model does not offer
// takes the model's own value before it prints, whether the application
// merges the DEVMODE through DocumentPropertiesW first or hands it straight
// to the print.  A model that offers the same settings prints them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "one_page_job.h"
#include "pxl.h"
#include "records/devmode.h"
#include "records/oemdev.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace {

// The job header's variables that are set, as "ENTRY=VALUE" lines.
struct HeaderLines : pxl::JobVisitor {
  std::vector<std::string> set;
  void Line(size_t, std::string_view line) override {
    std::string entry, value;
    if (pxl::PjlSetLine(line, &entry, &value)) set.push_back(entry + "=" + value);
  }
};

// The variables of `names` the job sets, each as "ENTRY=VALUE".
std::string Set(const std::vector<uint8_t>& job, const std::vector<std::string>& names) {
  HeaderLines lines;
  pxl::Error err;
  EXPECT_TRUE(pxl::ScanJob(job, lines, err)) << err.reason;
  std::string out;
  for (const std::string& line : lines.set)
    for (const std::string& name : names)
      if (line.rfind(name + "=", 0) == 0) out += (out.empty() ? "" : " ") + line;
  return out;
}

// The DEVMODE of a printer of the series with perfect binding and centre
// erase on, as a model that offers both makes it.
std::vector<BYTE> BindingAndErase(const std::u16string& printer) {
  std::vector<BYTE> dm = vx::tools::PrinterDevmode(printer);
  OEMDEV* oem = dm.empty() ? nullptr : FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()));
  if (!oem) return {};
  oem->bPerfectBinding = 1;
  oem->bCenterErase = 1;
  OEMDev_SetChecksum(oem);
  return dm;
}

struct Case {
  const char16_t* model;
  bool offers;  // the model offers perfect binding and centre erase
};

class ApplicationDevmode : public testing::TestWithParam<Case> {};

TEST_P(ApplicationDevmode, PrintsOnlyWhatTheModelOffers) {
  const Case& c = GetParam();
  vx::test::SamplePrinters env(c.model);
  ASSERT_TRUE(env.installed());
  const std::string dir = env.root().path() + "/app";
  std::filesystem::create_directories(dir);
  std::u16string name = u"App";
  HANDLE printer = env.Add(name, vx::WindowsPath(dir + "/job.pxl"));
  ASSERT_NE(printer, nullptr);
  std::vector<BYTE> dm = BindingAndErase(name);
  ASSERT_FALSE(dm.empty());

  // Merged by DocumentPropertiesW, as an application keeps it.
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  ASSERT_GE(size, static_cast<LONG>(sizeof(DEVMODEW)));
  std::vector<BYTE> merged(static_cast<size_t>(size));
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(merged.data()),
                                reinterpret_cast<DEVMODEW*>(dm.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);

  const std::vector<std::string> names = {"PERFECTBIND", "CENTERERASE"};
  const std::pair<const char*, const std::vector<BYTE>*> ways[] = {{"merged by DocumentPropertiesW", &merged},
                                                                   {"handed to the print", &dm}};
  for (const auto& [way, devmode] : ways) {
    SCOPED_TRACE(way);
    const std::vector<uint8_t> job =
        vx::test::PrintOnePageJob(name, dir + "/job.pxl", reinterpret_cast<const DEVMODEW*>(devmode->data()));
    ASSERT_FALSE(job.empty());
    const std::string set = Set(job, names);
    if (c.offers) {
      EXPECT_NE(set.find("PERFECTBIND="), std::string::npos) << set;
      EXPECT_NE(set.find("CENTERERASE=ON"), std::string::npos) << set;
    } else {
      // Off, as the model's own settings print them, or not said at all.
      for (const std::string& name : names) {
        const size_t at = set.find(name + "=");
        if (at != std::string::npos) {
          EXPECT_EQ(set.compare(at, name.size() + 4, name + "=OFF"), 0) << set;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SampleModels, ApplicationDevmode,
                         testing::Values(Case{u"VX-C6050", true}, Case{u"VX-C4030", false}, Case{u"VX-M4030", false},
                                         Case{u"VX-C7060", false}),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = vx::ToUtf8(info.param.model);
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
