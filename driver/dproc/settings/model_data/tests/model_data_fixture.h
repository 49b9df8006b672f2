// A context with its built-in defaults as the current one, and small model
// databases compiled from source text.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_data/model_data.h"
#include "qmdc/qmdc.h"

namespace mdtest {

// A single-block database of the given nodes.
inline QmdFile* Compile(const std::string& nodes) {
  const qmdc::Bytes bytes = qmdc::CompileText("layout nodes\nleading\n" + nodes + "end\n");
  return Qmd_OpenImage(bytes.data(), bytes.size(), u"");
}

struct File {
  explicit File(const std::string& nodes) : f(Compile(nodes)) {}
  ~File() { Qmd_Close(f); }
  operator QmdFile*() const { return f; }
  QmdFile* f;
};

inline std::u16string W(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    slot_.context = block_;
    ASSERT_EQ(Inst_InitSlotW(&slot_, u"VX-TEST"), 1);
    Ctx_SetCurrent(block_);
    ctx = block_;
  }
  void TearDown() override {
    if (ownCap_) {
      CtxHeap_Free(ctx->devCap);
      ctx->devCap = nullptr;
    }
    Ctx_Release(&slot_);
    Ctx_SetCurrent(nullptr);
    CtxHeap_Free(block_);
  }
  // A zeroed capability record of the test's own.
  CmnDevCap* Cap() {
    if (!ctx->devCap) {
      ctx->devCap = static_cast<CmnDevCap*>(CtxHeap_Alloc(sizeof(CmnDevCap)));
      ownCap_ = true;
    }
    return ctx->devCap;
  }
  OptionRecord* List(BuiltinList id) { return Ctx_OptionList(ctx, id); }
  // Record i of a built-in list, stepping by the list's own record size.
  OptionRecord* Rec(BuiltinList id, size_t i) {
    const size_t size = ListKind_RecordSize(kBuiltinLists[id].kind);
    return reinterpret_cast<OptionRecord*>(reinterpret_cast<uint8_t*>(List(id)) + i * size);
  }
  // Keywords of a list up to its end.
  std::vector<std::string> Keywords(BuiltinList id) {
    std::vector<std::string> out;
    for (size_t i = 0; Rec(id, i)->keyword[0]; ++i) out.emplace_back(Rec(id, i)->keyword, strnlen(Rec(id, i)->keyword, 32));
    return out;
  }
  std::vector<int32_t> Values(BuiltinList id) {
    std::vector<int32_t> out;
    for (size_t i = 0; Rec(id, i)->keyword[0]; ++i) out.push_back(Rec(id, i)->value);
    return out;
  }
  std::u16string Text(BuiltinList id, size_t i) { return W(Option_Text(Rec(id, i))); }

  ModelContext* ctx = nullptr;

 private:
  ModelInstanceSlot slot_{};
  ModelContext* block_ = nullptr;
  bool ownCap_ = false;
};

}  // namespace mdtest
