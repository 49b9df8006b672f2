// Texts, node default keywords and numbers in texts of the model database.
#include <cstring>

#include "qmd/qmd_file.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to QMD_TEXT_MAX units of width `unit` at offset; answers the
// number of units before the NUL, or -1 when the text has no NUL within
// QMD_TEXT_MAX units.  A unit that does not lie whole in the block cannot be
// read: with `endIsNul` it ends the text, otherwise the read fails.
//
// `*text` is left at the text's units: in the file's image when the file is
// held whole (nothing is copied), else in `staging`.
int ReadTerminated(QmdFile* file, DWORD offset, void* staging, DWORD unit, bool endIsNul, const BYTE** text) {
  DWORD got = 0;
  if (file && file->image) {
    // The bounds Qmd_Read keeps: inside the block and the file.
    const uint64_t position = uint64_t{file->base} + offset;
    const uint64_t blockEnd = uint64_t{file->base} + file->blockSize;
    const uint64_t end = blockEnd < file->fileSize ? blockEnd : file->fileSize;
    if (position > 0xFFFFFFFFull || position >= end) return endIsNul ? 0 : -1;
    const uint64_t available = end - position;
    got = QMD_TEXT_MAX * unit < available ? QMD_TEXT_MAX * unit : static_cast<DWORD>(available);
    *text = file->image + position;
  } else {
    got = Qmd_Read(file, staging, QMD_TEXT_MAX * unit, offset);
    if (got == QMD_READ_FAILED) return endIsNul ? 0 : -1;
    *text = static_cast<const BYTE*>(staging);
  }
  const DWORD units = got / unit;
  const BYTE* p = *text;
  if (unit == 1) {
    if (const void* nul = std::memchr(p, 0, units)) return static_cast<int>(static_cast<const BYTE*>(nul) - p);
  } else {
    for (DWORD i = 0; i < units; ++i)
      if ((p[2 * i] | p[2 * i + 1]) == 0) return static_cast<int>(i);
  }
  if (endIsNul && units < QMD_TEXT_MAX) return static_cast<int>(units);
  return -1;
}

}  // namespace

BOOL Qmd_ReadTextA(QmdFile* file, DWORD offset, CHAR* destination, DWORD capacity) {
  if (!destination || capacity == 0) return FALSE;
  CHAR staging[QMD_TEXT_MAX];
  const BYTE* text = nullptr;
  const int len = ReadTerminated(file, offset, staging, 1, false, &text);
  if (len < 0) return FALSE;
  const DWORD n = static_cast<DWORD>(len) < capacity - 1 ? static_cast<DWORD>(len) : capacity - 1;
  std::memcpy(destination, text, n);
  destination[n] = 0;
  return TRUE;
}

BOOL Qmd_ReadTextW(QmdFile* file, DWORD offset, WCHAR* destination, DWORD capacity) {
  if (!destination || capacity == 0) return FALSE;
  WCHAR staging[QMD_TEXT_MAX];
  const BYTE* text = nullptr;
  const int len = ReadTerminated(file, offset, staging, 2, true, &text);
  if (len <= 0) return FALSE;  // missing, unterminated or empty
  const DWORD n = static_cast<DWORD>(len) < capacity - 1 ? static_cast<DWORD>(len) : capacity - 1;
  std::memcpy(destination, text, n * sizeof(WCHAR));
  destination[n] = 0;
  return TRUE;
}

void Qmd_ReadStringA(QmdFile* file, DWORD offset, CHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return;
  std::memset(buffer, 0, size);
  DWORD got = Qmd_Read(file, buffer, size - 1, offset);
  if (got == QMD_READ_FAILED) got = 0;
  // Keep the text up to its NUL; the buffer always ends in one.
  DWORD n = 0;
  while (n < got && buffer[n]) ++n;
  std::memset(buffer + n, 0, size - n);
}

void Qmd_ReadStringW(QmdFile* file, DWORD offset, WCHAR* buffer, DWORD length) {
  if (!buffer || length == 0) return;
  std::memset(buffer, 0, length * sizeof(WCHAR));
  if (length - 1 > 0x7FFFFFFF) return;
  DWORD got = Qmd_Read(file, buffer, (length - 1) * 2, offset);
  if (got == QMD_READ_FAILED) got = 0;
  const DWORD units = got / 2;
  DWORD n = 0;
  while (n < units && buffer[n]) ++n;
  std::memset(buffer + n, 0, (length - n) * sizeof(WCHAR));
}

BOOL Qmd_GetNodeString(QmdFile* file, LPCSTR nodeName, CHAR* destination, DWORD size) {
  if (!destination || size == 0) return FALSE;
  std::memset(destination, 0, size);
  QmdNodeHeader header{};
  QmdNodeDescriptor descriptor{};
  QmdItem record{};
  const DWORD node = Qmd_FindNode(file, nodeName);
  if (!Qmd_ReadNodeHeader(file, node, &header)) return FALSE;
  if (!Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &descriptor)) return FALSE;
  // Offset 0 is the block header: the node has no default record (or its
  // record no keyword).
  if (descriptor.defaultRecord == 0 || !Qmd_ReadItem(file, descriptor.defaultRecord, &record) || record.key == 0)
    return FALSE;
  CHAR work[QMD_TEXT_MAX];
  if (!Qmd_ReadTextA(file, record.key, work, sizeof(work))) return FALSE;
  const size_t len = std::strlen(work);
  if (len >= size - 1 || len >= 127) return FALSE;
  std::memcpy(destination, work, len + 1);
  return TRUE;
}

LONG Qmd_AtoI(LPCSTR text) {
  if (!text) return 0;
  while (*text == ' ') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;  // wraps like the 32-bit arithmetic of the files' writers
  for (; IsDigit(*text); ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  return static_cast<LONG>(value);
}

LONG Qmd_FirstNumber(LPCSTR text) {
  if (!text) return 0;
  while (*text && !IsDigit(*text)) ++text;
  return *text ? Qmd_AtoI(text) : 0;
}

void Qmd_ParseTwoNumbers(LPCSTR text, SHORT* first, SHORT* second) {
  if (!text) return;
  while (*text && !IsDigit(*text)) ++text;
  if (!*text) return;
  if (first) *first = static_cast<SHORT>(Qmd_AtoI(text));
  // The second number starts behind the first one, not inside it.
  while (IsDigit(*text)) ++text;
  while (*text && !IsDigit(*text)) ++text;
  if (!*text) return;
  if (second) *second = static_cast<SHORT>(Qmd_AtoI(text));
}
