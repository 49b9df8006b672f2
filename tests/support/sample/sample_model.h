// A printer of a sample model with that model selected in this process, as
// the UI module selects it: for tests and benchmarks that show pages and
// dialogs of the UI module in a window of their own.  Header only: include
// it where the settings library is linked.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/instances.h"
#include "context/model_context.h"
#include "model_load/model_load.h"
#include "sample_printer.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"

namespace vx::test {

struct SampleModel {
  std::unique_ptr<SamplePrinters> env;
  HANDLE printer = nullptr;
  bool selected = false;

  // Installs the sample driver for `model`, adds printer `name` on `port`
  // and selects its model; false when any step fails.  `beforeInstall`, when
  // given, places files in the driver folder first (a model variant).
  bool Select(const std::u16string &model = u"VX-C4030", const std::u16string &name = u"Office",
              const std::u16string &port = u"NUL:",
              const std::function<void(const std::u16string &)> &beforeInstall = nullptr) {
    env = std::make_unique<SamplePrinters>(model, beforeInstall);
    if (!env->installed() || !(printer = env->Add(name, port))) return false;
    vx::SetExecutableWindowsPath(env->DriverDir() + u"\\VORDEX_U.EXE");
    Module_SetInstance(nullptr);
    ModelLoad_Install();
    selected = Inst_CreateTable() == 1 && Inst_SelectByPrinterHandle(printer) == 1;
    return selected;
  }
  // The same with `model`'s data replaced by a compiled model file (a
  // variant of the sample); false for an empty file.
  bool SelectVariant(const std::vector<uint8_t> &qmd, const std::u16string &model = u"VX-C4030",
                     const std::u16string &name = u"Office", const std::u16string &port = u"NUL:") {
    if (qmd.empty()) return false;
    return Select(model, name, port, [&](const std::u16string &dir) {
      const std::string folder = vx::LinuxPath(dir);
      std::filesystem::create_directories(folder);
      std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
          .write(reinterpret_cast<const char *>(qmd.data()), std::streamsize(qmd.size()));
    });
  }
  ~SampleModel() {
    Inst_DestroyTable();
    Ctx_SetCurrent(nullptr);
    vx::SetExecutableWindowsPath(u"");
  }
};

}  // namespace vx::test
