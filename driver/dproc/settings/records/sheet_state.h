// The state of one open property sheet of the UI core (SheetState) and the
// scratch record that the pages of one sheet share (PageWorkArea).  The UI
// core builds the state and the page module reads it at fixed offsets, so
// both layouts are fixed to the byte.  Members whose owners have not yet
// given them meaning are kept as reserved bytes of their place and size.
#pragma once
#include <stddef.h>

#include <winnt.h>
#include <windef.h>

#include "records/devmode.h"
#include "records/devoption.h"
#include "model_defaults/model_defaults.h"
#include "records/oemdev.h"

// An entry of the sheet's custom paper or server form list (constraint engine).
struct PaperListEntry;
// The sheet's overlay form lists.
struct FormList;
struct DevOvlList;
// The sheet's EasySet favourites.
struct EasySetList;
// An entry of the sheet's watermark display order.
struct WmkListEntry;

#pragma pack(push, 1)

// The sheet's watermarks, loaded once per sheet: the printer's public
// records, the user's private records, the user's display order (each entry
// names a record of one of the two tables), the drawing description the
// pages share with its holder count, the font list of the Watermark Setting
// dialog and its 16 custom colours.  Arrays are LocalAlloc'd and owned by
// the work area.
struct SheetWatermarks {
  WatermarkRecord *pPublic;
  LONG nPublic;
  WatermarkRecord *pPrivate;
  LONG nPrivate;
  WmkListEntry *pOrder;
  LONG nOrder;
  void *pDrawing;
  LONG nDrawingHolders;
  void *pFontList;
  DWORD acrCustomColors[16];
};
static_assert(sizeof(SheetWatermarks) == 120);

// One row of the sheet's table of the overlays stored on the device (row
// n - 1 for overlay number n): whether the device reported it, and its
// display texts.
struct DeviceOverlayRow {
  DWORD bPresent;
  WCHAR szPaper[48];
  WCHAR szOrientation[48];
  WCHAR szColor[48];
  WCHAR szDate[48];
  WCHAR szResolution[48];
};
static_assert(sizeof(DeviceOverlayRow) == 484);
constexpr int kDeviceOverlayCount = 100;

// The block My Tab keeps for the pages it hosts (120 bytes).  The marker is
// "QVMT" while the pages run inside an active My Tab and 0 otherwise (also
// while a modal popup has suspended it).
// The page services' share of the work area: the header picture's view
// and device address state, the picture controls whose scrolling the header
// handles, the values a page holds while it evaluates a change, the
// user-setting reason the hint panel reads and the combo subclass table.
struct PictureSlot {
  HWND hDialog;
  HWND hPicture;
  LONG_PTR pfnPrevious;
};
struct PreviewHoldEntry {
  BYTE bActive;
  BYTE abPad[3];
  LONG nValue;
};
// The held values, in the order of the fields they stand for.
enum PreviewHoldIndex {
  kHoldPaperSource,
  kHoldOutputTray,
  kHoldCenterStapleFold,
  kHoldPIFrontCover,
  kHoldPIFrontCoverTray,
  kHoldPIBackCover,
  kHoldPIBackCoverTray,
  kHoldFolding,
  kHoldFoldingMode,
  kPreviewHoldCount
};
struct ComboTipTable {
  LONG nCount;
  void *pEntries;  // ComboTipEntry[], ended by control id -1
  HWND hTooltip;
};
struct PageServiceArea {
  LONG nPrinterView;      // 1 while the pages show the printer
  LONG bAddressResolved;  // szDeviceAddress was filled for this sheet
  PictureSlot pictures[32];
  LONG nPictures;
  LONG nScrollH;
  LONG nScrollV;
  LONG bScrolled;
  PreviewHoldEntry holds[kPreviewHoldCount];
  DWORD dwUserSettingReason;  // 1 or 2 while the Basics page opens User Setting
  ComboTipTable comboTips;
  // The Basics page: 1 while it reads its controls back on leaving (the
  // zoom and copies range checks apply only then), 1 while it writes its
  // controls itself on activation (the copies edit then runs no
  // constraints), and a reserved word (whether the identity changed is the
  // work area's bCredentialsChanged).
  LONG bBasicsValidating;
  LONG bBasicsSettingActive;
  LONG lReservedIdentity;
  // The orientation's value before a change while its constraint run lasts.
  PreviewHoldEntry orientationHold;
  // The Basics page's paper sizes before their last change (the constraint
  // engine looks up staple and punch positions of the previous size), and
  // its Enter-key toggles: of two selections confirmed by one press of
  // Enter only the first opens a popup.
  LONG nLastOriginalPaper;
  LONG nLastOutputPaper;
  LONG bEnterToggleOriginal;
  LONG bEnterToggleOutput;
  LONG bEnterToggleOutputMethod;
  // The sheet's list of the device's user boxes (UserBoxRecord[1000]) and
  // its count: kUserBoxNotLoaded no list, -2 the list could not be made,
  // -1 made and not yet loaded, 0 or more the records in use.
  HGLOBAL hUserBoxes;
  void *pUserBoxes;
  LONG nUserBoxes;
  // The Finish page: the fold-page number as shown (a typed number is told
  // from the stored one by it), the flag My Tab sets when it places the
  // fold-page edit (that edit's next change is My Tab's, no user's), the
  // flag a spin button sets before it writes its edit, and the flags set
  // while the page is left and while its activation shows stored values.
  LONG nFinishShownFoldPages;
  LONG bFinishSkipFoldChange;
  LONG bFinishSpinOrigin;
  LONG bFinishValidating;
  LONG bFinishShowing;
};

