/*
 * Keeps a model's texts in global memory blocks of fixed-size entries, together with the hint and
 * per-page buffers and the module handles shared by the whole process. Loaders write through
 * Ctx_TextEntrySlot and readers go through Ctx_TextEntryIfAny, both of which check the entry
 * number. A pointer to an entry of a block holds only while the block is locked, so
 * Ctx_ToolTipText locks, copies and unlocks by itself. The free functions clear the handles they
 * free, so a repeated call does nothing.
 */
#include "text_blocks/text_block.h"

#include <atomic>
#include <cstdint>

#include "context/model_context.h"
#include "lookup_misses/lookup_misses.h"
#include "windows.h"

namespace {

// The entry answered for numbers outside a block.
const WCHAR kSharedEmpty[kTextBlockEntryUnits] = {};

// Atomic, so that a handle set on one thread can be read on another without a lock.
std::atomic<HINSTANCE> gInstance{nullptr};
std::atomic<HMODULE> gDialogResModule{nullptr};
std::atomic<HMODULE> gImageResModule{nullptr};

}  // namespace

HGLOBAL TextBlock_Alloc(HGLOBAL* slot) {
  if (!slot) return nullptr;
  *slot = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTextBlockBytes);
  return *slot;
}

void TextBlock_Free(HGLOBAL* slot) {
  if (!slot || !*slot) return;
  // Ctx_TextEntry finds a block's node by its handle, and the system may give a freed handle value
  // out again, so the name is cleared before the block goes.
  Lookup_NameTextBlock(*slot, nullptr);
  GlobalFree(*slot);
  *slot = nullptr;
}

HGLOBAL Ctx_AllocChgMessageText(HGLOBAL* block) { return TextBlock_Alloc(block); }
HGLOBAL Ctx_AllocCstMessageText(HGLOBAL* block) { return TextBlock_Alloc(block); }
HGLOBAL Ctx_AllocToolTipText(HGLOBAL* block) { return TextBlock_Alloc(block); }
HGLOBAL Ctx_AllocViewTipsText(HGLOBAL* block) { return TextBlock_Alloc(block); }
HGLOBAL Ctx_AllocHintText(HGLOBAL* block) { return TextBlock_Alloc(block); }
void Ctx_FreeChgMessageText(HGLOBAL* block) { TextBlock_Free(block); }
void Ctx_FreeCstMessageText(HGLOBAL* block) { TextBlock_Free(block); }
void Ctx_FreeToolTipText(HGLOBAL* block) { TextBlock_Free(block); }
void Ctx_FreeViewTipsText(HGLOBAL* block) { TextBlock_Free(block); }
void Ctx_FreeHintText(HGLOBAL* block) { TextBlock_Free(block); }

LPCWSTR Ctx_TextEntryIfAny(LPCWSTR lockedBlock, DWORD entry) {
  // The number is unsigned, so -1 arrives as 0xFFFFFFFF and this one comparison rejects it too.
  if (!lockedBlock || entry >= kTextBlockEntries) return kSharedEmpty;
  return lockedBlock + SIZE_T{entry} * kTextBlockEntryUnits;
}

LPCWSTR Ctx_TextEntry(LPCWSTR lockedBlock, DWORD entry, const CodePlace& where) {
  LPCWSTR text = Ctx_TextEntryIfAny(lockedBlock, entry);
  // GlobalHandle needs the pointer GlobalLock gave, so lockedBlock must be the start of the block.
  // The number is noted as signed: 0xFFFFFFFF is reported as -1.
  if (!text[0] && lockedBlock)
    if (const char* node = Lookup_TextBlockNode(GlobalHandle(lockedBlock)))
      Lookup_MissNumber(node, static_cast<long>(static_cast<int32_t>(entry)), where);
  return text;
}

LPWSTR Ctx_TextEntrySlot(LPWSTR lockedBlock, DWORD entry) {
  if (!lockedBlock || entry >= kTextBlockEntries) return nullptr;
  return lockedBlock + SIZE_T{entry} * kTextBlockEntryUnits;
}

DWORD Ctx_TextEntryLength(LPCWSTR lockedBlock, DWORD entry) {
  // Takes the variant that notes no miss, so measuring an empty entry is not counted as a lookup.
  LPCWSTR text = Ctx_TextEntryIfAny(lockedBlock, entry);
  DWORD n = 0;
  while (n < kTextBlockEntryUnits && text[n]) ++n;
  return n;
}

std::u16string Ctx_ToolTipText(const ModelContext* ctx, DWORD entry, const CodePlace& where) {
  HGLOBAL block = ctx ? ctx->toolTipStrBlock : nullptr;
  const auto* locked = block ? static_cast<LPCWSTR>(GlobalLock(block)) : nullptr;
  if (!locked) return {};
  // Built from pointer and length because a full entry has no terminator of its own; the copy must
  // be complete before the unlock.
  std::u16string text(Ctx_TextEntry(locked, entry, where), Ctx_TextEntryLength(locked, entry));
  GlobalUnlock(block);
  return text;
}

// The records must hold no live handles on entry, since both are overwritten unread.
void Ctx_AllocPageHintLists(PageHintEntry* entries) {
  for (PageHintEntry* e = entries; e && e->id != 0; ++e) {
    e->hintList = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPageHintListBytes);
    e->layout = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPageHintLayoutBytes);
  }
}

// Ends at the same id 0 as the allocation, so the ids must not change in between.
void Ctx_FreePageHintLists(PageHintEntry* entries) {
  for (PageHintEntry* e = entries; e && e->id != 0; ++e) {
    if (e->hintList) GlobalFree(e->hintList);
    e->hintList = nullptr;
    if (e->layout) GlobalFree(e->layout);
    e->layout = nullptr;
  }
}

HGLOBAL PerPage_AllocRowCopy() { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPerPageRowBytes); }

HGLOBAL PerPage_AllocValues(LONG recordCount) {
  // A negative count has no values; the list is then an empty block.
  const SIZE_T n = recordCount > 0 ? static_cast<SIZE_T>(recordCount) * sizeof(LONG) : 0;
  // For fixed memory the handle is the pointer itself, so the values can be used without locking.
  // Seven records give 7 * 4 = 28 bytes.
  return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, n);
}

void PerPage_Free(HGLOBAL* handle) {
  if (!handle || !*handle) return;
  GlobalFree(*handle);
  *handle = nullptr;
}

// Each setter answers the value just stored, not the previous one.
HINSTANCE Module_SetInstance(HINSTANCE instance) { return gInstance = instance; }
HMODULE Module_SetDialogResModule(HMODULE module) { return gDialogResModule = module; }
HMODULE Module_SetImageResModule(HMODULE module) { return gImageResModule = module; }
HINSTANCE Module_GetInstance() { return gInstance; }
HMODULE Module_GetDialogResModule() { return gDialogResModule; }
HMODULE Module_GetImageResModule() { return gImageResModule; }
