// The whole-file check of a model database: the directory of models and the
// selected block's chain of nodes with every table, record and item offset
// they give.
#include "qmd/qmd_whole.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

#include "file_damage/file_damage.h"
#include "qmd/qmd_directory.h"
#include "windows.h"

namespace {

// Sizes of the two node layouts: header, and the descriptor behind it.
struct NodeLayout {
  DWORD header;
  DWORD descriptor;
};
constexpr NodeLayout kNodes{sizeof(QmdNodeHeader), sizeof(QmdNodeDescriptor)};
constexpr NodeLayout kOldNodes{sizeof(QmdOldNodeHeader), sizeof(QmdOldNodeDescriptor)};
// A command entry of the older layout: name[32], item count, first item;
// its items are 44 bytes with the next item's offset at 40.  The job's
// reader takes at most 512 entries of a list and 4096 items of an entry:
// the check goes as far.
constexpr DWORD kCommandEntry = 40, kCommandItem = 44, kCommandItemNext = 40;
constexpr DWORD kCommandEntriesRead = 512, kCommandItemsRead = 4096;

// The bytes of the block that can be read: the block, as far as the file
// holds it.  A file may lay out what lies inside in any order, share lists
// between nodes and keep bytes no node points at; what makes it damaged is
// an offset that leads out of these bytes, a record they do not hold whole,
// or a walk that comes back to where it has been.
struct Bounds {
  DWORD limit;
  // An offset other than 0 at which `size` bytes are held.
  bool Holds(DWORD offset, uint64_t size) const { return offset != 0 && uint64_t{offset} + size <= limit; }
};

Bounds BoundsOf(const QmdFile* f) {
  const uint64_t blockEnd = uint64_t{f->base} + f->blockSize;
  const uint64_t end = blockEnd < f->fileSize ? blockEnd : f->fileSize;
  return {end > f->base ? static_cast<DWORD>(end - f->base) : 0};
}

// The bytes the walk has read as nodes, tables and records: a node header
// that lies on them is the walk coming back.
struct Walked {
  std::map<DWORD, uint64_t> spans;  // start -> end
  uint64_t longest = 0;

