// The whole-file check of a model database: the directory of models and the
// selected block's chain of nodes with every table, record and item offset
// they give.
#include "qmd/qmd_whole.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "file_damage/file_damage.h"
#include "qmd/qmd_directory.h"
#include "windows.h"

namespace {

// Sizes of the two node layouts: header, and the descriptor behind it.
struct NodeLayout {
  DWORD header;
  DWORD nextAt;
  DWORD descriptor;
};
constexpr NodeLayout kNodes{sizeof(QmdNodeHeader), offsetof(QmdNodeHeader, next), sizeof(QmdNodeDescriptor)};
constexpr NodeLayout kOldNodes{sizeof(QmdOldNodeHeader), offsetof(QmdOldNodeHeader, next),
                               sizeof(QmdOldNodeDescriptor)};
// A command entry of the older layout: name[32], item count, first item;
// its items are 44 bytes with the next item's offset at 40.  The job's
// reader takes at most 512 entries of a list and 4096 items of an entry:
// the check goes as far.
constexpr DWORD kCommandEntry = 40, kCommandItem = 44, kCommandItemNext = 40;
constexpr DWORD kCommandEntriesRead = 512, kCommandItemsRead = 4096;

// A node name as the compiler writes it: printable ASCII, 1 to 32
// characters (a NUL ends a shorter one).
bool NameReadable(const CHAR (&name)[32]) {
  size_t n = 0;
  while (n < 32 && name[n]) {
    const unsigned char c = static_cast<unsigned char>(name[n]);
    if (c < 0x20 || c > 0x7E) return false;
    ++n;
  }
  return n > 0;
}

// An offset other than 0 that the block holds `size` bytes at.
bool Holds(DWORD end, DWORD offset, uint64_t size) { return offset != 0 && uint64_t{offset} + size <= end; }

// A chain of items from `first` (0: none): at most `count` of them, each
// whole in the block, none visited twice.
bool ChainWhole(QmdFile* f, DWORD end, DWORD first, DWORD count, DWORD itemSize, DWORD nextAt) {
  std::unordered_set<DWORD> seen;
  DWORD at = first;
  for (DWORD i = 0; i < count && at != 0; ++i) {
    DWORD next = 0;
    if (!Holds(end, at, itemSize) || !seen.insert(at).second || !Qmd_ReadU32(f, at + nextAt, &next)) return false;
    at = next;
  }
  return true;
}

// The entry table of a node: `count` offsets at `table`, each of a record
// the block holds (`recordSize` bytes).  `reach` grows to the end of the
// furthest of them: a node's table and records lie behind it, before the
// next node.
bool EntriesWhole(QmdFile* f, DWORD end, DWORD count, DWORD table, DWORD recordSize, uint64_t* reach) {
  if (count == 0 || table == 0) return true;
  if (!Holds(end, table, uint64_t{4} * count)) return false;
  *reach = std::max(*reach, uint64_t{table} + uint64_t{4} * count);
  for (DWORD i = 0; i < count; ++i) {
    DWORD at = 0;
    if (!Qmd_ReadU32(f, table + 4 * i, &at) || !Holds(end, at, recordSize)) return false;
    if (at > table) *reach = std::max(*reach, uint64_t{at} + recordSize);
  }
  return true;
}

// The items of a 52-byte item node, reached through its entry table: each
// whole in the block, with its texts in it.  (The word an item keeps at 12
// chains the items in most nodes, and holds a value of the item in others:
// the readers bound what they follow of it.)
bool ItemsWhole(QmdFile* f, DWORD end, DWORD first, DWORD count, DWORD table) {
  if (!Holds(end, first, sizeof(QmdItem))) return false;
  for (DWORD i = 0; table && i < count; ++i) {
    DWORD at = 0;
    QmdItem item{};
    if (!Qmd_ReadU32(f, table + 4 * i, &at) || !Qmd_ReadItem(f, at, &item)) return false;
    for (DWORD text : {item.key, item.textA, item.textW})
      if (text >= end) return false;
  }
  return true;
}

// A command entry's items (older layout).
bool CommandsWhole(QmdFile* f, DWORD end, DWORD count, DWORD table) {
  if (count == 0 || table == 0) return true;
  for (DWORD i = 0; i < count && i < kCommandEntriesRead; ++i) {
    DWORD at = 0, items = 0, first = 0;
    if (!Qmd_ReadU32(f, table + 4 * i, &at) || !Qmd_ReadU32(f, at + 32, &items) || !Qmd_ReadU32(f, at + 36, &first))
      return false;
    items = std::min(items, kCommandItemsRead);
    if (items && !ChainWhole(f, end, first, items, kCommandItem, kCommandItemNext)) return false;
  }
  return true;
}

}  // namespace

