// The Overlay Information dialog's parts: its lists, combos, the form
// information and the enable rule, shared by its handlers.
#pragma once
#include <windows.h>

#include "overlay/overlay_common.h"

namespace ovlinfo {

enum Control : int {
  kFormGroup = 2122, kForms = 1326, kEnable2p = 3168, kSecondForms = 3169, kImport = 1277, kDelete = 1278,
  kManage = 1143, kDownload = 1210, kInfoCaption = 1435, kInfoText = 1436, kInfoTable = 3170,
  kPrintGroup = 2123, kPagesLabel = 1271, kPages = 1272, kPlacementLabel = 1274, kPlacement = 1275,
  kDefault = 1032, kHelp = 9,
};

struct Dialog {
  HWND dialog;
  ovl::State *s;
  OEMDEV *oem;
};

// The template the model's overlay switches choose: 195, 119 or 212.
int TemplateOfModel();

void SetInfoTabStop(HWND dialog);
void ShowTableHeader(HWND dialog, bool show);

void FillFormLists(Dialog d);
void FillDeviceOverlayList(Dialog d);
void FillPagesCombo(Dialog d);
void FillPlacementCombo(HWND dialog);
void SelectCurrentForms(Dialog d);
void StoreFormSelection(Dialog d);
void ShowFormInfo(Dialog d);
void UpdateControls(Dialog d);
void DeleteSelectedForm(Dialog d);

// The first entry of a list box that fits the job; null for none.
void *FirstUsable(HWND dialog, int list);
// Whether "Form1".."Form<FormCount>" of the user's key holds `path`.
bool StoredInKey(HKEY key, const WCHAR *path);

INT_PTR OnTableNotify(HWND dialog, LPARAM lParam);
INT_PTR DrawItem(Dialog d, const DRAWITEMSTRUCT *item);
// A form row of an owner-drawn list: the shared/local icon and the text,
// greyed (with `greyUnusable`) when the form does not fit the job.
void DrawFormItem(const DRAWITEMSTRUCT *item, bool greyUnusable);

}  // namespace ovlinfo
