// Colour-adjustment commands.
#include "color_adjust.h"

#include <cstring>
#include <string>

#include "devcap/devcap.h"
#include "lists/jobcmd_internal.h"
#include "templates.h"

namespace vx::render {

namespace {

// Turns a colour-adjustment entry of the job header into the names of the command records that fit
// the job's settings, and writes each through JobCmd_EmitRecord. The header walk asks
// ColAdj_IsEntry first and then calls ColAdj_Emit, which finds the name in one of two tables and
// runs the handler at the same position. The handlers branch on ColorAdjustMFP.nMatchSettings: 0
// gives one whole-page record, 1 selects the per-object settings, and what other values do differs
// between handlers. No state is kept here between calls.
void Emit(PDEV* pdev, uint32_t i, const std::string& name) { JobCmd_EmitRecord(pdev, i, name.c_str()); }

// Brightness, contrast and saturation: per object for every mode but 0.
void Triple(PDEV* pdev, const OEMDEV* o, uint32_t i, const char* stem) {
  // Mode 0 writes the stem itself; any other mode writes three records, such as
  // "ColAdj_BrightnessText", "ColAdj_BrightnessPhoto" and "ColAdj_BrightnessGraph".
  if (o->ColorAdjustMFP.nMatchSettings == 0) return Emit(pdev, i, stem);
  for (const char* kind : {"Text", "Photo", "Graph"}) Emit(pdev, i, std::string(stem) + kind);
}

// The colour balances: per object only in mode 1.
void Balance(PDEV* pdev, const OEMDEV* o, uint32_t i, const char* stem) {
  // The test is the reverse of the one in Triple, so in a mode such as 2 cyan gets one record
  // while brightness gets three.
  if (o->ColorAdjustMFP.nMatchSettings != 1) return Emit(pdev, i, stem);
  for (const char* kind : {"Text", "Photo", "Graph"}) Emit(pdev, i, std::string(stem) + kind);
}

// These words are the middle of a record name. A value outside the listed ones falls back to the
// automatic word, so a name can always be built.
std::string MatchWord(int v) { return v == 1 ? "Vivid" : v == 2 ? "Photo" : v == 3 ? "Color" : "Auto"; }
std::string PureBlackWord(int v) { return v == 1 ? "OT_PureBlack_OFF" : v == 2 ? "OT_PureBlack_ON" : "OT_Auto"; }
std::string ScreenWord(int v) { return v == 1 ? "Grad" : v == 2 ? "Reso" : v == 3 ? "HiRes" : "Auto"; }
std::string SmoothWord(int v) {
  return v == 1 ? "OT_Smooth_OFF" : v == 2 ? "OT_SmoothDark" : v == 3 ? "OT_SmoothMedium" : v == 4 ? "OT_SmoothLight"
                                                                                               : "OT_SmoothAuto";
}

// The unnamed last parameter is the table position; it is there so that the function fits
// ColAdjHandler.
void H_Brightness(PDEV* p, const OEMDEV* o, uint32_t i, int) { Triple(p, o, i, "ColAdj_Brightness"); }
void H_Contrast(PDEV* p, const OEMDEV* o, uint32_t i, int) { Triple(p, o, i, "ColAdj_Contrast"); }
void H_Saturation(PDEV* p, const OEMDEV* o, uint32_t i, int) { Triple(p, o, i, "ColAdj_Saturation"); }
void H_Cyan(PDEV* p, const OEMDEV* o, uint32_t i, int) { Balance(p, o, i, "ColAdj_Cyan"); }
void H_Magenta(PDEV* p, const OEMDEV* o, uint32_t i, int) { Balance(p, o, i, "ColAdj_Magenta"); }
void H_Yellow(PDEV* p, const OEMDEV* o, uint32_t i, int) { Balance(p, o, i, "ColAdj_Yellow"); }
void H_Black(PDEV* p, const OEMDEV* o, uint32_t i, int) { Balance(p, o, i, "ColAdj_Black"); }

void H_ColorMatchType(PDEV* p, const OEMDEV* o, uint32_t i, int) {
  const OemColorAdjustMFP& c = o->ColorAdjustMFP;
  if (c.nMatchSettings == 0) return Emit(p, i, "CM_Type" + MatchWord(c.MatchAll.nType));
  // Modes other than 0 and 1 write no match type at all, unlike the balances, which fall back to
  // their whole-page record.
  if (c.nMatchSettings != 1) return;
  // The digit names the object: 1 text, 2 photo, 3 graphics. A text type of 1 gives
  // "CM_TypeVivid1".
  Emit(p, i, "CM_Type" + MatchWord(c.EachText.Match.nType) + "1");
  Emit(p, i, "CM_Type" + MatchWord(c.EachPhoto.Match.nType) + "2");
  Emit(p, i, "CM_Type" + MatchWord(c.EachEtcType2.Match.nType) + "3");
}

void H_PureBlack(PDEV* p, const OEMDEV* o, uint32_t i, int) {
  const OemColorAdjustMFP& c = o->ColorAdjustMFP;
  if (c.nMatchSettings == 0) return Emit(p, i, PureBlackWord(c.OthersAll.nPureBlack));
  if (c.nMatchSettings != 1) return;
  Emit(p, i, PureBlackWord(c.EachText.Others.nPureBlack) + "1");
  Emit(p, i, PureBlackWord(c.EachPhoto.Others.nPureBlack) + "2");
  Emit(p, i, PureBlackWord(c.EachEtcType2.Others.nPureBlack) + "3");
}

void H_Screen(PDEV* p, const OEMDEV* o, uint32_t i, int) {
  const OemColorAdjustMFP& c = o->ColorAdjustMFP;
  if (c.nMatchSettings == 0) return Emit(p, i, "OT_Screen" + ScreenWord(c.OthersAll.nScreen));
  if (c.nMatchSettings != 1) return;
  Emit(p, i, "OT_Screen" + ScreenWord(c.EachText.Others.nScreen) + "1");
  const CmnDevCap* cap = ModelCap();
  // Dialog type 3 stops after the text record, since H_Screen2 writes records 2 and 3 there.
  // Without a capability record all three are written here.
  if (cap && cap->nCapDlg_ColorAdjustType == 3) return;
  Emit(p, i, "OT_Screen" + ScreenWord(c.EachPhoto.Others.nScreen) + "2");
  Emit(p, i, "OT_Screen" + ScreenWord(c.EachEtcType2.Others.nScreen) + "3");
}

// The text group's second screen stands for the photograph and graphics
// screens only where the screen handler leaves them out (the dialog of type
// 3, the only one that offers it); elsewhere it would set them a second time.
void H_Screen2(PDEV* p, const OEMDEV* o, uint32_t i, int) {
  const OemColorAdjustMFP& c = o->ColorAdjustMFP;
  const CmnDevCap* cap = ModelCap();
  if (c.nMatchSettings != 1 || !cap || cap->nCapDlg_ColorAdjustType != 3) return;
  // One setting, nScreen2, fills both records, so photo and graphics get the same screen.
  Emit(p, i, "OT_Screen" + ScreenWord(c.EachText.Others.nScreen2) + "2");
  Emit(p, i, "OT_Screen" + ScreenWord(c.EachText.Others.nScreen2) + "3");
}

void H_Smoothing(PDEV* p, const OEMDEV* o, uint32_t i, int) {
  const OemColorAdjustMFP& c = o->ColorAdjustMFP;
  if (c.nMatchSettings == 0) return Emit(p, i, SmoothWord(c.OthersAll.nSmoothing));
  const CmnDevCap* cap = ModelCap();
  // The per-object form needs the model's smoothing capability, while the whole-page form above
  // does not. No record with the digit 1 is written for text.
  if (c.nMatchSettings != 1 || !cap || cap->bCapColAdj_Smoothing != 1) return;
  Emit(p, i, SmoothWord(c.EachPhoto.Others.nSmoothing) + "2");
  Emit(p, i, SmoothWord(c.EachEtcType2.Others.nSmoothing) + "3");
}

constexpr char kFirstNames[2][32] = {"ColAdj_Brightness", "ColAdj_Contrast"};
// Handlers are found by position, so this table and its name table must keep the same order and
// length.
constexpr ColAdjHandler kFirst[2] = {H_Brightness, H_Contrast};
constexpr char kSecondNames[10][32] = {"ColAdj_Saturation", "ColAdj_Cyan",           "ColAdj_Magenta",
                                       "ColAdj_Yellow",     "ColAdj_Black",          "ColAdj_ColorMatchType",
                                       "ColAdj_PureBlack",  "ColAdj_Screen",         "ColAdj_Screen2",
                                       "ColAdj_Smoothing"};
constexpr ColAdjHandler kSecond[10] = {H_Saturation, H_Cyan,      H_Magenta, H_Yellow,  H_Black,
                                       H_ColorMatchType, H_PureBlack, H_Screen, H_Screen2, H_Smoothing};

template <size_t N>
int Position(const char (&names)[N][32], const char* name) {
  // At most 32 characters are compared, the full width of a table slot.
  for (size_t k = 0; k < N; ++k)
    if (std::strncmp(names[k], name, 32) == 0) return static_cast<int>(k);
  return -1;
}

}  // namespace

bool ColAdj_IsEntry(const char* name) { return Position(kFirstNames, name) >= 0 || Position(kSecondNames, name) >= 0; }

// A name in neither table writes nothing.
void ColAdj_Emit(PDEV* pdev, const OEMDEV* oem, uint32_t entryIndex, const char* name) {
  if (const int k = Position(kFirstNames, name); k >= 0) return kFirst[k](pdev, oem, entryIndex, k);
  if (const int k = Position(kSecondNames, name); k >= 0) return kSecond[k](pdev, oem, entryIndex, k);
}

}  // namespace vx::render
