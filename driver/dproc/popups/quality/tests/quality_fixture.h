// A document sheet of a sample-model printer for the Quality popups: the
// model selected, the template and image modules in place, the sheet's
// working settings, a constraint engine whose answers a test sets, and the
// popups' pictures.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quality/quality_popups.h"
#include "records/sheet_state.h"
#include "sample_printer.h"
#include "sample_sheet.h"
#include "sheet/sheet.h"
#include "windows.h"

namespace quality_test {

struct SheetOptions {
  std::u16string model = u"VX-C3020";
  bool otherHost = false;
  // A compiled variant of the sample model put in place of its model file
  // (empty: the sample as it is).
  std::vector<uint8_t> variant;
};

// The sample model's source with each (old, new) line replaced after the
// first line `after`, compiled; empty when an old line is not found.
std::vector<uint8_t> SampleVariant(const std::string& after,
                                   const std::vector<std::pair<std::string, std::string>>& changes);

class Sheet {
 public:
  explicit Sheet(const SheetOptions& options = {});
  ~Sheet();
  bool ready() const { return ready_; }
  OEMDEV& settings() const { return *Sheet_GetPrivateDevMode(&sheet_.context); }
  PageWorkArea& work() const { return *Sheet_GetWorkArea(&sheet_.context); }
  const PageContext* context() const { return &sheet_.context; }
  HANDLE printer() const { return printer_; }
  // Runs a dialog of the template module modally with the page context.
  INT_PTR Run(int templateId, DLGPROC proc);
  // The answer of the next constraint runs for `control` (others complete).
  void Refuse(WORD control, unsigned answer) { answers_[control] = answer; }
  static std::vector<int>& Runs();

 private:
  static unsigned WINAPI Engine(int mode, HWND, HWND, WORD control, int, void*);
  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE templates_ = nullptr, images_ = nullptr;
  vx::test::SampleSheet sheet_;
  bool ready_ = false;
  static std::map<WORD, unsigned> answers_;
};

// Paints a window into pictures/<name>.png beside the test program.
bool Picture(HWND window, const std::string& name);
std::u16string Text(HWND control);

}  // namespace quality_test
