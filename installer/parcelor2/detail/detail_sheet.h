// The read-only views of one package operation that Confirm Package opens:
// the details sheet of an add-printer or update-driver operation, and the
// small dialogs of a delete-driver and a tool operation.  Each works on a
// copy of the operation record and changes nothing of the package.
#pragma once
#include <string>

#include "afxdlgs.h"
#include "detail/detail_pages.h"
#include "opr/opr_mang.h"
#include "package/package_def.h"

namespace parcelor2 {

constexpr UINT kIdsSheetAddPrinter = 5402;
constexpr UINT kIdsSheetUpdateDriver = 5403;

class PSprtDrvSetC : public CPropertySheet {
 public:
  PSprtDrvSetC(UINT titleId, CWnd* parent, inst::PackageDefC& package, UINT startPage = 0);
  void SetOperation(const inst::OprMangC& record, int changed);
  // Adds the pages the operation has and runs the sheet: IDOK or IDCANCEL.
  INT_PTR ShowSheet(int addPrinter, int viewOnly);

  // For the pages.
  void SetComplete(int complete);
  int MarkChanged();
  int SetPageState(int page, int value);
  int ViewOnly() const { return viewOnly_; }
  int IndividualSettings() const { return individual_; }
  const inst::OprMangC& Operation() const { return record_; }
  // The pages added, in order (after ShowSheet).
  const std::vector<DetailPageC*>& Pages() const { return shown_; }

 private:
  void Add(DetailPageC& page);

  int viewOnly_ = 0;
  PagePrtConfC printer_;
  PagePrfConfC preferences_;
  PageDrvConfC driver_;
  PagePortConfC port_;
  PageIndivSet2C individualPage_;
  int individual_ = 0;
  inst::OprMangC record_;
  int changed_ = 0;
  int complete_ = 0;
  int pageStates_[8] = {};
  inst::PackageDefC& package_;
  std::vector<DetailPageC*> shown_;
};

constexpr UINT kIddDeleteDriver = 137;
constexpr UINT kIddAddTool = 140;
constexpr UINT kIddEnterName = 138;

class DlgDelDriverC : public CDialog {
 public:
  explicit DlgDelDriverC(CWnd* parent = nullptr) : CDialog(kIddDeleteDriver, parent) {}
  INT_PTR DoModal(int viewOnly);
  CString driverName;

 protected:
  BOOL OnInitDialog() override;

 private:
  int viewOnly_ = 0;
};

class DlgAddToolC : public CDialog {
 public:
  explicit DlgAddToolC(CWnd* parent = nullptr) : CDialog(kIddAddTool, parent) {}
  INT_PTR DoModal(int viewOnly);
  inst::OprMangC record;
  CString setupFile, description, option;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  int viewOnly_ = 0;
  int changed_ = 0;
};

// Asks for the user name of the individual settings; ends only with one.
class DlgEnterNameC : public CDialog {
 public:
  explicit DlgEnterNameC(CWnd* parent = nullptr) : CDialog(kIddEnterName, parent) {}
  CString userName;

 protected:
  void OnOK() override;
  void OnCancel() override {}
  void DoDataExchange(CDataExchange* dx) override;
};

// Confirm Package's Detail: the view of operation `index` of the package,
// read-only; nothing for an entry or record that cannot be found.
void ShowOperationDetail(HWND owner, inst::PackageDefC& package, int index);

}  // namespace parcelor2