struct MyTabBlock {
  DWORD dwMarker;
  DWORD dwFlags;      // kMyTabRebuild, kMyTabReactivating, kMyTabForwarding
  HWND hChild;        // the My Tab child dialog
  LONG nControls;     // clones of the current build
  LONG nPages;
  LONG nScrollPos;
  LONG nScrollMax;
  LONG nPageStep;
  LONG nPageSize;
  LONG nContentHeight;
  LONG bModified;     // set by MyTab_SetModified
  DWORD bSuspended;   // 1 while a modal popup is open over the sheet
  void *pTemplates;
  void *pPageList;
  int32_t *pEligible;     // the groups the model offers (kMyTabEligibleEntries)
  int32_t *pArrangement;  // left keys, -1, right keys, 0
  void *pControlRecords;
  HWND *pClones;
  LONG_PTR *pProcs;
  BYTE *pAccess;          // open mode, edit mode, access class
  BYTE abReserved116[4];
};
constexpr DWORD kMyTabMarker = 0x544D5651;  // "QVMT"
constexpr DWORD kMyTabRebuild = 0x01;       // the arrangement changed: rebuild My Tab
constexpr DWORD kMyTabReactivating = 0x02;  // re-activating its pages after a command
constexpr DWORD kMyTabForwarding = 0x10;    // forwarding a sheet notification to its pages

// The sheet's colour-profile lists, one of each group per list kind (RGB
// source, simulation, destination): the user's lists as the sheet read them,
// the profile dialog's edit copies and the device's own profiles.  The
// blocks are LocalAlloc'd and owned by the work area.
struct ProfileListSlots {
  ColorProfileEntry *pSheet[3];
  LONG nSheet[3];
  ColorProfileEntry *pEdit[3];
  LONG nEdit[3];
  ColorProfileEntry *pDevice[3];
  LONG nDevice[3];
};
static_assert(sizeof(ProfileListSlots) == 108);

// The Color Adjust dialog's windows (the frame and its tab pages) and, per
// profile combo of its profile page, the number of built-in items listed
// before the user's profiles (RGB source, destination, simulation).
struct ColorAdjustSlots {
  HWND hColAdjFrame;
  HWND hColAdjPage147;
  HWND hColAdjPage148;
  HWND hColAdjPage149;
  HWND hColAdjPage162;
  HWND hColAdjPage189;
  LONG nColAdjCurTab;   // index of the frame's selected tab
  LONG nColAdjCurPage;  // template of the page shown, 0 for none
  LONG nBuiltin189[3];
};
static_assert(sizeof(ColorAdjustSlots) == 68);

