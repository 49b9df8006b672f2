// The resource compiler: reads a resource script (dialogs, string tables,
// bitmaps, icons, cursors and data files, with #define and #include of
// headers of ids) and writes the resource block a module carries.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vxrc {

struct Options {
  std::vector<std::string> includeDirs;
  std::vector<std::pair<std::string, std::string>> defines;  // name, value
};

struct Result {
  bool ok = false;
  std::vector<uint8_t> blob;
  std::vector<std::string> errors;        // "file:line: message"
  std::vector<std::string> dependencies;  // every file read
};

Result CompileFile(const std::string& path, const Options& options);
// `name` stands for the script's file in messages; relative files are looked
// for in `baseDir`.
Result CompileText(const std::string& text, const std::string& name, const std::string& baseDir,
                   const Options& options);

// C++ source that defines the block as the module's data symbols.
std::string EmbedAsCpp(const std::vector<uint8_t>& blob);

}  // namespace vxrc
