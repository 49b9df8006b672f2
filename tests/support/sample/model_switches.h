// A sample model's feature switches as its source gives them, for tests
// whose expectations follow what each model switches.  Header only: include
// it where the model compiler is linked.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "qmdc/qmdc.h"

namespace vx::test {

// The value that the model block `model` gives its feature switch `key` in
// its first "FeatureSetting" node (the one the driver reads); empty when it
// gives none.
inline std::string FeatureValue(const qmdc::Block& model, const std::string& key) {
  for (const qmdc::Node& n : model.nodes) {
    if (n.name != "FeatureSetting") continue;
    for (const qmdc::Record& table : n.entries)
      for (const qmdc::Record& pair : table.children) {
        std::string k, v;
        for (const qmdc::Field& f : pair.fields) {
          if (f.spec.name == "key") k = f.value.text;
          if (f.spec.name == "value") v = f.value.text;
        }
        if (k == key) return v;
      }
    break;
  }
  return {};
}

// The same for the model named `model` in the model source file `path`.
inline std::string FeatureValue(const std::string& path, const std::u16string& model, const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const qmdc::Source source = qmdc::Parse(text.str(), path);
  for (const qmdc::Block& b : source.models)
    if (std::u16string(b.model.begin(), b.model.end()) == model) return FeatureValue(b, key);
  return {};
}

}  // namespace vx::test
