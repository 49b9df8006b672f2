// The colour Quality page's control ids, the model answers its controls
// follow, and the enable rules of its controls.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

struct CmnDevCap;

namespace quality_page {

constexpr int kPageId = 105;

enum : int {
  kPicture = 1236,
  kIconPanel = 1123,
  kHintBulb = 1015,
  kRadioGroup = 1292,
  kColor = 1060,
  kGray = 1061,
  kColorHint = 2220,
  kSelectColorLabel = 1832,
  kSelectColor = 1833,
  kSelectColorHint = 2280,
  kTwoColorsLabel = 1834,
  kTwoColors = 1835,
  kPrintBlack = 2355,
  kPrintBlackHint = 2354,
  kPrintBlackMode = 2356,
  kColorAdjust = 1295,
  kMatchHint = 1117,
  kMatchLabel = 1019,
  kMatchList = 1028,
  kMatchDetail = 1007,
  kMatchDetailHint = 1119,
  kResolutionLabel = 1165,
  kResolutionHint = 1297,
  kResolution = 1013,
  kAutoTrap = 3156,
  kBlackOverPrint = 3157,
  kBlackOverPrintMode = 3158,
  kPattern = 1307,
  kCompressionLabel = 1299,
  kCompressionHint = 2544,
  kCompression = 1300,
  kGlossy = 1298,
  kSeparation = 1310,
  kTonerSave = 1009,
  kPoint4 = 2256,
  kDiminBarcode = 2258,
  kEdge = 2347,
  kEdgeType = 2348,
  kFontSetting = 1301,
  kDefault = 1032,
};

// The current model's device capabilities (null without a model).
CmnDevCap *Cap();
// True when the model's Select Color list offers "2Color".
bool TwoColorFlag();
// True when the sheet's printer runs the monochrome driver.
bool MonoDriver(const PageContext *context);
// Hides and disables control `id`.
void Hide(HWND page, int id);

}  // namespace quality_page

// The enable rules of the page's controls (also for the copies My Tab hosts).
void Quality_UpdateControlStates(HWND page, const PageContext *context);
void Quality_UpdateControlStatesForMyTab(HWND window, const PageContext *context);
