/*
 * Turns the model's My Tab capability bytes into open and edit modes per class of user, then lets
 * the device-option record override them. The load and save functions go through ShownRecord and
 * do nothing unless the record shows My Tab. The shared arrangement lives in the printer's data
 * and is copied there from the user's stored list, or from the model's default when the user has
 * none.
 */
#include "mytab/mytab_admin.h"

#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_data/model_data.h"
#include "mytab/mytab_groups.h"
#include "mytab/mytab_store.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "text_blocks/text_block.h"

MyTabModes MyTab_ModelModes(const CmnDevCap* cap) {
  MyTabModes m{};
  if (!cap) return m;
  m.open[0] = cap->byCapMyTab_Open;
  m.open[1] = cap->byCapMyTab_Open_User;
  m.open[2] = cap->byCapMyTab_Open_Client;
  m.edit[0] = cap->byCapMyTab_Edit;
  m.edit[1] = cap->byCapMyTab_Edit_User;
  m.edit[2] = cap->byCapMyTab_Edit_Client;
  return m;
}

void MyTab_ApplyAdminSetting(MyTabModes* m, int32_t management, const DevOption* dev) {
  // Management exists only where the model says so; without it the model's
  // modes hold.
  if (!m || !dev || !management) return;
  // A model mode of 0 or 2 passes this loop unchanged. With model modes {2, 0, 1}, MT_MngOpen 1
  // and sharing on, the loop leaves {2, 0, 1} and the shared branch then makes it {2, 1, 1}.
  for (uint8_t& open : m->open)
    if (open == 1) open = dev->MT_MngOpen;
  if (dev->MT_MngShare) {
    m->open[1] = m->open[2] = dev->MT_MngOpen;
    m->edit[0] = dev->MT_MngEdit;
    m->edit[1] = m->edit[2] = 0;
  } else {
    for (uint8_t& edit : m->edit) edit = dev->MT_MngEdit;
  }
}

MyTabModes MyTab_EffectiveModes(const CmnDevCap* cap, const DevOption* dev) {
  MyTabModes m = MyTab_ModelModes(cap);
  MyTab_ApplyAdminSetting(&m, cap ? cap->bCapMyTab_Management : 0, dev);
  return m;
}

namespace {

const DevOption* ShownRecord(const PageContext* context) {
  const DevOption* dev = context ? Sheet_GetDeviceOptions(context) : nullptr;
  return dev && dev->MT_MngOpen == 1 ? dev : nullptr;
}

}  // namespace

int32_t* MyTab_LoadAdminSetting(const PageContext* context, int mode, DWORD* size) {
  const DevOption* shown = ShownRecord(context);
  if (!shown) return nullptr;
  HANDLE printer = Sheet_GetPrinterHandle(context);
  if (mode) {
    if (!shown->MT_MngShare) {
      DWORD bytes = 0;
      int32_t* info = MyTab_ReadUserData(printer, &bytes, kMyTabInfo);
      // Missing or too short data leaves this 0, so the guide byte becomes 1.
      uint32_t hidden = 0;
      if (info && bytes >= 4) std::memcpy(&hidden, info, 4);
      MyTab_FreeList(info);
      Sheet_GetDeviceOptions(context)->MT_MngGuide = hidden == 0 ? 1 : 0;
    }
    return nullptr;
  }
  return shown->MT_MngShare ? MyTab_ReadPrinterValue(printer, size, kMyTabData) : nullptr;
}

bool MyTab_SaveAdminSetting(const PageContext* context, int mode) {
  const DevOption* shown = ShownRecord(context);
  if (!shown) return true;
  HANDLE printer = Sheet_GetPrinterHandle(context);
  bool ok = true;
  if (mode && !shown->MT_MngShare) {
    const uint32_t hideGuide = shown->MT_MngGuide == 0 ? 1 : 0;
    ok = MyTab_WriteUserData(printer, &hideGuide, sizeof hideGuide, kMyTabInfo);
  }
  if (shown->MT_MngShare) {
    DWORD size = 0;
    // Reads the user's stored list, not the sheet's buffer, so edits must already have gone
    // through MyTab_SaveArrangement to reach the printer.
    int32_t* list = MyTab_ReadUserData(printer, &size, kMyTabData);
    if (!list) list = MyTab_LoadDefaultArrangement(&size);
    ok = list && MyTab_WritePrinterValue(printer, list, size, kMyTabData) && ok;
    MyTab_FreeList(list);
  }
  return ok;
}

int32_t* MyTab_LoadDefaultArrangement(DWORD* size) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx) return nullptr;
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetDialogResModule(), u"VORDEX_D.QMD", path, MAX_PATH)) return nullptr;
  char16_t model[64];
  // Copies a fixed 128 bytes, so instanceName must be at least that large; the next line
  // guarantees the end mark.
  std::memcpy(model, ctx->instanceName, sizeof model);
  model[63] = 0;
  QmdFile* file = Qmd_OpenWhole(path, model, QmdShape::kNodes, nullptr);
  if (!file) return nullptr;
  std::vector<int32_t> left, right;
  size_t entries = 0;
  const bool node = MyTab_DefaultColumns(file, &left, &right, &entries);
  Qmd_Close(file);
  std::vector<int32_t> list;
  if (!node) {
    list = {-1, 0};
  } else if (left.empty() && right.empty()) {
    list.assign(entries + 2, 0);
  } else {
    // Left {1063} and right {1779} in a node of 6 entries give {1063, -1, 1779, 0}, padded with
    // zeros to 8 entries, 32 bytes.
    list = left;
    list.push_back(-1);
    list.insert(list.end(), right.begin(), right.end());
    list.push_back(0);
    // The size follows the node's entries, as stored lists of this model do.
    if (list.size() < entries + 2) list.resize(entries + 2, 0);
  }
  const DWORD bytes = static_cast<DWORD>(list.size() * sizeof(int32_t));
  int32_t* out = MyTab_NewList(bytes);
  if (!out) return nullptr;
  std::memcpy(out, list.data(), bytes);
  // Written on success alone; the null returns leave the caller's value as it was.
  if (size) *size = bytes;
  return out;
}
