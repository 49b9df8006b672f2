// The icon combo of the EasySet dialogs: the icons of the EasySet icon strip
// the model offers, each shown as its number in three digits.
#pragma once
#include <windows.h>

// 1 when the model offers the icon (stapling and punching icons only with
// those features).
int EasySet_IsIconOffered(int icon);
// Adds the offered icons to the combo; 0 when the strip holds no icon.
int EasySet_FillIconCombo(HWND dialog, int comboId);
// The position of an icon in a combo filled by EasySet_FillIconCombo.
int EasySet_IconToComboPos(int icon);
// The icon a new favourite starts with.
int EasySet_DefaultIcon();
// An icon number as the combo shows it ("%03d", 4 characters with the
// terminator) and back (the leading digits, at most 4).
void EasySet_IconText(int icon, WCHAR* out);
int EasySet_IconFromText(const WCHAR* text);
// One item of an icon combo: the icon and its number.
void EasySet_DrawComboItem(const DRAWITEMSTRUCT* item);