// The pending preview values (18 x 9 bytes): while a page runs the
// constraint check for a change, it keeps the setting's previous value in
// its entry and sets the flag, so the preview goes on showing the previous
// state; the value slot holds the value in the field's own width.
struct PreviewOverrideEntry {
  BYTE bSet;
  BYTE abValue[8];
};
enum PreviewOverrideSlot {
  kOvrOrientation, kOvrPaperSize, kOvrOutPaperSize, kOvrNup, kOvrNupCode, kOvrLayout, kOvrLayoutMode,
  kOvrDuplex, kOvrBinding, kOvrStaple, kOvrStapleMode, kOvrPunch, kOvrPunchNum, kOvrInUserSizeMM,
  kOvrInUserSizeIN, kOvrOutUserSizeMM, kOvrOutUserSizeIN, kOvrPageLayout, kPreviewOverrideCount
};
struct PreviewOverrides {
  PreviewOverrideEntry entries[kPreviewOverrideCount];
};
static_assert(sizeof(PreviewOverrideEntry) == 9 && sizeof(PreviewOverrides) == 162);

// The pages' shared scratch record (74,972 bytes).
struct PageWorkArea {
  CHAR szDeviceAddress[64];  // device address of the last acquisition (ANSI)
  BYTE abReserved64[1369];
  LONG nExcelJobCtrl;        // the sheet's per-user "ExcelJobCtrl" value
  LONG nAuthUseEngine;       // the sheet's per-user "AuthUseEngine" value
  DWORD bUserStoreLoaded;    // the user's stored identity was loaded for this sheet
  DWORD bInterimCopied;      // the interim form was copied to its working twin
  // Which date/time record the date and time format dialog edits (1 the
  // copy-protect one, any other value the date stamp's), set by its opener.
  BYTE nDateTimeTarget;
  // Which number the distribution number dialog edits (1 the copy-protect
  // start number, any other value the header/footer one), set by its opener.
  BYTE nShareNumberTarget;
  BYTE abReserved1451[2];
  // The start-number range of the page-number start dialog, set by its
  // opener from the model's page-number range.
  int32_t nPageNumStartNumMin;
  int32_t nPageNumStartNumMax;
  BYTE abReserved1461[2543];
  DWORD bMyTabShown;
  DWORD bOtherPagesHidden;
  BYTE abInterimUI[4472];      // the interim authentication form ("InterimUI")
  DWORD dwInterimUpdateCount;  // the "UpdateCount" it was read with
  BYTE abReserved8488[4];
  DWORD cbHeaderFooterBuffer;
  void *pHeaderFooterBuffer;
  BYTE abReserved8504[8];
  DWORD cbOverlayListBuffer;
  void *pOverlayListBuffer;
  ProfileListSlots profileLists;
  ColorAdjustSlots colorAdjust;
  SheetWatermarks watermarks;
  // The device's overlays as the sheet last read them: the rows, whether the
  // sheet's overlay list buffer holds an acquired list, and the 100 display
  // names (LocalAlloc'd while a page holds them; a name begins with "*"
  // when the device reported that overlay).
  DeviceOverlayRow devOvlRows[kDeviceOverlayCount];
  int32_t bOverlaysAcquired;
  WCHAR (*pDevOvlNames)[100];
  // The My Tab groups' rectangles of each document page, by page index
  // (records of control id and client rectangle, ended by id 0).
  void *apMyTabRects[7];
  // The device overlay number the file list preselects, and the one it
  // returns on OK.
  int32_t nDevOvlSelectedNo;
  BYTE abReserved57292[100];
  // What the watermark fit check found for the sheet: the resolution at
  // which the watermark prints smaller, and the size it prints at (0, 0:
  // it prints as set).
  int32_t nWmkFitResolution;
  int32_t nWmkFitSize;
  // Set while the Stamp/Composition page asks the Copy Security dialog for
  // a password that password copy needs.
  int32_t bCopySecurityRequest;
  void *pRlvaCom;            // the sheet's communication object
  // Whether an authentication dialog changed the identity (set at its OK,
  // cleared by the Basics page when it starts and by a fresh box list from
  // the device), and the page that stores the sheet's lists at apply.
  BYTE abReserved57412[4];
  int32_t bCredentialsChanged;
  HWND hListsApplyPage;
  // The Configure page's device state: whether the device was located and
  // answered, the encryption-key answer of the last acquisition, the key as
  // shown, the USB port and its status block, the SNMP read community (and
  // its value when the page opened) and the option list's value column.
  uint32_t bDeviceLocated;
  uint32_t bDeviceAnswered;
  uint32_t bEncryptionAnswered;
  int16_t nEncryptionMode;          // 1 factory default, 2 user defined, 3 unidentified
  CHAR szDeviceEncryptionKey[21];
  CHAR szShownEncryptionKey[21];
  uint32_t bUsbPort;
  void *pUsbStatus;
  WCHAR szReadCommunity[65];
  WCHAR szSavedReadCommunity[65];
  int32_t nValueColumnX;
  BYTE abReserved57760[216];
  BYTE abDrvUserPass[76];    // the driver's own device login
  // The device's output-method preservation as the Settings page found it.
  int16_t nPreserveAtInit;
  BYTE abReserved58054[2];
  WCHAR szDrvPassword[73];
  // Set when the Configure page applied the sheet; the next activation of
  // the Configure or Settings page skips one device acquisition.
  int32_t bJustApplied;
  BYTE abReserved58206[2];
  WCHAR szMacAddress[33];     // stored MAC address in display form
  WCHAR szPrevMacAddress[33]; // its value before the last refresh
  BYTE abReserved58340[4];
  void *apPerPageList[10];    // per-page list n at position n - 1
  // What the constraint engine reads of the sheet: the custom paper and
  // server form lists (end at an empty keyword; null while not built), their
  // built flag, the refresh flags (0x80: an edit field was set by the
  // engine) and the administrator's fixed settings.
  PaperListEntry *customPapers;
  PaperListEntry *serverForms;
  int32_t customListsBuilt;
  uint32_t refreshFlags;
  FixSettingRecord fixSetting;
  // The page framework's share: the My Tab block of the sheet (null while
  // My Tab is not shown), the once-per-sheet flags of the checks a page runs
  // when it opens, the popup-origin flag word (0x08 while the User Setting
  // dialog of those checks is open) and the sheet's EasySet list.
  MyTabBlock *pMyTabBlock;
  DWORD bUserSettingsDone;
  DWORD bAuthenticationDone;
  DWORD dwPopupOrigin;
  EasySetList *pEasySetList;
  // The sheet's copy of the printer's user-defined papers ("CustomPaperData"
  // layout) and the entry counts of its two paper lists.
  BYTE abCustomPaperData[1002];
  int32_t customPaperCount;
  int32_t serverFormCount;
  // The preview's pending values, and what the header/footer acquisition
  // found: whether the device's settings were read, and whether the device
  // reported none.
  PreviewOverrides previewOverrides;
  int32_t bHeaderFooterAcquired;
  int32_t bHeaderFooterNone;
  PageServiceArea services;
  BYTE abReserved60108[14840 - sizeof(PageServiceArea)];
  // The Watermark Setting dialog's Sharing check box (1 checked), kept for
  // the constraint engine's hints.
  int32_t bWatermarkSharing;
  // cst: the sheet's overlay form lists (host forms, or the device overlays
  // of models whose forms live on the device; null while not loaded), and
  // whether the Acquisition Setting dialog found that the device takes the
  // driver's own requests.
  FormList *pFormList;
  DevOvlList *pDevOvlList;
  int32_t bDeviceDriverRequests;
};

