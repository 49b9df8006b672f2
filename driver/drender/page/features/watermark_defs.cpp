// The job's watermark lists and the refresh of its watermark.
#include "watermark_defs.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "context/model_context.h"
#include "records/devmode.h"
#include "transfer/transfer_store.h"
#include "user_helpers/user_helpers.h"

namespace vx::render {

namespace {

// The first `max` entries of a list the store read, in an array of the
// list's full size; count 0 when there is none or no memory.
template <class T>
T* Keep(const T* source, uint32_t count, uint32_t max, uint32_t* kept) {
  *kept = 0;
  // The array gets its full `max` entries even when fewer are kept, and calloc leaves the tail
  // zeroed. `kept` is already 0 here, so a failed allocation hands back null together with count
  // 0.
  auto* out = static_cast<T*>(std::calloc(max, sizeof(T)));
  if (!out) return nullptr;
  const uint32_t n = source ? (count < max ? count : max) : 0;
  if (n) std::memcpy(out, source, size_t{n} * sizeof(T));
  *kept = n;
  return out;
}

// The records are packed: their wide texts may stand at odd addresses, so
// they are read a character at a time through memcpy.
template <class R>
const uint8_t* FieldOf(const R& record, size_t offset) {
  return reinterpret_cast<const uint8_t*>(&record) + offset;
}

// A terminator reached in both texts at the same place ends the comparison, so whatever lies
// behind it in the fixed fields is ignored. A text that fills its field without a terminator is
// compared over all `chars` characters.
bool SameText(const uint8_t* a, const uint8_t* b, size_t chars) {
  for (size_t i = 0; i < chars; ++i) {
    char16_t x, y;
    std::memcpy(&x, a + i * 2, 2);
    std::memcpy(&y, b + i * 2, 2);
    if (x != y) return false;
    if (!x) return true;
  }
  return true;
}

constexpr size_t kTitleChars = sizeof(WatermarkRecord::szWmkTitle) / 2, kTextChars = sizeof(WatermarkRecord::szWmkStr) / 2;
// Stamp_IsSameWatermark compares both fields over kTitleChars characters, so a shorter name field
// would be read past its end.
static_assert(sizeof(WatermarkOrderEntry::szName) == sizeof(WatermarkRecord::szWmkTitle));

}  // namespace

bool Stamp_IsSameWatermark(const WatermarkOrderEntry& e, const WatermarkRecord& d) {
  // Keys decide when both sides have one, even if the titles agree. The length limit lets a key
  // fill its array without a terminator.
  if (e.szKey[0] && d.szKey[0]) return std::strncmp(e.szKey, d.szKey, sizeof e.szKey) == 0;
  return SameText(FieldOf(e, offsetof(WatermarkOrderEntry, szName)), FieldOf(d, offsetof(WatermarkRecord, szWmkTitle)),
                  kTitleChars);
}

void Stamp_LoadWatermarkLists(PDEV* pdev) {
  // The flag makes repeated calls cheap and keeps the lists from being allocated twice;
  // Stamp_FreeWatermarkLists clears it.
  if (!pdev || pdev->decor.watermarksLoaded) return;
  DecorState& d = pdev->decor;
  ModelContext* ctx = Ctx_Current();
  SettingsImage* image = SetImage_New();
  if (image) {
    WCHAR key[kPrinterUserKeyChars] = {};
    const bool haveKey = pdev->printer && ctx && Cmn_BuildPrinterUserKey(pdev->printer, ctx->vendorKeyName, key,
                                                                           kPrinterUserKeyChars);
    if (pdev->printer) WMark_ReadPublic(pdev->printer, image);
    if (haveKey) WMark_ReadPrivate(key, image);
    // The order names only the definitions the job keeps.
    if (image->publicCount > kMaxPublicWatermarks) image->publicCount = kMaxPublicWatermarks;
    if (image->privateCount > kMaxPrivateWatermarks) image->privateCount = kMaxPrivateWatermarks;
    // Private definitions were read only with a user key, so with no key and no public definition
    // there is nothing an order could name and the read is skipped.
    if (haveKey || image->publicCount) WMark_ReadOrder(haveKey ? key : u"", image);
  }
  d.publicWatermarks = Keep(image ? image->publicWmk : nullptr, image ? image->publicCount : 0,
                            kMaxPublicWatermarks, &d.publicCount);
  d.privateWatermarks = Keep(image ? image->privateWmk : nullptr, image ? image->privateCount : 0,
                             kMaxPrivateWatermarks, &d.privateCount);
  d.watermarkOrder = Keep(image ? image->order : nullptr, image ? image->orderCount : 0, kMaxWatermarkOrder,
                          &d.orderCount);
  SetImage_Delete(image);
  // Set even when the image or a list could not be made, so a failed read counts as empty lists
  // and is not tried again until the lists are freed.
  d.watermarksLoaded = 1;
}

void Stamp_FreeWatermarkLists(PDEV* pdev) {
  if (!pdev) return;
  DecorState& d = pdev->decor;
  std::free(d.publicWatermarks);
  std::free(d.privateWatermarks);
  std::free(d.watermarkOrder);
  // The null pointers make a second call harmless, and the cleared flag below lets a later load
  // build the lists again.
  d.publicWatermarks = d.privateWatermarks = d.watermarkOrder = nullptr;
  d.publicCount = d.privateCount = d.orderCount = 0;
  d.watermarksLoaded = 0;
}

void Stamp_RefreshJobWatermark(PDEV* pdev) {
  if (!pdev) return;
  DecorState& d = pdev->decor;
  OEMDEV& s = pdev->settings.docDMode.oemDev;
  // A position of 7 in a list of 5 becomes 0. With an empty list 0 >= 0 still holds, so the next
  // line returns.
  if (s.wWmkListPos >= d.orderCount) s.wWmkListPos = 0;
  if (!d.watermarkOrder || s.wWmkListPos >= d.orderCount) return;
  const auto& entry = static_cast<const WatermarkOrderEntry*>(d.watermarkOrder)[s.wWmkListPos];
  const auto* list = static_cast<const WatermarkRecord*>(entry.bPublic ? d.publicWatermarks : d.privateWatermarks);
  const uint32_t count = entry.bPublic ? d.publicCount : d.privateCount;
  // The first matching definition ends the search. When none matches, the job keeps the copy it
  // carries.
  for (uint32_t i = 0; list && i < count; ++i) {
    if (!Stamp_IsSameWatermark(entry, list[i])) continue;
    const size_t title = offsetof(WatermarkRecord, szWmkTitle), text = offsetof(WatermarkRecord, szWmkStr);
    if (!SameText(FieldOf(list[i], title), FieldOf(s.WmkInfo, title), kTitleChars) ||
        !SameText(FieldOf(list[i], text), FieldOf(s.WmkInfo, text), kTextChars)) {
      s.WmkInfo = list[i];
      // The watermark is part of the settings the checksum is made for, so it is renewed after the
      // copy.
      OEMDev_SetChecksum(&s);
    }
    return;
  }
}

}  // namespace vx::render
