// Arbitrary bytes as the stream of an EasySet store (the chunks of
// "EasySetData%04d" put together): the records the reader takes are cloned,
// re-ordered, their settings documents read into a private section, and the
// list is freed.  The reader must never read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "easyset/easyset_apply.h"
#include "easyset/easyset_store.h"

namespace {

struct Model {
  ModelInstanceSlot slot{};
  CmnDevCap cap{};
  Model() {
    slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Ctx_InitDefaults(&slot);
    slot.context->devCap = &cap;
    Ctx_SetCurrent(slot.context);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Model model;
  // The first byte picks the store's kind; the rest is the stream.
  const int personal = size ? data[0] & 1 : 0;
  const uint8_t* stream = size ? data + 1 : data;
  const size_t bytes = size ? size - 1 : 0;
  EasySetList* list = EasySet_CreateList();
  if (!list) return 0;
  EasySet_ParseStream(stream, bytes, personal, list);
  // Reverse the list through an order table naming every entry.
  auto table = std::make_unique<EasySetOrderTable>();
  for (EasySetRecord* r = EasySet_GetHead(list); r && table->count < kEasySetOrderEntries; r = r->next) {
    EasySetOrderEntry& e = table->entries[table->count++];
    memcpy(e.name, r->header.name, sizeof e.name);
    e.name[31] = 0;
    e.isPersonal = r->isPersonal;
  }
  for (int i = 0, j = table->count - 1; i < j; ++i, --j) std::swap(table->entries[i], table->entries[j]);
  EasySet_ApplyOrder(table.get(), list);
  for (EasySetRecord* r = EasySet_GetHead(list); r; r = r->next) {
    EasySetRecord* copy = EasySet_CloneRecord(r);
    auto dev = std::make_unique<OEMDEV>(model.slot.context->defaultOEMDEV);
    EasySet_ReadSettingsInto(nullptr, copy, dev.get());
    EasySet_FreeBlob(copy);
  }
  EasySet_SelectAt(list, EasySet_CountAll(list) - 1);
  EasySet_FreeList(list);
  return 0;
}
