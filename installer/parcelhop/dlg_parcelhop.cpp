/*
 * Turns the dialog's first paint into the launch: the paint handler brings the window forward,
 * moves it off the screen and sends itself IDOK, whose handler runs the launch and ends the
 * dialog. The launch blocks inside that message, so the dialog closes after the runner has ended
 * or failed to start. The shared launch record must be filled before the dialog opens.
 */
#include "dlg_parcelhop.h"

#include "elevated_launch.h"

namespace parcelhop {

namespace {
constexpr UINT kIconEraseBackground = 0x0027;
constexpr UINT kQueryDragIcon = 0x0037;
}  // namespace

BOOL DlgParcelhopC::OnInitDialog() {
  CDialog::OnInitDialog();
  icon_ = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128));
  firstPaint_ = 1;
  // No taskbar button.
  const LONG_PTR ex = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (ex & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW);
  SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  return TRUE;
}

void DlgParcelhopC::OnOK() {
  Launch().owner = m_hWnd;
  // Only the first paint launches; later paints still arriving start nothing.
  if (firstPaint_) {
    // Cleared before the launch, so a further IDOK arriving meanwhile skips it.
    firstPaint_ = 0;
    ElevatedLaunchC launch;
    launch.Run();
  }
  EndDialog(IDOK);
}

LRESULT DlgParcelhopC::WindowProc(UINT m, WPARAM wp, LPARAM lp, bool* handled) {
  if (m == kQueryDragIcon) {
    *handled = true;
    return reinterpret_cast<LRESULT>(icon_);
  }
  if (m != WM_PAINT) return CDialog::WindowProc(m, wp, lp, handled);
  *handled = true;
  if (GetWindowLongW(m_hWnd, GWL_STYLE) & WS_MINIMIZE) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc) {
      SendMessageW(m_hWnd, kIconEraseBackground, reinterpret_cast<WPARAM>(dc), 0);
      RECT r;
      GetClientRect(m_hWnd, &r);
      const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
      // Centres the icon: a 32-pixel icon in a client area 100 wide starts at (100 - 32 + 1) / 2 =
      // 34.
      if (icon_) DrawIcon(dc, (r.right - r.left - cx + 1) / 2, (r.bottom - r.top - cy + 1) / 2, icon_);
    }
    EndPaint(m_hWnd, &ps);
  } else {
    // The default handler validates the window; otherwise WM_PAINT would keep coming.
    DefWindowProcW(m_hWnd, WM_PAINT, wp, lp);
  }
  // All windows of this system share one input state: no thread input
  // needs attaching to come to the foreground.
  SetForegroundWindow(m_hWnd);
  SetActiveWindow(m_hWnd);
  SetWindowPos(m_hWnd, nullptr, -2000, -2000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
  return 0;
}

}  // namespace parcelhop
