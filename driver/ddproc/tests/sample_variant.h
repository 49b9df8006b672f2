// Variants of the sample model for the dialog tests: the model source with a
// switch or an entry changed, compiled, and the printer installed with it.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "qmdc/qmdc.h"
#include "sample_printer.h"
#include "vx/paths.h"

namespace vx::test {

inline std::string ReadSource(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the first `from` after `anchor` with `to`; false when either is
// missing.
inline bool ReplaceAfter(std::string& source, const std::string& anchor, const std::string& from,
                         const std::string& to) {
  const size_t group = source.find(anchor);
  const size_t at = group == std::string::npos ? group : source.find(from, group);
  if (at == std::string::npos) return false;
  source.replace(at, from.size(), to);
  return true;
}

inline void WriteFile(const std::string& path, const qmdc::Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The sample printers of `model` with its device model data and, when given,
// its settings rules replaced.
inline std::unique_ptr<SamplePrinters> InstallVariant(const std::u16string& model, const qmdc::Bytes& device,
                                                      const qmdc::Bytes& constraints = {}) {
  return std::make_unique<SamplePrinters>(model, [&](const std::u16string& dir) {
    const std::string folder = vx::LinuxPath(dir);
    std::filesystem::create_directories(folder);
    WriteFile(folder + "/VORDEX_D.QMD", device);
    if (!constraints.empty()) WriteFile(folder + "/VORDEX_C.QMD", constraints);
  });
}

}  // namespace vx::test
