/*
 * Shows one package operation in a window chosen by its kind. ShowOperationDetail looks the entry
 * up, then opens the delete dialog with the name alone, or hands a copy of the record to the sheet
 * or the tool dialog. For the sheet, SetOperation has to come before ShowSheet, because pages are
 * bound to the record as they are added. Once DoModal runs, each page calls back into SetComplete
 * from its OnInitDialog.
 */
#include "detail/detail_sheet.h"

#include "log/install_log.h"
#include "utils/inst_utils.h"

namespace parcelor2 {

// ---- the details sheet ----

PSprtDrvSetC::PSprtDrvSetC(UINT titleId, CWnd* parent, inst::PackageDefC& package, UINT startPage)
    : CPropertySheet(inst::LoadStringAnsi(nullptr, titleId).c_str(), parent, startPage), package_(package) {}

void PSprtDrvSetC::SetOperation(const inst::OprMangC& record, int changed) {
  record_ = record;
  changed_ = changed;
}

// Binding comes before AddPage so that the fields are loaded by the time the page gets a window.
// The pages are members of the sheet, so the pointers in shown_ live as long as it does.
void PSprtDrvSetC::Add(DetailPageC& page) {
  page.Bind(this);
  AddPage(&page);
  shown_.push_back(&page);
}

// Flags, view mode and pages must all be in place before DoModal creates the sheet. Pages are
// appended to those already there, so one object serves one showing.
INT_PTR PSprtDrvSetC::ShowSheet(int addPrinter, int viewOnly) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
  individualPage_.addPrinter = addPrinter;
  viewOnly_ = viewOnly;
  // A printer shared by a server has neither a driver nor a port of its own.
  const bool connection = !record_.printerName.empty() && record_.printerName[0] == '\\';
  // Adding a local printer with useDriverInterface set gives Printer, Preferences, Driver and
  // Port. Adding one whose name starts with a backslash drops Driver and Port, and an update has
  // neither Printer, Preferences nor Port.
  if (addPrinter) Add(printer_);
  if (addPrinter && record_.useDriverInterface) Add(preferences_);
  if (!connection) Add(driver_);
  if (addPrinter && !connection) Add(port_);
  individual_ = package_.IndividualSettingEnabled() ? 1 : 0;
  if (package_.IndividualSettingUIEnabled()) {
    // An update that shows the Individual page counts as having individual settings even when the
    // package has them off.
    if (!addPrinter) individual_ = 1;
    Add(individualPage_);
  }
  return DoModal();
}

// The parent of a created page is the sheet, which is how its buttons are reached; pages without a
// window are skipped. OK is enabled whatever the argument, and in view mode complete_ stays as it
// was.
void PSprtDrvSetC::SetComplete(int complete) {
  HWND sheet = nullptr;
  for (const DetailPageC* page : shown_)
    if (page->m_hWnd) sheet = ::GetParent(page->m_hWnd);
  if (sheet) ::EnableWindow(::GetDlgItem(sheet, IDOK), TRUE);
  if (viewOnly_) {
    if (sheet) ::EnableWindow(::GetDlgItem(sheet, IDCANCEL), FALSE);
    return;
  }
  complete_ = complete;
  if (!shown_.empty()) shown_[0]->SetModified(complete);
}

int PSprtDrvSetC::MarkChanged() {
  changed_ = 1;
  const int active = GetActiveIndex();
  // The active index can be -1 and pageStates_ has eight slots, so anything outside 0 to 7 is
  // returned but not stored.
  if (active >= 0 && active < 8) pageStates_[active] = 0;
  return active;
}

int PSprtDrvSetC::SetPageState(int page, int value) {
  if (page >= 0 && page < 8) pageStates_[page] = value;
  return page;
}

// ---- Delete Driver ----

INT_PTR DlgDelDriverC::DoModal(int viewOnly) {
  // This is set before the base call because OnInitDialog, which reads it, runs inside that call.
  viewOnly_ = viewOnly;
  return CDialog::DoModal();
}

