/*
 * Fills the pages of the details sheet from the sheet's copy of the operation and locks their
 * controls in view mode. A page is set up in two steps: Bind stores the sheet and loads members
 * before the page has a window, then OnInitDialog disables controls and writes the members out
 * with UpdateData(FALSE). The Port page has no Bind of its own and reads the operation in
 * OnInitDialog instead. DoDataExchange ties control ids to members, while radio buttons outside a
 * DDX_Radio group are set through Check.
 */
#include "detail/detail_pages.h"

#include "detail/detail_sheet.h"
#include "net/net_address.h"
#include "utils/inst_utils.h"

namespace parcelor2 {

namespace {

// A shared code of 0 means it has not been read yet. GetOSCode's own result is ignored here, so
// the test relies on that call filling in the shared code.
bool Windows6() {
  if (!inst::SharedOSCode()) inst::GetOSCode();
  return inst::SharedOSCode() == 0x830 || inst::SharedOSCode() == 0x1030;
}

void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

}  // namespace

std::string PortNameForDisplay(const std::string& portName) {
  if (!Windows6()) return portName;
  inst::NetAddressC address;
  std::string scoped;
  return address.AddIPv6Scope(portName, scoped) ? scoped : portName;
}

// ---- what every page shares ----

void DetailPageC::Bind(PSprtDrvSetC* sheet) { sheet_ = sheet; }

bool DetailPageC::ViewOnly() const { return sheet_ && sheet_->ViewOnly(); }

void DetailPageC::Disable(std::initializer_list<int> ids) {
  for (int id : ids) ::EnableWindow(GetDlgItem(id), FALSE);
}

// SetComplete finds the sheet's window through a page that already has one, so it is called here
// and not from Bind.
BOOL DetailPageC::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The operation is always complete: OK stays; a view's Cancel goes.
  if (sheet_) sheet_->SetComplete(1);
  return TRUE;
}

// ---- Printer ----

void PagePrtConfC::Bind(PSprtDrvSetC* sheet) {
  // The base call comes first because it sets sheet_, which ViewOnly and OnInitDialog depend on.
  DetailPageC::Bind(sheet);
  const inst::OprMangC& r = sheet->Operation();
  printerName = r.printerName.c_str();
  comment = r.comment.c_str();
  defaultPrinter = r.defaultPrinter;
  strictName = r.strictPrinterName;
}

void PagePrtConfC::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1005, comment);
  DDX_Text(dx, 1004, printerName);
  DDX_Check(dx, 1006, defaultPrinter);
  DDX_Check(dx, 1008, strictName);
}

BOOL PagePrtConfC::OnInitDialog() {
  DetailPageC::OnInitDialog();
  if (ViewOnly()) Disable({1004, 1005, 1006, 1008});
  UpdateData(FALSE);
  return TRUE;
}

// ---- Preferences ----

void PagePrfConfC::Bind(PSprtDrvSetC* sheet) {
  DetailPageC::Bind(sheet);
  const inst::OprMangC& r = sheet->Operation();
  // Capture wins over a property file: with both set the mode is 0. Without capture, an empty file
  // name gives 1 and a filled one gives 2.
  if (r.capture)
    copyMode = 0;
  else
    copyMode = r.propertyFile.empty() ? 1 : 2;
  // Mode 1 copies nothing, so the box is cleared whatever the record says.
  defaultProperty = copyMode == 1 ? 0 : r.defaultProperty;
}

void PagePrfConfC::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1015, file);
  DDX_Check(dx, 1057, defaultProperty);
}

BOOL PagePrfConfC::OnInitDialog() {
  DetailPageC::OnInitDialog();
  const int radios[] = {1012, 1013, 1014};  // by copy mode
  for (int mode = 0; mode < 3; ++mode) {
    Check(m_hWnd, radios[mode], mode == copyMode);
    // The chosen button stays enabled so that it remains readable. With copyMode 2, 1014 is
    // checked and 1012 and 1013 are disabled.
    if (ViewOnly() && mode != copyMode) Disable({radios[mode]});
  }
  if (ViewOnly()) Disable({1057, 1015, 1016, 1062});
  UpdateData(FALSE);
  return TRUE;
}

