// One-line helpers through which pages and popups talk to their controls:
// each sends one message to a dialog item (dialog window and control id
// first) and answers what the message answers.
#pragma once
#include <cstdint>

#include "windows.h"

LRESULT Dlg_AddListString(HWND dialog, int id, LPCWSTR text);
LRESULT Dlg_InsertListString(HWND dialog, int id, int index, LPCWSTR text);
LRESULT Dlg_SetListItemData(HWND dialog, int id, int index, LPARAM data);
LRESULT Dlg_GetListItemData(HWND dialog, int id, int index);
LRESULT Dlg_GetListCount(HWND dialog, int id);
LRESULT Dlg_SetListCurSel(HWND dialog, int id, int index);
LRESULT Dlg_GetListText(HWND dialog, int id, int index, LPWSTR buffer);
LRESULT Dlg_ResetList(HWND dialog, int id);
LRESULT Dlg_InsertComboString(HWND dialog, int id, int index, LPCWSTR text);
LRESULT Dlg_SetComboItemData(HWND dialog, int id, int index, LPARAM data);
LRESULT Dlg_GetComboItemData(HWND dialog, int id, int index);
LRESULT Dlg_SetComboCurSel(HWND dialog, int id, int index);
LRESULT Dlg_GetComboCurSel(HWND dialog, int id);
LRESULT Dlg_GetComboCount(HWND dialog, int id);
LRESULT Dlg_GetComboText(HWND dialog, int id, int index, LPWSTR buffer);
LRESULT Dlg_ResetCombo(HWND dialog, int id);

// Combos whose items carry option entries of the model (an entry starts with
// its 32-bit size, a 32-byte keyword and its 32-bit option value).
// The entry of item `index`; null for no item or no data.
const void *Dlg_GetComboEntry(HWND dialog, int id, int index);
// Selects the first item whose option value is `value`; no selection when
// none has it.  Answers the index, or -1.
int Dlg_SelectComboByValue(HWND dialog, int id, int32_t value);
// The option value of the selected item; false without selection or data.
bool Dlg_GetComboSelValue(HWND dialog, int id, int32_t *value);
LRESULT Dlg_GetCheck(HWND dialog, int id);
LRESULT Dlg_SetCheck(HWND dialog, int id, int state);
LRESULT Dlg_LimitEditText(HWND dialog, int id, int maximum);
// Always moves the focus to the item.
LRESULT Dlg_SetFocusItem(HWND dialog, int id);
// The buddy is given by its control id.
LRESULT Dlg_SetUpDownBuddy(HWND dialog, int id, int buddyId);
// Sends nothing when the control already counts in that base.
LRESULT Dlg_SetUpDownBase(HWND dialog, int id, int base);
LRESULT Dlg_SetUpDownRange(HWND dialog, int id, int16_t upper, int16_t lower);
LRESULT Dlg_SetUpDownRange32(HWND dialog, int id, int32_t upper, int32_t lower);
// Answers the previous position, its low 16 bits sign-extended.
int Dlg_SetUpDownPos(HWND dialog, int id, int16_t position);
// The 32-bit position; answers the previous one.
int32_t Dlg_SetUpDownPos32(HWND dialog, int id, int32_t position);
LRESULT Cmn_SetTrackbarPos(HWND dialog, int id, int position);
// A trackbar's range (each end cut to 16 bits, redrawn), position, page and
// line size.
LRESULT Dlg_SetTrackbarRange(HWND dialog, int id, int minimum, int maximum);
LRESULT Dlg_GetTrackbarPos(HWND dialog, int id);
LRESULT Dlg_SetTrackbarPageSize(HWND dialog, int id, int size);
LRESULT Dlg_SetTrackbarLineSize(HWND dialog, int id, int size);

int ToIntId(intptr_t value);
int Cmn_IsHexDigit(char c);
