// The device's user boxes as a sheet lists them: a list of 1,000 records
// that the User Setting dialog fills from the device or from the user's
// stored copy, and its place in the user store ("\BoxList": "BoxListNum"
// and one "BoxListData%d" text per box).  Each sheet keeps its
// own list, so closing one sheet never frees the list another still shows.
#pragma once
#include <cstdint>
#include <string>

#include "records/sheet_state.h"
#include "windows.h"

#pragma pack(push, 1)
struct UserBoxRecord {
  int32_t number;
  char name[420];  // UTF-8; the device names at most 32 bytes
  int32_t attribute;  // 0 to 7
};
#pragma pack(pop)
static_assert(sizeof(UserBoxRecord) == 428);

constexpr int kUserBoxCapacity = 1000;
// Count states beside a count of records in use.
constexpr LONG kUserBoxesNoList = -3, kUserBoxesFailed = -2, kUserBoxesNotLoaded = -1;

// Makes the sheet's list when it has none: zero-filled records, count
// kUserBoxesNotLoaded, or kUserBoxesFailed when memory runs out.
void UserBoxes_Make(PageServiceArea *area);
// Frees the list; the count becomes kUserBoxesNoList.
void UserBoxes_Release(PageServiceArea *area);
UserBoxRecord *UserBoxes_Records(PageServiceArea *area);

// One stored text "number,attribute,name" read back; the name is what
// follows the second comma, commas included.  False for a text without two
// commas.
bool UserBoxes_ParseStored(const WCHAR *text, UserBoxRecord *out);
// The stored text of a record: the name converted to at most 31 UTF-16
// units (cut at a whole character).
std::u16string UserBoxes_StoredText(const UserBoxRecord &record);

// Writes the list when its count is 0 or more: "BoxListNum" and the
// records; nothing for a negative count.  Write failures are ignored.
void UserBoxes_Save(HANDLE printer, const PageServiceArea *area);
// Reads the stored list into the sheet's list (count 0 when nothing is
// stored); does nothing without a list.
void UserBoxes_Load(HANDLE printer, PageServiceArea *area);
