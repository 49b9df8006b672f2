// The device's header/footer settings: taking the device's answer into the
// model's table and the setting list's texts, and what the Header / Footer
// Detail dialog shows of a setting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <windows.h>

#include "context/model_context.h"
#include "records/by_feature/header_footer.h"
#include "sheet/sheet.h"

// Takes the sheet's last device answer into the model's table and the texts
// of the "HFE_SelectDevSetting" list; nothing until the sheet has an answer.
void HeaderFooter_ApplyDeviceSettings(HWND window, const PageContext* context);

// The same over an answer of `bytes` bytes (at most the answer's size is
// read, each text within its field): restores the list's texts, then takes
// the entries; answers whether the answer held no entry.
bool HeaderFooter_TakeAnswer(ModelContext* ctx, const uint8_t* answer, size_t bytes);

// The dialog's text of `key` ("Dlg_HeaderFooterEdit"); empty, and a lookup
// miss, when missing.
std::u16string HeaderFooter_Text(ModelContext* ctx, const char* key,
                                 const CodePlace& where = CodePlace::current());

// The start number as the dialog shows it: eight digits, zero-padded, when
// `digit` is 0, else plain.
std::u16string HeaderFooter_StartNumberText(uint32_t number, uint8_t digit);

// The date/time text of a setting: the model's date format text and, when
// the setting has one, its time format text, each without its enclosing
// characters, a blank between (at most 63 characters); empty for a format
// the model's lists lack.
std::u16string HeaderFooter_DateTimeText(ModelContext* ctx, const HeaderFooterDevSetting& setting);

// The detail list's cells: five rows (string, date/time, serial number, job
// number, user name), header and footer column each.
struct HeaderFooterCells {
  std::u16string header[5], footer[5];
};
// `acquired`: a device answer was read for the sheet; `none`: it held no
// entry.  `setting` is the model's entry for the chosen device setting.
HeaderFooterCells HeaderFooter_DetailCells(ModelContext* ctx, const HeaderFooterDevSetting& setting, bool acquired,
                                           bool none);
// The model's entry shown for a device setting number: the list entry with
// that value, else the first.
const HeaderFooterDevSetting& HeaderFooter_SettingFor(ModelContext* ctx, int number);

// The Header / Footer Detail dialog (template 185) over a page context.
INT_PTR CALLBACK HeaderFooterDetailDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Puts the dialog into its launcher slot.
void HeaderFooterDialog_Install();
