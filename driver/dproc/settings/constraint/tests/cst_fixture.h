// A model context for constraint engine tests: either a capability record of
// the test's own, or a model of the compiled sample series loaded into it,
// with the item table built from the context's rows.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_page.h"
#include "constraint/engine/cst_records.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "devcap/devcap.h"
#include "heapapi.h"
#include "model_data/model_data.h"
#include "model_defaults/model_defaults.h"
#include "qmd/qmd_file.h"
#include "records/devmode.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "temp_sysroot.h"

namespace csttest {

inline std::string Narrow(const WCHAR* w, size_t n = 32) {
  std::string s;
  for (size_t i = 0; i < n && w[i]; ++i) s.push_back(static_cast<char>(w[i]));
  return s;
}

class CstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    slot_.context = block_;
    ASSERT_EQ(Inst_InitSlotW(&slot_, u"VX-TEST"), 1);
    Ctx_SetCurrent(block_);
    ctx = block_;
  }
  void TearDown() override {
    if (resolutionsSwapped_) ctx->devCap->pResolution = savedResolutions_;
    Cst_EndOptionCache();
    Cst_FreeResolvedRecords();
    if (ctx->constraintItemTable) GlobalFree(ctx->constraintItemTable);
    ctx->constraintItemTable = nullptr;
    if (loaded_) Qmd_FreeModelData();
    if (ownCap_) {
      CtxHeap_Free(ctx->devCap);
      ctx->devCap = nullptr;
    }
    Ctx_Release(&slot_);
    Ctx_SetCurrent(nullptr);
    CtxHeap_Free(block_);
  }

  // Loads a model of the compiled sample series into the context.
  void LoadSample(const char16_t* model) {
    std::ifstream in(vx::test::ModuleDir() + "/VORDEX_D.QMD", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    QmdFile* f = Qmd_OpenImage(bytes.data(), bytes.size(), model);
    ASSERT_NE(f, nullptr);
    Qmd_LoadModelDataFrom(f, nullptr);
    Qmd_Close(f);
    loaded_ = true;
    ASSERT_NE(ctx->devCap, nullptr);
    ASSERT_NE(ctx->deviceOptionTable, nullptr);
  }

  // A zeroed capability record of the test's own.
  CmnDevCap* Cap() {
    if (!ctx->devCap) {
      ctx->devCap = static_cast<CmnDevCap*>(CtxHeap_Alloc(sizeof(CmnDevCap)));
      ownCap_ = true;
    }
    return ctx->devCap;
  }

  ConstraintItem* Build() {
    if (ctx->constraintItemTable) GlobalFree(ctx->constraintItemTable);
    ctx->constraintItemTable =
        Cst_BuildItemTable(Ctx_ConstraintItemSources(ctx), static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
    return ctx->constraintItemTable;
  }

  int Find(const char* keyword, const char* option = "") {
    ConstraintItem* items = ctx->constraintItemTable;
    for (int i = 0; items && items[i].szKeyword[0]; ++i)
      if (Narrow(items[i].szKeyword) == keyword && Narrow(items[i].szOption) == option) return i;
    return -1;
  }
  ConstraintItem& Item(const char* keyword, const char* option = "") {
    int i = Find(keyword, option);
    EXPECT_GE(i, 0) << keyword;
    return ctx->constraintItemTable[i < 0 ? 0 : i];
  }

  // The model and its Resolution item offer these options (values 0, 1, ...;
  // the keyword is the display text) for the rest of the test.
  void UseResolutions(const std::vector<const char*>& keywords) {
    const int32_t item = Find("Resolution");
    ASSERT_GE(item, 0);
    resolutions.assign(keywords.size() + 1, DevCapResolution{});
    for (size_t i = 0; i <= keywords.size(); ++i) {
      resolutions[i].h.dwSize = sizeof(DevCapResolution);
      if (i == keywords.size()) break;
      std::strncpy(resolutions[i].h.szKeyword, keywords[i], 31);
      for (size_t k = 0; k < 31 && keywords[i][k]; ++k) resolutions[i].szDisplay[k] = keywords[i][k];
      resolutions[i].h.nValue = static_cast<int32_t>(i);
    }
    ctx->constraintItemTable[item].pOptions = reinterpret_cast<OptionRecord*>(resolutions.data());
    if (!resolutionsSwapped_) savedResolutions_ = ctx->devCap->pResolution, resolutionsSwapped_ = true;
    ctx->devCap->pResolution = resolutions.data();
  }
  // The value of a resolution option of UseResolutions.
  BYTE Resolution(const char* keyword) {
    for (const DevCapResolution& r : resolutions)
      if (std::string(r.h.szKeyword) == keyword) return static_cast<BYTE>(r.h.nValue);
    ADD_FAILURE() << keyword;
    return 0;
  }
  ModelContext* ctx = nullptr;
  std::vector<DevCapResolution> resolutions;

 private:
  ModelContext* block_ = nullptr;
  ModelInstanceSlot slot_{};
  bool ownCap_ = false;
  bool loaded_ = false;
  bool resolutionsSwapped_ = false;
  DevCapResolution* savedResolutions_ = nullptr;
};

// One installable option of a device-option table made by a test, with its
// values in order.
struct TestOption {
  const char* keyword;
  std::vector<const char*> values;
};

// A device-option table in the layout the model load builds.
class TestOptionTable {
 public:
  explicit TestOptionTable(const std::vector<TestOption>& options) {
    values_.resize(options.size());
    entries_.resize(options.size() + 1);
    for (size_t i = 0; i < options.size(); ++i) {
      for (const char* v : options[i].values) {
        DeviceOptionValue value{};
        value.head.size = sizeof value;
        std::strncpy(value.head.keyword, v, 31);
        for (size_t k = 0; k < 31 && v[k]; ++k) value.text[k] = static_cast<char16_t>(v[k]);  // display: the keyword
        values_[i].push_back(value);
      }
      values_[i].push_back({});
      values_[i].back().head.size = sizeof(DeviceOptionValue);
      DeviceOptionEntry& e = entries_[i];
      e.head.size = sizeof e;
      e.head.value = static_cast<int32_t>(100 + i);  // what the Configure page's list holds for it
      std::strncpy(e.head.keyword, options[i].keyword, 31);
      e.list = &values_[i][0].head;
    }
    entries_.back().head.size = sizeof(DeviceOptionEntry);
  }
  DeviceOptionEntry* table() { return entries_.data(); }

 private:
  std::vector<std::vector<DeviceOptionValue>> values_;
  std::vector<DeviceOptionEntry> entries_;
};

// A property sheet of the UI core as a page sees it: the page context in the
// page's DWLP_USER points to the sheet state, whose working DEVMODE holds the
// private section and the device options and whose work area the pages share.
struct TestSheet {
  TestSheet() : state(new SheetState()), mode(new WorkDevMode()) {
    state->pWorkDevMode = mode.get();
    context.dwSize = sizeof context;
    context.lParam = reinterpret_cast<LPARAM>(state.get());
  }
  void Attach(HWND page) { SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&context)); }
  // The page as the engine's routines take it.
  CstPage Page(HWND window = nullptr) {
    return {window, &dm(), &options(), &work(), 1, nullptr, &context};
  }
  OEMDEV& dm() { return mode->docDMode.oemDev; }
  DevOption& options() { return mode->devDMode.devOption; }
  PageWorkArea& work() { return state->sheetArea.workArea; }
  std::unique_ptr<SheetState> state;
  std::unique_ptr<WorkDevMode> mode;
  PROPSHEETPAGEW context{};
};

}  // namespace csttest
