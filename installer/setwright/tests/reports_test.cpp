// The report records as their receiver reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports.h"

namespace {

// Checks the byte layout of the reports by sending them to a real window in the same process. The
// window procedure copies each WM_COPYDATA record into a vector whose address sits in the window's
// user data, and the test compares the copies afterwards.
struct Seen {
  HWND window;
  ULONG_PTR kind;
  std::string bytes;
};

LRESULT CALLBACK Receiver(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto* seen = reinterpret_cast<std::vector<Seen>*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  // Messages sent during window creation arrive before the user data is set, so a null vector goes
  // to default handling.
  if (m != WM_COPYDATA || !seen) return DefWindowProcW(h, m, wp, lp);
  const auto* r = reinterpret_cast<const COPYDATASTRUCT*>(lp);
  // Copied because the sender's buffer is only valid while the message is handled.
  seen->push_back({h, r->dwData, std::string(static_cast<const char*>(r->lpData), r->cbData)});
  if (r->dwData == setwright::kReportDefaultCandidate) {  // the terminator follows the counted bytes
    EXPECT_EQ(static_cast<const char*>(r->lpData)[r->cbData], '\0');
  }
  return TRUE;
}

TEST(Reports, RecordLayouts) {
  std::vector<Seen> seen;
  WNDCLASSW wc{};
  wc.lpfnWndProc = Receiver;
  wc.lpszClassName = u"ReportReceiver";
  RegisterClassW(&wc);
  const HWND w = CreateWindowW(u"ReportReceiver", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
  setwright::ReportPrinter(w, "Office 1");
  setwright::ReportDefaultCandidate(w, setwright::kPriorityOperationPrinter, "Office 1");
  setwright::ReportDefaultCandidate(w, setwright::kPrioritySavedPrinter, "Saved");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, 100u);
  EXPECT_EQ(seen[0].bytes, "Office 1");
  EXPECT_EQ(seen[1].kind, 110u);
  // One priority byte, 3, then the name: 9 counted bytes. The \x escape stops at "O", which is no
  // hex digit; a name starting with A to F would be swallowed by it.
  EXPECT_EQ(seen[1].bytes, std::string("\x03Office 1"));
  EXPECT_EQ(seen[2].bytes, std::string("\x02Saved"));
  EXPECT_EQ(seen[0].window, w);
  // A window that is gone gets nothing and nothing fails.
  DestroyWindow(w);
  setwright::ReportPrinter(w, "Office 1");
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
