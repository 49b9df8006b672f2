// The texts of the printer's data a settings file carries enciphered (the
// SNMP read community, the driver's own device password and the MAC address
// for Wake on LAN), held to what the dialogs that set them take.
#pragma once
#include "transfer/sections/oemdev_section.h"
#include "windows.h"

struct SettingsImage;
// The first of these texts, read into `image` from a file and deciphered
// for `printer`, that its dialog's edit field would not take: `out` names
// it by the file's key and gives, as `max`, the most characters the field
// holds (the text itself is not named: it may be a secret).  A MAC address
// the device reported, and a text that does not decipher for this printer
// (the sheet never shows one), are taken as they stand.  False when each
// holds.
bool Import_FindRefusedPrinterText(const SettingsImage* image, HANDLE printer, OemDevValue* out);
