// Windows, dialogs and data exchange of the program framework.  Texts go
// between the members (ANSI, the process's code page) and the controls
// (wide).
#include <cstdlib>
#include <string>

#include "afxwin.h"
#include "vx/text.h"

namespace {

// Ties window objects to Win32 windows, runs dialogs and moves values between members and
// controls. DoModal and Create pass the object's address along; Route stores it on WM_INITDIALOG,
// finds it again for later messages and offers them to WindowProc before Proc acts. OnInitDialog
// fills the controls through UpdateData(FALSE), and OnOK reads them back through UpdateData(TRUE).
// A refusal sets m_failed, after which each remaining DDX or DDV step returns at once.
std::u16string Wide(const char* s) { return vx::FromAnsi(s ? s : ""); }

CString TextOf(HWND h) {
  const int n = GetWindowTextLengthW(h);
  // One unit more than the length leaves room for the terminator; the string is then cut to what
  // was really copied.
  std::u16string w(static_cast<size_t>(n > 0 ? n : 0) + 1, u'\0');
  const int got = GetWindowTextW(h, w.data(), static_cast<int>(w.size()));
  w.resize(static_cast<size_t>(got > 0 ? got : 0));
  return CString(vx::ToAnsi(w));
}

// A refused value: the user is told, the exchange fails.
void Refuse(CDataExchange* dx, const char* text) {
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

}  // namespace

void CWnd::SetWindowText(const char* text) { SetWindowTextW(m_hWnd, Wide(text).c_str()); }
void CWnd::GetWindowText(CString& text) const { text = TextOf(m_hWnd); }
void CWnd::SetDlgItemText(int id, const char* text) { SetDlgItemTextW(m_hWnd, id, Wide(text).c_str()); }
void CWnd::GetDlgItemText(int id, CString& text) const { text = TextOf(::GetDlgItem(m_hWnd, id)); }

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  // The exchange object lives for one pass, so an earlier failure does not carry over.
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_failed;
}

// The default leaves each message unhandled, so the dialog procedure goes on with it; an override
// claims one by setting handled.
LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM, bool* handled) {
  *handled = false;
  return 0;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  if (dx->m_failed) return;
  HWND c = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = TextOf(c);
  else
    SetWindowTextW(c, Wide(value).c_str());
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  if (dx->m_failed) return;
  HWND c = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    SetWindowTextW(c, vx::FromAnsi(std::to_string(value)).c_str());
    return;
  }
  CString text = TextOf(c);
  text.Trim();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // " 42 " passes after trimming, while "42x" stops at x and is refused. Empty text needs its own
  // test because strtol reads it as 0. The range test matters where long is wider than int. A
  // refused value leaves the member as it was.
  if (text.IsEmpty() || !end || *end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return Refuse(dx, "Please enter an integer.");
  value = static_cast<int>(v);
}

