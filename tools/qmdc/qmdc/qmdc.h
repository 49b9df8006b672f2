// The model compiler: a readable source form of one model series in, model
// database files out, and back again.
//
//   Source  Parse(text)          source text -> picture (throws Error)
//   Bytes   Compile(source)      picture -> file bytes (throws Error)
//   string  Dump(bytes, layout)  file bytes -> source text
//
// The source form is described in tools/qmdc/README.md.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qmdc/model.h"

namespace qmdc {

using Bytes = std::vector<uint8_t>;

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Source Parse(std::string_view text, std::string_view sourceName = "<source>");
Bytes Compile(const Source& source);
// Parse and compile in one step.
Bytes CompileText(std::string_view text, std::string_view sourceName = "<source>");

// The source text of a file.  The layout cannot always be told from the bytes
// (the command-list file uses the older node layout); LayoutOfFileName gives
// the layout of a file by its name.
std::string Dump(const Bytes& file, Layout layout);
Layout LayoutOfFileName(std::string_view fileName);

// The name of a layout in the source form, and back.
const char* LayoutName(Layout layout);

}  // namespace qmdc
