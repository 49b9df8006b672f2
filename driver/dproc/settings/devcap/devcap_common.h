// Helpers the capability loaders share, also used by the readers of other
// key/value nodes of the model database.
#pragma once
#include <cstring>

#include "qmd/qmd_file.h"

// Whole-text equality ignoring ASCII case.  Inline: the capability loaders
// try every key of a node against tables of hundreds of names.
inline bool DevCap_Equal(const char* a, const char* b) {
  if (!a || !b) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (;; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
    if (!*a) return true;
  }
}
// The text a machine type of the model's machine information gives `key`
// (ASCII case ignored), null when it gives none or an empty or unterminated
// one.  Templated on the entry so that this header needs no record layout.
template <typename MachineEntry>
const char* DevCap_MachineText(const MachineEntry& m, const char* key) {
  for (long j = 0; m.values && j < m.valueCount && m.values[j].key[0]; ++j) {
    const auto& v = m.values[j];
    if (!memchr(v.key, 0, sizeof v.key) || !memchr(v.text, 0, sizeof v.text) || !v.text[0]) continue;
    if (DevCap_Equal(v.key, key)) return v.text;
  }
  return nullptr;
}
// Walks the pairs of a key/value node; visit(key, value) gets NUL-terminated
// texts of at most 32 characters.  False when the node is missing.
bool DevCap_ForEachPair(QmdFile* file, const char* node, void (*visit)(void* ctx, const char* key, const char* value),
                        void* ctx);
// Entries of a table of `stride`-byte records at `offset` that fit in the
// selected block, at most `count`.
DWORD DevCap_FittingCount(const QmdFile* file, DWORD count, DWORD offset, DWORD stride);
// The user's country code (81 for Japan), 0 when it cannot be had.
int DevCap_UserCountryCode();
