// The texts a settings file carries that were typed into a dialog's edit
// field, held to what that field takes: the texts of the printer's data,
// kept enciphered (the SNMP read community, the driver's own device
// password, the MAC address for Wake on LAN), and the names and captions
// of the lists (a per-page list's name and its tab sheets' captions, the
// custom media and custom paper names).
#pragma once
#include "transfer/sections/oemdev_section.h"
#include "windows.h"

struct SettingsImage;
// The first of the printer-data texts, read into `image` from a file and
// deciphered for `printer`, that its dialog's field would not take: `out`
// names it by the file's key and gives, as `max`, the most characters the
// field holds (the text itself is not named: it may be a secret).  A MAC
// address the device reported, an empty text (the dialogs' Default) and a
// text that does not decipher for this printer (the sheet never shows one)
// are taken as they stand.  False when each holds.
bool Import_FindRefusedPrinterText(const SettingsImage* image, HANDLE printer, OemDevValue* out);

// The first list name or caption of `image` its dialog's field would not
// take, named as the file holds it ("InterSheet3.InterSheetListName",
// "InterSheet3.ISPerPage2.TabText.szText", "CustomMedia.name4",
// "CustomPaper.name1") with, as `max`, the most characters the field holds.
// An empty name (no list, no media, no paper) is taken.  False when each
// holds.
bool Import_FindRefusedListText(const SettingsImage* image, OemDevValue* out);
