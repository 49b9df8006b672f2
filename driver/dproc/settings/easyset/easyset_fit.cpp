#include "easyset/easyset_fit.h"

#include <cstring>
#include <vector>

#include "constraint/run/cst_run.h"
#include "context/model_context.h"
#include "easyset/easyset_labels.h"
#include "lookup_misses/lookup_misses.h"
#include "page_framework/msg_box.h"
#include "text_format/box_text.h"
#include "transfer/import_fit.h"

namespace {

constexpr int kMsgFittedToPrinter = 671;

// The names the listing gives the settings, joined by commas; a setting
// without one is named by its keyword.
std::u16string SettingNames(const std::vector<ImportSetting>& settings) {
  EasySetListingTable table{};
  EasySetSummary_LoadTable(&table);
  std::u16string names;
  for (const ImportSetting& s : settings) {
    // The listing's label of the keyword, else of the keyword without its
    // last parts ("Staple_op" is "Staple", "BindingEdge_PRN_Portrait"
    // "BindingEdge").
    std::string key = std::string("ES_") + s.keyword;
    WCHAR text[128] = {};
    for (;;) {
      EasySetSummary_GetText(&table, key.c_str(), text, 128);
      const size_t cut = key.rfind('_');
      if (text[0] || cut <= 2) break;
      key.resize(cut);
    }
    if (!names.empty()) names += u", ";
    if (text[0]) {
      names += text;
    } else {
      Lookup_Miss("Easy_ShowSetting", (std::string("ES_") + s.keyword).c_str());
      names.append(s.keyword, s.keyword + strlen(s.keyword));
    }
  }
  EasySetSummary_FreeTable(&table);
  return names;
}

}  // namespace

int EasySet_FitToPrinter(const PageContext* page, HWND window, OEMDEV* settings, std::u16string* said) {
  if (said) said->clear();
  ModelContext* ctx = Ctx_Current();
  if (!page || !settings || !ctx) return 0;
  // Only list values are fitted: a number out of its range is the sheet's
  // to bound (an import refuses it before it gets here).
  const std::vector<ImportSetting> unfit = Import_FitListValues(settings);
  WCHAR told[kCstBoxTextUnits] = {};
  const CstPage sheet{window, settings, Sheet_GetDeviceOptions(page), Sheet_GetWorkArea(page),
                      Sheet_IsUICoreSheet(page), nullptr, page};
  const int dropped = Cst_DropOptionForbiddenSettings(&sheet, &ctx->defaultOEMDEV, told, kCstBoxTextUnits);
  // The detail of a setting that is off is fitted without a word: the user
  // did not set it.
  std::vector<ImportSetting> named;
  for (const ImportSetting& s : unfit)
    if (s.inEffect) named.push_back(s);
  if (said && !named.empty()) {
    WCHAR format[290] = {};
    MsgText_Load(kMsgFittedToPrinter, format, 290);
    const std::u16string names = SettingNames(named);
    std::vector<WCHAR> out(290 + names.size());
    Msg_Format(out.data(), out.size(), format, names.c_str(), u"");
    *said = out.data();
  }
  if (said && told[0]) *said += (said->empty() ? u"" : u"\n") + std::u16string(told);
  return static_cast<int>(unfit.size()) + dropped;
}
