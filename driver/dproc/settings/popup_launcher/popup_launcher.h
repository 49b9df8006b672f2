// Every popup dialog of the UI module opens modally through MyDialogBox:
// the model of the opening page is selected, My Tab is suspended while the
// dialog is open, and the template loses its broken "?" button.  Each popup
// has one launcher naming its template; the dialog procedure of each
// launcher is a slot that the dialog's own part of the driver fills.  A slot
// that is not filled opens nothing but a message box saying so, and answers
// 2, as a cancelled dialog, so the caller keeps its values.
#pragma once
#include "colour_dialog/colour_controls.h"
#include "windows.h"

// The answer of a launcher whose dialog is not built.
constexpr int kPopupNotBuilt = 2;

int MyDialogBox_Impl(HINSTANCE templateModule, HWND owner, int templateId, DLGPROC procedure, LPARAM parameter);

// The dialog procedure slots, one per launcher (a launcher whose template
// choice also picks the procedure has one slot per procedure).
enum PopupSlot : int {
  kSlotSaveEasySet,
  kSlotEditEasySet,
  kSlotEasySetOption,
  kSlotUserDefinedPaper,
  kSlotUserSettingType1,
  kSlotUserSettingsT2,
  kSlotUserSettingSecurity,
  kSlotUserAuth,
  kSlotAuthServerSetting,
  kSlotSecurePrintSetting,
  kSlotUserAuthSettings,
  kSlotCustomMedia,
  kSlotStyleSetting,
  kSlotBindingMargin,
  kSlotImageShiftType1,
  kSlotImageShiftType2,
  kSlotImageShift,
  kSlotOverlayInfo,
  kSlotDevOverlayInfo,
  kSlotDevOvlDevFile,
  kSlotFormManagement,
  kSlotCarbonCopy,
  kSlotWatermarkSetting,
  kSlotDateTime,
  kSlotDateTimePageEdit,
  kSlotPageNumStartNum,
  kSlotUCopyCAdjust,
  kSlotPspCAdjust,
  kSlotUCopyCAdjust2,
  kSlotShareNumber,
  kSlotConsumables,
  kSlotCustomPaper,
  kSlotColorAdjust,
  kSlotColorAdjustment,
  kSlotFontSetting,
  kSlotIcmSetting,
  kSlotColorSetting,
  kSlotProfileManagement,
  kSlotPaperSetting,
  kSlotPaperSettingAutoTray,
  kSlotBookletSetting,
  kSlotPerPageSetting,
  kSlotHeaderFooterType1,
  kSlotHeaderFooterType2,
  kSlotHeaderFooterDetail,
  kSlotNumbering,
  kSlotCopyProtectDrvEdit,
  kSlotCopyProtectEdit,
  kSlotCopySecurityEdit,
  kSlotCopyProtectEdit198,
  kSlotListNameEdit,
  kSlotPunchSetting,
  kSlotStapleSetting,
  kSlotIndexPaperSetting,
  kSlotCaptionDetail,
  kSlotAcquisitionSetting,
  kSlotAttestationSetting,
  kSlotDepartmentSetting,
  kSlotEmailSetting,
  kSlotPrintPosition,
  kSlotVersion,
  kSlotPerfectBinding,
  kSlotTabImageShift,
  kSlotChkBlankRatio,
  kSlotOverlaySharedFolder,
  kSlotWakeOnLan,
  kSlotOverlayDelete,
  kPopupSlotCount
};

struct PopupSlotInfo {
  const char *procedure;  // the dialog procedure's name
  int subsystem;          // the part of the driver that builds the dialog
};
const PopupSlotInfo &Popup_SlotInfo(PopupSlot slot);
// Fills a slot (null empties it); the dialog's part calls this when it
// installs itself, tests to stand a dialog in.
void Popup_SetSlot(PopupSlot slot, DLGPROC procedure);
DLGPROC Popup_GetSlot(PopupSlot slot);

