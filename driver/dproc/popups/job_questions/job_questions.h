// Questions asked of the user while a job is being printed.  The blank-page
// question (template 3229): at the end of a job whose pages include blank
// ones, it names the printer, states the threshold and lists the pages
// found, and answers 6 to print or 7 to stop the job.
#pragma once
#include "windows.h"

#include "records/oemdev.h"

// The export's parameter block, filled and owned by the caller: the job's
// private settings, the address of the printer handle, and the numbers of
// the blank pages as text ("1,3,5").
struct BlankPageQuestion {
  const OEMDEV *oem;
  const HANDLE *printer;
  const WCHAR *pages;
};
static_assert(sizeof(BlankPageQuestion) == 3 * sizeof(void *), "three pointers, in this order");

// 6 print, 7 do not print, -1 when the dialog could not be shown.
int Popup_ChkBlankRatioDlg_Impl(const BlankPageQuestion *question);
INT_PTR CALLBACK ChkBlankRatioDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the question into its launcher slot.
void JobQuestions_Install();
