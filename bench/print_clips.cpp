// Clips and line ends in print: the pages whose cost comes from their clip
// (text outlines over stripes, saw-tooth clips crossing themselves at 40,
// 80 and 150 spikes) and the table of line caps and joins, printed through
// the sample driver to a file port.  Reports the job's bytes, the CPU time
// of a print and the process's peak memory; where ghostscript is on PATH,
// its PCL XL colour device prints the same documents in the same run, with
// the same counters (its CPU time and memory are the child's).  The
// driver's jobs are read back with the strict PCL XL reader (out of the
// timing): a job a printer would refuse stops the benchmark.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdfprint.h"
#include "pxl.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "windows.h"
#include "winspool.h"

extern char** environ;

namespace {

const char* const kDocs[] = {"textclip.pdf", "sawtooth40.pdf", "sawtooth80.pdf", "sawtooth150.pdf", "lineends.pdf",
                             "miters.pdf"};

std::string DocPath(const char* name) { return std::string(VX_DOCUMENTS_DIR) + "/" + name; }

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double PeakMiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

struct Counters {
  double bytes = 0, cpu = 0, peak = 0;
  int runs = 0;
  void Report(benchmark::State& state) const {
    state.counters["job_bytes"] = bytes;
    state.counters["cpu_ms"] = runs ? cpu / runs * 1000 : 0;
    state.counters["peak_MiB"] = peak;
  }
};

void BM_ClipPrintDriver(benchmark::State& state) {
  const char* doc = kDocs[state.range(0)];
  state.SetLabel(doc);
  static vx::test::SamplePrinters env;
  static std::string out;
  static bool ok = [] {
    char tmpl[] = "/tmp/vxbench-clips-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    out = std::string(tmpl) + "/job.prn";
    return env.Add(u"Bench Clips", vx::WindowsPath(out)) != nullptr;
  }();
  if (!ok) return state.SkipWithError("no sample printer");
  std::ifstream in(DocPath(doc), std::ios::binary);
  const std::vector<char> pdf((std::istreambuf_iterator<char>(in)), {});
  if (pdf.empty()) return state.SkipWithError("no sample document");
  std::ofstream("/proc/self/clear_refs") << "5";  // each document reports its own peak
  Counters c;
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    HDC dc = CreateDCW(nullptr, u"Bench Clips", nullptr, nullptr);
    if (!dc) return state.SkipWithError("cannot open the printer");
    const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf.data(), pdf.size(), u"bench");
    DeleteDC(dc);
    if (!r.ok) return state.SkipWithError(r.error.c_str());
    state.PauseTiming();
    if (!vx::tools::WaitForPrinterQueue(u"Bench Clips", 2000, 5))
      return state.SkipWithError("the job did not leave the queue");
    getrusage(RUSAGE_SELF, &after);
    c.cpu += CpuSeconds(after) - CpuSeconds(before);
    ++c.runs;
    // Every job is read as a printer reads it; one it would refuse is no result.
    size_t size = 0;
    if (const std::string refused = pxl::RefusalOf(out, &size); !refused.empty())
      return state.SkipWithError(("a printer refuses the job: " + refused).c_str());
    c.bytes = static_cast<double>(size);
    std::error_code ec;
    std::filesystem::remove(out, ec);
    state.ResumeTiming();
  }
  c.peak = PeakMiB();
  c.Report(state);
}

void BM_ClipPrintGhostscriptPxlColor(benchmark::State& state) {
  const char* doc = kDocs[state.range(0)];
  state.SetLabel(doc);
  std::string gs = "/usr/bin/gs";
  if (access(gs.c_str(), X_OK) != 0) return state.SkipWithError("ghostscript is not installed");
  char tmpl[] = "/tmp/vxbench-clips-gs-XXXXXX";
  if (!mkdtemp(tmpl)) return state.SkipWithError("no temporary folder");
  const std::string out = std::string(tmpl) + "/job.pxl";
  std::vector<std::string> args = {gs, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pxlcolor",
                                   "-sOutputFile=" + out, DocPath(doc)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Counters c;
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, gs.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
      return state.SkipWithError("ghostscript did not start");
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("ghostscript failed");
    state.PauseTiming();
    c.cpu += CpuSeconds(u);
    ++c.runs;
    c.peak = std::max(c.peak, static_cast<double>(u.ru_maxrss) / 1024.0);
    std::error_code ec;
    c.bytes = static_cast<double>(std::filesystem::file_size(out, ec));
    std::filesystem::remove(out, ec);
    state.ResumeTiming();
  }
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  c.Report(state);
}

BENCHMARK(BM_ClipPrintGhostscriptPxlColor)
    ->DenseRange(0, std::size(kDocs) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ClipPrintDriver)->DenseRange(0, std::size(kDocs) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
