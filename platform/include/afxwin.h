// The program framework the installer programs are written on: an
// application object whose InitInstance does the work and whose
// ExitInstance gives the exit code, a command-line walker, dialogs with data
// exchange, ANSI strings, text files, worker threads and the chain of
// resource modules strings and dialogs are looked up in.  Texts are ANSI in
// the process's code page; windows hold them wide.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "windows.h"

#ifndef CDECL
#define CDECL
#endif
#ifndef THREAD_PRIORITY_NORMAL
#define THREAD_PRIORITY_NORMAL 0
#endif

// ---------------------------------------------------------------------------
// An ANSI string.
class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s ? s : "") {}  // NOLINT: converts as the framework's string does
  CString(const std::string& s) : s_(s) {}    // NOLINT
  CString(char c, int repeat) : s_(repeat > 0 ? static_cast<size_t>(repeat) : 0, c) {}
  operator const char*() const { return s_.c_str(); }  // NOLINT
  const std::string& str() const { return s_; }

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int i) const { return i >= 0 && i < GetLength() ? s_[static_cast<size_t>(i)] : '\0'; }
  CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
  CString& operator+=(const CString& s) { s_ += s.s_; return *this; }
  CString& operator+=(const char* s) { s_ += s ? s : ""; return *this; }
  CString& operator+=(char c) { s_ += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
  int Compare(const char* s) const { return s_.compare(s ? s : ""); }
  // Without regard to the case of ASCII letters.
  int CompareNoCase(const char* s) const;

  CString Left(int n) const { return s_.substr(0, static_cast<size_t>(n < 0 ? 0 : n)); }
  CString Right(int n) const {
    const size_t k = static_cast<size_t>(n < 0 ? 0 : n);
    return k >= s_.size() ? s_ : s_.substr(s_.size() - k);
  }
  CString Mid(int first) const { return first < 0 || first >= GetLength() ? CString() : CString(s_.substr(static_cast<size_t>(first))); }
  CString Mid(int first, int n) const {
    return first < 0 || first >= GetLength() ? CString() : CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(n < 0 ? 0 : n)));
  }
  int Find(char c, int start = 0) const;
  int Find(const char* s, int start = 0) const;
  int ReverseFind(char c) const;
  int Replace(const char* from, const char* to);
  void MakeUpper();
  void MakeLower();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim() { return TrimRight().TrimLeft(); }
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);
  // A string of the string table, looked up along the resource chain.
  BOOL LoadString(UINT id);
  // Room for `minLength` characters to write into; ReleaseBuffer takes the
  // written text up to its end (or `length` characters).
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int length = -1);

 private:
  std::string s_;
};

// ---------------------------------------------------------------------------
// Resources: the chain of modules strings and dialogs come from (a language
// module first, the program itself last).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle();
// A message box owned by the main window, its caption the program's name.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = 0);

// ---------------------------------------------------------------------------
// Windows.
class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd() = default;
  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  void SetWindowText(const char* text);
  void GetWindowText(CString& text) const;
  void SetDlgItemText(int id, const char* text);
  void GetDlgItemText(int id, CString& text) const;
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL ShowWindow(int show) { return ::ShowWindow(m_hWnd, show); }
  LRESULT SendMessage(UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(m_hWnd, m, wp, lp); }
  BOOL PostMessage(UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::PostMessageW(m_hWnd, m, wp, lp); }
  // Data exchange between the controls and the members (DoDataExchange);
  // false when a value was refused.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

 protected:
  friend class CDataExchange;
  virtual void DoDataExchange(class CDataExchange*) {}
  // Every message before the framework's own handling; answer with
  // *handled set to keep it from the default.
  virtual LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp, bool* handled);
};

