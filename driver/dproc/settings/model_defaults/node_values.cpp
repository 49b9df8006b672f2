// Reading one default value of a node: its default record's value, its range
// default, its default keyword looked up in an option list or in the tray
// table.
#include <cstring>
#include <iterator>

#include "features/vocabulary.h"
#include "lookup_misses/lookup_misses.h"
#include "model_defaults/model_defaults.h"

namespace {

// The tray table column a tray-choosing node names its trays in.
const char* TrayColumn(const TrayRecord& r, const char* node) {
  // The result points into the tray record, where a name may fill its 32 bytes without a zero, so
  // the caller has to copy it before comparing.
  if (Keyword_EqualsNoCase(node, "FCoverTray")) return r.coverFront;
  if (Keyword_EqualsNoCase(node, "BCoverTray")) return r.coverBack;
  if (Keyword_EqualsNoCase(node, "SeparatePageTray")) return r.separatePage;
  if (Keyword_EqualsNoCase(node, "OHPIntTray")) return r.ohpInterleave;
  if (Keyword_EqualsNoCase(node, "PIFrontCover")) return r.insertFront;
  if (Keyword_EqualsNoCase(node, "PIBackCover")) return r.insertBack;
  if (Keyword_EqualsNoCase(node, "PerPageListPaperSrc")) return r.perPageSource;
  // For another node no tray can match, and Qmd_GetTrayDefault ends in a miss.
  return nullptr;
}

}  // namespace

// Goes from node to descriptor to default record. *value is written only on success, so a caller
// can preset a fallback and ignore the answer.
bool Qmd_GetDefaultValue(QmdFile* file, const char* node, LONG* value, const CodePlace& where, bool required) {
  if (!file || !node || !value) return false;
  const DWORD at = Qmd_FindNode(file, node);
  if (!at) {
    // An empty key in the miss means that the node itself is absent; "default" means that the node
    // is there without a default record.
    if (required) Lookup_Miss(node, "", where);
    return false;
  }
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  if (!Qmd_ReadNodeHeader(file, at, &h) || !Qmd_ReadDescriptor(file, at + QMD_DESCRIPTOR_AT, &d)) return false;
  DWORD v = 0;
  if (d.defaultRecord == 0 && required) Lookup_Miss(node, "default", where);
  // A default record that is there but cannot be read answers false without recording a miss.
  if (d.defaultRecord == 0 || !Qmd_ReadU32(file, d.defaultRecord + 12, &v)) return false;
  *value = static_cast<LONG>(v);
  return true;
}

BOOL Qmd_GetRangeDefault(QmdFile* file, const char* node, LONG* value, const CodePlace& where, bool required) {
  if (!file || !node || !value) return FALSE;
  const DWORD at = Qmd_FindNode(file, node);
  if (!at) {
    if (required) Lookup_Miss(node, "", where);
    return FALSE;
  }
  QmdNodeHeader h{};
  // The stored range has three numbers and the default is the third: 1, 99, 5 gives 5.
  LONG range[3];
  if (!Qmd_ReadNodeHeader(file, at, &h) || !Qmd_ReadRange(file, at + QMD_INLINE_AT, range)) return FALSE;
  *value = range[2];
  return TRUE;
}

bool Qmd_GetDefaultKeyword(QmdFile* file, const char* node, CHAR (&keyword)[128], const CodePlace& where,
                           bool required) {
  if (Qmd_GetNodeString(file, node, keyword, sizeof(keyword))) return true;
  // Looks for the node again only after the read has failed, to tell a missing node from a missing
  // default in the record of the miss.
  if (required) Lookup_Miss(node, Qmd_FindNode(file, node) ? "default" : "", where);
  return false;
}

namespace {

const OptionRecord* FindInList(QmdFile* file, const char* node, const OptionRecord* list, const CodePlace& where,
                                bool required) {
  // Tested before the keyword is read, so a feature without a list records no miss.
  if (!file || !node || !list) return nullptr;
  CHAR keyword[128];
  if (!Qmd_GetDefaultKeyword(file, node, keyword, where, required)) return nullptr;
  const OptionRecord* o = Option_FindByKeyword(const_cast<OptionRecord*>(list), keyword);
  // Recorded even when `required` is false: the model does name a default here, but the list does
  // not have it.
  if (!o) Lookup_Miss(node, keyword, where);
  return o;
}

}  // namespace

