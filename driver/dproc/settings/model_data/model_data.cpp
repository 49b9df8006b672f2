// The model data loader: the order in which a model's block of VORDEX_D.QMD
// fills the current context, which node fills which table, and where the
// load stops; and the release of what it made.
#include "model_data/model_data.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "context/model_context.h"
#include "cipher/cipher.h"
#include "constraint/engine/cst_items.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "devcap/required_lists.h"
#include "edit_limits/edit_limits.h"
#include "file_damage/file_damage.h"
#include "model_data/model_data_internal.h"
#include "model_defaults/model_defaults.h"
#include "model_texts/model_texts.h"
#include "qmd/qmd_whole.h"
#include "heapapi.h"
#include "locale_defaults/locale_defaults.h"
#include "lookup_misses/lookup_misses.h"
#include "text_blocks/text_block.h"

namespace {

// One set for the whole process, not one per context. The load tests each hook it calls for null
// first, so a module that sets none still loads its model, without the tab tips and the
// settings-transfer error texts.
ModelDataServices g_services{};

// The dialog texts that no print reads: the control-text tables of the
// dialogs and pages that only copy them to their controls.  A model load
// from a file leaves them to the first Ctx_ControlTexts, which reads them
// from that file again; one from an image in memory reads them at once.
// Tables whose texts the load copies on to other lists stay in its order.
enum DialogTextParts : int32_t {
  // Bit flags, kept together in ctx->controlTextsPending. The first two each name a group of
  // tables to read.
  kDialogTextsMain = 1,    // read with the lists
  kDialogTextsDevice = 2,  // read once the device options are known
  // This bit and the next only qualify kDialogTextsMain and read nothing alone. They carry two
  // capability answers along with the pending mark, so a later read does not need the capability
  // record, which may be gone by then.
  kDialogTextsColorAdjust = 4,
  kDialogTextsDateTimeType1 = 8,
};

// One read: the texts of a node go to a table. The pairing is not one to one: "Property_4" fills
// two tables, and CT_Dlg_SetNupStyle is filled from two nodes.
struct DialogNode {
  const char* node;
  ControlTextTable table;
};

// Reads the groups named in `parts` at once, from a file that is already open and stays the
// caller's. It serves both the immediate read and the deferred one, so it may depend on nothing
// but the file, the context's tables and the bits.
void LoadDialogTextParts(QmdFile* file, ModelContext* ctx, int32_t parts) {
  // The tables are taken through Ctx_ControlTextsAsLoaded because Ctx_ControlTexts is the call
  // that starts a pending read, and this code may already be running inside one.
  auto D = [&](const char* node, ControlTextTable table) {
    Qmd_LoadDialogTexts(file, node, Ctx_ControlTextsAsLoaded(ctx, table));
  };
  if (parts & kDialogTextsMain) {
    // Read from top to bottom. The order matters for CT_Dlg_SetNupStyle: "Property_2" is read into
    // it after "Dlg_SetNupStyle", over what the first read left there.
    static const DialogNode kMain[] = {
        {"Dlg_SaveEasySet", CT_Dlg_SaveEasySet},
        {"Dlg_SaveEasySet2", CT_Dlg_SaveEasySet2},
        {"Dlg_EditEasySet", CT_Dlg_EditEasySet},
        {"Dlg_EasySetOpt", CT_Dlg_EasySetOpt},
        {"Dlg_ImportEasySet", CT_Dlg_ImportEasySet},
        {"Dlg_ExportEasySet", CT_Dlg_ExportEasySet},
        {"Property_MT1", CT_Property_MT1},
        {"Dlg_MyTab_Setting", CT_Dlg_MyTab_Setting},
        {"PgBar_MyTab_Waiting", CT_PgBar_MyTab_Waiting},
        {"MyTab_Right_Menu", CT_MyTab_Right_Menu},
        {"Dlg_MyTab_Management", CT_Dlg_MyTab_Management},
        {"Property_1", CT_Property_1},
        {"Dlg_UserPaper", CT_Dlg_UserPaper},
        {"Dlg_MediaTypeAuto", CT_Dlg_MediaTypeAuto},
        {"Dlg_MediaType", CT_Dlg_MediaType},
        {"Dlg_UserSetting", CT_Dlg_UserSetting_132},
        {"Dlg_AuthenticationSetting", CT_Dlg_AuthenticationSetting},
        {"Dlg_AuthenticationSVSetting", CT_Dlg_AuthenticationSVSetting},
        {"Dlg_InterimAuthenticSetting", CT_Dlg_InterimAuthenticSetting_188},
        {"Dlg_InterimAuthenticSetting", CT_Dlg_InterimAuthenticSetting_Datc},
        {"Property_2", CT_Property_2},
        {"Dlg_SetNupStyle", CT_Dlg_SetNupStyle},
        {"Property_2", CT_Dlg_SetNupStyle},
        {"Dlg_SetBookletStyle", CT_Dlg_SetBookletStyle},
        {"Dlg_SetBindShift", CT_Dlg_SetBindShift},
        {"Dlg_SetImgShiftMFP", CT_Dlg_SetImgShiftMFP},
        {"Dlg_PrintPosition", CT_Dlg_PrintPosition},
        {"Property_12", CT_Property_12_110},
        {"Dlg_PerfectBinding", CT_Dlg_PerfectBinding},
        {"Dlg_TABImageShift", CT_Dlg_TABImageShift},
        {"Property_3", CT_Property_3_113},
        {"Dlg_CarbonCopy", CT_Dlg_CarbonCopy},
        {"Dlg_PerPageEditListName", CT_Dlg_PerPageEditListName},
        {"Dlg_PerPagePunch", CT_Dlg_PerPagePunch},
        {"Dlg_PerPageStaple", CT_Dlg_PerPageStaple},
        {"Dlg_TabTextDetails", CT_Dlg_TabTextDetails},
        {"Property_4", CT_Property_4_104},
        {"Property_4", CT_Property_4_190},
        {"Dlg_HeaderFooter", CT_Dlg_HeaderFooter_142},
        {"Dlg_HeaderFooter", CT_Dlg_HeaderFooter_143},
        {"Dlg_HeaderFooterEdit", CT_Dlg_HeaderFooterEdit},
        {"Dlg_NumberingEdit", CT_Dlg_NumberingEdit},
        {"Dlg_CopyProtect", CT_Dlg_CopyProtect},
        {"Dlg_DevOverlayInfo", CT_Dlg_DevOverlayInfo},
        {"Dlg_DevOvlDevFile", CT_Dlg_DevOvlDevFile},
        {"Dlg_Watermark", CT_Dlg_Watermark},
        {"Dlg_DateTimeFormat", CT_Dlg_DateTimeFormat},
    };
    for (const DialogNode& d : kMain) D(d.node, d.table);
    // The bit chooses the table, not the node: both dialog types read "Dlg_DateTimePageEdit", and
    // the table of the other type is not filled.
    const bool type1 = parts & kDialogTextsDateTimeType1;
    D("Dlg_DateTimePageEdit", type1 ? CT_Dlg_DateTimePageEdit_2055 : CT_Dlg_DateTimePageEdit_191);
    D("Dlg_PageNumStartNum", CT_Dlg_PageNumStartNum);
    D("Dlg_DistributionNumEdit", CT_Dlg_DistributionNumEdit);
    D("Property_6", CT_Property_6);
    // The one node "Dlg_ColorAdjust" is read seven times, once for each table that needs its own
    // copy of the texts. Without the bit these seven and the T1 table are left as they were.
    if (parts & kDialogTextsColorAdjust) {
      for (ControlTextTable t : {CT_Dlg_ColorAdjust_145, CT_Dlg_ColorAdjust_146, CT_Dlg_ColorAdjust_147,
                                 CT_Dlg_ColorAdjust_148, CT_Dlg_ColorAdjust_149, CT_Dlg_ColorAdjust_162,
                                 CT_Dlg_ColorAdjust_189})
        D("Dlg_ColorAdjust", t);
      D("Dlg_ColorAdjust_T1", CT_Dlg_ColorAdjust_T1);
    }
    static const DialogNode kRest[] = {
        {"Dlg_ICM", CT_Dlg_ICM},
        {"Dlg_ColorSetting", CT_Dlg_ColorSetting},
        {"Property_Other", CT_Property_Other},
        {"Property_7", CT_Property_7},
        {"Pop_ChkBlankRatio", CT_Pop_ChkBlankRatio},
        {"Dlg_Overlay_SharedFolder", CT_Dlg_Overlay_SharedFolder},
        {"Dlg_Overlay_SharedFolderEdit", CT_Dlg_Overlay_SharedFolderEdit},
        {"Property_13", CT_Property_13},
        {"Dlg_UserAuthenticationSetting", CT_Dlg_UserAuthenticationSetting},
        {"Dlg_AccountTrackSetting", CT_Dlg_AccountTrackSetting},
        {"Dlg_EmailAddressSetting", CT_Dlg_EmailAddressSetting},
        {"Property_10", CT_Property_10_156},
        {"Dlg_AcquisitionSetting", CT_Dlg_AcquisitionSetting},
    };
    for (const DialogNode& d : kRest) D(d.node, d.table);
  }
  // A group of its own because the load asks for it later than the main one, and not at all when
  // the device options fail to load.
  if (parts & kDialogTextsDevice) {
    static const DialogNode kDevice[] = {
        {"Property_11", CT_Property_11_157},
        {"Dlg_SecurePrintSetting", CT_Dlg_SecurePrintSetting},
        {"Dlg_AuthenticSetting", CT_Dlg_AuthenticSetting},
        {"Dlg_WakeOnLANSetting", CT_Dlg_WakeOnLANSetting},
        {"Dlg_CustomPaper", CT_Dlg_CustomPaper},
        // The Consumables dialog's labels and status texts, where the model
        // gives them; without them its rows keep the template's labels and
        // show no status text.
        {"Dlg_Consumables", CT_Dlg_Consumables},
    };
    for (const DialogNode& d : kDevice) D(d.node, d.table);
  }
}

// Reads the parts a model load left pending, from the file and model they
// were to come from (none when that no longer opens).
// The mark is taken off only when the texts are in: another thread that
// finds it off reads the tables without the lock.
void LoadPendingDialogTexts(ModelContext* ctx) {
  // Taken once, so that the group test and the read below work from the same bits.
  const int32_t parts = ctx->controlTextsPending;
  // The qualifier bits are left out of the test, since they select nothing without a group.
  if (parts & (kDialogTextsMain | kDialogTextsDevice)) {
    if (QmdFile* file = Qmd_OpenWhole(ctx->controlTextFile, ctx->controlTextModel, QmdShape::kNodes, nullptr)) {
      LoadDialogTextParts(file, ctx, parts);
      Qmd_Close(file);
    }
  }
  // Release order publishes the table writes before the zero, for a reader that loads the mark
  // with acquire order. The mark also goes to zero when the file did not open, so the tables keep
  // what they hold and the open is not tried again at every use.
  std::atomic_ref<int32_t>(ctx->controlTextsPending).store(0, std::memory_order_release);
}

// Reads `parts` now from an image in memory, or leaves them to first use.
void DialogTextParts(QmdFile* file, ModelContext* ctx, int32_t parts) {
  // In this variant the dialog texts are neither read nor marked as pending.
  if (Ctx_Variant() == ContextVariant::Prefix) return;
  // The compares and copies below take their length from the file's arrays, so the context's
  // arrays must have exactly the same size.
  static_assert(sizeof ctx->controlTextFile == sizeof file->path &&
                sizeof ctx->controlTextModel == sizeof file->modelKey);
  // The context has room for one source only, so pending parts must all come from the same file
  // and model. Whole arrays are compared, bytes behind the terminator included; a difference there
  // merely causes the pending texts to be read earlier than needed.
  const bool sameSource = memcmp(ctx->controlTextFile, file->path, sizeof file->path) == 0 &&
                          memcmp(ctx->controlTextModel, file->modelKey, sizeof file->modelKey) == 0;
  // Texts still pending from another file come first, as they would have.
  if (ctx->controlTextsPending && !sameSource) LoadPendingDialogTexts(ctx);
  // Without a path and a model key there is nothing to open again later, so the texts must be read
  // while `file` is still open.
  if (!file->path[0] || !file->modelKey[0]) {
    LoadDialogTextParts(file, ctx, parts);
    return;
  }
  // The names are copied because the caller closes `file` long before the texts may be wanted.
  // Source and loader are set before the mark that makes a reader rely on them.
  memcpy(ctx->controlTextFile, file->path, sizeof file->path);
  memcpy(ctx->controlTextModel, file->modelKey, sizeof file->modelKey);
  Ctx_SetControlTextLoader(LoadPendingDialogTexts);
  // Added to the mark, not assigned: one load calls this twice, first for the main group and then
  // for the device group. With color adjustment the mark goes from 1|4 = 5 to 5|2 = 7, and a
  // single opening of the file then serves both groups.
  ctx->controlTextsPending |= parts;
}

// One step of the text and list part of the loader.
class Loader {
 public:
  // Copies the capability pointer, so a Loader must be built after ctx->devCap is set and must not
  // outlive that record.
  Loader(QmdFile* file, ModelContext* ctx) : file_(file), ctx_(ctx), cap_(ctx->devCap) {}