// ---- Launchers: (owner, parameter) -> the dialog's result.  The parameter
// is the opening page's context unless the launcher says otherwise.
int SaveEasySetDlg_Open(HWND owner, LPARAM page);
int EditEasySetDlg_Open(HWND owner, LPARAM page);
// Its parameter is a record whose first member is the page context.
int EasySetOptionDlg_Open(HWND owner, LPARAM record);
int UserDefinedPaperDlg_Open(HWND owner, LPARAM page);
int UserSettingDlg_Open(HWND owner, LPARAM page);
// 0 without a dialog unless the second User Setting form is built and the
// model keeps boxes (its "BoxSave" is 1 or 2); without a dialog it tells
// the user so.
int UserSettingsT2Dlg_Open(HWND owner, LPARAM page);
// The same for a print job, answering 0 quietly; its parameter is a popup
// block of kind 2.
int UserSettingsT2Dlg_OpenForJob(HWND owner, LPARAM popupParam);
int UserSettingSecurityDlg_Open(HWND owner, LPARAM record);
int UserAuthDlg_Open(HWND owner, LPARAM pageOrPopupParam);
int AuthServerSettingDlg_Open(HWND owner, LPARAM pageOrPopupParam);
int SecurePrintSettingDlg_Open(HWND owner, LPARAM page);
int UserAuthSettingsDlg_Open(HWND owner, LPARAM page);
int CustomMediaDlg_Open(HWND owner, LPARAM page);
int StyleSettingDlg_Open(HWND owner, LPARAM page);
int BindingMarginDlg_Open(HWND owner, LPARAM page);
int ImageShiftType1Dlg_Open(HWND owner, LPARAM page);
int ImageShiftType2Dlg_Open(HWND owner, LPARAM page);
int ImageShiftDlg_Open(HWND owner, LPARAM page);
int OverlayInfoDlg_Open(HWND owner, LPARAM page);
int DevOverlayInfoDlg_Open(HWND owner, LPARAM page);
int DevOvlDevFileDlg_Open(HWND owner, LPARAM page);
int FormManagementDlg_Open(HWND owner, LPARAM page);
int CarbonCopyDlg_Open(HWND owner, LPARAM page);
int WatermarkSettingDlg_Open(HWND owner, LPARAM page);
int DateTimeDlg_Open(HWND owner, LPARAM page);
int DateTimePageEditDlg_Open(HWND owner, LPARAM page);
int PageNumStartNumDlg_Open(HWND owner, LPARAM page);
int UCopyCAdjustDlg_Open(HWND owner, LPARAM page);
int PspCAdjustDlg_Open(HWND owner, LPARAM page);
int UCopyCAdjust2Dlg_Open(HWND owner, LPARAM page);
int ShareNumberDlg_Open(HWND owner, LPARAM page);
int ConsumablesDlg_Open(HWND owner, LPARAM page);
int CustomPaperDlg_Open(HWND owner, LPARAM page);
int ColorAdjustDlg_Open(HWND owner, LPARAM page);
int ColorAdjustmentDlg_Open(HWND owner, LPARAM page);
int FontSettingDlg_Open(HWND owner, LPARAM page);
int IcmSettingDlg_Open(HWND owner, LPARAM page);
int ColorSettingDlg_Open(HWND owner, LPARAM page);
int ProfileManagementDlg_Open(HWND owner, LPARAM page);
int PaperSettingDlg_Open(HWND owner, LPARAM page);
int PaperSettingAutoTrayDlg_Open(HWND owner, LPARAM page);
int BookletSettingDlg_Open(HWND owner, LPARAM page);
int PerPageSettingDlg_Open(HWND owner, LPARAM page);
int HeaderFooterDlg_Open(HWND owner, LPARAM page);
int NumberingDlg_Open(HWND owner, LPARAM page);
int CopyProtectDlg_Open(HWND owner, LPARAM page);
int CopySecurityEditDlg_Open(HWND owner, LPARAM page);
int CopyProtectEdit198Dlg_Open(HWND owner, LPARAM page);
int ListNameEditDlg_Open(HWND owner, LPARAM page);
int PunchSettingDlg_Open(HWND owner, LPARAM page);
int StapleSettingDlg_Open(HWND owner, LPARAM page);
int IndexPaperSettingDlg_Open(HWND owner, LPARAM page);
int CaptionDetailDlg_Open(HWND owner, LPARAM page);
int AcquisitionSettingDlg_Open(HWND owner, LPARAM page);
int AttestationSettingDlg_Open(HWND owner, LPARAM page);
int DepartmentSettingDlg_Open(HWND owner, LPARAM page);
int EmailSettingDlg_Open(HWND owner, LPARAM page);
int PrintPositionDlg_Open(HWND owner, LPARAM page);
int VersionDlg_Open(HWND owner, LPARAM page);
int PerfectBindingDlg_Open(HWND owner, LPARAM page);
int TabImageShiftDlg_Open(HWND owner, LPARAM page);
// Its parameter is the request record of the blank-ratio export.
int ChkBlankRatioDlg_Open(HWND owner, LPARAM request);
int OverlaySharedFolderDlg_Open(HWND owner, LPARAM page);
int WakeOnLanDlg_Open(HWND owner, LPARAM page);
int OverlayDeleteDlg_Open(HWND owner, LPARAM page);

// The template the Color Setting launcher opens for a model's dialog type
// (1 when the model names none) and the sheet kind: ColorSetting_TemplateFor
// of the colour dialogs' controls.

// ---- A wait cursor for long dialog actions: begin and end nest; the
// cursor shown before the first begin comes back at the last end, or when
// the object goes.
class WaitCursor {
 public:
  WaitCursor();
  virtual ~WaitCursor();
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
  void Init();
  void Add(int step);
  void Begin() { Add(1); }
  void End() { Add(-1); }
  int Depth() const { return depth_; }

 private:
  int depth_ = 0;
  HCURSOR saved_ = nullptr;
  HCURSOR wait_ = nullptr;
};
void WaitCursor_Init(WaitCursor *cursor);
void WaitCursor_Add(WaitCursor *cursor, int step);
void WaitCursor_Begin(WaitCursor *cursor);
void WaitCursor_End(WaitCursor *cursor);

// The fax cover sheet popup this driver does not offer: -1, nothing shown.
INT_PTR FaxCoverSheet_PopupDialogImpl();
