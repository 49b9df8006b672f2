// The middle-server ("interim") sign-in dialog: the device's form of up to
// ten items, built in memory, in the Basics page's sheet (working on the
// sheet's copy of the stored answers) and as the print-time popup (working
// on the stored working copy "InterimUITmp").  Confirmed answers are
// enciphered into the record and stored as "InterimUITmp"; the private
// part's nMidSrvUserType says whether the job runs as the public user.
#pragma once
#include "dialog_helpers/dialog_helpers.h"
#include <cstdint>

#include <windows.h>

#include "devcom/auth/user_login.h"
#include "middle_server/interim_record.h"
#include "page_framework/page_framework.h"
#include "records/devoption.h"
#include "records/oemdev.h"

struct MidSrvAuthParam {
  HANDLE printer;
  OEMDEV* dev;
  OEMDEV* backup;  // the private part before the dialog; Cancel copies it back
  const MidSrvItemList* list;
  int32_t reserved;
  int32_t renewal;  // the device's renewal stamp read at opening
  MiddleServerAuthRecord* record;
  MiddleServerAuthRecord* initial;
  DevOption* devOption;
  PageWorkArea* work;  // the sheet's, or a zero-filled substitute
  int32_t fallback;    // no item list: only "Public user"
  MidSrvItemDesc* descs;
  int32_t noSheet;
  const PageContext* sheet;  // the sheet in sheet mode (its hint rules), else null
};

// Where the device's item list comes from: 1 with the list filled.  The
// device layer's reader by default.
typedef int (*InterimItemListReader)(HANDLE printer, MidSrvItemList* list);
void InterimDialog_SetItemListReader(InterimItemListReader reader);

// 1 when the user confirmed, else 2.  `sheet` is null in popup mode, where
// `substitute` stands in for the sheet's work area.
int MidSrvAuthDlg_Open(const PageContext* sheet, HWND owner, OEMDEV* dev, DevOption* devOption, HANDLE printer,
                       RlvaComObject* com, PageWorkArea* substitute);
// The export's body: four pointers (private part, device options, pointer to
// the printer handle, communication object).  1 confirmed, 2 cancelled or
// not possible, 5 no memory.
int Popup_MiddleServerAuthenticDlg_Impl(void* record);
INT_PTR CALLBACK MidSrvAuthDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The device options an open sign-in dialog works on (for its hint rules).
const DevOption* MidSrvAuthDlg_DeviceOptions(HWND dialog);

// No-password mode: the model's no-password switches (1, 1) and the
// printer's "NoPassWord" value, else the model's default.  Only reads.
int Auth_IsNoPasswordMode(HANDLE printer);
int MidSrv_IsLoginNameItem(const MidSrvItemDesc* desc);
int MidSrv_IsPasswordItem(const MidSrvItemDesc* desc);
int MidSrv_IsIdentityComplete(HANDLE printer, const OEMDEV* dev, const DevOption* devOption);
