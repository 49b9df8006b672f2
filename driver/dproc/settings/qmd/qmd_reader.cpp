// Opening a model database file, selecting one model's block, and the
// bounded reads every loader builds on.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "qmd/qmd_directory.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_io.h"
#include "windows.h"

namespace {

constexpr char kConstraintTag[8] = {'V', 'e', 'r', '_', 'C', 's', 't', '\0'};

// The part of a model name after its last backslash.
std::u16string_view AfterLastBackslash(std::u16string_view s) {
  size_t p = s.rfind(u'\\');
  return p == std::u16string_view::npos ? s : s.substr(p + 1);
}

// Model names compare over their whole length, case ignored as the user's
// locale folds it.
bool SameModelName(std::u16string_view key, std::u16string_view entry) {
  key = AfterLastBackslash(key);
  entry = AfterLastBackslash(entry);
  if (key.size() != entry.size()) return false;
  if (key.empty()) return true;
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, key.data(), static_cast<int>(key.size()), entry.data(),
                        static_cast<int>(entry.size())) == CSTR_EQUAL;
}

std::u16string_view BoundedView(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return {s, n};
}

// How a walk of a container's directory ended.
enum class DirectoryEnd {
  kWhole,    // at the end of the file, after the last block
  kCut,      // the end of the file cuts an entry or a block, or an entry leads beyond it
  kStopped,  // an entry that leads back, or a block too small to hold its header
  kVisited,  // the visit asked to stop
  kFailed,   // a read of the file failed
};

// Walks the directory entries of a container from h1 (base 0 and block =
// whole file): visit(entry, block offset, block header) for each entry whose
// block header can be read, until it answers true.
template <typename Visit>
DirectoryEnd WalkDirectory(QmdFile* f, DWORD h1, Visit visit) {
  const DWORD fileSize = f->fileSize;
  uint64_t e = h1;
  while (e < fileSize) {
    QmdContainerEntry entry{};
    const DWORD got = Qmd_Read(f, &entry, sizeof(entry), static_cast<DWORD>(e));
    if (got == QMD_READ_FAILED) return DirectoryEnd::kFailed;
    // An entry cut short by the end of the file leads to no block.
    if (got < sizeof(entry)) return DirectoryEnd::kCut;
    const DWORD c = entry.blockOffset;
    if (c >= fileSize) return DirectoryEnd::kCut;
    // Blocks follow their entries; anything else would revisit entries.
    if (c < e + QMD_ENTRY_SIZE) return DirectoryEnd::kStopped;
    QmdBlockHeader block{};
    if (!Qmd_ReadBytes(f, c, sizeof(block), &block)) return DirectoryEnd::kFailed;
    if (visit(entry, c, block)) return DirectoryEnd::kVisited;
    if (block.size < sizeof(QmdBlockHeader)) return DirectoryEnd::kStopped;
    e = uint64_t{c} + block.size;
  }
  return e == fileSize ? DirectoryEnd::kWhole : DirectoryEnd::kCut;
}

// What a file is: one constraint block, one node block of h1 bytes, or a
// container whose directory starts at h1; kBad when its header cannot be
// read or its directory does not start with an entry.
enum class FileShape { kConstraint, kSingle, kContainer, kBad };
FileShape ShapeOf(QmdFile* f, DWORD* h1) {
  // A constraint file of one model carries its tag at file offset 48.
  char tag[8] = {};
  if (Qmd_ReadBytes(f, 48, sizeof(tag), tag) && std::memcmp(tag, kConstraintTag, 8) == 0) return FileShape::kConstraint;
  QmdFileHeader header{};
  if (!Qmd_ReadBytes(f, 0, sizeof(header), &header)) return FileShape::kBad;
  *h1 = header.size;
  const DWORD fileSize = f->fileSize;
  if (*h1 == fileSize || (fileSize >= 5 && *h1 == fileSize - 5)) return FileShape::kSingle;
  DWORD firstWord = 0;
  return Qmd_ReadU32(f, *h1, &firstWord) && firstWord == 1 ? FileShape::kContainer : FileShape::kBad;
}

