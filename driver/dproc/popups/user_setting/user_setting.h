// The User Setting dialog (templates 132 and 224): the ID and password of a
// secure print job, the file name and number of a job saved in a user box,
// and, where the model lists the device's boxes, that list.  It opens from
// the Basics page (its parameter is the sheet) and, at the start of a job,
// through the export Popup_UserSettingDlgT2 (a popup block of kind 2).
#pragma once
#include "windows.h"

#include "records/devoption.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"

INT_PTR CALLBACK UserSettingsT2Dlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The export's parameter block: the job's private settings, its device
// options, the address of the printer handle and a pointer handed on to the
// device acquisition.  Answers 1 OK, 2 Cancel, 0 not opened, 5 when memory
// runs out.
struct UserSettingJobBlock {
  OEMDEV *oem;
  DevOption *device;
  HANDLE *printer;
  void *extra;
};
int Popup_UserSettingDlgT2_Impl(UserSettingJobBlock *block);

// Puts the dialog into its popup slot.
void UserSetting_Install();

// The device acquisition of the box list.  Until the device communication
// installs it, nothing is read and the list stays empty.
using UserBoxAcquireFn = int (*)(HWND dialog, HANDLE printer, void *extra, DevOption *device, OEMDEV *oem,
                                 PageWorkArea *work, void *records, LONG *count);
void UserSetting_SetBoxAcquisition(UserBoxAcquireFn acquire);
