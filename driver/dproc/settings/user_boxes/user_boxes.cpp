/*
 * Keeps a sheet's user boxes in one global memory block that stays locked from UserBoxes_Make to
 * UserBoxes_Release, and copies them to and from the user store as texts. The count field doubles
 * as a state: UserBoxes_Save skips negative values, so a list that was made but not yet filled
 * does not overwrite the stored one. Loading and saving use the vendor key name of the current
 * context.
 */
#include "user_boxes/user_boxes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "context/model_context.h"
#include "user_store/user_store.h"

namespace {

const WCHAR *Vendor() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->vendorKeyName : u"";
}

bool ParseInt(const WCHAR *&p, const WCHAR *end, int32_t *out) {
  bool minus = false;
  if (p < end && *p == u'-') {
    minus = true;
    ++p;
  }
  if (p >= end || *p < u'0' || *p > u'9') return false;
  int64_t v = 0;
  // Digits beyond the range are still consumed, so the caller finds the comma that follows them;
  // the value is held at INT32_MAX.
  for (; p < end && *p >= u'0' && *p <= u'9'; ++p)
    if (v < INT32_MAX) v = v * 10 + (*p - u'0');
  if (v > INT32_MAX) v = INT32_MAX;
  *out = static_cast<int32_t>(minus ? -v : v);
  return true;
}

}  // namespace

void UserBoxes_Make(PageServiceArea *area) {
  if (!area || area->hUserBoxes) return;
  area->hUserBoxes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(UserBoxRecord) * kUserBoxCapacity);
  area->pUserBoxes = area->hUserBoxes ? GlobalLock(area->hUserBoxes) : nullptr;
  // A block that cannot be locked is given back, so handle and pointer are either both set or both
  // null.
  if (area->hUserBoxes && !area->pUserBoxes) {
    GlobalFree(area->hUserBoxes);
    area->hUserBoxes = nullptr;
  }
  area->nUserBoxes = area->pUserBoxes ? kUserBoxesNotLoaded : kUserBoxesFailed;
}

void UserBoxes_Release(PageServiceArea *area) {
  if (!area) return;
  if (area->hUserBoxes) {
    GlobalUnlock(area->hUserBoxes);
    GlobalFree(area->hUserBoxes);
  }
  // Clearing the fields makes a second release harmless and lets UserBoxes_Make build a new list.
  // Pointers from UserBoxes_Records are invalid from here on.
  area->hUserBoxes = nullptr;
  area->pUserBoxes = nullptr;
  area->nUserBoxes = kUserBoxesNoList;
}

UserBoxRecord *UserBoxes_Records(PageServiceArea *area) {
  return area ? static_cast<UserBoxRecord *>(area->pUserBoxes) : nullptr;
}

bool UserBoxes_ParseStored(const WCHAR *text, UserBoxRecord *out) {
  if (!text || !out) return false;
  const WCHAR *end = text;
  for (size_t n = 0; n < 520 && *end; ++n) ++end;
  const WCHAR *p = text;
  UserBoxRecord r{};
  // Parsing goes into a local record, so a refused text leaves the caller's record untouched.
  if (!ParseInt(p, end, &r.number) || p >= end || *p != u',') return false;
  ++p;
  if (!ParseInt(p, end, &r.attribute) || p >= end || *p != u',') return false;
  ++p;
  char utf8[2048] = {};
  // An empty name, as in "5,0,", is valid; the conversion is skipped because it fails on a length
  // of 0.
  int bytes = end > p ? WideCharToMultiByte(CP_UTF8, 0, p, static_cast<int>(end - p), utf8, sizeof utf8 - 1, nullptr,
                                            nullptr)
                      : 0;
  if (bytes < 0) bytes = 0;
  // At most 32 bytes, cut before a whole character.
  if (bytes > 32) {
    // With 31 ASCII bytes and then a two-byte character, byte 32 is a continuation byte and the
    // cut moves back to 31.
    bytes = 32;
    while (bytes > 0 && (static_cast<unsigned char>(utf8[bytes]) & 0xC0) == 0x80) --bytes;
  }
  std::memcpy(r.name, utf8, static_cast<size_t>(bytes));
  *out = r;
  return true;
}

std::u16string UserBoxes_StoredText(const UserBoxRecord &record) {
  size_t length = strnlen(record.name, 32);
  // The conversion fails both for a character cut in half and for more than 31 units, so dropping
  // one byte at a time settles both; the last place stays zero.
  WCHAR name[32] = {};
  int units = 0;
  // Shorten by whole characters until the name fits 31 units.
  while (length > 0 && (units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, record.name,
                                                    static_cast<int>(length), name, 31)) <= 0)
    --length;
  char head[40];
  std::snprintf(head, sizeof head, "%d,%d,", record.number, record.attribute);
  std::u16string text(head, head + std::strlen(head));
  text.append(name, name + (units > 0 ? units : 0));
  return text;
}

void UserBoxes_Save(HANDLE printer, const PageServiceArea *area) {
  if (!printer || !area || area->nUserBoxes < 0 || !area->pUserBoxes) return;
  const int count = area->nUserBoxes < kUserBoxCapacity ? static_cast<int>(area->nUserBoxes) : kUserBoxCapacity;
  // The count goes first, and if it cannot be written no record is. Stored texts beyond the new
  // count are left alone, since loading stops at the count.
  if (!UserStore_WriteBoxListNum(printer, Vendor(), static_cast<int16_t>(count))) return;
  const auto *records = static_cast<const UserBoxRecord *>(area->pUserBoxes);
  for (int i = 0; i < count; ++i)
    UserStore_WriteBoxListData(printer, Vendor(), i, UserBoxes_StoredText(records[i]).c_str());
}

void UserBoxes_Load(HANDLE printer, PageServiceArea *area) {
  UserBoxRecord *records = UserBoxes_Records(area);
  if (!records) return;
  area->nUserBoxes = 0;
  int16_t count = 0;
  if (!printer || !UserStore_ReadBoxListNum(printer, Vendor(), &count)) return;
  if (count > kUserBoxCapacity) count = kUserBoxCapacity;
  LONG loaded = 0;
  for (int i = 0; i < count; ++i) {
    WCHAR text[260] = {};
    if (!UserStore_ReadBoxListData(printer, Vendor(), i, text, 260)) break;
    // An unreadable text is skipped and the next one takes its slot, so the loaded records have no
    // gaps.
    if (UserBoxes_ParseStored(text, &records[loaded])) ++loaded;
  }
  area->nUserBoxes = loaded;
}
