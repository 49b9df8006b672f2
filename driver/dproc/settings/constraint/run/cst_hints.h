// The information icons beside the page's controls: the texts the rules'
// hint actions name, the built-in hint rules, and the refresh that gives
// each shown icon its tooltip.
#pragma once
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "constraint/engine/cst_page.h"

int Cst_BuildHints(const CstPage* page, uint16_t controlId, int printerSide, HintRecord* hints);
int Cst_HintRules(const CstPage* page, HintRecord* hints);
// Builds the hints, then repaints every icon on the page and registers it
// with `tooltip` under its text (shown icons only).
void Cst_RefreshHints(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, HintRecord* hints);

// What the sign-on hint needs of the device communication: the two texts of
// the device's single sign-on answer kept with the sheet, and whether a
// ticket for the service they name can be had (low byte non-zero).  Without
// a source the printer answers as one without the service: no texts, no
// ticket.  Null removes the source.
struct PageWorkArea;
struct CstSignOnSource {
  void (*deviceTexts)(const PageWorkArea* work, const WCHAR** first, const WCHAR** second);
  int (*ticket)(const WCHAR* first, const WCHAR* second);
};
void Cst_SetSignOnSource(const CstSignOnSource* source);