// ---------------------------------------------------------------------------
// Data exchange.
class CDataExchange {
 public:
  CDataExchange(CWnd* window, BOOL saveAndValidate) : m_pDlgWnd(window), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  bool m_failed = false;
  HWND PrepareCtrl(int id) const { return ::GetDlgItem(m_pDlgWnd->m_hWnd, id); }
  // A value that does not pass: a message names it and the exchange fails.
  void Fail() { m_failed = true; }
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_Radio(CDataExchange* dx, int firstId, int& index);
// The text may hold at most `maxChars` characters.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);

// ---------------------------------------------------------------------------
// Dialogs.
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr) : templateId_(templateId), parent_(parent) {}
  // A dialog from a template in memory instead of a resource.
  BOOL InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  // A modeless dialog from the template: FALSE when it cannot be created.
  // It is shown when its template says so; the owner destroys it.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);

 protected:
  virtual BOOL OnInitDialog();  // exchanges the members into the controls
  virtual void OnOK();          // exchanges them back; ends with IDOK when they pass
  virtual void OnCancel();      // ends with IDCANCEL
  // WM_COMMAND other than IDOK and IDCANCEL; true when handled.
  virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
  // The first steps of a dialog procedure: WM_INITDIALOG attaches `starting`
  // and runs OnInitDialog, later messages pass WindowProc.  True with
  // `*answer` when the message is done; else `*self` takes it on.
  static bool Route(HWND h, UINT m, WPARAM wp, LPARAM lp, CDialog* starting, CDialog** self, INT_PTR* answer);

 private:
  static INT_PTR CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp);
  UINT templateId_;
  CWnd* parent_;
  LPCDLGTEMPLATEW indirect_ = nullptr;
};

class CComboBox : public CWnd {
 public:
  int AddString(const char* text);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  void GetLBText(int index, CString& text) const;
  void ResetContent();
};

// ---------------------------------------------------------------------------
// The command line.
class CCommandLineInfo {
 public:
  virtual ~CCommandLineInfo() = default;
  // One argument: `flag` when it began with '/' or '-' (given without it),
  // `last` for the last argument.
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);
};

// ---------------------------------------------------------------------------
// Threads.
typedef UINT(CDECL* AFX_THREADPROC)(LPVOID);
class CWinThread {
 public:
  virtual ~CWinThread() = default;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;
  CWnd* m_pMainWnd = nullptr;
};
// Starts `proc(param)`; the thread object deletes itself when the thread
// ends unless m_bAutoDelete is cleared at once (suspended start).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

// ---------------------------------------------------------------------------
// The application.
class CWinApp : public CWinThread {
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;
  HINSTANCE m_hInstance = nullptr;
  const char* m_pszAppName = nullptr;
  CString m_lpCmdLine;  // the arguments after the program name, as given
  // Hands every argument of the command line to `info`.
  void ParseCommandLine(CCommandLineInfo& info);
  virtual BOOL InitInstance() { return TRUE; }
  // Runs the message loop while InitInstance left a main window.
  virtual int Run();
  virtual int ExitInstance() { return exitCode_; }

 protected:
  int exitCode_ = 0;

 private:
  friend int AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
  CString appName_;
};

CWinApp* AfxGetApp();
// The program's start: InitInstance, the loop when it answered TRUE, and the
// exit code ExitInstance answers.  A program's main calls it.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// ---------------------------------------------------------------------------
// Files.
class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareDenyWrite = 0x0020,
    shareDenyNone = 0x0040,
    modeNoTruncate = 0x0100,
    modeCreate = 0x1000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  CFile() = default;
  virtual ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual BOOL Open(const char* path, UINT flags);
  virtual void Close();
  UINT Read(void* buffer, UINT count);
  void Write(const void* buffer, UINT count);
  ULONGLONG GetLength() const;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
};

// A text file: lines end with CR LF in the file and with "\n" in the text.
class CStdioFile : public CFile {
 public:
  BOOL Open(const char* path, UINT flags) override;
  // The next line without its end; false at the end of the file.
  BOOL ReadString(CString& line);
  // Writes the text, each "\n" as CR LF.
  void WriteString(const char* text);

 private:
  std::string pending_;
  bool eof_ = false;
};
