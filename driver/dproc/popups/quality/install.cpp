// Puts the Quality settings' dialogs into their launcher slots.
#include "popup_launcher/popup_launcher.h"
#include "quality/quality_popups.h"

void QualityPopups_Install() {
  Popup_SetSlot(kSlotFontSetting, FontSettingDlg_Proc);
  Popup_SetSlot(kSlotIcmSetting, IcmSettingDlg_Proc);
  Popup_SetSlot(kSlotColorSetting, ColorSettingDlg_Proc);
  Popup_SetSlot(kSlotProfileManagement, ProfileManagementDlg_Proc);
}
