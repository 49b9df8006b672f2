/*
 * Carries the lists of a settings image to and from a document: per-page lists, overlay forms,
 * watermarks and their display order. Reads first ask Allowed, then take the count key, size the
 * array in the image by it, and fill it entry by entry; writes follow the same tables with the
 * image's own counts. Tables of EntryKey rows describe most entries, and Entry turns a row and a
 * 1-based number into a key and an address. Once the lists are in place, Settings_FixListPositions
 * brings the positions in a settings block back within them.
 */
#include "transfer/sections/list_sections.h"

#include <winerror.h>

#include <cstddef>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "transfer/document/section_io.h"

using setio::At;
using setio::Field;
using setio::Key;
using setio::Kind;
using setio::Outcome;

namespace {

// No restore items at all means that everything may be read.
bool Allowed(const RestoreItems* restore, int item) { return !restore || restore->item[item] != 0; }

// One field of a list entry. For Kind::Text the size counts characters, for numbers bytes:
// szPageNumber takes 33 characters, 66 bytes, so nPrintType follows at offset 66.
struct EntryKey {
  const char* suffix;
  size_t offset;
  Kind kind;
  DWORD size;
};

// The entry is a packed byte layout with 4-byte numbers at offsets such as 66 and 70, so the
// offsets are written out. The last field ends at 568 + 4 = 572.
constexpr EntryKey kPerPageKeys[] = {
    {"szPageNumber", 0, Kind::Text, 33},          {"nPrintType", 66, Kind::I32, 4},
    {"nPaperSource", 70, Kind::I32, 4},           {"nStaple", 74, Kind::I16, 2},
    {"nHolePunch", 76, Kind::I16, 2},             {"fgStapleEnd", 78, Kind::I32, 4},
    {"fgUseTabPaper", 82, Kind::I32, 4},          {"TabText.szText", 86, Kind::Text, 193},
    {"TabText.nTabPos", 472, Kind::I32, 4},       {"TabText.nOrient", 476, Kind::I32, 4},
    {"TabText.nPositionV", 480, Kind::I32, 4},    {"TabText.nPositionH", 484, Kind::I32, 4},
    {"TabText.szFontName", 488, Kind::Text, 32},  {"TabText.nStyle", 552, Kind::I32, 4},
    {"TabText.dwSize", 556, Kind::I32, 4},        {"TabText.nRealTabPos", 560, Kind::I32, 4},
    {"TabText.TextColor", 564, Kind::I32, 4},     {"nIndex", 568, Kind::I32, 4},
};

// The position of a key here is its index in PerPageList::tabPaper, so reordering the names would
// swap the values.
constexpr const char* kTabPaperKeys[9] = {
    "TabPaper.nPaperSize",   "TabPaper.sizPaper.cx",  "TabPaper.sizPaper.cy",
    "TabPaper.ofsHorzTab",   "TabPaper.nNumberOfTab", "TabPaper.nSpaceAbove",
    "TabPaper.nSpaceBelow",  "TabPaper.nGap",         "TabPaper.nTextPosition",
};

constexpr EntryKey kWatermarkKeys[] = {
    {"szKey", offsetof(WatermarkRecord, szKey), Kind::TextA, 32},
    {"szWmkTitle", offsetof(WatermarkRecord, szWmkTitle), Kind::Text, 32},
    {"szWmkStr", offsetof(WatermarkRecord, szWmkStr), Kind::Text, 129},
    {"szFontName", offsetof(WatermarkRecord, szFontName), Kind::Text, 32},
    {"nStyle", offsetof(WatermarkRecord, nStyle), Kind::I16, 2},
    {"wSize", offsetof(WatermarkRecord, wSize), Kind::U16, 2},
    {"crColor", offsetof(WatermarkRecord, crColor), Kind::I32, 4},
    {"nAngle", offsetof(WatermarkRecord, nAngle), Kind::I16, 2},
    {"ptWmkPos.x", offsetof(WatermarkRecord, ptWmkPos), Kind::I32, 4},
    {"ptWmkPos.y", offsetof(WatermarkRecord, ptWmkPos) + 4, Kind::I32, 4},
    {"ptStrPOS.x", offsetof(WatermarkRecord, ptStrPOS), Kind::I32, 4},
    {"ptStrPOS.y", offsetof(WatermarkRecord, ptStrPOS) + 4, Kind::I32, 4},
    {"wFrame", offsetof(WatermarkRecord, wFrame), Kind::U16, 2},
    {"bBkGrnd", offsetof(WatermarkRecord, bBkGrnd), Kind::U8, 1},
    {"bFstPg", offsetof(WatermarkRecord, bFstPg), Kind::U8, 1},
    {"bMultiStamp", offsetof(WatermarkRecord, bMultiStamp), Kind::U8, 1},
};

constexpr EntryKey kOrderKeys[] = {
    {"szKey", offsetof(WatermarkOrderEntry, szKey), Kind::TextA, 32},
    {"bPublic", offsetof(WatermarkOrderEntry, bPublic), Kind::I32, 4},
    {"szName", offsetof(WatermarkOrderEntry, szName), Kind::Text, 32},
};

// The key is built in two steps: prefix "WMInfo" and suffix "szKey" give the format
// "WMInfo%u.szKey", and Key then puts in the number, for example "WMInfo2.szKey".
template <size_t N>
void Entry(int direction, SettingsDoc* doc, const WCHAR* section, const char* prefix, unsigned n,
           const EntryKey (&keys)[N], void* entry, Outcome& out) {
  for (const EntryKey& k : keys) {
    char fmt[64];
    snprintf(fmt, sizeof fmt, "%s%%u.%s", prefix, k.suffix);
    Field(direction, doc, section, Key(fmt, n), k.kind, At(entry, k.offset), k.size, out);
  }
}

// Reads a count key into `*count`; a count above the limit fails.
bool Count(int direction, SettingsDoc* doc, const WCHAR* section, const char* key, DWORD* count, Outcome& out) {
  Field(direction, doc, section, Key(key), Kind::I32, count, 4, out);
  // The limit is checked before a caller allocates by the count. Being unsigned, a negative number
  // from a document appears as a huge one and is refused as well.
  if (!direction && *count > kImageMaxListEntries) {
    out.Fail(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

}  // namespace

int SetIO_OverlayMode() {
  ModelContext* ctx = Ctx_Current();
  // With no model the answer is 0, which SetIO_Overlay treats as forms kept in the device.
  return ctx && ctx->devCap ? ctx->devCap->nCapOverlay_DlgType : 0;
}

int SetIO_InterSheet(int direction, SettingsDoc* doc, SettingsImage* image, const RestoreItems* restore) {
  if (!direction && !Allowed(restore, kRestorePerPage)) return 1;
  Outcome out;
  for (unsigned n = 1; n <= kImagePerPageLists; ++n) {
    Key section("InterSheet%u", n);
    PerPageList*& slot = image->perPage[n - 1];
    if (!direction) {
      slot = static_cast<PerPageList*>(SetImage_AllocArray(1, sizeof(PerPageList)));
      if (!slot) {
        out.Fail();
        break;
      }
    } else if (!slot) {
      // An empty slot writes no section, and the later ones keep their numbers: the third slot is
      // always "InterSheet3".
      continue;
    }
    PerPageList* list = slot;
    Field(direction, doc, section, u"InterSheetListName", Kind::Text, list->name, 17, out);
    DWORD count = list->count;
    // A refused count fails the section but goes on as 0, so the list's name and tab paper are
    // still read.
    if (!Count(direction, doc, section, "ISPerPageNum", &count, out)) count = 0;
    if (!direction) {
      // A document's count is only a claim: no list holds more than the
      // model's entry limit.
      const ModelContext* ctx = Ctx_Current();
      const DWORD limit = PerPage_EntryLimit(ctx ? ctx->devCap : nullptr);
      if (count > limit) count = limit;
      // The count stays 0 until the entries exist, so a failed allocation never leaves a list that
      // claims entries it does not have.
      list->count = 0;
      if (count) {
        list->entries = static_cast<BYTE*>(SetImage_AllocArray(count, kPerPageEntrySize));
        if (!list->entries) {
          out.Fail();
          break;
        }
        list->count = count;
      }
    }
    for (unsigned e = 1; list->entries && e <= list->count; ++e)
      Entry(direction, doc, section, "ISPerPage", e, kPerPageKeys, list->entries + (e - 1) * kPerPageEntrySize, out);
    for (int t = 0; t < 9; ++t) Field(direction, doc, section, Key(kTabPaperKeys[t]), Kind::I32, &list->tabPaper[t], 4, out);
    if (!direction) {
      // Both work on the finished list, so they must come after the entries and the tab paper have
      // been read.
      PerPageList_Sanitize(list, kPerPageMaxEntries);
      PerPageList_FillInsertPages(list);
    }
  }
  return out.Result();
}

int SetIO_Overlay(int direction, SettingsDoc* doc, SettingsImage* image, const RestoreItems* restore) {
  if (!direction && !Allowed(restore, kRestoreOverlay)) return 1;
  const WCHAR* section = u"Overlay";
  Outcome out;
  DWORD count = image->formCount;
  if (!Count(direction, doc, section, "FormListNum", &count, out)) return out.Result();
  // With an equal count the existing array is reused and overwritten in place; otherwise it is
  // replaced. Pointer and count are reset before the allocation, so a failure leaves an empty list
  // and no freed pointer.
  if (!direction && count != image->formCount) {
    SetImage_Free(image->forms);
    image->forms = nullptr;
    image->formCount = 0;
    if (count) {
      image->forms = static_cast<FormListEntry*>(SetImage_AllocArray(count, sizeof(FormListEntry)));
      if (!image->forms) {
        out.Fail();
        return out.Result();
      }
      image->formCount = count;
    }
  }
  const int mode = SetIO_OverlayMode();
  for (unsigned n = 1; image->forms && n <= image->formCount; ++n) {
    FormListEntry& f = image->forms[n - 1];
    // The mode selects which part of the entry is carried and under which keys, so forms written
    // in one mode are not looked for in the other.
    if (mode == 1 || mode == 2) {
      Field(direction, doc, section, Key("Form%u.szPath", n), Kind::Text, f.path, 520, out);
    } else {
      Field(direction, doc, section, Key("Form%u.szFname", n), Kind::TextA, f.device.name, 41, out);
      Field(direction, doc, section, Key("Form%u.szFormName", n), Kind::TextA, f.device.comment, 64, out);
      Field(direction, doc, section, Key("Form%u.dwSrcType", n), Kind::I32, &f.device.resolution, 4, out);
    }
  }
  return out.Result();
}

int SetIO_Watermarks(int selector, int direction, SettingsDoc* doc, SettingsImage* image,
                     const RestoreItems* restore) {
  // The public watermarks need both the watermark and the sharing item, the private ones only the
  // first.
  if (!direction && (!Allowed(restore, kRestoreWatermark) || (selector && !Allowed(restore, kRestoreSharing))))
    return 1;
  const WCHAR* section = selector ? u"Watermark_Public" : u"Watermark_Private";
  // References, so the assignments at the end change the image itself.
  WatermarkRecord*& list = selector ? image->publicWmk : image->privateWmk;
  DWORD& listCount = selector ? image->publicCount : image->privateCount;
  Outcome out;
  if (direction) {
    DWORD count = list ? listCount : 0;
    Field(1, doc, section, u"WMInfoCnt", Kind::I32, &count, 4, out);
    for (unsigned n = 1; n <= count; ++n) Entry(1, doc, section, "WMInfo", n, kWatermarkKeys, &list[n - 1], out);
    return out.Result();
  }
  DWORD count = 0;
  if (!Count(0, doc, section, "WMInfoCnt", &count, out)) return out.Result();
  WatermarkRecord* records = nullptr;
  if (count) {
    records = static_cast<WatermarkRecord*>(SetImage_AllocArray(count, sizeof(WatermarkRecord)));
    if (!records) {
      out.Fail();
      return out.Result();
    }
  }
  for (unsigned n = 1; n <= count; ++n) Entry(0, doc, section, "WMInfo", n, kWatermarkKeys, &records[n - 1], out);
  // The new array is complete before the old one is freed, so a refused count or a failed
  // allocation keeps the old watermarks. A single failed field does not stop the exchange; it only
  // shows in the result. A count of 0 leaves a null list.
  SetImage_Free(list);
  list = records;
  listCount = count;
  return out.Result();
}

int SetIO_WatermarkOrder(int direction, SettingsDoc* doc, SettingsImage* image, const RestoreItems* restore) {
  if (!direction && !Allowed(restore, kRestoreWatermark)) return 1;
  const WCHAR* section = u"Watermark_Order";
  Outcome out;
  DWORD count = image->order ? image->orderCount : 0;
  if (!Count(direction, doc, section, "WMOrderCnt", &count, out)) return out.Result();
  // Same scheme as the overlay forms: an equal count reuses the array, any other replaces it.
  if (!direction && count != image->orderCount) {
    SetImage_Free(image->order);
    image->order = nullptr;
    image->orderCount = 0;
    if (count) {
      image->order = static_cast<WatermarkOrderEntry*>(SetImage_AllocArray(count, sizeof(WatermarkOrderEntry)));
      if (!image->order) {
        out.Fail();
        return out.Result();
      }
      image->orderCount = count;
    }
  }
  for (unsigned n = 1; image->order && n <= image->orderCount; ++n)
    Entry(direction, doc, section, "WMOrder", n, kOrderKeys, &image->order[n - 1], out);
  return out.Result();
}

// Must name the same fields that Settings_FixListPositions corrects; a position added to one
// belongs in the other.
bool Settings_IsListPosition(size_t offset) {
  return offset == offsetof(OEMDEV, nFormListPos) || offset == offsetof(OEMDEV, wWmkListPos);
}

// The answer tells only of the watermark position; corrections to the overlay fields do not show
// in it. With three forms, position 2 stays and 3 becomes 0.
int Settings_FixListPositions(int formCount, int sharedWatermarks, int personalWatermarks, OEMDEV* settings) {
  if (!settings) return 0;
  if (formCount > 0) {
    if (settings->nFormListPos < 0 || settings->nFormListPos >= formCount) settings->nFormListPos = 0;
  } else {
    settings->bOverlay = 0;
    settings->nFormListPos = -1;
    if (settings->nOverlay_Switch_op == 2) settings->nOverlay_Switch_op = 0;
  }
  // One position runs over both watermark lists, and a negative count is taken as 0. Two shared
  // and three personal allow 0 to 4, so 5 becomes 0. With no watermarks even position 0 meets the
  // test below, and the answer is 1.
  const long watermarks = static_cast<long>(sharedWatermarks > 0 ? sharedWatermarks : 0) +
                          (personalWatermarks > 0 ? personalWatermarks : 0);
  if (settings->wWmkListPos >= watermarks) {
    settings->wWmkListPos = 0;
    return 1;
  }
  return 0;
}
