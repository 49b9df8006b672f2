// The model's default device-option record: tray media, acquisition and
// initial settings, and the custom media slots.
#include <cstring>

#include "context/model_context.h"
#include "context/ui_type.h"
#include "features/vocabulary.h"
#include "lookup_misses/lookup_misses.h"
#include "model_defaults/model_defaults.h"

namespace {

// `offered` false: the model may leave the node out with the setting.
template <typename T>
void SetFrom(QmdFile* file, const char* node, T& field, bool offered = true,
             const CodePlace& where = CodePlace::current()) {
  // Stays unset when the lookup fails, so it is read only after a success; the field then keeps
  // what it held.
  LONG v;
  if (Qmd_GetDefaultValue(file, node, &v, where, offered)) field = static_cast<T>(v);
}

}  // namespace

// Overlays the model's defaults on the record the context already holds: a setting whose default
// cannot be read keeps its earlier value. A null cap is allowed and counts as a model that offers
// none of the optional settings; a null ctx or file leaves everything untouched.
void Qmd_LoadPrinterDefaultsFor(ModelContext* ctx, QmdFile* file, const CmnDevCap* cap, const char* countryPaper) {
  if (!ctx || !file) return;
  DevOption& d = ctx->defaultDevOption;
  LONG paper = 0, type = 0, weight = 0, color = 0, punched = 0;
  QmdPaperSizeRecord r{};
  // A failed lookup is forced back to 0, so that a half-filled result cannot reach the trays
  // below.
  if (!Qmd_GetPaperSizeDefault(file, cap, countryPaper, &paper, &r)) paper = 0;
  Qmd_GetDefaultValue(file, "MediaType2", &type);
  Qmd_GetDefaultValue(file, "MediaWeight", &weight);
  Qmd_GetDefaultValue(file, "MediaColor", &color);
  Qmd_GetDefaultValue(file, "MediaPrePunched", &punched);
  // Zero stands for "no default" here, so a missing node and a node whose default is 0 both leave
  // the tray as it was. A tray weight of 7 survives a MediaWeight default of 0.
  for (DevTrayMedia& t : d.TrayMedia) {
    if (paper) t.nMediaSize = static_cast<SHORT>(paper);
    if (type) t.nMediaType = static_cast<SHORT>(type);
    if (weight) t.nMediaWeight = static_cast<SHORT>(weight);
    if (color) t.nMediaColor = static_cast<SHORT>(color);
    if (punched) t.byMediaHole = static_cast<BYTE>(punched);
  }
  // Each line below loads the current value, lets SetFrom replace it, and stores it back. The load
  // must come first, or a failed lookup would store a stale value from the line before.
  SHORT v;
  // Members of packed records are copied through a local.
  v = d.AutoAcquisition, SetFrom(file, "AutoAcquisition", v), d.AutoAcquisition = v;
  // The capability only decides whether the node may be absent. A node that is present is applied
  // even with the capability off.
  v = d.UseOSProxySetting, SetFrom(file, "UseOSProxySetting", v, cap && cap->bCapUseOSProxySetting),
  d.UseOSProxySetting = v;
  v = d.EMFSpool, SetFrom(file, "EMFSpool", v, cap && cap->bCapEMFSpool), d.EMFSpool = v;
  v = d.EncryptionKey, SetFrom(file, "EncryptionKey", v, cap && cap->bCapEncryptionKey), d.EncryptionKey = v;
  v = d.ConfirmFaxNumber, SetFrom(file, "ConfirmFaxNumber", v, cap && cap->bCapConfirmFaxNumber),
  d.ConfirmFaxNumber = v;
  if (IsUITypeEnabled("_PRP_CONFIG_TYPE2")) {
    // Mode 2 forces the setting off without asking the model, mode 1 takes the model's default,
    // and other modes leave the field alone.
    if (cap && cap->nCapFixSecurePrint == 2) {
      d.FixSecurePrint = 0;
    } else if (cap && cap->nCapFixSecurePrint == 1) {
      v = d.FixSecurePrint, SetFrom(file, "FixSecurePrint", v), d.FixSecurePrint = v;
    }
    v = d.PopupUserSettingDlg, SetFrom(file, "PopupUserSettingDlg", v, cap && cap->bCapPopupUserSettingDlg),
    d.PopupUserSettingDlg = v;
  }
  v = d.SecurePrintModeChoice, SetFrom(file, "SecurePrintModeChoice", v, cap && cap->bCapSecurePrintModeChoice),
  d.SecurePrintModeChoice = v;
  // Unlike the settings above, these nodes are not read at all without the capability, so a
  // default in the model has no effect then.
  if (cap && cap->bCapFixUserNamePassword == 1) {
    v = d.ChkFixUserName, SetFrom(file, "ChkFixUserName", v), d.ChkFixUserName = v;
    v = d.ChkFixPassword, SetFrom(file, "ChkFixPassword", v), d.ChkFixPassword = v;
  }
  if (cap && cap->bCapOverlay_Shared == 1) {
    v = d.OverlayShared, SetFrom(file, "Overlay_Shared", v), d.OverlayShared = v;
  }
  v = d.OutputMethodPreserve, SetFrom(file, "OutputMethodPreserve", v, cap && cap->bCapOutputMethodPreserve),
  d.OutputMethodPreserve = v;

  if (cap && cap->bCapCustomMediaType && cap->pMediaType2) {
    const DevCapMediaType* media = cap->pMediaType2;
    const size_t n = Option_Count(reinterpret_cast<const OptionRecord*>(media));
    for (size_t i = 0; i < n; ++i) {
      const LONG value = media[i].h.nValue;
      // Values 1001 to 1020 map to slots 0 to 19; this test is also the bounds check for the index
      // below.
      if (value < 1001 || value > 1020) continue;
      CustomMediaSlot& slot = d.CustomMedia[value - 1001];
      std::memset(slot.szName, 0, sizeof slot.szName);
      for (size_t k = 0; k < 32 && media[i].szDisplay[k]; ++k) slot.szName[k] = media[i].szDisplay[k];
    }
    if (cap->pCustomMediaType) {
      // The custom media's base type: the model's default, else "Plain";
      // keywords compare exactly here.
      char keyword[128] = "Plain";
      // A missing node keeps "Plain". A node whose string cannot be read empties the keyword,
      // which skips the search and the second miss report below.
      if (Qmd_FindNode(file, "CustomMediaType") && !Qmd_GetNodeString(file, "CustomMediaType", keyword, sizeof keyword)) {
        keyword[0] = 0;
        Lookup_Miss("CustomMediaType", "default");
      }
      // Used when no media record bears the keyword.
      LONG base = 257;
      bool found = false;
      for (size_t i = 0; i < n && keyword[0] && !found; ++i) {
        // The extra zero byte ends a keyword that fills all 32 bytes.
        char kw[33] = {};
        std::memcpy(kw, media[i].h.szKeyword, 32);
        if (std::strcmp(kw, keyword) == 0) {
          base = media[i].h.nValue;
          found = true;
        }
      }
      if (keyword[0] && !found) Lookup_Miss("CustomMediaType", keyword);
      // Slots without a name get the base type as well.
      for (CustomMediaSlot& slot : d.CustomMedia) slot.wMediaValue = static_cast<SHORT>(base);
    }
  }
  v = d.ChkWakeUpDevice, SetFrom(file, "ChkWakeUpDevice", v, cap && cap->bCapWakeOnCall_UI), d.ChkWakeUpDevice = v;
}

// A missing current context is passed on as null, and the function above returns at once.
void Qmd_LoadPrinterDefaults(QmdFile* file, const char* countryPaper) {
  ModelContext* ctx = Ctx_Current();
  Qmd_LoadPrinterDefaultsFor(ctx, file, ctx ? ctx->devCap : nullptr, countryPaper);
}
