// pxldump JOB: prints every PJL line and every PCL XL operator of a job,
// one per line, so that two jobs can be compared with diff.  A malformed
// stream, or a job without one, ends the listing with
// "error at <offset>: <reason>" and exit code 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pxl.h"
#include "tool_io.h"

constexpr char kUsage[] = "usage: pxldump JOB\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> job;
  std::string why;
  if (!pxl::ReadFile(argv[1], job, size_t(1) << 30, &why)) {
    std::fprintf(stderr, "pxldump: cannot read %s: %s\n", argv[1], why.c_str());
    return 2;
  }
  std::string out;
  int rc = pxl::Dump(job, out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (!vx::tool::FlushStdout(&why)) {
    std::fprintf(stderr, "pxldump: cannot write the listing: %s\n", why.c_str());
    return 1;
  }
  if (rc) {
    size_t at = out.rfind("error at ");
    std::fprintf(stderr, "pxldump: %s: %s", argv[1], out.c_str() + at);
  }
  return rc;
}
