// The lists of a model, checked in the model's block itself: a list node
// that is there holds only whole records with a keyword (and, for paper
// sizes and resolutions, a size above zero).  A loader takes a list only up
// to its first record that cannot be read, so a damaged node would otherwise
// load as a shorter list, or none, and a job would go out without paper or
// resolution.  A node that is not there is a feature the model leaves out,
// and a node without entries an empty list; only the paper sizes every page
// is described by, the output paper sizes and the media types must be there,
// and the paper sizes must hold one at least.
// (Without the other sources of the media-type lists the load itself stops
// later, as without its device options.)
#include "devcap/required_lists.h"

#include "devcap/devcap_internal.h"

namespace {

enum class Kind { kPaperSize, kOutPaperSize, kRecord156, kMediaType, kResolution, kOption };

struct RequiredList {
  const char* node;
  Kind kind;
  const char* what;
  bool needed;  // must be there
};

constexpr RequiredList kRequired[] = {
    {"PaperSize", Kind::kPaperSize, "paper sizes", true},
    {"OutPaperSize", Kind::kOutPaperSize, "output paper sizes", true},
    {"InTray", Kind::kRecord156, "paper sources", false},
    {"MediaType2", Kind::kMediaType, "media types", true},
    {"MediaWeight", Kind::kOption, "media weights", false},
    {"MediaColor", Kind::kOption, "media colours", false},
    {"MediaPrePunched", Kind::kOption, "pre-punched states", false},
    {"OutputTray", Kind::kOption, "output trays", false},
    {"Resolution", Kind::kResolution, "resolutions", false},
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

// Whether node `list` of the block has every one of its entries, or is
// left out where the model may leave it out.
bool ListWhole(QmdFile* file, const RequiredList& list) {
  const devcap::NodeInfo node = devcap::FindNode(file, list.node);
  if (!node.found) return !list.needed;
  if (!node.hasDescriptor) return false;
  // Every page is described by one of the paper sizes: a model without any
  // cannot print a page.
  if (list.kind == Kind::kPaperSize && node.descriptor.count == 0) return false;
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
