// Model load and teardown end to end: printers of the sample series in a
// temporary system root, the model database files in the module's folder,
// and stand-ins for the resource modules, the web-service client and the
// device-dependent module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "devcap/devcap.h"
#include "devcom/rlva_client.h"
#include "heapapi.h"
#include "model_data/model_data.h"
#include "model_load/model_load.h"
#include "model_texts/model_texts.h"
#include "qmdc/qmdc.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

std::map<std::u16string, int> g_attached;  // live attaches per stand-in

template <int N>
BOOL WINAPI Counted(HINSTANCE, DWORD reason, LPVOID) {
  static const char16_t* const kNames[] = {u"VORDEX_R.DLL", u"VORDEX_S.DLL", u"VORDEX_O.DLL", u"VORDEX_D.DLL"};
  if (reason == DLL_PROCESS_ATTACH) ++g_attached[kNames[N]];
  if (reason == DLL_PROCESS_DETACH) --g_attached[kNames[N]];
  return TRUE;
}

int Entry() { return 1; }

vx::ModuleExports Exports(const char* const* names, size_t count) {
  vx::ModuleExports e;
  for (size_t i = 0; i < count; ++i) e.emplace_back(names[i], reinterpret_cast<void*>(&Entry));
  return e;
}

class ModelLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    g_attached.clear();
    dir_ = root_->path() + "/driver";
    fs::create_directories(dir_);
    for (const char* f : {"VORDEX_D.QMD", "VORDEX_C.QMD", "VORDEX_M.QMD", "VORDEX__.QMD"})
      fs::copy_file(vx::test::ModuleDir() + "/" + f, dir_ + "/" + f);
    vx::SetExecutableWindowsPath(vx::WindowsPath(dir_ + "/VORDEX_U.EXE"));
    Module_SetInstance(nullptr);
    standIns_.emplace_back(std::make_unique<vx::ScopedStandInModule>(u"VORDEX_R.DLL", vx::ModuleExports{}, Counted<0>));
    standIns_.emplace_back(std::make_unique<vx::ScopedStandInModule>(u"VORDEX_S.DLL", vx::ModuleExports{}, Counted<1>));
    standIns_.emplace_back(std::make_unique<vx::ScopedStandInModule>(
        u"VORDEX_O.DLL", Exports(kRlvaClientExportNames, kRlvaClientExports), Counted<2>));
    // The device module lacks its last export: that entry stays unbound.
    standIns_.emplace_back(std::make_unique<vx::ScopedStandInModule>(
        u"VORDEX_D.DLL", Exports(kDeviceModuleExportNames, kDeviceModuleExports - 1), Counted<3>));
    vx::MarkModuleAbsent(u"VORDEX_F.DLL");
    ModelLoadServices services = ModelLoad_Services();
    services.holdWebClient = DevCom_HoldClient;
    services.dropWebClient = DevCom_DropClient;
    ModelLoad_SetServices(services);
    ModelLoad_Install();
    heapBefore_ = CtxHeap_Stats().liveBlocks;
    globalBefore_ = vx::GetHeapStats().live_blocks;
    ASSERT_EQ(Inst_CreateTable(), 1);
  }
  void TearDown() override {
    for (auto& [name, h] : printers_) ClosePrinter(h);
    Inst_DestroyTable();
    Inst_SetModelLoader({});
    Ctx_SetCurrent(nullptr);
    vx::MarkModuleAbsent(u"VORDEX_F.DLL", false);
    standIns_.clear();
    vx::SetExecutableWindowsPath(u"");
  }

  // A printer of the sample series whose plug-and-play key names `model`.
  HANDLE Printer(const char16_t* name, const char16_t* model) {
    if (!driver_) {
      std::ofstream(dir_ + "/UNIDRV.DLL") << "x";
      std::ofstream(dir_ + "/UI.DLL") << "x";
      std::u16string drv = vx::WindowsPath(dir_ + "/UNIDRV.DLL"), ui = vx::WindowsPath(dir_ + "/UI.DLL");
      std::u16string data = vx::WindowsPath(dir_ + "/VORDEX_D.QMD");
      DRIVER_INFO_6W di{};
      di.cVersion = 3;
      di.pName = const_cast<LPWSTR>(u"VX-C Series");
      di.pDriverPath = drv.data();
      di.pDataFile = data.data();
      di.pConfigFile = ui.data();
      EXPECT_TRUE(AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES));
      driver_ = true;
    }
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(name);
    pi.pPortName = const_cast<LPWSTR>(u"NUL:");
    pi.pDriverName = const_cast<LPWSTR>(u"VX-C Series");
    pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    EXPECT_NE(h, nullptr);
    const std::u16string key = model;
    EXPECT_EQ(SetPrinterDataExW(h, u"PnPData", u"HardwareID", REG_SZ,
                                reinterpret_cast<BYTE*>(const_cast<char16_t*>(key.c_str())),
                                static_cast<DWORD>((key.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
    printers_[name] = h;
    return h;
  }

  void WriteModelData(const std::string& source) {
    const qmdc::Bytes b = qmdc::CompileText(source);
    std::ofstream(dir_ + "/VORDEX_D.QMD", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::vector<std::unique_ptr<vx::ScopedStandInModule>> standIns_;
  std::string dir_;
  bool driver_ = false;
  std::map<std::u16string, HANDLE> printers_;
  int64_t heapBefore_ = 0, globalBefore_ = 0;
};

std::u16string Entry16(HGLOBAL block, DWORD n) {
  auto* p = static_cast<LPCWSTR>(GlobalLock(block));
  std::u16string s = Ctx_TextEntry(p, n);
  GlobalUnlock(block);
  return s;
}

TEST_F(ModelLoad, FirstSelectionLoadsTheModelAndASecondReadsNoFile) {
  HANDLE p = Printer(u"Office", u"VX-C4030");
  ASSERT_EQ(Inst_SelectByPrinterHandle(p), 1);
  ModelContext* ctx = Ctx_Current();
  EXPECT_EQ(ctx->modelLoaded, 1);
  EXPECT_EQ(std::u16string(ctx->instanceName), u"VX-C4030");
  ASSERT_NE(ctx->devCap, nullptr);
  ASSERT_NE(ctx->deviceOptionTable, nullptr);
  ASSERT_NE(ctx->mediaWork, nullptr);
  EXPECT_EQ(ctx->teardown, &Ctx_UnloadModel);
  // Model texts over the built-in ones, and the fixed ranges.
  EXPECT_EQ(Entry16(ctx->messageStrBlock, 2), u"The value entered is not valid. ");
  EXPECT_EQ(Entry16(ctx->hintStrBlock, 1), u"Two-sided printing is not available with this paper.");
  EXPECT_EQ(std::u16string(ctx->versionTexts[0]), u"VX-C Series Printer Driver");
  // The driver and command versions beside the model data.
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerDriver)), u"1.3.0");
  EXPECT_EQ(std::u16string(Qmd_VersionText(kVerCommand)), u"7");
  // The spine width keeps the range of "PBSpinWidth" (20..250); the
  // model's "TABImageShiftValue" (100..150) does not overwrite it.
  EXPECT_EQ(ctx->spineWidth.min, 20);
  EXPECT_EQ(ctx->spineWidth.max, 250);
  // The cipher choice: AES with key-text table entry 7.
  EXPECT_EQ(ctx->encryptionType, 2);
  EXPECT_EQ(ctx->encKeyId, 7);
  EXPECT_EQ(ctx->encModelId, 0);
  // The device's user box list is asked for only when a page needs it.
  EXPECT_EQ(ctx->userBoxList, nullptr);
  EXPECT_EQ(ctx->userBoxCount, kUserBoxNotLoaded);
  // Modules and bindings.
  EXPECT_EQ(g_attached[u"VORDEX_R.DLL"], 1);
  EXPECT_EQ(g_attached[u"VORDEX_S.DLL"], 1);
  EXPECT_NE(Module_GetImageResModule(), nullptr);
  // The web client is held for the model and bound at its first use.
  EXPECT_EQ(RLVA_ClientHolds(), 1);
  EXPECT_FALSE(RLVA_IsClientBound());
  EXPECT_NE(RLVA_ClientModule(), nullptr);
  EXPECT_NE(ModelLoad_DeviceModule().entry[0], nullptr);
  EXPECT_EQ(ModelLoad_DeviceModule().entry[kDeviceModuleExports - 1], nullptr);
  // No constraint rules in the sample's file for this model is still a rule set.
  EXPECT_NE(ctx->constraintData.records, nullptr);

  // The second selection reads nothing: the files may be gone.
  for (const char* f : {"VORDEX_D.QMD", "VORDEX_C.QMD"}) fs::remove(dir_ + "/" + f);
  HANDLE q = Printer(u"Office 2", u"VX-C4030");
  EXPECT_EQ(Inst_SelectByPrinterHandle(q), 1);
  EXPECT_EQ(Ctx_Current(), ctx);
  EXPECT_EQ(g_attached[u"VORDEX_R.DLL"], 1);
  EXPECT_EQ(Inst_Count(), 1u);
}

// A model loaded from its file leaves the dialog texts, which a print never
// shows, to the first table asked for; that table then holds the model's
// texts.
TEST_F(ModelLoad, DialogTextsAreReadWhenFirstAskedFor) {
  HANDLE p = Printer(u"Office", u"VX-C4030");
  ASSERT_EQ(Inst_SelectByPrinterHandle(p), 1);
  ModelContext* ctx = Ctx_Current();
  EXPECT_NE(ctx->controlTextsPending, 0);
  auto zoom = [](const ControlTextRecord* t) {
    for (; t && t->key[0]; ++t)
      if (std::string(t->key) == "Zoom") return std::u16string(t->text);
    return std::u16string(u"(none)");
  };
  const ControlTextRecord* table = Ctx_ControlTexts(ctx, CT_Property_1);
  EXPECT_EQ(ctx->controlTextsPending, 0);
  EXPECT_EQ(zoom(table), u"Zoom [%d-%d%%]");
}

TEST_F(ModelLoad, MissingDeviceOptionFailsTheLoadAndReleasesTheSlot) {
  WriteModelData(R"(layout nodes
leading
  node "Property_1"
    item key="Prop_Basic" text="Basics"
  end
end
)");
  HANDLE p = Printer(u"Broken", u"VX-C3020");
  EXPECT_EQ(Inst_SelectByPrinterHandle(p), 0);
  ModelContext* ctx = Ctx_Current();
  EXPECT_EQ(ctx->modelLoaded, 0);
  EXPECT_EQ(ctx->devCap, nullptr);
  EXPECT_EQ(ctx->instanceName[0], 0);
  EXPECT_EQ(ctx->constraintData.records, nullptr);  // constraint data never read
  EXPECT_EQ(Inst_Count(), 1u);
  // Nothing the failed load took stays held.
  EXPECT_EQ(g_attached[u"VORDEX_R.DLL"], 0);
  EXPECT_EQ(g_attached[u"VORDEX_O.DLL"], 0);
  EXPECT_EQ(g_attached[u"VORDEX_D.DLL"], 0);
  EXPECT_EQ(Module_GetImageResModule(), nullptr);
  // A retry takes the released slot again instead of growing the table.
  EXPECT_EQ(Inst_SelectByPrinterHandle(p), 0);
  EXPECT_EQ(Inst_Count(), 1u);
}

TEST_F(ModelLoad, MissingConstraintFileGivesTheEmptyRuleSet) {
  fs::remove(dir_ + "/VORDEX_C.QMD");
  ASSERT_EQ(Inst_SelectByPrinterHandle(Printer(u"Office", u"VX-C3020")), 1);
  const ConstraintData& c = Ctx_Current()->constraintData;
  ASSERT_NE(c.records, nullptr);
  EXPECT_EQ(c.header.recordCount, 0);
  EXPECT_EQ(c.records[0].recordType, 0u);
}

TEST_F(ModelLoad, ModelAKeepsWorkingAfterModelBFailed) {
  ASSERT_EQ(Inst_SelectByPrinterHandle(Printer(u"A", u"VX-C3020")), 1);
  ModelContext* a = Ctx_Current();
  ASSERT_NE(RLVA_ClientModule(), nullptr);  // A's first use binds the web client
  fs::remove(dir_ + "/VORDEX_D.QMD");
  EXPECT_EQ(Inst_SelectByPrinterHandle(Printer(u"B", u"VX-C4030")), 0);
  // The failed model gave back only its own holds.
  EXPECT_EQ(g_attached[u"VORDEX_R.DLL"], 1);
  EXPECT_EQ(g_attached[u"VORDEX_O.DLL"], 1);
  EXPECT_EQ(g_attached[u"VORDEX_D.DLL"], 1);
  EXPECT_NE(Module_GetImageResModule(), nullptr);
  EXPECT_NE(ModelLoad_DeviceModule().entry[0], nullptr);
  EXPECT_EQ(Inst_SelectByPrinterHandle(printers_[u"A"]), 1);
  EXPECT_EQ(Ctx_Current(), a);
  EXPECT_NE(a->devCap, nullptr);
  EXPECT_NE(a->mediaWork, nullptr);
  // AES; without an "EncKeyID" of its own the model keeps the context's key id.
  EXPECT_EQ(a->encryptionType, 2);
  EXPECT_EQ(a->encKeyId, 1);
}

// The per-page constraint states are made row by row on first use (a load
// makes none) and go back with the teardown like the rest.
TEST_F(ModelLoad, TeardownFreesEverything) {
  ASSERT_EQ(Inst_SelectByPrinterHandle(Printer(u"A", u"VX-C3020")), 1);
  ASSERT_EQ(Inst_SelectByPrinterHandle(Printer(u"B", u"VX-C4030")), 1);
  EXPECT_EQ(Inst_Count(), 2u);
  ModelContext* ctx = Ctx_Current();
  const int rows = ctx->perPageStateRows;
  ASSERT_GT(rows, 1);
  const int64_t global = vx::GetHeapStats().live_blocks;
  for (const auto& list : ctx->perPageCstStates)
    for (const PerPageCstState& s : list) ASSERT_TRUE(!s.rowCopy && !s.values);
  PerPageCstState* s = Ctx_PerPageCstState(ctx, 9, rows - 1);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->rowCopy, nullptr);
  ASSERT_NE(s->values, nullptr);
  EXPECT_EQ(GlobalSize(s->rowCopy), kPerPageEntryBytes);
  EXPECT_EQ(GlobalSize(s->values), size_t(ctx->constraintData.header.recordCount) * sizeof(LONG));
  EXPECT_EQ(Ctx_PerPageCstState(ctx, 9, rows - 1)->rowCopy, s->rowCopy);  // made once
  EXPECT_EQ(vx::GetHeapStats().live_blocks, global + 2);
  // Rows past the capability's list length, and positions outside the table, get nothing.
  EXPECT_EQ(Ctx_PerPageCstState(ctx, 0, rows)->rowCopy, nullptr);
  EXPECT_EQ(Ctx_PerPageCstState(ctx, 10, 0), nullptr);
  EXPECT_EQ(Ctx_PerPageCstState(ctx, 0, -1), nullptr);
  EXPECT_GT(CtxHeap_Stats().liveBlocks, heapBefore_);
  for (auto& [name, h] : printers_) ClosePrinter(h);
  printers_.clear();
  Inst_DestroyTable();
  EXPECT_EQ(CtxHeap_Stats().liveBlocks, heapBefore_);
  EXPECT_EQ(vx::GetHeapStats().live_blocks, globalBefore_);
  for (auto& [name, n] : g_attached) EXPECT_EQ(n, 0) << vx::ToUtf8(name);
  EXPECT_EQ(Module_GetImageResModule(), nullptr);
  EXPECT_EQ(ModelLoad_DeviceModule().module, nullptr);
}

TEST_F(ModelLoad, WebClientIsBoundOnlyWithAllItsEntryPoints) {
  standIns_.emplace_back(std::make_unique<vx::ScopedStandInModule>(
      u"VORDEX_O.DLL", Exports(kRlvaClientExportNames, kRlvaClientExports - 1), Counted<2>));
  ASSERT_EQ(Inst_SelectByPrinterHandle(Printer(u"A", u"VX-C3020")), 1);
  EXPECT_FALSE(RLVA_BeginSession());  // the first use tries to bind
  EXPECT_FALSE(RLVA_IsClientBound());
  EXPECT_EQ(g_attached[u"VORDEX_O.DLL"], 0);
}

}  // namespace
