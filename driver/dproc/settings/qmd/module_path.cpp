/*
 * Swaps the file name at the end of a module's own path for another one, leaving `path` untouched
 * on failure.
 */
#include "qmd/module_path.h"

#include <cstring>

bool Qmd_PathBesideModule(HMODULE module, const char16_t* fileName, char16_t* path, size_t capacity) {
  if (!fileName || !path || capacity == 0) return false;
  char16_t own[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(module, own, MAX_PATH);
  own[MAX_PATH - 1] = 0;
  if (n == 0) return false;
  size_t folder = 0;
  for (size_t i = 0; own[i]; ++i)
    if (own[i] == u'\\' || own[i] == u'/' || own[i] == u':') folder = i + 1;
  size_t nameLen = 0;
  while (fileName[nameLen]) ++nameLen;
  // For "C:\drv\a.dll" folder is 7, so "x.qmd" needs 7 + 5 + 1 = 13 units.
  if (folder + nameLen + 1 > capacity) return false;
  memcpy(path, own, folder * sizeof(char16_t));
  memcpy(path + folder, fileName, (nameLen + 1) * sizeof(char16_t));
  return true;
}
