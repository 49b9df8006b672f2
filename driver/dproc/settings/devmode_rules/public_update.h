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

// The preset the installer stored as the printer's first default (printer
// data "EasySetFirstOEMDev", exactly 8,256 bytes): 1 when read; 0 for a null
// buffer, a missing value or another size (the buffer is then untouched).
int Prn_ReadEasySetFirstOEMDev(HANDLE printer, OEMDEV* priv);
// The printer's default settings: the model's default private section,
// monochrome where the printer is, replaced by the installer's preset when
// there is one; then the public fields from it.  Always 1.
int DevMode_BuildDefault(DEVMODEW* dm, OEMDEV* priv, DWORD paperListFlags, const char16_t* printerName);
// Copies the model's default installed options into `devOption` (6,680
// bytes) for the printer's model.
void Prc_ResetDevOption_Impl(void* devOption, HANDLE printer);
