#include "reports.h"

#include <vector>

namespace setwright {

namespace {
// To the window when it is a window at that moment, in this program or
// another.
void Send(HWND window, const COPYDATASTRUCT& record) {
  if (!window || !IsWindow(window)) return;  // a stale window is skipped
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
}
}  // namespace

void ReportPrinter(HWND window, const std::string& printer) {
  COPYDATASTRUCT cds{};
  cds.dwData = kReportPrinter;
  cds.cbData = static_cast<DWORD>(printer.size());
  cds.lpData = const_cast<char*>(printer.c_str());
  Send(window, cds);
}

void ReportDefaultCandidate(HWND window, signed char priority, const std::string& printer) {
  std::vector<char> data(printer.size() + 2);
  data[0] = static_cast<char>(priority);
  std::copy(printer.begin(), printer.end(), data.begin() + 1);
  COPYDATASTRUCT cds{};
  cds.dwData = kReportDefaultCandidate;
  cds.cbData = static_cast<DWORD>(printer.size() + 1);
  cds.lpData = data.data();
  Send(window, cds);
}

}  // namespace setwright
