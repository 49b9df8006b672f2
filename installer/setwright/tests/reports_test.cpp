// The report records as their receiver reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports.h"

namespace {

struct Seen {
  HWND window;
  ULONG_PTR kind;
  std::string bytes;
};

TEST(Reports, RecordLayouts) {
  std::vector<Seen> seen;
  setwright::SetReportSink([&](HWND w, const COPYDATASTRUCT& r) {
    seen.push_back({w, r.dwData, std::string(static_cast<const char*>(r.lpData), r.cbData)});
    if (r.dwData == setwright::kReportDefaultCandidate) {  // the terminator follows the counted bytes
      EXPECT_EQ(static_cast<const char*>(r.lpData)[r.cbData], '\0');
    }
  });
  const HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x0012ab34));
  setwright::ReportPrinter(w, "Office 1");
  setwright::ReportDefaultCandidate(w, setwright::kPriorityOperationPrinter, "Office 1");
  setwright::ReportDefaultCandidate(w, setwright::kPrioritySavedPrinter, "Saved");
  setwright::SetReportSink(nullptr);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, 100u);
  EXPECT_EQ(seen[0].bytes, "Office 1");
  EXPECT_EQ(seen[1].kind, 110u);
  EXPECT_EQ(seen[1].bytes, std::string("\x03Office 1"));
  EXPECT_EQ(seen[2].bytes, std::string("\x02Saved"));
  EXPECT_EQ(seen[0].window, w);
  // Without a sink a stale window gets nothing and nothing fails.
  setwright::ReportPrinter(w, "Office 1");
}

}  // namespace
