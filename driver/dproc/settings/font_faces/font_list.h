// The list of font families a sheet's font choosers show: filled from a font
// enumeration, one node per distinct full name, in the order added.
#pragma once
#include <windows.h>

#include "sheet/sheet.h"

struct FontListNode {
  WCHAR name[65];  // the family's full name, at most 64 characters
  LOGFONTW logFont;
  FontListNode *next;
};

struct FontList {
  virtual ~FontList();
  FontListNode *head = nullptr;
};

// An empty list in `list`; answers `list`.
FontList *FontList_Construct(FontList *list);
// Appends a node for `name` (cut to 64 characters) and a copy of `logFont`,
// unless a node of an equal name (case counts) is there; a failed
// allocation leaves the family out.
void FontList_Add(FontList *list, const WCHAR *name, const LOGFONTW *logFont);
// Frees every node.
void FontList_Clear(FontList *list);
// Empties the list and, with bit 0 of `flags`, frees the object; answers it.
FontList *FontList_Destroy(FontList *list, unsigned flags);

// The families a font chooser offers: TrueType, not a device font, and a
// face that does not begin with '@', '&' or '$'.
bool FontList_Offers(const LOGFONTW *logFont, DWORD fontType);

// The sheet's font families, enumerated once for the sheet's choosers and
// kept with the sheet (`window` gives the device context of the
// enumeration); null without a sheet.
FontList *FontList_OfSheet(const PageContext *page, HWND window);
// Frees the sheet's list; the next chooser enumerates again.
void FontList_DropSheet(const PageContext *page);