  void D(const char* node, ControlTextTable table) { Qmd_LoadDialogTexts(file_, node, Ctx_ControlTextsAsLoaded(ctx_, table)); }
  // A list the context does not have is skipped without a read. `where` is handed on so that the
  // reader gets the place of the call and not this line.
  void O(const char* node, BuiltinList list, int32_t kind, const CodePlace& where = CodePlace::current()) {
    const md::ListRef ref = md::List(ctx_, list);
    if (ref) Qmd_LoadOptionTexts(file_, node, ref.list, ref.recordSize, kind, where);
  }
  // A list of the capability record.
  template <typename Entry>
  void Cap(const char* node, Entry* list, int32_t kind, const CodePlace& where = CodePlace::current()) {
    // The step from record to record is sizeof(Entry), so Entry may be longer than OptionRecord,
    // but it has to begin with the same layout for the cast to hold.
    if (list) Qmd_LoadOptionTexts(file_, node, reinterpret_cast<OptionRecord*>(list), sizeof(Entry), kind, where);
  }
  void T(const char* node, BuiltinList list, int32_t kind, int32_t gate, const CodePlace& where = CodePlace::current()) {
    const md::ListRef ref = md::List(ctx_, list);
    // The result is dropped, so a node that is not in table form has no second try here; Texts()
    // makes one itself for "FontDownload".
    if (ref) Qmd_LoadOptionTextsByTable(file_, node, ref.list, ref.recordSize, kind, gate, where);
  }
  // Reads into locals first, so a node that gives no range leaves the limits already in the
  // context untouched. Both ends are multiplied by `scale`: with 10, a node giving -5 and 20
  // stores -50 and 200.
  void R(const char* node, int32_t* min, int32_t* max, int32_t scale,
         const CodePlace& where = CodePlace::current()) {
    int32_t lo = 0, hi = 0;
    if (!Qmd_GetRange(file_, node, &lo, &hi, where)) return;
    *min = lo * scale;
    *max = hi * scale;
  }
  // For limits kept as one ModelRange. It passes its own `where` on, as the pointer form would
  // otherwise take this line as the place.
  void R(const char* node, ModelRange& range, int32_t scale = 1, const CodePlace& where = CodePlace::current()) {
    R(node, &range.min, &range.max, scale, where);
  }

