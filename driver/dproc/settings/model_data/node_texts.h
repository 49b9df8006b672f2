// The node text and message readers of the model database and the option
// texts of node-ordered option lists.
#pragma once
#include <cstddef>
#include <cstdint>
#include "lookup_misses/code_place.h"

#include "builtin_tables/builtin_tables.h"
#include "features/option_records.h"
#include "qmd/qmd_file.h"

// ---------------------------------------------------------------------------
// Node text and message readers.

// Texts of a page or dialog into a control-text table, matched by record name
// (the first matching record takes the text).  1 when the node exists.
// A missing node is a lookup miss.
int32_t Qmd_LoadDialogTexts(QmdFile* file, const char* node, ControlTextRecord* table,
                            const CodePlace& where = CodePlace::current());
// Message texts into a text block of `slotUnits`-unit slots, placed by the
// first number in each key; numbers of 1000 or more are ignored.  0 when the
// table is absent or the node is missing (a lookup miss).
int32_t Qmd_LoadNumberedStrings(QmdFile* file, const char* node, char16_t* firstSlot, size_t slotUnits,
                                const CodePlace& where = CodePlace::current());
// Item i's text into slot i (`slotBytes` apart, each `slotUnits` long); a
// slot size of 0 writes every item into the same field.  1 when the node
// exists; a missing node is no miss (its one caller says why).
int32_t Qmd_LoadWideStrings(QmdFile* file, const char* node, char16_t* firstSlot, size_t slotBytes,
                            size_t slotUnits);
// The text of the first item keyed `key` into `out` (capacity in units).  1
// when an item with that key exists (also when its text is empty).
// A missing node or item is a lookup miss.
int32_t Qmd_GetItemText(QmdFile* file, const char* node, const char* key, char16_t* out, size_t capacity,
                        const CodePlace& where = CodePlace::current());
// The minimum and maximum of a range node; 1 when the node exists.  A
// missing node is a lookup miss.
int32_t Qmd_GetRange(QmdFile* file, const char* node, int32_t* minimum, int32_t* maximum,
                     const CodePlace& where = CodePlace::current());

// ---------------------------------------------------------------------------
// Option texts and node-ordered option lists.  A list is an array of records
// of `recordSize` bytes ending at an empty keyword; the display text of a
// record follows its 48-byte head and holds (recordSize == 242 ? 96 : 48)
// units, or less when the record is smaller.

// 1 when records of list kind `kind` carry a display text.
bool Qmd_KindHasText(int32_t kind);
int32_t Qmd_SetOptionText(QmdFile* file, const QmdItem& item, OptionRecord* record, size_t recordSize, int32_t kind);
// The display texts of a list's records from the node's items of the same
// keywords (by table: also in the node's order); a missing node is a lookup
// miss, and the list keeps its built-in texts.
int32_t Qmd_LoadOptionTexts(QmdFile* file, const char* node, OptionRecord* list, size_t recordSize, int32_t kind,
                            const CodePlace& where = CodePlace::current());
int32_t Qmd_LoadOptionTextsByTable(QmdFile* file, const char* node, OptionRecord* list, size_t recordSize,
                                   int32_t kind, int32_t gate, const CodePlace& where = CodePlace::current());
// Units of the display-text field of a record of `recordSize` bytes (0 for
// records without one).
size_t Option_TextUnits(size_t recordSize);
char16_t* Option_Text(OptionRecord* record);
