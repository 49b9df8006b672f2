// The middle-server sign-in dialog is built in memory for the device's item
// list: a dialog template with one group of controls per item at
// provisional places (dialog units), and the pixel layout its WM_INITDIALOG
// gives them (columns, the date item's parts, the dialog sized to its
// content and centred).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "middle_server/interim_record.h"

// Fixed controls.
enum : int {
  kInterimStopIcon = 3324,
  kInterimPublicUser = 999,
  kInterimFrame = 2172,
  kInterimVerify = 2177,
  kInterimHintIcon = 1015,
  kInterimHintText = 1016,
  kInterimLine = 1069,
  kInterimDialogId = 188,
};
// First ids of the item controls.
enum : int {
  kInterimLabelBase = 5000,
  kInterimText1Base = 5500,
  kInterimNumberBase = 6000,
  kInterimChoiceBase = 6500,
  kInterimDateBase = 7000,
  kInterimSelectionBase = 7500,
  kInterimText9Base = 8500,
  kInterimText10Base = 9000,
};

// The number of template items of an item kind.
int MidSrv_TemplateItemCount(int kind);
// The kind of an input control id (0 for other ids).
int MidSrv_KindOfControlId(int id);
// The template for the descriptors' items (their control ids are written
// into them); its size is exactly what the items take, so no device text
// can write beyond it.  Empty when the descriptors hold more than ten items.
std::vector<BYTE> MidSrv_BuildDialogTemplate(MidSrvItemDesc* descs);
// A device text (UTF-8, at most `max` bytes) as the dialog shows it.
std::u16string MidSrv_FromUtf8(const char* text, size_t max);
// The item's label as the dialog shows it: the device's UTF-8 label, and
// " *" for a required item other than a fixed text.
std::u16string MidSrv_ItemLabel(const MidSrvItemDesc* desc);

// ---- Layout (pixels).  Labels of the date parts come from the model's
// "Dlg_InterimAuthenticSetting" texts by key (1 year ... 9 no zone).
struct InterimLabelSource {
  virtual ~InterimLabelSource() = default;
  virtual std::u16string Label(int key) const = 0;
};
// Places one date item at (x, y); the rectangle it takes (the frame with its
// full right edge).
RECT MidSrvAuthDlg_LayoutDateTime(HWND dialog, const MidSrvItemDesc* desc, int x, int y, int lineHeight,
                                  int maxWidth, int iconWidth, const InterimLabelSource& labels);
int MidSrvAuthDlg_DateLabelWidth(HWND dialog, const InterimLabelSource& labels);
int MidSrvAuthDlg_ZoneLabelWidth(HWND dialog, const InterimLabelSource& labels);
// Moves every control to its place, sizes the dialog and centres it.
void MidSrvAuthDlg_Layout(HWND dialog, const MidSrvItemDesc* descs, const InterimLabelSource& labels);
// Whether a date item shows each part: year, month, day, hour, minute, zone.
void MidSrv_DateParts(int dateType, bool (&present)[6]);
