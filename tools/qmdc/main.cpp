// qmdc: compiles a model series source into a model database file, and dumps
// a model database file as source.
//
//   qmdc compile SOURCE OUTPUT
//   qmdc dump FILE [--layout nodes|old-nodes|constraints]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "qmdc/qmdc.h"

namespace {

bool ReadAll(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int Usage() {
  std::cerr << "usage: qmdc compile SOURCE OUTPUT\n"
               "       qmdc dump FILE [--layout nodes|old-nodes|constraints]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  try {
    if (command == "compile" && argc == 4) {
      std::string text;
      if (!ReadAll(argv[2], &text)) {
        std::cerr << "qmdc: cannot read " << argv[2] << "\n";
        return 1;
      }
      qmdc::Bytes bytes = qmdc::CompileText(text, argv[2]);
      std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::cerr << "qmdc: cannot write " << argv[3] << "\n";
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
      if (!ReadAll(argv[2], &data)) {
        std::cerr << "qmdc: cannot read " << argv[2] << "\n";
        return 1;
      }
      qmdc::Bytes bytes(data.begin(), data.end());
      const std::string text = qmdc::Dump(bytes, layout);
      std::cout << text;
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
  }
  return Usage();
}
