/*
 * Builds the surroundings a popup needs and takes them down again: the constructor installs a
 * sample printer, selects its model, loads the template and image modules and sets up the sheet,
 * in that order because each step relies on those before. It returns at the first failure and sets
 * ready_ only at the end, so a test must check ready() first. The constraint engine is a plain
 * callback without an object, so its log and answers are static and shared by all sheets; only one
 * Sheet should live at a time.
 */
#include "quality_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "context/instances.h"
#include "context/model_context.h"
#include "locale_defaults/locale_defaults.h"
#include "model_load/model_load.h"
#include "page_framework/page_framework.h"
#include "qmdc/qmdc.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace quality_test {

std::map<WORD, unsigned> Sheet::answers_;

std::vector<int>& Sheet::Runs() {
  static std::vector<int> runs;
  return runs;
}

// Logs the control before looking up its answer, so Runs() shows refused runs too. An answer set
// by Refuse stays in force until it is changed or another Sheet is built.
unsigned WINAPI Sheet::Engine(int, HWND, HWND, WORD control, int, void*) {
  Runs().push_back(control);
  auto it = answers_.find(control);
  return it == answers_.end() ? kCstCompleted : it->second;
}

Sheet::Sheet(const SheetOptions& options) {
  Runs().clear();
  answers_.clear();
  vx::ui::ResetScript();
  std::function<void(const std::u16string&)> place;
  if (!options.variant.empty())
    place = [&](const std::u16string& dir) {
      const std::string folder = vx::LinuxPath(dir);
      std::filesystem::create_directories(folder);
      std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
          .write(reinterpret_cast<const char*>(options.variant.data()), std::streamsize(options.variant.size()));
    };
  env_ = std::make_unique<vx::test::SamplePrinters>(options.model, place);
  if (!env_->installed()) return;
  printer_ = env_->Add(u"Office");
  if (!printer_) return;
  vx::SetExecutableWindowsPath(env_->DriverDir() + u"\\VORDEX_U.EXE");
  Module_SetInstance(nullptr);
  ModelLoad_Install();
  if (Inst_CreateTable() != 1) return;
  if (Inst_SelectByPrinterHandle(printer_) != 1) return;
  templates_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_S.DLL").c_str());
  images_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_R.DLL").c_str());
  if (!templates_ || !images_) return;
  Module_SetDialogResModule(templates_);
  Module_SetImageResModule(images_);

  if (!sheet_.Init(printer_, options.otherHost)) return;
  Page_SetConstraintRunner(Engine);
  ready_ = true;
}

// The module handles may be null here, because the constructor can stop before loading them.
Sheet::~Sheet() {
  Page_SetConstraintRunner(nullptr);
  Module_SetDialogResModule(nullptr);
  Module_SetImageResModule(nullptr);
  if (images_) FreeLibrary(images_);
  if (templates_) FreeLibrary(templates_);
  Inst_DestroyTable();
  Ctx_SetCurrent(nullptr);
  vx::SetExecutableWindowsPath(u"");
  vx::ui::ResetScript();
}

INT_PTR Sheet::Run(int templateId, DLGPROC proc) {
  return DialogBoxParamW(templates_, MAKEINTRESOURCEW(templateId), nullptr, proc, reinterpret_cast<LPARAM>(&sheet_.context));
}

std::vector<uint8_t> SampleVariant(const std::string& after,
                                   const std::vector<std::pair<std::string, std::string>>& changes) {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  // Every change is searched for from this point, not from the previous replacement, and each
  // replaces one occurrence only.
  const size_t start = source.find(after);
  if (start == std::string::npos) return {};
  for (const auto& [from, to] : changes) {
    const size_t at = source.find(from, start);
    if (at == std::string::npos) return {};
    source.replace(at, from.size(), to);
  }
  return qmdc::CompileText(source);
}

bool Picture(HWND window, const std::string& name) {
  std::filesystem::create_directories("pictures");
  HBITMAP picture = vx::ui::PaintWindow(window);
  return picture && vx::gdi::WritePng(picture, "pictures/" + name + ".png");
}

std::u16string Text(HWND control) {
  WCHAR text[300] = {};
  GetWindowTextW(control, text, 300);
  return text;
}

}  // namespace quality_test
