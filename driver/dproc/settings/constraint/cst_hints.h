// The information icons beside the page's controls: the texts the rules'
// hint actions name, the built-in hint rules, and the refresh that gives
// each shown icon its tooltip.
#pragma once
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "constraint/cst_page.h"

int Cst_BuildHints(const CstPage* page, uint16_t controlId, int printerSide, HintRecord* hints);
int Cst_HintRules(const CstPage* page, HintRecord* hints);
// Builds the hints, then repaints every icon on the page and registers it
// with `tooltip` under its text (shown icons only).
void Cst_RefreshHints(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, HintRecord* hints);
