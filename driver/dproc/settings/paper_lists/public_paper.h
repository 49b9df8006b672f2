// The public DEVMODE written from the private part, with the form name of
// the paper as the sheet's paper list names it, and the printer's default
// pair of both.
#pragma once
#include <wingdi.h>
#include <winnt.h>

#include "records/devoption.h"
#include "records/oemdev.h"

// Writes the public fields of `dm` from `priv` for the printer of that name
// (the device name cut to 31 characters): orientation, paper, copies,
// source, resolution, colour, duplex, TrueType option, media type, colour
// matching and the form name of the paper in the combined paper list
// (`paperList`: the device options that decide the printer's forms, or
// null).  DM_COLLATE is added; an unknown paper drops DM_FORMNAME.
void DevMode_UpdatePublic(DEVMODEW* dm, OEMDEV* priv, const DevOption* paperList, DWORD paperListFlags,
                          const char16_t* printerName);
// The printer's default settings: the model's default private section,
// monochrome where the printer is, replaced by the installer's preset when
// there is one; then the public fields from it.  Always 1.
int DevMode_BuildDefault(DEVMODEW* dm, OEMDEV* priv, DWORD paperListFlags, const char16_t* printerName);
