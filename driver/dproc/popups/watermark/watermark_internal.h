// What the two halves of the Watermark Setting dialog share: its state,
// control ids and the small steps both take.
#pragma once
#include <windows.h>

#include "records/oemdev.h"
#include "ranges/ranges.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "watermark_draw/watermark_draw.h"
#include "watermark_list/watermark_list.h"

namespace wmkdlg {

enum Control : int {
  kGroupList = 1450, kList = 1681, kUp = 1679, kDown = 1680, kNewAdd = 1602, kDelete = 1684, kSharing = 1581,
  kPreview = 1693, kName = 1677, kString = 1678, kFont = 1350, kStyle = 1352, kColor = 1351, kColorLabel = 1687,
  kDensity = 1675, kSwatch = 1451, kSize = 1689, kSizeSpin = 1349, kAngle = 1344, kAngleSpin = 1346, kPosX = 1443,
  kPosXSpin = 1444, kPosY = 1447, kPosYSpin = 1448, kSliderY = 1696, kSliderX = 1697, kCenter = 1342, kFrame = 1692,
  kTransparent = 1056, kFirstPage = 1054, kRepeat = 1234, kBalloonY = 1439, kBalloonX = 1440, kDefault = 1032,
  kHelp = 9, kStopIcon = 2368,
};
constexpr int kMaxPublic = 30, kMaxPrivate = 20;
constexpr int kChosenColour = int(kChosenColourMark);
// The window property that holds the dialog's state.
inline constexpr WCHAR kStateProp[] = u"VxWatermarkDialog";

// The dialog's own state, kept with its window.
struct State {
  const PageContext *page = nullptr;
  HWND tip = nullptr;           // handed to every constraint run
  HWND balloonTips[2] = {};     // the position balloons' tips
  bool adding = false;          // New Add is running
  bool loading = false;         // the controls are being set from WmkInfo
  bool density = false;         // density controls instead of the colour combo
};

State *StateOf(HWND dialog);
OEMDEV *Settings(HWND dialog);
PageWorkArea *Work(HWND dialog);
WatermarkDrawInfo *Drawing(HWND dialog);
bool Refused(unsigned answer);
unsigned Constraints(HWND dialog, int control);
void Hints(HWND dialog);
void RepaintPreview(HWND dialog);
void RepaintSwatch(HWND dialog);
// The current kind: true for a public watermark.
bool CurrentIsPublic(HWND dialog);
void SetCurrentPublic(HWND dialog, bool isPublic);
// PSM_CHANGED to the owner and the EasySet name marked modified.
void NotifyChanged(HWND dialog);
void UpdateEnables(HWND dialog);

// ---- Fields (watermark_fields.cpp).
void PrepareFields(HWND dialog);
void LoadFields(HWND dialog);
bool ReadFields(HWND dialog);
// Validates the name edit into WmkInfo; false after its message.
bool ValidateName(HWND dialog);
// A field notification; true when handled.
bool OnFieldCommand(HWND dialog, int id, int code);
bool OnScroll(HWND dialog, HWND control);
bool OnSpin(HWND dialog, const NMHDR *header);
bool DrawFieldItem(HWND dialog, const DRAWITEMSTRUCT *item);
void MeasureFieldItem(MEASUREITEMSTRUCT *item);

}  // namespace wmkdlg
