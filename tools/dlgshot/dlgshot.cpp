// dlgshot: opens a dialog, or a property sheet of several dialog pages, from
// a resource module and writes its picture as a PNG file, so a person can
// look at a page without a screen.
//
//   dlgshot MODULE DIALOG [DIALOG...] -o picture.png [--caption TEXT]
//
// MODULE is a Linux or Windows path; DIALOG is a number or a resource name.
// One dialog is shown on its own; several become the pages of a sheet.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "prsht.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace {

INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// A dialog's name as the resource functions take it: a number or a string.
struct DialogName {
  std::u16string text;
  LPCWSTR Get() const {
    bool digits = !text.empty();
    for (char16_t c : text) digits = digits && c >= u'0' && c <= u'9';
    if (digits && text.size() < 6) {
      unsigned long n = std::stoul(vx::ToUtf8(text));
      if (n <= 0xFFFF) return MAKEINTRESOURCEW(n);
    }
    return text.c_str();
  }
};

}  // namespace

constexpr char kUsage[] = "usage: dlgshot MODULE DIALOG [DIALOG...] -o picture.png [--caption TEXT]\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return 0;
  }
  std::string module, out;
  std::u16string caption = u"Properties";
  std::vector<DialogName> dialogs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "-o" || a == "--caption") && i + 1 < argc) {
      if (a == "-o")
        out = argv[++i];
      else
        caption = vx::FromUtf8(argv[++i]);
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "dlgshot: unknown option " << a << "\n";
      return 2;
    } else if (module.empty()) {
      module = a;
    } else {
      dialogs.push_back(DialogName{vx::FromUtf8(a)});
    }
  }
  if (module.empty() || dialogs.empty() || out.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::u16string path = module.find('/') != std::string::npos ? vx::WindowsPath(module) : vx::FromUtf8(module);
  HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m) {
    std::cerr << "dlgshot: cannot load " << module << " (error " << GetLastError() << ")\n";
    return 1;
  }
  HWND window = nullptr;
  std::vector<PROPSHEETPAGEW> pages;
  if (dialogs.size() == 1) {
    window = CreateDialogParamW(m, dialogs[0].Get(), nullptr, PageProc, 0);
  } else {
    for (const DialogName& d : dialogs) {
      PROPSHEETPAGEW p{};
      p.dwSize = sizeof p;
      p.hInstance = m;
      p.pszTemplate = d.Get();
      p.pfnDlgProc = PageProc;
      pages.push_back(p);
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    h.hInstance = m;
    h.pszCaption = caption.c_str();
    h.nPages = static_cast<UINT>(pages.size());
    h.ppsp = pages.data();
    if (pages.size() > MAXPROPPAGES) {
      std::cerr << "dlgshot: a property sheet holds at most " << MAXPROPPAGES << " pages, " << pages.size()
                << " were given\n";
      return 1;
    }
    INT_PTR sheet = PropertySheetW(&h);
    window = sheet == -1 ? nullptr : reinterpret_cast<HWND>(sheet);
  }
  if (!window) {
    std::cerr << "dlgshot: cannot create the " << (dialogs.size() == 1 ? "dialog" : "property sheet") << " (error "
              << GetLastError() << ")\n";
    return 1;
  }
  ShowWindow(window, SW_SHOW);
  HBITMAP picture = vx::ui::PaintWindow(window);
  if (!picture) {
    std::cerr << "dlgshot: cannot paint the " << (dialogs.size() == 1 ? "dialog" : "property sheet") << "\n";
    return 1;
  }
  if (!vx::gdi::WritePng(picture, out)) {
    std::cerr << "dlgshot: cannot write " << out << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  DestroyWindow(window);
  FreeLibrary(m);
  return 0;
}
