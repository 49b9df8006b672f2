// The Media Type Setting dialogs of the printer sheet's Configure page: the
// paper loaded in each input tray (size, orientation, media type and, by
// model, basis weight, colour and punched holes), edited in the sheet's
// device options.  Three layouts, chosen by the model; one procedure each
// over shared routines.
#pragma once
#include "commctrl.h"
#include "windows.h"

struct CmnDevCap;
struct DevOption;
struct MediaTypeListItem;

// The launcher the Configure page's button reaches: opens the layout of the
// model's media-type dialog type over `page` and marks the page changed after
// OK.  Answers 0.
INT_PTR MediaTypeDlg_Launch(HWND page, LONG_PTR pageContext);

// The dialog procedures of the three layouts.
INT_PTR CALLBACK MediaTypeDlg155_Proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK MediaTypeDlg165_Proc(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK MediaTypeDlg166_Proc(HWND, UINT, WPARAM, LPARAM);

// The tray list view and the owner-drawn combos are served by these
// routines; the defaults make one row per input tray of the model (its name,
// the tray index as item parameter) and paint text only.
struct MediaListHooks {
  void (*initColumns)(HWND list);
  // Rewrites the trays' keywords and values from the model's input trays and
  // fills one row per tray.
  void (*fillRows)(HWND list, DevOption* options, const CmnDevCap* cap);
  // The item parameter of `row`, -1 without one.
  LPARAM (*getItemParam)(HWND list, int row);
  void (*drawItem)(const DRAWITEMSTRUCT* item);
  void (*drawComboItem)(const DRAWITEMSTRUCT* item);
};
const MediaListHooks& MediaList_Hooks();
