/*
 * Shows a package's operations with their status and lets the user start or cancel the run. On
 * opening, the list gets its images and columns, then one row per operation in RowOrder's
 * sequence. Rows and operation indexes differ, so each row carries its index as item data, which
 * the detail button and a double click read back. The package and status are held by reference and
 * must outlive the dialog.
 */
#include "confirm/dlg_confirm_pkg.h"

#include "detail/detail_sheet.h"
#include "opr/opr_mang.h"
#include "resource.h"
#include "utils/inst_utils.h"

namespace parcelor2 {

namespace {

CString LoadText(UINT id) {
  CString text;
  if (!text.LoadString(id)) text = "";
  return text;
}

}  // namespace

DlgConfirmPkgC::DlgConfirmPkgC(inst::PackageDefC& package, inst::PackageStatusC& status, CWnd* parent)
    : CDialog(kIddConfirmPackage, parent), package_(package), status_(status) {}

void DlgConfirmPkgC::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, kIdcConfirmViewLog, viewLog_);
  DDX_Text(dx, kIdcConfirmLogFile, logFilePath_);
  DDX_Text(dx, kIdcConfirmTitle, packageTitle_);
}

// Lists the first phase, then the rest, each in ascending order. With operation 1 a delete and 2
// marked, out of 0 to 3, the result is 1, 2, 0, 3. The marked list must be ascending without
// duplicates: its cursor moves on a match, so with 3, 1 the mark on 1 would be missed.
std::vector<int> DlgConfirmPkgC::RowOrder(const inst::PackageDefC& package, const std::vector<int>& marked) {
  const int count = package.GetOperationCount();
  const size_t m = marked.size();
  auto isDelete = [&](int n) {
    int kind = -1;
    return package.GetOperation(n, &kind, nullptr, nullptr) && kind == inst::kOprDelete;
  };
  std::vector<int> rows;
  // First the operations of the first phase: deletes and marked ones.  The
  // deletes are listed here even when nothing is marked, as the second pass
  // leaves them out.
  size_t first = 0;
  for (int n = 0; n < count; ++n) {
    const bool isMarked = first < m && marked[first] == n;
    if (isDelete(n) || isMarked) rows.push_back(n);
    if (isMarked) ++first;
  }
  // The second pass walks the marks again with its own cursor, to skip what is already listed.
  size_t j = 0;
  for (int n = 0; n < count; ++n) {
    const bool isMarked = j < m && marked[j] == n;
    if (isMarked) ++j;
    if (isDelete(n) || isMarked) continue;
    rows.push_back(n);
  }
  return rows;
}

BOOL DlgConfirmPkgC::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.m_hWnd = GetDlgItem(kIdcConfirmList);
  if (images_.Create(16, 16, ILC_COLOR24 | ILC_MASK, 6, 5)) {
    if (HBITMAP strip = LoadBitmapW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kIdbStatusImages))) {
      // White becomes the mask colour; the strip's images are then picked by the operation's
      // state.
      ImageList_AddMasked(images_, strip, RGB(255, 255, 255));
      DeleteObject(strip);
    }
  }
  // These strings stay in named locals because the column table keeps pointers into their text.
  const CString operation = LoadText(IDS_COLUMN_OPERATION), name = LoadText(IDS_COLUMN_NAME),
                warning = LoadText(IDS_COLUMN_WARNING);
  // The widths are weights, not pixels, and the zero width ends the table.
  const ColumnSpec columns[] = {
      {operation.str().c_str(), 15}, {name.str().c_str(), 30}, {warning.str().c_str(), 50}, {nullptr, 0}};
  list_.SetupColumns(columns, 0, &images_);
  list_.SetAutoWiden(1);
  FillList();
  UpdateData(FALSE);
  ::SendMessageW(GetDlgItem(IDOK), BCM_SETSHIELD, 0, 1);
  return TRUE;
}

void DlgConfirmPkgC::FillList() {
  list_.DeleteAllItems();
  int row = 0;
  for (int n : RowOrder(package_, status_.MarkedList())) {
    int kind = -1;
    std::string name;
    package_.GetOperation(n, &kind, &name, nullptr);
    // The kind texts have consecutive ids from IDS_KIND_ADD, so kind 2 loads that id plus 2; a
    // kind outside 0 to 3 gets an empty word.
    const CString word = kind >= 0 && kind < 4 ? LoadText(IDS_KIND_ADD + static_cast<UINT>(kind)) : CString("");
    const inst::OperationStatus& entry = status_.GetEntry(n);
    const char* texts[] = {word.str().c_str(), name.c_str(), entry.message.c_str()};
    list_.AddRow(row, texts, 0, entry.state);
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // Replaces the 0 that AddRow stored as item data.
    item.lParam = n;
    list_.SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ++row;
  }
  list_.FocusFirstRow();
  // Filling focuses a row without selecting it, so the button state is set here too.
  RefreshDetailButton();
}

void DlgConfirmPkgC::RefreshDetailButton() {
  ::EnableWindow(GetDlgItem(kIdcConfirmDetail), list_.GetFirstSelected() >= 0);
}

void DlgConfirmPkgC::ShowDetail(int operation) {
  // GetItemData answers -1 on failure, which ends here.
  if (operation < 0) return;
  ShowOperationDetail(m_hWnd, package_, operation);
}

BOOL DlgConfirmPkgC::OnCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == kIdcConfirmDetail && HIWORD(wp) == BN_CLICKED) {
    const int row = list_.GetFirstSelected();
    if (row >= 0) ShowDetail(static_cast<int>(list_.GetItemData(row)));
    return TRUE;
  }
  return CDialog::OnCommand(wp, lp);
}

LRESULT DlgConfirmPkgC::WindowProc(UINT m, WPARAM wp, LPARAM lp, bool* handled) {
  if (m == WM_NOTIFY && lp) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lp);
    if (header->idFrom == static_cast<UINT_PTR>(kIdcConfirmList)) {
      const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lp);
      if (header->code == LVN_ITEMCHANGED && (change->uChanged & LVIF_STATE)) {
        // Keyboard and mouse selection changes both arrive as this notification.
        RefreshDetailButton();
      } else if (header->code == static_cast<UINT>(NM_DBLCLK) && change->iItem >= 0 &&
                 change->iItem < list_.GetItemCount()) {
        ShowDetail(static_cast<int>(list_.GetItemData(change->iItem)));
      }
    }
  }
  return CDialog::WindowProc(m, wp, lp, handled);
}

// Any answer but Yes leaves the dialog open; without the flag no question is asked.
void DlgConfirmPkgC::OnOK() {
  // A first phase ends with a restart: the user agrees to it first.
  if ((status_.Flags() & inst::PackageStatusC::kPhase0Needed) &&
      inst::ShowWarningBoxId(m_hWnd, IDS_CONFIRM_REBOOT) != IDYES)
    return;
  CDialog::OnOK();
}

}  // namespace parcelor2
