// Printing the sample documents: each PDF page drawn through GDI on a
// printer DC of the sample model, turned into PCL XL by the graphics module
// and sent by the spooler to a file port.  Reports pages a second, bytes a
// page, the job's bytes, the CPU seconds a print takes and the process's
// peak memory.  Every job is read back with the strict PCL XL reader (out
// of the timing): a job a printer would refuse stops the benchmark.  Where ghostscript is on PATH, the same documents go through
// its PCL XL colour device first in the same run (reported with the same
// counters; its CPU time and memory are the child's), and each document of
// the driver then also reports the peer's figures beside its own:
// cpu_ratio (ours over the peer's CPU time), peer_job_bytes and
// peer_peak_MiB.  The driver's peak memory is the whole printing process's
// (PDF library, GDI, spooler side and graphics module) while it prints
// that document.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <mupdf/fitz.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pdfprint.h"
#include "peer.h"
#include "pxl.h"
#include "records/devmode.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "windows.h"
#include "winspool.h"

extern char** environ;

namespace {

const char* const kDocs[] = {"latin.pdf",     "greek.pdf", "cjk.pdf",      "vector.pdf",   "transparency.pdf",
                             "images.pdf",    "clips.pdf", "shadings.pdf", "headings.pdf", "gradients.pdf",
                             "mixed20.pdf"};

// The peer's figures for one document: CPU seconds a run, job bytes, peak MiB.
struct PeerFigures {
  double cpu = 0, bytes = 0, peak = 0;
};
std::map<std::string, PeerFigures>& Peer() {
  static std::map<std::string, PeerFigures> figures;
  return figures;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string DocPath(const char* name) { return std::string(VX_DOCUMENTS_DIR) + "/" + name; }

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

int CountPages(const std::vector<char>& pdf) {
  volatile int n = 0;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return 0;
  fz_document* doc = nullptr;
  fz_stream* st = nullptr;
  fz_var(doc);
  fz_var(st);
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    st = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
    doc = fz_open_document_with_stream(ctx, "application/pdf", st);
    n = fz_count_pages(ctx, doc);
  }
  fz_always(ctx) {
    fz_drop_document(ctx, doc);
    fz_drop_stream(ctx, st);
  }
  fz_catch(ctx) { n = 0; }
  fz_drop_context(ctx);
  return n;
}

// The process's peak resident memory since the last reset (VmHWM), in MiB;
// the reset lets each document report its own peak.
// Freed memory goes back to the system first, so that what earlier
// documents left in the allocator does not count as this one's.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;  // kB
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// One file-port printer of the sample model for the whole program.
struct FilePrinter {
  vx::test::SamplePrinters env;
  std::u16string name = u"Bench File";
  std::string out;
  bool ok = false;
  FilePrinter() {
    char tmpl[] = "/tmp/vxbench-print-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    out = std::string(tmpl) + "/job.prn";
    ok = env.Add(name, vx::WindowsPath(out)) != nullptr;
  }
  ~FilePrinter() {
    std::error_code ec;
    if (!out.empty()) std::filesystem::remove_all(std::filesystem::path(out).parent_path(), ec);
  }
  bool WaitForQueue() { return vx::tools::WaitForPrinterQueue(name, 2000, 5); }

};

FilePrinter& Printer() {
  static FilePrinter p;
  return p;
}

void Report(benchmark::State& state, int pages, double bytes, double peakMiB, double cpuSeconds) {
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/page"] = pages ? bytes / pages : 0;
  state.counters["job_bytes"] = bytes;
  state.counters["peak_MiB"] = peakMiB;
  state.counters["cpu_s"] = cpuSeconds;
}

// Prints `pdf` on the file printer once an iteration (with `devmode`, or
// the printer's own settings) and reports pages, bytes, CPU time and peak
// memory; the wait for the queue and the file's size are left out of the
// timing (the CPU time counts the spooler's sending of the job, which runs
// in this process).
void PrintTimed(benchmark::State& state, FilePrinter& p, const std::vector<char>& pdf, const DEVMODEW* devmode) {
  int pages = 0;
  double bytes = 0;
  ResetPeak();
  const double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) {
    HDC dc = CreateDCW(nullptr, p.name.c_str(), nullptr, devmode);
    if (!dc) return state.SkipWithError("cannot open the printer");
    const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf.data(), pdf.size(), u"bench");
    DeleteDC(dc);
    if (!r.ok) return state.SkipWithError(r.error.c_str());
    pages = r.pages;
    state.PauseTiming();
    if (!p.WaitForQueue()) return state.SkipWithError("the job did not leave the queue");
    // Every job is read as a printer reads it; one it would refuse is no result.
    size_t size = 0;
    if (const std::string refused = pxl::RefusalOf(p.out, &size); !refused.empty())
      return state.SkipWithError(("a printer refuses the job: " + refused).c_str());
    bytes = static_cast<double>(size);
    std::error_code ec;
    std::filesystem::remove(p.out, ec);
    state.ResumeTiming();
  }
  const double cpu = state.iterations() ? (ProcessCpuSeconds() - cpuStart) / static_cast<double>(state.iterations()) : 0;
  Report(state, pages, bytes, PeakMiB(), cpu);
}

