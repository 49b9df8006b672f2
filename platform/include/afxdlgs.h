// Property sheets of the program framework: pages are dialogs with data
// exchange, shown together in one modal sheet.
#pragma once
#include <vector>

#include "afxwin.h"
#include "commctrl.h"
#include "prsht.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  // A page from dialog template `templateId` of the resource chain.
  explicit CPropertyPage(UINT templateId);
  // A page from a template in memory.
  explicit CPropertyPage(LPCDLGTEMPLATEW dialogTemplate);
  // Marks the page changed (the sheet's Apply button) or unchanged.
  void SetModified(BOOL changed = TRUE);
  PROPSHEETPAGEW m_psp{};

 protected:
  friend class CPropertySheet;
  virtual BOOL OnSetActive() { return TRUE; }
  // Leaving the page: its values are exchanged back; false keeps it.
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  virtual BOOL OnApply() { return TRUE; }
  // The sheet's OK and Cancel, page by page.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  static INT_PTR CALLBACK PageProc(HWND h, UINT m, WPARAM wp, LPARAM lp);
  CPropertySheet* sheet_ = nullptr;
  int index_ = 0;
};

class CPropertySheet : public CWnd {
 public:
  explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  // The page shown last (after DoModal: when the sheet closed).
  int GetActiveIndex() const { return active_; }
  // IDOK or IDCANCEL (-1 when the sheet could not be shown).
  virtual INT_PTR DoModal();
  PROPSHEETHEADERW m_psh{};

 private:
  friend class CPropertyPage;
  std::u16string caption_;
  CWnd* parent_;
  std::vector<CPropertyPage*> pages_;
  int active_ = 0;
};
