// Shared key coding of the list, device and option sections: one field of a
// record moved as one key, and the failure bookkeeping every section keeps.
#pragma once
#include <errhandlingapi.h>
#include <winnt.h>

#include <cstdio>
#include <cstring>

#include "transfer/document/settings_doc.h"

namespace setio {

enum class Kind { Text, TextA, I32, I16, U16, U8 };

// Remembers the error of the last failing key of a section.
struct Outcome {
  bool failed = false;
  DWORD error = 0;
  void Fail() {
    failed = true;
    error = GetLastError();
  }
  void Fail(DWORD e) {
    failed = true;
    error = e;
  }
  void Check(BOOL ok) {
    if (!ok) Fail();
  }
  int Result() const {
    if (!failed) return 1;
    SetLastError(error);
    return 0;
  }
};

// The text key whose read failed last (a text longer than its field), with
// the most the field holds before its terminator: the import names it.
// Cleared by the caller before a read.  The modules keep no thread-local
// data; one import reads at a time.
struct FailedText {
  bool set;
  char key[64];
  LONG room;
};
inline FailedText& LastFailedText() {
  static FailedText failed{};
  return failed;
}
inline void NoteFailedText(const WCHAR* key, DWORD size) {
  FailedText& f = LastFailedText();
  if (f.set) return;
  f = FailedText{};
  f.set = true;
  for (size_t i = 0; key && key[i] && i + 1 < sizeof f.key; ++i) f.key[i] = key[i] < 0x80 ? static_cast<char>(key[i]) : '?';
  f.room = static_cast<LONG>(size) - 1;
}

// A key name made of a format and an entry number, as UTF-16.
struct Key {
  WCHAR text[96];
  Key(const char* fmt, unsigned n) {
    char a[96];
    snprintf(a, sizeof a, fmt, n);
    size_t i = 0;
    for (; a[i] && i + 1 < sizeof text / sizeof text[0]; ++i) text[i] = static_cast<unsigned char>(a[i]);
    text[i] = 0;
  }
  explicit Key(const char* plain) : Key(plain, 0) {}
  operator const WCHAR*() const { return text; }
};

// Moves one field of `size` units (characters for texts) at `field`.
inline void Field(int direction, SettingsDoc* doc, const WCHAR* section, const WCHAR* key, Kind kind, void* field,
                  DWORD size, Outcome& out) {
  if (direction) {
    BOOL ok = FALSE;
    switch (kind) {
      case Kind::Text: {
        // The field may lack a terminator when it came from outside: carry at
        // most size - 1 characters.
        // Records of odd sizes put texts at any alignment: copy them bytewise.
        WCHAR buf[1024];
        const DWORD units = size < 1024 ? size : 1024;
        memcpy(buf, field, units * sizeof(WCHAR));
        DWORD n = 0;
        while (n + 1 < units && buf[n]) ++n;
        buf[n] = 0;
        ok = SetDoc_WriteString(doc, section, key, buf);
        break;
      }
      case Kind::TextA: {
        char buf[600];
        const char* src = static_cast<const char*>(field);
        DWORD n = 0;
        while (n + 1 < size && n + 1 < sizeof buf && src[n]) { buf[n] = src[n]; ++n; }
        buf[n] = 0;
        ok = SetDoc_WriteStringA(doc, section, key, buf);
        break;
      }
      case Kind::I32: { LONG v; memcpy(&v, field, 4); ok = SetDoc_WriteInt(doc, section, key, v); break; }
      case Kind::I16: { SHORT v; memcpy(&v, field, 2); ok = SetDoc_WriteInt(doc, section, key, v); break; }
      case Kind::U16: { WORD v; memcpy(&v, field, 2); ok = SetDoc_WriteInt(doc, section, key, v); break; }
      case Kind::U8: ok = SetDoc_WriteInt(doc, section, key, *static_cast<BYTE*>(field)); break;
    }
    out.Check(ok);
    return;
  }
  if (!SetDoc_HasValue(doc, section, key)) return;
  switch (kind) {
    case Kind::Text: {
      WCHAR buf[1024];
      const DWORD units = size < 1024 ? size : 1024;
      memcpy(buf, field, units * sizeof(WCHAR));
      const BOOL ok = SetDoc_ReadString(doc, section, key, buf, units);
      if (ok) memcpy(field, buf, units * sizeof(WCHAR));
      out.Check(ok);
      return;
    }
    case Kind::TextA: {
      const BOOL ok = SetDoc_ReadStringA(doc, section, key, static_cast<char*>(field), size);
      if (!ok) NoteFailedText(key, size);
      out.Check(ok);
      return;
    }
    default: break;
  }
  LONG v = 0;
  if (!SetDoc_ReadInt(doc, section, key, &v)) {
    out.Fail();
    return;
  }
  switch (kind) {
    case Kind::I32: memcpy(field, &v, 4); break;
    case Kind::I16:
    case Kind::U16: { WORD w = static_cast<WORD>(v); memcpy(field, &w, 2); break; }
    case Kind::U8: *static_cast<BYTE*>(field) = static_cast<BYTE>(v); break;
    default: break;
  }
}

inline BYTE* At(void* base, size_t offset) { return static_cast<BYTE*>(base) + offset; }

}  // namespace setio