  void Texts();

 private:
  QmdFile* file_;
  ModelContext* ctx_;
  CmnDevCap* cap_;
};

// Runs in a fixed order, because some steps build on the tables read just before them: each
// md::Distribute call copies on texts that a D call has put in place. Those source tables are
// therefore read here and never left pending. A list or range that is missing does not stop the
// run.
void Loader::Texts() {
  ModelContext* ctx = ctx_;
  D("Property_0", CT_Property_0);
  md::DistributePresetTitles(ctx);
  // The bits are worked out now, while the capability record is at hand. A model with both
  // features gives 1|4|8 = 13.
  int32_t parts = kDialogTextsMain;
  if (cap_ && cap_->bCapDlg_ColorAdjust) parts |= kDialogTextsColorAdjust;
  if (cap_ && cap_->nCapDateTimePage_DlgType == 1) parts |= kDialogTextsDateTimeType1;
  DialogTextParts(file_, ctx, parts);
  O("ServerSetting", BL_ServerSetting, 53);
  O("InterimSSC", BL_InterimSSCList, 20);
  O("Nup", BL_Nup_op, 1);
  md::LoadNupAlternates(ctx);
  O("NupStyle", BL_NupStyle, 2);
  md::LoadNupOrderTexts(ctx);
  Qmd_LoadBindingEdgeLists(file_);
  O("BindingEdge_MFP", BL_MFPBindingEdgeList, 4);
  O("BorderLine", BL_BorderLine_op, 20);
  O("BookletBinding_Port", BL_PortraitBookletBindingList, 20);
  O("BookletBinding_Land", BL_LandscapeBookletBindingList, 20);

  R("BindShift_Front", ctx->bindShiftFront);
  R("BindShift_Back", ctx->bindShiftBack);
  // The order of the names is the index order of ctx->imgShiftPrn, so neither may be changed
  // alone. These and the MFP shifts are stored at ten times the node's value, while the bind
  // shifts above are stored as read.
  static const char* const kPrn[4] = {"ImgShiftPrn_FrontH", "ImgShiftPrn_FrontV", "ImgShiftPrn_BackH",
                                      "ImgShiftPrn_BackV"};
  for (int i = 0; i < 4; ++i) R(kPrn[i], ctx->imgShiftPrn[i], 10);
  // Index order of the four MFP limit arrays, shared by the front and the back loop.
  static const char* const kDirs[4] = {"H", "V", "I", "O"};
  for (int i = 0; i < 4; ++i) {
    // The longest name built here, "ImgShiftMFP_FrontH", takes 18 characters and a terminator,
    // well within the 32.
    char node[32];
    snprintf(node, sizeof node, "ImgShiftMFP_Front%s", kDirs[i]);
    // Minimum and maximum sit in separate arrays here, hence the pointer form of R.
    R(node, &ctx->imgShiftMFPFrontMin[i], &ctx->imgShiftMFPFrontMax[i], 10);
  }
  for (int i = 0; i < 4; ++i) {
    char node[32];
    snprintf(node, sizeof node, "ImgShiftMFP_Back%s", kDirs[i]);
    R(node, &ctx->imgShiftMFPBackMin[i], &ctx->imgShiftMFPBackMax[i], 10);
  }

  // These lists belong to the capability record and not to the context's built-in lists, so their
  // texts last only as long as that record.
  if (cap_) {
    Cap("HolePunch", cap_->pHolePunch, 25);
    Cap("Folding", cap_->pFolding, 26);
    Cap("Combination", cap_->pCombination, 27);
    Cap("OutputOrder", cap_->pOutputOrder, 28);
  }
  R("DivideFinish", ctx->divideFinish);
  R("TABImageShift", ctx->tabImageShift);
  O("PBCoverMode", BL_PBCoverMode, 56);
  O("PBCoverTray", BL_PBCoverTray, 57);
  // The spine width is the perfect-binding range alone; "TABImageShiftValue"
  // holds the input limits of the tab shift's edit, which the edit-limit
  // table reads under that name.
  R("PBSpinWidth", ctx->spineWidth);

  // Each cover node is read twice, so that the main list and its PJL alternate both get their
  // texts from the same source.
  O("FrontCover", BL_FrontCover_op, 5);
  O("FrontCover", BL_FrontCoverPJLAlternateList, 5);
  O("BackCover", BL_BackCover_op, 5);
  O("BackCover", BL_BackCoverPJLAlternateList, 5);
  R("PIFInsertPage", ctx->pifInsertPage);
  R("PIBInsertPage", ctx->pibInsertPage);
  O("SeparatePage", BL_SeparatePage_op, 5);
  // Read in place and not with the deferred dialog texts, because the next step copies from this
  // table. "Dlg_TabPaperSettings" below is read here for the same reason.
  D("Dlg_PerPageSetting", CT_Dlg_PerPageSetting);
  md::DistributePerPageTexts(ctx);
  O("PerPageSetting", BL_PerPageListNames, 21);
  md::LinkPerPageSubLists(ctx, cap_);
  O("PerPageListStapleEnd", BL_PerPageListStapleEnd, 23);
  O("PerPageListHolePunch", BL_PerPageListHolePunch, 23);
  O("PerPageListTabPaper", BL_PerPageListTabPaper, 23);
  D("Dlg_TabPaperSettings", CT_Dlg_TabPaperSettings);
  md::DistributeTabPaperTexts(ctx);
  O("TabPaperNumofTab", BL_TabCountList, 23);
  O("PerPageTabPosition", BL_TabPositionList, 23);
  O("TabTextOrientation", BL_TabTextOrientationList, 23);
  O("TabTextPositionV", BL_TabTextVerticalPositionList, 23);
  O("TabTextPositionH", BL_TabTextHorizontalPositionList, 23);
  O("TabTextFontStyle", BL_TabTextFontStyleList, 23);
  O("TabTextColor", BL_TabTextColorList, 23);

  O("HFE_SelectDevSetting", BL_HFE_SelectDevSetting, 54);
  {
    // The header and footer list of the user settings starts as a byte copy of the list just read,
    // so this has to follow that read. The smaller of the two sizes is copied: with 400 bytes of
    // room and a list of 240, 240 are copied and the rest stays as it was.
    void* spare = Ctx_List(ctx, BL_UserHeaderFooterDeviceSettingList);
    const void* list = Ctx_List(ctx, BL_HFE_SelectDevSetting);
    const size_t a = BuiltinList_Bytes(kBuiltinLists[BL_UserHeaderFooterDeviceSettingList]);
    const size_t b = BuiltinList_Bytes(kBuiltinLists[BL_HFE_SelectDevSetting]);
    if (spare && list) memcpy(spare, list, a < b ? a : b);
  }
  O("HFE_PagetoPrint", BL_HFE_PagetoPrint, 20);
  O("HFE_TextColor", BL_HFE_TextColor, 20);
  O("HFE_HeaderPosition", BL_HFE_HeaderPosition, 20);
  O("HFE_FooterPosition", BL_HFE_FooterPosition, 20);
  md::LoadCopyProtectTables(file_, ctx, cap_);
  // The table's own name serves as the node name, so a table added here needs a name that matches
  // its node. Each table is passed on right after it is read.
  for (ControlTextTable t : {CT_Dlg_CreateOvlForm, CT_Dlg_ImportOvlForm, CT_Dlg_ManageOvlForm, CT_Dlg_OverlayInfo,
                             CT_Dlg_OverlayDelete}) {
    D(Builtin_ControlTextTableName(t), t);
    md::DistributeOverlayTexts(ctx, t);
  }
  // A model may leave the node out by design: the overlay list's built-in
  // "none" text stands for one that names none.
  Qmd_LoadWideStrings(file_, "Overlay", ctx->overlayNoneText, 0, std::size(ctx->overlayNoneText));
  O("Ovl_Pages", BL_Ovl_Pages, 7);
  O("Ovl_Placement", BL_Ovl_Placement, 7);
  md::LoadKeywordTableList(file_, ctx, "Overlay_Switch", cap_);
  // "HFE_HeaderPosition" and "HFE_FooterPosition" were already read as plain option texts above;
  // this second pass takes them as keyword tables and comes after the first.
  md::LoadKeywordTableList(file_, ctx, "HFE_HeaderPosition", cap_);
  md::LoadKeywordTableList(file_, ctx, "HFE_FooterPosition", cap_);
  // The front and back name lists share one node; color and placement have a node for each side.
  O("DevOvlSurfaceSelName", BL_DevOvlSurfaceSelName, 23);
  O("DevOvlSurfaceSelName", BL_DevOvlBackSelName, 23);
  O("DevOvlSurfaceSelColor", BL_DevOvlSurfaceSelColor, 23);
  O("DevOvlSurfaceSelPlacement", BL_DevOvlSurfaceSelPlacement, 23);
  O("DevOvlBackSelColor", BL_DevOvlBackSelColor, 23);
  O("DevOvlBackSelPlacement", BL_DevOvlBackSelPlacement, 23);
  O("DevOvlPages", BL_DevOvlPages, 23);
  md::LoadWatermarkFonts(file_, ctx);
  O("WM_Style", BL_WM_Style, 8);
  O("WM_Color", BL_WM_Color, 9);
  O("WM_Box", BL_WM_Box, 10);
  md::LoadWatermarkPresets(file_, ctx, cap_);
  O("HF_Type", BL_HF_Type, 15);
  O("HF_PagetoPrint", BL_HF_PagetoPrint, 16);
  O("HF_Color", BL_HF_Color, 17);
  O("HF_DatePagetoPrint", BL_HF_DatePagetoPrint, 18);
  O("HF_PrintPage", BL_HF_PrintPage, 19);
  O("NME_Type", BL_NME_Type, 17);
  O("NME_PagetoPrint", BL_NME_PagetoPrint, 17);
  O("NME_Color", BL_NME_Color, 17);
  O("CP_FixedStamp", BL_CP_FixedStamp_op, 39);
  O("CP_RecordStamp", BL_CP_RegistStamp_op, 39);
  O("CP_Date", BL_CP_Date, 41);
  O("CP_Time", BL_CP_Time, 41);
  O("CP_Color", BL_CP_Color, 42);
  O("CP_Pattern", BL_CP_Pattern, 43);
  O("CP_PatternSize", BL_CP_PatternSize, 44);
  O("CP_PatternOverWrite", BL_CP_PatternOverWrite, 45);
  O("CP_Angle", BL_CP_Angle, 46);
  O("DateFormat", BL_DateFormatList, 20);
  O("TimeFormat", BL_TimeFormatList, 20);
  // The same test that chose the date and time dialog's table above. It must stay the same, or the
  // dialog's texts and its lists would belong to different types.
  const bool dateTimeType1 = cap_ && cap_->nCapDateTimePage_DlgType == 1;
  O("DPE_DateTimePagetoPrint", BL_DPE_DateTimePagetoPrint, 20);
  O("DPE_DateTimeColor", BL_DPE_DateTimeColor, 20);
  O("DPE_DateTimePosition", BL_DateTimePositionList, 20);
  // Only one of the two lists is read; the other keeps its built-in content.
  if (dateTimeType1)
    O("DPE_PageNumPrintCover", BL_PageNumberCoverList, 20);
  else
    O("DPE_PageNumSkipPages", BL_PageNumberSkipList, 20);
  O("DPE_PageNumColor", BL_DPE_PageNumColor, 20);
  O("DPE_PageNumPosition", BL_PageNumberPositionList, 20);
  O("DPE_PN_PageNumFormat", BL_DPE_PN_PageNumFormat, 20);
  md::LoadCopyProtectLists(file_, ctx, cap_);
  O("ColAdj_RGBProf", BL_ColAdj_RGBProf, 55);
  O("ColAdj_DestinationProf", BL_ColAdj_DestinationProf, 55);
  O("ColAdj_Simu_CMYKGray", BL_ColAdj_Simu_CMYKGray, 20);
  D("Dlg_ManageProfile", CT_Dlg_ManageProfile);
  md::DistributeProfileTexts(ctx);
  D("Dlg_FontSetting", CT_Dlg_FontSetting);
  md::DistributeFontSettingTexts(ctx);
  md::LoadColorLists(file_, ctx);  // "ColorSetting" first, the per-object lists below
  O("ColAdj_EachObject", BL_ColAdj_EachObject_op, 34);
  O("ColAdj_ColorMatchType", BL_ColAdj_ColorMatchType, 35);
  Qmd_LoadPureBlackList(file_);
  O("ColAdj_Screen", BL_ColAdj_Screen, 37);
  O("ColAdj_Screen2", BL_ColAdj_Screen2, 37);
  O("ColAdj_Smoothing", BL_ColAdj_Smoothing, 38);
  O("ColAdj_MatchBalance", BL_ColAdj_MatchBalance, 48);
  O("ColAdj_ScreenSmooth", BL_ColAdj_ScreenSmooth, 49);
  // When bCapTwoColors is set, the node is not read and pTwoColors stays as the capability load
  // left it.
  if (cap_ && !cap_->bCapTwoColors) Cap("TwoColors", cap_->pTwoColors, 31);
  O("Pattern", BL_Pattern, 33);
  T("EdgeType_op", BL_EdgeTypeList, 58, 0);
  md::LoadKeywordTableList(file_, ctx, "PrintWithBlack_op", cap_);
  md::LoadKeywordTableList(file_, ctx, "BlackOverPrint_op", cap_);
  md::CutImageCompression(ctx, cap_);
  O("ImageCompression", BL_ImageCompression, 11);
  {
    // The table form is tried first. If the reader reports false, the same node is read as plain
    // option texts into the same list, with the same kind.
    const md::ListRef fonts = md::List(ctx, BL_FontDownload);
    if (fonts && !Qmd_LoadOptionTextsByTable(file_, "FontDownload", fonts.list, fonts.recordSize, 12, 1))
      Qmd_LoadOptionTexts(file_, "FontDownload", fonts.list, fonts.recordSize, 12);
  }
  md::LoadProfileIndexLists(file_, ctx);
  md::LoadKeywordTableList(file_, ctx, "SimulationProf", cap_);
  Qmd_LoadSimulationProfiles(file_);
  D("Dlg_VersionInfo", CT_Dlg_VersionInfo);
  md::DistributeVersionCaption(ctx);
  md::LoadKeywordTableList(file_, ctx, "ChkBlankRatio_op", cap_);
  Qmd_LoadVersionInfoTexts(file_);
  D("Dlg_PaperSourceTraySetting", CT_Dlg_PaperSourceTraySetting);
  md::DistributeMediaColumns(ctx, CT_Dlg_PaperSourceTraySetting);
  D("Dlg_CustomMediaTypeSetting", CT_Dlg_CustomMediaTypeSetting);
  md::DistributeMediaColumns(ctx, CT_Dlg_CustomMediaTypeSetting);
  Qmd_GetItemText(file_, "connectionStr", "CustomMedia_2nd", ctx->secondNameSuffix, std::size(ctx->secondNameSuffix));
}

// Fills one text block, locked while it is filled.
void FillBlock(QmdFile* file, const char* node, HGLOBAL block) {
  if (!block) return;
  auto* text = static_cast<char16_t*>(GlobalLock(block));
  if (!text) return;
  Qmd_LoadNumberedStrings(file, node, text, kTextBlockEntryUnits);
  GlobalUnlock(block);
  // Works with the handle and not the text pointer, which is no longer valid after the unlock.
  // Only a block that was filled gets its node's name.
  Lookup_NameTextBlock(block, node);
}

}  // namespace

