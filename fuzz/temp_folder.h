// The scratch folder of a fuzz target (its system root, key files and
// documents): made once per process under /tmp and removed with all it holds
// when the process exits, so that replays and runs leave nothing behind.  A
// process has one such folder; later calls answer the first one.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct FuzzTempFolder {
  std::string path;
  bool made = false;
  FuzzTempFolder() = default;
  FuzzTempFolder(const FuzzTempFolder&) = delete;
  FuzzTempFolder& operator=(const FuzzTempFolder&) = delete;
  ~FuzzTempFolder() {
    if (!made) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// `prefix` names the folder ("vxfuzz-cipher" gives /tmp/vxfuzz-cipher-XXXXXX);
// with `systemRoot` the folder also becomes the process's system root.
inline const std::string& Fuzz_TempFolder(const char* prefix, bool systemRoot = false) {
  static FuzzTempFolder folder;
  if (folder.path.empty()) {
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    folder.made = mkdtemp(tmpl.data()) != nullptr;
    folder.path = folder.made ? tmpl : "/tmp";
    if (systemRoot) setenv("VX_SYSROOT", folder.path.c_str(), 1);
  }
  return folder.path;
}
