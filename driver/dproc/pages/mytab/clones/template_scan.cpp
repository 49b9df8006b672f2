/*
 * Walks a standard dialog template in memory and marks, in place, the items whose class it
 * recognises. The scan overwrites the first two words of such an item's class field with a class
 * ordinal and placement flags, and stores a pointer to the item in the matching record. The item
 * readers rely on those marks, so the scan comes first; the buffer must be writable and outlive
 * the records. It is scanned only once, because marking destroys the class field the walk depends
 * on.
 */
#include "mytab/clones/template_scan.h"

#include <cstring>

namespace {

constexpr size_t kItemFixed = 18;  // style, extended style, x, y, cx, cy, id

// A bounds-checked cursor: `at` never passes `size`, and after the first failed read `ok` stays
// false and every word reads as 0, which also ends the string loops.
struct Reader {
  const BYTE *base;
  size_t size;
  size_t at = 0;
  bool ok = true;
  WORD Word() {
    if (!ok || at + 2 > size) {
      ok = false;
      return 0;
    }
    WORD w;
    std::memcpy(&w, base + at, 2);
    at += 2;
    return w;
  }
  void Skip(size_t n) {
    if (!ok || n > size - at) ok = false;
    else at += n;
  }
  // Aligns the offset from `base`, not the address: 30 becomes 32, and 32 stays.
  void Align4() { Skip((4 - at % 4) % 4); }
  // A name field: empty, 0xFFFF with an ordinal, or a terminated string.
  void Name() {
    const WORD first = Word();
    if (!ok || first == 0) return;
    if (first == 0xFFFF) {
      Word();
      return;
    }
    while (ok && Word() != 0) {
    }
  }
};

struct KnownClass {
  const char16_t *name;
  WORD ordinal;
};
const KnownClass kStringClasses[] = {
    {u"msctls_updown32", kMyTabUpDown},     {u"msctls_trackbar32", kMyTabTrackBar},
    {u"msctls_progress32", kMyTabProgress}, {u"msctls_statusbar32", kMyTabStatusBar},
    {u"msctls_hotkey32", kMyTabHotKey},
};

// Reads a class field: its ordinal when it names a class My Tab clones, else 0.
WORD ClassOrdinal(Reader &r) {
  const size_t start = r.at;
  const WORD first = r.Word();
  if (!r.ok) return 0;
  if (first == 0xFFFF) {
    const WORD ordinal = r.Word();
    return r.ok && ordinal >= kMyTabButton && ordinal <= kMyTabComboBox ? ordinal : 0;
  }
  if (first == 0) return 0;
  while (r.ok && r.Word() != 0) {
  }
  if (!r.ok) return 0;
  // The words read less the terminator: "msctls_updown32" takes 16 words and gives 15. The
  // comparison is case-sensitive.
  const size_t chars = (r.at - start) / 2 - 1;
  for (const KnownClass &k : kStringClasses) {
    const size_t n = std::char_traits<char16_t>::length(k.name);
    if (n != chars) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      WORD c;
      std::memcpy(&c, r.base + start + 2 * i, 2);
      same = c == k.name[i];
    }
    if (same) return k.ordinal;
  }
  return 0;
}

}  // namespace

// The arrangement ends at 0, and -1 switches to the right column. In {1036, -1, 1014, 0}, 1036 is
// a left key and 1014 a right key; an unlisted id gets the column flag without the key flag.
WORD MyTab_PlacementFlags(const int32_t *arrangement, size_t count, int32_t id) {
  WORD flags = 0;
  for (size_t i = 0; arrangement && i < count && arrangement[i] != 0; ++i) {
    if (arrangement[i] == -1) {
      flags = kMyTabRightColumn;
    } else if (arrangement[i] == id) {
      flags += kMyTabGroupKey;
      break;
    }
  }
  return flags;
}

