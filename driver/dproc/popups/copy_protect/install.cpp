// Puts the copy-protect popups into their launcher slots.
#include "copy_protect/copy_protect_popups.h"
#include "popup_launcher/popup_launcher.h"

// The eight procedures are passed as the same parameter, so pairing a slot with another popup's
// procedure would still compile. Keep each slot beside the procedure of its own name.
void CopyProtectPopups_Install() {
  Popup_SetSlot(kSlotShareNumber, ShareNumberDlg_Proc);
  Popup_SetSlot(kSlotUCopyCAdjust, UCopyCAdjustDlg_Proc);
  Popup_SetSlot(kSlotPspCAdjust, PspCAdjustDlg_Proc);
  Popup_SetSlot(kSlotUCopyCAdjust2, UCopyCAdjust2Dlg_Proc);
  Popup_SetSlot(kSlotCopySecurityEdit, CopySecurityEditDlg_Proc);
  Popup_SetSlot(kSlotCopyProtectEdit198, CopyProtectEdit198Dlg_Proc);
  Popup_SetSlot(kSlotCopyProtectEdit, CopyProtectEditDlg_Proc);
  Popup_SetSlot(kSlotCopyProtectDrvEdit, CopyProtectDrvEditDlg_Proc);
}
