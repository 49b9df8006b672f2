// Helpers shared by the model data loader's files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "features/vocabulary.h"
#include "qmd/qmd_file.h"

struct CmnDevCap;
struct ModelContext;

// Entries of a text block.
inline constexpr uint32_t kMessageSlots = 1000;

namespace md {

// Reads an item's ANSI key into `key` (capacity in bytes, terminator
// included); false when there is none, it cannot be read or it is longer.
bool ReadKey(QmdFile* file, const QmdItem& item, char* key, size_t capacity);
// Reads a UTF-16 text into a field of `capacity` units, cut to fit and always
// terminated; an empty or missing text leaves the field as it was.
bool ReadText(QmdFile* file, DWORD offset, char16_t* destination, size_t capacity);
// Copies an ANSI text into a field of `size` bytes, cut and zero-filled.
void CopyAnsi(char* field, size_t size, const char* text);
// A fixed-size name field as a terminated text (`out` holds size + 1).
void FixedName(const char* field, size_t size, char* out);
// The node's offset with its header and descriptor (a descriptor that cannot
// be read reads as empty), 0 when the node is missing.
DWORD FindNode(QmdFile* file, const char* node, QmdNodeHeader* header, QmdNodeDescriptor* descriptor);

// A built-in list of a context with its record size and capacity in records
// (terminator included).
struct ListRef {
  OptionRecord* list = nullptr;
  size_t recordSize = 0;
  size_t capacity = 0;
  explicit operator bool() const { return list && recordSize >= sizeof(OptionRecord) && capacity; }
};
ListRef List(ModelContext* ctx, BuiltinList id);
OptionRecord* At(const ListRef& ref, size_t index);

// Fills record `index` of a rebuilt list: size, keyword (cut to 31), value,
// flags 0x7F03 and the item's text.
void FillRebuilt(QmdFile* file, const ListRef& ref, size_t index, const char* keyword, int32_t value, DWORD textW);

// Steps of the loader in other files.
void LoadWatermarkFonts(QmdFile* file, ModelContext* ctx);
void LoadWatermarkPresets(QmdFile* file, ModelContext* ctx, const CmnDevCap* cap);
void LoadNupAlternates(ModelContext* ctx);
void LoadNupOrderTexts(ModelContext* ctx);
void LinkPerPageSubLists(ModelContext* ctx, const CmnDevCap* cap);
void CutImageCompression(ModelContext* ctx, const CmnDevCap* cap);
void LoadCopyProtectTables(QmdFile* file, ModelContext* ctx, const CmnDevCap* cap);
void LoadCopyProtectLists(QmdFile* file, ModelContext* ctx, const CmnDevCap* cap);
void LoadKeywordTableList(QmdFile* file, ModelContext* ctx, const char* node, const CmnDevCap* cap);
void LoadColorLists(QmdFile* file, ModelContext* ctx);
void LoadProfileIndexLists(QmdFile* file, ModelContext* ctx);
void LoadServiceSettings(QmdFile* file, ModelContext* ctx);

void DistributePerPageTexts(ModelContext* ctx);
void DistributeTabPaperTexts(ModelContext* ctx);
void DistributeOverlayTexts(ModelContext* ctx, int table);
void DistributeProfileTexts(ModelContext* ctx);
void DistributeFontSettingTexts(ModelContext* ctx);
void DistributeVersionCaption(ModelContext* ctx);
void DistributePresetTitles(ModelContext* ctx);
void DistributeMediaColumns(ModelContext* ctx, int table);

}  // namespace md
