// The built-in rules judged per changed control: layout and poster modes
// the printer or the zoom cannot make, overlay pages, long-paper output,
// copy-protect colour and the resolution a page length allows.  They mark
// options as forbidden and, in the checking step, refuse with a text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "constraint/engine/cst_page.h"

// `check` 1: the checking step, texts go into `text` (may be null); 0: the
// applying step (marks and the resolution correction only).  1 when a rule
// appended a refusal.
int Cst_ControlRules(const CstPage* page, uint16_t controlId, WCHAR* text, size_t capacity, int check);
