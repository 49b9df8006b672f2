// The settings document: parsing, the text and file forms, lookups and the
// two value codings.
#include "transfer/document/settings_doc.h"

#include <errhandlingapi.h>
#include <fileapi.h>
#include <handleapi.h>
#include <heapapi.h>
#include <processthreadsapi.h>
#include <stringapiset.h>
#include <winerror.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

namespace {

constexpr WCHAR kCR = u'\r';
constexpr WCHAR kLF = u'\n';

// CR and LF are deliberately not blanks: a lone one survives trimming, so it stays part of the
// key, value or name.
bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

DWORD WLen(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  // The cap keeps the count inside a DWORD and leaves 15 units before it would wrap.
  return n > 0xFFFFFFF0u ? 0xFFFFFFF0u : DWORD(n);
}

// Exact comparison of units, so names and keys are case-sensitive. The test for zero length keeps
// memcmp away from null pointers.
bool Same(const WCHAR* a, DWORD alen, const WCHAR* b, DWORD blen) {
  return alen == blen && (alen == 0 || memcmp(a, b, alen * sizeof(WCHAR)) == 0);
}

void* Alloc(size_t bytes) {
  // GPTR memory is zero-filled, and the code below depends on it: new nodes start with null links
  // and zero counts, and copied texts get their terminators without writing them.
  void* p = GlobalAlloc(GPTR, bytes);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

void Release(void* p) {
  if (p) GlobalFree(p);
}

// Copies a wide text cut to `cch` - 1 characters and terminates it.
void CopyCut(WCHAR* dst, DWORD cch, const WCHAR* src, DWORD len) {
  // cch must be at least 1, since cch - 1 would wrap for 0; SetDoc_GetRaw checks this before it
  // calls. With cch 4, "abcdef" becomes "abc" and its terminator.
  DWORD n = len < cch - 1 ? len : cch - 1;
  if (n) memcpy(dst, src, n * sizeof(WCHAR));
  dst[n] = 0;
}

// The first section of that name, or null.
SettingsSection* FindSection(const SettingsDoc* doc, const WCHAR* name, DWORD len) {
  // Sections may repeat in a document; a lookup sees just the first one of a name, even when the
  // wanted key stands in a later one.
  for (SettingsSection* s = doc->first; s; s = s->next)
    if (Same(s->name, s->nameLen, name, len)) return s;
  return nullptr;
}

// The index of a section: the first key=value entry of every key.  Sections
// of a few lines are scanned; the index is built when a lookup finds more.
using KeyIndex = std::unordered_map<std::u16string_view, SettingsEntry*>;
constexpr int kIndexFrom = 24;

KeyIndex* IndexOf(const SettingsSection* s) { return static_cast<KeyIndex*>(s->keyIndex); }

// The pointer must become null here, because FindKey takes a non-null one as a complete index. The
// next long scan may build a new one.
void DropIndex(SettingsSection* s) {
  delete IndexOf(s);
  s->keyIndex = nullptr;
}

// Notes a new or replacing entry; a failure drops the index (lookups then scan).
void IndexEntry(SettingsSection* s, SettingsEntry* e, bool replace) {
  KeyIndex* index = IndexOf(s);
  if (!index || e->kind != kSetDocKeyValue) return;
  try {
    std::u16string_view k(e->key, e->keyLen);
    // erase compares with the key text of the old entry, so that entry must still be allocated
    // when this runs; SetDoc_SetRaw releases it afterwards.
    if (replace) index->erase(k);  // its key view points into the line replaced
    // try_emplace leaves an existing key alone, so for an appended duplicate the earlier entry
    // stays the answer, just as in a scan.
    index->try_emplace(k, e);
  } catch (...) {
    DropIndex(s);
  }
}

// Adds to *seen the entries walked, the match included and comments too. FindKey judges by this
// cost rather than by the size of the section.
SettingsEntry* ScanKey(const SettingsSection* section, const WCHAR* key, DWORD len, int* seen) {
  for (SettingsEntry* e = section->first; e; e = e->next) {
    ++*seen;
    if (e->kind == kSetDocKeyValue && Same(e->key, e->keyLen, key, len)) return e;
  }
  return nullptr;
}

SettingsEntry* FindKey(const SettingsSection* section, const WCHAR* key, DWORD len) {
  // An index that exists is complete, so a miss in it is final and needs no scan.
  if (const KeyIndex* index = IndexOf(section)) {
    auto it = index->find(std::u16string_view(key, len));
    return it == index->end() ? nullptr : it->second;
  }
  int seen = 0;
  SettingsEntry* found = ScanKey(section, key, len, &seen);
  // A key found as entry 3 of 500 leaves seen at 3 and builds nothing; a miss in those 500, or a
  // hit at entry 24 or later, builds the index.
  if (seen >= kIndexFrom) {
    // A large section: index it for the lookups that follow.
    auto* s = const_cast<SettingsSection*>(section);
    KeyIndex* index = new (std::nothrow) KeyIndex;
    if (index) {
      s->keyIndex = index;
      try {
        index->reserve(size_t(seen) * 2);
        // The map's keys are views into the entries' own memory, so an entry may be released only
        // once the index has let go of it or will not be searched again. Walking in list order
        // makes the first of equal keys win.
        for (SettingsEntry* e = s->first; e; e = e->next)
          if (e->kind == kSetDocKeyValue) index->try_emplace(std::u16string_view(e->key, e->keyLen), e);
      } catch (...) {
        // A half-filled index would report existing keys as absent, so it is removed. The result
        // of the scan above still stands.
        DropIndex(s);
      }
    }
  }
  return found;
}

// The non-empty value of a key=value entry, or null.
const SettingsEntry* FindValue(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key) {
  const SettingsSection* s = FindSection(doc, section, WLen(section));
  if (!s) return nullptr;
  const SettingsEntry* e = FindKey(s, key, WLen(key));
  // An empty value counts as absent, and later duplicates are not tried: with "a=" before "a=5"
  // the answer for "a" is null.
  return e && e->valueLen ? e : nullptr;
}

bool ArgsOk(const void* doc, const WCHAR* section, const WCHAR* key) {
  // Empty names are refused too, so the unnamed leading section cannot be reached by section and
  // key; SetDoc_FindSection does accept an empty name.
  if (!doc || !section || !key || !*section || !*key) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Writes the whole buffer, repeating short writes.
bool WriteAll(HANDLE file, const uint8_t* p, size_t n) {
  while (n) {
    // WriteFile counts in a DWORD, so large buffers go out in pieces of at most 1 GiB.
    DWORD chunk = n > 0x40000000u ? 0x40000000u : DWORD(n);
    DWORD done = 0;
    if (!WriteFile(file, p, chunk, &done, nullptr)) return false;
    // A success that wrote nothing would repeat this loop without end, so it is turned into an
    // error.
    if (done == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    p += done;
    n -= done;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Documents and their nodes.

SettingsDoc* SetDoc_Create() { return static_cast<SettingsDoc*>(Alloc(sizeof(SettingsDoc))); }

void SetDoc_Free(SettingsDoc* doc) {
  if (!doc) return;
  SettingsSection* s = doc->first;
  while (s) {
    SettingsEntry* e = s->first;
    while (e) {
      // The link is read before the entry holding it is released.
      SettingsEntry* next = e->next;
      Release(e);
      e = next;
    }
    SettingsSection* next = s->next;
    // The index may go after its entries, because destroying the map does not read the key texts
    // its views point to.
    DropIndex(s);
    Release(s);
    s = next;
  }
  Release(doc);
}

// Only the caller's pointer and length move; the text itself is not changed. A text of blanks ends
// with length 0.
void SetDoc_Trim(const WCHAR** text, DWORD* len) {
  const WCHAR* p = *text;
  DWORD n = *len;
  while (n && IsBlank(p[0])) {
    ++p;
    --n;
  }
  while (n && IsBlank(p[n - 1])) --n;
  *text = p;
  *len = n;
}

// Blanks around the line are ignored, those inside the brackets are kept, and anything after the
// first "]" is dropped: " [ab] x" gives "ab". A non-null name must have room for kSetDocMaxName +
// 1 units.
BOOL SetDoc_ParseSectionLine(const WCHAR* line, DWORD len, WCHAR* name, DWORD* nameLen) {
  const WCHAR* t = line;
  DWORD n = len;
  SetDoc_Trim(&t, &n);
  if (n < 3 || t[0] != u'[') return FALSE;
  DWORD close = 1;
  while (close < n && t[close] != u']') ++close;
  // "[]" and a "[" without a later "]" are no header.
  if (close >= n || close < 2) return FALSE;
  // close is the position of "]", so the name has close - 1 units: in "[ab]" close is 3 and k is
  // 2.
  DWORD k = close - 1;
  if (k > kSetDocMaxName) k = kSetDocMaxName;
  if (name) {
    memcpy(name, t + 1, k * sizeof(WCHAR));
    name[k] = 0;
  }
  if (nameLen) *nameLen = k;
  return TRUE;
}

// Only a ";" that comes first after blanks makes a comment. In "a=1 ; x" it belongs to the value,
// which is "1 ; x".
BOOL SetDoc_IsCommentLine(const WCHAR* line, DWORD len) {
  const WCHAR* t = line;
  DWORD n = len;
  SetDoc_Trim(&t, &n);
  return n && t[0] == u';';
}

// Splits at the first "=", so "a = b=c" gives the key "a" and the value "b=c". The untrimmed line
// is kept as well, which lets SetDoc_ToText give back the line as it was read. The caller owns the
// entry until it is linked into a section.
SettingsEntry* SetDoc_NewEntry(const WCHAR* line, DWORD len) {
  int32_t kind = kSetDocComment;
  const WCHAR* key = nullptr;
  const WCHAR* value = nullptr;
  DWORD keyLen = 0, valueLen = 0;
  if (!SetDoc_IsCommentLine(line, len)) {
    const WCHAR* t = line;
    DWORD n = len;
    SetDoc_Trim(&t, &n);
    DWORD eq = 0;
    while (eq < n && t[eq] != u'=') ++eq;
    if (eq < n) {
      key = t;
      keyLen = eq;
      SetDoc_Trim(&key, &keyLen);
      value = t + eq + 1;
      valueLen = n - eq - 1;
      SetDoc_Trim(&value, &valueLen);
    } else {
      // Without "=" the whole line, as read, is the key.
      key = line;
      keyLen = len;
      value = line + len;
    }
    // Only the parsed key and value are cut to the limit; the raw line keeps its full length.
    if (keyLen > kSetDocMaxField) keyLen = kSetDocMaxField;
    if (valueLen > kSetDocMaxField) valueLen = kSetDocMaxField;
    // An empty line and one such as "=5" have no key. They stay in the list for output, but
    // lookups pass over them.
    kind = keyLen ? kSetDocKeyValue : kSetDocNoKey;
  }
  // The node and its texts share one block, so one Release frees them all. For "a = 1" that is 6
  // units for the raw line, 2 for the key and 2 for the value, terminators included.
  const size_t chars = size_t(len) + 1 + (kind == kSetDocComment ? 0 : size_t(keyLen) + 1 + valueLen + 1);
  auto* e = static_cast<SettingsEntry*>(Alloc(sizeof(SettingsEntry) + chars * sizeof(WCHAR)));
  if (!e) return nullptr;
  // The texts start right behind the struct. Each pointer step below includes one more unit,
  // already zero, as terminator; for a comment, key and value stay null.
  WCHAR* p = reinterpret_cast<WCHAR*>(e + 1);
  e->kind = kind;
  e->raw = p;
  e->rawLen = len;
  if (len) memcpy(p, line, len * sizeof(WCHAR));
  p += len + 1;
  if (kind != kSetDocComment) {
    e->key = p;
    e->keyLen = keyLen;
    if (keyLen) memcpy(p, key, keyLen * sizeof(WCHAR));
    p += keyLen + 1;
    e->value = p;
    e->valueLen = valueLen;
    if (valueLen) memcpy(p, value, valueLen * sizeof(WCHAR));
  }
  return e;
}

// Appends without looking for a section of the same name, so a file's repeated headers are kept
// apart. The document owns the new section.
SettingsSection* SetDoc_AddSection(SettingsDoc* doc, const WCHAR* name, DWORD nameLen) {
  if (!doc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (nameLen > kSetDocMaxName) nameLen = kSetDocMaxName;
  auto* s = static_cast<SettingsSection*>(Alloc(sizeof(SettingsSection) + (size_t(nameLen) + 1) * sizeof(WCHAR)));
  if (!s) return nullptr;
  s->name = reinterpret_cast<WCHAR*>(s + 1);
  s->nameLen = nameLen;
  if (nameLen) memcpy(s->name, name, nameLen * sizeof(WCHAR));
  s->prev = doc->last;
  if (doc->last)
    doc->last->next = s;
  else
    doc->first = s;
  doc->last = s;
  return s;
}

// From here on the section owns the entry, and SetDoc_Free releases it. The entry must not be in
// another list, since its links are overwritten.
void SetDoc_AppendEntry(SettingsSection* section, SettingsEntry* entry) {
  if (!section || !entry) return;
  entry->next = nullptr;
  entry->prev = section->last;
  if (section->last)
    section->last->next = entry;
  else
    section->first = entry;
  section->last = entry;
  IndexEntry(section, entry, false);
}

// *current carries the open section from line to line; it starts as null and moves on at each
// header. The line comes without its CR LF.
BOOL SetDoc_AddLine(SettingsDoc* doc, SettingsSection** current, const WCHAR* line, DWORD len) {
  WCHAR name[kSetDocMaxName + 1];
  DWORD nameLen = 0;
  if (SetDoc_ParseSectionLine(line, len, name, &nameLen)) {
    SettingsSection* s = SetDoc_AddSection(doc, name, nameLen);
    if (!s) return FALSE;
    // The header's raw line is not stored, so a lone CR or LF in it has to be noted now;
    // SetDoc_HasBrokenLine could not find it later. Once set, the flag stays.
    for (DWORD i = 0; i < len && !doc->brokenHeader; ++i) doc->brokenHeader = line[i] == kCR || line[i] == kLF;
    *current = s;
    return TRUE;
  }
  if (!*current) {
    // Lines before the first header: the unnamed leading section.
    *current = SetDoc_AddSection(doc, u"", 0);
    if (!*current) return FALSE;
  }
  SettingsEntry* e = SetDoc_NewEntry(line, len);
  if (!e) return FALSE;
  SetDoc_AppendEntry(*current, e);
  return TRUE;
}

SettingsDoc* SetDoc_ParseText(const WCHAR* text, DWORD cch) {
  if (!text || cch == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SettingsDoc* doc = SetDoc_Create();
  if (!doc) return nullptr;
  SettingsSection* current = nullptr;
  DWORD start = 0;
  for (DWORD i = 0; i < cch; ++i) {
    // Only the pair CR LF ends a line. A lone CR or LF stays inside the line, where
    // SetDoc_HasBrokenLine finds it.
    if (text[i] == kCR && i + 1 < cch && text[i + 1] == kLF) {
      if (!SetDoc_AddLine(doc, &current, text + start, i - start)) {
        SetDoc_Free(doc);
        return nullptr;
      }
      // Steps over the LF as well. For "a=1\r\n" the CR is at 3 and start becomes 5, the end of
      // the text, so no empty line is added after it.
      ++i;
      start = i + 1;
    }
  }
  // The last line may lack its CR LF.
  if (start < cch && !SetDoc_AddLine(doc, &current, text + start, cch - start)) {
    SetDoc_Free(doc);
    return nullptr;
  }
  return doc;
}

SettingsDoc* SetDoc_ParseBuffer(const void* text, DWORD cb) {
  // Stored texts (printer data, records read from the registry) may start at
  // any byte; such a text is parsed from an aligned copy.
  if (!text || (reinterpret_cast<uintptr_t>(text) & (alignof(WCHAR) - 1)) == 0)
    return SetDoc_ParseText(static_cast<const WCHAR*>(text), cb / 2);
  // An odd last byte is dropped, as it is half a unit.
  const DWORD cch = cb / 2;
  if (cch == 0) return SetDoc_ParseText(nullptr, 0);
  WCHAR* copy = static_cast<WCHAR*>(Alloc(size_t(cch) * sizeof(WCHAR)));
  if (!copy) return nullptr;
  memcpy(copy, text, size_t(cch) * sizeof(WCHAR));
  SettingsDoc* doc = SetDoc_ParseText(copy, cch);
  // The parse error is saved across the release, so the caller still sees why the result is null.
  DWORD err = GetLastError();
  Release(copy);
  SetLastError(err);
  return doc;
}

// ---------------------------------------------------------------------------
// Text and file forms.

WCHAR* SetDoc_ToText(const SettingsDoc* doc, DWORD* cb) {
  if (!doc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Count first, then fill one block; the separator rule is run twice alike.
  uint64_t chars = 0;
  int32_t lastKind = -1;
  for (const SettingsSection* s = doc->first; s; s = s->next) {
    // The 4 extra units are "[", "]", CR and LF. The unnamed leading section has no header and
    // gets none here.
    if (s->nameLen) chars += uint64_t(s->nameLen) + 4;
    for (const SettingsEntry* e = s->first; e; e = e->next) {
      chars += uint64_t(e->rawLen) + 2;
      lastKind = e->kind;
    }
    // An empty line is put between sections only after a key=value line. When the output is parsed
    // again that line becomes an entry without a key, so saving and loading repeatedly does not
    // pile up empty lines. A section without entries leaves lastKind as it was.
    if (s->next && lastKind == kSetDocKeyValue) chars += 2;
  }
  // The byte count must fit the DWORD handed back; the sum is kept in 64 bits so it cannot wrap
  // before this test.
  if (chars * sizeof(WCHAR) > 0xFFFFFFF0u) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* text = static_cast<WCHAR*>(Alloc((size_t(chars) + 1) * sizeof(WCHAR)));
  if (!text) return nullptr;
  WCHAR* p = text;
  auto put = [&p](const WCHAR* s, DWORD n) {
    if (n) memcpy(p, s, n * sizeof(WCHAR));
    p += n;
  };
  static const WCHAR kCrLf[2] = {kCR, kLF};
  lastKind = -1;
  for (const SettingsSection* s = doc->first; s; s = s->next) {
    if (s->nameLen) {
      *p++ = u'[';
      put(s->name, s->nameLen);
      *p++ = u']';
      put(kCrLf, 2);
    }
    for (const SettingsEntry* e = s->first; e; e = e->next) {
      put(e->raw, e->rawLen);
      put(kCrLf, 2);
      lastKind = e->kind;
    }
    if (s->next && lastKind == kSetDocKeyValue) put(kCrLf, 2);
  }
  // The size leaves out the terminator, though the block has one. The caller gives the text back
  // with SetDoc_FreeText.
  if (cb) *cb = DWORD(chars * sizeof(WCHAR));
  return text;
}

void SetDoc_FreeText(WCHAR* text) { Release(text); }

BOOL SetDoc_Save(const SettingsDoc* doc, const WCHAR* path) {
  if (!doc || !path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD cb = 0;
  WCHAR* text = SetDoc_ToText(doc, &cb);
  if (!text) return FALSE;
  const DWORD cch = cb / sizeof(WCHAR);
  // The conversion takes its length as an int and fails for a length of 0, so both ends are sorted
  // out first.
  if (cch == 0 || cch > INT_MAX) {
    SetDoc_FreeText(text);
    SetLastError(cch == 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // The exact UTF-8 size first, so texts of three-byte characters fit.
  const int n8 = WideCharToMultiByte(CP_UTF8, 0, text, int(cch), nullptr, 0, nullptr, nullptr);
  // Three bytes in front are kept for the UTF-8 mark; the conversion writes behind them.
  // SetDoc_LoadAtMost skips the mark again.
  uint8_t* bytes = n8 > 0 ? static_cast<uint8_t*>(Alloc(size_t(n8) + 3)) : nullptr;
  if (!bytes || WideCharToMultiByte(CP_UTF8, 0, text, int(cch), reinterpret_cast<char*>(bytes) + 3, n8, nullptr,
                                    nullptr) != n8) {
    DWORD err = GetLastError();
    Release(bytes);
    SetDoc_FreeText(text);
    SetLastError(err ? err : ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  SetDoc_FreeText(text);
  bytes[0] = 0xEF;
  bytes[1] = 0xBB;
  bytes[2] = 0xBF;

  // Write a fresh file beside the target and put it in the target's place only
  // when every byte is written, so a failure never costs the old file.
  static std::atomic<uint32_t> counter{0};
  const DWORD plen = WLen(path);
  // The suffix takes 15 units: ".~", eight hex digits, ".tmp" and the terminator.
  WCHAR* tmp = static_cast<WCHAR*>(Alloc((size_t(plen) + 32) * sizeof(WCHAR)));
  if (!tmp) {
    Release(bytes);
    return FALSE;
  }
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    memcpy(tmp, path, plen * sizeof(WCHAR));
    // The process number separates processes and the counter separates calls within one. Process
    // 0x1234 with counter 5 gives 0x01234005, so "x.ini" is written as "x.ini.~01234005.tmp".
    uint32_t tag = (GetCurrentProcessId() << 12) ^ counter.fetch_add(1);
    WCHAR* q = tmp + plen;
    for (const char* s = ".~"; *s; ++s) *q++ = WCHAR(*s);
    for (int shift = 28; shift >= 0; shift -= 4) *q++ = WCHAR("0123456789ABCDEF"[(tag >> shift) & 15]);
    for (const char* s = ".tmp"; *s; ++s) *q++ = WCHAR(*s);
    *q = 0;
    // CREATE_NEW fails if the name exists, so a foreign file is never overwritten. Only that
    // failure leads to another name; others, such as a missing folder, would just repeat.
    file = CreateFileW(tmp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  BOOL ok = FALSE;
  if (file != INVALID_HANDLE_VALUE) {
    // The data is flushed to disk before the move, so the new name does not take over while its
    // contents are still only cached.
    ok = WriteAll(file, bytes, size_t(n8) + 3) && FlushFileBuffers(file);
    DWORD err = GetLastError();
    CloseHandle(file);
    // The file was opened without sharing, so the move has to come after CloseHandle. Both names
    // are in the same folder, hence on one volume, and a rename is enough.
    if (ok) ok = MoveFileExW(tmp, path, MOVEFILE_REPLACE_EXISTING);
    if (!ok) {
      err = GetLastError();
      DeleteFileW(tmp);
      SetLastError(err);
    }
  }
  Release(tmp);
  Release(bytes);
  return ok;
}

// Tells whether some line holds a CR or LF that is not part of a line end. A null document has
// none.
bool SetDoc_HasBrokenLine(const SettingsDoc* doc) {
  if (doc && doc->brokenHeader) return true;
  for (const SettingsSection* s = doc ? doc->first : nullptr; s; s = s->next)
    for (const SettingsEntry* e = s->first; e; e = e->next)
      for (DWORD i = 0; i < e->rawLen; ++i)
        if (e->raw[i] == kCR || e->raw[i] == kLF) return true;
  return false;
}

SettingsDoc* SetDoc_Load(const WCHAR* path) { return SetDoc_LoadAtMost(path, INT_MAX / 2); }

SettingsDoc* SetDoc_LoadAtMost(const WCHAR* path, uint64_t maxBytes) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // A settings document is a file on disk: a pipe or a device is no document
  // (and reading one could wait without end).
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    DWORD err = GetLastError();
    CloseHandle(file);
    SetLastError(err);
    return nullptr;
  }
  // The conversion counts in int; larger files are no settings documents.
  if (size.QuadPart > INT_MAX / 2) {
    CloseHandle(file);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (uint64_t(size.QuadPart) > maxBytes) {
    CloseHandle(file);
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  const DWORD total = DWORD(size.QuadPart);
  uint8_t* bytes = static_cast<uint8_t*>(Alloc(size_t(total) + 1));
  if (!bytes) {
    CloseHandle(file);
    return nullptr;
  }
  DWORD have = 0;
  while (have < total) {
    DWORD got = 0;
    BOOL read = ReadFile(file, bytes + have, total - have, &got, nullptr);
    if (!read || got == 0) {
      // A file that shrank under the read ends early.
      DWORD err = read ? DWORD(ERROR_HANDLE_EOF) : GetLastError();
      CloseHandle(file);
      Release(bytes);
      SetLastError(err);
      return nullptr;
    }
    have += got;
  }
  CloseHandle(file);
  const uint8_t* p = bytes;
  DWORD n = total;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    p += 3;
    n -= 3;
  }
  if (n == 0) {
    // Nothing to convert: an empty file, or one holding only the mark.
    Release(bytes);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // UTF-8 never turns into more UTF-16 units than it has bytes, so n + 1 is enough with the
  // terminator.
  WCHAR* wide = static_cast<WCHAR*>(Alloc((size_t(n) + 1) * sizeof(WCHAR)));
  int cch = wide ? MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(p), int(n), wide, int(n) + 1) : 0;
  SettingsDoc* doc = nullptr;
  if (cch > 0) {
    // The text ends at the first zero unit; whatever follows it in the file is not parsed.
    DWORD len = 0;
    while (len < DWORD(cch) && wide[len]) ++len;
    doc = SetDoc_ParseText(wide, len);  // a text beginning with zero fails with 87
    // Checks the whole file, including bytes behind a zero that ended the text, so such a zero is
    // noted as well. Bytes of multi-byte characters are 0x80 or above and cannot match.
    if (doc)
      for (DWORD i = 0; i < n && !doc->controlBytes; ++i)
        doc->controlBytes = (p[i] < 0x20 && p[i] != '\t' && p[i] != '\r' && p[i] != '\n') || p[i] == 0x7F;
  }
  DWORD err = GetLastError();
  Release(wide);
  Release(bytes);
  if (!doc) SetLastError(err);
  return doc;
}

BOOL SetDoc_PathFromAnsi(const char* ansi, WCHAR* out, DWORD cch) {
  if (!ansi || !out || cch == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!*ansi) {
    out[0] = 0;
    return TRUE;
  }
  int need = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  if (need <= 0) return FALSE;
  // A length of -1 makes need include the terminator: "C:\a" needs 5, so a buffer of 4 is refused
  // rather than given a cut path.
  if (DWORD(need) > cch) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  return MultiByteToWideChar(CP_ACP, 0, ansi, -1, out, int(cch)) == need;
}

// ---------------------------------------------------------------------------
// Lookups and raw values.

SettingsSection* SetDoc_FindSection(const SettingsDoc* doc, const WCHAR* name) {
  if (!doc || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return FindSection(doc, name, WLen(name));
}

SettingsEntry* SetDoc_FindKey(const SettingsSection* section, const WCHAR* key) {
  if (!section || !key) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return FindKey(section, key, WLen(key));
}

// The default also replaces a value that is present but empty. A text longer than cch - 1 is cut
// and the answer is still TRUE.
BOOL SetDoc_GetRaw(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const WCHAR* dflt, WCHAR* buf,
                   DWORD cch) {
  if (!ArgsOk(doc, section, key) || !buf || cch == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  memset(buf, 0, size_t(cch) * sizeof(WCHAR));
  if (const SettingsEntry* e = FindValue(doc, section, key))
    CopyCut(buf, cch, e->value, e->valueLen);
  else if (dflt)
    CopyCut(buf, cch, dflt, WLen(dflt));
  return TRUE;
}

// The pair is joined to a line and parsed like one from a file, so blanks around key and value are
// trimmed; SetDoc_WriteString quotes its text, which keeps them.
BOOL SetDoc_SetRaw(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  if (!ArgsOk(doc, section, key) || !value || !*value) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD klen = WLen(key), vlen = WLen(value), slen = WLen(section);
  const size_t len = size_t(klen) + 1 + vlen;
  if (len > 0xFFFFFFF0u) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  WCHAR* line = static_cast<WCHAR*>(Alloc((len + 1) * sizeof(WCHAR)));
  if (!line) return FALSE;
  memcpy(line, key, klen * sizeof(WCHAR));
  line[klen] = u'=';
  memcpy(line + klen + 1, value, vlen * sizeof(WCHAR));
  // The entry is made before the section is looked up or added, so running out of memory here
  // leaves no empty section behind.
  SettingsEntry* e = SetDoc_NewEntry(line, DWORD(len));
  Release(line);
  if (!e) return FALSE;
  SettingsSection* s = FindSection(doc, section, slen);
  if (!s) s = SetDoc_AddSection(doc, section, slen);
  if (!s) {
    Release(e);
    return FALSE;
  }
  // Only the first entry of the key is replaced, which is the one lookups answer with; later
  // duplicates stay. Comments and order around it are kept.
  if (SettingsEntry* old = FindKey(s, key, klen)) {
    // The new line takes the old one's place.
    e->prev = old->prev;
    e->next = old->next;
    if (old->prev)
      old->prev->next = e;
    else
      s->first = e;
    if (old->next)
      old->next->prev = e;
    else
      s->last = e;
    // The new line holds the key's first place unless its parsed key differs
    // (a key with blanks or "="): then the index is rebuilt when next needed.
    if (e->kind == kSetDocKeyValue && Same(e->key, e->keyLen, old->key, old->keyLen))
      IndexEntry(s, e, true);
    else
      DropIndex(s);
    // The comparison and the index update above both read the old key, so the release has to come
    // last.
    Release(old);
  } else {
    SetDoc_AppendEntry(s, e);
  }
  return TRUE;
}

BOOL SetDoc_HasValue(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key) {
  if (!ArgsOk(doc, section, key)) return FALSE;
  // Quotes count as a value: a stored empty text is "\"\"", two units long, and answers TRUE,
  // unlike "key=" with nothing after it.
  return FindValue(doc, section, key) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Value codings.

BOOL SetDoc_WriteString(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const WCHAR* text) {
  if (!ArgsOk(doc, section, key) || !text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD n = WLen(text);
  // In the worst case each character needs a backslash, plus two quotes and the terminator: 2n +
  // 3.
  WCHAR* coded = static_cast<WCHAR*>(Alloc((size_t(n) * 2 + 3) * sizeof(WCHAR)));
  if (!coded) return FALSE;
  WCHAR* p = coded;
  *p++ = u'"';
  for (DWORD i = 0; i < n; ++i) {
    WCHAR c = text[i];
    // Escaping CR and LF keeps a text of several lines on one document line. The text a"b is
    // stored as "a\"b", outer quotes included.
    WCHAR esc = c == kLF ? u'n' : c == kCR ? u'r' : (c == u'"' || c == u'\'' || c == u'\\') ? c : 0;
    if (esc) {
      *p++ = u'\\';
      *p++ = esc;
    } else {
      *p++ = c;
    }
  }
  *p++ = u'"';
  *p = 0;
  BOOL ok = SetDoc_SetRaw(doc, section, key, coded);
  DWORD err = GetLastError();
  Release(coded);
  SetLastError(err);
  return ok;
}

BOOL SetDoc_WriteStringA(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const char* text) {
  if (!ArgsOk(doc, section, key) || !text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const size_t n = strlen(text);
  if (n > INT_MAX - 1) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  WCHAR* wide = static_cast<WCHAR*>(Alloc((n + 1) * sizeof(WCHAR)));
  if (!wide) return FALSE;
  // An empty text skips the call, which fails for a length of 0. The length given has no
  // terminator; the zero-filled block supplies it.
  if (n && MultiByteToWideChar(CP_ACP, 0, text, int(n), wide, int(n) + 1) <= 0) {
    DWORD err = GetLastError();
    Release(wide);
    SetLastError(err);
    return FALSE;
  }
  BOOL ok = SetDoc_WriteString(doc, section, key, wide);
  DWORD err = GetLastError();
  Release(wide);
  SetLastError(err);
  return ok;
}

BOOL SetDoc_ReadString(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key, WCHAR* buf, DWORD cch) {
  if (!ArgsOk(doc, section, key) || !buf || cch == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WCHAR work[kSetDocWorkChars];
  if (!SetDoc_GetRaw(doc, section, key, u"", work, kSetDocWorkChars)) return FALSE;
  DWORD len = WLen(work);
  if (len == 0) return TRUE;  // absent or empty: the buffer stays as it was
  const WCHAR* v = work;
  if (v[0] == u'"') {
    // The closing quote goes first, then the opening one. "ab" starts with len 4, becomes 3, then
    // 2. A value that is a single quote ends with len 0 and reads as empty.
    if (len >= 2 && v[len - 1] == u'"') --len;
    ++v;
    --len;
  }
  // Cleared only now that a value is known, so a default the caller put into the buffer survives
  // an absent key.
  memset(buf, 0, size_t(cch) * sizeof(WCHAR));
  DWORD out = 0;
  // The last unit stays zero as terminator; a longer text is cut and still answers TRUE.
  for (DWORD i = 0; i < len && out < cch - 1; ++i) {
    WCHAR c = v[i];
    if (c != u'\\') {
      buf[out++] = c;
      continue;
    }
    if (++i >= len) break;  // a backslash at the very end is dropped
    switch (v[i]) {
      case u'"': buf[out++] = u'"'; break;
      case u'\'': buf[out++] = u'\''; break;
      case u'\\': buf[out++] = u'\\'; break;
      case u'n': buf[out++] = kLF; break;
      case u'r': buf[out++] = kCR; break;
      default: break;  // an unknown escape gives nothing
    }
  }
  return TRUE;
}

BOOL SetDoc_ReadStringA(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key, char* buf, DWORD cb) {
  if (!ArgsOk(doc, section, key) || !buf || cb == 0 || cb > INT_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Must start zeroed: SetDoc_ReadString leaves it untouched for an absent key, and the test below
  // then sees an empty text.
  WCHAR work[kSetDocWorkChars] = {};
  if (!SetDoc_ReadString(doc, section, key, work, kSetDocWorkChars)) return FALSE;
  // Unlike SetDoc_ReadString, an absent key clears the buffer here. setio::Field asks
  // SetDoc_HasValue first, so a record keeps its field.
  if (!work[0]) {
    memset(buf, 0, cb);
    return TRUE;
  }
  const int need = WideCharToMultiByte(CP_ACP, 0, work, -1, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return FALSE;
  // need counts bytes with the terminator. A text that does not fit is refused, not cut, so no
  // multi-byte character is split.
  if (DWORD(need) > cb) {
    // The field keeps what it held; it stays terminated within its size.
    if (!memchr(buf, 0, cb)) buf[cb - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Converting into a separate buffer leaves the caller's field unchanged if the conversion fails.
  char tmp[kSetDocWorkChars * 4];
  if (WideCharToMultiByte(CP_ACP, 0, work, -1, tmp, int(sizeof tmp), nullptr, nullptr) != need) return FALSE;
  memcpy(buf, tmp, size_t(need));
  memset(buf + need, 0, cb - DWORD(need));
  return TRUE;
}

BOOL SetDoc_WriteInt(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, LONG value) {
  WCHAR text[16];
  WCHAR digits[12];
  // Widened first, because the lowest LONG, -2147483648, has no positive counterpart in 32 bits.
  int64_t v = value;
  bool neg = v < 0;
  uint64_t u = neg ? uint64_t(-v) : uint64_t(v);
  int n = 0;
  // Digits come out lowest first and are copied back reversed: -120 yields 0, 2, 1 and then
  // "-120". The loop runs at least once, so 0 is written as "0".
  do {
    digits[n++] = WCHAR(u'0' + u % 10);
    u /= 10;
  } while (u);
  WCHAR* p = text;
  if (neg) *p++ = u'-';
  while (n) *p++ = digits[--n];
  *p = 0;
  return SetDoc_SetRaw(doc, section, key, text);
}

BOOL SetDoc_ReadInt(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key, LONG* value) {
  if (!value) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WCHAR work[64];
  // An absent or empty value reads as 0 with TRUE; callers that must tell the difference ask
  // SetDoc_HasValue first.
  if (!SetDoc_GetRaw(doc, section, key, u"0", work, 64)) return FALSE;
  const WCHAR* p = work;
  while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n' || *p == u'\v' || *p == u'\f') ++p;
  bool neg = false;
  if (*p == u'+' || *p == u'-') neg = *p++ == u'-';
  int64_t v = 0;
  // Stops at the first other character: "12abc" gives 12, and a text without leading digits, a
  // quoted number included, gives 0.
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    v = v * 10 + (*p - u'0');
    // Holding v at 2147483648 keeps the multiplication within 64 bits and still allows the lowest
    // LONG: "-2147483648" is read exactly.
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;  // held; the rest cannot bring it back
  }
  if (neg) v = -v;
  // Only the upper end needs a limit, as the held value negated is just the lowest LONG:
  // "99999999999" gives 2147483647.
  if (v > INT32_MAX) v = INT32_MAX;
  *value = LONG(v);
  return TRUE;
}
