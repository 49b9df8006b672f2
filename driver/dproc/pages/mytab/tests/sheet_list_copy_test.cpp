// The sheet's lists across a rebuild of My Tab: the hosted pages free and
// reload them with their clones; what the sheet held before comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fixups/fixups.h"
#include "mytab/clones/sheet_list_copy.h"
#include "per_page/per_page_lists.h"
#include "records/oemdev.h"
#include "sheet_lists/sheet_lists.h"
#include "transfer/document/settings_image.h"

namespace {

// Tests that a copy of the work area's lists, taken before the pages rebuild, goes back over what
// the pages load in the meantime. Each test fills a zeroed work area, takes the copy, lets
// PagesRebuild free and replace the lists, puts the copy back and reads the names, counts and
// watermark keys. The copy has to be taken before PagesRebuild runs, because that frees the lists
// the work area points at.
PerPageList *Named(const char16_t *name, DWORD entries) {
  auto *list = static_cast<PerPageList *>(std::calloc(1, sizeof(PerPageList)));
  std::memcpy(list->name, name, std::char_traits<char16_t>::length(name) * 2);
  std::vector<BYTE> entry(kPerPageEntrySize, 0);
  for (DWORD i = 0; i < entries; ++i) PerPageList_Append(list, entry.data());
  return list;
}

std::u16string NameOf(const void *slot) {
  return slot ? std::u16string(static_cast<const PerPageList *>(slot)->name) : u"(none)";
}

WmkListEntry *Order(std::initializer_list<const char *> keys) {
  auto *order = static_cast<WmkListEntry *>(SetImage_AllocArray(static_cast<DWORD>(keys.size()), sizeof(WmkListEntry)));
  size_t i = 0;
  // strncpy fills the rest of a short key with zeros, so these keys end in a terminator whatever
  // the array held before.
  for (const char *k : keys) std::strncpy(order[i++].key, k, sizeof order[0].key - 1);
  return order;
}

struct WorkArea {
  std::unique_ptr<PageWorkArea> work = std::make_unique<PageWorkArea>();
  // Zeroing leaves every list slot null, which the tests read as a list that is not there.
  WorkArea() { std::memset(work.get(), 0, sizeof(PageWorkArea)); }
  ~WorkArea() {
    // Frees whatever the slots hold at the end of a test, so lists put there by a rebuild or a
    // copy need no cleanup of their own.
    for (size_t i = 0; i < 10; ++i) PerPageList_Free(static_cast<PerPageList *>(work->apPerPageList[i]));
    SheetLists_FreeWatermarks(work.get());
  }
};

// What the pages do when their clones go and come back: free every list and
// reload the per-page lists from the store (here: other names, slot 2 not
// at all) and the watermarks (one entry).
void PagesRebuild(PageWorkArea *work) {
  for (size_t i = 0; i < 10; ++i) {
    PerPageList_Free(static_cast<PerPageList *>(work->apPerPageList[i]));
    work->apPerPageList[i] = nullptr;
  }
  SheetLists_FreeWatermarks(work);
  work->apPerPageList[0] = Named(u"Stored 1", 0);
  work->apPerPageList[3] = Named(u"Stored 4", 0);
  work->watermarks.pOrder = Order({"stored"});
  work->watermarks.nOrder = 1;
}

TEST(MyTabListCopy, TheSheetsListsComeBackAfterTheRebuild) {
  WorkArea area;
  PageWorkArea *work = area.work.get();
  work->apPerPageList[0] = Named(u"Edited 1", 3);
  work->apPerPageList[2] = Named(u"Edited 3", 1);
  work->watermarks.pOrder = Order({"a", "b"});
  work->watermarks.nOrder = 2;
  {
    // The copy is destroyed at the end of this block, before the checks, so they read only what
    // the work area itself still holds.
    MyTabListCopy copy;
    MyTab_TakeListCopy(work, &copy);
    PagesRebuild(work);
    MyTab_PutListCopyBack(work, &copy);
  }
  EXPECT_EQ(NameOf(work->apPerPageList[0]), u"Edited 1") << "the sheet's list, not the stored one";
  const auto *first = static_cast<const PerPageList *>(work->apPerPageList[0]);
  EXPECT_EQ(+first->count, 3u);
  EXPECT_EQ(NameOf(work->apPerPageList[2]), u"(none)") << "a list the pages did not load again stays away";
  EXPECT_EQ(NameOf(work->apPerPageList[3]), u"Stored 4") << "a list the sheet did not have is the pages' own";
  ASSERT_EQ(+work->watermarks.nOrder, 2);
  EXPECT_STREQ(work->watermarks.pOrder[1].key, "b");
}

TEST(MyTabListCopy, WatermarksNotYetLoadedAreLeftToThePages) {
  WorkArea area;
  PageWorkArea *work = area.work.get();
  // Nothing is set in the work area here, so the copy is taken with a null watermark order and a
  // count of zero, and the pages' single entry must survive.
  MyTabListCopy copy;
  MyTab_TakeListCopy(work, &copy);
  PagesRebuild(work);
  MyTab_PutListCopyBack(work, &copy);
  ASSERT_EQ(+work->watermarks.nOrder, 1);
  EXPECT_STREQ(work->watermarks.pOrder[0].key, "stored");
  EXPECT_EQ(NameOf(work->apPerPageList[0]), u"Stored 1");
}

}  // namespace