bool Qmd_BlockDamaged(QmdFile* file, QmdShape shape) {
  if (!file) return false;
  // A model whose block is whole reads whole also from a file cut short
  // behind it; one the directory does not name may have been lost to the cut.
  if (!Qmd_SelectedModelFound(file) && Qmd_DirectoryCutShort(file)) return true;
  if (shape == QmdShape::kConstraints) return false;  // its loader checks its arrays
  const bool old = shape == QmdShape::kOldNodes;
  const NodeLayout& layout = old ? kOldNodes : kNodes;
  QmdFileHeader header{};
  // The block's first word after its own: where its chain of nodes ends.  A
  // file of one block may carry five bytes behind it.
  if (!Qmd_ReadBytes(file, 0, sizeof header, &header) || header.size < sizeof header ||
      (header.size != file->blockSize && uint64_t{header.size} + 5 != file->blockSize))
    return true;
  const DWORD end = header.size;
  DWORD at = end > sizeof header ? sizeof header : 0;
  while (at != 0) {
    QmdNodeHeader h{};
    QmdOldNodeHeader o{};
    const bool read = old ? Qmd_ReadOldNodeHeader(file, at, &o) : Qmd_ReadNodeHeader(file, at, &h);
    const CHAR(&name)[32] = old ? o.name : h.name;
    // The chain leads to a node: a whole header with a name.
    if (!read || uint64_t{at} + layout.header + layout.descriptor > end || !NameReadable(name)) return true;
    char node[33] = {};
    std::memcpy(node, name, 32);
    const DWORD next = old ? o.next : h.next;
    // The chain goes forward and ends at 0 or at the end of the block.
    if (next != 0 && next < end && next < at + layout.header + layout.descriptor) return true;
    const DWORD firstItem = old ? o.firstItem : h.firstItem;
    uint64_t reach = uint64_t{at} + layout.header + layout.descriptor;
    // What a node points at lies behind its header and descriptor.
    const auto behind = [&](DWORD offset) { return offset == 0 || offset >= reach; };
    bool whole = true;
    if (old) {
      QmdOldNodeDescriptor d{};
      // Item nodes chain their items; the command lists hold command
      // entries with chains of their own; other nodes records of 8 bytes
      // and more.
      const bool commands = Qmd_KeyEquals(node, "BeginPage") || Qmd_KeyEquals(node, "PJL_StartCommand") ||
                            Qmd_KeyEquals(node, "PJL_EndCommand");
      whole = Qmd_ReadBytes(file, at + layout.header, sizeof d, &d) && behind(firstItem) && behind(d.entryTable) &&
              EntriesWhole(file, end, d.count, d.entryTable, commands ? kCommandEntry : 8, &reach) &&
              (!commands || CommandsWhole(file, end, d.count, d.entryTable)) &&
              (firstItem == 0 || Holds(end, firstItem, sizeof(QmdItem)));
    } else {
      QmdNodeDescriptor d{};
      whole = Qmd_ReadDescriptor(file, at + layout.header, &d) && d.defaultRecord < end && behind(firstItem) &&
              behind(d.entryTable) &&
              EntriesWhole(file, end, d.count, d.entryTable, 4, &reach) &&
              (firstItem == 0 || ItemsWhole(file, end, firstItem, d.count, d.entryTable));
    }
    // The next node lies behind this one's records.
    if (!whole || (next != 0 && next < end && next < reach)) return true;
    at = next != 0 && next < end ? next : 0;
  }
  return false;
}

QmdFile* Qmd_OpenWhole(LPCWSTR path, LPCWSTR modelKey, QmdShape shape, QmdFound* found, DamageKind kind) {
  QmdFound state = QmdFound::kWhole;
  QmdFile* file = path ? Qmd_OpenFile(path, modelKey) : nullptr;
  if (!file) {
    // A file that is there but cannot be opened as a model database.
    const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    state = attributes == INVALID_FILE_ATTRIBUTES ? QmdFound::kMissing : QmdFound::kDamaged;
  } else if (Qmd_BlockDamaged(file, shape)) {
    Qmd_Close(file);
    file = nullptr;
    state = QmdFound::kDamaged;
  }
  if (state == QmdFound::kDamaged)
    Damage_Note(path, shape == QmdShape::kConstraints ? DamageKind::kRules : kind);
  if (found) *found = state;
  return file;
}
