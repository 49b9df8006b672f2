// The licence agreement dialog: the licences of the system's language group
// in a drop-down list, the chosen one shown read-only in a web browser
// control, Agree or Disagree.  It runs modelessly in a message loop of its
// own until one of the two is chosen.
#pragma once
#include <string>
#include <vector>

#include "afxwin.h"
#include "webbrowser2.h"

namespace parcelor2 {

constexpr UINT kIddLicence = 132;
constexpr int kIdcLicenceBrowser = 1054;
constexpr int kIdcLicenceList = 1052;
// Navigation flags of a shown licence: no history, no cache.
constexpr long kLicenceNavigateFlags = navNoHistory | navNoWriteToCache;
static_assert(kLicenceNavigateFlags == 10);

// The program file's full path with its file name replaced by `relative`;
// empty when the path has no backslash.
std::string GetExeRelativePath(const std::string& relative);

class DlgLicenseC : public CDialog {
 public:
  // `folder`: where EULA.ini and the texts are ("Lang\EULA\" beside the
  // program when empty).
  explicit DlgLicenseC(CWnd* parent = nullptr, std::string folder = "");
  ~DlgLicenseC() override;

  // 1 after Agree; 2 after Disagree, Escape, the end of the message loop, or
  // when the dialog cannot be made.
  INT_PTR DoModal() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

 private:
  void LoadEulaList();
  void ShowSelected();
  void ShowEula(const std::string& fileName);

  // Per listed licence: its file name, a line feed and its language code.
  std::vector<std::string> entries_;
  int initialSelection_ = 0;
  CWebBrowser2 browser_;
  int result_ = 0;
  std::string folder_;
};

}  // namespace parcelor2