// Returns the number of items walked, unrecognised ones included, or -1. A failure partway leaves
// the earlier items marked and their records filled.
int MyTab_ScanTemplate(BYTE *tpl, size_t size, const int32_t *arrangement, size_t arrangementCount,
                       MyTabControlRecord *records, size_t recordCount) {
  if (!tpl) return -1;
  Reader r{tpl, size};
  DWORD style = 0;
  if (size < 18) return -1;
  std::memcpy(&style, tpl, 4);
  WORD second;
  std::memcpy(&second, tpl + 2, 2);
  if (second == 0xFFFF) return -1;  // an extended template
  r.Skip(8);
  const WORD items = r.Word();
  r.Skip(8);
  r.Name();  // menu
  r.Name();  // class
  r.Name();  // title
  if (style & DS_SETFONT) {
    r.Word();
    r.Name();
  }
  if (!r.ok) return -1;
  int walked = 0;
  for (WORD i = 0; i < items; ++i) {
    r.Align4();
    const size_t item = r.at;
    r.Skip(kItemFixed);
    if (!r.ok) return -1;
    WORD id;
    std::memcpy(&id, tpl + item + 16, 2);
    const size_t classAt = r.at;
    const WORD ordinal = ClassOrdinal(r);
    r.Name();  // title
    const WORD extra = r.Word();
    r.Skip(extra);
    if (!r.ok) return -1;
    ++walked;
    if (!ordinal) continue;
    const WORD flags = MyTab_PlacementFlags(arrangement, arrangementCount, static_cast<SHORT>(id));
    // Both forms of a recognised class field hold at least two words, so the marks never reach the
    // title.
    std::memcpy(tpl + classAt, &ordinal, 2);
    std::memcpy(tpl + classAt + 2, &flags, 2);
    for (size_t k = 0; records && k < recordCount; ++k)
      if (records[k].id == static_cast<SHORT>(id)) {
        // The first item found for an id is kept, also across several templates scanned into the
        // same records.
        if (!records[k].item) records[k].item = tpl + item;
        break;
      }
  }
  return walked;
}

MyTabItem MyTab_ReadItem(const BYTE *item) {
  MyTabItem out{};
  if (!item) return out;
  std::memcpy(&out.style, item, 4);
  std::memcpy(&out.exStyle, item + 4, 4);
  std::memcpy(&out.x, item + 8, 2);
  std::memcpy(&out.y, item + 10, 2);
  std::memcpy(&out.cx, item + 12, 2);
  std::memcpy(&out.cy, item + 14, 2);
  std::memcpy(&out.id, item + 16, 2);
  std::memcpy(&out.classOrdinal, item + 18, 2);
  std::memcpy(&out.flags, item + 20, 2);
  return out;
}

// Replaces the template's position and size, so MyTab_ReadItem returns pixels for this item from
// then on.
void MyTab_WriteItemRect(BYTE *item, const RECT &pixels) {
  if (!item) return;
  const SHORT v[4] = {static_cast<SHORT>(pixels.left), static_cast<SHORT>(pixels.top),
                      static_cast<SHORT>(pixels.right - pixels.left), static_cast<SHORT>(pixels.bottom - pixels.top)};
  std::memcpy(item + 8, v, sizeof v);
}

// `room` is the number of bytes readable from `item`. A title given as a resource ordinal, or cut
// off before its terminator, comes back empty.
std::u16string MyTab_ItemTitle(const BYTE *item, size_t room) {
  if (!item || room < kItemFixed + 4) return {};
  Reader r{item, room, kItemFixed};
  const WORD ordinal = r.Word();
  r.Word();  // the placement flags
  const bool known = (ordinal >= kMyTabButton && ordinal <= kMyTabComboBox) ||
                     (ordinal >= kMyTabUpDown && ordinal <= kMyTabHotKey);
  if (!known) return {};  // an item the scan did not mark
  // A string class keeps the rest of its name after the two marked words.
  if (ordinal >= kMyTabUpDown)
    while (r.ok && r.Word() != 0) {
    }
  const WORD first = r.Word();
  if (!r.ok || first == 0 || first == 0xFFFF) return {};
  std::u16string title(1, static_cast<char16_t>(first));
  for (WORD c = r.Word(); r.ok && c != 0; c = r.Word()) title.push_back(static_cast<char16_t>(c));
  return r.ok ? title : std::u16string();
}

// Each table is a run of id and help id pairs ended by id 0. Null tables are skipped, the first
// match wins, and DWORD(-1) means none.
DWORD MyTab_LookupHelpId(const DWORD *const *tables, size_t tableCount, int id) {
  for (size_t t = 0; t < tableCount; ++t)
    for (const DWORD *pair = tables[t]; pair && pair[0] != 0; pair += 2)
      if (pair[0] == DWORD(id)) return pair[1];
  return DWORD(-1);
}
