// Marks texts of the current model's message blocks, so that a test can
// tell a text the model gives from any other words a dialog might show.
// Header only: include it where the settings library is linked.
#pragma once
#include <cstring>
#include <string>

#include "context/model_context.h"
#include "text_blocks/text_block.h"

namespace vx::test {

enum class ModelTexts { kMessages, kChangeMessages };

// Puts "Model text N" into entry `entry` of the current model's block and
// answers it; an empty text (nothing marked) when the model has no such
// block.  The mark lasts as long as the model stays loaded.
inline std::u16string MarkModelText(int entry, ModelTexts which = ModelTexts::kMessages) {
  ModelContext *ctx = Ctx_Current();
  HGLOBAL block = !ctx ? nullptr : which == ModelTexts::kMessages ? ctx->messageStrBlock : ctx->chgMessageStrBlock;
  auto *texts = block ? static_cast<LPWSTR>(GlobalLock(block)) : nullptr;
  if (!texts) return {};
  const std::string narrow = "Model text " + std::to_string(entry);
  const std::u16string mark(narrow.begin(), narrow.end());
  LPWSTR slot = Ctx_TextEntrySlot(texts, static_cast<DWORD>(entry));
  if (slot) {
    std::memset(slot, 0, kTextBlockEntryUnits * sizeof(WCHAR));
    std::memcpy(slot, mark.data(), mark.size() * sizeof(WCHAR));
  }
  GlobalUnlock(block);
  return slot ? mark : std::u16string();
}

}  // namespace vx::test
