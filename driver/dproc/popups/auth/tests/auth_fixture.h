// A printer of the sample model with its model selected and the template
// and image modules in place, for the sign-in popups' tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "auth/auth_popups.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "model_load/model_load.h"
#include "page_framework/page_framework.h"
#include "sample_printer.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace auth_test {

// Scripted constraint answers by control id; a control not named completes.
inline std::map<WORD, unsigned> g_constraintAnswers;
inline unsigned WINAPI ScriptedConstraints(int, HWND, HWND, WORD control, int, void*) {
  auto it = g_constraintAnswers.find(control);
  return it == g_constraintAnswers.end() ? kCstCompleted : it->second;
}

// Selects `value` of the installable option `feature` of the current model
// in `options`; false when the model has no such value.
inline bool SelectOption(DevOption& options, const char* feature, const char* value) {
  const auto* table = static_cast<const DeviceOptionEntry*>(Ctx_Current()->deviceOptionTable);
  for (int pos = 0; table && pos < kMaxDeviceOptions && table[pos].head.keyword[0]; ++pos) {
    if (std::strncmp(table[pos].head.keyword, feature, 32) != 0) continue;
    const auto* values = reinterpret_cast<const DeviceOptionValue*>(table[pos].list);
    for (long i = 0; values && values[i].head.keyword[0]; ++i)
      if (std::strncmp(values[i].head.keyword, value, 32) == 0) {
        options.nOptionChoice[pos] = i;
        return true;
      }
  }
  return false;
}

class SampleModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    env_ = std::make_unique<vx::test::SamplePrinters>(model_);
    ASSERT_TRUE(env_->installed());
    printer_ = env_->Add(u"Office");
    ASSERT_NE(printer_, nullptr);
    vx::SetExecutableWindowsPath(env_->DriverDir() + u"\\VORDEX_U.EXE");
    Module_SetInstance(nullptr);
    ModelLoad_Install();
    ASSERT_EQ(Inst_CreateTable(), 1);
    ASSERT_EQ(Inst_SelectByPrinterHandle(printer_), 1);
    templates_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    images_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_R.DLL").c_str());
    ASSERT_TRUE(templates_ && images_);
    Module_SetDialogResModule(templates_);
    Module_SetImageResModule(images_);
  }
  void TearDown() override {
    Module_SetDialogResModule(nullptr);
    Module_SetImageResModule(nullptr);
    if (images_) FreeLibrary(images_);
    if (templates_) FreeLibrary(templates_);
    Inst_DestroyTable();
    Ctx_SetCurrent(nullptr);
    vx::SetExecutableWindowsPath(u"");
    vx::ui::ResetScript();
  }
  CmnDevCap& cap() { return *Ctx_Current()->devCap; }

  const char16_t* model_ = u"VX-C3020";  // a test of another sample model sets it before SetUp
  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE templates_ = nullptr, images_ = nullptr;
};

}  // namespace auth_test
