// Loads a model's rule set from VORDEX_C.QMD.  Rule sets whose arrays do not
// lie in the model's block, or whose records claim more conditions, tokens or
// actions than the arrays hold, are refused: the empty rule set takes their
// place, so the constraint engine never reads past an array.  A block with
// nothing in it holds no rules and is no damage.
#include "constraint_data/constraint_data.h"

#include <cstring>

#include "file_damage/file_damage.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "windows.h"

namespace {

// The head every block starts with (its tag and size).
constexpr DWORD kBlockHead = 8;

// Fixed, zero-filled global memory; an empty array is a block of size 0,
// which is still a block.
void* AllocZeroed(uint64_t bytes) {
  if (bytes > 0x7FFFFFFFull) return nullptr;
  return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
}

void Release(void* p) {
  if (p) GlobalFree(p);
}

bool FitsBlock(const QmdFile* f, DWORD offset, LONG count, uint64_t entrySize) {
  if (count < 0) return false;
  if (count == 0) return true;
  return uint64_t{offset} + entrySize * static_cast<uint64_t>(count) <= f->blockSize;
}

bool ReadArray(QmdFile* f, DWORD offset, LONG count, DWORD entrySize, void* destination) {
  if (count == 0) return true;
  return Qmd_ReadBytes(f, offset, static_cast<DWORD>(count) * entrySize, destination);
}

}  // namespace

QmdFile* Cst_OpenConstraintFile(HMODULE module, LPCWSTR instanceName) {
  WCHAR path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  if (n == 0) return nullptr;
  path[MAX_PATH - 1] = 0;
  // Drive and folder of the module, then the file name.
  DWORD cut = 0;
  for (DWORD i = 0; i < MAX_PATH && path[i]; ++i)
    if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':') cut = i + 1;
  static const char16_t kName[] = u"VORDEX_C.QMD";
  if (cut + sizeof(kName) / sizeof(WCHAR) > MAX_PATH) return nullptr;
  std::memcpy(path + cut, kName, sizeof(kName));
  WCHAR key[64] = {};
  for (int i = 0; instanceName && i < 63 && instanceName[i]; ++i) key[i] = instanceName[i];
  return Qmd_OpenWhole(path, key, QmdShape::kConstraints, nullptr);
}

void Cst_LoadConstraintData(HMODULE module, LPCWSTR instanceName, ConstraintData* data) {
  if (!data) return;
  Cst_LoadConstraintDataFromFile(Cst_OpenConstraintFile(module, instanceName), data);
}

void Cst_LoadConstraintDataFrom(LPCWSTR path, LPCWSTR instanceName, ConstraintData* data) {
  if (!data) return;
  Cst_LoadConstraintDataFromFile(Qmd_OpenWhole(path, instanceName, QmdShape::kConstraints, nullptr), data);
}