// What the device reported of its trays (744 bytes): a flag, the installed
// option values and the ten tray records.
struct DeviceTrayRecord {
  DWORD bAnswered;
  DWORD nCount;
  DWORD adwValues[64];
  DevTrayMedia trays[10];
};

// The part of the sheet state that the UI core clears at creation and the
// pages read and write.
struct PageSheetArea {
  WORD wCleared;
  BYTE abReserved2[6];
  OEMDEV defaultPrivateDevMode;  // the printer's default private section
  OEMDEV privateDevModeCopy;     // taken when a popup opens
  BYTE abReserved16520[8];
  DWORD dwHostMode;              // the pages' first-initialisation state word; 0 here
  DWORD bPrinterSheet;           // 1 for sheet kinds 2 and 3
  DWORD bChanged;
  BYTE abReserved16540[4];
  DWORD dwReserved16544;
  BYTE abReserved16548[162];
  PageWorkArea workArea;
  BYTE abReserved91682[2];
  DeviceTrayRecord trayArea;
  DevOption defaultDevOption;    // the printer's default device options
};

constexpr DWORD kSheetStateSize = 147808;

// Kind bytes of a sheet object: byte 0 is 0 for a sheet of the UI core, byte 1
// tells printer (1) from document (0) sheets.
constexpr WORD kSheetMarkerDocument = 0x0000;
constexpr WORD kSheetMarkerPrinter = 0x0100;

