// The job header: the model's start-command list walked in file order, each
// entry emitting the command record that matches the job's settings.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_damage/file_damage.h"
#include "../job_sink.h"
#include "../pdev_settings.h"
#include "cipher/cipher_keys.h"
#include "context/ui_type.h"
#include "devmode_rules/paper_rules.h"
#include "features/vocabulary.h"
#include "color_adjust.h"
#include "device_record.h"
#include "params/interim_record.h"
#include "jobinfo/custom_paper.h"
#include "jobinfo/job_state.h"
#include "job_commands.h"
#include "lists/jobcmd_internal.h"
#include "params/param_support.h"
#include "templates.h"
#include "output/out_buffer.h"
#include "page/features/per_page_job.h"

namespace vx::render {

namespace {

// Entries whose commands carry a secret or who the job belongs to: when one
// of their commands cannot be written, the job must not go out without it.
bool IsCriticalEntry(const char* name) {
  // The match is on the entry, not on the single command: under "UserAuthentication" a failed
  // "RecipientUserName" counts as much as a failed password. Walk::Emit turns such a failure into
  // headerFailed, and Tpl_WriteJobHeader then holds back the whole header.
  static const char* const kCritical[] = {"OutputMethod", "JobRetention", "BoxHold",     "UserAuthentication",
                                          "AccountTrack", "SingleSignOn", "CSE_Password"};
  for (const char* c : kCritical)
    if (std::strcmp(c, name) == 0) return true;
  return false;
}

// Whether the command text names a secret parameter.
bool CarriesSecret(const char* text) {
  // Each "%s{" opens a parameter whose name lies between the next '(' and the ')' after it, so
  // "%s{x(Abc)" gives "Abc". The search resumes just behind the marker, which lets it examine
  // later parameters of the same text.
  for (const char* p = std::strstr(text, "%s{"); p; p = std::strstr(p + 3, "%s{")) {
    const char* open = std::strchr(p, '(');
    const char* close = open ? std::strchr(open, ')') : nullptr;
    // A name of 32 characters or more, or one without its brackets, is passed over and the search
    // goes on.
    if (!close || close - open - 1 > 31) continue;
    const std::string name(open + 1, close);
    const TplParam* param = Tpl_FindParam(name.c_str());
    // One secret parameter is enough. A name that Tpl_FindParam does not know counts as no secret.
    if (param && param->kind == kTplSecret) return true;
  }
  return false;
}

// Gives the last part of a position record: "DPE_PageNum" with 5 becomes "DPE_PageNumCenter".
// Values outside 2 to 9 give "TopLeft", so the caller always has a word to append.
const char* PositionWord(int v) {
  switch (v) {
    case 2: return "Top";
    case 3: return "TopRight";
    case 4: return "Left";
    case 5: return "Center";
    case 6: return "Right";
    case 7: return "BottomLeft";
    case 8: return "Bottom";
    case 9: return "BottomRight";
    default: return "TopLeft";
  }
}

// The colour counterpart of PositionWord, shared by page number, date and header/footer text.
// Values outside 2 to 7 give "Black".
const char* ColourWord(int v) {
  switch (v) {
    case 2: return "Red";
    case 3: return "Green";
    case 4: return "Blue";
    case 5: return "Yellow";
    case 6: return "Magenta";
    case 7: return "Cyan";
    default: return "Black";
  }
}

// Looks for an exact id, with no fallback from a regional id to its language: 2057 gives
// "DrvLanguageEnglishUK" only because it has a row of its own. An id without a row gives null, and
// "NonUI2" then leaves the language command out.
const char* LanguageRecord(int32_t country) {
  struct Row {
    int32_t id;
    const char* name;
  };
  static const Row kRows[] = {
      {1, "DrvLanguageArabic"},       {2, "DrvLanguageBulgarian"},  {3, "DrvLanguageCatalan"},
      {5, "DrvLanguageCzech"},        {6, "DrvLanguageDanish"},     {7, "DrvLanguageGerman"},
      {8, "DrvLanguageGreek"},        {9, "DrvLanguageUSA"},        {10, "DrvLanguageSpanish"},
      {11, "DrvLanguageFinnish"},     {12, "DrvLanguageFrench"},    {13, "DrvLanguageHebrew"},
      {14, "DrvLanguageHungarian"},   {15, "DrvLanguageIcelandic"}, {16, "DrvLanguageItalian"},
      {17, "DrvLanguageJapanese"},    {18, "DrvLanguageKorean"},    {19, "DrvLanguageDutch"},
      {20, "DrvLanguageNorwegian"},   {21, "DrvLanguagePolish"},    {22, "DrvLanguagePortuguese"},
      {24, "DrvLanguageRomanian"},    {25, "DrvLanguageRussian"},   {26, "DrvLanguageCroatian"},
      {27, "DrvLanguageSlovak"},      {29, "DrvLanguageSwedish"},   {30, "DrvLanguageThai"},
      {31, "DrvLanguageTurkish"},     {32, "DrvLanguageUrdu"},      {33, "DrvLanguageIndonesian"},
      {34, "DrvLanguageUkrainian"},   {35, "DrvLanguageBelarusian"}, {36, "DrvLanguageSlovenian"},
      {37, "DrvLanguageEstonian"},    {38, "DrvLanguageLatvian"},   {39, "DrvLanguageLithuanian"},
      {41, "DrvLanguagePersian"},     {42, "DrvLanguageVietnamese"}, {54, "DrvLanguageAfrikaans"},
      {57, "DrvLanguageHindi"},       {58, "DrvLanguageMaltese"},   {62, "DrvLanguageMalay"},
      {80, "DrvLanguageMongolian"},   {1028, "DrvLanguageChinese_tw"}, {1033, "DrvLanguageEnglishUSA"},
      {1046, "DrvLanguagePortuguese_br"}, {1069, "DrvLanguageEuskal"}, {2052, "DrvLanguageChinese"},
      {2057, "DrvLanguageEnglishUK"}, {2070, "DrvLanguagePortuguese_pt"},
  };
  for (const Row& r : kRows)
    if (r.id == country) return r.name;
  return nullptr;
}

// Whether the paper lets the device choose the print position: custom and
// user sizes always do, listed papers by their flag.
static_assert(offsetof(DevCapPaperSize, valueH) == 824);  // the print-position flag

// Non-zero lets the walk write "PrintPositionSetting". The paper and output sizes are first
// resolved to one id. A model without a paper list, or an id the list does not hold, counts as
// allowed.
int PaperAllowsPrintPosition(const CmnDevCap* cap, int paperSize, int outPaperSize) {
  const int id = CmnDevCap_ResolvePaperSizeId(paperSize, outPaperSize);
  const bool mfp = IsUITypeEnabled("_PRP_QUALTY_MFP_C") || IsUITypeEnabled("_PRP_QUALTY_MFP_M");
  // The upper range ends at 521 when one of the two MFP quality types is enabled and at 522
  // otherwise. On such an MFP model id 522 is therefore looked up in the list like an ordinary
  // size.
  if (id == 256 || (id & 0x1000) || (id >= 512 && id <= (mfp ? 521 : 522))) return 1;
  if (!cap || !cap->pPaperSize) return 1;
  // The list has no count; an empty keyword ends it.
  for (const DevCapPaperSize* p = cap->pPaperSize; p->h.szKeyword[0]; ++p)
    if (p->h.nValue == id) return p->valueH != 0;
  return 1;
}

// A second-side custom media whose base media the device cannot take on
// that side falls back to the model's default media.
int ApplyCustomMediaFallback(OEMDEV* o, const DevOption* d) {
  const int t = o->nMediaType;
  // The twenty ids 1021 to 1040 index CustomMedia from 0 to 19, so 1025 reads element 4. This
  // range check is what keeps the index below inside those bounds.
  if (t < 1021 || t > 1040) return 1;
  const CmnDevCap* cap = ModelCap();
  const ModelContext* ctx = Ctx_Current();
  if (!cap || !cap->pMediaType2 || !ctx) return 1;
  SHORT base;
  // The two bytes are copied out rather than read through a SHORT pointer, so the field's declared
  // type and alignment do not matter.
  std::memcpy(&base, &d->CustomMedia[t - 1021].wMediaValue, 2);
  for (const DevCapMediaType* m = cap->pMediaType2; m->h.szKeyword[0]; ++m) {
    if (m->h.nValue != base) continue;
    // The row of the base media decides: with a name in szMediaName the custom media stays, and
    // with an empty one the default replaces it. A base media that has no row at all also leaves
    // the settings alone.
    if (m->szMediaName[0]) return 1;
    o->nMediaType = ctx->defaultOEMDEV.nMediaType;
    // For a tray with its own record the default goes there too: where bCapMediaTypeDetail is set,
    // "MediaType_cb" reads the tray's nPaperType2 and not nMediaType.
    if (o->nDefaultSource != Tpl_FirstTrayId())
      for (PaperTypeInfo& p : o->PTInfoEach)
        if (p.nValue == o->nDefaultSource) {
          p.nPaperType2 = ctx->defaultOEMDEV.nMediaType;
          break;
        }
    return 0;
  }
  return 1;
}

// The per-page list embedded in the header: one "PerPageSet" command of
// entry `entryIndex` for each entry of the installed list, followed by its
// "PerPageInsertPages" command, which only an entry inserting more than
// one sheet fills (for one sheet it fails and is left out).
void EmbeddedPerPageSet(PDEV* pdev, uint32_t entryIndex) {
  // The list, range texts, kinds and entry number reach the commands through PDEV fields, not
  // arguments. The function therefore builds a working copy of the list, installs it for the loop,
  // and takes it out again before freeing it.
  const OEMDEV* o = JobOem(pdev);
  if (!o->CoverMFP.bUsePerPageSet || !pdev->perPageList) return;
  const uint32_t n = Pps_EntryCount(pdev->perPageList);
  if (n == 0) return;
  auto* header = static_cast<uint8_t*>(std::calloc(1, kPpsHeaderSize));
  auto* entries = static_cast<uint8_t*>(std::calloc(n, kPpsEntrySize));
  auto* slots = static_cast<char*>(std::calloc(n, kPpsRangeTextSize));
  auto** texts = static_cast<char**>(std::calloc(n, sizeof(char*)));
  auto* kinds = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
  // If one allocation fails, nothing is installed or written. Control still passes through the
  // frees below, which accept null.
  if (header && entries && slots && texts && kinds) {
    std::memcpy(header, pdev->perPageList, kPpsHeaderSize);
    std::memcpy(entries, Pps_Entries(pdev->perPageList), size_t{n} * kPpsEntrySize);
    // Byte 38 of the header holds the pointer to the entries; it is set to the copied entries so
    // that header and entries belong together. The offset is not aligned for a pointer, hence
    // memcpy.
    std::memcpy(header + 38, &entries, sizeof entries);
    // The range texts share one block cut into equal slots: texts[2] starts 2 * kPpsRangeTextSize
    // characters in. Only the block itself is freed later, not the single texts.
    for (uint32_t i = 0; i < n; ++i) texts[i] = slots + size_t{i} * kPpsRangeTextSize;
    Pps_BuildRangeTexts(entries, n, texts, kinds, Pps_TabPaperMode());
    // The earlier list is kept because another entry may have installed one: "Chapter" points this
    // field at the PDEV's own list.
    void* before = pdev->pPpsCurrentList;
    pdev->pPpsCurrentList = header;
    pdev->ppPpsRangeText = texts;
    pdev->pPpsKind = kinds;
    for (uint32_t i = 0; i < n; ++i) {
      // Selects the list entry that the next two commands describe, so it has to be set before
      // they are written.
      pdev->nPpsCurrentEntry = static_cast<uint16_t>(i);
      JobCmd_EmitRecord(pdev, entryIndex, "PerPageSet");
      JobCmd_EmitRecord(pdev, entryIndex, "PerPageInsertPages");
    }
    // The fields are restored before the blocks are freed; otherwise a later command could follow
    // them into freed memory.
    pdev->pPpsCurrentList = before;
    pdev->ppPpsRangeText = nullptr;
    pdev->pPpsKind = nullptr;
    pdev->nPpsCurrentEntry = 0;
  }
  std::free(kinds);
  std::free(texts);
  std::free(slots);
  std::free(entries);
  std::free(header);
}

// One walk over the start-command list.
struct Walk {
  PDEV* pdev;
  // Also carries what a command needs besides its name: handlers set customPaperIndex or
  // interimIndex here before they emit.
  JobCommandState* state;
  // The record that Tpl_WriteJobHeader adjusts before the walk, so the handlers see the forced
  // output method, user types and media.
  OEMDEV* o;
  DevOption* d;
  // May be null. Handlers then skip what needs a capability, and L1() answers false.
  const CmnDevCap* cap;
  // The records of the current entry. The walk sets this and `index` before it calls Run, which
  // sets `entry`; the three must always describe the same entry.
  const CommandRecord* R = nullptr;
  uint32_t index = 0;
  const char* entry = "";
  // When set, the password commands of secure print, user authentication and account track are
  // left out, while their names and ids are still written.
  bool hardSecurity = false;

