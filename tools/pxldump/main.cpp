// pxldump JOB: prints every PJL line and every PCL XL operator of a job,
// one per line, so that two jobs can be compared with diff.  A malformed
// stream, or a job without one, ends the listing with
// "error at <offset>: <reason>" and exit code 1.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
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
  // A listing grown past the file-size limit is a write that fails, as on a
  // full disk.
  signal(SIGXFSZ, SIG_IGN);
  vx::tool::InputBytes job;
  std::string why;
  if (!vx::tool::ReadInputFile(argv[1], size_t(1) << 30, &job, &why)) {
    std::fprintf(stderr, "pxldump: cannot read %s: %s\n", argv[1], why.c_str());
    return 2;
  }
  // The listing goes out as it is made: it may be many times the job.
  bool written = true;
  std::string error;
  const int rc = pxl::Dump(
      std::span(reinterpret_cast<const uint8_t*>(job.data()), job.size()),
      [&](std::string_view piece) {
        written = std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
        return written;
      },
      &error);
  if (!written || !vx::tool::FlushStdout(&why)) {
    std::fprintf(stderr, "pxldump: cannot write the listing: %s\n", written ? why.c_str() : std::strerror(errno));
    return 1;
  }
  if (rc) std::fprintf(stderr, "pxldump: %s: %s\n", argv[1], error.c_str());
  return rc;
}
