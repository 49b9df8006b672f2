// qmdc: compiles a model series source into a model database file, and dumps
// a model database file as source.
//
//   qmdc compile SOURCE OUTPUT
//   qmdc dump FILE [--layout nodes|old-nodes|constraints]
#include <cstdio>
#include <cstring>
#include <iostream>

#include "qmdc/qmdc.h"
#include "tool_io.h"

namespace {

// A model series source and a model database file are far below these.
constexpr size_t kMaxSource = 64u << 20;
constexpr size_t kMaxDatabase = 256u << 20;

bool ReadAll(const char* path, size_t max, std::string* out) {
  std::string error;
  if (vx::tool::ReadInputFile(path, max, out, &error)) return true;
  std::cerr << "qmdc: cannot read " << path << ": " << error << "\n";
  return false;
}

constexpr char kUsage[] =
    "usage: qmdc compile SOURCE OUTPUT\n"
    "       qmdc dump FILE [--layout nodes|old-nodes|constraints]\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return 0;
  }
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  try {
    if (command == "compile" && argc == 4) {
      std::string text;
      if (!ReadAll(argv[2], kMaxSource, &text)) return 1;
      qmdc::Bytes bytes = qmdc::CompileText(text, argv[2]);
      std::string error;
      if (!vx::tool::WriteOutputFile(argv[3], bytes.data(), bytes.size(), &error)) {
        std::cerr << "qmdc: cannot write " << argv[3] << ": " << error << "\n";
        return 1;
      }
      return 0;
    }
    if (command == "dump" && (argc == 3 || argc == 5)) {
      qmdc::Layout layout = qmdc::LayoutOfFileName(argv[2]);
      if (argc == 5) {
        if (std::string(argv[3]) != "--layout") return Usage();
        const std::string name = argv[4];
        if (name == "nodes") layout = qmdc::Layout::kNodes;
        else if (name == "old-nodes") layout = qmdc::Layout::kOldNodes;
        else if (name == "constraints") layout = qmdc::Layout::kConstraints;
        else return Usage();
      }
      std::string data;
      if (!ReadAll(argv[2], kMaxDatabase, &data)) return 1;
      qmdc::Bytes bytes(data.begin(), data.end());
      const std::string text = qmdc::Dump(bytes, layout);
      std::cout << text;
      if (std::string error; !vx::tool::FlushStdout(&error)) {
        std::cerr << "qmdc: cannot write the dump: " << error << "\n";
        return 1;
      }
      // Say so when the printed source would not give this file back.
      qmdc::Bytes again;
      try {
        again = qmdc::CompileText(text, "dump");
      } catch (const qmdc::Error&) {
      }
      if (again != bytes) std::cerr << "qmdc: note: this dump does not compile back to the same bytes\n";
      return 0;
    }
  } catch (const qmdc::Error& e) {
    std::cerr << "qmdc: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "qmdc: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
