// A print as a user meets it: `vxprint --out FILE DOC.pdf` as a whole
// process (start-up, the driver's modules, the page and the spooler's
// delivery of the job) against ghostscript's PCL XL colour device at 600 dpi
// on the same document, the two run in turn in one run.  Each iteration is
// one pair; per document it reports the median over the pairs of the CPU
// time (user + system) ratio, ours over the peer's, both medians of CPU
// seconds, both peak memories (the largest resident size of the process)
// and both job sizes.  The last entry sums the documents up: the median and
// the largest CPU ratio, and the largest ratio of peak memories.
//
// The driver is installed into a system root of the run's own by a first,
// untimed print.  Without ghostscript on PATH only our figures are given.
// VX_BENCH_VXPRINT names another vxprint to measure (say, one kept from an
// earlier build, its driver modules beside it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "peer.h"

extern char** environ;

namespace {

const char* const kDocs[] = {
    "latin.pdf",       "greek.pdf",     "cjk.pdf",        "vector.pdf",    "transparency.pdf", "images.pdf",
    "gradients.pdf",   "clips.pdf",     "shadings.pdf",   "headings.pdf",  "mixed20.pdf",      "lineends.pdf",
    "textclip.pdf",    "sawtooth40.pdf", "sawtooth80.pdf", "sawtooth150.pdf", "fonts4.pdf",     "titles.pdf",
    "photo.pdf",       "outlineclip.pdf", "shadepattern.pdf"};

// One finished child: CPU seconds, peak resident MiB, and the job's bytes.
struct Run {
  bool ok = false;
  double cpu = 0, peak = 0, bytes = 0;
};

// Runs `args` with `env` added to this process's environment, output to
// /dev/null; the job is the file `out`, removed afterwards.
Run Spawn(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& out) {
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> allEnv(env);
  for (char** e = environ; *e; ++e) allEnv.push_back(*e);
  for (auto& e : allEnv) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  Run r;
  if (rc != 0) return r;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return r;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  r.cpu = seconds(u.ru_utime) + seconds(u.ru_stime);
  r.peak = static_cast<double>(u.ru_maxrss) / 1024.0;
  std::error_code ec;
  r.bytes = static_cast<double>(std::filesystem::file_size(out, ec));
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !ec;
  std::filesystem::remove(out, ec);
  return r;
}

// The run's folder: a system root with the sample driver installed, and
// the place of the jobs.
struct Setup {
  std::string dir, root, gs, vxprint = VXPRINT_EXE;
  bool ok = false;
  Setup() {
    if (const char* other = std::getenv("VX_BENCH_VXPRINT")) vxprint = other;
    char tmpl[] = "/tmp/vxbench-process-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    root = dir + "/root";
    gs = vx::bench::Ghostscript();
    ok = Ours("latin.pdf").ok;  // installs the driver and its printer
  }
  ~Setup() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  Run Ours(const char* doc) {
    const std::string out = dir + "/ours.prn";
    return Spawn({vxprint, "--out", out, std::string(VX_DOCUMENTS_DIR) + "/" + doc}, {"VX_SYSROOT=" + root},
                 out);
  }
  Run Peer(const char* doc) {
    const std::string out = dir + "/peer.pxl";
    return Spawn({gs, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pxlcolor", "-r600", "-sOutputFile=" + out,
                  std::string(VX_DOCUMENTS_DIR) + "/" + doc},
                 {}, out);
  }
};

Setup& Shared() {
  static Setup s;
  return s;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Per document, the CPU ratio and the ratio of peak memories, for the summary.
std::map<std::string, std::pair<double, double>>& Ratios() {
  static std::map<std::string, std::pair<double, double>> ratios;
  return ratios;
}

void BM_PrintProcess(benchmark::State& state) {
  const char* doc = kDocs[state.range(0)];
  state.SetLabel(doc);
  Setup& s = Shared();
  if (!s.ok) return state.SkipWithError("vxprint cannot print into a system root of its own");
  std::vector<double> ours, peer, ratios;
  double peak = 0, peerPeak = 0, bytes = 0, peerBytes = 0;
  for (auto _ : state) {
    const Run a = s.Ours(doc);
    if (!a.ok) return state.SkipWithError("vxprint failed");
    ours.push_back(a.cpu);
    peak = std::max(peak, a.peak);
    bytes = a.bytes;
    if (s.gs.empty()) continue;
    const Run b = s.Peer(doc);
    if (!b.ok) return state.SkipWithError("ghostscript failed");
    peer.push_back(b.cpu);
    peerPeak = std::max(peerPeak, b.peak);
    peerBytes = b.bytes;
    if (b.cpu > 0) ratios.push_back(a.cpu / b.cpu);
  }
  state.counters["cpu_s"] = Median(ours);
  state.counters["peak_MiB"] = peak;
  state.counters["job_bytes"] = bytes;
  if (s.gs.empty()) return;
  state.counters["cpu_ratio"] = Median(ratios);
  state.counters["peer_cpu_s"] = Median(peer);
  state.counters["peer_peak_MiB"] = peerPeak;
  state.counters["peer_job_bytes"] = peerBytes;
  if (peerPeak > 0) Ratios()[doc] = {Median(ratios), peak / peerPeak};
}

void BM_PrintProcessSummary(benchmark::State& state) {
  std::vector<double> cpu;
  double worstCpu = 0, worstPeak = 0;
  for (auto _ : state) {
    cpu.clear();
    for (const auto& [doc, r] : Ratios()) {
      cpu.push_back(r.first);
      worstCpu = std::max(worstCpu, r.first);
      worstPeak = std::max(worstPeak, r.second);
    }
  }
  if (cpu.empty()) return state.SkipWithError("no document was measured against the peer");
  state.SetLabel("all documents");
  state.counters["median_cpu_ratio"] = Median(cpu);
  state.counters["max_cpu_ratio"] = worstCpu;
  state.counters["max_peak_ratio"] = worstPeak;
}

// Each iteration spawns two processes: the time that counts is the
// children's, taken from their own usage; five pairs a document.
BENCHMARK(BM_PrintProcess)
    ->DenseRange(0, std::size(kDocs) - 1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrintProcessSummary)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
