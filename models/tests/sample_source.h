// Reading the sample series' source files in the model tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "qmdc/qmdc.h"

// A file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of a record's field `name`; empty when it has none.
inline std::string Field(const qmdc::Record& r, const char* name) {
  for (const qmdc::Field& f : r.fields)
    if (f.spec.name == name) return f.value.text;
  return {};
}
