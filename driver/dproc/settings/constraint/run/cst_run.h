// The constraint run: refuses a forbidden change, confirms and applies the
// changes the rules make as a consequence, and recomputes the forbidden
// options, the disabled controls and the information icons of the page.
#pragma once
#include <cstdint>

#include "constraint/engine/cst_page.h"

enum : int {
  CST_RESULT_NONE = 0,                 // another mode, or a page without page context
  CST_RESULT_DECLINED = 100,           // the user declined the announced changes
  CST_RESULT_REFUSED = 101,            // the change is forbidden
  CST_RESULT_PERPAGE_CONFIRMED = 103,  // a per-page list change was confirmed
  CST_RESULT_PERPAGE_DECLINED = 104,
  CST_RESULT_DONE = 199,
};

// `page` keeps its page context (PROPSHEETPAGEW) in DWLP_USER.  Control 0 runs the whole page;
// a negative list index is none.
int Cst_DoConstraints(int mode, HWND page, HWND tooltip, uint16_t controlId, int listIndex, void* host);
int Cst_Run(int mode, HWND page, HWND tooltip, uint16_t controlId, int listIndex, void* host, uint16_t companion);
int Cst_RunPage(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, int showMessages,
                uint16_t companion);
int Cst_MainLoop(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, int showMessages,
                 int changed);

// The run of the settings API on its own page object (no window): no boxes,
// a refusal answers 101, announced changes are always taken, and every
// write is recorded in `page->apiChanges` (which must be set).  The page
// object (`page->context`) gives the printer whose facts the run records and
// the kind of sheet it binds and judges as; without one, no printer.
int Cst_RunWithoutDialogs(const CstPage* page, uint16_t controlId, int listIndex, int printerSide);

// Settings stored before the printer's options changed meet the rules of
// the options as they are now: what a prohibition rule on a device option
// forbids goes back to the model's default (`defaults`).  `page` needs its
// settings, device options and work area; its window may be null.  Answers
// the number of settings changed; `told` (`units` long, may be null) gets
// the refusal messages of the rules that changed them.
int Cst_DropOptionForbiddenSettings(const CstPage* page, const OEMDEV* defaults, WCHAR* told, size_t units);

bool Cst_IsPerPageColumnControl(uint16_t id);
bool Cst_IsPerPageControl(uint16_t id);
bool Cst_IsPerPageSwitch(uint16_t id);
bool Cst_UsesRuleSetTwo(const CstPage* page, uint16_t id);
int Cst_RefreshControl(HWND page, int id);
void Cst_InvalidatePage(HWND page);
