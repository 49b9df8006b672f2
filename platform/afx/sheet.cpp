// Property sheets of the program framework over the common controls' sheet.
#include "afxdlgs.h"
#include "vx/text.h"

// Builds property sheets from page objects and runs them modally through PropertySheetW. AddPage
// records each page and its position, and DoModal copies the page's m_psp with the object's
// address in lParam. PageProc takes the object from there on WM_INITDIALOG and later turns the
// sheet's notifications into calls of the page's virtual methods. The sheet stores plain pointers,
// so pages must outlive DoModal.
CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = MAKEINTRESOURCEW(templateId);
}

CPropertyPage::CPropertyPage(LPCDLGTEMPLATEW dialogTemplate) {
  m_psp.dwSize = sizeof m_psp;
  // The flag makes the system read pResource instead of a template name, and tells DoModal that no
  // module is needed.
  m_psp.dwFlags = PSP_DLGINDIRECT;
  m_psp.pResource = dialogTemplate;
}

void CPropertyPage::SetModified(BOOL changed) {
  // Before the page has a window there is no sheet to tell, and the call does nothing.
  HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (sheet) ::SendMessageW(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // A page starts with its sheet's copy of its PROPSHEETPAGEW.
  CDialog* starting =
      m == WM_INITDIALOG ? reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lp)->lParam) : nullptr;
  CDialog* routed = nullptr;
  INT_PTR answer = FALSE;
  // TRUE from Route settles the message: the page was started, has no object yet, or handled it in
  // WindowProc. Below this line routed is set.
  if (Route(h, m, wp, lp, starting, &routed, &answer)) return answer;
  auto* self = static_cast<CPropertyPage*>(routed);
  switch (m) {
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lp);
      LONG_PTR answer = 0;
      switch (n->code) {
        case PSN_SETACTIVE:
          if (self->sheet_) self->sheet_->active_ = self->index_;
          // For PSN_SETACTIVE, 0 accepts the activation and -1 refuses it.
          answer = self->OnSetActive() ? 0 : -1;
          break;
        case PSN_KILLACTIVE:
          // The sense is reversed here: TRUE tells the sheet to stay on this page.
          answer = self->OnKillActive() ? FALSE : TRUE;
          break;
        case PSN_APPLY:
          answer = self->OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
          if (answer == PSNRET_NOERROR) self->OnOK();
          break;
        case PSN_RESET:
          self->OnCancel();
          break;
        default:
          return FALSE;
      }
      // The sheet reads its answer from DWLP_MSGRESULT; the TRUE returned only says that one was
      // set.
      SetWindowLongPtrW(h, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    case WM_COMMAND:
      return self->OnCommand(wp, lp);
    case WM_NCDESTROY:
      self->m_hWnd = nullptr;
      return FALSE;
  }
  return FALSE;
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : caption_(vx::FromAnsi(caption ? caption : "")), parent_(parent), active_(static_cast<int>(selectPage)) {
  m_psh.dwSize = sizeof m_psh;
  m_psh.dwFlags = PSH_PROPSHEETPAGE;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  page->sheet_ = this;
  page->index_ = static_cast<int>(pages_.size());
  pages_.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

INT_PTR CPropertySheet::DoModal() {
  if (pages_.empty()) return -1;
  std::vector<PROPSHEETPAGEW> pages;
  for (CPropertyPage* p : pages_) {
    PROPSHEETPAGEW psp = p->m_psp;
    // The module is looked up when the sheet is shown, so a resource module set after the page was
    // constructed still counts.
    if (!(psp.dwFlags & PSP_DLGINDIRECT)) psp.hInstance = AfxGetResourceHandle();
    psp.pfnDlgProc = CPropertyPage::PageProc;
    psp.lParam = reinterpret_cast<LPARAM>(p);
    pages.push_back(psp);
  }
  PROPSHEETHEADERW h = m_psh;
  h.dwFlags |= PSH_PROPSHEETPAGE;
  // A modeless sheet would make PropertySheetW return a window handle at once instead of the
  // outcome mapped below.
  h.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
  h.hwndParent = parent_ ? parent_->m_hWnd : (AfxGetApp() && AfxGetApp()->m_pMainWnd ? AfxGetApp()->m_pMainWnd->m_hWnd : nullptr);
  h.hInstance = AfxGetResourceHandle();
  h.pszCaption = caption_.c_str();
  h.nPages = static_cast<UINT>(pages.size());
  // A start page out of range falls back to the first: with two pages, 5 becomes 0.
  h.nStartPage = static_cast<UINT>(active_ >= 0 && active_ < GetPageCount() ? active_ : 0);
  h.ppsp = pages.data();
  const INT_PTR r = PropertySheetW(&h);
  return r < 0 ? -1 : r > 0 ? IDOK : IDCANCEL;
}