void Cst_LoadConstraintDataFromFile(QmdFile* file, ConstraintData* data) {
  if (!data) {
    Qmd_Close(file);
    return;
  }
  // A block that holds nothing past its own head (the leading block, which
  // answers for the models the file has no rules of, is one) is the empty
  // rule set the file gives on purpose.
  if (!file || file->blockSize <= kBlockHead) {
    Qmd_Close(file);
    Cst_SetEmptyConstraintData(data);
    return;
  }
  ConstraintFileHeader header{};
  const bool headerRead = Qmd_ReadBytes(file, 0, sizeof(header), &header);
  const LONG n = header.recordCount;
  bool usable = headerRead && FitsBlock(file, header.recordOffset, n, sizeof(ConstraintDiskRecord)) &&
                FitsBlock(file, header.conditionOffset, header.conditionTotal, sizeof(ConstraintCondition)) &&
                FitsBlock(file, header.tokenOffset, header.tokenTotal, sizeof(ConstraintToken)) &&
                FitsBlock(file, header.actionOffset, header.actionTotal, sizeof(ConstraintAction));

  ConstraintDiskRecord* disk = nullptr;
  if (usable) {
    disk = static_cast<ConstraintDiskRecord*>(AllocZeroed(uint64_t{sizeof(ConstraintDiskRecord)} * n));
    data->header = header;
    data->records = static_cast<ConstraintRecord*>(AllocZeroed(uint64_t{sizeof(ConstraintRecord)} * n));
    data->conditions = static_cast<ConstraintCondition*>(
        AllocZeroed(uint64_t{sizeof(ConstraintCondition)} * static_cast<uint64_t>(header.conditionTotal)));
    data->tokens = static_cast<ConstraintToken*>(
        AllocZeroed(uint64_t{sizeof(ConstraintToken)} * static_cast<uint64_t>(header.tokenTotal)));
    data->actions = static_cast<ConstraintAction*>(
        AllocZeroed(uint64_t{sizeof(ConstraintAction)} * static_cast<uint64_t>(header.actionTotal)));
    usable = disk && data->records && data->conditions && data->tokens && data->actions &&
             ReadArray(file, header.recordOffset, n, sizeof(ConstraintDiskRecord), disk) &&
             ReadArray(file, header.conditionOffset, header.conditionTotal, sizeof(ConstraintCondition),
                       data->conditions) &&
             ReadArray(file, header.tokenOffset, header.tokenTotal, sizeof(ConstraintToken), data->tokens) &&
             ReadArray(file, header.actionOffset, header.actionTotal, sizeof(ConstraintAction), data->actions);
  }
  // A rule set that is there but cannot be read whole is said: the
  // driver goes on with the empty rule set.
  WCHAR path[MAX_PATH];
  std::memcpy(path, file->path, sizeof path);
  if (!usable) Damage_Note(path, DamageKind::kRules);
  Qmd_Close(file);

  if (usable) {
    // The records own consecutive slices of the three arrays; every slice
    // must lie inside its array.
    uint64_t c = 0, t = 0, a = 0;
    for (LONG i = 0; i < n && usable; ++i) {
      const ConstraintDiskRecord& d = disk[i];
      ConstraintRecord& r = data->records[i];
      if (d.tokenCount < 0 || c + d.conditionCount > static_cast<uint64_t>(header.conditionTotal) ||
          t + static_cast<uint64_t>(d.tokenCount) > static_cast<uint64_t>(header.tokenTotal) ||
          a + d.actionCount > static_cast<uint64_t>(header.actionTotal)) {
        usable = false;
        Damage_Note(path, DamageKind::kRules);
        break;
      }
      r.recordType = d.recordType;
      r.conditionCount = d.conditionCount;
      r.tokenCount = d.tokenCount;
      r.target = d.target;
      r.alternative = d.alternative;
      r.actionCount = d.actionCount;
      r.conditions = data->conditions + c;
      r.tokens = data->tokens + t;
      r.actions = data->actions + a;
      c += d.conditionCount;
      t += static_cast<uint64_t>(d.tokenCount);
      a += d.actionCount;
    }
  }
  Release(disk);
  if (!usable) Cst_SetEmptyConstraintData(data);
}

void Cst_FreeConstraintData(ConstraintData* data) {
  if (!data) return;
  Release(data->records);
  data->records = nullptr;
  Release(data->conditions);
  data->conditions = nullptr;
  Release(data->tokens);
  data->tokens = nullptr;
  Release(data->actions);
  data->actions = nullptr;
  std::memset(&data->header, 0, sizeof(data->header));
}

void Cst_SetEmptyConstraintData(ConstraintData* data) {
  if (!data) return;
  Cst_FreeConstraintData(data);
  data->records = static_cast<ConstraintRecord*>(AllocZeroed(sizeof(ConstraintRecord)));
  data->conditions = static_cast<ConstraintCondition*>(AllocZeroed(sizeof(ConstraintCondition)));
  data->tokens = static_cast<ConstraintToken*>(AllocZeroed(sizeof(ConstraintToken)));
  data->actions = static_cast<ConstraintAction*>(AllocZeroed(sizeof(ConstraintAction)));
  if (!data->records || !data->conditions || !data->tokens || !data->actions) {
    Cst_FreeConstraintData(data);
    return;
  }
  data->records->conditions = data->conditions;
  data->records->tokens = data->tokens;
  data->records->actions = data->actions;
}