// The button's state passes through unchanged, so a three-state box can also give 2,
// BST_INDETERMINATE.
void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (dx->m_failed) return;
  HWND c = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageW(c, BM_GETCHECK, 0, 0));
  else
    SendMessageW(c, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  if (dx->m_failed) return;
  HWND c = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0));
  else
    SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Radio(CDataExchange* dx, int firstId, int& index) {
  if (dx->m_failed) return;
  // Stays -1 when no button is checked. With the second of three checked, the loop sets 1.
  if (dx->m_bSaveAndValidate) index = -1;
  // The group: the buttons from the first on, up to the next group start.
  int i = 0;
  for (HWND c = dx->PrepareCtrl(firstId); c; c = GetWindow(c, GW_HWNDNEXT), ++i) {
    // The first button usually carries WS_GROUP itself, so it is exempt, or the loop would end
    // before reading it.
    if (i > 0 && (GetWindowLongW(c, GWL_STYLE) & WS_GROUP)) break;
    if (dx->m_bSaveAndValidate) {
      if (SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED) index = i;
    } else {
      SendMessageW(c, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  if (dx->m_failed) return;
  // Only values coming from the user are checked; filling the controls accepts any length.
  if (!dx->m_bSaveAndValidate) return;
  if (value.GetLength() > maxChars) {
    CString text;
    text.Format("Enter no more than %d characters.", maxChars);
    Refuse(dx, text);
  }
}

// ---------------------------------------------------------------------------

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent) {
  // Only the pointer is kept, so the template must stay valid until DoModal has used it.
  indirect_ = dialogTemplate;
  parent_ = parent;
  return dialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal() {
  // The owner is the given parent, else the application's main window, else none.
  HWND owner = parent_ ? parent_->m_hWnd : (AfxGetApp() && AfxGetApp()->m_pMainWnd ? AfxGetApp()->m_pMainWnd->m_hWnd : nullptr);
  // A template in memory goes before a template id.
  if (indirect_) return DialogBoxIndirectParamW(AfxGetInstanceHandle(), indirect_, owner, Proc, reinterpret_cast<LPARAM>(this));
  // The template from the first module of the chain that has it.
  HINSTANCE from = AfxGetResourceHandle();
  if (!FindResourceW(from, MAKEINTRESOURCEW(templateId_), RT_DIALOG)) from = AfxGetInstanceHandle();
  return DialogBoxParamW(from, MAKEINTRESOURCEW(templateId_), owner, Proc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  templateId_ = templateId;
  parent_ = parent;
  HINSTANCE from = AfxGetResourceHandle();
  if (!FindResourceW(from, MAKEINTRESOURCEW(templateId_), RT_DIALOG)) from = AfxGetInstanceHandle();
  // The call returns while the dialog stays open, and the window keeps this object's address, so
  // the object must outlive the window.
  HWND h = CreateDialogParamW(from, MAKEINTRESOURCEW(templateId_), parent ? parent->m_hWnd : nullptr, Proc,
                              reinterpret_cast<LPARAM>(this));
  // Scripted answers reach it while its owner's message loop waits.
  if (h) SetPropW(h, reinterpret_cast<LPCWSTR>(u"#vx.answerWhenIdle"), reinterpret_cast<HANDLE>(1));
  return h != nullptr;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A refused value leaves the dialog open for the user to correct.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM, LPARAM) { return FALSE; }

// True means that answer is final; false means that the caller goes on with the object in self,
// which is then not null.
bool CDialog::Route(HWND h, UINT m, WPARAM wp, LPARAM lp, CDialog* starting, CDialog** self, INT_PTR* answer) {
  if (m == WM_INITDIALOG) {
    // The address and the handle are stored before OnInitDialog, which needs m_hWnd to reach the
    // controls and may cause messages that come back through here.
    SetWindowLongPtrW(h, DWLP_USER, reinterpret_cast<LONG_PTR>(starting));
    starting->m_hWnd = h;
    *answer = starting->OnInitDialog();
    return true;
  }
  *self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(h, DWLP_USER));
  *answer = FALSE;
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is stored yet.
  if (!*self) return true;
  bool handled = false;
  const LRESULT r = (*self)->WindowProc(m, wp, lp, &handled);
  if (!handled) return false;
  // A dialog procedure returns only whether it handled the message; the result itself goes through
  // DWLP_MSGRESULT.
  SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
  *answer = TRUE;
  return true;
}

INT_PTR CALLBACK CDialog::Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  CDialog* self = nullptr;
  INT_PTR answer = FALSE;
  // lp is the object's address only in WM_INITDIALOG, and Route uses this cast for no other
  // message.
  if (Route(h, m, wp, lp, reinterpret_cast<CDialog*>(lp), &self, &answer)) return answer;
  switch (m) {
    case WM_COMMAND:
      // IDOK and IDCANCEL are taken here, so OnCommand never sees them.
      if (LOWORD(wp) == IDOK) {
        self->OnOK();
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        self->OnCancel();
        return TRUE;
      }
      return self->OnCommand(wp, lp);
    case WM_NCDESTROY:
      // This is the window's last message; clearing the handle keeps the object from using a dead
      // window.
      self->m_hWnd = nullptr;
      return FALSE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------

int CComboBox::AddString(const char* text) {
  const std::u16string w = Wide(text);
  return static_cast<int>(SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str())));
}
int CComboBox::GetCount() const { return static_cast<int>(SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0)); }
int CComboBox::SetCurSel(int index) {
  // An index of -1 clears the selection, and the control then answers CB_ERR although nothing
  // failed.
  return static_cast<int>(SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}
void CComboBox::GetLBText(int index, CString& text) const {
  const LRESULT n = SendMessageW(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // CB_ERR, a negative value, means that there is no such item.
  if (n < 0) {
    text.Empty();
    return;
  }
  // The control also writes a terminator, which the length leaves out; the later resize drops it.
  std::u16string w(static_cast<size_t>(n) + 1, u'\0');
  SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<size_t>(n));
  text = CString(vx::ToAnsi(w));
}
void CComboBox::ResetContent() { SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0); }
