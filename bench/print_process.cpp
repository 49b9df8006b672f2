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
//
// Beside it, `vxprint --out FILE --check` as users meet it on a long
// report (VX_BENCH_CHECK_PAGES pages, 2000 unless given, of 40 lines of
// text in an embedded TrueType font each): the run without --check and
// with it, each a whole process, and what the check (the job read back and
// judged as a printer reads it) costs a page.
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
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "mini_pdf.h"
#include "peer.h"

extern char** environ;

namespace {

const char* const kDocs[] = {
    "latin.pdf",       "greek.pdf",     "cjk.pdf",        "vector.pdf",    "transparency.pdf", "images.pdf",
    "gradients.pdf",   "clips.pdf",     "shadings.pdf",   "headings.pdf",  "mixed20.pdf",      "lineends.pdf",
    "textclip.pdf",    "sawtooth40.pdf", "sawtooth80.pdf", "sawtooth150.pdf", "fonts4.pdf",     "titles.pdf",
    "photo.pdf",       "outlineclip.pdf", "shadepattern.pdf"};

// One finished child: CPU and wall-clock seconds, peak resident MiB, and
// the job's bytes.
struct Run {
  bool ok = false;
  double cpu = 0, wall = 0, peak = 0, bytes = 0;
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
  const auto start = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  Run r;
  if (rc != 0) return r;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  Run Ours(const char* doc) { return Print(std::string(VX_DOCUMENTS_DIR) + "/" + doc, false); }
  Run Print(const std::string& doc, bool check) {
    const std::string out = dir + "/ours.prn";
    std::vector<std::string> args = {vxprint, "--out", out, doc};
    if (check) args.insert(args.begin() + 3, "--check");
    return Spawn(args, {"VX_SYSROOT=" + root}, out);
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

// The long report, made once in the run's folder: its path, or empty.
const std::string& Report(int* pages) {
  static int count = 0;
  static const std::string path = [] {
    const char* given = std::getenv("VX_BENCH_CHECK_PAGES");
    count = given ? std::max(1, std::atoi(given)) : 2000;
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), {});
    if (font.empty() || !Shared().ok) return std::string();
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "",
        vx::test::PdfStream("/Length1 " + std::to_string(font.size()), font),
        "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 "
        "/Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 3 0 R >>",
        "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 /Widths [" +
            [] {
              std::string w;
              for (int c = 32; c <= 126; ++c) w += "600 ";
              return w;
            }() +
            "] /Encoding /WinAnsiEncoding /FontDescriptor 4 0 R >>"};
    const char* const words[] = {"the", "quarterly", "report", "lists", "each", "order", "by", "region", "and",
                                 "month", "with", "its", "totals", "carried", "over", "from", "the", "last", "page"};
    const size_t n = std::size(words);
    std::string kids;
    for (int p = 0; p < count; ++p) {
      std::string text = "BT /F1 10 Tf 12 TL 50 800 Td\n";
      for (int line = 0; line < 40; ++line) {
        text += "(";
        for (size_t w = 0; w < 9; ++w) text += std::string(words[(p + line + w) % n]) + " ";
        text += std::to_string(p + 1) + "." + std::to_string(line + 1) + ") '\n";
      }
      objects.push_back(vx::test::PdfStream("", text + "ET"));
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
                        "/Contents " + std::to_string(objects.size()) + " 0 R >>");
      kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    const std::string file = Shared().dir + "/report.pdf";
    std::ofstream(file, std::ios::binary) << vx::test::PdfOfObjects(objects);
    return file;
  }();
  *pages = count;
  return path;
}

// Per run, without --check (0) and with it (1), the median wall-clock
// seconds; the summary takes what the check adds a page from them.
double g_reportSeconds[2] = {0, 0};

void BM_CheckedPrint(benchmark::State& state) {
  const bool check = state.range(0) != 0;
  int pages = 0;
  const std::string& report = Report(&pages);
  state.SetLabel(check ? "--check" : "no --check");
  if (report.empty()) return state.SkipWithError("the report cannot be made (vxprint or the font is missing)");
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    const Run r = Shared().Print(report, check);
    if (!r.ok) return state.SkipWithError("vxprint failed");
    wall.push_back(r.wall);
    cpu.push_back(r.cpu);
  }
  g_reportSeconds[check] = Median(wall);
  state.counters["pages"] = pages;
  state.counters["wall_s"] = Median(wall);
  state.counters["cpu_s"] = Median(cpu);
  state.counters["ms_per_page"] = 1000 * Median(wall) / pages;
}

void BM_CheckedPrintSummary(benchmark::State& state) {
  int pages = 0;
  Report(&pages);
  for (auto _ : state) {
  }
  if (g_reportSeconds[0] <= 0 || g_reportSeconds[1] <= 0) return state.SkipWithError("the report was not printed");
  state.SetLabel("what --check adds");
  state.counters["check_ms_per_page"] = 1000 * (g_reportSeconds[1] - g_reportSeconds[0]) / pages;
}

// Each iteration spawns two processes: the time that counts is the
// children's, taken from their own usage; five pairs a document.
BENCHMARK(BM_PrintProcess)
    ->DenseRange(0, std::size(kDocs) - 1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrintProcessSummary)->Iterations(1);
// Each iteration prints the whole report: three runs each way.
BENCHMARK(BM_CheckedPrint)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_CheckedPrintSummary)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
