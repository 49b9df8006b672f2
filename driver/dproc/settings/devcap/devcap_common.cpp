/*
 * Reads nodes, entry tables and texts of the model database for the capability loaders. FindNode
 * comes first and reports what it could read; EntryCount then bounds the entries, EntryOffset
 * locates each one, and the text helpers fill fixed fields. Counts taken from the file are cut to
 * what fits in its block before a loop uses them. A read that fails ends in an empty field, a zero
 * count or a false result.
 */
#include <cstring>

#include "devcap/devcap_common.h"
#include "devcap/devcap_internal.h"
#include "winnls.h"

// Checking the offset first keeps the unsigned subtraction from wrapping. With a block of 1000
// bytes, offset 900 and stride 64, one record fits, so a stated count of 5 becomes 1.
DWORD DevCap_FittingCount(const QmdFile* file, DWORD count, DWORD offset, DWORD stride) {
  if (!file || !stride || offset >= file->blockSize) return 0;
  const DWORD fits = (file->blockSize - offset) / stride;
  return count < fits ? count : fits;
}

// False means only that the node was not found. A node whose table cannot be read returns true
// without a visit, and pairs visited before a failed read stand. The strings passed to `visit` are
// local buffers, valid only during that call.
bool DevCap_ForEachPair(QmdFile* file, const char* node, void (*visit)(void* ctx, const char* key, const char* value),
                        void* ctx) {
  devcap::NodeInfo info = devcap::FindNode(file, node);
  if (!info.found) return false;
  DWORD tableAt = 0;
  FeatureSettingTable table{};
  if (!info.hasDescriptor || !Qmd_ReadU32(file, info.descriptor.entryTable, &tableAt) ||
      !Qmd_ReadBytes(file, tableAt, sizeof(table), &table))
    return true;  // a node without readable pairs
  // The count comes from the file: only the pairs inside the block are taken,
  // and the first one that cannot be read ends the walk.
  const DWORD n = DevCap_FittingCount(file, table.count, table.first, sizeof(FeatureSettingRecord));
  for (DWORD i = 0; i < n; ++i) {
    FeatureSettingRecord r{};
    if (!Qmd_ReadBytes(file, table.first + i * sizeof(r), sizeof(r), &r)) break;
    // A key or value that fills its field is taken as 32 characters.
    char key[33] = {}, value[33] = {};
    memcpy(key, r.keyword, 32);
    memcpy(value, r.value, 32);
    visit(ctx, key, value);
  }
  return true;
}

// Gives 0 when the locale cannot be read or its text does not start with a digit; otherwise the
// leading digits count, so "49" becomes 49.
int DevCap_UserCountryCode() {
  WCHAR text[16] = {};
  if (GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_ICOUNTRY, text, 16) <= 0) return 0;
  int n = 0;
  for (int i = 0; i < 15 && text[i] >= u'0' && text[i] <= u'9'; ++i) n = n * 10 + (text[i] - u'0');
  return n;
}

namespace devcap {

// `found` and `hasDescriptor` are set separately, so a node with a header but no readable
// descriptor still counts as present, only without entries.
NodeInfo FindNode(QmdFile* file, const char* name) {
  NodeInfo info;
  if (!file) return info;
  info.offset = Qmd_FindNode(file, name);
  if (!info.offset || !Qmd_ReadNodeHeader(file, info.offset, &info.header)) return info;
  info.found = true;
  info.hasDescriptor = Qmd_ReadDescriptor(file, info.offset + QMD_DESCRIPTOR_AT, &info.descriptor);
  return info;
}

DWORD EntryCount(QmdFile* file, const NodeInfo& node) {
  if (!node.found || !node.hasDescriptor) return 0;
  // A slot of the entry table is a 4-byte offset, hence the stride.
  return DevCap_FittingCount(file, node.descriptor.count, node.descriptor.entryTable, 4);
}

// Does not check `index` against the table, so callers keep it below EntryCount. The offset is
// zeroed first and stays 0 when there is no table.
bool EntryOffset(QmdFile* file, const NodeInfo& node, DWORD index, DWORD* offset) {
  *offset = 0;
  if (!node.descriptor.entryTable) return false;
  return Qmd_ReadU32(file, node.descriptor.entryTable + 4 * index, offset) != 0;
}

void* AllocList(DWORD count, size_t size) {
  // The extra entry stays zero-filled, and its empty keyword is what ends a walk of the list.
  return CtxHeap_Alloc((static_cast<size_t>(count) + 1) * size);
}

void ReadKeyword(QmdFile* file, DWORD offset, char* field, size_t capacity) {
  if (!Qmd_ReadTextA(file, offset, field, static_cast<DWORD>(capacity))) field[0] = '\0';
}

void ReadDisplay(QmdFile* file, DWORD offset, WCHAR* field, size_t capacity) {
  if (!Qmd_ReadTextW(file, offset, field, static_cast<DWORD>(capacity))) field[0] = u'\0';
}

// Copies up to the terminator, sourceBytes or capacity - 1, whichever comes first, and zeroes the
// rest of the field. With capacity 4, "ABCDE" is stored as "ABC" and a terminator.
void CopyText(char* field, size_t capacity, const char* source, size_t sourceBytes) {
  size_t n = 0;
  while (n + 1 < capacity && n < sourceBytes && source[n]) ++n;
  memcpy(field, source, n);
  memset(field + n, 0, capacity - n);
}

bool EndsWith(const char* text, const char* tail) {
  const size_t a = strlen(text), b = strlen(tail);
  // The length test must come first, or a tail longer than the text would put the pointer before
  // its start.
  return b <= a && DevCap_Equal(text + (a - b), tail);
}

}  // namespace devcap
