// My Tab copies controls of the other pages from their dialog templates.
// The scan walks a page's template copy, marks each item it can clone with
// its class and its place in the arrangement, and hands the item to the
// control record of its id.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "windows.h"

// Class ordinals written into a scanned item's class word.
enum MyTabClass : WORD {
  kMyTabButton = 0x80,
  kMyTabEdit = 0x81,
  kMyTabStatic = 0x82,
  kMyTabListBox = 0x83,
  kMyTabScrollBar = 0x84,
  kMyTabComboBox = 0x85,
  kMyTabUpDown = 0x90,
  kMyTabTrackBar = 0x91,
  kMyTabProgress = 0x92,
  kMyTabStatusBar = 0x93,
  kMyTabHotKey = 0x94,
};

// Placement flags written into the word after the class word.
enum : WORD {
  kMyTabGroupKey = 1,     // the key control of an arranged group
  kMyTabRightColumn = 2,  // the arrangement's column mark came before it
};

// One control of the arranged groups, in arrangement order; `item` is its
// item in a scanned template copy (null: no clone).
struct MyTabControlRecord {
  int32_t id;
  BYTE *item;
};

// The fields of a scanned item.
struct MyTabItem {
  DWORD style;
  DWORD exStyle;
  SHORT x, y, cx, cy;
  WORD id;
  WORD classOrdinal;  // 0 when the scan left the class as it was
  WORD flags;
};

// The placement flags of control `id` in `arrangement` (left keys, -1,
// right keys, 0; at most `count` entries read).
WORD MyTab_PlacementFlags(const int32_t *arrangement, size_t count, int32_t id);

// Scans one template copy of `size` bytes: every item whose class is known
// gets its class ordinal and placement flags written in place and is given
// to the first record of its id that has no item yet.  Answers the items
// walked, or -1 when the template is not a classic dialog template or ends
// inside an item (items before that point stay marked).
int MyTab_ScanTemplate(BYTE *tpl, size_t size, const int32_t *arrangement, size_t arrangementCount,
                       MyTabControlRecord *records, size_t recordCount);

// Reads a scanned item (the fixed fields, class word and flags word).
MyTabItem MyTab_ReadItem(const BYTE *item);
// The text title of a scanned item that ends within `room` bytes; empty for
// none, an ordinal title or an item cut short.
std::u16string MyTab_ItemTitle(const BYTE *item, size_t room);
// Writes the clone's rectangle (pixels) into the item's x, y, cx and cy.
void MyTab_WriteItemRect(BYTE *item, const RECT &pixels);

// The help id of a clone of control `id`: the first of `tables` (pairs of
// control id and help id, each ended by id 0) that lists the id gives it;
// DWORD(-1) when none does.
DWORD MyTab_LookupHelpId(const DWORD *const *tables, size_t tableCount, int id);
