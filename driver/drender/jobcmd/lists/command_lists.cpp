// Loading the model's command lists: VORDEX_M.QMD beside the module (older
// 40-byte node headers) and the colour-setting sets of VORDEX_D.QMD.  Every
// count and offset read from the files is held to the block and to fixed
// limits before it sizes anything.
#include "command_lists.h"

#include <cstdlib>
#include <cstring>

#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "file_damage/file_damage.h"
#include "qmd/qmd_whole.h"
#include "../../pdev.h"
#include "text_blocks/text_block.h"
#include "windows.h"

namespace vx::render {

namespace {

constexpr DWORD kOldNodeHeader = 40;
constexpr DWORD kCmdEntrySize = 40;
constexpr DWORD kCmdItemSize = 44;
constexpr DWORD kKeyRecordSize = 64;

DWORD U32At(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

void CopyName(char (&to)[32], const uint8_t* from) {
  size_t n = 0;
  while (n < 31 && from[n]) ++n;
  std::memcpy(to, from, n);
  to[n] = 0;
}

// Path of a file in the folder of this module.
bool ModuleSibling(const char16_t* file, WCHAR (&path)[MAX_PATH + 16]) {
  WCHAR self[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(Module_GetInstance(), self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  DWORD cut = n;
  while (cut > 0 && self[cut - 1] != u'\\' && self[cut - 1] != u'/') --cut;
  if (cut == 0) return false;
  const size_t len = std::char_traits<char16_t>::length(file);
  std::memcpy(path, self, cut * sizeof(WCHAR));
  std::memcpy(path + cut, file, (len + 1) * sizeof(WCHAR));
  return true;
}

// The body of a node: entry count (held to `limit`) and the entry-offset table.
bool ReadNodeBody(QmdFile* file, DWORD node, DWORD* count, DWORD* table, DWORD limit) {
  uint8_t body[8];
  if (!Qmd_ReadBytes(file, node + kOldNodeHeader, 8, body)) return false;
  *count = U32At(body);
  *table = U32At(body + 4);
  if (*count > limit) *count = limit;
  return true;
}

void ReadItems(QmdFile* file, DWORD first, DWORD count, uint8_t* records, size_t recordSize, size_t valueSize) {
  DWORD at = first;
  for (DWORD k = 0; k < count; ++k) {
    uint8_t item[kCmdItemSize];
    if (!Qmd_ReadBytes(file, at, kCmdItemSize, item)) break;
    uint8_t* rec = records + k * recordSize;
    CopyName(*reinterpret_cast<char(*)[32]>(rec), item);
    // A length of 0 is an empty value; one beyond the field keeps what fits.
    const DWORD length = U32At(item + 32);
    const DWORD take = length == 0 ? 0 : (length < valueSize ? length : static_cast<DWORD>(valueSize)) - 1;
    if (take && !Qmd_ReadBytes(file, U32At(item + 36), take, rec + 32)) std::memset(rec + 32, 0, valueSize);
    rec[32 + take] = 0;
    // Texts end at their first NUL whatever the length said.
    at = U32At(item + 40);
  }
}

}  // namespace

JobCommandState* JobCmd_State(PDEV* pdev) {
  if (!pdev) return nullptr;
  if (!pdev->jobCommands) pdev->jobCommands = std::calloc(1, sizeof(JobCommandState));
  return static_cast<JobCommandState*>(pdev->jobCommands);
}

const JobCommandState* JobCmd_StateIfAny(const PDEV* pdev) {
  return pdev ? static_cast<const JobCommandState*>(pdev->jobCommands) : nullptr;
}

// The older 40-byte node chain of the command-list file, names without case.
DWORD Job_FindCommandNode(QmdFile* file, const char* name) { return Qmd_FindOldNode(file, name); }

void Job_LoadPjlEncryption(QmdFile* file) {
  ModelContext* ctx = Ctx_Current();
  const DWORD node = Job_FindCommandNode(file, "PJL_Encryption");
  if (!ctx || !node) return;
  DWORD count = 0, table = 0, entry = 0;
  if (!ReadNodeBody(file, node, &count, &table, kMaxCommandEntries) || count == 0) return;
  if (!Qmd_ReadU32(file, table, &entry)) return;
  uint8_t head[8];
  if (!Qmd_ReadBytes(file, entry, 8, head)) return;
  const DWORD records = U32At(head), at = U32At(head + 4);
  for (DWORD i = 0; i < records && i < kMaxCommandItems; ++i) {
    uint8_t rec[kKeyRecordSize];
    if (!Qmd_ReadBytes(file, at + kKeyRecordSize * i, kKeyRecordSize, rec)) break;
    char name[33] = {}, value[33] = {};
    std::memcpy(name, rec, 32);
    std::memcpy(value, rec + 32, 32);
    const LONG v = Qmd_AtoI(value);
    if (v <= 0) continue;
    if (DevCap_Equal(name, "EncKeyID")) ctx->renderEncKeyId = v;
    else if (DevCap_Equal(name, "ModelID")) ctx->renderEncModelId = v;
  }
}

JobCommandEntry* Job_ReadCommandList(QmdFile* file, const char* section, size_t recordSize) {
  const DWORD node = Job_FindCommandNode(file, section);
  DWORD count = 0, table = 0;
  if (!node || !ReadNodeBody(file, node, &count, &table, kMaxCommandEntries)) return nullptr;
  auto* list = static_cast<JobCommandEntry*>(std::calloc(size_t{count} + 1, sizeof(JobCommandEntry)));
  if (!list) return nullptr;
  const size_t valueSize = recordSize - 32;
  DWORD made = 0;
  for (DWORD i = 0; i < count; ++i) {
    DWORD entryAt = 0;
    uint8_t entry[kCmdEntrySize];
    if (!Qmd_ReadU32(file, table + 4 * i, &entryAt) || !Qmd_ReadBytes(file, entryAt, kCmdEntrySize, entry)) break;
    JobCommandEntry& e = list[made++];
    CopyName(e.szName, entry);
    DWORD items = U32At(entry + 32);
    if (items > kMaxCommandItems) items = kMaxCommandItems;
    auto* records = static_cast<uint8_t*>(std::calloc(size_t{items} + 1, recordSize));
    if (!records) continue;
    e.pRecords = records;
    ReadItems(file, U32At(entry + 36), items, records, recordSize, valueSize);
    if (!e.szName[0]) {  // an entry without a name would end the list early
      std::memcpy(e.szName, "?", 2);
    }
  }
  return list;
}

void Job_FreeCommandList(JobCommandEntry* list) {
  if (!list) return;
  for (JobCommandEntry* e = list; e->szName[0]; ++e) std::free(e->pRecords);
  std::free(list);
}

void Job_LoadCommandListsFromFile(PDEV* pdev, QmdFile* file) {
  JobCommandState* s = JobCmd_State(pdev);
  if (!s || !file) return;
  Job_FreeCommandList(s->beginPage);
  Job_FreeCommandList(s->startCommands);
  Job_FreeCommandList(s->endCommands);
  s->beginPage = Job_ReadCommandList(file, "BeginPage", sizeof(BeginPageOptionRecord));
  s->startCommands = Job_ReadCommandList(file, "PJL_StartCommand", sizeof(CommandRecord));
  s->endCommands = Job_ReadCommandList(file, "PJL_EndCommand", sizeof(CommandRecord));
  Job_LoadPjlEncryption(file);
}

void Job_LoadCommandListsFrom(PDEV* pdev, LPCWSTR path) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx) return;
  // A command file that is missing, or there but cannot be read whole, is
  // noted: a job without its commands is one the printer refuses.  A list
  // short of a record is no damage: the page goes out without that
  // attribute.
  QmdFound found = QmdFound::kWhole;
  QmdFile* file = Qmd_OpenWhole(path, ctx->instanceName, QmdShape::kOldNodes, &found);
  if (found == QmdFound::kMissing) Damage_Note(path, DamageKind::kMissing);
  if (!file) return;
  Job_LoadCommandListsFromFile(pdev, file);
  Qmd_Close(file);
}

void Job_LoadCommandLists(PDEV* pdev) {
  WCHAR path[MAX_PATH + 16];
  if (ModuleSibling(u"VORDEX_M.QMD", path)) Job_LoadCommandListsFrom(pdev, path);
}

// "ColorSettingCommand" of VORDEX_D.QMD uses the 52-byte node headers: the
// descriptor behind the header gives the record count and, at +8, the
// offset table; each record is a 40-byte {name, count, item offset} with
// 64-byte name/value items.
void Job_LoadColorSettingListFrom(PDEV* pdev, LPCWSTR path) {
  JobCommandState* s = JobCmd_State(pdev);
  ModelContext* ctx = Ctx_Current();
  if (!s || !ctx) return;
  // Read at every enable: a model file damaged since the model was loaded
  // stops the job here, by name.
  QmdFile* file = Qmd_OpenWhole(path, ctx->instanceName, QmdShape::kNodes, nullptr);
  if (!file) return;
  Job_FreeCommandList(s->colorSettings);
  s->colorSettings = nullptr;
  const DWORD node = Qmd_FindNode(file, "ColorSettingCommand");
  QmdNodeDescriptor d{};
  if (node && Qmd_ReadDescriptor(file, node + sizeof(QmdNodeHeader), &d)) {
    const DWORD count = d.count > kMaxCommandEntries ? kMaxCommandEntries : d.count;
    auto* list = static_cast<JobCommandEntry*>(std::calloc(size_t{count} + 1, sizeof(JobCommandEntry)));
    DWORD made = 0;
    for (DWORD i = 0; list && i < count; ++i) {
      DWORD at = 0;
      uint8_t rec[40];
      if (!Qmd_ReadU32(file, d.entryTable + 4 * i, &at) || !Qmd_ReadBytes(file, at, 40, rec)) break;
      JobCommandEntry& e = list[made++];
      CopyName(e.szName, rec);
      if (!e.szName[0]) std::memcpy(e.szName, "?", 2);
      DWORD n = U32At(rec + 32);
      if (n > kMaxCommandItems) n = kMaxCommandItems;
      auto* items = static_cast<ColorSettingRecord*>(std::calloc(size_t{n} + 1, sizeof(ColorSettingRecord)));
      if (!items) continue;
      e.pRecords = items;
      for (DWORD k = 0; k < n; ++k) {
        uint8_t item[64];
        if (!Qmd_ReadBytes(file, U32At(rec + 36) + 64 * k, 64, item)) break;
        CopyName(items[k].szName, item);
        CopyName(*reinterpret_cast<char(*)[32]>(items[k].szValue), item + 32);
        if (!items[k].szName[0]) break;
      }
    }
    s->colorSettings = list;
  }
  Qmd_Close(file);
}

void Job_LoadColorSettingList(PDEV* pdev) {
  WCHAR path[MAX_PATH + 16];
  if (ModuleSibling(u"VORDEX_D.QMD", path)) Job_LoadColorSettingListFrom(pdev, path);
}

void Job_FreeCommandLists(PDEV* pdev) {
  auto* s = pdev ? static_cast<JobCommandState*>(pdev->jobCommands) : nullptr;
  if (!s) return;
  Job_FreeCommandList(s->beginPage);
  Job_FreeCommandList(s->startCommands);
  Job_FreeCommandList(s->endCommands);
  Job_FreeCommandList(s->colorSettings);
  if (s->capture) {
    Cipher_Wipe(s->capture, s->captureCapacity);
    std::free(s->capture);
  }
  std::free(s);
  pdev->jobCommands = nullptr;
}

int32_t Job_PageCopiesOverride(const PDEV* pdev, uint16_t* copies) {
  const JobCommandState* s = JobCmd_StateIfAny(pdev);
  if (!s || !s->pageCopiesSet) return 0;
  if (copies) *copies = s->pageCopies;
  return 1;
}

int32_t Job_HeaderFailed(const PDEV* pdev) {
  const JobCommandState* s = JobCmd_StateIfAny(pdev);
  return s && s->headerFailed ? 1 : 0;
}

const BeginPageOptionRecord* Tpl_FindJobEntry(const char* name, PDEV* pdev) {
  const JobCommandState* s = JobCmd_StateIfAny(pdev);
  if (!s || !s->beginPage || !name) return nullptr;
  for (uint32_t i = 0; s->beginPage[i].szName[0]; ++i)
    if (std::strncmp(s->beginPage[i].szName, name, sizeof s->beginPage[i].szName) == 0)
      return static_cast<const BeginPageOptionRecord*>(s->beginPage[i].pRecords);
  return nullptr;
}

}  // namespace vx::render
