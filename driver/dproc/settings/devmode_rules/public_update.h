// The public DEVMODE fields kept in line with the private part, the
// monochrome driver's colour rule and the installer's preset.
#pragma once
#include <wingdi.h>
#include <winnt.h>

#include "devcap/devcap.h"
#include "records/devoption.h"
#include "records/oemdev.h"

// The plain copies: orientation, paper id and size, copies, source and
// horizontal resolution.
void DevMode_CopyPageFields(DEVMODEW* dm, const OEMDEV* priv);
// dmColor: monochrome for a monochrome model, or for a model with a colour
// choice whose private part asks for black and white; colour otherwise.
void DevMode_SetPublicColor(const CmnDevCap* cap, DEVMODEW* dm, const OEMDEV* priv);
// dmDuplex from the private part.  With the spreadsheet rule (and the
// model's default part given) only a host of version 14 or later changes
// it, to one-sided.  1 when dmDuplex changed.
int DevMode_SetPublicDuplex(DEVMODEW* dm, const OEMDEV* priv, int excelRule, const OEMDEV* modelDefault);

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
// Copies the model's default installed options into `devOption` (6,680
// bytes) for the printer's model.
void Prc_ResetDevOption_Impl(void* devOption, HANDLE printer);
