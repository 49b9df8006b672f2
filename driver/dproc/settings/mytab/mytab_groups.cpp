/*
 * Holds the table of control groups per document page and the operations on the two-column
 * arrangement. MyTab_BuildEligibleTable filters the table for the current model and allocates the
 * buffers of the sheet's block; MyTab_FindGroupKey then maps a control to its group's key, and
 * MyTab_ApplyCommand places, moves or deletes that key in the arrangement. Tables and arrangements
 * are flat lists in which positive numbers are ids and -1, -2 and 0 are marks, so ids of zero or
 * below are refused throughout. The default arrangement comes from the model database.
 */
#include "mytab/mytab_groups.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "availability/availability.h"
#include "devcap/devcap.h"
#include "records/sheet_state.h"

// clang-format off
const int32_t kMyTabControlTable[] = {
  100,
    1063, 1211, 1020, 1023, -1,  1001, 1000, -1,  1036, 1141, 1040, -1,
    1178, 1115, 1227, 1228, 1033, 1206, 1067, -1,  1008, 1006, 1110, -1,  1005, 1003, 1108, -1,
    1898, -1,  1136, 1138, 1140, 1285, -1,  2170, 2504, -1,  1064, 1011, 1012, 1126, 2260, -1,
    1014, 1111, 1203, -1,  1018, 2242, 1145, -1,  1193, 1195, -1,  1287, -1,
  -2,
  101,
    1779, 1112, 1025, 1124, 1125, -1,  1296, 2210, 1031, -1,  1289, -1,  1290, 2279, -1,
    1294, 2211, 1035, 1147, -1,  1204, -1,  1065, 1286, 1113, -1,  1230, 2209, -1,  1128, -1,
    1049, 1046, 2223, -1,  1288, 1052, 2224, -1,  1291, 2212, 1212, -1,  2306, 2307, -1,
  -2,
  110,
    1026, 2197, 1047, -1,  1780, 2200, -1,  1029, 2198, 1050, -1,  1037, 2199, 1053, -1,
    1781, 2201, -1,  1044, 2202, -1,  1182, 2203, 1021, 1184, 1185, 1186, -1,
    3355, 3356, 3357, 3358, -1,  1177, 2204, 1179, -1,  1142, 2205, 1144, -1,
    2117, 2206, 2118, -1,  1183, 2207, -1,  1055, 2208, -1,  2304, 2303, 2305, -1,
  -2,
  113,
    1148, 1305, 1217, 1308, 1311, 1151, -1,  1150, 1314, 1152, 1315, 1316, 1153, -1,
    1216, 1325, 2277, -1,  1157, 1328, 2278, -1,  1159, 1222, 1215, 2214, -1,
    1214, 1154, 1320, 1321, 1322, 1155, -1,  3325, 3326, 3327, -1,
  -2,
  104,
    1208, 2216, 2523, 1280, 2215, 1255, -1,  3103, 3105, 3104, 1326, 3106, 3107, -1,  1276, 2533, -1,
    1205, 1219, 1326, 3106, 1279, -1,  1164, 3175, 1166, 2191, -1,  2113, 2192, 2114, 2193, 2115, -1,
    1202, 2116, 1162, 2194, -1,  2338, 2339, 2340, -1,
  -2,
  105,
    1292, 1060, 1061, 2280, -1,  1832, 2280, 1833, -1,  1834, 1835, 2220, -1,  2355, 2356, 2354, -1,
    1295, -1,  1019, 1117, 1028, 1007, 1119, -1,  1165, 1297, 1013, -1,  3156, 3159, -1,
    3157, 3160, 3158, -1,  1304, 1307, -1,  1299, 2544, 1300, -1,  1298, 2213, -1,  1009, 1167, -1,
    2256, 2257, -1,  2258, 2259, -1,  1301, -1,
  -2,
  187,
    2263, 2264, -1,  2261, 2262, -1,  1218, 1880, 2501, -1,  2527, 2528, -1,  2592, 2591, -1,
    3550, 3551, -1,  2597, 2596, 2598, -1,  3350, 3349, 3351, 3352, 3353, 3354, -1,  1865, -1,
  -2,
  0,
};
// clang-format on

