/*
 * Applies the model's constraint rules to a private copy of a context's settings and writes the
 * copy back only when the whole resolution succeeds. The written keywords seed a queue of items;
 * each run may append to the change list, whose items then join the queue, until no queued item is
 * left. Reporting comes before committing, so a failure at any step leaves the context's settings
 * untouched.
 */
#include "dapi_constraints.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "constraint/engine/cst_items.h"
#include "constraint/run/cst_run.h"
#include "records/devmode.h"

namespace {

// Compares case-sensitively and stops at the first shared zero; 32 equal units without a zero also
// count as a match.
bool SameKeyword(const WCHAR* a, const WCHAR* b) {
  for (size_t i = 0; i < 32; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

// The engine's change list, grown as the runs need it.
struct ChangeBuffer {
  CstApiChangeList list{nullptr, 0, 0, 0, 1};
  ~ChangeBuffer() { free(list.entries); }
};

class Resolution {
 public:
  // count_ is computed from items_, which works because items_ is declared first.
  Resolution(DAPI_CONTEXT* context, const ModelContext* model)
      : items_(model->constraintItemTable), count_(Cst_ItemCount(items_)) {
    dm_ = *Dapi_PrivateDevMode(context);
    options_ = *Dapi_DeviceOptions(context);
    // The API's page object stands for the sheet: the runs take its printer's
    // facts and its kind of sheet as a page of it does.
    page_ = CstPage{nullptr, &dm_, &options_, &context->sheet.sheetArea.workArea, 0, &changes_.list, &context->page};
  }

  // Kept out of the constructor so that running out of memory comes back as false, not as an
  // exception.
  bool Prepare() {
    try {
      itemDone_.assign(count_, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // Queues the items of a keyword the call wrote.
  bool QueueKeyword(const char16_t* keyword) {
    if (!keyword) return true;
    for (size_t i = 0; i < count_; ++i)
      if (SameKeyword(items_[i].szKeyword, keyword) && !Queue(int32_t(i))) return false;
    return true;
  }

  // The whole page, then every control of the queued settings; the settings
  // the runs change join the queue.
  int Run() {
    int result = Cst_RunWithoutDialogs(&page_, 0, -1, 0);
    size_t seen = 0;
    // Walks by index because the queue grows inside the loop. Changes are queued before the size
    // test, so those of the last run still extend the walk. It ends because an item is queued only
    // once.
    for (size_t next = 0; result == CST_RESULT_DONE; ++next) {
      if (!QueueChanged(&seen)) return -1;
      if (next >= queue_.size()) break;
      const ConstraintItem& item = items_[queue_[next]];
      result = RunControl(item.nCtrlId);
      for (int32_t sub : item.anSubCtrlId)
        if (result == CST_RESULT_DONE && sub > 0) result = RunControl(uint32_t(sub));
    }
    // Tested ahead of the result: an incomplete change list turns even a finished run into -1,
    // which the caller answers with CST_RESULT_NONE.
    if (changes_.list.overflow) return -1;
    return result;
  }

  void Commit(DAPI_CONTEXT* context) {
    OEMDEV* oem = Dapi_PrivateDevMode(context);
    *oem = dm_;
    OEMDev_SetChecksum(oem);
    *Dapi_DeviceOptions(context) = options_;
  }

  bool Report(DapiChanges* out) {
    if (!out) return true;
    try {
      out->list.assign(changes_.list.entries, changes_.list.entries + changes_.list.count);
      // One bit per item, rounded up: 10 items take 2 bytes, and item 9 sets bit 1 of byte 1.
      out->bitmap.assign((count_ + 7) / 8, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (const CstApiChange& c : out->list)
      if (c.item >= 0 && size_t(c.item) < count_) out->bitmap[size_t(c.item) / 8] |= uint8_t(1u << (c.item % 8));
    return true;
  }

 private:
  bool Queue(int32_t item) {
    // An unknown or already queued item is no failure; false is kept for memory running out.
    if (item < 0 || size_t(item) >= count_ || itemDone_[size_t(item)]) return true;
    itemDone_[size_t(item)] = 1;
    try {
      queue_.push_back(item);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // seen stays with the caller between calls, so only entries added since the last call are looked
  // at.
  bool QueueChanged(size_t* seen) {
    for (; *seen < changes_.list.count; ++*seen)
      if (!Queue(changes_.list.entries[*seen].item)) return false;
    return true;
  }

  // Each control runs once, whichever settings share it.
  int RunControl(uint32_t control) {
    // The cast below keeps 16 bits, so 0x10005 would run control 5; 0 would repeat the whole-page
    // run.
    if (control == 0 || control > 0xFFFF) return CST_RESULT_DONE;
    for (uint32_t done : controlsRun_)
      if (done == control) return CST_RESULT_DONE;
    try {
      controlsRun_.push_back(control);
    } catch (const std::bad_alloc&) {
      // Run checks this flag after its loop, so the lost control makes the resolution fail.
      changes_.list.overflow = 1;
      return CST_RESULT_NONE;
    }
    return Cst_RunWithoutDialogs(&page_, uint16_t(control), -1, 0);
  }

  const ConstraintItem* items_;
  size_t count_;
  OEMDEV dm_;
  DevOption options_;
  ChangeBuffer changes_;
  // Holds pointers to dm_, options_ and changes_ of this same object, so a Resolution must not be
  // copied or moved.
  CstPage page_{};
  std::vector<uint8_t> itemDone_;
  std::vector<int32_t> queue_;
  std::vector<uint32_t> controlsRun_;
};

}  // namespace

int DAPI_Constraints(DAPI_CONTEXT* context, const char16_t* const* written, size_t writtenCount,
                     DapiChanges* changes) {
  // Cleared first, so that each early return below leaves an empty report.
  if (changes) *changes = DapiChanges{};
  if (!Dapi_SelectContext(context)) return CST_RESULT_NONE;
  const ModelContext* model = context->model;
  if (!model->constraintItemTable) return CST_RESULT_NONE;
  // The working copy is large (two settings records): it lives on the heap.
  std::unique_ptr<Resolution> run(new (std::nothrow) Resolution(context, model));
  if (!run || !run->Prepare()) return CST_RESULT_NONE;
  for (size_t i = 0; written && i < writtenCount; ++i)
    if (!run->QueueKeyword(written[i])) return CST_RESULT_NONE;
  const int result = run->Run();
  if (result == CST_RESULT_REFUSED) return CST_RESULT_REFUSED;
  if (result != CST_RESULT_DONE) return CST_RESULT_NONE;
  // Report can still run out of memory, so it must come before Commit.
  if (!run->Report(changes)) {
    if (changes) *changes = DapiChanges{};
    return CST_RESULT_NONE;
  }
  run->Commit(context);
  return CST_RESULT_DONE;
}
