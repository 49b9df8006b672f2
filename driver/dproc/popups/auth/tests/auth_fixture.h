// A printer of the sample model with its model selected and the template
// and image modules in place, for the sign-in popups' tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "auth/auth_popups.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "model_load/model_load.h"
#include "sample_printer.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace auth_test {

class SampleModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    env_ = std::make_unique<vx::test::SamplePrinters>(u"VX-C3020");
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

  std::unique_ptr<vx::test::SamplePrinters> env_;
  HANDLE printer_ = nullptr;
  HMODULE templates_ = nullptr, images_ = nullptr;
};

}  // namespace auth_test
