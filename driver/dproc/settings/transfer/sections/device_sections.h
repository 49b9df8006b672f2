// The printer-wide sections of a complete settings file: two per-user values,
// the device-option record (installable options, tray media, acquisition,
// initial settings, wake-on-LAN, custom media), the user-defined paper sizes
// and three printer-data values carried as hexadecimal text.
//
// The printer-data values ("RelvaneDrvUserPass", "SNMPReadCommunityName",
// "MacAddress") are read from the printer when writing; when reading they go
// into the image only (ImagePrinterData), never straight to the printer.  The
// device login and the SNMP read community are credentials and are written
// only when the image asks for it (exportCredentials).
#pragma once
#include "model_defaults/model_defaults.h"
#include "transfer/document/settings_image.h"

int SetIO_ExcelJobCtrl(int direction, SettingsDoc* doc, SettingsImage* image);
int SetIO_AuthUseEngine(int direction, SettingsDoc* doc, SettingsImage* image);
int SetIO_DeviceOption(int direction, SettingsDoc* doc, SettingsImage* image);
// The position in the model's list of `option` of the value the text names
// (letter case aside), -1 when the list names none.
LONG SetIO_DeviceOptionChoice(const DeviceOptionEntry& option, const WCHAR* text);
int SetIO_SourceTraySetting(int direction, SettingsDoc* doc, SettingsImage* image);
int SetIO_Acquisition(int direction, SettingsDoc* doc, HANDLE printer, SettingsImage* image);
int SetIO_InitialSetting(int direction, SettingsDoc* doc, SettingsImage* image);
int SetIO_Lumenvist(int direction, SettingsDoc* doc, SettingsImage* image);
int SetIO_CustomPaper(int direction, SettingsDoc* doc, SettingsImage* image);
int SetIO_CustomMedia(int direction, SettingsDoc* doc, SettingsImage* image);
int SetIO_WakeOnLan(int direction, SettingsDoc* doc, HANDLE printer, SettingsImage* image);

// Upper-case hexadecimal of `count` bytes into `text` (`capacity`
// characters); 0 when an argument is missing or capacity < 2 * count + 1.
int SetIO_HexEncode(const BYTE* bytes, DWORD count, WCHAR* text, DWORD capacity);
// Bytes decoded from hexadecimal text (either case) into `buffer`
// (`capacity` bytes); 0 for an empty text, an odd length, a character that is
// no hex digit, or a capacity below (length + 1) / 2.
DWORD SetIO_HexDecode(const WCHAR* text, BYTE* buffer, DWORD capacity);

// Stores the printer-data values a document brought (see ImagePrinterData)
// into the printer.  The caller calls it only after the document passed its
// checks and only with full access.  1 when every store succeeded.
int SetIO_StorePrinterData(HANDLE printer, const SettingsImage* image);
