// The sheet's per-page and watermark lists kept across a rebuild of My Tab:
// the hosted pages release and reload them when their clones are destroyed
// and made again, which would lose what the user changed in this sheet.
#pragma once
#include <array>
#include <vector>

#include "records/sheet_state.h"

struct PerPageList;

struct MyTabListCopy {
  std::array<PerPageList *, 10> perPage{};
  std::vector<BYTE> publicMarks, privateMarks, order;
  LONG nPublic = 0, nPrivate = 0, nOrder = 0;
  bool taken = false;
  bool watermarksLoaded = false;  // the sheet had its watermarks when copied
  MyTabListCopy() = default;
  MyTabListCopy(const MyTabListCopy &) = delete;
  MyTabListCopy &operator=(const MyTabListCopy &) = delete;
  ~MyTabListCopy();
};

// Copies the work area's ten per-page lists, its two watermark tables and
// its watermark order with their counts.
void MyTab_TakeListCopy(const PageWorkArea *work, MyTabListCopy *copy);
// Puts the copies back: each per-page list present both now and in the copy
// becomes the copy's; when the sheet had its watermarks loaded, the
// watermark tables and the order become the copies with their counts.
void MyTab_PutListCopyBack(PageWorkArea *work, MyTabListCopy *copy);
