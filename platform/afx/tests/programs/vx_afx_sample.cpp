// A sample program on the framework, run by the tests as a process: it walks
// its command line, shows a dialog whose name, copies and check box come
// through data exchange, tells the outcome in a message box and ends with
// the copies as its exit code (2 when the dialog was cancelled).
#include <string>

#include "../../../user/tests/dlg_builder.h"
#include "afxwin.h"

namespace {

constexpr int kName = 1001, kCopies = 1002, kColour = 1003;

class SampleInfo : public CCommandLineInfo {
 public:
  void ParseParam(const char* param, BOOL flag, BOOL last) override {
    if (!seen.IsEmpty()) seen += "|";
    seen += flag ? "flag:" : "text:";
    seen += param;
    if (last) seen += "(last)";
  }
  CString seen;
};

class NameDialog : public CDialog {
 public:
  CString m_name;
  int m_copies = 1;
  int m_colour = 0;
  CString shownFirst;  // the name as the dialog showed it, wide, back in ANSI

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kName, m_name);
    DDV_MaxChars(dx, m_name, 20);
    DDX_Text(dx, kCopies, m_copies);
    DDX_Check(dx, kColour, m_colour);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    GetDlgItemText(kName, shownFirst);
    return TRUE;
  }
};

std::string Hex(const CString& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < s.GetLength(); ++i) {
    const auto b = static_cast<unsigned char>(s.GetAt(i));
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

class SampleApp : public CWinApp {
 public:
  SampleApp() : CWinApp("Sample") {}
  BOOL InitInstance() override {
    SampleInfo info;
    ParseCommandLine(info);
    vx::test::DlgBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 80, u"Sample");
    b.Edit(kName, ES_AUTOHSCROLL, 7, 7, 120, 14)
        .Edit(kCopies, ES_NUMBER, 7, 25, 40, 14)
        .Button(kColour, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 43, 80, 10, u"Colour")
        .Button(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 60, 50, 14, u"OK")
        .Button(IDCANCEL, WS_TABSTOP, 143, 60, 50, 14, u"Cancel");
    NameDialog dialog;
    dialog.m_name = "\x8f\x89\x8a\xfa";  // "first" in the Japanese code page
    dialog.InitModalIndirect(b.Build());
    if (dialog.DoModal() != IDOK) {
      exitCode_ = 2;
      return FALSE;
    }
    CString text;
    text.Format("%s name=%s shown=%s copies=%d colour=%d", info.seen.str().c_str(), Hex(dialog.m_name).c_str(),
                Hex(dialog.shownFirst).c_str(), dialog.m_copies, dialog.m_colour);
    AfxMessageBox(text, MB_OK);
    exitCode_ = dialog.m_copies;
    return FALSE;
  }
};

SampleApp theApp;

}  // namespace

int main() { return AfxWinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL); }
