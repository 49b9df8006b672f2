// Shared pieces of the template parameter writers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "param_text.h"

namespace vx::render {

// Gives the template writers one signature: the job's PDEV, a flag for calls through the settings
// interface, a UTF-8 flag, an int that none of them reads, then the output buffer and its size.
// Returning 0 means no value, which is different from writing an empty one. Some writers find
// their item through an index in the job command state, so it must be set before the call.
struct PDEV;

namespace tplv {

// Paper type of the job's tray: the first tray's own values, else the tray's record.
long TrayPaperType(PDEV* pdev);

// Writers of the paper, tray, cover and custom-paper parameters.
int P_OutPaperSize(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperNo(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperUnit(PDEV*, bool, bool, int, char*, uint32_t);
// Width and height are in the unit P_CustomPaperUnit reports for the same index: tenths of a
// millimetre for M, thousandths of an inch for I.
int P_CustomPaperWidth(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperHeight(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperWidthM(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperHeightM(PDEV*, bool, bool, int, char*, uint32_t);
// Converts with rounding: 2100 tenths of a millimetre become 8268, if the model's limits allow it.
int P_CustomPaperWidthI(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperHeightI(PDEV*, bool, bool, int, char*, uint32_t);
int P_MediaWeight(PDEV*, bool, bool, int, char*, uint32_t);
int P_MediaColor(PDEV*, bool, bool, int, char*, uint32_t);
int P_PaperArrangement(PDEV*, bool, bool, int, char*, uint32_t);
int P_FrontCoverTray(PDEV*, bool, bool, int, char*, uint32_t);
int P_BackCoverTray(PDEV*, bool, bool, int, char*, uint32_t);
// A paper missing from the model's list is written as NOSET.
int P_FCTrayMediaType(PDEV*, bool, bool, int, char*, uint32_t);
int P_FCTrayMediaWeight(PDEV*, bool, bool, int, char*, uint32_t);
int P_FCTrayMediaColor(PDEV*, bool, bool, int, char*, uint32_t);
int P_FCTrayMediaPrePunched(PDEV*, bool, bool, int, char*, uint32_t);
int P_BCTrayMediaType(PDEV*, bool, bool, int, char*, uint32_t);
int P_BCTrayMediaWeight(PDEV*, bool, bool, int, char*, uint32_t);
int P_BCTrayMediaColor(PDEV*, bool, bool, int, char*, uint32_t);
int P_BCTrayMediaPrePunched(PDEV*, bool, bool, int, char*, uint32_t);
int P_OHPOpTray(PDEV*, bool, bool, int, char*, uint32_t);
// Joins tray names with commas up to 127 bytes; a name that would overflow is skipped, and a
// shorter later one may still fit.
int P_CarbonCopyTray(PDEV*, bool, bool, int, char*, uint32_t);
// Without perfect binding it writes an empty value even through the settings interface.
int P_PBTray(PDEV*, bool, bool, int, char*, uint32_t);

// Writers of the device input screens (interim authentication).
int P_InpControlCount(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpControlNumber(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpControlID(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpControlType(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpStringValue(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpNumericValue(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpToggleValue(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeYear(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeMonth(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeDay(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeHour(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeMinute(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeTZHour(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeTZMinute(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpSelectionID(PDEV*, bool, bool, int, char*, uint32_t);
int P_InterimScreenID(PDEV*, bool, bool, int, char*, uint32_t);

}  // namespace tplv
}  // namespace vx::render
