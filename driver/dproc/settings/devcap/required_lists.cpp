// The lists of a model the driver cannot do without, checked in the model's
// block itself: each node is there, holds entries, and every entry is a
// whole record with a keyword (and, for paper sizes and resolutions, a size
// above zero).  A loader takes a list only up to its first record that
// cannot be read, so a damaged node would otherwise load as a shorter list,
// or none, and a job would go out without paper or resolution.
#include "devcap/required_lists.h"

#include "devcap/devcap_internal.h"

namespace {

enum class Kind { kPaperSize, kOutPaperSize, kRecord156, kMediaType, kResolution, kOption };

struct RequiredList {
  const char* node;
  Kind kind;
  const char* what;
};

constexpr RequiredList kRequired[] = {
    {"PaperSize", Kind::kPaperSize, "paper sizes"},
    {"OutPaperSize", Kind::kOutPaperSize, "output paper sizes"},
    {"InTray", Kind::kRecord156, "paper sources"},
    {"MediaType2", Kind::kMediaType, "media types"},
    {"OutputTray", Kind::kOption, "output trays"},
    {"Resolution", Kind::kResolution, "resolutions"},
};

// Whether the entry at `at` is a whole record of `kind` with a keyword (and
// a size where the kind has one).
bool RecordUsable(QmdFile* file, Kind kind, DWORD at) {
  DWORD keyword = 0;
  bool sized = true;
  switch (kind) {
    case Kind::kPaperSize: {
      QmdPaperSizeRecord r{};
      if (!Qmd_ReadPaperSizeRecord(file, at, &r)) return false;
      keyword = r.keyword;
      sized = r.width > 0 && r.length > 0;
      break;
    }
    case Kind::kOutPaperSize: {
      QmdOutPaperSizeRecord r{};
      if (!Qmd_ReadOutPaperSizeRecord(file, at, &r)) return false;
      keyword = r.keyword;
      break;
    }
    case Kind::kRecord156: {
      QmdRecord156 r{};
      if (!Qmd_ReadRecord156(file, at, &r)) return false;
      keyword = r.keyword;
      break;
    }
    case Kind::kMediaType: {
      QmdMediaTypeRecord r{};
      if (!Qmd_ReadBytes(file, at, sizeof r, &r)) return false;
      keyword = r.keyword;
      break;
    }
    case Kind::kResolution: {
      QmdResolutionRecord r{};
      if (!Qmd_ReadResolutionRecord(file, at, &r)) return false;
      keyword = r.keyword;
      sized = r.values[0] > 0 && r.values[1] > 0;
      break;
    }
    case Kind::kOption: {
      QmdOptionRecord r{};
      if (!Qmd_ReadOptionRecord(file, at, &r)) return false;
      keyword = r.keyword;
      break;
    }
  }
  CHAR text[64] = {};
  return sized && keyword && Qmd_ReadTextA(file, keyword, text, sizeof text) && text[0];
}

// Whether node `list` of the block is there with every one of its entries.
bool ListWhole(QmdFile* file, const RequiredList& list) {
  const devcap::NodeInfo node = devcap::FindNode(file, list.node);
  if (!node.found || !node.hasDescriptor || node.descriptor.count == 0) return false;
  // Every slot the node counts lies in the block.
  if (devcap::EntryCount(file, node) != node.descriptor.count) return false;
  for (DWORD i = 0; i < node.descriptor.count; ++i) {
    DWORD at = 0;
    if (!devcap::EntryOffset(file, node, i, &at) || !RecordUsable(file, list.kind, at)) return false;
  }
  return true;
}

}  // namespace

const char* DevCap_DamagedList(QmdFile* file) {
  if (!file) return kRequired[0].what;
  for (const RequiredList& list : kRequired)
    if (!ListWhole(file, list)) return list.what;
  return nullptr;
}