void BM_PrintDriver(benchmark::State& state) {
  const char* doc = kDocs[state.range(0)];
  state.SetLabel(doc);
  FilePrinter& p = Printer();
  if (!p.ok) return state.SkipWithError("no sample printer");
  const std::vector<char> pdf = ReadAll(DocPath(doc));
  if (pdf.empty()) return state.SkipWithError("no sample document");
  PrintTimed(state, p, pdf, nullptr);
  const auto peer = Peer().find(doc);
  if (peer == Peer().end() || peer->second.cpu <= 0) return;
  state.counters["cpu_ratio"] = state.counters["cpu_s"] / peer->second.cpu;
  state.counters["peer_job_bytes"] = peer->second.bytes;
  state.counters["peer_peak_MiB"] = peer->second.peak;
}

// The printer's DEVMODE with a page layout: 4 up, or a booklet (the
// driver records the job and imposes it at its end).  Empty on failure.
std::vector<BYTE> LayoutDevmode(const std::u16string& printer, bool booklet) {
  std::vector<BYTE> dm = vx::tools::PrinterDevmode(printer);
  OEMDEV* oem = dm.empty() ? nullptr : FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()));
  if (!oem) return {};
  if (booklet) {
    oem->nDuplex = 3;
  } else {
    oem->bNup = 1;
    oem->nNup = 2;
  }
  OEMDev_SetChecksum(oem);
  return dm;
}

// mixed20.pdf in a page layout: range 0 is 4 up, 1 a booklet.  Pages are
// the document's pages; bytes a page the job's bytes over them.  The peer
// has no such layouts and is not run here.
void BM_PrintDriverLayout(benchmark::State& state) {
  const bool booklet = state.range(0) == 1;
  state.SetLabel(booklet ? "mixed20.pdf booklet" : "mixed20.pdf 4 up");
  FilePrinter& p = Printer();
  if (!p.ok) return state.SkipWithError("no sample printer");
  const std::vector<char> pdf = ReadAll(DocPath("mixed20.pdf"));
  if (pdf.empty()) return state.SkipWithError("no sample document");
  std::vector<BYTE> dm = LayoutDevmode(p.name, booklet);
  if (dm.empty()) return state.SkipWithError("no printer settings");
  PrintTimed(state, p, pdf, reinterpret_cast<const DEVMODEW*>(dm.data()));
}

// Runs ghostscript's PCL XL colour device on one document; the child's peak
// memory in MiB, or a negative value when it failed.  `cpu` gets the
// child's CPU seconds.
double RunGhostscript(const std::string& gs, const std::string& pdf, const std::string& out, double* cpu) {
  std::vector<std::string> args = {gs, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pxlcolor",
                                   "-sOutputFile=" + out, pdf};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A spawned child starts from this process's memory, and the kernel counts
  // that into the child's peak: the peer runs first in the program, with the
  // peak reset, so what it reports is its own.
  ResetPeak();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, gs.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  *cpu = seconds(u.ru_utime) + seconds(u.ru_stime);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_PrintGhostscriptPxlColor(benchmark::State& state) {
  const char* doc = kDocs[state.range(0)];
  state.SetLabel(doc);
  const std::string gs = vx::bench::Ghostscript();
  if (gs.empty()) return state.SkipWithError("gs is not on PATH");
  const std::string pdfPath = DocPath(doc);
  const std::vector<char> pdf = ReadAll(pdfPath);
  const int pages = CountPages(pdf);
  if (!pages) return state.SkipWithError("no sample document");
  char tmpl[] = "/tmp/vxbench-gs-XXXXXX";
  if (!mkdtemp(tmpl)) return state.SkipWithError("no temporary folder");
  const std::string out = std::string(tmpl) + "/job.pxl";
  double bytes = 0, peak = 0, cpu = 0;
  for (auto _ : state) {
    double runCpu = 0;
    const double runPeak = RunGhostscript(gs, pdfPath, out, &runCpu);
    if (runPeak < 0) {
      peak = runPeak;
      break;
    }
    peak = std::max(peak, runPeak);
    cpu += runCpu;
    state.PauseTiming();
    std::error_code ec;
    bytes = static_cast<double>(std::filesystem::file_size(out, ec));
    std::filesystem::remove(out, ec);
    state.ResumeTiming();
  }
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  if (peak < 0) return state.SkipWithError("ghostscript failed");
  cpu /= static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  Report(state, pages, bytes, peak, cpu);
  Peer()[doc] = PeerFigures{cpu, bytes, peak};
}
// The peer runs as a child process: its rate is measured on the wall clock,
// as the driver's is.
BENCHMARK(BM_PrintGhostscriptPxlColor)->DenseRange(0, std::size(kDocs) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The driver prints after the peer (see RunGhostscript).
BENCHMARK(BM_PrintDriver)->DenseRange(0, std::size(kDocs) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintDriverLayout)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