  // Splits the models into two command sets. Several entries are written only when this is true
  // and others only when it is false; a model without a capability record falls into the second
  // group.
  bool L1() const { return cap && cap->nCapQVPJLVer == 1; }
  bool Sel(const char* feature, const char* option) const { return Opt_IsSelected(d, feature, option); }

  // Finds the named record among those of the current entry and writes its text. The default
  // argument for `where` is evaluated where the call stands, so it belongs to the handler and not
  // to this function.
  void Emit(const std::string& name, const CodePlace& where = CodePlace::current()) {
    const char* text = JobCmd_CommandText(R, entry, name.c_str(), where);
    // A failed command normally just drops out of the header. It marks the header as failed only
    // when its entry is critical or its text names a secret, and nothing during the walk clears
    // that mark.
    if (!Tpl_EmitCommand(pdev, text) && (IsCriticalEntry(entry) || CarriesSecret(text))) state->headerFailed = 1;
  }
  // A command whose failure the job can do without.
  void EmitQuiet(const std::string& name, const CodePlace& where = CodePlace::current()) {
    Tpl_EmitCommand(pdev, JobCmd_CommandText(R, entry, name.c_str(), where));
  }
  // Builds the record name from the entry name: in "Trim" it writes "TrimON" or "TrimOFF". `where`
  // is handed on because Emit's default would otherwise be evaluated here instead of at the
  // handler's call.
  void OnOff(bool on, const CodePlace& where = CodePlace::current()) {
    Emit(std::string(entry) + (on ? "ON" : "OFF"), where);
  }
  // For entries whose single record has the entry's own name; the variable part comes from
  // parameters in the command text.
  void Own(const CodePlace& where = CodePlace::current()) { Emit(entry, where); }

  // The record that the job's colour-setting set names for this entry.
  bool ByColourSetting() {
    const ColorSettingRecord* cs = state->jobColorSettings;
    // False means only that the job has no colour-setting set. A set that lacks this entry still
    // returns true and writes nothing, so callers use their own default just in the first case.
    if (!cs) return false;
    // The index is usable even when the name is not found; the empty szName at that place then
    // tells so.
    const uint32_t k = Tpl_FindName64(cs, entry);
    if (cs[k].szName[0]) Emit(cs[k].szValue);
    return true;
  }

