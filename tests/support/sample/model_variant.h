// A variant of the sample model for tests: the model source with a change
// of the test's, compiled and placed in a driver folder as the model file,
// the way SamplePrinters' `beforeInstall` places files.  Header only:
// include it where the model compiler's library is linked.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "qmdc/qmdc.h"
#include "vx/paths.h"

namespace vx::test {

// Reads the model source `source`, lets `change` edit it, compiles it and
// writes the result as VORDEX_D.QMD into `driverDir` (a Windows path).
// False when the source cannot be read, `change` fails, or the variant
// does not compile.
inline bool PlaceModelVariant(const std::string& source, const std::function<bool(std::string& text)>& change,
                              const std::u16string& driverDir) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!change(text)) return false;
  const qmdc::Bytes bytes = qmdc::CompileText(text, "VORDEX_D");
  if (bytes.empty()) return false;
  const std::string folder = vx::LinuxPath(driverDir);
  std::filesystem::create_directories(folder);
  std::ofstream out(folder + "/VORDEX_D.QMD", std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Turns the capability switch `key` on in every model of the model source
// `text`: each model's "FeatureSetting" table starts with it.
inline void EnableSwitchOnEveryModel(std::string& text, const std::string& key) {
  const std::string node = "node \"FeatureSetting\"\n    pairtable\n";
  const std::string pair = "      - pair key=\"" + key + "\" value=\"Enable\"\n";
  for (size_t at = text.find(node); at != std::string::npos; at = text.find(node, at + node.size() + pair.size()))
    text.insert(at + node.size(), pair);
}

}  // namespace vx::test
