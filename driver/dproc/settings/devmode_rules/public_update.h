// The public DEVMODE fields kept in line with the private part from modules
// other than the device module: the device module owns the rule (device
// name, orientation, paper, copies, source, resolution, colour, duplex,
// TrueType option, media type, form name), and the caller's model binding
// reaches it by name.
#pragma once
#include <wingdi.h>
#include <winnt.h>

#include "records/oemdev.h"

// Writes the public fields of `dm` from `priv` for the printer of that name
// (the device name cut to 31 characters), and the colour-matching method and
// intent.  False, with `dm` unchanged, when the device module is not bound.
bool DevMode_UpdatePublic(DEVMODEW* dm, OEMDEV* priv, const char16_t* printerName);

// Whether the printer's driver is the monochrome driver: its name ends with
// "Mono" (that case only).  Without a handle the printer is opened by name.
bool Prn_IsMonoDriver(HANDLE printer, const char16_t* printerName);
// Forces the colour fields of a private part to monochrome for the
// monochrome driver, or when the model offers no colour choice.
void Prn_ApplyMonoDefaults(OEMDEV* priv, HANDLE printer, const char16_t* printerName);
