// The private escapes that hand the job's user data to the graphics module:
// the user-setting record, the selected authentication option, the forced
// secure-print output and the clearing of authentication settings that an
// EMF-spooled job cannot honour.
#include <cstring>

#include "../pdev_internal.h"
#include "../pdev_settings.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "escape_user.h"
#include "model_defaults/model_defaults.h"
#include "records/private_escapes.h"
#include "records/by_feature/user_setting.h"

namespace vx::render {

namespace {

const DeviceOptionEntry* OptionTable() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
}

const CmnDevCap* Caps() {
  const ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

uint32_t U32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Selects value `option` of the device option `feature` (keywords exact).
void SelectOption(DevOption& d, const char* feature, const char* option) {
  const DeviceOptionEntry* table = OptionTable();
  if (!table) return;
  for (int pos = 0; pos < kMaxDeviceOptions && table[pos].head.keyword[0]; ++pos) {
    if (std::strncmp(table[pos].head.keyword, feature, sizeof table[pos].head.keyword) != 0) continue;
    const auto* values = reinterpret_cast<const DeviceOptionValue*>(table[pos].list);
    for (long i = 0; values && values[i].head.keyword[0]; ++i)
      if (std::strncmp(values[i].head.keyword, option, sizeof values[i].head.keyword) == 0) {
        d.nOptionChoice[pos] = i;
        break;
      }
  }
}

ULONG SetUserSettings(PDEV* p, ULONG cjIn, const void* in) {
  if (!in || cjIn < kUserSettingRecordBytes) return 0;
  const auto* rec = static_cast<const uint8_t*>(in);
  OEMDEV& dev = p->settings.docDMode.oemDev;
  auto* raw = reinterpret_cast<uint8_t*>(&dev);
  UserSetting_CopyToDevMode(raw, rec);
  if (p->settings.devDMode.devOption.OutputMethodPreserve) dev.nOutputMethod = rec[kUserSettingOutputMethodAt];
  static_assert(sizeof dev.szBoxFileName == kUserSettingBoxNameBytes);
  static_assert(sizeof dev.szBoxNumber == kUserSettingBoxNumberBytes);
  std::memcpy(dev.szBoxFileName, rec + kUserSettingBoxNameAt, kUserSettingBoxNameBytes);
  std::memcpy(dev.szBoxNumber, rec + kUserSettingBoxNumberAt, kUserSettingBoxNumberBytes);
  dev.szBoxFileName[30] = 0;
  dev.szBoxNumber[16] = 0;
  // The output method the record keeps may have been stored before the
  // printer's options changed: it meets them as they are now, as the
  // settings the job started from did.
  Pdev_DropOptionForbidden(&p->settings, p->perPageList);
  return 1;
}

ULONG SetAuthOption(PDEV* p, ULONG cjIn, const void* in) {
  if (!in || cjIn < 4) return 0;
  const DeviceOptionEntry* table = OptionTable();
  DevOption& d = p->settings.devDMode.devOption;
  const LONG index = static_cast<LONG>(U32(in));
  for (int pos = 0; table && pos < kMaxDeviceOptions && table[pos].head.keyword[0]; ++pos)
    if (std::strncmp(table[pos].head.keyword, "DevUserAuthentication", sizeof table[pos].head.keyword) == 0)
      d.nOptionChoice[pos] = index;
  return 1;
}

ULONG ForceOutputMethod(PDEV* p, ULONG cjIn, const void* in) {
  if (!in || cjIn < 4) return 0;
  if (U32(in) != 0 && !Pdev_IsOutputMethodFixed(p->printer)) p->settings.docDMode.oemDev.nOutputMethod = 3;
  return 1;
}

ULONG ClearDisabledAuth(PDEV* p) {
  const CmnDevCap* cap = Caps();
  DevOption& d = p->settings.devDMode.devOption;
  if (!cap || !cap->bCapEMFSpool || !d.EMFSpool) return 1;
  if (cap->bCapUserAuthentication) SelectOption(d, "DevUserAuthentication", "DevUserAuthentic_Dis");
  if (cap->bCapAccountTrackSetting) SelectOption(d, "DevAccountTrack", "DevAccountTrack_Dis");
  if (cap->bCapVerifyAuthentic) d.VerifyAuthentic = 0;
  d.PopupAuthenticDlg = 0;
  if (cap->bCapPopupUserSettingDlg) d.PopupUserSettingDlg = 0;
  return 1;
}

}  // namespace

ULONG Esc_UserEscape(PDEV* p, ULONG code, ULONG cjIn, const void* in) {
  switch (code) {
    case DRVESC_SET_USER_SETTINGS: return SetUserSettings(p, cjIn, in);
    case DRVESC_SET_AUTH_OPTION: return SetAuthOption(p, cjIn, in);
    case DRVESC_FORCE_OUTPUT_METHOD: return ForceOutputMethod(p, cjIn, in);
    case DRVESC_CLEAR_DISABLED_AUTH: return ClearDisabledAuth(p);
    default: return 0;
  }
}

}  // namespace vx::render
