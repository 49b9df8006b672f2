// What the two paper setting dialogs share: the four media combos, filled
// from the model's lists and tied to the fields of a tray's record.
#pragma once
#include <windows.h>

#include "builtin_tables/control_text_ids.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"

namespace media {

enum : int {
  kTypeLabel = 1005, kType = 1003, kWeightLabel = 1084, kWeight = 1086, kColorLabel = 1089, kColor = 1091,
  kHoleLabel = 1097, kHole = 1094, kInfoFrame = 1845, kInfoList = 1844, kSettingsFrame = 1846, kTrayList = 1848,
  kCopyStatus = 1899, kDefault = 1032, kHelp = 9,
};

struct MediaCombo {
  int label, combo;
  const char *column;  // the media list column that shows the attribute
};
// Type, weight, colour, pre-punched.
extern const MediaCombo kMediaCombos[4];

void FillCombos(HWND dialog, const PageContext *page);
// Selects each combo's item of the record's value (none when no item has it).
void SelectCombos(HWND dialog, const PaperTypeInfo &record);
void SelectCombo(HWND dialog, int combo, const PaperTypeInfo &record);
// The record's field a combo edits.
LONG FieldOf(const PaperTypeInfo &record, int combo);
void SetField(PaperTypeInfo &record, int combo, LONG value);
// The value of the combo's selected entry; false with no selection.
bool ReadCombo(HWND dialog, int combo, LONG *value);
// Shows and enables the label and combo of each attribute the model shows;
// `locked` disables them while shown.
void ShowCombos(HWND dialog, bool locked);
// The display text of the combo's entry of the record's value, or null.
const WCHAR *EntryText(HWND dialog, int combo, const PaperTypeInfo &record);
bool Refused(unsigned answer);
// The shared and the dialog's own control texts; the media popup kind of
// the open dialog (1 automatic tray, 2 per tray).
void SetDialogTexts(HWND dialog, const PageContext *page, int dialogId, ControlTextTable table, int popupKind);
bool IsMediaCombo(int id);
// WM_DRAWITEM of the device media list (greyed) and the media combos.
BOOL DrawMediaItem(HWND dialog, const DRAWITEMSTRUCT *item, int columns);
void HelpMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table);
// The full-width repaint of the two list views.
void SubclassList(HWND list);
void UnsubclassList(HWND list);
// Copies the sheet's tray-setting area over the device options' tray media
// when the area holds an answer.
void CopyTraySettings(const PageContext *page);


}  // namespace media

// Draws one item of a combo whose item data are option entries; the
// warning icon precedes a forbidden entry when `showDisabledIcon` is set.
void MediaCombo_DrawItem(HWND dialog, const DRAWITEMSTRUCT *item, BOOL showDisabledIcon);
// Items of the four media combos are 16 pixels high; 1 when it set one.
int MediaCombo_MeasureItem(MEASUREITEMSTRUCT *item);
