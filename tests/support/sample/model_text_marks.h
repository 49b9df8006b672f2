// Marks texts of the current model's message blocks, so that a test can
// tell a text the model gives from any other words a dialog might show.
// Header only: include it where the settings library is linked.
#pragma once
#include <cstring>
#include <string>

#include "context/model_context.h"
#include "text_blocks/text_block.h"
#include "windows.h"

namespace vx::test {

enum class ModelTexts { kMessages, kChangeMessages };

// Puts `text` ("Model text N" when it is empty) into entry `entry` of the
// current model's block and answers it; an empty text (nothing marked) when
// the model has no such block.  The mark lasts as long as the model stays
// loaded.
inline std::u16string MarkModelText(int entry, ModelTexts which = ModelTexts::kMessages,
                                    const std::u16string &text = {}) {
  ModelContext *ctx = Ctx_Current();
  HGLOBAL block = !ctx ? nullptr : which == ModelTexts::kMessages ? ctx->messageStrBlock : ctx->chgMessageStrBlock;
  auto *texts = block ? static_cast<LPWSTR>(GlobalLock(block)) : nullptr;
  if (!texts) return {};
  const std::string narrow = "Model text " + std::to_string(entry);
  std::u16string mark = text.empty() ? std::u16string(narrow.begin(), narrow.end()) : text;
  if (mark.size() >= kTextBlockEntryUnits) mark.resize(kTextBlockEntryUnits - 1);
  LPWSTR slot = Ctx_TextEntrySlot(texts, static_cast<DWORD>(entry));
  if (slot) {
    std::memset(slot, 0, kTextBlockEntryUnits * sizeof(WCHAR));
    std::memcpy(slot, mark.data(), mark.size() * sizeof(WCHAR));
  }
  GlobalUnlock(block);
  return slot ? mark : std::u16string();
}

// Empties entry `entry` of the current model's block, as a model without
// that text has it.
inline void ClearModelText(int entry, ModelTexts which = ModelTexts::kMessages) {
  ModelContext *ctx = Ctx_Current();
  HGLOBAL block = !ctx ? nullptr : which == ModelTexts::kMessages ? ctx->messageStrBlock : ctx->chgMessageStrBlock;
  auto *texts = block ? static_cast<LPWSTR>(GlobalLock(block)) : nullptr;
  if (!texts) return;
  if (LPWSTR slot = Ctx_TextEntrySlot(texts, static_cast<DWORD>(entry)))
    std::memset(slot, 0, kTextBlockEntryUnits * sizeof(WCHAR));
  GlobalUnlock(block);
}

}  // namespace vx::test
