/*
 * Copies a model's setting labels from its database into one global block and answers lookups by
 * key from there. Because the texts are copied, the database can be closed while the table is in
 * use. A table must be zeroed before its first load, since loading starts by freeing what the
 * table holds.
 */
#include "easyset/easyset_labels.h"

#include <strings.h>

#include <algorithm>

#include "context/model_context.h"
#include "lookup_misses/lookup_misses.h"
#include "model_data/model_data.h"
#include "text_blocks/text_block.h"

// Resets the fields too, so a second call finds no block and frees nothing twice.
void EasySetSummary_FreeTable(EasySetListingTable* table) {
  if (!table) return;
  if (table->block) {
    GlobalUnlock(table->block);
    GlobalFree(table->block);
  }
  table->count = 0;
  table->entries = nullptr;
  table->block = nullptr;
}

void EasySetSummary_LoadTableFrom(EasySetListingTable* table, QmdFile* file) {
  EasySetSummary_FreeTable(table);
  const DWORD node = file ? Qmd_FindNode(file, "Easy_ShowSetting") : 0;
  QmdNodeDescriptor descriptor{};
  if (!node || !Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &descriptor) || descriptor.count == 0) return;
  // No node holds more items than its block has room for.
  const DWORD fit = static_cast<DWORD>(file->blockSize / sizeof(QmdItem));
  const DWORD count = std::min(descriptor.count, fit);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(count) * sizeof(EasySetListingEntry));
  if (!block) return;
  // The block stays locked until EasySetSummary_FreeTable, since `entries` points into it and an
  // unlocked movable block may move.
  auto* entries = static_cast<EasySetListingEntry*>(GlobalLock(block));
  if (!entries) {
    GlobalFree(block);
    return;
  }
  table->block = block;
  table->entries = entries;
  table->count = static_cast<int32_t>(count);
  Qmd_WalkItems(file, node, [&](DWORD index, DWORD, const QmdItem& item) {
    // Ends the walk where the block is full; entries the walk does not reach stay zeroed and read
    // as empty.
    if (index >= count) return false;
    EasySetListingEntry& e = entries[index];
    Qmd_ReadStringA(file, item.key, e.key, kListingKeyBytes);
    Qmd_ReadStringW(file, item.textW, e.text, kListingTextUnits);
    return true;
  });
}

void EasySetSummary_LoadTable(EasySetListingTable* table) {
  EasySetSummary_FreeTable(table);
  QmdFile* file = Qmd_OpenModelFileWhole(Module_GetInstance(), Ctx_Current());
  if (!file) return;
  EasySetSummary_LoadTableFrom(table, file);
  Qmd_Close(file);
}

void EasySetSummary_GetText(const EasySetListingTable* table, const char* key, WCHAR* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!table || !table->entries || !key) return;
  for (int i = 0; i < table->count; ++i) {
    const EasySetListingEntry& e = table->entries[i];
    if (strncasecmp(e.key, key, kListingKeyBytes) != 0) continue;
    int n = 0;
    // For a `size` of 128 at most 127 units are copied, which leaves room for the zero.
    while (n < size - 1 && n < kListingTextUnits && e.text[n]) {
      out[n] = e.text[n];
      ++n;
    }
    out[n] = 0;
    return;
  }
}

void EasySetSummary_ReadText(const EasySetListingTable* table, const char* key, WCHAR* out, int size,
                             const CodePlace& where) {
  EasySetSummary_GetText(table, key, out, size);
  // A key that is found but has an empty text counts as a miss too.
  if (out && size > 0 && !out[0] && key) Lookup_Miss("Easy_ShowSetting", key, where);
}
