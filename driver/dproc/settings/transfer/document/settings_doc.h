// The settings document: the INI-like text in which settings files, EasySet
// favourites and the install-time default favourite carry settings.  A
// document is a list of sections, each a list of lines; a line is kept as
// read (raw text) beside the key and value parsed from it once, so parsing a
// document and writing it again gives back the same text.
//
// In memory the text is UTF-16 with every line ended by CR LF; on disk it is
// the UTF-8 byte-order mark followed by the UTF-8 form of that text.
//
// Every operation answers 0 or null on failure with the thread's last error
// set (ERROR_INVALID_PARAMETER for a missing or empty argument); none throws.
// Section names and keys compare exactly, code unit by code unit.
#pragma once
#include <winnt.h>

#include <stddef.h>
#include <stdint.h>

// Kinds of a line that is not a section header.
enum : int32_t {
  kSetDocComment = 0,  // trimmed line begins with ";"
  kSetDocKeyValue = 1, // key=value, or a line without "=" (the whole line is the key)
  kSetDocNoKey = 2,    // empty line, or a line beginning with "="
};

// Longest section name kept (characters); longer names are cut when parsed.
constexpr size_t kSetDocMaxName = 255;
// Longest key and value kept (characters); the raw line stays whole.
constexpr size_t kSetDocMaxField = 1023;
// Characters of the work buffer through which text values are read.
constexpr DWORD kSetDocWorkChars = 1024;

struct SettingsEntry {
  SettingsEntry* prev;
  SettingsEntry* next;
  int32_t kind;
  WCHAR* raw;  // the line as read or built, without its line end
  DWORD rawLen;
  WCHAR* key;  // null for a comment
  DWORD keyLen;
  WCHAR* value;  // null for a comment
  DWORD valueLen;
};

struct SettingsSection {
  SettingsSection* prev;
  SettingsSection* next;
  SettingsEntry* first;
  SettingsEntry* last;
  WCHAR* name;  // empty for the unnamed section of lines before the first header
  DWORD nameLen;
  void* keyIndex;  // owned lookup aid: first key=value entry per key (may be null)
};

struct SettingsDoc {
  SettingsSection* first;
  SettingsSection* last;
  // Set when the file read held a control byte other than a tab or a line
  // end (a zero byte ends the text read): a sign that it is no text at all.
  bool controlBytes;
  // Set when a section header line held a lone CR or LF after its "]": the
  // lines that follow the break are lost in the ignored rest of the header.
  bool brokenHeader;
};

// ---- Documents.
SettingsDoc* SetDoc_Create();
void SetDoc_Free(SettingsDoc* doc);
// A document of the lines of `text` (`cch` characters, no terminator needed).
SettingsDoc* SetDoc_ParseText(const WCHAR* text, DWORD cch);
// SetDoc_ParseText over `cb` bytes of UTF-16 (an odd last byte is ignored).
SettingsDoc* SetDoc_ParseBuffer(const void* text, DWORD cb);
// A document read from a file: optional byte-order mark, then UTF-8.
SettingsDoc* SetDoc_Load(const WCHAR* path);
// The same for a file of at most `maxBytes` bytes; a larger one is refused
// (ERROR_BAD_FORMAT) before it is read.
SettingsDoc* SetDoc_LoadAtMost(const WCHAR* path, uint64_t maxBytes);
// Whether a line of the document holds a lone CR or LF (a section header
// line included: its rest after the "]" is not kept).  A document this
// driver writes never does (texts carry them escaped), so a file with one
// was changed by other means or its lines do not end in CR LF, and the key
// of the line that follows the break is hidden in the line before it.
bool SetDoc_HasBrokenLine(const SettingsDoc* doc);

