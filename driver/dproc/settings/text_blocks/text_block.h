// Per-model text blocks, the work buffers that live as long as a loaded
// model, and the process-wide module handles.
//
// A text block is one movable, zero-filled global memory object of 1000
// entries of 290 UTF-16 units; entry n starts at unit 290 * n.  Readers lock
// the block, take entries with Ctx_TextEntry and unlock it.
#pragma once
#include "lookup_misses/code_place.h"
#include <string>

#include "builtin_tables/builtin_tables.h"
#include "winnt.h"

struct ModelContext;

constexpr DWORD kTextBlockEntries = 1000;
constexpr DWORD kTextBlockEntryUnits = 290;
constexpr SIZE_T kTextBlockBytes = SIZE_T{kTextBlockEntries} * kTextBlockEntryUnits * sizeof(WCHAR);
static_assert(kTextBlockBytes == 580000);

// Allocates a text block into *slot (null when memory runs out) and answers it.
HGLOBAL TextBlock_Alloc(HGLOBAL* slot);
// Frees the block in *slot, if any, and clears the slot.
void TextBlock_Free(HGLOBAL* slot);

// The five sections held by the model context; each takes the context's
// handle field of that section.
HGLOBAL Ctx_AllocChgMessageText(HGLOBAL* chgMessageStrBlock);
HGLOBAL Ctx_AllocCstMessageText(HGLOBAL* cstMessageStrBlock);
HGLOBAL Ctx_AllocToolTipText(HGLOBAL* toolTipStrBlock);
HGLOBAL Ctx_AllocViewTipsText(HGLOBAL* viewTipsStrBlock);
HGLOBAL Ctx_AllocHintText(HGLOBAL* hintStrBlock);
void Ctx_FreeChgMessageText(HGLOBAL* chgMessageStrBlock);
void Ctx_FreeCstMessageText(HGLOBAL* cstMessageStrBlock);
void Ctx_FreeToolTipText(HGLOBAL* toolTipStrBlock);
void Ctx_FreeViewTipsText(HGLOBAL* viewTipsStrBlock);
void Ctx_FreeHintText(HGLOBAL* hintStrBlock);

// Entry `entry` of a locked block; the shared empty string for an entry
// number of 1000 or more (so also for a negative one) and for a null block.
// An empty entry of a block filled from a model node is a lookup miss of
// that node, noted with the caller's place.
LPCWSTR Ctx_TextEntry(LPCWSTR lockedBlock, DWORD entry,
                      const CodePlace& where = CodePlace::current());
// The same for a text the model may leave out (the caller asks whether it
// is there): an empty entry is not a miss.
LPCWSTR Ctx_TextEntryIfAny(LPCWSTR lockedBlock, DWORD entry);
// Writable entry of a locked block for the loaders; null outside the block.
LPWSTR Ctx_TextEntrySlot(LPWSTR lockedBlock, DWORD entry);
// Length of that entry in units (never beyond the entry's 290 units).
DWORD Ctx_TextEntryLength(LPCWSTR lockedBlock, DWORD entry);
// A copy of tooltip text `entry` of model `ctx` (its block locked only while
// the text is copied); empty without a model, a block or such an entry.
std::u16string Ctx_ToolTipText(const ModelContext* ctx, DWORD entry,
                               const CodePlace& where = CodePlace::current());

// Hint list (400 bytes: 100 entry numbers) and panel layout (36 bytes) of
// every record of a page hint table, up to the record whose id is 0.
constexpr SIZE_T kPageHintListBytes = 400;
constexpr SIZE_T kPageHintLayoutBytes = 36;
void Ctx_AllocPageHintLists(PageHintEntry* pageHintEntries);
void Ctx_FreePageHintLists(PageHintEntry* pageHintEntries);

// Per-page constraint states: 10 lists of 256 rows; only the first
// `listLength` rows of each list (the per-page list length of the capability
// record, 20 to 256) get a row copy of one per-page entry and a value list of
// one i32 per constraint record.
constexpr int kPerPageLists = 10;
constexpr int kPerPageRows = 256;
constexpr SIZE_T kPerPageRowBytes = 578;
HGLOBAL PerPage_AllocRowCopy();
HGLOBAL PerPage_AllocValues(LONG recordCount);
void PerPage_Free(HGLOBAL* handle);
inline int PerPage_RowsOf(int listLength) {
  return listLength < 0 ? 0 : listLength > kPerPageRows ? kPerPageRows : listLength;
}

// `State` is the context's per-page state record {marked, rowCopy, values,
// count}.
template <typename State>
void Ctx_AllocPerPageCstStates(State (&states)[kPerPageLists][kPerPageRows], int listLength, LONG recordCount) {
  for (int list = 0; list < kPerPageLists; ++list) {
    for (int row = 0; row < PerPage_RowsOf(listLength); ++row) {
      State& s = states[list][row];
      s.rowCopy = PerPage_AllocRowCopy();
      s.values = PerPage_AllocValues(recordCount);
      s.count = 0;
      s.marked = 0;
    }
  }
}

// Frees what Ctx_AllocPerPageCstStates gave; runs while the per-page list
// length of the capability record can still be read.
template <typename State>
void Ctx_FreePerPageCstStates(State (&states)[kPerPageLists][kPerPageRows], int listLength) {
  for (int list = 0; list < kPerPageLists; ++list) {
    for (int row = 0; row < PerPage_RowsOf(listLength); ++row) {
      State& s = states[list][row];
      PerPage_Free(&s.rowCopy);
      if (s.values) {
        PerPage_Free(&s.values);
        s.count = 0;
      }
    }
  }
}

// Process-wide module handles: the module's own instance, the dialog
// resource module and the image resource module.
HINSTANCE Module_SetInstance(HINSTANCE instance);
HMODULE Module_SetDialogResModule(HMODULE module);
HMODULE Module_SetImageResModule(HMODULE module);
HINSTANCE Module_GetInstance();
HMODULE Module_GetDialogResModule();
HMODULE Module_GetImageResModule();