  void Add(DWORD at, uint64_t size) {
    uint64_t& end = spans[at];
    end = std::max(end, uint64_t{at} + size);
    longest = std::max(longest, size);
  }
  bool Overlaps(DWORD at, DWORD size) const {
    const DWORD from = at > longest ? static_cast<DWORD>(at - longest) : 0;
    for (auto it = spans.lower_bound(from); it != spans.end() && it->first < uint64_t{at} + size; ++it)
      if (it->second > at) return true;
    return false;
  }
};

// A chain of items from `first` (0: none): at most `count` of them, each
// whole in the block, none visited twice.
bool ChainWhole(QmdFile* f, Bounds b, DWORD first, DWORD count, DWORD itemSize, DWORD nextAt) {
  std::unordered_set<DWORD> seen;
  DWORD at = first;
  for (DWORD i = 0; i < count && at != 0; ++i) {
    DWORD next = 0;
    if (!b.Holds(at, itemSize) || !seen.insert(at).second || !Qmd_ReadU32(f, at + nextAt, &next)) return false;
    at = next;
  }
  return true;
}

// The entry table of a node: `count` offsets at `table`, each of a record
// the block holds (`recordSize` bytes).
bool EntriesWhole(QmdFile* f, Bounds b, DWORD count, DWORD table, DWORD recordSize, Walked* walked) {
  if (count == 0 || table == 0) return true;
  if (!b.Holds(table, uint64_t{4} * count)) return false;
  walked->Add(table, uint64_t{4} * count);
  for (DWORD i = 0; i < count; ++i) {
    DWORD at = 0;
    if (!Qmd_ReadU32(f, table + 4 * i, &at) || !b.Holds(at, recordSize)) return false;
    walked->Add(at, recordSize);
  }
  return true;
}

// The items of a 52-byte item node, reached through its entry table: each
// whole in the block, with its texts in it.  (The word an item keeps at 12
// chains the items in most nodes, and holds a value of the item in others:
// the readers bound what they follow of it.)
bool ItemsWhole(QmdFile* f, Bounds b, DWORD first, DWORD count, DWORD table) {
  if (!b.Holds(first, sizeof(QmdItem))) return false;
  for (DWORD i = 0; table && i < count; ++i) {
    DWORD at = 0;
    QmdItem item{};
    if (!Qmd_ReadU32(f, table + 4 * i, &at) || !b.Holds(at, sizeof item) || !Qmd_ReadItem(f, at, &item)) return false;
    for (DWORD text : {item.key, item.textA, item.textW})
      if (text >= b.limit) return false;
  }
  return true;
}

// The key records of the encryption node's entries (older layout): a
// record count and the offset of that many 64-byte records.
bool KeyRecordsWhole(QmdFile* f, Bounds b, DWORD count, DWORD table, Walked* walked) {
  for (DWORD i = 0; table && i < count && i < kCommandEntriesRead; ++i) {
    DWORD at = 0, records = 0, first = 0;
    if (!Qmd_ReadU32(f, table + 4 * i, &at) || !Qmd_ReadU32(f, at, &records) || !Qmd_ReadU32(f, at + 4, &first))
      return false;
    const uint64_t size = uint64_t{64} * std::min(records, kCommandItemsRead);
    if (size == 0) continue;
    if (!b.Holds(first, size)) return false;
    walked->Add(first, size);
  }
  return true;
}

// A command entry's items (older layout).
bool CommandsWhole(QmdFile* f, Bounds b, DWORD count, DWORD table) {
  if (count == 0 || table == 0) return true;
  for (DWORD i = 0; i < count && i < kCommandEntriesRead; ++i) {
    DWORD at = 0, items = 0, first = 0;
    if (!Qmd_ReadU32(f, table + 4 * i, &at) || !Qmd_ReadU32(f, at + 32, &items) || !Qmd_ReadU32(f, at + 36, &first))
      return false;
    items = std::min(items, kCommandItemsRead);
    if (items && !ChainWhole(f, b, first, items, kCommandItem, kCommandItemNext)) return false;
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
  const Bounds bounds = BoundsOf(file);
  QmdFileHeader header{};
  // The block's first word after its own: where its chain of nodes ends.
  // Bytes may follow that end inside the block.
  if (!bounds.Holds(sizeof header, 0) || !Qmd_ReadBytes(file, 0, sizeof header, &header)) return true;
  const DWORD end = header.size;
  const DWORD span = layout.header + layout.descriptor;
  Walked walked;
  DWORD at = end > sizeof header ? sizeof header : 0;
  while (at != 0) {
    QmdNodeHeader h{};
    QmdOldNodeHeader o{};
    // The chain leads to a whole node it has not been to before.
    if (!bounds.Holds(at, span) || walked.Overlaps(at, span)) return true;
    walked.Add(at, span);
    if (!(old ? Qmd_ReadOldNodeHeader(file, at, &o) : Qmd_ReadNodeHeader(file, at, &h))) return true;
    const CHAR(&name)[32] = old ? o.name : h.name;
    char node[33] = {};
    std::memcpy(node, name, 32);
    const DWORD next = old ? o.next : h.next;
    const DWORD firstItem = old ? o.firstItem : h.firstItem;
    bool whole = true;
    if (old) {
      QmdOldNodeDescriptor d{};
      // Item nodes chain their items; the command lists hold command
      // entries with chains of their own; other nodes records of 8 bytes
      // and more.
      const bool commands = Qmd_KeyEquals(node, "BeginPage") || Qmd_KeyEquals(node, "PJL_StartCommand") ||
                            Qmd_KeyEquals(node, "PJL_EndCommand");
      whole = Qmd_ReadBytes(file, at + layout.header, sizeof d, &d) &&
              EntriesWhole(file, bounds, d.count, d.entryTable, commands ? kCommandEntry : 8, &walked) &&
              (!commands || CommandsWhole(file, bounds, d.count, d.entryTable)) &&
              (!Qmd_KeyEquals(node, "PJL_Encryption") || KeyRecordsWhole(file, bounds, d.count, d.entryTable, &walked)) &&
              (firstItem == 0 || bounds.Holds(firstItem, sizeof(QmdItem)));
    } else {
      QmdNodeDescriptor d{};
      whole = Qmd_ReadDescriptor(file, at + layout.header, &d) && d.defaultRecord < bounds.limit &&
              EntriesWhole(file, bounds, d.count, d.entryTable, 4, &walked) &&
              (firstItem == 0 || ItemsWhole(file, bounds, firstItem, d.count, d.entryTable));
    }
    if (!whole) return true;
    // 0, or a link at or beyond the chain's end, ends the chain; one that
    // leads out of the block is no end but a link to nowhere.
    if (next > end && next >= bounds.limit) return true;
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
