// What a test sets for the setup family's file queues (not Windows API).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "../winnt.h"

namespace vx {

// Windows paths of files that count as in use (SetupPromptReboot's scan).
void SetFilesInUse(std::vector<std::u16string> windows_paths);
// A copy to a target for which this answers nonzero fails with that error
// (ERROR_DISK_FULL, ...); an empty function removes it.
void SetFileCopyFault(std::function<DWORD(const std::u16string& target)> fault);
// The default queue callback's answers to a media request and to a copy
// error (FILEOP_ABORT, the user cancelling, unless set).
void SetDefaultQueueAnswers(UINT need_media, UINT copy_error);

}  // namespace vx
