// Shows, for each model named on the command line, what the driver's
// capability loader reads from a model database file (VORDEX_D.QMD).
//
//   vxmodel FILE MODEL [MODEL ...]
#include <cstdio>
#include <cstring>
#include <string>

#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "devcap/required_lists.h"
#include "qmd/qmd_directory.h"
#include "qmd/qmd_file.h"
#include "tool_io.h"
#include "vx/text.h"

namespace {

// Model database files are far below this.
constexpr size_t kMaxDatabase = 256u << 20;

// Every list entry starts with its header; most kinds follow it with the
// display text.  Lists end at the first entry with an empty keyword.
template <class Entry>
void PrintList(const char* title, const Entry* list) {
  if (!list) return;
  std::printf("  %s:\n", title);
  for (const Entry* e = list; e->h.szKeyword[0]; ++e)
    std::printf("    %-24.32s %s\n", e->h.szKeyword, vx::ToUtf8(vx::WView(e->szDisplay)).c_str());
}

// Prints what the capability loader reads; false (with the reason in
// `error`) when the data is damaged: no record, or a list the driver cannot
// do without is missing or not whole.
bool PrintModel(QmdFile* file, const std::string& model, std::string* error) {
  DevCapEnv env;
  env.isUITypeEnabled = IsUITypeEnabled;
  CmnDevCap* cap = Load_CmnDevCapEx(file, env);
  if (!cap) {
    *error = "the capability record could not be loaded";
    return false;
  }
  // The driver refuses a model whose data fails this check.
  if (const char* damaged = DevCap_DamagedList(file)) {
    *error = std::string("the model data is damaged: its ") + damaged + " cannot be read whole";
    Delete_CmnDevCap(cap);
    return false;
  }
  std::printf("%s\n", model.c_str());
  std::printf("  paper sizes:\n");
  for (const DevCapPaperSize* p = cap->pPaperSize; p && p->h.szKeyword[0]; ++p)
    std::printf("    %-24.32s %-28s %5.1f x %5.1f mm\n", p->h.szKeyword, vx::ToUtf8(vx::WView(p->szDisplay)).c_str(),
                p->nPaperWidth / 10.0, p->nPaperLength / 10.0);
  std::printf("  custom paper: width %d-%d, length %d-%d (0.1 mm)\n", cap->nUserPaperWidthMin,
              cap->nUserPaperWidthMax, cap->nUserPaperLengthMin, cap->nUserPaperLengthMax);
  PrintList("paper sources", cap->pInTray);
  PrintList("output trays", cap->pOutputTray);
  PrintList("media types", cap->pMediaType2);
  // A model may leave its resolutions out, as it may its other lists.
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
  return true;
}

}  // namespace

constexpr char kUsage[] = "usage: vxmodel FILE MODEL [MODEL ...]\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string bytes, error;
  if (!vx::tool::ReadInputFile(argv[1], kMaxDatabase, &bytes, &error)) {
    std::fprintf(stderr, "vxmodel: cannot read %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    std::u16string model = vx::FromUtf8(argv[i]);
    QmdFile* file = Qmd_OpenImage(bytes.data(), bytes.size(), model.c_str());
    if (!file) {
      // The reader refuses a model's block cut short, where the file's
      // leading part opens.
      QmdFile* whole = model.empty() ? nullptr : Qmd_OpenImage(bytes.data(), bytes.size(), nullptr);
      if (!whole) {
        std::fprintf(stderr, "vxmodel: %s: not a model database file, or damaged\n", argv[1]);
        return 1;
      }
      Qmd_Close(whole);
      std::fprintf(stderr, "vxmodel: %s: model %s: the model's block is cut short by the end of the file, or damaged\n",
                   argv[1], argv[i]);
      ++failures;
      continue;
    }
    // A container answers a name its directory lacks with its leading block.
    if (model.empty())
      error = "no model name given";
    else if (!Qmd_SelectedModelFound(file))
      error = Qmd_DirectoryCutShort(file)
                  ? "the file is cut short inside its list of models, and the part left holds no such model"
                  : "the file holds no such model";
    else
      PrintModel(file, argv[i], &error);
    Qmd_Close(file);
    if (!error.empty()) {
      std::fprintf(stderr, "vxmodel: %s: model %s: %s\n", argv[1], argv[i], error.c_str());
      ++failures;
    }
  }
  if (!vx::tool::FlushStdout(&error)) {
    std::fprintf(stderr, "vxmodel: cannot write the output: %s\n", error.c_str());
    return 1;
  }
  return failures ? 1 : 0;
}
