#include "page_frame.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <filesystem>

#include "context/instances.h"
#include "context/model_context.h"
#include "features/option_records.h"
#include "locale_defaults/locale_defaults.h"
#include "model_load/model_load.h"
#include "page_framework/page_framework.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace coladj_test {

std::map<WORD, unsigned> PageFrame::answers_;

std::vector<int>& PageFrame::Runs() {
  static std::vector<int> runs;
  return runs;
}
int& PageFrame::Changed() {
  static int n = 0;
  return n;
}
int& PageFrame::FrameUpdates() {
  static int n = 0;
  return n;
}

// Logs the control before answering, so refused runs are counted too. A control without a scripted
// answer is accepted.
unsigned WINAPI PageFrame::Engine(int, HWND, HWND, WORD control, int, void*) {
  Runs().push_back(control);
  auto it = answers_.find(control);
  return it == answers_.end() ? kCstCompleted : it->second;
}

namespace {
INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) {
  // Pages report a change to their parent with PSM_CHANGED, as they would to a property sheet;
  // counting it here shows whether a page told the frame.
  if (message == PSM_CHANGED) ++PageFrame::Changed();
  return message == WM_INITDIALOG;
}
void CountUpdate(HWND, const PageContext*) { ++PageFrame::FrameUpdates(); }
}  // namespace

// Every failed step returns early and leaves ready_ unset by this constructor, which is why tests
// check ready() before anything else. The static records are cleared first, so nothing carries
// over from an earlier test.
PageFrame::PageFrame(const FrameOptions& options) {
  Runs().clear();
  Changed() = 0;
  FrameUpdates() = 0;
  answers_.clear();
  vx::ui::ResetScript();
  env_ = std::make_unique<vx::test::SamplePrinters>(options.model);
  if (!env_->installed()) return;
  printer_ = env_->Add(u"Office");
  if (!printer_) return;
  vx::SetExecutableWindowsPath(env_->DriverDir() + u"\\VORDEX_U.EXE");
  Module_SetInstance(nullptr);
  ModelLoad_Install();
  if (Inst_CreateTable() != 1) return;
  if (Inst_SelectByPrinterHandle(printer_) != 1) return;
  templates_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_S.DLL").c_str());
  if (!templates_) return;

  if (!sheet_.Init(printer_, options.otherHost)) return;

  frame_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
  if (!frame_) return;
  MoveWindow(frame_, 0, 0, 440, 460, FALSE);
  // The frame's own buttons go below the page.
  const int buttons[][2] = {{1, 190}, {2, 276}, {9, 362}};
  for (const auto& b : buttons) MoveWindow(GetDlgItem(frame_, b[0]), b[1], 400, 76, 24, FALSE);
  ShowWindow(GetDlgItem(frame_, 1069), SW_HIDE);
  HWND list = GetDlgItem(frame_, 1739);
  // When the template has no object list, one is created under the same id, so SelectObject works
  // either way.
  if (!list)
    list = CreateWindowExW(WS_EX_CLIENTEDGE, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 8, 8, 90, 60, frame_,
                           reinterpret_cast<HMENU>(1739), nullptr, nullptr);
  // The pages are tested here without the frame's own controls over them.
  for (int id : {1740, 1741, 1528, 1393, 1530, 1877, 1890}) ShowWindow(GetDlgItem(frame_, id), SW_HIDE);
  ModelContext* ctx = Ctx_Current();
  // Option records vary in length, so the step is r->size bytes rather than one array element. An
  // empty keyword ends the list.
  for (const OptionRecord* r = Ctx_OptionList(ctx, BL_ColAdj_EachObject_op); r && r->keyword[0];
       r = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const BYTE*>(r) + r->size)) {
    const auto* t = reinterpret_cast<const OptionTextRecord*>(r);
    const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t->text));
    // Uses the row LB_ADDSTRING returned, which stays right if the list box sorts. The item data
    // is the record's own address, so the option list must outlive the window.
    SendMessageW(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(r));
  }
  work().colorAdjust.hColAdjFrame = frame_;
  ShowWindow(frame_, SW_SHOW);
  Page_SetConstraintRunner(Engine);
  ColorAdj_SetFrameServices(CountUpdate, nullptr);
  ready_ = true;
}

PageFrame::~PageFrame() {
  // The window goes first, taking its pages with it, while the template library and the instance
  // table still exist. The null checks let a half-built frame be torn down as well.
  if (frame_) DestroyWindow(frame_);
  Page_SetConstraintRunner(nullptr);
  ColorAdj_SetFrameServices(nullptr, nullptr);
  if (templates_) FreeLibrary(templates_);
  Inst_DestroyTable();
  Ctx_SetCurrent(nullptr);
  vx::SetExecutableWindowsPath(u"");
  vx::ui::ResetScript();
}

HWND PageFrame::Open(int templateId, DLGPROC proc) {
  // The sheet's context reaches the page procedure as the lParam of WM_INITDIALOG.
  HWND page = CreateDialogParamW(templates_, MAKEINTRESOURCEW(templateId), frame_, proc,
                                 reinterpret_cast<LPARAM>(&sheet_.context));
  if (!page) return nullptr;
  RECT r{};
  GetWindowRect(page, &r);
  MoveWindow(page, 8, 72, r.right - r.left, r.bottom - r.top, FALSE);
  ShowWindow(page, SW_SHOW);
  // Sent after creation so that the page fills its controls from the current settings; call
  // SetMode before Open for the mode to count in this refresh.
  SendMessageW(page, WM_COLORADJ_REFRESH, 0, 0);
  return page;
}

void PageFrame::SelectObject(int index) {
  // An index of -1 clears the selection.
  SendDlgItemMessageW(frame_, 1739, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void PageFrame::SetMode(int perObject, int object) {
  // Only the settings change here. An open page takes the new mode in when it is next refreshed or
  // has its state set.
  settings().ColorAdjustMFP.nMatchSettings = static_cast<BYTE>(perObject);
  settings().ColorAdjustMFP.nMatchType = static_cast<BYTE>(object);
}

void PageFrame::LockSheet() { sheet_.state->bPermission = 0; }

bool PageFrame::Picture(const std::string& name) const {
  // The folder is relative to the working directory of the test run. A failed paint or write
  // returns false.
  std::filesystem::create_directories("pictures");
  HBITMAP picture = vx::ui::PaintWindow(frame_);
  return picture && vx::gdi::WritePng(picture, "pictures/" + name + ".png");
}

std::u16string Text(HWND control) {
  WCHAR text[300] = {};
  GetWindowTextW(control, text, 300);
  return text;
}

std::u16string Selected(HWND combo) {
  const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // No selection is CB_ERR, a negative value, and yields an empty string.
  if (sel < 0) return u"";
  WCHAR text[300] = {};
  // CB_GETLBTEXT takes no buffer size, so item texts must fit 300 characters with their
  // terminator.
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace coladj_test
