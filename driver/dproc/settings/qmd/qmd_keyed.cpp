// The key/value records of the model's service nodes, and the vendor key
// name they give.
#include <cstring>

#include "qmd/qmd_file.h"

namespace {

constexpr DWORD kRecordSize = 288;  // char key[32], char value[256]

// Code page 1252 to UTF-16: bytes below 0x80 and from 0xA0 map to
// themselves, the rest to the code page's characters.
void WidenAnsi(const char* in, char16_t* out, size_t capacity) {
  // Indexed by byte - 0x80, so 0x80 gives the first entry. Bytes the table gives no character
  // become U+FFFD.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  // Clearing the whole buffer supplies the terminator, as the loop stops one unit short of
  // capacity.
  std::memset(out, 0, capacity * sizeof(char16_t));
  for (size_t i = 0; i + 1 < capacity && in[i]; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    out[i] = (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c;
  }
}

}  // namespace

bool Qmd_KeyEquals(const char* a, const char* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    // A prefix fails here, when its NUL meets a letter of the longer key; reaching the next line
    // with a NUL means both ended together.
    if (x != y) return false;
    if (!x) return true;
  }
}

void Qmd_ForEachKeyedRecord(QmdFile* file, LPCSTR node,
                            const std::function<void(const char* key, const char* value)>& visit) {
  const DWORD at = file && node ? Qmd_FindNode(file, node) : 0;
  QmdNodeDescriptor d{};
  if (!at || !Qmd_ReadDescriptor(file, at + QMD_DESCRIPTOR_AT, &d) || !d.count || !d.entryTable) return;
  DWORD tableAt = 0;
  // The node leads to its records in steps: descriptor, first slot of the entry table, a
  // three-word header, then the record array. A zero offset or failed read on the way visits
  // nothing.
  if (!Qmd_ReadU32(file, d.entryTable, &tableAt) || !tableAt) return;
  DWORD header[3] = {};  // count, unused, offset of the records
  if (!Qmd_ReadBytes(file, tableAt, sizeof header, header)) return;
  // Keeps the subtraction below from wrapping round.
  if (header[2] >= file->blockSize) return;
  // Limits the file's own count to whole records inside the block: with 900 bytes left, 900 / 288
  // = 3, so a count of 10 becomes 3. This also keeps the offset in the loop from overflowing.
  const DWORD fits = (file->blockSize - header[2]) / kRecordSize;
  const DWORD count = header[0] < fits ? header[0] : fits;
  for (DWORD i = 0; i < count; ++i) {
    struct {
      char key[32];
      char value[256];
    } r{};
    if (!Qmd_ReadBytes(file, header[2] + i * kRecordSize, sizeof r, &r)) return;
    // The fields may be filled to the last byte, so that byte is given up for a NUL before the
    // visitor sees them as strings.
    r.key[31] = 0;
    r.value[255] = 0;
    visit(r.key, r.value);
  }
}

BOOL Qmd_ReadVendorKeyName(QmdFile* file, char16_t* out, size_t capacity) {
  if (!out || !capacity) return FALSE;
  BOOL found = FALSE;
  Qmd_ForEachKeyedRecord(file, "RegistryKeySetting", [&](const char* key, const char* value) {
    if (!Qmd_KeyEquals(key, "VendorName")) return;
    // Runs again for a later match and clears `out` first, so a shorter name leaves nothing of a
    // longer one behind.
    WidenAnsi(value, out, capacity);
    found = TRUE;
  });
  return found;
}

bool Qmd_ReadItemTextW(QmdFile* file, DWORD nodeOffset, const char* key, WCHAR* out, size_t capacity) {
  if (!file || !nodeOffset || !key || !out || capacity == 0) return false;
  bool found = false;
  Qmd_WalkItems(file, nodeOffset, [&](DWORD, DWORD, const QmdItem& item) {
    char k[QMD_TEXT_MAX];
    // Answering true passes over this item and goes on with the walk; keys of 128 characters or
    // more match none.
    if (!item.key || !Qmd_ReadTextA(file, item.key, k, sizeof k) || std::strlen(k) >= 128 || !Qmd_KeyEquals(k, key))
      return true;
    // Set before the text is read: true means the key exists, even when the item has no text and
    // `out` stays as the caller prepared it.
    found = true;
    if (item.textW)
      Qmd_ReadTextW(file, item.textW, out, static_cast<DWORD>(capacity > QMD_TEXT_MAX ? QMD_TEXT_MAX : capacity));
    return false;
  });
  return found;
}