BOOL DlgDelDriverC::OnInitDialog() {
  CDialog::OnInitDialog();
  if (viewOnly_) {
    SetDlgItemText(1041, driverName);
    ::EnableWindow(GetDlgItem(1041), FALSE);
    ::EnableWindow(GetDlgItem(IDCANCEL), FALSE);
    ::ShowWindow(GetDlgItem(1064), SW_HIDE);
    ::ShowWindow(GetDlgItem(3), SW_HIDE);
  }
  return TRUE;
}

// ---- Add Tool ----

INT_PTR DlgAddToolC::DoModal(int viewOnly) {
  viewOnly_ = viewOnly;
  return CDialog::DoModal();
}

void DlgAddToolC::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1047, setupFile);
  DDX_Text(dx, 1049, description);
  DDX_Text(dx, 1059, option);
}

BOOL DlgAddToolC::OnInitDialog() {
  CDialog::OnInitDialog();
  if (viewOnly_) {
    for (int id : {1012, 1059, 1065, 1047, 1048, 1050}) ::ShowWindow(GetDlgItem(id), SW_HIDE);
    HWND name = GetDlgItem(1046);
    // The combo box message takes UTF-16 text, hence the conversion. The string has to outlive the
    // CB_INSERTSTRING call that reads it.
    const std::u16string tool = inst::FromAnsiText(record.toolName);
    ::SendMessageW(name, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(tool.c_str()));
    ::SendMessageW(name, CB_SETCURSEL, 0, 0);
    setupFile = record.toolSetupFile.c_str();
    option = record.toolSetupOption.c_str();
    description = record.toolDescription.c_str();
    for (int id : {1046, 1049, IDCANCEL}) ::EnableWindow(GetDlgItem(id), FALSE);
    // The three members must be filled before this writes them to their edits. Those of setupFile
    // and option were hidden above, so the description is the one seen.
    UpdateData(FALSE);
    ::EnableWindow(GetDlgItem(IDOK), TRUE);
  }
  return TRUE;
}

// ---- Enter Name ----

void DlgEnterNameC::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, 1017, userName); }

void DlgEnterNameC::OnOK() {
  // The typed text reaches userName through this call, so the empty test has to follow it. An
  // empty name beeps and leaves the dialog open.
  UpdateData(TRUE);
  if (userName.IsEmpty()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(IDOK);
}

// ---- Confirm Package's Detail ----

void ShowOperationDetail(HWND owner, inst::PackageDefC& package, int index) {
  if (index < 0) return;
  int kind = -1;
  std::string name;
  if (!package.GetOperation(index, &kind, &name, nullptr)) return;
  CWnd parent;
  parent.m_hWnd = owner;
  // A delete needs nothing but the name, so it is handled before the record lookup and does not
  // depend on a record being found.
  if (kind == inst::kOprDelete) {
    DlgDelDriverC dialog(&parent);
    dialog.driverName = name.c_str();
    dialog.DoModal(1);
    return;
  }
  const inst::OprMangC* found = package.FindOperation(kind, name);
  if (!found) return;
  // MakeFilePaths works on this copy, which leaves the package's own record unchanged.
  inst::OprMangC copy = *found;
  copy.MakeFilePaths(package.Folder());
  if (kind == inst::kOprAdd || kind == inst::kOprUpdate) {
    const bool add = kind == inst::kOprAdd;
    PSprtDrvSetC sheet(add ? kIdsSheetAddPrinter : kIdsSheetUpdateDriver, &parent, package);
    sheet.SetOperation(copy, 0);
    sheet.ShowSheet(add ? 1 : 0, 1);
  } else if (kind == inst::kOprTool) {
    DlgAddToolC dialog(&parent);
    dialog.record = copy;
    dialog.DoModal(1);
  }
}

}  // namespace parcelor2
