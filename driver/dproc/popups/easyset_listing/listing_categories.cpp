// The listing of one category of settings: the category's own writer.
#include "easyset_listing/listing.h"

// Hands the listing to the writer that matches the category number. An unknown number answers 0
// and leaves the list as it was, old lines included.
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
