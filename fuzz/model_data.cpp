// Arbitrary bytes as a model database file: load a model's data into a
// context with its built-in defaults (capability record, device options,
// media lists, texts, option lists, ranges), then give it all back.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "model_data/model_data.h"
#include "qmd/qmd_file.h"
#include "text_blocks/text_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char16_t* const kKeys[] = {u"", u"VX-C3020", u"VX-C4030", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"};
  const char16_t* key = kKeys[size % std::size(kKeys)];
  QmdFile* f = Qmd_OpenImage(data, size, key);
  if (!f) return 0;
  ModelInstanceSlot slot{};
  slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
  if (slot.context && Inst_InitSlotW(&slot, key[0] ? key : u"VX-FUZZ")) {
    ModelContext* ctx = slot.context;
    Ctx_SetCurrent(ctx);
    // The message blocks are filled too.
    TextBlock_Alloc(&ctx->messageStrBlock);
    Ctx_AllocHintText(&ctx->hintStrBlock);
    Qmd_LoadModelDataFrom(f, nullptr);
    Qmd_FreeModelData();
    TextBlock_Free(&ctx->messageStrBlock);
    Ctx_FreeHintText(&ctx->hintStrBlock);
    Ctx_Release(&slot);
    Ctx_SetCurrent(nullptr);
  }
  CtxHeap_Free(slot.context);
  Qmd_Close(f);
  return 0;
}
