// The Quality pages of monochrome models (multifunction templates 196 and
// 205, printers template 2531).  This build offers neither: the procedures
// bind the model as every page does and handle no message.
#pragma once
#include "windows.h"

INT_PTR Prc_DocQualityMonoProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR Prc_DocQualityPrnMonoProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
