// The job's per-page setting list, handed to the graphics module at document
// start (and again at a page start that finds none installed), and the tab
// step that runs after page start and page end.
#include "job/per_page_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "per_page/per_page_lists.h"
#include "records/private_escapes.h"
#include "module/module.h"
#include "job/job_data.h"
#include "winreg.h"
#include "snapshot/pdev_snapshot.h"

namespace {

using namespace pdevsnap;

// Both offsets count from the settings section, that is from kOemDevAt inside the snapshot, not
// from the snapshot's start.
constexpr size_t kUsesListAt = 2889, kListNumberAt = 2890;  // in the settings section


}  // namespace

// The result always has at least a header. When the key cannot be read the header is all zero,
// which EntryCount takes as no entries.
std::vector<uint8_t> Udc_ReadPerPageList(HKEY listKey) {
  // The list as the property sheet stores it, then flat: the header (its
  // entry pointer cleared) followed by the entries.
  std::vector<uint8_t> list(kPerPageHeaderBytes, 0);
  ModelContext* ctx = Ctx_Current();
  PerPageList* read = PerPageList_ReadKey(listKey, PerPage_EntryLimit(ctx ? ctx->devCap : nullptr), true);
  if (!read) return list;
  std::memcpy(list.data(), read, kPerPageHeaderBytes);
  // The copied pointer refers to memory that PerPageList_Free releases below; in the flat form the
  // entries simply follow the header.
  std::fill_n(list.begin() + offsetof(PerPageList, entries), sizeof(void*), uint8_t{0});
  if (read->entries) list.insert(list.end(), read->entries, read->entries + size_t{read->count} * kPerPageEntrySize);
  PerPageList_Free(read);
  return list;
}

// List 3 is read from the user's key path plus "\InterSheetList3". An empty vector means the list
// could not be had, which differs from a header without entries.
std::vector<uint8_t> Udc_ReadPerPageListForJob(HANDLE printer, DWORD jobId, int listNumber) {
  if (listNumber < 1 || listNumber > 10) return {};
  const std::u16string path = Udc_UserKeyPath(printer, false);
  if (path.empty()) return {};
  char ascii[24];
  std::snprintf(ascii, sizeof ascii, "\\InterSheetList%d", listNumber);
  std::u16string listPath = path;
  for (const char* c = ascii; *c; ++c) listPath.push_back(static_cast<char16_t>(*c));
  HKEY key = nullptr;
  if (Udc_OpenUserKeyForJob(printer, jobId, true, listPath, &key) != ERROR_SUCCESS) return {};
  std::vector<uint8_t> list = Udc_ReadPerPageList(key);
  RegCloseKey(key);
  return list;
}

// Answers 1 on every path, so a missing snapshot, an unused list or a failed read does not show in
// the result.
int Udc_SendPerPageList(HANDLE printer, HDC dc) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return 1;
  const uint8_t* dev = pdev.get() + kOemDevAt;
  if (!dev[kUsesListAt]) return 1;
  std::vector<uint8_t> list =
      Udc_ReadPerPageListForJob(printer, At<uint32_t>(pdev.get(), kJobIdAt), At<uint16_t>(dev, kListNumberAt));
  if (list.empty()) return 1;
  // The saved state undoes whatever the escape changes in the DC. SaveDC gives 0 on failure, and
  // then there is nothing to restore.
  const int saved = SaveDC(dc);
  Udc_Escape(dc, DRVESC_SET_PPS_LIST, list.data(), list.size(), nullptr, 0);
  if (saved) RestoreDC(dc, saved);
  return 1;
}

namespace {

// Trusts the stored count only as far as the bytes reach: a count of 5 with room for 3 entries
// gives 3. This keeps the indexing in Udc_FindPageEntry inside the vector.
uint32_t EntryCount(const std::vector<uint8_t>& list) {
  if (list.size() < kPerPageHeaderBytes) return 0;
  uint32_t n = At<uint32_t>(list.data(), 34);
  const size_t fit = (list.size() - kPerPageHeaderBytes) / kPerPageEntryBytes;
  return n < fit ? n : static_cast<uint32_t>(fit);
}

// 1 when the ranges hold the page, 0 when not, -1 when an item is malformed.
int RangesHold(const uint8_t* entry, uint32_t page) {
  // The range text is 33 UTF-16 units at the start of the entry; the 34th unit stays zero, so the
  // scan ends even when the field is full.
  char16_t text[34] = {};
  std::memcpy(text, entry, 66);
  const char16_t* p = text;
  while (true) {
    uint32_t numbers[2] = {0, 0};
    int count = 0;
    for (;;) {
      uint32_t v = 0;
      for (; *p && *p != u',' && *p != u'-'; ++p)
        v = v * 10 + ((*p >= u'0' && *p <= u'9') ? static_cast<uint32_t>(*p - u'0') : 0);
      // A third number makes the item malformed, as in "1-2-3". Items are read left to right, so
      // "1-3,1-2-3" still answers 1 for page 2 before the bad item is reached.
      if (count == 2) return -1;
      numbers[count++] = v;
      if (*p != u'-') break;
      ++p;
    }
    // A single number is a range of one. For "1-3,5" and page 5, the first item 1 to 3 misses, the
    // comma leads on, and 5 to 5 holds.
    const uint32_t low = numbers[0], high = count == 2 ? numbers[1] : numbers[0];
    if (page >= low && page <= high) return 1;
    if (*p != u',') return 0;
    ++p;
  }
}

}  // namespace

// A malformed entry ends the search, and later entries are not tried. The pointer goes into `list`
// and lasts only while the vector is unchanged; *index is written only on a hit.
const uint8_t* Udc_FindPageEntry(const std::vector<uint8_t>& list, uint32_t first, uint32_t page, uint32_t* index) {
  const uint32_t n = EntryCount(list);
  for (uint32_t i = first; i < n; ++i) {
    const uint8_t* e = list.data() + kPerPageHeaderBytes + size_t{i} * kPerPageEntryBytes;
    const int held = RangesHold(e, page);
    if (held < 0) return nullptr;
    if (held) {
      if (index) *index = i;
      return e;
    }
  }
  return nullptr;
}

// To walk all matches the caller must add one to *position between calls, since it is left on the
// entry found. When nothing matches it is not changed.
const uint8_t* Udc_NextTabEntry(const std::vector<uint8_t>& list, uint32_t page, uint32_t* position, int32_t type) {
  uint32_t i = position ? *position : 0;
  while (const uint8_t* e = Udc_FindPageEntry(list, i, page, &i)) {
    const bool tab = At<uint32_t>(e, 82) != 0 && (e[86] || e[87]);
    if (tab && (type == -1 || At<int32_t>(e, 66) == type)) {
      if (position) *position = i;
      return e;
    }
    // Without this step the search would find the same rejected entry again and never end.
    ++i;
  }
  return nullptr;
}
