// vxrc: compiles a resource script into a resource block, written as raw
// bytes or as C++ source that a module links.
//
//   vxrc [-I dir]... [-D name[=value]]... [--depfile file] -o out(.bin|.cpp) script.rc
#include <cstdio>
#include <cstring>
#include <iostream>

#include "rc.h"
#include "tool_io.h"

constexpr char kUsage[] = "usage: vxrc [-I dir] [-D name=value] [--depfile file] -o out.bin|out.cpp script.rc\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return 0;
  }
  vxrc::Options opt;
  std::string out, input, depfile;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The value may be glued to the flag or be the next argument: -Iinc yields inc, while -I inc
    // reads the argument after it and advances i. The lambda holds i by reference, so the loop
    // does not meet that argument again.
    auto value = [&](const std::string& flag) -> std::string {
      if (a.size() > flag.size()) return a.substr(flag.size());
      if (i + 1 >= argc) {
        std::cerr << "vxrc: " << flag << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a.rfind("-I", 0) == 0) {
      opt.includeDirs.push_back(value("-I"));
    } else if (a.rfind("-D", 0) == 0) {
      std::string d = value("-D");
      size_t eq = d.find('=');
      // A name without '=' gets the value 1, while -DX= gives an empty one. When '=' is missing,
      // eq is npos and substr(0, eq) takes the whole string.
      opt.defines.emplace_back(d.substr(0, eq), eq == std::string::npos ? "1" : d.substr(eq + 1));
    } else if (a == "-o") {
      out = value("-o");
    } else if (a == "--depfile") {
      depfile = value("--depfile");
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "vxrc: unknown option " << a << "\n";
      return 2;
    } else {
      input = a;
    }
  }
  if (input.empty() || out.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  vxrc::Result r = vxrc::CompileFile(input, opt);
  for (const auto& e : r.errors) std::cerr << e << "\n";
  if (!r.ok) return 1;
  // The suffix picks the format. The length test asks for at least one character before it, so an
  // output named just .cpp gets raw bytes.
  bool cpp = out.size() > 4 && out.compare(out.size() - 4, 4, ".cpp") == 0;
  std::string error;
  bool written = cpp ? vx::tool::WriteOutputFile(out, vxrc::EmbedAsCpp(r.blob), &error)
                     : vx::tool::WriteOutputFile(out, r.blob.data(), r.blob.size(), &error);
  if (!written) {
    std::cerr << "vxrc: cannot write " << out << ": " << error << "\n";
    return 1;
  }
  // Written once the output has succeeded, as a make rule that names the script first and then the
  // files it took in, one to a line and joined by backslashes.
  if (!depfile.empty()) {
    std::string deps = out + ":";
    for (const auto& dep : r.dependencies) deps += " \\\n  " + dep;
    deps += "\n";
    if (!vx::tool::WriteOutputFile(depfile, deps, &error)) {
      std::cerr << "vxrc: cannot write " << depfile << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}
