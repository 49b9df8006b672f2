// The setting groups of the document pages that the user can place on My
// Tab, the groups a model offers, and the arrangement of the two columns:
// the left keys, -1, the right keys, 0 (a group is named by its key
// control, the first id of the group).
#pragma once
#include <vector>
#include <cstddef>
#include <cstdint>

#include "sheet/sheet.h"

struct MyTabBlock;
struct QmdFile;

// The built-in table: per page its key (the template id), its groups (ids,
// key first, each ended by -1), -2; the table ends with 0.
extern const int32_t kMyTabControlTable[];
constexpr size_t kMyTabEligibleEntries = 700;
constexpr int kMyTabPageCount = 7;

// The page's place in the page order (100, 101, 110, 105, 113, 104, 187);
// -1 for any other page.
int MyTab_FindPageIndex(int pageKey);

// The groups whose key control the model offers (availability of `context`),
// in the table's format, into `out` (kMyTabEligibleEntries); the number of
// control ids copied into `ids` and of pages kept into `pages`.
void MyTab_FilterTable(const PageContext* context, int32_t* out, int* ids, int* pages);
// Builds the block's eligible table and the arrangement buffer (room for
// the eligible ids + 2 entries) once; the block of the sheet when none is
// given.  Nothing when the block already has a table.
void MyTab_BuildEligibleTable(const PageContext* context, MyTabBlock* block);
// The key of the group that holds `controlId` in an eligible table; 0 when
// no group holds it.
int32_t MyTab_FindGroupKey(const int32_t* table, int32_t controlId);

// Arrangement commands (902 left, 903 right, 904 up, 905 down, 906 delete)
// on the group key `key`; true when the arrangement changed.  `capacity` is
// the arrangement's room in entries.
bool MyTab_ApplyCommand(int32_t* arrangement, size_t capacity, int command, int32_t key);
// Copies a stored arrangement (`count` entries) up to and with its first 0,
// never beyond `capacity` entries (the last kept entry then becomes 0); a
// stored list without a column mark gets one.  The number of entries kept.
size_t MyTab_CopyArrangement(int32_t* out, size_t capacity, const int32_t* stored, size_t count);
// The model's default arrangement ("MyTab_Left<n>"/"MyTab_Right<n>" of node
// "FeatureSetting") into `out`; false, leaving it as it was, when the model
// names none.
bool MyTab_DefaultArrangementFrom(QmdFile* file, int32_t* out, size_t capacity);
// The model's default columns in order: "MyTab_Left<k>" goes in at position
// k of the keys placed so far when there is one, else at the end (so does a
// negative k); `*entries` counts the node's entries.  False without the node.
bool MyTab_DefaultColumns(QmdFile* file, std::vector<int32_t>* left, std::vector<int32_t>* right, size_t* entries);
