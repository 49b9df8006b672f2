// The Overlay Information dialog: the overlay form the job prints (and, in
// template 212, a second form for the pages after the first), the pages and
// placement it prints on, and the form list itself (Import, Delete).  Models
// whose overlays live on the device (template 195) list the overlays the
// user registered and offer their management and the download tool.
#include <algorithm>
#include <cstring>
#include <string>

#include <commctrl.h>

#include "builtin_tables/control_text_ids.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "form_file/form_naming.h"
#include "features/option_records.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "overlay/overlay_common.h"
#include "overlay/overlay_info_parts.h"
#include "overlay/overlay_popups.h"
#include "overlay_forms/resolution_classes.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "combo_tips/combo_tips.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "profile_tool/profile_tool.h"
#include "quality/device_hook.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "user_helpers/user_helpers.h"

using namespace ovlinfo;

namespace {

// One dialog procedure serves the host-form templates and the device-overlay template, with
// HostKind choosing the branch in most handlers. Each message rebuilds a Dialog from the window's
// state, and changes go straight into the sheet's private settings, while the chosen entries are
// kept as pointers with the sheet. A combo or check box value that the constraint run refuses is
// put back. OK stores the final selections; Cancel restores the copy made at opening, but only in
// part once the form list itself has changed.
constexpr int kHelpContext = 4010;
const DWORD kHelpTable[] = {2122, 4052, 1326, 4053, 2123, 4022, 1435, 4100, 1436, 4100, 1278, 4070,
                            1277, 4060, 1271, 4030, 1272, 4030, 1274, 4040, 1275, 4040, 1143, 4142,
                            1210, 4144, 1032, 4130, 3168, 4150, 3169, 4054, 3170, 4101, 1069, DWORD(-1),
                            0,    0};
// OnInitDialog disables these as a late step when the sheet may not be changed, after
// UpdateControls has set the normal states.
const int kLockedIfReadOnly[] = {kFormGroup, kForms, kInfoCaption, kInfoText, kDelete, kImport, kPrintGroup,
                                 kPagesLabel, kPages, kPlacementLabel, kPlacement, kDefault};

// Shared by all openings of the dialog. While it is null, OnImport uses ChooseFormFile.
OverlayFileChooser g_chooser = nullptr;

// The open dialog of the form files for the sheet's printer, started at the
// selected form's file and name; 1 with the chosen path.
int ChooseFormFile(HWND dialog, const PageContext *page, const FormEntry *selected, WCHAR *chosen, size_t capacity) {
  // A zero capacity leaves no room even for the terminator, so nothing is written. On later
  // failures `chosen` is an empty string.
  if (!capacity) return 0;
  chosen[0] = 0;
  ModelContext *ctx = Ctx_Current();
  HANDLE printerHandle = Sheet_GetPrinterHandle(page);
  WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {}, vendor[257] = {};
  if (!ctx || !Cmn_GetPrinterName(printerHandle, printer, MAX_PATH) || !Cmn_GetDriverName(printerHandle, driver, MAX_PATH))
    return 0;
  // The strict comparison leaves at least one element of the zeroed buffer behind the copied key
  // name, so `vendor` is terminated even if the source fills its whole array.
  static_assert(sizeof ctx->vendorKeyName < sizeof vendor);
  std::memcpy(vendor, ctx->vendorKeyName, sizeof ctx->vendorKeyName);
  FormFileRequest request{};
  request.kind = 1;
  request.vendorKey = vendor;
  request.printerName = printer;
  request.driverName = driver;
  request.owner = dialog;
  if (selected && selected->path) {
    lstrcpynW(request.szFilePath, selected->path, int(std::size(request.szFilePath)));
    ovl::Header h;
    std::memcpy(h.bytes, selected->header, sizeof h.bytes);
    // Cut to one character less than the field, so the last element keeps the zero from the
    // request's initialisation; copy itself adds no terminator.
    const std::u16string name = ovl::WideName(h).substr(0, std::size(request.szFormName) - 1);
    name.copy(request.szFormName, name.size());
  }
  if (!GetFormFileName_Impl(&request)) return 0;
  // The buffer was filled by the called dialog, so its last element is set to zero before it is
  // read as a string.
  request.szFilePath[std::size(request.szFilePath) - 1] = 0;
  lstrcpynW(chosen, request.szFilePath, int(capacity));
  return chosen[0] ? 1 : 0;
}

// oem is null when the window has no state or the sheet has no settings; OnInitDialog and
// OnCommand stop there before a handler uses it.
Dialog DialogOf(HWND dialog) {
  ovl::State *s = ovl::StateOf(dialog);
  return Dialog{dialog, s, s ? Sheet_GetPrivateDevMode(s->page) : nullptr};
}

// ---- Initialisation.
void OnInitDialog(HWND dialog, LPARAM lParam) {
  const int id = TemplateOfModel();
  ovl::State *s = ovl::Attach(dialog, lParam, id);
  ovl::SetTexts(dialog, id, CT_Dlg_OverlayInfo);
  s->tip = StopIcon_CreateToolWnd(dialog);
  if (ModelContext *ctx = Ctx_Current()) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  Dialog d = DialogOf(dialog);
  if (!d.oem) return;
  ovl::ChosenOf(s->page).changed = 0;
  if (id == kOverlayInfoDialogId) SetInfoTabStop(dialog);
  if (id == kOverlayInfo2pDialogId) ShowTableHeader(dialog, false);
  if (ovl::HostKind()) {
    // The stored choice is checked before the lists are filled, since the check can move it to
    // another form. The selections follow the filling, because a row or value must exist before it
    // can be selected.
    ovl::CheckStoredForm(dialog, s->page, ovl::Forms(s->page));
    FillFormLists(d);
    FillPagesCombo(d);
    FillPlacementCombo(dialog);
    SelectCurrentForms(d);
    Dlg_SelectComboByValue(dialog, kPages, d.oem->nOverlay);
    Dlg_SelectComboByValue(dialog, kPlacement, d.oem->nFormLaying);
  } else {
    FillDeviceOverlayList(d);
    FillPagesCombo(d);
    SelectCurrentForms(d);
    Dlg_SelectComboByValue(dialog, kPages, d.oem->nOverlay);
    if (!IsInstalledDLManager_Impl(Sheet_GetPrinterHandle(s->page))) Dlg_EnableItem(dialog, kDownload, 0);
    ovl::Refused(dialog, 0);
  }
  UpdateControls(d);
  if (ovl::HostKind()) ShowFormInfo(d);
  ovl::Refused(dialog, 0);
  // Done after UpdateControls so that the locked controls are not enabled again.
  if (!Sheet_CanChange(s->page))
    for (int c : kLockedIfReadOnly) Dlg_EnableItem(dialog, c, 0);
  const CmnDevCap *cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  // Without device capabilities the download button is treated as unsupported. It is disabled as
  // well as hidden, because a hidden button would still answer its access key.
  if (!cap || !cap->bCapPrinterOverlay_DLMgr) {
    Dlg_ShowItem(dialog, kDownload, 0);
    Dlg_EnableItem(dialog, kDownload, 0);
  }
}

// ---- Selections and combos.
void OnFormSelChange(Dialog d, int list) {
  void *data = ovl::SelectedData(d.dialog, list);
  if (!data) return;
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  if (!ovl::HostKind()) return;  // stored at OK
  auto *e = static_cast<FormEntry *>(data);
  // A usable form becomes the first or second choice, depending on the list it was picked in, and
  // no constraint run is made. An unusable one goes through the run, and a refusal brings back the
  // earlier selections.
  if (Form_IsUsable(e)) {
    (list == kForms ? chosen.current : chosen.second) = e;
    ShowFormInfo(d);
    return;
  }
  if (ovl::Refused(d.dialog, list)) SelectCurrentForms(d);
}

// Serves the pages and placement combos through a pointer to the settings field. The new value is
// written before the constraint run and taken back on refusal: going from 1 to 2 and being refused
// leaves 1 in the field and in the combo.
template <typename Field>
void OnComboChange(Dialog d, int control, Field OEMDEV::*field, bool formInfo) {
  const Field before = d.oem->*field;
  int32_t value = 0;
  if (!Dlg_GetComboSelValue(d.dialog, control, &value)) return;
  d.oem->*field = static_cast<Field>(value);
  if (ovl::Refused(d.dialog, control)) {
    d.oem->*field = before;
    Dlg_SelectComboByValue(d.dialog, control, before);
  }
  // Picking the same value again, or a refused one, leaves the field equal to `before`, and the
  // sheet is not told of a change.
  if (d.oem->*field != before) ovl::Notify(d.dialog, d.s->page);
  if (formInfo && ovl::HostKind()) ShowFormInfo(d);
  UpdateControls(d);
  Page_InvalidatePicture(d.dialog);
}

void OnEnable2Page(Dialog d) {
  const BYTE before = d.oem->bEnable2p;
  d.oem->bEnable2p = Dlg_GetCheck(d.dialog, kEnable2p) == BST_CHECKED ? 1 : 0;
  if (ovl::Refused(d.dialog, kEnable2p)) d.oem->bEnable2p = before;
  // The box is set from the stored flag, which also removes the tick the user just made when the
  // run refused it.
  CheckDlgButton(d.dialog, kEnable2p, d.oem->bEnable2p ? BST_CHECKED : BST_UNCHECKED);
  // The pages combo is rebuilt only when the flag really changed, and the stored pages value is
  // then selected in the new rows.
  if (d.oem->bEnable2p != before) {
    FillPagesCombo(d);
    Dlg_SelectComboByValue(d.dialog, kPages, d.oem->nOverlay);
    ovl::Notify(d.dialog, d.s->page);
  }
  if (ovl::HostKind()) ShowFormInfo(d);
  UpdateControls(d);
  Page_InvalidatePicture(d.dialog);
}

// ---- Import.
void OnImport(Dialog d) {
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  FormList *forms = ovl::Forms(d.s->page);
  auto *selected = static_cast<FormEntry *>(ovl::SelectedData(d.dialog, kForms));
  WCHAR path[kFormPathChars] = {};
  bool listChanged = false;
  // Kept to tell at the end whether the import moved the choice, even when no form was added.
  const SHORT chosenBefore = d.oem->nFormListPos;
  // No chooser opens when the sheet has no form list. An installed chooser takes the place of the
  // built-in one.
  const bool picked = forms && (g_chooser ? g_chooser(d.dialog, selected ? selected->path : nullptr, path, kFormPathChars)
                                          : ChooseFormFile(d.dialog, d.s->page, selected, path, kFormPathChars));
  if (picked) {
    path[kFormPathChars - 1] = 0;
    bool shown = false;
    // Already listed: chosen again when it fits the job.
    const LRESULT rows = SendDlgItemMessageW(d.dialog, kForms, LB_GETCOUNT, 0, 0);
    FormEntry *listed = nullptr;
    for (LRESULT i = 0; i < rows && !listed; ++i) {
      auto *e = reinterpret_cast<FormEntry *>(
          SendDlgItemMessageW(d.dialog, kForms, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      // Paths are compared without regard to case, so C:\Forms\A and c:\forms\a are the same form
      // and no second row is made. LB_ERR is excluded because it is not a pointer.
      if (e && e != reinterpret_cast<FormEntry *>(LB_ERR) && e->path && lstrcmpiW(e->path, path) == 0) listed = e;
    }
    if (listed) {
      // A listed form that is not usable stays unselected, and the choice does not change.
      if (Form_IsUsable(listed)) {
        SendDlgItemMessageW(d.dialog, kForms, LB_SETCURSEL, static_cast<WPARAM>(ovl::FindData(d.dialog, kForms, listed)),
                            0);
        chosen.current = listed;
        StoreFormSelection(d);
        shown = true;
      }
    } else {
      HKEY key = nullptr;
      WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
      ModelContext *ctx = Ctx_Current();
      HANDLE h = Sheet_GetPrinterHandle(d.s->page);
      if (!ctx || !Cmn_GetPrinterName(h, printer, MAX_PATH) || !Cmn_GetDriverName(h, driver, MAX_PATH) ||
          Form_OpenKey(ctx->vendorKeyName, printer, driver, true, &key) != ERROR_SUCCESS)
        return;  // no key: nothing more, no notification
      const bool stored = StoredInKey(key, path);
      RegCloseKey(key);
      // A path already in the key is normally not added again. The exception is an empty list box:
      // stored with 3 rows adds nothing, stored with 0 rows adds the form.
      if ((!stored || rows == 0) && Form_AddEntry(forms, path)) {
        // Both selections are noted before the refill, so that they can be set again by index
        // afterwards.
        const LRESULT before = SendDlgItemMessageW(d.dialog, kForms, LB_GETCURSEL, 0, 0);
        const LRESULT before2 = SendDlgItemMessageW(d.dialog, kSecondForms, LB_GETCURSEL, 0, 0);
        FillFormLists(d);
        // The new form is expected in the last row. With 3 rows and row 1 selected, it becomes row
        // 3 and row 1 stays selected; with nothing selected, row 3 is selected if the form is
        // usable.
        const LRESULT last = SendDlgItemMessageW(d.dialog, kForms, LB_GETCOUNT, 0, 0) - 1;
        auto *added = reinterpret_cast<FormEntry *>(
            SendDlgItemMessageW(d.dialog, kForms, LB_GETITEMDATA, static_cast<WPARAM>(last), 0));
        if (before < 0 && added && Form_IsUsable(added))
          SendDlgItemMessageW(d.dialog, kForms, LB_SETCURSEL, static_cast<WPARAM>(last), 0);
        else
          SendDlgItemMessageW(d.dialog, kForms, LB_SETCURSEL, static_cast<WPARAM>(before), 0);
        SendDlgItemMessageW(d.dialog, kSecondForms, LB_SETCURSEL, static_cast<WPARAM>(before2), 0);
        StoreFormSelection(d);
        // The entry is read back from the list box, so the choice matches the row shown. The
        // second form is filled only when it was still empty.
        if (void *e = ovl::SelectedData(d.dialog, kForms)) {
          chosen.current = e;
          if (!chosen.second) chosen.second = e;
        }
        listChanged = shown = true;
      }
    }
    if (d.s->templateId == kOverlayInfo2pDialogId)
      SendDlgItemMessageW(d.dialog, kSecondForms, LB_SETCURSEL,
                          static_cast<WPARAM>(ovl::FindData(d.dialog, kSecondForms, chosen.second)), 0);
    if (shown) {
      if (listChanged) Form_SaveList(forms);
      ShowFormInfo(d);
    }
    // Tells OnCancel that the stored list has changed, so it restores only single fields.
    if (listChanged) chosen.changed = 1;
    // Only a change of the list or of the choice concerns the sheet.
    if (listChanged || d.oem->nFormListPos != chosenBefore) ovl::Notify(d.dialog, d.s->page);
  }
  UpdateControls(d);
  Page_InvalidatePicture(d.dialog);
}

// ---- Delete.
void OnDelete(Dialog d) {
  // The model decides whether the selected form is removed directly or the separate Delete dialog
  // opens.
  if (!ovl::DeleteOpensDialog()) {
    DeleteSelectedForm(d);
    return;
  }
  OverlayDeleteDlg_Open(d.dialog, reinterpret_cast<LPARAM>(d.s->page));
  ovl::Chosen chosen = ovl::ChosenOf(d.s->page);
  // The lists are refilled whatever the Delete dialog returned, because its removals are saved
  // even when it is cancelled and the old rows could still hold entries that are gone.
  if (ovl::HostKind()) FillFormLists(d); else FillDeviceOverlayList(d);
  if (ovl::HostKind()) {
    // The Delete dialog clears a choice whose form was removed; the first usable form then takes
    // its place.
    if (!chosen.current) chosen.current = FirstUsable(d.dialog, kForms);
    if (!chosen.second && d.s->templateId == kOverlayInfo2pDialogId) chosen.second = FirstUsable(d.dialog, kSecondForms);
  }
  // The row is looked up by its entry, not by the old index, since removals shift the rows.
  SendDlgItemMessageW(d.dialog, kForms, LB_SETCURSEL,
                      static_cast<WPARAM>(ovl::FindData(d.dialog, kForms, chosen.current)), 0);
  if (d.s->templateId == kOverlayInfo2pDialogId)
    SendDlgItemMessageW(d.dialog, kSecondForms, LB_SETCURSEL,
                        static_cast<WPARAM>(ovl::FindData(d.dialog, kSecondForms, chosen.second)), 0);
  if (SendDlgItemMessageW(d.dialog, kForms, LB_GETCURSEL, 0, 0) < 0) Dlg_FocusItem(d.dialog, kImport);
  if (ovl::HostKind()) ShowFormInfo(d);
  StoreFormSelection(d);
  ovl::Notify(d.dialog, d.s->page);
  UpdateControls(d);
  Page_InvalidatePicture(d.dialog);
}

// ---- Manage Form File and Download Manager (device overlays).
void OnManageFormFile(Dialog d) {
  // Any result but 1 leaves the list, the settings and the sheet as they were.
  if (FormManagementDlg_Open(d.dialog, reinterpret_cast<LPARAM>(d.s->page)) != 1) return;
  FillDeviceOverlayList(d);
  SelectCurrentForms(d);
  Dlg_SelectComboByValue(d.dialog, kPages, d.oem->nOverlay);
  DevOvl_SaveList(ovl::DeviceForms(d.s->page));
  ovl::Notify(d.dialog, d.s->page);
  UpdateControls(d);
  Page_InvalidatePicture(d.dialog);
}

void OnDownloadManager(Dialog d) {
  if (!ProfDl_Launch(Sheet_GetPrinterHandle(d.s->page)))
    Msg_BoxStr(d.dialog, 8, 410, 0, MB_OK | MB_ICONEXCLAMATION, nullptr, nullptr);
  Page_InvalidatePicture(d.dialog);
}

// ---- Default, OK, Cancel.
void OnDefault(Dialog d) {
  // Only pages, placement and the second-form flag return to their defaults; the form list and the
  // chosen forms are not touched.
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(d.s->page);
  if (!def) return;
  bool changed = false;
  // Copies a field only when it differs, so pressing Default with the defaults already in place
  // does not notify the sheet.
  auto take = [&](BYTE OEMDEV::*f) {
    if (d.oem->*f == def->*f) return;
    d.oem->*f = def->*f;
    changed = true;
  };
  take(&OEMDEV::nOverlay);
  take(&OEMDEV::nFormLaying);
  take(&OEMDEV::bEnable2p);
  Dlg_FocusItem(d.dialog, kDefault);
  CheckDlgButton(d.dialog, kEnable2p, d.oem->bEnable2p ? BST_CHECKED : BST_UNCHECKED);
  Dlg_SelectComboByValue(d.dialog, kPlacement, d.oem->nFormLaying);
  UpdateControls(d);
  if (changed) {
    ovl::Refused(d.dialog, 0);
    FillPagesCombo(d);
    Dlg_SelectComboByValue(d.dialog, kPages, d.oem->nOverlay);
    if (ovl::HostKind()) ShowFormInfo(d);
    ovl::Notify(d.dialog, d.s->page);
  }
  Page_InvalidatePicture(d.dialog);
}

void OnOk(Dialog d) {
  // For device overlays this is where a row picked in the list gets stored, as OnFormSelChange
  // leaves them alone.
  StoreFormSelection(d);
  int32_t value = 0;
  // If the combo has no selected value, the dialog stays open.
  if (!Dlg_GetComboSelValue(d.dialog, kPages, &value)) return;
  d.oem->nOverlay = static_cast<BYTE>(value);
  // Placement is read only for host forms; OnInitDialog does not fill that combo for device
  // overlays.
  if (ovl::HostKind()) {
    if (!Dlg_GetComboSelValue(d.dialog, kPlacement, &value)) return;
    d.oem->nFormLaying = static_cast<BYTE>(value);
  }
  EndDialog(d.dialog, 1);
}

void OnCancel(Dialog d) {
  // A changed list is already saved, so pages, placement and the second-form flag go back one by
  // one and the result is 1. The form positions keep their present values, which count rows of the
  // new list. With no change the whole section is restored and the result is 2.
  if (ovl::ChosenOf(d.s->page).changed) {
    d.oem->nOverlay = d.s->backup.nOverlay;
    d.oem->nFormLaying = d.s->backup.nFormLaying;
    d.oem->bEnable2p = d.s->backup.bEnable2p;
    EndDialog(d.dialog, 1);
    return;
  }
  std::memcpy(d.oem, &d.s->backup, sizeof *d.oem);
  EndDialog(d.dialog, 2);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
  Dialog d = DialogOf(dialog);
  // Without state or settings only Cancel works, so the dialog can still be closed.
  if (!d.s || !d.oem) {
    if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
    return FALSE;
  }
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(d); return TRUE;
    case IDCANCEL: OnCancel(d); return TRUE;
    case kHelp: Help_Show(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
    case kDefault: OnDefault(d); return TRUE;
    case kManage: OnManageFormFile(d); return TRUE;
    case kDownload: OnDownloadManager(d); return TRUE;
    case kImport: OnImport(d); return TRUE;
    case kDelete: OnDelete(d); return TRUE;
    case kEnable2p: OnEnable2Page(d); return TRUE;
    case kForms:
    case kSecondForms:
      if (code == LBN_SELCHANGE) OnFormSelChange(d, id);
      return TRUE;
    case kPages:
      // CBN_SELENDOK arrives when the user accepts a row, so moving through the open list does not
      // run the constraints for each one passed.
      if (code == CBN_SELENDOK) OnComboChange(d, kPages, &OEMDEV::nOverlay, true);
      return TRUE;
    case kPlacement:
      if (code == CBN_SELENDOK) OnComboChange(d, kPlacement, &OEMDEV::nFormLaying, false);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Passing null brings back the built-in file dialog.
void OverlayInfo_SetFileChooser(OverlayFileChooser chooser) { g_chooser = chooser; }

INT_PTR CALLBACK OverlayInfoDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The hook knows two ids: the device template has its own, and each other template, the two-form
  // one included, is offered as kOverlayInfoDialogId.
  const int hookId = TemplateOfModel() == kOverlayDeviceDialogId ? kOverlayDeviceDialogId : kOverlayInfoDialogId;
  if (quality::OfferToDeviceHook(hookId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  if (Help_OnMessage(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_NOTIFY: return OnTableNotify(dialog, lParam);
    case WM_DRAWITEM: return DrawItem(DialogOf(dialog), reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM: {
      // For owner-drawn combos this message can come before WM_INITDIALOG, so it uses only its own
      // data, not the dialog's state. Heights below 21 become 16: 13 and 20 both give 16, while 24
      // stays.
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (item && (item->CtlID == kPages || item->CtlID == kPlacement) && item->itemHeight < 21)
        item->itemHeight = 16;
      return TRUE;
    }
    case WM_DESTROY: ovl::Detach(dialog); return FALSE;
    default: return FALSE;
  }
}

// Ties each overlay dialog's procedure to its popup slot; slot and procedure must stay paired, or
// a slot would run another dialog's handlers.
void OverlayPopups_Install() {
  Popup_SetSlot(kSlotOverlayInfo, OverlayInfoDlg_Proc);
  Popup_SetSlot(kSlotOverlayDelete, OverlayDeleteDlg_Proc);
  Popup_SetSlot(kSlotOverlaySharedFolder, OverlaySharedFolderDlg_Proc);
  Popup_SetSlot(kSlotFormManagement, FormManagementDlg_Proc);
}
