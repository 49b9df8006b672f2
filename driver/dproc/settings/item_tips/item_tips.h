// The texts shown as tooltips over single items of a dropped-down combo box:
// one text per (combo control id, item key), the newest first.  The
// constraint engine rebuilds them on every run with the reasons an option
// is forbidden; the page framework shows them while the list is dropped.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windef.h>

// A new text of room for `n` characters and its terminator (zero-filled),
// or null when memory is short.
WCHAR* ItemTip_AddText(int32_t controlId, int32_t key, size_t n);
// The newest text of the pair, or null.
WCHAR* ItemTip_FindText(int32_t controlId, int32_t key);
void ItemTip_ClearCache();
// Clears the cache when it holds anything.
void ItemTip_ResetCache();
