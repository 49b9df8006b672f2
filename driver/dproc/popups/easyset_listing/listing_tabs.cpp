// The listing's tabs, one per settings category the model shows, and the
// lines each category lists.
#include "context/model_context.h"
#include "context/ui_type.h"
#include "easyset_listing/listing.h"

namespace {

// Decides which category tabs the current model shows and sends a chosen category to the function
// that lists its lines. Building the tabs stores each category number in the tab's lParam, and the
// dispatcher takes such a number, so a tab's position need not match its category.
struct TabSpec {
  int category;
  const char* key;
  ControlTextTable table;
  bool (*shown)();
};

bool Always() { return true; }
bool FinisherType2() { return IsUITypeEnabled("_PRP_FINISHER_TYPE2") == 1; }
// Tests a disable switch, so only an answer of 0 shows the tab.
bool StampShown() { return IsUITypeEnabled("_PRP_SYNCMP_DISABLE") == 0; }
bool OtherShown() { return IsUITypeEnabled("OTHERTAB_ENABLE") == 1; }

ControlTextTable CoverTable() {
  if (IsUITypeEnabled("_PRP_COVER_TYPE1") == 1) return CT_Property_3_112;
  return CT_Property_3_113;
}

ControlTextTable FinishTable() { return FinisherType2() ? CT_Property_12_110 : CT_Property_12_109; }

}  // namespace

void EasySetSummary_Build(HWND tab) {
  // Built on each call because two text tables depend on the current model. The order here is the
  // order of the tabs.
  const TabSpec specs[] = {
      {kCatBasic, "Prop_Basic", CT_Property_1, Always},
      {kCatLayout, "Prop_Layout", CT_Property_2, Always},
      {kCatFinishing, "Prop_Finisher", FinishTable(), FinisherType2},
      {kCatCover, "Prop_CoverPage", CoverTable(), Always},
      {kCatStamp, "Prop_WatermarksForms", CT_Property_4_104, StampShown},
      {kCatQuality, "Prop_Quality", CT_Property_6, Always},
      {kCatOther, "Prop_Other", CT_Property_Other, OtherShown},
  };
  int index = 0;
  for (const TabSpec& s : specs) {
    if (!s.shown()) continue;
    WCHAR text[260];
    EasySetSummary_GetTabText(Ctx_ControlTexts(Ctx_Current(), s.table), s.key, text, 260);
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.lParam = s.category;
    // The index advances only for shown tabs, leaving no gaps: without the finishing tab, the
    // cover tab moves from 3 to 2.
    SendMessageW(tab, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
  }
}

// Returns 1 once the category's lister has run; an unknown category returns 0 and leaves the list
// untouched.
int EasySetSummary_ListCategory(int category, const EasySetListing& l) {
  switch (category) {
    case kCatBasic: EasySetSummary_ListBasic(l); return 1;
    case kCatLayout: EasySetSummary_ListLayout(l); return 1;
    case kCatFinishing: EasySetSummary_ListFinishing(l); return 1;
    case kCatCover: EasySetSummary_ListCover(l); return 1;
    case kCatStamp: EasySetSummary_ListComposition(l); return 1;
    case kCatQuality: EasySetSummary_ListQuality(l); return 1;
    case kCatOther: EasySetSummary_ListOther(l); return 1;
    default: return 0;
  }
}