// Selects the block of the model `key`; base 0 and block = whole file on entry.
bool SelectModelBlock(QmdFile* f, LPCWSTR key, DWORD* base, DWORD* size) {
  const DWORD fileSize = f->fileSize;
  DWORD h1 = 0;
  switch (ShapeOf(f, &h1)) {
    case FileShape::kConstraint:
      *base = 0;
      *size = fileSize;
      return true;
    case FileShape::kSingle:
      *base = 0;
      *size = h1;
      return true;
    case FileShape::kBad: return false;
    case FileShape::kContainer: break;
  }

  *base = 0;
  *size = h1;  // the leading block, unless an entry matches
  std::u16string_view wanted = key ? BoundedView(key, 64) : std::u16string_view{};
  if (wanted.empty()) return true;

  bool whole = true;
  const DirectoryEnd end =
      WalkDirectory(f, h1, [&](const QmdContainerEntry& entry, DWORD c, const QmdBlockHeader& block) {
        if (!SameModelName(wanted, BoundedView(entry.modelName, 64))) return false;
        uint64_t b = c, s = block.size;
        if (block.tag == QMD_TAG_WRAPPED) {
          b += 8;
          s = s >= 8 ? s - 8 : 0;
        }
        // A model's block cut short by the end of the file could be read only
        // in part (its later nodes missing): the file is damaged, and the open
        // fails rather than serve the model without them.
        whole = b <= fileSize && s <= fileSize - b;
        if (whole) {
          *base = static_cast<DWORD>(b);
          *size = static_cast<DWORD>(s);
        }
        return true;
      });
  return end != DirectoryEnd::kFailed && whole;
}

}  // namespace

BOOL Qmd_DirectoryCutShort(QmdFile* file) {
  if (!file) return FALSE;
  // The directory lies outside any model's block: walked over the whole file.
  const DWORD base = file->base, blockSize = file->blockSize;
  file->base = 0;
  file->blockSize = file->fileSize;
  DWORD h1 = 0;
  const auto none = [](const QmdContainerEntry&, DWORD, const QmdBlockHeader&) { return false; };
  const bool cut =
      ShapeOf(file, &h1) == FileShape::kContainer && WalkDirectory(file, h1, none) == DirectoryEnd::kCut;
  file->base = base;
  file->blockSize = blockSize;
  return cut ? TRUE : FALSE;
}

