// pxlrender [--dpi N] [--max-pages N] JOB PREFIX: renders each page of a
// PCL XL job to PREFIX-1.png, PREFIX-2.png, ... (75 dots per inch unless
// given).  What the renderer does not support is listed on standard error.
// A job of more than 1000 pages (or the --max-pages given), a page that
// asks for more drawing work than a page may take, or a job that asks for
// more than 8 such pages may take, is refused (exit 1); a refused job, or a
// picture that cannot be written (a full disk, the file-size limit), leaves
// no pictures: those of its pages before are removed.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render.h"

constexpr char kUsage[] = "usage: pxlrender [--dpi N] [--max-pages N] JOB PREFIX\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int dpi = 75;
  long maxPages = 1000;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--dpi" && i + 1 < argc) {
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (!end || *end || v < 1 || v > 2400) {
        std::fprintf(stderr, "pxlrender: --dpi takes a number from 1 to 2400\n");
        return 2;
      }
      dpi = static_cast<int>(v);
    } else if (a == "--max-pages" && i + 1 < argc) {
      char* end = nullptr;
      maxPages = std::strtol(argv[++i], &end, 10);
      if (!end || *end || maxPages < 1 || maxPages > 10000000) {
        std::fprintf(stderr, "pxlrender: --max-pages takes a number from 1 to 10000000\n");
        return 2;
      }
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // A picture grown past the file-size limit is a write that fails, as on
  // a full disk.
  signal(SIGXFSZ, SIG_IGN);
  std::vector<uint8_t> job;
  std::string why;
  if (!pxl::ReadFile(args[0], job, size_t(1) << 30, &why)) {
    std::fprintf(stderr, "pxlrender: cannot read %s: %s\n", args[0].c_str(), why.c_str());
    return 2;
  }
  pxl::RenderOptions opt;
  opt.dpi = dpi;
  opt.maxPages = static_cast<int>(maxPages);
  // However many pages it has, a job takes at most the drawing work of this
  // many pages at their bound: seconds at the default resolution.
  opt.maxJobWork = 8;
  // Clearing a pixel of a page, encoding it into the picture and writing it
  // costs about as much as 32 pixels of drawing: a job of many large pages
  // reaches the job's bound after seconds, not hours.
  opt.pagePixelWork = 32;
  pxl::Renderer r(opt);
  bool written = true;
  int pages = 0;
  std::vector<std::string> pictures;
  pxl::Error err;
  bool ok = r.Render(job, [&](const pxl::Image& page, int n) {
    std::string path = args[1] + "-" + std::to_string(n) + ".png";
    if (!vx::gdi::WritePng(page, path)) {
      std::fprintf(stderr, "pxlrender: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      written = false;
      return false;
    }
    std::printf("%s\n", path.c_str());
    pictures.push_back(path);
    ++pages;
    return true;
  }, err);
  for (const auto& n : r.notes()) std::fprintf(stderr, "pxlrender: not supported: %s\n", n.c_str());
  // A picture that could not be written stopped the rendering: that is the error.
  if (written && !ok) {
    std::fprintf(stderr, "pxlrender: %s: error at %zu: %s\n", args[0].c_str(), err.offset, err.reason.c_str());
    if (pages == maxPages) std::fprintf(stderr, "pxlrender: --max-pages N renders more pages\n");
  }
  if (!written || !ok) {
    // A printer prints nothing of a job it refuses, and a run that fails
    // leaves no part of its pictures.
    for (const std::string& p : pictures) std::remove(p.c_str());
    if (!pictures.empty())
      std::fprintf(stderr, "pxlrender: the %zu picture%s of the pages before were removed\n", pictures.size(),
                   pictures.size() == 1 ? "" : "s");
    return 1;
  }
  if (pages == 0) std::fprintf(stderr, "pxlrender: %s has no pages\n", args[0].c_str());
  return 0;
}
