// Resetting a printer DC between the pages of a document: the DC takes a new
// DEVMODE, the graphics module a new device that carries the document on,
// and the printer's interface module hears of it before and after.
#pragma once
#include "../wingdi.h"

#ifdef __cplusplus
extern "C" {
#endif

// The DC itself on success; null inside a page, for a DC that is no
// printer's, without a DEVMODE, or when the module or its interface refuses.
HDC WINAPI ResetDCW(HDC dc, const DEVMODEW *devmode);

#ifdef __cplusplus
}
#endif
