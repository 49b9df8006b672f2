// pxldump JOB: prints every PJL line and every PCL XL operator of a job,
// one per line, so that two jobs can be compared with diff.  A malformed
// stream ends the listing with "error at <offset>: <reason>" and exit code 1.
#include <cstdio>
#include <string>
#include <vector>

#include "pxl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pxldump JOB\n");
    return 2;
  }
  std::vector<uint8_t> job;
  if (!pxl::ReadFile(argv[1], job)) {
    std::fprintf(stderr, "pxldump: cannot read %s\n", argv[1]);
    return 2;
  }
  std::string out;
  int rc = pxl::Dump(job, out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (rc) {
    size_t at = out.rfind("error at ");
    std::fprintf(stderr, "pxldump: %s: %s", argv[1], out.c_str() + at);
  }
  return rc;
}
