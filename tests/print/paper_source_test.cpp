// The paper source chosen on the Basics page reaches the page as the model's
// BeginPage records give it: a tray the published media sources name goes
// as the page's MediaSource; the large capacity tray, which they do not
// name, goes as the model's vendor-unique operator just before the page, and
// the page then names no source of its own.  A printer reads both jobs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "doc_sheet_session.h"
#include "one_page_job.h"
#include "pxl.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

constexpr int kPaperSource = 1006;
constexpr uint16_t kVUExtension = 145;

// The operators of a job up to its first page, read as a printer reads them.
struct FirstPage : pxl::JobVisitor {
  std::vector<pxl::Operator> before;  // the operators between the data source and the page
  const pxl::Operator* page = nullptr;
  pxl::Operator begin;
  bool Op(const pxl::Operator& o) override {
    if (page) return true;
    if (o.code == pxl::op::OpenDataSource) before.clear();
    else if (o.code == pxl::op::BeginPage) {
      begin = o;
      page = &begin;
    } else {
      before.push_back(o);
    }
    return true;
  }
};

TEST(PaperSource, EachTrayReachesThePageTheWayItsModelRecordSays) {
  using S = vx::test::DocSheetSession;
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("vx-source-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "job.pxl").string();
  S session(u"VX-C5040", nullptr, vx::WindowsPath(out));
  ASSERT_TRUE(session.ready());
  const struct {
    const char16_t* tray;
    int source;                           // the page's MediaSource, -1 for none
    std::vector<pxl::Attribute> vendor;   // the vendor-unique operator's, empty for none
  } kCases[] = {
      {u"Tray 1", 3, {}},  // eMultiPurposeTray
      {u"Tray 5", 8, {}},
      {u"Large Capacity Tray", -1,
       {{kVUExtension, {pxl::Type::UInt32, pxl::Shape::Scalar, {1}}}, {147, {pxl::Type::UInt32, pxl::Shape::Scalar, {9}}}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(vx::ToUtf8(c.tray));
    if (std::u16string(c.tray) == u"Tray 5") {
      ASSERT_TRUE(session.SetDeviceOption(u"Tray 5", u"Installed"));
    }
    auto dm = std::make_unique<DocDMode>();
    ASSERT_EQ(session.Run(S::kBasics, dm.get(),
                          [&](HWND sheet, HWND page) {
                            EXPECT_TRUE(S::PickText(page, kPaperSource, c.tray));
                            vx::ui::Press(IDOK)(sheet);
                          }),
              IDOK);
    const std::vector<uint8_t> job = vx::test::PrintOnePageJob(session.name(), out, &dm->dmPublic);
    FirstPage seen;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, seen, err)) << "a printer refuses the job: " << err.reason;
    ASSERT_NE(seen.page, nullptr);
    const pxl::Value* source = seen.page->Get(pxl::attr::MediaSource);
    EXPECT_EQ(source ? static_cast<int>((*source)[0]) : -1, c.source);
    std::vector<pxl::Attribute> vendor;
    bool vendorOp = false;
    for (const pxl::Operator& o : seen.before)
      if (o.code == pxl::op::VendorUnique) {
        vendorOp = true;
        vendor = o.attrs;
      }
    EXPECT_EQ(vendorOp, !c.vendor.empty());
    EXPECT_EQ(vendor, c.vendor);
    if (!seen.before.empty()) {
      // Nothing comes between the tray's operator and its page.
      EXPECT_EQ(seen.before.back().code == pxl::op::VendorUnique, !c.vendor.empty());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
