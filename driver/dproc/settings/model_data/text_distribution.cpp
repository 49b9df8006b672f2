// Texts of dialog nodes that are not control captions: column headers of
// list views and single labels and titles.  Right after a dialog's node is
// loaded into its control-text table, its text holders (records whose first
// control id is -1) are copied out to the lists and texts the dialogs read.
// Names keep their case here.
#include <cstring>

#include "context/model_context.h"
#include "model_data/node_texts.h"
#include "model_data/model_data_internal.h"

namespace md {
namespace {

// Both names are cut to 63 characters so that each fits its 64-character buffer with a terminator;
// names that differ only after that count as equal. The sizes bound the read of fixed fields such
// as a record's key.
bool SameName(const char* a, size_t sizeA, const char* b, size_t sizeB) {
  char x[64], y[64];
  FixedName(a, sizeA < 63 ? sizeA : 63, x);
  FixedName(b, sizeB < 63 ? sizeB : 63, y);
  return strcmp(x, y) == 0;
}

// A holder with an empty text does not count, so the destination keeps the text it already has.
bool IsHolder(const ControlTextRecord& r) { return r.controls[0] == -1 && r.text[0]; }

// Copies `text` into a field of `capacity` units, cut and terminated.
void CopyCut(char16_t* field, size_t capacity, const char16_t* text, bool zeroFill) {
  // Without this, units behind the new terminator keep whatever the field held before.
  if (zeroFill) memset(field, 0, capacity * sizeof(char16_t));
  size_t i = 0;
  // Stops one unit short to leave room for the terminator: a capacity of 48 takes at most 47
  // units. The capacity must be at least 1, since the terminator is written in any case.
  for (; i + 1 < capacity && text[i]; ++i) field[i] = text[i];
  field[i] = 0;
}

// Column-header lists: a caption of 48 units and a name; the list ends at an
// empty name.
template <typename Record>
void ToColumns(const ControlTextRecord* table, Record* list) {
  if (!table || !list) return;
  for (const ControlTextRecord* r = table; r->key[0]; ++r) {
    if (!IsHolder(*r)) continue;
    // Only the first column of a name takes the caption, but a later holder of the same name in
    // the table overwrites it.
    for (Record* c = list; c->key[0]; ++c) {
      if (SameName(c->key, sizeof c->key, r->key, sizeof r->key)) {
        CopyCut(c->caption, std::size(c->caption), r->text, false);
        break;
      }
    }
  }
}

// One destination for ToSingles. The name must be NUL-terminated, as it is measured with strlen,
// and the capacity counts char16_t units, not bytes.
struct Single {
  const char* name;
  char16_t* field;
  size_t capacity;
};

// Every record of that name (a later one overwrites) with a text, or only
// text holders.
void ToSingles(const ControlTextRecord* table, const Single* singles, size_t n, bool holdersOnly, bool zeroFill) {
  if (!table) return;
  for (const ControlTextRecord* r = table; r->key[0]; ++r) {
    // Empty texts are skipped, so they cannot blank a field. Without holdersOnly a record tied to
    // a real control supplies its text too.
    if (!r->text[0] || (holdersOnly && r->controls[0] != -1)) continue;
    for (size_t i = 0; i < n; ++i) {
      if (SameName(singles[i].name, strlen(singles[i].name), r->key, sizeof r->key))
        CopyCut(singles[i].field, singles[i].capacity, r->text, zeroFill);
    }
  }
}

}  // namespace

// Takes the names from any record with a text, and clears each field first so that nothing of a
// longer earlier name remains behind the terminator.
void DistributePresetTitles(ModelContext* ctx) {
  const Single s[] = {{"EasySetDefaults", ctx->easySetDefaultName, 32},
                      {"EasySetUntitled", ctx->easySetUntitledName, 32}};
  ToSingles(Ctx_ControlTextsAsLoaded(ctx, CT_Property_0), s, std::size(s), false, true);
}

// One table feeds three places: column captions, display texts of the item list, and perPageTexts
// 0 to 4. Index 5 is filled by DistributeTabPaperTexts from another dialog's table, so both have
// to run for the whole set.
void DistributePerPageTexts(ModelContext* ctx) {
  const ControlTextRecord* table = Ctx_ControlTextsAsLoaded(ctx, CT_Dlg_PerPageSetting);
  // The cast has to name the list's real record type, because ToColumns steps by its size and
  // takes the capacity from its caption field.
  ToColumns(table, static_cast<ColumnWidthTextRecord*>(Ctx_List(ctx, BL_PerPageListViewColumns)));
  // The per-page item list: matched by keyword, the text goes to the display text.
  if (auto* items = static_cast<SubFeatureRecord*>(Ctx_List(ctx, BL_PerPageColumnFeatureTable)); items && table) {
    for (const ControlTextRecord* r = table; r->key[0]; ++r) {
      if (!IsHolder(*r)) continue;
      for (SubFeatureRecord* i = items; i->head.keyword[0]; ++i) {
        if (SameName(i->head.keyword, 32, r->key, sizeof r->key)) {
          CopyCut(i->text, std::size(i->text), r->text, false);
          break;
        }
      }
    }
  }
  const Single s[] = {{"PPList_PrintTypeStart", ctx->perPageTexts[0], 64},
                      {"PPList_PrintTypeEnd", ctx->perPageTexts[1], 64},
                      {"PPView_PrintType", ctx->perPageTexts[2], 64},
                      {"PPView_TabPosition", ctx->perPageTexts[3], 64},
                      {"PPView_PageNumber", ctx->perPageTexts[4], 64}};
  ToSingles(table, s, std::size(s), true, false);
}

void DistributeTabPaperTexts(ModelContext* ctx) {
  const ControlTextRecord* table = Ctx_ControlTextsAsLoaded(ctx, CT_Dlg_TabPaperSettings);
  ToColumns(table, static_cast<ColumnTextRecord*>(Ctx_List(ctx, BL_TabPaperViewTexts)));
  const Single s[] = {{"PPView_TabPositionNUM", ctx->perPageTexts[5], 64}};
  ToSingles(table, s, std::size(s), true, false);
}

// `which` is a ControlTextTable value; one without a case here changes nothing. The single texts
// come from any record with a text, while the columns of CT_Dlg_ManageOvlForm accept only text
// holders.
void DistributeOverlayTexts(ModelContext* ctx, int which) {
  const auto table = static_cast<ControlTextTable>(which);
  const ControlTextRecord* t = Ctx_ControlTextsAsLoaded(ctx, table);
  switch (table) {
    case CT_Dlg_CreateOvlForm: {
      const Single s[] = {{"Dlg_CreateOvlForm", ctx->overlayCreateTitle, 48}};
      ToSingles(t, s, 1, false, false);
      break;
    }
    case CT_Dlg_ImportOvlForm: {
      const Single s[] = {{"Dlg_ImportOvlForm", ctx->overlayImportTitle, 48}};
      ToSingles(t, s, 1, false, false);
      break;
    }
    case CT_Dlg_ManageOvlForm:
      ToColumns(t, static_cast<ColumnTextRecord*>(Ctx_List(ctx, BL_OverlayFormListViewColumns)));
      break;
    case CT_Dlg_OverlayInfo: {
      const Single s[] = {{"OvlInfo_FormName", ctx->overlayLabels[0], 64},    {"OvlInfo_FileName", ctx->overlayLabels[1], 64},
                          {"OvlInfo_Folder", ctx->overlayLabels[2], 64},      {"OvlInfo_Paper", ctx->overlayLabels[3], 64},
                          {"OvlInfo_Orientation", ctx->overlayLabels[4], 64}, {"OvlInfo_Color", ctx->overlayLabels[5], 64},
                          {"OvlInfo_Resolution", ctx->overlayLabels[6], 64},  {"OvlInfo_FirstPage", ctx->overlayFirstPageText, 64},
                          {"OvlInfo_OtherPages", ctx->overlayOtherPagesText, 64}};
      ToSingles(t, s, std::size(s), false, false);
      break;
    }
    case CT_Dlg_OverlayDelete: {
      // The page text has a field of its own, so the indexes of overlayLabels2 run one behind the
      // entries: OvlDel_FormName, the second entry, is index 0.
      const Single s[] = {{"OvlDel_Page", ctx->overlayAllPageText, 64},         {"OvlDel_FormName", ctx->overlayLabels2[0], 64},
                          {"OvlDel_FileName", ctx->overlayLabels2[1], 64},      {"OvlDel_Folder", ctx->overlayLabels2[2], 64},
                          {"OvlDel_Paper", ctx->overlayLabels2[3], 64},         {"OvlDel_Orientation", ctx->overlayLabels2[4], 64},
                          {"OvlDel_Color", ctx->overlayLabels2[5], 64},         {"OvlDel_Resolution", ctx->overlayLabels2[6], 64}};
      ToSingles(t, s, std::size(s), false, false);
      break;
    }
    default:
      break;
  }
}

// Each call walks the whole table, so a column name present in both lists gets its caption in
// each.
void DistributeProfileTexts(ModelContext* ctx) {
  const ControlTextRecord* t = Ctx_ControlTextsAsLoaded(ctx, CT_Dlg_ManageProfile);
  ToColumns(t, static_cast<ColumnTextRecord*>(Ctx_List(ctx, BL_RGBProfileListViewColumns)));
  ToColumns(t, static_cast<ColumnTextRecord*>(Ctx_List(ctx, BL_ProfileFileListViewColumns)));
}

void DistributeFontSettingTexts(ModelContext* ctx) {
  const Single s[] = {{"PrinterFontNotUse", ctx->fontNotUsedText, 48}};
  ToSingles(Ctx_ControlTextsAsLoaded(ctx, CT_Dlg_FontSetting), s, 1, false, false);
}

void DistributeVersionCaption(ModelContext* ctx) {
  const Single s[] = {{"Version_Driver", ctx->versionCaption, 48}};
  ToSingles(Ctx_ControlTextsAsLoaded(ctx, CT_Dlg_VersionInfo), s, 1, false, false);
}

// Any table other than CT_Dlg_PaperSourceTraySetting goes to the custom media columns, so callers
// must pass only a table meant for one of these two lists.
void DistributeMediaColumns(ModelContext* ctx, int which) {
  const auto table = static_cast<ControlTextTable>(which);
  const BuiltinList list =
      table == CT_Dlg_PaperSourceTraySetting ? BL_TrayMediaListViewColumns : BL_CustomMediaListViewColumns;
  ToColumns(Ctx_ControlTextsAsLoaded(ctx, table), static_cast<ColumnTextRecord*>(Ctx_List(ctx, list)));
}

}  // namespace md
