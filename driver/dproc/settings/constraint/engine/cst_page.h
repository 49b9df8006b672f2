// What the constraint engine reads of a page's property sheet: the private
// DEVMODE section and device options the page edits, and the sheet's shared
// work area with its custom paper and server form lists.
#pragma once
#include <cstdint>

#include <prsht.h>

#include "features/option_records.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "records/by_feature/paper_list.h"
#include "records/sheet_state.h"
#include "windef.h"

// What a run of the settings API changed: per write the item's keyword, its
// value type and the old and new value (nothing for a write that keeps the
// value), and the index of the item in the model's item table.
struct CstApiChange {
  WCHAR keyword[32];
  int32_t type;
  int32_t oldValue;
  int32_t newValue;
  int32_t item;
};
struct CstApiChangeList {
  CstApiChange* entries;
  size_t count;
  size_t capacity;
  // A full list sets `overflow` and drops the change, unless it is
  // `growable`: then `entries` came from malloc and is grown with realloc,
  // and only a failed growth drops the change and sets `overflow`.
  int32_t overflow;
  int32_t growable;
};

// One page or popup in a constraint run: its window (whose identifier is the
// dialog id) and what its sheet holds.  Any pointer may be null.
struct CstPage {
  HWND window;
  OEMDEV* dm;
  DevOption* options;
  PageWorkArea* work;
  int32_t uiCoreSheet;  // the page belongs to a property sheet of the UI core
  CstApiChangeList* apiChanges;  // set for a run of the settings API (no dialogs)
  const PROPSHEETPAGEW* context;  // the page context the page keeps in DWLP_USER; null without dialogs
};
