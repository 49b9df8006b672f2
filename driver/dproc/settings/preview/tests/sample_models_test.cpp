// The function-icon panel of the two sample models: their switches show
// different cells, and every tip a cell names has a text in the model.
#include <fstream>
#include <iterator>
#include <set>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "model_data/model_data.h"
#include "qmd/qmd_file.h"
#include "vx/text.h"
#include "preview_fixture.h"

namespace preview_test {
namespace {

// Unlike the fixture's hand-set switches, the capabilities and tip texts here come from a model
// data file loaded into a context of the test's own.
class SampleModels : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // The slot is initialised on this block before the block becomes the current context, which
    // the tip service and the panel then read.
    block_ = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    slot_.context = block_;
    ASSERT_EQ(Inst_InitSlotW(&slot_, u"VX-TEST"), 1);
    Ctx_SetCurrent(block_);
    ASSERT_NE(Ctx_AllocViewTipsText(&block_->viewTipsStrBlock), nullptr);
    window_ = MakePageWindow();
    ASSERT_NE(window_, nullptr);
    current_ = this;
    PreviewServices services{};
    services.addViewTips = [](HWND, HWND, const RECT* cell, const int* tips, int count) {
      // The texts can be read only while the block is locked, so each line is copied into a string
      // before the unlock.
      auto* text = static_cast<const WCHAR*>(GlobalLock(Ctx_Current()->viewTipsStrBlock));
      std::vector<std::u16string> lines;
      for (int i = 0; i < count; ++i) lines.push_back(Ctx_TextEntry(text, DWORD(tips[i])));
      GlobalUnlock(Ctx_Current()->viewTipsStrBlock);
      // Turns the corner back into row and column; the 35 and 40 must match the item size used in
      // Panel.
      current_->tips_[{(cell->top - 3) / 35, (cell->left - 3) / 40}] = lines;
    };
    Preview_SetServices(services);
  }
  void TearDown() override {
    DestroyWindow(window_);
    // The model data and tip texts go while their context is still current, and the block itself
    // only after the slot is released.
    if (loaded_) Qmd_FreeModelData();
    Ctx_FreeViewTipsText(&block_->viewTipsStrBlock);
    Ctx_Release(&slot_);
    Ctx_SetCurrent(nullptr);
    CtxHeap_Free(block_);
    // The base tear-down must not work with a pointer to the block just freed, so ctx_ is read
    // again first.
    ctx_ = Ctx_Current();
    Fixture::TearDown();
  }
  void Load(const char16_t* model) {
    // A second Load in the same test has to drop the first model's data before it fills the same
    // context.
    if (loaded_) Qmd_FreeModelData();
    std::ifstream in(vx::test::ModuleDir() + "/VORDEX_D.QMD", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    QmdFile* f = Qmd_OpenImage(bytes.data(), bytes.size(), model);
    ASSERT_NE(f, nullptr);
    Qmd_LoadModelDataFrom(f, nullptr);
    Qmd_Close(f);
    loaded_ = true;
    ASSERT_NE(block_->devCap, nullptr);
  }
  std::map<std::pair<int, int>, std::vector<std::u16string>> Panel(const std::string& name) {
    tips_.clear();
    // Five by three cells of 40 x 35 plus the 3-pixel margins.
    const RECT item{0, 0, 206, 111};
    Preview_DrawFunctionIcons(target_, &item, window_, nullptr);
    Save(name);
    // Returned as a copy, so the first model's panel survives the clearing for the second.
    return tips_;
  }

  static inline SampleModels* current_ = nullptr;
  ModelContext* block_ = nullptr;
  ModelInstanceSlot slot_{};
  bool loaded_ = false;
  HWND window_ = nullptr;
  std::map<std::pair<int, int>, std::vector<std::u16string>> tips_;
};

TEST_F(SampleModels, TheTwoModelsShowDifferentCellsWithTheirTexts) {
  Load(u"VX-C4030");
  const auto full = Panel("panel_vx_c4030");
  Load(u"VX-C3020");
  const auto api = Panel("panel_vx_c3020");
  std::set<std::pair<int, int>> fullCells, apiCells;
  for (const auto& [cell, lines] : full) {
    fullCells.insert(cell);
    for (const auto& line : lines) EXPECT_FALSE(line.empty()) << cell.first << "," << cell.second;
  }
  for (const auto& [cell, lines] : api) apiCells.insert(cell);
  // Fifteen is the whole 5 x 3 grid: the first model shows every cell.
  EXPECT_EQ(fullCells.size(), 15u);
  EXPECT_TRUE(fullCells.count({0, 1}) && fullCells.count({2, 4}));
  EXPECT_FALSE(apiCells.count({0, 0}));  // no job retention
  EXPECT_FALSE(apiCells.count({0, 1}));  // no image shift
  EXPECT_TRUE(apiCells.count({1, 0}) && apiCells.count({1, 3}) && apiCells.count({2, 0}));
  EXPECT_EQ(full.at({2, 0}), (std::vector<std::u16string>{u"Color: Auto"}));
}

}  // namespace
}  // namespace preview_test
