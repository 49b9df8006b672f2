// Display lists of the media columns of the paper-source views, built from
// the capability record's option lists; each ends with the model's "unknown"
// item when the model data names one.
#include <cstring>

#include "context/ctx_heap.h"
#include "features/vocabulary.h"
#include "lookup_misses/lookup_misses.h"
#include "model_defaults/model_defaults.h"

namespace {

// Builds six display lists for the media columns from the capability record's option arrays and
// the model's texts. For five of them the entries are copied first, and the number copied is the
// place where the optional unknown item goes; the orientations come from texts alone. Lists store
// no length, and readers stop at the first empty keyword. If one list cannot be allocated, those
// already made are released and the caller gets null. The column functions at the end use the
// capability record alone.
constexpr DWORD kItemSize = sizeof(MediaTypeListItem);
constexpr WORD kItemFlags = 32515;

size_t SourceCount(const void* list) { return Option_Count(static_cast<const OptionRecord*>(list)); }

MediaTypeListItem* AllocItems(size_t n) {
  return static_cast<MediaTypeListItem*>(CtxHeap_Alloc(n * sizeof(MediaTypeListItem)));
}

// An item fresh from here has an empty keyword, so it ends its list until a keyword is copied in.
void InitItem(MediaTypeListItem& item) {
  std::memset(&item, 0, sizeof item);
  item.size = kItemSize;
  item.flags = kItemFlags;
}

// Stops at the input's zero, at its capacity or at the output's last byte, whichever comes first.
// An unterminated 32-byte keyword is therefore read within its field and kept as 31 characters.
template <size_t N>
void CopyA(char (&out)[N], const char* in, size_t inCap) {
  size_t n = 0;
  for (; n < N - 1 && n < inCap && in[n]; ++n) out[n] = in[n];
  out[n] = 0;
}

void CopyW(char16_t (&out)[48], const char16_t* in, size_t inCap) {
  size_t n = 0;
  for (; n < 47 && n < inCap && in[n]; ++n) out[n] = in[n];
  out[n] = 0;
}

// Adds the unknown item at `at` when the model data has its text.
void AddUnknown(QmdFile* file, MediaTypeListItem* items, size_t at, const char* node, const char* key, LONG value,
                const CodePlace& where = CodePlace::current()) {
  MediaTypeListItem& u = items[at];
  // Done before the lookup, so that without a text this slot is left as the list's terminator.
  InitItem(u);
  WCHAR text[48];
  // Handing `where` on files a miss under the caller of AddUnknown, which shows which list lacked
  // its text.
  if (Qmd_GetItemTextW(file, node, key, text, 48, where)) {
    CopyA(u.keyword, key, 32);
    u.value = value;
    std::memcpy(u.text, text, sizeof text);
  }
}

// One item per source entry; `skip` names keywords left out.
template <typename Entry>
size_t FillFrom(MediaTypeListItem* items, const Entry* source, const char* const* skip, bool mediaName) {
  // Counts the items kept: 10 entries with 2 skipped give 8, and the unknown item then goes to
  // items[8].
  size_t n = 0;
  const size_t count = SourceCount(source);
  for (size_t i = 0; i < count; ++i) {
    const Entry& e = source[i];
    char kw[33] = {};
    std::memcpy(kw, e.h.szKeyword, 32);
    bool left = false;
    // This comparison is case-sensitive, unlike the keyword lookups in the model data, so skip
    // names must be spelled exactly as in the source.
    for (const char* const* s = skip; s && *s; ++s) left = left || std::strcmp(kw, *s) == 0;
    if (left) continue;
    MediaTypeListItem& item = items[n++];
    InitItem(item);
    CopyA(item.keyword, kw, 32);
    item.value = e.h.nValue;
    CopyW(item.text, e.szDisplay, sizeof e.szDisplay / sizeof e.szDisplay[0]);
    // Decided at compile time, so entry types without a media name can use this template as well.
    if constexpr (requires { e.szMediaName; }) {
      if (mediaName) CopyA(item.mediaName, e.szMediaName, sizeof e.szMediaName);
    }
  }
  return n;
}

}  // namespace

BOOL Qmd_GetItemTextW(QmdFile* file, const char* node, const char* key, WCHAR* buffer, DWORD length,
                      const CodePlace& where) {
  if (!file || !node || !key || !buffer || length == 0) return FALSE;
  // Emptied before the search, so a miss leaves an empty string and the test for a found text can
  // look at the first character.
  buffer[0] = 0;
  const DWORD at = Qmd_FindNode(file, node);
  if (!at) {
    Lookup_Miss(node, key, where);
    return FALSE;
  }
  BOOL found = FALSE;
  Qmd_WalkItems(file, at, [&](DWORD, DWORD, const QmdItem& item) {
    CHAR k[128] = {};
    if (!item.key || !Qmd_ReadTextA(file, item.key, k, sizeof k) || !Keyword_EqualsNoCase(k, key)) return true;
    if (item.textW) Qmd_ReadTextW(file, item.textW, buffer, length);
    found = buffer[0] != 0;
    // The first item with the key ends the walk, even if it has no text; that case is then
    // recorded as a miss.
    return false;
  });
  if (!found) Lookup_Miss(node, key, where);
  return found;
}