// Copies the set. The load reads it through a reference, so it has to be in place before the first
// load that is to use it.
void Qmd_SetModelDataServices(const ModelDataServices& services) { g_services = services; }
const ModelDataServices& Qmd_ModelDataServices() { return g_services; }

namespace {

// Finds the model file next to `module` and opens it for the model named by the context's instance
// name. Returns null when there is no context, no path or no such model; otherwise the caller has
// to close the file.
QmdFile* OpenModelFile(HMODULE module, const ModelContext* ctx) {
  char16_t path[MAX_PATH];
  if (!ctx || !Qmd_PathBesideModule(module, u"VORDEX_D.QMD", path, MAX_PATH)) return nullptr;
  char16_t model[64];
  // Copies a fixed 64 units whatever the length of the name, so the last one is set to zero by
  // hand: a longer name is cut to 63 characters.
  memcpy(model, ctx->instanceName, sizeof model);
  model[63] = 0;
  return Qmd_OpenWhole(path, model, QmdShape::kNodes, nullptr);
}

}  // namespace

QmdFile* Qmd_OpenModelFileWhole(HMODULE module, const ModelContext* ctx) { return OpenModelFile(module, ctx); }

// Loads from the file beside the module, with the default role, and closes that file again. A
// failure is not reported: the context simply stays without model data, so callers have to look at
// the context. Static contexts are never filled.
void Qmd_LoadModelData(HMODULE module) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || Ctx_IsStatic(ctx)) return;
  QmdFile* file = Qmd_OpenModelFileWhole(module, ctx);
  if (!file) return;
  Qmd_LoadModelDataFrom(file, module);
  Qmd_Close(file);
}

