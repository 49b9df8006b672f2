// Arbitrary bytes as a command template of the job header and as the job
// state its values come from: the text is unescaped and expanded for the job's
// own paper, every registered custom paper and every interim control, with
// the interim form, the registered papers and the head of the settings taken
// from the input; then every command of the sample model's header is
// expanded against those settings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "cipher/cipher.h"
#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "jobcmd/lists/command_lists.h"
#include "jobcmd/templates.h"
#include "model_data/model_data.h"
#include "pdev.h"
#include "qmd/qmd_file.h"
#include "qmdc/qmdc.h"

#ifndef VX_SAMPLE_MODEL_SOURCE
#error "VX_SAMPLE_MODEL_SOURCE names the sample series' model database source"
#endif
#ifndef VX_SAMPLE_COMMANDS_SOURCE
#error "VX_SAMPLE_COMMANDS_SOURCE names the sample series' job command source"
#endif

namespace {

using namespace vx::render;

std::string ReadSource(const char* path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sample model and a PDEV with its command lists, made once.
PDEV* SampleJob() {
  static PDEV* pdev = [] {
    static qmdc::Bytes model = qmdc::CompileText(ReadSource(VX_SAMPLE_MODEL_SOURCE), "VORDEX_D.qmds");
    static qmdc::Bytes commands = qmdc::CompileText(ReadSource(VX_SAMPLE_COMMANDS_SOURCE), "VORDEX_M.qmds");
    static ModelInstanceSlot slot{};
    slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    Inst_InitSlotW(&slot, u"VX-C4030");
    Ctx_SetCurrent(slot.context);
    QmdFile* f = Qmd_OpenImage(model.data(), model.size(), u"VX-C4030");
    Qmd_LoadModelDataFrom(f, nullptr);
    Cipher_LoadEncryptionSetting(f);
    Qmd_Close(f);
    auto* p = new PDEV();
    std::memset(p, 0, sizeof *p);
    p->settingsPtr = &p->settings;
    p->modelContext = slot.context;
    QmdFile* m = Qmd_OpenImage(commands.data(), commands.size(), u"VX-C4030");
    Job_LoadCommandListsFromFile(p, m);
    Qmd_Close(m);
    return p;
  }();
  return pdev;
}

void Emit(PDEV* pdev, const char* text) {
  JobCommandState* s = JobCmd_State(pdev);
  s->capturing = 1;
  Tpl_EmitCommand(pdev, text);
  s->captureLength = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PDEV* pdev = SampleJob();
  const ModelContext* ctx = static_cast<const ModelContext*>(pdev->modelContext);
  Ctx_SetCurrent(const_cast<ModelContext*>(ctx));
  pdev->settings.docDMode.oemDev = ctx->defaultOEMDEV;
  pdev->settings.devDMode.devOption = ctx->defaultDevOption;
  std::memset(pdev->middleServerAuth, 0, sizeof pdev->middleServerAuth);
  std::memset(pdev->userPaper, 0, sizeof pdev->userPaper);

  // The text up to its first NUL (at most a command field), then the job state.
  char text[1024] = {};
  const size_t textLength = std::min<size_t>(strnlen(reinterpret_cast<const char*>(data), size), sizeof text - 1);
  std::memcpy(text, data, textLength);
  size_t at = std::min(size, textLength + 1);
  auto fill = [&](void* to, size_t capacity) {
    const size_t n = std::min(capacity, size - at);
    std::memcpy(to, data + at, n);
    at += n;
  };
  fill(pdev->middleServerAuth, sizeof pdev->middleServerAuth);
  fill(pdev->userPaper, sizeof pdev->userPaper);
  fill(&pdev->settings.docDMode.oemDev, sizeof pdev->settings.docDMode.oemDev);

  char body[1024] = {};
  Tpl_UnescapeCommandText(text, body, sizeof body);
  JobCommandState* s = JobCmd_State(pdev);
  for (int16_t paper = -1; paper <= 11; ++paper) {
    s->customPaperIndex = paper;
    Emit(pdev, text);
  }
  s->customPaperIndex = 0;
  for (int16_t control = -1; control <= 10; ++control) {
    s->interimIndex = control;
    Emit(pdev, text);
  }
  // Every command of the model's header against the job state of the input.
  for (const JobCommandEntry* e = s->startCommands; e && e->szName[0]; ++e)
    for (const auto* r = static_cast<const CommandRecord*>(e->pRecords); r && r->szName[0]; ++r) Emit(pdev, r->szText);
  return 0;
}
