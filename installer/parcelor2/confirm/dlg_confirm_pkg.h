// The Confirm Package dialog: the package title, every operation in the
// order the run takes them with its pre-check verdict, the log file and the
// view-log choice; Start (asking about the restart when the run has a first
// phase) or Cancel.
#pragma once
#include <functional>
#include <string>

#include "afxcmn.h"
#include "confirm/opr_list_ctrl.h"
#include "package/package_def.h"
#include "package/package_status.h"

namespace parcelor2 {

constexpr UINT kIddConfirmPackage = 135;
constexpr UINT kIdbStatusImages = 130;
constexpr int kIdcConfirmDetail = 1007;
constexpr int kIdcConfirmTitle = 1008;
constexpr int kIdcConfirmLogFile = 1009;
constexpr int kIdcConfirmViewLog = 1010;
constexpr int kIdcConfirmList = 1011;

class DlgConfirmPkgC : public CDialog {
 public:
  DlgConfirmPkgC(inst::PackageDefC& package, inst::PackageStatusC& status, CWnd* parent = nullptr);

  int viewLog_ = 0;
  CString logFilePath_;
  CString packageTitle_;

  // The operation indexes in row order (the list as filled).
  static std::vector<int> RowOrder(const inst::PackageDefC& package, const std::vector<int>& marked);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp, bool* handled) override;

 private:
  void FillList();
  void RefreshDetailButton();
  void ShowDetail(int operation);

  CImageList images_;
  OprListCtrlC list_;
  inst::PackageDefC& package_;
  inst::PackageStatusC& status_;
};

}  // namespace parcelor2
