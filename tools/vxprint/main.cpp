// vxprint: prints PDF documents on a printer of the system root through GDI,
// page by page, as a PDF viewer prints.
//
//   vxprint --printer NAME DOC.pdf...
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pdfprint.h"
#include "vx/text.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vxprint --printer NAME DOC.pdf...\n");
  return 2;
}

// Documents larger than this are refused before reading.
constexpr std::streamoff kMaxDocument = std::streamoff(1) << 30;

}  // namespace

int main(int argc, char** argv) {
  std::string printer;
  std::vector<std::string> docs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--printer") == 0 && i + 1 < argc)
      printer = argv[++i];
    else if (std::strncmp(argv[i], "--", 2) == 0)
      return Usage();
    else
      docs.push_back(argv[i]);
  }
  if (printer.empty() || docs.empty()) return Usage();
  std::u16string name = vx::FromUtf8(printer);
  int failed = 0;
  for (const std::string& path : docs) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
      std::fprintf(stderr, "vxprint: %s: cannot open the file\n", path.c_str());
      ++failed;
      continue;
    }
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxDocument) {
      std::fprintf(stderr, "vxprint: %s: the file is too large\n", path.c_str());
      ++failed;
      continue;
    }
    std::vector<char> data(static_cast<size_t>(size));
    in.seekg(0);
    in.read(data.data(), size);
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    if (!dc) {
      std::fprintf(stderr, "vxprint: cannot open printer \"%s\" (error %u)\n", printer.c_str(), GetLastError());
      return 1;
    }
    std::string base = path.substr(path.find_last_of('/') + 1);
    vx::pdf::Result r = vx::pdf::PrintPdf(dc, data.data(), data.size(), vx::FromUtf8(base));
    DeleteDC(dc);
    if (r.ok) {
      std::printf("%s: %d page%s printed\n", path.c_str(), r.pages, r.pages == 1 ? "" : "s");
    } else {
      std::fprintf(stderr, "vxprint: %s: %s; nothing was printed\n", path.c_str(), r.error.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
