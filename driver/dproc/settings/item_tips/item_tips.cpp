/*
 * Keeps tooltip texts in one linked list with the newest at its head, which is why a search meets
 * the latest text of a pair first. Each entry and its text share one allocation, so a returned
 * pointer lasts until the cache is cleared.
 */
#include "item_tips/item_tips.h"

#include "winbase.h"

namespace {

struct TipEntry {
  int32_t controlId;
  int32_t key;
  WCHAR* text;
  TipEntry* next;
};

// Process-wide, used from the dialog thread.
TipEntry* g_first = nullptr;

}  // namespace

WCHAR* ItemTip_AddText(int32_t controlId, int32_t key, size_t n) {
  // Keeps the byte count below from wrapping round to a small allocation.
  if (n > (SIZE_MAX - sizeof(TipEntry)) / sizeof(WCHAR) - 1) return nullptr;
  auto* e = static_cast<TipEntry*>(GlobalAlloc(GPTR, sizeof(TipEntry) + (n + 1) * sizeof(WCHAR)));
  if (!e) return nullptr;
  e->controlId = controlId;
  e->key = key;
  e->text = reinterpret_cast<WCHAR*>(e + 1);
  e->next = g_first;
  g_first = e;
  return e->text;
}

WCHAR* ItemTip_FindText(int32_t controlId, int32_t key) {
  for (TipEntry* e = g_first; e; e = e->next)
    if (e->controlId == controlId && e->key == key) return e->text;
  return nullptr;
}

void ItemTip_ClearCache() {
  while (g_first) {
    // Read first, because the entry is gone after the free.
    TipEntry* next = g_first->next;
    GlobalFree(g_first);
    g_first = next;
  }
}

void ItemTip_ResetCache() {
  if (g_first) ItemTip_ClearCache();
}