  void Run(const char* name);
  void Embedded(const char* name);
  void Authentication();
  void InterimControls();
  void Paper(const char* name, bool& done);
  void Finishing(const char* name, bool& done);
  void Stamps(const char* name, bool& done);
  void CopyProtect(const char* name, bool& done);
  void Overlay(const char* name, bool& done);
  void Colour(const char* name, bool& done);
};

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The colour lists' name tables, by the name of their built-in list, and the
// column of each object kind in them.
constexpr const char* kProfiles = "RGB source profile triples";
constexpr const char* kIntents = "colour matching triples";
constexpr const char* kHalftones = "halftone triples";
enum { kTextColumn = 0, kImageColumn = 1, kGraphicsColumn = 2 };

// The record name of `value` in a colour list's column; `otherwise` when the
// table has no such value.
const char* ColourKeyword(const char* table, int value, int column, const char* otherwise) {
  // Picks the built-in list by its name, then the row by value and the word by column. A row whose
  // column is empty does not end the search, and `otherwise` covers both a missing list and a
  // missing value.
  for (const BuiltinListDef& list : kBuiltinLists) {
    if (std::strcmp(list.name, table) != 0) continue;
    for (uint16_t i = 0; i < list.entryCount; ++i) {
      const char* name = list.entries[i].profiles[column];
      if (list.entries[i].value == value && name && *name) return name;
    }
  }
  return otherwise;
}

// Works in two stages: settings with fixed names first, then the entries per object kind, which
// depend on the colour match. `done` means that the name was recognised, not that a command was
// written.
void Walk::Colour(const char* n, bool& done) {
  done = true;
  const int mode = o->nColorMode;
  const int match = o->nColorMatch;
  // This entry knows two answers only. Mode 2 is "FullColor" here, while "SelectColorMFP" has the
  // separate "2Color" for it.
  if (Is(n, "SelectColor")) Emit(mode == 0 || mode == 2 || mode == 3 || mode == 4 ? "FullColor" : "GrayScale");
  else if (Is(n, "SelectColorMFP"))
    Emit(mode == 0 || mode == 4 ? "FullColor" : mode == 2 ? "2Color" : mode == 3 ? "ForcedFullColor" : "GrayScale");
  else if (Is(n, "TwoColors")) {
    static const char* const kTwo[] = {"BlackRed", "BlackGreen", "BlackBlue", "BlackCyan",
                                       "BlackMagenta", "BlackYellow", "BlackCNRed"};
    // Written in two-colour mode only. Choices 1 to 6 pick their table row, so 3 gives
    // "BlackCyan"; other values, 0 included, give "BlackRed".
    if (mode == 2) Emit(o->nSelectTwoColors >= 1 && o->nSelectTwoColors <= 6 ? kTwo[o->nSelectTwoColors] : kTwo[0]);
  } else if (Is(n, "2ColorGradation")) {
    if (IsUITypeEnabled("_PRP_QUALTY_MFP_C") && cap && cap->bCap2ColorGradation && mode == 2) OnOff(o->b2ColorGradation);
  } else if (Is(n, "Resolution")) {
    if (cap && cap->pResolution)
      for (const DevCapResolution* r = cap->pResolution; r->h.szKeyword[0]; ++r)
        if (static_cast<int16_t>(r->h.nValue) == static_cast<int16_t>(o->byResolution)) {
          // The keyword field is 32 bytes wide and may be filled to the end. The 33rd, zeroed byte
          // ends the string in that case.
          char kw[33] = {};
          std::memcpy(kw, r->h.szKeyword, 32);
          Emit(kw);
          break;
        }
  } else if (Is(n, "ColorSeparation")) OnOff(o->bColorSeparation);
  else if (Is(n, "TonerSave")) Emit(o->bTonerSave ? "TonerSaveON" : o->bDraftPrint ? "DraftPrintON" : "TonerSaveOFF");
  else if (Is(n, "Point4Character")) OnOff(o->bPoint4Char);
  else if (Is(n, "DiminBarcode")) OnOff(o->bDiminBarcode);
  else if (Is(n, "AutoTrapping")) {
    // Colour mode 1 turns trapping off whatever the setting says. Models without the capability
    // get no command, not an OFF.
    if (cap && cap->bCapAutoTrapping) Emit(o->bAutoTrapping && mode != 1 ? "AutoTrappingON" : "AutoTrappingOFF");
  } else if (Is(n, "ColorSetting")) {
    static const char* const kSet[] = {"Color_Auto", "Color_Doc", "Color_Photo", "Color_Presen", "Color_DTP",
                                       "Color_Web",  "Color_CAD", "Color_ICM",   "Color_Custom", "Color_Disable"};
    // The bound is the last row of the table; a higher match value writes nothing.
    if (match <= 9) Emit(kSet[match]);
  } else if (Is(n, "QualityAdjustMode")) Emit(o->ColorAdjustMFP.nMatchSettings == 1 ? "QAM_Detail" : "QAM_Simple");
  else if (Is(n, "ColAdj_MatchBalance")) {
    // Values 1 and 3 have their own words and the rest mean text. The entry is silent unless
    // nMatchSettings is 1.
    const int v = o->ColorAdjustMFP.EachEtc.nMatchBalance;
    if (o->ColorAdjustMFP.nMatchSettings == 1) Emit(v == 1 ? "Each_MB_Auto" : v == 3 ? "Each_MB_Photo" : "Each_MB_Text");
  } else if (Is(n, "ColAdj_ScreenSmooth")) {
    const int v = o->ColorAdjustMFP.EachEtc.nScreenSmooth;
    if (o->ColorAdjustMFP.nMatchSettings == 1) Emit(v == 1 ? "Each_SS_Auto" : v == 3 ? "Each_SS_Photo" : "Each_SS_Text");
  } else if (Is(n, "EdgeType_op")) {
    if (cap && cap->bCapEdgeType_op)
      Emit(!o->bEdgeType ? "EdgeA" : o->nEdgeType == 1 ? "EdgeC" : o->nEdgeType == 2 ? "EdgeD" : "EdgeB");
  } else if (Is(n, "Smoothing")) {
    // A type outside 1 to 3 is written as OFF even when smoothing is switched on, so no record
    // name with an unknown number is built.
    const int s = o->nSmoothing;
    Emit(o->bSmoothing && s >= 1 && s <= 3 ? "SmoothingType" + std::to_string(s) : std::string("SmoothingOFF"));
  } else if (Is(n, "LowDensity")) {
    const int v = o->nMonoDensity;
    // The settings -5 to -1 move up by 6: -5 gives level 1 and -1 gives level 5. The setting 1
    // gives level 7, and the rest, 0 included, give level 6.
    Emit(v >= -5 && v <= -1 ? "LowDensityLevel" + std::to_string(v + 6) : v == 1 ? "LowDensityLevel7" : "LowDensityLevel6");
  } else if (Is(n, "GlossyMode")) {
    if (cap && cap->bCapGlossyMode) OnOff(o->bGlossyMode);
  } else if (Is(n, "RectOutMode")) OnOff(o->bRectOutMode);
  else done = false;
  if (done) return;

  // Colour per object kind: by the colour-setting set unless custom colour.
  struct ObjectRow {
    const char* entry;
    const char* on;
    const char* off;
    int kind;  // which settings field decides under custom colour
  };
  const OemColorObject img = o->ColorImage, txt = o->ColorChar, gra = o->ColorGraphics;
  // Fallback words for a halftone value the built-in list does not hold: 1 is detail, 0 ultra
  // detail, and other values smooth.
  auto screen = [](int v, const char* detail, const char* ultra, const char* smooth) {
    return v == 1 ? detail : v == 0 ? ultra : smooth;
  };
  // Unlike the sources, intents and halftones, the grey treatment is not looked up in a list: 0, 1
  // and all other values map straight to these three words.
  auto gray = [](int v, const char* four, const char* bg, const char* black) {
    return v == 0 ? four : v == 1 ? bg : black;
  };
  done = true;
  // The copy-protect pattern that the driver draws on a model whose editor is
  // the driver's first kind (both the driver flag and the type) keeps its
  // colour through the device's image rendering.
  if (Is(n, "Img_RGBColorMatch") || Is(n, "Img_RGBGray")) {
    // Here the copy-protect pattern overrides the colour match. A black pattern (colour 1) fixes
    // the grey treatment and other colours fix the matching; the entry not concerned goes on to
    // the normal choice below.
    if (cap && cap->nCapCopyProtect == 256 && cap->bCapCopyProtect_DlgDriver == 1 &&
        cap->nCapCopyProtect_DlgType == 1 && o->bCopyProtect) {
      const bool black = o->nCPE_CP_Color == 1;
      if (Is(n, "Img_RGBColorMatch") && !black) return Emit("Img_Vivid");
      if (Is(n, "Img_RGBGray") && black) return Emit("Img_BandG");
    }
  }
  // A source, intent or halftone is printed as the value it is: the lists
  // offer more than two of each (Proof, Colorimetric, Wide RGB, ...).
  const char* custom = nullptr;
  // The word is worked out whatever the colour match is, because a non-null `custom` also marks
  // the name as recognised. The last argument serves values missing from the list: for the image
  // source 0 falls back to "Img_DeviceRGB" and others to "Img_sRGB".
  if (Is(n, "Img_RGBProf"))
    custom = ColourKeyword(kProfiles, o->nImageRGBColor, kImageColumn, o->nImageRGBColor ? "Img_sRGB" : "Img_DeviceRGB");
  else if (Is(n, "Img_RGBColorMatch"))
    custom = ColourKeyword(kIntents, img.nColorChg, kImageColumn, img.nColorChg ? "Img_Photographic" : "Img_Vivid");
  else if (Is(n, "Img_RGBGray")) custom = gray(img.nMkBlack, "Img_4Color", "Img_BandG", "Img_BlackOnly");
  else if (Is(n, "Img_Halftone"))
    custom = ColourKeyword(kHalftones, img.nScreen, kImageColumn, screen(img.nScreen, "Img_Detail", "Img_UltraDetail", "Img_Smooth"));
  else if (Is(n, "Text_RGBProf"))
    custom = ColourKeyword(kProfiles, o->nCharRGBColor, kTextColumn, o->nCharRGBColor ? "Text_sRGB" : "Text_DeviceRGB");
  else if (Is(n, "Text_RGBColorMatch"))
    custom = ColourKeyword(kIntents, txt.nColorChg, kTextColumn, txt.nColorChg ? "Text_Photographic" : "Text_Vivid");
  else if (Is(n, "Text_RGBGray")) custom = gray(txt.nMkBlack, "Text_4Color", "Text_BandG", "Text_BlackOnly");
  else if (Is(n, "Text_Halftone"))
    custom = ColourKeyword(kHalftones, txt.nScreen, kTextColumn, screen(txt.nScreen, "Text_Detail", "Text_UltraDetail", "Text_Smooth"));
  else if (Is(n, "Graphics")) custom = o->nColorGraphics ? "Graph_MatchImage" : "Graph_MatchText";
  else if (Is(n, "Graph_RGBProf"))
    custom = ColourKeyword(kProfiles, o->nGraphicsRGBColor, kGraphicsColumn, o->nGraphicsRGBColor ? "Graph_sRGB" : "Graph_DeviceRGB");
  else if (Is(n, "Graph_RGBColorMatch"))
    custom = ColourKeyword(kIntents, gra.nColorChg, kGraphicsColumn, gra.nColorChg ? "Graph_Photographic" : "Graph_Vivid");
  else if (Is(n, "Graph_RGBGray")) custom = gray(gra.nMkBlack, "Graph_4Color", "Graph_BandG", "Graph_BlackOnly");
  else if (Is(n, "Graph_Halftone"))
    custom = ColourKeyword(kHalftones, gra.nScreen, kGraphicsColumn,
                           screen(gra.nScreen, "Graph_Detail", "Graph_UltraDetail", "Graph_Smooth"));
  else if (Is(n, "HPProfile")) custom = o->nCommonRGBColor ? "HPProfile_sRGB" : "HPProfile_None";
  if (custom) {
    // Only match 8 uses the job's own per-object values. For other matches the colour-setting set
    // supplies the record, and nothing is written when there is no set or the set lacks the entry.
    if (match == 8) Emit(custom);
    else ByColourSetting();
    return;
  }
  if (Is(n, "Img_Edge") || Is(n, "Text_Edge") || Is(n, "Graph_Edge")) {
    const bool image = Is(n, "Img_Edge");
    const bool on = image ? o->bImageEdgeEnhance : Is(n, "Text_Edge") ? o->bCharEdgeEnhance : o->bGraphEdgeEnhance;
    // Edges follow their own switches under match 8 and the colour-setting set otherwise. Only
    // when the job has no set does the default below apply: OFF for images, and the toner-save
    // switch for text and graphics.
    if (match == 8) OnOff(on);
    else if (!ByColourSetting()) {
      if (image) Emit("Img_EdgeOFF");
      else OnOff(o->bTonerSave);
    }
    return;
  }
  done = false;
}

// Paper, tray and media entries. Names that need no choice go out through Own(), and the commands'
// parameters fill in the values.
void Walk::Paper(const char* n, bool& done) {
  done = true;
  // For a layout job Job_StartJob has already put the sheet's orientation into the settings, so
  // this names the sheet and not the application's page.
  if (Is(n, "Orientation")) Emit(o->nOrientation == 2 ? "Landscape" : "Portrait");
  else if (Is(n, "OutPaperSize") || Is(n, "InTray") || Is(n, "MediaType") || Is(n, "MediaWeight") ||
           Is(n, "MediaColor") || Is(n, "OutputTray"))
    Own();
  else if (Is(n, "TrayMapping")) Emit("TrayMappingOFF");
  else if (Is(n, "MediaType_cb")) {
    long t = o->nMediaType;
    if (cap && cap->bCapMediaTypeDetail) {
      // With per-tray media the job-wide type is discarded. The value comes from the automatic
      // record or from the selected tray's record, and stays -1 when no tray record matches.
      t = -1;
      if (o->nDefaultSource == Tpl_FirstTrayId()) t = o->PTInfoAuto.nPaperType2;
      else
        for (const PaperTypeInfo& p : o->PTInfoEach)
          if (p.nValue == o->nDefaultSource) {
            t = p.nPaperType2;
            break;
          }
    }
    // The value is turned into the model's own keyword for it. A value missing from the list
    // writes no media command at all.
    if (cap && cap->pMediaType2)
      for (const DevCapMediaType* m = cap->pMediaType2; m->h.szKeyword[0]; ++m)
        if (m->h.nValue == t) {
          char kw[33] = {};
          std::memcpy(kw, m->h.szKeyword, 32);
          Emit(kw);
          break;
        }
  } else if (Is(n, "MediaPrepunched")) {
    if (cap && cap->bCapMediaTypeDetail) {
      // Stays false when no tray record matches the source, which gives "Punch_OFF".
      bool punched = false;
      if (o->nDefaultSource == Tpl_FirstTrayId()) punched = o->PTInfoAuto.nPaperPrePunched;
      else
        for (const PaperTypeInfo& p : o->PTInfoEach)
          if (p.nValue == o->nDefaultSource) {
            punched = p.nPaperPrePunched;
            break;
          }
      Emit(punched ? "Punch_ON" : "Punch_OFF");
    }
  } else if (Is(n, "TrayChain")) Emit(o->nDefaultSource == Tpl_FirstTrayId() ? "TrayChainYES" : "TrayChainNO");
  else if (Is(n, "PaperOption1")) {
    if (cap && cap->bCapPaperOption1) OnOff(o->bPaperOption1);
  } else if (Is(n, "CustomPaper")) {
    // The job's own paper first, then each of the printer's registered papers.
    state->customPaperIndex = 0;
    // Every paper uses the same record; customPaperIndex tells the command which paper to
    // describe, with 0 for the job's own.
    Emit("CustomPaper");
    const int registered = Job_CustomPaperCount(pdev->userPaper);
    // Registered papers count from 1, so two of them lead to three "CustomPaper" commands with the
    // indexes 0, 1 and 2.
    for (int k = 1; k <= registered; ++k) {
      state->customPaperIndex = static_cast<int16_t>(k);
      Emit("CustomPaper");
    }
  } else if (Is(n, "PrintPositionSetting")) {
    if (cap && cap->bCapPrintPosition && PaperAllowsPrintPosition(cap, o->nPaperSize, o->nOutPaperSize))
      Emit(o->nPrintPosition == 1 ? "PrnPos_Center" : o->nPrintPosition == 2 ? "PrnPos_BackEdge" : "PrnPos_TopEdge");
  } else done = false;
}

void Walk::Finishing(const char* n, bool& done) {
  done = true;
  if (Is(n, "Nup")) {
    static const char* const kUp[] = {"2up", "4up", "6up", "9up", "16up"};
    // nNup is a choice number and not the number of pages: 3 gives "6up". Without N-up, or outside
    // 1 to 5, no command is written.
    if (o->bNup && o->nNup >= 1 && o->nNup <= 5) Emit(kUp[o->nNup - 1]);
  } else if (Is(n, "BindingEdge")) {
    int b = o->nBinding;
    // Binding 14 means automatic and is replaced by the edge that fits the resolved paper and the
    // orientation. Any value left that is neither a right nor a top code is written as left
    // binding.
    if (b == 14) b = CmnDevCap_GetAutoBindingEdge(CmnDevCap_ResolvePaperSizeId(o->nPaperSize, o->nOutPaperSize),
                                                  o->nOrientation, o);
    Emit(b == 1 || b == 5 || b == 16 ? "RightBinding" : b == 2 || b == 6 || b == 17 ? "TopBinding" : "LeftBinding");
  } else if (Is(n, "Duplex")) {
    const int x = o->nDuplex;
    // Modes 3 and 4 are duplex only if model capability 0 is set. The "Layout" entry tests the
    // same capability and asks for "LayoutBooklet4in1" when it is missing, so the two have to
    // change together.
    Emit(x == 1 ? "DuplexOFF" : (x == 3 || x == 4) ? (Job_ModelCapabilityValue(0) ? "DuplexON" : "DuplexOFF") : "DuplexON");
  } else if (Is(n, "Staple")) {
    const DevCapFinishOption* hit = nullptr;
    // The staple mode must be one the model lists. A mode it does not list is written as
    // "StapleOFF", the same as no stapling.
    if (o->bStaple && cap && cap->pStaple)
      for (const DevCapFinishOption* s = cap->pStaple; s->h.szKeyword[0]; ++s)
        if (s->h.nValue == o->nStapleMode) {
          hit = s;
          break;
        }
    if (hit) {
      char kw[33] = {};
      std::memcpy(kw, hit->h.szKeyword, 32);
      Emit(kw);
    } else {
      Emit("StapleOFF");
    }
  } else if (Is(n, "Finish")) {
    const int m = o->nStapleMode;
    // Without stapling, the centre staple-and-fold switch still asks for "CenterStaple"; the
    // "Folding" entry asks for the matching fold when no other folding is set.
    if (o->bStaple)
      Emit(m == 3 ? "FinishLeft1Point" : m == 4 ? "FinishRight1Point" : (m >= 5 && m <= 7) ? "FinishAny2Point"
           : m == 8 ? "CenterStaple" : m == 9 ? "FinishLeft1PointZero" : "FinishNone");
    else Emit(o->bCenterStapleFold ? "CenterStaple" : "FinishNone");
  } else if (Is(n, "HolePunch")) {
    const int p = o->nPunchNum;
    // Punch numbers form groups: 1 and 4 to 6 are two holes, 2 and 7 to 9 three, 3 and 10 to 12
    // four. Number 8 gives "ThreeHoles"; 0 and numbers from 13 on count as off.
    if (!o->bPunch || p == 0 || p >= 13) Emit("HolePunchOFF");
    else Emit(p == 1 || (p >= 4 && p <= 6) ? "TwoHoles" : p == 2 || (p >= 7 && p <= 9) ? "ThreeHoles" : "FourHoles");
  } else if (Is(n, "Trim")) OnOff(o->bTrim);
  else if (Is(n, "PaperArrangement")) {
    if (cap && cap->bCapPaperArrangement) Own();
  } else if (Is(n, "PileMode")) OnOff(o->bPileMode);
  else if (Is(n, "JobOffset")) OnOff(o->bJobOffset);
  else if (Is(n, "OutputOrder")) {
    const int m = o->nOutputMode;
    Emit(m == 1 ? "FaceDownNOne" : m == 2 ? "FaceUpNOne" : m == 3 ? "FaceUpOneN" : "FaceDownOneN");
  } else if (Is(n, "CenterErase")) Emit(o->bCenterErase == 1 ? "CenterEraseON" : "CenterEraseOFF");
  else if (Is(n, "Folding")) {
    // Indexed by nFoldingMode. The null places 16 and 17, like values outside 1 to 21, fall back
    // to "HalfFoldIn", so a job with folding switched on always names a fold.
    static const char* const kFold[] = {nullptr,          "Z_Fold1",        "Z_Fold2",          "FoldCntrFoldIn",
                                        "HalfFoldOut",    "LetterFoldIn",   "LetterFoldOut",    "ZigzagFoldIn",
                                        "ZigzagFoldOut",  "DParallelFoldIn", "DParallelFoldOut", "GateFoldIn",
                                        "GateFoldOut",    "MLetterFoldIn",  "MLetterFoldOut",   "MHalfFold",
                                        nullptr,          nullptr,          "HalfFoldOutOne",   "HalfFoldOutSelect",
                                        "LetterFoldInOne", "LetterFoldInSelect"};
    const int m = o->nFoldingMode;
    if (o->bFolding) Emit(m >= 1 && m <= 21 && kFold[m] ? kFold[m] : "HalfFoldIn");
    else Emit(o->bCenterStapleFold ? "FoldCntrFoldIn" : "FoldingOFF");
  } else if (Is(n, "FoldPageFinish")) {
    // Modes 19 and 21 are the two "Select" folds in the table above. The command also needs a
    // model that has this capability and does not divide its output.
    if (cap && !cap->bCapDivideOutput && cap->bCapFoldPageFinish && o->bFolding &&
        (o->nFoldingMode == 19 || o->nFoldingMode == 21))
      Own();
  } else if (Is(n, "Layout")) {
    static const char* const kLayout[] = {"LayoutNormal2in1", "LayoutRpt2in1", "TwoRepeatR_L", "TwoRepeatR_R",
                                          "TwoRepeatR_U",     "TwoRepeatR_D"};
    // An explicit layout comes first, then the booklet that the device has to lay out itself, and
    // last the adhesive binding. Layout modes outside 1 to 5 use the first row.
    if (o->bLayout) Emit(o->nLayoutMode >= 1 && o->nLayoutMode <= 5 ? kLayout[o->nLayoutMode] : kLayout[0]);
    else if ((o->nDuplex == 3 || o->nDuplex == 4) && !Job_ModelCapabilityValue(0)) Emit("LayoutBooklet4in1");
    else Emit(o->bMusenToji ? "LayoutAdhesive" : "LayoutNormal");
  } else if (Is(n, "Chapter")) {
    if (o->bChapterMode && o->szChapterPage[0]) {
      // The chapter pages are moved by the tab sheets of the per-page list.
      pdev->pPpsCurrentList = pdev->perPageList;
      Emit("ChapterON");
    } else {
      Emit("ChapterOFF");
    }
  } else if (Is(n, "ImageShift")) {
    // Models with capability 1 get no image-shift command at all, not even OFF.
    if (Job_ModelCapabilityValue(1)) return;
    if (!o->bImgShift) Emit("ImageShiftOFF");
    else Emit(cap && cap->bCapImageShift_SwitchSetup && o->nImgShiftSetting == 1 ? "ImgShiftMFP_Printer"
                                                                               : "ImgShiftMFP_Driver");
  } else if (Is(n, "Tandem")) OnOff(o->bTandem);
  else if (Is(n, "DivideFinish")) {
    if (o->bPageLoop) Own();
  } else if (Is(n, "PerfectBindMode")) {
    if (o->bPerfectBinding) Emit(o->nCoverMode == 3 || o->nCoverMode == 4 ? "PBMode_ON" : "PBMode_ExceptNin1");
    else Emit("PBMode_OFF");
  } else if (Is(n, "TABImageShift")) Emit(o->bTABImageShift ? "TABImageShift_ON" : "TABImageShift_OFF");
  else if (Is(n, "FrontCover") || Is(n, "BackCover")) {
    const bool front = Is(n, "FrontCover");
    const bool on = front ? o->bFrontCover : o->bBackCover;
    const int mode = front ? o->nFrontCoverMode : o->nBackCoverMode;
    const char* off = front ? "FrontCoverOFF" : "BackCoverOFF";
    // A model whose driver prints covers does so on the cover sheet of the
    // booklets it lays out; the covers of every other job are the device's,
    // asked for here, blank (1, 4) or printed (2, 3, 5).
    const bool byDriver = Job_ModelCapabilityValue(front ? 2 : 3) != 0;
    // Modes 4 and 5 count on every model, modes 1 to 3 only where the driver can print covers.
    // Front mode 2 gives "Print_Fcover_PJL" on such a model and "FrontCoverOFF" on others.
    const bool blank = mode == 4 || (byDriver && mode == 1);
    const bool printed = mode == 5 || (byDriver && (mode == 2 || mode == 3));
    // A booklet whose cover the driver makes is sent as OFF, since asking the device as well would
    // add a second cover.
    if (on && !(byDriver && Job_IsBooklet(pdev)))
      Emit(blank ? (front ? "Blank_Fcover_PJL" : "Blank_Bcover_PJL")
           : printed ? (front ? "Print_Fcover_PJL" : "Print_Bcover_PJL") : off);
    else Emit(off);
  } else if (Is(n, "PIFrontCover") || Is(n, "PIBackCover")) {
    const bool front = Is(n, "PIFrontCover");
    const bool on = front ? o->CoverMFP.bPIFCover : o->CoverMFP.bPIBCover;
    // Both tray fields are read as two raw bytes through one expression. The tray at list position
    // 9 is "Tray2" and any other is "Tray1".
    int16_t tray;
    std::memcpy(&tray, front ? &o->CoverMFP.nPIFCoverTray : &o->CoverMFP.nPIBCoverTray, 2);
    if (!on) Emit(front ? "PIFrontCoverOFF" : "PIBackCoverOFF");
    else Emit(std::string(front ? "PIF" : "PIB") + (tray == Tpl_TrayIdAt(9) ? "Tray2" : "Tray1"));
  } else if (Is(n, "OHP_Interleave")) {
    // Capability 4 turns the device's interleave off even for a transparency job, and so do modes
    // other than 1 and 2.
    if (o->bOHP && !Job_ModelCapabilityValue(4))
      Emit(o->nOHPMode == 1 ? "Blank_OHPInt" : o->nOHPMode == 2 ? "Duplicate_OHPInt" : "OHP_InterleaveOFF");
    else Emit("OHP_InterleaveOFF");
  } else if (Is(n, "CarbonCopy")) {
    int16_t order;
    std::memcpy(&order, &o->CarbonCopyTBL.nCopyOrder, 2);
    // Only the orders 0, by page, and 1, by tray, have a command; another order writes nothing
    // although carbon copy is on.
    if (o->CarbonCopyTBL.bCarbonCopy && (order == 0 || order == 1))
      Emit(order == 0 ? "CarbonCopyPage_PJL" : "CarbonCopyTray_PJL");
  } else done = false;
}

// Date, page-number, page-stamp and header/footer entries. Most belong to one of the two command
// sets that L1() tells apart, so the same setting is written under different entry names on
// different models.
void Walk::Stamps(const char* n, bool& done) {
  done = true;
  const OemDateTimePageNo& t = o->DateTimePageNo;
  const bool hf = o->bHeadFooter;
  const bool hfModel = cap && cap->bCapHeaderFooterNumber_HF;
  const bool numberModel = cap && cap->bCapHeaderFooterNumber_Num;
  const bool pageNo = t.bPageNo;
  if (Is(n, "DateStamp")) {
    if (!L1()) return;
    // A model with the header/footer capability needs both its header/footer switch and the date
    // switch. A model with just the numbering capability needs the date switch alone.
    const bool on = (hfModel && hf && t.bDateTime) || (!hfModel && numberModel && t.bDateTime);
    if (!on) Emit("DateStampNone");
    else Emit(t.nDT_PagetoPrint == 2 ? "DateStampFrntCvr" : "DateStampAllPages");
  } else if (Is(n, "Numbering")) {
    if (!L1()) return;
    // The same capability order as for the date: the header/footer switch counts only on models
    // that have it. A number type other than 0 is written as a watermark number, whatever the
    // numbering mode.
    if ((hfModel && !hf) || (!hfModel && !numberModel) || !o->bNumbering) Emit("NumberingNone");
    else if (o->nNumberingType != 0) Emit("WatermarkNumber");
    else Emit(o->nNumberingMode == 1 ? "NumberingFrntCvr" : "NumberingAllPages");
  } else if (Is(n, "DPE_PageNumSkipPages")) {
    // The skip list is the page-number choice of every dialog layout but
    // the cover layout (type 1), models that name no layout included.
    if (cap && cap->nCapDateTimePage_DlgType != 1 && pageNo)
      Emit(t.nPN_PrintCover == 1 ? "DPE_PageNumSkip1st" : t.nPN_PrintCover == 2 ? "DPE_PageNumSkip1stLast"
                                                                                : "DPE_PageNumSkipNoPages");
  } else if (Is(n, "DPE_PageNumber")) {
    // The counterpart of "DPE_PageNumSkipPages": this entry serves dialog type 1 and that one the
    // other types, so a model gets its cover choice from just one of them.
    if (!cap || cap->nCapDateTimePage_DlgType != 1) return;
    // Without page numbers OFF is written, but not for the L1 command set, which gets nothing
    // here.
    if (!pageNo) {
      if (!L1()) Emit("DPE_PageNumberOFF");
    } else if (!t.bPN_PrintCoverCK) {
      Emit("DPE_PageNumPrintNotCover");
    } else {
      Emit(t.nPN_PrintCover == 2 ? "DPE_PageNumPrintBCover" : "DPE_PageNumPrintFBCover");
    }
  } else if (Is(n, "DPE_PageNumPosition")) {
    if (!L1() && pageNo) Emit(std::string("DPE_PageNum") + PositionWord(t.nPN_PrintNumPos));
  } else if (Is(n, "DPE_PageNumColor")) {
    if (!L1() && pageNo) Emit(std::string("DPE_PageNum") + ColourWord(t.nPN_PrintNumColor));
  } else if (Is(n, "DPE_PN_PageNumFormat")) {
    static const char* const kFormat[] = {"DPE_PN_PageNum_Pn", "DPE_PN_PageNum_n_n", "DPE_PN_PageNum_n",
                                          "DPE_PN_PageNum_-n-", "DPE_PN_PageNum_n-n"};
    const int f = t.bPN_PageNumFormat;
    // Format values outside 1 to 4 use the first row, so 0 gives "DPE_PN_PageNum_Pn".
    if (cap && cap->nCapPageNumberType == 2 && pageNo) Emit(kFormat[f >= 1 && f <= 4 ? f : 0]);
  } else if (Is(n, "DPE_PN_ChapterNum")) {
    if (cap && cap->nCapPageNumberType == 2 && pageNo) Own();
  } else if (Is(n, "PageStamp")) {
    // A page stamp needs the header/footer switch as well as its own. Without both, L1 models get
    // no command and the others an explicit "PageStampNone".
    if (hf && o->bPageStamp)
      Emit(o->nPageStampMode == 1 ? "PageStampNoFrntCvr" : o->nPageStampMode == 2 ? "PageStampNoCvr" : "PageStampAllPages");
    else if (!L1()) Emit("PageStampNone");
  } else if (Is(n, "DPE_DateTime")) {
    if (!L1()) OnOff(t.bDateTime);
  } else if (Is(n, "DPE_DateTimeDate") || Is(n, "DPE_DateTimeTime")) {
    if (!L1() && t.bDateTime) Own();
  } else if (Is(n, "DPE_DateTimePagetoPrint")) {
    if (!L1() && t.bDateTime) Emit(t.nDT_PagetoPrint == 2 ? "DPE_DateTime1stPageOnly" : "DPE_DateTimeAllPages");
  } else if (Is(n, "DPE_DateTimePosition")) {
    if (!L1() && t.bDateTime) Emit(std::string("DPE_DateTime") + PositionWord(t.nDT_Position));
  } else if (Is(n, "DPE_DateTimeColor")) {
    if (!L1() && t.bDateTime) Emit(std::string("DPE_DateTime") + ColourWord(t.nDT_Color));
  } else if (Is(n, "HeaderFooter")) {
    if (!L1()) OnOff(hf);
  } else if (Is(n, "HFE_SelectDevSetting")) {
    if (!L1() && hf) Own();
  } else if (Is(n, "HFE_HeadDistNum") || Is(n, "HFE_FootDistNum")) {
    const bool head = Is(n, "HFE_HeadDistNum");
    const bool print = head ? o->bHFE_PrintHeader : o->bHFE_PrintFooter;
    // A header or footer that is not printed gets OFF. Otherwise bHFE_Digit decides between
    // "NumOnly" and "Fixed", giving for example "HFE_HeadDistNumFixed".
    if (!L1() && hf)
      Emit(std::string(head ? "HFE_HeadDistNum" : "HFE_FootDistNum") +
           (!print ? "OFF" : o->bHFE_Digit ? "NumOnly" : "Fixed"));
  } else if (Is(n, "HFE_HeadStartNum") || Is(n, "HFE_FootStartNum")) {
    const bool print = Is(n, "HFE_HeadStartNum") ? o->bHFE_PrintHeader : o->bHFE_PrintFooter;
    if (!L1() && hf && print) Own();
  } else if (Is(n, "HFE_PagetoPrint")) {
    if (!L1() && hf) Emit(o->nHFE_PagetoPrint == 1 ? "HFE_PagetoPrintFirstPage" : "HFE_PagetoPrintAllPages");
  } else if (Is(n, "HFE_TextColor")) {
    if (!L1() && hf) Emit(std::string("HFE_TextColor") + ColourWord(o->nHFE_TextColor));
  } else if (Is(n, "HFE_HeaderPosition")) {
    if (hf) Emit(o->nHFE_HeaderPos == 2 ? "HFE_HeaderCenter" : o->nHFE_HeaderPos == 3 ? "HFE_HeaderRight" : "HFE_HeaderLeft");
  } else if (Is(n, "HFE_FooterPosition")) {
    if (hf) Emit(o->nHFE_FooterPos == 2 ? "HFE_FooterCenter" : o->nHFE_FooterPos == 3 ? "HFE_FooterRight" : "HFE_FooterLeft");
  } else done = false;
}

void Walk::CopyProtect(const char* n, bool& done) {
  done = true;
  const bool cp = o->bCopyProtect;
  // Copy protection counts as active only if at least one thing to print is chosen besides the
  // main switch. With the switch on and none chosen, "CopyProtectOFF" is written and the entries
  // that test `active` take their inactive branch.
  const bool active = cp && (o->bStamp || o->bTimeDate || o->bSerialNo || o->bDistributionNumber || o->bJobNumber);
  if (Is(n, "CopyProtect")) Emit(active ? "CopyProtectON" : "CopyProtectOFF");
  else if (Is(n, "CPE_CompositeMethod")) {
    if (!L1() && active) Emit(o->bCompositeMethod ? "CPE_CopyProtect" : "CPE_Stamp");
  } else if (Is(n, "CP_Pattern")) {
    // On L1 models the pattern commands are written even for a job without copy protection, and
    // "CP_DateTime" and "CP_StampText" get an explicit OFF there.
    if (active || L1()) Emit("CP_PatternON");
  } else if (Is(n, "CP_PatternIndex")) {
    if ((cp && o->bStamp) || L1()) Own();
  } else if (Is(n, "CP_DateTime")) {
    if (cp && o->bTimeDate) Emit("CP_DateTimeON");
    else if (L1()) Emit("CP_DateTimeOFF");
  } else if (Is(n, "StartNumber")) {
    if (!L1() && cp && o->bDistributionNumber) Emit(o->bDigit ? "StartNumberRequireDigit" : "StartNumber8DigitFix");
  } else if (Is(n, "CP_StampText")) {
    if (active) Emit("CP_StampTextON");
    else if (L1()) Emit("CP_StampTextOFF");
  } else if (Is(n, "CPE_CP_Pattern")) {
    // On models of copy-protect type 2 or 3, operation 4 is the repeatable stamp. It leaves the
    // background pattern command out, and "CopyProtect_op" writes "CP_RepeatableStamp".
    const bool repeatable = cap && (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3) && o->nCSE_CopyProtectOp == 4;
    // Patterns 2 to 8 keep their number and everything else becomes 1, so the name always ends in
    // 1 to 8.
    const int p = o->nBackPattern;
    if (!L1() && active && o->bCompositeMethod && !repeatable)
      Emit("CPE_CP_Pattern" + std::to_string(p >= 2 && p <= 8 ? p : 1));
  } else if (Is(n, "CopyProtect_op")) {
    const int op = o->nCSE_CopyProtectOp;
    if (active) Emit(op == 2 ? "CP_PasswordCopy" : op == 3 ? "CP_CopyProtect" : op == 4 ? "CP_RepeatableStamp" : "CP_CopyGuard");
  } else if (Is(n, "CSE_Password")) {
    // Only operation 2, the password copy, has a password. The entry is critical, so if this
    // command fails the header is not sent.
    if (active && o->nCSE_CopyProtectOp == 2) Own();
  } else done = false;
}

void Walk::Overlay(const char* n, bool& done) {
  // The prefix alone claims the name, so a "DevOvl" entry counts as handled even when the next
  // test finds that this job uses no device overlay.
  done = std::strncmp(n, "DevOvl", 6) == 0;
  if (!done || !cap || cap->nCapOverlay_DlgType != 2 || o->nOverlay_Switch_op != 3) return;
  static const char* const kColour[] = {"DevSetting", "Full", "Black", "Red", "Green", "Blue", "Yellow", "Magenta", "Cyan"};
  static const char* const kPlace[] = {"Placement", "Back", "Front"};
  const OemDevOvlInfo& v = o->DevOvlInfo;
  const bool front = v.bDevOvlSurfacePrint, back = v.bDevOvlBackPrint;
  // With bDevOvlSameSurface the back takes colour and placement from the front's settings. Whether
  // the back is printed at all still depends on bDevOvlBackPrint.
  const OemDevOvlSide& b = v.bDevOvlSameSurface ? v.DevOvlSurface : v.DevOvlBack;
  if (Is(n, "DevOvlSurfacePrint")) Emit(front ? "DevOvlSurfacePrint_ON" : "DevOvlSurfacePrint_OFF");
  else if (Is(n, "DevOvlSurfaceSelName") || Is(n, "DevOvlSurfaceSelDensity")) {
    if (front) Own();
  } else if (Is(n, "DevOvlSurfaceSelColor")) {
    // The check against 8 keeps the index inside the table. A higher value writes no colour
    // command, unlike the many entries that fall back to a default word.
    if (front && v.DevOvlSurface.nDevOvlColor <= 8) Emit(std::string("DevOvlSurface") + kColour[v.DevOvlSurface.nDevOvlColor]);
  } else if (Is(n, "DevOvlSurfaceSelPlacement")) {
    if (front && v.DevOvlSurface.nDevOvlPlacement <= 2)
      Emit(std::string("DevOvlSurface") + kPlace[v.DevOvlSurface.nDevOvlPlacement]);
  } else if (Is(n, "DevOvlBackPrint")) Emit(back ? "DevOvlBackPrint_ON" : "DevOvlBackPrint_OFF");
  else if (Is(n, "DevOvlBackSelName") || Is(n, "DevOvlBackSelDensity")) {
    if (back) Own();
  } else if (Is(n, "DevOvlBackSelColor")) {
    if (back && b.nDevOvlColor <= 8) Emit(std::string("DevOvlBack") + kColour[b.nDevOvlColor]);
  } else if (Is(n, "DevOvlBackSelPlacement")) {
    if (back && b.nDevOvlPlacement <= 2) Emit(std::string("DevOvlBack") + kPlace[b.nDevOvlPlacement]);
  } else if (Is(n, "DevOvlPages")) {
    if ((front || back) && v.nDevOvlPages <= 1) Emit(v.nDevOvlPages == 0 ? "DevOvlAllPage" : "DevOvlFirstPage");
  }
}

// Works out first who checks the user, from the device options, and then writes the commands of
// the current entry. `interim` stands for the intermediate server and `engine` for a server the
// device asks itself; both may be changed by the model's stored use-engine value.
void Walk::Authentication() {
  const char* n = entry;
  bool disabled = Sel("DevUserAuthentication", "DevUserAuthentic_Dis");
  bool interim = Sel("DevUserAuthentication", "DevUserAuthentic_InterSV");
  bool engine = false;
  if (IsUITypeEnabled("OTHERTAB_ENABLE") && cap && cap->bCapUserAuthentic_UseEngine &&
      cap->nCapUserAuthentic_UseEngineType == 2) {
    // With the value 1 the two combined options count as engine. With 0 the option
    // "DevUserAuthentic_EngineandISV" counts as interim instead. Other values change nothing.
    const int32_t use = Tpl_ReadAuthUseEngine(pdev);
    if (use == 1)
      engine = Sel("DevUserAuthentication", "DevUserAuthentic_EngineandGSV") ||
               Sel("DevUserAuthentication", "DevUserAuthentic_EngineandISV");
    else if (use == 0 && Sel("DevUserAuthentication", "DevUserAuthentic_EngineandISV"))
      interim = true;
  }
  if (Sel("DevUserAuthentication", "DevUserAuthentic_GeneralSV") ||
      Sel("DevUserAuthentication", "DevUserAuthentic_EngineandGSV"))
    engine = true;
  // `sso` and `SSO` differ only in case but not in meaning alone: `sso` says that the device
  // offers single sign-on, `SSO` that the job has also chosen it. Mixing them up changes which
  // names and passwords are written.
  const bool sso = engine && Sel("DevSingleSignOn", "DevSSO_Ena");
  const bool chosen = o->nSingleSignOn == 1;
  const bool SSO = sso && chosen;
  const bool account = Sel("DevAccountTrack", "DevAccountTrack_Ena");

  if (Is(n, "UserAuthentication")) {
    // A model that cannot set up intermediate authentication is treated as having none, which
    // leads into the OFF branch below.
    if (!disabled && interim && cap && !cap->bCapInterimAuthenticSetting) disabled = true;
    if (!cap || cap->bCapUserAuthentication_M != 1 || disabled) {
      const int m = o->nOutputMethod;
      // For the output methods 3, 9 and 10 the entry stays silent instead of writing OFF.
      if (m != 3 && m != 9 && m != 10) Emit("UserAuthenticationOFF");
      return;
    }
    // Each kind of server has its own user-type setting; 1 is a named user and anything else the
    // public user. Tpl_WriteJobHeader forces both to 1 when public access is not allowed.
    const int kind = interim ? o->nMidSrvUserType : o->nUserType;
    if (kind == 1) {
      if (!SSO) Emit("RecipientUser");
      // With the intermediate server the user's name and password are not written here; its form
      // controls follow through InterimControls.
      if (!interim) {
        if (!SSO) Emit("RecipientUserName");
        if (!SSO && !hardSecurity) Emit("RecipientPassword");
      }
      if (Sel("DevUserAuthentication", "DevUserAuthentic_Engin")) return Emit("UserAuthSVType_None");
      // Without single sign-on a server job with a named user writes "RecipientUser",
      // "RecipientUserName", "RecipientPassword", "UserAuthSVType_Numb" and "ServerSetting", in
      // that order. With it chosen, only "UserAuthSVType_None" remains.
      if (engine) {
        if (SSO) return Emit("UserAuthSVType_None");
        Emit("UserAuthSVType_Numb");
        return Emit("ServerSetting");
      }
      if (interim) InterimControls();
      return;
    }
    if (!SSO) {
      Emit("PublicUser");
      if (!hardSecurity) Emit("PublicUserPassword");
    }
    // This tests the offer and not the choice. If the device offers single sign-on with account
    // track and the job did not choose it, the public user is followed by the server number and
    // setting.
    if (sso && account) {
      if (SSO) return Emit("UserAuthSVType_None");
      Emit("UserAuthSVType_Numb");
      return Emit("ServerSetting");
    }
    return Emit("UserAuthSVType_None");
  }
  if (Is(n, "AccountTrack")) {
    // Written unless the option is explicitly disabled, so a device that reports neither choice
    // still receives the department.
    if (!Sel("DevAccountTrack", "DevAccountTrack_Dis")) {
      Emit("DepartmentName");
      if (!hardSecurity) Emit("DepartmentPassword");
    }
    return;
  }
  if (Is(n, "SingleSignOn")) {
    if ((Sel("DevUserAuthentication", "DevUserAuthentic_GeneralSV") ||
         Sel("DevUserAuthentication", "DevUserAuthentic_EngineandGSV")) &&
        Sel("DevSingleSignOn", "DevSSO_Ena") && chosen) {
      Emit("KrbrsContextID");
      Emit("KrbrsMICToken");
      Emit("KrbrsContextDelReqON");
    }
    return;
  }
  if (Is(n, "SimpleAuth")) {
    // The model must support printing without a password in one of two ways. If neither option is
    // selected on the device, no command is written.
    if (cap && ((cap->bCapUserAuthentic_NoPassWord == 1 && cap->nCapUserAuthentic_NoPassWordType == 2) ||
                cap->bCapSimpleAuthentication == 1)) {
      if (Sel("OpSimpleAuth", "DisOpSimpleAuth")) Emit("SimpleAuth_OFF");
      else if (Sel("OpSimpleAuth", "EnaOpSimpleAuth")) Emit("SimpleAuth_ON");
    }
  }
}

// The interim authentication form: every control the user filled in, at
// most ten, each with the commands of its kind.
void Walk::InterimControls() {
  // The form's type and control count go ahead of the controls, and the screen id closes the form.
  Emit("Interim_SelectType_Flex");
  Emit("Interim_ControlCount");
  state->interimIndex = 0;
  state->interimCounter = 0;
  const MiddleServerAuthRecord r = Interim_Record(pdev);
  const int count = Interim_ControlCount(r);
  for (int c = 0; c < count; ++c) {
    // Set before each control's commands, because this index is how a command knows which control
    // it describes.
    state->interimIndex = static_cast<int16_t>(c);
    const MiddleServerAuthItem& item = r.items[c];
    // The date kind lies at a byte offset inside the item and has meaning only for controls of
    // kind 4.
    const uint8_t dateKind = reinterpret_cast<const uint8_t*>(&item)[kInterimDateKind];
    // True for the kinds that have a type word. A date control has one only with a date kind from
    // 1 to 4.
    const bool worded = item.kind == 1 || item.kind == 2 || item.kind == 3 || item.kind == 5 || item.kind == 6 ||
                        item.kind == 9 || item.kind == 10 || (item.kind == 4 && dateKind >= 1 && dateKind <= 4);
    Emit("Interim_ControlID");
    // A control of a kind the device has no word for goes without its type.
    if (worded) Emit("Interim_ControlType");
    else EmitQuiet("Interim_ControlType");
    switch (item.kind) {
      case 1: case 5: case 9: case 10: Emit("Interim_String"); break;
      case 2: Emit("Interim_Numeric"); break;
      case 3: Emit("Interim_Toggle"); break;
      case 6: Emit("Interim_Select"); break;
      case 4: {
        static const char* const kFull[] = {"Interim_Year", "Interim_Month", "Interim_Day", "Interim_Hour",
                                            "Interim_Minute", "Interim_TimeZoneHour", "Interim_TimeZoneMinute"};
        // The bounds cut one stretch out of the name table: kind 1 writes year to minute, 2 year
        // to day, 3 hour and minute, 4 all seven. An unknown kind gives 0 to 0 and writes nothing.
        const int first = dateKind == 3 ? 3 : 0;
        const int last = dateKind == 1 ? 5 : dateKind == 2 ? 3 : dateKind == 3 ? 5 : dateKind == 4 ? 7 : 0;
        for (int k = first; k < last; ++k) Emit(kFull[k]);
        break;
      }
      default: break;
    }
  }
  Emit("Interim_ScreenID");
}

// Built-in handlers of the entries "Embeded_<n>": 1 and 2 write the
// per-page settings, 3 to 10 nothing.
void Walk::Embedded(const char* n) {
  const char* bar = std::strchr(n, '_');
  if (!bar) return;
  // The number behind the underscore is taken modulo 256, so "Embeded_1" and "Embeded_257" mean
  // the same. A name without an underscore has been left already.
  const uint32_t slot = XL_ParseDecimal(bar + 1) % 256;
  if (slot == 1 || slot == 2) EmbeddedPerPageSet(pdev, index);
}

void Walk::Run(const char* n) {
  // This has to come first: Emit looks records up under `entry` and judges by it whether a failure
  // is critical, and OnOff and Own build their names from it.
  entry = n;
  if (std::strncmp(n, "Embeded", 7) == 0) return Embedded(n);
  // Only the twelve exact names go this way. Others with the same prefix, such as
  // "ColAdj_MatchBalance", go on to Colour.
  if (ColAdj_IsEntry(n)) return ColAdj_Emit(pdev, o, index, n);
  if (Is(n, "NonUI1")) {
    // One entry writes several records in this fixed order.
    for (const char* r : {"StartJob", "Comment", "UserName", "QVCOE", "DriverJobId", "StringCodeSet", "DateStamp"})
      Emit(r);
    return;
  }
  if (Is(n, "NonUI2")) {
    Emit("OsType64bit");
    Emit("DrvVersion");
    // Skipped without a capability record or for a country that has no language record.
    if (const char* lang = cap ? LanguageRecord(cap->nCountry) : nullptr) Emit(lang);
    return Emit("EnterLang");
  }
  if (Is(n, "JobName")) return Emit("JobNameAuto");
  if (Is(n, "QvDriver")) {
    if (!L1()) Own();
    return;
  }
  const int m = o->nOutputMethod;
  if (Is(n, "JobRetention")) {
    static const char* const kRet[] = {"NormalPrint", "StoreJob", "PrintHold", "SecurePrint",
                                       "ProofPrint",  "SaveBox",  "SaveBoxAndPrint"};
    // Methods above 6 have no word in this entry; "OutputMethod" below covers 7 to 11.
    if (m <= 6) Emit(kRet[m]);
    return;
  }
  if (Is(n, "OutputMethod")) {
    switch (m) {
      case 0: return Emit("NormalPrint");
      case 3:
        Emit("SecurePrint");
        Emit("SecurePrintId");
        // The id is written either way; in hard security mode only the password is left out.
        if (!hardSecurity) Emit("SecPassword");
        return;
      case 7: return Emit("SaveBox");
      case 8: return Emit("SaveBoxAndPrint");
      case 9: return Emit("WaitMode");
      case 10: return Emit("ProofAndPrint");
      case 11: return Emit("TouchAndPrint");
      default: return;
    }
  }
  if (Is(n, "BoxHold")) {
    // Methods 7 and 8 are the two box methods of "OutputMethod", and only these need a box number
    // and file name.
    if (m == 7 || m == 8) {
      Emit("BoxNum");
      Emit("BoxFileName");
    }
    return;
  }
  if (Is(n, "HostName")) return Own();
  if (Is(n, "EmailNotify")) return OnOff(o->bEmailNotify);
  if (Is(n, "AccessNumber")) {
    if (Job_ModelCapabilityValue(6) && !Job_ModelCapabilityValue(7)) Own();
    return;
  }
  if (Is(n, "Collate")) {
    // Either the public device mode or the driver's own setting is enough to collate.
    if (JobPublic(pdev)->dmCollate == 1 || o->bCollate) {
      // The device makes the collated sets from the header's count: every
      // page is sent once, or the device would multiply the two counts.
      Emit("CollateON");
      state->pageCopiesSet = 1;
      state->pageCopies = 1;
    } else {
      Emit("CollateOFF");
    }
    return;
  }
  if (Is(n, "UserAuthentication") || Is(n, "AccountTrack") || Is(n, "SingleSignOn") || Is(n, "SimpleAuth"))
    return Authentication();
  // The groups are tried in turn. The first that knows the name ends the search, even if it writes
  // nothing for this job. A name that no group knows is passed over silently.
  bool done = false;
  Colour(n, done);
  if (!done) Paper(n, done);
  if (!done) Finishing(n, done);
  if (!done) Stamps(n, done);
  if (!done) CopyProtect(n, done);
  if (!done) Overlay(n, done);
}

}  // namespace

// Prepares the job's settings, walks the start commands into a capture buffer and sends that
// buffer in one piece. Job_StartJob calls it ahead of the stream header. Without a command state
// it returns and nothing is written.
void Tpl_WriteJobHeader(PDEV* pdev) {
  JobCommandState* s = JobCmd_State(pdev);
  if (!s) return;
  OEMDEV* o = JobOem(pdev);
  DevOption* d = JobDevOption(pdev);
  const CmnDevCap* cap = ModelCap();
  Walk w{pdev, s, o, d, cap};
  w.hardSecurity = cap && cap->bCapHardSecurityMode && d->HardSecurityMode != 0;
  Tpl_RefreshDevOption(pdev);

  // The job's colour-setting set.
  const char* setName = o->nColorMatch == 2 ? "Color_Photo" : o->nColorMatch == 3 ? "Color_Presen"
                        : o->nColorMatch == 9 ? "Color_Disable" : "Color_Auto";
  // Cleared first, so a set from an earlier header cannot stay in use. If no set has the wanted
  // name it remains null, and ByColourSetting then returns false.
  s->jobColorSettings = nullptr;
  for (JobCommandEntry* e = s->colorSettings; e && e->szName[0]; ++e)
    if (std::strncmp(e->szName, setName, 32) == 0) {
      s->jobColorSettings = static_cast<const ColorSettingRecord*>(e->pRecords);
      break;
    }
  // Secure print is forced as the job's settings force it: not where the
  // administrator fixed the output method, nor for a kind that does not force.
  const ModelContext* ctx = Ctx_Current();
  if (IsUITypeEnabled("_PRP_CONFIG_TYPE2") &&
      Pdev_IsFixedSecurePrint(cap, d, ctx ? ctx->deviceOptionTable : nullptr, pdev->printer))
    o->nOutputMethod = 3;
  // Without permission for public access both user types become 1, so Authentication takes the
  // named-user branch for either kind of server.
  if (!Opt_IsSelected(d, "DevPublicUser", "DevPublicUserAccess_OK")) {
    o->nUserType = 1;
    o->nMidSrvUserType = 1;
  }
  if (cap && cap->bCapCustomMediaType) ApplyCustomMediaFallback(o, d);

  // The header is assembled whole and leaves only when every command that
  // carries a secret or the job's identity could be written.
  s->headerFailed = 0;
  // While this is set the commands collect in s->capture. Failure mark and length are reset along
  // with it, so that nothing from an earlier header counts.
  s->capturing = 1;
  s->captureLength = 0;
  // The list ends at an empty name and may be missing. `index` is passed on as well as the
  // records, because the colour-adjustment and per-page code look their entry up by number.
  for (uint32_t i = 0; s->startCommands && s->startCommands[i].szName[0]; ++i) {
    w.R = JobCmd_EntryRecords(s->startCommands, i);
    w.index = i;
    w.Run(s->startCommands[i].szName);
  }
  s->capturing = 0;
  if (s->headerFailed) {
    // None of the captured text is sent on this path; the flag marks the job's output as stopped.
    pdev->jobFlags |= kJobOutputStopped;
    // A file the header could not do without (the key file) is named to
    // the user, who then knows why the job was not made.
    const bool told = Damage_Stops() && Damage_Tell(nullptr);
    // Damage_Tell is called only if Damage_Stops() is true. When it has told the user, the error
    // is "cancelled", otherwise "invalid data".
    SetLastError(told ? ERROR_CANCELLED : ERROR_INVALID_DATA);
  } else if (s->captureLength) {
    if (!XL_Write(pdev, s->capture, static_cast<uint32_t>(s->captureLength))) s->headerFailed = 1;
  }
  // Wiped after success and failure alike, since the text may hold passwords. The whole capacity
  // is cleared, not just the used length.
  if (s->capture) Cipher_Wipe(s->capture, s->captureCapacity);
  s->captureLength = 0;
}

// Called from Job_EndJob after the session has ended. Capturing is off by then, so the commands
// are not collected as the header's were.
void Tpl_WriteJobTrailer(PDEV* pdev) {
  JobCommandState* s = JobCmd_State(pdev);
  if (!s || !s->endCommands) return;
  for (uint32_t i = 0; s->endCommands[i].szName[0]; ++i) {
    // Of the end commands only entries named "Trailer" are used, each with its "EndJob" record.
    // The return value of the write is not looked at.
    if (std::strcmp(s->endCommands[i].szName, "Trailer") != 0) continue;
    const CommandRecord* r = JobCmd_EntryRecords(s->endCommands, i);
    if (r) Tpl_EmitCommand(pdev, JobCmd_CommandText(r, "Trailer", "EndJob"));
  }
}

}  // namespace vx::render
