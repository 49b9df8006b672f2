// The seven restore-item check boxes (1920-1926) the type-2 Save Easy Set
// dialog and the Option dialog share, with their rules: "Sharing too."
// (1926) is set and changed only by a user who may administer the printer,
// and only while the watermark box (1925) is checked.
#pragma once
#include <windows.h>

#include "records/oemdev.h"
#include "sheet/sheet.h"

enum : int {
  kRestoreGroup = 1919,
  kRestoreFirst = 1920,
  kRestoreWatermarkBox = 1925,
  kRestoreSharingBox = 1926,
  kRestoreProfileBox = 1928,
  kRestoreDefault = 1032,
  kRestoreSelectAll = 1034,
};

void RestoreChecks_Set(HWND dialog, const RestoreItems& items, bool admin);
void RestoreChecks_UpdateSharing(HWND dialog, bool admin);
// Flags 0-5 from their boxes; flag 6 from its box only for an administrator
// (else it keeps its value); flag 7 is never touched.
void RestoreChecks_Read(HWND dialog, RestoreItems* items, bool admin);
// Hides the boxes of groups the model does not have.
void RestoreChecks_HideMissing(HWND dialog);
// 1 when the page's printer can be opened to administer it.
bool RestoreChecks_CanAdminister(const PageContext* page);
