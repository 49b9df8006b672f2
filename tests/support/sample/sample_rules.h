// The sample series' rules with a test's own rules added to one model, for
// a sheet that must show what the pages do under a rule the sample lacks.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qmdc/qmdc.h"
#include "vx/paths.h"

namespace vx::test {

// Compiles the rule source `source` with `rules` put first in the
// constraints of model `model`, and writes it into the driver folder `dir`
// (a DocSheetSession's beforeInstall hook).
inline void WriteSampleRulesWith(const char* source, const std::u16string& dir, const std::string& model,
                                 const std::string& rules) {
  std::ifstream in(source);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  const std::string head = "model \"" + model + "\"\n  constraints version=\"1.1.0\"\n";
  const size_t at = all.find(head);
  ASSERT_NE(at, std::string::npos) << model;
  all.insert(at + head.size(), rules);
  const qmdc::Bytes qmd = qmdc::CompileText(all);
  ASSERT_FALSE(qmd.empty());
  const std::string folder = vx::LinuxPath(dir);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/VORDEX_C.QMD", std::ios::binary)
      .write(reinterpret_cast<const char*>(qmd.data()), std::streamsize(qmd.size()));
}

}  // namespace vx::test
