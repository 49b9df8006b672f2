// The common property sheet host: a caller's sheet function adds its pages
// at PROPSHEETUI_REASON_INIT, names the sheet at GET_INFO_HEADER, learns the
// result through SET_RESULT and frees its state at DESTROY; the pages run in
// a modal property sheet of the window manager, so a test answers it like
// any modal dialog.  Programs load it by name ("compstui.dll").
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "compstui.h"
#include "errhandlingapi.h"
#include "prsht.h"
#include "resourceapi.h"
#include "vx/module.h"
#include "vx/text.h"
#include "winerror.h"
#include "winuser.h"

namespace {

// One running sheet: the caller's sheet function, the record it is called
// with and the pages it added.
struct Host {
  PFNPROPSHEETUI fn = nullptr;
  PROPSHEETUI_INFO info{};
  std::vector<HPROPSHEETPAGE> pages;
  bool running = false;  // the property sheet is open
};

std::mutex g_lock;
std::set<Host*>& Hosts() {
  static std::set<Host*> hosts;
  return hosts;
}

Host* HostOf(HANDLE h) {
  std::lock_guard<std::mutex> g(g_lock);
  auto* host = static_cast<Host*>(h);
  return Hosts().count(host) ? host : nullptr;
}

LONG_PTR Call(Host* host, WORD reason, LPARAM lParam) {
  host->info.Reason = reason;
  return host->fn(&host->info, lParam);
}

void TellResult(Host* host, HANDLE from, LRESULT result) {
  SETRESULT_INFO sr{sizeof(SETRESULT_INFO), 0, from, result};
  Call(host, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&sr));
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  Host* host = HostOf(hComPropSheet);
  if (!host) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
      // Pages come before the sheet opens; a sheet takes at most
      // MAXPROPPAGES of them.
      if (!page || host->running || host->pages.size() >= MAXPROPPAGES) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      host->pages.push_back(page);
      // The page's own handle names it from now on.
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_SET_RESULT:
      TellResult(host, reinterpret_cast<HANDLE>(lParam1), static_cast<LRESULT>(lParam2));
      return 1;
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}

// The title the sheet function gave: a text, or a string of its module.
std::u16string TitleOf(const PROPSHEETUI_INFO_HEADER& h) {
  if (!h.pTitle) return u"";
  if (!IS_INTRESOURCE(h.pTitle)) return std::u16string(vx::WView(h.pTitle));
  WCHAR buf[256];
  const int n = LoadStringW(h.hInst, static_cast<UINT>(reinterpret_cast<uintptr_t>(h.pTitle)), buf, 256);
  return std::u16string(buf, static_cast<size_t>(n > 0 ? n : 0));
}

}  // namespace

extern "C" LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                              LPDWORD pResult) {
  if (!pfnPropSheetUI) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  auto host = std::make_unique<Host>();
  host->fn = pfnPropSheetUI;
  host->info.cbSize = sizeof(PROPSHEETUI_INFO);
  host->info.Version = PROPSHEETUI_INFO_VERSION;
  host->info.Flags = PSUIINFO_UNICODE;
  host->info.hComPropSheet = host.get();
  host->info.pfnComPropSheet = ComPropSheet;
  host->info.lParamInit = lParam;
  {
    std::lock_guard<std::mutex> g(g_lock);
    Hosts().insert(host.get());
  }
  auto finish = [&](LONG answer) {
    // DESTROY ends the sheet function's state whatever became of the sheet.
    Call(host.get(), PROPSHEETUI_REASON_DESTROY, answer == CPSUI_OK ? 1 : 0);
    if (pResult) *pResult = static_cast<DWORD>(host->info.Result);
    std::lock_guard<std::mutex> g(g_lock);
    Hosts().erase(host.get());
    return answer;
  };

  if (Call(host.get(), PROPSHEETUI_REASON_INIT, lParam) <= 0 || host->pages.empty()) {
    const DWORD error = GetLastError();
    for (HPROPSHEETPAGE p : host->pages) DestroyPropertySheetPage(p);
    host->pages.clear();
    finish(CPSUI_CANCEL);
    SetLastError(error ? error : static_cast<DWORD>(ERROR_INVALID_DATA));
    return ERR_CPSUI_GETLASTERROR;
  }

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = hWndOwner;
  Call(host.get(), PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
  std::u16string caption = TitleOf(header);
  if (header.Flags & PSUIHDRF_PROPTITLE) caption = caption.empty() ? u"Properties" : caption + u" Properties";

  PROPSHEETHEADERW psh{};
  psh.dwSize = sizeof psh;
  psh.dwFlags = (header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0;
  psh.hwndParent = hWndOwner;
  psh.hInstance = header.hInst;
  psh.pszCaption = caption.c_str();
  psh.nPages = static_cast<UINT>(host->pages.size());
  psh.phpage = host->pages.data();
  host->running = true;
  // The sheet owns the pages from here on and destroys them when it closes.
  const INT_PTR closed = PropertySheetW(&psh);
  host->running = false;
  host->pages.clear();
  if (closed < 0) {
    const DWORD error = GetLastError();
    finish(CPSUI_CANCEL);
    SetLastError(error);
    return ERR_CPSUI_GETLASTERROR;
  }
  const LONG answer = closed > 0 ? CPSUI_OK : CPSUI_CANCEL;
  // A cancelled sheet tells its function so; an accepted one learnt its
  // result from the pages as they applied.
  if (answer == CPSUI_CANCEL) TellResult(host.get(), host.get(), CPSUI_CANCEL);
  return finish(answer);
}

namespace {

const bool kRegistered = (vx::RegisterStandInModule(
                              u"COMPSTUI.DLL",
                              {{"CommonPropertySheetUIW", reinterpret_cast<void*>(&CommonPropertySheetUIW)}}),
                          true);

}  // namespace