// ---- Text and file forms.
// The text form (CR LF after every line, no terminator), its byte size into
// `*cb` when asked.  Freed with SetDoc_FreeText.  A document without sections
// has an empty text form: the answer is then a block holding no characters.
WCHAR* SetDoc_ToText(const SettingsDoc* doc, DWORD* cb);
void SetDoc_FreeText(WCHAR* text);
// Writes the file form.  The whole document is converted first and written
// to a temporary file beside the target, which then replaces the target; on
// any failure the target is left as it was.
BOOL SetDoc_Save(const SettingsDoc* doc, const WCHAR* path);
// Converts a path or name from the ANSI code page into `out` (`cch`
// characters).  One that does not fit fails with ERROR_FILENAME_EXCED_RANGE
// instead of being cut, so a caller never reads or writes another file.
BOOL SetDoc_PathFromAnsi(const char* ansi, WCHAR* out, DWORD cch);

// ---- Lookup and raw values.
// Lookups scan a section's lines from the front; large sections keep an index
// of the first line of every key beside the list, so whole-section reads and
// writes stay linear.  Entries are added through SetDoc_AppendEntry and
// SetDoc_SetRaw, which keep the index current.
SettingsSection* SetDoc_FindSection(const SettingsDoc* doc, const WCHAR* name);
// First key=value entry of the section whose key is `key`.
SettingsEntry* SetDoc_FindKey(const SettingsSection* section, const WCHAR* key);
// The raw value of the key, or `dflt` (empty when null) when it is absent or
// empty, cut to `cch` - 1 characters and terminated.
BOOL SetDoc_GetRaw(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const WCHAR* dflt, WCHAR* buf,
                   DWORD cch);
// Sets key=value: an existing line is replaced in place; a new one goes to the
// end of its section after any empty lines the section ends with; a missing
// section is added at the end of the document.  The value must not be empty.
BOOL SetDoc_SetRaw(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const WCHAR* value);
// Nonzero when the key is present in the section with a non-empty value.
BOOL SetDoc_HasValue(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key);

// ---- Value codings.
// Text: quoted, with \n \r \" \' \\ escapes.
BOOL SetDoc_WriteString(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const WCHAR* text);
BOOL SetDoc_WriteStringA(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const char* text);
// Decodes a text value into `buf` (`cch` characters, at most cch - 1 kept,
// always terminated).  An absent or empty value leaves `buf` untouched.
BOOL SetDoc_ReadString(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key, WCHAR* buf, DWORD cch);
// Decodes a text value and converts it to the ANSI code page into `buf`
// (`cb` bytes); an absent or empty value gives an empty text.  A text that
// does not fit fails with ERROR_INSUFFICIENT_BUFFER and leaves `buf` as it
// was (terminated within its size).
BOOL SetDoc_ReadStringA(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key, char* buf, DWORD cb);
// Integer: "%d" of a signed 32-bit value.
BOOL SetDoc_WriteInt(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, LONG value);
// Reads a decimal integer: blanks skipped, optional sign, digits up to the
// first other character; no digits (or an absent key) give 0.  Numbers beyond
// the 32-bit range give the nearest 32-bit value.
BOOL SetDoc_ReadInt(const SettingsDoc* doc, const WCHAR* section, const WCHAR* key, LONG* value);

// ---- Building steps of the parser, used by the operations above.
// Trims blanks and tabs at both ends of [*text, *text + *len).
void SetDoc_Trim(const WCHAR** text, DWORD* len);
// Whether the line is a section header; its name (cut to 255) into `name`
// (256 characters) and its length into `*nameLen`.
BOOL SetDoc_ParseSectionLine(const WCHAR* line, DWORD len, WCHAR* name, DWORD* nameLen);
BOOL SetDoc_IsCommentLine(const WCHAR* line, DWORD len);
// A new entry holding the line with its kind, key and value.
SettingsEntry* SetDoc_NewEntry(const WCHAR* line, DWORD len);
SettingsSection* SetDoc_AddSection(SettingsDoc* doc, const WCHAR* name, DWORD nameLen);
void SetDoc_AppendEntry(SettingsSection* section, SettingsEntry* entry);
// Classifies one line and files it; the section it now belongs to goes to
// `*current`.
BOOL SetDoc_AddLine(SettingsDoc* doc, SettingsSection** current, const WCHAR* line, DWORD len);