enum SheetKind : LONG {
  kSheetKindDocument = 0,
  kSheetKindAdvanced = 1,     // DM_ADVANCED
  kSheetKindUserDefault = 2,  // DM_USER_DEFAULT
  kSheetKindPrinter = 3,
};

struct SheetState {
  WORD wMarker;
  BYTE abReserved2[6];
  SheetState *pSelf;
  DWORD dwSize;  // kSheetStateSize
  BYTE abReserved20[4];
  LONG nPageCount;
  BYTE abReserved28[4];
  BYTE abPageEntries[20][128];
  BYTE abReserved2592[32];
  WCHAR szHelpFile[260];
  DWORD dwStoreRequest;
  BYTE abReserved3148[4];
  HANDLE hPrinter;
  WCHAR szPrinterName[260];
  BYTE abReserved3680[2080];
  DWORD bPermission;  // 1 when the user may change settings
  DWORD fMode;
  LONG nKind;         // SheetKind
  BYTE abReserved5772[4];
  WorkDevMode *pWorkDevMode;
  WorkDevMode *pSavedWorkDevMode;
  DWORD dwComplete;  // 256 once the sheet is complete
  BYTE abReserved5796[4];
  HANDLE hHeap;
  HMODULE hTemplateModule;  // the page templates' module, loaded for this sheet
  WorkDevMode savedWorkDevMode;
  WorkDevMode liveWorkDevMode;
  BYTE abPageHandles[20][176];
  void *pfnComPropSheet;
  HANDLE hComPropSheet;
  BYTE abReserved40264[160];
  OEMDEV privateDevModeBackup;  // the private section as a popup found it
  LONG nStatusValue;            // popup flag
  BYTE abReserved48684[4];
  PageSheetArea sheetArea;
  BYTE abReserved147796[4];
  SheetState *pSelfEnd;
};

#pragma pack(pop)