size_t MediaTypeList_Count(const MediaTypeListItem* list) {
  size_t n = 0;
  while (list && list[n].keyword[0]) ++n;
  return n;
}

void Prc_FreeMediaTypeLists(MediaTypeLists* lists) {
  if (!lists) return;
  for (MediaTypeListItem* l :
       {lists->sizes, lists->orientations, lists->types, lists->weights, lists->colors, lists->prePunched})
    CtxHeap_Free(l);
  CtxHeap_Free(lists);
}

MediaTypeLists* Prc_BuildMediaTypeLists(QmdFile* file, const CmnDevCap* cap) {
  if (!file || !cap) return nullptr;
  // A single absent source list means no lists at all, even if its column would not be shown.
  if (!cap->pOutPaperSize || !cap->pMediaType2 || !cap->pMediaWeight || !cap->pMediaColor ||
      !cap->pMediaPrePunched)
    return nullptr;
  auto* lists = static_cast<MediaTypeLists*>(CtxHeap_Alloc(sizeof(MediaTypeLists)));
  if (!lists) return nullptr;
  // Two slots beyond the source entries, one for the unknown item and one for the terminator: 10
  // sizes take 12 * 176 = 2112 bytes.
  lists->sizes = AllocItems(SourceCount(cap->pOutPaperSize) + 2);
  // Three possible orientations and the terminator; a new row in kOrients needs a larger number
  // here.
  lists->orientations = AllocItems(4);
  lists->types = AllocItems(SourceCount(cap->pMediaType2) + 2);
  lists->weights = AllocItems(SourceCount(cap->pMediaWeight) + 2);
  lists->colors = AllocItems(SourceCount(cap->pMediaColor) + 2);
  lists->prePunched = AllocItems(SourceCount(cap->pMediaPrePunched) + 2);
  // Tested only after all six members are assigned, so the release function does not meet a
  // pointer that was never set.
  if (!lists->sizes || !lists->orientations || !lists->types || !lists->weights || !lists->colors ||
      !lists->prePunched) {
    Prc_FreeMediaTypeLists(lists);
    return nullptr;
  }

  static const char* const kSizeSkips[] = {"UsePaperSize", "PaperSizeTwice", "OutPaperAuto", nullptr};
  size_t n = FillFrom(lists->sizes, cap->pOutPaperSize, kSizeSkips, false);
  AddUnknown(file, lists->sizes, n, "MediaTypeList_Size", "MediaTypeList_Size_Unknown", -1);

  n = FillFrom(lists->types, cap->pMediaType2, nullptr, true);
  AddUnknown(file, lists->types, n, "MediaTypeList_Type", "MediaTypeList_Type_Unknown", -1);
  n = FillFrom(lists->weights, cap->pMediaWeight, nullptr, false);
  AddUnknown(file, lists->weights, n, "MediaTypeList_Weight", "MediaTypeList_Weight_Unknown", -1);
  n = FillFrom(lists->colors, cap->pMediaColor, nullptr, false);
  AddUnknown(file, lists->colors, n, "MediaTypeList_Color", "MediaTypeList_Color_Unknown", -1);
  n = FillFrom(lists->prePunched, cap->pMediaPrePunched, nullptr, false);
  // The unknown value is 255 here, not the -1 of the other lists.
  AddUnknown(file, lists->prePunched, n, "MediaTypeList_Hole", "MediaTypeList_Hole_Unknown", 255);

  // Orientations come from the model's texts alone, without gaps.
  struct Orient {
    const char* key;
    LONG value;
  };
  static const Orient kOrients[] = {
      {"MediaTypeList_Portrait", 1}, {"MediaTypeList_Landscape", 2}, {"MediaTypeList_Orient_Unknown", -1}};
  n = 0;
  for (const Orient& o : kOrients) {
    WCHAR text[48];
    // A missing text does not advance n: without the landscape text, the unknown orientation moves
    // up to position 1.
    if (!Qmd_GetItemTextW(file, "MediaTypeList_Orient", o.key, text, 48)) continue;
    MediaTypeListItem& item = lists->orientations[n++];
    InitItem(item);
    CopyA(item.keyword, o.key, 32);
    item.value = o.value;
    std::memcpy(item.text, text, sizeof text);
  }
  return lists;
}

int CmnDevCap_UseMediaWeightColumn(const CmnDevCap* cap) {
  // Dialog variants 2 and 3 have no weight column whatever the capability says; the colour and
  // hole columns are ruled out by variant 3 only.
  if (!cap || cap->nCapDlg_MediaType == 2 || cap->nCapDlg_MediaType == 3) return 0;
  return cap->bCapMediaWeight;
}

int CmnDevCap_UseMediaColorColumn(const CmnDevCap* cap) {
  if (!cap || cap->nCapDlg_MediaType == 3) return 0;
  return cap->bCapMediaColor;
}

int CmnDevCap_UseMediaHoleColumn(const CmnDevCap* cap) {
  if (!cap || cap->nCapDlg_MediaType == 3) return 0;
  return cap->bCapMediaPrePunched;
}
