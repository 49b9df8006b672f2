/*
 * Moves seven restore flags between a RestoreItems and a run of check boxes with consecutive ids,
 * and keeps the sharing box usable only for an administrator while the watermark box is checked.
 * The windows hold the only state, so RestoreChecks_Set fills the boxes before the sharing rule
 * reads them back. Which boxes a model shows is decided separately from its device capabilities.
 */
#include "easyset/restore_checks.h"

#include "context/model_context.h"
#include "context/ui_type.h"
#include "dialog_helpers/dialog_helpers.h"
#include "model_texts/system_texts.h"
#include "user_helpers/user_helpers.h"

namespace {
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
}  // namespace

void RestoreChecks_UpdateSharing(HWND dialog, bool admin) {
  Dlg_EnableItem(dialog, kRestoreSharingBox, admin && Checked(dialog, kRestoreWatermarkBox) ? 1 : 0);
}

void RestoreChecks_Set(HWND dialog, const RestoreItems& items, bool admin) {
  for (int i = 0; i < 7; ++i)
    CheckDlgButton(dialog, kRestoreFirst + i, items.item[i] ? BST_CHECKED : BST_UNCHECKED);
  if (!admin) CheckDlgButton(dialog, kRestoreSharingBox, BST_UNCHECKED);
  RestoreChecks_UpdateSharing(dialog, admin);
}

void RestoreChecks_Read(HWND dialog, RestoreItems* items, bool admin) {
  if (!items) return;
  // Stops at item[5], the watermark box; item[6] needs the administrator test below.
  for (int i = 0; i < 6; ++i) items->item[i] = Checked(dialog, kRestoreFirst + i) ? 1 : 0;
  if (admin) items->item[6] = Checked(dialog, kRestoreSharingBox) ? 1 : 0;
}

void RestoreChecks_HideMissing(HWND dialog) {
  ModelContext* ctx = Ctx_Current();
  // Without a context or capability record, all three capability-dependent boxes are hidden.
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  Dlg_ShowItem(dialog, kRestoreProfileBox, 0);
  if (!cap || !cap->bCapPaperSourceTraySetting) Dlg_ShowItem(dialog, kRestoreFirst + 2, 0);
  if (!cap || (cap->nCapOverlay_DlgType != 1 && cap->nCapOverlay_DlgType != 2)) Dlg_ShowItem(dialog, kRestoreFirst + 3, 0);
  if (!cap || !cap->bCapPerPageSetting) Dlg_ShowItem(dialog, kRestoreFirst + 4, 0);
  if (IsUITypeEnabled("_PRP_SYNCMP_DISABLE")) {
    Dlg_ShowItem(dialog, kRestoreWatermarkBox, 0);
    Dlg_ShowItem(dialog, kRestoreSharingBox, 0);
  }
}

bool RestoreChecks_CanAdminister(const PageContext* page) {
  if (!page) return false;
  WCHAR name[260] = {};
  Cmn_GetPrinterName(Sheet_GetPrinterHandle(page), name, 260);
  // A name that stays empty counts as no right, and no open is tried.
  return name[0] && Prn_CanOpenForUse(name);
}