namespace {
// The position here is also the slot in the work area's apMyTabRects, and it differs from the
// order of the control table: page 105 has index 3 here but stands sixth there.
constexpr int kPageOrder[kMyTabPageCount] = {100, 101, 110, 105, 113, 104, 187};

// Index of `key` in the arrangement; -1 when absent.  The column (0 left,
// 1 right) into `column`.
long Find(const int32_t* a, size_t capacity, int32_t key, int* column) {
  // Each -1 passed moves on to the next column: in {1063, -1, 1779, 0} key 1779 is found at index
  // 2, column 1. When the key is absent, the caller's column value stays untouched.
  int col = 0;
  for (size_t i = 0; i < capacity && a[i] != 0; ++i) {
    if (a[i] == -1) {
      ++col;
      continue;
    }
    if (a[i] == key) {
      if (column) *column = col;
      return static_cast<long>(i);
    }
  }
  return -1;
}

// Whether `text` begins with `prefix`, ASCII letters compared without case.
bool HasPrefix(const char* text, const char* prefix) {
  // A text shorter than the prefix fails at its own end mark, so the loop never reads past it.
  for (; *prefix; ++text, ++prefix) {
    char a = *text, b = *prefix;
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

size_t Length(const int32_t* a, size_t capacity) {
  size_t n = 0;
  while (n < capacity && a[n] != 0) ++n;
  return n;
}

// Needs an index that Find has returned, not its -1. The tail moves down together with its end
// mark: {5, 6, -1, 0} without index 0 becomes {6, -1, 0, 0}. A list that fills the whole capacity
// without a 0 gets one in its last entry.
void Remove(int32_t* a, size_t capacity, long at) {
  const size_t n = Length(a, capacity);
  for (size_t i = static_cast<size_t>(at); i + 1 <= n && i + 1 < capacity; ++i) a[i] = a[i + 1];
  if (n > 0 && n - 1 < capacity) a[n - 1] = 0;
}

}  // namespace

int MyTab_FindPageIndex(int pageKey) {
  for (int i = 0; i < kMyTabPageCount; ++i)
    if (kPageOrder[i] == pageKey) return i;
  return -1;
}

void MyTab_FilterTable(const PageContext* context, int32_t* out, int* ids, int* pages) {
  size_t n = 0;
  int idCount = 0, pageCount = 0;
  const int32_t* t = kMyTabControlTable;
  while (*t != 0) {
    const int32_t pageKey = *t++;
    bool pageWritten = false;
    while (*t != -2) {
      const int32_t* group = t;
      while (*t != -1) ++t;
      ++t;  // behind the group's -1
      // The key control alone decides for the group; the other ids are copied without a test of
      // their own.
      if (Page_IsControlAvailable(context, group[0]) != 1) continue;
      const size_t groupLength = static_cast<size_t>(t - group);
      // The 3 spare entries are the page key, the page's -2 and the final 0. The length includes
      // the group's -1, so a group of four ids needs 8 free entries. A group that does not fit is
      // skipped, and a shorter one after it may still go in.
      if (n + groupLength + 3 > kMyTabEligibleEntries) continue;
      // The page key is written with the first group kept, so a page without an available group
      // leaves no trace in the output.
      if (!pageWritten) out[n++] = pageKey, pageWritten = true, ++pageCount;
      for (size_t i = 0; i < groupLength; ++i) out[n++] = group[i];
      idCount += static_cast<int>(groupLength) - 1;
    }
    ++t;  // behind the page's -2
    if (pageWritten) out[n++] = -2;
  }
  out[n] = 0;
  if (ids) *ids = idCount;
  if (pages) *pages = pageCount;
}

void MyTab_BuildEligibleTable(const PageContext* context, MyTabBlock* block) {
  if (!block) {
    PageWorkArea* work = Sheet_GetWorkArea(context);
    block = work ? work->pMyTabBlock : nullptr;
  }
  // A set pEligible means the block is already built. When the table's allocation fails it stays
  // null, and a later call tries again.
  if (!block || block->pEligible) return;
  auto* table = static_cast<int32_t*>(GlobalAlloc(GPTR, kMyTabEligibleEntries * sizeof(int32_t)));
  if (!table) return;
  int ids = 0, pages = 0;
  MyTab_FilterTable(context, table, &ids, &pages);
  block->pEligible = table;
  // An arrangement holds one key per group, so room for every eligible id plus the -1 and the 0 is
  // enough. GPTR zeroes the buffer, which makes it an empty list, and the menu code reads its
  // capacity back with GlobalSize, so it has to come from GlobalAlloc.
  block->pArrangement = static_cast<int32_t*>(GlobalAlloc(GPTR, (static_cast<size_t>(ids) + 2) * sizeof(int32_t)));
  block->pTemplates = GlobalAlloc(GPTR, (static_cast<size_t>(pages) + 2) * sizeof(void*));
  block->pPageList = GlobalAlloc(GPTR, (static_cast<size_t>(pages) + 1) * sizeof(void*));
}

// The first group that holds the id wins. 1326 stands in the groups of 3103 and 1205, so the
// answer is 3103 when both are eligible. Page keys are passed over and never match.
int32_t MyTab_FindGroupKey(const int32_t* table, int32_t controlId) {
  if (!table || controlId <= 0) return 0;
  int32_t key = 0;
  bool groupStart = false;
  for (size_t i = 0; i < kMyTabEligibleEntries && table[i] != 0; ++i) {
    const int32_t v = table[i];
    if (v == -2) {
      groupStart = false;
      continue;
    }
    if (v == -1) {
      groupStart = true;
      continue;
    }
    // The first entry of a page is its key; the next id starts a group.
    if (i == 0 || table[i - 1] == -2) {
      groupStart = true;
      continue;
    }
    if (groupStart) key = v, groupStart = false;
    if (v == controlId) return key;
  }
  return 0;
}

bool MyTab_ApplyCommand(int32_t* a, size_t capacity, int command, int32_t key) {
  if (!a || capacity == 0 || key <= 0) return false;
  int column = 0;
  const long at = Find(a, capacity, key, &column);
  switch (command) {
    case 902:
    case 903: {
      const int target = command == 902 ? 0 : 1;
      // Column is still 0 when the key was not found, so the index has to be tested as well.
      if (at >= 0 && column == target) return false;
      // Removing the key from the other column first frees an entry, so a move also works in a
      // full list; the length must be taken afterwards.
      if (at >= 0) Remove(a, capacity, at);
      size_t n = Length(a, capacity);
      if (std::find(a, a + n, -1) == a + n) {
        // A list without its column mark: give it one.
        if (n + 1 >= capacity) return at >= 0;
        // The mark goes at the end, so the keys already in the list become the left column.
        a[n++] = -1;
        a[n] = 0;
      }
      // The new key and the end mark need n + 2 entries. The removal above may already have
      // changed the list, which is why the result depends on whether the key was there.
      if (n + 1 >= capacity) return at >= 0;  // no room: the group stays out
      size_t insertAt = n;                    // the right column ends before the 0
      if (target == 0)
        for (size_t i = 0; i < n; ++i)
          if (a[i] == -1) {
            insertAt = i;
            break;
          }
      // Shifts from the top down, end mark included, so no entry is overwritten before it is
      // moved. Moving 1779 left in {1063, -1, 1779, 0}: the removal gives {1063, -1, 0, 0}, the
      // key goes in at index 1, and the result is {1063, 1779, -1, 0}.
      for (size_t i = n + 1; i > insertAt; --i) a[i] = a[i - 1];
      a[insertAt] = key;
      return true;
    }
    case 904:
      // A key moves within its own column; at the top, or right behind the column mark, nothing
      // changes.
      if (at <= 0 || a[at - 1] == -1) return false;
      std::swap(a[at], a[at - 1]);
      return true;
    case 905:
      if (at < 0 || static_cast<size_t>(at) + 1 >= capacity || a[at + 1] == -1 || a[at + 1] == 0) return false;
      std::swap(a[at], a[at + 1]);
      return true;
    case 906:
      if (at < 0) return false;
      Remove(a, capacity, at);
      return true;
    default:
      return false;
  }
}

size_t MyTab_CopyArrangement(int32_t* out, size_t capacity, const int32_t* stored, size_t count) {
  if (!out || capacity == 0) return 0;
  std::memset(out, 0, capacity * sizeof(int32_t));
  size_t n = 0;
  // Keeps one entry back for the 0. With capacity 3, {1063, -1, 1779, 0} becomes {1063, -1, 0} and
  // the result is 3.
  for (; stored && n < count && n + 1 < capacity && stored[n] != 0; ++n) out[n] = stored[n];
  out[n] = 0;
  return n + 1;
}

bool MyTab_DefaultColumns(QmdFile* file, std::vector<int32_t>* left, std::vector<int32_t>* right, size_t* entries) {
  // Collected locally and handed over after the whole node has been read, so a false result leaves
  // the caller's vectors alone.
  struct Columns {
    std::vector<int32_t> left, right;
    size_t entries = 0;
  } columns;
  if (!file ||
      !DevCap_ForEachPair(
          file, "FeatureSetting",
          [](void* ctx, const char* key, const char* value) {
            auto& c = *static_cast<Columns*>(ctx);
            // Counts every pair of the node, My Tab key or not; MyTab_LoadDefaultArrangement sizes
            // its list by this number.
            ++c.entries;
            std::vector<int32_t>* column = nullptr;
            const char* number = nullptr;
            if (HasPrefix(key, "MyTab_Right")) column = &c.right, number = key + 11;
            else if (HasPrefix(key, "MyTab_Left")) column = &c.left, number = key + 10;
            if (!column || !*number) return;
            char* end = nullptr;
            // The number is a position, not a sort key. Left0=1063, Left2=1020, Left1=1211, read
            // in this order, give {1063, 1211, 1020}: the 2 lies beyond the single key placed so
            // far and is appended, then the 1 goes in between.
            const long n = std::strtol(number, &end, 10);
            const long id = std::strtol(value, nullptr, 10);
            // Skips keys with text behind the number, and ids of zero or below, which would read
            // as marks in the finished list.
            if (*end || id <= 0 || id > INT32_MAX) return;
            // A position among the keys placed so far goes in there; any
            // other (a later or a negative one) goes at the end.
            if (n >= 0 && static_cast<size_t>(n) < column->size())
              column->insert(column->begin() + n, static_cast<int32_t>(id));
            else
              column->push_back(static_cast<int32_t>(id));
          },
          &columns))
    return false;
  *left = std::move(columns.left);
  *right = std::move(columns.right);
  if (entries) *entries = columns.entries;
  return true;
}

bool MyTab_DefaultArrangementFrom(QmdFile* file, int32_t* out, size_t capacity) {
  if (!file || !out || capacity < 2) return false;
  struct {
    std::vector<int32_t> left, right;
  } columns;
  if (!MyTab_DefaultColumns(file, &columns.left, &columns.right, nullptr)) return false;
  if (columns.left.empty() && columns.right.empty()) return false;
  // No end mark is added here because MyTab_CopyArrangement writes it; when the room is short, the
  // end of the right column is lost first.
  std::vector<int32_t> all = columns.left;
  all.push_back(-1);
  all.insert(all.end(), columns.right.begin(), columns.right.end());
  MyTab_CopyArrangement(out, capacity, all.data(), all.size());
  return true;
}
