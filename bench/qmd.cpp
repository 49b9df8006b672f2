// Opening the sample model database and walking its nodes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "constraint_data/constraint_data.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "vx/paths.h"

namespace {

// The sample files are built into the module folder beside bench/.
std::string SampleFile(const char* name) {
  // The environment variable wins over the folder worked out from the executable's path, and
  // nothing checks that the file exists.
  if (const char* dir = std::getenv("VX_MODULE_DIR")) return std::string(dir) + "/" + name;
  char exe[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  // readlink adds no terminator and answers -1 on failure, so the length comes from n, and a
  // failure gives an empty path.
  std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
  path = path.substr(0, path.rfind('/'));
  // Two cuts at the last slash drop the program name and then its folder: /b/bench/qmd gives
  // /b/bench, then /b, and so /b/modules/ plus the name.
  return path.substr(0, path.rfind('/')) + "/modules/" + name;
}

// A file that can't be opened gives an empty vector, because the stream iterator is then at its
// end from the start.
std::vector<uint8_t> ReadSample(const char* name) {
  std::ifstream in(SampleFile(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads every node of the selected block: header, descriptor, each item with
// its key, each entry with its keyword.  Answers the number of nodes.
int64_t WalkAllNodes(QmdFile* f) {
  QmdFileHeader block{};
  Qmd_ReadBytes(f, 0, sizeof(block), &block);
  int64_t nodes = 0;
  // The walk starts at offset 8 of the block and has no end condition of its own; it stops at an
  // unreadable header or at the check on h.next.
  for (DWORD node = 8;;) {
    QmdNodeHeader h{};
    if (!Qmd_ReadNodeHeader(f, node, &h)) break;
    ++nodes;
    CHAR text[128];
    Qmd_WalkItems(f, node, [&](DWORD, DWORD, const QmdItem& item) {
      Qmd_ReadTextA(f, item.key, text, sizeof(text));
      return true;
    });
    Qmd_WalkEntries(f, node, [&](DWORD, DWORD at) {
      DWORD keyword = 0;
      // An entry begins with a 32-bit offset to its keyword text, so the text is read only when
      // that offset could be.
      if (Qmd_ReadU32(f, at, &keyword)) Qmd_ReadTextA(f, keyword, text, sizeof(text));
      return true;
    });
    // Offsets must rise and stay inside the block, so a damaged chain can't loop. From node 8, a
    // next of 40 moves on, while 0, 8 or block.size ends the walk with node 8 already counted.
    if (h.next <= node || h.next >= block.size) break;
    node = h.next;
  }
  return nodes;
}

void BM_OpenSampleFromDisk(benchmark::State& state) {
  const std::u16string path = vx::WindowsPath(SampleFile("VORDEX_D.QMD"));
  for (auto _ : state) {
    QmdFile* f = Qmd_OpenFile(path.c_str(), u"VX-C4030");
    if (!f) {
      state.SkipWithError("the sample model is not built");
      break;
    }
    benchmark::DoNotOptimize(f->base);
    Qmd_Close(f);
  }
}
BENCHMARK(BM_OpenSampleFromDisk);

// The open every driver read takes: the file checked whole.
void BM_OpenSampleWhole(benchmark::State& state) {
  const std::u16string path = vx::WindowsPath(SampleFile("VORDEX_D.QMD"));
  for (auto _ : state) {
    QmdFile* f = Qmd_OpenWhole(path.c_str(), u"VX-C4030", QmdShape::kNodes, nullptr);
    if (!f) {
      state.SkipWithError("the sample model is not built");
      break;
    }
    benchmark::DoNotOptimize(f->base);
    Qmd_Close(f);
  }
}
BENCHMARK(BM_OpenSampleWhole);

void BM_WalkSampleNodes(benchmark::State& state) {
  // The image is declared before the handle is opened and outlives it, so the handle may point
  // into these bytes.
  const std::vector<uint8_t> image = ReadSample("VORDEX_D.QMD");
  QmdFile* f = Qmd_OpenImage(image.data(), image.size(), u"VX-C4030");
  if (!f) {
    state.SkipWithError("the sample model is not built");
    return;
  }
  int64_t nodes = 0;
  for (auto _ : state) nodes += WalkAllNodes(f);
  // The library expects the total over all iterations: 40 nodes walked 1000 times count as 40000.
  state.SetItemsProcessed(nodes);  // nodes a second
  Qmd_Close(f);
}
BENCHMARK(BM_WalkSampleNodes);

void BM_FindLastNode(benchmark::State& state) {
  const std::vector<uint8_t> image = ReadSample("VORDEX_D.QMD");
  QmdFile* f = Qmd_OpenImage(image.data(), image.size(), u"VX-C4030");
  if (!f) {
    state.SkipWithError("the sample model is not built");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Qmd_FindNode(f, "OutputTray"));
  Qmd_Close(f);
}
BENCHMARK(BM_FindLastNode);

void BM_LoadSampleConstraints(benchmark::State& state) {
  const std::vector<uint8_t> image = ReadSample("VORDEX_C.QMD");
  // The bytes are tested here, since the handle opened in the loop goes straight into the loader.
  if (image.empty()) {
    state.SkipWithError("the sample model is not built");
    return;
  }
  for (auto _ : state) {
    // Each pass starts from an empty structure and frees it again, so the time covers opening,
    // loading and freeing.
    ConstraintData rules{};
    Cst_LoadConstraintDataFromFile(Qmd_OpenImage(image.data(), image.size(), u"VX-C4030"), &rules);
    benchmark::DoNotOptimize(rules.records);
    Cst_FreeConstraintData(&rules);
  }
}
BENCHMARK(BM_LoadSampleConstraints);

}  // namespace

BENCHMARK_MAIN();
