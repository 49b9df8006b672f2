// The version-information lines of the Version page and dialog, and the
// single display-string reader other modules use for one text of a model.
#include <cstring>

#include "context/instances.h"
#include "context/model_context.h"
#include "libloaderapi.h"
#include "model_data/node_texts.h"
#include "model_data/version_texts.h"
#include "model_data/model_data_internal.h"
#include "qmd/qmd_whole.h"

void Qmd_LoadVersionInfoTexts(QmdFile* file) {
  if (!IsUITypeEnabled("OTHERTAB_ENABLE")) return;
  ModelContext* ctx = Ctx_Current();
  const DWORD offset = md::FindNode(file, "Dlg_VersionInfo", nullptr, nullptr);
  if (!offset || !ctx) return;
  static const char* const kKeys[3] = {"Copyright1", "Copyright2", "Copyright3"};
  Qmd_WalkItems(file, offset, [&](DWORD, DWORD, const QmdItem& item) {
    char key[128];
    if (!md::ReadKey(file, item, key, sizeof key)) return true;
    char16_t text[260] = {};
    md::ReadText(file, item.textW, text, std::size(text));
    // Only the first ten characters of the key count.
    for (int line = 0; line < 3; ++line) {
      if (strlen(key) < 10) break;
      char head[11];
      memcpy(head, key, 10);
      head[10] = 0;
      if (!Qmd_KeyEquals(head, kKeys[line])) continue;
      char16_t* field = ctx->versionTexts[line];
      // Clearing first also supplies the terminator, as the copy below writes none. An item with
      // an empty text therefore blanks its line.
      memset(field, 0, sizeof ctx->versionTexts[line]);
      for (size_t i = 0; i < 90 && text[i]; ++i) field[i] = text[i];
      break;
    }
    return true;
  });
}

int32_t SetDispStringSingle_Impl(HMODULE module, const char* node, const char* key, char16_t* out, int32_t,
                                 HANDLE printer) {
  // Comes first because the model name below is read from the current context. The selection is
  // not undone on return.
  Inst_SelectByPrinterHandle(printer);
  if (!node || !key || !out) return 0;
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(module, u"VORDEX_D.QMD", path, MAX_PATH)) return 0;
  char16_t model[64] = {};
  memcpy(model, Ctx_Current()->instanceName, sizeof model);
  model[63] = 0;
  QmdFile* file = Qmd_OpenWhole(path, model, QmdShape::kNodes, nullptr);
  if (!file) return 0;
  // An item found with an empty text still gives 1 and leaves `out` as it was, so callers should
  // initialise it.
  const int32_t found = Qmd_GetItemText(file, node, key, out, QMD_TEXT_MAX);
  Qmd_Close(file);
  return found;
}
