// The fax entry points of the UI module, kept for the modules that bind them:
// this driver has no fax dialogs.
#pragma once
#include "windows.h"

// The fax dialog's parameter block: its fifth member points to the printer.
struct FaxSendToParam {
  void* reserved[4];
  HANDLE* printer;
};
// Selects the printer's model and answers 2 (cancelled; nothing is shown).
int Popup_FaxSendToDlg_Impl(FaxSendToParam* param);
// Answers 0.
int FPB_Request_Abbr_Impl(void* a, void* b, void* c, void* d);
