// What the overlay dialogs share: their state kept with the window, the
// sheet's form lists and chosen forms, the texts of a form's properties and
// the question before a form leaves the list.
#pragma once
#include <cstdint>
#include <string>

#include <windows.h>

#include "overlay_forms/overlay_forms.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"

namespace ovl {

struct State {
  const PageContext *page = nullptr;
  HWND tip = nullptr;
  OEMDEV backup{};  // the private section as it was when the dialog opened
  int templateId = 0;
  WCHAR folder[261] = {};  // the shared folder's path at opening (221)
  HWND statusLine = nullptr;  // the folder browser's status line (221)
  int statusWidth = 0;
  HFONT statusFont = nullptr;
};

State *Attach(HWND dialog, LPARAM page, int templateId);
State *StateOf(HWND dialog);
void Detach(HWND dialog);
OEMDEV *Settings(HWND dialog);

// The overlay kind of the model: 0 forms on the device, 1 or 2 host forms.
int Kind();
bool HostKind();
bool SharedIconsOn();        // the model's shared-folder icons
bool ColorLineOn();          // "OverlayInfoColor"
bool DeleteOpensDialog();    // "OverlayInfoDelButton" is "TypeOpenDlg"

// The sheet's lists, opened at the first use and kept for the sheet.
FormList *Forms(const PageContext *page);
DevOvlList *DeviceForms(const PageContext *page);

// The chosen forms and the list-changed flag kept with the sheet.
struct Chosen {
  void *&current;
  void *&second;
  LONG &changed;
};
Chosen ChosenOf(const PageContext *page);

// PSM_CHANGED to the dialog's parent and the favourite's mark.
void Notify(HWND dialog, const PageContext *page);

// The stored-form check of a dialog's opening: a stored choice whose form
// file cannot be read moves to the first form, or, without forms of the
// user's own, switches the overlay off.  The list is written back.
void CheckStoredForm(HWND dialog, const PageContext *page, FormList *forms);

// A form file's header read again; all zero when it cannot be read.
struct Header {
  uint8_t bytes[kFormHeaderBytes] = {};
};
Header ReadHeader(const FormEntry *entry);

std::u16string FileName(const WCHAR *path);   // name and extension
std::u16string FolderOf(const WCHAR *path);   // drive and folder, no trailing backslash
std::u16string AnsiName(const Header &h);
std::u16string WideName(const Header &h);
std::u16string FormName(const Header &h);     // the ANSI name, else the wide one
std::u16string PaperText(const Header &h);
std::u16string OrientationText(const Header &h);
std::u16string ColorText(const Header &h);
uint32_t Resolution(const Header &h);
std::u16string DpiText(const Header &h);      // "%u dpi"

// A row of a form list: "file (name)", or the file alone.
std::u16string FormRowText(const FormEntry *entry, const std::u16string &name);
// A row of a device overlay list: "name (comment) location" or "name location".
std::u16string DeviceRowText(const DevOvlEntry *entry);

// The property labels of a form (the Overlay Information set, or the
// Overlay Delete set), the colour line only when the model shows it.
struct Label {
  std::u16string text;
  int row;  // 0 name, 1 file, 2 folder, 3 paper, 4 orientation, 5 colour, 6 resolution
};
std::u16string LabelText(int row, bool deleteSet);
// The property of `row` of a form.
std::u16string RowValue(int row, const FormEntry *entry, const Header &h, bool wideFirst);

// The widest property label of a set in `control`'s font, in pixels.
int LabelPixels(HWND control, bool deleteSet);
// The columns of a report list view, and its header shown or hidden.
int ColumnCount(HWND table);
void ShowHeader(HWND table, bool show);

// A device overlay's name and comment, for the question before it leaves
// the list.
std::u16string DeviceName(const DevOvlEntry *entry);
std::u16string DeviceComment(const DevOvlEntry *entry);

// The question before a form leaves the list; true for Yes.
bool AskRemove(HWND dialog, const std::u16string &a, const std::u16string &b);

// The list box's selected entry, null for none.
void *SelectedData(HWND dialog, int list);
int FindData(HWND dialog, int list, const void *data);

// The constraint run for `control` with the dialog's tooltip; true when refused.
bool Refused(HWND dialog, int control);

// The model's texts: the shared table, then the dialog's own.
void SetTexts(HWND dialog, int dialogId, int ownTable);

}  // namespace ovl
