/*
 * Runs the licence dialog modelessly and turns the user's choice into 1 or 2. OnOK and OnCancel
 * just set result_ and hide the window; the message loop in DoModal sees the value and ends. The
 * window is kept for a further DoModal and destroyed with the object. A list selection leads
 * through its item data to entries_, whose file name is made into a page for the browser.
 */
#include "licence/dlg_license.h"

#include "licence/eula.h"
#include "utils/inst_utils.h"

namespace parcelor2 {

std::string GetExeRelativePath(const std::string& relative) {
  WCHAR path[520] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, 520);
  // A result equal to the buffer size means the path was cut off, so it is treated as a failure.
  if (n == 0 || n >= 520) return "";
  const std::string full = inst::ToAnsiText(std::u16string(path, n));
  const size_t slash = full.rfind('\\');
  if (slash == std::string::npos) return "";
  return full.substr(0, slash + 1) + relative;
}

DlgLicenseC::DlgLicenseC(CWnd* parent, std::string folder)
    : CDialog(kIddLicence, parent), folder_(folder.empty() ? GetExeRelativePath("Lang\\EULA\\") : std::move(folder)) {
  // File names are appended to folder_ directly, so it must end in a backslash: "D:\Texts" becomes
  // "D:\Texts\". An empty folder stays empty.
  if (!folder_.empty() && folder_.back() != '\\') folder_ += '\\';
}

DlgLicenseC::~DlgLicenseC() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

INT_PTR DlgLicenseC::DoModal() {
  if (!m_hWnd && !Create(kIddLicence, nullptr)) return 2;
  // Clears the answer of an earlier run, since the loop below goes on only while this is 0.
  result_ = 0;
  ::ShowWindow(m_hWnd, SW_SHOW);
  MSG msg;
  while (result_ == 0) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // 0 is WM_QUIT and -1 an error; either ends the loop without a choice, which then counts as
    // Disagree.
    if (got == 0 || got == -1) break;
    // This handles the dialog keys such as Tab, Enter and Escape. A message it has processed must
    // not be dispatched again.
    if (!IsDialogMessageW(m_hWnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (result_ == 0) result_ = 2;
  return result_;
}

BOOL DlgLicenseC::OnInitDialog() {
  CDialog::OnInitDialog();
  browser_.m_hWnd = GetDlgItem(kIdcLicenceBrowser);
  LoadEulaList();
  SendDlgItemMessageW(m_hWnd, kIdcLicenceList, CB_SETCURSEL, static_cast<WPARAM>(initialSelection_), 0);
  // Setting the selection by message sends no CBN_SELCHANGE, so the first licence has to be shown
  // explicitly.
  ShowSelected();
  ::SetFocus(GetDlgItem(IDOK));
  browser_.SetSilent(TRUE);
  browser_.SetOffline(TRUE);
  // FALSE keeps the focus just set on the OK button.
  return FALSE;
}

void DlgLicenseC::OnOK() {
  result_ = 1;
  ::ShowWindow(m_hWnd, SW_HIDE);
}

void DlgLicenseC::OnCancel() {
  result_ = 2;
  ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL DlgLicenseC::OnCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == kIdcLicenceList && HIWORD(wp) == CBN_SELCHANGE) {
    ShowSelected();
    return TRUE;
  }
  return CDialog::OnCommand(wp, lp);
}

void DlgLicenseC::LoadEulaList() {
  CComboBox list;
  list.m_hWnd = GetDlgItem(kIdcLicenceList);
  entries_.clear();
  list.ResetContent();
  const EulaList found = parcelor2::LoadEulaList(folder_ + "EULA.ini", GetSystemDefaultLangID());
  for (const EulaEntry& e : found.entries) {
    const int index = static_cast<int>(entries_.size());
    entries_.push_back(e.file + "\n" + e.code);
    const int item = list.AddString(e.name.c_str());
    // The box may place an item elsewhere than at the end, so each item carries its index into
    // entries_.
    if (item >= 0) list.SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(item), index);
  }
  initialSelection_ = found.initialSelection;
}

void DlgLicenseC::ShowSelected() {
  const LRESULT item = SendDlgItemMessageW(m_hWnd, kIdcLicenceList, CB_GETCURSEL, 0, 0);
  if (item < 0) return;
  const LRESULT index = SendDlgItemMessageW(m_hWnd, kIdcLicenceList, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
  // A failed item data query returns -1 and is caught here too.
  if (index < 0 || index >= static_cast<LRESULT>(entries_.size())) return;
  const std::string& entry = entries_[static_cast<size_t>(index)];
  if (entry.empty()) return;
  ShowEula(entry.substr(0, entry.find('\n')));
}

void DlgLicenseC::ShowEula(const std::string& fileName) {
  std::string shown;
  // A text that cannot be read leaves the page shown before.
  if (!WriteLicencePage(folder_ + fileName, shown)) return;
  browser_.Navigate2(shown.c_str(), kLicenceNavigateFlags);
}

}  // namespace parcelor2
