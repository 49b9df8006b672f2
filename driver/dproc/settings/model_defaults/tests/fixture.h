// Fixtures of the model-default tests: model data written in the model
// compiler's source form, and a fresh model context made current.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"

namespace md_test {

// Raw bytes of a source field.
inline std::string Hex(const std::string& bytes) {
  std::string out = "hex:";
  char b[3];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

inline std::string Field32(const std::string& s) {
  std::string f = s.substr(0, 32);
  f.resize(32, '\0');
  return f;
}

struct Model {
  qmdc::Bytes bytes;
  QmdFile* file = nullptr;
  ~Model() { Qmd_Close(file); }
};

// A single-block file of the given nodes.
inline std::unique_ptr<Model> Build(const std::string& nodes) {
  auto m = std::make_unique<Model>();
  m->bytes = qmdc::CompileText("layout nodes\nleading\n" + nodes + "end\n");
  m->file = Qmd_OpenImage(m->bytes.data(), m->bytes.size(), u"");
  return m;
}

// A context with the built-in defaults, current for the test's thread.
struct Context {
  ModelInstanceSlot slot{};
  void* block;
  ModelContext* previous = Ctx_Current();
  Context() {
    block = CtxHeap_Alloc(Ctx_BlockBytes());
    slot.context = static_cast<ModelContext*>(block);
    Ctx_InitDefaults(&slot);
    Ctx_SetCurrent(slot.context);
  }
  ~Context() {
    Ctx_SetCurrent(previous);
    Ctx_Release(&slot);
    CtxHeap_Free(block);
  }
  ModelContext* operator->() { return slot.context; }
  ModelContext* get() { return slot.context; }
};

}  // namespace md_test
