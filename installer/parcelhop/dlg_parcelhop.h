// Parcelhop's only window: a dialog outside every screen that, on its first
// paint, pulls itself to the foreground and runs the elevated launch.
#pragma once
#include "afxwin.h"

namespace parcelhop {

constexpr UINT kIddParcelhop = 102;

class DlgParcelhopC : public CDialog {
 public:
  explicit DlgParcelhopC(CWnd* parent = nullptr) : CDialog(kIddParcelhop, parent) {}

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp, bool* handled) override;

 private:
  HICON icon_ = nullptr;  // icon 128, which the program does not carry
  int firstPaint_ = 0;
};

}  // namespace parcelhop
