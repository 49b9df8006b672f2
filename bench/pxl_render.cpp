// Rendering a 20-page job (vector shapes, a pattern brush, images in every
// compression, text in a downloaded bitmap font), and listing it; reading
// back one path of many subpaths, as the driver writes for busy drawings;
// small jobs of large pages rendered by pxlrender as a whole process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "builder.h"
#include "pxl.h"
#include "render.h"
#include "samples.h"

extern char** environ;

namespace {

const std::vector<uint8_t>& Job() {
  static const std::vector<uint8_t> job = pxl::MixedJob(20);
  return job;
}

// Pages a second at the resolution given as the argument.
void BM_RenderTwentyPages(benchmark::State& state) {
  pxl::RenderOptions opt;
  opt.dpi = static_cast<int>(state.range(0));
  int64_t pages = 0;
  for (auto _ : state) {
    pxl::Renderer r(opt);
    pxl::Error err;
    bool ok = r.Render(Job(), [&](const pxl::Image& page, int) {
      benchmark::DoNotOptimize(page.pixels.data());
      ++pages;
      return true;
    }, err);
    if (!ok) state.SkipWithError(err.reason.c_str());
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTwentyPages)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_DumpTwentyPages(benchmark::State& state) {
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(pxl::Dump(Job(), out));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Job().size()));
}
BENCHMARK(BM_DumpTwentyPages)->Unit(benchmark::kMillisecond);

// One page whose one path holds `subpaths` small triangles (a cursor move and
// two lines each) spread over the page, filled at once (no outline).
std::vector<uint8_t> SubpathJob(int64_t subpaths) {
  pxl::Builder b;
  b.JobStart().Session(600).Page();
  b.Attr(pxl::attr::ColorSpace, pxl::UB(2)).Op(pxl::op::SetColorSpace);
  b.Attr(pxl::attr::RGBColor, pxl::Array(pxl::Type::UByte, {0, 0, 0})).Op(pxl::op::SetBrushSource);
  b.Attr(pxl::attr::NullPen, pxl::UB(0)).Op(pxl::op::SetPenSource);
  b.Op(pxl::op::NewPath);
  for (int64_t i = 0; i < subpaths; ++i) {
    const double x = 100 + static_cast<double>(i % 4800), y = 100 + static_cast<double>((i / 4800) % 6300);
    b.Attr(pxl::attr::Point, pxl::XY(pxl::Type::SInt16, x, y)).Op(pxl::op::SetCursor);
    b.Attr(pxl::attr::EndPoint, pxl::XY(pxl::Type::SInt16, x + 12, y)).Op(pxl::op::LinePath);
    b.Attr(pxl::attr::EndPoint, pxl::XY(pxl::Type::SInt16, x, y + 12)).Op(pxl::op::LinePath);
  }
  b.Op(pxl::op::PaintPath);
  b.EndPage().JobEnd();
  return b.bytes;
}

// Reading back grows with the subpaths, not with their square: compare the
// time per subpath of the two sizes.
void BM_ReadBackSubpaths(benchmark::State& state) {
  const std::vector<uint8_t> job = SubpathJob(state.range(0));
  // A low resolution, so that the page itself costs next to nothing.
  pxl::RenderOptions opt;
  opt.dpi = 10;
  for (auto _ : state) {
    pxl::Renderer r(opt);
    pxl::Error err;
    if (!r.Render(job, [](const pxl::Image& page, int) {
          benchmark::DoNotOptimize(page.pixels.data());
          return true;
        }, err))
      state.SkipWithError(err.reason.c_str());
  }
  state.counters["per subpath"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadBackSubpaths)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Small jobs of many large pages, rendered by pxlrender as a whole process
// as a user meets it: 20 pages of 186 x 186 inches, 100 of 100 x 100 inches
// (at 75 dpi), 1000 blank letter pages at 600 dpi.  Each is refused once it
// asks for more than a job may take; the time is the run's to its end.
std::vector<uint8_t> LargePagesJob(int pages, int inches) {
  pxl::Builder b;
  b.JobStart().Session(600);
  for (int i = 0; i < pages; ++i) {
    if (inches > 0)
      b.Attr(pxl::attr::Orientation, pxl::UB(0))
          .Attr(pxl::attr::CustomMediaSize, pxl::XY(pxl::Type::UInt16, inches, inches))
          .Attr(pxl::attr::CustomMediaSizeUnits, pxl::UB(0))
          .Op(pxl::op::BeginPage);
    else
      b.Page();
    b.EndPage();
  }
  b.JobEnd();
  return b.bytes;
}

void BM_RenderProcessSmallJobOfLargePages(benchmark::State& state) {
  struct Job {
    int pages, inches, dpi;
  } const jobs[] = {{20, 186, 75}, {100, 100, 75}, {1000, 0, 600}};
  const Job& j = jobs[state.range(0)];
  const std::string dir = std::filesystem::temp_directory_path() / ("bench_pxl_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string job = dir + "/job.pxl";
  const std::vector<uint8_t> bytes = LargePagesJob(j.pages, j.inches);
  std::ofstream(job, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    std::string dpi = std::to_string(j.dpi), prefix = dir + "/p";
    std::vector<std::string> args = {PXLRENDER_PROGRAM, "--dpi", dpi, job, prefix};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage u{};
    if (rc != 0 || wait4(pid, &status, 0, &u) != pid) {
      state.SkipWithError("pxlrender did not run");
      break;
    }
    cpu += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    peak = std::max(peak, static_cast<double>(u.ru_maxrss) / 1024.0);
  }
  state.counters["job_bytes"] = static_cast<double>(bytes.size());
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_MiB"] = peak;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RenderProcessSmallJobOfLargePages)->DenseRange(0, 2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
