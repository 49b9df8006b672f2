// Consumables: the state of up to twelve consumables of the device (level
// bars or status texts) as its SNMP agent reports them, a Refresh button
// and an Order on-line button that opens the model's consumables shop.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ConsumablesDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when `link` is an absolute http or https address the shop button may
// hand to the shell.
int Consum_IsShopLink(const WCHAR *link);

void ConsumablesDialog_Install();
