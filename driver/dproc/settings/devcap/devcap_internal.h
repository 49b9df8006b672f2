// Pieces shared by the capability loaders: bounded node access, text copies
// and the per-feature loaders that Load_CmnDevCap runs in order.
#pragma once
#include <cstring>

#include "context/ctx_heap.h"
#include "devcap/devcap_record.h"

namespace devcap {

// A node's header and descriptor; `found` is false when the node is missing.
struct NodeInfo {
  bool found = false;
  DWORD offset = 0;
  QmdNodeHeader header{};
  QmdNodeDescriptor descriptor{};
  bool hasDescriptor = false;
};
NodeInfo FindNode(QmdFile* file, const char* name);

// The node's entry slots that can be read: the offsets of its records, at
// most `count` of them, ending at the first slot that cannot be read.
DWORD EntryCount(QmdFile* file, const NodeInfo& node);
bool EntryOffset(QmdFile* file, const NodeInfo& node, DWORD index, DWORD* offset);

// A zero-filled array of count + 1 entries of `size` bytes, or null.
void* AllocList(DWORD count, size_t size);
// Puts `fresh` into `slot`, freeing what was there.
template <class T>
void ReplaceList(T*& slot, void* fresh) {
  T* old = slot;
  slot = static_cast<T*>(fresh);
  if (old && old != slot) CtxHeap_Free(old);
}
template <class T>
void FreeList(T*& slot) {
  CtxHeap_Free(slot);
  slot = nullptr;
}

// Texts at block offsets, cut to the field.  An unreadable text leaves the
// field empty.
void ReadKeyword(QmdFile* file, DWORD offset, char* field, size_t capacity);
void ReadDisplay(QmdFile* file, DWORD offset, WCHAR* field, size_t capacity);
// An inline ANSI field of the file record copied as a string (at most
// capacity - 1 characters, the rest of the field zero).
void CopyText(char* field, size_t capacity, const char* source, size_t sourceBytes);

template <size_t N>
void CopyText(char (&field)[N], const char* source, size_t sourceBytes) {
  CopyText(field, N, source, sourceBytes);
}

// ASCII case-insensitive test that `text` ends with `tail`.
bool EndsWith(const char* text, const char* tail);

// ---- Loaders, in the order Load_CmnDevCap runs them.
void LoadSizeRanges(QmdFile* file, CmnDevCap* cap);
void LoadNmeDensity(QmdFile* file, CmnDevCap* cap);
void LoadDevInfo(QmdFile* file, CmnDevCap* cap);
void LoadMachineInfo(QmdFile* file, CmnDevCap* cap);
void LoadPaperSizeFigure(QmdFile* file, CmnDevCap* cap);
void LoadPaperSize(QmdFile* file, CmnDevCap* cap);
void LoadOutPaperSize(QmdFile* file, CmnDevCap* cap);
void LoadMediaType2(QmdFile* file, CmnDevCap* cap);
void LoadInTray(QmdFile* file, CmnDevCap* cap);
void LoadAllInTray(QmdFile* file, TrayRecord* trays);
void LoadMediaTypeListTray(QmdFile* file, CmnDevCap* cap);
void LoadResolution(QmdFile* file, CmnDevCap* cap);
void LoadCountry(QmdFile* file, CmnDevCap* cap);
void LoadTabPaperPaperSize(QmdFile* file, CmnDevCap* cap);
void LoadCollate(QmdFile* file, CmnDevCap* cap);
void LoadCustomMediaType(QmdFile* file, CmnDevCap* cap);
void LoadSelectColor2(QmdFile* file, CmnDevCap* cap);

// Option-record family: node, list slot, entry kind size, marker.
enum class OptionList {
  OutputTray, MediaWeight, MediaColor, Combination, Folding, HolePunch, OutputOrder, PerPageListPrintType,
  MediaPrePunched, Staple, PerPageListStaple, OutputMethod, JobRetention, OvlForm_Location, Prof_Location,
  OHP_Interleave, PaperArrangement, DoubleSides, SelectColor, TwoColors,
};
void LoadOptionList(QmdFile* file, CmnDevCap* cap, OptionList which);
void LoadTwoColors(QmdFile* file, CmnDevCap* cap);

// Item family.
enum class CoverTray { Front, Back, SeparatePage, OHPInterleave, InsertFront, InsertBack, PerPageSource };
void LoadCoverTray(QmdFile* file, CmnDevCap* cap, CoverTray which, const TrayRecord* trays);
void LoadLevelList(QmdFile* file, CmnDevCap* cap, bool thinning);
void LoadBindingEdge(QmdFile* file, CmnDevCap* cap, const OptionRecord* builtin);
void LoadEasySetIcons(QmdFile* file, CmnDevCap* cap);

// Ranges.
enum class Range {
  Dnst_Density, ColAdj_Brightness, ColAdj_Contrast, Zoom, CPE_StartNumber, RoundOffCol_ThresholdVal,
  FoldPageFinish, TabPaperTextPosRange,
};
void LoadRange(QmdFile* file, CmnDevCap* cap, Range which);

}  // namespace devcap