static_assert(sizeof(PageWorkArea) == 74972, "PageWorkArea is 74,972 bytes");
static_assert(offsetof(PageWorkArea, nExcelJobCtrl) == 1433 && offsetof(PageWorkArea, nAuthUseEngine) == 1437);
static_assert(offsetof(PageWorkArea, bMyTabShown) == 4004 && offsetof(PageWorkArea, bOtherPagesHidden) == 4008);
static_assert(offsetof(PageWorkArea, cbHeaderFooterBuffer) == 8492);
static_assert(offsetof(PageWorkArea, abInterimUI) == 4012 && offsetof(PageWorkArea, dwInterimUpdateCount) == 8484);
static_assert(offsetof(PageWorkArea, pHeaderFooterBuffer) == 8496);
static_assert(offsetof(PageWorkArea, cbOverlayListBuffer) == 8512);
static_assert(offsetof(PageWorkArea, pOverlayListBuffer) == 8516);
static_assert(offsetof(PageWorkArea, pRlvaCom) == 57404 && offsetof(PageWorkArea, profileLists) == 8524);
static_assert(offsetof(PageWorkArea, nDateTimeTarget) == 1449 && offsetof(PageWorkArea, nPageNumStartNumMax) == 1457);
static_assert(offsetof(PageWorkArea, bUserStoreLoaded) == 1441 && offsetof(PageWorkArea, bInterimCopied) == 1445);
static_assert(offsetof(PageWorkArea, bCredentialsChanged) == 57416 && offsetof(PageWorkArea, hListsApplyPage) == 57420);
static_assert(offsetof(PageWorkArea, customPapers) % 8 == 0 && offsetof(PageWorkArea, fixSetting) == 58448);
static_assert(offsetof(PageWorkArea, abDrvUserPass) == 57976 && offsetof(PageWorkArea, szDrvPassword) == 58056);
static_assert(offsetof(PageWorkArea, szMacAddress) == 58208 && offsetof(PageWorkArea, szPrevMacAddress) == 58274);
static_assert(offsetof(PageWorkArea, apPerPageList) == 58344);
static_assert(offsetof(PageWorkArea, bDeviceLocated) == 57428 && offsetof(PageWorkArea, abReserved57760) == 57760);
static_assert(offsetof(PageWorkArea, bJustApplied) == 58202);
static_assert(offsetof(PageWorkArea, pMyTabBlock) == 58900);
static_assert(offsetof(PageWorkArea, pFormList) + 20 == sizeof(PageWorkArea));
static_assert(offsetof(PageWorkArea, previewOverrides) == 59938);
static_assert(offsetof(PageWorkArea, bHeaderFooterAcquired) == 60100 && offsetof(PageWorkArea, bWatermarkSharing) == 74948);
static_assert(sizeof(MyTabBlock) == 120 && offsetof(MyTabBlock, bSuspended) == 48);
static_assert(offsetof(MyTabBlock, bModified) == 44 && offsetof(MyTabBlock, pAccess) == 108);
static_assert(sizeof(DeviceTrayRecord) == 744 && offsetof(DeviceTrayRecord, trays) == 264);
static_assert(offsetof(PageSheetArea, defaultPrivateDevMode) == 8);
static_assert(offsetof(PageSheetArea, privateDevModeCopy) == 8264);
static_assert(offsetof(PageSheetArea, dwHostMode) == 16528 && offsetof(PageSheetArea, bPrinterSheet) == 16532);
static_assert(offsetof(PageSheetArea, bChanged) == 16536 && offsetof(PageSheetArea, dwReserved16544) == 16544);
static_assert(offsetof(PageSheetArea, workArea) == 16710 && offsetof(PageSheetArea, trayArea) == 91684);
static_assert(offsetof(PageSheetArea, defaultDevOption) == 92428 && sizeof(PageSheetArea) == 99108);
static_assert(sizeof(SheetState) == kSheetStateSize, "SheetState is 147,808 bytes");
static_assert(offsetof(SheetState, pSelf) == 8 && offsetof(SheetState, dwSize) == 16);
static_assert(offsetof(SheetState, nPageCount) == 24 && offsetof(SheetState, abPageEntries) == 32);
static_assert(offsetof(SheetState, szHelpFile) == 2624 && offsetof(SheetState, dwStoreRequest) == 3144);
static_assert(offsetof(SheetState, hPrinter) == 3152 && offsetof(SheetState, szPrinterName) == 3160);
static_assert(offsetof(SheetState, bPermission) == 5760 && offsetof(SheetState, fMode) == 5764);
static_assert(offsetof(SheetState, nKind) == 5768 && offsetof(SheetState, pWorkDevMode) == 5776);
static_assert(offsetof(SheetState, pSavedWorkDevMode) == 5784 && offsetof(SheetState, dwComplete) == 5792);
static_assert(offsetof(SheetState, hHeap) == 5800 && offsetof(SheetState, savedWorkDevMode) == 5816);
static_assert(offsetof(SheetState, liveWorkDevMode) == 21272 && offsetof(SheetState, abPageHandles) == 36728);
static_assert(offsetof(SheetState, pfnComPropSheet) == 40248 && offsetof(SheetState, hComPropSheet) == 40256);
static_assert(offsetof(SheetState, privateDevModeBackup) == 40424 && offsetof(SheetState, nStatusValue) == 48680);
static_assert(offsetof(SheetState, sheetArea) == 48688 && offsetof(SheetState, pSelfEnd) == 147800);
