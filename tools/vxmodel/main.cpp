// Shows, for each model named on the command line, what the driver's
// capability loader reads from a model database file (VORDEX_D.QMD).
//
//   vxmodel FILE MODEL [MODEL ...]
#include <cstdio>
#include <string>

#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "qmd/qmd_file.h"
#include "vx/paths.h"
#include "vx/text.h"

namespace {

// Every list entry starts with its header; most kinds follow it with the
// display text.  Lists end at the first entry with an empty keyword.
template <class Entry>
void PrintList(const char* title, const Entry* list) {
  if (!list) return;
  std::printf("  %s:\n", title);
  for (const Entry* e = list; e->h.szKeyword[0]; ++e)
    std::printf("    %-24.32s %s\n", e->h.szKeyword, vx::ToUtf8(vx::WView(e->szDisplay)).c_str());
}

void PrintModel(QmdFile* file, const std::string& model) {
  DevCapEnv env;
  env.isUITypeEnabled = IsUITypeEnabled;
  CmnDevCap* cap = Load_CmnDevCapEx(file, env);
  if (!cap) {
    std::printf("%s: the capability record could not be loaded\n", model.c_str());
    return;
  }
  std::printf("%s\n", model.c_str());
  if (cap->pPaperSize) {
    std::printf("  paper sizes:\n");
    for (const DevCapPaperSize* p = cap->pPaperSize; p->h.szKeyword[0]; ++p)
      std::printf("    %-24.32s %-28s %5.1f x %5.1f mm\n", p->h.szKeyword,
                  vx::ToUtf8(vx::WView(p->szDisplay)).c_str(), p->nPaperWidth / 10.0, p->nPaperLength / 10.0);
  }
  std::printf("  custom paper: width %d-%d, length %d-%d (0.1 mm)\n", cap->nUserPaperWidthMin,
              cap->nUserPaperWidthMax, cap->nUserPaperLengthMin, cap->nUserPaperLengthMax);
  PrintList("paper sources", cap->pInTray);
  PrintList("output trays", cap->pOutputTray);
  PrintList("media types", cap->pMediaType2);
  if (cap->pResolution) {
    std::printf("  resolutions:\n");
    for (const DevCapResolution* r = cap->pResolution; r->h.szKeyword[0]; ++r)
      std::printf("    %-24.32s %u x %u dpi\n", r->h.szKeyword, r->wResolutionX, r->wResolutionY);
  }
  PrintList("staple", cap->pStaple);
  PrintList("punch", cap->pHolePunch);
  PrintList("folding", cap->pFolding);
  PrintList("colour", cap->pSelectColor);
  std::printf("  zoom %d-%d %%, density %d-%d\n", cap->nZoomMin, cap->nZoomMax, cap->nDnst_DensityMin,
              cap->nDnst_DensityMax);
  Delete_CmnDevCap(cap);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vxmodel FILE MODEL [MODEL ...]\n");
    return 2;
  }
  std::u16string path = vx::WindowsPath(argv[1]);
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    std::u16string model = vx::FromUtf8(argv[i]);
    QmdFile* file = Qmd_OpenFile(path.c_str(), model.c_str());
    if (!file) {
      std::fprintf(stderr, "%s: cannot open for model %s\n", argv[1], argv[i]);
      ++failures;
      continue;
    }
    PrintModel(file, argv[i]);
    Qmd_Close(file);
  }
  return failures ? 1 : 0;
}
