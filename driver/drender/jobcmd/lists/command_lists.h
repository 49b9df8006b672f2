// The model's command lists in memory: the begin-page options and the
// start and end commands of VORDEX_M.QMD, and the colour-setting sets of
// VORDEX_D.QMD, with the job state that the header and its templates keep.
#pragma once
#include <cstddef>
#include <cstdint>

#include "qmd/qmd_file.h"

namespace vx::render {

struct PDEV;

// One feature of a list; a list ends with an entry whose name is empty.
struct JobCommandEntry {
  char szName[32];
  void* pRecords;  // records of the list's kind, ended by an empty name; null when not loaded
};
static_assert(sizeof(JobCommandEntry) == 40);

struct CommandRecord {
  char szName[32];
  char szText[1024];  // a command template
};
static_assert(sizeof(CommandRecord) == 1056);

struct BeginPageOptionRecord {
  char szName[32];
  char szValue[512];
};
static_assert(sizeof(BeginPageOptionRecord) == 544);

struct ColorSettingRecord {
  char szName[32];
  char szValue[32];  // name of a command record
};
static_assert(sizeof(ColorSettingRecord) == 64);

constexpr uint32_t kMaxCommandEntries = 512;
constexpr uint32_t kMaxCommandItems = 4096;

// What the PDEV holds for its job commands (one allocation, owned by the PDEV).
struct JobCommandState {
  JobCommandEntry* beginPage;
  JobCommandEntry* startCommands;
  JobCommandEntry* endCommands;
  JobCommandEntry* colorSettings;
  // Job state written by the header walk.
  int32_t pageCopiesSet;
  uint16_t pageCopies;
  int16_t customPaperIndex;
  int16_t interimIndex;
  int16_t interimCounter;
  int32_t headerFailed;
  const ColorSettingRecord* jobColorSettings;  // records of the job's colour-setting set, or null
  // While the header is assembled, commands collect here and leave at once.
  int32_t capturing;
  uint8_t* capture;
  size_t captureLength;
  size_t captureCapacity;
};

void Job_LoadCommandLists(PDEV* pdev);  // at enable: VORDEX_M.QMD lists onto the PDEV
void Job_FreeCommandLists(PDEV* pdev);  // at disable
// The colour-setting list of VORDEX_D.QMD ("ColorSettingCommand"), loaded
// by the settings intake at enable, after Job_LoadCommandLists.
void Job_LoadColorSettingList(PDEV* pdev);
// 1 and the copy count when the job header asked the device to collate
// (the page end then writes that count with EndPage), else 0.
int32_t Job_PageCopiesOverride(const PDEV* pdev, uint16_t* copies);
// 1 when the job header could not be written whole: a secret or an identity
// the device needs could not be sent.  Output of the job is then stopped.
int32_t Job_HeaderFailed(const PDEV* pdev);

// The state of the PDEV, created on first use; null only without memory.
JobCommandState* JobCmd_State(PDEV* pdev);
const JobCommandState* JobCmd_StateIfAny(const PDEV* pdev);

// The records of the "BeginPage" entry called `name` (case counts), or null.
const BeginPageOptionRecord* Tpl_FindJobEntry(const char* name, PDEV* pdev);

// Readers of the command-list file.
DWORD Job_FindCommandNode(QmdFile* file, const char* name);
void Job_LoadPjlEncryption(QmdFile* file);
// Loads the lists from one file (the module's own VORDEX_M.QMD normally).
void Job_LoadCommandListsFrom(PDEV* pdev, LPCWSTR path);
void Job_LoadCommandListsFromFile(PDEV* pdev, QmdFile* file);
void Job_LoadColorSettingListFrom(PDEV* pdev, LPCWSTR path);
// One list of a file; null when the node is missing or memory runs out.
JobCommandEntry* Job_ReadCommandList(QmdFile* file, const char* section, size_t recordSize);
void Job_FreeCommandList(JobCommandEntry* list);

}  // namespace vx::render