// ---- Driver ----

void PageDrvConfC::Bind(PSprtDrvSetC* sheet) {
  DetailPageC::Bind(sheet);
  // Only the driver's name: its folders are the package's own business.
  driverName = sheet->Operation().driverName.c_str();
}

void PageDrvConfC::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1007, driverName);
  DDX_Text(dx, 1023, path2000);
  DDX_Text(dx, 1019, path98);
  DDX_Text(dx, 1021, pathNT4);
  DDX_Text(dx, 1025, path32);
  DDX_Text(dx, 1027, path64);
  DDX_Check(dx, 1010, sameFor2000);
}

BOOL PageDrvConfC::OnInitDialog() {
  DetailPageC::OnInitDialog();
  if (ViewOnly()) Disable({1025, 1027, 1026, 1028});
  UpdateData(FALSE);
  // This goes by the member and not by view mode: while sameFor2000 keeps its initial 1, the
  // path2000 edit is disabled in either mode.
  if (sameFor2000) Disable({1013, 1023, 1024});
  return TRUE;
}

// ---- Port ----

void PagePortConfC::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, 1022, sharedName);
  DDX_Text(dx, 1027, address);
  DDX_Text(dx, 1029, url);
}

// In view mode the edit of the selected kind stays enabled but read-only, so its text can still be
// selected and scrolled; the other is disabled. Otherwise both are left alone.
void PagePortConfC::EnableEdits() {
  if (!ViewOnly()) return;
  auto readOnly = [&](int id, bool shown) {
    HWND edit = GetDlgItem(id);
    ::EnableWindow(edit, shown);
    if (shown) ::SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  };
  readOnly(1027, urlSelected == 0);
  readOnly(1029, urlSelected == 1);
}

BOOL PagePortConfC::OnInitDialog() {
  DetailPageC::OnInitDialog();
  const inst::OprMangC& r = sheet_->Operation();
  portType = r.port.type;
  const std::string name = PortNameForDisplay(r.port.name);
  // Types 0 and 1 share one layout, and the name's prefix decides between url and address. rfind
  // from position 0 can match only at the start, so a scheme further inside the name does not
  // count. Type 2 fills sharedName instead.
  if (portType == 0 || portType == 1) {
    // The schemes compare as written: a name in capitals is an address.
    const bool isUrl = name.rfind("http://", 0) == 0 || name.rfind("https://", 0) == 0;
    (isUrl ? url : address) = name.c_str();
    urlSelected = isUrl ? 1 : 0;
    Check(m_hWnd, 1024, !isUrl);
    Check(m_hWnd, 1028, isUrl);
    Disable({1024});
    if (!isUrl) Disable({1028});
    EnableEdits();
  } else {
    Disable({1024, 1027});
    if (portType == 2) sharedName = name.c_str();
  }
  // Until this is set, OnCommand does not act on clicks of 1028, so notifications during set-up
  // cannot change the port type.
  initialised = 1;
  UpdateData(FALSE);
  return TRUE;
}

BOOL PagePortConfC::OnCommand(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == 1028 && HIWORD(wp) == BN_CLICKED && initialised) {
    portType = 1;
    urlSelected = 1;
    EnableEdits();
    return TRUE;
  }
  return DetailPageC::OnCommand(wp, lp);
}

// ---- Individual ----

void PageIndivSet2C::Bind(PSprtDrvSetC* sheet) {
  DetailPageC::Bind(sheet);
  const inst::OprMangC& r = sheet->Operation();
  individual = r.userIndividualSetting;
  // This is a button index, not a flag: DDX_Radio counts from 1058, the first button of the group.
  prompt = r.userIndivPromptUsername ? 1 : 0;
}

void PageIndivSet2C::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, 1061, individual);
  DDX_Radio(dx, 1058, prompt);
}

BOOL PageIndivSet2C::OnInitDialog() {
  DetailPageC::OnInitDialog();
  if (ViewOnly()) Disable({1061, 1058, 1060});
  UpdateData(FALSE);
  return TRUE;
}

}  // namespace parcelor2
