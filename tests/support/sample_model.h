// A printer of the sample series with its model loaded in this process, as
// the UI module loads it when a sheet opens.  For tests that link the
// settings library.
#pragma once
#include <memory>
#include <string>

#include "context/instances.h"
#include "context/model_context.h"
#include "model_load/model_load.h"
#include "sample_printer.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"

namespace vx::test {

class SampleModel {
 public:
  // Installs the sample driver for `model`, adds printer "Office" on `port`
  // and makes its model the current one; false when any step fails.
  bool Open(const std::u16string& model, const std::u16string& port = u"NUL:") {
    env_ = std::make_unique<SamplePrinters>(model);
    if (!env_->installed()) return false;
    printer_ = env_->Add(u"Office", port);
    if (!printer_) return false;
    vx::SetExecutableWindowsPath(env_->DriverDir() + u"\\VORDEX_U.EXE");
    Module_SetInstance(nullptr);
    ModelLoad_Install();
    open_ = Inst_CreateTable() == 1;
    return open_ && Inst_SelectByPrinterHandle(printer_) == 1;
  }
  ~SampleModel() {
    if (open_) Inst_DestroyTable();
    Ctx_SetCurrent(nullptr);
    vx::SetExecutableWindowsPath(u"");
  }
  HANDLE printer() const { return printer_; }
  const SamplePrinters& printers() const { return *env_; }

 private:
  std::unique_ptr<SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  bool open_ = false;
};

}  // namespace vx::test
