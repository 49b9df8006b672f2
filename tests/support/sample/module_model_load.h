// The sample model VX-C4030 as one module's own model load leaves it, for
// tests of what the modules load differently: a variant whose smoothing is
// offered to users in Japan only, installed in a driver folder, loaded by
// the module's loader for a user in Japan.  Header only: include it where
// the settings library and the model compiler's library are linked.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "model_data/model_data.h"
#include "model_variant.h"
#include "sample_printer.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/sysroot.h"

namespace vx::test {

class ModuleModelLoad {
 public:
  // `modelSource` is the sample model's source; `loader` the module's load
  // of the current context's model (run with the executable's path in the
  // driver folder, as the module's own path is there).
  ModuleModelLoad(const std::string& modelSource, const std::function<void(ModelContext*)>& loader) {
    env_ = std::make_unique<SamplePrinters>(u"VX-C4030", [&](const std::u16string& dir) {
      placed_ = PlaceModelVariant(
          modelSource,
          [](std::string& text) {
            const std::string from = "      - pair key=\"Smoothing\" value=\"Enable\"\n";
            size_t at = text.find(from);
            if (at == std::string::npos) return false;
            for (; at != std::string::npos; at = text.find(from, at + 1))
              text.replace(at, from.size(), "      - pair key=\"Smoothing\" value=\"Enable_JALocale\"\n");
            return true;
          },
          dir);
    });
    if (!placed_ || !env_->installed()) return;
    vx::SetSysSetting("locale.user", "ja-JP");
    vx::SetExecutableWindowsPath(env_->DriverDir() + u"\\VORDEX_T.EXE");
    Module_SetInstance(nullptr);
    ctx_ = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    slot_.context = ctx_;
    if (Inst_InitSlotW(&slot_, u"VX-C4030") != 1) return;
    // The model the instance stands for, as selecting it names it.
    std::memcpy(ctx_->instanceName, slot_.wideName, sizeof ctx_->instanceName);
    Ctx_SetCurrent(ctx_);
    loader(ctx_);
  }
  ~ModuleModelLoad() {
    if (ctx_) {
      Ctx_SetCurrent(ctx_);
      Qmd_FreeModelData();
      Ctx_Release(&slot_);
      Ctx_SetCurrent(nullptr);
      CtxHeap_Free(ctx_);
    }
    vx::SetExecutableWindowsPath(u"");
  }
  // The context the loader filled; null when the variant was not set up.
  ModelContext* ctx() const { return ctx_ && ctx_->devCap ? ctx_ : nullptr; }

 private:
  bool placed_ = false;
  std::unique_ptr<SamplePrinters> env_;
  ModelInstanceSlot slot_{};
  ModelContext* ctx_ = nullptr;
};

}  // namespace vx::test
