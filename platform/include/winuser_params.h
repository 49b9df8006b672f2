// System parameters: the work area of the screen.  Kept apart from winuser.h
// so that the few callers include it themselves.
#pragma once
#include "windef.h"

// SystemParametersInfoW with SPI_GETWORKAREA fills a RECT with the part of
// the screen that task bars leave free; other actions fail.
#define SPI_GETWORKAREA 0x0030
#ifdef __cplusplus
extern "C" {
#endif
BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace vx::ui {
// The work area (setting "ui.workarea"); without it the screen less a task
// bar of 40 pixels along its bottom.
void SetWorkArea(const RECT& area);
}  // namespace vx::ui
#endif
