// A document sheet over a printer for tests of pages and popups: the UI
// core's sheet state with its working settings, or a sheet of another host
// (an option-item host with its own private section).  The private section
// starts as the sheet's defaults.  Header only: include it where the
// settings library is linked.
#pragma once
#include <memory>

#include "font_faces/font_list.h"
#include "locale_defaults/locale_defaults.h"
#include "printoem.h"
#include "prsht.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"

namespace vx::test {

struct SampleSheet {
  std::unique_ptr<SheetState> state;
  std::unique_ptr<WorkDevMode> work;
  std::unique_ptr<OptionHostContext> host;
  std::unique_ptr<OEMDEV> hostSettings;
  OEMUIPSPARAM hostParam{};
  mutable PageContext context{};

  SampleSheet() = default;
  SampleSheet(const SampleSheet&) = delete;
  SampleSheet& operator=(const SampleSheet&) = delete;
  SampleSheet& operator=(SampleSheet&& other) {
    if (this == &other) return *this;
    DropFonts();
    state = std::move(other.state);
    work = std::move(other.work);
    host = std::move(other.host);
    hostSettings = std::move(other.hostSettings);
    hostParam = other.hostParam;
    if (host) host->pPsParam = &hostParam;
    context = other.context;
    other.context = PageContext{};
    return *this;
  }
  ~SampleSheet() { DropFonts(); }
  // The font list a dialog enumerated for the sheet goes with it, as a
  // real sheet's goes with its watermark lists.
  void DropFonts() {
    if (context.lParam && (state || host)) FontList_DropSheet(&context);
  }

  // False when the sheet's defaults can't be had.
  bool Init(HANDLE printer, bool otherHost) {
    state = std::make_unique<SheetState>();
    work = std::make_unique<WorkDevMode>();
    state->wMarker = kSheetMarkerDocument;
    state->hPrinter = printer;
    state->pWorkDevMode = work.get();
    state->bPermission = 1;
    if (otherHost) {
      host = std::make_unique<OptionHostContext>();
      hostSettings = std::make_unique<OEMDEV>();
      host->byMarker = 1;
      host->byKind = kHostKindDocument;
      hostParam.cbSize = sizeof hostParam;
      hostParam.hPrinter = printer;
      hostParam.pOEMDM = hostSettings.get();
      host->pPsParam = &hostParam;
      context.lParam = reinterpret_cast<LPARAM>(host.get());
    } else {
      context.lParam = reinterpret_cast<LPARAM>(state.get());
    }
    const OEMDEV* defaults = Sheet_InitDefaultPrivateDevMode(&context);
    if (!defaults) return false;
    *Sheet_GetPrivateDevMode(&context) = *defaults;
    // The printer's options as the sheet reads them (what Configure stored,
    // else what the model installs): a sheet without any would have every
    // tray and unit taken away.
    const DevOption* options = Sheet_LoadDefaultDevOption(&context);
    DevOption* sheetOptions = Sheet_GetDeviceOptions(&context);
    if (!options || !sheetOptions) return false;
    *sheetOptions = *options;
    return true;
  }
};

// Page template `id` of `templates` with its procedure `proc`, opened over
// `context` in the test frame `frame`, shown and made the active page
// (PSN_SETACTIVE), as the sheet shows a page the user turns to; null when
// the page cannot be made.
inline HWND OpenPageInFrame(HMODULE templates, int id, HWND frame, DLGPROC proc, const PageContext* context) {
  HWND page = CreateDialogParamW(templates, MAKEINTRESOURCEW(id), frame, proc, reinterpret_cast<LPARAM>(context));
  if (!page) return nullptr;
  ShowWindow(frame, SW_SHOW);
  ShowWindow(page, SW_SHOW);
  NMHDR active{frame, 0, static_cast<UINT>(PSN_SETACTIVE)};
  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  return page;
}

}  // namespace vx::test
