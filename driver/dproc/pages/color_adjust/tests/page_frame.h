// A test frame for the Color Adjust tab pages: a printer of the sample
// model with its model selected, a document sheet (of the UI core, or of
// another host) with its working settings, a frame window that owns the
// object list 1739 and hosts the pages as child dialogs made from the
// template module, and a constraint engine whose answers a test sets.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "color_adjust/color_adjust_pages.h"
#include "printoem.h"
#include "records/sheet_state.h"
#include "sample_printer.h"
#include "sample_sheet.h"
#include "sheet/sheet.h"
#include "windows.h"

namespace coladj_test {

struct FrameOptions {
  std::u16string model = u"VX-C4030";
  bool otherHost = false;  // a sheet of another host instead of the UI core's
};

class PageFrame {
 public:
  explicit PageFrame(const FrameOptions& options = {});
  ~PageFrame();
  bool ready() const { return ready_; }

  // Creates a page from its template with the page context, shows it in
  // the frame and sends it the refresh the frame sends after creating it.
  HWND Open(int templateId, DLGPROC proc);
  HWND item(HWND page, int id) const { return GetDlgItem(page, id); }

  OEMDEV& settings() const { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  PageWorkArea& work() const { return *Sheet_GetWorkArea(&sheet_.context); }
  const PageContext* context() const { return &sheet_.context; }
  HWND frame() const { return frame_; }
  HANDLE printer() const { return printer_; }
  // Selects an object in the frame's list (-1: none).
  void SelectObject(int index);
  // The answer of the next constraint runs for `control` (others complete).
  void Refuse(WORD control, unsigned answer) { answers_[control] = answer; }
  // The frame's mode and object.
  void SetMode(int perObject, int object);
  void LockSheet();
  // Every constraint run: "control" per run.
  static std::vector<int>& Runs();
  static int& Changed();        // PSM_CHANGED the frame received
  static int& FrameUpdates();   // ColorAdj_UpdateControls calls
  // Paints the frame with its pages into a PNG beside the test program.
  bool Picture(const std::string& name) const;

 private:
  static unsigned WINAPI Engine(int mode, HWND, HWND, WORD control, int, void*);
  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE templates_ = nullptr;
  vx::test::SampleSheet sheet_;
  HWND frame_ = nullptr;
  bool ready_ = false;
  static std::map<WORD, unsigned> answers_;
};

// The text of a control.
std::u16string Text(HWND control);
// The display text of a combo's selected item ("" without selection).
std::u16string Selected(HWND combo);

}  // namespace coladj_test
