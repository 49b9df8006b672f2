/*
 * Takes deep copies of the sheet's per-page lists and watermark tables out of the work area and
 * later hands them back. Between the two calls the copy object owns everything it holds; putting
 * back moves the per-page lists into the work area and allocates new watermark tables there. A
 * copy can be put back once, and its destructor frees the lists that were not handed over.
 */
#include "mytab/clones/sheet_list_copy.h"

#include <cstring>

#include "fixups/fixups.h"
#include "per_page/per_page_lists.h"
#include "records/oemdev.h"
#include "sheet_lists/sheet_lists.h"
#include "transfer/document/settings_image.h"

namespace {

// `count` records of `size` bytes from a table of the work area; nothing
// for a missing table or a count below 1.
std::vector<BYTE> CopyOf(const void *table, LONG count, size_t size) {
  if (!table || count <= 0) return {};
  const auto *bytes = static_cast<const BYTE *>(table);
  return std::vector<BYTE>(bytes, bytes + static_cast<size_t>(count) * size);
}

// A table of the sheet's allocator holding the copied records.
void *TableOf(const std::vector<BYTE> &records, size_t size) {
  if (records.empty()) return nullptr;
  void *table = SetImage_AllocArray(static_cast<DWORD>(records.size() / size), size);
  if (table) std::memcpy(table, records.data(), records.size());
  return table;
}

}  // namespace

MyTabListCopy::~MyTabListCopy() {
  for (PerPageList *list : perPage) PerPageList_Free(list);
}

// The copy should hold no lists on entry, since its slots are overwritten without being freed.
void MyTab_TakeListCopy(const PageWorkArea *work, MyTabListCopy *copy) {
  if (!work || !copy) return;
  for (size_t i = 0; i < copy->perPage.size(); ++i) {
    // The work area is packed: the slot is read by value.
    const void *slot = work->apPerPageList[i];
    copy->perPage[i] = slot ? PerPageList_Clone(static_cast<const PerPageList *>(slot)) : nullptr;
  }
  const SheetWatermarks &marks = work->watermarks;
  copy->nPublic = marks.nPublic;
  copy->nPrivate = marks.nPrivate;
  copy->nOrder = marks.nOrder;
  copy->publicMarks = CopyOf(marks.pPublic, copy->nPublic, sizeof(WatermarkRecord));
  copy->privateMarks = CopyOf(marks.pPrivate, copy->nPrivate, sizeof(WatermarkRecord));
  copy->order = CopyOf(marks.pOrder, copy->nOrder, sizeof(WmkListEntry));
  // Judged by the pointers, not the counts: a table that exists with a count of 0 still counts as
  // loaded.
  copy->watermarksLoaded = marks.pPublic || marks.pPrivate || marks.pOrder;
  copy->taken = true;
}

void MyTab_PutListCopyBack(PageWorkArea *work, MyTabListCopy *copy) {
  if (!work || !copy || !copy->taken) return;
  for (size_t i = 0; i < copy->perPage.size(); ++i) {
    void *now = work->apPerPageList[i];
    // A list missing on either side leaves the work area's slot alone; a copy not used stays here
    // for the destructor.
    if (!now || !copy->perPage[i]) continue;
    PerPageList_Free(static_cast<PerPageList *>(now));
    work->apPerPageList[i] = copy->perPage[i];
    // Ownership has passed to the work area; without this the destructor would free a list still
    // in use there.
    copy->perPage[i] = nullptr;
  }
  copy->taken = false;
  if (!copy->watermarksLoaded) return;
  // Must come before the new pointers are stored, which would otherwise replace the old tables
  // unfreed.
  SheetLists_FreeWatermarks(work);
  SheetWatermarks &marks = work->watermarks;
  marks.pPublic = static_cast<WatermarkRecord *>(TableOf(copy->publicMarks, sizeof(WatermarkRecord)));
  marks.pPrivate = static_cast<WatermarkRecord *>(TableOf(copy->privateMarks, sizeof(WatermarkRecord)));
  marks.pOrder = static_cast<WmkListEntry *>(TableOf(copy->order, sizeof(WmkListEntry)));
  // A table that was empty or could not be allocated gets a count of 0, so the count never
  // promises records behind a null pointer.
  marks.nPublic = marks.pPublic ? copy->nPublic : 0;
  marks.nPrivate = marks.pPrivate ? copy->nPrivate : 0;
  marks.nOrder = marks.pOrder ? copy->nOrder : 0;
}
