// Model data the module's own dialogs and device queries read: the lists
// the colour dialogs offer, and the model database opened for the driver
// the calling module works for.
#include <cstring>

#include "colour_dialog/colour_controls.h"
#include "qmd/qmd_whole.h"
#include "context/model_context.h"
#include "dd_internal.h"
#include "model_data/model_data.h"
#include "sheet/sheet.h"
#include "text_blocks/text_block.h"

const OptionRecord* DD_ColorListOf(uint16_t control, const PageContext* page) {
  DD_BindCurrentDriver(nullptr);
  return ColorDlg_ListOf(control, page && Sheet_IsUICoreSheet(page));
}

// The name comes from the first sibling that tells it, else from the
// instance the calling export bound.
QmdFile* DD_OpenModelDataForCaller() {
  typedef LPWSTR(WINAPI * CopyNameFn)(LPWSTR, size_t);
  char16_t name[64] = {};
  for (const char16_t* sibling : {u"VORDEX_C.DLL", u"VORDEX_X.DLL", u"VORDEX_W.DLL"}) {
    HMODULE m = GetModuleHandleW(sibling);
    auto copy = m ? reinterpret_cast<CopyNameFn>(reinterpret_cast<void*>(GetProcAddress(m, "CopyDriverName")))
                  : nullptr;
    if (!copy) continue;
    name[0] = 0;
    copy(name, 64);
    name[63] = 0;
    if (name[0]) break;
  }
  // With no sibling loaded, the instance the export bound by its printer
  // names the driver.  The bound instance keeps its own name either way: it
  // is how the instance table finds it.
  const ModelContext* ctx = Ctx_Current();
  if (!name[0] && ctx && !Ctx_IsStatic(ctx)) std::memcpy(name, ctx->instanceName, sizeof name - sizeof name[0]);
  if (!name[0]) return nullptr;
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.QMD", path, MAX_PATH)) return nullptr;
  // A damaged file is noted and not read.
  return Qmd_OpenWhole(path, name, QmdShape::kNodes, nullptr);
}
