// The defaults of index (tab) paper: the tab text font and the tab paper of
// a model, and the name and tab settings a new per-page list starts with.
#pragma once
#include <cstdint>

#include "per_page/per_page_lists.h"

// Run once after a model's data is loaded: the default tab text face ("ＭＳ
// Ｐゴシック" for a Japanese model, else "Arial") and, when the model's index
// paper list has the default index paper, its size, tab offset and spacing.
void Ctx_InitUiDefaults();
// An unnamed list takes the display name of per-page list `n` (1 to 10) and
// the model's index-paper defaults: 1; a named list is left alone: 0.
int Paper_GetDefaultRecord(PerPageList* list, int n);
