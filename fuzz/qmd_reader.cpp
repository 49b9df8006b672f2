// Arbitrary bytes as a model database file: open it for a model, check it
// whole, then find and read every node, item, entry, record and text the
// chain leads to.  Some
// inputs are read as the driver reads installed files: a view of the file
// mapped whole, or reads from the file.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "qmdc/qmdc.h"
#include "temp_folder.h"
#include "vx/paths.h"

namespace {

void ReadTexts(QmdFile* f, DWORD a, DWORD w) {
  CHAR text[64];
  WCHAR wide[64];
  if (Qmd_ReadTextA(f, a, text, sizeof(text))) {
    Qmd_FirstNumber(text);
    SHORT x = 0, y = 0;
    Qmd_ParseTwoNumbers(text, &x, &y);
  }
  Qmd_ReadTextW(f, w, wide, 64);
  Qmd_ReadStringA(f, a, text, sizeof(text));
  Qmd_ReadStringW(f, w, wide, 64);
}

void ReadNode(QmdFile* f, DWORD node) {
  QmdNodeHeader h{};
  if (!Qmd_ReadNodeHeader(f, node, &h)) return;
  CHAR name[33] = {};
  for (int i = 0; i < 32 && h.name[i]; ++i) name[i] = h.name[i];
  Qmd_FindNode(f, name);
  CHAR keyword[128];
  Qmd_GetNodeString(f, name, keyword, sizeof(keyword));
  LONG range[3];
  Qmd_ReadRange(f, node + QMD_INLINE_AT, range);
  Qmd_WalkItems(f, node, [&](DWORD index, DWORD, const QmdItem& item) {
    ReadTexts(f, item.key, item.textW);
    Qmd_ReadTextA(f, item.textA, keyword, sizeof(keyword));
    return index < 256;
  });
  Qmd_WalkEntries(f, node, [&](DWORD index, DWORD at) {
    QmdPaperSizeRecord paper{};
    QmdOutPaperSizeRecord out{};
    QmdRecord156 r156{};
    QmdOptionRecord option{};
    QmdResolutionRecord res{};
    QmdTabPaperSizeRecord tab{};
    if (Qmd_ReadPaperSizeRecord(f, at, &paper)) ReadTexts(f, paper.keyword, paper.display2);
    if (Qmd_ReadOutPaperSizeRecord(f, at, &out)) ReadTexts(f, out.keyword, out.display);
    if (Qmd_ReadRecord156(f, at, &r156)) ReadTexts(f, r156.keyword, r156.display);
    if (Qmd_ReadOptionRecord(f, at, &option)) ReadTexts(f, option.keyword, option.display);
    Qmd_ReadResolutionRecord(f, at, &res);
    Qmd_ReadTabPaperSizeRecord(f, at, &tab);
    return index < 256;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The model compiler's dump reads the same files (small ones: it compiles
  // every node it prints again to check it).
  if (size <= 8192) {
    try {
      qmdc::Dump(qmdc::Bytes(data, data + size), static_cast<qmdc::Layout>(size % 3));
    } catch (const qmdc::Error&) {
    }
  }
  static const char16_t* const kKeys[] = {u"", u"VX-C3020", u"VX-C4030", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020", u"\\x\\vx-c4030"};
  const char16_t* key = kKeys[size % std::size(kKeys)];
  QmdFile* f = nullptr;
  if (size % 3 == 0) {
    f = Qmd_OpenImage(data, size, key);
  } else {
    static const std::string path = Fuzz_TempFolder("vxfuzz-qmd") + "/model.qmd";
    static const std::u16string windowsPath = vx::WindowsPath(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    f = Qmd_OpenWith(windowsPath.c_str(), key, size % 3 == 1 ? QmdLoad::kWholeFile : QmdLoad::kFromFile);
  }
  if (!f) return 0;
  // The whole-file check of both node layouts.
  Qmd_BlockDamaged(f, QmdShape::kNodes);
  Qmd_BlockDamaged(f, QmdShape::kOldNodes);
  // Every node of the chain, the way the finder walks it.
  QmdFileHeader block{};
  Qmd_ReadBytes(f, 0, sizeof(block), &block);
  DWORD node = 8;
  for (int steps = 0; steps < 1024; ++steps) {
    QmdNodeHeader h{};
    if (!Qmd_ReadNodeHeader(f, node, &h)) break;
    ReadNode(f, node);
    if (h.next <= node || h.next >= block.size) break;
    node = h.next;
  }
  // The older layout of the command-list file over the same bytes.
  if (DWORD old = Qmd_FindOldNode(f, "Version")) {
    Qmd_WalkOldItems(f, old, [&](DWORD index, DWORD, const QmdItem& item) {
      ReadTexts(f, item.key, item.textW);
      return index < 256;
    });
  }
  BYTE buf[64];
  Qmd_Read(f, buf, sizeof(buf), f->blockSize > 32 ? f->blockSize - 32 : 0);
  Qmd_Close(f);
  return 0;
}