namespace {

QmdFile* NewHandle(LPCWSTR path) {
  auto* f = new (std::nothrow) QmdFile{};
  if (!f) return nullptr;
  if (path) {
    size_t i = 0;
    for (; i + 1 < MAX_PATH && path[i]; ++i) f->path[i] = path[i];
    f->path[i] = 0;
  }
  return f;
}

QmdFile* FinishOpen(QmdFile* f, LPCWSTR key) {
  // Kept only whole, so that the same block can be selected again.
  size_t n = 0;
  while (key && n < std::size(f->modelKey) && key[n]) ++n;
  if (key && n < std::size(f->modelKey)) std::memcpy(f->modelKey, key, n * sizeof(WCHAR));
  f->base = 0;
  f->blockSize = f->fileSize;
  DWORD base = 0, size = 0;
  if (!SelectModelBlock(f, key, &base, &size)) {
    Qmd_Close(f);
    return nullptr;
  }
  f->base = base;
  f->blockSize = size;
  return f;
}

template <typename T>
BOOL ReadWhole(QmdFile* f, DWORD offset, T* destination) {
  return Qmd_ReadBytes(f, offset, sizeof(T), destination);
}

// A node name (at most 32 characters) with ASCII letters folded to lower
// case; false for a longer name, which no node bears.
bool FoldName(const char* name, size_t max, char (&out)[33]) {
  size_t n = 0;
  for (; n < max && name[n]; ++n) {
    if (n == 32) return false;
    const unsigned char c = static_cast<unsigned char>(name[n]);
    out[n] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  out[n] = 0;
  return true;
}

}  // namespace

// The names of the chain (folded) with their nodes in chain order, sorted by
// name; nodes of one name keep chain order, so the first of them is the node
// a walk of the chain finds first.  The chain's end bounds the offsets.
struct QmdNodeIndex {
  struct Entry {
    char name[33];
    DWORD offset;
  };
  std::vector<Entry> nodes;
  DWORD end = 0;
};

namespace {

// The chain of a block read once into an index.
template <typename Header>
const QmdNodeIndex* IndexOf(QmdFile* f) {
  QmdNodeIndex*& slot = f->nodes[sizeof(Header) == sizeof(QmdNodeHeader) ? 0 : 1];
  if (slot) return slot;
  auto* index = new (std::nothrow) QmdNodeIndex;
  if (!index) return nullptr;
  QmdFileHeader block{};
  Qmd_ReadBytes(f, 0, sizeof(block), &block);
  index->end = block.size;
  DWORD offset = 8;
  // Nodes may be chained in any order; a chain that comes back to a node
  // it has been to ends there.
  std::unordered_set<DWORD> seen;
  for (;;) {
    Header h{};
    if (!seen.insert(offset).second || !ReadWhole(f, offset, &h)) break;
    QmdNodeIndex::Entry e{};
    FoldName(h.name, sizeof(h.name), e.name);
    e.offset = offset;
    index->nodes.push_back(e);
    if (h.next == 0 || h.next >= index->end) break;
    offset = h.next;
  }
  std::stable_sort(index->nodes.begin(), index->nodes.end(),
                   [](const QmdNodeIndex::Entry& a, const QmdNodeIndex::Entry& b) { return strcmp(a.name, b.name) < 0; });
  slot = index;
  return index;
}

// Node-chain search shared by both node layouts.
template <typename Header>
DWORD FindInChain(QmdFile* f, LPCSTR name) {
  if (!f || !name) return 0;
  const QmdNodeIndex* index = IndexOf<Header>(f);
  if (!index) return 0;
  char folded[33];
  if (!FoldName(name, static_cast<size_t>(-1), folded)) return 0;
  const auto it = std::lower_bound(
      index->nodes.begin(), index->nodes.end(), folded,
      [](const QmdNodeIndex::Entry& e, const char* key) { return strcmp(e.name, key) < 0; });
  if (it == index->nodes.end() || strcmp(it->name, folded) != 0) return 0;
  return it->offset < index->end ? it->offset : 0;
}

// Items may be chained in any order; the chain is followed as written.  No
// list holds more items than fit in the block, so a chain that loops ends
// after that many steps.
DWORD WalkItemChain(QmdFile* f, DWORD first, DWORD count,
                    const std::function<bool(DWORD, DWORD, const QmdItem&)>& visit) {
  const DWORD fit = f ? f->blockSize / static_cast<DWORD>(sizeof(QmdItem)) : 0;
  const DWORD steps = count < fit ? count : fit;
  DWORD visited = 0;
  DWORD offset = first;
  for (DWORD i = 0; i < steps; ++i) {
    QmdItem item{};
    // Offset 0 is the block header: the list ends there.
    if (offset == 0 || !Qmd_ReadItem(f, offset, &item)) break;
    ++visited;
    if (!visit(i, offset, item)) break;
    offset = item.next;
  }
  return visited;
}

}  // namespace

QmdFile* Qmd_OpenWith(LPCWSTR path, LPCWSTR modelKey, QmdLoad load) {
  QmdFile* f = NewHandle(path);
  if (!f) return nullptr;
  f->file = qmd_io::Open(path);
  if (!f->file) {
    delete f;
    return nullptr;
  }
  // Without a known size no read could be bounded.
  if (!qmd_io::Size(f->file, &f->fileSize)) {
    Qmd_Close(f);
    return nullptr;
  }
  if (load == QmdLoad::kWholeFile && f->fileSize > 0) {
    // A view of the file costs neither a copy nor memory of its own.
    f->mapping = CreateFileMappingW(static_cast<HANDLE>(f->file), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (f->mapping) {
      f->image = static_cast<BYTE*>(MapViewOfFile(f->mapping, FILE_MAP_READ, 0, 0, 0));
      // The view holds the file as it is now: every read stays inside it.
      DWORD now = 0;
      if (f->image && qmd_io::Size(f->file, &now) && now == f->fileSize) return FinishOpen(f, modelKey);
      if (f->image) UnmapViewOfFile(f->image);
      f->image = nullptr;
      CloseHandle(f->mapping);
      f->mapping = nullptr;
    }
    f->image = static_cast<BYTE*>(std::calloc(f->fileSize, 1));
    if (f->image) {
      DWORD got = 0;
      while (got < f->fileSize) {
        int64_t n = qmd_io::ReadAt(f->file, got, f->image + got, f->fileSize - got);
        if (n <= 0) break;
        got += static_cast<DWORD>(n);
      }
      if (got != f->fileSize) {
        // Go on reading from the file.
        std::free(f->image);
        f->image = nullptr;
      }
    }
  }
  return FinishOpen(f, modelKey);
}

QmdFile* Qmd_Open(LPCWSTR path, int mode, LPCWSTR modelKey) {
  (void)mode;
  return Qmd_OpenWith(path, modelKey, QmdLoad::kWholeFile);
}

BOOL Qmd_SelectedModelFound(const QmdFile* file) {
  return file && (file->base != 0 || uint64_t{file->blockSize} + 5 >= file->fileSize);
}

QmdFile* Qmd_OpenFile(LPCWSTR path, LPCWSTR modelKey) { return Qmd_Open(path, 1, modelKey); }

QmdFile* Qmd_OpenImage(const void* data, size_t size, LPCWSTR modelKey) {
  if (size > 0xFFFFFFFEull || (size > 0 && !data)) return nullptr;
  QmdFile* f = NewHandle(nullptr);
  if (!f) return nullptr;
  f->fileSize = static_cast<DWORD>(size);
  f->image = static_cast<BYTE*>(std::malloc(size ? size : 1));
  if (!f->image) {
    delete f;
    return nullptr;
  }
  if (size) std::memcpy(f->image, data, size);
  return FinishOpen(f, modelKey);
}

void Qmd_Close(QmdFile* file) {
  if (!file) return;
  for (QmdNodeIndex* index : file->nodes) delete index;
  qmd_io::Close(file->file);
  if (file->mapping) {
    UnmapViewOfFile(file->image);
    CloseHandle(file->mapping);
  } else {
    std::free(file->image);
  }
  delete file;
}

DWORD Qmd_Read(QmdFile* file, void* destination, DWORD count, DWORD offset) {
  if (!file || (!destination && count)) return QMD_READ_FAILED;
  const uint64_t position = uint64_t{file->base} + offset;
  const uint64_t blockEnd = uint64_t{file->base} + file->blockSize;
  const uint64_t end = blockEnd < file->fileSize ? blockEnd : file->fileSize;
  if (position > 0xFFFFFFFFull || position >= end) return QMD_READ_FAILED;
  const uint64_t available = end - position;
  const DWORD n = count < available ? count : static_cast<DWORD>(available);
  if (file->image) {
    std::memcpy(destination, file->image + position, n);
    return n;
  }
  DWORD got = 0;
  auto* out = static_cast<BYTE*>(destination);
  while (got < n) {
    int64_t r = qmd_io::ReadAt(file->file, static_cast<DWORD>(position + got), out + got, n - got);
    if (r < 0) return QMD_READ_FAILED;
    if (r == 0) break;
    got += static_cast<DWORD>(r);
  }
  return got;
}

BOOL Qmd_ReadBytes(QmdFile* file, DWORD offset, DWORD count, void* destination) {
  if (count == 0) return Qmd_Read(file, destination, 0, offset) != QMD_READ_FAILED;
  // Read through a staging copy so that a short read leaves the destination
  // untouched.
  if (count <= 64) {
    BYTE tmp[64];
    if (Qmd_Read(file, tmp, count, offset) != count) return FALSE;
    std::memcpy(destination, tmp, count);
    return TRUE;
  }
  const uint64_t position = uint64_t{offset} + count;
  if (!file || position > file->blockSize) return FALSE;  // cannot lie inside the block
  return Qmd_Read(file, destination, count, offset) == count;
}

BOOL Qmd_ReadU32(QmdFile* file, DWORD offset, DWORD* destination) {
  return Qmd_ReadBytes(file, offset, 4, destination);
}

BOOL Qmd_ReadNodeHeader(QmdFile* file, DWORD nodeOffset, QmdNodeHeader* destination) {
  if (nodeOffset == 0) return FALSE;
  return ReadWhole(file, nodeOffset, destination);
}

BOOL Qmd_ReadOldNodeHeader(QmdFile* file, DWORD nodeOffset, QmdOldNodeHeader* destination) {
  if (nodeOffset == 0) return FALSE;
  return ReadWhole(file, nodeOffset, destination);
}

BOOL Qmd_ReadDescriptor(QmdFile* file, DWORD offset, QmdNodeDescriptor* destination) {
  return ReadWhole(file, offset, destination);
}

BOOL Qmd_ReadItem(QmdFile* file, DWORD offset, QmdItem* destination) { return ReadWhole(file, offset, destination); }
BOOL Qmd_ReadPaperSizeRecord(QmdFile* file, DWORD offset, QmdPaperSizeRecord* destination) {
  return ReadWhole(file, offset, destination);
}
BOOL Qmd_ReadOutPaperSizeRecord(QmdFile* file, DWORD offset, QmdOutPaperSizeRecord* destination) {
  return ReadWhole(file, offset, destination);
}
BOOL Qmd_ReadRecord156(QmdFile* file, DWORD offset, QmdRecord156* destination) {
  return ReadWhole(file, offset, destination);
}
BOOL Qmd_ReadOptionRecord(QmdFile* file, DWORD offset, QmdOptionRecord* destination) {
  return ReadWhole(file, offset, destination);
}
BOOL Qmd_ReadResolutionRecord(QmdFile* file, DWORD offset, QmdResolutionRecord* destination) {
  return ReadWhole(file, offset, destination);
}
BOOL Qmd_ReadTabPaperSizeRecord(QmdFile* file, DWORD offset, QmdTabPaperSizeRecord* destination) {
  return ReadWhole(file, offset, destination);
}

BOOL Qmd_ReadRange(QmdFile* file, DWORD offset, LONG out[3]) {
  QmdRangeRecord r{};
  if (!ReadWhole(file, offset, &r)) return FALSE;
  out[0] = r.maximum;
  out[1] = r.minimum;
  out[2] = r.defaultValue;
  return TRUE;
}

DWORD Qmd_FindNode(QmdFile* file, LPCSTR name) { return FindInChain<QmdNodeHeader>(file, name); }
DWORD Qmd_FindOldNode(QmdFile* file, LPCSTR name) { return FindInChain<QmdOldNodeHeader>(file, name); }

DWORD Qmd_WalkItems(QmdFile* file, DWORD nodeOffset,
                    const std::function<bool(DWORD, DWORD, const QmdItem&)>& visit) {
  QmdNodeHeader h{};
  QmdNodeDescriptor d{};
  if (!Qmd_ReadNodeHeader(file, nodeOffset, &h) || !Qmd_ReadDescriptor(file, nodeOffset + QMD_DESCRIPTOR_AT, &d))
    return 0;
  return WalkItemChain(file, h.firstItem, d.count, visit);
}

DWORD Qmd_WalkOldItems(QmdFile* file, DWORD nodeOffset,
                       const std::function<bool(DWORD, DWORD, const QmdItem&)>& visit) {
  QmdOldNodeHeader h{};
  QmdOldNodeDescriptor d{};
  if (!Qmd_ReadOldNodeHeader(file, nodeOffset, &h) ||
      !Qmd_ReadBytes(file, nodeOffset + sizeof(QmdOldNodeHeader), sizeof(d), &d))
    return 0;
  return WalkItemChain(file, h.firstItem, d.count, visit);
}

DWORD Qmd_WalkEntries(QmdFile* file, DWORD nodeOffset, const std::function<bool(DWORD, DWORD)>& visit) {
  QmdNodeDescriptor d{};
  if (nodeOffset == 0 || !Qmd_ReadDescriptor(file, nodeOffset + QMD_DESCRIPTOR_AT, &d)) return 0;
  DWORD visited = 0;
  for (DWORD i = 0; i < d.count; ++i) {
    DWORD entry = 0;
    // The slots lie in the block; the first that does not ends the table.
    const uint64_t slot = uint64_t{d.entryTable} + uint64_t{4} * i;
    if (slot > 0xFFFFFFFFull || !Qmd_ReadU32(file, static_cast<DWORD>(slot), &entry)) break;
    ++visited;
    if (!visit(i, entry)) break;
  }
  return visited;
}
