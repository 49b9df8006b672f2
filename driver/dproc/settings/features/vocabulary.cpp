// Building the heap images of the built-in lists and finding features and
// options in them.
#include "features/vocabulary.h"

#include <cstddef>
#include <cstring>

namespace {

// Copies an ANSI text into a fixed field, cut to the field and terminated.
void CopyAnsi(char* dst, size_t cap, const char* src) {
  if (!src) return;
  size_t n = strnlen(src, cap - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
}

// Copies a wide text into a fixed field of `cap` units at `dst` (any
// alignment), cut to the field and terminated.
void CopyWide(unsigned char* dst, size_t cap, const char16_t* src) {
  if (!src) return;
  size_t n = 0;
  while (n + 1 < cap && src[n]) ++n;
  memcpy(dst, src, n * sizeof(char16_t));
  memset(dst + n * sizeof(char16_t), 0, sizeof(char16_t));
}

void FillHead(OptionRecord& r, uint32_t size, uint32_t icon, const ListEntrySource* e) {
  r.size = size;
  r.icon = icon;
  if (e) {
    CopyAnsi(r.keyword, sizeof r.keyword, e->keyword);
    r.value = e->value;
  }
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

size_t ListKind_RecordSize(ListKind kind) {
  switch (kind) {
    case ListKind::Option: return sizeof(OptionRecord);
    case ListKind::Duplex: return sizeof(DuplexOptionRecord);
    case ListKind::OptionText: return sizeof(OptionTextRecord);
    case ListKind::OptionTextEx: return sizeof(OptionTextExRecord);
    case ListKind::SubFeature: return sizeof(SubFeatureRecord);
    case ListKind::Profile: return sizeof(ProfileOptionRecord);
    case ListKind::ColorModeName: return sizeof(ColorModeName);
    case ListKind::ProfileTriple: return sizeof(ProfileTriple);
    case ListKind::ColumnText: return sizeof(ColumnTextRecord);
    case ListKind::ColumnWidthText: return sizeof(ColumnWidthTextRecord);
    case ListKind::FontNames:
    case ListKind::Watermarks:
    case ListKind::ZeroBlock: return 0;
  }
  return 0;
}

size_t BuiltinList_Bytes(const BuiltinListDef& def) {
  if (def.blockBytes) return def.blockBytes;
  size_t rec = ListKind_RecordSize(def.kind);
  size_t records = def.fixedRecords ? def.fixedRecords : def.entryCount + 1u;
  return rec * records;
}

void BuiltinList_Fill(const BuiltinListDef& def, void* out) {
  auto* base = static_cast<unsigned char*>(out);
  const size_t rec = ListKind_RecordSize(def.kind);
  const size_t bytes = BuiltinList_Bytes(def);
  switch (def.kind) {
    case ListKind::FontNames: {
      constexpr size_t kSlot = 32;
      auto* names = reinterpret_cast<char16_t*>(base);
      for (size_t i = 0; i < def.entryCount && (i + 1) * kSlot * 2 <= bytes; ++i) {
        const char* s = def.entries[i].keyword;
        for (size_t k = 0; s[k] && k + 1 < kSlot; ++k) names[i * kSlot + k] = static_cast<char16_t>(s[k]);
      }
      return;
    }
    case ListKind::Watermarks:  // filled by the built-in table code
    case ListKind::ZeroBlock: return;
    default: break;
  }
  // Every kind with a display text keeps it right after the head.
  constexpr size_t kTextAt = sizeof(OptionRecord);
  static_assert(offsetof(OptionTextRecord, text) == kTextAt && offsetof(OptionTextExRecord, text) == kTextAt &&
                offsetof(SubFeatureRecord, text) == kTextAt && offsetof(ProfileOptionRecord, text) == kTextAt);
  static_assert(offsetof(ColumnTextRecord, caption) == 0 && offsetof(ColumnWidthTextRecord, caption) == 0);
  // Entries, then one terminator; fixed lists keep the rest zero.
  const size_t records = bytes / rec;
  for (size_t i = 0; i <= def.entryCount && i < records; ++i) {
    const ListEntrySource* e = i < def.entryCount ? &def.entries[i] : nullptr;
    unsigned char* p = base + i * rec;
    switch (def.kind) {
      case ListKind::Option: FillHead(*reinterpret_cast<OptionRecord*>(p), rec, def.icon, e); break;
      case ListKind::Duplex: {
        auto& r = *reinterpret_cast<DuplexOptionRecord*>(p);
        FillHead(r.head, rec, def.icon, e);
        if (e) {
          r.extraValue = static_cast<uint32_t>(e->extra);
          r.extraFlag = static_cast<uint16_t>(e->extra2);
        }
        break;
      }
      case ListKind::OptionText: {
        auto& r = *reinterpret_cast<OptionTextRecord*>(p);
        FillHead(r.head, rec, def.icon, e);
        if (e) CopyWide(p + kTextAt, 48, e->text);
        break;
      }
      case ListKind::OptionTextEx: {
        auto& r = *reinterpret_cast<OptionTextExRecord*>(p);
        FillHead(r.head, rec, def.icon, e);
        if (e) {
          CopyWide(p + kTextAt, 48, e->text);
          r.extra = static_cast<int16_t>(e->extra);
        }
        break;
      }
      case ListKind::SubFeature: {
        auto& r = *reinterpret_cast<SubFeatureRecord*>(p);
        FillHead(r.head, rec, def.icon, e);
        if (e) CopyWide(p + kTextAt, 48, e->text);
        break;
      }
      case ListKind::Profile: {
        auto& r = *reinterpret_cast<ProfileOptionRecord*>(p);
        FillHead(r.head, rec, def.icon, e);
        if (e) {
          CopyWide(p + kTextAt, 48, e->text);
          CopyAnsi(r.textProfile, 32, e->profiles[0]);
          CopyAnsi(r.imageProfile, 32, e->profiles[1]);
          CopyAnsi(r.graphicsProfile, 32, e->profiles[2]);
          r.downloaded = static_cast<uint16_t>(e->extra);
        }
        break;
      }
      case ListKind::ColorModeName: {
        auto& r = *reinterpret_cast<ColorModeName*>(p);
        if (e) {
          r.value = e->value;
          CopyAnsi(r.name, 32, e->keyword);
        }
        break;
      }
      case ListKind::ProfileTriple: {
        auto& r = *reinterpret_cast<ProfileTriple*>(p);
        if (e) {
          r.value = e->value;
          CopyAnsi(r.text, 32, e->profiles[0]);
          CopyAnsi(r.image, 32, e->profiles[1]);
          CopyAnsi(r.graphics, 32, e->profiles[2]);
        } else {
          r.value = -1;
        }
        break;
      }
      case ListKind::ColumnText: {
        auto& r = *reinterpret_cast<ColumnTextRecord*>(p);
        if (e) {
          CopyWide(p, 48, e->text);
          CopyAnsi(r.key, 32, e->keyword);
        }
        break;
      }
      case ListKind::ColumnWidthText: {
        auto& r = *reinterpret_cast<ColumnWidthTextRecord*>(p);
        if (e) {
          CopyWide(p, 48, e->text);
          CopyAnsi(r.key, 32, e->keyword);
          r.item = e->extra;
        }
        break;
      }
      default: break;
    }
  }
}

bool Keyword_EqualsNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
    if (!*a) return true;
  }
}

bool Keyword_EqualsNoCaseN(const char* a, const char* b, size_t limit) {
  if (!a || !b) return false;
  for (size_t i = 0; i < limit; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    if (!a[i]) return true;
  }
  return true;
}

OptionRecord* Option_At(OptionRecord* list, size_t index) {
  if (!list || list->size < sizeof(OptionRecord)) return nullptr;
  return reinterpret_cast<OptionRecord*>(reinterpret_cast<unsigned char*>(list) + index * list->size);
}

size_t Option_Count(const OptionRecord* list) {
  if (!list || list->size < sizeof(OptionRecord)) return 0;
  const size_t step = list->size;
  size_t n = 0;
  for (auto* p = reinterpret_cast<const unsigned char*>(list);
       reinterpret_cast<const OptionRecord*>(p)->keyword[0]; p += step)
    ++n;
  return n;
}

OptionRecord* Option_FindByKeyword(OptionRecord* list, const char* keyword) {
  if (!keyword) return nullptr;
  size_t n = Option_Count(list);
  for (size_t i = 0; i < n; ++i) {
    OptionRecord* r = Option_At(list, i);
    char kw[sizeof r->keyword + 1] = {};
    memcpy(kw, r->keyword, sizeof r->keyword);
    if (Keyword_EqualsNoCase(kw, keyword)) return r;
  }
  return nullptr;
}

OptionRecord* Option_FindByValue(OptionRecord* list, int32_t value) {
  size_t n = Option_Count(list);
  for (size_t i = 0; i < n; ++i) {
    OptionRecord* r = Option_At(list, i);
    if (r->value == value) return r;
  }
  return nullptr;
}
