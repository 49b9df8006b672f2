// The installer's reports to the window its caller names: WM_COPYDATA
// records 100 (a printer name) and 110 (a priority byte and a printer name
// for the default-printer choice).
#pragma once
#include <string>

#include "windows.h"

namespace setwright {

constexpr ULONG_PTR kReportPrinter = 100;
constexpr ULONG_PTR kReportDefaultCandidate = 110;
constexpr signed char kPriorityOperationPrinter = 3;
constexpr signed char kPrioritySavedPrinter = 2;

// Each record goes to the window by SendMessage when it is a window at that
// moment, in this program or another.

// Record 100: the name without its terminator.
void ReportPrinter(HWND window, const std::string& printer);
// Record 110: the priority byte, the name and its terminator; cbData counts
// the byte and the name.
void ReportDefaultCandidate(HWND window, signed char priority, const std::string& printer);

}  // namespace setwright