// Works in stages on the current context and stops at the first part it cannot do without:
// capability record, device options, media lists. What earlier stages made stays in the context
// until Qmd_FreeModelData. The pointers are assigned without releasing older ones, so a context
// that is already loaded must be freed first. `file` stays the caller's and may be an image in
// memory.
void Qmd_LoadModelDataFrom(QmdFile* file, HMODULE module, const ModelLoadRole& role) {
  ModelContext* ctx = Ctx_Current();
  if (!file || !ctx || Ctx_IsStatic(ctx)) return;
  const ModelDataServices& s = g_services;

  // Model data the driver cannot use whole is refused: no module builds
  // anything of it, so no job goes out without paper or resolution.
  if (DevCap_DamagedList(file)) {
    Damage_Note(file->path, DamageKind::kModelData);
    return;
  }
  // The capability record first; without it nothing else is built.
  DevCapEnv env = DevCap_ContextEnv();
  // The environment comes from the context; only this one setting is taken from the caller's role.
  env.jaLocaleSmoothing = role.jaLocaleSmoothing;
  ctx->devCap = Load_CmnDevCapEx(file, env);
  CmnDevCap* cap = ctx->devCap;
  if (!cap) return;
  Qmd_LoadVersionInfo(file);
  TBLimit_Load(file, cap);

  // The default paper follows the user's country in every module, so the
  // modules agree on it.
  char paper[32] = {};
  // One buffer feeds both the default DEVMODE and the printer defaults, so the two cannot name
  // different papers. It starts zeroed, so it is an empty string if nothing is written to it.
  Ctx_CopyCountryPaperName(cap, file, paper, sizeof paper);
  Qmd_BuildDefaultDevMode(file, cap, 1, paper, module, role.fontModule);
  Qmd_LoadPrinterDefaults(file, paper);
  // Takes the default OEMDEV of the context, so it has to come after the defaults are built.
  Cst_SelectBindingEdgeList(cap, &ctx->defaultOEMDEV);
  CmnDevCap_ApplyStaplePunchPositions(cap);

  // Built only now, because the Loader copies ctx->devCap when it is made.
  Loader(file, ctx).Texts();
  Qmd_GetItemText(file, "DPE_PN_Preview", "DPE_PN_Preview_PageNum", ctx->pageNumberPreviewText,
                  std::size(ctx->pageNumberPreviewText));

  ctx->deviceOptionTable = Load_DeviceOption(file, cap);
  // The lists and texts read so far remain, but the message blocks, the cipher setting and the
  // media lists are not loaded.
  if (!ctx->deviceOptionTable) return;

  {
    const md::ListRef web = md::List(ctx, BL_WebConnectionList);
    if (web) Qmd_LoadOptionTexts(file, "Lumenvist", web.list, web.recordSize, 47);
  }
  // For a model from a file this only adds a bit to the pending mark; for an image in memory the
  // texts are read here.
  DialogTextParts(file, ctx, kDialogTextsDevice);

  FillBlock(file, "MessageStr", ctx->messageStrBlock);
  FillBlock(file, "ChgMessageStr", ctx->chgMessageStrBlock);
  FillBlock(file, "CstMessageStr", ctx->cstMessageStrBlock);
  FillBlock(file, "ToolChipStr", ctx->toolTipStrBlock);
  FillBlock(file, "ViewTipsStr", ctx->viewTipsStrBlock);
  FillBlock(file, "HintStr", ctx->hintStrBlock);

  md::LoadServiceSettings(file, ctx);
  // Three separate reads, one for each value; no other dialog type loads destinations here.
  if (cap->nCapDlg_ColorSetting == 3) {
    Qmd_LoadDestinations(file, 1);
    Qmd_LoadDestinations(file, 2);
    Qmd_LoadDestinations(file, 4);
  }
  if (s.loadTabTips) s.loadTabTips(file);
  // The settings-transfer error texts are process-wide: read by the first
  // model that holds them, given back with the last.
  if (Ctx_HoldShared(ctx, Shared_ErrorTexts) && s.loadErrorMessages) s.loadErrorMessages(file);
  // Every module enciphers and deciphers with the model's cipher choice.
  Cipher_LoadEncryptionSetting(file);

  ctx->mediaWork = Prc_BuildMediaTypeLists(file, cap);
  // The message strings and the locale's changes to the defaults are then left out as well.
  if (!ctx->mediaWork) return;

  Qmd_LoadMessageStr(file);
  // The defaults' units and paper follow the user's locale.
  Ctx_ApplyLocaleDefaults(cap, file);
}

// Gives back what Qmd_LoadModelDataFrom built for the current context, so the context that was
// loaded must be the current one again. Pointers are set to null after their release, which leaves
// the context ready for another load. The text blocks and dialog tables were only filled by the
// load and are not released here.
void Qmd_FreeModelData() {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || Ctx_IsStatic(ctx)) return;
  Delete_CmnDevCap(ctx->devCap);
  ctx->devCap = nullptr;
  // The context keeps this table and the media lists without their type, so the casts must name
  // the types that Load_DeviceOption and Prc_BuildMediaTypeLists produced.
  DeviceOption_FreeTable(static_cast<DeviceOptionEntry*>(ctx->deviceOptionTable));
  ctx->deviceOptionTable = nullptr;
  TBLimit_Free();
  Prc_FreeMediaTypeLists(static_cast<MediaTypeLists*>(ctx->mediaWork));
  ctx->mediaWork = nullptr;
  Qmd_FreeMessageStr();
}