bool Qmd_GetListDefault(QmdFile* file, const char* node, const OptionRecord* list, LONG* value,
                        const CodePlace& where, bool required) {
  const OptionRecord* o = FindInList(file, node, list, where, required);
  if (!o || !value) return false;
  *value = o->value;
  return true;
}

BOOL Qmd_GetListDefaultByte(QmdFile* file, const char* node, const OptionRecord* list, BYTE* value,
                            const CodePlace& where, bool required) {
  // Read as a LONG and then cut to its low byte: -1 is stored as 255, and 300 as 44.
  LONG v = 0;
  if (!value || !Qmd_GetListDefault(file, node, list, &v, where, required)) return FALSE;
  *value = static_cast<BYTE>(v);
  return TRUE;
}

// The value is stored before the name is looked for, so the answer is TRUE even if no display text
// turns up. profileName needs room for 41 characters.
BOOL Qmd_GetListDefaultShort(QmdFile* file, const char* node, const OptionRecord* list, SHORT* value,
                             WCHAR* profileName, const CodePlace& where, bool required) {
  const OptionRecord* o = FindInList(file, node, list, where, required);
  if (!o || !value) return FALSE;
  *value = static_cast<SHORT>(o->value);
  // Only lists whose records carry a display text after the head.  A list
  // whose texts are not loaded yet gives the text its node holds for the
  // option; without either the name stays as it is.
  if (profileName && o->size >= sizeof(OptionTextRecord)) {
    const auto* t = reinterpret_cast<const OptionTextRecord*>(o);
    char16_t text[41] = {};
    for (size_t n = 0; n < 40 && t->text[n]; ++n) text[n] = t->text[n];
    if (!text[0]) {
      // Built from the matched record, not from the node's default, with one byte more because the
      // field may be full.
      char keyword[sizeof o->keyword + 1] = {};
      std::memcpy(keyword, o->keyword, sizeof o->keyword);
      if (!Qmd_ReadItemTextW(file, Qmd_FindNode(file, node), keyword, text, std::size(text))) Lookup_Miss(node, keyword, where);
    }
    // An empty text does not overwrite the name the caller already has.
    if (text[0]) {
      size_t n = 0;
      for (; n < 40 && text[n]; ++n) profileName[n] = text[n];
      profileName[n] = 0;
    }
  }
  return TRUE;
}

BOOL Qmd_GetTrayDefault(QmdFile* file, const char* node, const TrayRecord* trays, LONG* value,
                        const CodePlace& where, bool required) {
  if (!file || !node || !trays || !value) return FALSE;
  CHAR keyword[128];
  if (!Qmd_GetDefaultKeyword(file, node, keyword, where, required)) return FALSE;
  // The table ends at a tray with an empty name, and the first tray whose column matches wins.
  for (const TrayRecord* r = trays; r->name[0]; ++r) {
    const char* column = TrayColumn(*r, node);
    // An empty column means that this tray cannot be chosen through the node, so it is passed
    // over.
    if (!column || !column[0]) continue;
    char field[33];
    std::memcpy(field, column, 32);
    field[32] = 0;
    if (Keyword_EqualsNoCase(field, keyword)) {
      *value = r->value;
      return TRUE;
    }
  }
  // Like the list lookup, an unknown tray keyword is a miss whatever `required` says.
  Lookup_Miss(node, keyword, where);
  return FALSE;
}

int Qmd_IsPrintableText(const char* text) {
  // Null and empty differ on purpose in the result: no text passes with 1, an empty one fails with
  // 0.
  if (!text) return 1;
  if (!*text) return 0;
  // Read as unsigned so that high bytes fail the upper bound: 0xE9 is 233, above 0x7E, where a
  // signed char would be negative.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 0x20 || *p > 0x7E) return 0;
  return 1;
}
